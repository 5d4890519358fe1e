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
#include <vector>

#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "render/circles.h"
#include "render/drawtexts.h"
#include "render/raster.h"
#include "render/viewhooks.h"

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
    double t0, t1;
    if (!SegmentSpanInBox(x1, y1, x2, y2, box, &t0, &t1)) return false;
    const double dx = x2 - x1, dy = y2 - y1;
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
    return DrawTextItem(window, record, text);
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
    const int mode = flags & kDrawWidthMask;
    // The direction (an arc tangent) serves only the outline modes and the
    // text along the segment.
    const bool wantsText = (flags & kDrawNameMode) ? line->signal && v >= 8 : line->text != nullptr;
    const bool wantsAngle = mode == kWidthOutline || mode == kWidthConcentric || wantsText;
    const double d = wantsAngle ? DirectionTurns(line->x1, line->y1, line->x2, line->y2) : 0.0;
    const uint32_t angle = Angle16(d);

    bool visible = true;
    if (std::max({std::fabs(X1), std::fabs(Y1), std::fabs(X2), std::fabs(Y2)}) > kFarPixels)
        visible = CutSegmentToBox(X1, Y1, X2, Y2, GrownClient(W / 2 + 4));
    const int32_t x1 = RoundPixel(X1), y1 = RoundPixel(Y1), x2 = RoundPixel(X2), y2 = RoundPixel(Y2);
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
        // Shorter than 2 x 1.414 widths: a dot on each end; up to twice
        // that: a dot every width.
        if (n == 0) n = 1;
        else if (n == 1) n = int64_t(L / w);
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

// ---- Arcs

