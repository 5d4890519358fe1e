// Tools of the text editor that rewrite whole lines: "data base" tables
// (lines beginning with "|", cells between bars) padded to common column
// widths with numbers aligned on their points, or compacted again; sentence
// case of a block and lower case of words from the caret. Lines are read in
// their display form (tabs expanded), so lines written back hold no tabs.
// Every change is one undo step.
#pragma once

#include <string>
#include <vector>

struct EditingWindow;

// Beyond this many columns, every further column shares the last widths.
constexpr int kTableColumnLimit = 16384;

// Rewrites tables of display lines (the pure part of AlignTableColumns):
// with `allLines` one set of widths over every table line, else one set per
// run of consecutive table lines. Other lines are left as they are.
// Answers the number of table lines.
int ColumnizeTableLines(std::vector<std::string>& lines, int allLines);
// A table line with each cell's blanks at both ends dropped; other lines as
// they are.
std::string CompactTableLine(const std::string& line);

// "Dbase Columnize" (allLines 1) and "Multi-Dbase Columnize" (0) on the
// window's document. 1 when a line changed.
int AlignTableColumns(EditingWindow* window, int allLines);
// "Dbase Compact". 1 when a line changed.
int CompactTableColumns(EditingWindow* window);

// Letters of a character or column block to sentence case (a capital after
// the start, ".", "?", "!" and "|", lower case elsewhere); beeps without
// such a block. 1 when done.
int SentenceCaseBlock(EditingWindow* window);
// Lower-cases the word from the caret on and puts the caret on the next
// word (on the next lines when needed); beeps at the end of the text.
int LowerCaseWord(EditingWindow* window);
