// Fits and resampling. The fits work on coordinates taken relative to the
// mean source point, which gives the same least-squares transform as the
// raw normal equations but keeps their sums well conditioned for world
// coordinates far from the origin; the result is moved back at the end.
#include "pixel/registration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/datafile.h"
#include "core/items.h"
#include "pixel/pixeltype.h"

namespace {

PixelProgressPainter g_progressPainter = nullptr;

struct PointPair {
    double X, Y;   // what the transform gives (tags 5, 9)
    double x, y;   // the point it is given (tags 6, 10)
};

// The complete pairs of a list.
std::vector<PointPair> ReadPairs(const Cell* cell) {
    std::vector<PointPair> pairs;
    static const uint8_t kTags[4] = {kPairTargetX, kPairTargetY, kPairSourceX, kPairSourceY};
    while (cell) {
        double v[4];
        const Cell* c = cell;
        int i = 0;
        for (; i < 4 && c && c->tag == kTags[i]; i++, c = c->link) v[i] = CellDouble(c);
        if (i < 4) break;
        pairs.push_back({v[0], v[1], v[2], v[3]});
        cell = c;
    }
    return pairs;
}

bool Finite(const WarpTransform& t) {
    const double v[8] = {t.a, t.b, t.c, t.d, t.e, t.f, t.g, t.h};
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// The mean source point, and the spread of the source points about it.
struct Centre {
    double x, y;
    double scale;   // the largest coordinate magnitude, for relative tests
};

Centre CentreOf(const std::vector<PointPair>& pairs) {
    double sx = 0, sy = 0, scale = 0;
    for (const PointPair& p : pairs) {
        sx += p.x, sy += p.y;
        scale = std::fmax(scale, std::fmax(std::fabs(p.x), std::fabs(p.y)));
    }
    double n = double(pairs.size());
    return {sx / n, sy / n, scale};
}

// Solves the n x n system m z = r (n <= 4) by elimination with partial
// pivoting. False when a pivot is negligible against its row's original
// diagonal: the points cannot carry the model.
bool Solve(int n, double m[4][4], double r[2][4], int columns) {
    double diag[4];
    for (int i = 0; i < n; i++) diag[i] = std::fabs(m[i][i]);
    for (int k = 0; k < n; k++) {
        int best = k;
        for (int i = k + 1; i < n; i++)
            if (std::fabs(m[i][k]) > std::fabs(m[best][k])) best = i;
        if (!(std::fabs(m[best][k]) > 1e-10 * diag[k])) return false;
        if (best != k) {
            for (int j = 0; j < n; j++) std::swap(m[k][j], m[best][j]);
            for (int c = 0; c < columns; c++) std::swap(r[c][k], r[c][best]);
            std::swap(diag[k], diag[best]);
        }
        for (int i = k + 1; i < n; i++) {
            double f = m[i][k] / m[k][k];
            for (int j = k; j < n; j++) m[i][j] -= f * m[k][j];
            for (int c = 0; c < columns; c++) r[c][i] -= f * r[c][k];
        }
    }
    for (int c = 0; c < columns; c++) {
        for (int k = n - 1; k >= 0; k--) {
            double s = r[c][k];
            for (int j = k + 1; j < n; j++) s -= m[k][j] * r[c][j];
            r[c][k] = s / m[k][k];
        }
    }
    return true;
}

// Least squares of X and Y each on the monomials (x', y', 1[, x' y']) of the
// centred source points; the coefficients go back to raw coordinates.
bool FitLinearModel(WarpTransform* t, const std::vector<PointPair>& pairs, bool bilinear) {
    const int n = bilinear ? 4 : 3;
    const Centre o = CentreOf(pairs);
    double m[4][4] = {}, r[2][4] = {};
    for (const PointPair& p : pairs) {
        double x = p.x - o.x, y = p.y - o.y;
        double f[4] = {x, y, 1, x * y};
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) m[i][j] += f[i] * f[j];
            r[0][i] += f[i] * p.X;
            r[1][i] += f[i] * p.Y;
        }
    }
    if (!Solve(n, m, r, 2)) return false;
    double g = bilinear ? r[0][3] : 0, h = bilinear ? r[1][3] : 0;
    // X = a'(x - mx) + c'(y - my) + e' + g (x - mx)(y - my), expanded.
    WarpTransform w;
    w.a = r[0][0] - g * o.y;
    w.c = r[0][1] - g * o.x;
    w.e = r[0][2] - r[0][0] * o.x - r[0][1] * o.y + g * o.x * o.y;
    w.g = g;
    w.b = r[1][0] - h * o.y;
    w.d = r[1][1] - h * o.x;
    w.f = r[1][2] - r[1][0] * o.x - r[1][1] * o.y + h * o.x * o.y;
    w.h = h;
    if (!Finite(w)) return false;
    *t = w;
    return true;
}

template <class T>
T Load(const uint8_t* p) { T v; std::memcpy(&v, p, sizeof v); return v; }
template <class T>
void Store(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }

// A double truncated toward zero and held inside the integer type.
template <class T>
T Truncated(double v) {
    constexpr double lo = double(std::numeric_limits<T>::min()), hi = double(std::numeric_limits<T>::max());
    if (!(v > lo)) return std::numeric_limits<T>::min();   // NaN too
    if (v >= hi) return std::numeric_limits<T>::max();
    return T(v);
}

// The first N samples of a pixel blended: each the bilinear value of four
// samples of type T, taken into `out` as its (k + 1)-th sample. Fresh: the
// output is still zero and k is 0, so the mean is the value itself (what
// the general form gives there, without reading the output or dividing).
template <class T, int N, bool Fresh>
inline void BlendPixel(uint8_t* out, const uint8_t* p00, const uint8_t* p10, const uint8_t* p11, const uint8_t* p01,
                       double fx, double fy, double k) {
    for (int i = 0; i < N; i++) {
        const size_t o = i * sizeof(T);
        double a = Load<T>(p00 + o), b = Load<T>(p10 + o), c = Load<T>(p11 + o), d = Load<T>(p01 + o);
        double value = a + fx * (b - a) + fy * (d - a) + fx * fy * (a + c - b - d);
        double blended = Fresh ? value + 0.0 : (k * double(Load<T>(out + o)) + value) / (k + 1);
        if constexpr (std::is_floating_point_v<T>) Store<T>(out + o, T(blended));
        else Store<T>(out + o, Truncated<T>(blended));
    }
}

