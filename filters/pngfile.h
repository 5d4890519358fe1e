// PNG images through libpng: decoding any PNG into a (4,8) PixelBuffer with
// the density of its pHYs chunk, and writing an image as an 8-bit RGB PNG
// with a pHYs chunk. The library's errors come back through its error
// callback and end the call with a failure; nothing is half made.
#pragma once

#include <png.h>

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

constexpr uint16_t kFileTypePng = 0x5047;   // "PG"

// Decodes the PNG whose signature the open file's buffer begins with (the
// read position at the start of the file). Answers a new (4,8) PixelBuffer
// (B, G, R, 0) and sets `density` to the pixels per inch of the pHYs chunk
// (0 when the file has none, or below 48), or answers null, with the read
// position back at the start, when the file is no PNG, its size is beyond a
// PixelBuffer's, the memory cannot be had, or the library reports an error
// (a damaged or truncated file). The caller frees the buffer.
PixelBuffer* DecodePng(BufferedFile* file, double* density);

// The library's read callback: the next bytes of the BufferedFile that is the
// read structure's io pointer; a short read is the library's error.
void PngReadData(png_structp png, png_bytep data, size_t length);
// The write callbacks: the bytes go to the BufferedFile that is the write
// structure's io pointer; a failed write is the library's error. Flushing is
// the file's own business at its close.
void PngWriteData(png_structp png, png_bytep data, size_t length);
void PngFlushData(png_structp png);

// Writes the image as an 8-bit RGB PNG, not interlaced, with the library's
// default compression and a pHYs chunk of round-down 39.37007874 / P pixels
// per metre, through the display mapping for the non-8-bit types. Answers
// kFileTypePng, or 0 for another code (low 16 bits), a null image, no
// output, or a library or write error (a created file is then removed).
uint32_t WritePng(EditingWindow* window, const PixelBuffer* image, BufferedFile* output,
                  const char* fileName, uint32_t code);
