// Registration: the fits against least-squares answers computed elsewhere
// (numpy's lstsq on the same models) and the worked quarter-turn and shift
// examples, degenerate point sets falling back to simpler models, bounds,
// and resampling: identity, sub-sampling, outside pixels, the installed
// PixelArray image, the stack's running mean and the refusals.
#include "pixel/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "core/items.h"
#include "pixel/imageslots.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

struct Pair {
    double X, Y, x, y;   // the fitted transform takes (x, y) to (X, Y)
};

// A chain of pairs hanging from a stack cell; the cells are freed at the end.
struct PairList {
    Cell owner{};
    explicit PairList(const std::vector<Pair>& pairs) {
        // Pairs go in at the front, so the last is added first.
        for (auto p = pairs.rbegin(); p != pairs.rend(); ++p) AddReferencePointPair(&owner, p->X, p->Y, p->x, p->y);
    }
    ~PairList() { FreeChain(owner.link); }
    const Cell* first() const { return owner.link; }
};

void ExpectTransform(const WarpTransform& t, const WarpTransform& want, double tolerance) {
    const double got[8] = {t.a, t.b, t.c, t.d, t.e, t.f, t.g, t.h};
    const double expected[8] = {want.a, want.b, want.c, want.d, want.e, want.f, want.g, want.h};
    for (int i = 0; i < 8; i++) EXPECT_NEAR(got[i], expected[i], tolerance) << "coefficient " << "abcdefgh"[i];
}

bool AllFinite(const WarpTransform& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f, t.g, t.h})
        if (!std::isfinite(v)) return false;
    return true;
}

const std::vector<Pair> kNoisyPairs = {
    {68.608, 128.299, 75.019, 129.443}, {112.397, 3.472, 105.137, -4.959}, {-0.487, 118.271, 10.033, 124.711},
    {-61.806, 103.482, -48.947, 114.246}, {112.44, 49.981, 109.414, 43.587}, {14.966, 3.75, 10.606, 5.685},
};

using Fit = int (*)(WarpTransform*, const Cell*);

}  // namespace

TEST(RegistrationFit, WorkedExamples) {
    WarpTransform t;
    {
        // A quarter turn about the origin: (1, 0) goes to (0, 1), (0, 1) to (-1, 0).
        PairList list({{0, 1, 1, 0}, {-1, 0, 0, 1}});
        EXPECT_EQ(FitSimilarity(&t, list.first()), kTransformSimilarity);
        ExpectTransform(t, {0, 1, -1, 0, 0, 0, 0, 0}, 1e-12);
    }
    {
        PairList list({{2, 3, 0, 0}, {3, 3, 1, 0}});
        EXPECT_EQ(FitSimilarity(&t, list.first()), kTransformSimilarity);
        ExpectTransform(t, {1, 0, 0, 1, 2, 3, 0, 0}, 1e-12);
    }
    {
        PairList list({{12, 7, 10, 10}});
        EXPECT_EQ(FitWarpTransform(&t, list.first()), kTransformShift);
        ExpectTransform(t, {1, 0, 0, 1, 2, -3, 0, 0}, 1e-12);
    }
    EXPECT_EQ(FitWarpTransform(&t, nullptr), kTransformIdentity);
    ExpectTransform(t, {1, 0, 0, 1, 0, 0, 0, 0}, 0);

    // An incomplete pair ends the list: target X and Y cells in front of a
    // pair leave no complete pair to read from there.
    PairList list({{12, 7, 10, 10}});
    ChainAppendValue(&list.owner, kPairTargetY, 0, WordOf(99.0), WordOfInt(0));
    ChainAppendValue(&list.owner, kPairTargetX, 0, WordOf(99.0), WordOfInt(0));
    EXPECT_EQ(FitTranslation(&t, list.first()), kTransformIdentity);
    EXPECT_EQ(FitTranslation(&t, list.first()->link->link), kTransformShift);
}

