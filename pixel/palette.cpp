// The CubePalette and the reduction of colour images to
// it. The reduction diffuses each pixel's error to its neighbours (7/16
// right, 3/16, 5/16, 1/16 on the row below), so smooth colours keep their
// mean where the cube has no entry for them.
#include "pixel/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct CubeTable {
    uint32_t colours[256];
    CubeTable() {
        int n = 0;
        for (int r = 0; r < 6; r++)
            for (int g = 0; g < 6; g++)
                for (int b = 0; b < 6; b++) colours[n++] = uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51);
        for (int i = 0; i < 40; i++) {
            uint32_t v = uint32_t(std::lround(i * 255.0 / 39));
            colours[n++] = v << 16 | v << 8 | v;
        }
    }
};

// The nearest palette entry to the colour: the cube's nearest level per
// channel, or the grey ramp when that is nearer.
int NearestCubeIndex(int r, int g, int b) {
    auto level = [](int v) { return std::clamp((v + 25) / 51, 0, 5); };
    int lr = level(r), lg = level(g), lb = level(b);
    int index = lr * 36 + lg * 6 + lb;
    auto distance = [&](uint32_t c) {
        int dr = int(c >> 16 & 255) - r, dg = int(c >> 8 & 255) - g, db = int(c & 255) - b;
        return dr * dr + dg * dg + db * db;
    };
    const uint32_t* palette = CubePalette();
    int grey = 216 + std::clamp(int(std::lround((r + g + b) / 3.0 * 39 / 255)), 0, 39);
    return distance(palette[grey]) < distance(palette[index]) ? grey : index;
}

double FloatLevel(float v, const DisplayLevels& l) {
    double range = double(l.high) - l.low;
    if (range == 0) range = 1;
    double s = (double(v) - l.low) * 255.0 / range;
    return s >= 0 ? std::min(s, 255.0) : 0.0;   // NaN too
}

}  // namespace

const uint32_t* CubePalette() {
    static const CubeTable table;
    return table.colours;
}

PixelBuffer* ConvertPixelType(PixelBuffer* buffer, int channels, int bits, int freeSource) {
    if (!buffer || channels != 1 || bits != 8 || buffer->channels != 4) return nullptr;
    PixelBuffer* out = NewPixelBuffer(buffer->columns, buffer->rows, 1, 8);
    if (!out) return nullptr;
    CopyPixelHeader(out, buffer);
    std::memcpy(out->palette, CubePalette(), sizeof out->palette);
    int columns = buffer->columns;
    // Errors carried to the current and the next row, per channel, with a
    // pixel of margin on either side.
    std::vector<double> here(size_t(columns + 2) * 3), below(size_t(columns + 2) * 3);
    for (int r = 0; r < buffer->rows; r++) {
        std::fill(below.begin(), below.end(), 0.0);
        const uint8_t* p = buffer->rowTable[r];
        for (int c = 0; c < columns; c++) {
            double rgb[3];
            if (buffer->bits == 8) {
                rgb[0] = p[c * 4 + 2], rgb[1] = p[c * 4 + 1], rgb[2] = p[c * 4];
            } else {
                float v[3];
                std::memcpy(v, p + c * 16, sizeof v);
                rgb[0] = FloatLevel(v[2], buffer->levels[kLevelsRed]);
                rgb[1] = FloatLevel(v[1], buffer->levels[kLevelsGreen]);
                rgb[2] = FloatLevel(v[0], buffer->levels[kLevelsBlue]);
            }
            int want[3];
            for (int k = 0; k < 3; k++) want[k] = std::clamp(int(std::lround(rgb[k] + here[(c + 1) * 3 + k])), 0, 255);
            int index = NearestCubeIndex(want[0], want[1], want[2]);
            out->rowTable[r][c] = uint8_t(index);
            uint32_t got = CubePalette()[index];
            int gotRgb[3] = {int(got >> 16 & 255), int(got >> 8 & 255), int(got & 255)};
            for (int k = 0; k < 3; k++) {
                double e = want[k] - gotRgb[k];
                here[(c + 2) * 3 + k] += e * 7 / 16;
                below[c * 3 + k] += e * 3 / 16;
                below[(c + 1) * 3 + k] += e * 5 / 16;
                below[(c + 2) * 3 + k] += e / 16;
            }
        }
        std::swap(here, below);
    }
    if (freeSource == 1) FreePixelBuffer(buffer);
    return out;
}
