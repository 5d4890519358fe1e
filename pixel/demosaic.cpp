// De-mosaicing works in place in its result: the raw samples are placed in
// their colour planes (the four float words of each pixel), and the missing
// planes are interpolated where they lie. Every interpolation reads only
// samples that were placed, or that an earlier pass finished, so the order
// in which pixels are visited does not matter and no temporary image is
// needed.
#include "pixel/demosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/casefold.h"
#include "pixel/colourtone.h"
#include "pixel/displaystretch.h"
#include "pixel/splines.h"

namespace {

struct PatternName {
    const char* name;
    int code;
};
const PatternName kPatterns[] = {
    {"RG.GB", 0x00001},       {"GR.BG", 0x00101},       {"GB.RG", 0x10001},       {"BG.GR", 0x10101},
    {"CY.GM.CY.MG", 0x00002}, {"YC.MG.YC.GM", 0x00102}, {"GM.CY.MG.CY", 0x10002}, {"MG.YC.GM.YC", 0x10102},
    {"CY.MG.CY.GM", 0x20002}, {"YC.GM.YC.MG", 0x20102}, {"MG.CY.GM.CY", 0x30002}, {"GM.YC.MG.YC", 0x30102},
};

// The raw sample at (x, y) of a one-channel frame as a float; 0 for the
// types no camera delivers.
float RawSample(const PixelBuffer* frame, int x, int y) {
    const uint8_t* row = frame->rowTable[y];
    switch (frame->bits) {
    case 16: { uint16_t v; std::memcpy(&v, row + 2 * x, 2); return float(v); }
    case -16: { int16_t v; std::memcpy(&v, row + 2 * x, 2); return float(v); }
    case 32: { int32_t v; std::memcpy(&v, row + 4 * x, 4); return float(v); }
    case -32: { float v; std::memcpy(&v, row + 4 * x, 4); return v; }
    default: return 0.0f;
    }
}

// Hands every raw sample of row y to put(x, value) as RawSample reads it,
// the type decided once for the row.
template <class Put>
void PlaceRawRow(const PixelBuffer* frame, int y, Put put) {
    const uint8_t* row = frame->rowTable[y];
    const int n = frame->columns;
    auto each = [&](auto sample) {
        using T = decltype(sample);
        for (int x = 0; x < n; x++) {
            T v;
            std::memcpy(&v, row + sizeof(T) * size_t(x), sizeof v);
            put(x, float(v));
        }
    };
    switch (frame->bits) {
    case 16: each(uint16_t()); break;
    case -16: each(int16_t()); break;
    case 32: each(int32_t()); break;
    case -32: each(float()); break;
    default:
        for (int x = 0; x < n; x++) put(x, 0.0f);
        break;
    }
}

// The result's pixel words as floats: B, G, R, then the fourth word.
struct Planes {
    PixelBuffer* image;
    float& at(int x, int y, int word) const { return reinterpret_cast<float*>(image->rowTable[y])[4 * x + word]; }
};

// A new (4,-32) image with the frame's header, the pattern name emptied and
// every display triplet (curve, 0, 65535).
PixelBuffer* NewResult(const PixelBuffer* frame, float curve) {
    PixelBuffer* image = NewPixelBuffer(frame->columns, frame->rows, 4, -32);
    if (!image) return nullptr;
    CopyPixelHeader(image, frame);
    std::memset(image->colourMatrix, 0, sizeof image->colourMatrix);
    for (DisplayLevels& levels : image->levels) levels = {curve, 0.0f, 65535.0f};
    return image;
}

// The level mode's curve into all four triplets, and the sample count word
// of every pixel set to the integer 1.
void FinishResult(PixelBuffer* image, int levelMode) {
    float curve = CurveOfLevelMode(levelMode);
    for (DisplayLevels& levels : image->levels) levels.gamma = curve;
    const int32_t one = 1;
    for (int y = 0; y < image->rows; y++) {
        uint8_t* row = image->rowTable[y];
        for (int x = 0; x < image->columns; x++) std::memcpy(row + 16 * x + 12, &one, 4);
    }
}

// ---- Bayer

constexpr int kB = 0, kG = 1, kR = 2;

// The plane of the filter at site (row parity q, column parity p).
int BayerPlane(int q, int p) { return q == 0 ? (p == 0 ? kR : kG) : (p == 0 ? kG : kB); }

// The clamped midpoint of the plane at positions i - 3, i - 1, i + 1, i + 3
// along a line of n samples, the outer ones replaced by the inner where they
// fall outside; at the ends the one neighbour inside alone.
template <class At>
double LineMidpoint(int i, int n, At at) {
    if (i == 0) return at(1);
    if (i == n - 1) return at(n - 2);
    double p1 = at(i - 1), p2 = at(i + 1);
    double p0 = i - 3 >= 0 ? at(i - 3) : p1;
    double p3 = i + 3 < n ? at(i + 3) : p2;
    return CubicMidpointClamped(p0, p1, p2, p3);
}

// The midpoint of LineMidpoint at an inner position, from the four samples
// at i - 3, i - 1, i + 1, i + 3 (the outer ones already replaced).
inline float InnerMidpoint(float p0, float p1, float p2, float p3) {
    return float(CubicMidpointClamped(double(p0), double(p1), double(p2), double(p3)));
}

// The row pass and the column pass below visit the lines through pointers
// (the image is large: a call per sample costs more than the arithmetic),
// with the line's ends taken by LineMidpoint's rule. Each pass writes only
// planes that no read of the same pass looks at.
void InterpolateBayerPlanes(const Planes& planes, int columnPhase, int rowPhase) {
    PixelBuffer* image = planes.image;
    const int width = image->columns, height = image->rows;
    // Along the rows: every site lacks the colour of its row neighbours.
    if (width >= 2) {
        for (int y = 0; y < height; y++) {
            const int q = (y + rowPhase) & 1;
            float* row = reinterpret_cast<float*>(image->rowTable[y]);
            auto beside = [&](int x) { return BayerPlane(q, ((x + columnPhase) & 1) ^ 1); };
            auto edge = [&](int x) {
                const int plane = beside(x);
                row[4 * x + plane] = float(LineMidpoint(x, width, [&](int i) { return double(row[4 * i + plane]); }));
            };
            const int innerEnd = width - 3;   // positions 3 .. width - 4 have all four samples
            int x = 0;
            for (; x < 3 && x < width; x++) edge(x);
            for (; x < innerEnd; x++) {
                const int plane = beside(x);
                const float* at = row + plane;
                row[4 * x + plane] = InnerMidpoint(at[4 * (x - 3)], at[4 * (x - 1)], at[4 * (x + 1)], at[4 * (x + 3)]);
            }
            for (; x < width; x++) edge(x);
        }
    }
    // Along the columns: what the rows above and below add.
    if (height >= 2) {
        auto rowAt = [&](int y) { return reinterpret_cast<float*>(image->rowTable[y]); };
        for (int y = 0; y < height; y++) {
            const int q = (y + rowPhase) & 1;
            float* row = rowAt(y);
            // The four rows of the midpoint, the outer ones replaced by the
            // inner where they fall outside; at the ends the one inside.
            const bool end = y == 0 || y == height - 1;
            const float* r1 = rowAt(y == 0 ? 1 : y - 1);
            const float* r2 = rowAt(y == height - 1 ? height - 2 : y + 1);
            const float* r0 = y >= 3 ? rowAt(y - 3) : r1;
            const float* r3 = y + 3 < height ? rowAt(y + 3) : r2;
            auto column = [&](int x, int plane) -> double {
                const int k = 4 * x + plane;
                if (end) return r1[k];   // r1 and r2 are the one row inside
                return CubicMidpointClamped(double(r0[k]), double(r1[k]), double(r2[k]), double(r3[k]));
            };
            for (int x = 0; x < width; x++) {
                const int p = (x + columnPhase) & 1;
                const int own = BayerPlane(q, p);
                if (own == kG) {   // the colour of the rows above and below
                    const int across = BayerPlane(q ^ 1, p);
                    row[4 * x + across] = float(column(x, across));
                } else {           // the other of R and B, and a second estimate of G
                    const int other = own == kR ? kB : kR;
                    row[4 * x + other] = float(column(x, other));
                    row[4 * x + kG] = float((double(row[4 * x + kG]) + column(x, kG)) / 2);
                }
            }
        }
    }
}

// ---- Complementary filters

constexpr int kYe = 0, kMg = 1, kCy = 2, kGreen = 3;

// The plane of the filter at row t of the four-row cell and column parity p.
int CmygPlane(int t, int p) {
    static const int kPlanes[4][2] = {{kCy, kYe}, {kGreen, kMg}, {kCy, kYe}, {kMg, kGreen}};
    return kPlanes[t][p];
}

// A running mean of the samples that lie inside the frame.
struct Mean {
    double sum = 0;
    int count = 0;
    void Add(double v) { sum += v, count++; }
    bool Any() const { return count > 0; }
    double Value() const { return count ? sum / count : 0.0; }
};

void InterpolateCmygPlanes(const Planes& planes, int columnPhase, int rowPhase) {
    PixelBuffer* image = planes.image;
    const int width = image->columns, height = image->rows;
    auto inside = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    auto planeAt = [&](int x, int y) { return CmygPlane((y + rowPhase) & 3, (x + columnPhase) & 1); };
    // The sample of the plane at (x, y) counts when it was placed there.
    auto addIf = [&](Mean& m, int x, int y, int plane) {
        if (inside(x, y) && planeAt(x, y) == plane) m.Add(planes.at(x, y, plane));
    };
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int own = planeAt(x, y);
            for (int plane : {kYe, kMg, kCy, kGreen}) {
                if (plane == own) continue;
                Mean beside, near, diagonal;
                addIf(beside, x - 1, y, plane);
                addIf(beside, x + 1, y, plane);
                addIf(near, x, y - 1, plane);
                addIf(near, x, y + 1, plane);
                for (int dy : {-1, 1})
                    for (int dx : {-1, 1}) addIf(diagonal, x + dx, y + dy, plane);
                double value;
                if (beside.Any()) {
                    value = beside.Value();   // the row's other filter
                } else if (near.Any() && diagonal.Any()) {
                    // The sample straight above or below weighs as much as
                    // the diagonal ones of the other row together.
                    value = (near.Value() + diagonal.Value()) / 2;
                } else {
                    value = near.Any() ? near.Value() : diagonal.Value();
                }
                planes.at(x, y, plane) = float(value);
            }
        }
    }
}