TEST(RegistrationFit, AgreeWithLeastSquaresOfEachModel) {
    // numpy.linalg.lstsq on the same six pairs and models.
    struct Case {
        const char* name;
        Fit fit;
        int kind;
        WarpTransform expected;
    };
    const Case cases[] = {
        {"similarity", FitSimilarity, kTransformSimilarity,
         {1.00678398955061, 0.119237513114248, -0.119237513114248, 1.00678398955061, 5.38241217865835,
          -6.56834530510914, 0, 0}},
        {"affine", FitAffine, kTransformAffine,
         {1.0473893807409, 0.0915247565816196, -0.108594400465831, 0.956646535262538, 2.88221273472086,
          -1.91290041030581, 0, 0}},
        {"bilinear", FitWarpTransform, kTransformBilinear,
         {1.01775340119598, 0.105146767242365, -0.128343886068685, 0.965724274806049, 4.8841942253175,
          -2.83309989843494, 0.000401094449709372, -0.000184360799062255}},
    };
    PairList list(kNoisyPairs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarpTransform t;
        EXPECT_EQ(c.fit(&t, list.first()), c.kind);
        ExpectTransform(t, c.expected, 1e-9);
    }
}

TEST(RegistrationFit, BilinearRecoversItsCoefficientsFarFromTheOrigin) {
    const WarpTransform truth{0.9, 0.05, -0.04, 1.1, 3000, -2000, 1e-5, -2e-5};
    std::vector<Pair> pairs;
    for (double x : {5000.0, 5100.0, 5230.0})
        for (double y : {8000.0, 8075.0, 8190.0})
            pairs.push_back({truth.a * x + truth.c * y + truth.e + truth.g * x * y,
                             truth.b * x + truth.d * y + truth.f + truth.h * x * y, x, y});
    PairList list(pairs);
    WarpTransform t;
    EXPECT_EQ(FitWarpTransform(&t, list.first()), kTransformBilinear);
    ExpectTransform(t, truth, 1e-6);
}

TEST(RegistrationFit, DegeneratePointsFallBackToSimplerModels) {
    struct Case {
        const char* name;
        Fit fit;
        std::vector<Pair> pairs;
        int kind;
    };
    const Case cases[] = {
        {"similarity on equal points", FitSimilarity, {{5, 6, 1, 1}, {7, 8, 1, 1}}, kTransformShift},
        {"affine on collinear points", FitAffine, {{0, 0, 0, 0}, {2, 1, 1, 1}, {4, 2, 2, 2}}, kTransformSimilarity},
        {"bilinear on collinear points", FitWarpTransform,
         {{0, 0, 0, 0}, {2, 1, 1, 1}, {4, 2, 2, 2}, {6, 3, 3, 3}}, kTransformSimilarity},
        {"bilinear on a line of equal x", FitWarpTransform,
         {{0, 0, 4, 0}, {1, 1, 4, 1}, {2, 2, 4, 2}, {3, 3, 4, 3}}, kTransformSimilarity},
        {"affine on all equal points", FitAffine, {{1, 1, 3, 3}, {2, 2, 3, 3}, {3, 3, 3, 3}}, kTransformShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairList list(c.pairs);
        WarpTransform t;
        EXPECT_EQ(c.fit(&t, list.first()), c.kind);
        EXPECT_TRUE(AllFinite(t));
    }
}

TEST(RegistrationBounds, InverseCornersAndSingularTransforms) {
    const WarpTransform quarter{0, 1, -1, 0, 0, 0, 0, 0};   // output (x, y) reads source (-y, x)
    double p[2];
    ASSERT_EQ(InvertAffinePoint(p, -2, 1, quarter), 1);
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 2, 1e-12);
    Extents bounds;
    ASSERT_EQ(WarpedBounds(&bounds, {0, 0, 3, 1}, quarter), 1);
    EXPECT_NEAR(bounds.minX, 0, 1e-12);
    EXPECT_NEAR(bounds.minY, -3, 1e-12);
    EXPECT_NEAR(bounds.maxX, 1, 1e-12);
    EXPECT_NEAR(bounds.maxY, 0, 1e-12);

    const WarpTransform flat{1, 2, 2, 4, 0, 0, 0, 0};   // a d - b c = 0
    Extents untouched{7, 7, 7, 7};
    p[0] = 5;
    EXPECT_EQ(InvertAffinePoint(p, 1, 1, flat), 0);
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(WarpedBounds(&untouched, {0, 0, 3, 1}, flat), 0);
    EXPECT_EQ(ExtendWarpedBounds(&untouched, 100, 100, flat), 0);
    EXPECT_EQ(untouched.maxX, 7);
    EXPECT_EQ(IntPower(3, 4), 81);
    EXPECT_EQ(IntPower(3, 5), 0);
}

