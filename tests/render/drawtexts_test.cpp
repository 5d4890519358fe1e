// Text items: anchors and the text box, line breaks and size codes, the
// "Enhanced" halo of stroke texts, the text pass with its length write-back,
// font records that fall back to the stroke font, face names, halo
// neighbourhoods, the TrueType path through the native stand-in (placement,
// turning, mirroring, blending, halos, a mask larger than the screen),
// runaway numbers kept inside the client area, and a golden picture.
#include "render/drawtexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/items.h"
#include "core/tables.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/raster.h"
#include "tests/core/test_items.h"
#include "tests/render/image_compare.h"
#include "tests/render/painter_fixture.h"

namespace drawtexts_test {

using namespace testitems;

constexpr int kWidth = 320, kHeight = 240;
constexpr ScreenRect kDesktop = {0, 0, kWidth, kHeight};
constexpr uint32_t kPaper = 0x203040;
constexpr uint32_t kInk = 0xFFE040;

uint32_t& At(int32_t x, int32_t y) { return BackBufferPixels[size_t(y) * kWidth + size_t(x)]; }

struct InkBox {
    int32_t left = kWidth, top = kHeight, right = -1, bottom = -1;
    size_t count = 0;
};

InkBox FindInk(uint32_t colour) {
    InkBox b;
    for (int32_t y = 0; y < kHeight; y++)
        for (int32_t x = 0; x < kWidth; x++)
            if (At(x, y) == colour) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                b.count++;
            }
    return b;
}

class TextPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenTestDesk(&desk, kDesktop, 4, true));
        target = desk.handle;
        window = desk.window;
        doc = NewDocument();
        window->ActiveDataFile = doc;
        window->Zoom = 20.0;   // 16 x 12 world units on screen
        window->DrawModes = 3u << 16;
        window->AttentionColor = 0xFF00FF;
        std::fill_n(BackBufferPixels, kWidth * kHeight, kPaper);
    }
    void TearDown() override {
        if (window) window->ActiveDataFile = nullptr;
        CloseDocument(doc);
        CloseTestDesk(&desk);
    }
    // A record at world (x, y), height 1, anchor and font as given.
    TextDrawRecord Record(double x, double y, uint8_t anchor = 0, uint8_t font = 0, double length = 0) {
        TextDrawRecord r = StrokeTextRecord(x, y, kInk);
        r.length = length;
        r.anchor = anchor;
        r.font = font;
        SetTextAnchorOffsets(&r);
        return r;
    }
    void Clear() { std::fill_n(BackBufferPixels, kWidth * kHeight, kPaper); }
    TestDesk desk;
    WindowHandle target = nullptr;
    EditingWindow* window = nullptr;
    Cell* doc = nullptr;
};

// ---- Layout

TEST(TextAnchors, PenOffsetsFromTheAnchor) {
    struct Case {
        uint8_t anchor;
        double length, height, penX, penY;
    };
    const Case cases[] = {
        {0, 2, 1, 0, 0},          // bottom left
        {5, 2, 1, -1, -0.5},      // centre: the middle on the insertion point
        {10, 2, 1, -2, -1},       // top right
        {3, 2, 1.5, 0.5, 0},      // offset
        {15, 2, 1.5, 0.5, 0.5},   // base offset
        {13, -4, 3, 2, 1},        // base centre, mirrored
        {14, -4, -3, 4, 1},       // base right, negative height: the base is above all the same
    };
    for (const Case& c : cases) {
        TextDrawRecord r{};
        r.anchor = c.anchor;
        r.length = c.length;
        r.height = c.height;
        SetTextAnchorOffsets(&r);
        EXPECT_DOUBLE_EQ(r.penX, c.penX) << int(c.anchor);
        EXPECT_DOUBLE_EQ(r.penY, c.penY) << int(c.anchor);
        EXPECT_DOUBLE_EQ(r.lineStartX, c.penX) << int(c.anchor);
    }
}

TEST(TextFaces, NamesAndSuffixes) {
    struct Case {
        const char* name;
        const char* face;
        int bold, italic;
    };
    const Case cases[] = {
        {"Arial", "Arial", 0, 0},
        {"Arial/B", "Arial", 1, 0},
        {"Arial/BI", "Arial", 1, 1},
        {"Times New Roman /I", "Times New Roman", 0, 1},
        {"Courier/", "Courier", 0, 0},
        {"A very long face name that no system would accept/B", "A very long face name that no s", 1, 0},
    };
    for (const Case& c : cases) {
        TrueTypeFace f;
        ParseTrueTypeFace(c.name, &f);
        EXPECT_STREQ(f.name, c.face) << c.name;
        EXPECT_EQ(f.bold, c.bold) << c.name;
        EXPECT_EQ(f.italic, c.italic) << c.name;
    }
}

