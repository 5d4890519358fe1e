// Pixel-array painting. Every painter is one walk over its block: per row
// the image row, then along the row a 32.32 fixed-point column walk that
// reads and converts a sample only when the column changes. Numbers from a
// document (levels, curve parameters, positions, sizes) are held so that no
// walk can leave the image or the clip, whatever they say: the image size is
// never taken larger than the buffer's, steps are bounded, and conversions of
// NaN or out-of-range values saturate instead of overflowing.
#include "render/drawpixels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "pixel/displaystretch.h"
#include "render/drawlines.h"
#include "render/rasterdraw.h"
#include "render/strokefont.h"
#include "render/viewhooks.h"

uint8_t RedStretchTable[65536];
uint8_t GreenStretchTable[65536];
uint8_t BlueStretchTable[65536];
double RedStretchKey = DBL_MIN;
double GreenStretchKey = DBL_MIN;
double BlueStretchKey = DBL_MIN;

namespace {

constexpr double kTwo32 = 4294967296.0;
constexpr double kStepLimit = 2147483648.0;   // 2^31 image pixels: more than any image holds
constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr double kLabelHeightShare = 0.15;    // label text height per cell width

// ---- Fixed-point walks

// A position or step in image pixels as 32.32 fixed point.
struct Fixed {
    int64_t whole;
    uint32_t frac;
};

// v held within 0 .. 2^31 (NaN counts as 0).
Fixed ToFixed(double v) {
    if (!(v > 0)) return {0, 0};
    if (v > kStepLimit) v = kStepLimit;
    double whole = std::floor(v);
    double frac = (v - whole) * kTwo32;
    return {int64_t(whole), frac >= kTwo32 ? 0xFFFFFFFFu : uint32_t(frac)};
}

// A separator falls on a position whose fraction lies within one step of a
// cell boundary: the first or last screen pixel of each image pixel.
inline bool OnSeparator(uint32_t frac, uint32_t step) { return frac <= step || frac > ~step; }
inline bool OnSeparatorRow(uint32_t frac, uint32_t step) { return frac < step || frac > ~step; }

// The walk along a row: the first column with its fraction, and the step.
struct ColumnWalk {
    Fixed start;
    Fixed step;
    int64_t lastColumn;   // W - 1: columns beyond show this one
};

template <class Sample>
inline void PaintRow(uint32_t* out, int32_t count, const uint8_t* row, const ColumnWalk& walk, bool grid,
                     int64_t keep, Sample& sample) {
    int64_t column = walk.start.whole;
    uint32_t frac = walk.start.frac;
    int64_t previous = -1;
    uint32_t colour = 0;
    const uint32_t d = walk.step.frac;
    for (int32_t i = 0; i < count; i++) {
        int64_t c = column < walk.lastColumn ? column : walk.lastColumn;
        if (c != previous) {
            colour = sample(row, c);
            previous = c;
        }
        if (grid && OnSeparator(frac, d))
            out[i] = kBlack;
        else if (int64_t(colour) != keep)
            out[i] = colour;
        uint64_t next = uint64_t(frac) + d;
        frac = uint32_t(next);
        column += walk.step.whole + int64_t(next >> 32);
    }
}

// The image row of a position (trunc, held within 0 .. H - 1) and its
// fraction.
struct RowPosition {
    int64_t row;
    uint32_t frac;
};

RowPosition RowAt(double position, int32_t H) {
    Fixed f = ToFixed(position);
    return {std::min<int64_t>(f.whole, H - 1), f.frac};
}

// ---- Blocks

// Cuts the block to the target's clip; the walks derive everything from x0
// and y0, so a cut block paints the same pixels the whole one would there.
bool CutToClip(const PixelRect& clip, int32_t& x0, int32_t& y0, int32_t& columns, int32_t& rows) {
    int64_t left = std::max<int64_t>(x0, clip.left), top = std::max<int64_t>(y0, clip.top);
    int64_t right = std::min<int64_t>(int64_t(x0) + columns - 1, clip.right);
    int64_t bottom = std::min<int64_t>(int64_t(y0) + rows - 1, clip.bottom);
    if (right < left || bottom < top) return false;
    x0 = int32_t(left);
    y0 = int32_t(top);
    columns = int32_t(right - left + 1);
    rows = int32_t(bottom - top + 1);
    return true;
}

bool ScreenBlockTarget(PixelBlock& b, DrawTarget* t) {
    if (!ScreenDrawTarget(t)) return false;
    if (b.W < 1 || b.H < 1 || !(b.inv > 0) || !std::isfinite(b.L) || !std::isfinite(b.T)) return false;
    return CutToClip(t->clip, b.x0, b.y0, b.columns, b.rows);
}

ColumnWalk ScreenColumnWalk(const PixelBlock& b, int32_t x) {
    return {ToFixed((x - b.L) * b.inv), ToFixed(b.inv), b.W - 1};
}

// Paints the block with one colour per sample (Sample(row bytes, column) ->
// 0x00RRGGBB), with separators when the cells are large.
template <class Sample>
void PaintScreenBlock(const DrawTarget& t, const PixelBlock& b, const PixelBuffer* buffer, Sample sample) {
    const bool grid = b.inv < 1.0 / kSeparatorCellPixels;
    const ColumnWalk walk = ScreenColumnWalk(b, b.x0);
    for (int32_t y = b.y0; y < b.y0 + b.rows; y++) {
        uint32_t* out = TargetPixel(t, b.x0, y);
        RowPosition at = RowAt((y - b.T) * b.inv, b.H);
        if (grid && OnSeparatorRow(at.frac, walk.step.frac)) {
            std::fill_n(out, b.columns, kBlack);
            continue;
        }
        PaintRow(out, b.columns, buffer->rowTable[at.row], walk, grid, -1, sample);
    }
}

// Calls label(column, row) for every image pixel the block shows, once the
// cells are large enough to hold a label.
template <class Label>
void ForEachLabelCell(const PixelBlock& b, Label label) {
    if (!(b.inv < 1.0 / kLabelCellPixels)) return;
    auto range = [](double from, double to, int32_t limit, int64_t& first, int64_t& end) {
        first = ToFixed(from).whole;
        double e = std::ceil(to);
        end = !(e > 0) ? 0 : e > limit ? limit : int64_t(e);
    };
    int64_t firstRow, endRow, firstColumn, endColumn;
    range((b.y0 - b.T) * b.inv, (b.y0 + b.rows - b.T) * b.inv, b.H, firstRow, endRow);
    range((b.x0 - b.L) * b.inv, (b.x0 + b.columns - b.L) * b.inv, b.W, firstColumn, endColumn);
    for (int64_t row = firstRow; row < endRow; row++)
        for (int64_t column = firstColumn; column < endColumn; column++) label(int32_t(column), int32_t(row));
}

// ---- Colours

// The curve parameter of a level triple; one that is not finite counts as
// the linear curve, so it cannot force a rebuild on every call.
double CurveOf(const DisplayLevels& levels) {
    double g = levels.gamma;
    return std::isfinite(g) ? g : 0.0;
}

void KeepTable(uint8_t* table, double* key, double curve) {
    if (*key != curve) {
        BuildStretchTable(table, curve);
        *key = curve;
    }
}

// A display level truncated to an integer, held within +-2^40 (NaN 0).
int64_t IntegerLevel(float v) {
    constexpr double kLimit = 1099511627776.0;
    if (!(v == v)) return 0;
    if (v > kLimit) return int64_t(kLimit);
    if (v < -kLimit) return -int64_t(kLimit);
    return int64_t(v);
}

// The integer grey mapping of a buffer's luminance levels. With the high
// level not above the low one plus 1 there is no ramp: values below the
// high level are dark, the others bright.
struct GreyLevels {
    int64_t low, high;
    uint64_t range;   // high - low when at least 2, else 0
};

GreyLevels IntegerGreyLevels(const PixelBuffer* buffer) {
    GreyLevels g;
    g.low = IntegerLevel(buffer->levels[kLevelsLuminance].low);
    g.high = IntegerLevel(buffer->levels[kLevelsLuminance].high);
    g.range = g.high - g.low >= 2 ? uint64_t(g.high - g.low) : 0;
    return g;
}

inline uint32_t GreyIndex(int64_t v, const GreyLevels& g) {
    if (g.range == 0) return v < g.high ? 0 : 65535;
    if (v <= g.low) return 0;
    uint64_t d = uint64_t(v - g.low);
    if (d >= g.range) d = g.range - 1;
    if (g.range <= 0xFFFFFFFFu) return uint32_t(((d << 32) / g.range) >> 16);
    return uint32_t(((unsigned __int128)d << 32) / g.range >> 16);
}

inline uint32_t GreyOfByte(uint8_t b) { return uint32_t(b) * 0x010101u; }

// Index of a float sample: (value - low) x scale, rounded to the nearest
// (ties to even), held within 0 .. 65535; NaN gives 0. `over` is set for
// values beyond the top.
inline uint32_t FloatIndex(float value, float low, float scale, bool* over = nullptr) {
    float x = (value - low) * scale;
    if (!(x > 0)) return 0;
    if (x > 65535.0f) {
        if (over) *over = std::nearbyint(x) > 65535.0f;
        return 65535;
    }
    return uint32_t(std::nearbyint(x));
}

float FloatScale(const DisplayLevels& levels) {
    return float(65536.0 / (double(levels.high) - double(levels.low)));
}

template <class T>
inline T ReadSample(const uint8_t* row, int64_t column) {
    T v;
    std::memcpy(&v, row + column * int64_t(sizeof(T)), sizeof(T));
    return v;
}

// The sample of the (4, -32) type: blue, green, red and a fourth float.
struct FloatPixel {
    float b, g, r, z;
};

// The bits of a (4, -32) pixel's fourth float: a ready 0x00RRGGBB colour.
inline uint32_t DisplayWord(const uint8_t* row, int64_t column) {
    uint32_t w;
    std::memcpy(&w, row + column * int64_t(sizeof(FloatPixel)) + 3 * sizeof(float), 4);
    return w;
}

// The palette of a float grey image becomes the grey ramp unless it holds
// false colours (entry 255 not black).
void EnsureGreyRamp(PixelBuffer* buffer) {
    if (buffer->palette[255] != 0) return;
    for (int i = 0; i < 256; i++) buffer->palette[i] = GreyOfByte(uint8_t(i));
}

struct FloatColourMap {
    float lowR, lowG, lowB, scaleR, scaleG, scaleB;
    const uint8_t *red, *green, *blue;
};

FloatColourMap ColourMapOf(const PixelBuffer* buffer, const uint8_t* red, const uint8_t* green,
                           const uint8_t* blue) {
    const DisplayLevels* l = buffer->levels;
    return {l[kLevelsRed].low,           l[kLevelsGreen].low,           l[kLevelsBlue].low,
            FloatScale(l[kLevelsRed]),   FloatScale(l[kLevelsGreen]),   FloatScale(l[kLevelsBlue]),
            red,                         green,                         blue};
}

inline void FloatColourBytes(const FloatPixel& p, const FloatColourMap& m, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = m.red[FloatIndex(p.r, m.lowR, m.scaleR)];
    g = m.green[FloatIndex(p.g, m.lowG, m.scaleG)];
    b = m.blue[FloatIndex(p.b, m.lowB, m.scaleB)];
}

// ---- Screen painters' shared forms

template <class T>
int PaintIntegerGrey(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    KeepTable(StretchTable, &StretchTableKey, CurveOf(buffer->levels[kLevelsLuminance]));
    const GreyLevels g = IntegerGreyLevels(buffer);
    PaintScreenBlock(t, b, buffer, [&](const uint8_t* row, int64_t c) {
        return GreyOfByte(StretchTable[GreyIndex(ReadSample<T>(row, c), g)]);
    });
    ForEachLabelCell(b, [&](int32_t column, int32_t row) {
        DrawPixelValueLabel(window, b.L, b.T, b.inv, column, row, double(ReadSample<T>(buffer->rowTable[row], column)));
    });
    return 1;
}

// The class of a mask sample: a float mask's 2 x value rounded (0, 1, 2 for
// 0 .. 1), an 8-bit mask's byte.
inline int32_t FloatMaskClass(const uint8_t* row, int64_t c) {
    float v = ReadSample<float>(row, c) * 2.0f;
    if (!(v == v)) return 0;
    if (v > 1e6f) return 1000000;
    if (v < -1e6f) return -1000000;
    return int32_t(std::nearbyint(v));
}
inline int32_t ByteMaskClass(const uint8_t* row, int64_t c) { return row[c]; }

// The animated outline of a mask: a pixel whose class differs from its left
// or upper neighbour's becomes a dash of white or black along the diagonal.
// Left of the image and above it stands class 0; along the right and bottom
// edges the outline is closed the same way.
template <class ClassOf>
int PaintOutline(const PixelBlock& block, PixelBuffer* buffer, ClassOf classOf) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    const int32_t phase = 254 - int32_t(buffer->state);
    const bool leftSampled = b.x0 - 1 > b.L;
    const int32_t firstX = leftSampled ? b.x0 - 1 : b.x0;
    const ColumnWalk walk = ScreenColumnWalk(b, firstX);
    const size_t width = size_t(b.columns) + 1;
    std::vector<int32_t> above(width, 0), current(width, 0);

