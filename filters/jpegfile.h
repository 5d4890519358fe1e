// JPEG images through libjpeg: the marker scan that recognises a file and
// takes its JFIF density and Exif fields, decoding into a (4,8) PixelBuffer
// turned by the Exif orientation, and writing an image as a JPEG that begins
// with our Exif segment. The source and destination managers run over the
// buffered file; the library's errors jump back to the call that started it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"
#include "platform/clock.h"

struct EditingWindow;

// What the marker scan found before the frame.
struct JpegFacts {
    double density = 0;      // pixels per inch, 0 when the file gives none usable
    int orientation = 0;     // Exif orientation, 0 when none
    int frameMarker = 0;     // the start-of-frame marker (0xC0 ...)
    int width = 0, height = 0, components = 0;
    std::string make, model, dateTime;   // Exif texts, at most 63 characters each
    double exposureTime = 0, fNumber = 0, apertureValue = 0, focalLength = 0;
};

// Scans the markers of the file whose buffer begins with FF D8 FF, up to the
// first frame, at most 256 markers. Answers 1 with the facts of a frame that
// the decoder takes (baseline, extended, progressive and the arithmetic
// sequential and progressive frames, 1, 3 or 4 components); 0 for anything
// else. The read position is back at the start of the file either way.
int ScanJpegMarkers(BufferedFile* file, JpegFacts* facts);

// Reads the fields of an Exif block (the TIFF header and what follows it,
// `size` bytes) into the facts. Offsets outside the block are passed over,
// and a directory is never walked twice.
void ReadExifFields(const uint8_t* tiff, size_t size, JpegFacts* facts);

// A 32- or 16-bit value in the Exif block's byte order.
uint32_t ReadExifU32(const uint8_t* bytes, bool bigEndian);
uint16_t ReadExifU16(const uint8_t* bytes, bool bigEndian);

// Decodes the JPEG into a new (4,8) PixelBuffer with the Exif orientation
// applied and the camera fields in its header (instrument, date, time,
// exposure, focal length, aperture); `facts` gets what the scan found.
// Answers null, with the read position back at the start, for a file that
// is not a JPEG of a kind we read, and for one the library cannot decode
// whole (its message is shown in a "JPEG Message" box owned by the window's
// frame; a file that ends before its last scanline counts as damaged).
PixelBuffer* DecodeJpeg(EditingWindow* window, BufferedFile* file, JpegFacts* facts);

// The camera fields of the facts put into an image header: instrument from
// Make and Model, observation date and time, exposure, focal length and
// aperture diameter.
void SetJpegCameraFields(PixelBuffer* image, const JpegFacts& facts);

// Installs the destination manager that sends the compressed stream to the
// buffered file in blocks of 16 KB; by the end of jpeg_finish_compress every
// byte has been handed to it (a failed write is the library's error).
void SetJpegFileDestination(j_compress_ptr compressor, BufferedFile* file);

// The APP1 payload the writer puts at the head of a file ("Exif", 0, 0 and
// the TIFF part with its 13 entries), from the image header; `now` stands
// for the date and time when the image has none.
std::vector<uint8_t> BuildExifSegment(const PixelBuffer* image, const LocalTime& now);

// The image reader (the contract of filters/pixelimage.h): a JPEG becomes a
// (4,8) image of a new or the given PixelArray, with the camera fields and
// the pixel size of its JFIF or Exif density (100 per inch without one).
// Answers 0x74A50, or 0 for another code, a file that is no JPEG of a kind
// we read, or one the library cannot decode whole.
uint32_t ReadJpeg(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code);

// Writes the image into the open file as a JPEG (RGB, the library's default
// quality) whose first segment is the Exif segment. Answers kFileTypeJpeg,
// or 0 for another code, a null image or file, or a library or write error.
uint32_t WriteJpeg(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                   uint16_t code);
