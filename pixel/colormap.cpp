// The colour-picker picture.
#include "pixel/colormap.h"

#include <cstdint>
#include <cstring>

namespace {

struct Rgb {
    int r, g, b;
};

// Top half: row i from white (i = 0) to the full colour (i = 255) at hue
// position k of segment s.
Rgb TowardColour(int s, int k, int i) {
    int w = 255 - i, up = i * k / 256, down = i * (255 - k) / 256;
    switch (s) {
    case 0: return {255, w, w + down};   // magenta to red
    case 1: return {255, w + up, w};     // red to yellow
    case 2: return {w + down, 255, w};   // yellow to green
    case 3: return {w, 255, w + up};     // green to cyan
    case 4: return {w, w + down, 255};   // cyan to blue
    default: return {w + up, w, 255};    // blue to magenta
    }
}

// Bottom half: row i from the full colour (i = 0) to black (i = 255).
Rgb TowardBlack(int s, int k, int i) {
    int a = 255 - i, up = a * k / 256, down = a * (255 - k) / 256;
    switch (s) {
    case 0: return {a, 0, down};
    case 1: return {a, up, 0};
    case 2: return {down, a, 0};
    case 3: return {0, a, up};
    case 4: return {0, down, a};
    default: return {up, 0, a};
    }
}

}  // namespace

PixelBuffer* BuildRgbColorMap() {
    PixelBuffer* map = NewPixelBuffer(kColorMapColumns, kColorMapRows, 4, 8);
    if (!map) return nullptr;
    map->resolution = kColorMapResolution;
    for (int row = 0; row < kColorMapRows; row++) {
        uint8_t* out = map->rowTable[row];
        for (int column = 0; column < kColorMapColumns; column++) {
            int s = column / 256, k = column % 256;
            Rgb c = row < 256 ? TowardColour(s, k, row) : TowardBlack(s, k, row - 256);
            uint32_t word = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            std::memcpy(out + column * 4, &word, 4);
        }
    }
    return map;
}
