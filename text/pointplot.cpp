// The point plot's reading, grouping, measuring and drawing. Pixel
// positions are computed in doubles and cut into the range a canvas can
// use before they become integers, so extents typed by hand (tiny, huge or
// reversed) draw nothing harmful; a zero or non-finite span draws the
// background alone.
#include "text/pointplot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "pixel/splines.h"
#include "render/raster.h"
#include "render/truetype.h"
#include "text/textcolour.h"
#include "text/textedit.h"
#include "text/textpaint.h"

// OpenPointPlot reads the look under this key and ClosePointPlot writes it back, so changes made
// in the dialog are there the next time it opens.
const char kPlotSettingKey[] = "Text Graph Plot";

namespace {

// In the order ReadPlotLook reads: type 1, size 2, flags 1, then background, grid, foreground and
// regression colours. It stands in when no setting is stored.
constexpr const char* kDefaultLook = "1:2 1:FFFFFF,7F7F7F,FF0000,0000FF";
constexpr int kPlotInset = 12;               // pixels between the control's edge and the plot
constexpr int kLabelDecimals = 9;
constexpr int kEquationDecimals = 4;
constexpr const char* kLabelFace = "Arial";
constexpr int kLabelHeight = 8;              // the dialog font's cell height
constexpr const char* kEquationFace = "Script";
constexpr double kPixelLimit = 1e6;          // pixel coordinates are cut to +-this
constexpr int kGridLineLimit = 4096;         // lines of one direction drawn at most
// Used when the foreground equals the background, which is the sign for separate colours. Series
// beyond the sixth start over.
constexpr uint32_t kSeriesColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00};

// ---- Reading a text block

// Appends the numbers of the text; answers how many.
int ScanNumbers(const std::string& text, PlotValues& values) {
    // Each value carries its position among the numbers of its own text as the second field. "3
    // 4.5 x 7" gives three values numbered 0, 1 and 2, and the answer 3; other characters
    // separate.
    const char* p = text.c_str();
    const char* end = p + text.size();
    int found = 0;
    while (p < end) {
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-')) {
            p++;
            continue;
        }
        const char* before = p;
        double v = ReadReal(p);
        // A lone '.' or '-' may start a number without being one. If the reader did not move, one
        // character is skipped by hand, as the loop would otherwise stand still.
        if (p == before) p++;
        values.push_back(PlotValue{v, found++});
    }
    return found;
}

// ---- Pixel samples

