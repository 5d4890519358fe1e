// Table columns and letter case of the text editor.
#include "text/textcolumns.h"

#include <algorithm>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "text/textcolour.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

namespace {

// Rewrites lines of the text editor: it pads or compacts the cells of "|" lines and changes letter
// case in a block or a word. The table commands copy the document's lines with tabs expanded, work
// on the copies as plain strings, and store back the ones that differ from the document. Padding
// takes two passes over a set of lines, one to gather column widths and one to write. The line
// changes of one command share one undo step, and the cached cells and the picture are refreshed
// after the lines are stored.
bool IsTableLine(const std::string& text) { return !text.empty() && text[0] == '|'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }

// One cell of a table line.
struct TableCell {
    std::string text;   // without blanks at either end
    bool numeric;       // "-", digits, one "." and digits; or empty
    // Looser than numeric: "12 kg" leads with a number but is not one. It lets such a heading be
    // padded like the numbers below it.
    bool leadsWithNumber;  // "-" and digits, then the end, a blank or "."
    int integerWidth;   // sign and digits before the point
    int fractionWidth;  // the point and the digits after it
};

// Widths of a column; integer width -1 once a cell below the first line is
// no number. Plain ints: widths of long cells never wrap.
struct TableColumn {
    int integerWidth = 0;
    int fractionWidth = 0;
    int textWidth = 0;
};

// Scans an optional "-", digits, then "." and digits. "-12.50" gives integer width 3, fraction
// width 3 and numeric; "12 kg" gives integer width 2 and is not numeric; ".5" gives widths 0 and 2
// and is numeric.
TableCell ReadTableCell(const std::string& raw) {
    TableCell c{};
    size_t a = raw.find_first_not_of(' ');
    size_t b = raw.find_last_not_of(' ');
    c.text = a == std::string::npos ? std::string() : raw.substr(a, b - a + 1);
    const std::string& t = c.text;
    size_t i = 0;
    if (i < t.size() && t[i] == '-') i++;
    // Counted from after the sign, so a lone "-" has no digits.
    size_t digits = i;
    while (i < t.size() && IsDigit(t[i])) i++;
    bool hasDigits = i > digits;
    c.integerWidth = int(i);
    c.leadsWithNumber = hasDigits && (i == t.size() || t[i] == ' ' || t[i] == '.');
    if (i < t.size() && t[i] == '.') {
        size_t point = i++;
        while (i < t.size() && IsDigit(t[i])) i++;
        hasDigits = hasDigits || i > point + 1;
        c.fractionWidth = int(i - point);
    }
    c.numeric = t.empty() || (hasDigits && i == t.size());
    // A "-" or "." without digits is text and must not widen the number part of its column.
    if (!hasDigits) c.integerWidth = c.fractionWidth = 0;
    return c;
}

// The line must begin with a bar, since reading starts at position 1. A closing bar yields one
// more, empty cell: "|a|b|" gives "a", "b" and "", and writing a bar before each cell then
// restores the closing one.
std::vector<TableCell> SplitTableLine(const std::string& line) {
    std::vector<TableCell> cells;
    size_t start = 1;
    while (true) {
        size_t bar = line.find('|', start);
        cells.push_back(ReadTableCell(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

// Grows the vector as needed, so a reference from an earlier call may be invalid after the next
// one. Use it before asking for another column.
TableColumn& ColumnAt(std::vector<TableColumn>& columns, size_t j) {
    size_t index = std::min(j, size_t(kTableColumnLimit - 1));
    if (columns.size() <= index) columns.resize(index + 1);
    return columns[index];
}

// Gathers the widths of the lines of the set and rewrites them.
void ColumnizeSet(std::vector<std::string>& lines, const std::vector<size_t>& set) {
    std::vector<std::vector<TableCell>> cells;
    std::vector<TableColumn> columns;
    for (size_t i = 0; i < set.size(); i++) {
        cells.push_back(SplitTableLine(lines[set[i]]));
        for (size_t j = 0; j < cells[i].size(); j++) {
            const TableCell& c = cells[i][j];
            TableColumn& col = ColumnAt(columns, j);
            // Taken before the numeric test below, because a column that has turned to text still
            // needs its text width.
            col.textWidth = std::max(col.textWidth, int(c.text.size()));
            if (col.integerWidth < 0) continue;
            // A heading in the first line leaves the column numeric.
            if (i > 0 && !c.numeric) {
                col.integerWidth = -1;
            } else {
                // The first line counts here even when it is no number: the heading "2020 total"
                // adds an integer width of 4.
                col.integerWidth = std::max(col.integerWidth, c.integerWidth);
                col.fractionWidth = std::max(col.fractionWidth, c.fractionWidth);
            }
        }
    }
    for (size_t i = 0; i < set.size(); i++) {
        std::string out;
        for (size_t j = 0; j < cells[i].size(); j++) {
            const TableCell& c = cells[i][j];
            const TableColumn& col = ColumnAt(columns, j);
            out += '|';
            size_t cellStart = out.size();
            int width = col.textWidth;
            // A column whose cells have no digits keeps both widths at 0 and is laid out as text,
            // flush left.
            if (col.integerWidth >= 0 && (col.integerWidth || col.fractionWidth)) {
                // Aligned numbers can need more room than the longest text. "1.25" and "100" are
                // at most 4 characters long but need 3 + 3 = 6: "1.25" gets 6 - 3 - 1 = 2 blanks
                // in front, "100" gets none, and the units line up.
                width = std::max(width, col.integerWidth + col.fractionWidth);
                if (i > 0 || c.leadsWithNumber)
                    out.append(size_t(std::max(0, width - col.fractionWidth - c.integerWidth)), ' ');
            }
            out += c.text;
            size_t written = out.size() - cellStart;
            // Compared before subtracting, as the unsigned difference would wrap for a cell that
            // ran past its width.
            if (written < size_t(width)) out.append(size_t(width) - written, ' ');
        }
        // Drops the padding of the last cell, so table lines do not end in blanks.
        size_t end = out.find_last_not_of(' ');
        out.resize(end == std::string::npos ? 0 : end + 1);
        lines[set[i]] = out;
    }
}

// Display texts of the document's TextLines, with their cells.
struct DocumentLines {
    // Runs parallel to texts: cells[i] is the TextLine that texts[i] was read from.
    std::vector<Cell*> cells;
    std::vector<std::string> texts;
};

// Walks the ring of members until it is back at the head. Members with other tags are skipped, so
// positions in the result count TextLines alone.
DocumentLines ReadDocumentLines(Cell* head) {
    DocumentLines d;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        d.cells.push_back(m);
        d.texts.push_back(ExpandTabs(TextLineString(m).c_str()));
    }
    return d;
}

// Stores the lines whose text differs from the document's: the first record
// opens the step unless `opened`. Answers the number stored.
int StoreChangedLines(EditingWindow* w, const DocumentLines& d, const std::vector<std::string>& texts, bool opened) {
    int stored = 0;
    for (size_t i = 0; i < texts.size(); i++) {
        // Compares with the stored string, not the expanded one. A line with tabs therefore counts
        // as changed unless the caller has put its stored string back into texts.
        if (texts[i] == TextLineString(d.cells[i])) continue;
        ReplaceLineText(w, d.cells[i], texts[i].c_str(), opened || stored ? kUndoJoinStep : kUndoNewStep);
        stored++;
    }
    return stored;
}

void AfterLinesRewritten(EditingWindow* w) {
    ForgetTextLineCells(w);
    // Zeroed before the recount, so that the width of an old, longer line does not linger as the
    // starting value.
    w->Text.WidestLineWidth = 0;
    RecountTextWidth(w);
    InvalidateTextLines(w, 0, w->Text.TextLineCount + 1, 1);
}

// True means that the window and its document exist and may be changed, so callers use both
// without further tests.
bool StartTableCommand(EditingWindow* w) {
    Cell* head = w ? w->ActiveDataFile : nullptr;
    if (!head) return false;
    if (w->Text.BlockFlags) ClearTextBlock(w);
    return !CheckReadOnly(head, kReadOnlyTellUser);
}

}  // namespace

int ColumnizeTableLines(std::vector<std::string>& lines, int allLines) {
    int tableLines = 0;
    std::vector<size_t> set;
    // Runs one past the last line, so that a table at the very end is also written out.
    for (size_t i = 0; i <= lines.size(); i++) {
        bool table = i < lines.size() && IsTableLine(lines[i]);
        if (table) {
            set.push_back(i);
            tableLines++;
            continue;
        }
        // With allLines, other lines do not close the set. For table, text, table, that gives one
        // set of widths; without it, two.
        if (i < lines.size() && allLines) continue;
        if (!set.empty()) ColumnizeSet(lines, set);
        set.clear();
    }
    return tableLines;
}

// "| a  | b |" becomes "|a|b|". Blanks inside a cell stay.
std::string CompactTableLine(const std::string& line) {
    if (!IsTableLine(line)) return line;
    std::string out;
    for (const TableCell& c : SplitTableLine(line)) out += '|' + c.text;
    return out;
}

int AlignTableColumns(EditingWindow* window, int allLines) {
    if (!StartTableCommand(window)) return 0;
    DocumentLines d = ReadDocumentLines(window->ActiveDataFile);
    std::vector<std::string> texts = d.texts;
    if (!ColumnizeTableLines(texts, allLines)) return 0;
    for (size_t i = 0; i < texts.size(); i++)
        if (!IsTableLine(d.texts[i])) texts[i] = TextLineString(d.cells[i]);   // other lines keep their tabs
    // The caret record opens the undo step, which is why the store below is told that the step is
    // already open.
    PushCaretUndo(window, kUndoNewStep);
    if (!StoreChangedLines(window, d, texts, true)) return 0;
    AfterLinesRewritten(window);
    return 1;
}

int CompactTableColumns(EditingWindow* window) {
    if (!StartTableCommand(window)) return 0;
    DocumentLines d = ReadDocumentLines(window->ActiveDataFile);
    std::vector<std::string> texts = d.texts;
    for (size_t i = 0; i < texts.size(); i++) {
        std::string compact = CompactTableLine(texts[i]);
        // Only a line that gets shorter is stored: one without padding stays
        // as written, tabs and all.
        texts[i] = compact.size() < texts[i].size() ? compact : TextLineString(d.cells[i]);
    }
    // No caret record comes first here, so the first changed line opens the step and an unchanged
    // document gets none.
    if (!StoreChangedLines(window, d, texts, false)) return 0;
    AfterLinesRewritten(window);
    return 1;
}

int SentenceCaseBlock(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    int32_t flags = window ? window->Text.BlockFlags : 0;
    if (!head || !(flags & (kBlockStream | kBlockColumn))) {
        ErrorBeep();
        return 0;
    }
    if (CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    int firstLine = window->Text.BlockStartLine, lastLine = window->Text.BlockEndLine;
    int firstColumn = window->Text.BlockStartColumn, lastColumn = window->Text.BlockEndColumn;
    bool stream = flags & kBlockStream;
    if (stream ? (lastLine < firstLine || (lastLine == firstLine && lastColumn < firstColumn)) : lastLine < firstLine) {
        std::swap(firstLine, lastLine);
        if (stream) std::swap(firstColumn, lastColumn);
    }
    if (!stream && lastColumn < firstColumn) std::swap(firstColumn, lastColumn);
    lastLine = std::min(lastLine, window->Text.TextLineCount - 1);

    PushCaretUndo(window, kUndoNewStep);
    PushBlockUndo(window, kUndoJoinStep);
    // Kept outside the loop, so a sentence runs on over line ends. Characters that are neither
    // letters nor sentence ends leave it alone: "HELLO. 3 CATS" becomes "Hello. 3 Cats".
    bool capitalNext = true;
    Cell* line = TextLineAt(window, firstLine);
    for (int i = firstLine; i <= lastLine && line && line != head && line->tag == kTagTextLine;
         i++, line = NextMember(line)) {
        std::string original = TextLineString(line);
        std::string text = ExpandTabs(original.c_str());
        // Columns [from, to) of this line; a stream block's end is exclusive,
        // a column block's inclusive.
        size_t from = stream ? (i == firstLine ? size_t(firstColumn) : 0) : size_t(firstColumn);
        size_t to = stream ? (i == lastLine ? size_t(lastColumn) : text.size()) : size_t(lastColumn) + 1;
        // Also covers a line shorter than the first column: "to" falls below "from" and the loop
        // does nothing.
        to = std::min(to, text.size());
        for (size_t k = from; k < to; k++) {
            char& c = text[k];
            if (c == '.' || c == '?' || c == '!' || c == '|') {
                capitalNext = true;
            } else if (IsLetter(c)) {
                c = char(capitalNext ? FoldCase(c) : LowerAscii(c));
                capitalNext = false;
            }
        }
        // Both sides are expanded, so a line is not stored merely because it holds tabs.
        if (text != ExpandTabs(original.c_str())) ReplaceLineText(window, line, text.c_str(), kUndoJoinStep);
    }
    ForgetTextLineCells(window);
    ClearTextBlock(window);
    InvalidateTextLines(window, firstLine, lastLine + 1, 0);
    return 1;
}

int LowerCaseWord(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    int count = window->Text.TextLineCount;
    int index = window->Text.CaretLineIndex;
    Cell* line = TextLineAt(window, index);
    bool lastLine = line && (NextMember(line) == head || index + 1 >= count);
    if (index >= count || !line || line->tag != kTagTextLine ||
        (lastLine && window->Text.CaretColumn >= MemberDisplayWidth(line))) {
        ErrorBeep();
        return 0;
    }
    PushCaretUndo(window, kUndoNewStep);
    std::string text = TextLineString(line);
    // Works on the local copy, so the document sees a change only when a letter is lowered below.
    size_t at = PadToColumn(text, window->Text.CaretColumn);
    bool changed = false;
    // Stops at once when the caret is not on a word; the command then only moves the caret.
    for (; at < text.size() && IsWordChar(text[at]); at++) {
        if (text[at] >= 'A' && text[at] <= 'Z') {
            text[at] = char(LowerAscii(text[at]));
            changed = true;
        }
    }
    if (changed) {
        ReplaceLineText(window, line, text.c_str(), kUndoJoinStep);
        InvalidateTextLines(window, index, index + 1, 0);
    }
    // On to the next word, over line ends but the last.
    while (true) {
        while (at < text.size() && !IsWordChar(text[at])) at++;
        if (at < text.size()) break;
        Cell* next = NextMember(line);
        // With no line left, "at" stays at the end of the text, and the caret stops there.
        if (next == head || next->tag != kTagTextLine || index + 1 >= count) break;
        line = next;
        index++;
        text = TextLineString(line);
        at = 0;
    }
    window->Text.CaretLineIndex = index;
    window->Text.CaretLineCell = nullptr;
    // Turns the string index back into a display column, since tabs make the two differ.
    window->Text.CaretColumn = DisplayColumn(text.c_str(), at);
    PlaceTextCaret(window);
    return 1;
}
