// The diffusions spread sums over a normalised disc kernel in one pass per
// pixel; the luminance diffusion, the costly part, is kept in the images'
// fourth floats and reused while only the effect changes.
#include "pixel/diffusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/items.h"
#include "pixel/brushes.h"
#include "pixel/displaystretch.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "platform/progress.h"

namespace {

// BuildFeatherCurve writes exactly this many entries, 0 to 16383, so the two numbers have to stay
// equal.
constexpr int kCurveSteps = 16384;

// MakeKernel scales the weights to a sum of 1, so the shares a pixel hands out over the whole
// square add up to the amount it gives away.
struct Kernel {
    int n;
    std::vector<double> w;   // (2n + 1)^2, rows of dy
    double at(int dy, int dx) const { return w[size_t((dy + n) * (2 * n + 1) + dx + n)]; }
};

// The radius is held to 1..12, with NaN taken as 1, and n is rounded up so that the square holds
// the whole disc: radius 2.5 gives n = 3 and 7 x 7 weights.
Kernel MakeKernel(double radius) {
    const double R = std::isnan(radius) ? 1 : std::fmin(12, std::fmax(1, radius));
    Kernel k;
    k.n = int(std::ceil(R));
    const int side = 2 * k.n + 1;
    k.w.resize(size_t(side * side));
    double sum = 0;
    for (int dy = -k.n; dy <= k.n; dy++)
        for (int dx = -k.n; dx <= k.n; dx++) sum += k.w[size_t((dy + k.n) * side + dx + k.n)] = DiscCoverageWeight(dy, dx, R);
    for (double& v : k.w) v /= sum;
    return k;
}

// The region curve, looked up by mean brightness.
struct Region {
    std::vector<float> curve;
    double low, step;
    // The range low to high is cut into 16384 steps and a mean outside it takes the nearer end's
    // value. With low 0 and high 65536 a step is 4, so a mean of 32768 reads entry 8192, the
    // middle of the curve.
    double at(double mean) const {
        // The index stays a double until its range is checked, because a step of 0 makes it
        // infinite or NaN, which must not be converted to an integer.
        double i = std::trunc((mean - low) / step);
        if (!(i > 0)) return curve[0];   // NaN too
        // The cap also keeps bright pixels off the vector's extra last entry, which
        // BuildFeatherCurve does not fill.
        return curve[i >= kCurveSteps - 1 ? kCurveSteps - 1 : size_t(i)];
    }
};

Region MakeRegion(int mode, double low, double high) {
    Region r{std::vector<float>(kCurveSteps + 1), low, (high - low) / kCurveSteps};
    BuildFeatherCurve(mode, r.curve.data());
    return r;
}

float* Px(const PixelBuffer* b, int row, int column) { return reinterpret_cast<float*>(b->rowTable[row]) + 4 * column; }

bool ColourPair(const PixelBuffer* a, const PixelBuffer* b) {
    return a && b && a->rows == b->rows && a->columns == b->columns && a->channels == 4 && a->bits == -32 &&
           b->channels == 4 && b->bits == -32;
}

// The images of a filter run: current, alternate, weight source.
struct Images {
    PixelBuffer* current;
    PixelBuffer* alternate;
    const PixelBuffer* weights;
    // Without a weight source every pixel counts fully; otherwise the source holds one float per
    // pixel, not four.
    double weight(int row, int column) const {
        return weights ? reinterpret_cast<const float*>(weights->rowTable[row])[column] : 1.0;
    }
};

bool TakeImages(Cell* item, Images* out) {
    PixelBuffer* current = GetCurrentImage(item);
    if (!current || !item || item->tag != kItemPixelArray) return false;
    PixelBuffer* alternate = AlternateImageSlot(item, kSlotOwnOrNew);
    if (!ColourPair(current, alternate)) return false;
    *out = {current, alternate, WeightSource(item)};
    return true;
}

}  // namespace