    // Samples classes of screen row y into cells 1 .. columns (cell 0 the
    // left neighbour).
    auto sampleRow = [&](int32_t y, std::vector<int32_t>& out) {
        const uint8_t* row = buffer->rowTable[RowAt((y - b.T) * b.inv, b.H).row];
        int64_t column = walk.start.whole;
        uint32_t frac = walk.start.frac;
        out[0] = 0;
        for (size_t i = leftSampled ? 0 : 1; i < width; i++) {
            out[i] = classOf(row, std::min(column, walk.lastColumn));
            uint64_t next = uint64_t(frac) + walk.step.frac;
            frac = uint32_t(next);
            column += walk.step.whole + int64_t(next >> 32);
        }
    };
    if (b.y0 - 1 > b.T) sampleRow(b.y0 - 1, above);

    // The block reaches the image's last column when the position after its
    // last sample lies at or beyond the right end.
    const bool rightEdge = (b.x0 + b.columns - b.L) * b.inv >= double(b.W);
    for (int32_t y = b.y0; y < b.y0 + b.rows; y++) {
        sampleRow(y, current);
        const bool bottomEdge = (y + 1 - b.T) * b.inv >= double(b.H);
        uint32_t* out = TargetPixel(t, b.x0, y);
        for (int32_t i = 0; i < b.columns; i++) {
            int32_t k = current[size_t(i) + 1];
            int32_t up = bottomEdge || (rightEdge && i == b.columns - 1) ? 0 : above[size_t(i) + 1];
            if (k != current[size_t(i)] || k != up)
                out[i] = ((int64_t(b.x0) + i + y + phase) & 4) ? kWhite : kBlack;
        }
        std::swap(above, current);
    }
    return 1;
}

