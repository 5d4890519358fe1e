// Keystone and pin-cushion/barrel resampling in two separable passes.
#include "zodariv/geometric.h"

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
    PixelBuffer* T = NewPixelBuffer(outW, H, 4, -32);
    PixelBuffer* R = T ? NewPixelBuffer(outW, outH, 4, -32) : nullptr;
    if (!R) {
        FreePixelBuffer(T);
        FreePixelBuffer(converted);
        return nullptr;
    }
    CopyPixelHeader(T, S);
    CopyPixelHeader(R, S);
    PixelBuffer* src = const_cast<PixelBuffer*>(S);
    // Rows: each source row stretched about the centre column.
    for (int r = 0; r < H; r++) {
        const double s = 1 / (Profile(kind, kx, (r - cy) / cy) * kx + 1);
        for (int j = int(-dx); j < W + dx; j++) {
            const double X = (j - cx) * s + cx;
            const double fi = std::floor(X);
            if (!(fi >= 0 && fi <= W - 2)) continue;
            const int i = int(fi);
            const double t = X - i;
            const int i0 = i > 0 ? i - 1 : 0, i2 = i + 1, i3 = i + 2 < W ? i + 2 : W - 1;
            float* out = Pixel(T, int(j + dx), r);
            for (int k = 0; k < 3; k++)
                out[k] = float(CubicSpline4Clamped(t, Pixel(src, i0, r)[k], Pixel(src, i, r)[k], Pixel(src, i2, r)[k],
                                                   Pixel(src, i3, r)[k]));
        }
    }
    // Columns: each column of the first pass stretched about the centre row;
    // walked row by row of the result, so the rows read stay in the cache.
    std::vector<double> columnScale(static_cast<size_t>(outW));
    for (int j = int(-dx); j < W + dx; j++)
        columnScale[size_t(j + dx)] = 1 / (Profile(kind, ky, (j - cx) / cx) * ky + 1);
    for (int k2 = int(-dy); k2 < H + dy; k2++) {
        float* outRow = Pixel(R, 0, int(k2 + dy));
        for (int col = 0; col < outW; col++) {
            const double Y = (k2 - cy) * columnScale[size_t(col)] + cy;
            const double fi = std::floor(Y);
            if (!(fi >= 0 && fi <= H - 2)) continue;
            const int i = int(fi);
            const double t = Y - i;
            const int i0 = i > 0 ? i - 1 : 0, i2 = i + 1, i3 = i + 2 < H ? i + 2 : H - 1;
            float* out = outRow + 4 * col;
            for (int k = 0; k < 3; k++)
                out[k] = float(CubicSpline4Clamped(t, Pixel(T, col, i0)[k], Pixel(T, col, i)[k], Pixel(T, col, i2)[k],
                                                   Pixel(T, col, i3)[k]));
        }
    }
    R->state = kBufferStateChanged;
    FreePixelBuffer(T);
    FreePixelBuffer(converted);
    return R;
}
