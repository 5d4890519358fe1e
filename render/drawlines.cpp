// The painters of Line, Arc and Spiral items and the marks they share. Every
// count that a document value steers (pieces of a styled line, passes of a
// concentric fill, pieces of a spiral or polyline) is bounded by the pixels
// the item can cover in the client rectangle, so no value from a file makes
// drawing hang; coordinates far off the screen are cut to it in doubles
// before they become integers, so a huge item keeps its direction.
#include "render/drawlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/measure.h"
#include "graphic/view.h"
#include "render/circles.h"
#include "render/raster.h"

int PixelBoxOutside(const PixelBox& box) {
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom))
        return 1;
    const OutputRect& c = OutputClientRect;
    return box.left > c.right || box.top > c.bottom || box.right < c.left || box.bottom < c.top;
}

PixelRect PixelBoxLimit(const PixelBox& box) {
    return {TruncPixel(box.left), TruncPixel(box.top), TruncPixel(box.right) + 1, TruncPixel(box.bottom) + 1};
}

int32_t RoundPixel(double v) { return TruncPixel(v + 0.5); }

namespace {

// A pixel length (pen, half size) held within what the primitives can take.
int32_t PixelLength(double v) {
    if (!(v > 0)) return 0;
    return TruncPixel(std::min(v, 16777216.0));
}

// Screen coordinates beyond this many pixels are cut to the client
// rectangle before they are rounded to integers.
constexpr double kFarPixels = 16777216.0;

// A world length times the zoom as a pixel length: negative and NaN give 0.
double ScaledLength(double v, double zoom) {
    double w = v * zoom;
    return w > 0 ? w : 0.0;
}

// A 16-bit angle of a fraction of a turn (truncated, as the primitives
// expect), for any finite number of turns.
uint32_t Angle16(double turns) {
    double t = turns - std::floor(turns);
    if (!std::isfinite(t)) return 0;
    return uint32_t(int64_t(t * 65536.0)) & 0xFFFF;
}

// Cuts the segment to the box (Liang-Barsky). false when nothing of it
// lies inside.
bool CutSegmentToBox(double& x1, double& y1, double& x2, double& y2, const PixelBox& box) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
    const double ax = x1, ay = y1;
    x1 = ax + t0 * dx;
    y1 = ay + t0 * dy;
    x2 = ax + t1 * dx;
    y2 = ay + t1 * dy;
    return true;
}

// The client rectangle grown by a margin (held to 2^26 pixels).
PixelBox GrownClient(double margin) {
    margin = std::min(margin, 67108864.0);
    const OutputRect& c = OutputClientRect;
    return {c.left - margin, c.top - margin, c.right + margin, c.bottom + margin};
}

// The X of a point mark at a rounded point.
void DrawMarkStrokes(uint32_t colour, int32_t m, int32_t o, int32_t cy, int32_t cx) {
    RasterThickLine(colour, m, cy - o, cx - o, cy + o, cx + o);
    RasterThickLine(colour, m, cy - o, cx + o, cy + o, cx - o);
}

// Distances (pixels) of the nearest and farthest pixel of the ClipRect from
// the integer segment; the nearest is a lower bound.
void ClipDistanceRange(double x1, double y1, double x2, double y2, double* nearest, double* farthest) {
    const PixelRect& c = ClipRect;
    double far = 0;
    for (double cx : {double(c.left), double(c.right)})
        for (double cy : {double(c.top), double(c.bottom)})
            far = std::max(far, std::sqrt(SegmentDistanceSquared(x1, y1, x2, y2, cx, cy)));
    const double mx = (double(c.left) + c.right) / 2, my = (double(c.top) + c.bottom) / 2;
    const double halfDiagonal = std::hypot(double(c.right) - c.left, double(c.bottom) - c.top) / 2;
    *nearest = std::max(0.0, std::sqrt(SegmentDistanceSquared(x1, y1, x2, y2, mx, my)) - halfDiagonal);
    *farthest = far;
}

