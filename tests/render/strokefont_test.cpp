// Stroke fonts: the two built-in fonts as built from their tables (the
// glyphs both fonts must agree on, the table examples, rebuilding without
// leaks), DrawStrokeChar (font choice by size and fallback, advances and
// measured lengths, mirror and rotation as exact pixel transforms, pens,
// aspect, arcs along a circle, score lines, hidden colours, runaway values
// kept inside the clip), glyphs from a font document, and golden pictures.
#include "render/strokefont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "render/backbuffer.h"
#include "render/circles.h"
#include "render/raster.h"
#include "tests/core/test_items.h"
#include "tests/render/image_compare.h"
#include "tests/render/painter_fixture.h"

namespace {

constexpr int kWidth = 240, kHeight = 160;
constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kPaper = 0x202020;

using Pixel = std::pair<int32_t, int32_t>;   // column, row
using PixelSet = std::set<Pixel>;

class StrokeFontTest : public LockedBufferTest {
protected:
    StrokeFontTest() : LockedBufferTest({0, 0, kWidth, kHeight}, kPaper) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LockedBufferTest::SetUp());
        ASSERT_EQ(BuildLegacyStrokeFont(), 1);
        ASSERT_EQ(BuildDefaultStrokeFont(), 1);
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        window->WindowRect = {0, 0, kWidth, kHeight};
        window->Zoom = 36.0;   // a glyph unit of font 0 is one pixel at height 1
    }
    void TearDown() override {
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        FreeEditingWindowRecord(window);
        LockedBufferTest::TearDown();
    }
    // A record for one text at the insertion point (in pixels), height 1.
    TextDrawRecord Record(double column, double row, uint8_t font = 0) {
        TextDrawRecord r = StrokeTextRecord(column / window->Zoom, (kHeight - row) / window->Zoom, kInk);
        r.font = font;
        return r;
    }
    // Draws each character of the text in turn; the number drawn.
    int Draw(TextDrawRecord& r, const char* text) {
        int drawn = 0;
        for (const char* p = text; *p; p++) {
            r.character = uint8_t(*p);
            drawn += DrawStrokeChar(window, &r);
        }
        return drawn;
    }
    PixelSet Ink() const {
        PixelSet set;
        for (int32_t y = 0; y < kHeight; y++)
            for (int32_t x = 0; x < kWidth; x++)
                if (BackBufferPixels[y * kWidth + x] != kPaper) set.insert({x, y});
        return set;
    }
    PixelSet Drawn(TextDrawRecord r, const char* text) {
        FillClipRect(kPaper);
        Draw(r, text);
        return Ink();
    }
    EditingWindow* window = nullptr;
};

struct Box {
    int32_t left, top, right, bottom;
};
Box BoxOf(const PixelSet& set) {
    Box b = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Pixel& p : set) {
        b.left = std::min(b.left, p.first);
        b.right = std::max(b.right, p.first);
        b.top = std::min(b.top, p.second);
        b.bottom = std::max(b.bottom, p.second);
    }
    return b;
}

double HeaderValue(int font, unsigned char c, uint8_t code) {
    Cell* header = GlyphHeader(font, c);
    Cell* cell = header ? FindSubCell(header, code) : nullptr;
    return cell ? GetCellValue(cell) : std::nan("");
}
double Advance(int font, unsigned char c) {
    return HeaderValue(font, c, kGlyphRight) - HeaderValue(font, c, kGlyphLeft);
}

// The strokes of a glyph as decoded records.
std::vector<LineData> LinesOf(int font, unsigned char c) {
    std::vector<LineData> lines;
    Cell* ring = FontTable[font].glyphs[c];
    for (Cell* item = NextMember(NextMember(ring)); item != ring; item = NextMember(item)) {
        if (ItemKind(item) != kItemLine) continue;
        lines.push_back({});
        DecodeLine(&lines.back(), item);
    }
    return lines;
}

}  // namespace

// ---- The built-in fonts