void CmygToBgr(const Planes& planes) {
    PixelBuffer* image = planes.image;
    for (int y = 0; y < image->rows; y++) {
        for (int x = 0; x < image->columns; x++) {
            double ye = planes.at(x, y, kYe), mg = planes.at(x, y, kMg);
            double cy = planes.at(x, y, kCy), green = planes.at(x, y, kGreen);
            double r = mg + ye, g = cy + ye, b = mg + cy;
            if (!(std::max({r, g, b}) > 0)) {   // no yellow, magenta or cyan: no colour, black
                planes.at(x, y, kB) = planes.at(x, y, kG) = planes.at(x, y, kR) = 0.0f;
                continue;
            }
            double o;
            if (r >= g && r >= b) {
                g /= r, b /= r, r = 1, o = std::min(g, b) / 2;
            } else if (g >= b) {
                r /= g, b /= g, g = 1, o = std::min(r, b) / 2;
            } else {
                r /= b, g /= b, b = 1, o = std::min(r, g) / 2;
            }
            r -= o, g -= o, b -= o;
            double k = 0.75 * (ye + mg + cy + green) / (r + g + b);
            planes.at(x, y, kB) = float(b * k);
            planes.at(x, y, kG) = float(g * k);
            planes.at(x, y, kR) = float(r * k);
        }
    }
}