#if defined(__SSE2__)
// The four bytes of a (4,8) pixel as doubles: B and G, R and the fourth.
inline void BytesAsDoubles(const uint8_t* p, __m128d* low, __m128d* high) {
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    *low = _mm_cvtepi32_pd(wide);
    *high = _mm_cvtepi32_pd(_mm_srli_si128(wide, 8));
}

// BlendPixel<uint8_t, 3, true> two samples at a time: the same operations
// in the same order on each, so the same results. Truncation toward zero
// and the saturating packs hold each value in 0..255 as Truncated does
// (a bilinear value of bytes is far inside the int range).
template <>
inline void BlendPixel<uint8_t, 3, true>(uint8_t* out, const uint8_t* p00, const uint8_t* p10, const uint8_t* p11,
                                         const uint8_t* p01, double fx, double fy, double) {
    __m128d a[2], b[2], c[2], d[2];
    BytesAsDoubles(p00, &a[0], &a[1]);
    BytesAsDoubles(p10, &b[0], &b[1]);
    BytesAsDoubles(p11, &c[0], &c[1]);
    BytesAsDoubles(p01, &d[0], &d[1]);
    const __m128d vx = _mm_set1_pd(fx), vy = _mm_set1_pd(fy), vxy = _mm_set1_pd(fx * fy), zero = _mm_setzero_pd();
    __m128i whole[2];
    for (int h = 0; h < 2; h++) {
        __m128d value = _mm_add_pd(a[h], _mm_mul_pd(vx, _mm_sub_pd(b[h], a[h])));
        value = _mm_add_pd(value, _mm_mul_pd(vy, _mm_sub_pd(d[h], a[h])));
        value = _mm_add_pd(value, _mm_mul_pd(vxy, _mm_sub_pd(_mm_sub_pd(_mm_add_pd(a[h], c[h]), b[h]), d[h])));
        whole[h] = _mm_cvttpd_epi32(_mm_add_pd(value, zero));
    }
    const __m128i four = _mm_unpacklo_epi64(whole[0], whole[1]);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four, four), four);
    // The fourth byte is not blended: it stays the fresh output's 0.
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu;
    std::memcpy(out, &packed, 4);
}
#endif

// A fraction of a pixel that misses a whole number only by rounding is
// taken as that number, so a point that lands on a pixel centre reads the
// pixel itself and not a truncated blend with its neighbour.
double Snapped(double u) {
    double n = NearestWhole(u);
    return std::fabs(u - n) < 1e-9 ? n : u;
}

// The output size along one axis, or 0 when it is not a PixelBuffer size.
int OutputCount(double from, double to, double r) {
    double n = std::trunc(std::fabs(to - from) / r + 1.5);
    if (!(n >= 1 && n <= kPixelSizeLimit)) return 0;
    return int(n);
}

int SubSamples(double p, double q) {
    double n = std::ceil(std::hypot(p, q));
    if (!(n >= 1)) return 1;
    return n > kMaxWarpSubSamples ? kMaxWarpSubSamples : int(n);
}

bool RectFinite(const Extents& e) {
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

double UsableResolution(double r) { return r > 0 && std::isfinite(r) ? r : 0.01; }

// A source image as the resampling reads it through a transform, with the
// bounds and steps that every sample needs worked out once.
struct WarpSource {
    const PixelBuffer* buffer;
    WarpTransform t;
    double minX, minY;          // the centre of the bottom-left pixel
    double loX, hiX, loY, hiY;  // how far a point may lie and still read the image
    double r;                   // the source's resolution
    int pixelBytes;
    // When r is a power of two, 1 / r is exact and a product by it equals
    // the quotient by r (both are the same real number rounded once), so
    // the whole-image loops multiply instead of dividing.
    bool byInverse;
    double inverse;
};

WarpSource SourceOf(const Extents& source, const PixelBuffer* buffer, const WarpTransform& t) {
    const double r = UsableResolution(buffer->resolution);
    int exponent = 0;
    const bool powerOfTwo = std::frexp(r, &exponent) == 0.5;
    return {buffer,
            t,
            source.minX,
            source.minY,
            source.minX - r / 2,
            source.maxX + r / 2,
            source.minY - r / 2,
            source.maxY + r / 2,
            r,
            PixelBytes(buffer->channels, buffer->bits),
            powerOfTwo,
            1 / r};
}

// SampleWarped for a source of samples T, N of them blended per pixel.
template <class T, int N, bool Fresh>
inline int SampleTyped(uint8_t* out, double k, const WarpSource& w, double x, double y) {
    const WarpTransform& t = w.t;
    const double X = t.a * x + t.c * y + t.e + t.g * x * y;
    const double Y = t.b * x + t.d * y + t.f + t.h * x * y;
    // Written so that a NaN is rejected too.
    if (!(X >= w.loX && X <= w.hiX)) return 0;
    if (!(Y >= w.loY && Y <= w.hiY)) return 0;
    const PixelBuffer* buffer = w.buffer;
    const double u = Snapped((X - w.minX) / w.r), v = Snapped((Y - w.minY) / w.r);
    if (!(u > -1 && u < buffer->columns) || !(v > -1 && v < buffer->rows)) return 0;
    const int column = int(u), fromBottom = int(v);   // toward zero: -0.4 is column 0
    const double fx = u - column, fy = v - fromBottom;
    const int row = buffer->rows - 1 - fromBottom;
    const int up = fromBottom + 1 < buffer->rows ? row - 1 : row;
    const size_t here = size_t(column) * size_t(w.pixelBytes);
    const size_t right = column + 1 < buffer->columns ? here + size_t(w.pixelBytes) : here;
    const uint8_t* below = buffer->rowTable[row];
    const uint8_t* above = buffer->rowTable[up];
    BlendPixel<T, N, Fresh>(out, below + here, below + right, above + right, above + here, fx, fy, k);
    return 1;
}

#if defined(__SSE2__)
// A fresh pixel's blend, as BlendPixel<T, N, true> gives it.
template <class T, int N>
inline void BlendFreshPixel(uint8_t* out, const uint8_t* p00, const uint8_t* p10, const uint8_t* p11,
                            const uint8_t* p01, double fx, double fy) {
    BlendPixel<T, N, true>(out, p00, p10, p11, p01, fx, fy, 0);
}

// The four bytes of a (4,8) pixel as floats.
inline __m128 BytesAsFloats(const uint8_t* p, __m128i zero) {
    int32_t word;
    std::memcpy(&word, p, 4);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
}

// A (4,8) pixel's blend in single precision, kept only where it provably
// truncates to the bytes the double blend gives. The differences of the
// samples are small whole numbers, exact in a float; with fractions below 1
// the float value lies within 6e-4 of the exact one (a bound on the
// roundings of its seven operations over values up to 1275), and the double
// value within 1e-12. So when the float value less and plus 1e-3 truncate
// to the same number, so does the double value. A channel whose four
// samples are equal is exact in both. Other pixels (a value that close to a
// whole number) take the double blend.
template <>
inline void BlendFreshPixel<uint8_t, 3>(uint8_t* out, const uint8_t* p00, const uint8_t* p10, const uint8_t* p11,
                                        const uint8_t* p01, double fx, double fy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 a = BytesAsFloats(p00, zero), b = BytesAsFloats(p10, zero);
    const __m128 c = BytesAsFloats(p11, zero), d = BytesAsFloats(p01, zero);
    const __m128 db = _mm_sub_ps(b, a), dd = _mm_sub_ps(d, a);
    const __m128 e = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(a, c), b), d);
    __m128 value = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(float(fx)), db));
    value = _mm_add_ps(value, _mm_mul_ps(_mm_set1_ps(float(fy)), dd));
    value = _mm_add_ps(value, _mm_mul_ps(_mm_set1_ps(float(fx * fy)), e));
    const __m128 fzero = _mm_setzero_ps();
    const __m128 flat = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(db, fzero), _mm_cmpeq_ps(dd, fzero)), _mm_cmpeq_ps(e, fzero));
    const __m128 margin = _mm_andnot_ps(flat, _mm_set1_ps(1e-3f));
    const __m128i low = _mm_cvttps_epi32(_mm_sub_ps(value, margin));
    const __m128i high = _mm_cvttps_epi32(_mm_add_ps(value, margin));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi32(low, high)) & 0x0FFF) != 0x0FFF) {
        BlendPixel<uint8_t, 3, true>(out, p00, p10, p11, p01, fx, fy, 0);
        return;
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, low), low);
    // The fourth byte is not blended: it stays the fresh output's 0.
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu;
    std::memcpy(out, &packed, 4);
}

