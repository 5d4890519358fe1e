// Each operation is one pass over the rows with the type dispatch outside
// the pixel loops. Integer results go through Saturate, so no sum, product
// or clip can wrap around inside its type.
#include "pixel/stacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A null buffer answers false, so a caller that passes this test, or IsStack, may read the fields
// without its own null check.
bool IsType(const PixelBuffer* b, int channels, int bits) { return b && b->channels == channels && b->bits == bits; }
bool IsStack(const PixelBuffer* b) { return IsType(b, 4, -32); }
// Reads both buffers at once, so callers test for null or through IsType first.
bool SameSize(const PixelBuffer* a, const PixelBuffer* b) { return a->rows == b->rows && a->columns == b->columns; }

// Rows are reached only through rowTable, with no assumption that one row follows the last in
// memory. T must match the buffer's type; nothing here checks it.
template <class T>
T* Row(const PixelBuffer* b, int r) { return reinterpret_cast<T*>(b->rowTable[r]); }

// A value held inside the integer type T; NaN counts as 0.
template <class T>
T Saturate(double v) {
    // Only NaN differs from itself. It has to be caught here because it would fail both range
    // tests below and reach the cast.
    if (!(v == v)) return 0;
    // The limits are tested before the cast because converting a double outside T's range is
    // undefined in C++. Inside the range the cast drops the fraction, so callers that want
    // rounding do it beforehand.
    if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(v);
}
template <class T>
T Saturate(int64_t v) {
    // Sums and differences of 32-bit samples fit in 64 bits, so the exact result arrives here and
    // is narrowed just once: 60000 + 10000 becomes 65535 for uint16_t, and 5 - 9 becomes 0.
    return T(std::clamp<int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// c truncated toward zero to a 32-bit integer; NaN gives 0.
int64_t TruncatedConstant(double c) { return int64_t(Saturate<int32_t>(std::trunc(c))); }

// The fourth word is an integer stored in a float's place. Copying its bytes keeps the bit
// pattern; reading it as a float would give an unrelated number.
int32_t CountOf(const float* pixel) { int32_t n; std::memcpy(&n, pixel + 3, 4); return n; }
void SetCount(float* pixel, int32_t n) { std::memcpy(pixel + 3, &n, 4); }

// The frames-stacked counter is compared unsigned.
uint32_t Stacked(const PixelBuffer* b) { return uint32_t(b->subExposures); }
void SetStacked(PixelBuffer* b, uint32_t n) { b->subExposures = int32_t(n); }

// Applies op to every sample of a one-channel buffer of type T.
template <class T, class Op>
void EachSample(PixelBuffer* b, Op op) {
    for (int r = 0; r < b->rows; r++) {
        T* p = Row<T>(b, r);
        for (int c = 0; c < b->columns; c++) p[c] = op(p[c]);
    }
}

// EachSample for a 16-bit type through a table of op's answer for every
// value the type has.
template <class T, class Op>
void EachSampleByTable(PixelBuffer* b, Op op) {
    // The table has one entry for each 16-bit pattern, so a wider type would index past its end.
    static_assert(sizeof(T) == 2);
    std::vector<T> table(65536);
    // Entries are filed under the unsigned bit pattern, and the lookup below uses the same
    // mapping: an int16_t of -1 is both stored and found at 65535. op must depend on nothing but
    // the sample's value.
    for (int v = 0; v < 65536; v++) table[size_t(v)] = op(T(uint16_t(v)));
    EachSample<T>(b, [&](T s) { return table[uint16_t(s)]; });
}

// Applies op to every float sample: all of a (1,-32) buffer, B, G and R of
// a (4,-32) one.
template <class Op>
void EachFloat(PixelBuffer* b, Op op) {
    // In a four-channel buffer the pointer steps over four words but op sees three, so arithmetic
    // never touches the sample count in the fourth.
    const int step = b->channels == 4 ? 4 : 1, used = b->channels == 4 ? 3 : 1;
    for (int r = 0; r < b->rows; r++) {
        float* p = Row<float>(b, r);
        for (int c = 0; c < b->columns; c++, p += step)
            for (int w = 0; w < used; w++) p[w] = op(p[w]);
    }
}

bool IsFloat(const PixelBuffer* b) { return IsType(b, 1, -32) || IsType(b, 4, -32); }

// Applies the integer form to the integer types and the float form to the
// float types; the 8-bit types stay.
template <class IntOp, class FloatOp>
void EachTyped(PixelBuffer* b, IntOp intOp, FloatOp floatOp) {
    // intOp gets the sample widened to 64 bits along with the limits of its type, and its answer
    // is saturated here. An operation may therefore return an out-of-range sum, and uses the
    // limits only if it needs them itself.
    if (b->channels == 1 && b->bits == 16) EachSample<uint16_t>(b, [&](uint16_t s) { return Saturate<uint16_t>(intOp(int64_t(s), 0, 65535)); });
    else if (b->channels == 1 && b->bits == -16) EachSample<int16_t>(b, [&](int16_t s) { return Saturate<int16_t>(intOp(int64_t(s), -32768, 32767)); });
    else if (b->channels == 1 && b->bits == 32) EachSample<int32_t>(b, [&](int32_t s) { return Saturate<int32_t>(intOp(int64_t(s), INT32_MIN, INT32_MAX)); });
    else if (IsFloat(b)) EachFloat(b, floatOp);
}

// A pixel is four 4-byte words. Zeroing all 16 bytes also sets the count to 0, which marks the
// pixel as empty for the stacking functions.
void ClearPixels(float* p, int n) { std::memset(p, 0, size_t(n) * 16); }

}  // namespace

// Neither the type nor the position is checked: the buffer must be (4,-32), with row and column
// inside it.
int32_t StackCount(const PixelBuffer* buffer, int row, int column) { return CountOf(Row<float>(buffer, row) + 4 * column); }

void ShiftSubpixel(PixelBuffer* buffer, double dx, double dy) {
    if (!IsStack(buffer) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    buffer->state = kBufferStateChanged;
    const int rows = buffer->rows, columns = buffer->columns;
    // The fraction is applied first, as a move toward lower indices.
    auto split = [](double d, double& whole, double& fraction) {
        // A negative offset splits directly: -2.3 gives whole -2 and fraction 0.3, both toward
        // lower indices.
        if (d < 0) whole = -std::trunc(-d), fraction = -d - std::trunc(-d);
        else if (d > 0) {
            whole = std::trunc(d), fraction = d - whole;
            // A positive offset goes one pixel too far and is brought back by the remainder: 2.3
            // gives whole 3 and fraction 0.7, and 3 - 0.7 = 2.3. The interpolation below thus
            // needs one direction only.
            if (fraction != 0) whole += 1, fraction = 1 - fraction;
        } else {
            whole = 0, fraction = 0;
        }
    };
    double wx, fx, wy, fy;
    split(dx, wx, fx);
    split(dy, wy, fy);
    // Besides clearing an image that has moved out, this keeps the whole parts below the image
    // size, so the int conversions and the lengths columns - n and rows - n further down stay in
    // range.
    if (std::fabs(wx) >= columns || std::fabs(wy) >= rows) {
        for (int r = 0; r < rows; r++) ClearPixels(Row<float>(buffer, r), columns);
        return;
    }
    if (fy != 0) {
        // Rows are rewritten in place from the top, so row r + 1 still holds its original samples
        // when row r reads it. Running upward would blend samples already blended. Only B, G and R
        // are mixed; each pixel keeps its own count.
        for (int r = 0; r + 1 < rows; r++) {
            float* p = Row<float>(buffer, r);
            const float* q = Row<float>(buffer, r + 1);
            for (int c = 0; c < columns; c++)
                for (int w = 0; w < 3; w++) p[4 * c + w] = float(p[4 * c + w] + fy * (q[4 * c + w] - p[4 * c + w]));
        }
        // The last row has no neighbour below to interpolate with, so it is emptied.
        ClearPixels(Row<float>(buffer, rows - 1), columns);
    }
    if (fx != 0) {
        for (int r = 0; r < rows; r++) {
            float* p = Row<float>(buffer, r);
            // The same in-place rule along the row: the right-hand neighbour is read before its
            // own turn comes. The last column has no such neighbour and is emptied afterwards.
            for (int c = 0; c + 1 < columns; c++)
                for (int w = 0; w < 3; w++) p[4 * c + w] = float(p[4 * c + w] + fx * (p[4 * c + 4 + w] - p[4 * c + w]));
            ClearPixels(p + 4 * (columns - 1), 1);
        }
    }
    const int sx = int(wx), sy = int(wy);
    if (sx != 0) {
        const int n = std::abs(sx);
        for (int r = 0; r < rows; r++) {
            float* p = Row<float>(buffer, r);
            // Source and target overlap within the row, hence memmove. Whole 16-byte pixels move,
            // so here the counts travel with their samples.
            if (sx < 0) std::memmove(p, p + 4 * n, size_t(columns - n) * 16), ClearPixels(p + 4 * (columns - n), n);
            else std::memmove(p + 4 * n, p, size_t(columns - n) * 16), ClearPixels(p, n);
        }
    }
    if (sy < 0) {
        const int n = -sy;
        // Rows are copied in ascending order, so each source row is read before it is overwritten.
        // Source and target are different rows, so memcpy will do.
        for (int r = 0; r + n < rows; r++) std::memcpy(buffer->rowTable[r], buffer->rowTable[r + n], size_t(columns) * 16);
        for (int r = rows - n; r < rows; r++) ClearPixels(Row<float>(buffer, r), columns);
    } else if (sy > 0) {
        // Moving down needs the opposite order: starting at the bottom keeps the rows above intact
        // until they have been copied.
        for (int r = rows - 1; r >= sy; r--) std::memcpy(buffer->rowTable[r], buffer->rowTable[r - sy], size_t(columns) * 16);
        for (int r = 0; r < sy; r++) ClearPixels(Row<float>(buffer, r), columns);
    }
}

void AccumulateWithVariance(PixelBuffer* mean, PixelBuffer* deviation, const PixelBuffer* frame) {
    if (!IsStack(mean) || !IsStack(deviation) || !IsStack(frame)) return;
    if (!SameSize(mean, deviation) || !SameSize(mean, frame)) return;
    mean->state = deviation->state = kBufferStateChanged;
    SetStacked(mean, Stacked(mean) == 0 ? 2 : Stacked(mean) + 1);
    for (int r = 0; r < mean->rows; r++) {
        float* m = Row<float>(mean, r);
        float* d = Row<float>(deviation, r);
        const float* f = Row<float>(frame, r);
        for (int c = 0; c < mean->columns; c++, m += 4, d += 4, f += 4) {
            // A frame pixel with count 0 holds no sample, so the mean, the sums and both counts
            // stay as they were.
            if (CountOf(f) == 0) continue;
            const int32_t count = CountOf(m);
            // The deviation pixel keeps the count from before this sample, which is one less than
            // the new count. That is the n - 1 by which FinishStandardDeviation divides.
            SetCount(d, count);
            const double n = double(count) + 1;
            SetCount(m, count + 1);
            for (int w = 0; w < 3; w++) {
                double old = m[w], x = f[w];
                // For the first sample n is 1, so the mean becomes x whatever was there before,
                // and x - next is 0, adding nothing to the deviation sum.
                double next = old + (x - old) / n;
                // One factor uses the old mean and the other the new, so next must be worked out
                // first and m stored last. Samples 2, 4, 6 give means 2, 3, 4 and sums 0, 2, 8;
                // the stored count is then 2, and the finished deviation is sqrt(8 / 2) = 2.
                d[w] = float(d[w] + (x - old) * (x - next));
                m[w] = float(next);
            }
        }
    }
}

// To be run once, after the last AccumulateWithVariance. The counts stay in place, so a second run
// would divide and take roots again, and further accumulation would add squares to roots.
void FinishStandardDeviation(PixelBuffer* deviation) {
    if (!IsStack(deviation)) return;
    deviation->state = kBufferStateChanged;
    for (int r = 0; r < deviation->rows; r++) {
        float* d = Row<float>(deviation, r);
        for (int c = 0; c < deviation->columns; c++, d += 4) {
            const int32_t k = CountOf(d);
            // A count of 0 means at most one sample arrived, which has no spread to measure;
            // skipping it also avoids dividing by zero.
            if (k <= 0) continue;
            for (int w = 0; w < 3; w++) d[w] = float(std::sqrt(double(d[w]) / k));
        }
    }
}

// Expects a deviation buffer that FinishStandardDeviation has been through, since the threshold is
// compared with plain sample differences, and a frame already contained in the mean, since its
// samples are subtracted back out.
int32_t PurgeDeviantPixels(PixelBuffer* mean, const PixelBuffer* deviation, const PixelBuffer* frame, double factor) {
    if (!IsStack(mean) || !IsStack(deviation) || !IsStack(frame)) return 0;
    if (!SameSize(mean, deviation) || !SameSize(mean, frame)) return 0;
    // Written as a negated test so that a NaN factor also becomes 1.
    if (!(factor > 0)) factor = 1.0;
    mean->state = kBufferStateChanged;
    int32_t purged = 0;
    for (int r = 0; r < mean->rows; r++) {
        float* m = Row<float>(mean, r);
        const float* d = Row<float>(deviation, r);
        const float* f = Row<float>(frame, r);
        for (int c = 0; c < mean->columns; c++, m += 4, d += 4, f += 4) {
            const int32_t u = CountOf(m);
            if (u == 0 || CountOf(f) == 0) continue;
            // One threshold serves all three channels: deviations 1, 2 and 3 with factor 2 give
            // 12. A single channel that far from the mean condemns the whole pixel.
            const double t = factor * (double(d[0]) + d[1] + d[2]);
            bool deviant = false;
            for (int w = 0; w < 3 && !deviant; w++) deviant = std::fabs(double(f[w]) - m[w]) >= t;
            if (!deviant) continue;
            // Taking out the only sample would divide by 0, so the divisor is then 1. The count
            // drops to 0, and the next sample accumulated replaces what is left in the channels.
            const double rest = u - 1 != 0 ? double(u) - 1 : 1.0;
            // Undoes one step of the running mean: a mean of 10 over 4 samples without a sample of
            // 22 is (40 - 22) / 3 = 6. The deviation buffer is not adjusted.
            for (int w = 0; w < 3; w++) m[w] = float((double(u) * m[w] - f[w]) / rest);
            SetCount(m, u - 1);
            purged++;
        }
    }
    return purged;
}

void AddBuffer(PixelBuffer* dst, const PixelBuffer* src) {
    if (!dst || !src || !SameSize(dst, src)) return;
    dst->state = kBufferStateChanged;
    // A counter of 0 stands for a single exposure, on either side: two buffers that were never
    // stacked add up to 2.
    uint32_t stacked = Stacked(dst) == 0 ? 1 : Stacked(dst);
    SetStacked(dst, stacked + (Stacked(src) == 0 ? 1 : Stacked(src)));
    const int rows = dst->rows, columns = dst->columns;
    // The pointer arguments are never followed; their null values only carry the sample types D
    // and S into the generic lambda.
    auto pairwise = [&](auto* d, auto* s, auto op) {
        using D = std::remove_pointer_t<decltype(d)>;
        using S = std::remove_pointer_t<decltype(s)>;
        for (int r = 0; r < rows; r++) {
            D* p = Row<D>(dst, r);
            const S* q = Row<S>(src, r);
            for (int c = 0; c < columns; c++) p[c] = op(p[c], q[c]);
        }
    };
    // The suffix names the destination's type. A negative 32-bit sample can pull a 16-bit sum
    // below zero, which saturates to 0.
    auto sum16 = [](auto d, auto s) { return Saturate<uint16_t>(int64_t(d) + int64_t(s)); };
    auto sum32 = [](auto d, auto s) { return Saturate<int32_t>(int64_t(d) + int64_t(s)); };
    if (IsType(dst, 1, 16) && IsType(src, 1, 16)) pairwise((uint16_t*)nullptr, (uint16_t*)nullptr, sum16);
    else if (IsType(dst, 1, 32) && IsType(src, 1, 32)) pairwise((int32_t*)nullptr, (int32_t*)nullptr, sum32);
    else if (IsType(dst, 1, 16) && IsType(src, 1, 32)) pairwise((uint16_t*)nullptr, (int32_t*)nullptr, sum16);
    else if (IsType(dst, 1, 32) && IsType(src, 1, 16)) pairwise((int32_t*)nullptr, (uint16_t*)nullptr, sum32);
    else if (IsType(dst, 1, -32) && IsType(src, 1, -32))
        pairwise((float*)nullptr, (float*)nullptr, [](float d, float s) { return d + s; });
    else if (IsStack(dst) && IsStack(src)) {
        for (int r = 0; r < rows; r++) {
            float* d = Row<float>(dst, r);
            const float* s = Row<float>(src, r);
            for (int c = 0; c < columns; c++, d += 4, s += 4) {
                const int64_t nd = CountOf(d), ns = CountOf(s), n = nd + ns;
                if (n == 0) continue;   // two empty pixels make an empty one
                // Each side weighs as much as the samples it holds: a mean of 10 over 3 samples
                // and one of 14 over 1 give (14 + 30) / 4 = 11. A side with count 0 has no weight.
                for (int w = 0; w < 3; w++) d[w] = float((double(s[w]) * ns + double(d[w]) * nd) / double(n));
                SetCount(d, Saturate<int32_t>(n));
            }
        }
    }
}

void SubtractBuffer(PixelBuffer* dst, const PixelBuffer* src, int32_t xOffset, int32_t yOffset) {
    if (!dst || !src || xOffset < 0 || yOffset < 0) return;
    // The sums are formed in 64 bits so that a large offset cannot overflow and slip past the
    // test.
    if (int64_t(src->rows) < int64_t(yOffset) + dst->rows || int64_t(src->columns) < int64_t(xOffset) + dst->columns) return;
    dst->state = kBufferStateChanged;
    const int rows = dst->rows, columns = dst->columns;
    auto pairwise = [&](auto* d, auto* s, int step, int used, auto op) {
        using D = std::remove_pointer_t<decltype(d)>;
        using S = std::remove_pointer_t<decltype(s)>;
        for (int r = 0; r < rows; r++) {
            D* p = Row<D>(dst, r);
            // step counts the words per pixel, so the column offset moves by whole pixels. used is
            // how many of those words are subtracted; for (4,-32) it is 3, which leaves dst's
            // counts alone.
            const S* q = Row<S>(src, r + yOffset) + size_t(xOffset) * step;
            for (int c = 0; c < columns * step; c += step)
                for (int w = 0; w < used; w++) p[c + w] = op(p[c + w], q[c + w]);
        }
    };
    auto diff16 = [](auto d, auto s) { return Saturate<uint16_t>(int64_t(d) - int64_t(s)); };
    auto diff32 = [](auto d, auto s) { return Saturate<int32_t>(int64_t(d) - int64_t(s)); };
    auto diffFloat = [](float d, float s) { return d - s; };
    if (IsType(dst, 1, 16) && IsType(src, 1, 16)) pairwise((uint16_t*)nullptr, (uint16_t*)nullptr, 1, 1, diff16);
    else if (IsType(dst, 1, 32) && IsType(src, 1, 32)) pairwise((int32_t*)nullptr, (int32_t*)nullptr, 1, 1, diff32);
    else if (IsType(dst, 1, 16) && IsType(src, 1, -32))
        pairwise((uint16_t*)nullptr, (float*)nullptr, 1, 1,
                 [](uint16_t d, float s) { return Saturate<uint16_t>(double(d) - std::nearbyint(double(s))); });
    else if (IsType(dst, 1, 16) && IsType(src, 1, 32)) pairwise((uint16_t*)nullptr, (int32_t*)nullptr, 1, 1, diff16);
    else if (IsType(dst, 1, 32) && IsType(src, 1, 16)) pairwise((int32_t*)nullptr, (uint16_t*)nullptr, 1, 1, diff32);
    else if (IsType(dst, 1, -32) && IsType(src, 1, -32)) pairwise((float*)nullptr, (float*)nullptr, 1, 1, diffFloat);
    else if (IsStack(dst) && IsStack(src)) pairwise((float*)nullptr, (float*)nullptr, 4, 3, diffFloat);
}

void DivideBuffer(PixelBuffer* dst, const PixelBuffer* divisor) {
    if (!dst || !divisor || !SameSize(dst, divisor)) return;
    dst->state = kBufferStateChanged;
    if (divisor->bits != -32) return;
    const int rows = dst->rows, columns = dst->columns;
    auto quotient16 = [](uint16_t d, double q) {
        // The quotient is capped before the conversion, because a larger double does not fit
        // uint16_t: 1000 / 0.01 gives 65535, not 100000. A NaN divisor fails q > 0 and gives 0.
        return q > 0 ? uint16_t(std::nearbyint(std::fmin(d / q, 65535.0))) : uint16_t(0);
    };
    auto quotient = [](float d, float q) { return q != 0 ? d / q : 0.0f; };
    for (int r = 0; r < rows; r++) {
        const float* q = Row<float>(divisor, r);
        if (IsType(dst, 1, 16) && divisor->channels == 1) {
            uint16_t* d = Row<uint16_t>(dst, r);
            for (int c = 0; c < columns; c++) d[c] = quotient16(d[c], q[c]);
        } else if (IsType(dst, 1, 16) && divisor->channels == 4) {
            uint16_t* d = Row<uint16_t>(dst, r);
            // A colour divisor acts on a grey image through the mean of its B, G and R.
            for (int c = 0; c < columns; c++) d[c] = quotient16(d[c], (double(q[4 * c]) + q[4 * c + 1] + q[4 * c + 2]) / 3);
        } else if (IsType(dst, 1, -32) && divisor->channels == 1) {
            float* d = Row<float>(dst, r);
            for (int c = 0; c < columns; c++) d[c] = quotient(d[c], q[c]);
        } else if (IsStack(dst) && divisor->channels == 1) {
            float* d = Row<float>(dst, r);
            for (int c = 0; c < columns; c++)
                for (int w = 0; w < 3; w++) d[4 * c + w] = quotient(d[4 * c + w], q[c]);
        } else if (IsStack(dst) && divisor->channels == 4) {
            float* d = Row<float>(dst, r);
            for (int c = 0; c < columns; c++)
                for (int w = 0; w < 3; w++) d[4 * c + w] = quotient(d[4 * c + w], q[4 * c + w]);
        } else {
            // The types are the same for every row, so an unsupported pair leaves at the first row
            // with nothing changed.
            return;
        }
    }
}

void AddConstant(PixelBuffer* buffer, double c) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    const int64_t k = TruncatedConstant(c);
    // Integers add the truncated constant, floats the full one: 2.7 adds 2 to a 16-bit sample and
    // 2.7 to a float.
    EachTyped(buffer, [k](int64_t s, int64_t, int64_t) { return s + k; }, [c](float s) { return float(s + c); });
}

void MultiplyConstant(PixelBuffer* buffer, double c) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    // The product is rounded, then held inside the type.
    auto product = [c](int64_t s, int64_t lo, int64_t hi) {
        // The full c is used here even for integers, since truncating it first would turn a factor
        // of 0.5 into 0. A sample of 101 times 0.5 is 50.5, which rounds to the even 50 in the
        // default rounding mode.
        double v = std::nearbyint(double(s) * c);
        if (!(v == v)) return int64_t(0);
        // Clamped while still a double, because a huge or infinite product has no int64_t value to
        // convert to.
        return int64_t(std::clamp(v, double(lo), double(hi)));
    };
    // A 16-bit sample has 65,536 values: each product is worked out once,
    // not once per pixel.
    if (buffer->channels == 1 && buffer->bits == 16)
        EachSampleByTable<uint16_t>(buffer, [&](uint16_t s) { return Saturate<uint16_t>(product(s, 0, 65535)); });
    else if (buffer->channels == 1 && buffer->bits == -16)
        EachSampleByTable<int16_t>(buffer, [&](int16_t s) { return Saturate<int16_t>(product(s, -32768, 32767)); });
    else
        EachTyped(buffer, product, [c](float s) { return float(s * c); });
}

