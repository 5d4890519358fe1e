// Keystone and pin-cushion/barrel resampling in two separable passes.
#include "zodariv/geometric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pixel/pixeltype.h"
#include "pixel/splines.h"

namespace {

// The profile f(u) of the kind for a coefficient's sign.
double Profile(DistortionKind kind, double k, double u) {
    if (kind == kDistortionTrapezoid) return k >= 0 ? 1 - u : -u;
    return k >= 0 ? 1 - u * u : -u * u;
}

// The denominators f(u) k + 1 over every u = (i - c) / c that a pass uses,
// 0 <= i < n (rows) or -d <= i < n + d (output columns); false when one is
// not above 0.
bool ScalesFinite(DistortionKind kind, double k, int from, int to, double c) {
    for (int i = from; i < to; i++)
        if (!(Profile(kind, k, (i - c) / c) * k + 1 > 0)) return false;
    return true;
}

float* Pixel(PixelBuffer* b, int column, int row) { return reinterpret_cast<float*>(b->rowTable[row]) + 4 * column; }

}  // namespace

PixelBuffer* CorrectDistortion(const PixelBuffer* source, int horizontal, int vertical, DistortionKind kind) {
    if (!source || source->columns < 2 || source->rows < 2) return nullptr;
    const int W = source->columns, H = source->rows;
    const long long dx = std::llabs(horizontal), dy = std::llabs(vertical);
    if (W + 2 * dx > kPixelSizeLimit || H + 2 * dy > kPixelSizeLimit) return nullptr;
    const double cx = W / 2.0, cy = H / 2.0;
    const double kx = 2.0 * horizontal / W;
    const double ky = (kind == kDistortionTrapezoid ? -2.0 : 2.0) * vertical / H;
    if (!ScalesFinite(kind, kx, 0, H, cy) || !ScalesFinite(kind, ky, int(-dx), int(W + dx), cx)) return nullptr;

    PixelBuffer* converted = nullptr;
    const PixelBuffer* S = source;
    if (source->channels != 4 || source->bits != -32) {
        // The conversion leaves the source's samples as they are.
        converted = ConvertPixelType(const_cast<PixelBuffer*>(source), 4, -32, 0);
        if (!converted) return nullptr;
        S = converted;
    }
    const int outW = int(W + 2 * dx), outH = int(H + 2 * dy);
    PixelBuffer* R = NewPixelBuffer(outW, outH, 4, -32);
    if (!R) {
        FreePixelBuffer(converted);
        return nullptr;
    }
    CopyPixelHeader(R, S);
    PixelBuffer* src = const_cast<PixelBuffer*>(S);
    const size_t rowFloats = size_t(outW) * 4;
    // Rows: source row r stretched about the centre column into `out`
    // (outW pixels, the unreached ones and every fourth word 0).
    auto stretchRow = [&](int r, float* out) {
        std::fill(out, out + rowFloats, 0.0f);
        const double s = 1 / (Profile(kind, kx, (r - cy) / cy) * kx + 1);
        for (int j = int(-dx); j < W + dx; j++) {
            const double X = (j - cx) * s + cx;
            const double fi = std::floor(X);
            if (!(fi >= 0 && fi <= W - 2)) continue;
            const int i = int(fi);
            const double t = X - i;
            const int i0 = i > 0 ? i - 1 : 0, i2 = i + 1, i3 = i + 2 < W ? i + 2 : W - 1;
            float* o = out + 4 * size_t(j + dx);
            for (int k = 0; k < 3; k++)
                o[k] = float(CubicSpline4Clamped(t, Pixel(src, i0, r)[k], Pixel(src, i, r)[k], Pixel(src, i2, r)[k],
                                                 Pixel(src, i3, r)[k]));
        }
    };
    // Columns: each column of the stretched rows stretched about the centre
    // row, walked row by row of the result. An output row reads only the
    // stretched rows near its own, and that band moves down with it, so the
    // stretched rows are kept in a small cache (slot = row modulo its
    // size, each made once while the band passes) instead of a second
    // image of the full size.
    std::vector<double> columnScale(static_cast<size_t>(outW));
    double sLow = 1, sHigh = 1;
    for (int j = int(-dx); j < W + dx; j++) {
        const double scale = 1 / (Profile(kind, ky, (j - cx) / cx) * ky + 1);
        columnScale[size_t(j + dx)] = scale;
        sLow = std::min(sLow, scale), sHigh = std::max(sHigh, scale);
    }
    std::vector<int> whole(static_cast<size_t>(outW));
    std::vector<double> fraction(static_cast<size_t>(outW));
    int slots = int(std::min<double>(H, std::ceil((H / 2.0 + dy + 1) * (sHigh - sLow)) + 8));
    std::vector<float> cache;
    std::vector<int> cachedRow;
    auto makeCache = [&](int n) {
        slots = std::min(std::max(n, 4), H);
        cache.assign(size_t(slots) * rowFloats, 0.0f);
        cachedRow.assign(size_t(slots), -1);
    };
    makeCache(slots);
    auto stretched = [&](int r) -> const float* {
        const size_t slot = size_t(r % slots);
        float* row = cache.data() + slot * rowFloats;
        if (cachedRow[slot] != r) {
            stretchRow(r, row);
            cachedRow[slot] = r;
        }
        return row;
    };
    for (int k2 = int(-dy); k2 < H + dy; k2++) {
        int first = H, last = -1;
        for (int col = 0; col < outW; col++) {
            const double Y = (k2 - cy) * columnScale[size_t(col)] + cy;
            const double fi = std::floor(Y);
            if (!(fi >= 0 && fi <= H - 2)) {
                whole[size_t(col)] = -1;
                continue;
            }
            const int i = int(fi);
            whole[size_t(col)] = i;
            fraction[size_t(col)] = Y - i;
            first = std::min(first, i > 0 ? i - 1 : 0), last = std::max(last, i + 2 < H ? i + 2 : H - 1);
        }
        if (last < first) continue;
        // Every row of the band must be held at once.
        if (last - first + 1 > slots) makeCache(last - first + 1);
        for (int r = first; r <= last; r++) stretched(r);
        float* outRow = Pixel(R, 0, int(k2 + dy));
        for (int col = 0; col < outW; col++) {
            const int i = whole[size_t(col)];
            if (i < 0) continue;
            const double t = fraction[size_t(col)];
            const int i0 = i > 0 ? i - 1 : 0, i2 = i + 1, i3 = i + 2 < H ? i + 2 : H - 1;
            const size_t at = 4 * size_t(col);
            const float* p0 = cache.data() + size_t(i0 % slots) * rowFloats + at;
            const float* p1 = cache.data() + size_t(i % slots) * rowFloats + at;
            const float* p2 = cache.data() + size_t(i2 % slots) * rowFloats + at;
            const float* p3 = cache.data() + size_t(i3 % slots) * rowFloats + at;
            float* out = outRow + at;
            for (int k = 0; k < 3; k++) out[k] = float(CubicSpline4Clamped(t, p0[k], p1[k], p2[k], p3[k]));
        }
    }
    R->state = kBufferStateChanged;
    FreePixelBuffer(converted);
    return R;
}
