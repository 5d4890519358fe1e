// The point plot: numbers read from a text window's block, or sampled from
// the current image along the profile line of a graphic window, grouped into
// series and drawn as a graph with a grid, labels, curves between the points
// and least-squares lines. This is the portable part: reading the values,
// grouping and measuring them, the grid steps, the derivatives, the look
// kept in the setting "Text Graph Plot", and drawing into a pixel area. The
// "PointPlot" dialog that shows it lives in text/win32/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/extents.h"

struct EditingWindow;

// One number with its position among the numbers of its text line (for a
// pixel sample its colour channel; 1 and 2 for the two values Derivatives
// adds). Only the order of the values carries meaning.
struct PlotValue {
    double value;
    int position;
};
using PlotValues = std::vector<PlotValue>;

// The numbers of the window's block (column, stream or line block, marked
// or not) in reading order; `count` is the greatest number of values on one
// line. Empty without a document, a block or a number.
PlotValues ReadPlotColumns(EditingWindow* window, int* count);
// The current image sampled from FirstPoint towards SecondPoint, one sample
// per pixel size; `count` the values per sample (3 for colour images, else
// 1). Empty without an image.
PlotValues ReadPixelPlotValues(EditingWindow* window, int* count);

// The grouping word: k - 1 for explicit X values (each group an X and k Ys),
// -k for implicit X (each group k Ys, X its index).
int PlotGrouping(bool explicitX, int ysPerX);
// The X mode and Ys-per-X choice a dialog opens with for the count.
void ChoosePlotGrouping(int count, bool* explicitX, int* ysPerX);

// The extents of the groups: X from the group indexes or the X values, Y
// from the values after them. Without any group the minima stay at the
// greatest double and the maxima at its negative.
Extents MeasurePlotValues(const PlotValues& values, int grouping);
// The grid step of a span: a power of ten with span / step in (1, 10], or 1
// for a span of 1, 0 or below (and for one that is not finite).
double PlotGridStep(double span);
// The extents the plot opens with: the measured ones rounded out to their
// grid steps, except the bounds whose hug flag (kPlotHug*) is set. Measured
// extents of no data, or not finite, come back unchanged.
Extents RoundPlotExtents(const Extents& measured, int flags);

// Appends after every Y value a smoothed slope of Y over X, scaled by half
// the X span, and its difference lifted to the middle of the Y extents; an
// X value (explicit X) gets none. Refused (0, nothing changed) unless the
// grouping (PlotGrouping) has one Y per X; the caller then beeps, and
// otherwise selects "3" Ys per X.
int AddPlotDerivatives(PlotValues& values, int grouping, const Extents& extents);

// The look of the plot: segment type (1 straight lines, 3 cubic, 5 quintic,
// 0 points only), marker size index, flags and four 0xRRGGBB colours.
constexpr int kPlotGrid = 1;            // grid and labels drawn
constexpr int kPlotSingleColour = 2;    // one foreground colour, else by series
constexpr int kPlotRegression = 4;      // least-squares line per series
constexpr int kPlotHugXMin = 0x10;      // keep the measured bound
constexpr int kPlotHugXMax = 0x20;
constexpr int kPlotHugYMin = 0x40;
constexpr int kPlotHugYMax = 0x80;
struct PlotLook {
    int type;
    int size;
    int flags;
    uint32_t background, grid, foreground, regression;
};
extern const char kPlotSettingKey[];    // "Text Graph Plot"
// Reads the setting text; a missing text, or one that begins with a blank or
// a control character, gives the default look.
PlotLook ReadPlotLook(const char* text);
std::string FormatPlotLook(const PlotLook& look);

// The plot word DrawPointPlot takes: the marker size, the segment type (0
// points, 1 straight, 2 cubic, 3 quintic), the regression bit and the
// grouping in the high half.
int PlotWord(const PlotLook& look, int grouping);

// A 32-bit 0x00RRGGBB pixel area, rows top-down, `stride` pixels apart.
struct PlotCanvas {
    uint32_t* pixels;
    int width, height, stride;
};

// Draws the plot of the values over the whole canvas: the background, the
// grid and its labels (unless the grid colour is the background's), every
// series with markers and segments (in the foreground colour, or by series
// when the foreground equals the background) and, when asked, its
// least-squares line with its equation. Extents of zero span, or not finite,
// draw the background alone.
void DrawPointPlot(const PlotCanvas& canvas, const PlotValues& values, const Extents& extents, uint32_t background,
                   uint32_t grid, uint32_t foreground, uint32_t regression, int plotWord);

// The number as the plot's fields and labels write it: rounded to the
// decimals, trailing zeros and a bare point removed.
std::string PlotNumberText(double value, int decimals);

// ---- What the "PointPlot" dialog holds while it is open; its procedure
// only moves these to and from the controls.
struct PointPlotState {
    PlotValues values;     // read once, when the dialog opens
    bool explicitX;        // the X mode
    int ysPerX;            // 1 to 6
    Extents measured;      // the Domain and Range fields
    Extents extents;       // the X and Y extents fields, which the drawing reads
    PlotLook look;         // from the setting; the controls' choices
};

// The setting read, the values of the window (its block for a text window,
// else the profile line of its current image), the grouping chosen from
// their count and the extents computed.
PointPlotState OpenPointPlot(EditingWindow* window);
// Measures the values by the grouping and rounds the extents out to their
// grid steps but for the hugged bounds; typed extents are replaced.
void UpdatePlotExtents(PointPlotState& state);
// The X mode radio buttons: implicit X takes one more Y per X (up to 6),
// explicit one fewer (down to 1); the extents follow.
void SetPlotXMode(PointPlotState& state, bool explicitX);
// The "Derivatives" button: refused with PlayBeop unless one Y per X is
// chosen (so a second press beeps); else three Ys per X are shown.
int PressPlotDerivatives(PointPlotState& state);
// Draws the plot of the state with its look: no grid when it is off, the
// colours by series unless one foreground colour is chosen.
void DrawPointPlotState(const PlotCanvas& canvas, const PointPlotState& state);
// Stores the look in the setting and drops the values.
void ClosePointPlot(PointPlotState& state);
