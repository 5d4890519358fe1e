// Pads: round, oval and rectangular shapes by type and pixel size, the
// holes of each width mode, rotated rectangles as filled quadrilaterals,
// huge and far pads, and a golden picture of every type in every mode.
#include "render/drawpads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/fonttable.h"
#include "core/textchain.h"
#include "render/strokefont.h"
#include "tests/render/painter_fixture.h"

namespace {

class PadTest : public PainterTest {
protected:
    static constexpr uint32_t kHole = 0x303030;
    void SetUp() override {
        PainterTest::SetUp();
        window->Zoom = 8.0;
        window->BackgroundColor = kHole;
    }
    // A pad at a pixel place with sizes and hole in pixels.
    PadData Pad(int type, double column, double row, double sx, double sy, double hole = 0,
                double rotation = 0) const {
        PadData p{};
        p.kind = 5;
        p.flags = uint8_t(type);
        p.colour = int32_t(kInk);
        p.centerX = WX(column);
        p.centerY = WY(row);
        p.sizeX = sx / window->Zoom;
        p.sizeY = sy / window->Zoom;
        p.hole = hole / window->Zoom;
        p.rotation = rotation;
        return p;
    }
    std::vector<uint32_t> Picture(const PadData& p, uint8_t flags) {
        Clear();
        DrawPadItem(window, &p, flags);
        return std::vector<uint32_t>(BackBufferPixels, BackBufferPixels + kWidth * kHeight);
    }
};

}  // namespace

TEST_F(PadTest, RoundPadsAndViasLookAlike) {
    for (uint8_t mode = 0; mode < 4; mode++) {
        EXPECT_EQ(Picture(Pad(1, 80, 60, 20, 20, 8), mode), Picture(Pad(3, 80, 60, 20, 20, 8), mode)) << int(mode);
        EXPECT_EQ(Picture(Pad(1, 80, 60, 20, 20, 8), mode), Picture(Pad(5, 80, 60, 20, 20, 8), mode)) << int(mode);
    }
    // Sizes of 10.2 and 11.9 pixels give the same half size, 5: a circle
    // of diameter 10, like a round pad of 10.
    EXPECT_EQ(Picture(Pad(1, 80, 60, 10.2, 11.9), 3), Picture(Pad(1, 80, 60, 10, 10), 3));
    EXPECT_EQ(InkBox().left, 75) << "a disc of radius 5";
    EXPECT_EQ(InkBox().right, 85) << "a disc of radius 5";
}

TEST_F(PadTest, HolesByWidthMode) {
    const struct {
        const char* name;
        uint8_t mode;
        uint32_t centre, holeEdge, padEdge;   // at the centre, 4 right of it, 10 right of it
    } cases[] = {
        {"0: outline, no hole", 0, kPaper, kPaper, kInk},
        {"1: outline with the hole's circle", 1, kPaper, kInk, kInk},
        {"2: filled, hole punched", 2, kHole, kHole, kInk},
        {"3: solid, no hole", 3, kInk, kInk, kInk},
    };
    for (const auto& c : cases) {
        Picture(Pad(1, 80, 60, 20, 20, 8), c.mode);
        EXPECT_EQ(At(80, 60), c.centre) << c.name;
        EXPECT_EQ(At(84, 60), c.holeEdge) << c.name;
        EXPECT_EQ(At(90, 60), c.padEdge) << c.name;
        EXPECT_EQ(At(91, 60), kPaper) << c.name;
    }
    // A hole larger than the pad: only the hole with a one-pixel rim.
    Picture(Pad(1, 80, 60, 10, 10, 16), 2);
    EXPECT_EQ(At(88, 60), kInk);
    EXPECT_EQ(At(87, 60), kHole);
    EXPECT_EQ(At(80, 60), kHole);
    // The same for rectangles and ovals: punched while smaller than the
    // shorter half size, else a rim.
    Picture(Pad(2, 80, 60, 30, 20, 8), 2);
    EXPECT_EQ(At(80, 60), kHole);
    EXPECT_EQ(At(94, 60), kInk);
    Picture(Pad(5, 80, 60, 30, 10, 12), 2);
    EXPECT_EQ(At(86, 60), kInk) << "rim of radius 6";
    EXPECT_EQ(At(85, 60), kHole);
}

TEST_F(PadTest, RectanglesStaySquare) {
    Picture(Pad(2, 80, 60, 11, 11), 3);
    EXPECT_EQ(CountSet(), 11 * 11);
    EXPECT_EQ(At(75, 55), kInk);
    EXPECT_EQ(At(85, 65), kInk);
    Picture(Pad(6, 80, 60, 11, 11), 0);
    EXPECT_EQ(CountSet(), 4 * 10) << "the outline of a square";
    EXPECT_EQ(At(75, 55), kInk);
}

TEST_F(PadTest, RotatedRectangleIsAFilledQuadrilateral) {
    // A 20-pixel square turned by 1/8: a diamond reaching 14 pixels along
    // the axes; the square's own corners stay empty.
    Picture(Pad(2, 80, 60, 20, 20, 0, 0.125), 3);
    EXPECT_EQ(At(80, 60), kInk);
    EXPECT_EQ(At(80 + 13, 60), kInk);
    EXPECT_EQ(At(80, 60 - 13), kInk);
    EXPECT_EQ(At(80 + 9, 60 - 9), kPaper);
    // In an outline mode only its four edges.
    Picture(Pad(2, 80, 60, 20, 20, 0, 0.125), 1);
    EXPECT_EQ(At(80, 60), kPaper);
    EXPECT_EQ(At(80 + 14, 60), kInk);
    // A rotation of a quarter or more swaps the sizes: a 30 x 10 rectangle
    // turned 1/4 stands upright.
    Picture(Pad(2, 80, 60, 30, 10, 0, 0.25), 3);
    PixelRect box = InkBox();
    EXPECT_EQ(box.right - box.left, 10);
    EXPECT_EQ(box.bottom - box.top, 30);
}

