// Our drawing beside another program's drawing of the same thing: both as
// 8-bit RGB rasters of one size, compared pixel by pixel except along the
// edges of our drawing, where two rasterisers place a boundary a pixel
// apart. Drawings in other colours are compared as ink on paper.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/filters/image_support.h"
#include "tests/render/renderdoc.h"

namespace drawingcompare {

struct Raster {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;   // rows top-down
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// A picture file's pixels (any format ImageMagick reads), through its
// binary PPM; empty when it cannot be read.
inline Raster ReadRaster(const std::string& path) {
    Raster r;
    std::string ppm;
    if (imagetest::RunCommand("convert '" + path + "' -depth 8 ppm:- 2>/dev/null", &ppm) != 0) return r;
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3 || maxval != 255) return {};
    const size_t bytes = size_t(r.width) * size_t(r.height) * 3;
    if (ppm.size() < size_t(used) + 1 + bytes) return {};
    r.rgb.assign(ppm.begin() + used + 1, ppm.begin() + used + 1 + long(bytes));
    return r;
}

inline Raster FromRendered(const RenderedImage& image) {
    Raster r;
    r.width = image.width, r.height = image.height;
    r.rgb.reserve(image.pixels.size() * 3);
    for (uint32_t p : image.pixels) {
        r.rgb.push_back(uint8_t(p >> 16));
        r.rgb.push_back(uint8_t(p >> 8));
        r.rgb.push_back(uint8_t(p));
    }
    return r;
}

// Black wherever the raster differs from its background colour, white
// elsewhere.
inline Raster InkOnly(const Raster& r, uint32_t background) {
    Raster ink = r;
    const uint8_t paper[3] = {uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background)};
    for (size_t i = 0; i + 2 < ink.rgb.size(); i += 3) {
        const bool blank = ink.rgb[i] == paper[0] && ink.rgb[i + 1] == paper[1] && ink.rgb[i + 2] == paper[2];
        ink.rgb[i] = ink.rgb[i + 1] = ink.rgb[i + 2] = blank ? 255 : 0;
    }
    return ink;
}

// The share of pixels that differ by more than a fifth of full scale in a
// colour, leaving out pixels beside an edge of our drawing (where it
// changes colour within one pixel). 1 when the sizes differ.
inline double DifferentShare(const Raster& own, const Raster& other) {
    const Raster &a = own, &b = other;
    if (a.width != b.width || a.height != b.height || a.width == 0) return 1;
    auto same = [](const uint8_t* p, const uint8_t* q) {
        for (int i = 0; i < 3; i++)
            if (std::abs(int(p[i]) - int(q[i])) > 51) return false;
        return true;
    };
    int64_t differ = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            if (same(a.At(x, y), b.At(x, y))) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; dy++)
                for (int dx = -1; dx <= 1 && !edge; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < a.width && ny < a.height) edge = !same(a.At(x, y), a.At(nx, ny));
                }
            differ += !edge;
        }
    return double(differ) / (double(a.width) * a.height);
}

// The larger of the two shares, each leaving out the edges of one of the
// drawings: a line one pixel wide is all edge, so ink that only one side
// draws shows from the other side.
inline double DifferentEitherWay(const Raster& own, const Raster& other) {
    return std::max(DifferentShare(own, other), DifferentShare(other, own));
}

}  // namespace drawingcompare
