// Editing primitives of the text editor. A line is copied out of its cells
// into a std::string, changed there and stored back through ReplaceLineText,
// which records the old text for undo.
#include "text/textedit.h"

#include <algorithm>
#include <vector>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/docevents.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "text/textkeys.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

namespace {

constexpr int kOtherMemberWidth = 256;   // width of a member that is not a TextLine
constexpr uint16_t kWidthLimit = 0xFFFF; // a TextLine's value holds no more

bool IsTextLine(const Cell* cell) { return cell && cell->tag == kTagTextLine; }
bool IsTableLine(const std::string& text) { return !text.empty() && text[0] == '|'; }
bool IsWordChar(char c) { return IsLetterOrDigit(c); }
// Goes on to the next stop even from a column that is a stop itself: with stops every 8 columns, 3
// and 7 lead to 8, but 8 leads to 16.
int NextTabStop(int column) { return (column / kTabStop + 1) * kTabStop; }
int Advance(int column, char c) { return c == '\t' ? NextTabStop(column) : column + 1; }

// Pixel band of lines from `line` to the bottom, or of one line.
void RepaintLines(EditingWindow* w, int first, int end) {
    int height = w->Text.LineHeight > 0 ? w->Text.LineHeight : 1;
    int top = std::max(0, (first - w->Text.TopLineIndex) * height);
    // `end` is the line after the last one; a negative `end` passes -1 on as the bottom. Lines
    // scrolled off above the window are cut to 0, so a band wholly above it has top and bottom
    // both 0 and is dropped below.
    int bottom = end < 0 ? -1 : std::max(0, (end - w->Text.TopLineIndex) * height);
    if (bottom >= 0 && bottom <= top) return;
    InvalidateTextRows(w, top, bottom);
}

// Widest-line upkeep after a line's width went from w0 to w1.
void KeepWidest(EditingWindow* w, int w0, int w1, bool recountAllowed) {
    // A width of 0 or less stands for "not known": callers that remove lines set it to 0 and leave
    // the recount to this branch.
    if (w->Text.WidestLineWidth <= 0 && recountAllowed) {
        RecountTextWidth(w);
        UpdateTextScrollRanges(w);
    } else if (w1 < w0 && w0 >= w->Text.WidestLineWidth) {
        int widest = w->Text.WidestLineWidth;
        RecountTextWidth(w);
        // RecountTextWidth answers the widest line plus one, which could exceed the old value
        // although a line has just shrunk. With 80 stored and two lines of 80, narrowing one
        // recounts to 81, and the cap holds it at 80.
        if (w->Text.WidestLineWidth > widest) w->Text.WidestLineWidth = widest;
    } else if (w1 > w->Text.WidestLineWidth) {
        w->Text.WidestLineWidth = w1;
        UpdateTextScrollRanges(w);
    }
}

// Stores a line's new text, recorded and joined to the open step.
void StoreLineText(EditingWindow* w, Cell* line, const std::string& text, bool recountAllowed) {
    // The old width has to be read before ReplaceLineText, while the line still holds its old text
    // and width.
    int w0 = MemberDisplayWidth(line);
    ReplaceLineText(w, line, text.c_str(), kUndoJoinStep);
    KeepWidest(w, w0, TextDisplayWidth(text.c_str()), recountAllowed);
}

// Deletes the character at `at` by pulling what follows one place left up to
// the first place that absorbs the change (a pair of blanks not after '.', or
// a tab), so the text beyond keeps its columns. In gap mode the pull goes on
// over blanks and tabs until it has moved another character.
void PullLeft(std::string& text, size_t at, bool gapMode) {
    size_t n = text.size();
    if (at >= n) return;
    // With "ab  cd" and `at` 0, 'b' and the first blank move left and the pull stops at the pair:
    // "b   cd", the gap one wider and 'c' still in column 4. With no place to absorb the change
    // the loop runs to the end, and the last character, by then doubled, is dropped.
    for (size_t j = at; j + 1 < n; j++) {
        char c = text[j + 1];   // text[j + 1] and later are still the old text
        text[j] = c;
        // Without gap mode, deleting in a run of three blanks would be absorbed by the run itself
        // and change nothing. With it, "a  b  c" deleted at 1 becomes "a b   c": 'b' moves one
        // column and 'c' stays.
        if (gapMode) {
            if (c != ' ' && c != '\t') gapMode = false;
            continue;
        }
        if (c == ' ' && j + 2 < n && text[j + 2] == ' ' && (j == 0 || text[j - 1] != '.')) return;
        if (c == '\t') {
            // A tab that now starts one column before its stop leaves the old
            // tab behind it; otherwise the wider tab ends at the same stop.
            if (DisplayColumn(text.c_str(), j) % kTabStop != kTabStop - 1) text.erase(j + 1, 1);
            return;
        }
    }
    text.pop_back();
}

// Deletes the character at `at` inside a table cell: the rest of the cell
// moves left and a blank in front of the closing bar keeps the bar in place.
void DeleteInCell(std::string& text, size_t at) {
    // Both callers make sure that the character at `at` is no bar, so the bar found lies behind
    // it. After the erase the bar stands at bar - 1, and the blank goes in there: "|abc |" without
    // its 'b' becomes "|ac  |", of the same length.
    size_t bar = text.find('|', at);
    text.erase(at, 1);
    if (bar != std::string::npos) text.insert(bar - 1, 1, ' ');
}

// Inserts `c` at `p`, moving the text only up to the first place that can
// absorb it: in a table line the blank before the cell's closing bar, else a
// blank of a run of blanks (not after '.') or a one-column tab before a tab.
void InsertAbsorbed(std::string& text, size_t p, int column, char c) {
    // `place` is the index of the character that gets overwritten; npos means that nothing absorbs
    // the insertion and the rest of the line moves right.
    size_t place = std::string::npos;
    size_t n = text.size();
    if (IsTableLine(text)) {
        size_t bar = text.find('|', p);
        // A full cell, or a caret on the bar itself, finds no blank to give up, and the bar then
        // moves right with the text.
        if (bar != std::string::npos && bar > p && text[bar - 1] == ' ') place = bar - 1;
    } else {
        for (size_t i = p; i < n; i++) {
            char here = text[i];
            if (i == p && here == ' ' && i + 1 < n && text[i + 1] == ' ') {
                place = i + 1;
                break;
            }
            // The run must begin behind `p`, since the test above deals with one at `p`. Inserting
            // 'x' at 0 in "ab  c" finds place 3 and gives "xab c", with 'c' still in column 4.
            if (i >= p + 2 && here == ' ' && text[i - 1] == ' ' && text[i - 2] != '.') {
                place = i;
                break;
            }
            if (here == '\t') {
                // A tab ends the search either way. One that is wider than a column needs no
                // place, since it shrinks by itself when a character is put in before it; a
                // one-column tab can be overwritten when another tab follows, which starts at the
                // same stop as before.
                if (column % kTabStop == kTabStop - 1 && i + 1 < n && text[i + 1] == '\t') place = i;
                break;
            }
            column = Advance(column, here);
        }
    }
    if (place == std::string::npos) {
        text.insert(p, 1, c);
        return;
    }
    for (size_t k = place; k > p; k--) text[k] = text[k - 1];
    text[p] = c;
}

// Where a block lies, corners ordered.
struct BlockSpan {
    int firstLine, firstColumn, lastLine, lastColumn;
};

BlockSpan OrderedBlock(EditingWindow* w) {
    BlockSpan s{w->Text.BlockStartLine, w->Text.BlockStartColumn, w->Text.BlockEndLine, w->Text.BlockEndColumn};
    if (w->Text.BlockFlags & kBlockStream) {
        if (s.lastLine < s.firstLine || (s.lastLine == s.firstLine && s.lastColumn < s.firstColumn)) {
            std::swap(s.firstLine, s.lastLine);
            std::swap(s.firstColumn, s.lastColumn);
        }
    } else {
        if (s.lastLine < s.firstLine) std::swap(s.firstLine, s.lastLine);
        if (s.lastColumn < s.firstColumn) std::swap(s.firstColumn, s.lastColumn);
    }
    return s;
}

// Removes `count` lines after `line` (recorded); answers how many went.
int RemoveLinesAfter(EditingWindow* w, Cell* line, int count) {
    Cell* head = w->ActiveDataFile;
    int removed = 0;
    for (; removed < count; removed++) {
        // The successor is asked for anew in each round, as the loop counts on PushLineDeletedUndo
        // having taken the previous one out of the list. The members form a ring through the head,
        // so reaching it means the end of the text; callers must use the answer, which can be less
        // than `count`.
        Cell* next = NextMember(line);
        if (next == head || !IsTextLine(next)) break;
        PushLineDeletedUndo(w, next, kUndoJoinStep);
    }
    return removed;
}

// Sort order of column keys: case-insensitive, and of two keys equal but for
// case the byte-wise greater (lower-case) one first.
bool KeyBefore(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int x = LowerAscii((unsigned char)a[i]), y = LowerAscii((unsigned char)b[i]);
        if (x != y) return x < y;
    }
    // When one key is the beginning of the other the shorter comes first, so an empty key precedes
    // all others. Equal keys fall through to `b < a`, which is false for them, as the sort
    // requires.
    if (a.size() != b.size()) return a.size() < b.size();
    return b < a;
}

}  // namespace

