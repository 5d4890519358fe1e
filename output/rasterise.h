// The output rasteriser: one horizontal band of a document drawn into
// 32-bit pixels for printing, the print preview, image export and
// flattening, with the printing colours and exclusions of the Print record.
// A driver describes the band in an OutputRaster (which is also the Canvas
// of the raster primitives) and calls RasteriseDocument once per band.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "core/cell.h"
#include "core/decode.h"
#include "output/glyphstrokes.h"
#include "render/raster.h"
#include "render/strokefont.h"

struct OutputRaster {
    Cell* Document = nullptr;
    // background (also the colour of drill holes), transparency colour of
    // 32-bit images, Pixels (row 0 the lowest world y), LastRow, LastColumn,
    // Stride.
    Canvas Band{};
    double OriginX = 0;   // world x of column 0
    double OriginY = 0;   // world y of the image's row 0
    // The band's row 0 is the image's row FirstRow: every band maps world
    // points to pixels as the whole image does, then moves them by whole
    // rows, so bands of any height draw the same pixels.
    int32_t FirstRow = 0;
    double Scale = 1;     // pixels per world unit
    uint32_t Flags = 0;   // the Print record's Flags word
    // The bitmap TrueType texts are rendered into, grown as needed and
    // kept for the job's later texts and bands.
    std::vector<uint32_t> TextMask;
    // From the second band of a job on, the document's items by layer in
    // drawing order, each with the world rows it can paint, so that a band
    // passes over what lies outside it without decoding it. The document
    // must not change while one OutputRaster draws it.
    struct LayerItem {
        Cell* item;
        Cell* component;   // the Component being walked, or null
        double minY, maxY;
    };
    std::map<uint16_t, std::vector<LayerItem>> ItemsByLayer;
    int32_t BandsDrawn = 0;
    // The unit-circle chord ends of the stroke-font arcs drawn so far, by
    // start, sweep and chord count: a job draws few glyphs many times.
    std::map<std::tuple<double, double, int>, std::vector<double>> ChordTurns;
    // 0: a stroke-font arc is cut into the chords every output uses (32 a
    // turn), so that exports and prints of one drawing match. Above 0 (the
    // screen preview): into no more chords than keep each within this many
    // pixels of the arc.
    double ChordTolerance = 0;
};

// Clears the band and draws every item that meets it: pixel arrays first,
// then the layers from the highest number down, then the through-hole pads;
// mirrors and complements the band as the Flags ask.
void RasteriseDocument(OutputRaster& raster);

// The item painters, in world units of the raster. Each clips against the
// band itself and draws nothing for an item wholly outside it.
void RasteriseStyledLine(OutputRaster& raster, const LineData& line);
void RasteriseLine(OutputRaster& raster, uint32_t colour, double width, double x1, double y1, double x2, double y2);
void RasteriseArc(OutputRaster& raster, const ArcData& arc);
void RasteriseSpiral(OutputRaster& raster, const SpiralData& spiral);
void RasterisePad(OutputRaster& raster, const PadData& pad);
void RasteriseFill(OutputRaster& raster, const LineData& fill);
void RasterisePixelArray(OutputRaster& raster, const PixelArrayData& image);
// A Text item: in stroke glyphs, or in a document TrueType font (16-31)
// through the platform's text renderer, blended into the band; a TrueType
// font without a usable FontRecord name draws in stroke font 0.
void RasteriseText(OutputRaster& raster, const TextData& text);

// The scan fill of a PixelVertex chain (band pixels), even-odd, boundary
// included, over the rows from first to last: pattern 0 solid, 1 every
// other row, 2 one pixel in four on every other row. The patterns keep to
// the rows of the whole image, so that bands of any height agree.
void RasteriseFillRows(OutputRaster& raster, uint32_t colour, const Cell* chain, int32_t firstRow,
                       int32_t firstColumn, int32_t lastRow, int pattern);
// The edges of a PixelVertex chain with a pen of that many pixels (below 1
// counts as 1), by the outline mode: 0-3 the pen, 4 dots, 5 dashes, 6 one
// pixel, 7 nothing.
void RasteriseFillOutline(OutputRaster& raster, uint32_t colour, const Cell* chain, int32_t pen, int mode);
// A turned rectangular pad: the polygon of the record's vertex cells (its
// four corners) in its colour, filled solid with a one-pixel outline.
void RasterisePadPolygon(OutputRaster& raster, const LineData& corners);
// One item in the given colour by its kind's painter, whatever the band
// and the exclusions of the Flags: Lines and Fills, Arcs, Spirals, Pads,
// Texts and PixelArrays (which keep their own colours); other kinds draw
// nothing.
void RasteriseItemInColour(OutputRaster& raster, Cell* item, uint32_t colour);

// Stroke-font text: the characters of the run (at most 1,024, up to the
// first zero) glyph by glyph, passed over when the text's box misses the
// band; Enhanced text first in black with a wider pen.
void RasteriseStrokeText(OutputRaster& raster, TextRun& run, const char* characters);
// The run's character at the pen in the run's colour and pen width; the
// pen advances. 0 when no font consulted has the glyph (nothing drawn, the
// pen stays), else 1.
int RasteriseStrokeGlyph(OutputRaster& raster, TextRun& run);
