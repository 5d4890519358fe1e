// PNG images through libpng: decoding any PNG into a (4,8) PixelBuffer with
// the density of its pHYs chunk, and writing an image as an 8-bit RGB PNG
// with a pHYs chunk. The library's errors come back through its error
// callback and end the call with a failure; nothing is half made.
#pragma once

#include <png.h>

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"

struct EditingWindow;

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

// The image reader (the contract of filters/pixelimage.h): a PNG becomes a
// (4,8) image of a new or the given PixelArray, its pixel size from the pHYs
// chunk (100 per inch without one). Answers 0x75047, or 0 for another code,
// a file that is no PNG or one the library cannot decode whole.
uint32_t ReadPng(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);

// Writes the image into the open file as an 8-bit RGB PNG, not interlaced,
// with the library's default compression and a pHYs chunk of round-down
// 39.37007874 / P pixels per metre, through the display mapping for the
// non-8-bit types. Answers kFileTypePng, or 0 for another code (low 16
// bits), a null image or file, or a library or write error.
uint32_t WritePng(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                  uint16_t code);
