/*
 * Draws the region that FindOutputRegion gives as 32-bit pixels, packs them to the colour depth of
 * the flags and describes them with a 40-byte bitmap header and a colour table. PrintDrawingBands
 * repeats this band after band over one buffer and sends each band to the printer job, while
 * RenderDrawingToDib does it once for the whole picture and returns the block. Printer outputs get
 * their scale from RasterPrintGeometry in both; the preview works out its own for file outputs.
 * The header, the buffer and the diffusion carry are set up before the first band, because the
 * bands share them.
 */
#include "output/rasterprint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "filters/pixelimage.h"
#include "graphic/capture.h"
#include "output/printer.h"
#include "output/printsetup.h"
#include "output/rasterise.h"
#include "output/rasterpack.h"
#include "platform/messagebox.h"

namespace {

// Lowest byte first, as the bitmap header needs it on any machine: 3937 (0x0F61) in four bytes
// becomes 61 0F 00 00.
void PutLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

void Tell(EditingWindow* window, const PrinterFailure& failure) {
    SuspendCursor(window, 1);
    PlayOhOh();
    ShowMessageBox(window->Frame, failure.message.c_str(), failure.caption, kMessageBoxOk);
    SuspendCursor(window, 0);
}

}  // namespace

PrintGeometry RasterPrintGeometry(const PrinterCaps& caps, uint32_t flags, double scaling, double f, double width,
                                  double height) {
    PrintGeometry g;
    // These are the indices of the last pixel, not counts, as are LastRow and LastColumn; a pixel
    // count is one more.
    const int32_t wp = caps.HorzRes - 1, hp = caps.VertRes - 1;
    const double dpi = double((caps.LogPixelsX + caps.LogPixelsY) / 2);
    const double u = dpi * f;
    switch (ScaleModeOf(flags)) {
    case kScaleToX: g.Scale = u * scaling / width; break;
    case kScaleToY: g.Scale = u * scaling / height; break;
    case kScaleToPage: g.Scale = std::min(hp / height, wp / width); break;
    default: g.Scale = u * scaling; break;
    }
    // The order of the arguments matters: std::max keeps the 0.0 when the product is not a number,
    // as with height 0 at kScaleToY (0 times infinity), so the conversion to int32_t stays
    // defined.
    g.LastRow = int32_t(std::min(std::max(0.0, height * g.Scale), double(hp)));
    g.LastColumn = int32_t(std::min(std::max(0.0, g.Scale * width), double(wp)));
    if (flags & kCentreOnPage) {
        g.OffsetX = (wp - g.LastColumn) / 2;
        g.OffsetY = (hp - g.LastRow) / 2;
    }
    const int64_t stride = (int64_t(g.LastColumn) + 1) * 4;
    // One row less than fits, so that the carry line has the buffer's last stride to itself. With
    // 2,400 columns the stride is 9,600 bytes, 1,048,576 / 9,600 gives 109, and BandLastRow 107
    // means 108 rows.
    g.BandLastRow = int32_t(std::max<int64_t>(0, std::min<int64_t>(g.LastRow, int64_t(kPrintBandBytes) / stride - 2)));
    return g;
}

