/*
 * Paints a document into a canvas one horizontal band at a time. RasteriseDocument clears the
 * band, lays down the pixel arrays, walks the printed layers from last to first, goes over the
 * layers again in rising order for the through-hole pads, and finally mirrors or inverts the rows
 * if the flags ask for it. Each pass runs through WalkLayer to DrawLayerItem, which filters an
 * item by kind, layer and box and hands it to the Rasterise function of its shape. The
 * OutputRaster carries the band count and the gathered item lists from band to band, so one job
 * must keep to one raster.
 */
#include "output/rasterise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "output/glyphstrokes.h"
#include "output/printsetup.h"
#include "render/circles.h"
#include "render/drawfills.h"
#include "render/drawpixels.h"
#include "render/drawtexts.h"
#include "render/truetype.h"

namespace {

constexpr int kMaxComponentDepth = 64;   // a deeper nest is damage; its inner items are left out
// Styled lines and outlines of more pieces than this are drawn with this
// many: beyond it they merge on any device.
constexpr double kMostPieces = 1000000;

// How far beyond its world box an item's pixels may reach: its points are
// rounded to whole pixels and pens are widened to odd widths. The tests
// that pass over items outside a band allow for it, so that a band never
// leaves out a pixel that the whole image has.
constexpr double kReachPixels = 2;

struct BandExtent {
    double left, bottom, right, top;
};

// The band in world units, widened by the reach.
BandExtent ExtentOf(const OutputRaster& r) {
    // Two pixels in world units: 0.02 at 100 pixels per unit. The top edge is summed in double, so
    // a large FirstRow plus lastRow can't overflow an integer.
    const double reach = kReachPixels / r.Scale;
    return {r.OriginX - reach, r.OriginY + r.FirstRow / r.Scale - reach,
            r.OriginX + (r.Band.lastColumn + 1) / r.Scale + reach,
            r.OriginY + (double(r.FirstRow) + r.Band.lastRow + 1) / r.Scale + reach};
}

// World units to band pixels. Rows count upwards with y, and band row 0 is row FirstRow of the
// image: with the origin at 0, 100 pixels per unit and FirstRow 256, y = 3 lies in band row 44.
double Column(const OutputRaster& r, double x) { return (x - r.OriginX) * r.Scale; }
double Row(const OutputRaster& r, double y) { return (y - r.OriginY) * r.Scale - r.FirstRow; }

// Halves go up on both sides of zero (-2.5 gives -2), so shifting a point by whole band rows
// shifts its pixel by exactly as many. The negated test sends a NaN to the lower bound, and the
// bounds keep the cast in range with room left to add a pen width.
int32_t Rounded(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return int32_t(std::floor(v + 0.5));
}

// A band position's whole pixel: rounded down, so that a point below or
// left of the band lands where it lands in the whole image.
int32_t Floored(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return int32_t(std::floor(v));
}

// For pens and sizes in pixels: cuts towards zero, so a width of 4.9 pixels gives a pen of 4 and
// one below a pixel gives 0.
int32_t Truncated(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return int32_t(v);
}

// A box that only touches the band counts as meeting it. The margin m is in world units and is
// added on all four sides.
bool Meets(const BandExtent& b, double minX, double minY, double maxX, double maxY, double m) {
    return maxX + m >= b.left && maxY + m >= b.bottom && minX - m <= b.right && minY - m <= b.top;
}

// The head of a component's own ring, accepted only when it is marked as a head and links back to
// the component. Anything else gives nullptr and the walks pass the component over instead of
// following a foreign chain.
Cell* InnerHead(Cell* component) {
    Cell* head = component->link;
    return head && head->tag == 0 && head->subType == 0 && head->link == component ? head : nullptr;
}

// Leaves out header records and ring heads (tag 0).
bool IsDrawable(const Cell* m) { return m->tag != kTagHeaderRecord && m->tag != 0; }

// The print colour word of a Layer record; false without one.
bool PrintColourOf(Cell* record, uint32_t* colour) {
    // When there is no colour cell the caller's variable is left as it was, and RasteriseDocument
    // relies on this for its starting values.
    Cell* cell = FindSubCell(record, kLayerCodePrint);
    if (!cell) return false;
    *colour = uint32_t(cell->a.u);
    return true;
}

// Compared as unsigned, -1 and any other value with bits above the 24 colour bits mean that the
// item has no colour of its own and takes the layer's.
uint32_t OwnOr(int32_t own, uint32_t layer) { return uint32_t(own) > 0xFFFFFF ? layer : uint32_t(own); }

// The length of one chord in turns, finer as the radius grows: a full turn at 10 pixels takes 16
// chords, at 400 pixels 256.
double ArcStep(double pixelRadius) {
    if (pixelRadius < 4) return 1.0 / 8;
    if (pixelRadius < 16) return 1.0 / 16;
    if (pixelRadius < 48) return 1.0 / 32;
    if (pixelRadius < 132) return 1.0 / 64;
    if (pixelRadius < 396) return 1.0 / 128;
    return 1.0 / 256;
}

void DrawHorizontal(Canvas* c, uint32_t colour, int32_t row, int32_t c1, int32_t c2) {
    CanvasThickLine(c, colour, 1, row, c1, row, c2);
}

// The state of one layer pass. The mark starts at -1 in the ordinary passes and at 65536 in the
// through-hole passes, values outside the layer numbers that mean no further layer was seen.
struct Walk {
    OutputRaster& raster;
    BandExtent band;
    uint16_t layer;
    uint32_t colour;
    bool throughHoles;   // the through-hole pass
    int32_t mark;        // the next layer worth a pass
};

// Keeps the nearest layer still to come: the highest one below in the falling passes, the lowest
// one above in the rising ones. In the pass of layer 20, items on layers 3 and 12 leave the mark
// at 12, and RasteriseDocument then skips 19 to 13.
void NoteLayer(Walk& w, uint16_t layer) {
    if (w.throughHoles) {
        if (layer > w.layer && int32_t(layer) < w.mark) w.mark = layer;
    } else if (layer < w.layer && int32_t(layer) > w.mark) {
        w.mark = layer;
    }
}

// Tests run in a fixed order: kind and exclusion flags, then layer, then box. Because excluded
// items drop out before the layer test, they never leave a mark, and a layer that holds nothing
// else gets no pass on their account.
void DrawLayerItem(Walk& w, Cell* item, Cell* component) {
    OutputRaster& r = w.raster;
    const uint32_t flags = r.Flags;
    const uint8_t kind = ItemKind(item);
    // The ordinary passes leave these pads alone, so that the later through-hole passes put them
    // on top of every layer.
    const bool throughHole = kind == kItemPad && !(item->subType & kPadSurface);
    if (w.throughHoles) {
        if (!throughHole) return;
        const int type = item->subType & 7;
        // Type 3 has an exclusion bit of its own; the other through-hole types share theirs with
        // the surface pads.
        if (type == 3 ? (flags & 0x200) : (flags & 0x400)) return;
        if (ItemLayer(item) != w.layer) return NoteLayer(w, ItemLayer(item));
        PadData d;
        DecodePad(&d, item);
        // The whole longer side serves as margin. A corner lies at most 0.71 of it from the
        // centre, so this holds for any rotation.
        if (!Meets(w.band, d.centerX, d.centerY, d.centerX, d.centerY, std::max(d.sizeX, d.sizeY))) return;
        d.colour = int32_t(OwnOr(d.colour, w.colour));
        RasterisePad(r, d);
        return;
    }
    switch (kind) {
    case kItemLine:
    case kItemArc:
    case kItemSpiral:
        if (flags & 0x1000) return;
        break;
    case kItemPad:
        if ((flags & 0x400) || throughHole) return;
        break;
    case kItemText:
        if (flags & 0x2000) return;
        break;
    // Pixel arrays end here, as RasteriseDocument has already painted them below the layers.
    default:
        return;
    }
    if (ItemLayer(item) != w.layer) return NoteLayer(w, ItemLayer(item));
    switch (kind) {
    case kItemLine: {
        LineData d;
        DecodeLine(&d, item);
        ArcData bulge{};
        if (!d.firstVertex && d.bulge != 0 && BulgeToArc(&d, &bulge)) {
            // A bulged line is drawn as its arc, which may bow far beyond
            // its two points.
            if (!Meets(w.band, bulge.centerX, bulge.centerY, bulge.centerX, bulge.centerY, bulge.radius + d.width))
                return;
        } else if (!Meets(w.band, std::min(d.x1, d.x2), std::min(d.y1, d.y2), std::max(d.x1, d.x2),
                          std::max(d.y1, d.y2), d.width / 2)) {
            return;
        }
        // The shape functions know nothing of layers, so the colour has to be settled in the
        // decoded copy before the call.
        d.colour = int32_t(OwnOr(d.colour, w.colour));
        if (d.firstVertex)
            RasteriseFill(r, d);
        else
            RasteriseStyledLine(r, d);
        return;
    }
    case kItemArc: {
        ArcData d;
        DecodeArc(&d, item);
        if (!Meets(w.band, d.centerX, d.centerY, d.centerX, d.centerY, d.radius + d.width)) return;
        d.colour = int32_t(OwnOr(d.colour, w.colour));
        RasteriseArc(r, d);
        return;
    }
    case kItemSpiral: {
        SpiralData d;
        DecodeSpiral(&d, item);
        if (!Meets(w.band, d.centerX, d.centerY, d.centerX, d.centerY, std::max(d.radius1, d.radius2) + d.width))
            return;
        d.colour = int32_t(OwnOr(d.colour, w.colour));
        RasteriseSpiral(r, d);
        return;
    }
    case kItemPad: {
        PadData d;
        DecodePad(&d, item);
        if (!Meets(w.band, d.centerX, d.centerY, d.centerX, d.centerY, std::max(d.sizeX, d.sizeY))) return;
        d.colour = int32_t(OwnOr(d.colour, w.colour));
        RasterisePad(r, d);
        return;
    }
    // There is no box test here: both ways of drawing a text compare their own box with the band.
    case kItemText: {
        TextData d;
        DecodeText(&d, item, component);
        d.colour = int32_t(OwnOr(d.colour, w.colour));
        RasteriseText(r, d);
        return;
    }
    default:
        return;
    }
}

// Visits the ring from its last member to its first, so earlier members are painted over later
// ones. A component is entered where it stands in the order, and its texts are decoded with the
// head of its ring. A grabbed item is left out, a grabbed component with all it holds.
void WalkBackwards(Walk& w, Cell* head, Cell* component, int depth) {
    for (Cell* m = PrevMember(head); m && m != head; m = PrevMember(m)) {
        if (!IsDrawable(m) || (ItemMarks(m) & kItemMarkGrabbed)) continue;
        if (ItemKind(m) == kItemComponent) {
            Cell* inner = InnerHead(m);
            if (inner && depth < kMaxComponentDepth) WalkBackwards(w, inner, inner, depth + 1);
            continue;
        }
        DrawLayerItem(w, m, component);
    }
}

// Gathers the items of the ring in the order WalkBackwards meets them into
// the raster's layer lists, with the rows each can paint (texts, whose
// drawing may outgrow their stored box, count everywhere).
void GatherBackwards(OutputRaster& r, Cell* head, Cell* component, int depth) {
    // The filters, the order and the depth limit must stay those of WalkBackwards: the first band
    // is painted by that walk and the later ones from these lists, and a difference would show as
    // a seam between them.
    for (Cell* m = PrevMember(head); m && m != head; m = PrevMember(m)) {
        if (!IsDrawable(m) || (ItemMarks(m) & kItemMarkGrabbed)) continue;
        if (ItemKind(m) == kItemComponent) {
            Cell* inner = InnerHead(m);
            if (inner && depth < kMaxComponentDepth) GatherBackwards(r, inner, inner, depth + 1);
            continue;
        }
        // The infinite range passes any row test. It stays for texts and for items that yield no
        // extents, so these are tried on every band.
        OutputRaster::LayerItem entry{m, component, -HUGE_VAL, HUGE_VAL};
        Extents e = EmptyExtents();
        if (ItemKind(m) != kItemText && GrowExtents(&e, m) && !IsEmptyExtents(e)) entry.minY = e.minY, entry.maxY = e.maxY;
        // Items of excluded kinds are listed too, since DrawLayerItem filters again. The entries
        // hold bare cell pointers, so the document must not change while bands of the job remain.
        r.ItemsByLayer[ItemLayer(m)].push_back(entry);
    }
}

// One layer pass: the whole document on the first band, the gathered list
// of the layer on the later ones.
void WalkLayer(Walk& w) {
    if (w.raster.BandsDrawn == 0) return WalkBackwards(w, w.raster.Document, nullptr, 0);
    auto found = w.raster.ItemsByLayer.find(w.layer);
    if (found == w.raster.ItemsByLayer.end()) return;
    const double slack = 2 / w.raster.Scale;   // two pixels beyond what the extents promise
    for (const OutputRaster::LayerItem& entry : found->second) {
        // Only rows are compared, as bands differ in nothing else; the columns are left to
        // DrawLayerItem.
        if (entry.maxY < w.band.bottom - slack || entry.minY > w.band.top + slack) continue;
        DrawLayerItem(w, entry.item, entry.component);
    }
}

// The fewest equal chords of an arc (radius in pixels, sweep in turns) whose
// middles stay within the tolerance of it.
int ChordsWithin(double pixelRadius, double sweep, double tolerance) {
    // An arc no larger than the tolerance needs one chord. The tolerance must be above 0, which
    // the caller checks.
    if (!(pixelRadius > tolerance)) return 1;
    // The middle of a chord lies radius * (1 - cos(half its angle)) inside the arc; solved for the
    // angle. With radius 100 and tolerance 0.5 a chord may span 0.2001 radians, so a full turn
    // takes 32.
    const double widest = 2 * std::acos(1 - tolerance / pixelRadius);   // radians a chord may span
    const double n = std::ceil(kTwoPi * sweep / widest);
    return n < 1 ? 1 : n > 4096 ? 4096 : int(n);
}

}  // namespace

