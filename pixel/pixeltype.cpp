// Pixel type conversion. One walk per pair of source and target type: the
// type switch is outside the row loops, and the walks are templates over
// the source's sample type. The display table and the quantisers' error
// row belong to the call, so conversions may run on several threads at once.
#include "pixel/pixeltype.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "pixel/demosaic.h"
#include "pixel/displaystretch.h"

namespace {

constexpr double kThird = double(0.33333334f);   // the single-precision third
constexpr float kRawCurve = -1.6666666f;
constexpr int kQuantiserCarry = 13;              // added to each channel at a row's start
constexpr int32_t kSampleCount = 1;              // the fourth word of a single frame

struct CubeTable {
    uint32_t colours[256];
    CubeTable() {
        auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; };
        for (int i = 0; i < 8; i++)   // the dim colours, red in bit 2, green 1, blue 0
            colours[i] = rgb(i & 4 ? 0xAA : 0, i & 2 ? 0xAA : 0, i & 1 ? 0xAA : 0);
        for (int i = 8; i <= 12; i++) colours[i] = 0;
        for (int k = 1; k <= 7; k++) colours[12 + k] = 0x11u * k * 0x010101u;
        for (int r = 0; r < 6; r++)
            for (int g = 0; g < 6; g++)
                for (int b = 0; b < 6; b++) colours[20 + 36 * r + 6 * g + b] = rgb(0x33u * r, 0x33u * g, 0x33u * b);
        for (int k = 8; k <= 15; k++) colours[228 + k] = 0x11u * k * 0x010101u;
        for (int i = 244; i <= 247; i++) colours[i] = 0xFFFFFF;
        for (int i = 0; i < 8; i++) colours[248 + i] = rgb(i & 4 ? 0xFF : 0x55, i & 2 ? 0xFF : 0x55, i & 1 ? 0xFF : 0x55);
    }
};

// The palette of (4,8) images reduced to (1,8): six levels of red and blue,
// seven of green.
void FillPalette676(uint32_t* palette) {
    palette[0] = 0;
    palette[1] = 0x555555;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 7; g++)
            for (int b = 0; b < 6; b++)
                palette[2 + 42 * r + 6 * g + b] = uint32_t(0x33 * r) << 16 | uint32_t(255 * g / 6) << 8 | uint32_t(0x33 * b);
    palette[254] = 0xAAAAAA;
    palette[255] = 0xFFFFFF;
}

void FillGreyRamp(uint32_t* palette) {
    for (uint32_t i = 0; i < 256; i++) palette[i] = i * 0x010101u;
}

bool IsGreyRamp(const uint32_t* palette) {
    for (uint32_t i = 0; i < 256; i++)
        if (palette[i] != i * 65793u) return false;
    return true;
}

template <class T> inline T Load(const uint8_t* row, int x) {
    T v;
    std::memcpy(&v, row + sizeof(T) * size_t(x), sizeof(T));
    return v;
}
template <class T> inline void Store(uint8_t* row, int x, T v) { std::memcpy(row + sizeof(T) * size_t(x), &v, sizeof(T)); }

// The nearest integer (halves to even) of v held within lo..hi; NaN is 0.
inline int64_t RoundWithin(double v, double lo, double hi) {
    if (std::isnan(v)) return 0;
    v = std::nearbyint(v);
    return int64_t(v < lo ? lo : v > hi ? hi : v);
}
inline int64_t Truncated(double v) {
    if (std::isnan(v)) return 0;
    return int64_t(v < -9e18 ? -9e18 : v > 9e18 ? 9e18 : v);
}

// Calls f(x, y, sample) for every sample of a one-channel image of 16, -16,
// 32 or -32 bits, the sample in its own type.
template <class T, class F> void WalkGrey(const PixelBuffer* s, F& f) {
    for (int y = 0; y < s->rows; y++) {
        const uint8_t* row = s->rowTable[y];
        for (int x = 0; x < s->columns; x++) f(x, y, Load<T>(row, x));
    }
}
template <class F> void ForEachGrey(const PixelBuffer* s, F f) {
    switch (s->bits) {
    case 16: WalkGrey<uint16_t>(s, f); break;
    case -16: WalkGrey<int16_t>(s, f); break;
    case 32: WalkGrey<int32_t>(s, f); break;
    case -32: WalkGrey<float>(s, f); break;
    default: break;
    }
}

