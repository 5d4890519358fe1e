// Settings option strings: short texts such as "-gs25" or
// "-gu1.000000\",25.4mm" that set a document's header records (units,
// grids, display, print, clearances, isolation, Gerber output, libraries,
// default item sizes and layers). The data file readers give a new document
// its defaults with them, the version 4 reader applies the option lines of
// its files, and the importers set up the documents they build. The record
// lines of the same records are headerrecords.h's.
#pragma once

#include "core/cell.h"

// Applies one option to the DataFile: the first character is not looked
// at, then a selector of one letter ("b", "y"), two ("dp", "gs", "iv" ...)
// or three ("gtT", "gtB"), in either case, then the arguments. Missing
// arguments read as 0 or empty names, and the record is still set. Answers
// 1 when the first selector letter is known (also when a later one is not:
// nothing changes then), 0 for an unknown first letter, a null head or
// text, and for "-y" with a layer number alone, which only makes that layer
// the current one. Nothing is shown.
int ApplySettingsOption(Cell* head, const char* option);

// The next character of an option, a lower-case letter made upper case; the
// cursor moves past it. 0 at the end of the text (the cursor stays there).
int NextOptionLetter(const char*& cursor);

// Stores a name or text of the older formats as a chain of text cells on
// the cell's link word, translating the old DOS signs for one half, one
// quarter, three quarters, micro, omega, plus-minus and degree into their
// ANSI bytes. The cell must not carry a chain of its own (its link is
// overwritten). 1 when a text was stored; 0 for a null cell, an empty or
// null text, or when the pool gives out.
int StoreTextChunks(Cell* cell, const char* text);