// Fills the polygon row by row from the answers of a row scan. As used here, answer 0 ends the
// row, 1 means outside with the next place to look in nearest, 2 inside up to nearest, and 3 on
// the boundary up to runEnd. Pattern 0 is solid, 1 draws every other row and 2 draws dots.
void RasteriseFillRows(OutputRaster& raster, uint32_t colour, const Cell* chain, int32_t firstRow,
                       int32_t firstColumn, int32_t lastRow, int pattern) {
    Canvas* canvas = &raster.Band;
    // Cutting the rows to the band first means that a tall polygon costs only the rows that the
    // band shows.
    firstRow = std::max(firstRow, int32_t(0));
    lastRow = std::min(lastRow, canvas->lastRow);
    if (firstRow > lastRow) return;
    PolygonRowScan* scan = NewPolygonRowScan(chain);
    for (int32_t row = firstRow; row <= lastRow; row++) {
        // The patterns follow the rows of the whole image, not of the band.
        const int32_t imageRow = row + raster.FirstRow;
        // Both patterns use the even image rows. In a band that starts at image row 301, band row
        // 0 is left out and row 1 is drawn.
        if (pattern != 0 && (imageRow & 1)) continue;
        StartPolygonRow(scan, row);
        int32_t c = firstColumn, nearest = 0;
        int64_t runEnd = 0;
        // The guard bounds the work on a row whose answers don't come to an end.
        for (int guard = 0; guard < 1000000; guard++) {
            int t = PolygonRowAnswer(scan, c, &nearest, &runEnd);
            if (t == 0) break;
            if (t == 1) {
                c = nearest;
                t = PolygonRowAnswer(scan, c, &nearest, &runEnd);
                // Still outside after the jump means that no progress can be made, so the row
                // ends.
                if (t == 0 || t == 1) break;
            }
            const int32_t s = c;
            // A boundary run is joined with the inside that follows it, to give one span. With the
            // boundary on columns 10 to 12 and the inside up to 40, the second question is asked
            // at 13 and the span is 10 to 40; if nothing inside follows, it is 10 to 12.
            if (t == 3) {   // on the boundary up to the run's end
                c = int32_t(std::min<int64_t>(runEnd + 1, INT32_MAX));
                t = PolygonRowAnswer(scan, c, &nearest, &runEnd);
            }
            c = t == 2 ? nearest : c - 1;
            // The span keeps at least its first column, so the step after it always moves on.
            if (c < s) c = s;
            if (pattern == 2) {
                // Dots four columns apart, staggered by two: columns 0, 4, 8 in image row 0 and
                // columns 2, 6, 10 in image row 2.
                for (int32_t x = std::max(s, int32_t(0)); x <= std::min(c, canvas->lastColumn); x++)
                    if ((x & 3) == (imageRow & 2)) CanvasSetPixel(canvas, colour, row, x);
            } else {
                DrawHorizontal(canvas, colour, row, s, c);
            }
            if (c >= canvas->lastColumn) break;
            c++;
        }
    }
    FreePolygonRowScan(scan);
}

