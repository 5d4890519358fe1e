// Next misspelled word and bracket groups.
#include "text/textgroups.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "text/htmlnesting.h"
#include "text/spelling.h"
#include "text/textcolour.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

namespace {

// Answers the bracket and spelling commands by cutting lines into tokens and comparing their
// columns with the caret's. UsableCaretLine vets the caret first; the scans then walk the line
// cells outwards from the caret line, and LineTokens splits each line anew, so that between lines
// only the bracket count carries over. ScanBackward and ScanForward merely report a Place, which
// MoveCaretTo turns into a caret move with an undo step and MarkGroupInMode into a stream block.
// HTML documents are handed to the element commands instead, except under MarkBracketGroup.
struct MisspellExtension {
    const char* extension;
    int mode;
};
// The misspelled-word command's own list: C sources, scripts and HTML are
// left out on purpose.
const MisspellExtension kMisspellExtensions[] = {
    {".asm", kSyntaxAssembler}, {".a86", kSyntaxAssembler}, {".src", kSyntaxAssembler},
    {".cpp", kSyntaxCLike},     {".rc", kSyntaxCLike},      {".h", kSyntaxCLike},
    {".vhd", kSyntaxVhdl},      {".pth", kSyntaxHelpText},  {".tex", kSyntaxTex},
    {".txt", kSyntaxPlainText},
};


// Starts are offsets into the tab-expanded line, which is why they can be compared with
// CaretColumn directly.
struct Token {
    int start;   // display column
    std::string text;
};

// The tokens of a display line in the mode, blanks left out. With
// `stopAtComment` the scan ends before a line comment's opener; otherwise
// the opener and what follows come with negated mode, `commentFrom` telling
// the index of the first token in the comment (tokens.size() when none).
std::vector<Token> LineTokens(const std::string& text, int mode, bool stopAtComment, size_t* commentFrom = nullptr) {
    std::vector<Token> tokens;
    const char* begin = text.c_str();
    const char* cursor = begin;
    char token[kTokenBufferSize];
    // The largest size_t stands for "no comment met yet" and is replaced after the loop.
    if (commentFrom) *commentFrom = size_t(-1);
    for (;;) {
        const char* start = cursor;
        int length = ReadToken(token, cursor, mode);
        if (length == 0) break;
        const char* opener = CommentOpener(mode);
        if (opener && std::strncmp(token, opener, std::strlen(opener)) == 0) {
            if (stopAtComment) break;
            if (commentFrom) *commentFrom = tokens.size();
            // The mode is a by-value parameter, so the switch lasts to the end of this line and
            // the next line starts in the caller's mode again.
            mode = -mode;
        }
        // Blanks are dropped only after the cursor has passed them, so the starts of later tokens
        // still count them.
        if (token[0] == ' ') continue;
        tokens.push_back({int(start - begin), std::string(token, size_t(length))});
    }
    // Without an opener every index lies below this value, so NextMisspelledWord finds no comment
    // words in a line of pure program text.
    if (commentFrom && *commentFrom == size_t(-1)) *commentFrom = tokens.size();
    return tokens;
}

std::string DisplayText(const Cell* line) { return ExpandTabs(TextLineString(line).c_str()); }

// The members form a ring through the head, so meeting the head ends a walk in either direction; a
// null cell or a member of another kind ends it too.
bool IsLine(Cell* head, Cell* c) { return c && c != head && c->tag == kTagTextLine; }

// The refusals every command here shares: no document, the caret below the
// lines, or at or beyond the end of the last line. The caret line's cell
// otherwise.
Cell* UsableCaretLine(EditingWindow* w) {
    Cell* head = w ? w->ActiveDataFile : nullptr;
    if (!head || w->Text.CaretLineIndex >= w->Text.TextLineCount) return nullptr;
    Cell* line = TextLineAt(w, w->Text.CaretLineIndex);
    if (!IsLine(head, line)) return nullptr;
    // Only the last line restricts the column. On an earlier line a caret beyond the text is
    // accepted, since there are still lines below to scan.
    bool last = !IsLine(head, NextMember(line)) || w->Text.CaretLineIndex + 1 >= w->Text.TextLineCount;
    if (last && w->Text.CaretColumn >= int(DisplayText(line).size())) return nullptr;
    return line;
}

// The caret moves use kCurlyOnly; marking uses kRoundAndCurly.
enum BracketSet { kCurlyOnly, kRoundAndCurly };

bool Opens(const Token& t, BracketSet set) { return t.text[0] == '{' || (set == kRoundAndCurly && t.text[0] == '('); }
bool Closes(const Token& t, BracketSet set) { return t.text[0] == '}' || (set == kRoundAndCurly && t.text[0] == ')'); }

struct Place {
    int line;
    int column;
};

// The unmatched opening bracket before the caret. `atCaret`: an opening
// bracket right at the caret is the answer (the mark commands).
bool ScanBackward(EditingWindow* w, Cell* caretLine, int mode, BracketSet set, bool atCaret, Place* found) {
    Cell* head = w->ActiveDataFile;
    int pending = 0;
    int index = w->Text.CaretLineIndex;
    int caret = w->Text.CaretColumn;
    for (Cell* line = caretLine; IsLine(head, line); line = PrevMember(line), index--) {
        std::vector<Token> tokens = LineTokens(DisplayText(line), mode, true);
        if (line == caretLine) {
            size_t kept = 0;
            while (kept < tokens.size() && tokens[kept].start < caret) kept++;
            if (atCaret && kept < tokens.size() && tokens[kept].start == caret && Opens(tokens[kept], set)) {
                *found = {index, caret};
                return true;
            }
            // On the caret line only tokens that start left of the caret count, so a bracket right
            // at the caret is left out of the search.
            tokens.resize(kept);
        }
        // Pending counts closing brackets met so far that still need an opener. If the line has no
        // more openers than that, each one is used up by a closer and the line can be settled by
        // its totals. With pending 1, "} else {" leaves 1; with pending 0 it is walked from the
        // right, and its "{" is the answer.
        int opens = 0, closes = 0;
        for (const Token& t : tokens) {
            opens += Opens(t, set);
            closes += Closes(t, set);
        }
        if (pending < opens) {
            for (size_t k = tokens.size(); k-- > 0;) {
                if (Closes(tokens[k], set)) {
                    pending++;
                } else if (Opens(tokens[k], set)) {
                    if (pending == 0) {
                        *found = {index, tokens[k].start};
                        return true;
                    }
                    pending--;
                }
            }
        } else {
            pending += closes - opens;
        }
    }
    return false;
}

// The unmatched closing bracket after the caret. `atCaret`: a closing
// bracket right at the caret is the answer.
bool ScanForward(EditingWindow* w, Cell* caretLine, int mode, BracketSet set, bool atCaret, Place* found) {
    Cell* head = w->ActiveDataFile;
    // Depth counts groups opened since the caret. In "(b) }" it goes to 1 and back to 0, so the
    // "}" is the unmatched one.
    int depth = 0;
    int index = w->Text.CaretLineIndex;
    int caret = w->Text.CaretColumn;
    for (Cell* line = caretLine; IsLine(head, line); line = NextMember(line), index++) {
        for (const Token& t : LineTokens(DisplayText(line), mode, true)) {
            if (line == caretLine) {
                if (atCaret && t.start == caret && Closes(t, set)) {
                    *found = {index, caret};
                    return true;
                }
                // An opening bracket at the caret is skipped, not counted, so its own partner is
                // met at depth 0 and becomes the answer.
                if (t.start <= caret) continue;
            }
            if (Opens(t, set)) {
                depth++;
            } else if (Closes(t, set)) {
                if (depth == 0) {
                    *found = {index, t.start};
                    return true;
                }
                depth--;
            }
        }
    }
    return false;
}

void MoveCaretTo(EditingWindow* w, Place p) {
    // The undo record must come before the caret fields change, as it is to bring back the old
    // position.
    PushCaretUndo(w, kUndoNewStep);
    w->Text.CaretLineIndex = p.line;
    w->Text.CaretColumn = p.column;
    // The cached cell belongs to the line just left, so it is dropped.
    w->Text.CaretLineCell = nullptr;
    PlaceTextCaret(w);
}

int MarkGroupInMode(EditingWindow* w, int mode) {
    Cell* line = UsableCaretLine(w);
    Place open{}, close{};
    // Without an opening bracket this returns early and an existing block stays marked.
    if (!line || !ScanBackward(w, line, mode, kRoundAndCurly, true, &open)) return 0;
    bool closed = ScanForward(w, line, mode, kRoundAndCurly, true, &close);
    // The old block is cleared while its coordinates are still in place, because clearing repaints
    // the lines they name. It goes even when no closing bracket was found.
    if (w->Text.BlockFlags) ClearTextBlock(w);
    if (!closed) return 0;
    w->Text.BlockStartLine = open.line;
    w->Text.BlockStartColumn = open.column;
    w->Text.BlockEndLine = close.line;
    // The end column is exclusive: a closing bracket in column 9 gives 10, which takes the bracket
    // into the block.
    w->Text.BlockEndColumn = close.column + 1;
    w->Text.BlockFlags = kBlockStream | kBlockMarked;
    InvalidateTextBlock(w);
    return 1;
}

// The document's mode for the group commands; 0 refuses them.
int GroupMode(EditingWindow* w) { return w && w->ActiveDataFile ? TextSyntaxKind(w->ActiveDataFile) : 0; }

}  // namespace