// Both edges of a track's pen at half width h and its round caps.
void DrawTrackOutline(uint32_t colour, int32_t h, uint32_t angle, int32_t y1, int32_t x1, int32_t y2, int32_t x2,
                      uint8_t flags) {
    int32_t ox = 0, oy = 0;
    RotateFixed(&ox, &oy, h, (0x4000 - angle) & 0xFFFF);
    RasterThickLine(colour, 0, y1 + oy, x1 + ox, y2 + oy, x2 + ox);
    RasterThickLine(colour, 0, y1 - oy, x1 - ox, y2 - oy, x2 - ox);
    if (!(flags & kDrawNoStartCap)) RasterArc(colour, h, y1, x1, (angle + 0x4000) & 0xFFFF, 0x8000);
    if (!(flags & kDrawNoEndCap)) RasterArc(colour, h, y2, x2, (angle - 0x4000) & 0xFFFF, 0x8000);
}

}  // namespace

int DrawPointMark(EditingWindow* window, double x, double y) {
    const double zoom = window->Zoom;
    const int32_t m = PixelLength(0.01 * zoom), o = PixelLength(0.025 * zoom);
    const double X = WorldToScreenX(window, x), Y = WorldToScreenY(window, y);
    const double reach = double(m + o);
    const PixelBox box = {X - reach, Y - reach, X + reach, Y + reach};
    if (PixelBoxOutside(box)) return 0;
    const PixelRect limit = PixelBoxLimit(box);
    const int32_t cx = RoundPixel(X), cy = RoundPixel(Y);
    const uint32_t colour = window->AttentionColor;
    while (NextVisibleRect(&limit)) DrawMarkStrokes(colour, m, o, cy, cx);
    return 1;
}

double MeasureCentredText(EditingWindow* window, TextDrawRecord* record, const char* text) {
    const uint32_t colour = record->colour;
    record->colour = kHiddenColourBit;   // advance only
    record->penX = record->penY = record->lineStartX = 0;
    record->measuredLength = 0;
    for (const char* p = text; *p; p++) {
        record->character = uint8_t(*p);
        DrawStrokeChar(window, record);
    }
    const double advance = record->penX;
    record->length = advance;
    record->penX = record->lineStartX = -advance / 2;
    record->penY = -record->height / 2;
    record->measuredLength = 0;
    record->colour = colour;
    return advance;
}

int DrawLabelText(EditingWindow* window, TextDrawRecord* record, const char* text) {
    // TEXT PAINTER: labels go through DrawTextItem once the text painter is
    // in the tree; until then they are measured (by the callers) but not
    // drawn.
    (void)window;
    (void)record;
    (void)text;
    return 0;
}

// ---- Tracks