// One output row at one sample per pixel, two pixels at a time: the source
// point, its bounds checks, the snapping and the split into whole pixel and
// fraction are SampleTyped's operations in the same order on both lanes, so
// every pixel gets exactly what SampleTyped gives it; only the blend of the
// four source pixels is done one pixel at a time. Fills columns `from` to
// `to` - 1, every byte (a pixel off the source is zero); x of column j is
// (minX + j sx + zx) - kx, the row's y is given.
template <class T, int N>
void ResampleRowOneSample(uint8_t* row, int from, int to, size_t pixelBytes, const WarpSource& w, double minX,
                          double sx, double zx, double kx, double y) {
    const WarpTransform& t = w.t;
    const PixelBuffer* buffer = w.buffer;
    const __m128d vMinX = _mm_set1_pd(minX), vSx = _mm_set1_pd(sx), vZx = _mm_set1_pd(zx), vKx = _mm_set1_pd(kx);
    const __m128d vY = _mm_set1_pd(y);
    const __m128d cy = _mm_set1_pd(t.c * y), dy = _mm_set1_pd(t.d * y);
    const __m128d va = _mm_set1_pd(t.a), vb = _mm_set1_pd(t.b), ve = _mm_set1_pd(t.e), vf = _mm_set1_pd(t.f);
    const __m128d vg = _mm_set1_pd(t.g), vh = _mm_set1_pd(t.h);
    const __m128d loX = _mm_set1_pd(w.loX), hiX = _mm_set1_pd(w.hiX), loY = _mm_set1_pd(w.loY), hiY = _mm_set1_pd(w.hiY);
    const __m128d sMinX = _mm_set1_pd(w.minX), sMinY = _mm_set1_pd(w.minY), vr = _mm_set1_pd(w.r);
    const __m128d vInverse = _mm_set1_pd(w.inverse);
    const __m128d shift = _mm_set1_pd(0x1.8p52), sign = _mm_set1_pd(-0.0), near = _mm_set1_pd(1e-9);
    const __m128d minusOne = _mm_set1_pd(-1.0);
    const __m128d width = _mm_set1_pd(double(buffer->columns)), height = _mm_set1_pd(double(buffer->rows));
    // Snapped for |u| below 2^51, which every point inside the bounds is.
    auto snapped = [&](__m128d u) {
        __m128d n = _mm_sub_pd(_mm_add_pd(u, shift), shift);
        n = _mm_or_pd(_mm_andnot_pd(sign, n), _mm_and_pd(sign, u));
        const __m128d off = _mm_andnot_pd(sign, _mm_sub_pd(u, n));
        const __m128d take = _mm_cmplt_pd(off, near);
        return _mm_or_pd(_mm_and_pd(take, n), _mm_andnot_pd(take, u));
    };
    const int lastRow = buffer->rows - 1;
    std::memset(row + size_t(from) * pixelBytes, 0, size_t(to - from) * pixelBytes);
    for (int j = from; j < to; j += 2) {
        const __m128d jj = _mm_set_pd(double(j + 1), double(j));
        const __m128d x = _mm_sub_pd(_mm_add_pd(_mm_add_pd(vMinX, _mm_mul_pd(jj, vSx)), vZx), vKx);
        const __m128d X = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(va, x), cy), ve), _mm_mul_pd(_mm_mul_pd(vg, x), vY));
        const __m128d Y = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(vb, x), dy), vf), _mm_mul_pd(_mm_mul_pd(vh, x), vY));
        __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(X, loX), _mm_cmple_pd(X, hiX)),
                                    _mm_and_pd(_mm_cmpge_pd(Y, loY), _mm_cmple_pd(Y, hiY)));
        int lanes = _mm_movemask_pd(inside);
        if (!lanes) continue;
        const __m128d u = snapped(w.byInverse ? _mm_mul_pd(_mm_sub_pd(X, sMinX), vInverse)
                                              : _mm_div_pd(_mm_sub_pd(X, sMinX), vr));
        const __m128d v = snapped(w.byInverse ? _mm_mul_pd(_mm_sub_pd(Y, sMinY), vInverse)
                                              : _mm_div_pd(_mm_sub_pd(Y, sMinY), vr));
        inside = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(u, minusOne), _mm_cmplt_pd(u, width)),
                            _mm_and_pd(_mm_cmpgt_pd(v, minusOne), _mm_cmplt_pd(v, height)));
        lanes &= _mm_movemask_pd(inside);
        if (!lanes) continue;
        const __m128i columnWhole = _mm_cvttpd_epi32(u), rowWhole = _mm_cvttpd_epi32(v);
        alignas(16) double fx[2], fy[2];
        _mm_store_pd(fx, _mm_sub_pd(u, _mm_cvtepi32_pd(columnWhole)));
        _mm_store_pd(fy, _mm_sub_pd(v, _mm_cvtepi32_pd(rowWhole)));
        alignas(16) int32_t column[4], fromBottom[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(column), columnWhole);
        _mm_store_si128(reinterpret_cast<__m128i*>(fromBottom), rowWhole);
        for (int l = 0; l < 2; l++) {
            if (!(lanes >> l & 1) || j + l >= to) continue;
            const int sourceRow = lastRow - fromBottom[l];
            const int up = fromBottom[l] < lastRow ? sourceRow - 1 : sourceRow;
            const size_t here = size_t(column[l]) * size_t(w.pixelBytes);
            const size_t right = column[l] + 1 < buffer->columns ? here + size_t(w.pixelBytes) : here;
            const uint8_t* below = buffer->rowTable[sourceRow];
            const uint8_t* above = buffer->rowTable[up];
            BlendFreshPixel<T, N>(row + size_t(j + l) * pixelBytes, below + here, below + right, above + right,
                                  above + here, fx[l], fy[l]);
        }
    }
}
#endif

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// Where the processor has AVX2, (4,8) rows are made four pixels at a time
// (not on Windows, whose compilers do not align the stack for 32-byte
// values). Every value is the one ResampleRowOneSample makes, by the same
// operations in the same order on wider registers: no fused multiply-add,
// so every product and sum is rounded as there.
#define QV_WARP_AVX2 1
#include <immintrin.h>

