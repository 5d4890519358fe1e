// Conversion of component source libraries written by the predecessor's
// version 3 into version 4.0 library text, in memory: lengths from
// thousandths of an inch to inches, angles from 1/256 of a turn to degrees,
// and the fields version 4.0 added to shape lines. The library readers call
// it on the text document they loaded and then parse the result as usual;
// reading, parsing and writing libraries are not done here.
#pragma once

#include "core/cell.h"

// The banner a converted library carries.
extern const char kSourceLibraryBanner40[];

// Rewrites, in place, the TextLines of a text DataFile that holds a version 3
// source library, one line for one line (none added or removed; each changed
// line gets its new text and display width). The banner is the first TextLine
// (HeaderRecords in front of it, such as the file name, are passed over).
// Answers 1 after converting; 0 when there is no first TextLine, its text does
// not match the library banner or its major version digit is not 3, and when
// the Cell pool gives out: in every case answering 0 the text is unchanged.
int ConvertLegacySourceLibrary(Cell* head);