// Draws an edge for each pair of linked vertices and adds no closing edge of its own. Mode 7 has
// no outline, 6 is one pixel wide whatever the pen, 4 is dotted, 5 dashed, and the rest are solid.
// Coordinates and pen are in band pixels, and a pen below 1 counts as 1.
void RasteriseFillOutline(OutputRaster& raster, uint32_t colour, const Cell* chain, int32_t pen, int mode) {
    Canvas* canvas = &raster.Band;
    if (pen < 1) pen = 1;
    if (mode == 7) return;
    for (const Cell* v = chain; v && v->link; v = v->link) {
        const Cell* w = v->link;
        const double r1 = VertexRow(v), c1 = VertexColumn(v), r2 = VertexRow(w), c2 = VertexColumn(w);
        const double len = mode == 4 || mode == 5 ? std::hypot(r2 - r1, c2 - c1) : 0;   // the pieces' count
        if (mode == 6) {
            CanvasThickLine(canvas, colour, 1, int32_t(r1), int32_t(c1), int32_t(r2), int32_t(c2));
        } else if (mode == 4 && len > 0) {
            // Dots stand about 2.83 pens apart, with one on each end. Pen 5 on an edge of 100
            // pixels gives n = 7, so 8 dots. An edge with room for only one gap is divided by the
            // pen itself: 20 pixels give n = 4, so 5 dots.
            double n = std::min(std::floor(len / (pen * 1.4142135623731 * 2)), kMostPieces);
            if (n == 0) n = 1;
            if (n == 1) n = std::max(1.0, std::floor(len / pen));
            for (double k = 0; k <= n; k++)
                CanvasDisc(canvas, colour, pen, Floored(r1 + k * (r2 - r1) / n), Floored(c1 + k * (c2 - c1) / n));
        } else if (mode == 5 && len > 0) {
            // The odd count makes the edge begin and end with a dash. Pen 2 on 100 pixels gives 6,
            // raised to 7: dashes on pieces 0, 2, 4 and 6.
            const double n = double(int64_t(std::min(std::floor(len / (8.0 * pen)), kMostPieces)) | 1);
            for (double k = 0; k < n; k += 2)
                CanvasThickLine(canvas, colour, pen, Floored(r1 + k * (r2 - r1) / n), Floored(c1 + k * (c2 - c1) / n),
                                Floored(r1 + (k + 1) * (r2 - r1) / n), Floored(c1 + (k + 1) * (c2 - c1) / n));
        } else {
            // Modes 0 to 3, and a dotted or dashed edge of no length: the pen.
            CanvasThickLine(canvas, colour, pen, int32_t(r1), int32_t(c1), int32_t(r2), int32_t(c2));
        }
    }
}