#define QV_AVX2 __attribute__((target("avx2")))

// Where a pixel's four source pixels are: p00 at `below`, p10 `right`
// bytes on (4, or 0 at the last column), p01 at `above`, p11 `right` on.
struct ColourCorners {
    const uint8_t* below;
    const uint8_t* above;
    size_t right;
};

// Four bytes at each of two places as eight floats.
QV_AVX2 inline __m256 TwoPixelsAsFloats(const uint8_t* first, const uint8_t* second) {
    int32_t a, b;
    std::memcpy(&a, first, 4);
    std::memcpy(&b, second, 4);
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b))));
}

// Eight bytes (a pixel and the one right of it) as eight floats.
QV_AVX2 inline __m256 PixelPairAsFloats(const uint8_t* p) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// The float blend of BlendFreshPixel<uint8_t, 3> for two pixels at once:
// the pixels' floats side by side, the fractions as floats four to a pixel.
// Answers each sample's value truncated, and in `exact` the byte mask of
// the samples whose truncation provably equals the double blend's.
QV_AVX2 __attribute__((always_inline)) inline __m256i BlendTwoColourPixels(const ColourCorners k[2], __m256 fx,
                                                                           __m256 fy, __m256 fxy, uint32_t* exact) {
    __m256 a, b, c, d;
    if (k[0].right == 4 && k[1].right == 4) {
        // Each row's two corners in one load, then sorted into place.
        const __m256 lowFirst = PixelPairAsFloats(k[0].below), lowSecond = PixelPairAsFloats(k[1].below);
        const __m256 highFirst = PixelPairAsFloats(k[0].above), highSecond = PixelPairAsFloats(k[1].above);
        a = _mm256_permute2f128_ps(lowFirst, lowSecond, 0x20);
        b = _mm256_permute2f128_ps(lowFirst, lowSecond, 0x31);
        d = _mm256_permute2f128_ps(highFirst, highSecond, 0x20);
        c = _mm256_permute2f128_ps(highFirst, highSecond, 0x31);
    } else {
        a = TwoPixelsAsFloats(k[0].below, k[1].below);
        b = TwoPixelsAsFloats(k[0].below + k[0].right, k[1].below + k[1].right);
        c = TwoPixelsAsFloats(k[0].above + k[0].right, k[1].above + k[1].right);
        d = TwoPixelsAsFloats(k[0].above, k[1].above);
    }
    const __m256 db = _mm256_sub_ps(b, a), dd = _mm256_sub_ps(d, a);
    const __m256 e = _mm256_sub_ps(_mm256_sub_ps(_mm256_add_ps(a, c), b), d);
    __m256 value = _mm256_add_ps(a, _mm256_mul_ps(fx, db));
    value = _mm256_add_ps(value, _mm256_mul_ps(fy, dd));
    value = _mm256_add_ps(value, _mm256_mul_ps(fxy, e));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 flat = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(db, zero, _CMP_EQ_OQ), _mm256_cmp_ps(dd, zero, _CMP_EQ_OQ)),
                                      _mm256_cmp_ps(e, zero, _CMP_EQ_OQ));
    const __m256 margin = _mm256_andnot_ps(flat, _mm256_set1_ps(1e-3f));
    const __m256i low = _mm256_cvttps_epi32(_mm256_sub_ps(value, margin));
    const __m256i high = _mm256_cvttps_epi32(_mm256_add_ps(value, margin));
    *exact = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(low, high)));
    return low;
}

