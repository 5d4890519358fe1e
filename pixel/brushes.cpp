// Brush kernels, pixel blends, the feathered mask and the dabs. Every dab
// clips per pixel to the image and writes through BlendPixel, so a dab can
// never write outside its image whatever the position or radius.
#include "pixel/brushes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "core/decode.h"
#include "core/items.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "platform/progress.h"

namespace {

// Paints, restores and clones round or square dabs in a pixel array, and builds the feathered copy
// of its selection mask. The fall-off is (1 - d²/R²)² within radius R and 0 outside;
// DiscCoverageWeight turns it into a weight per pixel, using its exact integral where a pixel lies
// wholly inside the disc. A dab clips its offsets to the image, weighs the pixels, optionally
// multiplies by the mask and passes the result through the feather factor to BlendPixel. The
// functions that change pixels first mark the image as changed.
double Kernel(double x, double y, double R) {
    double q = (x * x + y * y) / (R * R);
    return q < 1 ? (1 - q) * (1 - q) : 0;
}

// The antiderivative of the fall-off in both x and y, expanded term by term. The integral over a
// pixel is then the signed sum of this at its four corners, which holds only where the fall-off
// has not been cut to 0.
double KernelIntegral(double x, double y, double R) {
    const double x2 = x * x, y2 = y * y, r2 = R * R;
    return (x2 * x2 * x * y / 5 + x * y2 * y2 * y / 5 + 2 * x2 * x * y2 * y / 9 - 2 * r2 * x2 * x * y / 3 -
            2 * r2 * x * y2 * y / 3 + r2 * r2 * x * y) /
           (r2 * r2);
}

// Written as a negated comparison so that a NaN also becomes 0.
double Clamp01(double f) { return !(f > 0) ? 0 : f > 1 ? 1 : f; }

// Goes through memcpy because a pixel's bytes need not be aligned for T.
template <class T>
T Load(const uint8_t* p) { T v; std::memcpy(&v, p, sizeof v); return v; }
template <class T>
void Store(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }

// An integer blend: rounded half up, held inside T.
template <class T>
void BlendInteger(uint8_t* target, const uint8_t* source, double w) {
    // For bytes, a source of 200 over a target of 100 at weight 0.25 gives 50 + 75 + 0.5 = 125.5,
    // stored as 125.
    double v = std::trunc(w * Load<T>(source) + (1 - w) * Load<T>(target) + 0.5);
    constexpr double lo = double(std::numeric_limits<T>::min()), hi = double(std::numeric_limits<T>::max());
    Store<T>(target, T(v < lo ? lo : v > hi ? hi : v));
}

void BlendFloat(uint8_t* target, const uint8_t* source, double w) {
    Store<float>(target, float(w * Load<float>(source) + (1 - w) * Load<float>(target)));
}

uint8_t* PixelOf(const PixelBuffer* b, int column, int row) {
    return b->rowTable[row] + size_t(column) * size_t(PixelBytes(b->channels, b->bits));
}

bool Inside(const PixelBuffer* b, long long column, long long row) {
    return column >= 0 && row >= 0 && column < b->columns && row < b->rows;
}

float MaskAt(const PixelBuffer* mask, int column, int row) {
    return reinterpret_cast<const float*>(mask->rowTable[row])[column];
}

// A world position to the nearest pixel (rows from the top); false when it
// is too far out to be any pixel.
bool PixelOfPoint(const PixelArrayData& d, double x, double y, long long* column, long long* row) {
    // With x1 = 10 and a resolution of 0.5, x = 12.3 gives 4.6 + 0.5, so column 5. Rows count down
    // from y2, hence the reversed difference.
    double c = std::trunc((x - d.x1) / d.resolution + 0.5), r = std::trunc((d.y2 - y) / d.resolution + 0.5);
    // Checked before the conversion to integer, which is undefined for values out of range; the
    // negated form rejects NaN as well.
    if (!(std::fabs(c) < 1e9 && std::fabs(r) < 1e9)) return false;
    *column = (long long)c, *row = (long long)r;
    return true;
}

// The offsets -n..n about `centre` that land on 0..size-1.
void OffsetRange(long long centre, long long n, long long size, long long* from, long long* to) {
    *from = std::max(-n, -centre);
    *to = std::min(n, size - 1 - centre);
}

// A kernel weight put through the feather factor: divided by it, or any
// weight made full by a factor of 0.
double Feathered(double m, double f) { return f != 0 ? m / f : m != 0 ? 1 : 0; }

// The dabs of PaintBrushDab and RestoreBrushDabAtPixel: source is the
// colour (one pixel) or, with `alternate`, the alternate image's pixel.
void Dab(PixelBuffer* image, const PixelBuffer* weights, const uint8_t* colour, const PixelBuffer* alternate,
         int column, int row, int radius, double feather) {
    // The sign of the radius picks the shape: negative is a square brush of that half-width,
    // positive a round one. The smallest int cannot be negated, so it is replaced by 32767.
    const bool square = radius < 0;
    const int n = radius < 0 ? (radius == std::numeric_limits<int>::min() ? 32767 : -radius) : radius;
    const int reach = n > 32767 ? 32767 : n;   // no image is wider
    const double f = Clamp01(feather);
    // Set before any pixel is visited, so a dab that misses the image marks it too.
    image->state = kBufferStateChanged;
    // Only the offsets that land on the image are visited.
    const long long dy0 = std::max<long long>(-reach, -(long long)row), dy1 = std::min<long long>(reach, image->rows - 1LL - row);
    const long long dx0 = std::max<long long>(-reach, -(long long)column), dx1 = std::min<long long>(reach, image->columns - 1LL - column);
    for (long long dy = dy0; dy <= dy1; dy++) {
        for (long long dx = dx0; dx <= dx1; dx++) {
            const long long c = column + dx, r = row + dy;
            if (!Inside(image, c, r)) continue;
            // Without a mask each pixel starts from full weight; with one, a mask value of 0
            // shields the pixel whatever the feather.
            double m = weights ? MaskAt(weights, int(c), int(r)) : 1;
            // A radius of 0 paints the centre pixel alone. It has to bypass DiscCoverageWeight,
            // which gives 0 for a radius of 0.
            if (n != 0) {
                if (square) {
                    // The larger of the two offsets is the same all round a square ring about the
                    // centre, so pixels on one ring get one weight.
                    const double g = double(std::max(std::llabs(dx), std::llabs(dy)));
                    m *= DiscCoverageWeight(g - 1, g - 1, n);
                } else {
                    m *= DiscCoverageWeight(double(dx), double(dy), n);
                }
            }
            // With a factor of 0.5 a weight of 0.4 becomes 0.8 and one of 0.6 becomes 1.2, which
            // BlendPixel copies outright. A smaller factor thus widens the solid core.
            m = Feathered(m, f);
            if (m == 0) continue;
            const uint8_t* source = alternate ? PixelOf(alternate, int(c), int(r)) : colour;
            BlendPixel(PixelOf(image, int(c), int(r)), source, image->channels, image->bits, m);
        }
    }
}

// Also answers false for a null buffer. The restore functions need equal channels and bits as well
// as size, since BlendPixel reads source and target in one format.
bool SameShape(const PixelBuffer* a, const PixelBuffer* b) {
    return a && b && a->rows == b->rows && a->columns == b->columns && a->channels == b->channels && a->bits == b->bits;
}

}  // namespace

