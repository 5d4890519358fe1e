// The element scanner of HTML documents and what is built on it. The scanner
// walks the display text of the lines from the document's start, one rule per
// position, keeping a state word and a stack of the elements opened and not
// yet closed. The painter only needs the state word, which depends on nothing
// but the elements opened since the state was last 0; its scan therefore
// forgets the stack whenever the state is 0 and keeps a checkpoint of state
// and stack every kCheckpointLines lines, so a repaint deep in a document
// starts from the nearest checkpoint above it.
#include "text/htmlnesting.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "core/docinfo.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "core/undo.h"
#include "text/textcolour.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

namespace {

constexpr size_t kNameLength = 32;          // characters of an element name kept
constexpr int kCheckpointLines = 256;
constexpr int32_t kMarkedCharacters = kBlockStream | kBlockMarked;

struct HtmlElement {
    std::string name;     // as written, cut to kNameLength
    int line;             // line index of its "<"
    int column;           // display column of its "<"
    int savedState;       // a "<?" block: the state to go back to at its "?>"
    uint32_t id;          // tells the elements of one scan apart
};

struct HtmlScan {
    int state = 0;
    std::vector<HtmlElement> stack;
    uint32_t nextId = 1;
    uint32_t removedId = 0;   // the element the last step removed, or 0
    bool closedCode = false;  // the last step was a "?>" or "</SCRIPT>"
    bool statesOnly = false;  // forget the stack whenever the state is 0
};

bool At(const std::string& t, size_t i, const char* word) {
    size_t n = std::strlen(word);
    return i + n <= t.size() && EqualNoCase(t.c_str() + i, word, n);
}

bool HasNoEndTag(const std::string& name) {
    static const char* const kNames[] = {"BR", "HR", "COL", "IMG", "LINK", "AREA", "FRAME", "INPUT"};
    for (const char* n : kNames)
        if (EqualNoCase(name.c_str(), n)) return true;
    return name.size() >= 4 && EqualNoCase(name.c_str(), "META", 4);
}

bool SameName(const std::string& a, const std::string& b) { return EqualNoCase(a.c_str(), b.c_str()); }

// Reads a name from `i` up to any of `stops` or the text's end; `end` is
// where it stopped.
std::string ReadName(const std::string& t, size_t i, const char* stops, size_t* end) {
    size_t j = i;
    while (j < t.size() && !std::strchr(stops, t[j])) j++;
    *end = j;
    return t.substr(i, std::min(j - i, kNameLength));
}

void Push(HtmlScan& s, const char* name, int line, size_t column, int savedState) {
    s.stack.push_back(HtmlElement{name, line, int(column), savedState, s.nextId++});
}

void PopTop(HtmlScan& s) {
    if (s.stack.empty()) return;
    s.removedId = s.stack.back().id;
    s.stack.pop_back();
}

// A "<?" block at `i`, with "PHP" and one blank after it passed over; the
// block keeps the state to go back to. Answers the next position.
size_t OpenCode(HtmlScan& s, const std::string& t, size_t i, int line) {
    size_t next = i + 2;
    if (At(t, next, "PHP")) {
        next += 3;
        if (next < t.size() && t[next] == ' ') next++;
    }
    Push(s, "PHP", line, i, s.state);
    s.state |= kHtmlInCode | kHtmlInTag;
    return next;
}

// Applies the rule at position i of line `line` and answers the next
// position.
size_t Step(HtmlScan& s, const std::string& t, size_t i, int line) {
    s.removedId = 0;
    s.closedCode = false;
    if (s.state & kHtmlInCode) {
        if (!At(t, i, "?>")) return i + 1;
        s.state = s.stack.empty() ? 0 : s.stack.back().savedState;
        PopTop(s);
        s.closedCode = true;
        return i + 2;
    }
    if (s.state & kHtmlInScript) {
        if (At(t, i, "<?")) return OpenCode(s, t, i, line);
        if (!At(t, i, "</SCRIPT>")) return i + 1;
        PopTop(s);
        s.state &= ~(kHtmlInTag | kHtmlInScript);
        s.closedCode = true;
        return i + 9;
    }
    if (s.state & kHtmlInDeclaration) {
        if (t[i] == '>') {
            PopTop(s);
            s.state &= ~(kHtmlInTag | kHtmlInDeclaration);
        }
        return i + 1;
    }
    if (s.state & kHtmlInTag) {
        if (At(t, i, "<?")) return OpenCode(s, t, i, line);
        if (t[i] == '>') {
            if ((i > 0 && t[i - 1] == '/') || (!s.stack.empty() && HasNoEndTag(s.stack.back().name))) PopTop(s);
            s.state &= ~kHtmlInTag;
        }
        return i + 1;
    }
    if (t[i] != '<' || i + 1 >= t.size()) return i + 1;
    char after = t[i + 1];
    if (after == '/' && i + 2 < t.size() && t[i + 2] != ' ' && t[i + 2] != '>') {
        size_t end;
        std::string name = ReadName(t, i + 2, " >", &end);
        size_t close = t.find('>', end);
        for (size_t k = s.stack.size(); k-- > 0;) {
            if (!SameName(s.stack[k].name, name)) continue;
            s.removedId = s.stack[k].id;
            s.stack.erase(s.stack.begin() + long(k));
            break;
        }
        return close == std::string::npos ? t.size() : close + 1;
    }
    if (after == '?') return OpenCode(s, t, i, line);
    if (after == '!') {
        Push(s, "REM", line, i, 0);
        s.state |= kHtmlInDeclaration | kHtmlInTag;
        return i + 2;
    }
    if (after == ' ' || after == '/' || after == '>') return i + 1;
    size_t end;
    std::string name = ReadName(t, i + 1, " />", &end);
    if (SameName(name, "SCRIPT")) s.state |= kHtmlInScript;
    s.stack.push_back(HtmlElement{name, line, int(i), 0, s.nextId++});
    s.state |= kHtmlInTag;
    return end;
}

// Scans a whole line; answers the state to record for it: the state at its
// start, or after the last "?>" or "</SCRIPT>" closing on it.
int ScanLine(HtmlScan& s, const std::string& t, int line) {
    int recorded = s.state;
    for (size_t i = 0; i < t.size();) {
        if (s.statesOnly && s.state == 0) s.stack.clear();
        i = Step(s, t, i, line);
        if (s.closedCode) recorded = s.state;
    }
    if (s.statesOnly && s.state == 0) s.stack.clear();
    return recorded;
}

std::string LineText(Cell* line) { return ExpandTabs(TextLineString(line).c_str()); }

// ---- The painter's checkpoints

struct Checkpoint {
    Cell* line;          // the line the state holds at the start of
    HtmlScan scan;
};

struct NestingCache {
    Cell* head = nullptr;
    uint32_t serial = 0;
    std::vector<Checkpoint> points;   // points[j] at line j * kCheckpointLines
};
// One document at a time: the one last painted. The serial tells when its
// text changed (or when another document may have taken its address).
NestingCache Cache;

// The scan at the start of line `index` and that line's cell (null when the
// document ends first).
Cell* ScanUpTo(Cell* head, int index, HtmlScan& scan) {
    uint32_t serial = DocumentChangeSerial.load();
    if (Cache.head != head || Cache.serial != serial) {
        Cache.head = head;
        Cache.serial = serial;
        Cache.points.clear();
    }
    if (Cache.points.empty()) {
        Cell* first = head;
        if (!NextItem(first)) return nullptr;
        HtmlScan start;
        start.statesOnly = true;
        Cache.points.push_back(Checkpoint{first, start});
    }
    size_t j = std::min(size_t(index / kCheckpointLines), Cache.points.size() - 1);
    scan = Cache.points[j].scan;
    Cell* line = Cache.points[j].line;
    for (int at = int(j) * kCheckpointLines; at < index; at++) {
        ScanLine(scan, LineText(line), at);
        if (!NextItem(line)) return nullptr;
        if ((at + 1) % kCheckpointLines == 0 && size_t((at + 1) / kCheckpointLines) == Cache.points.size())
            Cache.points.push_back(Checkpoint{line, scan});
    }
    return line;
}

// ---- The commands' scan up to the caret

struct LineList {
    std::vector<Cell*> cells;
    std::string Text(int i) const { return LineText(cells[size_t(i)]); }
    int Count() const { return int(cells.size()); }
};

LineList CollectLines(Cell* head) {
    LineList lines;
    for (Cell* c = head; NextItem(c);) lines.cells.push_back(c);
    return lines;
}

// The refusals the three commands share; true when the command may run.
bool CaretAllowsCommand(EditingWindow* w, const LineList& lines) {
    if (!w || !w->ActiveDataFile) return false;
    int line = w->Text.CaretLineIndex, count = w->Text.TextLineCount;
    if (line < 0 || line >= count) return false;
    if (line == count - 1) {
        int length = line < lines.Count() ? TextDisplayWidth(TextLineString(lines.cells[size_t(line)]).c_str()) : 0;
        if (w->Text.CaretColumn >= length) return false;
    }
    return true;
}

// Runs the scan from the document's start up to the caret. On the caret line
// it stops at the first position beyond the caret column (at the caret
// column inside a tag or a declaration), and before a "?>", "</SCRIPT>" or
// end tag that holds the caret, which is not applied. Answers the column to
// go on from: the first position not applied. (Going on from the caret
// column itself would apply a start tag under the caret a second time.)
int ScanToCaret(EditingWindow* w, const LineList& lines, HtmlScan& s) {
    int caretLine = w->Text.CaretLineIndex, caret = w->Text.CaretColumn;
    for (int l = 0; l < caretLine && l < lines.Count(); l++) ScanLine(s, lines.Text(l), l);
    if (caretLine >= lines.Count()) return caret;
    std::string t = lines.Text(caretLine);
    size_t i = 0;
    while (i < t.size()) {
        int p = int(i);
        if (p > caret) break;
        if (s.state >= 1 && s.state <= 3 && p >= caret) break;
        if ((s.state & kHtmlInCode) && At(t, i, "?>") && p >= caret - 1) return p;
        if (!(s.state & kHtmlInCode) && (s.state & kHtmlInScript) && At(t, i, "</SCRIPT>") && p >= caret - 8)
            return p;
        if (s.state == 0 && At(t, i, "</")) {
            size_t close = t.find('>', i);
            if (close == std::string::npos || int(close) >= caret) return p;
        }
        i = Step(s, t, i, caretLine);
    }
    return int(i);
}

void MoveCaret(EditingWindow* w, int line, int column) {
    PushCaretUndo(w, kUndoNewStep);
    w->Text.CaretLineIndex = line;
    w->Text.CaretColumn = column;
    w->Text.CaretLineCell = nullptr;
    PlaceTextCaret(w);
}

int Refuse() {
    ErrorBeep();
    return 0;
}

// ---- The backward and forward scans of HtmlElementEnd

struct EndTagCount {
    std::string name;
    int count;
};

struct FoundTag {
    int line = -1;
    int column = 0;
    std::string name;
};

// The start tag of the element around the caret, found leftwards: end tags
// met on the way are counted by name, start tags of counted names cancel
// them, and the first other start tag that has an end tag is the answer.
// Every name is counted, however many there are: a name left uncounted
// would make its start tag the answer.
FoundTag FindEnclosingStartTag(EditingWindow* w, const LineList& lines) {
    std::vector<EndTagCount> table;
    int caretLine = w->Text.CaretLineIndex, caret = w->Text.CaretColumn;
    for (int l = std::min(caretLine, lines.Count() - 1); l >= 0; l--) {
        std::string t = lines.Text(l);
        int start = int(t.size());
        if (l == caretLine) {
            start = std::min(caret + 1, int(t.size()));
            int quotes = 0, lastQuote = -1;
            for (int k = 0; k < start; k++)
                if (t[size_t(k)] == '"') quotes++, lastQuote = k;
            if (quotes % 2) start = lastQuote;
        }
        for (int j = start - 1; j >= 0; j--) {
            if (t[size_t(j)] == '>') {
                bool selfClosed = j > 0 && t[size_t(j) - 1] == '/';
                int k = j - 1;
                while (k >= 0 && t[size_t(k)] != '<') {
                    if (!selfClosed && t[size_t(k)] == '"') {
                        k--;
                        while (k >= 0 && t[size_t(k)] != '"') k--;
                    }
                    k--;
                }
                if (k < 0) break;   // the tag began on an earlier line
                j = k;
                if (selfClosed) continue;
            }
            if (t[size_t(j)] != '<') continue;
            size_t end;
            if (size_t(j) + 1 < t.size() && t[size_t(j) + 1] == '/') {
                std::string name = ReadName(t, size_t(j) + 2, ">", &end);
                if (l == caretLine && int(end) > caret) continue;
                auto at = std::find_if(table.begin(), table.end(), [&](const EndTagCount& e) { return SameName(e.name, name); });
                if (at != table.end()) at->count++;
                else table.push_back(EndTagCount{name, 1});
                continue;
            }
            std::string name = ReadName(t, size_t(j) + 1, " >", &end);
            auto at = std::find_if(table.begin(), table.end(), [&](const EndTagCount& e) { return SameName(e.name, name); });
            if (at != table.end()) {
                if (--at->count >= 0) continue;
            } else if (name.empty() || name[0] == '!' || HasNoEndTag(name)) {
                continue;
            }
            return FoundTag{l, j, name};
        }
    }
    return FoundTag{};
}

// The end tag matching the start tag found: line and the column of the
// character that ended its name. line -1 when the document ends first.
FoundTag FindMatchingEndTag(const LineList& lines, const FoundTag& start) {
    int depth = 0;
    size_t from = size_t(start.column);
    bool inTag = false;   // skipping to the ">" of a tag, over quoted strings
    bool inQuote = false;
    for (int l = start.line; l < lines.Count(); l++, from = 0) {
        std::string t = lines.Text(l);
        for (size_t i = from; i < t.size(); i++) {
            if (inTag) {
                if (t[i] == '"') inQuote = !inQuote;
                else if (t[i] == '>' && !inQuote) inTag = false;
                continue;
            }
            if (t[i] != '<') continue;
            bool endTag = i + 1 < t.size() && t[i + 1] == '/';
            size_t end;
            std::string name = ReadName(t, i + (endTag ? 2 : 1), " >", &end);
            if (SameName(name, start.name)) {
                depth += endTag ? -1 : 1;
                if (endTag && depth <= 0) return FoundTag{l, int(end), name};
            }
            i = end;
            if (end < t.size() && t[end] == '>') continue;
            inTag = true;
            inQuote = false;
        }
    }
    return FoundTag{};
}

}  // namespace