namespace {

// The angular step of a polyline for a pixel radius.
double PolylineStep(double R) {
    if (R < 4) return 1.0 / 8;
    if (R < 16) return 1.0 / 16;
    if (R < 48) return 1.0 / 32;
    if (R < 132) return 1.0 / 64;
    if (R < 396) return 1.0 / 128;
    return 1.0 / 256;
}

struct Polyline {
    double centerX, centerY;
    double start, sweep, step;   // turns
    double rotation;
};

// The curve point at angle theta for the radius and ratio.
void CurvePoint(const Polyline& p, double radius, double ratio, double theta, double& x, double& y) {
    EllipsePoint(x, y, radius, theta, ratio, p.rotation);
    x += p.centerX;
    y += p.centerY;
}

// One polyline along the curve, each piece a track of the width in the
// given flags.
void DrawPolyline(EditingWindow* window, uint32_t colour, const Polyline& p, double radius, double ratio,
                  double width, uint8_t flags) {
    double xa, ya, xb, yb;
    CurvePoint(p, radius, ratio, p.start, xa, ya);
    double done = 0;
    for (int piece = 0; piece < 1024; piece++) {
        bool last = !(p.step + 0.0000001 < p.sweep - done);
        done = last ? p.sweep : done + p.step;
        CurvePoint(p, radius, ratio, p.start + done, xb, yb);
        DrawSegmentBetween(window, colour, width, xa, ya, xb, yb, flags);
        if (last) break;
        xa = xb;
        ya = yb;
    }
}

// A thin half circle cap of radius m at a point, by DrawArcItem itself.
void DrawHalfCircleCap(EditingWindow* window, uint32_t colour, double x, double y, double m, double start) {
    ArcData cap{};
    cap.kind = kItemArc;
    cap.colour = int32_t(colour);
    cap.centerX = x;
    cap.centerY = y;
    cap.radius = m;
    cap.start = NormalizeTurns(start);
    cap.sweep = 0.5;
    DrawArcItem(window, &cap, kWidthCentreLine);
}

// Distance range (pixels) of the client rectangle from a screen point: a
// lower bound of the nearest and the farthest.
void ClientDistanceRange(double X, double Y, double* nearest, double* farthest) {
    const OutputRect& c = OutputClientRect;
    double dx = std::max({c.left - X, 0.0, X - c.right}), dy = std::max({c.top - Y, 0.0, Y - c.bottom});
    *nearest = std::hypot(dx, dy);
    *farthest = std::hypot(std::max(std::fabs(X - c.left), std::fabs(X - c.right)) + 1,
                           std::max(std::fabs(Y - c.top), std::fabs(Y - c.bottom)) + 1);
}

// The passes k (m = m0 - 2k / zoom) of a concentric fill whose curves can
// reach the client rectangle, as a sorted list of inclusive ranges.
struct PassRange {
    int64_t first, last;
};

void AddPassRange(std::vector<PassRange>& out, double m0, double zoom, int64_t passes, double lo, double hi) {
    if (!(hi >= lo)) return;
    double kFirst = std::ceil((m0 - hi) * zoom / 2), kLast = std::floor((m0 - lo) * zoom / 2);
    kFirst = std::max(kFirst, 0.0);
    kLast = std::min(kLast, double(passes));
    if (kFirst > kLast) return;
    out.push_back({int64_t(kFirst), int64_t(kLast)});
}

// Ellipses and huge arcs as polylines.
void DrawArcPolyline(EditingWindow* window, const ArcData* arc, double start, double sweep, double rotation,
                     bool partial, double R, uint8_t flags) {
    const double zoom = window->Zoom;
    const uint32_t colour = uint32_t(arc->colour);
    const double a = std::max(arc->radius, 0.0), e = arc->eccentricity;
    Polyline p{arc->centerX, arc->centerY, start, sweep, 0, rotation};
    double step = PolylineStep(R);
    double n = std::ceil(sweep / step);
    p.step = sweep / std::max(n, 1.0);
    const int mode = flags & kDrawWidthMask;
    const double width = std::max(arc->width, 0.0);

    double sx, sy, ex, ey;   // the curve's ends
    CurvePoint(p, a, e, start, sx, sy);
    CurvePoint(p, a, e, start + sweep, ex, ey);

    if (mode == kWidthCentreLine || mode == kWidthSolid) {
        DrawPolyline(window, colour, p, a, e, width, uint8_t(mode));
    } else {
        const double m0 = width / 2;
        // Mode 1 draws the first pass only; mode 2 every pass down to m = 0,
        // 2 pixels apart, of which only those whose curves or caps can reach
        // the client rectangle are walked.
        // A NaN pen (m0) gives no pass: the test keeps NaN out of the cast.
        const double halfPixels = m0 * zoom / 2;
        const int64_t passes = mode == kWidthOutline ? 0 : halfPixels >= 0 ? int64_t(std::min(halfPixels, 4e18)) : -1;
        std::vector<PassRange> ranges;
        if (passes < 4096) {
            ranges.push_back({0, passes});
        } else {
            double dn, df;
            ClientDistanceRange(WorldToScreenX(window, p.centerX), WorldToScreenY(window, p.centerY), &dn, &df);
            const double D = (df + 2) / zoom, Dn = (dn - 2) / zoom;
            AddPassRange(ranges, m0, zoom, passes, Dn - a, D);             // outer curves
            AddPassRange(ranges, m0, zoom, passes, a - D, a + D);          // inner curves
            AddPassRange(ranges, m0, zoom, passes, a * e - D, a * e + D);
            for (int end = 0; end < 2 && partial; end++) {                 // caps
                double cn, cf;
                ClientDistanceRange(WorldToScreenX(window, end ? ex : sx), WorldToScreenY(window, end ? ey : sy), &cn,
                                    &cf);
                AddPassRange(ranges, m0, zoom, passes, (cn - 2) / zoom, (cf + 2) / zoom);
            }
            std::sort(ranges.begin(), ranges.end(), [](const PassRange& x, const PassRange& y) {
                return x.first < y.first;
            });
        }
        int64_t next = 0, walked = 0;
        for (const PassRange& range : ranges) {
            for (int64_t k = std::max(range.first, next); k <= range.last && walked < 65536; k++, walked++) {
                const double m = m0 - 2.0 * double(k) / zoom;
                if (m < 0) break;
                const double inner = a - m, outer = a + m;
                DrawPolyline(window, colour, p, inner, e == 0 || inner == 0 ? 0.0 : (a * e - m) / inner, 0,
                             kWidthCentreLine);
                if (m > 0) {
                    DrawPolyline(window, colour, p, outer, e == 0 ? 0.0 : (a * e + m) / outer, 0,
                                 kWidthCentreLine);
                    if (partial && !(flags & kDrawNoStartCap)) DrawHalfCircleCap(window, colour, sx, sy, m, start + 0.5);
                    if (partial && !(flags & kDrawNoEndCap)) DrawHalfCircleCap(window, colour, ex, ey, m, start + sweep);
                }
            }
            next = std::max(next, range.last + 1);
        }
    }
    if ((flags & kDrawEndMarks) && partial) {
        DrawPointMark(window, sx, sy);
        DrawPointMark(window, ex, ey);
    }
    if (flags & kDrawCentreMark) DrawPointMark(window, arc->centerX, arc->centerY);
}

}  // namespace

