// The pin arrangement of a Component as the autorouter's passes see it: the
// neighbours of a pad in its row and column, the pattern of the pin pads
// (one or two columns or rows, a four-sided package, ...) with the free
// sides of a pin, and the pin pitch around a pad. Each walks only the ring
// of one Component and changes nothing. Pads with marks on their tag are
// passed over, as every walk of the pads does.
#pragma once

#include <cstdint>

#include "core/cell.h"

// Two pads are in one column or row when their centres differ by less than
// this across it.
constexpr double kPadAlignTolerance = 0.001;
// FindNeighbourPads keeps no neighbour farther away.
constexpr double kNeighbourPadReach = 0.125;

// The nearest pads of the same signal (two without a signal count as one)
// in the pad's row (right: greater x, left) and column (up: greater y, down)
// within its ring, at most kNeighbourPadReach away. A pad on the reference
// position is none. Each out argument may be null; the asked ones receive
// their neighbour or null. 1 when any asked one was found.
int FindNeighbourPads(Cell* pad, Cell** right, Cell** left, Cell** up, Cell** down);

// Pattern codes of ClassifyPadPattern's low 16 bits that the passes name;
// the whole list is the rule table in padpattern.cpp.
constexpr int kPatternTwoStacked = 2;        // two pads, one above the other
constexpr int kPatternTwoSideBySide = 3;     // two pads side by side
constexpr int kPatternThreeLeftPair = 4;     // two in a column on the left, one on the right
constexpr int kPatternThreeRightPair = 5;
constexpr int kPatternThreeBottomPair = 6;   // two in a row at the bottom, one on top
constexpr int kPatternThreeTopPair = 7;
constexpr int kPatternTwoColumns = 14;
constexpr int kPatternTwoRows = 15;
constexpr int kPatternFourSided = 20;

// Free-side bits of a pin (ClassifyPadPattern's high 16 bits): no column
// lies left of it, right of it, no row below it, above it.
constexpr int kFreeLeft = 1;
constexpr int kFreeRight = 2;
constexpr int kFreeBelow = 4;
constexpr int kFreeAbove = 8;

// The pattern of the pin pads (pads whose pin sub-cell is not zero) of the
// ring (a ComponentListHead); with no ring, of the ring the pad is in. With
// a pad, its free-side bits × 65536 are added. 0 when neither is given or
// the pad's ring head is not within 2047 steps back.
int ClassifyPadPattern(Cell* ring, Cell* pad);

// Pitch pattern codes of PadPitchForPattern's mask: bit 0 the pads run
// along y (one or two columns), bit 1 along x (one or two rows).
constexpr int kPitchAlongY = 1;
constexpr int kPitchAlongX = 2;

// The smallest distance from the pad to another pad of its ring in its own
// column or row (surface pads only with those of the same layer, through
// pads with through pads), when it lies between 0.01 and 0.16 and the pads
// form an arrangement holding every bit of the mask; else 0. A ring of more
// than 1023 other cells answers 0.
double PadPitchForPattern(Cell* pad, int mask);