int MisspellMode(const char* extension) {
    for (const MisspellExtension& e : kMisspellExtensions)
        if (extension && EqualNoCase(extension, e.extension)) return e.mode;
    return 0;
}

int NextMisspelledWord(EditingWindow* w) {
    Cell* caretLine = UsableCaretLine(w);
    int mode = caretLine ? MisspellMode(FileNameTail(w->ActiveDataFile).c_str()) : 0;
    bool lexicon = LexiconWords.size() > 4;
    if (!mode || !lexicon) {
        ErrorBeep();
        return 0;
    }
    // In these modes each word is checked; in the others only tokens from commentFrom on.
    bool everywhere = mode == kSyntaxHelpText || mode == kSyntaxTex || mode == kSyntaxPlainText;
    Cell* head = w->ActiveDataFile;
    int index = w->Text.CaretLineIndex;
    for (Cell* line = caretLine; IsLine(head, line); line = NextMember(line), index++) {
        size_t commentFrom = 0;
        std::vector<Token> tokens = LineTokens(DisplayText(line), mode, false, &commentFrom);
        for (size_t k = 0; k < tokens.size(); k++) {
            const Token& t = tokens[k];
            // Skipping a word that starts at the caret lets a repeated command go on to the next
            // one instead of finding the same word again.
            if (line == caretLine && t.start <= w->Text.CaretColumn) continue;
            if (!IsLetter(t.text[0]) || (!everywhere && k < commentFrom)) continue;
            // A non-zero result means the lexicon knows the word.
            if (LookupWord(t.text.c_str(), LexiconWords.data(), LexiconWords.size()) != 0) continue;
            PushCaretUndo(w, kUndoNewStep);
            w->Text.CaretLineIndex = index;
            // The cell is at hand from the walk, so it is cached here rather than cleared as in
            // MoveCaretTo.
            w->Text.CaretLineCell = line;
            w->Text.CaretColumn = t.start;
            PlaceTextCaret(w);
            return 1;
        }
    }
    // The search ends at the last line without wrapping round, and the caret has not moved.
    ErrorBeep();
    return 0;
}

