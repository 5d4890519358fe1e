// The painter of Pad items: component pins, vias, surface pads, schematic
// pins and dots, drawn round, oval (as a track with round ends) or
// rectangular, outlined or filled, with the hole as a circle or punched in
// the background colour, and the pin and signal names across them. Draws
// only between BeginScreenOutput and EndScreenOutput.
#pragma once

#include <cstdint>

#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"

// The draw-flags byte of a pad.
constexpr uint8_t kPadWidthMask = 0x03;     // 0 outline, 1 outline with the hole, 2 filled with
                                            // the hole punched, 3 filled solid
constexpr uint8_t kPadShowPin = 0x04;
constexpr uint8_t kPadShowSignal = 0x08;

// Draws the pad; 0 when its pixel box lies wholly outside
// OutputClientRect, else 1.
int DrawPadItem(EditingWindow* window, const PadData* pad, uint8_t flags);

// A solid convex quadrilateral of four world corners (x, y pairs) in the
// colour, with a one-pixel outline, through DrawFillItem. 0 when rejected
// or when the pool has no Cells for its vertices.
int FillQuadrilateral(EditingWindow* window, uint32_t colour, const double corners[8]);