int PrintDrawingBands(EditingWindow* window) {
    PrinterCaps caps;
    if (!window || !window->ActiveDataFile || !PrinterDeviceCaps(&caps)) {
        PlayBeop();
        return 0;
    }
    Cell* document = window->ActiveDataFile;
    const PrintSetup setup = ReadPrintSetup(document);
    uint32_t flags = setup.Flags;
    OutputRegion region;
    // The flags go in by pointer and may come back changed, so everything below reads `flags`, not
    // setup.Flags. Returning here, before the job starts, keeps an empty region from feeding a
    // page.
    if (!FindOutputRegion(window, &flags, setup, &region)) return 1;
    const PrintGeometry g = RasterPrintGeometry(caps, flags, setup.Scaling, InchFactor(window),
                                                region.MaxX - region.MinX, region.MaxY - region.MinY);
    const uint32_t code = OutputDepthCode(ColourDepthCodeOf(flags));
    const int bits = OutputBitsPerPixel(code);
    const int64_t columns = int64_t(g.LastColumn) + 1, stride = columns * 4;
    std::vector<uint32_t> buffer;
    try {
        buffer.assign(kPrintBandBytes / 4, 0);
    } catch (...) {
        PlayBeop();
        return 0;
    }
    // The CarryLine is the buffer's last Stride bytes.
    uint8_t* carry = reinterpret_cast<uint8_t*>(buffer.data()) + kPrintBandBytes - size_t(stride);
    // Filled once per job, not per band: PackOutputRow carries the diffusion of one band's last
    // row into the next through it, and a reset inside the loop would break the shading at the
    // band edges.
    std::memset(carry, CarryStart(code), size_t(stride));
    // The fields not written below stay 0, which in this header means uncompressed pixels and a
    // colour table of full length.
    uint8_t header[40 + 1024] = {};
    // Dots per inch times 39.37: 600 dpi gives 23,622 pixels per metre.
    const int pelsPerMetre = int((caps.LogPixelsX + caps.LogPixelsY) / 2 * 3937 / 100);
    PutLe(header, 40, 4);
    PutLe(header + 4, uint32_t(columns), 4);
    PutLe(header + 12, 1, 2);
    PutLe(header + 14, uint32_t(bits), 2);
    PutLe(header + 24, uint32_t(pelsPerMetre), 4);
    PutLe(header + 28, uint32_t(pelsPerMetre), 4);
    BuildOutputPalette(header + 40, code);

    OutputRaster r;
    r.Document = document;
    r.Band.background = 0xFFFFFF;
    if (flags & kUseScreenBackground) {
        Cell* background = FindHeaderSubCell(document, kHeaderKeyDisplay, kDisplayBackgroundTag);
        r.Band.background = background ? uint32_t(background->a.u) & 0xFFFFFF : 0;
    }
    r.Band.transparent = setup.TransparencyColour;
    r.Band.pixels = buffer.data();
    r.Band.lastColumn = g.LastColumn;
    r.Band.stride = int32_t(stride);
    r.OriginX = region.MinX;
    r.OriginY = region.MinY;
    r.Scale = g.Scale;
    r.Flags = flags;

    char name[1024] = "";
    // The name is taken only from the document's first record, and only if that is the file name;
    // otherwise the job starts with an empty name.
    if (Cell* record = NextMember(document); record != document && CellKey(record) == kHeaderKeyFileName)
        CopyRecordText(name, sizeof name, record);
    PrinterFailure failure;
    PrinterPageJob* job = StartPrinterPageJob(name, &failure);
    if (!job) {
        Tell(window, failure);
        return 0;
    }
    // Bands go down the page while FirstRow counts up from the region's MinY. With LastRow 249 and
    // BandLastRow 107 the bands start at FirstRow 142, 34 and 0 and at page rows 0, 108 and 216;
    // the last one has only 34 rows.
    for (int32_t done = 0; done <= g.LastRow;) {
        const int32_t b = std::min(g.BandLastRow, g.LastRow - done);
        r.Band.lastRow = b;
        r.FirstRow = g.LastRow - done - b;
        RasteriseDocument(r);
        const int64_t bytes = PackOutputRow(r, carry, code);
        PutLe(header + 8, uint32_t(b + 1), 4);
        PutLe(header + 20, uint32_t(bytes), 4);
        if (!SendPrinterBand(job, g.OffsetX, g.OffsetY + done, int32_t(columns), b + 1, header, buffer.data(),
                             &failure)) {
            // Abandoned with no failure record passed, so that the message shown is still the one
            // from SendPrinterBand.
            EndPrinterPageJob(job, 1, nullptr);
            Tell(window, failure);
            return 0;
        }
        done += b + 1;
    }
    if (!EndPrinterPageJob(job, 0, &failure)) {
        Tell(window, failure);
        return 0;
    }
    return 1;
}

