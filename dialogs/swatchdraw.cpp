// Colour samples and histograms in the back buffer. See swatchdraw.h.
#include "dialogs/swatchdraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/editwindow.h"
#include "pixel/displaystretch.h"
#include "render/drawlines.h"
#include "render/raster.h"
#include "render/strokefont.h"

// Paints colour samples, filled rectangles, histograms and the curves laid over them, line by line
// into the back buffer. The layout and curve functions only compute heights, levels and marks, and
// the drawing functions turn those into lines inside a rectangle whose right and bottom edges are
// included. Heights count up from the bottom while screen rows count down, hence the repeated
// subtraction from the height. A histogram is laid out by LayoutHistogram first and then drawn
// from that result.
static constexpr int kFeatherSteps = 16384;   // the values BuildFeatherCurve fills

// Callers here give x before y, while the raster call takes y first, so the swap is made in this
// one place.
static void Line(uint32_t colour, int x1, int y1, int x2, int y2) { RasterThickLine(colour, 1, y1, x1, y2, x2); }

void DrawColourSamplePixels(int x, int y, uint32_t colour) {
    // The mask removes flag bits such as kSampleHidden, which share the word with the colour,
    // before it is converted.
    uint32_t fill = ToScreenColour(colour & 0xFFFFFF);
    if (colour & kSampleHidden) {
        // Each row starts two pixels further left than the one above, from x + 24 down to x + 2,
        // which fills only the lower right triangle. The black diagonal then closes its edge.
        for (int i = 0; i < 12; i++) Line(fill, x + 24 - 2 * i, y + 1 + i, x + 24, y + 1 + i);
        Line(0, x, y + 13, x + 25, y);
    } else {
        for (int i = 0; i < 12; i++) Line(fill, x + 1, y + 1 + i, x + 24, y + 1 + i);
    }
    Line(0, x, y, x + 25, y);
    Line(0, x + 25, y, x + 25, y + 13);
    Line(0, x + 25, y + 13, x, y + 13);
    Line(0, x, y + 13, x, y);
}

void FillRectPixels(const PixelRect& rect, uint32_t colour) {
    uint32_t c = ToScreenColour(colour);
    // The bottom row is painted too, and a rectangle whose bottom lies above its top paints
    // nothing.
    for (int y = rect.top; y <= rect.bottom; y++) Line(c, rect.left, y, rect.right, y);
}

int HistogramScaleStep(int first, int last) {
    static const int kSteps[] = {100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10};
    // A step must fit at least four times into the range, except for the fallback of 5. Levels 0
    // to 65535 give a quarter of 16383 and so a step of 10000. The sum is made in 64 bits because
    // the difference of two ints can overflow.
    long long quarter = ((long long)last - first) / 4;
    // The steps must stay in falling order, since the first that fits is taken.
    for (int step : kSteps)
        if (quarter >= step) return step;
    return 5;
}

std::string HistogramMarkLabel(int mark) {
    std::string text = std::to_string(mark);
    // The minus sign is not counted, so -500 stays as it is. Of the longer numbers, 20000 becomes
    // 20K, -2500 becomes -2.5K, and 1250 is left whole because it does not end in 00.
    size_t digits = text.size() - (mark < 0 ? 1 : 0);
    if (digits < 4 || text.compare(text.size() - 2, 2, "00") != 0) return text;
    char hundreds = text[text.size() - 3];
    std::string thousands = text.substr(0, text.size() - 3);
    return hundreds == '0' ? thousands + "K" : thousands + "." + hundreds + "K";
}

// The count of a level; 0 outside -65535 to 65535.
static int32_t CountOfLevel(const int32_t* counts, long long level) {
    if (level < -65535 || level > 65535) return 0;
    // Each count covers eight levels, and level 0 is at index 8192. The offset keeps the dividend
    // positive, so the division rounds the same way on both sides of 0. The highest level reads
    // index 16383, so the array needs 16384 counts.
    return counts[(level + 65536) / 8];
}

