// Where a multi-scan JPEG decode (progressive, or sequential with one scan
// per component) keeps the DCT coefficients of the whole frame: in the rows
// of the PixelBuffer that the decode fills, not in memory of their own. Not
// the decode itself: filters/jpegfile.cpp drives the library.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "core/pixelbuffer.h"

// Makes the decompressor keep its coefficient arrays in the rows of `image`,
// which jpeg_read_scanlines is then to fill top row first, each scanline
// into its own row and nothing else. Call after jpeg_read_header and before
// jpeg_start_decompress; takes the decompressor's client_data. A coefficient
// row lies in image rows that the output reaches only after the library has
// read that row for the last time; rows that fit nowhere (the last bands of
// the frame, and what is more than the image holds) go into the library's
// image pool. The store serves this one image: destroy the decompressor
// after it.
void KeepJpegCoefficientsInImage(j_decompress_ptr info, PixelBuffer* image);

// Bytes of coefficients the store of KeepJpegCoefficientsInImage put
// outside the image (0 before jpeg_start_decompress and for a file of one
// scan).
size_t JpegCoefficientBytesOutsideImage(j_decompress_ptr info);
