/*
 * Turns a drawn band of 32-bit pixels into rows of fewer bits, in the band's own memory, and
 * builds the palette that the packed indexes refer to. A depth code picks the format; the palette
 * and the packing must be given the same code, since the indexes computed per pixel assume the
 * palette's layout. The dithered formats spread each pixel's rounding remainder to the right and
 * downwards. The downward part lives in the caller's carry bytes, so bands of one image must be
 * packed in row order with the same carry.
 */
#include "output/rasterpack.h"

#include <cstring>
#include <vector>

// Indexed by the top two bits of each channel, red first: red 200, green 100, blue 30 give 16 * 3
// + 4 * 1 + 0 = 52. The values are indexes into the palette of code 4.
const uint8_t EgaQuantTable[64] = {
    0, 0, 1, 1,  0, 0, 1, 1,   2, 2, 3, 3,   2, 2, 3, 11,    // red 0
    0, 0, 1, 1,  0, 8, 9, 9,   2, 10, 11, 11, 2, 10, 11, 11, // red 1
    4, 4, 5, 5,  4, 12, 13, 13, 6, 7, 7, 9,  6, 10, 10, 11,  // red 2
    4, 4, 5, 5,  4, 12, 13, 13, 6, 14, 12, 13, 14, 14, 14, 15,   // red 3
};

namespace {

// Grey of a pixel: the mean of its channels, rounded up when the remainder
// is 2.
int GreyOf(uint32_t p) {
    const int sum = int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF);
    return sum / 3 + (sum % 3 == 2 ? 1 : 0);
}

void Entry(uint8_t* table, int i, int red, int green, int blue) {
    table[4 * i] = uint8_t(blue);
    table[4 * i + 1] = uint8_t(green);
    table[4 * i + 2] = uint8_t(red);
    table[4 * i + 3] = 0;
}

// One step of the diffusion: the output level of t, the remainder shared
// between the carry to the right and the CarryLine below.
int Diffuse(int value, int* right, uint8_t* below, int step) {
    // On entry below holds what the row above left at this column; it is overwritten further down
    // with the share for the next row.
    const int t = value + *right + *below;
    const int most = 255 / step;
    const int level = t / step > most ? most : t / step;
    // The two shares add up to r, so no remainder is lost to rounding: with step 51, t = 300 gives
    // level 5 and r = 45, split into 22 below and 23 to the right.
    const int r = t % step;
    *below = uint8_t(r >> 1);
    *right = (r >> 1) + (r & 1);
    return level;
}

}  // namespace

uint32_t OutputDepthCode(uint32_t code) {
    switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 24: return code;
    default: return 32;
    }
}

int OutputBitsPerPixel(uint32_t code) {
    switch (OutputDepthCode(code)) {
    case 1: case 2: return 1;
    case 3: case 4: return 4;
    case 6: case 8: return 8;
    case 24: return 24;
    default: return 32;
    }
}

// Rows are padded to whole 32-bit words: 10 columns of 24 bits are 240 bits, which take 8 words or
// 32 bytes.
int64_t PackedRowLength(int64_t columns, int bits) { return (columns * bits + 31) / 32 * 4; }

// Added to the starting right carry of PackOutputRow this makes about half a step, so that the
// first pixel rounds to the nearest level: 63 + 64 = 127 of 255, or 12 + 13 = 25 of 51.
uint8_t CarryStart(uint32_t code) { return code == 6 ? 12 : 63; }

