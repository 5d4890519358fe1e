// Stacking and buffer arithmetic: the sample rules of every type pair,
// integer results held inside their type (never wrapping), the running mean
// with its deviations and purge, and sub-pixel shifts.
#include "pixel/stacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A one-pixel buffer of the type holding v.
PixelBuffer* One(int channels, int bits, double v, int32_t count = 1) {
    // The caller owns the returned buffer and frees it. Only the colour case stores the count; the
    // other types have no room for one.
    PixelBuffer* b = NewPixelBuffer(1, 1, channels, bits);
    uint8_t* p = b->rowTable[0];
    // The key joins both numbers, and a negative bits lowers it: {1, 16} gives 116, {1, -16} gives
    // 84, {1, -32} gives 68 and {4, -32} gives 368. An 8-bit pixel gives 108 and falls to the
    // default. Value() must use the same key.
    switch (channels * 100 + bits) {
    case 116: { uint16_t s = uint16_t(v); std::memcpy(p, &s, 2); break; }
    case 84: { int16_t s = int16_t(v); std::memcpy(p, &s, 2); break; }
    case 132: { int32_t s = int32_t(v); std::memcpy(p, &s, 4); break; }
    case 68: { float s = float(v); std::memcpy(p, &s, 4); break; }
    case 368: {
        // A colour pixel is 16 bytes: three floats, then the stack count as a 32-bit integer at
        // byte 12. The count is copied as bytes, because storing it as a float would change its
        // bits.
        float s[3] = {float(v), float(v), float(v)};
        std::memcpy(p, s, 12), std::memcpy(p + 12, &count, 4);
        break;
    }
    default: p[0] = uint8_t(v);
    }
    return b;
}

// Reads the first channel only, which is enough because One() gives all three the same value. A
// double holds each 16-bit, 32-bit and float sample exactly, so results can be compared with
// EXPECT_EQ.
double Value(const PixelBuffer* b, int column = 0, int row = 0) {
    const uint8_t* p = b->rowTable[row] + size_t(column) * PixelBytes(b->channels, b->bits);
    switch (b->channels * 100 + b->bits) {
    case 116: { uint16_t s; std::memcpy(&s, p, 2); return s; }
    case 84: { int16_t s; std::memcpy(&s, p, 2); return s; }
    case 132: { int32_t s; std::memcpy(&s, p, 4); return s; }
    case 68: case 368: { float s; std::memcpy(&s, p, 4); return s; }
    default: return p[0];
    }
}

struct Type {
    int channels, bits;
};
// The sign of bits chooses the sample kind: -16 is signed 16-bit and -32 is float, while positive
// values are integers, of which the 32-bit one is also read as signed.
constexpr Type kU16{1, 16}, kS16{1, -16}, kI32{1, 32}, kF32{1, -32}, kRgbF{4, -32}, kU8{1, 8};

}  // namespace