// ---- Labels

TextDrawRecord LabelRecord(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row) {
    const double zoom = window->Zoom;
    const double w = 1.0 / (zoom * inv);
    const double left = (L - window->WindowRect.left) / zoom + window->ViewOrigin.x;
    const double top = (window->WindowRect.bottom - T) / zoom + window->ViewOrigin.y;
    TextDrawRecord r{};
    r.x = left + (column + 0.5) * w;
    r.y = top - (row + 0.5) * w;
    r.height = kLabelHeightShare * w;
    r.cosine = 1.0;
    return r;
}

struct LabelLine {
    const char* text;
    double penY;       // in text heights
    uint32_t colour;
};

int DrawLabelLines(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                   const LabelLine* lines, int count) {
    if (!window || !(window->Zoom > 0) || !(inv > 0)) return 0;
    for (int i = 0; i < count; i++) {
        TextDrawRecord r = LabelRecord(window, L, T, inv, column, row);
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.height)) return 0;
        MeasureCentredText(window, &r, lines[i].text);
        r.penY = lines[i].penY * r.height;
        r.colour = ToScreenColour(lines[i].colour);
        for (const char* p = lines[i].text; *p; p++) {
            r.character = uint8_t(*p);
            DrawStrokeChar(window, &r);
        }
    }
    return 1;
}