// Returns the bytes written, 4 per entry, so t needs room for up to 1,024; formats without a
// palette return 0 and leave t untouched.
int BuildOutputPalette(uint8_t* t, uint32_t code) {
    switch (OutputDepthCode(code)) {
    case 1:
    case 2:
        Entry(t, 0, 0, 0, 0);
        Entry(t, 1, 255, 255, 255);
        return 8;
    case 3:
        for (int i = 0; i < 8; i++) Entry(t, i, (i & 4) ? 255 : 0, (i & 2) ? 255 : 0, (i & 1) ? 255 : 0);
        // Multiplying before halving makes the last grey 7 * 73 / 2 = 255. PackOutputRow yields
        // only indexes 0 to 7 for this code.
        for (int i = 8; i < 16; i++) Entry(t, i, (i - 8) * 73 / 2, (i - 8) * 73 / 2, (i - 8) * 73 / 2);
        return 64;
    case 4:
        for (int i = 0; i < 8; i++) Entry(t, i, (i & 4) ? 170 : 0, (i & 2) ? 170 : 0, (i & 1) ? 170 : 0);
        for (int i = 8; i < 16; i++) Entry(t, i, (i & 4) ? 255 : 85, (i & 2) ? 255 : 85, (i & 1) ? 255 : 85);
        return 64;
    case 6: {
        for (int i = 0; i < 8; i++) Entry(t, i, (i & 4) ? 170 : 0, (i & 2) ? 170 : 0, (i & 1) ? 170 : 0);
        for (int i = 8; i < 12; i++) Entry(t, i, 0, 0, 0);
        for (int i = 12; i < 20; i++) Entry(t, i, (i - 12) * 0x11, (i - 12) * 0x11, (i - 12) * 0x11);
        // The colour cube that PackOutputRow indexes: its levels 0 to 5 are steps of 51, and white
        // is 20 + 180 + 30 + 5 = 235.
        for (int r = 0; r < 6; r++)
            for (int g = 0; g < 6; g++)
                for (int b = 0; b < 6; b++) Entry(t, 20 + 36 * r + 6 * g + b, 51 * r, 51 * g, 51 * b);
        for (int i = 236; i < 244; i++) Entry(t, i, 0x88 + (i - 236) * 0x11, 0x88 + (i - 236) * 0x11, 0x88 + (i - 236) * 0x11);
        for (int i = 244; i < 248; i++) Entry(t, i, 255, 255, 255);
        for (int i = 248; i < 256; i++)
            Entry(t, i, (i & 4) ? 255 : 85, (i & 2) ? 255 : 85, (i & 1) ? 255 : 85);
        return 1024;
    }
    case 8:
        for (int i = 0; i < 256; i++) Entry(t, i, i, i, i);
        return 1024;
    default:
        return 0;
    }
}

// Packs the whole band, not one row, and returns its size in bytes. Except at 32 bits, where
// nothing is changed, the pixels are overwritten and the band must be drawn again before further
// use as a Canvas. The carry needs one byte per column for codes 1 and 2, three for 3 and 6.
int64_t PackOutputRow(OutputRaster& raster, uint8_t* carry, uint32_t code) {
    const Canvas& band = raster.Band;
    code = OutputDepthCode(code);
    const int64_t columns = int64_t(band.lastColumn) + 1, rows = int64_t(band.lastRow) + 1;
    const int bits = OutputBitsPerPixel(code);
    if (bits == 32) return rows * columns * 4;
    const int64_t length = PackedRowLength(columns, bits);
    uint8_t* base = reinterpret_cast<uint8_t*>(band.pixels);
    std::vector<uint8_t> packed(static_cast<size_t>(length));
    for (int64_t y = 0; y < rows; y++) {
        const uint32_t* source = reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(band.stride));
        // The formats below a byte per pixel OR their bits in, and the padding must not keep bytes
        // of the previous row.
        std::memset(packed.data(), 0, packed.size());
        int right[3] = {64, 64, 64};
        if (code == 6) right[0] = right[1] = right[2] = 13;
        for (int64_t x = 0; x < columns; x++) {
            const uint32_t p = source[x];
            const int blue = p & 0xFF, green = (p >> 8) & 0xFF, red = (p >> 16) & 0xFF;
            switch (code) {
            case 1:
            case 2: {
                int v = GreyOf(p);
                // With carries of 64 and 63, both 0 and 255 leave a remainder of 127, which splits
                // into 63 and 64 again, so the dithering never alters this plain threshold.
                if (code == 1) v = v >= 128 ? 255 : 0;
                if (Diffuse(v, &right[0], &carry[x], 255)) packed[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                break;
            }
            case 3: {
                const int b = Diffuse(blue, &right[0], &carry[3 * x], 255);
                const int g = Diffuse(green, &right[1], &carry[3 * x + 1], 255);
                const int r = Diffuse(red, &right[2], &carry[3 * x + 2], 255);
                packed[size_t(x / 2)] |= uint8_t((b + 2 * g + 4 * r) << ((x & 1) ? 0 : 4));
                break;
            }
            case 4:
                packed[size_t(x / 2)] |=
                    uint8_t(EgaQuantTable[16 * (red >> 6) + 4 * (green >> 6) + (blue >> 6)] << ((x & 1) ? 0 : 4));
                break;
            case 6: {
                const int b = Diffuse(blue, &right[0], &carry[3 * x], 51);
                const int g = Diffuse(green, &right[1], &carry[3 * x + 1], 51);
                const int r = Diffuse(red, &right[2], &carry[3 * x + 2], 51);
                packed[size_t(x)] = uint8_t(20 + 36 * r + 6 * g + b);
                break;
            }
            case 8:
                packed[size_t(x)] = uint8_t(GreyOf(p));
                break;
            default:   // 24
                packed[size_t(3 * x)] = uint8_t(blue);
                packed[size_t(3 * x + 1)] = uint8_t(green);
                packed[size_t(3 * x + 2)] = uint8_t(red);
                break;
            }
        }
        // A packed row is never longer than its source row, so it never
        // overtakes rows still to be read.
        std::memcpy(base + size_t(y) * size_t(length), packed.data(), packed.size());
    }
    return rows * length;
}