bool RawFrame(const PixelBuffer* frame) { return frame && frame->channels == 1; }

}  // namespace

int CfaPatternCode(const char* text) {
    if (!text) return 0;
    for (const PatternName& pattern : kPatterns) {
        size_t i = 0;
        while (pattern.name[i] && text[i] && FoldCase(text[i]) == pattern.name[i]) i++;
        if (!pattern.name[i]) return pattern.code;
    }
    return 0;
}

int CfaCodeOfFrameSize(int64_t width, int64_t height) {
    struct CameraSize { int64_t width, height; int code; };
    static const CameraSize kSizes[] = {
        {1392, 1040, 0x00001}, {2312, 1720, 0x10101}, {752, 580, 0x00002}, {659, 494, 0x00001},
    };
    for (const CameraSize& size : kSizes)
        if (size.width == width && size.height == height) return size.code;
    return 0;
}

int CfaPatternName(char* buffer, size_t size, int code) {
    if (!buffer) return 0;
    if (size == 0) return 1;
    buffer[0] = 0;
    int kind = CfaKind(code);
    if (kind != kCfaKindBayer && kind != kCfaKindComplementary) return 1;
    int rows = kind == kCfaKindBayer ? 2 : 4;
    int wanted = kind | ((CfaColumnPhase(code) & 1) << 8) | ((CfaRowPhase(code) % rows) << 16);
    for (const PatternName& pattern : kPatterns)
        if (pattern.code == wanted && std::strlen(pattern.name) < size) std::strcpy(buffer, pattern.name);
    return 1;
}

