// Version 4 files of the predecessor product: PCB and schematic documents
// as option lines (the option strings of options.h) and one digit line per
// object, optionally followed by binary "PIX98a" image blocks. Read only.
// The digit-line parser also serves the version 5 and 6 reader, which still
// accepts such lines among its records.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeLegacy4 = 0x4334;   // "C4"

struct ComponentOrder;

// What one run of digit lines into one document carries from line to line:
// the Line that the last vertex line extended and its last sub-cell, so that
// a long outline grows without walking its chain for every vertex. Zero it
// to start, and again after anything else changed the document's items.
// `order`, when a reader keeps one, places finished top-level components
// without comparing them with every component before them; without one they
// are placed by InsertComponentSorted.
// `pointLine` is a Line of width 0 whose ends meet, made by the last digit
// line: the vertex lines right after it may still make it a Fill, and the
// next line that does not drops it (DropWaitingPointLine, legacyparts.h).
struct ObjectLineRun {
    Cell* fill;
    Cell* last;
    ComponentOrder* order;
    Cell* pointLine;
    int extentsMode;   // how a type 0 line measures the component it ends (ComponentExtents's mode)
};

// Reads a version 4 file (first bytes "Tavrel Version 4.") into the
// DataFile, following the document reader contract (opensequence.h); the
// window and the file name are not used. `requested`'s low 16 bits must be
// 0 or "C4". Answers (3 << 16) | "C4" for a schematic (its layers are the
// schematic set), (2 << 16) | "C4" for a PCB; 0, with the DataFile and the
// file untouched, when the file is not one; 0 too when a read error cut the
// file short (the caller then discards the DataFile).
uint32_t ReadLegacyV4File(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                          uint32_t requested);

// Parses one digit line into the DataFile: its items go before the
// insertion point (the DataFile head, or the inner-list head of the open
// component); lengths are multiplied by `scale`, angles read in degrees.
// Answers the insertion point for the next line: a Component's inner-list
// head after its type 6 line, the member after the Component after its
// type 0 line, otherwise the one given. Lines it cannot use change nothing.
Cell* ParseObjectLine(Cell* dataFile, const char* line, Cell* insertion, double scale,
                      ObjectLineRun* run = nullptr);

// Reads the PIX98a image blocks at the file's position into PixelArray
// items placed behind the header records and the images before them.
// Answers 1 when at least one block was read; 0 after PlayBeop when the
// first header is missing or damaged. A damaged later block ends the images.
int ReadPix98a(Cell* dataFile, BufferedFile* file);
