// Component text turned into source-library lines: the preparation of a
// component's data-format lines for a library (reference ids made
// generic, through-hole pad layers and signals dropped) and the NameLine,
// ReferenceLine, records and closing empty line of a library entry. The
// library manager stores components with these; the grammar of the lines is
// libtext.h's.
#pragma once

#include <string>

#include "core/cell.h"

// Rewrites one data-format line for a library: a Component line's P1 loses
// its number (U12a becomes U?a, R5 R?); a through-hole Pad of type T1 or T2
// loses its Layer field; every line but a Component line loses its first
// Signal field.
void NormaliseComponentText(std::string& line);

// Inserts the library lines for one data-format line before `position`, so
// that successive calls append in order: a Component line gives the
// NameLine and the ReferenceLine, an EndComp line the empty line that ends
// the entry, any other line itself, normalised. The lines keep their
// coordinates as they came; dx and dy are not applied. Answers 1, or 0 when
// the pool gives out.
int ComponentToLibraryLines(Cell* position, const char* line, double dx, double dy);

// The fields of a Component line that would break a NameLine or
// ReferenceLine: a Name holding a blank, "," or "|", or a P1, P2, P3, P8 or
// P9 holding "," or "|" (it would shift every later field). Answers 1 when
// the line is fit; else 0 with `field` naming the first unfit field ("Name",
// "P8" ...).
int CheckLibraryFields(const char* line, std::string* field);

// Stores the component text of a ring of TextLines ("Component::" through
// "EndComp::") as one library entry before `position`, after checking its
// Component line: a line with an unfit field stores nothing and answers 0
// with `field` naming it. Answers 1 after storing, 0 also for a ring that
// holds no Component line.
int StoreComponentLines(Cell* position, Cell* ring, std::string* field);
