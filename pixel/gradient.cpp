// Corner levels come from 65,536-bin histograms of the corner boxes; the
// plane and the centroid are single passes over the image.
#include "pixel/gradient.h"

#include <cmath>
#include <vector>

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
    const double threshold = lum.low + 0.015 * (double(lum.high) - lum.low);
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