// Calls f(x, y, b, g, r) for every pixel of a byte colour source: a
// palette image's entry, or a (4,8) pixel's bytes.
template <class F> void ForEachByteColour(const PixelBuffer* s, F f) {
    for (int y = 0; y < s->rows; y++) {
        const uint8_t* row = s->rowTable[y];
        if (s->channels == 1) {
            for (int x = 0; x < s->columns; x++) {
                uint32_t c = s->palette[row[x]];
                f(x, y, int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255));
            }
        } else {
            for (int x = 0; x < s->columns; x++) f(x, y, int(row[4 * x]), int(row[4 * x + 1]), int(row[4 * x + 2]));
        }
    }
}

// Calls f(x, y, b, g, r) for every pixel of a (4,-32) image.
template <class F> void ForEachFloatColour(const PixelBuffer* s, F f) {
    for (int y = 0; y < s->rows; y++) {
        const float* row = reinterpret_cast<const float*>(s->rowTable[y]);
        for (int x = 0; x < s->columns; x++) f(x, y, row[4 * x], row[4 * x + 1], row[4 * x + 2]);
    }
}

// The display byte of an integer grey sample by the luminance levels,
// without floating-point work in the walk.
struct IntegerDisplay {
    int64_t lo, span;
    const uint8_t* table;
    IntegerDisplay(const PixelBuffer* s, const uint8_t* t) : table(t) {
        lo = Truncated(s->levels[kLevelsLuminance].low);
        span = Truncated(s->levels[kLevelsLuminance].high) - lo;
        if (span < 1) span = 1;   // no range: every sample shows as black
    }
    uint8_t operator()(int64_t v) const {
        int64_t d = v < lo ? 0 : v - lo >= span ? span - 1 : v - lo;
        return table[d * 65536 / span];
    }
};

// The display byte of a float sample by one triplet's levels.
struct FloatDisplay {
    double low;
    float factor;
    const uint8_t* table;
    FloatDisplay(const DisplayLevels& l, const uint8_t* t)
        : low(l.low), factor(float(65536.0 / (double(l.high) - l.low))), table(t) {}
    uint8_t operator()(double v) const { return table[RoundWithin(double(factor) * (v - low), 0, 65535)]; }
};

// A display byte of any grey sample: integers by the integer rule, floats
// by the float rule.
struct GreyDisplay {
    IntegerDisplay integer;
    FloatDisplay real;
    GreyDisplay(const PixelBuffer* s, const uint8_t* t) : integer(s, t), real(s->levels[kLevelsLuminance], t) {}
    template <class T> uint8_t operator()(T v) const {
        if constexpr (std::is_integral_v<T>) return integer(int64_t(v));
        else return real(double(v));
    }
};

// The error-diffusing quantiser: per row the carries start at 13, and half
// of each channel's remainder goes to the same column of the next row
// (the error row), the other half, rounded up, to the next pixel.
struct Quantiser {
    std::vector<uint8_t> errors;   // B, G, R per column
    int carry[3] = {kQuantiserCarry, kQuantiserCarry, kQuantiserCarry};
    explicit Quantiser(int columns) : errors(size_t(columns) * 3, 0) {}
    void StartRow() { carry[0] = carry[1] = carry[2] = kQuantiserCarry; }
    // Six levels, 51 apart.
    int Six(int x, int channel, int byte) {
        uint8_t& e = errors[size_t(x) * 3 + channel];
        int t = byte + carry[channel] + e;
        int r = t % 51;
        e = uint8_t(r / 2);
        carry[channel] = r / 2 + r % 2;
        return t / 51;
    }
    // Seven levels, on the doubled value 85 apart.
    int Seven(int x, int channel, int byte) {
        uint8_t& e = errors[size_t(x) * 3 + channel];
        int t = 2 * (byte + carry[channel] + e);
        int r = t % 85;
        e = uint8_t(r / 4);
        carry[channel] = r / 4 + (r / 2) % 2;
        return t / 85;
    }
};

void SetAllLevels(PixelBuffer* d, DisplayLevels levels) {
    for (DisplayLevels& l : d->levels) l = levels;
}

// ---- Targets

