// The plotter and machine-tool importers: HPGL plots and G-code milling and
// drilling files become drawings (Lines, Arcs, drill Pads), including the
// files our own isolation output writes.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeHpgl = 0x4850;    // "HP"
constexpr uint16_t kFileTypeGcode = 0x4E43;   // "NC"

// HPGL: 0x44850, or 0 when the file is not taken.
uint32_t ImportHpgl(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code);
// G-code: 0x44E43, or 0. A name ending in ".cnc" is taken without a test.
uint32_t ImportGcode(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code);

// From the file's position: blanks, an optional sign, digits; a fraction
// is read and dropped; the byte after it stays. No digits give 0; the
// value stops growing at the largest 32-bit number.
int32_t ReadHpglNumber(BufferedFile* file);
// ReadHpglNumber in inches: by 1000 (thousandths) or 1016 plotter units.
double ReadHpglCoordinate(BufferedFile* file, bool thousandths);