// Red, green or blue is darkened where it dominates the pixel.
uint32_t LabelColour(uint32_t bright, uint32_t dark, uint8_t mine, uint8_t other1, uint8_t other2) {
    return mine >= 128 && other1 <= 127 && other2 <= 127 ? dark : bright;
}

int DrawRgbTexts(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                 const char* red, const char* green, const char* blue, uint8_t r, uint8_t g, uint8_t b) {
    const LabelLine lines[3] = {
        {red, 1.0, LabelColour(0xFF0000, 0x550000, r, g, b)},
        {green, -0.5, LabelColour(0x00FF00, 0x005500, g, r, b)},
        {blue, -2.0, LabelColour(0x0000FF, 0x000055, b, r, g)},
    };
    return DrawLabelLines(window, L, T, inv, column, row, lines, 3);
}

// ---- Canvas painters' shared forms

bool CanvasBlockTarget(Canvas* canvas, CanvasBlock& b, DrawTarget* t) {
    *t = CanvasDrawTarget(canvas);
    if (!t->base || b.W < 1 || b.H < 1 || !(b.inv > 0) || !std::isfinite(b.Lc) || !std::isfinite(b.Tc))
        return false;
    return CutToClip(t->clip, b.x0, b.y0, b.columns, b.rows);
}

// The Canvas walk: rows count upwards, each image pixel covering the cell
// that begins at its centre. `keep` is a colour that leaves the Canvas
// pixel as it is (-1 for none).
template <class Sample>
void PaintCanvasBlock(const DrawTarget& t, const CanvasBlock& b, const PixelBuffer* buffer, int64_t keep,
                      Sample sample) {
    const bool grid = b.inv < 1.0 / kSeparatorCellPixels;
    const ColumnWalk walk = {ToFixed((b.x0 - b.Lc) * b.inv), ToFixed(b.inv), b.W - 1};
    for (int32_t y = b.y0; y < b.y0 + b.rows; y++) {
        double position = b.inv * (b.Tc - y);
        if (!(position > -1.0) || position >= b.H) continue;   // trunc below 0, or at H and beyond
        RowPosition at = RowAt(position, b.H);
        uint32_t* out = TargetPixel(t, b.x0, y);
        if (grid && OnSeparatorRow(at.frac, walk.step.frac)) {
            std::fill_n(out, b.columns, kBlack);
            continue;
        }
        PaintRow(out, b.columns, buffer->rowTable[at.row], walk, grid, keep, sample);
    }
}