TEST(TextHalo, Neighbourhoods) {
    struct Case {
        int size;
        size_t marked;
    };
    const Case cases[] = {{0, 5}, {1, 9}, {2, 21}, {3, 37}, {4, 69}, {9, 69}};
    for (const Case& c : cases) {
        std::vector<uint32_t> mask(11 * 11, 0xFFFFFF);
        mask[5 * 11 + 5] = 0x000000;   // full ink; its green is 0 already
        MarkTextHalo(mask.data(), 11, 11, c.size);
        size_t marked = 0;
        for (uint32_t m : mask) marked += ((m >> 8) & 0xFF) == 0;
        EXPECT_EQ(marked, c.marked) << c.size;
        // Blue (the ink) and red are untouched.
        for (size_t i = 0; i < mask.size(); i++)
            if (i != 5 * 11 + 5) ASSERT_EQ(mask[i] & 0xFF00FF, 0xFF00FFu);
    }
    // Ink in a corner reaches only the pixels that exist.
    std::vector<uint32_t> corner(3 * 2, 0xFFFFFF);
    corner[0] = 0x80;
    MarkTextHalo(corner.data(), 3, 2, 4);
    for (uint32_t m : corner) EXPECT_EQ((m >> 8) & 0xFF, 0u);
}

// ---- Stroke texts

TEST_F(TextPaintTest, LineBreaksStackLinesOneAndAHalfHeightsApart) {
    TextDrawRecord one = Record(2, 8);
    ASSERT_EQ(DrawTextItem(window, &one, "H"), 1);
    InkBox first = FindInk(kInk);
    Clear();
    TextDrawRecord three = Record(2, 8);
    three.lineCount = 2;
    ASSERT_EQ(DrawTextItem(window, &three, "H\xFFH\xFFH"), 1);
    InkBox all = FindInk(kInk);
    EXPECT_EQ(all.top, first.top);
    EXPECT_EQ(all.left, first.left);
    EXPECT_EQ(all.bottom - first.bottom, 60);   // 3 heights of 20 pixels
    EXPECT_EQ(all.count, 3 * first.count);
}

TEST_F(TextPaintTest, SizeCodesChangeTheRestOfTheText) {
    TextDrawRecord one = Record(1, 6);
    DrawTextItem(window, &one, "H");
    const double advance = one.measuredLength + 1.0 / 3;   // measured lengths end a third of a height short
    Clear();
    TextDrawRecord larger = Record(1, 6);
    DrawTextItem(window, &larger, "H\xC3H");
    EXPECT_NEAR(larger.measuredLength, advance + 1.25 * advance - 1.25 / 3, 1e-9);
    Clear();
    TextDrawRecord thicker = Record(1, 6);
    DrawTextItem(window, &thicker, "\xC1\xC1H");
    size_t thick = FindInk(kInk).count;
    Clear();
    TextDrawRecord normal = Record(1, 6);
    DrawTextItem(window, &normal, "H");
    EXPECT_GT(thick, FindInk(kInk).count);
}

TEST_F(TextPaintTest, EnhancedStrokesGetABlackBorder) {
    TextDrawRecord plain = Record(2, 6);
    DrawTextItem(window, &plain, "L");
    const InkBox ink = FindInk(kInk);
    Clear();
    TextDrawRecord enhanced = Record(2, 6);
    enhanced.style = kTextStyleEnhanced;
    DrawTextItem(window, &enhanced, "L");
    EXPECT_EQ(FindInk(kInk).count, ink.count);   // the glyph drawn over its halo, unchanged
    const InkBox halo = FindInk(0);
    // A pen of 3 pixels has a halo pen of 7: two pixels more on each side.
    EXPECT_EQ(ink.left - halo.left, 2);
    EXPECT_EQ(halo.bottom - ink.bottom, 2);
    EXPECT_GT(halo.count, ink.count / 2);
}

TEST_F(TextPaintTest, CullingAndTheInsertionMark) {
    TextDrawRecord far = Record(100, 6);
    EXPECT_EQ(DrawTextItem(window, &far, "A"), 0);
    TextDrawRecord nan = Record(std::numeric_limits<double>::quiet_NaN(), 6);
    EXPECT_EQ(DrawTextItem(window, &nan, "A"), 0);
    EXPECT_EQ(FindInk(kInk).count, 0u);

    TextDrawRecord marked = Record(4, 6);
    marked.mode = kStrokeWithPen | kMarkInsertionPoint;
    ASSERT_EQ(DrawTextItem(window, &marked, "A"), 1);
    EXPECT_GT(FindInk(0xFF00FF).count, 0u);
}