// Takes world units; the straight pieces of the other shapes come through here. Both ends are
// rounded to whole pixels and the pen is cut down, so 4.5 pixels draw as 4.
void RasteriseLine(OutputRaster& r, uint32_t colour, double width, double x1, double y1, double x2, double y2) {
    const int32_t pen = Truncated(width * r.Scale);
    const int32_t c1 = Rounded(Column(r, x1)), r1 = Rounded(Row(r, y1));
    const int32_t c2 = Rounded(Column(r, x2)), r2 = Rounded(Row(r, y2));
    // Half the pen, rounded up, is how far the line reaches beyond its ends. It is dropped only if
    // it lies wholly beyond one side of the band.
    const int32_t m = (pen + 1) / 2;
    if (std::max(c1, c2) < -m || std::min(c1, c2) > r.Band.lastColumn + m || std::max(r1, r2) < -m ||
        std::min(r1, r2) > r.Band.lastRow + m)
        return;
    CanvasThickLine(&r.Band, colour, pen, r1, c1, r2, c2);
}

void RasteriseStyledLine(OutputRaster& r, const LineData& l) {
    const uint32_t colour = uint32_t(l.colour);
    // The arc is given the line's colour and width only, so the styles below apply to straight
    // lines.
    if (l.bulge != 0) {
        ArcData arc{};
        if (!BulgeToArc(&l, &arc)) return;
        arc.colour = l.colour;
        arc.width = l.width;
        RasteriseArc(r, arc);
        return;
    }
    const int style = l.flags & kItemStyleMask;
    // Higher styles draw nothing.
    if (style > 3) return;
    const double w = l.width, len = style == 0 ? 0 : std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    // A styled line without a width or a length has no piece count: it is
    // drawn as the plain line (a dot when it has no length).
    if (style == 0 || !(w > 0) || !(len > 0) || !std::isfinite(len / w)) {
        RasteriseLine(r, colour, w, l.x1, l.y1, l.x2, l.y2);
        return;
    }
    // The point at distance d from the first end. The length is above 0 here because of the test
    // before.
    auto at = [&](double d, double* x, double* y) {
        *x = l.x1 + d * (l.x2 - l.x1) / len;
        *y = l.y1 + d * (l.y2 - l.y1) / len;
    };
    double ax, ay, bx, by;
    // Dots are lines of no length, spaced as in RasteriseFillOutline but in world units. Width 0.1
    // and length 1 give n = 3 and four dots; length 0.5 has room for one gap only, so it is
    // divided by the width and gets six.
    if (style == 1) {
        double n = std::min(std::floor(len / (w * 1.4142135623731 * 2)), kMostPieces);
        if (n == 0) n = 1;
        if (n == 1) n = std::max(1.0, std::min(std::floor(len / w), kMostPieces));
        for (double k = 0; k <= n; k++) {
            at(k * len / n, &ax, &ay);
            RasteriseLine(r, colour, w, ax, ay, ax, ay);
        }
    } else if (style == 2) {
        // An odd number of pieces puts a dash at both ends. Width 0.1 and length 5 give 6, raised
        // to 7, with dashes on pieces 0, 2, 4 and 6.
        const double n = double(int64_t(std::min(std::floor(len / (8 * w)), kMostPieces)) | 1), u = len / n;
        for (double k = 0; k < n; k += 2) {
            at(k * u, &ax, &ay);
            at((k + 1) * u, &bx, &by);
            RasteriseLine(r, colour, w, ax, ay, bx, by);
        }
    } else {
        // The pattern repeats every 8 pieces: a long dash on 0 to 3, a gap, a short one on 5 to 6,
        // a gap. The count is brought to 3, 6, 11, 14 and so on, so that the line ends with a
        // dash: 9 becomes 11, and the last long dash covers 8 to 11.
        int64_t count = int64_t(std::min(std::floor(len / (8 * w)), kMostPieces)) | 3;
        if (count & 4) count--;
        const double n = double(count), u = len / n;
        for (double k = 0; k < n;) {
            const bool longDash = std::fmod(k, 8) == 0;
            at(k * u, &ax, &ay);
            at(std::min(k + (longDash ? 3 : 1), n) * u, &bx, &by);
            RasteriseLine(r, colour, w, ax, ay, bx, by);
            k += longDash ? 5 : 3;
        }
    }
}

// Angles are in turns. Circles of moderate size go to the canvas as one thick arc; ellipses and
// larger circles are drawn as chords.
void RasteriseArc(OutputRaster& r, const ArcData& a) {
    double start = a.start, sweep = a.sweep, rotation = a.rotation;
    // On a circle the rotation only shifts the start, so it is folded in for the canvas call,
    // which takes no rotation.
    if (a.eccentricity == 0) {
        start += rotation;
        rotation = 0;
    }
    // A sweep of 0 stands for the full turn.
    if (sweep == 0) sweep = 1;
    const double cx = Column(r, a.centerX), cy = Row(r, a.centerY);
    const double rad = a.radius * r.Scale, p = a.width * r.Scale, h = p / 2, reach = rad + h + kReachPixels;
    if (!(rad > 0) || cx - reach > r.Band.lastColumn || cy - reach > r.Band.lastRow || cx + reach < 0 ||
        cy + reach < 0)
        return;
    const uint32_t colour = uint32_t(a.colour);
    if (a.eccentricity == 0 && rad + h < 32767.5) {
        const int32_t R = int32_t(rad + 0.5);
        // A radius that rounds to 0 leaves just a dot of the pen's width.
        if (R == 0) {
            CanvasDisc(&r.Band, colour, Truncated(p), Rounded(cy), Rounded(cx));
        } else {
            // Turns become 1/65536 steps, wrapped to 16 bits: a start of 0.25 gives 16384, -0.25
            // gives 49152, and a full sweep gives 0.
            const uint32_t s16 = uint32_t(int64_t(std::trunc(start * 65536))) & 0xFFFF;
            const uint32_t f16 = uint32_t(int64_t(std::trunc(sweep * 65536))) & 0xFFFF;
            CanvasThickArc(&r.Band, colour, Truncated(p), R, Rounded(cy), Rounded(cx), s16, f16);
        }
        return;
    }
    const double step = ArcStep(rad);
    double px, py, qx, qy;
    EllipsePoint(px, py, a.radius, start, a.eccentricity, rotation);
    px += a.centerX, py += a.centerY;
    // Whole steps first, then the rest as a last chord: a sweep of 0.3 with a step of 1/8 gives
    // chords ending at 0.125, 0.25 and 0.3. Each chord is tested against the band by
    // RasteriseLine.
    for (int guard = 0; sweep >= step && guard < 4096; guard++) {
        start += step;
        sweep -= step;
        EllipsePoint(qx, qy, a.radius, start, a.eccentricity, rotation);
        qx += a.centerX, qy += a.centerY;
        RasteriseLine(r, colour, a.width, px, py, qx, qy);
        px = qx, py = qy;
    }
    EllipsePoint(qx, qy, a.radius, start + sweep, a.eccentricity, rotation);
    RasteriseLine(r, colour, a.width, px, py, qx + a.centerX, qy + a.centerY);
}

