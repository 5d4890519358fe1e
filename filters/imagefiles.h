// What the PNG, JPEG, GIF, TIFF and DICOM readers and writers share beyond
// filters/pixelimage.h: copying a whole file into memory with a bound, rows
// as red, green, blue bytes through the display mapping, and byte-order
// helpers. The formats themselves are in their own files.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bufferedfile.h"
#include "core/pixelbuffer.h"
#include "filters/pixelimage.h"

// Density (pixels per inch) a file without one is given.
constexpr double kDefaultImageDensity = 100.0;

// Copies the whole open file into `bytes` from its start. False, with the
// bytes empty, when the file is larger than `limit` bytes or a read comes
// back short. The read position is left at the start of the file either way.
bool ReadWholeImageFile(BufferedFile* file, std::vector<uint8_t>* bytes, int64_t limit);

// One image row as red, green, blue bytes (3 x columns into `rgb`): (4,8)
// its colours, (1,8) its palette colours, the one-channel 16, -16, 32 and
// float types one grey byte by the display mapping, (4,-32) each channel by
// its own levels. `scratch` holds at least 3 x columns bytes.
void MapImageRowToRgb(const DisplayMapping* mapping, const PixelBuffer* image, int row, uint8_t* rgb,
                      uint8_t* scratch);

// Little- and big-endian numbers in a byte array; the caller checks bounds.
inline uint16_t GetU16LE(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint16_t GetU16BE(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t GetU32BE(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
