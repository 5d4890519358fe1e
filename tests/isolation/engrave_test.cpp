// Text engraving: one glyph's strokes placed by height, aspect, mirroring,
// rotation and pitch; the font chosen for small texts; a text's anchor and
// line breaks; the order texts are engraved in. The glyphs are small ones
// of the test's own, so every expected point is worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/fonttable.h"
#include "core/geometry.h"
#include "isolation/output.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;
using namespace testitems;

constexpr unsigned char kBar = 200;     // a glyph the test makes
constexpr unsigned char kNone = 201;    // a glyph no font has
constexpr int kTestFont = 3;

struct Cut {
    double x0, y0, x1, y1;
};

// The cuts of a G-code text: moves with the tool below 0.
std::vector<Cut> Cuts(const std::string& text) {
    std::vector<Cut> cuts;
    double x = 0, y = 0, z = 1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        if (line.rfind("G0", 0) != 0) continue;
        double nx = x, ny = y;
        size_t p;
        if ((p = line.find(" X")) != std::string::npos) nx = std::stod(line.substr(p + 2));
        if ((p = line.find(" Y")) != std::string::npos) ny = std::stod(line.substr(p + 2));
        if ((p = line.find(" Z")) != std::string::npos) z = std::stod(line.substr(p + 2));
        if (z < 0 && (nx != x || ny != y)) cuts.push_back({x, y, nx, ny});
        x = nx, y = ny;
    }
    return cuts;
}

class Engrave : public IsolationTest {
public:
    void SetUp() override {
        IsolationTest::SetUp();
        for (int font : {0, kTestFont, kLegacyFont})
            for (unsigned char c : {kBar, kNone}) {
                saved.push_back(FontTable[font].glyphs[c]);
                FontTable[font].glyphs[c] = nullptr;
            }
        // Font 3: a bar along the base line across the advance of 1;
        // font 15: an upright bar, so a cut shows which font was used.
        MakeGlyph(kTestFont, kBar, 1.0, 0, 0, 1, 0);
        MakeGlyph(kLegacyFont, kBar, 1.0, 0, 0, 0, 1);
        writer.mode = kCncGcode;
        writer.digits = 4;
        writer.down = -0.01, writer.up = 0.05, writer.feed = 5;
        writer.itemsDone = 1;
    }
    void TearDown() override {
        ReleaseGlyph(kTestFont, kBar);
        ReleaseGlyph(kLegacyFont, kBar);
        size_t k = 0;
        for (int font : {0, kTestFont, kLegacyFont})
            for (unsigned char c : {kBar, kNone}) FontTable[font].glyphs[c] = saved[k++];
        IsolationTest::TearDown();
    }
    void MakeGlyph(int font, unsigned char c, double right, double x1, double y1, double x2, double y2) {
        Cell* ring = AllocCell();
        MakeRingOfOne(ring);
        Cell* header = ListAppendTagged(ring, kTagHeaderRecord);
        AppendDoubles(header, {{kGlyphOriginX, 0.0}, {kGlyphOriginY, 0.0}, {kGlyphLeft, 0.0}, {kGlyphRight, right},
                               {kGlyphHeight, 1.0}});
        Cell* line = ListAppendTagged(ring, kItemLine);
        AppendDoubles(line, {{kLineWidth, 0.1}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}});
        FontTable[font].glyphs[c] = ring;
    }
    GlyphState State() {
        GlyphState s;
        s.character = kBar;
        s.font = kTestFont;
        s.height = 0.1;
        s.x = 1, s.y = 2;
        s.length = 1;
        return s;
    }
    Cell* Text(double x, double y, uint32_t anchor, const char* text, double length = 0.1) {
        Cell* item = AddItem(head, MakeItemTagWord(kItemText, 0, 1),
                             {{kTextHeight, 0.1}, {kTextX, x}, {kTextY, y}, {kTextLength, length}});
        Cell* last = item;
        while (last->link) last = last->link;
        CellWord a = {}, b = {};
        a.i = int32_t(anchor);
        b.u = kTestFont;
        last = ChainAppendValue(last, kTextFormat, 0, a, b);
        StoreCellText(last, text);
        return item;
    }

    std::vector<Cell*> saved;
    CncWriter writer;
};

void ExpectCut(const Cut& c, double x0, double y0, double x1, double y1, const char* name) {
    // The writer cuts from the nearer end: compare as an unordered pair.
    bool same = std::fabs(c.x0 - x0) < 1e-4 && std::fabs(c.y0 - y0) < 1e-4 && std::fabs(c.x1 - x1) < 1e-4 &&
                std::fabs(c.y1 - y1) < 1e-4;
    bool turned = std::fabs(c.x0 - x1) < 1e-4 && std::fabs(c.y0 - y1) < 1e-4 && std::fabs(c.x1 - x0) < 1e-4 &&
                  std::fabs(c.y1 - y0) < 1e-4;
    EXPECT_TRUE(same || turned) << name << ": cut " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
}