void ReadTextLine(const Cell* line, std::string& text) {
    text.clear();
    if (!IsTextLine(line)) return;
    // The text lies in a chain of cells with tag 0, kCellTextSize characters in each. A cell that
    // is not full ends the text; one filled to the last character has no terminator, and the
    // reading goes on to the next cell or stops where the chain does.
    for (const Cell* c = line->link; c && c->tag == 0; c = c->link) {
        const char* chars = CellChars(c);
        size_t n = 0;
        while (n < size_t(kCellTextSize) && chars[n]) n++;
        text.append(chars, n);
        if (n < size_t(kCellTextSize)) break;
    }
}

std::string TextLineString(const Cell* line) {
    std::string text;
    ReadTextLine(line, text);
    return text;
}

int MemberDisplayWidth(const Cell* member) {
    if (!IsTextLine(member)) return kOtherMemberWidth;
    // The line's value holds its width ready; at the limit it can stand for a greater width too,
    // so the text itself is measured.
    if (member->value < kWidthLimit) return member->value;
    return TextDisplayWidth(TextLineString(member).c_str());
}

int DisplayColumn(const char* text, size_t position) {
    if (!text) return 0;
    int column = 0;
    // A position beyond the end counts to the end of the text, giving the whole width.
    for (size_t i = 0; i < position && text[i]; i++) column = Advance(column, text[i]);
    return column;
}