int DrawArcItem(EditingWindow* window, const ArcData* arc, uint8_t flags) {
    const double zoom = window->Zoom;
    double start = arc->start, rotation = arc->rotation;
    if (arc->eccentricity == 0) {   // a circle: its rotation only moves the start
        start = NormalizeTurns(start + rotation);
        rotation = 0;
    }
    // The decoder gives a whole turn for an arc without a sweep: neither has
    // caps or end marks.
    double sweep = arc->sweep;
    const bool partial = sweep > 0 && sweep < 1;
    if (!(sweep > 0 && sweep <= 1)) sweep = 1;

    const double CX = WorldToScreenX(window, arc->centerX), CY = WorldToScreenY(window, arc->centerY);
    const double R = ScaledLength(arc->radius, zoom), W = ScaledLength(arc->width, zoom);
    const double reach = R + W / 2;
    const PixelBox box = {CX - reach, CY - reach, CX + reach + 1, CY + reach + 1};
    if (PixelBoxOutside(box)) return 0;

    if (!(arc->eccentricity == 0 && reach < 4096)) {
        DrawArcPolyline(window, arc, start, sweep, rotation, partial, R, flags);
        return 1;
    }

    const uint32_t colour = uint32_t(arc->colour);
    const int32_t cy = RoundPixel(CY), cx = RoundPixel(CX);
    const int32_t r = RoundPixel(R), w = PixelLength(W), h = w / 2;
    const uint32_t S = Angle16(start), K = Angle16(sweep);
    int32_t sx = 0, sy = 0, ex = 0, ey = 0;
    if (K) {
        RotateFixed(&sx, &sy, r, S);
        RotateFixed(&ex, &ey, r, (S + K) & 0xFFFF);
    }
    const int32_t startX = cx + sx, startY = cy - sy, endX = cx + ex, endY = cy - ey;
    const int mode = flags & kDrawWidthMask;
    const int32_t m = PixelLength(0.01 * zoom), o = PixelLength(0.025 * zoom);
    const PixelRect limit = PixelBoxLimit(box);

    auto outline = [&](int32_t hh) {
        RasterArc(colour, r + hh, cy, cx, S, K);
        if (hh) RasterArc(colour, r - hh, cy, cx, S, K);
        if (!K) return;
        if (!(flags & kDrawNoStartCap)) RasterArc(colour, hh, startY, startX, (S + 0x8000) & 0xFFFF, 0x8000);
        if (!(flags & kDrawNoEndCap)) RasterArc(colour, hh, endY, endX, (S + K) & 0xFFFF, 0x8000);
    };
    while (NextVisibleRect(mode == kWidthSolid ? &limit : nullptr)) {
        switch (mode) {
        case kWidthCentreLine:
            RasterArc(colour, r, cy, cx, S, K);
            break;
        case kWidthOutline:
            outline(h);
            break;
        case kWidthConcentric:
            for (int32_t hh = h; hh > 0; hh -= 2) outline(hh);
            RasterArc(colour, r, cy, cx, S, K);
            break;
        default:
            if (r != 0)
                RasterThickArc(colour, uint32_t(w & 0xFFFF) | (uint32_t(flags & 0xC0) << 24), r, cy, cx, S, K);
            else
                RasterDisc(colour, w, cy, cx);
            break;
        }
        if ((flags & kDrawEndMarks) && K) {
            DrawMarkStrokes(window->AttentionColor, m, o, startY, startX);
            DrawMarkStrokes(window->AttentionColor, m, o, endY, endX);
        }
        if (flags & kDrawCentreMark) DrawMarkStrokes(window->AttentionColor, m, o, cy, cx);
    }
    return 1;
}

