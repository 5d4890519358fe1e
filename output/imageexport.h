// Drawings exported as image files: the source rectangle of the Print
// record rasterised in bands at Scaling dots per inch (through the inch of
// the window's units) and written row by row as BMP (in the colour depth
// of the record), JPEG, PNG or the own pixel text (8-bit RGB).
#pragma once

#include <cstdint>
#include <vector>

#include "core/bufferedfile.h"
#include "output/rasterise.h"

struct EditingWindow;

constexpr int kExportLargestSide = 16384;     // pixels, each way
constexpr size_t kExportBandBytes = 8388608;  // the band buffer, 8 MB

// The image an export makes: the region, pixels per world unit and the
// last row and column (R and C: the image has R + 1 rows, C + 1 columns).
struct ExportGeometry {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    double Scale = 1;      // pixels per world unit
    double Scaling = 1;    // dots per inch
    int32_t LastRow = 0, LastColumn = 0;
};
// Reads the Print record and the region; `rounded` sizes the image by
// rounding (PNG) instead of truncating. 0 when the region is empty.
int FindExportGeometry(EditingWindow* window, bool rounded, ExportGeometry* geometry, uint32_t* flags);

// Each writes the window's active document into the open file: answers
// kExportWritten, kExportEmptyRegion (nothing written, but the pixel text's
// closing lines) or kExportFailed (refused with a beep, or a write or
// library failure).
int ExportDrawingBmp(EditingWindow* window, BufferedFile* file);
int ExportDrawingPng(EditingWindow* window, BufferedFile* file);
int ExportDrawingPixelText(EditingWindow* window, BufferedFile* file);
// 8-bit RGB at the library's default quality, Scaling dots per inch.
int ExportDrawingJpeg(EditingWindow* window, BufferedFile* file);

// The image rasterised band by band from the top: each band's rows that
// are written lie from its top row down.
struct ExportBands {
    OutputRaster Raster;
    std::vector<uint32_t> Pixels;   // the band buffer
    ExportGeometry Geometry;
    int32_t BandLastRow = 0;        // rows of a full band - 1
    int32_t RowsLeft = 0;           // rows still to be written
    int32_t BandRows = 0;           // rows of the current band to write
};
// Prepares the bands over the geometry: bands of at most `bandRows` rows (0:
// as many as 8 MB holds), the OutputRaster filled from the document, its
// Print record's Flags and background. 0 when the buffer cannot be had.
int StartExportBands(ExportBands& bands, EditingWindow* window, const ExportGeometry& g, uint32_t flags,
                     int32_t bandRows);
// Rasterises the next band down; answers how many of its rows to write
// (BandRows), 0 when the image is done.
int32_t NextBandFromTop(ExportBands& bands);
// Row i (0 = the highest) of the band's rows to write.
const uint32_t* BandRowFromTop(const ExportBands& bands, int32_t i);