std::vector<uint8_t> RenderDrawingToDib(EditingWindow* window, int32_t boxWidth, int32_t boxHeight, uint32_t flags,
                                        double minX, double minY, double maxX, double maxY, double scaling,
                                        uint32_t background, int32_t transparency) {
    // Brings the outputs down to two cases: PostScript and PDF files become a pixel file of depth
    // 32 at 72 pixels per inch times the scaling, and printer outputs lose their type byte.
    switch (OutputTypeOf(flags)) {
    case kPixelFile: flags &= ~0xCu; break;
    case kPostScriptToPrinter: flags = (flags & 0xFFFF) | (32u << 16); break;
    case kPostScriptFile:
    case kPdfFile:
        flags = (flags & 0xFFF3) | (32u << 16) | (uint32_t(kPixelFile) << 24);
        scaling *= 72;
        break;
    default: flags &= 0x00FFFFFF; break;
    }
    PrinterCaps caps;
    const bool printer = PrinterDeviceCaps(&caps);
    if (!window || !window->ActiveDataFile || boxWidth < 32 || boxHeight < 32) return {};
    // Past this line the caps are valid wherever RasterPrintGeometry uses them; file outputs do
    // without a printer.
    if (!printer && OutputTypeOf(flags) != kPixelFile) return {};
    PrintSetup setup;
    setup.Flags = flags;
    setup.Scaling = scaling > 0 ? scaling : 1;
    setup.Bounds[0] = minX, setup.Bounds[1] = minY, setup.Bounds[2] = maxX, setup.Bounds[3] = maxY;
    OutputRegion region;
    if (!FindOutputRegion(window, &flags, setup, &region)) return {};
    const double width = region.MaxX - region.MinX, height = region.MaxY - region.MinY;
    double s;
    int32_t wp, hp;
    if (OutputTypeOf(flags) == kPixelFile) {
        // Dots per inch (or points for PostScript and PDF) become pixels
        // per world unit through the inch of the window's units.
        s = setup.Scaling * InchFactor(window);
        // The limit of 1e9 keeps a huge region inside int32_t; only the ratio to the box matters
        // afterwards.
        wp = int32_t(std::min(s * width, 1e9));
        hp = int32_t(std::min(s * height, 1e9));
    } else {
        const PrintGeometry g = RasterPrintGeometry(caps, flags, setup.Scaling, InchFactor(window), width, height);
        s = g.Scale;
        wp = caps.HorzRes - 1;
        hp = caps.VertRes - 1;
    }
    // Fits the whole page or image, not just the drawing, so a small drawing on a printer page
    // stays small. A page of 4,800 by 6,400 pixels in a 320 by 320 box gives 319 / 6,400, the
    // smaller ratio.
    const double fit = std::min(double(boxHeight - 1) / (double(hp) + 1), double(boxWidth - 1) / (double(wp) + 1));
    s *= fit;
    const int32_t lastRow = int32_t(std::min(std::max(0.0, height * s), double(boxHeight - 1)));
    const int32_t lastColumn = int32_t(std::min(std::max(0.0, s * width), double(boxWidth - 1)));
    const uint32_t code = OutputDepthCode(ColourDepthCodeOf(flags));
    const int bits = OutputBitsPerPixel(code);
    const int64_t columns = int64_t(lastColumn) + 1, rows = int64_t(lastRow) + 1;
    // Sized for 32 bits per pixel, as the rows are rasterised here before they are packed in
    // place. Pixels start at byte 1,064 at each depth, even where the colour table is shorter.
    std::vector<uint8_t> block(size_t(40 + 1024) + size_t(columns * rows * 4), 0);
    uint8_t* header = block.data();
    PutLe(header, 40, 4);
    PutLe(header + 4, uint32_t(columns), 4);
    PutLe(header + 8, uint32_t(rows), 4);
    PutLe(header + 12, 1, 2);
    PutLe(header + 14, uint32_t(bits), 2);
    // The packed size, which can be less than the block holds: 100 columns by 50 rows at 4 bits
    // are 52 bytes a row, so 2,600 of 20,000.
    PutLe(header + 20, uint32_t(rows * PackedRowLength(columns, bits)), 4);
    PutLe(header + 24, 3937, 4);
    PutLe(header + 28, 3937, 4);
    BuildOutputPalette(header + 40, code);
    OutputRaster r;
    r.Document = window->ActiveDataFile;
    r.Band.background = background;
    r.Band.transparent = transparency;
    r.Band.pixels = reinterpret_cast<uint32_t*>(block.data() + 40 + 1024);
    r.Band.lastRow = lastRow;
    r.Band.lastColumn = lastColumn;
    r.Band.stride = int32_t(columns * 4);
    r.OriginX = region.MinX;
    r.OriginY = region.MinY;
    r.Scale = s;
    r.Flags = flags;
    r.ChordTolerance = 0.5;   // a screen picture: text arcs in as few chords as the pixels show
    RasteriseDocument(r);
    std::vector<uint8_t> carry(size_t(columns) * 4, CarryStart(code));
    PackOutputRow(r, carry.data(), code);
    return block;
}
