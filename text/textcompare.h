// Comparing two text windows line by line: "File Comparison" moves both
// carets over the lines that agree and marks the differing stretch in each
// as a line block, finding where the texts agree again; "File Alignment"
// scrolls both so their caret lines stand at the same height. Lines agree
// when they differ only in the case of letters and in the width of runs of
// blanks and tabs.
#pragma once

#include <string>
#include <vector>

struct Cell;
struct EditingWindow;

// Lines agree when they match ignoring letter case, the width of runs of
// blanks and tabs, and blanks at either end.
bool TextLinesAgree(const char* a, const char* b);
// 1 when n consecutive pairs of lines from `first` and `second` on agree
// and both texts go on after them; else 0.
int CompareTextLines(Cell* first, Cell* second, int n);

// Where the texts agree again after the lines a[from] and b[from] differ:
// the lengths of the differing stretches in a and b; false when they do not
// agree again (three agreeing lines) within `limit` lines.
bool FindResynchronisation(const std::vector<std::string>& a, size_t aFrom, const std::vector<std::string>& b,
                           size_t bFrom, int limit, int* aLines, int* bLines);

// The other window of the two-window commands: the next editing window in
// the ring of windows sharing this one's documents; null when none.
EditingWindow* OtherTextWindow(EditingWindow* window);

// "File Comparison"; 0, or -1 after "Bad file data.".
int CompareTextWindows(EditingWindow* window, EditingWindow* other);
// "File Alignment": both caret lines a quarter window below the top.
void AlignTextWindows(EditingWindow* window, EditingWindow* other);
