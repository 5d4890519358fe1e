// Printing a text document, apart from the printer itself: the document's
// lines laid out on pages of a given height (tabs expanded, a form feed
// ending its page), the print job's name and the printer font's height.
// text/win32/ asks the system print dialog and draws the pages.
#pragma once

#include <string>
#include <vector>

struct Cell;

// One line of a page: its top in printer pixels and its text (empty lines
// are not listed; they only move the next line down).
struct PrintedLine {
    int y;
    std::string text;
};

// Where the layout stands in the document: the member last laid out.
struct PrintCursor {
    Cell* head;
    Cell* line;
};

// A cursor at the document's start.
PrintCursor StartPrintLayout(Cell* dataFile);
// Lays out the next page: lines from y = 0 down while y + lineHeight stays
// below pageHeight (one line at least, so a page taller than its paper
// still moves on), up to and including a line with a form feed. Answers 0
// when the document has no more lines (nothing laid out).
int LayoutNextPage(PrintCursor& cursor, int lineHeight, int pageHeight, std::vector<PrintedLine>* lines);

// A line as printed: trailing blanks cut, tabs made blanks to the next
// multiple of 8 output columns, form feeds left out.
std::string PrintedLineText(const std::string& line);
// The print job's name: the text of the first member when it is a name
// record (tag 1), else "QuorTxt File".
std::string PrintJobName(Cell* dataFile);
// The printer font's height from a height in screen pixels: negative,
// scaled by the two resolutions in integer arithmetic.
int PrinterFontHeight(int screenHeight, int printerDotsPerInch, int screenDotsPerInch);