// The radius runs evenly from radius1 to radius2 over the sweep, while the larger of the two sets
// the chord length and the reach.
void RasteriseSpiral(OutputRaster& r, const SpiralData& s) {
    const double R = std::max(s.radius1, s.radius2);
    double sweep = s.angle2 - s.angle1;
    // An end angle at or before the start lies in the next turn: 0.75 to 0.25 is a sweep of 0.5.
    if (!(sweep > 0)) sweep += 1;
    const double cx = Column(r, s.centerX), cy = Row(r, s.centerY), rp = R * r.Scale, h = s.width * r.Scale / 2;
    const double reach = rp + h + kReachPixels;
    if (!(cx - reach < r.Band.lastColumn && cy - reach < r.Band.lastRow && cx + reach >= 0 && cy + reach >= 0 &&
          rp > 0 && sweep > 0))
        return;
    // The radius change per step needs the whole sweep, so it is worked out before the loop uses
    // the sweep up.
    const double step = ArcStep(rp), dr = (s.radius2 - s.radius1) * step / sweep;
    double px = s.x1, py = s.y1, angle = s.angle1, radius = s.radius1, qx, qy;
    for (int guard = 0; sweep >= step && guard < 65536; guard++) {
        angle += step;
        sweep -= step;
        radius += dr;
        PolarTurns(qx, qy, radius, angle);
        qx += s.centerX, qy += s.centerY;
        RasteriseLine(r, uint32_t(s.colour), s.width, px, py, qx, qy);
        px = qx, py = qy;
    }
    // The last chord goes to the stored end point, so rounding gathered in the loop can't move the
    // end.
    RasteriseLine(r, uint32_t(s.colour), s.width, px, py, s.x2, s.y2);
}

// Types 2 and 6 are drawn as rectangles; other pads are round when both sides match in pixels,
// else a thick line. Types below 4 are through-hole pads.
void RasterisePad(OutputRaster& r, const PadData& p) {
    double rotation = p.rotation, sx = p.sizeX, sy = p.sizeY;
    // Half a turn leaves the outline as it was and a quarter turn swaps its sides, so the rotation
    // comes down below 0.25: 0.8 becomes 0.3, then 0.05 with the sides swapped. Pads at right
    // angles end at 0 and take the plain row fill.
    if (rotation >= 0.5) rotation -= 0.5;
    if (rotation >= 0.25) {
        rotation -= 0.25;
        std::swap(sx, sy);
    }
    const double cx = Column(r, p.centerX), cy = Row(r, p.centerY);
    sx *= r.Scale, sy *= r.Scale;
    // With this bit set the hole is not opened.
    const double d = (r.Flags & 0x100) ? 0 : p.hole * r.Scale;
    const double half = std::max(sx, sy) * 0.70710678118655 + kReachPixels;
    if (cx + half < 0 || cy + half < 0 || cx - half > r.Band.lastColumn || cy - half > r.Band.lastRow) return;
    const int32_t row = Floored(cy + 0.5), col = Floored(cx + 0.5);
    // Halving after the cut makes the pad symmetrical about its centre pixel: 7 pixels give 3 on
    // each side, so 7 rows; 8 give 4, so 9 rows.
    const int32_t hy = Truncated(sy) / 2, hx = Truncated(sx) / 2, dh = Truncated(d);
    const uint32_t colour = uint32_t(p.colour);
    const int type = p.flags & 7;
    const bool throughHole = type < 4;
    if (type == 2 || type == 6) {
        if (rotation != 0) {
            // The corners in world units about the centre, as the Fill of a
            // solid polygon with a one-pixel outline.
            double sine, cosine;
            TurnSinCos(&sine, &cosine, rotation);
            const double hw = sx / r.Scale / 2, hh = sy / r.Scale / 2;
            const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
            // The vertex chain lies on the stack, an X and a Y cell for each corner, with the last
            // link left null. That is enough because RasteriseFill copies the coordinates before
            // it draws.
            Cell vertices[8] = {};
            LineData polygon{};
            polygon.colour = p.colour;
            polygon.firstVertex = vertices;
            // The box starts inside out and grows with the corners. RasteriseFill tests it against
            // the band, so it must enclose all four.
            polygon.x1 = polygon.y1 = HUGE_VAL;
            polygon.x2 = polygon.y2 = -HUGE_VAL;
            for (int i = 0; i < 4; i++) {
                double x = corners[i][0], y = corners[i][1];
                RotateBySinCos(x, y, sine, cosine);
                x += p.centerX, y += p.centerY;
                vertices[2 * i].tag = kLineVertexX;
                vertices[2 * i + 1].tag = kLineVertexY;
                SetCellDouble(&vertices[2 * i], x);
                SetCellDouble(&vertices[2 * i + 1], y);
                vertices[2 * i].link = &vertices[2 * i + 1];
                if (i < 3) vertices[2 * i + 1].link = &vertices[2 * i + 2];
                polygon.x1 = std::min(polygon.x1, x), polygon.x2 = std::max(polygon.x2, x);
                polygon.y1 = std::min(polygon.y1, y), polygon.y2 = std::max(polygon.y2, y);
            }
            RasterisePadPolygon(r, polygon);
        } else {
            for (int32_t y = row - hy; y <= row + hy; y++) DrawHorizontal(&r.Band, colour, y, col - hx, col + hx);
        }
        // The hole is painted in the background colour and therefore has to follow the pad itself.
        if (dh != 0 && throughHole) CanvasDisc(&r.Band, r.Band.background, dh, row, col);
        return;
    }
    // Half sizes in pixels are compared, so sides of 10 and 11 pixels, both 5, count as round.
    if (hx == hy) {
        CanvasRing(&r.Band, colour, r.Band.background, hx, dh / 2, row, col);
        return;
    }
    // The line's ends stand half the difference of the sides from the centre, and its pen is the
    // shorter side: 3 by 1 gives a line from -1 to 1 with pen 1. Here the stored sizes go with the
    // stored rotation, not with the reduced one.
    double vx = (std::max(p.sizeX, p.sizeY) - std::min(p.sizeX, p.sizeY)) / 2, vy = 0;
    double turn = p.rotation + (p.sizeY > p.sizeX ? 0.25 : 0);
    RotatePointTurns(vx, vy, turn);
    RasteriseLine(r, colour, std::min(p.sizeX, p.sizeY), p.centerX - vx, p.centerY - vy, p.centerX + vx,
                  p.centerY + vy);
    if (dh != 0 && throughHole) CanvasDisc(&r.Band, r.Band.background, dh, row, col);
}