TEST_F(StrokeFontTest, BuiltInFontsHoldTheirGlyphs) {
    EXPECT_STREQ(FontTable[0].name, "Default Quorvanta Font");
    EXPECT_STREQ(FontTable[15].name, "Default Tavrel Font");
    std::vector<int> font0;
    for (int c = 0; c < 256; c++) {
        SCOPED_TRACE(c);
        // Font 15 has every code, each with a proper header.
        ASSERT_NE(GlyphHeader(15, uint8_t(c)), nullptr);
        EXPECT_EQ(HeaderValue(15, uint8_t(c), kGlyphOriginX), 0.0);
        EXPECT_EQ(HeaderValue(15, uint8_t(c), kGlyphLeft), 0.0);
        EXPECT_EQ(HeaderValue(15, uint8_t(c), kGlyphHeight), 1.0);
        if (!FontTable[0].glyphs[c]) continue;
        font0.push_back(c);
        // Texts are measured with font 15, so font 0 must advance alike.
        EXPECT_NEAR(Advance(0, uint8_t(c)), Advance(15, uint8_t(c)), 1e-12);
        EXPECT_EQ(HeaderValue(0, uint8_t(c), kGlyphHeight), 1.0);
    }
    std::vector<int> expected;
    for (int c = 32; c <= 126; c++) expected.push_back(c);
    expected.insert(expected.end(), {181, 246, 252});
    EXPECT_EQ(font0, expected);
}

TEST_F(StrokeFontTest, TableExamples) {
    // Font 0's "A": width 24 in units of 36, three strokes of pen 6.
    EXPECT_DOUBLE_EQ(Advance(0, 'A'), 1.0);
    std::vector<LineData> a0 = LinesOf(0, 'A');
    ASSERT_EQ(a0.size(), 3u);
    const double ends[3][4] = {{0, 0, 12, 36}, {12, 36, 24, 0}, {4, 12, 20, 12}};
    for (int i = 0; i < 3; i++) {
        EXPECT_DOUBLE_EQ(a0[i].width, 1.0 / 6);
        EXPECT_DOUBLE_EQ(a0[i].x1, ends[i][0] / 36);
        EXPECT_DOUBLE_EQ(a0[i].y1, ends[i][1] / 36);
        EXPECT_DOUBLE_EQ(a0[i].x2, ends[i][2] / 36);
        EXPECT_DOUBLE_EQ(a0[i].y2, ends[i][3] / 36);
    }
    // An arc record: "o" is a whole circle of a third of the height.
    Cell* o = NextMember(NextMember(FontTable[0].glyphs['o']));
    ASSERT_EQ(ItemKind(o), kItemArc);
    ArcData arc;
    DecodeArc(&arc, o);
    EXPECT_DOUBLE_EQ(arc.radius, 1.0 / 3);
    EXPECT_DOUBLE_EQ(arc.centerX, 1.0 / 3);
    EXPECT_DOUBLE_EQ(arc.sweep, 1.0);

    // Font 15's "A" (00 26 2A 00 D2 20 3E 00 00): a dot where the pen goes
    // down, the two legs drawn back from each new point, the bar after a
    // move with the pen up, and a last move with the pen up to advance 1.
    EXPECT_DOUBLE_EQ(Advance(15, 'A'), 1.0);
    std::vector<LineData> a15 = LinesOf(15, 'A');
    ASSERT_EQ(a15.size(), 4u);
    const double legacy[4][4] = {{0, 0, 0, 0}, {2, 6, 0, 0}, {4, 0, 2, 6}, {3, 2, 1, 2}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(a15[i].width, 1.0 / 6);
        EXPECT_NEAR(a15[i].x1, legacy[i][0] / 6, 1e-12);
        EXPECT_NEAR(a15[i].y1, legacy[i][1] / 6, 1e-12);
        EXPECT_NEAR(a15[i].x2, legacy[i][2] / 6, 1e-12);
        EXPECT_NEAR(a15[i].y2, legacy[i][3] / 6, 1e-12);
    }
    EXPECT_NEAR(Advance(15, ' '), 5.0 / 6, 1e-12);
    EXPECT_TRUE(LinesOf(15, ' ').empty());
    EXPECT_EQ(Advance(15, 0), 0.0);
    EXPECT_TRUE(LinesOf(15, 0).empty());
    // ":" has two dots, the second drawn with a null move (0x88).
    std::vector<LineData> colon = LinesOf(15, ':');
    ASSERT_EQ(colon.size(), 2u);
    EXPECT_EQ(colon[1].x1, colon[1].x2);
    EXPECT_EQ(colon[1].y1, colon[1].y2);
    EXPECT_NEAR(colon[1].y1, 0.5, 1e-12);
}

