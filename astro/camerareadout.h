// Turning what a camera delivered into rows of 16-bit samples: binned
// blocks, 8-bit samples, interlaced fields, double-width lines, quarter
// turns, padded transfers. The exposures name these conversions and give
// the requests that deliver the data. Every conversion is given the bytes
// it may read and writes only inside its target; a transfer too short for
// the target is refused (0) and the target stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixelbuffer.h"

// Field transfer of the MX7C: 298 lines of 832 samples; field row n is line
// n + 6, samples 26-777. Window transfer: 128 lines of 128 samples; window
// row k is line k + 4, samples 4-67.
constexpr int kMx7cFieldBytes = 495872;
constexpr int kMx7cWindowBytes = 32768;
constexpr int kMx7cFieldRows = 290;
constexpr int kMx7cWidth = 752;

// Each 2 x 2 block of the target takes the block's sample: blocks row by
// row, `blockColumns` a row, `bytes` of 16-bit samples. Only whole blocks
// inside the target are written (an odd last row or column keeps its old
// value). 1, or 0 when the blocks do not cover the target's whole blocks.
int ExpandBinned(const uint8_t* blocks, size_t bytes, int blockColumns, PixelBuffer* target);
// 8-bit samples, one per pixel row by row, become byte x 256.
int WidenBytes(const uint8_t* samples, size_t bytes, PixelBuffer* target);
// 16-bit samples, one per pixel row by row, copied into the rows.
int CopySamples(const uint8_t* samples, size_t bytes, PixelBuffer* target);
// Two fields of rows/2 rows each (16-bit, the target's width). With
// `secondFieldEven` (read-out kind 2) row 2n comes from `fieldA` and row
// 2n + 1 from `fieldB`; otherwise (kind 3 and the MX7C) the other way round.
int InterleaveFields(const uint8_t* fieldA, const uint8_t* fieldB, size_t fieldBytes, bool secondFieldEven,
                     PixelBuffer* target);
// Read-out kind 4: rows/2 lines of 2 x width samples; for line n and even
// column c four samples go to (2n, c), (2n + 1, c), (2n + 1, c + 1), (2n, c + 1).
int UnfoldDoubleWidth(const uint8_t* samples, size_t bytes, PixelBuffer* target);
// Pixel (y, x) moves to row x, column rows - 1 - y, through `scratch`
// (at least rows x columns x 2 bytes). Square targets only: 0 otherwise.
int TurnQuarter(PixelBuffer* target, uint8_t* scratch, size_t scratchBytes);
// Every 2 x 2 block of the source window at (x, y) is summed, capped at
// 65,535, into all four pixels of the same block of the target; the source
// must be (1,16) and cover the window.
int SumBinned(const PixelBuffer* source, int x, int y, PixelBuffer* target);
// The target-sized window at (x, y) of a (1,16) source copied.
int CopyWindow(const PixelBuffer* source, int x, int y, PixelBuffer* target);
// The MX7C's two field transfers (first into `fieldB`, second into `fieldA`)
// into a 752 x 580 target: row 2n from `fieldB`, 2n + 1 from `fieldA`.
int UnpackMx7cFields(const uint8_t* fieldA, const uint8_t* fieldB, size_t fieldBytes, PixelBuffer* target);
// The two window transfers into a 64 x 64 target.
int UnpackMx7cWindows(const uint8_t* fieldA, const uint8_t* fieldB, size_t windowBytes, PixelBuffer* target);
// Padded transfers (QHY8): lines of `lineLength` 16-bit samples; target
// row y is line y + firstLine from sample firstSample on. The binned form
// takes block (n, c) from line n + firstLine, sample firstSample + c, and
// spreads it as ExpandBinned does.
int UnpackPaddedLines(const uint8_t* samples, size_t bytes, int lineLength, int firstLine, int firstSample,
                      PixelBuffer* target);
int UnpackPaddedBlocks(const uint8_t* samples, size_t bytes, int lineLength, int firstLine, int firstSample,
                       PixelBuffer* target);
// Lowers the first three blocks of every block row of a 64 x 64 binned
// subframe by 7,000, 750 and 75 counts (16-bit wrap-around), as the kind-4
// cameras deliver those blocks raised.
void LowerKind4LeadingBlocks(PixelBuffer* target);