void DivideConstant(PixelBuffer* buffer, double c) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    const int64_t k = TruncatedConstant(c);
    if (IsFloat(buffer)) {
        // k >= 1 holds exactly when c >= 1, and a NaN c gives k = 0, so it changes nothing. The
        // division itself uses the untruncated c.
        if (k >= 1) EachFloat(buffer, [c](float s) { return float(s / c); });
        return;
    }
    // Dividing by 1 would change nothing, and 0 and negative divisors are kept out. The quotient
    // drops its fraction toward zero: -7 / 2 is -3. Float buffers have returned above, so the
    // float form only fills the parameter.
    if (k >= 2) EachTyped(buffer, [k](int64_t s, int64_t, int64_t) { return s / k; }, [](float s) { return s; });
}

void ClipBelow(PixelBuffer* buffer, double c) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    const int64_t k = TruncatedConstant(c);
    // The bound is brought inside the type first: -5 on an unsigned buffer becomes 0 and changes
    // no sample.
    EachTyped(buffer, [k](int64_t s, int64_t lo, int64_t hi) { return std::max(s, std::clamp(k, lo, hi)); },
              [c](float s) { return s < c ? float(c) : s; });
}

void ClipAbove(PixelBuffer* buffer, double c) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    const int64_t k = TruncatedConstant(c);
    EachTyped(buffer, [k](int64_t s, int64_t lo, int64_t hi) { return std::min(s, std::clamp(k, lo, hi)); },
              [c](float s) { return s > c ? float(c) : s; });
}