// Answers the index in `text` that stands at `column`, changing the text where no character starts
// there. The answer can be text.size(), so callers must test it before they read a character.
size_t PadToColumn(std::string& text, int column) {
    if (column < 0) column = 0;
    int at = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (at == column) return i;
        int next = Advance(at, text[i]);
        if (next > column) {   // a tab spans the column
            // Blanks in front of the tab take over part of its width, so what follows keeps its
            // columns. With stops every 8 columns, "a", tab, "b" padded to column 4 gets three
            // blanks before the tab, and 'b' stays in column 8.
            text.insert(i, size_t(column - at), ' ');
            return i + size_t(column - at);
        }
        at = next;
    }
    // Past the end the gap is filled with as many tabs as fit, then blanks: "ab" padded to column
    // 18, with stops every 8, gets two tabs to reach 16 and two blanks.
    while (at / kTabStop < column / kTabStop) {
        text.push_back('\t');
        at = NextTabStop(at);
    }
    text.append(size_t(column - at), ' ');
    return text.size();
}

Cell* TextLineAt(EditingWindow* window, int index) {
    Cell* c = window ? window->ActiveDataFile : nullptr;
    if (!c || index < 0) return nullptr;
    for (int i = 0; i <= index; i++)
        if (!NextItem(c)) return nullptr;
    return c;
}

Cell* CaretLine(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return nullptr;
    // The kept cell is trusted as it is, so whoever changes CaretLineIndex or removes lines must
    // set it anew or clear it.
    if (window->Text.CaretLineCell) return window->Text.CaretLineCell;
    Cell* c = head;
    int steps = window->Text.CaretLineIndex + 1;
    while (steps > 0 && NextItem(c)) steps--;
    // The caret stands below the last line, and the missing lines are made. With 3 lines and the
    // caret at index 5, three of six steps succeed and three empty lines are appended. Code that
    // must not lengthen the text has to check the index before it calls this.
    if (steps > 0) {
        for (; steps > 0; steps--) {
            c = AppendTextLine(head, "");
            if (!c) return nullptr;
        }
        window->Text.TextLineCount = window->Text.CaretLineIndex + 1;
    }
    window->Text.CaretLineCell = c;
    return c;
}

void TrimCaretLine(EditingWindow* window) {
    // Uses TextLineAt rather than CaretLine, so that a caret below the text does not make new
    // lines just to trim them.
    Cell* line = window->Text.CaretLineCell ? window->Text.CaretLineCell : TextLineAt(window, window->Text.CaretLineIndex);
    if (!IsTextLine(line) || !line->link) return;
    std::string text = TextLineString(line);
    size_t keep = text.find_last_not_of(" \t");
    keep = keep == std::string::npos ? 0 : keep + 1;
    if (keep == text.size()) return;
    text.resize(keep);
    // The shortened text is stored directly instead of through ReplaceLineText, so the width in
    // the line's value has to be set here as well.
    FreeChain(line);
    StoreCellText(line, text.c_str());
    line->value = uint16_t(std::min(TextDisplayWidth(text.c_str()), int(kWidthLimit)));
}