namespace {

PixelBuffer* FloatRamp(int columns, int rows, double resolution) {
    PixelBuffer* b = NewPixelBuffer(columns, rows, 1, -32);
    b->resolution = resolution;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) reinterpret_cast<float*>(b->rowTable[r])[c] = float(10 * c + 1000 * r);
    return b;
}

float At(const PixelBuffer* b, int row, int column) { return reinterpret_cast<const float*>(b->rowTable[row])[column]; }

}  // namespace

TEST(Resampling, IdentityReproducesTheSourceInEveryType) {
    const WarpTransform identity{1, 0, 0, 1, 0, 0, 0, 0};
    for (int bits : {8, 16, -16, 32, -32}) {
        SCOPED_TRACE(bits);
        PixelBuffer* source = NewPixelBuffer(5, 3, 1, bits);
        source->resolution = 0.5;
        const int bytes = PixelBytes(1, bits);
        for (int r = 0; r < 3; r++)
            for (int i = 0; i < 5 * bytes; i++) source->rowTable[r][i] = uint8_t(7 * i + 31 * r + 1);
        if (bits == -32)
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 5; c++) reinterpret_cast<float*>(source->rowTable[r])[c] = float(c * 1.5 - r);
        const Extents rect{1, 2, 3, 3};
        PixelBuffer* out = WarpBuffer(rect, rect, identity, source);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->columns, 5);
        EXPECT_EQ(out->rows, 3);
        EXPECT_EQ(out->x, 1);
        EXPECT_EQ(out->state, kBufferStateChanged);
        for (int r = 0; r < 3; r++) EXPECT_EQ(std::memcmp(out->rowTable[r], source->rowTable[r], size_t(5 * bytes)), 0) << r;
        FreePixelBuffer(out);
        FreePixelBuffer(source);
    }
}

// The whole-image loop, which reads each type in a loop of its own, gives
// every pixel exactly what SampleWarped gives for its centre, in all seven
// types: a turn by a few degrees at a resolution that is not a power of two
// and at one that is (whose loop multiplies by its inverse), samples of
// every byte value (negative floats and negative zero among them).
TEST(Resampling, WholeImageLoopMatchesTheOneSampleReadInEveryType) {
    const int types[7][2] = {{1, 8}, {1, 16}, {1, -16}, {1, 32}, {1, -32}, {4, 8}, {4, -32}};
    for (const double r : {0.37, 0.25})
    for (const auto& type : types) {
        const double turn = 0.13, cs = std::cos(turn), sn = std::sin(turn);
        const Extents rect{0, 0, 18 * r, 12 * r};
        const double cx = 9 * r, cy = 6 * r;
        const WarpTransform t{cs, sn, -sn, cs, cx - cs * cx + sn * cy + 0.3 * r, cy - sn * cx - cs * cy, 0, 0};
        SCOPED_TRACE(testing::Message() << type[0] << "," << type[1] << " at resolution " << r);
        PixelBuffer* source = NewPixelBuffer(19, 13, type[0], type[1]);
        source->resolution = r;
        uint32_t seed = 5;
        for (int row = 0; row < 13; row++)
            for (int i = 0; i < source->rowBytes; i++) {
                seed = seed * 1664525u + 1013904223u;
                source->rowTable[row][i] = uint8_t(seed >> 24);
            }
        if (type[1] == -32)
            for (int row = 0; row < 13; row++)
                for (int i = 0; i < 19 * type[0]; i++) {
                    float& f = reinterpret_cast<float*>(source->rowTable[row])[i];
                    f = i % 11 == 3 ? -0.0f : float((row * 37 + i * 53) % 401 - 200) / 3.0f;
                }
        PixelBuffer* out = WarpBuffer(rect, rect, t, source);
        ASSERT_NE(out, nullptr);
        const int bytes = PixelBytes(type[0], type[1]);
        std::vector<uint8_t> one(static_cast<size_t>(bytes));
        int inside = 0;
        for (int i = 0; i < out->rows; i++)
            for (int j = 0; j < out->columns; j++) {
                std::fill(one.begin(), one.end(), 0);
                inside += SampleWarped(one.data(), 0, rect, source, t, j * r, (out->rows - 1 - i) * r);
                EXPECT_EQ(std::memcmp(out->rowTable[i] + size_t(j) * size_t(bytes), one.data(), size_t(bytes)), 0)
                    << "row " << i << " column " << j;
            }
        EXPECT_GT(inside, out->rows * out->columns / 2);
        FreePixelBuffer(out);
        FreePixelBuffer(source);
    }
}