TEST_F(StrokeFontTest, RebuildingAndReleasingKeepNoCells) {
    long long before = CellPoolFreeCount();
    ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    ASSERT_EQ(BuildLegacyStrokeFont(), 1);
    EXPECT_EQ(CellPoolFreeCount(), before);
    ReleaseFont(0);
    EXPECT_EQ(FontTable[0].name[0], 0);
    EXPECT_EQ(FontTable[0].glyphs['A'], nullptr);
    EXPECT_GT(CellPoolFreeCount(), before);
    EXPECT_EQ(ReleaseGlyph(0, 'A'), 0);
    EXPECT_EQ(ReleaseGlyph(16, 'A'), 0);
}

// ---- Which glyph is drawn

TEST_F(StrokeFontTest, SmallTextsUseFont15AndMissingGlyphsFallBack) {
    auto pixels = [&](double zoom, uint8_t font, uint8_t c) {
        window->Zoom = zoom;
        TextDrawRecord r = Record(40, 100, font);
        char text[2] = {char(c), 0};
        return Drawn(r, text);
    };
    // Below 6 pixels on screen every text is drawn with font 15.
    EXPECT_EQ(pixels(5.9, 0, '@'), pixels(5.9, 15, '@'));
    EXPECT_NE(pixels(6.0, 0, '@'), pixels(6.0, 15, '@'));
    // An empty slot takes font 0's glyph, and font 0 font 15's.
    EXPECT_EQ(pixels(36, 3, 'A'), pixels(36, 0, 'A'));
    EXPECT_EQ(pixels(36, 3, 0xE9), pixels(36, 15, 0xE9));
    EXPECT_EQ(pixels(36, 19, 'g'), pixels(36, 3, 'g'));   // a document font number as its low bits

    // A character no font has: nothing drawn, the record unchanged.
    ReleaseGlyph(15, 0xE9);
    TextDrawRecord r = Record(40, 100, 3);
    r.character = 0xE9;
    TextDrawRecord before = r;
    FillClipRect(kPaper);
    EXPECT_EQ(DrawStrokeChar(window, &r), 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_TRUE(Ink().empty());
}

// ---- Advances and measured lengths

TEST_F(StrokeFontTest, AdvancesAndMeasuredLengths) {
    struct Case {
        const char* name;
        const char* text;
        uint8_t style, mirror;
        double aspect, lineStart, penX, measured, length;
    } const cases[] = {
        {"two glyphs", "AB", 0, 0, 0, 0, 2, 2 - 1.0 / 3, 0},
        {"a narrow one", "Ai", 0, 0, 0, 0, 1 + 1.0 / 3, 1, 0},
        {"aspect", "AB", 0, 0, 0.5, 0, 1, 1 - 1.0 / 6, 0},
        {"from a line start", "AB", 0, 0, 0, 0.5, 2.5, 2 - 1.0 / 3, 0},
        {"mono-spaced il", "il", kTextStyleMonoSpaced, 0, 0, 0, 2, 2 - 1.0 / 3, 0},
        {"mono-spaced mw", "mw", kTextStyleMonoSpaced, 0, 0, 0, 2, 2 - 1.0 / 3, 0},
        {"mirrored leftwards", "AB", 0, 1, 0, 0, -2, -(2 - 1.0 / 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDrawRecord r = Record(120, 100);
        r.style = c.style;
        r.mirror = c.mirror;
        r.aspect = c.aspect;
        r.lineStartX = c.lineStart;
        r.penX = c.lineStart;
        EXPECT_EQ(Draw(r, c.text), 2);
        EXPECT_NEAR(r.penX, c.penX, 1e-12);
        EXPECT_NEAR(r.measuredLength, c.measured, 1e-12);
        EXPECT_EQ(r.length, c.length);
    }
    // A mirrored text keeps its own negative length; the widest line stays.
    TextDrawRecord r = Record(120, 100);
    r.mirror = 1;
    r.length = 3.0;
    r.measuredLength = -5.0;
    Draw(r, "A");
    EXPECT_EQ(r.length, -3.0);
    EXPECT_EQ(r.measuredLength, -5.0);
}

// ---- Geometry on the screen

TEST_F(StrokeFontTest, MirrorAndQuarterTurnAreExactPixelTransforms) {
    const int32_t ix = 100, iy = 100;   // the insertion point's pixel
    PixelSet plain = Drawn(Record(ix, iy), "E");
    ASSERT_FALSE(plain.empty());

    TextDrawRecord mirrored = Record(ix, iy);
    mirrored.mirror = 1;
    PixelSet expected;
    for (const Pixel& p : plain) expected.insert({2 * ix - p.first, p.second});
    EXPECT_EQ(Drawn(mirrored, "E"), expected);

    TextDrawRecord turned = Record(ix, iy);
    turned.rotation = 0.25;
    TurnSinCos(&turned.sine, &turned.cosine, 0.25);
    expected.clear();
    for (const Pixel& p : plain) expected.insert({ix - iy + p.second, iy + ix - p.first});
    EXPECT_EQ(Drawn(turned, "E"), expected);
}

TEST_F(StrokeFontTest, PensFollowTheModeAndThePenWidth) {
    struct Case {
        const char* name;
        uint8_t mode;
        double penWidth, zoom;
        int32_t columns;   // width of the ink of "l", a vertical stroke
    } const cases[] = {
        {"one-pixel strokes", 1, 1.0 / 6, 36, 1},
        {"mode 2 is one pixel too", 2, 1.0 / 6, 72, 1},
        {"pen of a sixth", 3, 1.0 / 6, 36, 7},
        {"pen of a sixth, larger", 3, 1.0 / 6, 72, 13},
        {"pen widened by a size code", 3, 1.25 / 6, 72, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Zoom = c.zoom;
        TextDrawRecord r = Record(60, 140);
        r.mode = c.mode;
        r.penWidth = c.penWidth;
        Box b = BoxOf(Drawn(r, "l"));
        EXPECT_EQ(b.right - b.left + 1, c.columns);
        if (c.columns == 1) EXPECT_EQ(b.bottom - b.top, int32_t(c.zoom));   // the full height, no caps
    }
}

TEST_F(StrokeFontTest, AspectStretchesArcsIntoChords) {
    window->Zoom = 72;
    for (double aspect : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(aspect);
        TextDrawRecord r = Record(20, 120);
        r.aspect = aspect;
        Box b = BoxOf(Drawn(r, "o"));
        // "o" is a circle of radius 1/3 drawn with a pen of 12 pixels (13 wide).
        EXPECT_NEAR(b.right - b.left + 1, 2 * 72 / 3.0 * aspect + 13, 2);
        EXPECT_NEAR(b.bottom - b.top + 1, 2 * 72 / 3.0 + 13, 2);
    }
}

TEST_F(StrokeFontTest, AlongAnArcGlyphsStandOnTheCircle) {
    // The pen a quarter of the circle along: "l" lies on the right of the
    // centre, pointing away from it.
    const double radius = 1.5;   // world units = 54 pixels
    TextDrawRecord r = Record(60, 80);
    r.arc = radius;
    double share = Advance(0, 'l') * 0.4;
    r.penX = kTwoPi * radius / 4 - share;
    Box b = BoxOf(Drawn(r, "l"));
    EXPECT_NEAR(b.left, 60 + 54 - 3, 1);     // from the circle, less half the pen
    EXPECT_NEAR(b.right, 60 + 90 + 3, 1);    // to a height further out
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 80 - share * 36, 1);
    EXPECT_EQ(b.bottom - b.top + 1, 7);

    // A pen offset that takes the baseline through the centre makes the
    // text straight again.
    TextDrawRecord straight = Record(60, 80);
    TextDrawRecord crossing = Record(60, 80);
    crossing.arc = 0.5;
    crossing.penY = -1.0;
    straight.penY = -1.0;
    EXPECT_EQ(Drawn(crossing, "A"), Drawn(straight, "A"));
}

TEST_F(StrokeFontTest, ScoreLinesAndHiddenColours) {
    struct Case {
        const char* name;
        uint8_t style;
        int32_t row;   // the score line's row for a baseline at row 100
    } const cases[] = {
        {"under-scored", 0x4, 106},
        {"over-scored", 0x8, 100 - 42},
        {"struck through", 0xC, 82},
    };
    PixelSet plain = Drawn(Record(40, 100), "-");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDrawRecord r = Record(40, 100);
        r.style = c.style;
        PixelSet ink = Drawn(r, "-");
        // The line runs under the whole advance, from the old pen to the new.
        for (int32_t x = 40; x <= 40 + 30; x++) EXPECT_TRUE(ink.count({x, c.row})) << x;
        EXPECT_TRUE(std::includes(ink.begin(), ink.end(), plain.begin(), plain.end()));
    }
    // A hidden layer's colour leaves no ink but measures the same.
    TextDrawRecord visible = Record(40, 100), hidden = Record(40, 100);
    hidden.colour = 0x01FFFFFF;
    hidden.style = 0x4;
    Drawn(visible, "AB");
    EXPECT_TRUE(Drawn(hidden, "AB").empty());
    Draw(visible, "AB");
    Draw(hidden, "AB");
    EXPECT_EQ(hidden.penX, visible.penX);
    EXPECT_EQ(hidden.measuredLength, visible.measuredLength);
}

TEST_F(StrokeFontTest, RunawayValuesStayInsideTheClip) {
    ClipRect = {50, 40, 149, 119};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double height, penWidth, aspect, zoom, arc;
    } const cases[] = {
        {"huge height", 1e12, 1e11, 0, 36, 0},
        {"huge pen", 1, 1e300, 0, 36, 0},
        {"huge zoom", 1, 1.0 / 6, 0, 1e200, 0},
        {"huge aspect", 1, 1.0 / 6, 1e15, 36, 0},
        {"tiny arc", 1, 1.0 / 6, 0, 36, 1e-300},
        {"infinite height", inf, 1.0 / 6, 0, 36, 0},
        {"NaN everywhere", nan, nan, nan, 36, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillClipRect(kPaper);
        window->Zoom = c.zoom;
        TextDrawRecord r = Record(100, 80);
        r.height = c.height;
        r.penWidth = c.penWidth;
        r.aspect = c.aspect;
        r.arc = c.arc;
        r.style = kTextStyleLineMask;
        r.x = r.y = 0.01;
        Draw(r, "Ao@");
        for (const Pixel& p : Ink())
            ASSERT_TRUE(p.first >= 50 && p.first <= 149 && p.second >= 40 && p.second <= 119)
                << p.first << "," << p.second;
    }
}

// ---- Font documents

namespace {
void SetBounds(const testitems::Component& c, double x1, double y1, double x2, double y2) {
    SetCellDouble(FindSubCell(c.header, kCompX1), x1);
    SetCellDouble(FindSubCell(c.header, kCompY1), y1);
    SetCellDouble(FindSubCell(c.header, kCompX2), x2);
    SetCellDouble(FindSubCell(c.header, kCompY2), y2);
}
}  // namespace

TEST_F(StrokeFontTest, FontDocumentGlyphs) {
    using namespace testitems;
    Cell* doc = NewDocument();
    // "$$41": a box 2 wide and 4 high marked on layer 0, a stroke and an arc,
    // inside the component's bounds.
    Component a = AddComponent(doc, "$$41");
    SetBounds(a, 0.9, 0.9, 3.2, 5.1);
    NewLineItem(a.head, 0, 0, 0, 0.0, 1.0, 1.0, 3.0, 5.0, nullptr);
    NewLineItem(a.head, 2, 0, 0, 0.4, 1.0, 1.0, 2.0, 5.0, nullptr);
    NewArcItem(a.head, 2, 0, 0, 0.2, 2.0, 3.0, 0, 1.0, 0.25, 0.5, 0.125, 0.0, nullptr);
    // Skipped: a code below 32, three digits, another name, a glyph with no box.
    AddComponent(doc, "$$1F");
    Component three = AddComponent(doc, "$$7A3");
    NewLineItem(three.head, 0, 0, 0, 0.0, 0.0, 0.0, 1.0, 1.0, nullptr);
    AddComponent(doc, "Frame");
    Component nobox = AddComponent(doc, "$$42");
    SetBounds(nobox, 0.0, 0.0, 1.0, 1.0);
    NewLineItem(nobox.head, 2, 0, 0, 0.1, 0.0, 0.0, 1.0, 1.0, nullptr);
    Component flat = AddComponent(doc, "$$43");   // a box without height scales nothing
    SetBounds(flat, 1.0, 1.0, 1.0, 1.0);
    NewLineItem(flat.head, 0, 0, 0, 0.0, 0.0, 1.0, 2.0, 1.0, nullptr);
    NewLineItem(flat.head, 2, 0, 0, 0.1, 0.0, 1.0, 2.0, 1.0, nullptr);

    EXPECT_EQ(StoreFontDocument(doc, "C:\\fonts\\Script.qvf", "C:\\Prog\\Quorvanta"), 1);
    EXPECT_STREQ(FontTable[1].name, "Script");
    int glyphs = 0;
    for (Cell* g : FontTable[1].glyphs) glyphs += g != nullptr;
    EXPECT_EQ(glyphs, 1);

    EXPECT_DOUBLE_EQ(Advance(1, 'A'), (2 + 4.0 / 3) / 4);
    std::vector<LineData> lines = LinesOf(1, 'A');
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].width, 0.1);
    EXPECT_DOUBLE_EQ(lines[0].x1, 0.0);
    EXPECT_DOUBLE_EQ(lines[0].y1, 0.0);
    EXPECT_DOUBLE_EQ(lines[0].x2, 0.25);
    EXPECT_DOUBLE_EQ(lines[0].y2, 1.0);
    Cell* arcItem = PrevMember(FontTable[1].glyphs['A']);
    ASSERT_EQ(ItemKind(arcItem), kItemArc);
    ArcData arc;
    DecodeArc(&arc, arcItem);
    EXPECT_DOUBLE_EQ(arc.centerX, 0.25);
    EXPECT_DOUBLE_EQ(arc.centerY, 0.5);
    EXPECT_DOUBLE_EQ(arc.radius, 0.25);
    EXPECT_DOUBLE_EQ(arc.start, 0.375);   // start plus the rotation
    EXPECT_DOUBLE_EQ(arc.sweep, 0.5);
    // Drawn through font 1 like any other font.
    TextDrawRecord r = Record(40, 100, 1);
    EXPECT_EQ(Draw(r, "A"), 1);
    EXPECT_NEAR(r.penX, Advance(1, 'A'), 1e-12);

    // The program's own font file replaces the default font's glyphs and
    // keeps its name; the others fill slots 1 to 14, then slot 15.
    EXPECT_EQ(StoreFontDocument(doc, "c:\\prog\\QUORVANTA.qvf", "C:\\Prog\\Quorvanta"), 0);
    EXPECT_STREQ(FontTable[0].name, "Default Quorvanta Font");
    EXPECT_DOUBLE_EQ(Advance(0, 'A'), Advance(1, 'A'));
    EXPECT_NE(FontTable[0].glyphs['B'], nullptr);   // the rest of font 0 stays
    for (int slot = 2; slot <= 14; slot++) EXPECT_EQ(StoreFontDocument(doc, "F.qvf", nullptr), slot);
    EXPECT_EQ(StoreFontDocument(doc, "Last.qvf", nullptr), 15);
    EXPECT_STREQ(FontTable[15].name, "Last");
    EXPECT_EQ(StoreFontDocument(nullptr, "F.qvf", nullptr), -1);
    CloseDocument(doc);
}