void SetCaretLineText(EditingWindow* window, const std::string& text, size_t caretPosition) {
    Cell* line = window->Text.CaretLineCell;
    // The line must be in CaretLineCell already: without it neither the text nor the caret
    // changes. A `caretPosition` of npos leaves the caret's column alone.
    if (!IsTextLine(line)) return;
    if (caretPosition != std::string::npos) window->Text.CaretColumn = DisplayColumn(text.c_str(), caretPosition);
    StoreLineText(window, line, text, true);
}

void RecountTextWidth(EditingWindow* window) {
    Cell* c = window ? window->ActiveDataFile : nullptr;
    if (!c) return;
    int widest = 0;
    while (NextItem(c)) {
        int width = MemberDisplayWidth(c);
        widest = std::max(widest, width);
        // A member that is not a TextLine counts with its fixed width and ends the count.
        if (!IsTextLine(c)) break;
    }
    window->Text.WidestLineWidth = widest + 1;
}

void RecountTextDocument(EditingWindow* window) {
    Cell* c = window ? window->ActiveDataFile : nullptr;
    if (!c) return;
    // The kept cells may belong to the text before this one; the caret's cell is found again in
    // the loop below.
    ForgetTextLineCells(window);
    int count = 0, widest = 0;
    // A text just read was counted by its reader; the caret's cell is then
    // found when it is first asked for.
    if (TakeReadTextCounts(c, &count, &widest)) {
        window->Text.WidestLineWidth = widest + 1;
        // The count is set one above the number of members on both paths: three lines give 4.
        window->Text.TextLineCount = count + 1;
        return;
    }
    while (NextItem(c)) {
        if (count == window->Text.CaretLineIndex) window->Text.CaretLineCell = c;
        count++;
        widest = std::max(widest, MemberDisplayWidth(c));
    }
    window->Text.WidestLineWidth = widest + 1;
    window->Text.TextLineCount = count + 1;
}

void InvalidateTextBlock(EditingWindow* window) {
    if (!window || !window->Text.BlockFlags) return;
    // The block's ends may stand in either order, as the caret can have been moved up from the
    // start.
    int first = std::min(window->Text.BlockStartLine, window->Text.BlockEndLine);
    int last = std::max(window->Text.BlockStartLine, window->Text.BlockEndLine);
    RepaintLines(window, std::max(first, window->Text.TopLineIndex), last + 1);
}

void ClearTextBlock(EditingWindow* window) {
    // Must come before the flags are cleared, because InvalidateTextBlock repaints nothing without
    // them.
    InvalidateTextBlock(window);
    if (window) window->Text.BlockFlags = 0;
}

namespace {

// The caret line that one typed character changes: its text padded out to
// the caret, and the caret's place in it.
struct CaretLineEdit {
    Cell* head;
    Cell* line;
    std::string text;
    size_t p;       // the caret's position in `text`
    bool table;     // a table line ('|' cells)
    // The line number when the edit began; repainting and change notices use it after the caret
    // has moved on.
    int caretLine;
};

// Refusals common to every typed character: no document, a read-only one
// (told), or a caret line that is not a TextLine. True with `e` filled.
bool BeginCaretLineEdit(EditingWindow* window, CaretLineEdit& e) {
    e.head = window ? window->ActiveDataFile : nullptr;
    // The read-only check has to precede CaretLine, which can append lines to the document.
    if (!e.head || CheckReadOnly(e.head, kReadOnlyTellUser)) return false;
    e.line = CaretLine(window);
    if (!IsTextLine(e.line)) return false;
    e.text = TextLineString(e.line);
    // Pads the copy, not the document, so an edit given up after this leaves the line as it was.
    e.p = PadToColumn(e.text, window->Text.CaretColumn);
    e.table = IsTableLine(e.text);
    e.caretLine = window->Text.CaretLineIndex;
    return true;
}

// Stores the edited text with the caret at `caret` and repaints the caret
// line, or everything from it down after a join (`joined`). Answers 1.
int EndCaretLineEdit(EditingWindow* window, CaretLineEdit& e, size_t caret, bool joined) {
    window->Text.CaretColumn = DisplayColumn(e.text.c_str(), caret);
    StoreLineText(window, e.line, e.text, false);
    // After a join the lines below have moved up. DeleteCharAtCaret has by then reported two lines
    // becoming one, so DocumentLinesChanged is called here for the plain case alone.
    if (joined) {
        UpdateTextScrollRanges(window);
        RepaintLines(window, e.caretLine, -1);
    } else {
        RepaintLines(window, e.caretLine, e.caretLine + 1);
        DocumentLinesChanged(window, e.head, e.caretLine, 1, 1);
    }
    PlaceTextCaret(window);
    return 1;
}

}  // namespace