// Colour bytes blended at fractions that put many values on or a rounding
// away from a whole number (halves, thirds, tenths, flat and saturated
// areas): the whole-image loop truncates each exactly as the one-sample read.
TEST(Resampling, ColourBytesNearWholeValuesTruncateAsTheOneSampleRead) {
    PixelBuffer* source = NewPixelBuffer(24, 9, 4, 8);
    source->resolution = 1;
    for (int row = 0; row < 9; row++)
        for (int c = 0; c < 24; c++) {
            uint8_t* p = source->rowTable[row] + 4 * c;
            p[0] = uint8_t(c < 12 ? 255 : 3 * c);            // saturated, then steps of 3
            p[1] = uint8_t(10 * ((c + row) % 7));             // steps of 10
            p[2] = uint8_t(c % 2 ? 1 : 0);                    // one level apart
        }
    const Extents rect{0, 0, 23, 8};
    const struct {
        const char* name;
        WarpTransform t;
    } cases[] = {
        {"half a pixel right", {1, 0, 0, 1, 0.5, 0, 0, 0}},
        {"a third right, a third up", {1, 0, 0, 1, 1.0 / 3, 1.0 / 3, 0, 0}},
        {"a tenth right, seven tenths up", {1, 0, 0, 1, 0.1, 0.7, 0, 0}},
        {"a slight turn, scale just below 1", {0.9996, 0.02, -0.02, 0.9996, 0.05, 0.03, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* out = WarpBuffer(rect, rect, c.t, source);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < out->rows; i++)
            for (int j = 0; j < out->columns; j++) {
                uint8_t one[4] = {};
                SampleWarped(one, 0, rect, source, c.t, j, out->rows - 1 - i);
                EXPECT_EQ(std::memcmp(out->rowTable[i] + 4 * j, one, 4), 0) << "row " << i << " column " << j;
            }
        FreePixelBuffer(out);
    }
    FreePixelBuffer(source);
}

// A warp's result may take the memory of an image freed before it without
// clearing it, so the warp itself must write every byte. A small source
// warped into a large target (most pixels off the source), once with one
// sample a pixel and once with sub-samples: the result made again after the
// first was filled with 0xAB and freed is byte for byte the first, and a
// corner pixel far off the source is zero.
TEST(Resampling, EveryByteIsWrittenWhenTheMemoryHeldAnImageBefore) {
    const int types[7][2] = {{1, 8}, {1, 16}, {1, -16}, {1, 32}, {1, -32}, {4, 8}, {4, -32}};
    const WarpTransform turn{std::cos(0.2), std::sin(0.2), -std::sin(0.2), std::cos(0.2), 3, -2, 0, 0};
    const WarpTransform shrink{1.5, 0, 0, 1.5, 1, 1, 0, 0};   // two sub-samples a side
    const Extents sourceRect{0, 0, 63, 47};
    for (const auto& type : types)
        for (const WarpTransform* t : {&turn, &shrink}) {
            // 1500 columns and rows enough for 2.2 MB: memory that is mapped
            // on its own and kept when freed, where the system does that.
            const int rows = 2200000 / (1500 * PixelBytes(type[0], type[1])) + 1;
            const Extents target{-700, -20, 799, rows - 21.0};
            SCOPED_TRACE(testing::Message() << type[0] << "," << type[1] << (t == &turn ? " turn" : " shrink"));
            PixelBuffer* source = NewPixelBuffer(64, 48, type[0], type[1]);
            source->resolution = 1;
            for (int row = 0; row < 48; row++)
                for (int i = 0; i < source->rowBytes; i++) source->rowTable[row][i] = uint8_t(17 + i % 200 + row);
            PixelBuffer* first = WarpBuffer(target, sourceRect, *t, source);
            ASSERT_NE(first, nullptr);
            PixelBuffer* kept = DuplicatePixelBuffer(first);
            ASSERT_NE(kept, nullptr);
            for (int row = 0; row < first->rows; row++) std::memset(first->rowTable[row], 0xAB, size_t(first->rowBytes));
            FreePixelBuffer(first);
            PixelBuffer* again = WarpBuffer(target, sourceRect, *t, source);
            ASSERT_NE(again, nullptr);
            int differing = 0;
            for (int row = 0; row < again->rows; row++)
                differing += std::memcmp(again->rowTable[row], kept->rowTable[row], size_t(again->rowBytes)) != 0;
            EXPECT_EQ(differing, 0);
            const std::vector<uint8_t> zero(size_t(PixelBytes(type[0], type[1])), 0);
            EXPECT_EQ(std::memcmp(again->rowTable[0], zero.data(), zero.size()), 0);
            const uint8_t* middle = again->rowTable[rows / 2];
            EXPECT_GT(std::count(middle, middle + again->rowBytes, uint8_t(0)), again->rowBytes / 2);
            FreePixelBuffer(again);
            FreePixelBuffer(kept);
            FreePixelBuffer(source);
        }
}

TEST(Resampling, SubSamplesFollowTheScaleAndOutsidePixelsStayZero) {
    PixelBuffer* source = FloatRamp(40, 1, 1.0);   // value 10 per column
    const Extents sourceRect{0, 0, 39, 0};
    struct Case {
        const char* name;
        double scale;
        float expected;   // output pixel 2
    };
    // Scale 2.5: three sub-samples at -1/6, 1/6 and 1/2 of a pixel: mean
    // offset 1/6, read 2.5 times as far in the source.
    const Case cases[] = {
        {"shrink by 2.5: three sub-samples", 2.5, float(10 * 2.5 * (2 + 1.0 / 6))},
        {"enlarge by 2: one sub-sample", 0.5, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WarpTransform t{c.scale, 0, 0, 1, 0, 0, 0, 0};
        PixelBuffer* out = WarpBuffer({0, 0, 9, 0}, sourceRect, t, source);
        ASSERT_NE(out, nullptr);
        EXPECT_NEAR(At(out, 0, 2), c.expected, 1e-3);
        FreePixelBuffer(out);
    }
    // Shifted 30 pixels: the last columns map beyond the source and stay 0.
    const WarpTransform shift{1, 0, 0, 1, 30, 0, 0, 0};
    PixelBuffer* out = WarpBuffer({0, 0, 14, 0}, sourceRect, shift, source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(At(out, 0, 9), 390);
    EXPECT_EQ(At(out, 0, 10), 0);   // 40.0 is more than half a pixel past the last centre
    FreePixelBuffer(out);
    FreePixelBuffer(source);
}

TEST(Resampling, RefusesWhatCannotBeMade) {
    PixelBuffer* source = FloatRamp(4, 4, 1.0);
    const Extents rect{0, 0, 3, 3};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Extents target;
        WarpTransform t;
    };
    const Case cases[] = {
        {"NaN coefficient", rect, {nan, 0, 0, 1, 0, 0, 0, 0}},
        {"infinite shift", rect, {1, 0, 0, 1, inf, 0, 0, 0}},
        {"wider than a PixelBuffer", {0, 0, 40000, 3}, {1, 0, 0, 1, 0, 0, 0, 0}},
        {"target corner not a number", {nan, 0, 3, 3}, {1, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WarpBuffer(c.target, rect, c.t, source), nullptr);
    }
    EXPECT_EQ(WarpBuffer(rect, rect, {1, 0, 0, 1, 0, 0, 0, 0}, nullptr), nullptr);
    // A huge scale is sampled with a bounded number of sub-samples.
    PixelBuffer* out = WarpBuffer(rect, rect, {1e12, 0, 0, 1e12, 0, 0, 0, 0}, source);
    ASSERT_NE(out, nullptr);
    // Of the 16 x 16 positions only the 69th lands on the source: every
    // position counts, so the pixel takes a 69th of the value there.
    EXPECT_NEAR(At(out, 3, 0), 3000.0 / 69, 1e-3);
    FreePixelBuffer(out);
    FreePixelBuffer(source);
}

namespace {

int g_progressCalls = 0;
int g_progressTotal = 0;
void CountProgress(void*, int done, int total) { g_progressCalls++, g_progressTotal = total; }

}  // namespace

class WarpPixelArrayTest : public DocumentTest {};

TEST_F(WarpPixelArrayTest, InstallsTheImageAnchoredAtTheTarget) {
    Cell* item = AddPixelArray(doc, 3, 2, 10, 5, 5, 1.0);   // anchored top right
    PixelBuffer* old = static_cast<PixelBuffer*>(FindSubCell(item, kSlotCurrentImage)->b.ptr);
    old->resolution = 1.0;
    ASSERT_NE(AlternateImageSlot(item, kSlotNew), nullptr);
    SetPixelProgressPainter(CountProgress);
    int token = 0;
    const WarpTransform shift{1, 0, 0, 1, 1, 0, 0, 0};
    PixelBuffer* previous = WarpPixelArray({2, 7, 4, 8}, {3, 7, 5, 8}, shift, item, 0, &token);
    SetPixelProgressPainter(nullptr);
    ASSERT_EQ(previous, old);
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    PixelBuffer* image = static_cast<PixelBuffer*>(slot->b.ptr);
    EXPECT_EQ(slot->subType, 0);
    EXPECT_EQ(SlotColumns(slot), 3);
    EXPECT_EQ(SlotRows(slot), 2);
    EXPECT_EQ(CellDouble(FindSubCell(item, kPixX)), 2);
    EXPECT_EQ(CellDouble(FindSubCell(item, kPixY)), 7);
    EXPECT_EQ(FindSubCell(item, kSlotAlternateImage)->b.ptr, nullptr);
    EXPECT_EQ(g_progressCalls, 2);
    EXPECT_EQ(g_progressTotal, 2);
    // Output x = 2 reads source x = 3, the first column; x = 4 reads 5, the last.
    EXPECT_EQ(image->rowTable[0][0], old->rowTable[0][0]);
    EXPECT_EQ(image->rowTable[1][2], old->rowTable[1][2]);
    FreePixelBuffer(previous);

    Cell* marked = AddPixelArray(doc, 3, 2, 0, 0, 0, 1.0);
    marked->tag |= kItemMarkNew;
    EXPECT_EQ(WarpPixelArraySimple({0, 0, 2, 1}, {0, 0, 2, 1}, shift, marked), nullptr);
    EXPECT_EQ(WarpPixelArraySimple({0, 0, 2, 1}, {0, 0, 2, 1}, shift, nullptr), nullptr);
}

TEST(AccumulateWarped, AddsIntoTheRunningMean) {
    PixelBuffer* acc = NewPixelBuffer(2, 1, 4, -32);
    PixelBuffer* frame = NewPixelBuffer(2, 1, 4, -32);
    acc->resolution = frame->resolution = 1.0;
    float* a = reinterpret_cast<float*>(acc->rowTable[0]);
    float* f = reinterpret_cast<float*>(frame->rowTable[0]);
    const int32_t two = 2;
    for (int w = 0; w < 3; w++) a[w] = 10, f[w] = 40, a[4 + w] = 5, f[4 + w] = 7;
    std::memcpy(&a[3], &two, 4);
    // Shifted a whole pixel: pixel 0 reads the frame's pixel 1, pixel 1 reads nothing.
    ASSERT_EQ(AccumulateWarped(acc, frame, {1, 0, 0, 1, 1, 0, 0, 0}), 1);
    int32_t counts[2];
    std::memcpy(&counts[0], &a[3], 4), std::memcpy(&counts[1], &a[7], 4);
    EXPECT_FLOAT_EQ(a[0], (2 * 10 + 7) / 3.0f);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(a[4], 5);
    // Unshifted: value 40 into count 2 of mean 10 gives 20.
    a[0] = a[1] = a[2] = 10, std::memcpy(&a[3], &two, 4);
    ASSERT_EQ(AccumulateWarped(acc, frame, {1, 0, 0, 1, 0, 0, 0, 0}), 1);
    EXPECT_FLOAT_EQ(a[0], 20);
    EXPECT_FLOAT_EQ(a[2], 20);
    EXPECT_EQ(AccumulateWarped(acc, nullptr, {1, 0, 0, 1, 0, 0, 0, 0}), 0);
    PixelBuffer* grey = NewPixelBuffer(2, 1, 1, -32);
    EXPECT_EQ(AccumulateWarped(acc, grey, {1, 0, 0, 1, 0, 0, 0, 0}), 0);
    FreePixelBuffer(grey), FreePixelBuffer(acc), FreePixelBuffer(frame);
}