// Changes a copy, so the caller's polygon keeps its style and width.
void RasterisePadPolygon(OutputRaster& raster, const LineData& corners) {
    LineData polygon = corners;
    polygon.flags = 0;    // filled solid, outlined
    polygon.width = 0;    // by one pixel
    RasteriseFill(raster, polygon);
}

// Skips a polygon whose stored box, widened by half the pen, misses the band. Otherwise the
// corners are rounded to band pixels, the interior is filled, and the outline goes over its edge.
void RasteriseFill(OutputRaster& r, const LineData& f) {
    const double c1 = Column(r, f.x1), c2 = Column(r, f.x2), r1 = Row(r, f.y1), r2 = Row(r, f.y2);
    const double minC = std::min(c1, c2), maxC = std::max(c1, c2), minR = std::min(r1, r2), maxR = std::max(r1, r2);
    const double reach = std::fabs(f.width * r.Scale) / 2 + kReachPixels;   // the outline's pen
    if (!(minC - reach <= r.Band.lastColumn && minR - reach <= r.Band.lastRow && maxC + reach >= 0 &&
          maxR + reach >= 0))
        return;
    std::vector<int32_t> rows, columns;
    // Reads whole X and Y pairs only and stops at the first cell that breaks the pattern.
    for (const Cell* c = f.firstVertex; c && c->tag == kLineVertexX && c->link && c->link->tag == kLineVertexY;
         c = c->link->link) {
        columns.push_back(Rounded(Column(r, CellDouble(c))));
        rows.push_back(Rounded(Row(r, CellDouble(c->link))));
    }
    if (rows.empty()) return;
    Cell* chain = PixelVertexChainOf(rows.data(), columns.data(), int(rows.size()));
    if (!chain) return;
    const int mode = f.flags & kItemStyleMask;
    const uint32_t colour = uint32_t(f.colour);
    // Modes 0 to 2 have an interior and pass their number on as the pattern. The last row is
    // rounded just as the corners are, so the topmost corner's row is included.
    if (mode < 3) RasteriseFillRows(r, colour, chain, Floored(minR), Floored(minC), Floored(maxR + 0.5), mode);
    RasteriseFillOutline(r, colour, chain, Truncated(f.width * r.Scale), mode & 7);
    // The pixel chain belongs to this call and is freed here; the returns above come before it
    // exists.
    FreePixelVertexChain(chain);
}

// Scale times resolution is the size of one array element in band pixels: 0.01 at 300 pixels per
// unit gives 3.
void RasterisePixelArray(OutputRaster& r, const PixelArrayData& a) {
    if (!a.image) return;
    if (!(Column(r, a.x1) <= r.Band.lastColumn && Row(r, a.y1) <= r.Band.lastRow && Column(r, a.x2) >= 0 &&
          Row(r, a.y2) >= 0))
        return;
    BlitPixelArray(&r.Band, 0, 0, r.Band.lastColumn, r.Band.lastRow, r.Scale * a.resolution, Column(r, a.x1),
                   Row(r, a.y1), a.columns, a.rows, a.image);
}

