// Colour samples and histogram graphics drawn into the screen back buffer
// with the raster primitives: the colour sample of a layer (a filled box, or
// a wedge under a diagonal for a hidden layer), a filled control, and the
// histogram of the image and camera windows with its scale marks. Pixel
// places are screen pixels; the caller has an output open (or holds the
// ScreenLock) and the ClipRect set. The marks' labels are written in the
// built-in stroke font, which must be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/backbuffer.h"

constexpr uint32_t kSampleHidden = 0x1000000;   // colour flag: a hidden layer

// The 26 x 14 sample with its top-left corner at (x, y).
void DrawColourSamplePixels(int x, int y, uint32_t colour);
// Every row of the rectangle (inclusive) as a one-pixel line.
void FillRectPixels(const PixelRect& rect, uint32_t colour);

// ---- Histogram: 16384 counts, level L counted at index (L + 65536) / 8.
constexpr int kHistogramCounts = 16384;

struct HistogramMark {
    int column;          // where the mark stands
    std::string label;   // "10K", "1.5K", "-50"
};
struct HistogramLayout {
    int step;                     // distance of the scale marks in levels
    std::vector<int> heights;     // per column, 0 to height
    std::vector<HistogramMark> marks;
};

// The scale step for the levels a to b: (b - a) / 4 rounded down to the
// first of 100000, 50000, 20000, 10000 ... 10 it reaches, else 5.
int HistogramScaleStep(int first, int last);
// The label of a mark: its number, with thousands of 4 or more digits that
// end in "00" written as K with one decimal where the hundreds are not 0.
std::string HistogramMarkLabel(int mark);
// The columns and marks of a histogram `width` x `height` pixels over the
// levels first to last. Columns are log-scaled means of the non-zero counts
// of their levels; marks within two columns of either edge are dropped.
// 0 for a size or range that shows nothing (the layout is then empty).
int LayoutHistogram(int width, int height, int first, int last, const int32_t* counts, HistogramLayout* layout);
// Draws the layout into the rectangle's columns: the dark shade of the
// colour above each column's height, the colour below it, grey tick marks
// at the scale marks and their labels in grey, each centred in the box 40
// pixels wide from 6 to 15 pixels below the top and cut to it. 1, or 0 for
// an empty layout.
int DrawHistogramPixels(const PixelRect& rect, uint32_t colour, const HistogramLayout& layout);
// Writes the label centred in the box (inclusive screen pixels) and cut to
// it, kHistogramLabelPixels high, in the colour (a screen colour word).
void DrawHistogramLabel(const PixelRect& box, const std::string& label, uint32_t colour);
constexpr double kHistogramLabelPixels = 7.0;   // height of a mark's label

// A vertical level marker at level `mark` over the levels first to last: grey
// from the top to 18 pixels above the bottom and over the last 4 pixels, the
// gap left for its value. Answers the marker's column in the rectangle.
int DrawHistogramMarkerPixels(const PixelRect& rect, int first, int last, int mark);
// The stretch curve from level `start` to `end`: per column from the start's
// column on, the output level (0 to height - 1) of an exponential curve
// (curvature above 0.001), a logarithmic one (below -0.001) or none (the
// list is then empty: only the straight line is drawn).
std::vector<int> HistogramCurveLevels(int width, int height, int first, int last, int start, int end, double curvature);
// Draws the curve, each column joined to the one before, and the straight
// line from the start at the bottom to the end at the top, in grey.
int DrawHistogramCurvePixels(const PixelRect& rect, int first, int last, int start, int end, double curvature);

// The feather profile of the mode (BuildFeatherCurve) over the levels first
// to last: per column its height, 1 to height - 1, where the profile runs
// from level `start` to `end` (before it its first value, after it its
// last). Empty for a size or range that shows nothing.
std::vector<int> FeatherCurveHeights(int width, int height, int first, int last, int start, int end, int mode);
// Draws the profile in grey, each column joined to the one before.
int DrawFeatherCurvePixels(const PixelRect& rect, int first, int last, int start, int end, int mode);