// ---- Pictures

TEST_F(StrokeFontTest, AGlyphCacheDrawsWhatTheRingsDraw) {
    // One cache serves every case, so most glyphs come from it read by an
    // earlier case with other placements, pens and fonts.
    const struct {
        const char* name;
        uint8_t font;
        uint8_t mode;
        double aspect, rotation;
        uint8_t mirror;
        const char* text;
    } cases[] = {
        {"font 0 with pens", 0, kStrokeWithPen, 0, 0, 0, "R123 OR1"},
        {"font 0 one pixel", 0, 0, 0, 0, 0, "R123 OR1"},
        {"font 15", 15, kStrokeWithPen, 0, 0, 0, "R123 Ob"},
        {"narrow, arcs as chords", 0, kStrokeWithPen, 0.6, 0, 0, "Oo0R"},
        {"turned", 0, kStrokeWithPen, 0, 0.125, 0, "R1O"},
        {"mirrored", 0, 0, 0, 0, 1, "R1O"},
    };
    StrokeGlyphCache cache;
    for (const auto& c : cases) {
        TextDrawRecord r = Record(40, 100, c.font);
        r.mode = c.mode;
        r.aspect = c.aspect;
        r.rotation = c.rotation;
        TurnSinCos(&r.sine, &r.cosine, c.rotation);
        r.mirror = c.mirror;
        TextDrawRecord cached = r;
        cached.glyphCache = &cache;
        PixelSet fromRings = Drawn(r, c.text);
        PixelSet fromCache = Drawn(cached, c.text);
        EXPECT_FALSE(fromRings.empty()) << c.name;
        EXPECT_EQ(fromCache, fromRings) << c.name;
        Draw(r, c.text);
        Draw(cached, c.text);
        EXPECT_EQ(cached.penX, r.penX) << c.name;
        EXPECT_EQ(cached.measuredLength, r.measuredLength) << c.name;
    }
    // Each glyph read once: R123, space, O, o and 0 of font 0; R123, space, O and b of font 15.
    EXPECT_EQ(cache.glyphs.size(), size_t(8 + 7));
}