namespace {

// A text in a document TrueType font: the platform renders it black on
// white into the TextMask over the text's extent clipped to the band (two
// pixels of margin), which is then blended into the band in the text's
// colour. False when the font has no usable name.
bool RasteriseTrueTypeText(OutputRaster& r, const TextRun& run, const char* characters) {
    // The name stays empty without a font record, which fails the next test and sends the text to
    // the stroke font.
    char name[256] = "";
    if (Cell* record = FindFontRecord(r.Document, run.font)) CopyRecordText(name, sizeof name, record);
    if (uint8_t(name[0]) < 33 || uint8_t(name[0]) > 127) return false;
    Canvas& band = r.Band;
    const double H = run.height, L = run.length, s = r.Scale;
    const int32_t hp = int32_t(H * s + 0.5);
    if (hp < 1 || hp > kTrueTypeLargest) return false;
    // A negative length marks text that runs to the left, so the box is built the other way round
    // from the pen.
    const bool mirrored = L < 0;
    const double left = mirrored ? run.penX + H / 3 : run.penX - H / 3;
    const double right = mirrored ? run.penX + L - 2 * H : run.penX + L + 2 * H;
    const double top = run.penY + H + H / 6, bottom = run.penY - H / 3 - run.lineCount * 1.5 * H - H / 6;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double corners[4][2] = {{left, top}, {right, bottom}, {left, bottom}, {right, top}};
    for (const auto& corner : corners) {
        const double x = run.x + corner[0] * run.cosine - corner[1] * run.sine;
        const double y = run.y + corner[0] * run.sine + corner[1] * run.cosine;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Band pixels, rows counted from the band's top.
    const double fromTop = band.lastRow;
    const double b = Column(r, minX), d = fromTop - Row(r, maxY);
    const double e = Column(r, maxX) + 1.5, f = fromTop - Row(r, minY) + 1.5;
    // True although nothing is drawn: the text is dealt with, and false would make RasteriseText
    // draw it again as strokes.
    if (!(b < band.lastColumn && d < band.lastRow && e >= 0 && f >= 0)) return true;
    // The mask covers columns B - 2 to E + 1, and likewise in rows, hence the 4 added to each
    // size.
    const int32_t B = std::max(0, int32_t(b)), D = std::max(0, int32_t(d));
    const int32_t E = std::min(band.lastColumn, int32_t(e)), F = std::min(band.lastRow, int32_t(f));
    const int32_t width = E - B + 4, height = F - D + 4;
    const size_t needed = size_t(width) * size_t(height);
    try {
        // The buffer only grows and is kept in the raster, so the texts of a job share it.
        if (r.TextMask.size() < needed) r.TextMask.resize(needed);
    } catch (...) {
        return true;   // no room for the bitmap: the text is left out
    }
    TrueTypeFace face;
    ParseTrueTypeFace(name, &face);
    TrueTypeText job = {};
    job.face = face.name;
    job.bold = face.bold;
    job.italic = face.italic;
    job.cellHeight = hp + hp / 6;
    job.pixels = r.TextMask.data();
    job.width = width;
    job.height = height;
    // Mask positions count from its corner at B - 2 and D - 2. Its rows run downwards, unlike
    // those of the band, so heights are negated.
    job.originX = Column(r, run.x) - (B - 2);
    job.originY = fromTop - Row(r, run.y) - (D - 2);
    job.rotation = run.rotation;
    job.mirror = mirrored;
    job.startX = ((mirrored ? -run.penX : run.penX) - H / 8) * s;
    job.startY = -(run.penY - H / 16) * s;
    job.lineStep = 1.5 * H * s;
    job.mono = (run.style & kTextStyleMonoSpaced) != 0;
    job.text = characters;
    RenderTrueTypeText(&job);
    // The halo has to be marked after the rendering and before the blend. A height of 48 pixels
    // gives it a width of 2 in whole-number division.
    if (run.style & kTextStyleEnhanced) MarkTextHalo(r.TextMask.data(), width, height, (hp / 6) / 4);
    if (run.colour & kHiddenColourBit) return true;
    const uint32_t colour = run.colour & 0xFFFFFF;
    for (int32_t j = 0; j < height; j++) {
        // Mask row 2 falls on band row lastRow - D. The margin may lie outside the band, so rows
        // and columns are tested one by one.
        const int32_t row = band.lastRow - (D - 2 + j);
        if (row < 0 || row > band.lastRow) continue;
        // The stride is in bytes, hence the step through a byte pointer.
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(band.pixels) + size_t(row) * band.stride);
        const uint32_t* mask = r.TextMask.data() + size_t(j) * size_t(width);
        for (int32_t i = 0; i < width; i++) {
            const int32_t column = B - 2 + i;
            if (column < 0 || column > band.lastColumn) continue;
            out[column] = BlendTextPixel(out[column], mask[i], colour);
        }
    }
    return true;
}

// Whether the stroke text's box (its stored length, its lines, an arc's
// radius, its pen) can reach the band: the glyph work is skipped for the
// others.
bool StrokeTextMeetsBand(const OutputRaster& r, const TextRun& run) {
    // The box is built in the text's own frame and its corners are turned into world units. It may
    // be too large but not too small, because a text refused here is not drawn at all.
    const double H = run.height, a = run.arc;
    const double left = run.penX, right = run.penX + run.length;
    const double top = run.penY + H, bottom = run.penY - H / 3 - run.lineCount * 1.5 * H;
    const double corners[4][2] = {
        {left - a, top - a}, {right + a, bottom + a}, {left + a, bottom + a}, {right - a, top - a}};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const auto& corner : corners) {
        const double x = run.x + corner[0] * run.cosine - corner[1] * run.sine;
        const double y = run.y + corner[0] * run.sine + corner[1] * run.cosine;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (a != 0) {
        // Text on an arc stands on a circle round the insertion point, at
        // any angle the arc carries it to: the box of that circle.
        const double reach = std::fabs(a) + std::fabs(run.penY) + std::fabs(H) * (4.0 / 3 + 1.5 * run.lineCount);
        minX = std::min(minX, run.x - reach), maxX = std::max(maxX, run.x + reach);
        minY = std::min(minY, run.y - reach), maxY = std::max(maxY, run.y + reach);
    }
    // The pen of an Enhanced text's black pass is twice as wide and one
    // pixel more.
    const double pen = 2 * std::fabs(run.penWidth) + (1 + kReachPixels) / r.Scale;
    // A NaN fails all four comparisons, so such a text counts as meeting the band.
    return !(Column(r, minX - pen) > r.Band.lastColumn || Row(r, minY - pen) > r.Band.lastRow ||
             Column(r, maxX + pen) < 0 || Row(r, maxY + pen) < 0);
}

}  // namespace

// Draws the run's current character and returns 0 when its strokes can't be placed.
int RasteriseStrokeGlyph(OutputRaster& r, TextRun& run) {
    GlyphStrokes s;
    if (!PlaceGlyphStrokes(run, 1, &s)) return 0;
    // Tested after the placing, which takes the run by reference, so a hidden character still has
    // its effect on the pen position.
    if (run.colour & kHiddenColourBit) return 1;
    std::vector<double> points;
    for (const GlyphPiece& p : s.pieces) {
        if (!p.arc) {
            RasteriseLine(r, run.colour, p.pen, p.x1, p.y1, p.x2, p.y2);
            continue;
        }
        // 32 chords to a turn, at least one: a quarter turn gets 8. A tolerance can only lower
        // that number, and it is measured on the larger radius when the aspect stretches the
        // glyph.
        int n = std::clamp(int(std::trunc(32 * std::fabs(p.sweep) + 0.5)), 1, 4096);
        if (r.ChordTolerance > 0) n = std::min(n, ChordsWithin(p.radius * std::max(1.0, std::fabs(s.aspect)) * r.Scale,
                                                               std::fabs(p.sweep), r.ChordTolerance));
        // The table depends only on the start, the sweep and the chord count, so equal arcs share
        // it whatever their size or place. It is filled at first use.
        std::vector<double>& turns = r.ChordTurns[{p.start, p.sweep, n}];
        if (turns.empty()) GlyphArcTurnTable(p, n, &turns);
        GlyphArcChordsFromTable(s, p, turns, &points);
        // The points are x and y in turn; each chord starts where the one before ended.
        for (size_t i = 2; i + 1 < points.size(); i += 2)
            RasteriseLine(r, run.colour, p.pen, points[i - 2], points[i - 1], points[i], points[i + 1]);
    }
    return 1;
}