void ToPalette(const PixelBuffer* s, PixelBuffer* d, const uint8_t* table) {
    if (s->channels == 1) {   // grey: its display bytes on the grey ramp
        FillGreyRamp(d->palette);
        GreyDisplay show(s, table);
        ForEachGrey(s, [&](int x, int y, auto v) { d->rowTable[y][x] = show(v); });
        return;
    }
    Quantiser q(s->columns);
    int lastRow = -1;
    if (s->bits == 8) {       // (4,8): into the 6 x 7 x 6 palette
        FillPalette676(d->palette);
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) {
            if (y != lastRow) q.StartRow(), lastRow = y;
            int lb = q.Six(x, 0, b), lg = q.Seven(x, 1, g), lr = q.Six(x, 2, r);
            d->rowTable[y][x] = uint8_t(2 + 42 * lr + 6 * lg + lb);
        });
        return;
    }
    // (4,-32): the display bytes of each channel into the CubePalette.
    std::memcpy(d->palette, CubePalette(), sizeof d->palette);
    FloatDisplay showB(s->levels[kLevelsBlue], table), showG(s->levels[kLevelsGreen], table),
        showR(s->levels[kLevelsRed], table);
    ForEachFloatColour(s, [&](int x, int y, float b, float g, float r) {
        if (y != lastRow) q.StartRow(), lastRow = y;
        int lb = q.Six(x, 0, showB(b)), lg = q.Six(x, 1, showG(g)), lr = q.Six(x, 2, showR(r));
        d->rowTable[y][x] = uint8_t(20 + 36 * lr + 6 * lg + lb);
    });
}

void ToUnsigned16(const PixelBuffer* s, PixelBuffer* d) {
    const DisplayLevels lum = s->levels[kLevelsLuminance];
    auto put = [&](int x, int y, int64_t v) { Store<uint16_t>(d->rowTable[y], x, uint16_t(v)); };
    if (s->bits == 8) {       // palette or byte colour: the sum of the three
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) { put(x, y, b + g + r); });
        SetAllLevels(d, {0, 0, 765});
    } else if (s->channels == 4) {
        // Each channel from its levels to 341 .. 10922, the three summed
        // and one added: the levels become 1024 and 32767, brighter pixels
        // run on to 65535.
        double factor[3], low[3];
        for (int c = 0; c < 3; c++) {
            const DisplayLevels& l = s->levels[kLevelsBlue + c];
            factor[c] = 10581.0 / (double(l.high) - l.low);
            low[c] = l.low;
        }
        ForEachFloatColour(s, [&](int x, int y, float b, float g, float r) {
            const float v[3] = {b, g, r};
            int64_t sum = 1;
            for (int c = 0; c < 3; c++) sum += RoundWithin(factor[c] * (v[c] - low[c]) + 341, 0, 21845);
            put(x, y, sum > 65535 ? 65535 : sum);
        });
        for (DisplayLevels& l : d->levels) l.low = 1024, l.high = 32767;
    } else if (s->bits == -16) {
        ForEachGrey(s, [&](int x, int y, auto v) { put(x, y, v < 0 ? 0 : int64_t(v)); });
        SetAllLevels(d, {lum.gamma, std::fmax(lum.low, 0.0f), std::fmax(lum.high, 0.0f)});
    } else {                  // (1,32) and (1,-32)
        ForEachGrey(s, [&](int x, int y, auto v) { put(x, y, RoundWithin(double(v), 0, 65535)); });
        auto held = [](float v) { return v < 0 ? 0.0f : v > 65535 ? 65535.0f : v; };
        SetAllLevels(d, {lum.gamma, held(lum.low), held(lum.high)});
    }
}

void ToSigned16(const PixelBuffer* s, PixelBuffer* d) {
    const DisplayLevels lum = s->levels[kLevelsLuminance];
    auto put = [&](int x, int y, int64_t v) { Store<int16_t>(d->rowTable[y], x, int16_t(v)); };
    auto held = [](const DisplayLevels& l) {
        return DisplayLevels{l.gamma, std::fmax(l.low, -32767.0f), std::fmin(l.high, 32767.0f)};
    };
    if (s->bits == 8) {
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) { put(x, y, b + g + r); });
        SetAllLevels(d, {0, 0, 765});
    } else if (s->channels == 4) {
        ForEachFloatColour(s, [&](int x, int y, float b, float g, float r) {
            put(x, y, RoundWithin((double(b) + g + r) * kThird, -32767, 32767));
        });
        for (int c = 0; c < 4; c++) d->levels[c] = held(s->levels[c]);
    } else if (s->bits == 16) {
        ForEachGrey(s, [&](int x, int y, auto v) { put(x, y, v > 32767 ? 32767 : int64_t(v)); });
        for (DisplayLevels& l : d->levels) l.high = std::fmin(lum.high, 32767.0f);
    } else {                  // (1,32) and (1,-32)
        ForEachGrey(s, [&](int x, int y, auto v) { put(x, y, RoundWithin(double(v), -32767, 32767)); });
        SetAllLevels(d, held(lum));
    }
}

