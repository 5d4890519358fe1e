// Star detection on planted stars (blocks, faint and bright, near the edge,
// too blue), the cap on the number of markers, and matching of a field
// against a shifted copy of itself to a fraction of a pixel.
#include "pixel/stars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/editwindow.h"
#include "core/items.h"
#include "pixel/registration.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {

constexpr uint16_t kLayerA = 41, kLayerB = 42;

class StarsTest : public DocumentTest {
protected:
    // A PixelArray of a zero float image, grey or colour, resolution 1,
    // bottom-left pixel at (0, 0), white level 1000 (per channel for colour).
    PixelBuffer* AddImage(int columns, int rows, int channels, Cell** item) {
        *item = AddPixelArray(doc, columns, rows, 0, 0, 0, 1.0);
        Cell* slot = FindSubCell(*item, kSlotCurrentImage);
        FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
        PixelBuffer* image = NewPixelBuffer(columns, rows, channels, -32);
        for (DisplayLevels& l : image->levels) l = {0, 0, 1000};
        slot->b = WordOfPtr(image);
        return image;
    }

    std::vector<Cell*> Markers(uint16_t layer) {
        std::vector<Cell*> found;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
            if (m->tag == kItemArc && m->value == layer) found.push_back(m);
        return found;
    }
};

void Fill(PixelBuffer* image, int column, int row, int size, float value) {
    for (int r = row; r < row + size; r++)
        for (int c = column; c < column + size; c++) reinterpret_cast<float*>(image->rowTable[r])[c] = value;
}

// A round star of the peak value centred at (x, y) in pixels.
void Blob(PixelBuffer* image, double x, double y, double peak) {
    for (int r = int(y) - 6; r <= int(y) + 6; r++)
        for (int c = int(x) - 6; c <= int(x) + 6; c++) {
            double d2 = (c - x) * (c - x) + (r - y) * (r - y);
            reinterpret_cast<float*>(image->rowTable[r])[c] += float(peak * std::exp(-d2 / (2 * 1.2 * 1.2)));
        }
}

double X(Cell* marker) { return GetCellValue(FindSubCell(marker, kArcCenterX)); }
double Y(Cell* marker) { return GetCellValue(FindSubCell(marker, kArcCenterY)); }

}  // namespace

TEST_F(StarsTest, PlantedStarsGiveOneMarkerEach) {
    struct Case {
        const char* name;
        int column, row, size;   // block's top-left pixel and side
        int expected;
        double x, y;             // world centre of the marker
    };
    const Case cases[] = {
        {"a 3 x 3 block: its centre", 99, 49, 3, 1, 100, 99 - 50},
        {"a 4 x 4 block: one of its inner four", 99, 49, 4, 1, 100.5, 99 - 50.5},
        {"a single pixel fails its neighbours", 100, 50, 1, 0, 0, 0},
        {"31 pixels from the edge", 30, 50, 3, 0, 0, 0},   // centre at column 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* item;
        PixelBuffer* image = AddImage(200, 100, 1, &item);
        Fill(image, c.column, c.row, c.size, 1000);
        ASSERT_EQ(DetectStars(nullptr, doc, item, kLayerA), c.expected);
        std::vector<Cell*> markers = Markers(kLayerA);
        ASSERT_EQ(int(markers.size()), c.expected);
        if (c.expected) {
            EXPECT_NEAR(X(markers[0]), c.x, 0.5);
            EXPECT_NEAR(Y(markers[0]), c.y, 0.5);
            EXPECT_NEAR(GetCellValue(FindSubCell(markers[0], kArcRadius)), 2.5 * 3.5, 1e-9);   // m = 1
            EXPECT_NEAR(GetCellValue(FindSubCell(markers[0], kArcWidth)), 2, 1e-9);
        }
        // Detection again first deletes the old markers.
        DetectStars(nullptr, doc, item, kLayerA);
        EXPECT_EQ(int(Markers(kLayerA).size()), c.expected);
        ReleaseCellTree(item);
        for (Cell* m : Markers(kLayerA)) ReleaseCellTree(m);
    }
}

