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

// Marks the seed, then each neighbour (left, right, above and below, with
// octo also the four diagonals) inside the columns x rows area that
// admit(column, row) accepts, and so on from every marked pixel. mark(column,
// row) must make admit refuse that pixel from then on, so each pixel is
// marked once. The seed is not tested; a seed outside the area marks
// nothing. Answers false, having marked part of the region, only when memory
// runs out.
//
// The walk goes by row spans: a pending pixel is widened left and right as
// far as admit allows, and the rows above and below are searched along the
// span (one pixel further each way with octo) for the starts of new spans,
// each marked as it is found so that no pixel is pending twice.
template <typename Admit, typename Mark>
bool FloodRegion(int columns, int rows, int seedColumn, int seedRow, bool octo, PixelRange* range, Admit admit,
                 Mark mark) {
    if (seedColumn < 0 || seedRow < 0 || seedColumn >= columns || seedRow >= rows) return true;
    std::vector<uint32_t> pending;
    try {
        pending.push_back(uint32_t(seedColumn) | uint32_t(seedRow) << 16);
        mark(seedColumn, seedRow);
        while (!pending.empty()) {
            const uint32_t at = pending.back();
            pending.pop_back();
            const int column = int(at & 0xFFFF), row = int(at >> 16);
            int left = column, right = column;
            while (left > 0 && admit(left - 1, row)) mark(--left, row);
            while (right < columns - 1 && admit(right + 1, row)) mark(++right, row);
            WidenPixelRange(range, left, row);
            WidenPixelRange(range, right, row);
            const int from = octo && left > 0 ? left - 1 : left;
            const int to = octo && right < columns - 1 ? right + 1 : right;
            for (int r = row - 1; r <= row + 1; r += 2) {
                if (r < 0 || r >= rows) continue;
                bool inSpan = false;
                for (int c = from; c <= to; c++) {
                    if (!admit(c, r)) {
                        inSpan = false;
                        continue;
                    }
                    // Pixels after a span's start wait for its widening,
                    // unless something else marks them first.
                    if (inSpan) continue;
                    inSpan = true;
                    mark(c, r);
                    pending.push_back(uint32_t(c) | uint32_t(r) << 16);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