int DrawTrackSegment(EditingWindow* window, const LineData* line, uint8_t flags) {
    const double zoom = window->Zoom;
    double X1 = WorldToScreenX(window, line->x1), Y1 = WorldToScreenY(window, line->y1);
    double X2 = WorldToScreenX(window, line->x2), Y2 = WorldToScreenY(window, line->y2);
    const double W = ScaledLength(line->width, zoom);
    const PixelBox box = {std::min(X1, X2) - W / 2, std::min(Y1, Y2) - W / 2, std::max(X1, X2) + W / 2,
                          std::max(Y1, Y2) + W / 2};
    if (PixelBoxOutside(box)) return 0;
    const PixelRect limit = PixelBoxLimit(box);
    const uint32_t colour = uint32_t(line->colour);
    const int32_t v = PixelLength(W + 0.25);
    const double d = DirectionTurns(line->x1, line->y1, line->x2, line->y2);
    const uint32_t angle = Angle16(d);

    bool visible = true;
    if (std::max({std::fabs(X1), std::fabs(Y1), std::fabs(X2), std::fabs(Y2)}) > kFarPixels)
        visible = CutSegmentToBox(X1, Y1, X2, Y2, GrownClient(W / 2 + 4));
    const int32_t x1 = RoundPixel(X1), y1 = RoundPixel(Y1), x2 = RoundPixel(X2), y2 = RoundPixel(Y2);
    const int mode = flags & kDrawWidthMask;
    const int32_t half = v / 2;

    while (visible && NextVisibleRect(&limit)) {
        switch (mode) {
        case kWidthCentreLine:   // one pixel
            RasterThickLine(colour, 0, y1, x1, y2, x2);
            break;
        case kWidthOutline:      // the pen's edges; a pen of 0 or 1 is its centre line
            if (half == 0) RasterThickLine(colour, 0, y1, x1, y2, x2);
            else DrawTrackOutline(colour, half, angle, y1, x1, y2, x2, flags);
            break;
        case kWidthConcentric: { // outlines 2 pixels apart, then the centre line
            // Only the outlines that can reach this rectangle are drawn, so
            // a huge pen costs what the rectangle holds.
            double nearest, farthest;
            ClipDistanceRange(x1, y1, x2, y2, &nearest, &farthest);
            int64_t h = half;
            if (h > int64_t(farthest) + 2) h -= (h - (int64_t(farthest) + 2) + 1) / 2 * 2;
            for (; h > 0 && double(h) >= nearest - 2; h -= 2)
                DrawTrackOutline(colour, int32_t(h), angle, y1, x1, y2, x2, flags);
            RasterThickLine(colour, 0, y1, x1, y2, x2);
            break;
        }
        default:                 // the whole pen
            RasterThickLine(colour, v, y1, x1, y2, x2);
            break;
        }
    }

    // The signal name (name mode, pens of 8 pixels and more) reads from left
    // to right; the own text follows the segment's direction.
    char text[256];
    text[0] = 0;
    double rotation = d;
    if (flags & kDrawNameMode) {
        if (line->signal && v >= 8) {
            CopyRecordText(text, sizeof text, line->signal);
            if (d >= 0.25 && d < 0.75) rotation = NormalizeTurns(d + 0.5);
        }
    } else if (line->text) {
        CopyCellText(text, sizeof text, line->text);
    }
    if (text[0]) {
        TextDrawRecord r{};
        r.height = 0.75 * line->width;
        r.colour = colour ^ 0xFFFFFF;
        r.x = (line->x1 + line->x2) / 2;
        r.y = (line->y1 + line->y2) / 2;
        r.rotation = rotation;
        TurnSinCos(&r.sine, &r.cosine, rotation);
        double length = MeasureCentredText(window, &r, text);
        if (length < PointDistance(line->x1, line->y1, line->x2, line->y2) - 2 * line->width)
            DrawLabelText(window, &r, text);
    }
    return 1;
}

int DrawSegmentBetween(EditingWindow* window, uint32_t colour, double width, double x1, double y1, double x2,
                       double y2, uint8_t flags) {
    LineData line{};
    line.kind = kItemLine;
    line.colour = int32_t(colour);
    line.width = width;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    return DrawTrackSegment(window, &line, flags);
}

// ---- Lines

