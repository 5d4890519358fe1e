// The Mask tab's operations: tolerance percentages and bands per type, the
// connected and matching scans selecting and clearing, the brushes'
// footprints, growing and shrinking, and the feathered mask dropped by
// every change.
#include "zodariv/selectionmask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/editwindow.h"
#include "pixel/imageslots.h"
#include "platform/posix/sound_fake.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Runs the mask operations on small images and reads the result back from the item's selection
// mask, as a count or as rows of text. The fixture adds an editing window record to what
// DocumentTest provides, resets the sound fake before each test, and frees the record before the
// base class tears down. A test puts a buffer into a new array, describes the pointer with At and
// calls an operation, with the left button to select and the right to clear. The mask stays with
// its item between calls, so the steps on one item build on each other.
class MaskTest : public testitems::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ResetSoundFake();
        view = NewEditingWindowRecord(kEditorPixel, 0);
    }
    void TearDown() override {
        FreeEditingWindowRecord(view);
        DocumentTest::TearDown();
    }
    EditingWindow* window() { return view; }
    EditingWindow* view = nullptr;
    static PixelToolFields At(int column, int row, const char* cursor, double tolerance = 0) {
        PixelToolFields f;
        f.hasPosition = true, f.column = column, f.row = row, f.cursorValue = cursor, f.tolerance = tolerance;
        return f;
    }
    static int Selected(Cell* item) {
        PixelBuffer* mask = GetSelectionMask(item);
        int n = 0;
        for (int r = 0; r < mask->rows; r++)
            for (int c = 0; c < mask->columns; c++) n += Sample<float>(mask, c, r) != 0;
        return n;
    }
    static std::vector<std::string> MaskRows(Cell* item) {
        PixelBuffer* mask = GetSelectionMask(item);
        std::vector<std::string> out;
        for (int r = 0; r < mask->rows; r++) {
            std::string s;
            // Only a sample of exactly 1 shows as #, while Selected counts every sample that is
            // not 0; a partly selected pixel would differ between the two.
            for (int c = 0; c < mask->columns; c++) s += Sample<float>(mask, c, r) == 1 ? '#' : '.';
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(MaskTest, TolerancePercentagesAreHeldToTheirRange) {
    const struct {
        // The percentage becomes a fraction held to 0..1, so 150 gives 1 and not 1.5, and a NaN
        // gives 0.
        double typed, t;
    } cases[] = {{150, 1}, {-5, 0}, {10, 0.1}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MaskTolerance(c.typed), c.t) << c.typed;
}

TEST_F(MaskTest, BandsFollowTheDisplayLevels) {
    // (1,16) with levels 1000..5000 and 10 percent: +-400 around 2000.
    PixelBuffer* image = NewPixelBuffer(4, 1, 1, 16);
    // The band includes its ends: 2400 and 1600 lie exactly 400 away and match, 2401 does not.
    const uint16_t v[4] = {2000, 2400, 2401, 1600};
    for (int c = 0; c < 4; c++) Sample<uint16_t>(image, c, 0) = v[c];
    image->levels[kLevelsLuminance].low = 1000, image->levels[kLevelsLuminance].high = 5000;
    Cell* item = ArrayWith(doc, image);
    MaskMatchingPixels(At(0, 0, "000000 07D0", 10), kPixelButtonLeft, nullptr, item);
    EXPECT_EQ(MaskRows(item), std::vector<std::string>{"##.#"});
    // Float colour: each of B, G, R within its own channel's band.
    PixelBuffer* colour = NewPixelBuffer(3, 1, 4, -32);
    for (int k = 0; k < 3; k++) colour->levels[kLevelsBlue + k].low = 0, colour->levels[kLevelsBlue + k].high = 10;
    // Has to follow the loop, which sets red's high level to 10 as well.
    colour->levels[kLevelsRed].high = 100;   // red's band is 10 wide, the others 1
    // The second pixel's red is 9 away, inside 10; the third pixel's green is 1.5 away, outside 1.
    const float px[3][3] = {{5, 5, 5}, {5, 5, 14}, {5, 6.5f, 5}};
    for (int c = 0; c < 3; c++)
        for (int k = 0; k < 3; k++) Sample<float>(colour, c, 0, k) = px[c][k];
    Cell* colourItem = ArrayWith(doc, colour);
    // The cursor text holds zeros while the pixel holds 5, so the band is centred on the image's
    // own sample and not on the text.
    MaskMatchingPixels(At(0, 0, "000000 0 0 0 0", 10), kPixelButtonLeft, nullptr, colourItem);
    EXPECT_EQ(MaskRows(colourItem), std::vector<std::string>{"##."});
}

TEST_F(MaskTest, ScansSelectAndClearTheSameRegion) {
    PixelBuffer* image = GreyPicture({"1102", "1001", "0111"});
    Cell* item = ArrayWith(doc, image);
    // The last argument 0 joins pixels by their sides only, so the region stops at the three
    // pixels in the corner.
    MaskContiguousPixels(At(0, 0, "000000 01"), kPixelButtonLeft, nullptr, item, 0);
    EXPECT_EQ(MaskRows(item), (std::vector<std::string>{"##..", "#...", "...."}));
    // With 1, corners join too: the step from column 0, row 1 to column 1, row 2 brings in the
    // other four pixels.
    MaskContiguousPixels(At(0, 0, "000000 01"), kPixelButtonLeft, nullptr, item, 1);
    EXPECT_EQ(MaskRows(item), (std::vector<std::string>{"##..", "#..#", ".###"}));
    // Clearing follows the same side-joined region, so the four pixels reached by the corner stay
    // selected.
    MaskContiguousPixels(At(0, 0, "000000 01"), kPixelButtonRight, nullptr, item, 0);
    EXPECT_EQ(MaskRows(item), (std::vector<std::string>{"....", "...#", ".###"}));
    // An empty cursor value beeps and leaves the mask.
    MaskContiguousPixels(At(3, 2, ""), kPixelButtonLeft, nullptr, item, 0);
    // The sum accepts either way of making the sound, but only one sound in all.
    EXPECT_EQ(TheSoundFake().beeps + int(TheSoundFake().played.size()), 1);
    EXPECT_EQ(Selected(item), 4);
    // A region beyond any fixed queue: 1500 x 1500 of one value.
    PixelBuffer* big = NewPixelBuffer(1500, 1500, 1, -32);
    Cell* bigItem = ArrayWith(doc, big);
    MaskContiguousPixels(At(700, 700, "000000 00000000"), kPixelButtonLeft, nullptr, bigItem, 1);
    EXPECT_EQ(Selected(bigItem), 1500 * 1500);
}

TEST_F(MaskTest, BrushFootprintsAndGrowShrink) {
    // Round with radius 1 is still the full 3 x 3 square; with radius 2 it is 5 x 5 less the four
    // corners, 21. A negative radius covers nothing.
    const struct {
        BrushShape shape;
        int radius, covered;
    } cases[] = {{kBrushRound, 1, 9}, {kBrushRound, 2, 21}, {kBrushSquare, 2, 25}, {kBrushRound, -1, 0},
                 {kBrushNone, 2, 0}};
    for (const auto& c : cases) {
        // A new item for each case keeps the counts from adding up, and 9 x 9 leaves room for
        // radius 2 around the centre.
        Cell* item = ArrayWith(doc, NewPixelBuffer(9, 9, 1, 8));
        PixelToolFields f = At(4, 4, "");
        f.brush = c.shape, f.brushRadius = c.radius;
        MaskBrush(f, kPixelButtonLeft, nullptr, item);
        EXPECT_EQ(Selected(item), c.covered) << c.shape << " r " << c.radius;
    }
    Cell* item = ArrayWith(doc, NewPixelBuffer(5, 5, 1, 8));
    PixelToolFields f = At(2, 2, "");
    // Radius 0 covers just the pixel under the pointer.
    f.brushRadius = 0;
    MaskBrush(f, kPixelButtonLeft, nullptr, item);
    ASSERT_EQ(Selected(item), 1);
    // One step also takes in the diagonal neighbours, so a single pixel grows to 3 x 3, and
    // shrinking by one returns it to the centre.
    ExpandContractMask(window(), item, 1);
    EXPECT_EQ(MaskRows(item), (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));
    ExpandContractMask(window(), item, -1);
    EXPECT_EQ(MaskRows(item), (std::vector<std::string>{".....", ".....", "..#..", ".....", "....."}));
    // Clearing it, growing changes nothing; inverting then shrinking a full mask neither.
    MaskBrush(f, kPixelButtonRight, nullptr, item);
    ExpandContractMask(window(), item, 1);
    EXPECT_EQ(Selected(item), 0);
    InvertMask(GetSelectionMask(item));
    ExpandContractMask(window(), item, -1);
    // The image's edge does not count as an unselected neighbour, or the outer ring would be lost
    // and 9 pixels left.
    EXPECT_EQ(Selected(item), 25);
}

TEST_F(MaskTest, EveryChangeDropsTheFeatheredMask) {
    PixelBuffer* image = GreyPicture({"11", "11"});
    Cell* item = ArrayWith(doc, image);
    PixelToolFields f = At(0, 0, "000000 01");
    f.brushRadius = 0;
    for (int step = 0; step < 4; step++) {
        SelectionMaskSlot(item, kSlotOwnOrNew);
        // Makes a new feathered mask for each step; without this check the null expected below
        // could be left over from the step before.
        ASSERT_NE(FeatherMaskSlot(item, kSlotNew), nullptr);
        switch (step) {
        // This already selects all four pixels, so the later steps find nothing to change and must
        // still drop the feathered mask.
        case 0: MaskContiguousPixels(f, kPixelButtonLeft, nullptr, item, 0); break;
        case 1: MaskBrush(f, kPixelButtonLeft, nullptr, item); break;
        case 2: ExpandContractMask(window(), item, 1); break;
        case 3: ExpandContractMask(window(), item, -1); break;
        }
        EXPECT_EQ(GetFeatherMask(item), nullptr) << step;
    }
}

}  // namespace
