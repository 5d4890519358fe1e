// The importers of foreign board and schematic text exports: Tango PCB and
// Tango schematic. Each reads the lines of an already opened file into a new
// document; what it does not understand inside a recognised file is passed
// over.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeTangoPcb = 0x5442;         // "TB": the code it answers and takes
constexpr uint16_t kFileTypeTangoSchematic = 0x5453;   // "TS"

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