template <class T>
int BlitIntegerGrey(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    CanvasBlock b = block;
    DrawTarget t;
    if (!CanvasBlockTarget(canvas, b, &t)) return 1;
    KeepTable(StretchTable, &StretchTableKey, CurveOf(buffer->levels[kLevelsLuminance]));
    const GreyLevels g = IntegerGreyLevels(buffer);
    PaintCanvasBlock(t, b, buffer, -1, [&](const uint8_t* row, int64_t c) {
        return GreyOfByte(StretchTable[GreyIndex(ReadSample<T>(row, c), g)]);
    });
    return 1;
}

// A signed state byte: 255 (new) and 0 .. 127 an ordinary image; 254 .. 247
// an outline phase; 246 .. 128 a hidden mask.
bool OrdinaryState(uint8_t state) { return state == kBufferStateNew || state <= 127; }
bool OutlineState(uint8_t state) { return state >= 247 && state <= 254; }

}  // namespace

// ---- Screen painters

int PaintGrey16(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    return PaintIntegerGrey<uint16_t>(window, block, buffer);
}

int PaintSignedGrey16(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    return PaintIntegerGrey<int16_t>(window, block, buffer);
}

int PaintGrey32(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    return PaintIntegerGrey<int32_t>(window, block, buffer);
}

int PaintFloatGrey(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    const DisplayLevels& levels = buffer->levels[kLevelsLuminance];
    KeepTable(StretchTable, &StretchTableKey, CurveOf(levels));
    EnsureGreyRamp(buffer);
    const float low = levels.low, scale = FloatScale(levels);
    const uint32_t* palette = buffer->palette;
    PaintScreenBlock(t, b, buffer, [&](const uint8_t* row, int64_t c) {
        return palette[StretchTable[FloatIndex(ReadSample<float>(row, c), low, scale)]];
    });
    ForEachLabelCell(b, [&](int32_t column, int32_t row) {
        DrawPixelValueLabel(window, b.L, b.T, b.inv, column, row, ReadSample<float>(buffer->rowTable[row], column));
    });
    return 1;
}

int PaintMaskOutline(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    return PaintOutline(block, buffer, FloatMaskClass);
}

int PaintByteMaskOutline(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    return PaintOutline(block, buffer, ByteMaskClass);
}

int PaintByteMaskDots(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    const bool grid = b.inv < 1.0 / kSeparatorCellPixels;
    const int64_t top = TruncPixel(b.T), left = TruncPixel(b.L);
    const ColumnWalk walk = ScreenColumnWalk(b, b.x0);
    for (int32_t y = b.y0; y < b.y0 + b.rows; y++) {
        if ((y - top) & 1) continue;
        RowPosition at = RowAt((y - b.T) * b.inv, b.H);
        if (grid && OnSeparatorRow(at.frac, walk.step.frac)) continue;
        const uint8_t* row = buffer->rowTable[at.row];
        uint32_t* out = TargetPixel(t, b.x0, y);
        int64_t column = walk.start.whole;
        uint32_t frac = walk.start.frac;
        for (int32_t i = 0; i < b.columns; i++) {
            int64_t u = int64_t(b.x0) + i - left + y;
            bool edge = grid && OnSeparator(frac, walk.step.frac);
            if (!edge && !(u & 1) && (row[std::min(column, walk.lastColumn)] & 0x80)) out[i] = (u & 2) ? kWhite : kBlack;
            uint64_t next = uint64_t(frac) + walk.step.frac;
            frac = uint32_t(next);
            column += walk.step.whole + int64_t(next >> 32);
        }
    }
    return 1;
}

int PaintPaletteImage(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    const uint32_t* palette = buffer->palette;
    PaintScreenBlock(t, b, buffer, [&](const uint8_t* row, int64_t c) { return palette[row[c]]; });
    ForEachLabelCell(b, [&](int32_t column, int32_t row) {
        DrawPixelColourLabels(window, b.L, b.T, b.inv, column, row, palette[buffer->rowTable[row][column]]);
    });
    return 1;
}

int PaintColour24(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    PaintScreenBlock(t, b, buffer, [](const uint8_t* row, int64_t c) { return ReadSample<uint32_t>(row, c); });
    ForEachLabelCell(b, [&](int32_t column, int32_t row) {
        DrawPixelColourLabels(window, b.L, b.T, b.inv, column, row,
                              ReadSample<uint32_t>(buffer->rowTable[row], column) & 0xFFFFFF);
    });
    return 1;
}