double CubicMidpointClamped(double p0, double p1, double p2, double p3) {
    double v = (-p0 + 9 * p1 + 9 * p2 - p3) / 16;
    return std::max(v, std::min(p1, p2));
}

float CurveOfLevelMode(int levelMode) {
    if (levelMode >= 3) return 0.0f;
    return levelMode == 0 ? -0.33333334f : -1.6666666f;
}

PixelBuffer* DemosaicRggb(const PixelBuffer* frame, int columnPhase, int rowPhase, int levelMode) {
    if (!RawFrame(frame)) return nullptr;
    PixelBuffer* image = NewResult(frame, 0.0f);
    if (!image) return nullptr;
    Planes planes{image};
    columnPhase &= 1, rowPhase &= 1;
    for (int y = 0; y < image->rows; y++) {
        const int q = (y + rowPhase) & 1;
        float* row = reinterpret_cast<float*>(image->rowTable[y]);
        // The two planes of the row's sites, by column parity.
        const int planeOf[2] = {BayerPlane(q, columnPhase), BayerPlane(q, columnPhase ^ 1)};
        PlaceRawRow(frame, y, [&](int x, float v) { row[4 * x + planeOf[x & 1]] = v; });
    }
    InterpolateBayerPlanes(planes, columnPhase, rowPhase);
    ComputeDisplayLevels(image, levelMode);
    BalanceColourLevels(image);
    FinishResult(image, levelMode);
    return image;
}

PixelBuffer* DemosaicCmyg(const PixelBuffer* frame, int columnPhase, int rowPhase, int levelMode) {
    if (!RawFrame(frame)) return nullptr;
    PixelBuffer* image = NewResult(frame, CurveOfLevelMode(1));
    if (!image) return nullptr;
    Planes planes{image};
    columnPhase &= 1, rowPhase &= 3;
    for (int y = 0; y < image->rows; y++)
        for (int x = 0; x < image->columns; x++)
            planes.at(x, y, CmygPlane((y + rowPhase) & 3, (x + columnPhase) & 1)) = RawSample(frame, x, y);
    InterpolateCmygPlanes(planes, columnPhase, rowPhase);
    CmygToBgr(planes);
    ComputeDisplayLevels(image, levelMode);
    BalanceColourLevels(image);
    NormaliseChroma(image);
    FinishResult(image, levelMode);
    return image;
}