// Snapped for |u| below 2^51, four at a time, as ResampleRowOneSample's.
QV_AVX2 inline __m256d SnappedFour(__m256d u) {
    const __m256d shift = _mm256_set1_pd(0x1.8p52), sign = _mm256_set1_pd(-0.0), near = _mm256_set1_pd(1e-9);
    __m256d n = _mm256_sub_pd(_mm256_add_pd(u, shift), shift);
    n = _mm256_or_pd(_mm256_andnot_pd(sign, n), _mm256_and_pd(sign, u));
    const __m256d off = _mm256_andnot_pd(sign, _mm256_sub_pd(u, n));
    const __m256d take = _mm256_cmp_pd(off, near, _CMP_LT_OQ);
    return _mm256_blendv_pd(u, n, take);
}

// ResampleRowOneSample<uint8_t, 3> four pixels at a time.
QV_AVX2 void ResampleColourRowAvx2(uint8_t* row, int from, int to, const WarpSource& w, double minX, double sx,
                                   double zx, double kx, double y) {
    const WarpTransform& t = w.t;
    const PixelBuffer* buffer = w.buffer;
    const __m256d vMinX = _mm256_set1_pd(minX), vSx = _mm256_set1_pd(sx), vZx = _mm256_set1_pd(zx);
    const __m256d vKx = _mm256_set1_pd(kx), vY = _mm256_set1_pd(y);
    const __m256d cy = _mm256_set1_pd(t.c * y), dy = _mm256_set1_pd(t.d * y);
    const __m256d va = _mm256_set1_pd(t.a), vb = _mm256_set1_pd(t.b), ve = _mm256_set1_pd(t.e);
    const __m256d vf = _mm256_set1_pd(t.f), vg = _mm256_set1_pd(t.g), vh = _mm256_set1_pd(t.h);
    const __m256d loX = _mm256_set1_pd(w.loX), hiX = _mm256_set1_pd(w.hiX);
    const __m256d loY = _mm256_set1_pd(w.loY), hiY = _mm256_set1_pd(w.hiY);
    const __m256d sMinX = _mm256_set1_pd(w.minX), sMinY = _mm256_set1_pd(w.minY), vr = _mm256_set1_pd(w.r);
    const __m256d vInverse = _mm256_set1_pd(w.inverse);
    const __m256d minusOne = _mm256_set1_pd(-1.0);
    const __m256d width = _mm256_set1_pd(double(buffer->columns)), height = _mm256_set1_pd(double(buffer->rows));
    const __m256i firstPair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), secondPair = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    const __m256i pixelOrder = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
    const __m128i lastRow = _mm_set1_epi32(buffer->rows - 1), lastColumn = _mm_set1_epi32(buffer->columns - 1);
    for (int j = from; j < to; j += 4) {
        // Zero the four pixels first (a pixel off the source stays so), in
        // one store where all four are in the row.
        if (to - j >= 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + size_t(j) * 4), _mm_setzero_si128());
        else std::memset(row + size_t(j) * 4, 0, size_t(to - j) * 4);
        const __m256d jj = _mm256_setr_pd(double(j), double(j + 1), double(j + 2), double(j + 3));
        const __m256d x = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(vMinX, _mm256_mul_pd(jj, vSx)), vZx), vKx);
        const __m256d X = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(va, x), cy), ve),
                                        _mm256_mul_pd(_mm256_mul_pd(vg, x), vY));
        const __m256d Y = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(vb, x), dy), vf),
                                        _mm256_mul_pd(_mm256_mul_pd(vh, x), vY));
        __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(X, loX, _CMP_GE_OQ), _mm256_cmp_pd(X, hiX, _CMP_LE_OQ)),
                                       _mm256_and_pd(_mm256_cmp_pd(Y, loY, _CMP_GE_OQ), _mm256_cmp_pd(Y, hiY, _CMP_LE_OQ)));
        int lanes = _mm256_movemask_pd(inside);
        if (!lanes) continue;
        const __m256d u = SnappedFour(w.byInverse ? _mm256_mul_pd(_mm256_sub_pd(X, sMinX), vInverse)
                                                  : _mm256_div_pd(_mm256_sub_pd(X, sMinX), vr));
        const __m256d v = SnappedFour(w.byInverse ? _mm256_mul_pd(_mm256_sub_pd(Y, sMinY), vInverse)
                                                  : _mm256_div_pd(_mm256_sub_pd(Y, sMinY), vr));
        inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(u, minusOne, _CMP_GT_OQ), _mm256_cmp_pd(u, width, _CMP_LT_OQ)),
                               _mm256_and_pd(_mm256_cmp_pd(v, minusOne, _CMP_GT_OQ), _mm256_cmp_pd(v, height, _CMP_LT_OQ)));
        lanes &= _mm256_movemask_pd(inside);
        if (to - j < 4) lanes &= (1 << (to - j)) - 1;
        if (!lanes) continue;
        const __m128i columnWhole = _mm256_cvttpd_epi32(u), rowWhole = _mm256_cvttpd_epi32(v);
        const __m256d fxd = _mm256_sub_pd(u, _mm256_cvtepi32_pd(columnWhole));
        const __m256d fyd = _mm256_sub_pd(v, _mm256_cvtepi32_pd(rowWhole));
        const __m256 fx = _mm256_castps128_ps256(_mm256_cvtpd_ps(fxd));
        const __m256 fy = _mm256_castps128_ps256(_mm256_cvtpd_ps(fyd));
        const __m256 fxy = _mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_mul_pd(fxd, fyd)));
        alignas(32) double fxs[4], fys[4];
        _mm256_store_pd(fxs, fxd);
        _mm256_store_pd(fys, fyd);
        // The source rows (top first) and byte offsets, as SampleTyped finds
        // them: the row above and the column right are the pixel's own at
        // the top row and the last column.
        const __m128i belowRow = _mm_sub_epi32(lastRow, rowWhole);
        const __m128i aboveRow = _mm_add_epi32(belowRow, _mm_cmplt_epi32(rowWhole, lastRow));
        const __m128i right = _mm_and_si128(_mm_cmplt_epi32(columnWhole, lastColumn), _mm_set1_epi32(4));
        alignas(16) int32_t below[4], above[4], offset[4], step[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(below), belowRow);
        _mm_store_si128(reinterpret_cast<__m128i*>(above), aboveRow);
        _mm_store_si128(reinterpret_cast<__m128i*>(offset), _mm_slli_epi32(columnWhole, 2));
        _mm_store_si128(reinterpret_cast<__m128i*>(step), right);
        ColourCorners k[4];
        for (int l = 0; l < 4; l++)
            k[l] = lanes >> l & 1 ? ColourCorners{buffer->rowTable[below[l]] + offset[l],
                                                  buffer->rowTable[above[l]] + offset[l], size_t(step[l])}
                                  : ColourCorners{row, row, 0};   // read, never stored
        uint32_t exact[2] = {0, 0};
        const __m256i first = BlendTwoColourPixels(k, _mm256_permutevar8x32_ps(fx, firstPair),
                                                   _mm256_permutevar8x32_ps(fy, firstPair),
                                                   _mm256_permutevar8x32_ps(fxy, firstPair), &exact[0]);
        const __m256i second = BlendTwoColourPixels(k + 2, _mm256_permutevar8x32_ps(fx, secondPair),
                                                    _mm256_permutevar8x32_ps(fy, secondPair),
                                                    _mm256_permutevar8x32_ps(fxy, secondPair), &exact[1]);
        // Bytes, saturated as the one-pixel blend packs them: pixels 0 and 2
        // come out in the low half, 1 and 3 in the high, then in order. The
        // fourth byte is not blended: it stays the fresh output's 0.
        const __m256i words = _mm256_packs_epi32(first, second);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), pixelOrder);
        const __m128i four = _mm_and_si128(_mm256_castsi256_si128(bytes), _mm_set1_epi32(0x00FFFFFF));
        uint8_t* out = row + size_t(j) * 4;
        if (lanes == 15) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
        } else {
            alignas(16) uint32_t pixels[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(pixels), four);
            for (int l = 0; l < 4; l++)
                if (lanes >> l & 1) std::memcpy(out + 4 * l, &pixels[l], 4);
        }
        // A pixel with a value too close to a whole number takes the
        // double blend, as there.
        for (int l = 0; l < 4; l++)
            if ((lanes >> l & 1) && (exact[l >> 1] >> (16 * (l & 1)) & 0x0FFF) != 0x0FFF)
                BlendPixel<uint8_t, 3, true>(out + 4 * l, k[l].below, k[l].below + k[l].right,
                                             k[l].above + k[l].right, k[l].above, fxs[l], fys[l], 0);
    }
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// Fills every byte of `out` (of the target's size) from a source of
// samples T: a pixel starts at zero, so one off the source stays zero.
template <class T, int N>
void ResampleTyped(PixelBuffer* out, const Extents& target, const WarpSource& w, double r, void* progressWindow) {
    const WarpTransform& t = w.t;
    const int rows = out->rows, columns = out->columns;
    const double sx = target.maxX >= target.minX ? r : -r;
    const double sy = target.maxY >= target.minY ? r : -r;
    const int A = SubSamples(t.a, t.b), B = SubSamples(t.c, t.d);
    const double jx = sx / A, jy = sy / B;
    const double kx = (A / 2) * jx / 2, ky = (B / 2) * jy / 2;
    const size_t pixelBytes = size_t(PixelBytes(out->channels, out->bits));
#if defined(__SSE2__)
    if (A == 1 && B == 1) {
        // Tiles of output pixels, so that a turned image's source rows are
        // read from the cache and not from memory once per output row. The
        // order in which pixels are made changes nothing in any pixel.
        constexpr int kTileRows = 16, kTileColumns = 256;
        for (int i0 = 0; i0 < rows; i0 += kTileRows) {
            const int i1 = std::min(rows, i0 + kTileRows);
            for (int j0 = 0; j0 < columns; j0 += kTileColumns) {
                const int j1 = std::min(columns, j0 + kTileColumns);
                for (int i = i0; i < i1; i++) {
                    const double cy = target.minY + (rows - 1 - i) * sy;
#if defined(QV_WARP_AVX2)
                    if (std::is_same_v<T, uint8_t> && N == 3 && HasAvx2()) {
                        ResampleColourRowAvx2(out->rowTable[i], j0, j1, w, target.minX, sx, 0 * jx, kx, cy - 0 * jy + ky);
                        continue;
                    }
#endif
                    ResampleRowOneSample<T, N>(out->rowTable[i], j0, j1, pixelBytes, w, target.minX, sx, 0 * jx, kx,
                                               cy - 0 * jy + ky);
                }
            }
            for (int i = i0; i < i1 && progressWindow && g_progressPainter; i++) {
                g_progressPainter(progressWindow, i + 1, rows);
                std::this_thread::yield();
            }
        }
        return;
    }
#endif
    for (int i = 0; i < rows; i++) {
        uint8_t* row = out->rowTable[i];
        std::memset(row, 0, size_t(columns) * pixelBytes);
        const double cy = target.minY + (rows - 1 - i) * sy;
        for (int j = 0; j < columns; j++) {
            const double cx = target.minX + j * sx;
            uint8_t* pixel = row + size_t(j) * pixelBytes;
            int k = 0;
            for (int l = 0; l < B; l++)
                for (int m = 0; m < A; m++, k++) {
                    const double x = cx + m * jx - kx, y = cy - l * jy + ky;
                    if (k == 0) SampleTyped<T, N, true>(pixel, 0, w, x, y);
                    else SampleTyped<T, N, false>(pixel, k, w, x, y);
                }
        }
        if (progressWindow && g_progressPainter) {
            g_progressPainter(progressWindow, i + 1, rows);
            std::this_thread::yield();
        }
    }
}

