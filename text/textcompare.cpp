// Two-window comparison and alignment of the text editor.
#include "text/textcompare.h"

#include <algorithm>
#include <cstring>

#include "core/casefold.h"
#include "core/cell.h"
#include "core/datafile.h"
#include "core/textview.h"
#include "platform/messagebox.h"
#include "text/textedit.h"
#include "text/textviewcalls.h"

namespace {

// Takes two text windows from one difference to the next. From both carets it passes over agreeing
// lines, marks the differing lines on each side as a line block and scrolls the carets to the same
// height. The marked block doubles as memory: the next run recognises it at the caret and starts
// below it. The lines are first copied into string vectors, and the search for the place where the
// texts meet again works on these copies alone.
constexpr int kResyncLines = 3;              // agreeing lines that end a difference
constexpr int kWholeLineEnd = 32767;         // a line block's end column

bool IsGap(char c) { return c == ' ' || c == '\t'; }

std::string StoredText(const Cell* line) {
    std::string t = TextLineString(line);
    while (!t.empty() && IsGap(t.back())) t.pop_back();
    return t;
}

bool IsTextLine(const Cell* c) { return c && c->tag == kTagTextLine; }

// The next TextLine after `line`, null at the document's end.
Cell* NextTextLine(Cell* line) {
    Cell* next = NextMember(line);
    return IsTextLine(next) ? next : nullptr;
}

// n lines starting at a[i] and b[j] agree and both go on after them.
bool LinesAgreeFrom(const std::vector<std::string>& a, size_t i, const std::vector<std::string>& b, size_t j, int n) {
    for (int k = 0; k < n; k++)
        if (i + k >= a.size() || j + k >= b.size() || !TextLinesAgree(a[i + k].c_str(), b[j + k].c_str())) return false;
    // Three agreeing lines that end either text do not count; both need at least one more line
    // after them.
    return i + size_t(n) < a.size() && j + size_t(n) < b.size();
}

// The texts of the lines from `line` to the document's end.
std::vector<std::string> TextsFrom(Cell* line) {
    std::vector<std::string> texts;
    for (; line; line = NextTextLine(line)) texts.push_back(StoredText(line));
    return texts;
}

// The top line that puts the caret line a quarter window below the top.
void ScrollCaretToQuarter(EditingWindow* w) {
    // Keeps the division below from failing when the line height is not set.
    int height = w->Text.LineHeight > 0 ? w->Text.LineHeight : 1;
    w->Text.TopLineIndex = std::max(0, w->Text.CaretLineIndex - w->Text.TextClientHeight / (4 * height));
    ForgetTextLineCells(w);
    UpdateTextScrollRanges(w);
    PlaceTextCaret(w);
    InvalidateTextRows(w, 0, -1);
}

void MarkLineBlock(EditingWindow* w, int lines) {
    w->Text.BlockStartLine = w->Text.BlockEndLine = w->Text.CaretLineIndex;
    w->Text.BlockStartColumn = 0;
    w->Text.BlockEndColumn = kWholeLineEnd;
    if (lines > 0) {
        w->Text.BlockFlags = kBlockLines;
        w->Text.BlockEndLine = w->Text.CaretLineIndex + lines - 1;
    }
}

// A line block on the caret line marks the previous difference: the caret
// goes on below it. Any block is dropped.
void StepOverPreviousMark(EditingWindow* w) {
    // Equality matters: line blocks made by the selection commands also carry kBlockMarked, so
    // they are dropped without moving the caret.
    if (w->Text.BlockFlags == kBlockLines && w->Text.BlockStartLine == w->Text.CaretLineIndex) {
        w->Text.CaretLineIndex = std::min(w->Text.BlockEndLine + 1, w->Text.TextLineCount);
        w->Text.CaretLineCell = nullptr;
    }
    if (w->Text.BlockFlags) ClearTextBlock(w);
}

}  // namespace

// Letter case and the width of gaps do not count, but the presence of a gap inside the line does:
// "a  b" agrees with "A b", while "ab" does not agree with "a b".
bool TextLinesAgree(const char* a, const char* b) {
    if (std::strcmp(a, b) == 0) return true;
    while (IsGap(*a)) a++;
    while (IsGap(*b)) b++;
    while (*a && *b) {
        if (IsGap(*a) && IsGap(*b)) {
            while (IsGap(*a)) a++;
            while (IsGap(*b)) b++;
            continue;
        }
        if (FoldCase(uint8_t(*a)) != FoldCase(uint8_t(*b))) return false;
        a++;
        b++;
    }
    while (IsGap(*a)) a++;
    while (IsGap(*b)) b++;
    return !*a && !*b;
}