int DeleteCharAtCaret(EditingWindow* window) {
    CaretLineEdit e;
    if (!BeginCaretLineEdit(window, e)) return 0;
    std::string& text = e.text;
    size_t p = e.p;
    bool joined = false;
    // At or past the line's end the next line is joined on. The text has been padded to the caret,
    // so the joined part starts in the caret's column; on the last line nothing is joined.
    if (p >= text.size()) {
        Cell* next = NextMember(e.line);
        if (next != e.head && IsTextLine(next)) {
            // The next line's text is copied before PushLineDeletedUndo takes the line away.
            text += TextLineString(next);
            PushLineDeletedUndo(window, next, kUndoJoinStep);
            window->Text.TextLineCount--;
            window->Text.TopLineCell = nullptr;
            DocumentLinesChanged(window, e.head, e.caretLine, 2, 1);
            joined = true;
        }
    } else if (e.table && text[p] != '|') {
        DeleteInCell(text, p);
    } else {
        // On a tab or a run of blanks the gap itself shall shrink, which takes gap mode; on any
        // other character the next run of blanks may absorb the change.
        bool gap = text[p] == '\t' || (text[p] == ' ' && p + 1 < text.size() && text[p + 1] == ' ');
        PullLeft(text, p, gap);
    }
    return EndCaretLineEdit(window, e, p, joined);
}

int DeleteCharBeforeCaret(EditingWindow* window) {
    CaretLineEdit e;
    if (!BeginCaretLineEdit(window, e)) return 0;
    std::string& text = e.text;
    size_t p = e.p;
    if (window->Text.CaretColumn <= 0 || p == 0) {
        ErrorBeep();
        return 0;
    }
    // With the caret on a bar the deletion is not kept inside the cell: the bar and what follows
    // are pulled left. Elsewhere in a table line, a bar just before the caret is refused with a
    // beep.
    if (e.table && (p >= text.size() || text[p] != '|')) {
        if (text[p - 1] == '|') {
            ErrorBeep();
            return 0;
        }
        DeleteInCell(text, p - 1);
    } else {
        // Without gap mode the change can be absorbed at once: in "a   b" with the caret at 2 the
        // text stays the same and just the caret moves back.
        PullLeft(text, p - 1, false);
    }
    return EndCaretLineEdit(window, e, p - 1, false);
}

int SplitCaretLine(EditingWindow* window) {
    CaretLineEdit e;
    if (!BeginCaretLineEdit(window, e)) return 0;
    // A table line is not split: Enter takes the caret to the start of the next line. The kept
    // cell is cleared since it belongs to the line left behind.
    if (e.table) {
        window->Text.CaretColumn = 0;
        if (window->Text.CaretLineIndex < window->Text.TextLineCount) window->Text.CaretLineIndex++;
        window->Text.CaretLineCell = nullptr;
        PlaceTextCaret(window);
        return 1;
    }
    std::string tail = e.text.substr(e.p);
    e.text.resize(e.p);
    StoreLineText(window, e.line, e.text, false);
    int width = std::min(TextDisplayWidth(tail.c_str()), int(kWidthLimit));
    // Giving the following member as the place puts the new line right behind the caret line;
    // after the last line that member is the head. The width sits in the upper 16 bits next to the
    // tag, which is why it was capped at kWidthLimit.
    Cell* made = ListAppendText(NextMember(e.line), kTagTextLine | (uint32_t(width) << 16), tail.c_str());
    if (!made) return 0;
    PushLineInsertedUndo(window, made, kUndoJoinStep);
    // With an old width of 0 this can raise the widest width but not lower it or start a recount.
    KeepWidest(window, 0, width, false);
    DocumentLinesChanged(window, e.head, e.caretLine, 1, 2);
    window->Text.CaretLineIndex++;
    window->Text.TextLineCount++;
    window->Text.CaretLineCell = made;
    window->Text.CaretColumn = 0;
    UpdateTextScrollRanges(window);
    RepaintLines(window, e.caretLine, -1);
    PlaceTextCaret(window);
    return 1;
}

int InsertCharAtCaret(EditingWindow* window, int c) {
    CaretLineEdit e;
    if (c == 0 || !BeginCaretLineEdit(window, e)) return 0;
    // In a table line the tab key types nothing and moves the caret behind the next bar; with no
    // bar to the right it beeps.
    if (c == kCharTab && e.table) {
        size_t bar = e.text.find('|', e.p);
        if (bar == std::string::npos) {
            ErrorBeep();
            return 0;
        }
        window->Text.CaretColumn = DisplayColumn(e.text.c_str(), bar + 1);
        PlaceTextCaret(window);
        return 1;
    }
    InsertAbsorbed(e.text, e.p, window->Text.CaretColumn, char(c));
    return EndCaretLineEdit(window, e, e.p + 1, false);
}