// Works in two stages. The first leaves the region strength in the current image's fourth float
// and the diffused sum in the alternate's; the second derives the result from these and the source
// colours, so a new effect alone needs only the second.
void DiffuseLuminance(Cell* item, double radius, double effect, double low, double high, int mode) {
    Images im;
    if (!TakeImages(item, &im)) return;
    PixelBuffer* cur = im.current;
    PixelBuffer* alt = im.alternate;
    const int rows = cur->rows, columns = cur->columns;
    // Only the states and the radius are compared, so a reused diffusion keeps the region curve
    // and weights it was computed with. The radius is stored as a float and has to be compared as
    // one.
    const bool cached = alt->state == kDiffusedSourceState && cur->state == kDiffusedResultState &&
                        alt->featherRadius == float(radius);
    if (!cached) {
        alt->state = kDiffusedSourceState, cur->state = kDiffusedResultState;
        alt->featherRadius = float(radius);
        const Region region = MakeRegion(mode, low, high);
        const Kernel k = MakeKernel(radius);
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < columns; c++) {
                float* p = Px(cur, r, c);
                const double w = im.weight(r, c);
                Px(alt, r, c)[3] = 0;
                p[3] = w != 0 ? float(region.at((double(p[0]) + p[1] + p[2]) / 3) * w) : 0.0f;
            }
        // Each pixel sends the share f(q) k(q - p) A(p) of its A = f S to
        // every neighbour q and keeps the rest. Summed, q receives
        // f(q) (k * A)(q) and p keeps S - A (k * f)(p): two disc sums,
        // gathered row by row from planes of f and A (0 outside the image).
        std::vector<float> f(size_t(rows) * size_t(columns)), A(f.size());
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < columns; c++) {
                const float* a = Px(alt, r, c);
                const size_t i = size_t(r) * size_t(columns) + size_t(c);
                f[i] = Px(cur, r, c)[3];
                A[i] = float(f[i] * (double(a[0]) + a[1] + a[2]));
            }
        std::vector<double> sumF(static_cast<size_t>(columns), 0.0), sumA(sumF);
        BeginFileProgress(rows / 8, "Diffusing Luminance");
        for (int r = 0; r < rows; r++) {
            std::fill(sumF.begin(), sumF.end(), 0.0);
            std::fill(sumA.begin(), sumA.end(), 0.0);
            for (int dy = -k.n; dy <= k.n; dy++) {
                // Rows outside the image add nothing to sumF either, so a pixel at the border
                // keeps the share that would have left the image.
                if (r + dy < 0 || r + dy >= rows) continue;
                const float* fRow = &f[size_t(r + dy) * size_t(columns)];
                const float* aRow = &A[size_t(r + dy) * size_t(columns)];
                for (int dx = -k.n; dx <= k.n; dx++) {
                    const double w = k.at(dy, dx);
                    if (w == 0) continue;
                    // These limits keep c + dx inside the row: with 10 columns, dx = -3 runs c
                    // from 3 to 9 and dx = 3 from 0 to 6. In an image narrower than the offset the
                    // loop is empty.
                    const int from = std::max(0, -dx), to = std::min(columns, columns - dx);
                    for (int c = from; c < to; c++) {
                        sumF[size_t(c)] += w * fRow[c + dx];
                        sumA[size_t(c)] += w * aRow[c + dx];
                    }
                }
            }
            for (int c = 0; c < columns; c++) {
                float* a = Px(alt, r, c);
                const size_t i = size_t(r) * size_t(columns) + size_t(c);
                const double S = double(a[0]) + a[1] + a[2];
                // In a flat area nothing changes: with S = 300 and f = 0.5 everywhere, A is 150,
                // the pixel keeps 300 - 150 * 0.5 = 225 and receives 0.5 * 150 = 75.
                const double kept = A[i] != 0 ? S - double(A[i]) * sumF[size_t(c)] : S;
                a[3] = float(kept + double(f[i]) * sumA[size_t(c)]);
            }
            if (r % 8 == 0) StepFileProgress();
        }
        EndFileProgress();
    }
    // This stage runs for a reused diffusion too. It must leave both fourth floats alone, since
    // the next call may read them again.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const double w = im.weight(r, c);
            if (w == 0) continue;
            float* p = Px(cur, r, c);
            const float* a = Px(alt, r, c);
            const double S0 = double(a[0]) + a[1] + a[2], D = a[3];
            const double strength = p[3] * effect * w;
            // With S0 = 300 and D = 200, strength 1 gives M = 1.5 and a sum of 450, while strength
            // -1 gives 2/3 and a sum of 200, the diffused value itself. One factor for all three
            // channels keeps their proportions.
            double M = effect >= 0 ? strength * (S0 / D - 1) + 1 : strength * (1 - D / S0) + 1;
            // A black pixel, or one nothing diffused into, keeps its value.
            if (S0 == 0 || D == 0 || !std::isfinite(M)) M = 1;
            for (int i = 0; i < 3; i++) p[i] = float(a[i] * M);
        }
}

