// Corner levels come from 65,536-bin histograms of the corner boxes; the
// plane and the centroid are single passes over the image.
#include "pixel/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pixel/displaystretch.h"

// The step table of the digital circle of a radius, as the rendering engine
// draws it; render/circles.cpp defines it. The flat field measures its
// background on the same circles.
const uint16_t* CircleSpans(int32_t radius);

namespace {

bool IsFloatImage(const PixelBuffer* b) { return b && b->bits == -32 && (b->channels == 1 || b->channels == 4); }

// The 10 % point of a box: the smallest bin at which the running count of
// grey values, truncated and held to 0..65535, reaches the threshold.
double CornerLevel(const PixelBuffer* b, int row0, int column0, int rows, int columns, long long threshold) {
    std::vector<int> bins(65536, 0);
    for (int r = row0; r < row0 + rows; r++)
        for (int c = column0; c < column0 + columns; c++) {
            double g = std::trunc(GreySampleAt(b, r, c));
            int bin = !(g > 0) ? 0 : g >= 65535 ? 65535 : int(g);
            bins[bin]++;
        }
    long long running = 0;
    for (int i = 0; i < 65536; i++) {
        running += bins[i];
        if (running >= threshold) return i;
    }
    return 65535;
}

}  // namespace

double GreySampleAt(const PixelBuffer* buffer, int row, int column) {
    if (!IsFloatImage(buffer) || row < 0 || column < 0 || row >= buffer->rows || column >= buffer->columns) return 0;
    const float* p = reinterpret_cast<const float*>(buffer->rowTable[row]);
    if (buffer->channels == 1) return p[column];
    p += 4 * column;
    return (double(p[0]) + p[1] + p[2]) / 3;
}

void RemoveGradient(PixelBuffer* buffer) {
    if (!IsFloatImage(buffer)) return;
    const int rows = buffer->rows, columns = buffer->columns;
    const int n = int(std::sqrt(double(rows) * columns * 0.0015));
    if (n == 0) return;   // every corner level 0: nothing to take out
    const long long threshold = (long long)n * n / 10;
    // A box is clipped to an image narrower or lower than its side.
    const int bw = n < columns ? n : columns, bh = n < rows ? n : rows;
    const double tl = CornerLevel(buffer, 0, 0, bh, bw, threshold);
    const double tr = CornerLevel(buffer, 0, columns - bw, bh, bw, threshold);
    const double bl = CornerLevel(buffer, rows - bh, 0, bh, bw, threshold);
    const double br = CornerLevel(buffer, rows - bh, columns - bw, bh, bw, threshold);
    const double gx = (tr + br - tl - bl) / 2, gy = (bl + br - tl - tr) / 2;
    if (gx == 0 && gy == 0) return;
    const int step = buffer->channels == 4 ? 4 : 1, used = buffer->channels == 4 ? 3 : 1;
    for (int r = 0; r < rows; r++) {
        float* p = reinterpret_cast<float*>(buffer->rowTable[r]);
        const double dy = (double(r) / rows - 0.5) * gy;
        for (int c = 0; c < columns; c++, p += step) {
            const double d = (double(c) / columns - 0.5) * gx + dy;
            for (int w = 0; w < used; w++) p[w] = float(p[w] - d);
        }
    }
}