void ToSigned32(const PixelBuffer* s, PixelBuffer* d) {
    // Floats beyond the 32-bit range are held at its ends.
    auto put = [&](int x, int y, int64_t v) { Store<int32_t>(d->rowTable[y], x, int32_t(v)); };
    constexpr double kLow = -2147483648.0, kHigh = 2147483647.0;
    if (s->bits == 8) {
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) { put(x, y, b + g + r); });
        SetAllLevels(d, {0, 0, 765});
    } else if (s->channels == 4) {
        ForEachFloatColour(s, [&](int x, int y, float b, float g, float r) {
            put(x, y, RoundWithin((double(b) + g + r) * kThird, kLow, kHigh));
        });
    } else {
        ForEachGrey(s, [&](int x, int y, auto v) {
            if constexpr (std::is_integral_v<decltype(v)>) put(x, y, int64_t(v));
            else put(x, y, RoundWithin(double(v), kLow, kHigh));
        });
    }
}

void ToFloat(const PixelBuffer* s, PixelBuffer* d) {
    auto put = [&](int x, int y, double v) { Store<float>(d->rowTable[y], x, float(v)); };
    if (s->bits == 8) {
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) { put(x, y, double(b + g + r) * kThird); });
        SetAllLevels(d, {0, 0, 255});
    } else if (s->channels == 4) {
        ForEachFloatColour(s, [&](int x, int y, float b, float g, float r) { put(x, y, (double(b) + g + r) * kThird); });
        double low = 0, high = 0;
        for (int c = kLevelsBlue; c <= kLevelsRed; c++) low += s->levels[c].low, high += s->levels[c].high;
        SetAllLevels(d, {s->levels[kLevelsLuminance].gamma, float(low / 3), float(high / 3)});
    } else {
        ForEachGrey(s, [&](int x, int y, auto v) { put(x, y, double(v)); });
    }
}

void ToByteColour(const PixelBuffer* s, PixelBuffer* d, const uint8_t* table) {
    auto put = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
        uint8_t* p = d->rowTable[y] + 4 * x;
        p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
    };
    if (s->bits == 8) {       // a palette image's entries
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) { put(x, y, uint8_t(b), uint8_t(g), uint8_t(r)); });
    } else if (s->channels == 4) {
        FloatDisplay showB(s->levels[kLevelsBlue], table), showG(s->levels[kLevelsGreen], table),
            showR(s->levels[kLevelsRed], table);
        ForEachFloatColour(s, [&](int x, int y, float b, float g, float r) { put(x, y, showB(b), showG(g), showR(r)); });
    } else {
        GreyDisplay show(s, table);
        ForEachGrey(s, [&](int x, int y, auto v) {
            uint8_t byte = show(v);
            put(x, y, byte, byte, byte);
        });
    }
}

void ToFloatColour(const PixelBuffer* s, PixelBuffer* d) {
    auto put = [&](int x, int y, float b, float g, float r) {
        float* p = reinterpret_cast<float*>(d->rowTable[y]) + 4 * x;
        p[0] = b, p[1] = g, p[2] = r;
        std::memcpy(p + 3, &kSampleCount, 4);
    };
    if (s->bits == 8) {
        ForEachByteColour(s, [&](int x, int y, int b, int g, int r) { put(x, y, float(b), float(g), float(r)); });
        SetAllLevels(d, {0, 0, 255});
    } else {
        ForEachGrey(s, [&](int x, int y, auto v) { put(x, y, float(v), float(v), float(v)); });
        SetAllLevels(d, s->levels[kLevelsLuminance]);
    }
}

// Automatic levels and the raw frames' curve.
void LevelAsRawColour(PixelBuffer* image) {
    ComputeDisplayLevels(image, -1);
    for (DisplayLevels& l : image->levels) l.gamma = kRawCurve;
}

}  // namespace

const uint32_t* CubePalette() {
    static const CubeTable table;
    return table.colours;
}

