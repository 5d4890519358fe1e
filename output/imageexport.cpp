/*
 * Renders the window's drawing into an open file as PNG, BMP or plain-text pixels. Each export has
 * FindExportGeometry turn the output region into pixel counts and a scale, then rasterises in
 * bands so that a large image need not be in memory whole. PNG and text take rows from the top
 * through StartExportBands, NextBandFromTop and BandRowFromTop, in that order; BMP runs its own
 * loop from the bottom. Pixels are 32-bit values with red in bits 16 to 23, then green, and blue
 * lowest.
 */
#include "output/imageexport.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "filters/pixelimage.h"
#include "filters/pngfile.h"
#include "output/postscript.h"
#include "output/printsetup.h"
#include "output/rasterpack.h"

namespace {

// libpng's error handler must not return, so it jumps back to the setjmp in ExportDrawingPng.
[[noreturn]] void ExportPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ExportPngWarning(png_structp, png_const_charp) {}

// The last pixel index, one less than the pixel count: an extent of 99.6 gives 100 when rounded
// and 99 otherwise. Negative and NaN extents become 0, so an image has at least one pixel. The
// upper limit is applied before the cast, while the value is still a double.
int32_t LastIndex(double extent, bool rounded) {
    double v = rounded ? std::floor(extent + 0.5) : std::floor(extent);
    if (!(v >= 0)) v = 0;
    return int32_t(std::min(v, double(kExportLargestSide - 1)));
}

// Stores the low byte first whatever the machine's byte order: 0x1234 in two bytes becomes 34 12.
void PutLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

// White unless the flag asks for the screen's background; a document without that record then
// gives black.
uint32_t BackgroundOf(Cell* document, uint32_t flags) {
    if (!(flags & kUseScreenBackground)) return 0xFFFFFF;
    Cell* background = FindHeaderSubCell(document, kHeaderKeyDisplay, kDisplayBackgroundTag);
    return background ? uint32_t(background->a.u) & 0xFFFFFF : 0;
}

bool Usable(EditingWindow* window, BufferedFile* file) {
    if (window && window->ActiveDataFile && file && file->handle && file->writing) return true;
    PlayBeop();
    return false;
}

// ExportDrawingPng keeps this on the heap because an error jump runs no destructors; its delete
// frees the buffers on either path.
struct PngExport {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ExportBands bands;
    std::vector<uint8_t> row;
};

void WritePngSteps(PngExport* c, BufferedFile* file, EditingWindow* window, const ExportGeometry& g, uint32_t flags) {
    png_set_write_fn(c->png, file, PngWriteData, PngFlushData);
    png_set_IHDR(c->png, c->info, png_uint_32(g.LastColumn + 1), png_uint_32(g.LastRow + 1), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const double ppm = g.Scaling * 39.37007874;
    // Whole pixels per metre: a Scaling of 300 gives 11811. Values out of range are written as 0.
    const png_uint_32 perMetre = ppm >= 1 && ppm < 2147483647.0 ? png_uint_32(ppm) : 0;
    png_set_pHYs(c->png, c->info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(c->png, c->info);
    if (!StartExportBands(c->bands, window, g, flags, 0)) png_error(c->png, "No memory");
    c->row.resize(size_t(g.LastColumn + 1) * 3);
    while (int32_t rows = NextBandFromTop(c->bands)) {
        for (int32_t i = 0; i < rows; i++) {
            const uint32_t* p = BandRowFromTop(c->bands, i);
            for (int32_t x = 0; x <= g.LastColumn; x++) {
                c->row[size_t(3 * x)] = uint8_t(p[x] >> 16);
                c->row[size_t(3 * x + 1)] = uint8_t(p[x] >> 8);
                c->row[size_t(3 * x + 2)] = uint8_t(p[x]);
            }
            png_write_row(c->png, c->row.data());
        }
    }
    png_write_end(c->png, c->info);
}

}  // namespace

int FindExportGeometry(EditingWindow* window, bool rounded, ExportGeometry* g, uint32_t* flags) {
    *g = ExportGeometry{};
    const PrintSetup setup = ReadPrintSetup(window->ActiveDataFile);
    *flags = setup.Flags;
    OutputRegion region;
    if (!FindOutputRegion(window, flags, setup, &region)) return 0;
    g->MinX = region.MinX, g->MinY = region.MinY, g->MaxX = region.MaxX, g->MaxY = region.MaxY;
    g->Scaling = setup.Scaling;
    // Pixels per world unit, whereas Scaling is pixels per inch.
    g->Scale = setup.Scaling * InchFactor(window);
    g->LastRow = LastIndex((g->MaxY - g->MinY) * g->Scale, rounded);
    g->LastColumn = LastIndex((g->MaxX - g->MinX) * g->Scale, rounded);
    return 1;
}

int StartExportBands(ExportBands& b, EditingWindow* window, const ExportGeometry& g, uint32_t flags,
                     int32_t bandRows) {
    b.Geometry = g;
    const int64_t columns = int64_t(g.LastColumn) + 1;
    // If N rows fit in kExportBandBytes, the last index N - 2 makes a band of N - 1 rows. The
    // clamp below still leaves one row for a very wide image, and never more than the image has.
    int64_t last = int64_t(kExportBandBytes) / (columns * 4) - 2;
    if (bandRows > 0) last = std::min(last, int64_t(bandRows) - 1);
    b.BandLastRow = int32_t(std::max(int64_t(0), std::min(last, int64_t(g.LastRow))));
    try {
        b.Pixels.assign(size_t(b.BandLastRow + 1) * size_t(columns), 0);
    } catch (...) {
        return 0;
    }
    OutputRaster& r = b.Raster;
    r.Document = window->ActiveDataFile;
    r.Band.background = BackgroundOf(r.Document, flags);
    r.Band.transparent = ReadPrintSetup(r.Document).TransparencyColour;
    // Points into b.Pixels, so that buffer must not be resized while bands are being drawn.
    r.Band.pixels = b.Pixels.data();
    r.Band.lastColumn = g.LastColumn;
    r.Band.stride = int32_t(columns * 4);
    r.Scale = g.Scale;
    r.Flags = flags;
    r.OriginX = g.MinX;
    // Puts the top row on MaxY, so a part-pixel remainder falls at the bottom edge.
    r.OriginY = g.MaxY - g.LastRow / g.Scale;
    r.FirstRow = g.LastRow + 1;
    b.RowsLeft = g.LastRow + 1;
    return 1;
}

// FirstRow starts one past the top row and drops by a whole band each time, even for a shorter
// last one. With 10 rows and bands of 4 it goes 6, 2, -2, and the answers are 4, 4, 2, then 0. The
// last band thus hangs below the image, and only its top 2 rows count.
int32_t NextBandFromTop(ExportBands& b) {
    if (b.RowsLeft <= 0) return 0;
    OutputRaster& r = b.Raster;
    r.Band.lastRow = b.BandLastRow;
    r.FirstRow -= b.BandLastRow + 1;
    RasteriseDocument(r);
    b.BandRows = std::min(b.RowsLeft, b.BandLastRow + 1);
    b.RowsLeft -= b.BandLastRow + 1;
    return b.BandRows;
}

// The buffer holds the band's lowest row first, so i = 0 reads row BandLastRow. i must stay below
// NextBandFromTop's answer, and the next band overwrites the row.
const uint32_t* BandRowFromTop(const ExportBands& b, int32_t i) {
    return b.Pixels.data() + size_t(b.BandLastRow - i) * size_t(b.Geometry.LastColumn + 1);
}

int ExportDrawingPng(EditingWindow* window, BufferedFile* file) {
    if (!Usable(window, file)) return kExportFailed;
    ExportGeometry g;
    uint32_t flags;
    if (!FindExportGeometry(window, true, &g, &flags)) return kExportEmptyRegion;
    PngExport* c = new PngExport();
    c->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ExportPngError, ExportPngWarning);
    if (c->png) c->info = png_create_info_struct(c->png);
    // Changed between setjmp and a possible jump, so it must be volatile to have a defined value
    // afterwards.
    volatile bool written = false;
    if (c->info && setjmp(png_jmpbuf(c->png)) == 0) {
        WritePngSteps(c, file, window, g, flags);
        written = true;
    }
    png_destroy_write_struct(c->png ? &c->png : nullptr, c->info ? &c->info : nullptr);
    delete c;
    return written && !file->failed ? kExportWritten : kExportFailed;
}

int ExportDrawingBmp(EditingWindow* window, BufferedFile* file) {
    if (!Usable(window, file)) return kExportFailed;
    ExportGeometry g;
    uint32_t flags;
    if (!FindExportGeometry(window, false, &g, &flags)) return kExportEmptyRegion;
    const uint32_t code = OutputDepthCode((flags >> 16) & 0xFF);
    const int bits = OutputBitsPerPixel(code);
    const int64_t columns = int64_t(g.LastColumn) + 1, rows = int64_t(g.LastRow) + 1;
    const int64_t rowLength = PackedRowLength(columns, bits);
    // The 14-byte file header and 40-byte info header, then room for 256 palette entries of 4
    // bytes.
    uint8_t header[54 + 1024] = {};
    const int table = BuildOutputPalette(header + 54, code);
    const uint32_t offset = uint32_t(54 + table);
    // The size field holds the file's whole length, as readers expect.
    const uint32_t fileSize = uint32_t(int64_t(offset) + rows * rowLength);
    const uint32_t perMetre = uint32_t(std::max(0.0, std::min(g.Scaling / 0.0254, 2147483647.0)));
    header[0] = 'B', header[1] = 'M';
    PutLe(header + 2, fileSize, 4);
    PutLe(header + 10, offset, 4);
    PutLe(header + 14, 40, 4);
    PutLe(header + 18, uint32_t(columns), 4);
    // A positive height tells readers that the bottom row comes first, matching the band loop
    // below.
    PutLe(header + 22, uint32_t(rows), 4);
    PutLe(header + 26, 1, 2);
    PutLe(header + 28, uint32_t(bits), 2);
    PutLe(header + 34, uint32_t(rows * rowLength), 4);
    PutLe(header + 38, perMetre, 4);
    PutLe(header + 42, perMetre, 4);
    if (!WriteFileBytes(file, header, offset)) return kExportFailed;
    // Bands from the bottom, as BMP stores its rows; the CarryLine follows
    // the band's pixels.
    int64_t last = int64_t(kExportBandBytes) / (columns * 4) - 2;
    const int32_t bandLast = int32_t(std::max(int64_t(0), std::min(last, rows - 1)));
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> carry;
    try {
        pixels.assign(size_t(bandLast + 1) * size_t(columns), 0);
        // Made once, outside the loop, so that what packing leaves in it for one band reaches the
        // next.
        carry.assign(size_t(columns) * 3, CarryStart(code));
    } catch (...) {
        return kExportFailed;
    }
    OutputRaster r;
    r.Document = window->ActiveDataFile;
    r.Band.background = BackgroundOf(r.Document, flags);
    r.Band.transparent = ReadPrintSetup(r.Document).TransparencyColour;
    r.Band.pixels = pixels.data();
    r.Band.lastColumn = g.LastColumn;
    r.Band.stride = int32_t(columns * 4);
    r.Scale = g.Scale;
    r.Flags = flags;
    r.OriginX = g.MinX;
    r.OriginY = g.MinY;
    for (int64_t done = 0; done < rows;) {
        // The last band is shortened here rather than overhanging: 10 rows in bands of 4 give
        // lastRow 3, 3, 1 and FirstRow 0, 4, 8.
        r.Band.lastRow = int32_t(std::min(int64_t(bandLast), rows - done - 1));
        RasteriseDocument(r);
        const int64_t bytes = PackOutputRow(r, carry.data(), code);
        if (!WriteFileBytes(file, pixels.data(), bytes)) return kExportFailed;
        done += r.Band.lastRow + 1;
        r.FirstRow = int32_t(done);
    }
    return file->failed ? kExportFailed : kExportWritten;
}

// Writes a short header, then one text line per pixel row from the top; a pixel 0xFF8000 becomes
// |255,128,0. An empty region skips both but still gets the closing line, and a failed write
// outranks the empty-region answer.
int ExportDrawingPixelText(EditingWindow* window, BufferedFile* file) {
    if (!Usable(window, file)) return kExportFailed;
    ExportGeometry g;
    uint32_t flags;
    std::string text;
    int answer = kExportEmptyRegion;
    if (FindExportGeometry(window, false, &g, &flags)) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "Contents: Pixel array\r\nHeight: %d\r\nWidth: %d\r\nResolution: %.6f\r\nSpectral bands: 3\r\n"
                      "Bits per band: 8\r\n",
                      g.LastRow + 1, g.LastColumn + 1, g.Scaling);
        if (!WriteFileBytes(file, line, int64_t(std::strlen(line)))) return kExportFailed;
        ExportBands bands;
        if (!StartExportBands(bands, window, g, flags, 0)) return kExportFailed;
        while (int32_t rows = NextBandFromTop(bands)) {
            for (int32_t i = 0; i < rows; i++) {
                const uint32_t* p = BandRowFromTop(bands, i);
                text.clear();
                for (int32_t x = 0; x <= g.LastColumn; x++) {
                    std::snprintf(line, sizeof line, "|%u,%u,%u", (p[x] >> 16) & 0xFF, (p[x] >> 8) & 0xFF, p[x] & 0xFF);
                    text += line;
                }
                text += "\r\n";
                if (!WriteFileBytes(file, text.data(), int64_t(text.size()))) return kExportFailed;
            }
        }
        answer = kExportWritten;
    }
    static const char kEnd[] = "\r\nEnd of file.\r\n";
    // The size less one leaves out the string's terminating zero.
    if (!WriteFileBytes(file, kEnd, int64_t(sizeof kEnd - 1))) return kExportFailed;
    return file->failed ? kExportFailed : answer;
}