TEST_F(StarsTest, ColourStarsAndRefusals) {
    Cell* item;
    PixelBuffer* image = AddImage(100, 100, 4, &item);
    // White level of a colour image: the sum of the three highs (3000).
    for (int r = 49; r < 52; r++)
        for (int c = 49; c < 52; c++) {
            float* p = reinterpret_cast<float*>(image->rowTable[r]) + 4 * c;
            p[0] = 1000, p[1] = 1000, p[2] = 1000;
        }
    EXPECT_EQ(DetectStars(nullptr, doc, item, kLayerA), 1);
    // The marker of a colour image goes right before the image.
    EXPECT_EQ(NextMember(Markers(kLayerA)[0]), item);
    // Far too blue to be a star: B = 5 (G + R).
    for (int r = 49; r < 52; r++)
        for (int c = 49; c < 52; c++) {
            float* p = reinterpret_cast<float*>(image->rowTable[r]) + 4 * c;
            p[0] = 5000, p[1] = 500, p[2] = 500;
        }
    EXPECT_EQ(DetectStars(nullptr, doc, item, kLayerA), 0);
    EXPECT_TRUE(Markers(kLayerA).empty());

    Cell* line = NewLineItem(doc, 1, 0, 0, 0, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(DetectStars(nullptr, doc, line, kLayerA), 0);
    EXPECT_EQ(DetectStars(nullptr, nullptr, item, kLayerA), 0);
    Cell* words = AddPixelArray(doc, 100, 100, 0, 0, 0, 1.0);   // (1,8)
    EXPECT_EQ(DetectStars(nullptr, doc, words, kLayerA), 0);
}

TEST_F(StarsTest, TheFaintestGoBeyond127Markers) {
    Cell* item;
    // Spaced so that no two markers touch.
    PixelBuffer* image = AddImage(15 * 32 + 64, 14 * 32 + 64, 1, &item);
    for (int i = 0; i < 200; i++) Fill(image, 40 + 32 * (i % 15), 40 + 32 * (i / 15), 3, float(1000 + 10 * i));
    ASSERT_EQ(DetectStars(nullptr, doc, item, kLayerA), kMaxStarMarkers);
    double faintest = 1e9;
    for (Cell* m : Markers(kLayerA)) faintest = std::fmin(faintest, GetCellValue(FindSubCell(m, kArcWidth)));
    EXPECT_NEAR(faintest, (1000 + 10 * 73) / 1000.0 + 1, 1e-4);   // stars 0 to 72 went
}

TEST_F(StarsTest, AShiftedFieldIsMatchedToAFractionOfAPixel) {
    const double shiftX = 12.3, shiftY = -7.8;   // of field B against field A, in pixels (rows down)
    Cell* itemA;
    Cell* itemB;
    PixelBuffer* a = AddImage(400, 400, 1, &itemA);
    PixelBuffer* b = AddImage(400, 400, 1, &itemB);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(60, 340), bright(1500, 3000);
    std::vector<std::pair<double, double>> placed;
    while (placed.size() < 40) {
        double x = place(random), y = place(random), peak = bright(random);
        bool apart = true;   // markers of stars closer than this would touch
        for (auto& p : placed) apart = apart && std::hypot(p.first - x, p.second - y) > 32;
        if (!apart) continue;
        placed.push_back({x, y});
        Blob(a, x, y, peak);
        Blob(b, x + shiftX, y + shiftY, peak);
    }
    const int na = DetectStars(nullptr, doc, itemA, kLayerA);
    const int nb = DetectStars(nullptr, doc, itemB, kLayerB);
    EXPECT_EQ(na, 40);
    EXPECT_EQ(nb, 40);
    EditingWindow* window = NewEditingWindowRecord(8, 0);
    window->ActiveDataFile = doc;
    double sx = 0, sy = 0;
    const int matched = MatchStarFields(window, nullptr, kLayerA, kLayerB, &sx, &sy);
    EXPECT_EQ(matched, 40);
    // Position on A minus position on B, world y pointing up.
    EXPECT_NEAR(sx, -shiftX, 0.1);
    EXPECT_NEAR(sy, shiftY, 0.1);
    // The pairs fit a shift that takes A's stars onto B's.
    WarpTransform t;
    EXPECT_EQ(FitTranslation(&t, window->ReferencePoints), kTransformShift);
    EXPECT_NEAR(t.e, shiftX, 0.1);
    EXPECT_NEAR(t.f, -shiftY, 0.1);

    // Too different marker counts: refused without trying.
    for (Cell* m : Markers(kLayerB)) ReleaseCellTree(m);
    Cell* last = nullptr;
    for (int i = 0; i < 3; i++) last = NewArcItem(doc, kLayerB, 0, kCoordinateSubType, 1, 10 * i, 0, kCoordinateSubType, 5, 0, 0, 0, 0, nullptr);
    ASSERT_NE(last, nullptr);
    sx = sy = 1;
    EXPECT_EQ(MatchStarFields(window, nullptr, kLayerA, kLayerB, &sx, &sy), 0);
    EXPECT_EQ(sx, 1);
    window->ActiveDataFile = nullptr;
    FreeEditingWindowRecord(window);
}

TEST_F(StarsTest, ScoringRefinesOnlyWithEnoughMatches) {
    // 9 markers per layer; B's first 3 or 4 sit 0.5 right of A's.
    auto setUp = [&](int close) {
        for (int i = 0; i < 9; i++) {
            NewArcItem(doc, kLayerA, 0, kCoordinateSubType, 1, 100 * i, 0, kCoordinateSubType, 2, 0, 0, 0, 0, nullptr);
            double x = i < close ? 100 * i + 0.5 : 100 * i + 50;
            NewArcItem(doc, kLayerB, 0, kCoordinateSubType, 1, x, 0, kCoordinateSubType, 2, 0, 0, 0, 0, nullptr);
        }
    };
    struct Case {
        int close;
        double shiftAfter;
    };
    for (const Case& c : {Case{3, 0.0}, Case{4, -0.5}}) {
        SCOPED_TRACE(c.close);
        setUp(c.close);
        Cell* pairs = nullptr;
        double sx = 0, sy = 0;
        EXPECT_EQ(ScoreStarOffset(nullptr, doc, kLayerA, kLayerB, &sx, &sy, &pairs), c.close);
        EXPECT_NEAR(sx, c.shiftAfter, 1e-12);
        FreeChain(pairs);
        for (uint16_t layer : {kLayerA, kLayerB})
            for (Cell* m : Markers(layer)) ReleaseCellTree(m);
    }
}