TEST_F(Engrave, OneGlyphPlacedByHeightAspectMirrorRotationAndPitch) {
    struct Case {
        const char* name;
        double length, aspect, rotation;
        uint8_t style;
        double x0, y0, x1, y1, penX;
    } cases[] = {
        {"plain", 1, 0, 0, 0, 1.0, 2.0, 1.1, 2.0, 0.1},
        {"mirrored runs left", -1, 0, 0, 0, 1.0, 2.0, 0.9, 2.0, -0.1},
        {"aspect 2 twice as wide", 1, 2, 0, 0, 1.0, 2.0, 1.2, 2.0, 0.2},
        {"quarter turn stands up", 1, 0, 0.25, 0, 1.0, 2.0, 1.0, 2.1, 0.1},
        {"fixed pitch advances one height", 1, 0, 0, kTextStyleMonoSpaced, 1.0, 2.0, 1.1, 2.0, 0.1},
    };
    for (const Case& c : cases) {
        CncWriter w = writer;
        GlyphState s = State();
        s.length = c.length, s.aspect = c.aspect, s.rotation = c.rotation, s.style = c.style;
        TurnSinCos(&s.sine, &s.cosine, s.rotation);
        EXPECT_EQ(EngraveStroke(&w, &s), 1) << c.name;
        std::vector<Cut> cuts = Cuts(w.text);
        ASSERT_EQ(cuts.size(), 1u) << c.name << "\n" << w.text;
        ExpectCut(cuts[0], c.x0, c.y0, c.x1, c.y1, c.name);
        EXPECT_NEAR(s.penX, c.penX, 1e-12) << c.name;
    }
}

TEST_F(Engrave, UnderlineSmallTextsAndMissingGlyphs) {
    const CncWriter fresh = writer;
    GlyphState s = State();
    s.style = 4;   // underlined: a second cut a sixth of the height below
    EngraveStroke(&writer, &s);
    std::vector<Cut> cuts = Cuts(writer.text);
    ASSERT_EQ(cuts.size(), 2u);
    ExpectCut(cuts[1], 1.0, 2.0 - 0.1 / 6, 1.1, 2.0 - 0.1 / 6, "underline");

    CncWriter small = fresh;
    s = State();
    s.height = 0.005;   // below 0.006: font 15's upright bar
    EngraveStroke(&small, &s);
    cuts = Cuts(small.text);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(cuts[0].x0, cuts[0].x1, 1e-9);

    CncWriter none = fresh;
    s = State();
    s.character = kNone;
    EXPECT_EQ(EngraveStroke(&none, &s), 0);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(s.penX, 0.0);
}

TEST_F(Engrave, AnchorAndLineBreaks) {
    const CncWriter fresh = writer;
    // Anchor 5 centres both ways: half the length left, half the height down.
    Cell* centred = Text(1, 2, 5, "\xC8");
    EngraveText(&writer, centred);
    std::vector<Cut> cuts = Cuts(writer.text);
    ASSERT_EQ(cuts.size(), 1u);
    ExpectCut(cuts[0], 0.95, 1.95, 1.05, 1.95, "anchor 5");

    CncWriter lines = fresh;
    Cell* twoLines = Text(1, 2, 0, "\xC8\xFF\xC8");
    EngraveText(&lines, twoLines);
    cuts = Cuts(lines.text);
    ASSERT_EQ(cuts.size(), 2u);
    ExpectCut(cuts[1], 1.0, 1.85, 1.1, 1.85, "second line 1.5 heights lower at the line start");
    EXPECT_TRUE(twoLines->tag & kItemMarkHighlighted);
}

TEST_F(Engrave, TextsTopRowFirstLeftFirst) {
    Cell* a = Text(1, 3, 0, "\xC8");
    Cell* b = Text(2, 3, 0, "\xC8");
    Cell* c = Text(0, 1, 0, "\xC8");
    // The scan keeps the list's order: a text further right never replaces
    // the choice, whatever its height.
    for (Cell* t : {a, b, c}) writer.workList.push_back({t, 0, kItemText});
    writer.itemsDone = 0;
    EngraveTexts(&writer);
    EXPECT_TRUE(writer.workList.empty());
    std::vector<Cut> cuts = Cuts(writer.text);
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_NEAR(std::min(cuts[0].x0, cuts[0].x1), 1.0, 1e-9);
    EXPECT_NEAR(std::min(cuts[1].x0, cuts[1].x1), 2.0, 1e-9);
    EXPECT_NEAR(std::min(cuts[2].x0, cuts[2].x1), 0.0, 1e-9);
}

}  // namespace