// Fills every byte of `out` (of the target's size and the source's type)
// from the source: one loop for each pixel type, so no sample asks for its
// type.
void Resample(PixelBuffer* out, const Extents& target, const Extents& source, const WarpTransform& t,
              const PixelBuffer* buffer, double r, void* progressWindow) {
    const WarpSource w = SourceOf(source, buffer, t);
    switch (buffer->channels * 100 + buffer->bits) {
    case 108: ResampleTyped<uint8_t, 1>(out, target, w, r, progressWindow); return;
    case 116: ResampleTyped<uint16_t, 1>(out, target, w, r, progressWindow); return;
    case 84: ResampleTyped<int16_t, 1>(out, target, w, r, progressWindow); return;
    case 132: ResampleTyped<int32_t, 1>(out, target, w, r, progressWindow); return;
    case 68: ResampleTyped<float, 1>(out, target, w, r, progressWindow); return;
    case 408: ResampleTyped<uint8_t, 3>(out, target, w, r, progressWindow); return;
    case 368: ResampleTyped<float, 3>(out, target, w, r, progressWindow); return;
    default: return;
    }
}

// The current-image slot of an unmarked PixelArray that holds a buffer.
Cell* WarpableSlot(Cell* item) {
    if (!item || item->tag != kItemPixelArray) return nullptr;
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    return slot && slot->b.ptr ? slot : nullptr;
}

}  // namespace