int PaintFloatColour(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    KeepTable(RedStretchTable, &RedStretchKey, CurveOf(buffer->levels[kLevelsRed]));
    KeepTable(GreenStretchTable, &GreenStretchKey, CurveOf(buffer->levels[kLevelsGreen]));
    KeepTable(BlueStretchTable, &BlueStretchKey, CurveOf(buffer->levels[kLevelsBlue]));
    const FloatColourMap map = ColourMapOf(buffer, RedStretchTable, GreenStretchTable, BlueStretchTable);
    PaintScreenBlock(t, b, buffer, [&](const uint8_t* row, int64_t c) {
        uint8_t r, g, bl;
        FloatColourBytes(ReadSample<FloatPixel>(row, c), map, r, g, bl);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | bl;
    });
    ForEachLabelCell(b, [&](int32_t column, int32_t row) {
        FloatPixel p = ReadSample<FloatPixel>(buffer->rowTable[row], column);
        uint8_t r, g, bl;
        FloatColourBytes(p, map, r, g, bl);
        DrawPixelRgbLabels(window, b.L, b.T, b.inv, column, row, p.r, p.g, p.b, r, g, bl);
    });
    return 1;
}

int PaintDisplayWords(EditingWindow* window, const PixelBlock& block, PixelBuffer* buffer) {
    PixelBlock b = block;
    DrawTarget t;
    if (!ScreenBlockTarget(b, &t)) return 1;
    auto word = [](const uint8_t* row, int64_t c) {
        return DisplayWord(row, c);
    };
    PaintScreenBlock(t, b, buffer, word);
    ForEachLabelCell(b, [&](int32_t column, int32_t row) {
        DrawPixelColourLabels(window, b.L, b.T, b.inv, column, row, word(buffer->rowTable[row], column) & 0xFFFFFF);
    });
    return 1;
}

// ---- Labels

int FormatPixelValue(char* text, size_t size, double value) {
    if (!text || size == 0) return 0;
    OutCursor out = OutCursorOf(text, size);
    return AppendRealTrimmed(out, value, value >= 10000 ? 0 : value >= 1000 ? 1 : 2);
}

int DrawPixelValueLabel(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                        double value) {
    char text[64];
    FormatPixelValue(text, sizeof text, value);
    const LabelLine line = {text, -0.5, 0x00FF00};
    return DrawLabelLines(window, L, T, inv, column, row, &line, 1);
}

int DrawPixelRgbLabels(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                       float red, float green, float blue, uint8_t redByte, uint8_t greenByte, uint8_t blueByte) {
    char r[64], g[64], b[64];
    FormatPixelValue(r, sizeof r, red);
    FormatPixelValue(g, sizeof g, green);
    FormatPixelValue(b, sizeof b, blue);
    return DrawRgbTexts(window, L, T, inv, column, row, r, g, b, redByte, greenByte, blueByte);
}

int DrawPixelColourLabels(EditingWindow* window, double L, double T, double inv, int32_t column, int32_t row,
                          uint32_t colour) {
    const uint8_t r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour);
    char setting[8];
    if (GetSetting("Pix RGB Hex", setting, sizeof setting) < 0 || setting[0] == 'N')
        return DrawPixelRgbLabels(window, L, T, inv, column, row, r, g, b, r, g, b);
    char texts[3][4];
    const uint8_t bytes[3] = {r, g, b};
    for (int i = 0; i < 3; i++) {
        OutCursor out = OutCursorOf(texts[i], sizeof texts[i]);
        AppendHex(out, bytes[i], 2);
    }
    return DrawRgbTexts(window, L, T, inv, column, row, texts[0], texts[1], texts[2], r, g, b);
}

// ---- Screen dispatcher and item entries