template <typename T>
T SampleOf(const uint8_t* at) {
    // Copying the bytes avoids reading a wider type through a byte pointer, which need not be
    // aligned for it.
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void AppendSample(const PixelBuffer* image, int row, int column, bool inside, PlotValues& values) {
    // Channels and bits are folded into one number, with negative bits for signed or floating
    // samples: 1 channel of -16 bits is 1000 - 16 = 984, and 4 channels of -32 bits are 3968.
    int type = image->channels * 1000 + image->bits;
    bool colour = type == 1008 || type == 4008 || type == 3968;   // (1, 8), (4, 8), (4, -32)
    // A sample off the image still yields as many values as one on it, as zeros. With fewer, all
    // later values would slip into the wrong series, because the grouping goes by count alone.
    if (!inside) {
        for (int c = 0; c < (colour ? 3 : 1); c++) values.push_back(PlotValue{0, colour ? c : 0});
        return;
    }
    const uint8_t* at = image->rowTable[row];
    switch (type) {
    case 1008: {   // palette index
        uint32_t rgb = image->palette[at[column]];
        // The shifts 16, 8 and 0 deliver red, green and blue in that order. The four-channel cases
        // index backwards from 2 for the same result, as their memory starts with blue.
        for (int c = 0; c < 3; c++) values.push_back(PlotValue{double((rgb >> (16 - 8 * c)) & 0xFF), c});
        return;
    }
    case 1016: values.push_back(PlotValue{double(SampleOf<uint16_t>(at + 2 * column)), 0}); return;
    case 1032: values.push_back(PlotValue{double(SampleOf<int32_t>(at + 4 * column)), 0}); return;
    case 984: values.push_back(PlotValue{double(SampleOf<int16_t>(at + 2 * column)), 0}); return;     // (1, -16)
    case 968: values.push_back(PlotValue{double(SampleOf<float>(at + 4 * column)), 0}); return;       // (1, -32)
    case 4008:     // blue, green, red bytes
        for (int c = 0; c < 3; c++) values.push_back(PlotValue{double(at[4 * column + 2 - c]), c});
        return;
    case 3968:     // (4, -32): blue, green, red floats
        for (int c = 0; c < 3; c++) values.push_back(PlotValue{double(SampleOf<float>(at + 16 * column + 4 * (2 - c))), c});
        return;
    default: values.push_back(PlotValue{0, 0}); return;
    }
}

// ---- Drawing

int ToPixel(double v) {
    // A NaN is the one value unequal to itself, and clamp would let it through. It has to be
    // caught before the cast, since converting NaN or an out-of-range double to int is undefined.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}

struct Point {
    int x, y;
};

// The canvas as the raster primitives see it: rows counted upwards.
Canvas RasterOf(const PlotCanvas& c) {
    Canvas r{};
    r.background = 0;
    r.transparent = -1;
    // Points at the bottom row and steps backwards: the canvas's stride counts pixels downwards,
    // the raster's counts bytes and is negative. Raster row 0 is thus the bottom line and row
    // height - 1 the first line in memory.
    r.pixels = c.pixels + size_t(c.height - 1) * size_t(c.stride);
    r.lastRow = c.height - 1;
    r.lastColumn = c.width - 1;
    r.stride = -c.stride * int32_t(sizeof(uint32_t));
    return r;
}

// Points have rows counted downwards, so each y is flipped against the last row here. The drawing
// code above can then stay in canvas coordinates.
void Line(Canvas& r, uint32_t colour, Point a, Point b) {
    CanvasThickLine(&r, colour, 1, r.lastRow - a.y, a.x, r.lastRow - b.y, b.x);
}

void Dot(Canvas& r, uint32_t colour, int x, int y) { CanvasSetPixel(&r, colour, r.lastRow - y, x); }

enum TextAlign { kBottomCentre, kBottomLeft, kBaselineCentre };

// Draws a text with its cell's bottom (or its baseline) at y, centred on x
// or starting there, turned counter-clockwise by `turns` about that point;
// opaque fills the text's cell with the background first.
void DrawPlotText(const PlotCanvas& canvas, const std::string& text, int x, int y, uint32_t colour, bool opaque,
                  uint32_t background, TextAlign align, const char* face, int cellHeight, double turns) {
    if (text.empty()) return;
    int lineHeight = cellHeight + cellHeight / 3 + 1;
    double baseline = 0.8 * lineHeight;
    // The width first, unturned.
    int width = int(text.size()) * lineHeight + 4;
    std::vector<uint32_t> scratch(size_t(width) * size_t(lineHeight));
    TrueTypeText job{};
    job.face = face;
    job.cellHeight = cellHeight;
    job.pixels = scratch.data();
    job.width = width;
    job.height = lineHeight;
    job.startY = baseline;
    job.text = text.c_str();
    RenderTrueTypeText(&job);
    // The first rendering only serves to learn this width; its pixels are thrown away. Centring
    // and the size of the second bitmap both depend on it.
    int textWidth = int(std::ceil(job.widest));
    // Then the text placed so that its anchor lies at the middle of a square
    // bitmap large enough for any turn.
    int side = 2 * (textWidth + lineHeight) + 2;
    // White paper is needed here because the coverage is later read as 255 minus the low byte. The
    // face, height and text set for the first pass stay in the job.
    scratch.assign(size_t(side) * size_t(side), 0xFFFFFF);
    job.pixels = scratch.data();
    job.width = job.height = side;
    job.originX = job.originY = side / 2;
    job.rotation = turns;
    // Start positions are relative to the anchor in the middle. For a line of 11 the baseline is
    // 8.8, so a bottom-aligned text starts at -2.2 and its cell ends exactly at y.
    job.startX = align == kBottomLeft ? 0 : -textWidth / 2.0;
    job.startY = align == kBaselineCentre ? 0 : baseline - lineHeight;
    RenderTrueTypeText(&job);
    int left = x - side / 2, top = y - side / 2;
    // The fill covers the unturned cell, the lineHeight rows above y, clipped to the canvas. It
    // must precede the ink, which is blended over it.
    if (opaque) {
        int x0 = align == kBottomLeft ? x : x - textWidth / 2;
        for (int py = std::max(0, y - lineHeight); py < std::min(canvas.height, y); py++)
            for (int px = std::max(0, x0); px < std::min(canvas.width, x0 + textWidth); px++)
                canvas.pixels[size_t(py) * size_t(canvas.stride) + size_t(px)] = background;
    }
    for (int sy = 0; sy < side; sy++) {
        int py = top + sy;
        if (py < 0 || py >= canvas.height) continue;
        for (int sx = 0; sx < side; sx++) {
            int px = left + sx;
            // Untouched paper gives 0 and leaves the canvas pixel alone; full ink gives 255.
            // Clipping per pixel lets a text hang over any edge of the canvas.
            unsigned alpha = 255 - (scratch[size_t(sy) * size_t(side) + size_t(sx)] & 0xFF);
            if (alpha == 0 || px < 0 || px >= canvas.width) continue;
            uint32_t& pixel = canvas.pixels[size_t(py) * size_t(canvas.stride) + size_t(px)];
            pixel = BlendInk(pixel, colour, alpha);
        }
    }
}

void DrawPlotMarker(Canvas& r, uint32_t colour, int x, int y, int size) {
    switch (size) {
    case 0: Dot(r, colour, x, y); return;
    case 1:   // a diamond
        Line(r, colour, {x - 1, y}, {x, y - 1});
        Line(r, colour, {x, y - 1}, {x + 1, y});
        Line(r, colour, {x + 1, y}, {x, y + 1});
        Line(r, colour, {x, y + 1}, {x - 1, y});
        return;
    default:  // a 3 x 3 square
        Line(r, colour, {x - 1, y - 1}, {x + 1, y - 1});
        Line(r, colour, {x + 1, y - 1}, {x + 1, y + 1});
        Line(r, colour, {x + 1, y + 1}, {x - 1, y + 1});
        Line(r, colour, {x - 1, y + 1}, {x - 1, y - 1});
        return;
    }
}

// The segment from p[1] to p[2]; p[0] and p[3] shape the curves. A curve
// is followed only over the canvas's columns (and one either side, whose
// steps reach into it): the points may lie a million pixels off it.
void DrawPlotSegment(Canvas& r, uint32_t colour, const Point p[4], int type) {
    if (type == 0) return;
    // The curves below advance one column at a time from left to right, so a segment narrower than
    // two columns, or one running backwards, is drawn straight.
    if (type == 1 || p[2].x - p[1].x < 2) {
        Line(r, colour, p[1], p[2]);   // clipped by the line drawing itself
        return;
    }
    int span = p[2].x - p[1].x;
    auto at = [&](int i) {
        double t = double(i - p[1].x) / span;
        // t runs from 0 at p[1] to 1 at p[2]; the outer two points only bend the curve. The
        // division is sound because the span is at least 2 here.
        double v = type == 2 ? CubicSpline4(t, p[0].y, p[1].y, p[2].y, p[3].y)
                             : QuinticSpline4(t, p[0].y, p[1].y, p[2].y, p[3].y);
        return Point{i, ToPixel(std::trunc(v + 0.5))};
    };
    // With p[1] a million pixels to the left, p[2] a million to the right and a canvas 300 wide,
    // the loop runs from -1 to 300 instead of over two million columns.
    int first = std::max(p[1].x, -1), last = std::min(p[2].x, r.lastColumn + 1);
    if (first >= last) return;
    Point previous = at(first);
    for (int i = first + 1; i <= last; i++) {
        Point next = at(i);
        Line(r, colour, previous, next);
        previous = next;
    }
}

// Subdivides the major step more finely the fewer major steps fit. With a major step of 10, a span
// of 80 keeps 10, 50 gets 5, 20 gets 2 and 12 gets 1.
double MinorStep(double span, double major) {
    double ratio = span / major;
    if (ratio >= 6) return major;
    if (ratio >= 3) return major * 0.5;
    if (ratio >= 1.5) return major * 0.2;
    return major * 0.1;
}

}  // namespace

std::string PlotNumberText(double value, int decimals) {
    char buffer[300];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendRealTrimmed(out, value, decimals);
    return buffer;
}

PlotValues ReadPlotColumns(EditingWindow* w, int* count) {
    PlotValues values;
    *count = 0;
    Cell* head = w ? w->ActiveDataFile : nullptr;
    if (!head) return values;
    int32_t flags = w->Text.BlockFlags;
    int l1 = w->Text.BlockStartLine, c1 = w->Text.BlockStartColumn, l2 = w->Text.BlockEndLine, c2 = w->Text.BlockEndColumn;
    int kind;
    if (flags & kBlockColumn) {
        kind = kBlockColumn;
        // The corners of a column block can be marked in any order, so lines and columns are
        // sorted separately. In a stream block a column belongs to its line, and both ends are
        // swapped together.
        if (l1 > l2) std::swap(l1, l2);
        if (c1 > c2) std::swap(c1, c2);
    } else if (flags & kBlockStream) {
        kind = kBlockStream;
        if (l1 > l2 || (l1 == l2 && c1 > c2)) std::swap(l1, l2), std::swap(c1, c2);
    } else if (flags & kBlockLines) {
        kind = kBlockLines;
        if (l1 > l2) std::swap(l1, l2);
    } else {
        return values;
    }
    // The block may reach past the text's end, so its last line is limited first. A start that
    // then lies behind it yields no values.
    l2 = std::min(l2, w->Text.TextLineCount);
    if (l1 < 0 || l1 > l2) return values;
    Cell* line = head;
    for (int i = 0; i <= l1; i++)
        if (!NextItem(line)) return values;
    for (int index = l1;; index++) {
        // Tabs are expanded before cutting, so that the block's columns count positions in the
        // expanded text rather than stored characters.
        std::string text = ExpandTabs(TextLineString(line).c_str());
        std::string cut;
        if (kind == kBlockColumn) {
            // c2 is inclusive: columns 4 to 9 are six characters. A line ending before c1
            // contributes nothing, and substr shortens the piece on a line ending inside the
            // block.
            if (int(text.size()) > c1) cut = text.substr(size_t(c1), size_t(c2 - c1 + 1));
        } else if (kind == kBlockStream) {
            // Only the first line starts at c1 and only the last stops after c2; the lines between
            // are taken whole. When both are the same line, both limits apply.
            int from = index == l1 ? c1 : 0;
            int to = index == l2 ? c2 + 1 : int(text.size());
            if (int(text.size()) > from && to > from) cut = text.substr(size_t(from), size_t(to - from));
        } else {
            cut = text;
        }
        *count = std::max(*count, ScanNumbers(cut, values));
        if (index >= l2 || !NextItem(line)) break;
    }
    return values;
}

PlotValues ReadPixelPlotValues(EditingWindow* w, int* count) {
    PlotValues values;
    *count = 0;
    if (!w || !w->ActiveDataFile) return values;
    PixelBuffer* image = GetCurrentImage(SelectPixelArray(w, nullptr));
    if (!image || image->rows <= 0 || image->columns <= 0 || !image->rowTable) return values;
    int type = image->channels * 1000 + image->bits;
    *count = type == 1008 || type == 4008 || type == 3968 ? 3 : 1;
    double r = image->resolution > 0 ? image->resolution : 0.01;
    double x0 = image->x, y0 = image->y;
    // The image's position is that of its anchor, so it is moved back to the left edge, and
    // likewise to the bottom below. 101 columns at 0.01 centred on 0 start at -0.5.
    if (image->anchorCode & kAnchorCentreX) x0 -= (image->columns - 1) * r / 2;
    else if (image->anchorCode & kAnchorRight) x0 -= (image->columns - 1) * r;
    if (image->anchorCode & kAnchorCentreY) y0 -= (image->rows - 1) * r / 2;
    else if (image->anchorCode & kAnchorTop) y0 -= (image->rows - 1) * r;
    double yTop = y0 + (image->rows - 1) * r;
    WorldPoint a = w->FirstPoint, b = w->SecondPoint;
    double steps = std::ceil(PointDistance(a.x, a.y, b.x, b.y) / r);
    // One sample per pixel along the line; a line longer than any image
    // could need is a damaged point, not a reason to run for ever.
    if (!(steps >= 1)) steps = 1;
    steps = std::min(steps, 1e6);
    int n = int(steps);
    double dx = (b.x - a.x) / n, dy = (b.y - a.y) / n;
    double x = a.x, y = a.y;
    for (int i = 0; i < n; i++, x += dx, y += dy) {
        double c = (x - x0) / r, q = (yTop - y) / r;
        // Each pixel reaches half a pixel to either side of its centre. The test is made in
        // doubles, so a position far off the image never has to become an integer.
        bool inside = c >= -0.5 && q >= -0.5 && std::trunc(c + 0.5) < image->columns && std::trunc(q + 0.5) < image->rows;
        AppendSample(image, inside ? int(q + 0.5) : 0, inside ? int(c + 0.5) : 0, inside, values);
    }
    return values;
}

// Packs the X mode into the sign: X with three Ys gives 2, three Ys without an X give -3. Readers
// get the Y count back as grouping + 1 or -grouping. ysPerX must be at least 1, or the two modes
// mix.
int PlotGrouping(bool explicitX, int ysPerX) { return explicitX ? ysPerX - 1 : -ysPerX; }

// Two columns are taken as X and Y. One, three, four or five become that many series over the
// group's index, and zero or more than five fall back to a single series.
void ChoosePlotGrouping(int count, bool* explicitX, int* ysPerX) {
    *explicitX = count == 2;
    *ysPerX = count >= 1 && count <= 5 && count != 2 ? count : 1;
}

Extents MeasurePlotValues(const PlotValues& values, int grouping) {
    // The limits start reversed, so an empty list answers a minimum above its maximum.
    // RoundPlotExtents recognises that and hands it on unchanged.
    Extents e{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool explicitX = grouping >= 0;
    size_t k = size_t(explicitX ? grouping + 1 : -grouping);
    if (k < 1) k = 1;
    size_t i = 0;
    for (double group = 0; i < values.size(); group++) {
        double x = group;
        if (explicitX) {
            x = values[i++].value;
            // A last X without any Y must not widen the range, as no point will be drawn for it. A
            // last group with only some of its Ys is still measured.
            if (i >= values.size()) break;
        }
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        for (size_t j = 0; j < k && i < values.size(); j++, i++) {
            e.minY = std::min(e.minY, values[i].value);
            e.maxY = std::max(e.maxY, values[i].value);
        }
    }
    return e;
}

// The power of ten below the span: 50 gives 10 and 0.05 gives 0.01. A span of exactly 100 also
// gives 10, so there are never too few lines; 1, zero and negative spans give 1.
double PlotGridStep(double span) {
    double step = 1;
    if (!std::isfinite(span)) return 1;
    if (span > 1) {
        while (span > step && std::isfinite(step)) step *= 10;
        step *= 0.1;
    } else if (span > 0 && span < 1) {
        while (step > span && step > 0) step *= 0.1;
    }
    return std::isfinite(step) && step > 0 ? step : 1;
}

Extents RoundPlotExtents(const Extents& m, int flags) {
    Extents e = m;
    // Passes on what cannot be rounded: the reversed limits of an empty list, NaN, or a range too
    // wide for a finite span. Drawing checks the spans again.
    if (!(m.minX <= m.maxX && m.minY <= m.maxY) || !std::isfinite(m.maxX - m.minX) || !std::isfinite(m.maxY - m.minY))
        return e;
    double dx = PlotGridStep(m.maxX - m.minX), dy = PlotGridStep(m.maxY - m.minY);
    // Each side is pushed out to a grid step unless its flag keeps the measured value. From 3 to
    // 47 the step is 10, giving 0 to 50, or 3 to 50 with the X minimum hugged.
    if (!(flags & kPlotHugXMin)) e.minX = std::floor(m.minX / dx) * dx;
    if (!(flags & kPlotHugXMax)) e.maxX = std::ceil(m.maxX / dx) * dx;
    if (!(flags & kPlotHugYMin)) e.minY = std::floor(m.minY / dy) * dy;
    if (!(flags & kPlotHugYMax)) e.maxY = std::ceil(m.maxY / dy) * dy;
    return e;
}

int AddPlotDerivatives(PlotValues& values, int grouping, const Extents& e) {
    // Works for a single series alone, groupings 0 and -1, and answers 0 without touching the
    // values otherwise. A second press after a success is thus refused, provided the caller has
    // raised the Y count.
    bool explicitX = grouping == PlotGrouping(true, 1);
    if (!explicitX && grouping != PlotGrouping(false, 1)) return 0;
    // The groups: X (its index without an X column) and Y. A last X without
    // its Y stays as it is.
    size_t stride = explicitX ? 2 : 1, n = values.size() / stride;
    auto x = [&](size_t i) { return explicitX ? values[2 * i].value : double(i); };
    auto y = [&](size_t i) { return values[stride * i + stride - 1].value; };
    std::vector<double> a(n, 0.0), b(n, 0.0);
    if (n >= 2) {
        // The slope of Y over X, scaled by half the X span; equal X values
        // have none and keep the slope before them.
        for (size_t i = 0; i + 1 < n; i++) {
            // The factor turns a slope into Y units that fit the plot: a slope of 2 over an X span
            // of 10 becomes 10. `e` must be the extents used for drawing.
            double dx = x(i + 1) - x(i);
            a[i] = dx != 0 ? (y(i + 1) - y(i)) / dx * (e.maxX - e.minX) * 0.5 : i ? a[i - 1] : 0.0;
        }
        a[n - 1] = a[n - 2];
        // Each smoothing pass reads one array and writes the other, so no value is averaged from
        // neighbours already smoothed. The weights of both passes add up to 1, and the points too
        // near the ends keep their value.
        std::vector<double> s = a;
        for (size_t i = 1; i + 1 < n; i++) s[i] = 0.25 * a[i - 1] + 0.5 * a[i] + 0.25 * a[i + 1];
        a = s;
        for (size_t i = 2; i + 2 < n; i++) a[i] = 0.1 * s[i - 2] + 0.2 * s[i - 1] + 0.4 * s[i] + 0.2 * s[i + 1] + 0.1 * s[i + 2];
        // The change of the smoothed slope, moved to the middle of the Y range so that the curve
        // swings about the plot's centre line. The last point has no successor and repeats the one
        // before.
        for (size_t i = 0; i + 1 < n; i++) b[i] = (a[i + 1] - a[i]) + (e.minY + e.maxY) * 0.5;
        b[n - 1] = b[n - 2];
    }
    PlotValues out;
    out.reserve(values.size() + 2 * n);
    // The new list interleaves the results, so X, Y becomes X, Y, slope, change. It is built apart
    // because the x and y lookups still read the old layout.
    for (size_t i = 0; i < n; i++) {
        if (explicitX) out.push_back(values[2 * i]);
        out.push_back(values[stride * i + stride - 1]);
        out.push_back(PlotValue{a[i], 1});
        out.push_back(PlotValue{b[i], 2});
    }
    if (n * stride < values.size()) out.push_back(values.back());
    values.swap(out);
    return 1;
}

PlotLook ReadPlotLook(const char* text) {
    // Null, empty and text starting with a blank or control character all mean that nothing usable
    // is stored.
    if (!text || (unsigned char)text[0] <= ' ') text = kDefaultLook;
    PlotLook look;
    const char* p = text;
    look.type = ReadInt(p);
    // Values outside the known choices are brought into range here, so drawing needs no checks for
    // them. The order of the reads is the stored format; FormatPlotLook must write the fields in
    // the same order.
    if (look.type != 1 && look.type != 3 && look.type != 5) look.type = 0;
    look.size = std::clamp(int(ReadInt(p)), 0, 2);
    look.flags = ReadInt(p) & 0xFF;
    look.background = ReadHex(p) & 0xFFFFFF;
    look.grid = ReadHex(p) & 0xFFFFFF;
    look.foreground = ReadHex(p) & 0xFFFFFF;
    look.regression = ReadHex(p) & 0xFFFFFF;
    return look;
}

std::string FormatPlotLook(const PlotLook& look) {
    // Large enough for the worst case: three integers of 11 characters, their separators and four
    // six-digit colours make about 63.
    char text[96];
    std::snprintf(text, sizeof text, "%d:%d %d:%06X,%06X,%06X,%06X", look.type, look.size, look.flags,
                  unsigned(look.background & 0xFFFFFF), unsigned(look.grid & 0xFFFFFF),
                  unsigned(look.foreground & 0xFFFFFF), unsigned(look.regression & 0xFFFFFF));
    return text;
}

// Bits 0-1 hold the marker size, bits 4-5 the segment kind, 0x40 the regression, and the upper
// half the signed grouping. Size 2, type 1 and grouping -3 without regression give FFFD0012. The
// shift is unsigned because the grouping may be negative.
int PlotWord(const PlotLook& look, int grouping) {
    int segment = look.type == 1 ? 1 : look.type == 3 ? 2 : look.type == 5 ? 3 : 0;
    int word = (look.size & 3) | segment << 4;
    if (look.flags & kPlotRegression) word |= 0x40;
    return int(uint32_t(word) | uint32_t(grouping) << 16);
}

void DrawPointPlot(const PlotCanvas& canvas, const PlotValues& values, const Extents& e, uint32_t background,
                   uint32_t grid, uint32_t foreground, uint32_t regression, int plotWord) {
    if (!canvas.pixels || canvas.width <= 0 || canvas.height <= 0) return;
    for (int y = 0; y < canvas.height; y++)
        std::fill_n(canvas.pixels + size_t(y) * size_t(canvas.stride), canvas.width, background);
    int L = kPlotInset, T = kPlotInset, R = canvas.width - kPlotInset, B = canvas.height - kPlotInset;
    int W = R - L, H = B - T;
    double spanX = e.maxX - e.minX, spanY = e.maxY - e.minY;
    // The background is already painted, so an unusable span leaves an empty plot instead of
    // dividing by zero. A reversed span is not zero and passes.
    if (W <= 0 || H <= 0 || !(spanX != 0 && std::isfinite(spanX)) || !(spanY != 0 && std::isfinite(spanY))) return;
    double sx = spanX / W, sy = spanY / H;
    // A finite span can still shrink to zero when divided by the width, and the lambdas below
    // divide by the result.
    if (!(std::isfinite(sx) && std::isfinite(sy) && sx != 0 && sy != 0)) return;
    auto column = [&](double x) { return L + ToPixel(std::trunc((x - e.minX) / sx)); };
    // Counts up from the bottom edge, as canvas rows grow downwards: the lowest Y lands on B and
    // the highest near T.
    auto row = [&](double y) { return B - ToPixel(std::trunc((y - e.minY) / sy)); };
    Canvas raster = RasterOf(canvas);

    // The grid and its labels.
    if (grid != background) {
        // Mixes one part grid colour with three parts background in each channel. 7F on FF gives
        // (127 + 3 * 255) / 4 = 223, or DF.
        uint32_t minor = 0;
        for (int shift = 0; shift < 24; shift += 8)
            minor |= ((((grid >> shift) & 0xFF) + 3 * ((background >> shift) & 0xFF)) / 4) << shift;
        for (int vertical = 1; vertical >= 0; vertical--) {
            double lo = vertical ? e.minX : e.minY, hi = vertical ? e.maxX : e.maxY;
            double major = PlotGridStep(hi - lo), step = MinorStep(std::fabs(hi - lo), major);
            double mark = std::floor(lo / major) * major;
            double v = std::floor(lo / step) * step;
            for (int lines = 0; v <= hi && lines < kGridLineLimit; lines++) {
                int p = vertical ? column(v) : row(v);
                int markPixel = vertical ? column(mark) : row(mark);
                // Whether a line is a major one is decided in pixels, because repeated adding
                // makes v drift slightly from the exact multiple. With major 10 and step 5 the
                // mark stays at 0, moves to 10 while 5 is drawn, and meets the line at 10.
                uint32_t colour = std::abs(p - markPixel) <= 1 ? grid : minor;
                if (mark < v) mark += major;
                std::string label = PlotNumberText(v, kLabelDecimals);
                if (vertical) {
                    Line(raster, colour, {p, T}, {p, B});
                    DrawPlotText(canvas, label, p, B - 4, colour, true, background, kBottomCentre, kLabelFace, kLabelHeight, 0);
                } else {
                    Line(raster, colour, {L, p}, {R, p});
                    DrawPlotText(canvas, label, L + 4, p + 8, colour, true, background, kBottomLeft, kLabelFace, kLabelHeight, 0);
                }
                double next = v + step;
                if (!(next > v)) break;   // the step no longer moves the value
                v = next;
            }
        }
    }

    // The series, one after the other.
    int grouping = plotWord >> 16;
    bool explicitX = grouping >= 0;
    size_t k = size_t(explicitX ? grouping + 1 : -grouping);
    int size = plotWord & 3, segment = (plotWord >> 4) & 3;
    // Each series walks the whole list again and picks its j-th Y from each group, so a later
    // series is painted over an earlier one.
    for (size_t j = 0; j < k; j++) {
        uint32_t colour = foreground != background ? foreground : kSeriesColours[j % 6];
        Point window[4] = {};
        int n = 0;
        double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0, leastX = 0, greatestX = 0;
        size_t i = 0;
        for (double group = 0; i < values.size(); group++) {
            double x = group;
            if (explicitX) x = values[i++].value;
            if (i + j >= values.size()) break;   // the series ends where its Y is missing
            double y = values[i + j].value;
            i += k;
            Point p{column(x), row(y)};
            DrawPlotMarker(raster, colour, p.x, p.y, size);
            // A segment needs the point after it, so drawing lags one point behind. The first
            // point is entered twice and acts as its own predecessor: with the third point the
            // window is p0, p0, p1, p2, and p0 to p1 is drawn.
            if (n == 0) window[2] = window[3] = p;
            else {
                window[0] = window[1], window[1] = window[2], window[2] = window[3], window[3] = p;
                if (n >= 2) DrawPlotSegment(raster, colour, window, segment);
            }
            sumX += x, sumY += y, sumXX += x * x, sumXY += x * y;
            leastX = n ? std::min(leastX, x) : x;
            greatestX = n ? std::max(greatestX, x) : x;
            n++;
        }
        if (n < 2) continue;
        // Draws the segment still pending. window[3] keeps the last point, which thus stands in
        // for its missing successor, as the first did for its predecessor.
        window[0] = window[1], window[1] = window[2], window[2] = window[3];
        DrawPlotSegment(raster, colour, window, segment);
        double divisor = n * sumXX - sumX * sumX;
        if (!(plotWord & 0x40) || divisor == 0 || !std::isfinite(divisor)) continue;   // all X equal: no slope
        // Least squares over the data values, not the pixels. The points (0, 1), (1, 3), (2, 5)
        // have the divisor 3 * 5 - 3 * 3 = 6, the slope (3 * 13 - 3 * 9) / 6 = 2 and the offset (9
        // - 2 * 3) / 3 = 1.
        double a = (n * sumXY - sumX * sumY) / divisor, b = (sumY - a * sumX) / n;
        Point from{column(leastX), row(a * leastX + b)}, to{column(greatestX), row(a * greatestX + b)};
        Line(raster, regression, from, to);
        std::string equation =
            "y = " + PlotNumberText(a, kEquationDecimals) + " x + " + PlotNumberText(b, kEquationDecimals);
        // The direction is measured with rows growing downwards, while the text turns
        // counter-clockwise, so the sign is reversed below. The angle is also cut to steps of
        // 1/3600 turn.
        double turns = DirectionTurns(from.x, from.y, to.x, to.y);
        DrawPlotText(canvas, equation, (from.x + to.x) / 2 - 2, (from.y + to.y) / 2 - 2, regression, false, background,
                     kBaselineCentre, kEquationFace, kLabelHeight * 5 / 4, std::trunc(-3600 * turns) / 3600);
    }
}

// ---- The dialog's state

void UpdatePlotExtents(PointPlotState& s) {
    // Has to run after any change of the values, the grouping or the look's flags, since both
    // extents depend on them. The rounded ones are what gets drawn.
    s.measured = MeasurePlotValues(s.values, PlotGrouping(s.explicitX, s.ysPerX));
    s.extents = RoundPlotExtents(s.measured, s.look.flags);
}

PointPlotState OpenPointPlot(EditingWindow* window) {
    PointPlotState s;
    char setting[256] = {};
    GetSetting(kPlotSettingKey, setting, sizeof setting);
    // The look comes first because its flags decide how the extents are rounded at the end. If
    // nothing was stored, the buffer is still empty and the default look applies.
    s.look = ReadPlotLook(setting);
    int count = 0;
    // A null window goes to the pixel reader, which answers an empty list for it. The plot then
    // opens without points.
    if (window && EditorKindOf(window) == kEditorText) s.values = ReadPlotColumns(window, &count);
    else s.values = ReadPixelPlotValues(window, &count);
    ChoosePlotGrouping(count, &s.explicitX, &s.ysPerX);
    UpdatePlotExtents(s);
    return s;
}

void SetPlotXMode(PointPlotState& s, bool explicitX) {
    // Without this test a repeated call would shift the Y count again although the mode is the
    // same.
    if (s.explicitX == explicitX) return;
    s.explicitX = explicitX;
    // The X column turns into one more series or back, which keeps the width of a group: X with
    // two Ys becomes three Ys, and the reverse. The count stays between 1 and 6 here.
    if (!explicitX && s.ysPerX < 6) s.ysPerX++;
    if (explicitX && s.ysPerX > 1) s.ysPerX--;
    UpdatePlotExtents(s);
}

int PressPlotDerivatives(PointPlotState& s) {
    if (!AddPlotDerivatives(s.values, PlotGrouping(s.explicitX, s.ysPerX), s.extents)) {
        PlayBeop();
        return 0;
    }
    // Has to follow the change of the values at once, since each group now holds three Ys.
    // Measuring again would let the derivatives change the scale they were fitted to.
    s.ysPerX = 3;   // set by the program: the extents stay as they are
    return 1;
}

void ClosePointPlot(PointPlotState& s) {
    SetSetting(kPlotSettingKey, FormatPlotLook(s.look).c_str());
    // Swapping with a temporary frees the memory; clear() would keep the capacity for as long as
    // the state lives.
    PlotValues().swap(s.values);
}

void DrawPointPlotState(const PlotCanvas& canvas, const PointPlotState& s) {
    uint32_t background = s.look.background;
    // DrawPointPlot has no separate switches: a grid colour equal to the background means no grid,
    // and such a foreground means a colour for each series. Choosing the background's own colour
    // has the same effect.
    uint32_t grid = s.look.flags & kPlotGrid ? s.look.grid : background;
    uint32_t foreground = s.look.flags & kPlotSingleColour ? s.look.foreground : background;
    DrawPointPlot(canvas, s.values, s.extents, background, grid, foreground, s.look.regression,
                  PlotWord(s.look, PlotGrouping(s.explicitX, s.ysPerX)));
}