Cell* AddReferencePointPair(Cell* owner, double targetX, double targetY, double sourceX, double sourceY) {
    // Each cell goes in right behind the owner, so the pair is built from
    // its last cell to its first.
    const uint8_t tags[4] = {kPairSourceY, kPairSourceX, kPairTargetY, kPairTargetX};
    const double values[4] = {sourceY, sourceX, targetY, targetX};
    Cell* before = owner->link;
    for (int i = 0; i < 4; i++) {
        if (!ChainAppendValue(owner, tags[i], 0, WordOf(values[i]), WordOfInt(0))) {
            // Take back this pair's cells: the chain is as it was.
            while (owner->link != before) {
                Cell* cell = owner->link;
                owner->link = cell->link;
                FreeCell(cell);
            }
            return nullptr;
        }
    }
    return owner->link;
}

int ResetTransform(WarpTransform* t) {
    *t = WarpTransform{1, 0, 0, 1, 0, 0, 0, 0};
    return kTransformIdentity;
}

int FitTranslation(WarpTransform* t, const Cell* first) {
    std::vector<PointPair> pairs = ReadPairs(first);
    if (pairs.empty()) return ResetTransform(t);
    double e = 0, f = 0;
    for (const PointPair& p : pairs) e += p.X - p.x, f += p.Y - p.y;
    WarpTransform w{1, 0, 0, 1, e / double(pairs.size()), f / double(pairs.size()), 0, 0};
    if (!Finite(w)) return ResetTransform(t);
    *t = w;
    return kTransformShift;
}

int FitSimilarity(WarpTransform* t, const Cell* first) {
    std::vector<PointPair> pairs = ReadPairs(first);
    if (pairs.size() < 2) return FitTranslation(t, first);
    const Centre o = CentreOf(pairs);
    const double n = double(pairs.size());
    // The normal equations of X = a x + c y + e, Y = -c x + a y + f on the
    // centred points, where the sums of x and y vanish.
    double Sxx = 0, Syy = 0, SxX = 0, SyY = 0, SyX = 0, SxY = 0, SX = 0, SY = 0;
    for (const PointPair& p : pairs) {
        double x = p.x - o.x, y = p.y - o.y;
        Sxx += x * x, Syy += y * y;
        SxX += x * p.X, SyY += y * p.Y, SyX += y * p.X, SxY += x * p.Y;
        SX += p.X, SY += p.Y;
    }
    const double spread = Sxx + Syy;
    const double tiny = 1e-9 * (o.scale > 0 ? o.scale : 1);
    if (!(spread > n * tiny * tiny)) return FitTranslation(t, first);   // all source points alike
    const double a = (SxX + SyY) / spread;
    const double c = (SyX - SxY) / spread;
    const double e = SX / n, f = SY / n;
    WarpTransform w{a, -c, c, a, e - a * o.x - c * o.y, f + c * o.x - a * o.y, 0, 0};
    if (!Finite(w)) return FitTranslation(t, first);
    *t = w;
    return kTransformSimilarity;
}

int FitAffine(WarpTransform* t, const Cell* first) {
    std::vector<PointPair> pairs = ReadPairs(first);
    if (pairs.size() < 3 || !FitLinearModel(t, pairs, false)) return FitSimilarity(t, first);
    return kTransformAffine;
}

int FitWarpTransform(WarpTransform* t, const Cell* first) {
    std::vector<PointPair> pairs = ReadPairs(first);
    if (pairs.size() < 4 || !FitLinearModel(t, pairs, true)) return FitAffine(t, first);
    return kTransformBilinear;
}

double IntPower(double x, int n) {
    switch (n) {
    case 0: return 1;
    case 1: return x;
    case 2: return x * x;
    case 3: return x * x * x;
    case 4: return (x * x) * (x * x);
    default: return 0;
    }
}

int InvertAffinePoint(double out[2], double X, double Y, const WarpTransform& t) {
    double det = t.a * t.d - t.b * t.c;
    if (!(det != 0) || !std::isfinite(det)) return 0;
    double x = (t.d * (X - t.e) - t.c * (Y - t.f)) / det;
    double y = (t.a * (Y - t.f) - t.b * (X - t.e)) / det;
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    out[0] = x, out[1] = y;
    return 1;
}

int ExtendWarpedBounds(Extents* rect, double X, double Y, const WarpTransform& t) {
    double p[2];
    if (!InvertAffinePoint(p, X, Y, t)) return 0;
    rect->minX = std::fmin(rect->minX, p[0]), rect->minY = std::fmin(rect->minY, p[1]);
    rect->maxX = std::fmax(rect->maxX, p[0]), rect->maxY = std::fmax(rect->maxY, p[1]);
    return 1;
}

int WarpedBounds(Extents* out, const Extents& source, const WarpTransform& t) {
    double p[2];
    if (!InvertAffinePoint(p, source.minX, source.minY, t)) return 0;
    Extents e{p[0], p[1], p[0], p[1]};
    if (!ExtendWarpedBounds(&e, source.maxX, source.maxY, t) || !ExtendWarpedBounds(&e, source.minX, source.maxY, t) ||
        !ExtendWarpedBounds(&e, source.maxX, source.minY, t))
        return 0;
    *out = e;
    return 1;
}