// ---- Spirals

namespace {

// Pieces of a spiral at most: 2048 turns of 32 pieces. A spiral of more
// turns is drawn with 2048 turns between the same radii, ending at its end
// angle: its turns lie closer than any screen shows apart.
constexpr int64_t kMaxSpiralPieces = 65536;

struct SpiralSteps {
    double angle1, turns;   // start angle and turns swept
    int64_t n;              // pieces
    double dTheta, dR;      // per piece
};

// The steps of a spiral; false when it has nothing to draw.
bool SpiralStepsOf(const SpiralData* spiral, SpiralSteps* s) {
    double a1 = spiral->angle1, a2 = spiral->angle2;
    if (!(a2 > a1)) a2 += 1;
    double T = a2 - a1;
    if (!std::isfinite(T) || !(T > 0)) return false;
    double pieces = std::ceil(32 * T);
    if (pieces > double(kMaxSpiralPieces)) {
        T = (kMaxSpiralPieces / 32 - 1) + (T - std::floor(T));
        pieces = std::ceil(32 * T);
    }
    s->angle1 = a1;
    s->turns = T;
    s->n = std::max<int64_t>(1, int64_t(pieces));
    s->dTheta = T / double(s->n);
    s->dR = (spiral->radius2 - spiral->radius1) * s->dTheta / T;
    return true;
}

// Point i of the centre line: (x1, y1), the intermediate points, (x2, y2).
void SpiralPoint(const SpiralData* spiral, const SpiralSteps& s, int64_t i, double& x, double& y) {
    if (i == 0) {
        x = spiral->x1;
        y = spiral->y1;
    } else if (i >= s.n) {
        x = spiral->x2;
        y = spiral->y2;
    } else {
        PolarTurns(x, y, spiral->radius1 + double(i) * s.dR, s.angle1 + double(i) * s.dTheta);
        x += spiral->centerX;
        y += spiral->centerY;
    }
}

void ReleaseRing(Cell* ring) {
    while (NextMember(ring) != ring) DeleteRecord(NextMember(ring));
}

}  // namespace

int BuildSpiralOutline(EditingWindow* window, const SpiralData* spiral, Cell* ring) {
    SpiralSteps s;
    if (!SpiralStepsOf(spiral, &s)) return 0;
    const double zoom = window->Zoom, half = spiral->width / 2;
    const int64_t n = s.n;
    const size_t count = size_t(n);
    std::vector<double> px(count + 1), py(count + 1), ox(count), oy(count), dir(count);
    for (int64_t i = 0; i <= n; i++) SpiralPoint(spiral, s, i, px[size_t(i)], py[size_t(i)]);
    for (size_t i = 0; i < size_t(n); i++) {
        dir[i] = DirectionTurns(px[i], py[i], px[i + 1], py[i + 1]);
        PolarTurns(ox[i], oy[i], half, NormalizeTurns(dir[i] - 0.25));
    }
    // The side points: a segment's ends shifted by its offset, the joints
    // at the mean of two consecutive segments' shifted ends.
    auto side = [&](size_t i, double sign, double& x, double& y) {
        double dx = i == 0 ? ox[0] : i == size_t(n) ? ox[i - 1] : (ox[i - 1] + ox[i]) / 2;
        double dy = i == 0 ? oy[0] : i == size_t(n) ? oy[i - 1] : (oy[i - 1] + oy[i]) / 2;
        x = px[i] + sign * dx;
        y = py[i] + sign * dy;
    };
    auto addLine = [&](double xa, double ya, double xb, double yb, double bulge) {
        Cell* line = NewLineItem(ring, 0, 0, ValueSubType(6, 0), 0.0, xa, ya, xb, yb, nullptr);
        if (!line) return false;
        double mx = (xa + xb) / 2 - spiral->centerX, my = (ya + yb) / 2 - spiral->centerY;
        if (std::hypot(mx, my) * zoom >= 64 &&
            !ChainAppendValue(line, kLineBulge, ValueSubType(6, 0), WordOf(bulge), WordOfInt(0)))
            return false;
        return true;
    };
    auto addCap = [&](double x, double y, double start) {
        return NewArcItem(ring, 0, 0, ValueSubType(6, 0), 0.0, x, y, ValueSubType(6, 0), half,
                          NormalizeTurns(start), 0.5, 0.0, 0.0, nullptr) != nullptr;
    };
    if (!addCap(px[0], py[0], dir[0] + 0.25)) return 0;
    double xa, ya, xb, yb;
    for (size_t i = 0; i < size_t(n); i++) {
        side(i, 1, xa, ya);
        side(i + 1, 1, xb, yb);
        if (!addLine(xa, ya, xb, yb, s.dTheta)) return 0;
    }
    if (!addCap(px[size_t(n)], py[size_t(n)], dir[size_t(n) - 1] - 0.25)) return 0;
    for (size_t i = size_t(n); i > 0; i--) {
        side(i, -1, xa, ya);
        side(i - 1, -1, xb, yb);
        if (!addLine(xa, ya, xb, yb, -s.dTheta)) return 0;
    }
    return 1;
}