namespace {

// ConvertPixelType's body; a conversion that makes a buffer takes *spare
// instead when it has the result's size and type (every sample is written,
// the header copied as into a new one).
PixelBuffer* Convert(PixelBuffer* source, int channels, int bits, int freeSource, PixelBuffer** spare) {
    if (!source) return nullptr;
    if (bits == -32 && channels != 0 && channels != 1) channels = 4;
    bool rawColour = false;
    if (channels == 0 && bits == 0) {          // the automatic float type
        if (source->bits == 32 || source->bits == -32) return source;
        bool grey = source->channels == 1 && (source->bits != 8 || IsGreyRamp(source->palette));
        channels = grey ? 1 : 4, bits = -32;
    } else if (channels == 0 && bits == -32) { // colour from a raw camera frame
        if (source->channels == 1) {
            int code = source->colourMatrix[0] ? CfaPatternCode(source->colourMatrix)
                                               : CfaCodeOfFrameSize(source->columns, source->rows);
            int kind = CfaKind(code);
            if (kind == kCfaKindBayer || kind == kCfaKindComplementary) {
                PixelBuffer* made = kind == kCfaKindBayer
                                        ? DemosaicRggb(source, CfaColumnPhase(code), CfaRowPhase(code), 1)
                                        : DemosaicCmyg(source, CfaColumnPhase(code), CfaRowPhase(code), 1);
                if (made && freeSource) FreePixelBuffer(source);
                return made;
            }
        } else if (source->bits == -32) {
            LevelAsRawColour(source);
            return source;
        }
        channels = 4, bits = -32, rawColour = true;
    }
    if (!PixelBytes(channels, bits)) return nullptr;
    if (channels == source->channels && bits == source->bits) return source;
    if (!PixelBytes(source->channels, source->bits)) return nullptr;

    PixelBuffer* result = nullptr;
    if (spare && *spare && (*spare)->columns == source->columns && (*spare)->rows == source->rows &&
        (*spare)->channels == channels && (*spare)->bits == bits && *spare != source) {
        result = *spare;
        *spare = nullptr;
    } else {
        result = NewPixelBuffer(source->columns, source->rows, channels, bits);
    }
    if (!result) return nullptr;
    CopyPixelHeader(result, source);
    result->state = kBufferStateChanged;
    if (channels == 1 && bits != 8) std::memset(result->palette, 0, sizeof result->palette);
    // The display table of the luminance curve, for the targets of bytes.
    std::vector<uint8_t> table;
    if (bits == 8) {
        table.resize(65536);
        BuildStretchTable(table.data(), source->levels[kLevelsLuminance].gamma);
    }
    switch (channels == 4 ? bits * 10 : bits) {
    case 8: ToPalette(source, result, table.data()); break;      // (1,8)
    case 16: ToUnsigned16(source, result); break;                 // (1,16)
    case -16: ToSigned16(source, result); break;                  // (1,-16)
    case 32: ToSigned32(source, result); break;                   // (1,32)
    case -32: ToFloat(source, result); break;                     // (1,-32)
    case 80: ToByteColour(source, result, table.data()); break;   // (4,8)
    case -320: ToFloatColour(source, result); break;              // (4,-32)
    default: break;   // not reached: both types were checked
    }
    if (rawColour) LevelAsRawColour(result);
    if (freeSource) FreePixelBuffer(source);
    return result;
}

}  // namespace

PixelBuffer* ConvertPixelType(PixelBuffer* source, int channels, int bits, int freeSource) {
    return Convert(source, channels, bits, freeSource, nullptr);
}

PixelBuffer* ConvertPixelTypeReusing(PixelBuffer* source, int channels, int bits, PixelBuffer** spare) {
    return Convert(source, channels, bits, 1, spare);
}

int ConvertPixelArrayTypeReusing(EditingWindow* window, Cell* item, int channels, int bits, PixelBuffer** spare) {
    if (!window || !item) return 0;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    Cell* slot = cells.currentImage;
    PixelBuffer* image = slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr;
    if (!image) return 0;
    PixelBuffer* made = Convert(image, channels, bits, 1, spare);
    if (made) slot->b = WordOfPtr(made);
    return 0;
}

int ConvertPixelArrayType(EditingWindow* window, Cell* item, int channels, int bits) {
    return ConvertPixelArrayTypeReusing(window, item, channels, bits, nullptr);
}