int InsertTextChar(EditingWindow* window, int c) {
    // Two deletions and Enter arrive as character codes like any typed character; the rest, tab
    // included, goes to InsertCharAtCaret.
    switch (c) {
    case 0: return 0;
    case kCharDeleteAtCaret: return DeleteCharAtCaret(window);
    case kCharBackspace: return DeleteCharBeforeCaret(window);
    case kCharEnter: return SplitCaretLine(window);
    default: return InsertCharAtCaret(window, c);
    }
}

int NextWord(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    // The index is checked first because CaretLine would append lines for a caret below the text.
    Cell* line = window->Text.CaretLineIndex < window->Text.TextLineCount ? CaretLine(window) : nullptr;
    if (!IsTextLine(line)) {
        ErrorBeep();
        return 0;
    }
    std::string text = TextLineString(line);
    size_t p = 0;
    // Finds the first character at or after the caret's column without padding, since moving must
    // not change the text; a tab that spans the column is stepped over.
    for (int col = 0; p < text.size() && col < window->Text.CaretColumn; p++) col = Advance(col, text[p]);
    Cell* next = NextMember(line);
    bool lastLine = next == head || !IsTextLine(next);
    if (lastLine && p >= text.size()) {
        ErrorBeep();
        return 0;
    }
    PushCaretUndo(window, kUndoNewStep);
    while (p < text.size() && IsWordChar(text[p])) p++;
    // In "foo, bar" from column 0, the word is passed first and then the comma and blank, so the
    // caret lands on 'b' in column 5. A line without a further word leads on to the next, where a
    // word at column 0 counts at once. When no word follows, the caret ends behind the last text
    // looked at.
    for (;;) {
        while (p < text.size() && !IsWordChar(text[p])) p++;
        if (p < text.size()) break;
        next = NextMember(line);
        if (next == head || !IsTextLine(next) || window->Text.CaretLineIndex >= window->Text.TextLineCount - 1) break;
        line = next;
        window->Text.CaretLineIndex++;
        window->Text.CaretLineCell = nullptr;
        text = TextLineString(line);
        p = 0;
    }
    window->Text.CaretColumn = DisplayColumn(text.c_str(), p);
    CaretMoveEpilogue(window, kBlockEndColumnAndLine);   // an extending block's end follows the caret
    return 1;
}

int PreviousWord(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    if (window->Text.CaretLineIndex == 0 && window->Text.CaretColumn == 0) {
        ErrorBeep();
        return 0;
    }
    if (window->Text.CaretLineIndex > window->Text.TextLineCount) window->Text.CaretLineIndex = window->Text.TextLineCount;
    PushCaretUndo(window, kUndoNewStep);
    Cell* line = TextLineAt(window, window->Text.CaretLineIndex);
    while (!IsTextLine(line) && window->Text.CaretLineIndex > 0) {
        window->Text.CaretLineIndex--;
        // A column beyond any real line end, so that the scan below starts from the end of the
        // line found.
        window->Text.CaretColumn = 1 << 30;
        line = TextLineAt(window, window->Text.CaretLineIndex);
    }
    std::string text = TextLineString(line);
    size_t p = 0;
    for (int col = 0; p < text.size() && col < window->Text.CaretColumn; p++) col = Advance(col, text[p]);
    // The mirror of NextWord: back over other characters, crossing line starts where needed, then
    // back to the word's first character. In "foo bar" from column 7 the caret goes to 4; with no
    // word before it, it ends at the start of the text.
    for (;;) {
        while (p > 0 && !IsWordChar(text[p - 1])) p--;
        if (p > 0) break;
        if (window->Text.CaretLineIndex == 0) break;
        window->Text.CaretLineIndex--;
        line = TextLineAt(window, window->Text.CaretLineIndex);
        text = TextLineString(line);
        p = text.size();
    }
    while (p > 0 && IsWordChar(text[p - 1])) p--;
    window->Text.CaretLineCell = nullptr;
    window->Text.CaretColumn = DisplayColumn(text.c_str(), p);
    CaretMoveEpilogue(window, kBlockEndColumnAndLine);   // an extending block's end follows the caret
    return 1;
}

