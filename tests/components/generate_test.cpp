// Component generation from library entries: the Component line, the
// generated box, pins by gate and flags, ShapeLines with and without the
// flip onto the bottom side, and the text parsing back into one Component
// whose pads stand where the text put them.
#include "components/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "components/libtext.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "graphic/view.h"
#include "core/componentfields.h"

namespace {

// Two data files are kept apart: library holds the entry lines that generation reads, and doc
// receives the generated text, the layers and the parsed components. Each Generate call copies its
// result into strings, so earlier results can still be compared after later calls.
class GenerateTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = CreateDataFile(nullptr, nullptr, 2u << 16);
        library = CreateDataFile(nullptr, nullptr, 1u << 16);
    }
    void TearDown() override {
        ReleaseCellTree(doc->link);
        ReleaseCellTree(library->link);
    }
    // A library of the banner, an empty alias block and the given lines;
    // answers the NameLine that begins with `name`.
    Cell* Library(const std::vector<std::string>& lines, const std::string& name) {
        // Every call appends, so a second Library call in one test adds another banner and entry
        // after the first. Only the lines given in this call are searched for the name.
        for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(library, line);
        Cell* found = nullptr;
        for (const std::string& line : lines) {
            Cell* made = AppendTextLine(library, line.c_str());
            // The first match is kept, so a later line that happens to begin with the same text
            // cannot replace it.
            if (!found && line.rfind(name, 0) == 0) found = made;
        }
        return found;
    }
    std::vector<std::string> Generate(Cell* start, uint32_t word, int body = 0) {
        Cell* ring = GenerateComponentTextIn(doc, start, word, body);
        std::vector<std::string> lines;
        // A null ring, the answer for a start that cannot be generated from, becomes an empty
        // vector, so tests can check for failure with empty().
        if (ring)
            for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) lines.push_back(LibraryLineText(m));
        return lines;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& start) {
        int n = 0;
        for (const std::string& line : lines) n += line.rfind(start, 0) == 0;
        return n;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    // Asks for seven other names first so that "Body" gets a number above 5, because a body layer
    // of 5 or below draws no fill. Only the last layer's number is returned, or 0 if that lookup
    // gives null.
    int BodyLayer() {
        Cell* layer = nullptr;
        for (const char* name : {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "Body"})
            layer = GetLayerByName(doc, 6, 0xFF, 0xFF, name);
        return layer ? layer->value : 0;
    }
    Cell* doc = nullptr;
    Cell* library = nullptr;
};

// After the side and offset, a pin line holds the name and then one pin number per gate. D has
// three numbers and Q only two, so gate c has a D pin but no Q pin.
const std::vector<std::string> k7474 = {
    ",*** TTL", ",--- Flip-flops", "7474,Type D", "$,-.3,-.4,.3,.4,0,U?b,,,DIP14",
    "L.2\tD\t2\t12\t5", "R.2\tQ\t5\t9", "",
};

TEST_F(GenerateTest, ComponentLineNamesTheGateAndTakesTheReferenceFields) {
    Cell* name = Library(k7474, "7474");
    std::vector<std::string> lines = Generate(name, 'a');
    ASSERT_FALSE(lines.empty());
    // The gate letter is added to the name. P1 and P9 come from the ReferenceLine and P8 is the
    // NameLine's description; the empty P2 and P3 are left out instead of being written as empty
    // strings.
    EXPECT_EQ(lines.front(), "Component:: Bounds:-.3,-.4;.3,.4 Name:\"7474a\" P1:\"U?b\" P8:\"Type D\" P9:\"DIP14\"");
    EXPECT_EQ(lines.back(), "EndComp:: InsertionPoint:0,0");
    // A NameLine's own fields replace those of the ReferenceLine; P4 to P7
    // come from the NameLine alone, and a quote or backslash is escaped.
    Cell* other = Library({"R825|8.2M ohms 5%,8.2Mohms,5%,,,,,R\\\"X", "$$,-.02,-.04,.02,.04,0,R?,?,,R*", ""}, "R825");
    // With a word of 0 no gate letter is added, so the name stays "R825". The NameLine's
    // "8.2Mohms" and last field win over the "?" and "R*" of the ReferenceLine, which still
    // supplies P1.
    lines = Generate(other, 0);
    EXPECT_EQ(lines.front(), "Component:: Bounds:-.02,-.04;.02,.04 Name:\"R825\" P1:\"R?\" P2:\"8.2Mohms\" "
                             "P3:\"5%\" P8:\"8.2M ohms 5%\" P9:\"R\\\\\\\"X\"");
}