PixelBuffer* MonoToColour(const PixelBuffer* frame, int levelMode) {
    if (!RawFrame(frame)) return nullptr;
    PixelBuffer* image = NewPixelBuffer(frame->columns, frame->rows, 4, -32);
    if (!image) return nullptr;
    image->resolution = frame->resolution;
    for (DisplayLevels& levels : image->levels) levels = {0.0f, 0.0f, 65535.0f};
    const bool read = frame->bits == 16 || frame->bits == -32;
    for (int y = 0; y < image->rows; y++) {
        float* p = reinterpret_cast<float*>(image->rowTable[y]);
        for (int x = 0; x < image->columns; x++, p += 4) {
            float v = read ? RawSample(frame, x, y) : 0.0f;
            p[0] = p[1] = p[2] = v;
        }
    }
    ComputeDisplayLevels(image, levelMode);
    FinishResult(image, levelMode);
    return image;
}

namespace {

// One line of samples of a frame, by index along the line: a row (fixed y)
// or a column (fixed x).
struct FrameLine {
    PixelBuffer* frame;
    int fixed;
    bool isRow;
    uint8_t* at(int i) const {
        int x = isRow ? i : fixed, y = isRow ? fixed : i;
        return frame->rowTable[y] + size_t(x) * size_t(PixelBytes(1, frame->bits));
    }
};

template <class T>
T Get(const uint8_t* p) { T v; std::memcpy(&v, p, sizeof v); return v; }
template <class T>
void Put(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }

// Factor 1: the odd positions of a line of n samples from their even
// neighbours (the one before alone at the end).
void FillHalves(const FrameLine& line, int n) {
    for (int i = 1; i < n; i += 2) {
        uint8_t* before = line.at(i - 1);
        uint8_t* after = i + 1 < n ? line.at(i + 1) : before;
        if (line.frame->bits == 16)
            Put<uint16_t>(line.at(i), uint16_t((Get<uint16_t>(before) + Get<uint16_t>(after)) / 2));
        else
            Put<float>(line.at(i), (Get<float>(before) + Get<float>(after)) / 2);
    }
}

// Factor 2: positions 4k + 1 .. 4k + 3 of a (1,16) line of n samples from
// the known positions 4k - 4 .. 4k + 8, each outside one replaced by the
// nearest known one inside.
void FillQuarters(const FrameLine& line, int n) {
    const int lastKnown = (n - 1) / 4 * 4;
    auto known = [&](int i) { return double(Get<uint16_t>(line.at(i < 0 ? 0 : i > lastKnown ? lastKnown : i))); };
    for (int k4 = 0; k4 + 1 < n; k4 += 4) {
        double p0 = known(k4 - 4), p1 = known(k4), p2 = known(k4 + 4), p3 = known(k4 + 8);
        if (k4 + 4 > lastKnown) p2 = known(lastKnown), p3 = p2;
        if (k4 + 8 > lastKnown) p3 = p2;
        const double values[3] = {CubicSpline4Clamped(0.25, p0, p1, p2, p3), CubicMidpointClamped(p0, p1, p2, p3),
                                  CubicSpline4Clamped(0.75, p0, p1, p2, p3)};
        for (int j = 0; j < 3 && k4 + 1 + j < n; j++) {
            double v = values[j] >= 65535 ? 65535 : std::trunc(values[j]);
            Put<uint16_t>(line.at(k4 + 1 + j), uint16_t(v < 0 ? 0 : v));
        }
    }
}

}  // namespace

int FillSkippedLines(PixelBuffer* frame, int factor) {
    if (!frame || frame->channels != 1 || (factor != 1 && factor != 2)) return 0;
    const int rows = frame->rows, columns = frame->columns;
    const int step = factor == 1 ? 2 : 4;
    if (factor == 1 && frame->bits != 16 && frame->bits != -32) return 1;
    if (factor == 2 && frame->bits != 16) return 1;
    // Rows first, in the known columns only; then every row's skipped columns.
    for (int x = 0; x < columns; x += step) {
        FrameLine line{frame, x, false};
        factor == 1 ? FillHalves(line, rows) : FillQuarters(line, rows);
    }
    for (int y = 0; y < rows; y++) {
        FrameLine line{frame, y, true};
        factor == 1 ? FillHalves(line, columns) : FillQuarters(line, columns);
    }
    frame->state = kBufferStateChanged;
    return 1;
}