void HtmlNestingState(EditingWindow* window, int firstLine, int lineCount, uint8_t* buffer) {
    std::memset(buffer, 0, kHtmlStateLines);
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || firstLine < 0 || lineCount <= 0) return;
    int count = std::min(lineCount, kHtmlStateLines - 1);
    HtmlScan scan;
    Cell* line = ScanUpTo(head, firstLine, scan);
    for (int k = 0; line && k < count; k++) {
        buffer[k] = uint8_t(ScanLine(scan, LineText(line), firstLine + k));
        if (!NextItem(line)) break;
    }
}

int HtmlLineMode(uint8_t state) {
    if (state & (kHtmlInScript | kHtmlInCode)) return kSyntaxCLike;
    if (state & kHtmlInDeclaration) return kSyntaxPlainText;
    return -kSyntaxHtml;
}

int HtmlElementStart(EditingWindow* w) {
    if (!w || !w->ActiveDataFile || TextSyntaxKind(w->ActiveDataFile) != kSyntaxHtml) return Refuse();
    LineList lines = CollectLines(w->ActiveDataFile);
    if (!CaretAllowsCommand(w, lines)) return Refuse();
    HtmlScan scan;
    ScanToCaret(w, lines, scan);
    if (scan.stack.empty()) return Refuse();
    MoveCaret(w, scan.stack.back().line, scan.stack.back().column);
    return 1;
}

