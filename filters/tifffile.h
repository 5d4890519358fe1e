// TIFF images, read only: the first directory of an uncompressed file of
// either byte order, in strips, as 8-bit grey or palette, 16-bit grey, or
// 8- or 16-bit RGB. Anything else a TIFF may hold (compression, tiles,
// other bit depths, separate planes) is refused, never shown half read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"

struct EditingWindow;

// Why a TIFF that was recognised was not read.
enum TiffRefusal {
    kTiffRead = 0,
    kTiffNotTiff,          // no byte-order mark: not ours
    kTiffCompressed,       // a compression other than none
    kTiffUnsupported,      // a layout or sample kind not read (tiles, planes, bit depth)
    kTiffDamaged,          // sizes, offsets or counts that the file cannot hold
};

// A value of type 1 (BYTE), 3 (SHORT) or 4 (LONG) at the place, in the
// file's byte order; 0 for other types.
uint32_t ReadTiffValue(const uint8_t* place, int type, bool bigEndian);

// Decodes the TIFF held in memory into a new PixelBuffer ((1,8) grey or
// palette, (1,-32) for 16-bit grey with the display levels at the smallest
// and largest sample, (4,8) or (4,-32) for RGB); a grey image stored white
// at 0 is inverted. `density` gets the pixels per inch of the resolution
// fields (0 when they give none). Null with the reason in `refusal` when it
// cannot be read whole.
PixelBuffer* DecodeTiffBytes(const uint8_t* bytes, size_t size, double* density, TiffRefusal* refusal);

// DecodeTiffBytes of the open file (copied into memory); the read position
// is back at the start afterwards.
PixelBuffer* DecodeTiff(BufferedFile* file, double* density, TiffRefusal* refusal);

// The image reader (the contract of filters/pixelimage.h): the first image
// of an uncompressed TIFF into a new or the given PixelArray, its pixel size
// from the resolution fields. Answers 0x75446, or 0 for another code or a
// file DecodeTiff refuses; a compressed file sounds the error beep first.
uint32_t ReadTiff(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);