// For R = 1 the centre pixel has its four corners inside the disc and gets the integral, about
// 0.706. Its neighbour at (1, 0) has two corners outside, so the corner values are averaged: 2 ×
// 0.25 / 4 = 0.125. A radius that is not positive, or NaN, gives 0.
double DiscCoverageWeight(double dx, double dy, double R) {
    if (!(R > 0)) return 0;
    const double r2 = R * R;
    bool inside = true;
    for (double cx : {dx - 0.5, dx + 0.5})
        for (double cy : {dy - 0.5, dy + 0.5}) inside = inside && cx * cx + cy * cy < r2;
    if (inside)
        return KernelIntegral(dx + 0.5, dy + 0.5, R) - KernelIntegral(dx + 0.5, dy - 0.5, R) -
               KernelIntegral(dx - 0.5, dy + 0.5, R) + KernelIntegral(dx - 0.5, dy - 0.5, R);
    return (Kernel(dx - 0.5, dy - 0.5, R) + Kernel(dx + 0.5, dy - 0.5, R) + Kernel(dx - 0.5, dy + 0.5, R) +
            Kernel(dx + 0.5, dy + 0.5, R)) /
           4;
}

void BlendPixel(uint8_t* target, const uint8_t* source, int channels, int bits, double w) {
    if (!(w > 0)) return;
    const int bytes = PixelBytes(channels, bits);
    if (bytes == 0) return;
    if (w >= 1) {
        // Source and target may be the same pixel when a clone's two centres coincide, which
        // memmove allows and memcpy does not.
        std::memmove(target, source, size_t(bytes));
        return;
    }
    if (channels == 1) {
        switch (bits) {
        case 16: BlendInteger<uint16_t>(target, source, w); return;
        case -16: BlendInteger<int16_t>(target, source, w); return;
        case 32: BlendInteger<int32_t>(target, source, w); return;
        case -32: BlendFloat(target, source, w); return;
        // So an indexed pixel changes only at full weight, through the copy above; between two
        // indexes there is no meaningful mixture.
        default: return;   // a palette index is not blended
        }
    }
    // Reached by pixels of more than one channel, taken as three: single bytes when bits is 8,
    // otherwise floats 4 bytes apart.
    for (int c = 0; c < 3; c++) {
        if (bits == 8) BlendInteger<uint8_t>(target + c, source + c, w);
        else BlendFloat(target + 4 * c, source + 4 * c, w);
    }
}

