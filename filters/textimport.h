// The importers of two small text formats: CircuitMaker's schematic text
// export (wires, lines and labels) and photo-plot status texts ("*STATUS":
// apertures, pads and line paths in units of 1e-7 inch).
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeCircuitMaker = 0x434B;    // "CK"
constexpr uint16_t kFileTypeApertureStatus = 0x544E;  // "TN"

// A schematic: 0x3434B, or 0 when the file does not begin "CircuitMaker Text".
uint32_t ImportCircuitMakerText(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                                uint16_t code);
// A board: 0x2544E, or 0 when the file is not a status text.
uint32_t ImportApertureStatusText(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                                  uint16_t code);
// A drawing of time steps for the n-body viewer: 0x44141, or 0 for any
// requested code but 0 and for a file that is not a simulation's output.
uint32_t ImportNBodyDataset(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                            uint16_t code);
