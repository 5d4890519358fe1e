// A drawing printed as raster bands on the printer of the print set-up:
// the source rectangle of the Print record at its scale mode, rasterised
// into a 1 MB band buffer (its last Stride bytes the CarryLine), packed to
// the record's colour depth and copied to the page band by band from the
// top. Every step of the job is checked; a failed job is abandoned with
// the system's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct EditingWindow;
struct PrinterCaps;

constexpr size_t kPrintBandBytes = 1048576;

// The page geometry of a raster print: pixels per world unit, the last row
// and column of the printed image and where it starts on the page.
struct PrintGeometry {
    double Scale = 1;
    int32_t LastRow = 0, LastColumn = 0;
    int32_t OffsetX = 0, OffsetY = 0;
    int32_t BandLastRow = 0;   // rows of a band - 1
};
// The geometry of the region (world units) on the printer; scale mode and
// centring from the Flags, `scaling` and `inchFactor` (inches per world
// unit) as the Print record and the window's units give them.
PrintGeometry RasterPrintGeometry(const PrinterCaps& caps, uint32_t flags, double scaling, double inchFactor,
                                  double width, double height);

// Prints the window's active document: 1 when done (or the region is
// empty), 0 when refused (beep: no window, document or printer) or a
// printer step failed (told).
int PrintDrawingBands(EditingWindow* window);

// The preview of the Printer Output dialog: a DIB (40-byte header, a
// 1,024-byte colour table area, then the packed rows) of the region drawn
// to fit the box, as the output of the Flags would come out: image files
// at Scaling dots per inch, PostScript and PDF files at Scaling times 72
// (both through the inch of the window's units), printer outputs on the
// printer's page. Empty when the window, its document or the region is
// missing, the box is under 32 pixels either way, or a printer output has
// no printer.
std::vector<uint8_t> RenderDrawingToDib(EditingWindow* window, int32_t boxWidth, int32_t boxHeight, uint32_t flags,
                                        double minX, double minY, double maxX, double maxY, double scaling,
                                        uint32_t background, int32_t transparency);