namespace {

// The caret to the first (or with `forward` the last) character of the
// group it stands in.
int MoveToGroupEdge(EditingWindow* w, bool forward) {
    if (GroupMode(w) == kSyntaxHtml) return forward ? HtmlElementEnd(w) : HtmlElementStart(w);
    Cell* line = UsableCaretLine(w);
    int mode = GroupMode(w);
    Place p{};
    // The null line and mode 0 are ruled out before either scan runs, as both scans use the window
    // and line unchecked.
    bool found = line && mode &&
                 (forward ? ScanForward(w, line, mode, kCurlyOnly, false, &p)
                          : ScanBackward(w, line, mode, kCurlyOnly, false, &p));
    if (!found) {
        ErrorBeep();
        return 0;
    }
    MoveCaretTo(w, p);
    return 1;
}

}  // namespace

int TopOfGroup(EditingWindow* w) { return MoveToGroupEdge(w, false); }

int BottomOfGroup(EditingWindow* w) { return MoveToGroupEdge(w, true); }

int MarkGroup(EditingWindow* w) {
    int mode = GroupMode(w);
    // The element command's result is passed on as it is, without the beep below.
    if (mode == kSyntaxHtml) return MarkHtmlElement(w);
    if (!mode || !MarkGroupInMode(w, mode)) {
        ErrorBeep();
        return 0;
    }
    return 1;
}

// GroupMode is bypassed, so a document whose own mode is 0 can be marked too; a null window is
// still refused in UsableCaretLine.
int MarkBracketGroup(EditingWindow* w) { return MarkGroupInMode(w, kSyntaxCLike); }