TEST_F(PadTest, OvalsRunAlongTheLongerSide) {
    Picture(Pad(1, 80, 60, 30, 10), 3);
    PixelRect box = InkBox();
    EXPECT_EQ(box.left, 65);
    EXPECT_EQ(box.right, 95);
    EXPECT_EQ(box.top, 55);
    EXPECT_EQ(box.bottom, 65);
    Picture(Pad(1, 80, 60, 10, 30), 1);
    box = InkBox();
    EXPECT_EQ(box.top, 45);
    EXPECT_EQ(box.bottom, 75);
    EXPECT_EQ(At(80, 60), kPaper) << "outline";
}

TEST_F(PadTest, FarAndHugePads) {
    PadData p = Pad(1, -40, 60, 20, 20);
    EXPECT_EQ(DrawPadItem(window, &p, 3), 0);
    p = Pad(2, 80, 200, 20, 20, 0, 0.1);
    EXPECT_EQ(DrawPadItem(window, &p, 3), 0);
    EXPECT_EQ(CountSet(), 0);
    for (int type = 0; type < 8; type++) {
        for (uint8_t flags = 0; flags < 16; flags++) {
            for (double size : {1e5, 1e9, 1e300}) {
                PadData q = Pad(type, 80, 60, size, size / 3, size / 4, 0.1 * (flags & 1));
                DrawPadItem(window, &q, flags);
                q = Pad(type, 80 + size / 2, 60, size, size, size / 2);
                DrawPadItem(window, &q, flags);
            }
            PadData q = Pad(type, std::nan(""), 60, 10, 10, 2);
            EXPECT_EQ(DrawPadItem(window, &q, flags), 0);
        }
    }
    // A solid round pad larger than the disc primitive covers the screen.
    Picture(Pad(1, 80, 60, 1e6, 1e6), 3);
    EXPECT_EQ(CountSet(), kWidth * kHeight);
    Picture(Pad(1, 80, 60, 1e6, 1e6, 2e5), 2);
    EXPECT_EQ(At(0, 0), kHole);
}

TEST_F(PadTest, GoldenTypesAndModes) {
    // Columns: the eight types; rows: the four width modes. Round, oval
    // and rectangular shapes with holes, one rotated.
    Clear();
    for (int type = 0; type < 8; type++) {
        for (uint8_t mode = 0; mode < 4; mode++) {
            const double column = 10 + 20 * type, row = 14 + 30 * mode;
            const double sx = type % 2 ? 14 : 10, sy = type % 2 ? 10 : 22;
            PadData p = Pad(type, column, row, sx, sy, 5, type == 6 ? 0.1 : 0);
            DrawPadItem(window, &p, mode);
        }
    }
    EXPECT_TRUE(Golden("drawpads"));
}

TEST_F(PadTest, PinLabelsBySizeAndType) {
    ASSERT_EQ(BuildLegacyStrokeFont(), 1);
    ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    Cell* signal = AllocCell();
    StoreCellText(signal, "VCC");
    constexpr uint32_t kTextInk = 0xFF00FF;
    auto textBox = [&](PadData p, uint8_t flags) {
        p.colour = 0x00FF00;
        Clear();
        DrawPadItem(window, &p, flags);
        return BoxOfPixels(kWidth, kHeight, [](uint32_t p) { return p == kTextInk; });
    };
    // d = 2/3 of the smaller size: 9 pixels gives 6, drawn; 8.9 gives 5.93, not.
    PadData p = Pad(1, 80, 60, 9, 12);
    p.pinNumber = 7;
    EXPECT_FALSE(IsEmptyPixelRect(textBox(p, 3 | kPadShowPin)));
    p = Pad(1, 80, 60, 8.9, 12);
    p.pinNumber = 7;
    EXPECT_TRUE(IsEmptyPixelRect(textBox(p, 3 | kPadShowPin)));
    // A schematic pin labels three times as large as a pin of type 1.
    p = Pad(1, 80, 60, 12, 12);
    p.pinNumber = 1;
    PixelRect small = textBox(p, 3 | kPadShowPin);
    p.flags = 0;
    PixelRect large = textBox(p, 3 | kPadShowPin);
    EXPECT_NEAR(double(large.bottom - large.top + 1) / (small.bottom - small.top + 1), 3.0, 0.5);
    // Both flags with only a pin: half size, at the centre.
    p = Pad(1, 80, 60, 30, 30);
    p.pinNumber = 1;
    PixelRect whole = textBox(p, 3 | kPadShowPin);
    PixelRect half = textBox(p, 3 | kPadShowPin | kPadShowSignal);
    EXPECT_NEAR(double(whole.bottom - whole.top + 1) / (half.bottom - half.top + 1), 2.0, 0.4);
    EXPECT_NEAR((half.top + half.bottom) / 2.0, 60, 1.5);
    // With a signal as well the pin sits above and the signal below.
    p.signal = signal;
    PixelRect both = textBox(p, 3 | kPadShowPin | kPadShowSignal);
    EXPECT_LT(both.top, half.top - 3);
    EXPECT_GT(both.bottom, half.bottom + 3);
    // A pad taller than wide turns its text a quarter: taller than wide.
    p = Pad(1, 80, 60, 16, 60);
    p.signal = signal;
    PixelRect turned = textBox(p, 3 | kPadShowSignal);
    EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left);
    FreeChain(signal->link);
    FreeCell(signal);
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
}