int LayoutHistogram(int width, int height, int first, int last, const int32_t* counts, HistogramLayout* layout) {
    *layout = HistogramLayout{};
    if (width <= 0 || height <= 0 || last <= first || !counts) return 0;
    layout->step = HistogramScaleStep(first, last);
    long long span = (long long)last - first;
    // The first multiple of the step that is not below the range's start. With a step of 100, a
    // start of 150 gives 200 and a start of -150 gives -100.
    long long mark = first >= 0 ? (first + layout->step - 1) / layout->step * (long long)layout->step
                                : -((-(long long)first) / layout->step) * (long long)layout->step;
    // Heights are logarithmic: an average count of 1 gives 0 and one of 65536 gives height - 1.
    const double scale = (height - 1) / std::log(65536.0);
    for (int i = 0; i < width; i++) {
        long long lo = first + i * span / width, hi = first + (i + 1) * span / width;
        double sum = 0.0;
        long long taken = 0;
        // Both ends are included, so a column has at least one level even when the range is
        // narrower than the width.
        for (long long level = lo; level <= hi; level++) {
            int32_t n = CountOfLevel(counts, level);
            // Levels without a count are left out of the average, so gaps between used levels do
            // not lower the column.
            if (n != 0) {
                sum += n;
                taken++;
            }
        }
        int y = 0;
        if (taken > 0 && sum > 0.0) {
            double v = std::log(sum / double(taken)) * scale;
            y = v <= 0.0 ? 0 : v >= height ? height : int(v);
        }
        layout->heights.push_back(y);
        // The upper end is excluded here, so a mark on the border of two columns belongs to the
        // second alone.
        if (mark >= lo && mark < hi) {
            if (i >= 2 && i < width - 2) layout->marks.push_back({i, HistogramMarkLabel(int(mark))});
            // The mark moves on even when it was too near an edge to be kept, or the later marks
            // would never be reached.
            mark += layout->step;
        }
    }
    return 1;
}

void DrawHistogramLabel(const PixelRect& box, const std::string& label, uint32_t colour) {
    // The stroke painter places a text in world units through a view: a
    // bare window record at zoom 1 whose world y runs up from the screen's
    // top row makes its units screen pixels.
    auto screen = std::make_unique<EditingWindow>();
    screen->Zoom = 1.0;
    screen->ViewOrigin = {0.0, 0.0};
    screen->WindowRect = {0, 0, 0, 0};
    TextDrawRecord r{};
    // The added 1 allows for the included right edge: a box from 80 to 119 is centred on 100.
    r.x = (box.left + box.right + 1) / 2.0;
    r.y = -(box.top + box.bottom + 1) / 2.0;
    r.height = kHistogramLabelPixels;
    r.cosine = 1.0;
    MeasureCentredText(screen.get(), &r, label.c_str());
    r.colour = colour;
    // Like a text drawn into a box, the label is cut to its box.
    const PixelRect clip = ClipRect;
    // ClipRect is shared by the raster code, so it is narrowed to the part common to both
    // rectangles and put back after the last character.
    ClipRect = {std::max(clip.left, box.left), std::max(clip.top, box.top), std::min(clip.right, box.right),
                std::min(clip.bottom, box.bottom)};
    if (!IsEmptyPixelRect(ClipRect))
        for (const char* p = label.c_str(); *p; p++) {
            r.character = uint8_t(*p);
            DrawStrokeChar(screen.get(), &r);
        }
    ClipRect = clip;
}

int DrawHistogramPixels(const PixelRect& rect, uint32_t colour, const HistogramLayout& layout) {
    if (layout.heights.empty()) return 0;
    uint32_t dark = colour ? colour & 0x3F3F3F : 0x3F3F3F;
    // A colour with no channel above 0x3F would equal its own dark shade and hide the columns, so
    // the background turns black for it.
    if (dark == colour) dark = 0;
    const uint32_t grey = 0xAAAAAA;
    int height = rect.bottom - rect.top + 1;
    const int width = int(layout.heights.size());
    size_t nextMark = 0, nextLabel = 0;
    for (int i = 0; i < width; i++) {
        int x = rect.left + i, y = layout.heights[size_t(i)];
        int top = rect.top;
        Line(ToScreenColour(dark), x, top, x, top + height - y);
        if (nextMark < layout.marks.size() && layout.marks[nextMark].column == i) {
            Line(grey, x, top, x, top + 4);
            // The mark's line leaves a gap below its four-pixel tick for the label, and continues
            // only if the background reaches below row 18.
            if (height - y > 18) Line(grey, x, top + 18, x, top + height - y);
            nextMark++;
        }
        if (y > 0) Line(ToScreenColour(colour), x, top + height - y, x, top + height);
        // A label is written once the columns under it are drawn, so that
        // none of them covers it.
        if (nextLabel < layout.marks.size() && (i == layout.marks[nextLabel].column + 20 || i == width - 1)) {
            int at = rect.left + layout.marks[nextLabel].column;
            DrawHistogramLabel({at - 20, top + 6, at + 19, top + 15}, layout.marks[nextLabel].label, grey);
            nextLabel++;
        }
    }
    return 1;
}

static const uint32_t kHistogramGrey = 0xAAAAAA;

static int ColumnOfLevel(int width, int first, int last, int level) {
    // The range's start maps to column 0 and its end to width, one past the last column. Callers
    // must first make sure that last is above first, or this divides by zero.
    return int((long long)width * ((long long)level - first) / ((long long)last - first));
}