int HtmlElementEnd(EditingWindow* w) {
    if (!w || !w->ActiveDataFile || TextSyntaxKind(w->ActiveDataFile) != kSyntaxHtml) return Refuse();
    LineList lines = CollectLines(w->ActiveDataFile);
    if (!CaretAllowsCommand(w, lines)) return Refuse();
    FoundTag start = FindEnclosingStartTag(w, lines);
    if (start.line < 0) return Refuse();
    FoundTag end = FindMatchingEndTag(lines, start);
    if (end.line < 0) return Refuse();
    MoveCaret(w, end.line, end.column);
    return 1;
}

int MarkHtmlElement(EditingWindow* w) {
    if (!w || !w->ActiveDataFile) return Refuse();
    LineList lines = CollectLines(w->ActiveDataFile);
    if (!CaretAllowsCommand(w, lines)) return Refuse();
    HtmlScan scan;
    int restart = ScanToCaret(w, lines, scan);
    if (scan.stack.empty()) return Refuse();
    HtmlElement target = scan.stack.back();
    // Go on from where the caret scan stopped until the step that removes
    // the target: its end tag, the ">" of a tag without one, or the close of
    // a script, declaration or "<?" block.
    int endLine = -1, endColumn = 0;
    size_t from = size_t(std::max(restart, 0));
    for (int l = w->Text.CaretLineIndex; l < lines.Count() && endLine < 0; l++, from = 0) {
        std::string t = lines.Text(l);
        for (size_t i = from; i < t.size();) {
            i = Step(scan, t, i, l);
            if (scan.removedId == target.id) {
                endLine = l;
                endColumn = int(i);
                break;
            }
        }
    }
    ClearTextBlock(w);
    if (endLine < 0) {
        ErrorBeep();
        MoveCaret(w, target.line, target.column);
        return 0;
    }
    w->Text.BlockFlags = kMarkedCharacters;
    w->Text.BlockStartLine = target.line;
    w->Text.BlockStartColumn = target.column;
    w->Text.BlockEndLine = endLine;
    w->Text.BlockEndColumn = endColumn;
    InvalidateTextBlock(w);
    return 1;
}