namespace {

// The range of steps k (of `step` world units from the first end) whose
// pieces can reach the client rectangle grown by the pen: the pieces beyond
// it are not drawn. false when none can.
bool VisibleSteps(EditingWindow* window, const LineData* line, double length, double step, int64_t n,
                  int64_t* first, int64_t* last) {
    double X1 = WorldToScreenX(window, line->x1), Y1 = WorldToScreenY(window, line->y1);
    double X2 = WorldToScreenX(window, line->x2), Y2 = WorldToScreenY(window, line->y2);
    const double ax = X1, ay = Y1;
    const double pixels = std::hypot(X2 - X1, Y2 - Y1);
    if (!CutSegmentToBox(X1, Y1, X2, Y2, GrownClient(ScaledLength(line->width, window->Zoom) + 4))) return false;
    if (!(pixels > 0)) {
        *first = 0;
        *last = n;
        return true;
    }
    const double t0 = std::hypot(X1 - ax, Y1 - ay) / pixels * length;
    const double t1 = std::hypot(X2 - ax, Y2 - ay) / pixels * length;
    *first = std::max<int64_t>(0, int64_t(std::floor(t0 / step)) - 8);
    *last = std::min<int64_t>(n, int64_t(std::ceil(t1 / step)) + 8);
    return *first <= *last;
}

// A styled line cut into pieces, each drawn as a track; answers false when
// its pieces would be smaller than a pixel (or the width is 0, which makes
// their count infinite): the caller draws it continuous then, which is what
// such pieces would show.
bool DrawStyledLine(EditingWindow* window, const LineData* line, int style, uint8_t flags) {
    const double L = PointDistance(line->x1, line->y1, line->x2, line->y2);
    const double w = line->width;
    double count;
    switch (style) {
    case kLineDotted: count = L / (2 * 1.4142135623731 * w); break;
    case kLineDashed:
    case kLineCentre: count = L / (8 * w); break;
    default: return true;   // an unknown style: nothing but the end marks
    }
    if (!(w > 0) || !std::isfinite(count) || count > 1e15) return false;
    int64_t n = int64_t(count);
    if (style == kLineDotted) {
        if (n == 0) n = 1;
        if (n == 1) n = int64_t(L / w);
        if (n == 0) n = 1;
    } else if (style == kLineDashed) {
        n |= 1;
    } else {
        n |= 3;
        if (n & 4) n -= 1;
    }
    const double s = L / double(n);
    if (s * window->Zoom < 1.0 && L > 0) return false;
    const double ux = L > 0 ? (line->x2 - line->x1) / L : 0, uy = L > 0 ? (line->y2 - line->y1) / L : 0;
    auto at = [&](int64_t k, double& x, double& y) {
        x = line->x1 + double(k) * s * ux;
        y = line->y1 + double(k) * s * uy;
    };
    int64_t first = 0, last = n;
    if (!VisibleSteps(window, line, L, s, n, &first, &last)) return true;
    const uint32_t colour = uint32_t(line->colour);
    double xa, ya, xb, yb;
    switch (style) {
    case kLineDotted:   // n + 1 dots
        for (int64_t k = first; k <= last; k++) {
            at(k, xa, ya);
            DrawSegmentBetween(window, colour, w, xa, ya, xa, ya, flags);
        }
        break;
    case kLineDashed:   // dash, gap, ..., dash
        for (int64_t k = first & ~int64_t(1); k < n && k <= last; k += 2) {
            at(k, xa, ya);
            at(k + 1, xb, yb);
            DrawSegmentBetween(window, colour, w, xa, ya, xb, yb, flags);
        }
        break;
    default: {          // long dash 3, gap 2, short dash 1, gap 2
        int64_t k = first / 8 * 8;
        while (k < n && k <= last) {
            int64_t steps = k % 8 == 0 ? 3 : 1;
            at(k, xa, ya);
            at(std::min(k + steps, n), xb, yb);
            DrawSegmentBetween(window, colour, w, xa, ya, xb, yb, flags);
            k += k % 8 == 0 ? 5 : 3;
        }
        break;
    }
    }
    return true;
}

}  // namespace

int DrawLineItem(EditingWindow* window, const LineData* line, uint8_t flags) {
    ArcData arc;
    const int style = line->flags & 0x0F;
    if (line->bulge != 0 && BulgeToArc(line, &arc)) {
        DrawArcItem(window, &arc, flags);
    } else if (style == kLineContinuous || !DrawStyledLine(window, line, style, flags)) {
        DrawTrackSegment(window, line, flags);
    }
    if (flags & kDrawEndMarks) {
        DrawPointMark(window, line->x1, line->y1);
        DrawPointMark(window, line->x2, line->y2);
    }
    return 1;
}

// ---- Arcs and spirals

int DrawArcItem(EditingWindow* window, const ArcData* arc, uint8_t flags) {
    (void)window; (void)arc; (void)flags;
    return 0;
}

int DrawSpiralItem(EditingWindow* window, const SpiralData* spiral, uint8_t flags) {
    (void)window; (void)spiral; (void)flags;
    return 0;
}

int BuildSpiralOutline(EditingWindow* window, const SpiralData* spiral, Cell* ring) {
    (void)window; (void)spiral; (void)ring;
    return 0;
}