int RenderPixelArray(EditingWindow* window, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                     int32_t clipBottom, double c, double L, double T, int32_t W, int32_t H,
                     PixelBuffer* buffer) {
    if (!buffer || !(c > 0) || !std::isfinite(c) || !std::isfinite(L) || !std::isfinite(T)) return 0;
    // The item's record may claim more pixels than its buffer holds.
    W = std::min<int32_t>(W, buffer->columns);
    H = std::min<int32_t>(H, buffer->rows);
    if (W < 1 || H < 1) return 0;
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    int32_t left = clipLeft < L ? TruncPixel(L) + 1 : clipLeft;
    int32_t top = clipTop < T ? TruncPixel(T) + 1 : clipTop;
    int32_t right = std::min(clipRight, TruncPixel(L + c * W));
    int32_t bottom = std::min(clipBottom, TruncPixel(T + c * H));
    PixelRect cut = IntersectPixelRects({left, top, right, bottom}, t.clip);
    if (IsEmptyPixelRect(cut)) return 0;
    const PixelBlock block = {cut.left, cut.top, cut.right - cut.left + 1, cut.bottom - cut.top + 1,
                              1.0 / c,  L,       T,          W,          H};
    const uint8_t state = buffer->state;
    switch (buffer->channels << 8 | uint8_t(buffer->bits)) {
    case 1 << 8 | 16:                   // unsigned 16-bit grey
        return PaintGrey16(window, block, buffer);
    case 1 << 8 | uint8_t(-16):         // signed 16-bit grey
        return PaintSignedGrey16(window, block, buffer);
    case 1 << 8 | 32:                   // signed 32-bit grey
        return PaintGrey32(window, block, buffer);
    case 1 << 8 | uint8_t(-32):         // float grey, or a float mask
        if (OrdinaryState(state)) return PaintFloatGrey(window, block, buffer);
        if (OutlineState(state)) return PaintMaskOutline(window, block, buffer);
        return 1;                       // a hidden float mask shows nothing
    case 1 << 8 | 8:                    // palette colour, or a byte mask
        if (OrdinaryState(state)) return PaintPaletteImage(window, block, buffer);
        if (OutlineState(state)) return PaintByteMaskOutline(window, block, buffer);
        return PaintByteMaskDots(window, block, buffer);
    case 4 << 8 | 8:                    // 24-bit colour in four bytes
        return PaintColour24(window, block, buffer);
    case 4 << 8 | uint8_t(-32):         // float colour, or ready display words
        if (state == kBufferStateProfile) return PaintDisplayWords(window, block, buffer);
        return PaintFloatColour(window, block, buffer);
    default:                            // no painter for this type
        return 1;
    }
}

namespace {

// Draws the current image and/or the mask of a decoded PixelArray into the
// visible rectangles that meet it.
int DrawPixelArrayParts(EditingWindow* window, const PixelArrayData* data, bool image, bool mask) {
    if (!window || !data) return 0;
    const double h = data->resolution / 2;
    const double c = window->Zoom * data->resolution;
    if (!(c > 0) || !std::isfinite(c)) return 0;
    const double L = WorldToScreenX(window, data->x1 - h), R = WorldToScreenX(window, data->x2 + h);
    const double T = WorldToScreenY(window, data->y2 + h), B = WorldToScreenY(window, data->y1 - h);
    if (!std::isfinite(L) || !std::isfinite(R) || !std::isfinite(T) || !std::isfinite(B)) return 0;
    const OutputRect& o = OutputClientRect;
    if (L - c > o.right || T - c > o.bottom || R + c < o.left || B + c < o.top) return 0;
    const PixelRect limit = {TruncPixel(L - c), TruncPixel(T - c), TruncPixel(R + c + 0.5), TruncPixel(B + c + 0.5)};
    PixelBuffer* selection = data->selectionMask && data->selectionMask->channels == 1 ? data->selectionMask : nullptr;
    while (NextVisibleRect(&limit)) {
        const PixelRect clip = ClipRect;
        if (image)
            RenderPixelArray(window, clip.left, clip.top, clip.right, clip.bottom, c, L, T, data->columns, data->rows,
                             data->image);
        if (mask && selection)
            RenderPixelArray(window, clip.left, clip.top, clip.right, clip.bottom, c, L, T, data->columns, data->rows,
                             selection);
    }
    return 1;
}

}  // namespace

int DrawPixelArrayItem(EditingWindow* window, const PixelArrayData* data) {
    return DrawPixelArrayParts(window, data, true, true);
}

int DrawPixelArrayPreview(EditingWindow* window, Cell* item) {
    if (!window || !item) return 0;
    PixelArrayData data;
    DecodePixelArray(&data, item);
    if (!data.selectionMask) return 0;
    return DrawPixelArrayParts(window, &data, false, true);
}

// ---- Canvas

int BlitGrey16(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    return BlitIntegerGrey<uint16_t>(canvas, block, buffer);
}

int BlitSignedGrey16(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    return BlitIntegerGrey<int16_t>(canvas, block, buffer);
}

int BlitGrey32(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    return BlitIntegerGrey<int32_t>(canvas, block, buffer);
}

int BlitFloatGrey(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    CanvasBlock b = block;
    DrawTarget t;
    if (!CanvasBlockTarget(canvas, b, &t)) return 1;
    const DisplayLevels& levels = buffer->levels[kLevelsLuminance];
    std::vector<uint8_t> table(65536);
    BuildStretchTable(table.data(), CurveOf(levels));
    const float low = levels.low, scale = FloatScale(levels);
    PaintCanvasBlock(t, b, buffer, -1, [&](const uint8_t* row, int64_t c) {
        bool over = false;
        uint32_t index = FloatIndex(ReadSample<float>(row, c), low, scale, &over);
        return over ? kWhite : GreyOfByte(table[index]);
    });
    return 1;
}

