// The importers of foreign board and schematic text exports: Tango PCB and
// Tango schematic (tango.cpp), Protel (protel.cpp), GenCAD (gencad.cpp) and
// PADS PowerPCB (pads.cpp). Each reads the lines of an already opened file into a new
// document; what it does not understand inside a recognised file is passed
// over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeTangoPcb = 0x5442;         // "TB": the code it answers and takes
constexpr uint16_t kFileTypeTangoSchematic = 0x5453;   // "TS"
constexpr uint16_t kFileTypeProtel = 0x5041;           // "PA"
constexpr uint16_t kFileTypeGenCad = 0x4743;           // "GC", the code it answers
constexpr uint16_t kFileTypeGenCadRefused = 0x5346;    // "SF": the shape file's, the one code it refuses
constexpr uint16_t kFileTypePads = 0x5050;             // "PP"

// A board: 0x25442, or 0 when the file is not a Tango PCB export.
uint32_t ImportTangoPcb(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                        uint16_t code);
// A schematic: 0x35453, or 0 when the file is not a Tango schematic export.
uint32_t ImportTangoSchematic(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                              uint16_t code);

// Steps the cursor over one blank-separated token and the single blank after
// it; always 1. A token that starts with a double quote is unescaped in
// place (backslash takes the next character literally, two quotes give one)
// and terminated, so its text starts where the cursor was. It stays inside
// its line: a quote never closed, or a backslash as the last character,
// ends the token at the line's end. Any other token is not terminated.
int ReadQuotedToken(char*& cursor);

// A Protel board in any of its three text forms: 0x25041, or 0 when the
// file begins with none of their first lines.
uint32_t ImportProtelPcb(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                         uint16_t code);
// A GenCAD 1.x board: 0x24743, or 0: also for a file that a read error
// cut short, or whose components would copy their shapes into more than
// kImportItemLimit items.
uint32_t ImportGenCad(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                      uint16_t code);
// ImportGenCad with another bound on the items the shapes' copies make.
uint32_t ImportGenCadBounded(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                             uint16_t code, size_t itemLimit);
// A PADS PowerPCB 5.0 board in basic units: 0x25050, or 0.
uint32_t ImportPadsPcb(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                       uint16_t code);

// ---- What the board importers share.

// The Tango board set-up (units, display, clearances, print, grids, the 21
// board layers, Gerber output, libraries) with the draw modes given.
void SetUpTangoBoard(Cell* head, const char* drawModes);
// The GenCAD set-up: units, grid snaps, display and its 57 layers.
void SetUpGenCadBoard(Cell* head);
// A pin field: digits only give a number, anything else a PinRecord. 0
// when the pool gives out before the record is made, else 1.
int ImportPinOf(Cell* head, const std::string& pin, int32_t* number, Cell** record);
// A Component inserted before `list` (appended when it is a head) with its
// header (insertion point, bounds, rotation, name) and labels (numbers in
// `labelNumbers`), the number in its 16-bit value; answers its inner ring,
// or null when the pool gives out.
Cell* NewImportComponent(Cell* list, const char* name, double x, double y, double x1, double y1, double x2,
                         double y2, const int* labelNumbers, const std::string* labels, int labelCount,
                         uint16_t number, double rotation);
