// The tolerance band of one reference pixel, and the reading, comparing and
// writing of one pixel of any of the seven pixel types by its sample words
// (the form a pixel value text carries). Shared by the pixel edits and the
// selection mask scans, so every one of them judges a pixel the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/pixelbuffer.h"

// Band limits per channel (B, G, R for colour; the first for grey), as
// doubles: integer limits exactly, float limits already rounded to floats.
struct SampleBand {
    int channels, bits;
    double low[3], high[3];
};

inline float FloatOfBits(uint32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}
inline uint32_t BitsOfFloat(float f) {
    uint32_t word;
    std::memcpy(&word, &f, 4);
    return word;
}

// The reference's value in channel k (0 for grey; B, G, R for colour), as
// the sample words give it.
inline double ReferenceChannel(int channels, int bits, const uint32_t words[4], int k) {
    switch (channels * 100 + bits) {
    case 108: return words[0] & 0xFF;                    // palette index
    case 116: return words[0] & 0xFFFF;                  // unsigned 16-bit
    case 84: return int16_t(words[0] & 0xFFFF);          // (1,-16) signed 16-bit
    case 132: return int32_t(words[0]);                  // signed 32-bit
    case 68: return FloatOfBits(words[0]);               // (1,-32) float
    case 408: return (words[0] >> (8 * k)) & 0xFF;       // B, G, R bytes of the word
    case 368: return FloatOfBits(words[k]);              // (4,-32) floats B, G, R
    default: return 0;
    }
}

// The band reference +- width[k] in each channel; integer types take the
// widths truncated toward zero, float types round the limits to floats.
inline SampleBand MakeSampleBand(int channels, int bits, const uint32_t reference[4], const double width[3]) {
    SampleBand band{channels, bits, {0, 0, 0}, {0, 0, 0}};
    const int n = channels == 4 ? 3 : 1;
    for (int k = 0; k < n; k++) {
        const double r = ReferenceChannel(channels, bits, reference, k);
        if (bits == -32) {
            band.low[k] = float(r - width[k]);
            band.high[k] = float(r + width[k]);
        } else {
            const double w = std::trunc(width[k]);
            band.low[k] = r - w;
            band.high[k] = r + w;
        }
    }
    return band;
}

// Channel k of a pixel of the band's type.
inline double PixelChannel(const SampleBand& band, const uint8_t* pixel, int k) {
    switch (band.channels * 100 + band.bits) {
    case 108: return pixel[0];
    case 116: { uint16_t v; std::memcpy(&v, pixel, 2); return v; }
    case 84: { int16_t v; std::memcpy(&v, pixel, 2); return v; }
    case 132: { int32_t v; std::memcpy(&v, pixel, 4); return v; }
    case 68: { float v; std::memcpy(&v, pixel, 4); return v; }
    case 408: return pixel[k];
    case 368: { float v; std::memcpy(&v, pixel + 4 * k, 4); return v; }
    default: return 0;
    }
}

// Whether every channel of the pixel lies in its band (ends included); NaN
// never does.
inline bool InSampleBand(const SampleBand& band, const uint8_t* pixel) {
    const int n = band.channels == 4 ? 3 : 1;
    for (int k = 0; k < n; k++) {
        const double v = PixelChannel(band, pixel, k);
        if (!(v >= band.low[k] && v <= band.high[k])) return false;
    }
    return true;
}

// Whether two colours given as sample words are the same for a flood or a
// replacement: integer types at their width, (4,8) by B, G and R, floats by
// value, or by bit pattern when `bitwise`.
inline bool SameColourWords(int channels, int bits, const uint32_t a[4], const uint32_t b[4], bool bitwise) {
    switch (channels * 100 + bits) {
    case 108: return (a[0] & 0xFF) == (b[0] & 0xFF);
    case 116:
    case 84: return (a[0] & 0xFFFF) == (b[0] & 0xFFFF);
    case 132: return a[0] == b[0];
    case 68: return bitwise ? a[0] == b[0] : FloatOfBits(a[0]) == FloatOfBits(b[0]);
    case 408: return (a[0] & 0xFFFFFF) == (b[0] & 0xFFFFFF);
    case 368:
        for (int k = 0; k < 3; k++)
            if (bitwise ? a[k] != b[k] : FloatOfBits(a[k]) != FloatOfBits(b[k])) return false;
        return true;
    default: return false;
    }
}

// The sample words of a pixel (unused words 0).
inline void ReadPixelWords(int channels, int bits, const uint8_t* pixel, uint32_t words[4]) {
    words[0] = words[1] = words[2] = words[3] = 0;
    const int bytes = PixelBytes(channels, bits);
    if (bytes > 0) std::memcpy(words, pixel, size_t(bytes));
}

// Stores the sample words at the pixel, at the type's width: the low byte,
// the low 16 bits, the 32-bit word ((4,8) with its fourth byte) or four words.
inline void WritePixelWords(int channels, int bits, uint8_t* pixel, const uint32_t words[4]) {
    const int bytes = PixelBytes(channels, bits);
    if (bytes > 0) std::memcpy(pixel, words, size_t(bytes));
}

// Whether the pixel holds the new colour as a flood's filled test sees it:
// (4,8) the whole word, (1,-32) by value (by bit pattern when `bitwise`),
// (4,-32) B, G and R by value, the others at their width.
inline bool PixelHoldsColour(int channels, int bits, const uint8_t* pixel, const uint32_t colour[4], bool bitwise) {
    uint32_t words[4];
    ReadPixelWords(channels, bits, pixel, words);
    if (channels == 4 && bits == 8) return words[0] == colour[0];
    return SameColourWords(channels, bits, words, colour, bitwise);
}