// ---- Fonts

TEST_F(TextPaintTest, AFontNumberWithoutANamedRecordIsStrokeFont0) {
    TextDrawRecord stroke = Record(2, 6);
    DrawTextItem(window, &stroke, "Ab");
    const InkBox expected = FindInk(kInk);
    Clear();
    TextDrawRecord missing = Record(2, 6, 0, 17);
    ASSERT_EQ(DrawTextItem(window, &missing, "Ab"), 1);
    EXPECT_EQ(missing.font, 0);
    InkBox drawn = FindInk(kInk);
    EXPECT_EQ(drawn.count, expected.count);
    EXPECT_EQ(drawn.left, expected.left);
}

TEST_F(TextPaintTest, TrueTypeTextsArePlacedTurnedAndMirrored) {
    const int font = FindFont(doc, "Arial/B", 1, nullptr);
    ASSERT_EQ(font, 16);
    // Insertion point in the middle of the screen (160, 120).
    TextDrawRecord r = Record(8, 6, 0, uint8_t(font));
    ASSERT_EQ(DrawTextItem(window, &r, "HH"), 1);
    InkBox plain = FindInk(kInk);
    ASSERT_GT(plain.count, 0u);
    EXPECT_GT(plain.left, 150);
    EXPECT_LT(plain.bottom, 124);
    // Two characters of 0.6 of the cell (20 + 3 pixels) advance 27.6 pixels.
    EXPECT_NEAR(r.measuredLength, 27.6 / 20, 1e-9);

    Clear();
    TextDrawRecord turned = Record(8, 6, 0, uint8_t(font));
    turned.rotation = 0.25;
    TurnSinCos(&turned.sine, &turned.cosine, 0.25);
    ASSERT_EQ(DrawTextItem(window, &turned, "HH"), 1);
    InkBox up = FindInk(kInk);
    EXPECT_LT(up.bottom, 122);   // runs upwards from the insertion point
    EXPECT_LT(up.left, 160);     // the glyphs stand to its left
    EXPECT_NEAR(up.right - up.left, plain.bottom - plain.top, 2);
    EXPECT_NEAR(up.bottom - up.top, plain.right - plain.left, 2);

    Clear();
    TextDrawRecord mirrored = Record(8, 6, 0, uint8_t(font));
    mirrored.mirror = 1;
    ASSERT_EQ(DrawTextItem(window, &mirrored, "HH"), 1);
    InkBox left = FindInk(kInk);
    EXPECT_LT(left.right, 170);
    EXPECT_NEAR(left.right - left.left, plain.right - plain.left, 2);
    EXPECT_NEAR(mirrored.measuredLength, -27.6 / 20, 1e-9);
}

TEST_F(TextPaintTest, TrueTypeBlendAndHalo) {
    const int font = FindFont(doc, "Arial", 1, nullptr);
    TextDrawRecord r = Record(2, 6, 0, uint8_t(font));
    r.height = 2.5;   // 50 pixels, extra 8: a halo of size 1
    r.style = kTextStyleEnhanced;
    ASSERT_EQ(DrawTextItem(window, &r, "x"), 1);
    const InkBox ink = FindInk(kInk), halo = FindInk(0);
    ASSERT_GT(ink.count, 0u);
    EXPECT_EQ(ink.left - halo.left, 1);
    EXPECT_EQ(halo.right - ink.right, 1);
    EXPECT_EQ(halo.bottom - ink.bottom, 1);

    // A hidden layer's colour measures the text and draws nothing.
    Clear();
    TextDrawRecord hidden = Record(2, 6, 0, uint8_t(font));
    hidden.colour = kInk | kHiddenColourBit;
    ASSERT_EQ(DrawTextItem(window, &hidden, "x"), 1);
    EXPECT_EQ(FindInk(kPaper).count, size_t(kWidth * kHeight));
    EXPECT_GT(hidden.measuredLength, 0);

    // An XOR overlay drawn twice leaves the picture as it was.
    TextDrawRecord overlay = Record(2, 6, 0, uint8_t(font));
    overlay.colour = kXorOverlayColour;
    DrawTextItem(window, &overlay, "xy");
    EXPECT_LT(FindInk(kPaper).count, size_t(kWidth * kHeight));
    overlay = Record(2, 6, 0, uint8_t(font));
    overlay.colour = kXorOverlayColour;
    DrawTextItem(window, &overlay, "xy");
    EXPECT_EQ(FindInk(kPaper).count, size_t(kWidth * kHeight));
}