int DrawSpiralItem(EditingWindow* window, const SpiralData* spiral, uint8_t flags) {
    const double zoom = window->Zoom;
    const double Rmax = ScaledLength(std::max(spiral->radius1, spiral->radius2), zoom);
    const double W = ScaledLength(spiral->width, zoom);
    const double CX = WorldToScreenX(window, spiral->centerX), CY = WorldToScreenY(window, spiral->centerY);
    const double reach = Rmax + W / 2;
    const PixelBox box = {CX - reach, CY - reach, CX + reach + 1, CY + reach + 1};
    SpiralSteps s;
    if (!(Rmax > 0) || PixelBoxOutside(box) || !SpiralStepsOf(spiral, &s)) return 0;
    const uint32_t colour = uint32_t(spiral->colour);
    const int mode = flags & kDrawWidthMask;

    if (mode == kWidthOutline) {
        Cell ring{};
        MakeRingOfOne(&ring);
        BuildSpiralOutline(window, spiral, &ring);   // what the pool gave is drawn
        for (Cell* item = NextMember(&ring); item != &ring; item = NextMember(item)) {
            if (ItemKind(item) == kItemArc) {
                ArcData arc;
                DecodeArc(&arc, item);
                arc.colour = int32_t(colour);
                DrawArcItem(window, &arc, kWidthOutline);
            } else {
                LineData line;
                DecodeLine(&line, item);
                line.colour = int32_t(colour);
                DrawLineItem(window, &line, kWidthOutline);
            }
        }
        ReleaseRing(&ring);
    } else {
        LineData piece{};
        piece.kind = kItemLine;
        piece.colour = int32_t(colour);
        piece.width = spiral->width;
        SpiralPoint(spiral, s, 0, piece.x2, piece.y2);
        for (int64_t i = 1; i <= s.n; i++) {
            piece.x1 = piece.x2;
            piece.y1 = piece.y2;
            SpiralPoint(spiral, s, i, piece.x2, piece.y2);
            const double radius = spiral->radius1 + double(i) * s.dR;
            piece.bulge = std::fabs(radius) * zoom >= 64 ? s.dTheta : 0.0;
            uint8_t pieceFlags = uint8_t(mode);
            if (mode == kWidthConcentric) {
                pieceFlags |= i == 1 ? kDrawNoEndCap : kDrawNoStartCap | kDrawNoEndCap;
                if (i == s.n) pieceFlags &= uint8_t(~kDrawNoEndCap);
            }
            DrawLineItem(window, &piece, pieceFlags);
        }
    }
    if (flags & kDrawEndMarks) {
        DrawPointMark(window, spiral->x1, spiral->y1);
        DrawPointMark(window, spiral->x2, spiral->y2);
    }
    if (flags & kDrawCentreMark) DrawPointMark(window, spiral->centerX, spiral->centerY);
    return 1;
}