// The gate letter picks the column of pin numbers: 'a' gives D pin 2, and 'c' gives it pin 5. A
// gate of 0 acts like 'a'. A pin with no number in that column is dropped entirely, so gate 'd'
// leaves no pads at all.
TEST_F(GenerateTest, GatesPickTheirPinNumbers) {
    Cell* name = Library(k7474, "7474");
    struct Case { uint32_t gate; const char* dPad; const char* qPad; } cases[] = {
        {'a', "Pad:: Type:T0 Center:-.3\",.2\" Size:.01\",.01\" Hole:0 Pin:2", "Pin:5"},
        {0, "Pad:: Type:T0 Center:-.3\",.2\" Size:.01\",.01\" Hole:0 Pin:2", "Pin:5"},
        {'c', "Pad:: Type:T0 Center:-.3\",.2\" Size:.01\",.01\" Hole:0 Pin:5", nullptr},
        {'d', nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = Generate(name, c.gate);
        int pads = Count(lines, "Pad::");
        EXPECT_EQ(pads, (c.dPad ? 1 : 0) + (c.qPad ? 1 : 0)) << char(c.gate);
        if (c.dPad) {
            EXPECT_TRUE(Has(lines, c.dPad)) << char(c.gate);
        }
        if (c.qPad) {
            // Q is the last pin, and its pad is followed by the number text, the name text and
            // EndComp, which puts the pad fourth from the end.
            EXPECT_NE(lines[lines.size() - 4].find(c.qPad), std::string::npos) << char(c.gate);
        }
    }
}

// The drawn box lies .05 inside the bounds, so .3 by .4 becomes .25 by .35. A sixth ReferenceLine
// field of .1 adds a tab: the fill gets a second FillMore that narrows to .2 between y .25 and .3,
// and the outline grows from 4 to 11 segments.
TEST_F(GenerateTest, GeneratedBoxOutlineTabAndBodyFill) {
    int body = BodyLayer();
    // The fill checks mean nothing unless the layer number is above 5, so the test stops here
    // otherwise.
    ASSERT_GT(body, 5);
    struct Case { const char* reference; int segments; int fillMores; const char* lastFill; } cases[] = {
        {"$,-.3,-.4,.3,.4,0,U?", 4, 1, "FillMore:: Vertices:-.25\",.35\";-.25\",-.35\";.25\",-.35\";.25\",.35\""},
        {"$,-.3,-.4,.3,.4,.1,U?", 11, 2,
         "FillMore:: Vertices:.2\",.25\";.2\",.3\";.25\",.3\";.25\",.35\";-.25\",.35\";-.25\",.3\";-.2\",.3\";-.2\",.25\""},
    };
    for (const Case& c : cases) {
        // Library only appends, so the previous case's box has to go first or both entries would
        // stand in the library under the same name.
        ReleaseCellTree(library);
        Cell* name = Library({"BOX,Box", c.reference, ""}, "BOX");
        std::vector<std::string> lines = Generate(name, 0, body);
        EXPECT_EQ(Count(lines, "Line::"), c.segments) << c.reference;
        EXPECT_EQ(Count(lines, "Fill:: Layer:\"Body\" Bounds:-.25\",-.35\";.25\",.35\""), 1) << c.reference;
        EXPECT_EQ(Count(lines, "FillMore::"), c.fillMores) << c.reference;
        EXPECT_TRUE(Has(lines, c.lastFill)) << c.reference;
        // The texts for &1 and &2 are placed at the corners of the full bounds, .3,.4 and .3,-.4,
        // not at those of the inset box.
        EXPECT_TRUE(Has(lines, "Text:: Layer:1 Height:.06\" InsertionPoint:.3\",.4\" Length:.06\" Anchor:0 Data:&1"));
        EXPECT_TRUE(Has(lines, "Text:: Layer:1 Height:.06\" InsertionPoint:.3\",-.4\" Length:.06\" Anchor:TL Data:&2"));
        // Without a body layer (or with one of 5 and below) there is no fill.
        EXPECT_EQ(Count(Generate(name, 0, 3), "Fill"), 0);
    }
}

// The "~" draws the two wedge lines, whose tip lies at -.2, and the "'" draws the bubble. The
// bubble has radius .025 around -.275, so it fills the whole .05 from the box edge at -.25 to the
// pin end at -.3 and leaves no room for a stub.
TEST_F(GenerateTest, ClockedInvertedPinAndPowerNames) {
    Cell* name = Library({"CLK,Clocked", "$,-.3,-.4,.3,.4,0,U?", "L.2~'\tC\t3", "T0$\tVCC\t14", "",
                          "OWN,Own shapes", "$$,-.3,-.4,.3,.4,0,U?", "T0$\tVCC\t14", ""},
                         "CLK");
    std::vector<std::string> lines = Generate(name, 0);
    const std::vector<std::string> pin = {
        "Line:: Layer:1 Width:.01\" Vertices:-.2\",.2\";-.25\",.225\"",
        "Line:: Layer:1 Width:.01\" Vertices:-.2\",.2\";-.25\",.175\"",
        "Arc:: Layer:1 Width:.01\" Center:-.275\",.2\" Radius:.025\"",
        "Pad:: Type:T0 Center:-.3\",.2\" Size:.01\",.01\" Hole:0 Pin:3",
        "Text:: Layer:5 Height:.06\" InsertionPoint:-.31\",.2\" Length:.06\" Anchor:OR Data:3",
        "Text:: Layer:4 Height:.06\" InsertionPoint:-.18\",.2\" Length:.06\" Anchor:L Data:C",
    };
    auto at = std::find(lines.begin(), lines.end(), pin[0]);
    ASSERT_NE(at, lines.end());
    // Six lines are copied starting at the match, so that many must remain before the end.
    ASSERT_GE(lines.end() - at, 6);
    EXPECT_EQ(std::vector<std::string>(at, at + 6), pin);   // in this order, no stub between
    // The "$" pin shows "P" in place of its name VCC, .02 below the box's top edge at .35.
    EXPECT_TRUE(Has(lines, "Text:: Layer:4 Height:.06\" InsertionPoint:0\",.33\" Length:.06\" Anchor:T Data:P"));
    // The same pin in an entry with its own shapes shows no name.
    std::vector<std::string> own = Generate(NextNameLine(library, name), 0);
    EXPECT_EQ(Count(own, "Text:: Layer:4"), 0);
    EXPECT_EQ(Count(own, "Pad::"), 1);
    // This pin has no bubble, so a plain stub runs from the box edge at .35 to the bounds at .4.
    EXPECT_TRUE(Has(own, "Line:: Layer:1 Width:.01\" Vertices:0\",.35\";0\",.4\""));
}

// Flipping negates x and keeps y, and swaps the top layers ST, CT and MT for SB, CB and MB. The
// arc keeps its start and sweep but gains a rotation of 180: 90 to 270 degrees is the left half,
// and turned by 180 it becomes the right half, its mirror image.
TEST_F(GenerateTest, ShapeLinesTranslatedAndFlipped) {
    Cell* name = Library({"SO,Shapes", "$$,-.1,-.1,.1,.1,0,U?", "4 ST .036 .15 -.018 .1 0 1 0 &1",
                          "2 ST .01 -.025 0 .04 90 180 0 0", "3 CT 6 -.05 0 .06 .03 0 90 1",
                          "1 MT .01 -.1 0 .1 0", "1 BL 0 -.1 -.1 .1 .1", "1 BL 0 .1 -.1", ""},
                         "SO");
    struct Case { uint32_t word; std::vector<std::string> expected; } cases[] = {
        {0,
         {"Text:: Layer:ST Height:.036\" InsertionPoint:.15\",-.018\" Length:.1\" Rotation:0\xB0 Anchor:1 Font:0 Data:&1",
          "Arc:: Layer:ST Width:.01\" Center:-.025\",0\" Radius:.04\", Angle:90\xB0 Sweep:180\xB0 Eccentricity:0 Rotation:0\xB0",
          "Pad:: Layer:CT Type:S2 Center:-.05\",0\" Size:.06\",.03\" Rotation:90\xB0 Pin:1",
          "Line:: Layer:MT Width:.01\" Vertices:-.1\",0\";.1\",0\""}},
        {kGenerateFlip,
         {"Text:: Layer:SB Height:.036\" InsertionPoint:-.15\",-.018\" Length:-.1\" Rotation:0\xB0 Anchor:1 Font:0 Data:&1",
          "Arc:: Layer:SB Width:.01\" Center:.025\",0\" Radius:.04\", Angle:90\xB0 Sweep:180\xB0 Eccentricity:0 Rotation:180\xB0",
          "Pad:: Layer:CB Type:S2 Center:.05\",0\" Size:.06\",.03\" Rotation:90\xB0 Pin:1",
          "Line:: Layer:MB Width:.01\" Vertices:.1\",0\";-.1\",0\""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = Generate(name, c.word);
        // The six lines are Component, four shapes and EndComp. The size is asserted because the
        // next line strips the first and last.
        ASSERT_EQ(lines.size(), 6u);   // no body layer: the "BL" shapes are left out
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.expected) << c.word;
    }
    // The flipped arc reads back with its start and rotation (in turns).
    Cell* component = ParseComponentText(doc, GenerateComponentTextIn(doc, name, kGenerateFlip, 0), doc, 0, 0, 1);
    ASSERT_NE(component, nullptr);
    int arcs = 0;
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
        ArcCells a;
        // Only arcs whose cells can be indexed are counted, so the final count of 1 also shows
        // that the checks in this loop really ran.
        if (ItemKind(m) != kItemArc || !IndexArcCells(&a, m)) continue;
        arcs++;
        EXPECT_NEAR(a.start->a.d, 0.25, 1e-9);
        EXPECT_NEAR(a.sweep->a.d, 0.5, 1e-9);
        EXPECT_NEAR(a.rotation->a.d, 0.5, 1e-9);
    }
    EXPECT_EQ(arcs, 1);
    int body = BodyLayer();
    // Given a body layer, the same entry yields its "BL" shapes: the line with two corners becomes
    // a Fill, and the one with a single point becomes a FillMore with one vertex.
    std::vector<std::string> lines = Generate(name, 0, body);
    EXPECT_TRUE(Has(lines, "Fill:: Layer:\"Body\" Bounds:-.1\",-.1\";.1\",.1\""));
    EXPECT_TRUE(Has(lines, "FillMore:: Vertices:.1\",-.1\""));
}

TEST_F(GenerateTest, SymbolBlocksAlternatesAndMissingParts) {
    // The symbol blocks stand ahead of the entries that name them. The first entry refers to
    // "$nand" in lower case, and its second reference uses "$OR".
    for (const char* line : {kLibraryBanner, "", "", "$NAND", "2 ST .01 .15 0 .2 -.25 .5 0 0", "",
                             "$OR", "1 ST .01 0 0 .1 0", ""})
        AppendTextLine(library, line);
    Cell* nand = AppendTextLine(library, "7400,Quad NAND");
    for (const char* line : {"$nand,-.2,-.2,.3,.2,0,U?d,,,DIP14", "R0'\tY\t3\t6\t8\t11", "$OR,-.2,-.2,.3,.2,0,U?d",
                             "L0\tA\t1", "", "7401,Missing symbol", "$GONE,-.2,-.2,.3,.2,0,U?", "L0\tA\t1", "",
                             "NOREF,No reference", ""})
        AppendTextLine(library, line);
    std::vector<std::string> lines = Generate(nand, 'a');
    EXPECT_EQ(Count(lines, "Arc:: Layer:ST"), 1);   // the symbol's arc, found without regard to case
    EXPECT_EQ(Count(lines, "Arc:: Layer:1"), 1);    // the bubble of pin Y
    // The gate letter and the option share one word, so they are combined with a bitwise or. The
    // second reference brings its own pins too: A replaces Y.
    lines = Generate(nand, 'a' | kGenerateAlternate);
    EXPECT_EQ(Count(lines, "Line:: Layer:ST"), 1);  // the OR drawing with its own pin
    EXPECT_TRUE(Has(lines, "Pad:: Type:T0 Center:-.2\",0\" Size:.01\",.01\" Hole:0 Pin:1"));

    Cell* missing = NextNameLine(library, nand);
    lines = Generate(missing, kGenerateAlternate);   // no second reference: as without the option
    EXPECT_EQ(lines, Generate(missing, 0));
    EXPECT_EQ(Count(lines, "Pad::"), 1);
    EXPECT_EQ(lines.size(), 5u);   // component, pin line, pad, pin number, end

    // An entry without a ReferenceLine produces no text at all, whereas one whose symbol is
    // missing still produced its pin.
    EXPECT_TRUE(Generate(NextNameLine(library, missing), 0).empty());
    EXPECT_EQ(GenerateComponentTextIn(doc, nullptr, 0, 0), nullptr);
    EXPECT_TRUE(Generate(doc, 0).empty());   // neither a TextLine nor a Component
}

// Every generated text parses into one Component whose pads lie where the
// text put them, relative to where it is placed; a placed Component copied
// as text gives the same pads relative to its insertion point.
TEST_F(GenerateTest, TextParsesIntoOneComponentWithItsPads) {
    // The entry's pads lie at -.3,.2 and .3,.2. Placed at 1,2 they must land at .7,2.2 and
    // 1.3,2.2, and the bounds shift by the same amounts: x1 from -.3 to .7, y2 from .4 to 2.4.
    Cell* name = Library(k7474, "7474");
    Cell* ring = GenerateComponentTextIn(doc, name, 'a', 0);
    Cell* component = ParseComponentText(doc, ring, doc, 1.0, 2.0, 1);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->tag, kItemComponent);
    int components = 0;
    // Walks the whole document, so it would also find a component that the parser had left behind
    // beside the returned one.
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) components += m->tag == kItemComponent;
    EXPECT_EQ(components, 1);
    char field[64];
    GetComponentField(component, field, sizeof field, 0, -1);
    EXPECT_STREQ(field, "7474a");
    GetComponentField(component, field, sizeof field, 9, -1);
    EXPECT_STREQ(field, "DIP14");
    ComponentCells cells;
    ASSERT_TRUE(IndexComponentCells(&cells, component));
    EXPECT_NEAR(cells.x1->a.d, 0.7, 1e-9);
    EXPECT_NEAR(cells.y2->a.d, 2.4, 1e-9);
    std::vector<std::pair<double, double>> pads;
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
        PadCells p;
        if (ItemKind(m) == kItemPad && IndexPadCells(&p, m)) pads.push_back({p.centerX->a.d, p.centerY->a.d});
    }
    // The elements are read by index below, so the count has to be asserted and not merely
    // expected.
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_NEAR(pads[0].first, 0.7, 1e-9);
    EXPECT_NEAR(pads[0].second, 2.2, 1e-9);
    EXPECT_NEAR(pads[1].first, 1.3, 1e-9);

    // This time the start is a placed Component and not a library line, so the text is made from
    // its items.
    std::vector<std::string> copy = Generate(component, 0);
    ASSERT_GE(copy.size(), 3u);
    EXPECT_EQ(copy.front().rfind("Component::", 0), 0u);
    EXPECT_EQ(copy.back().rfind("EndComp::", 0), 0u);
    // Reads back the text that the Generate call above left in doc, so no other generation may
    // come between the two.
    Cell* again = ParseComponentText(doc, GetDefaultComponentText(doc), doc, 0.0, 0.0, 1);
    ASSERT_NE(again, nullptr);
    for (Cell* m = NextMember(again->link); m != again->link; m = NextMember(m)) {
        PadCells p;
        if (ItemKind(m) == kItemPad && IndexPadCells(&p, m)) {
            EXPECT_NEAR(p.centerY->a.d, 0.2, 1e-9);
            // Placed at 0,0, the pads must be back at -.3 and .3, which shows that the copy
            // removed the 1,2 offset. The absolute value covers both pads.
            EXPECT_NEAR(std::abs(p.centerX->a.d), 0.3, 1e-9);
        }
    }
}

}  // namespace