TEST_F(TextPaintTest, TrueTypeTextsLargerThanTheScreen) {
    const int font = FindFont(doc, "Arial", 1, nullptr);
    // 400 pixels high, wider than the screen: the mask grows beyond it.
    TextDrawRecord r = Record(-2, 1, 0, uint8_t(font));
    r.height = 20;
    r.length = 30;
    ASSERT_EQ(DrawTextItem(window, &r, "WWW"), 1);
    EXPECT_GT(FindInk(kInk).count, size_t(kWidth * kHeight / 4));
    // Beyond what a font engine is asked for, and below a pixel: strokes.
    Clear();
    TextDrawRecord huge = Record(-1e6, -1e6, 0, uint8_t(font));
    huge.height = 1e6;
    huge.penWidth = 1;
    DrawTextItem(window, &huge, "W");
    EXPECT_EQ(huge.font, font);
    TextDrawRecord tiny = Record(4, 4, 0, uint8_t(font));
    tiny.height = 0.01;
    EXPECT_EQ(DrawTextItem(window, &tiny, "W"), 1);
}

// Whatever a text says, nothing outside the client area changes.
TEST_F(TextPaintTest, RunawayNumbersStayInsideTheClientArea) {
    constexpr ScreenRect kClient = {40, 30, 280, 210};
    target = ShrinkTestDesk(&desk, kDesktop, kClient);
    const int font = FindFont(doc, "Arial", 1, nullptr);
    struct Case {
        const char* name;
        double x, y, height, rotation, arc, aspect, penWidth, zoom;
        uint8_t font, style;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"huge stroke text", 0, 0, 1e9, 0.1, 0, 0, 1e8, 20, 0, 0},
        {"huge TrueType text", 0, 0, 400, 0.1, 0, 0, 1, 20, uint8_t(font), 1},
        {"turned TrueType text", 5, 5, 3, 0.37, 0, 0, 0.5, 20, uint8_t(font), 3},
        {"NaN height", 5, 5, nan, 0, 0, 0, 0.1, 20, 0, 1},
        {"NaN rotation", 5, 5, 1, nan, 0, 0, 0.1, 20, uint8_t(font), 0},
        {"huge arc", 5, 5, 1, 0, 1e12, 0, 0.1, 20, 0, 0},
        {"huge aspect", 5, 5, 1, 0, 0, 1e12, 0.1, 20, 0, 1},
        {"huge zoom", 5, 5, 1, 0, 0, 0, 0.1, 1e9, uint8_t(font), 1},
        {"straddling the corner", -0.5, -0.5, 2, 0.05, 0, 0, 0.3, 20, 0, 1},
    };
    for (const Case& c : cases) {
        Clear();
        window->Zoom = c.zoom;
        ASSERT_EQ(BeginScreenOutput(target), 1);
        TextDrawRecord r = Record(c.x, c.y, 5, c.font, 4);
        r.height = c.height;
        r.rotation = c.rotation;
        TurnSinCos(&r.sine, &r.cosine, c.rotation);
        r.arc = c.arc;
        r.aspect = c.aspect;
        r.penWidth = c.penWidth;
        r.style = c.style;
        r.mode = kStrokeWithPen | kMarkInsertionPoint;
        SetTextAnchorOffsets(&r);
        DrawTextItem(window, &r, "Wide\xFFtext");
        FinishScreenOutput(-1);
        EXPECT_EQ(CountChangedOutside(kClient, kWidth, kHeight, kPaper), 0) << c.name;
    }
}

// ---- The text pass