// Null means no masking to the dabs. That is the result for a mask that is missing, of another
// size than the image, or not one float channel, and also when the feathered copy cannot be made.
const PixelBuffer* WeightSource(Cell* item) {
    PixelBuffer* image = GetCurrentImage(item);
    PixelBuffer* mask = GetSelectionMask(item);
    if (!image || !mask || mask->rows != image->rows || mask->columns != image->columns) return nullptr;
    if (mask->channels != 1 || mask->bits != -32) return nullptr;
    if (mask->featherRadius != 0 && (mask->flags & kFeatherFlags) != 0) return BuildFeatherMask(item);
    return mask;
}

PixelBuffer* BuildFeatherMask(Cell* item) {
    PixelBuffer* mask = GetSelectionMask(item);
    if (!mask || mask->channels != 1 || mask->bits != -32) return nullptr;
    PixelBuffer* cached = GetFeatherMask(item);
    // The cached copy is reused when radius and feather flags match; the mask's pixel values are
    // not compared.
    if (cached && cached->featherRadius == mask->featherRadius &&
        (cached->flags & kFeatherFlags) == (mask->flags & kFeatherFlags))
        return cached;
    PixelBuffer* feathered = FeatherMaskSlot(item, kSlotNew);
    if (!feathered || feathered->rows != mask->rows || feathered->columns != mask->columns) return nullptr;
    // Radius and flags are copied over so that the next call can recognise this result as current.
    feathered->featherRadius = mask->featherRadius;
    feathered->flags = (feathered->flags & ~kFeatherFlags) | (mask->flags & kFeatherFlags);

    // The radius is held to 1 to 12, which bounds the kernel's size and keeps its sum above 0. A
    // radius of 2.5 gives n = 3 and a 7 by 7 kernel.
    const double R = std::isnan(mask->featherRadius) ? 1 : std::fmin(12, std::fmax(1, double(mask->featherRadius)));
    const int n = int(std::ceil(R));
    const int side = 2 * n + 1;
    std::vector<double> kernel(size_t(side * side));
    double sum = 0;
    for (int dy = -n; dy <= n; dy++)
        for (int dx = -n; dx <= n; dx++) sum += kernel[size_t((dy + n) * side + dx + n)] = DiscCoverageWeight(dy, dx, R);
    // Scaled to a sum of 1, so spreading a mask value over its surroundings neither adds nor loses
    // any of it.
    for (double& k : kernel) k /= sum;

    const int rows = mask->rows, columns = mask->columns;
    BeginFileProgress(rows / 8, "Feathering Mask Array");
    for (int row = 0; row < rows; row++) {
        const float* in = reinterpret_cast<const float*>(mask->rowTable[row]);
        for (int column = 0; column < columns; column++) {
            const double v = in[column];
            double remaining = 0;
            if (v != 0) {
                remaining = v;
                for (int dy = -n; dy <= n; dy++) {
                    if (row + dy < 0 || row + dy >= rows) continue;
                    float* out = reinterpret_cast<float*>(feathered->rowTable[row + dy]);
                    for (int dx = -n; dx <= n; dx++) {
                        if (column + dx < 0 || column + dx >= columns) continue;
                        double o = v * kernel[size_t((dy + n) * side + dx + n)];
                        // An output pixel may not pass 1, so only what still fits is added. The
                        // rest stays in remaining, as do the shares that fall outside the mask.
                        if (o + out[column + dx] > 1) o = 1 - out[column + dx];
                        remaining -= o;
                        out[column + dx] = float(out[column + dx] + o);
                    }
                }
            }
            // What could not be spread returns to the pixel it came from. For a lone 1 in the
            // corner with R = 1, about 0.70 lands inside and 0.30 comes back, leaving about 0.79
            // there.
            float* own = reinterpret_cast<float*>(feathered->rowTable[row]) + column;
            *own = float(std::fmin(1.0, *own + remaining));
        }
        if (row % 8 == 0) StepFileProgress();
    }
    EndFileProgress();
    return feathered;
}

// The colour must point to one pixel in the image's own channels and bits. The selection mask,
// feathered where its flags ask for it, limits the dab.
void PaintBrushDab(Cell* item, const void* colour, int column, int row, int radius, double feather) {
    PixelBuffer* image = GetCurrentImage(item);
    if (!image || !colour || item->tag != kItemPixelArray) return;
    Dab(image, WeightSource(item), static_cast<const uint8_t*>(colour), nullptr, column, row, radius, feather);
}