void BlendBilinear(uint8_t* out, const uint8_t* p00, const uint8_t* p10, const uint8_t* p11, const uint8_t* p01,
                   double fx, double fy, int channels, int bits, double k) {
    switch (channels * 100 + bits) {
    case 108: BlendPixel<uint8_t, 1, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    case 116: BlendPixel<uint16_t, 1, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    case 84: BlendPixel<int16_t, 1, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    case 132: BlendPixel<int32_t, 1, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    case 68: BlendPixel<float, 1, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    case 408: BlendPixel<uint8_t, 3, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    case 368: BlendPixel<float, 3, false>(out, p00, p10, p11, p01, fx, fy, k); return;
    default: return;
    }
}

int SampleWarped(uint8_t* out, double k, const Extents& source, const PixelBuffer* buffer, const WarpTransform& t,
                 double x, double y) {
    const WarpSource w = SourceOf(source, buffer, t);
    switch (buffer->channels * 100 + buffer->bits) {
    case 108: return SampleTyped<uint8_t, 1, false>(out, k, w, x, y);
    case 116: return SampleTyped<uint16_t, 1, false>(out, k, w, x, y);
    case 84: return SampleTyped<int16_t, 1, false>(out, k, w, x, y);
    case 132: return SampleTyped<int32_t, 1, false>(out, k, w, x, y);
    case 68: return SampleTyped<float, 1, false>(out, k, w, x, y);
    case 408: return SampleTyped<uint8_t, 3, false>(out, k, w, x, y);
    case 368: return SampleTyped<float, 3, false>(out, k, w, x, y);
    default: return SampleTyped<uint8_t, 0, false>(out, k, w, x, y);   // nothing to blend
    }
}

void SetPixelProgressPainter(PixelProgressPainter painter) { g_progressPainter = painter; }

PixelBuffer* WarpBuffer(const Extents& target, const Extents& source, const WarpTransform& t,
                        const PixelBuffer* buffer) {
    if (!buffer || !Finite(t) || !RectFinite(target) || !RectFinite(source)) return nullptr;
    const double r = UsableResolution(buffer->resolution);
    const int rows = OutputCount(target.minY, target.maxY, r), columns = OutputCount(target.minX, target.maxX, r);
    if (!rows || !columns) return nullptr;
    PixelBuffer* out = NewUnclearedPixelBuffer(columns, rows, buffer->channels, buffer->bits);
    if (!out) return nullptr;
    CopyPixelHeader(out, buffer);
    out->state = kBufferStateChanged;
    out->x = target.minX, out->y = target.minY;
    Resample(out, target, source, t, buffer, r, nullptr);
    return out;
}

PixelBuffer* WarpPixelArray(const Extents& target, const Extents& source, const WarpTransform& t, Cell* item,
                            double resolution, void* progressWindow) {
    Cell* slot = WarpableSlot(item);
    if (!slot || !Finite(t) || !RectFinite(target) || !RectFinite(source)) return nullptr;
    PixelBuffer* old = static_cast<PixelBuffer*>(slot->b.ptr);
    const double r = resolution > 0 && std::isfinite(resolution) ? resolution : UsableResolution(old->resolution);
    const int rows = OutputCount(target.minY, target.maxY, r), columns = OutputCount(target.minX, target.maxX, r);
    if (!rows || !columns) return nullptr;
    // Cleared: the buffer is installed before it is filled, and a window
    // painted meanwhile (the progress hook lets it) shows black, not the
    // memory's old content, where the rows are not made yet.
    PixelBuffer* out = NewPixelBuffer(columns, rows, old->channels, old->bits);
    if (!out) return nullptr;
    CopyPixelHeader(out, old);
    out->state = kBufferStateChanged;
    out->resolution = r;
    out->x = target.minX, out->y = target.minY;
    out->anchorCode = 0;

    if (Cell* c = FindSubCell(item, kPixResolution)) SetCellDouble(c, r);
    if (Cell* c = FindSubCell(item, kPixX)) SetCellDouble(c, target.minX);
    if (Cell* c = FindSubCell(item, kPixY)) SetCellDouble(c, target.minY);
    if (Cell* alternate = FindSubCell(item, kSlotAlternateImage)) {
        FreePixelBuffer(static_cast<PixelBuffer*>(alternate->b.ptr));
        alternate->b = WordOfPtr(nullptr);
    }
    slot->b = WordOfPtr(out);
    slot->subType = 0;
    SetSlotSize(slot, columns, rows);
    Resample(out, target, source, t, old, UsableResolution(r), progressWindow);
    return old;
}

PixelBuffer* WarpPixelArraySimple(const Extents& target, const Extents& source, const WarpTransform& t, Cell* item) {
    return WarpPixelArray(target, source, t, item, 0, nullptr);
}

int AccumulateWarped(PixelBuffer* accumulator, const PixelBuffer* source, const WarpTransform& t) {
    if (!accumulator || !source || !Finite(t)) return 0;
    if (accumulator->channels != 4 || accumulator->bits != -32 || source->channels != 4 || source->bits != -32) return 0;
    const double r = UsableResolution(accumulator->resolution);
    const int rows = accumulator->rows, columns = accumulator->columns;
    const Extents rect{0, 0, (columns - 1) * r, (rows - 1) * r};
    const WarpSource w = SourceOf(rect, source, t);
    for (int i = 0; i < rows; i++) {
        uint8_t* row = accumulator->rowTable[i];
        const double y = (rows - 1 - i) * r;
        for (int j = 0; j < columns; j++) {
            uint8_t* pixel = row + 16 * size_t(j);
            int32_t count = Load<int32_t>(pixel + 12);
            if (count < 0) count = 0;   // a damaged count weighs nothing
            if (SampleTyped<float, 3, false>(pixel, count, w, j * r, y)) Store<int32_t>(pixel + 12, count + 1);
        }
    }
    return 1;
}