int DeleteWordRight(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    Cell* line = window->Text.CaretLineIndex < window->Text.TextLineCount ? CaretLine(window) : nullptr;
    if (!IsTextLine(line)) {
        ErrorBeep();
        return 0;
    }
    std::string text = TextLineString(line);
    size_t p = PadToColumn(text, window->Text.CaretColumn);
    Cell* next = NextMember(line);
    bool lastLine = next == head || !IsTextLine(next);
    if (lastLine && p >= text.size()) {
        ErrorBeep();
        return 0;
    }
    PushCaretUndo(window, kUndoNewStep);
    int caretLine = window->Text.CaretLineIndex;
    auto isBlank = [&](size_t i) { return text[i] == ' ' || text[i] == '\t'; };
    size_t q = p;
    if (q < text.size() && IsWordChar(text[q])) {
        while (q < text.size() && IsWordChar(text[q])) q++;
        // "foo,bar" at 0 loses "foo" and keeps ",bar", whereas "foo bar" loses the blank too and
        // leaves "bar".
        if (q < text.size() && !isBlank(q)) {   // only the word part before another character
            text.erase(p, q - p);
            SetCaretLineText(window, text, p);
            RepaintLines(window, caretLine, caretLine + 1);
            DocumentLinesChanged(window, head, caretLine, 1, 1);
            PlaceTextCaret(window);
            return 1;
        }
    } else {
        while (q < text.size() && !IsWordChar(text[q]) && !isBlank(q)) q++;
    }
    // Blanks and tabs, and at a line's end the line break with the next
    // line's leading blanks: the lines taken are joined at the caret.
    int joined = 0;
    // `text` grows by each line taken while `q` runs on through it. With the caret behind "ab" and
    // "   cd" below, the text becomes "ab   cd", `q` 5, and the erase leaves "abcd". Lines of
    // nothing but blanks are swallowed on the way. The document itself is not touched until the
    // erase is done.
    for (Cell* last = line;;) {
        while (q < text.size() && isBlank(q)) q++;
        if (q < text.size()) break;
        Cell* following = NextMember(last);
        if (following == head || !IsTextLine(following)) break;
        text += TextLineString(following);
        last = following;
        joined++;
    }
    text.erase(p, q - p);
    if (joined == 0) {
        SetCaretLineText(window, text, p);
        RepaintLines(window, caretLine, caretLine + 1);
        DocumentLinesChanged(window, head, caretLine, 1, 1);
        PlaceTextCaret(window);
        return 1;
    }
    int removed = RemoveLinesAfter(window, line, joined);
    window->Text.TextLineCount -= removed;
    window->Text.TopLineCell = nullptr;
    window->Text.WidestLineWidth = 0;   // SetCaretLineText recounts it
    SetCaretLineText(window, text, p);
    DocumentLinesChanged(window, head, caretLine, removed + 1, 1);
    UpdateTextScrollRanges(window);
    PlaceTextCaret(window);
    // Cleared after the text is stored, because SetCaretLineText works on the kept cell.
    window->Text.CaretLineCell = nullptr;
    RepaintLines(window, window->Text.TopLineIndex, -1);
    return 1;
}

// The records made here join the open undo step, so a caller must have opened one, as TypeTextChar
// does. The block's flags stay set, and clearing them is left to the caller.
int DeleteTextBlock(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !window->Text.BlockFlags || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    BlockSpan s = OrderedBlock(window);
    Cell* first = TextLineAt(window, s.firstLine);
    if (!IsTextLine(first)) return 0;
    // The first line becomes the caret line, since the stream branch stores its text through
    // SetCaretLineText.
    window->Text.CaretLineCell = first;
    window->Text.CaretLineIndex = s.firstLine;
    int32_t flags = window->Text.BlockFlags;

    if (flags & kBlockLines) {
        Cell* before = PrevMember(first);
        int removed = RemoveLinesAfter(window, before, s.lastLine - s.firstLine + 1);
        window->Text.TextLineCount -= removed;
        // The caret's kept cell is one of the lines just removed.
        ForgetTextLineCells(window);
        DocumentLinesChanged(window, head, s.firstLine, removed, 0);
        window->Text.WidestLineWidth = 0;
        RecountTextWidth(window);
        UpdateTextScrollRanges(window);
        RepaintLines(window, s.firstLine, -1);
    } else if (flags & kBlockColumn) {
        Cell* line = first;
        for (int i = s.firstLine; i <= s.lastLine && IsTextLine(line) && line != head; i++) {
            std::string text = TextLineString(line);
            // Padding can insert characters and shift later indexes. Padding to the first column
            // beforehand means that the second call for it inserts nothing, and `to` stays valid.
            PadToColumn(text, s.firstColumn);
            // A column block includes its last column, a stream block does not: columns 3 to 5
            // lose three columns here, but two in a stream block on one line.
            size_t to = PadToColumn(text, s.lastColumn + 1);
            size_t from = PadToColumn(text, s.firstColumn);
            text.erase(from, to - from);
            StoreLineText(window, line, text, false);
            line = NextMember(line);
        }
        window->Text.CaretLineIndex = s.lastLine;
        window->Text.CaretColumn = s.firstColumn;
        window->Text.CaretLineCell = nullptr;
        RepaintLines(window, s.firstLine, s.lastLine + 1);
        DocumentLinesChanged(window, head, s.firstLine, s.lastLine - s.firstLine + 1, s.lastLine - s.firstLine + 1);
    } else {
        std::string text = TextLineString(first);
        PadToColumn(text, s.firstColumn);
        int removed = 0;
        if (s.lastLine == s.firstLine) {
            size_t to = PadToColumn(text, s.lastColumn);
            size_t from = PadToColumn(text, s.firstColumn);
            text.erase(from, to - from);
            SetCaretLineText(window, text, from);
        } else {
            // The rest of the last line is saved before that line is removed with those between.
            // "hello world" from column 6 to column 4 of a last line "foo bar" becomes "hello
            // bar".
            Cell* last = TextLineAt(window, s.lastLine);
            std::string tail;
            if (IsTextLine(last)) {
                tail = TextLineString(last);
                tail.erase(0, PadToColumn(tail, s.lastColumn));
            }
            removed = RemoveLinesAfter(window, first, s.lastLine - s.firstLine);
            window->Text.TextLineCount -= removed;
            size_t from = PadToColumn(text, s.firstColumn);
            text.resize(from);
            text += tail;
            // Marks the width as not known, so that SetCaretLineText counts it anew without the
            // removed lines.
            window->Text.WidestLineWidth = 0;
            SetCaretLineText(window, text, from);
            DocumentLinesChanged(window, head, s.firstLine + 1, removed, 0);
        }
        RepaintLines(window, s.firstLine, removed ? -1 : s.firstLine + 1);
        if (!removed) DocumentLinesChanged(window, head, s.firstLine, 1, 1);
    }
    return 1;
}