TEST_F(StrokeFontTest, GoldenGlyphs) {
    // Font 0, font 15, and Latin-1 letters (font 0's own and font 15's),
    // then small texts: one-pixel strokes, and font 15 by size.
    struct Line {
        double zoom;
        int32_t column, row;
        uint8_t font, mode;
        uint32_t colour;
        const char* text;
    } const lines[] = {
        {24, 4, 30, 0, kStrokeWithPen, kInk, "Ag@5&"},
        {24, 4, 66, 15, kStrokeWithPen, 0x80C0FF, "Ag@5&"},
        {24, 4, 106, 0, kStrokeWithPen, kInk, "\xC4\xE9\xF1\xB5\xFC"},
        {10, 132, 24, 0, 1, 0xFFE080, "Tiny"},
        {5, 132, 50, 0, kStrokeWithPen, 0xFFE080, "font 15"},
    };
    for (const Line& line : lines) {
        window->Zoom = line.zoom;
        TextDrawRecord r = Record(line.column, line.row, line.font);
        r.mode = line.mode;
        r.colour = line.colour;
        Draw(r, line.text);
    }
    EXPECT_TRUE(MatchesGolden("strokefont_glyphs", BackBufferPixels, 180, 116, kWidth));
}

TEST_F(StrokeFontTest, GoldenTransforms) {
    window->Zoom = 24;
    auto mark = [](double x, double y) {   // the insertion point, a small red cross
        int32_t c = int32_t(x * 24 + 0.5), r = int32_t(kHeight - y * 24 + 0.5);
        RasterThickLine(0xFF4040, 0, r, c - 3, r, c + 3);
        RasterThickLine(0xFF4040, 0, r - 3, c, r + 3, c);
    };
    auto text = [&](double x, double y, const char* s, auto&& setup) {
        TextDrawRecord r = StrokeTextRecord(x, y, kInk);
        setup(r);
        if (r.rotation != 0) TurnSinCos(&r.sine, &r.cosine, r.rotation);
        Draw(r, s);
        mark(x, y);
    };
    // Anchors as the text painter sets the pen: bottom left, centre, top right.
    const double length = 2 - 1.0 / 3;
    text(0.5, 5.5, "Ab", [](TextDrawRecord&) {});
    text(4.2, 5.5, "Ab", [&](TextDrawRecord& r) { r.penX = r.lineStartX = -length / 2; r.penY = -0.5; });
    text(8.4, 5.5, "Ab", [&](TextDrawRecord& r) { r.penX = r.lineStartX = -length; r.penY = -1; });
    // Rotated, mirrored, stretched and scored.
    text(0.9, 2.2, "R", [](TextDrawRecord& r) { r.rotation = 0.125; });
    text(3.0, 2.2, "R", [](TextDrawRecord& r) { r.mirror = 1; });
    text(3.5, 2.2, "O", [](TextDrawRecord& r) { r.aspect = 0.5; });
    text(4.3, 2.2, "O", [](TextDrawRecord& r) { r.aspect = 1.4; });
    text(1.0, 0.5, "Us", [](TextDrawRecord& r) { r.style = 0x4 | kTextStyleMonoSpaced; });
    text(3.3, 0.5, "St", [](TextDrawRecord& r) { r.style = 0xC; });
    // Along an arc around its centre.
    text(7.9, 1.4, "ARC", [](TextDrawRecord& r) {
        r.arc = 0.8;
        r.rotation = 0.1;
        r.penX = -0.8;
    });
    EXPECT_TRUE(MatchesGolden("strokefont_transforms", BackBufferPixels, kWidth, kHeight, kWidth));
}