TEST_F(TextPaintTest, TextPassMeasuresAndStoresTheLength) {
    Cell* item = AddItem(doc, MakeItemTagWord(kItemText, 0, 1),
                         {{kTextHeight, 1.0}, {kTextX, 2.0}, {kTextY, 6.0}, {kTextLength, 0.5}}, "AB\xFF" "C");
    EXPECT_EQ(DrawTextPass(window, item, nullptr, kInk, 0), 1);
    TextData data;
    DecodeText(&data, item, nullptr);
    EXPECT_EQ(data.length, 0.5);   // only the repaint writes back
    EXPECT_GT(FindInk(kInk).count, 0u);

    ASSERT_EQ(DrawTextPass(window, item, nullptr, kInk, kTextPassRepaint), 1);
    DecodeText(&data, item, nullptr);
    EXPECT_EQ(data.lines, 1);
    TextDrawRecord r = Record(2, 6);
    DrawTextItem(window, &r, "AB\xFF" "C");
    EXPECT_EQ(data.length, r.measuredLength);

    // A text off the screen is not measured: only its line count changes.
    Cell* away = AddItem(doc, MakeItemTagWord(kItemText, 0, 1),
                         {{kTextHeight, 1.0}, {kTextX, 500.0}, {kTextY, 6.0}, {kTextLength, 3.0}}, "A\xFF" "B\xFF" "C");
    EXPECT_EQ(DrawTextPass(window, away, nullptr, kInk, kTextPassRepaint), 0);
    DecodeText(&data, away, nullptr);
    EXPECT_EQ(data.length, 3.0);
    EXPECT_EQ(data.lines, 2);

    // The window's text mode: 0 hides texts.
    window->DrawModes = 0;
    EXPECT_EQ(DrawTextPass(window, item, nullptr, kInk, 0), 0);
}

TEST_F(TextPaintTest, ASignalShowsItsName) {
    ASSERT_EQ(FindFont(doc, "NET 7", 1, nullptr), 16);
    TextData data{};
    data.signal = FindFontRecord(doc, 16);   // any record with a name stands in for the signal
    char text[kTextBufferSize];
    EXPECT_EQ(GatherItemText(&data, text), 0);
    EXPECT_STREQ(text, "NET 7");
    Cell* item = AddItem(doc, MakeItemTagWord(kItemText, 0, 1), {{kTextHeight, 1.0}}, "a\xFF" "b\xFF");
    DecodeText(&data, item, nullptr);
    EXPECT_EQ(GatherItemText(&data, text), 2);
}

// ---- Golden picture: stroke texts at the nine anchors with their marks,
// turned, mirrored, narrowed, enhanced, scored and on several lines, and a
// TrueType text of the native stand-in.

TEST_F(TextPaintTest, GoldenTexts) {
    std::fill_n(BackBufferPixels, kWidth * kHeight, 0x102030);
    window->Zoom = 14.0;
    auto text = [&](double x, double y, uint8_t anchor, const char* s, auto&& adjust) {
        TextDrawRecord r = Record(x, y, anchor, 0, 0);
        r.mode = kStrokeWithPen | kMarkInsertionPoint;
        r.height = 0.9;
        r.penWidth = 0.15;
        adjust(r);
        // The length as the repaint would have stored it.
        TextDrawRecord measure = r;
        measure.colour = kHiddenColourBit;
        SetTextAnchorOffsets(&measure);
        DrawTextItem(window, &measure, s);
        r.length = measure.measuredLength;
        SetTextAnchorOffsets(&r);
        DrawTextItem(window, &r, s);
    };
    const uint8_t anchors[9] = {8, 9, 10, 4, 5, 6, 0, 1, 2};
    for (int i = 0; i < 9; i++)
        text(2.0 + (i % 3) * 4.0, 15.5 - (i / 3) * 1.6, anchors[i], "Ank", [](TextDrawRecord& r) { r.height = 0.6; });
    text(12.5, 9.0, 0, "Turn", [](TextDrawRecord& r) {
        r.rotation = 0.125;
        TurnSinCos(&r.sine, &r.cosine, 0.125);
    });
    text(19.5, 14.0, 0, "Mirror", [](TextDrawRecord& r) { r.mirror = 1; });
    text(13.0, 15.5, 0, "Narrow", [](TextDrawRecord& r) { r.aspect = 0.6; });
    text(1.0, 9.0, 0, "Enhanced", [](TextDrawRecord& r) {
        r.style = kTextStyleEnhanced | 0x4;
        r.colour = 0xFF8080;
    });
    text(1.0, 7.0, 3, "Two\xFFlines", [](TextDrawRecord& r) { r.lineCount = 1; });
    text(8.0, 4.0, 12, "Strike", [](TextDrawRecord& r) { r.style = 0xC | kTextStyleMonoSpaced; });
    const int font = FindFont(doc, "Arial/B", 1, nullptr);
    text(14.0, 3.0, 5, "True", [&](TextDrawRecord& r) {
        r.font = uint8_t(font);
        r.height = 1.4;
        r.style = kTextStyleEnhanced;
        r.rotation = -0.05;
        TurnSinCos(&r.sine, &r.cosine, -0.05);
    });
    EXPECT_TRUE(MatchesGolden("drawtexts", BackBufferPixels, kWidth, kHeight, kWidth));
}

}  // namespace drawtexts_test