int SortColumnBlock(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    if ((window->Text.BlockFlags & (kBlockStream | kBlockColumn | kBlockLines)) != kBlockColumn) {
        ErrorBeep();
        return 0;
    }
    BlockSpan s = OrderedBlock(window);
    s.lastLine = std::min(s.lastLine, window->Text.TextLineCount);
    Cell* line = TextLineAt(window, s.firstLine);
    if (!IsTextLine(line)) return 0;
    PushCaretUndo(window, kUndoNewStep);
    PushBlockUndo(window, kUndoJoinStep);

    // The texts are sorted as a whole and each line whose text changes is
    // stored once: one undo step whatever the block's size.
    std::vector<Cell*> lines;
    std::vector<std::string> texts;
    for (int i = s.firstLine; i <= s.lastLine && IsTextLine(line); i++, line = NextMember(line)) {
        lines.push_back(line);
        texts.push_back(TextLineString(line));
    }
    auto key = [&](const std::string& text) {
        size_t a = size_t(s.firstColumn), b = size_t(s.lastColumn);
        // The block's columns are used as character positions here, tabs not widened: columns 4 to
        // 6 give up to three characters, and a line of four or fewer gives an empty key.
        return a < text.size() ? text.substr(a, b - a + 1) : std::string();
    };
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::vector<std::string> keys;
    for (const std::string& t : texts) keys.push_back(key(t));
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return KeyBefore(keys[x], keys[y]); });
    // The cells stay where they are and the texts move between them. `texts` keeps the old
    // contents, so storing one line does not lose another's. The same widths remain in the
    // document, so the widest line needs no upkeep.
    for (size_t i = 0; i < lines.size(); i++)
        if (order[i] != i && texts[order[i]] != texts[i]) ReplaceLineText(window, lines[i], texts[order[i]].c_str(), kUndoJoinStep);

    ForgetTextLineCells(window);
    ClearTextBlock(window);
    RepaintLines(window, s.firstLine, s.lastLine + 1);
    DocumentLinesChanged(window, head, s.firstLine, int(lines.size()), int(lines.size()));
    return 1;
}

int TypeTextChar(EditingWindow* window, int c) {
    if (!window || !window->ActiveDataFile || c == 0) return 0;
    // Opens the undo step that the block's deletion and the typed character join, so one undo
    // takes back both.
    PushCaretUndo(window, kUndoNewStep);
    if (window->Text.BlockFlags & kBlockMarked) {
        PushBlockUndo(window, kUndoJoinStep);
        DeleteTextBlock(window);
    }
    // DeleteTextBlock leaves the flags set, so the marking ends here; a block that was not marked,
    // and so not deleted, loses its flags as well.
    if (window->Text.BlockFlags) ClearTextBlock(window);
    return InsertTextChar(window, c);
}