void SqrtChannels(PixelBuffer* buffer) {
    if (!IsStack(buffer)) return;
    buffer->state = kBufferStateChanged;
    // A negative sample becomes NaN. The counts are kept, as EachFloat passes over the fourth
    // word.
    EachFloat(buffer, [](float s) { return std::sqrt(s); });
}

void AddWithinTolerance(PixelBuffer* mean, const PixelBuffer* reference, const PixelBuffer* tolerance,
                        const PixelBuffer* frame) {
    if (!IsStack(mean) || !IsStack(reference) || !IsStack(tolerance) || !IsStack(frame)) return;
    if (!SameSize(mean, reference) || !SameSize(mean, tolerance) || !SameSize(mean, frame)) return;
    mean->state = kBufferStateChanged;
    uint32_t stacked = Stacked(mean) == 0 ? 1 : Stacked(mean);
    SetStacked(mean, stacked + (Stacked(frame) == 0 ? 1 : Stacked(frame)));
    for (int r = 0; r < mean->rows; r++) {
        float* m = Row<float>(mean, r);
        const float* ref = Row<float>(reference, r);
        const float* tol = Row<float>(tolerance, r);
        const float* f = Row<float>(frame, r);
        for (int c = 0; c < mean->columns; c++, m += 4, ref += 4, tol += 4, f += 4) {
            bool close = true;
            // The comparison is strict, so a tolerance of 0 admits nothing, not even an exact
            // match, and a NaN in any channel also keeps the pixel out.
            for (int w = 0; w < 3; w++) close = close && std::fabs(double(f[w]) - ref[w]) < tol[0];
            if (!close) continue;
            const int32_t n = CountOf(m);
            // With n = 0 the old mean has no weight and the result is the frame's sample. The
            // pixel counts as one sample, whatever count the frame stores for it.
            for (int w = 0; w < 3; w++) m[w] = float((double(n) * m[w] + f[w]) / (double(n) + 1));
            SetCount(m, n + 1);
        }
    }
}
