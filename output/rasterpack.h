// The rasteriser's 32-bit pixels turned into a device-independent bitmap of
// a colour depth code: the colour table of each code and the packing of a
// band's rows with error diffusion, shared by printing, the preview and
// the BMP export.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/rasterise.h"

// Bits per pixel of a ColourDepthCode: 1 and 2 give 1, 3 and 4 give 4, 6
// and 8 give 8, 24 gives 24, every other code 32.
int OutputBitsPerPixel(uint32_t code);
// The code as the raster drivers treat it: any code other than 1, 2, 3, 4,
// 6, 8 and 24 is 32.
uint32_t OutputDepthCode(uint32_t code);
// Bytes of one packed row of the columns, rounded up to four.
int64_t PackedRowLength(int64_t columns, int bits);
// What a CarryLine starts a job with: 63, or 12 for code 6.
uint8_t CarryStart(uint32_t code);

// The index into the 16 EGA colours of a pixel's top two bits per channel.
extern const uint8_t EgaQuantTable[64];

// Writes the code's colour table (blue, green, red, 0 per entry) and
// answers its size in bytes: 8, 64, 1,024, or 0 for codes 24 and 32.
int BuildOutputPalette(uint8_t* table, uint32_t code);

// Packs every row of the band in place, row 0 first, each padded to four
// bytes; the CarryLine (a byte per pixel, or three for codes 3 and 6)
// carries the diffusion from row to row and band to band. Answers the
// packed bytes.
int64_t PackOutputRow(OutputRaster& raster, uint8_t* carryLine, uint32_t code);