void FindBrightCentroid(PixelBuffer* buffer, int radius) {
    if (!buffer || buffer->channels != 4 || buffer->bits != -32) return;
    const int rows = buffer->rows, columns = buffer->columns;
    const DisplayLevels& lum = buffer->levels[kLevelsLuminance];
    // The levels are those of one channel and the test adds three, so the
    // mark is three times the one-channel level: otherwise a sky a few
    // percent above black counts as bright and the centre is the frame's.
    const double threshold = 3 * (lum.low + 0.015 * (double(lum.high) - lum.low));
    const bool disc = radius > 0;
    const double cx = disc ? std::trunc(buffer->referenceX + 0.5) : 0;
    const double cy = disc ? std::trunc(buffer->referenceY + 0.5) : 0;
    const double reach = double(radius) + radius / 300 + 1;
    const double reach2 = reach * reach;
    std::vector<long long> perColumn(size_t(columns), 0), perRow(size_t(rows), 0);
    for (int j = 0; j < rows; j++) {
        const float* p = reinterpret_cast<const float*>(buffer->rowTable[j]);
        for (int i = 0; i < columns; i++, p += 4) {
            if (disc && (i - cx) * (i - cx) + (j - cy) * (j - cy) > reach2) continue;
            if (double(p[0]) + p[1] + p[2] >= threshold) perColumn[size_t(i)]++, perRow[size_t(j)]++;
        }
    }
    double sw = 0, siw = 0, sv = 0, sjv = 0;
    for (int i = 0; i < columns; i++) sw += double(perColumn[size_t(i)]) / rows, siw += double(i) * perColumn[size_t(i)] / rows;
    for (int j = 0; j < rows; j++) sv += double(perRow[size_t(j)]) / columns, sjv += double(j) * perRow[size_t(j)] / columns;
    buffer->referenceX = sw != 0 ? siw / sw : 0;
    buffer->referenceY = sv != 0 ? sjv / sv : 0;
}

namespace {

// The low end of the grey values on the circle of radius r about (p, q):
// the first-octant walk of the digital circle, mirrored eight ways, keeping
// the points inside the image. Negative when no point lies inside.
double CircleLevel(const PixelBuffer* b, int p, int q, int r, std::vector<uint16_t>* values) {
    values->clear();
    const uint16_t* steps = CircleSpans(r);
    if (!steps) return -1;
    auto add = [&](int row, int column) {
        double g = std::trunc(GreySampleAt(b, row, column));
        values->push_back(uint16_t(!(g > 0) ? 0 : g >= 65535 ? 65535 : g));
    };
    for (int a = 0, k = r; a < k;) {
        if (a < p && k < q) add(p + a, q + k), add(p - a, q + k), add(p + a, q - k), add(p - a, q - k);
        if (k < p && a < q) add(p + k, q + a), add(p - k, q + a), add(p + k, q - a), add(p - k, q - a);
        // The half-width of the row a below the top: r less the steps above.
        k -= steps[a];
        a++;
    }
    const size_t c = values->size();
    if (c == 0) return -1;
    const size_t threshold = c >= 128 ? c / 8 : std::min<size_t>(c / 2, 16);
    if (threshold == 0) return 0;
    // The smallest level at which the running count reaches the threshold.
    std::nth_element(values->begin(), values->begin() + long(threshold - 1), values->end());
    return (*values)[threshold - 1];
}

// One moving average: to[i] = mean of from[i - h .. i + h] for i in first..last.
void Average(const std::vector<double>& from, std::vector<double>& to, int h, int first, int last) {
    for (int i = first; i <= last; i++) {
        double s = 0;
        for (int j = i - h; j <= i + h; j++) s += from[size_t(j)];
        to[size_t(i)] = s / (2 * h + 1);
    }
}

}  // namespace