// The current image serves as the accumulator: pixels spread their channels into it, then a last
// pass restores each pixel's brightness. A pixel of weight 0 spreads nothing but still receives
// from its neighbours.
void DiffuseChrominance(Cell* item, double radius, double effect, double low, double high, int mode) {
    Images im;
    if (!TakeImages(item, &im)) return;
    PixelBuffer* cur = im.current;
    PixelBuffer* alt = im.alternate;
    const int rows = cur->rows, columns = cur->columns;
    const Region region = MakeRegion(mode, low, high);
    const Kernel k = MakeKernel(radius);
    auto clamped = [](float v) { return v > 0 ? double(v) : 0.0; };
    // This pass has to finish for all rows first, because spreading writes up to n rows ahead and
    // clearing a row later would erase what it had received.
    for (int r = 0; r < rows; r++) {
        std::memset(cur->rowTable[r], 0, size_t(columns) * 16);
        for (int c = 0; c < columns; c++) {
            float* a = Px(alt, r, c);
            const double S = clamped(a[0]) + clamped(a[1]) + clamped(a[2]);
            a[3] = float(S);
            const double w = im.weight(r, c);
            // The sign is turned: a negative effect gives positive shares that blend neighbours, a
            // positive effect gives negative shares that subtract a pixel's colour from its
            // neighbours and add it to itself.
            if (w != 0) Px(cur, r, c)[3] = float(region.at(S / 3) * -effect * w);
        }
    }
    BeginFileProgress(rows / 8, "Diffusing Chrominance");
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            const float* a = Px(alt, r, c);
            const double own[3] = {clamped(a[0]), clamped(a[1]), clamped(a[2])};
            double rest[3] = {own[0], own[1], own[2]};
            const double U = Px(cur, r, c)[3];
            if (U != 0) {
                for (int dy = -k.n; dy <= k.n; dy++) {
                    if (r + dy < 0 || r + dy >= rows) continue;
                    for (int dx = -k.n; dx <= k.n; dx++) {
                        if (c + dx < 0 || c + dx >= columns) continue;
                        float* q = Px(cur, r + dy, c + dx);
                        const double share = U * k.at(dy, dx);
                        // What q gains, rest loses, so each channel's total is kept apart from
                        // rounding. The fourth float of q is not touched, as it still holds the
                        // strength of a pixel that may not have had its turn.
                        for (int i = 0; i < 3; i++) q[i] = float(q[i] + share * own[i]), rest[i] -= share * own[i];
                    }
                }
            }
            float* p = Px(cur, r, c);
            // Added rather than assigned, because earlier pixels have already left their shares
            // here and later ones may still add theirs.
            for (int i = 0; i < 3; i++) p[i] = float(p[i] + rest[i]);
        }
        if (r % 8 == 0) StepFileProgress();
    }
    EndFileProgress();
    // Rescaling needs a pass of its own, since a pixel's sum is final only when all its neighbours
    // have spread. A source sum of 300 against 240 now gives the ratio 1.25.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            float* p = Px(cur, r, c);
            const float* a = Px(alt, r, c);
            const double S = a[3], sum = double(p[0]) + p[1] + p[2];
            const double ratio = S / sum;
            if (sum == 0 || !std::isfinite(ratio)) {
                // Nothing left to rescale: the pixel keeps its clamped source.
                for (int i = 0; i < 3; i++) p[i] = float(clamped(a[i]));
                continue;
            }
            for (int i = 0; i < 3; i++) p[i] = float(p[i] * ratio);
        }
}

void AdjustSaturation(Cell* item, double radius, double effect, double low, double high, int mode) {
    PixelBuffer* cur = GetCurrentImage(item);
    if (!cur || !item || item->tag != kItemPixelArray) return;
    PixelBuffer* alt = AlternateImageSlot(item, kSlotOwnOrNew);
    if (!alt || alt->rows != cur->rows || alt->columns != cur->columns || alt->channels != cur->channels ||
        alt->bits != cur->bits)
        return;
    // The copy comes before the type check, so images of other types are simply restored from the
    // alternate. It also supplies the values of the pixels skipped below.
    for (int r = 0; r < cur->rows; r++) std::memcpy(cur->rowTable[r], alt->rowTable[r], size_t(cur->rowBytes));
    if (cur->channels != 4 || cur->bits != -32) return;
    // Maps a positive effect into 0..1, so that less than the whole grey part is removed: 1
    // becomes 0.5 and 3 becomes 0.75. A negative effect is used as it is.
    double e = effect > 0 ? effect / (effect + 1) : effect;
    const Region region = MakeRegion(mode, low, high);
    const PixelBuffer* weights = WeightSource(item);
    for (int r = 0; r < cur->rows; r++)
        for (int c = 0; c < cur->columns; c++) {
            const double w = weights ? reinterpret_cast<const float*>(weights->rowTable[r])[c] : 1.0;
            if (w == 0) continue;
            float* p = Px(cur, r, c);
            double b = p[0], g = p[1], red = p[2];
            const double S = b + g + red;
            double K = region.at(S / 3) * e * w;
            double m;
            if (red >= g && red >= b) {
                if (!(red > 0)) continue;
                // The largest channel is scaled to 1, and set to 1 only after the others are
                // divided by it. The smallest, m, is the pixel's grey part; at m = 0 nothing is
                // removed or added.
                g /= red, b /= red, red = 1, m = std::fmin(g, b);
            } else if (g >= b) {
                if (!(g > 0)) continue;
                red /= g, b /= g, g = 1, m = std::fmin(red, b);
            } else {
                if (!(b > 0)) continue;
                red /= b, g /= b, b = 1, m = std::fmin(red, g);
            }
            K *= m;
            // Red 200, green 100, blue 50 scale to 1, 0.5, 0.25. With K = 0.5 * 0.25 = 0.125 they
            // become 0.875, 0.375, 0.125, and the ratio 350 / 1.375 brings them to about 222.7,
            // 95.5 and 31.8, again 350 in all.
            b -= K, g -= K, red -= K;
            const double ratio = S / (b + g + red);
            if (!std::isfinite(ratio)) continue;   // the copied source value stays
            p[0] = float(b * ratio), p[1] = float(g * ratio), p[2] = float(red * ratio);
        }
}