// Answers 1 only when n lines agree and both texts go on after them. At least one pair is
// compared, even for n of 0 or less.
int CompareTextLines(Cell* first, Cell* second, int n) {
    while (true) {
        if (!IsTextLine(first) || !IsTextLine(second)) return 0;
        if (!TextLinesAgree(StoredText(first).c_str(), StoredText(second).c_str())) return 0;
        first = NextTextLine(first);
        second = NextTextLine(second);
        if (!first || !second) return 0;
        if (--n <= 0) return 1;
    }
}

bool FindResynchronisation(const std::vector<std::string>& a, size_t aFrom, const std::vector<std::string>& b,
                           size_t bFrom, int limit, int* aLines, int* bLines) {
    // Tries the smallest distances first, so the shortest difference wins: for d = 1 the pairs are
    // (0,1), (1,0) and (1,1). One line inserted in b gives 0 and 1. The outputs stay untouched
    // when nothing is found.
    for (int d = 1; d <= limit; d++) {
        for (int i = 0; i < d; i++) {
            if (LinesAgreeFrom(a, aFrom + size_t(i), b, bFrom + size_t(d), kResyncLines)) {
                *aLines = i;
                *bLines = d;
                return true;
            }
            if (LinesAgreeFrom(a, aFrom + size_t(d), b, bFrom + size_t(i), kResyncLines)) {
                *aLines = d;
                *bLines = i;
                return true;
            }
        }
        if (LinesAgreeFrom(a, aFrom + size_t(d), b, bFrom + size_t(d), kResyncLines)) {
            *aLines = *bLines = d;
            return true;
        }
    }
    return false;
}

EditingWindow* OtherTextWindow(EditingWindow* window) {
    if (!window) return nullptr;
    Cell* self = WindowRing(window);
    // Starts after the window's own member and stops on returning to it, so a window is never its
    // own partner.
    for (Cell* m = NextMember(self); m && m != self; m = NextMember(m))
        if (m->tag == 0) return WindowOfRingMember(m);
    return nullptr;
}

int CompareTextWindows(EditingWindow* a, EditingWindow* b) {
    if (!a || !b || !a->ActiveDataFile || !b->ActiveDataFile) return 0;
    StepOverPreviousMark(a);
    StepOverPreviousMark(b);
    Cell* lineA = TextLineAt(a, a->Text.CaretLineIndex);
    Cell* lineB = TextLineAt(b, b->Text.CaretLineIndex);
    if (a->Text.CaretLineIndex > a->Text.TextLineCount || b->Text.CaretLineIndex > b->Text.TextLineCount || !IsTextLine(lineA) ||
        !IsTextLine(lineB)) {
        ShowMessageBox(a->Frame, "Bad file data.", "File Compare", kMessageBoxOk);
        return -1;
    }
    std::vector<std::string> textA = TextsFrom(lineA), textB = TextsFrom(lineB);
    // Over the agreeing lines while both texts go on after them.
    int n = int(std::min(textA.size(), textB.size()));
    size_t at = 0;
    // Stops on the last line of the shorter text at the latest, so "at" remains a valid index into
    // both vectors.
    while (n > 0 && at + 1 < textA.size() && at + 1 < textB.size() &&
           TextLinesAgree(textA[at].c_str(), textB[at].c_str())) {
        n--;
        at++;
    }
    a->Text.CaretLineIndex += int(at);
    b->Text.CaretLineIndex += int(at);
    a->Text.CaretLineCell = b->Text.CaretLineCell = nullptr;
    // The loop may also have stopped at an end of text, so the lines are compared again before
    // anything is marked.
    if (n > 0 && !TextLinesAgree(textA[at].c_str(), textB[at].c_str())) {
        // Clears the way for the case where the texts never meet again: the corners sit at the
        // carets and no block is shown.
        MarkLineBlock(a, 0);
        MarkLineBlock(b, 0);
        int linesA = 0, linesB = 0;
        if (FindResynchronisation(textA, at, textB, at, n, &linesA, &linesB)) {
            MarkLineBlock(a, linesA);
            MarkLineBlock(b, linesB);
        }
    }
    AlignTextWindows(a, b);
    return 0;
}

void AlignTextWindows(EditingWindow* a, EditingWindow* b) {
    if (!a || !b) return;
    // The first window comes last, so its caret is the one placed last.
    ScrollCaretToQuarter(b);
    ScrollCaretToQuarter(a);
}