PixelBuffer* RenderFlat(PixelBuffer* buffer) {
    if (!IsFloatImage(buffer)) return buffer;
    const int rows = buffer->rows, columns = buffer->columns;
    const int p = rows / 2, q = columns / 2;
    const int R = std::max(1, int(0.5 * std::sqrt(double(rows) * rows + double(columns) * columns)));
    std::vector<double> P(size_t(R) + 7, 0), S(size_t(R) + 7, 0);
    std::vector<uint16_t> values;
    for (int r = 1; r <= R; r++) {
        double level = CircleLevel(buffer, p, q, r, &values);
        // A circle beyond the short side may hold no point: the radius
        // inside it answers, so the corners do not fall to black.
        P[size_t(r)] = level >= 0 ? level : P[size_t(r - 1)];
    }
    P[0] = P[1];
    if (R >= 2) P[size_t(R)] = P[size_t(R - 1)];
    for (int i = R + 1; i <= R + 6; i++) P[size_t(i)] = P[size_t(R)];
    S[0] = P[0];
    for (int i = R + 1; i <= R + 6; i++) S[size_t(i)] = P[size_t(R)];
    Average(P, S, 1, 1, R);
    Average(S, P, 2, 2, R - 1);
    for (int i = 0; i <= 2; i++) S[size_t(i)] = P[size_t(i)];
    Average(P, S, 3, 3, R - 1);
    Average(S, P, 4, 4, R - 1);
    Average(P, S, 5, 5, R - 1);
    Average(S, P, 6, 6, R - 1);

    const double yc = rows * 0.5 - 0.5, xc = columns * 0.5 - 0.5;
    const int step = buffer->channels == 4 ? 4 : 1, used = buffer->channels == 4 ? 3 : 1;
    for (int r = 0; r < rows; r++) {
        float* px = reinterpret_cast<float*>(buffer->rowTable[r]);
        const double dy2 = (r - yc) * (r - yc);
        for (int c = 0; c < columns; c++, px += step) {
            const double d = std::sqrt(dy2 + (c - xc) * (c - xc));
            size_t k = size_t(d);
            if (k > size_t(R) + 5) k = size_t(R) + 5;
            const double f = d - double(k);
            const float v = float((1 - f) * P[k] + f * P[k + 1]);
            for (int w = 0; w < used; w++) px[w] = v;
        }
    }
    for (DisplayLevels& l : buffer->levels) l = {0, 0, float(P[0])};
    return buffer;
}

void BuildProfileView(PixelBuffer* buffer, double heightFraction) {
    if (!buffer || !(heightFraction > 0) || heightFraction > 768) return;
    buffer->state = kBufferStateProfile;
    if (buffer->channels != 4 || buffer->bits != -32) return;
    const int rows = buffer->rows, columns = buffer->columns;
    std::vector<uint8_t> table(65536);
    BuildStretchTable(table.data(), buffer->levels[kLevelsLuminance].gamma);
    // The float display byte of a channel by its own levels, the factor in
    // double precision.
    auto displayByte = [&](double v, const DisplayLevels& l) {
        const double factor = 65536.0 / (double(l.high) - l.low);
        double i = std::nearbyint(factor * (v - l.low));
        return table[!(i > 0) ? 0 : i >= 65535 ? 65535 : size_t(i)];
    };
    for (int r = 0; r < rows; r++) {
        float* p = reinterpret_cast<float*>(buffer->rowTable[r]);
        for (int c = 0; c < columns; c++, p += 4) {
            uint32_t word = uint32_t(displayByte(p[2], buffer->levels[kLevelsRed])) << 16 |
                            uint32_t(displayByte(p[1], buffer->levels[kLevelsGreen])) << 8 |
                            displayByte(p[0], buffer->levels[kLevelsBlue]);
            std::memcpy(p + 3, &word, 4);
        }
    }
    // Rows from the top: each pixel's word is read before any bar of a
    // lower row can cover it.
    const uint32_t divisor = uint32_t(768 / heightFraction);
    for (int y = 0; y < rows; y++) {
        for (int c = 0; c < columns; c++) {
            uint32_t word;
            std::memcpy(&word, reinterpret_cast<float*>(buffer->rowTable[y]) + 4 * c + 3, 4);
            const uint32_t red = word >> 16 & 0xFF, green = word >> 8 & 0xFF, blue = word & 0xFF;
            const uint32_t n = uint32_t((uint64_t(red + green + blue) * uint64_t(rows)) / divisor + 1);
            const uint64_t stepR = (uint64_t(red) << 16) / n, stepG = (uint64_t(green) << 16) / n,
                           stepB = (uint64_t(blue) << 16) / n;
            // From the pixel's own row (k = 1, darkest) upward.
            const uint32_t height = std::min<uint32_t>(n, uint32_t(y));
            for (uint32_t k = 1; k <= height; k++) {
                const uint32_t bar = uint32_t((k * stepR) >> 16) << 16 | uint32_t((k * stepG) >> 16) << 8 |
                                     uint32_t((k * stepB) >> 16);
                std::memcpy(reinterpret_cast<float*>(buffer->rowTable[y - int(k) + 1]) + 4 * c + 3, &bar, 4);
            }
        }
    }
}
