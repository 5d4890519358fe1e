// DICOM images: the reader takes the image pixel elements and the first
// frame of uncompressed pixel data (8- or 16-bit grey, signed or not,
// palette, or 8-bit RGB) in implicit or explicit value representation of
// either byte order, with or without the file meta header; the writer makes
// a Secondary Capture file (16-bit grey or 8-bit RGB) that DICOM checkers
// accept. Compressed transfer syntaxes are refused, not shown empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"

struct EditingWindow;

// An element value as an integer: "IS" (either letter order) as decimal
// text of at most 16 characters; length 4 or "SL"/"UL" a 32-bit value;
// length 2 or "SS"/"US" a 16-bit value (signed for "SS"); else 0. `vr` may
// be null (implicit representation).
int64_t ReadDicomValue(const uint8_t* value, const char* vr, uint32_t length, bool bigEndian);

// Why a DICOM file that was recognised was not read.
enum DicomRefusal {
    kDicomRead = 0,
    kDicomNotDicom,        // no recognised start: not ours
    kDicomCompressed,      // a compressed or deflated transfer syntax
    kDicomUnsupported,     // samples of a kind not read (1 or 32 bits, YBR, ...)
    kDicomDamaged,         // no pixel data, or lengths the file cannot hold
};

// Decodes the DICOM held in memory into a new PixelBuffer: (4,8) for RGB,
// (1,16) or (1,-16) for 16-bit grey (signed when the pixel representation
// says so) with the display levels from the smallest to the largest sample
// (at least 255), (1,8) for 8-bit grey or palette. MONOCHROME1 is inverted.
// Null with the reason in `refusal` when the file cannot be read whole.
PixelBuffer* DecodeDicomBytes(const uint8_t* bytes, size_t size, DicomRefusal* refusal);

// DecodeDicomBytes of the open file (copied into memory; the read position
// is back at the start afterwards).
PixelBuffer* DecodeDicom(BufferedFile* file, DicomRefusal* refusal);

// The image reader (the contract of filters/pixelimage.h), 100 pixels per
// inch. Answers 0x74443, or 0 for another code or a file DecodeDicom
// refuses.
uint32_t ReadDicom(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);

// Appends a 16- or 32-bit little-endian value to the output.
void PutDicomU16(std::string* out, uint32_t value);
void PutDicomU32(std::string* out, uint32_t value);

// Writes the image into the open file as a Secondary Capture DICOM file
// (meta header in explicit little-endian, data set implicit little-endian):
// one-channel images as 16-bit grey ((1,-16) signed, (1,32) its low 16
// bits, float rounded and clamped, (1,8) the grey level of its palette
// colours), colour as 8-bit RGB ((4,-32) through its display levels).
// Answers kFileTypeDicom, or 0 for another code, a null image or file, or a
// failed write.
uint32_t WriteDicom(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                    uint16_t code);