TEST(BufferArithmetic, TypePairsAddSubtractAndDivide) {
    enum Op { kAdd, kSubtract, kDivide };
    struct Case {
        const char* name;
        Op op;
        Type dst;
        double d;
        Type src;
        double s;
        double expected;
    };
    // The value is always dst op src, written into dst and held to dst's type. So 100 + -500 =
    // -400 becomes 0, and 1000 / 0.001 = 1000000 becomes 65535. For 100 - 2.5 = 97.5 both
    // neighbours are equally near and the even one, 98, is expected. Division by zero must give 0,
    // for float as well, not the largest value or infinity.
    const Case cases[] = {
        {"16 + 16 saturates", kAdd, kU16, 60000, kU16, 10000, 65535},
        {"16 + 32", kAdd, kU16, 100, kI32, 200, 300},
        {"16 + 32 saturates", kAdd, kU16, 100, kI32, 70000, 65535},
        {"16 + negative 32 stops at 0", kAdd, kU16, 100, kI32, -500, 0},
        {"32 + 32 is signed", kAdd, kI32, -5, kI32, 10, 5},
        {"32 + 32 saturates", kAdd, kI32, 2147483000, kI32, 2000, 2147483647},
        {"32 + 16", kAdd, kI32, -70000, kU16, 5, -69995},
        {"float + float", kAdd, kF32, 1.5, kF32, 2.25, 3.75},
        {"16 - 16 stops at 0", kSubtract, kU16, 100, kU16, 200, 0},
        {"16 - float rounds half to even", kSubtract, kU16, 100, kF32, 2.5, 98},
        {"16 - negative float raises", kSubtract, kU16, 100, kF32, -5, 105},
        {"32 - 32 saturates", kSubtract, kI32, -2147483000, kI32, 2000, -2147483648.0},
        {"16 - 32", kSubtract, kU16, 100, kI32, 30, 70},
        {"32 - 16", kSubtract, kI32, 5, kU16, 30, -25},
        {"colour - colour", kSubtract, kRgbF, 10, kRgbF, 2.5, 7.5},
        {"16 / float zero", kDivide, kU16, 1000, kF32, 0, 0},
        {"16 / tiny float saturates", kDivide, kU16, 1000, kF32, 0.001, 65535},
        {"16 / float rounds", kDivide, kU16, 1000, kF32, 3, 333},
        {"16 / colour mean", kDivide, kU16, 900, kRgbF, 3, 300},
        {"float / zero", kDivide, kF32, 5, kF32, 0, 0},
        {"colour / grey", kDivide, kRgbF, 9, kF32, 2, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* d = One(c.dst.channels, c.dst.bits, c.d);
        PixelBuffer* s = One(c.src.channels, c.src.bits, c.s);
        if (c.op == kAdd) AddBuffer(d, s);
        else if (c.op == kSubtract) SubtractBuffer(d, s, 0, 0);
        else DivideBuffer(d, s);
        EXPECT_EQ(Value(d), c.expected);
        // The operation must mark dst as changed for each type pair, also where the result was cut
        // to a limit.
        EXPECT_EQ(d->state, kBufferStateChanged);
        FreePixelBuffer(d), FreePixelBuffer(s);
    }
}

TEST(BufferArithmetic, CountWeightedMeansAndRefusals) {
    PixelBuffer* d = One(4, -32, 10, 3);
    PixelBuffer* s = One(4, -32, 30, 1);
    AddBuffer(d, s);
    // The means are weighted by their counts: (10 x 3 + 30 x 1) / (3 + 1) = 15. A plain average
    // would give 20.
    EXPECT_EQ(Value(d), 15);
    EXPECT_EQ(StackCount(d, 0, 0), 4);
    EXPECT_EQ(d->subExposures, 2);   // 0 counts as 1, plus src's 0 as 1

    // Two empty pixels stay empty, with their value.
    PixelBuffer* e = One(4, -32, 7, 0);
    // With both counts 0 the weighted mean would divide by 0, so the destination's 7 has to
    // survive as it is.
    PixelBuffer* f = One(4, -32, 9, 0);
    AddBuffer(e, f);
    EXPECT_EQ(Value(e), 7);
    EXPECT_EQ(StackCount(e, 0, 0), 0);

    // A size mismatch changes nothing, not even the state.
    PixelBuffer* wide = NewPixelBuffer(2, 1, 1, 16);
    // The successful add above has already marked d as changed, so the state is put back first.
    // Otherwise the check below could not tell a refused call from one that ran.
    d->state = kBufferStateNew;
    AddBuffer(d, wide);
    DivideBuffer(d, wide);
    EXPECT_EQ(d->state, kBufferStateNew);
    // A dark frame used at a sub-frame's place; offsets beyond it are refused.
    PixelBuffer* image = One(1, 16, 100);
    PixelBuffer* dark = NewPixelBuffer(3, 2, 1, 16);
    // Row 1, column 2 is the last pixel of the 3 x 2 frame, so it is reached only by the largest
    // offset that is still allowed.
    reinterpret_cast<uint16_t*>(dark->rowTable[1])[2] = 40;
    image->state = kBufferStateNew;
    // The offset is column, then row. Columns run from 0 to 2, so 3 lies just past the frame and
    // -1 just before it.
    SubtractBuffer(image, dark, 3, 0);
    SubtractBuffer(image, dark, -1, 0);
    EXPECT_EQ(image->state, kBufferStateNew);
    // The single image pixel meets the dark pixel at column 2, row 1: 100 - 40 = 60.
    SubtractBuffer(image, dark, 2, 1);
    EXPECT_EQ(Value(image), 60);
    for (PixelBuffer* b : {d, s, e, f, wide, image, dark}) FreePixelBuffer(b);
}

TEST(BufferArithmetic, ConstantsStayInsideTheType) {
    enum Op { kAdd, kMultiply, kDivide, kBelow, kAbove };
    struct Case {
        const char* name;
        Op op;
        Type type;
        double sample, c, expected;
    };
    // Adding 2.9 to an integer gives 12 from 10, since the constant loses its fraction first;
    // rounding the sum would give 13. Clip bounds are themselves held to the type, so 70000 acts
    // as 65535 and -3 acts as 0 on unsigned samples. A divisor of 1.5 works on floats (3 / 1.5 =
    // 2) but leaves integers alone, and 0.5 leaves even a float alone.
    const Case cases[] = {
        {"add saturates 16-bit", kAdd, kU16, 65500, 100, 65535},
        {"add a negative stops at 0", kAdd, kU16, 10, -100, 0},
        {"add truncates the constant", kAdd, kU16, 10, 2.9, 12},
        {"add saturates signed 16", kAdd, kS16, 32000, 1000, 32767},
        {"add is signed in 32 bits", kAdd, kI32, -5, 10, 5},
        {"add a huge constant saturates 32", kAdd, kI32, 5, 1e20, 2147483647},
        {"add to float", kAdd, kF32, 1, 0.5, 1.5},
        {"multiply rounds half to even", kMultiply, kU16, 5, 0.5, 2},
        {"multiply saturates 16-bit", kMultiply, kU16, 30000, 3, 65535},
        {"multiply saturates 32 low", kMultiply, kI32, -2000000000, 2, -2147483648.0},
        {"multiply by NaN gives 0", kMultiply, kU16, 7, NAN, 0},
        {"divide integer by 3", kDivide, kS16, -100, 3, -33},
        {"divide integer by 1.5 does nothing", kDivide, kU16, 100, 1.5, 100},
        {"divide float by 0.5 does nothing", kDivide, kF32, 8, 0.5, 8},
        {"divide float by 1.5", kDivide, kF32, 3, 1.5, 2},
        {"clip below -1 leaves unsigned alone", kBelow, kU16, 0, -1, 0},
        {"clip below raises signed", kBelow, kS16, -100, 10, 10},
        {"clip below 32 is signed", kBelow, kI32, -7, -3, -3},
        {"clip below beyond 16-bit", kBelow, kU16, 5, 70000, 65535},
        {"clip above", kAbove, kU16, 500, 300, 300},
        {"clip above a negative on unsigned", kAbove, kU16, 500, -3, 0},
        {"clip above float", kAbove, kF32, 5, 2.5, 2.5},
        {"8-bit stays", kAdd, kU8, 5, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* b = One(c.type.channels, c.type.bits, c.sample);
        // Starting from the new state proves that the call itself sets the changed mark. It is
        // expected even where the sample stays, as with 8-bit data or a divisor that does nothing.
        b->state = kBufferStateNew;
        switch (c.op) {
        case kAdd: AddConstant(b, c.c); break;
        case kMultiply: MultiplyConstant(b, c.c); break;
        case kDivide: DivideConstant(b, c.c); break;
        case kBelow: ClipBelow(b, c.c); break;
        case kAbove: ClipAbove(b, c.c); break;
        }
        EXPECT_EQ(Value(b), c.expected);
        EXPECT_EQ(b->state, kBufferStateChanged);
        FreePixelBuffer(b);
    }
    // The fourth word of a colour pixel is kept.
    PixelBuffer* colour = One(4, -32, 5, 9);
    // Clipping raises 5 to 7 and doubling gives 14. The bits of the integer 9 read as a float are
    // a tiny number below 7, so a clip that ran over the fourth word would destroy the count.
    ClipBelow(colour, 7);
    MultiplyConstant(colour, 2);
    EXPECT_EQ(Value(colour), 14);
    EXPECT_EQ(StackCount(colour, 0, 0), 9);
    FreePixelBuffer(colour);
}

TEST(Stacking, WelfordMeanDeviationAndPurge) {
    // The first frame is the starting mean with count 1, and the deviation buffer starts at 0.
    // Accumulation then needs only the later frames.
    PixelBuffer* mean = One(4, -32, 1, 1);
    PixelBuffer* deviation = One(4, -32, 0, 0);
    for (double v : {2.0, 3.0}) {
        PixelBuffer* frame = One(4, -32, v, 1);
        // For the samples 1, 2, 3 the mean goes 1, 1.5, 2. The sum of squares goes 0, then 0.5,
        // then 0.5 + (3 - 1.5) x (3 - 2) = 2.
        AccumulateWithVariance(mean, deviation, frame);
        FreePixelBuffer(frame);
    }
    EXPECT_EQ(mean->subExposures, 3);
    EXPECT_EQ(Value(mean), 2);
    EXPECT_EQ(StackCount(mean, 0, 0), 3);
    // Turns the running sums into deviations in place, here sqrt(2 / (3 - 1)) = 1. It has to come
    // after the last frame and before the purge, which compares against finished deviations.
    FinishStandardDeviation(deviation);
    EXPECT_FLOAT_EQ(Value(deviation), 1.0f);

    // A frame 3 from a mean of 2 with deviations summing to 3: purged at
    // factor 1 (the test is >=), kept at factor 1.5.
    PixelBuffer* far = One(4, -32, 5, 1);
    // The call that keeps the pixel comes first, because a purge changes the mean and the count
    // that the next call would see.
    EXPECT_EQ(PurgeDeviantPixels(mean, deviation, far, 1.5), 0);
    EXPECT_EQ(PurgeDeviantPixels(mean, deviation, far, 0), 1);
    // A purge takes the sample back out of the mean: the sum 3 x 2 loses 5 and the remaining 1 is
    // shared by two samples, giving 0.5.
    EXPECT_FLOAT_EQ(Value(mean), (3 * 2 - 5) / 2.0f);
    EXPECT_EQ(StackCount(mean, 0, 0), 2);

    // A pixel whose deviations are all 0 is purged even by an equal sample;
    // with count 1 it is left with count 0 and mean - frame.
    PixelBuffer* single = One(4, -32, 4, 1);
    PixelBuffer* still = One(4, -32, 0, 0);
    PixelBuffer* same = One(4, -32, 4, 1);
    EXPECT_EQ(PurgeDeviantPixels(single, still, same, 2), 1);
    EXPECT_EQ(StackCount(single, 0, 0), 0);
    EXPECT_EQ(Value(single), 0);
    for (PixelBuffer* b : {mean, deviation, far, single, still, same}) FreePixelBuffer(b);
}

TEST(Stacking, NoisyFramesStackToTheirMeanAndSampleDeviation) {
    // N frames of a flat scene with Gaussian noise, mean and deviation per
    // pixel against a two-pass computation of the same samples; the spread
    // of the stacked means falls about as 1/sqrt(N).
    const int size = 32, n = 16;
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0, 10);
    // One list per pixel, indexed by row x size + column, keeps the raw samples so that the
    // streamed results can be checked independently.
    std::vector<std::vector<float>> samples(size * size);
    PixelBuffer* mean = nullptr;
    // No start values are written here, so the sums rely on a new buffer holding zeros.
    PixelBuffer* deviation = NewPixelBuffer(size, size, 4, -32);
    for (int k = 0; k < n; k++) {
        PixelBuffer* frame = NewPixelBuffer(size, size, 4, -32);
        for (int i = 0; i < size * size; i++) {
            // A pixel takes four floats, hence the factor 4. For example i = 33 is row 1, column
            // 1.
            float* p = reinterpret_cast<float*>(frame->rowTable[i / size]) + 4 * (i % size);
            p[0] = p[1] = p[2] = 1000 + noise(random);
            int32_t one = 1;
            std::memcpy(p + 3, &one, 4);
            samples[i].push_back(p[0]);
        }
        // The first frame becomes the mean itself, so it must not be freed here; it is released at
        // the end as mean. Later frames are only read and are freed at once.
        if (!mean) mean = frame;
        else AccumulateWithVariance(mean, deviation, frame), FreePixelBuffer(frame);
    }
    FinishStandardDeviation(deviation);
    double spread = 0;
    for (int i = 0; i < size * size; i++) {
        double m = 0, v = 0;
        for (float s : samples[i]) m += s;
        m /= n;
        for (float s : samples[i]) v += (s - m) * (s - m);
        // The divisor is n - 1 because the stack gives the sample deviation, not that of a whole
        // population.
        double sd = std::sqrt(v / (n - 1));
        // Floats near 1000 are about 0.00006 apart and the stack rounds at each step, while this
        // check works in doubles. A small tolerance is therefore needed.
        EXPECT_NEAR(Value(mean, i % size, i / size), m, 1e-3);
        EXPECT_NEAR(Value(deviation, i % size, i / size), sd, 1e-3);
        spread += (Value(mean, i % size, i / size) - 1000) * (Value(mean, i % size, i / size) - 1000);
    }
    // Noise of 10 over 16 frames should leave 10 / 4 = 2.5. The spread is taken about the known
    // scene level of 1000, so it is divided by the full number of pixels.
    EXPECT_NEAR(std::sqrt(spread / (size * size)), 10 / std::sqrt(double(n)), 0.4);
    FreePixelBuffer(mean), FreePixelBuffer(deviation);
}

TEST(Stacking, SubpixelShifts) {
    // A column of rows 10, 20, 30, 40 (count 1 each).
    auto column = [] {
        // Two columns let a shift of one column leave something to compare, while a shift of two
        // clears everything.
        PixelBuffer* b = NewPixelBuffer(2, 4, 4, -32);
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 2; c++) {
                float* p = reinterpret_cast<float*>(b->rowTable[r]) + 4 * c;
                p[0] = p[1] = p[2] = float(10 * (r + 1));
                int32_t one = 1;
                std::memcpy(p + 3, &one, 4);
            }
        return b;
    };
    struct Case {
        const char* name;
        double dx, dy;
        double rows[4];   // column 0 after the shift
        int32_t counts[4];
    };
    // A half shift averages two neighbouring rows: up half gives (10 + 20) / 2 = 15 in row 0. A
    // row that lacks one of its two sources is cleared with count 0 instead of keeping a
    // half-weighted value, and rows with both keep count 1. The shift of 1e300 fits no integer
    // type and must still just clear.
    const Case cases[] = {
        {"down one", 0, 1, {0, 10, 20, 30}, {0, 1, 1, 1}},
        {"up half", 0, -0.5, {15, 25, 35, 0}, {1, 1, 1, 0}},
        {"down half", 0, 0.5, {0, 15, 25, 35}, {0, 1, 1, 1}},
        {"up two", 0, -2, {30, 40, 0, 0}, {1, 1, 0, 0}},
        {"down the whole height clears", 0, 4, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"right the whole width clears", 2, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"huge shift clears", 1e300, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shift works in place, so each case needs a fresh column.
        PixelBuffer* b = column();
        ShiftSubpixel(b, c.dx, c.dy);
        for (int r = 0; r < 4; r++) {
            EXPECT_FLOAT_EQ(Value(b, 0, r), c.rows[r]) << r;
            // StackCount takes row and then column, the opposite order to Value.
            EXPECT_EQ(StackCount(b, r, 0), c.counts[r]) << r;
        }
        FreePixelBuffer(b);
    }
    PixelBuffer* b = column();
    ShiftSubpixel(b, 1, 0);   // right one: the first column clears
    EXPECT_EQ(Value(b, 0, 2), 0);
    EXPECT_EQ(Value(b, 1, 2), 30);
    FreePixelBuffer(b);
}
