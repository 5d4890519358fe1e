// The region walk shared by the pixel floods and the mask scans: every pixel
// 4- or 8-connected to the seed through pixels that the caller's test
// admits. The pending list grows as the region needs, so the whole
// connected region is reached however large or ragged it is.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "render/pixelinvalidate.h"

// Widens the pixel rectangle over one pixel.
inline void WidenPixelRange(PixelRange* range, int column, int row) {
    if (column < range->firstColumn) range->firstColumn = column;
    if (column > range->lastColumn) range->lastColumn = column;
    if (row < range->firstRow) range->firstRow = row;
    if (row > range->lastRow) range->lastRow = row;
}

// Marks the seed, then each neighbour (above, below, left, right, then with
// octo the four diagonals) inside the columns x rows area that admit(column,
// row) accepts, and so on from every marked pixel. mark(column, row) must
// make admit refuse that pixel from then on, so each pixel is marked once.
// The seed is not tested; a seed outside the area marks nothing. Answers
// false, having marked part of the region, only when memory runs out.
template <typename Admit, typename Mark>
bool FloodRegion(int columns, int rows, int seedColumn, int seedRow, bool octo, PixelRange* range, Admit admit,
                 Mark mark) {
    if (seedColumn < 0 || seedRow < 0 || seedColumn >= columns || seedRow >= rows) return true;
    static const int kSteps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const int steps = octo ? 8 : 4;
    std::vector<uint32_t> pending;
    try {
        pending.push_back(uint32_t(seedColumn) | uint32_t(seedRow) << 16);
        mark(seedColumn, seedRow);
        WidenPixelRange(range, seedColumn, seedRow);
        while (!pending.empty()) {
            const uint32_t at = pending.back();
            pending.pop_back();
            const int column = int(at & 0xFFFF), row = int(at >> 16);
            for (int k = 0; k < steps; k++) {
                const int c = column + kSteps[k][0], r = row + kSteps[k][1];
                if (c < 0 || r < 0 || c >= columns || r >= rows || !admit(c, r)) continue;
                mark(c, r);
                WidenPixelRange(range, c, r);
                pending.push_back(uint32_t(c) | uint32_t(r) << 16);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
