// What the image readers and writers of the library-backed and byte-level
// formats (PNG, JPEG, GIF, TIFF, DICOM) share: the inch pixel size from a
// density, copying a whole file into memory with a bound, the writers'
// target (a file they create or the caller's open output file), and the
// display mapping that turns samples of the wider pixel types into the
// bytes of an 8-bit format. The formats themselves are in their own files.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bufferedfile.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// Density (pixels per inch) a file without one is given.
constexpr double kDefaultImageDensity = 100.0;

// The inch factor F of the window (1.0 without a window): the factor that
// GetUnitFactor gives for the unit named with one double quote.
double InchFactor(EditingWindow* window);

// Pixel size P = 1 / (density x F); a density of 0 or less counts as the
// default density.
double PixelSizeOfDensity(double density, double inchFactor);

// Copies the whole open file into `bytes` from its start. False, with the
// read position back at the start, when the file is larger than `limit`
// bytes or a read comes back short. The read position is left at the start
// of the file either way.
bool ReadWholeImageFile(BufferedFile* file, std::vector<uint8_t>* bytes, int64_t limit);

// The file an image writer writes to: the caller's open output file when the
// name is null, else a file the writer creates and owns.
struct ImageOutput {
    BufferedFile* file;   // null when there is nowhere to write
    bool owned;           // created here: CloseImageOutput closes and frees it
};

// Sets up the output. With a name the file is created (replacing one that
// is there); when it cannot be, the message box "Unable to open target data
// file." (caption "Quorvanta", no owner) is shown and the answer is false.
// Without a name the given file must be open for writing. False also when
// neither is there.
bool OpenImageOutput(ImageOutput* out, BufferedFile* given, const char* fileName);
// Ends the output: a created file is closed and freed (a caller's file is
// left open for the caller to close). Answers true when every write so far
// succeeded; a created file that failed is removed so that no half image is
// left under the name.
bool CloseImageOutput(ImageOutput* out, const char* fileName);

// The 65,536-entry stretch table of the display mapping, built for the
// image's luminance curve parameter.
void BuildImageStretchTable(const PixelBuffer* image, uint8_t* table);

// One image row as red, green, blue bytes (3 x columns into `rgb`): (4,8)
// its colours, (1,8) its palette colours, the one-channel 16, -16, 32 and
// float types one grey byte by the display mapping through `table`, (4,-32)
// each channel by its own levels through `table`. Levels of equal value
// map as a range of 1.
void MapImageRowToRgb(const PixelBuffer* image, int row, const uint8_t* table, uint8_t* rgb);

// One display byte of a one-channel sample by the luminance levels (the
// same mapping as MapImageRowToRgb), for writers of palette formats.
uint8_t MapGreySample(const PixelBuffer* image, const uint8_t* pixel, const uint8_t* table);

// Little- and big-endian numbers in a byte array; the caller checks bounds.
inline uint16_t GetU16LE(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint16_t GetU16BE(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t GetU32BE(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