void RestoreBrushDabAtPixel(Cell* item, int column, int row, int radius, double feather) {
    PixelBuffer* image = GetCurrentImage(item);
    if (!image || item->tag != kItemPixelArray) return;
    // The alternate image may be created by this call, so its shape is checked before use. The
    // selection mask plays no part in restoring.
    PixelBuffer* alternate = AlternateImageSlot(item, kSlotOwnOrNew);
    if (!SameShape(image, alternate)) return;
    Dab(image, nullptr, nullptr, alternate, column, row, radius, feather);
}

void RestoreBrushDab(Cell* item, double x, double y, double radius, double feather) {
    if (!item || item->tag != kItemPixelArray) return;
    PixelArrayData d;
    DecodePixelArray(&d, item);
    PixelBuffer* image = d.image;
    PixelBuffer* alternate = image ? AlternateImageSlot(item, kSlotOwnOrNew) : nullptr;
    if (!SameShape(image, alternate)) return;
    image->state = kBufferStateChanged;
    // The world radius is rounded to whole pixels; below half a pixel nothing is restored, which
    // also keeps n * n from being 0.
    const double span = std::trunc(radius / d.resolution + 0.5);
    long long column, row;
    if (!(span >= 1) || !PixelOfPoint(d, x, y, &column, &row)) return;
    const long long n = span > 32767 ? 32767 : (long long)span;
    const double f = Clamp01(feather);
    long long dy0, dy1, dx0, dx1;
    OffsetRange(row, n, image->rows, &dy0, &dy1);
    OffsetRange(column, n, image->columns, &dx0, &dx1);
    for (long long dy = dy0; dy <= dy1; dy++)
        for (long long dx = dx0; dx <= dx1; dx++) {
            const double q = double(dx * dx + dy * dy) / double(n * n);
            if (q >= 1 || !Inside(image, column + dx, row + dy)) continue;
            const int c = int(column + dx), r = int(row + dy);
            // The weight falls from 1 at the centre by the squared distance times the feather:
            // halfway out, q is 0.25, so a feather of 1 gives 0.75 and a feather of 0 restores the
            // whole disc fully.
            BlendPixel(PixelOf(image, c, r), PixelOf(alternate, c, r), image->channels, image->bits, 1 - q * f);
        }
}

void CloneBrushDab(EditingWindow* window, Cell* item, double targetX, double targetY, double sourceX, double sourceY,
                   double radius, double feather) {
    if (!item || item->tag != kItemPixelArray) return;
    PixelArrayData d;
    DecodePixelArray(&d, item);
    PixelBuffer* image = d.image;
    if (!image) return;
    image->state = kBufferStateChanged;
    long long tc, tr, sc, sr;
    if (!PixelOfPoint(d, targetX, targetY, &tc, &tr) || !PixelOfPoint(d, sourceX, sourceY, &sc, &sr)) return;
    const double R = radius / d.resolution;
    const double span = std::trunc(R + 0.5);
    // Turns away a negative span and a NaN, so that the conversion to integer below is defined.
    if (!(span >= 0)) return;
    const long long n = span > 32767 ? 32767 : (long long)span;
    const double f = Clamp01(feather);
    const PixelBuffer* weights = WeightSource(item);
    long long dy0, dy1, dx0, dx1, sy0, sy1, sx0, sx1;
    OffsetRange(tr, n, image->rows, &dy0, &dy1);
    OffsetRange(tc, n, image->columns, &dx0, &dx1);
    OffsetRange(sr, n, image->rows, &sy0, &sy1);
    OffsetRange(sc, n, image->columns, &sx0, &sx1);
    // Source and target move by the same offset, so just the offsets that land on the image for
    // both are kept. With n = 5, target column 2 and source column 50 in a 52-column image, dx
    // runs from -2 to 1.
    dy0 = std::max(dy0, sy0), dy1 = std::min(dy1, sy1), dx0 = std::max(dx0, sx0), dx1 = std::min(dx1, sx1);
    for (long long dy = dy0; dy <= dy1; dy++)
        for (long long dx = dx0; dx <= dx1; dx++) {
            if (!Inside(image, tc + dx, tr + dy) || !Inside(image, sc + dx, sr + dy)) continue;
            double w = DiscCoverageWeight(double(dx), double(dy), R);
            // The mask is read at the target pixel: it protects what is painted over, not what is
            // copied from.
            if (weights) w *= MaskAt(weights, int(tc + dx), int(tr + dy));
            w = Feathered(w, f);
            if (w == 0) continue;
            BlendPixel(PixelOf(image, int(tc + dx), int(tr + dy)), PixelOf(image, int(sc + dx), int(sr + dy)),
                       image->channels, image->bits, w);
        }
}