// Control characters change the run and draw nothing. An Enhanced character is drawn twice, wide
// in black and then in its colour on top.
void RasteriseStrokeText(OutputRaster& r, TextRun& run, const char* characters) {
    if (!StrokeTextMeetsBand(r, run)) return;
    for (int i = 0; i < kTextDrawLimit && characters[i]; i++) {
        const uint8_t c = uint8_t(characters[i]);
        if (ApplyTextControl(&run, c)) continue;
        run.character = c;
        if (run.style & kTextStyleEnhanced) {
            // The black pass: twice the pen and one band pixel more.
            const double penX = run.penX, penY = run.penY, penWidth = run.penWidth;
            const uint32_t colour = run.colour;
            run.colour = 0;
            // A pen of 4 pixels becomes 9.
            run.penWidth = 2 * penWidth + 1 / r.Scale;
            RasteriseStrokeGlyph(r, run);
            // The first pass moves the pen position, so it is put back; otherwise the coloured
            // glyph would land beside its black one.
            run.penX = penX, run.penY = penY, run.penWidth = penWidth, run.colour = colour;
        }
        RasteriseStrokeGlyph(r, run);
    }
}

void RasteriseText(OutputRaster& r, const TextData& text) {
    TextRun run{};
    char characters[kTextBufferSize];
    StartOutputText(&run, text, characters);
    // Fonts 16 to 31 are the document's TrueType fonts. If one can't be used, the same run is
    // drawn with stroke font 0.
    if (run.font >= 16 && run.font < 32) {
        if (RasteriseTrueTypeText(r, run, characters)) return;
        run.font = 0;
    }
    RasteriseStrokeText(r, run, characters);
}

// Draws one item outside the layer passes: the given colour replaces the item's own, and neither
// layers nor exclusion bits for its kind are looked at. A pixel array keeps its own colours, and a
// component draws nothing.
void RasteriseItemInColour(OutputRaster& r, Cell* item, uint32_t colour) {
    if (!item) return;
    switch (ItemKind(item)) {
    case kItemLine: {
        LineData d;
        DecodeLine(&d, item);
        d.colour = int32_t(colour);
        if (d.firstVertex)
            RasteriseFill(r, d);
        else
            RasteriseStyledLine(r, d);
        return;
    }
    case kItemArc: {
        ArcData d;
        DecodeArc(&d, item);
        d.colour = int32_t(colour);
        RasteriseArc(r, d);
        return;
    }
    case kItemSpiral: {
        SpiralData d;
        DecodeSpiral(&d, item);
        d.colour = int32_t(colour);
        RasteriseSpiral(r, d);
        return;
    }
    case kItemPad: {
        PadData d;
        DecodePad(&d, item);
        d.colour = int32_t(colour);
        RasterisePad(r, d);
        return;
    }
    case kItemText: {
        TextData d;
        DecodeText(&d, item, nullptr);
        d.colour = int32_t(colour);
        RasteriseText(r, d);
        return;
    }
    case kItemPixelArray: {
        PixelArrayData d;
        DecodePixelArray(&d, item);
        RasterisePixelArray(r, d);
        return;
    }
    default:
        return;
    }
}

void RasteriseDocument(OutputRaster& r) {
    Canvas& band = r.Band;
    // A raster that can't be drawn returns before the band is cleared or counted.
    if (!r.Document || !band.pixels || band.lastRow < 0 || band.lastColumn < 0 || !(r.Scale > 0)) return;
    CanvasClear(&band);
    const BandExtent extent = ExtentOf(r);
    Cell* head = r.Document;
    if (!(r.Flags & 0x800)) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord || ItemKind(m) != kItemPixelArray || (ItemMarks(m) & kItemMarkGrabbed))
                continue;
            PixelArrayData d;
            DecodePixelArray(&d, m);
            // The box is widened by half an array element on each side before it is compared with
            // the band.
            const double h = d.resolution / 2;
            if (d.x2 + h >= extent.left && d.y2 + h >= extent.bottom && d.x1 - h <= extent.right &&
                d.y1 - h <= extent.top)
                RasterisePixelArray(r, d);
        }
    }
    // The layer records stand among the header records at the front of the ring, so the search
    // ends at the first other member. The passes below count on them being in rising layer number.
    std::vector<Cell*> layers;
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeyLayer) layers.push_back(m);
    // The through-hole pads of a layer that is not printed take the lowest
    // layer's colour (white paper's complement when that one is hidden too).
    uint32_t fallback = 0xFFFFFF;
    if (!layers.empty() && PrintColourOf(layers.front(), &fallback) && (fallback & 0xFF000000u)) fallback = 0xFFFFFF;
    // A job of one band walks the document; a job of more gathers it once.
    if (r.BandsDrawn == 1) GatherBackwards(r, head, nullptr, 0);
    // On the first band the walks note the next layer that holds items, so
    // layers without any are passed over; the gathered lists need no notes.
    const bool noting = r.BandsDrawn == 0;
    int32_t mark = 65536;
    for (size_t i = layers.size(); i-- > 0;) {
        const uint16_t n = layers[i]->value;
        // The mark starts above any layer number, so the first record is not skipped. After a pass
        // it is the next layer with items, or -1, which skips all that remain.
        if (noting && int32_t(n) > mark) continue;
        uint32_t print;
        // A hidden layer leaves the mark alone, so the next printed layer below gets a pass and
        // renews it.
        if (!PrintColourOf(layers[i], &print) || (print & 0xFF000000u)) continue;
        // The print colour is CMY and the canvas takes RGB, its complement: 0xFFFFFF gives black.
        Walk w{r, extent, n, print ^ 0xFFFFFF, false, -1};
        WalkLayer(w);
        mark = w.mark;
    }
    mark = -1;
    for (size_t i = 0; i < layers.size(); i++) {
        const uint16_t n = layers[i]->value;
        if (noting && int32_t(n) < mark) continue;
        uint32_t print = 0;
        PrintColourOf(layers[i], &print);
        // Through-hole pads are drawn even if their layer is not printed, in the fallback colour.
        if (print & 0xFF000000u) print = fallback;
        Walk w{r, extent, n, print ^ 0xFFFFFF, true, 65536};
        WalkLayer(w);
        mark = w.mark;
    }
    // Counted only after the passes, since the noting, the gathering and WalkLayer all go by the
    // number of bands already finished.
    r.BandsDrawn++;
    // Both changes come after all painting and cover the background too. Mirroring turns each row
    // within the band's width, so a band has to span the full width of the image.
    for (int32_t row = 0; row <= band.lastRow; row++) {
        uint32_t* p = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(band.pixels) + size_t(row) * band.stride);
        if (r.Flags & kMirrorImage) std::reverse(p, p + band.lastColumn + 1);
        if (r.Flags & kNegativeImage)
            for (int32_t x = 0; x <= band.lastColumn; x++) p[x] ^= 0xFFFFFF;
    }
}