int BlitPalette(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    CanvasBlock b = block;
    DrawTarget t;
    if (!CanvasBlockTarget(canvas, b, &t)) return 1;
    const uint32_t* palette = buffer->palette;
    PaintCanvasBlock(t, b, buffer, -1, [&](const uint8_t* row, int64_t c) { return palette[row[c]] & 0xFFFFFF; });
    return 1;
}

int BlitColour24(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    CanvasBlock b = block;
    DrawTarget t;
    if (!CanvasBlockTarget(canvas, b, &t)) return 1;
    const int64_t keep = canvas->transparent < 0 ? -1 : int64_t(uint32_t(canvas->transparent) & 0xFFFFFF);
    PaintCanvasBlock(t, b, buffer, keep,
                     [](const uint8_t* row, int64_t c) { return ReadSample<uint32_t>(row, c) & 0xFFFFFF; });
    return 1;
}

int BlitFloatColour(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    CanvasBlock b = block;
    DrawTarget t;
    if (!CanvasBlockTarget(canvas, b, &t)) return 1;
    std::vector<uint8_t> table(65536);
    BuildStretchTable(table.data(), CurveOf(buffer->levels[kLevelsLuminance]));
    const FloatColourMap map = ColourMapOf(buffer, table.data(), table.data(), table.data());
    PaintCanvasBlock(t, b, buffer, -1, [&](const uint8_t* row, int64_t c) {
        uint8_t r, g, bl;
        FloatColourBytes(ReadSample<FloatPixel>(row, c), map, r, g, bl);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | bl;
    });
    return 1;
}

int BlitDisplayWords(Canvas* canvas, const CanvasBlock& block, PixelBuffer* buffer) {
    CanvasBlock b = block;
    DrawTarget t;
    if (!CanvasBlockTarget(canvas, b, &t)) return 1;
    PaintCanvasBlock(t, b, buffer, -1, [](const uint8_t* row, int64_t c) {
        return DisplayWord(row, c) & 0xFFFFFF;
    });
    return 1;
}

int BlitPixelArray(Canvas* canvas, int32_t clipLeft, int32_t clipBottom, int32_t clipRight, int32_t clipTop,
                   double c, double Lc, double Bc, int32_t W, int32_t H, PixelBuffer* buffer) {
    if (!(c > 0) || !std::isfinite(c) || !std::isfinite(Lc) || !std::isfinite(Bc)) return 0;
    if (buffer) {
        W = std::min<int32_t>(W, buffer->columns);
        H = std::min<int32_t>(H, buffer->rows);
    }
    if (W < 1 || H < 1) return 0;
    int32_t left = clipLeft < Lc ? TruncPixel(Lc) : clipLeft;
    int32_t bottom = clipBottom < Bc ? TruncPixel(Bc) : clipBottom;
    int32_t right = std::min(clipRight, TruncPixel(Lc + c * (W - 1)));
    int32_t top = std::min(clipTop, TruncPixel(Bc + c * (H - 1)));
    const DrawTarget t = CanvasDrawTarget(canvas);
    // Canvas rows count upwards: the clip's top is its highest row.
    PixelRect cut = IntersectPixelRects({left, bottom, right, top}, t.clip);
    if (IsEmptyPixelRect(cut)) return 0;
    if (!buffer) return 1;
    const CanvasBlock block = {cut.left, cut.top, cut.right - cut.left + 1, cut.bottom - cut.top + 1,
                               1.0 / c,  Lc,      Bc + c * (H - 1),         W,
                               H};
    switch (buffer->channels << 8 | uint8_t(buffer->bits)) {
    case 1 << 8 | 16:                   // unsigned 16-bit grey
        return BlitGrey16(canvas, block, buffer);
    case 1 << 8 | uint8_t(-16):         // signed 16-bit grey
        return BlitSignedGrey16(canvas, block, buffer);
    case 1 << 8 | 32:                   // signed 32-bit grey
        return BlitGrey32(canvas, block, buffer);
    case 1 << 8 | uint8_t(-32):         // float grey whatever its state
        return BlitFloatGrey(canvas, block, buffer);
    case 1 << 8 | 8:                    // palette colour whatever its state
        return BlitPalette(canvas, block, buffer);
    case 4 << 8 | 8:                    // 24-bit colour, transparent colour kept
        return BlitColour24(canvas, block, buffer);
    case 4 << 8 | uint8_t(-32):         // float colour, or ready display words
        if (buffer->state == kBufferStateProfile) return BlitDisplayWords(canvas, block, buffer);
        return BlitFloatColour(canvas, block, buffer);
    default:                            // no painter for this type
        return 1;
    }
}
