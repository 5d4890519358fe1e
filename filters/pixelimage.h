// What every image reader and writer shares: their signatures, the test of
// a requested code, the pixel size from a format's density, the PixelArray
// item a reader builds or fills, and the display mapping through which the
// writers of 8-bit formats turn deeper samples into bytes. The chains that
// call the readers and writers are filters/pixelchain.cpp's.
//
// Reader: (window or null, target, open BufferedFile, file name, requested
// code) -> (EditorKind << 16) | FileTypeCode, or 0. The file is at its first
// byte with the first block buffered; a reader recognises its format by
// those bytes, reads on through the file and never opens it again (the
// name only goes into the item). A reader that answers 0 has built nothing
// and leaves the file at its first byte. Every size, count and offset it
// takes from the file is checked against the bytes the file holds and the
// PixelBuffer limits before it is used.
//
// Writer: (window, buffer, open BufferedFile, file name or null, code) ->
// its bare FileTypeCode, or 0. It appends the image to the file; the name
// is given when the file is a target of its own (an export), null when it
// goes through the save entry; a format that ends differently in the two
// cases (the own pixel text) looks at it.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// ---- Readers and writers of the image formats.
uint32_t ReadBmp(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);
uint32_t ReadPcx(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);
uint32_t ReadFits(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);
uint32_t ReadPixelText(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                       uint16_t code);
uint32_t ReadHeaderRaster(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                          uint16_t code);

uint32_t WriteBmp(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                  uint16_t code);
uint32_t WriteFits(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                   uint16_t code);
uint32_t WritePixelText(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                        uint16_t code);

// ---- Shared by the readers.

// 1 when a reader whose own code is `own` takes the requested code: 0 and
// 0xFFFF ask it to detect its format, its own code to read the file as
// its format (the content is tested all the same). Only the low 16 bits
// count. Any other code: 0, and the reader answers 0 at once.
int AcceptsPixelCode(uint16_t requested, uint16_t own);

// The factor of the inch in the window's units (1.0 without a window).
double InchFactor(EditingWindow* window);
// The pixel size of a density of D pixels per inch: 1 / (D x F).
double PixelSizeOfDensity(EditingWindow* window, double density);

// Bytes of the file after the read position.
int64_t PixelFileBytesLeft(const BufferedFile* file);

// Puts a new image into the target, as every reader does: the target is a
// DataFile head (a new PixelArray item is appended to its ring: X 0, Y 0,
// an empty transform, the resolution, the current-image slot, the name) or
// a PixelArray item with tag byte 7 (its X, Y and transform stay; an
// existing resolution cell wins over the image's pixel size and gives it
// its AnchorCode, its 16-bit value then 0; an existing current-image slot
// takes the image and frees the old one; a missing name, resolution or
// slot is added). `image->resolution` holds the pixel size read; the
// resolution cell gets `decimals` decimals and the inch's unit index. The
// image's state becomes 255. Answers the item; null when the target is
// neither or the pool gives out: the image is then freed and the target is
// as it came.
Cell* PlacePixelImage(EditingWindow* window, Cell* target, PixelBuffer* image, const char* fileName,
                      int decimals);

// The current-image PixelBuffer of the item that PlacePixelImage answered.
PixelBuffer* PlacedImage(Cell* item);

// Gives a one-channel 8-bit image the grey ramp (entry i = i x 0x010101).
void SetGreyPalette(PixelBuffer* buffer);

// ---- Shared by the writers of 8-bit formats.

// The display mapping of an image whose samples are not bytes: a private
// stretch table built for the luminance curve parameter, and the levels.
struct DisplayMapping {
    uint8_t table[65536];
};
// Builds the table for the buffer's luminance curve.
void PrepareDisplayMapping(DisplayMapping* mapping, const PixelBuffer* buffer);
// One display byte per pixel of row `row` of a one-channel 16, -16, 32 or
// -32-bit image into `grey`; for a (4,-32) image three bytes B, G, R per
// pixel, each channel by its own levels. Equal low and high levels count as
// a range of 1, so the mapping stays defined.
void DisplayRowBytes(const DisplayMapping* mapping, const PixelBuffer* buffer, int row, uint8_t* out);

// Little-endian fields of the headers of BMP and PCX files.
inline uint16_t ReadU16LE(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadU32LE(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void PutU16LE(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutU32LE(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i)); }
