// Component source-library text, read: the banner, the entry section and
// its line kinds, the fields of NameLines and ReferenceLines. A library is a
// text DataFile, one TextLine per line; every reader of libraries (the
// generator, the place dialog's lists, the pick browser, the library
// manager) finds its entries through these functions. Writing library lines
// is liblines.h's.
#pragma once

#include <string>

#include "core/cell.h"

// The banner a library written by this program carries.
extern const char kLibraryBanner[];

// 1 when the line matches "TAVREL VERSION ?.? -- SOURCE LIBRARY FILE*"
// (letter case ignored), else 0; null reads as no match.
int IsLibraryBanner(const char* line);

// The first TextLine of a DataFile (its header records passed over), or
// null when it has none.
Cell* FirstTextLineOf(Cell* head);

// The text of a TextLine, trailing blanks dropped; empty for a null cell or
// one that is not a TextLine.
std::string LibraryLineText(const Cell* line);

// The first line of the entry section of a library text: after the banner
// block, the alias block and the SymbolBlocks. A text whose banner carries
// the major version 3 is converted in place first. Answers the head itself
// when the section is empty, null when the first line is not a library
// banner (the text is then not a library and stays unchanged).
Cell* FindEntrySection(Cell* head);

// What a line of the entry section is, by its first characters.
enum LibraryLineKind {
    kLibraryEmpty,       // separator
    kLibraryTitle,       // ",*** " and the library's title
    kLibraryGroup,       // ",--- " and a group name
    kLibraryComment,     // any other line beginning with ","
    kLibraryReference,   // "$": the ReferenceLine of the NameLines above it
    kLibraryName,        // anything else
};
LibraryLineKind LibraryLineKindOf(const char* line);

// The first NameLine at or after `from` (a line of the entry section),
// passing over comments, titles, groups, empty lines and every ReferenceLine
// with the body below it up to its empty line. Null at the end of the text.
Cell* FindNameLine(Cell* head, Cell* from);
// The NameLine after `nameLine`, as FindNameLine from the line after it.
Cell* NextNameLine(Cell* head, Cell* nameLine);

// The ReferenceLine of a NameLine's entry: walking on from the NameLine to
// the first line that is empty, begins with a character below "!" or with
// "$", or ends the text; null unless that line begins with "$".
Cell* EntryReferenceLine(Cell* head, Cell* nameLine);

// The ten parameters of a library component, P0 (its name) to P9, kept
// within the lengths the format keeps (P0 63, P8 239, the others 31).
struct LibraryParameters {
    std::string p[10];
};
constexpr int kLibraryKindFieldLimit = 31;

// A ReferenceLine: its kind field ("$", "$$" or "$" and a symbol name), the
// reference box in inches, the title tab height, and P1, P2, P3 and P9
// (a P9 of "*" read as empty).
struct LibraryReference {
    std::string kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, h = 0;
};

// Reads a ReferenceLine into `reference` and its parameters P1, P2, P3 and
// P9 into `parameters` (signs of code page 437 mapped). 0 when the line does
// not begin with "$" (nothing is changed), else 1.
int ReadReferenceLine(const char* line, LibraryReference* reference, LibraryParameters* parameters);

// Reads a NameLine's fields into the parameters (signs mapped): a leading
// "|" passed over, then P0 and P8, then while text remains P2, P3, P4, P5,
// P6, P7 and P9, each non-empty one replacing what the ReferenceLine gave.
// Fields end at "," or "|"; trailing blanks are dropped.
void ReadNameLine(const char* line, LibraryParameters* parameters);

// The name by which a search finds a NameLine: the text up to the first
// blank or ","; empty for a line beginning with "|".
std::string NameLineSearchName(const char* line);