int DrawHistogramMarkerPixels(const PixelRect& rect, int first, int last, int mark) {
    if (last <= first) return 0;
    int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    int x = ColumnOfLevel(width, first, last, mark);
    // The line is broken between 18 and 4 pixels above the bottom. The column returned counts from
    // the rectangle's left edge.
    Line(kHistogramGrey, rect.left + x, rect.top, rect.left + x, rect.top + height - 18);
    Line(kHistogramGrey, rect.left + x, rect.top + height - 4, rect.left + x, rect.top + height);
    return x;
}

std::vector<int> HistogramCurveLevels(int width, int height, int first, int last, int start, int end, double curvature) {
    std::vector<int> levels;
    // A curvature this close to 0 gives no levels, and DrawHistogramCurvePixels then shows only
    // its straight line.
    if (last <= first || (curvature < 0.001 && curvature > -0.001)) return levels;
    int x0 = ColumnOfLevel(width, first, last, start), x1 = ColumnOfLevel(width, first, last, end);
    // The divisor below is this same difference, so it has to be above 0.
    if (x1 - x0 - 1 <= 0) return levels;
    double m = std::exp(2.718281828459045 * std::fabs(curvature));
    for (int x = x0; x <= x1; x++) {
        double s = double(x - x0) / double(x1 - x0 - 1);
        // Both forms run from 0 at s = 0 to height - 1 at s = 1. The power form, for a positive
        // curvature, sags below the straight line, and the logarithm is its mirror image and bows
        // above it.
        double v = curvature > 0 ? (height - 1) * (std::pow(1 + m, s) - 1) / m
                                 : (height - 1) * std::log(1 + m * s) / std::log(1 + m);
        levels.push_back(int(v));
    }
    return levels;
}

int DrawHistogramCurvePixels(const PixelRect& rect, int first, int last, int start, int end, double curvature) {
    if (last <= first) return 0;
    int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    int x0 = ColumnOfLevel(width, first, last, start), x1 = ColumnOfLevel(width, first, last, end);
    std::vector<int> levels = HistogramCurveLevels(width, height, first, last, start, end, curvature);
    int previous = levels.empty() ? 0 : levels[0];
    for (size_t i = 0; i < levels.size(); i++) {
        int x = rect.left + x0 + int(i);
        // Rising steps are joined so that a steep curve stays one line.
        for (int v = previous + 1; v < levels[i]; v++)
            Line(kHistogramGrey, x, rect.top + height - v - 1, x + 1, rect.top + height - v - 1);
        Line(kHistogramGrey, x, rect.top + height - levels[i] - 1, x + 1, rect.top + height - levels[i] - 1);
        previous = levels[i];
    }
    // The straight ramp from start to end is drawn in every case, as the reference the curve
    // departs from.
    Line(kHistogramGrey, rect.left + x0, rect.top + height - 1, rect.left + x1, rect.top);
    return 1;
}

std::vector<int> FeatherCurveHeights(int width, int height, int first, int last, int start, int end, int mode) {
    std::vector<int> heights;
    // The heights are scaled by height - 2, which must not be negative.
    if (width <= 0 || height < 2 || last <= first) return heights;
    std::vector<float> profile(kFeatherSteps);
    BuildFeatherCurve(mode, profile.data());
    for (int q = 0; q < width; q++) {
        long long g = first + ((long long)last - first) * q / width;
        float value;
        if (g < start) {
            value = profile[0];
        } else if (g < end) {   // end > start here
            // The level's place between start and end picks the step: with 0 and 100, level 50
            // reads step 8192. As g is below end, the index stays below kFeatherSteps.
            value = profile[size_t((g - start) * kFeatherSteps / ((long long)end - start))];
        } else {
            value = profile[kFeatherSteps - 1];
        }
        // A profile value of 0 gives height 1 and a value of 1 gives height - 1, so the curve
        // keeps within the rectangle at both extremes.
        heights.push_back(int(value * float(height - 2)) + 1);
    }
    return heights;
}

int DrawFeatherCurvePixels(const PixelRect& rect, int first, int last, int start, int end, int mode) {
    int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    std::vector<int> heights = FeatherCurveHeights(width, height, first, last, start, end, mode);
    if (heights.empty()) return 0;
    for (size_t q = 0; q < heights.size(); q++) {
        int x = rect.left + int(q);
        int h = heights[q];
        if (q > 0) {   // the gap to the column before, up or down
            int from = heights[q - 1];
            // Both end rows are left out because each column draws its own. Unlike the histogram
            // curve, this one may fall as well as rise, hence the minimum and maximum.
            for (int v = std::min(from, h) + 1; v < std::max(from, h); v++)
                Line(kHistogramGrey, x, rect.top + height - v - 1, x + 1, rect.top + height - v - 1);
        }
        Line(kHistogramGrey, x, rect.top + height - h - 1, x + 1, rect.top + height - h - 1);
    }
    return 1;
}
