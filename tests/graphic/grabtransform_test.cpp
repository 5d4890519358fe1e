// Grab transforms: whole documents turned, mirrored, flipped and scaled on
// the cursor and back give the same file; and the rules of single kinds
// (ends by their marks, arc angles, scale modes, stretch, side layers, text
// anchors and the upright labels of a turned schematic symbol).
#include "graphic/grabtransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/grablist.h"
#include "tests/graphic/graphicdoc.h"
#include "tests/testfiles.h"

using graphicdoc::GraphicDocument;
using graphicdoc::PcbHead;

namespace {

// Puts every item of the list on the GrabList whole, a component as its
// node, its header and its own items, texts through AddGrabbedText.
void GrabEverything(EditingWindow* window, Cell* list, Cell* componentList) {
    // The list is circular and headed by the cell passed in, so the walk ends on coming back to
    // it; an empty list gives no step at all.
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        switch (ItemKind(m)) {
        case kItemHeaderRecord:
            // A header goes along only inside a component: the outer call passes a null
            // componentList, so the document's own header records stay behind, and of a
            // component's records only those with subType 0 are taken.
            if (componentList && m->subType == 0) AddGrabbedItem(window, m, 3);
            break;
        case kItemComponent:
            AddGrabbedItem(window, m, 3);
            // The component's own list serves both as the list to walk and as the componentList,
            // which is what lets its header and its texts be taken as parts of that component.
            GrabEverything(window, m->link, m->link);
            break;
        case kItemText: AddGrabbedText(window, m, componentList, 3); break;
        default: AddGrabbedItem(window, m, 3); break;
        }
    }
}

// The first place where two written documents differ other than in how
// many decimals a number was written with; empty when they agree. A scale
// gives its sizes the base precision, so only their values can be compared.
std::string FirstValueDifference(const std::string& a, const std::string& b) {
    // Cuts at blanks, line ends and punctuation, the inch mark included, so .01" and .0100" become
    // the plain tokens .01 and .0100. A run of separators starts only one new token; a text that
    // ends in one leaves a single empty token last.
    auto tokens = [](const std::string& text) {
        std::vector<std::string> out(1);
        for (char c : text) {
            if (std::strchr(" :,;\"\r\n", c)) {
                if (!out.back().empty()) out.emplace_back();
            } else {
                out.back() += c;
            }
        }
        return out;
    };
    std::vector<std::string> x = tokens(a), y = tokens(b);
    // Runs to the end of the longer text; the shorter one supplies "(end)" for what it lacks, so
    // extra records at the end are reported too.
    for (size_t i = 0; i < x.size() || i < y.size(); i++) {
        std::string p = i < x.size() ? x[i] : "(end)", q = i < y.size() ? y[i] : "(end)";
        char *pe = nullptr, *qe = nullptr;
        double pv = std::strtod(p.c_str(), &pe), qv = std::strtod(q.c_str(), &qe);
        // Both tokens count as numbers only if strtod used them up whole. Then .5 and .500 agree
        // within 1e-9, while words, or a number against a word, must match letter for letter.
        bool numbers = !p.empty() && !q.empty() && *pe == 0 && *qe == 0;
        if (numbers ? std::fabs(pv - qv) > 1e-9 : p != q) return p + " against " + q + " (token " + std::to_string(i) + ")";
    }
    return "";
}

// Starts each test with every top-level item and component of one sample document on the grab
// list. Tests transform the grab, commit it and compare what the document then writes with the
// text kept in original.
class EveryKindTransform : public ::testing::Test {
protected:
    void SetUp() override {
        // Read gives 0xDEAD when its temporary file cannot be opened. A fatal failure here keeps
        // the test body from running on an unread document.
        ASSERT_NE(doc.Read(testfiles::ReadWholeFile(graphicdoc::NativeDataPath("every_kind.txt"))), 0xDEADu);
        // The reference is the document as written, not the text of the data file, so both sides
        // of every later comparison come from the same writer.
        original = doc.Write();
        // The transforms work about the cursor. A pivot off the origin makes the coordinates shift
        // as well as change sign or swap, so an error in handling the pivot would show.
        doc.window->CursorPoint = {1.3, -0.7};
        GrabEverything(doc.window, doc.head, nullptr);
    }
    // Runs after a failed assertion as well, and before the doc member is destroyed, so the list
    // is dropped while its window still exists.
    void TearDown() override { DropGrab(doc.window); }
    GraphicDocument doc;
    std::string original;
};

// Each case repeats a transform until it amounts to no change, for instance four turns of 0.25,
// then commits. The bytes must match the original after the commit and again after one undo step.
TEST_F(EveryKindTransform, TransformsAndTheirInversesGiveTheFileBack) {
    struct Case {
        const char* name;
        int (*apply)(EditingWindow*);
        int times;
    } cases[] = {
        {"four quarter turns", RotateGrabQuarter, 4},
        {"two mirrors in x", MirrorGrabX, 2},
        {"two mirrors in y", MirrorGrabY, 2},
        {"two side flips", FlipToOtherSide, 2},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.times; i++) ASSERT_EQ(c.apply(doc.window), 1) << c.name;
        ASSERT_EQ(CommitGrab(doc.window), 1);
        EXPECT_EQ(testfiles::FirstDifference(doc.Write(), original), "") << c.name;
        ASSERT_EQ(UndoStep(doc.window, 0), 1);
        EXPECT_EQ(testfiles::FirstDifference(doc.Write(), original), "") << c.name << " undone";
        // The next case needs a full grab again after the commit and undo. The grab taken in the
        // last pass is the one the scale check below the loop uses.
        GrabEverything(doc.window, doc.head, nullptr);
    }
    ASSERT_EQ(ScaleGrab(doc.window, 2.0, kScaleAll), 1);
    ASSERT_EQ(ScaleGrab(doc.window, 0.5, kScaleAll), 1);
    ASSERT_EQ(CommitGrab(doc.window), 1);
    EXPECT_EQ(FirstValueDifference(doc.Write(), original), "") << "scale by 2 and 0.5";
}

// The round trips above would also pass if the transforms did nothing at all. Here a single turn
// must change the written text, and a single undo step must restore it byte for byte.
TEST_F(EveryKindTransform, AQuarterTurnChangesTheFileAndOneUndoTakesItBack) {
    ASSERT_EQ(RotateGrabQuarter(doc.window), 1);
    ASSERT_EQ(CommitGrab(doc.window), 1);
    EXPECT_NE(doc.Write(), original);
    ASSERT_EQ(UndoStep(doc.window, 0), 1);
    EXPECT_EQ(doc.Write(), original);
}

// For small documents written out in the test itself: Load reads the records, Grab puts single
// items on the cursor, and Value reads numbers from the grabbed nodes, so effects can be checked
// before any commit.
class GrabTransformTest : public ::testing::Test {
protected:
    // Adds the head and the closing line, so callers pass only whole records, each with its own
    // \r\n. It returns void because the ASSERT macros leave a function with a plain return.
    void Load(const std::string& records) {
        ASSERT_NE(doc.Read(PcbHead() + records + "END OF FILE\r\n"), 0xDEADu);
    }
    void TearDown() override { DropGrab(doc.window); }
    // Takes the tail of the grab list as the node just added. The number n counts as in doc.Item,
    // with header records skipped, and mode says which ends are marked: 1 the first, 3 both.
    Cell* Grab(int n, int mode) {
        AddGrabbedItem(doc.window, doc.Item(n), mode);
        return PrevMember(&doc.window->GrabList);
    }
    static double Value(Cell* node, uint8_t code) { return GetCellValue(FindSubCell(node, code)); }
    GraphicDocument doc;
};

// Two equal lines differ only in their marks. A quarter turn takes (1,0) to (0,1) and (2,0) to
// (0,2), but the line grabbed with mode 1 keeps its second end at x = 2.
TEST_F(GrabTransformTest, LineEndsFollowTheirMarks) {
    Load("Line:: Width:.01\" Vertices:1,0;2,0\r\nLine:: Width:.01\" Vertices:1,0;2,0\r\n");
    Cell* first = Grab(0, 1);
    Cell* whole = Grab(1, 3);
    ASSERT_EQ(RotateGrabQuarter(doc.window), 1);   // about (0, 0)
    EXPECT_DOUBLE_EQ(Value(first, kLineX1), 0.0);
    EXPECT_DOUBLE_EQ(Value(first, kLineY1), 1.0);
    EXPECT_DOUBLE_EQ(Value(first, kLineX2), 2.0);   // the unmarked end stays
    EXPECT_DOUBLE_EQ(Value(whole, kLineX2), 0.0);
    EXPECT_DOUBLE_EQ(Value(whole, kLineY2), 2.0);
    // A turn of zero answers 0, and so does each transform below once the grab list is empty; 1
    // means that a transform was applied.
    EXPECT_EQ(RotateGrab(doc.window, 0.0), 0);
    DropGrab(doc.window);
    EXPECT_EQ(RotateGrabQuarter(doc.window), 0);
    EXPECT_EQ(MirrorGrabX(doc.window), 0);
    EXPECT_EQ(ScaleGrab(doc.window, 2, 0), 0);
}

// Angles are in turns, and start plus rotation gives the direction. The arc covers 0 to .25; its
// mirror in x must cover .25 to .5, which start .75 and rotation .5 give: 1.25 to 1.5, less a
// whole turn.
TEST_F(GrabTransformTest, ArcMirrors) {
    Load("Arc:: Center:1,1 Radius:.5\" Width:.01\" Angle:0 Sweep:.25 Rotation:0\r\n");
    doc.window->CursorPoint = {0, 0};
    Cell* arc = Grab(0, 3);
    ASSERT_EQ(MirrorGrabX(doc.window), 1);
    EXPECT_DOUBLE_EQ(Value(arc, kArcStart), 0.75);
    EXPECT_DOUBLE_EQ(Value(arc, kArcRotation), 0.5);
    EXPECT_DOUBLE_EQ(Value(arc, kArcCenterX), -1.0);
    // The second mirror in x takes the first one back, so the mirror in y works on the arc as it
    // was loaded.
    ASSERT_EQ(MirrorGrabX(doc.window), 1);
    ASSERT_EQ(MirrorGrabY(doc.window), 1);
    // Start .25 plus rotation .5 is .75; with the sweep of .25 the arc runs from .75 to 1, the
    // quarter below the centre, which is the mirror in y of 0 to .25.
    EXPECT_DOUBLE_EQ(Value(arc, kArcStart), 0.25);
    EXPECT_DOUBLE_EQ(Value(arc, kArcRotation), 0.5);
    EXPECT_DOUBLE_EQ(Value(arc, kArcCenterY), -1.0);
}

// The steps build on each other. The line's second end goes from (2,3) to (4,3), then to (2,1.5)
// at half size, then back to (2,3) by the stretch; its width goes .01, .005, .01.
TEST_F(GrabTransformTest, ScaleModesStretchAndPrecision) {
    Load("Line:: Width:.01\" Vertices:1,1;2,3\r\n"
         "Pad:: Type:T1 Center:1,1 Size:.05\",.04\" Hole:.02\"\r\n");
    doc.window->CursorPoint = {0, 0};
    Cell* line = Grab(0, 3);
    Cell* pad = Grab(1, 3);
    // The number cell's subType holds its count of decimals. Half of .01 is .005, which two
    // decimals could not show, so the scale has to raise the count.
    FindSubCell(line, kLineWidth)->subType = 2;   // kept with 2 decimals
    ASSERT_EQ(ScaleGrab(doc.window, 2.0, kScaleXOnly), 1);
    EXPECT_DOUBLE_EQ(Value(line, kLineX2), 4.0);
    EXPECT_DOUBLE_EQ(Value(line, kLineY2), 3.0);
    EXPECT_DOUBLE_EQ(Value(line, kLineWidth), 0.01);
    EXPECT_DOUBLE_EQ(Value(pad, kPadSizeX), 0.1);
    EXPECT_DOUBLE_EQ(Value(pad, kPadSizeY), 0.04);
    EXPECT_DOUBLE_EQ(Value(pad, kPadHole), 0.02);
    // Mode kScaleNothing still answers 1, yet leaves the coordinates where they were.
    ASSERT_EQ(ScaleGrab(doc.window, 2.0, kScaleNothing), 1);
    EXPECT_DOUBLE_EQ(Value(line, kLineX2), 4.0);
    ASSERT_EQ(ScaleGrab(doc.window, 0.5, kScaleAll), 1);
    EXPECT_DOUBLE_EQ(Value(line, kLineWidth), 0.005);
    EXPECT_EQ(FindSubCell(line, kLineWidth)->subType, 5);   // raised to the base precision
    ASSERT_EQ(StretchGrab(doc.window, 0.0, 2.0), 1);        // x factor 0 counts as 1
    EXPECT_DOUBLE_EQ(Value(line, kLineX2), 2.0);
    EXPECT_DOUBLE_EQ(Value(line, kLineY2), 3.0);
    EXPECT_DOUBLE_EQ(Value(pad, kPadSizeY), 0.04);
    EXPECT_DOUBLE_EQ(Value(line, kLineWidth), 0.01);
}

// The flip mirrors in x and also exchanges the layers of surface pads and texts. The through pad
// keeps its layer, and a second flip brings the surface pad back to Top.
TEST_F(GrabTransformTest, FlipMovesSurfacePadsAndTextsToTheOtherSide) {
    Load("Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"
         "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Bsilk\r\n"
         "Layer:: Type:2 Screen:+0000FF Print:-000000 Name:Bottom\r\n"
         "Pad:: Layer:\"Top\" Type:S2 Center:1,1 Size:.05\"\r\n"
         "Pad:: Layer:\"Top\" Type:T1 Center:2,1 Size:.05\" Hole:.02\"\r\n"
         "Text:: Layer:\"Top\" InsertionPoint:1,2 Height:.1\" Length:.3 Anchor:BL Data:top\r\n");
    uint16_t top = doc.Item(0)->value;
    uint16_t bottom = FindLayerByExactName(doc.head, "Bottom")->value;
    Cell* surface = Grab(0, 3);
    Cell* through = Grab(1, 3);
    Cell* text = Grab(2, 3);
    ASSERT_EQ(FlipToOtherSide(doc.window), 1);
    EXPECT_EQ(surface->value, bottom);
    EXPECT_EQ(through->value, doc.Item(1)->value);
    EXPECT_EQ(text->value, bottom);
    EXPECT_DOUBLE_EQ(Value(surface, kPadCenterX), -1.0);
    EXPECT_LT(Value(text, kTextLength), 0.0);               // mirror writing
    // The anchor code keeps the horizontal place in its low two bits (0 left, 1 centre, 2 right)
    // and adds 4 for the middle or 8 for the top. Mirroring therefore turns 0 into 2.
    EXPECT_EQ(FindSubCell(text, kTextFormat)->a.u32[0], 2u);   // BL became BR
    ASSERT_EQ(FlipToOtherSide(doc.window), 1);
    EXPECT_EQ(surface->value, top);
}

// A half turn would leave the text upside down. Instead the rotation stays 0 and the anchor moves
// to the opposite corner, from 0 (BL) to 10 (TR), so the text still covers the turned box. Another
// half turn brings the anchor back to 0.
TEST_F(GrabTransformTest, TextsReadUprightAfterAHalfTurnUnlessMirrorWritingIsSet) {
    Load("Text:: InsertionPoint:1,2 Height:.1\" Length:.3 Anchor:BL Data:upright\r\n");
    Cell* text = Grab(0, 3);
    for (int i = 0; i < 2; i++) RotateGrabQuarter(doc.window);
    EXPECT_DOUBLE_EQ(Value(text, kTextRotation), 0.0);
    EXPECT_EQ(FindSubCell(text, kTextFormat)->a.u32[0], 10u);   // TR
    EXPECT_DOUBLE_EQ(Value(text, kTextX), -1.0);
    for (int i = 0; i < 2; i++) RotateGrabQuarter(doc.window);
    EXPECT_EQ(FindSubCell(text, kTextFormat)->a.u32[0], 0u);
    // With the setting at No the half turn goes into the rotation as .5 and the anchor stays BL.
    // The setting is not part of the document, so it is deleted at the end to keep it from
    // reaching other tests.
    ASSERT_EQ(SetSetting("Text De-Rotation", "No"), 1);
    for (int i = 0; i < 2; i++) RotateGrabQuarter(doc.window);
    EXPECT_DOUBLE_EQ(Value(text, kTextRotation), 0.5);
    EXPECT_EQ(FindSubCell(text, kTextFormat)->a.u32[0], 0u);
    MirrorGrabX(doc.window);
    EXPECT_LT(Value(text, kTextLength), 0.0);
    DeleteSetting("Text De-Rotation");
}

// A carried component: its header (insertion point, bounds, rotation) goes
// with its pad, which marks where the insertion point must end up.
TEST_F(GrabTransformTest, ComponentHeadersFollowTheirItems) {
    using Map = WorldPoint (*)(double x, double y);
    // A factor of 0 leaves the size alone. The expected rotation is the .1 read from the file plus
    // the turns: .35 after a quarter turn, and still .1 when the item is only mirrored or scaled.
    struct Case {
        const char* name;
        WorldPoint cursor;
        double turns, factor;   // a quarter turn alone: RotateGrabQuarter
        uint32_t flags;
        double rotation;
        Map map;                // where the transform takes a point
    } cases[] = {
        {"quarter turn", {1, 1}, 0.25, 0.0, 0, 0.35, [](double x, double y) { return WorldPoint{1 - (y - 1), 1 + (x - 1)}; }},
        {"turned, scaled and mirrored", {0, 0}, 0.25, 2.0, kTransformMirrorX, 0.35,
         [](double x, double y) { return WorldPoint{2 * y, 2 * x}; }},
        {"mirrored in y", {0, 0}, 0.0, 0.0, kTransformMirrorY, 0.1, [](double x, double y) { return WorldPoint{x, -y}; }},
        {"scaled in y only", {0, 0}, 0.0, 3.0, uint32_t(kScaleYOnly) << kTransformScaleModeShift, 0.1,
         [](double x, double y) { return WorldPoint{x, 3 * y}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicDocument d;
        // The 36 degrees in the record are .1 turn. The pad's centre equals the insertion point,
        // so after any transform the two must still lie on the same spot.
        ASSERT_NE(d.Read(PcbHead() +
                         "Component:: Bounds:1,0;2,1 Rotation:36\xb0 Name:\"C\"\r\n"
                         "Pad:: Type:T1 Center:1.5,.5 Size:.05\" Hole:.02\"\r\n"
                         "EndComp:: InsertionPoint:1.5,.5\r\nEND OF FILE\r\n"),
                  0xDEADu);
        Cell* component = d.Item(0);
        ASSERT_TRUE(component && ItemKind(component) == kItemComponent);
        Cell* header = NextMember(component->link);
        ASSERT_NEAR(Value(header, kCompRotation), 0.1, 1e-9);
        // The bounds the reader measured, their corners taken by the map.
        double bx[2] = {Value(header, kCompX1), Value(header, kCompX2)};
        double by[2] = {Value(header, kCompY1), Value(header, kCompY2)};
        // A turn or mirror can make the lower left corner an upper or right one, so all four
        // corners are mapped and their extremes taken. Mirrored in y, for example, the range 0 to
        // 1 becomes -1 to 0.
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
        for (double x : bx)
            for (double y : by) {
                WorldPoint p = c.map(x, y);
                x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
            }
        d.window->CursorPoint = c.cursor;
        GrabEverything(d.window, d.head, nullptr);
        if (c.turns == 0.25 && c.factor == 0.0 && c.flags == 0) ASSERT_EQ(RotateGrabQuarter(d.window), 1);
        else ASSERT_EQ(ApplyGrabTransform(d.window, c.turns, c.factor, c.flags), 1);
        // The carried header's bounds as the transform leaves them (the
        // commit measures them again from the items).
        Cell* carried = nullptr;
        // The grab list is flat, with the component's parts beside its node, so the header is
        // found by kind. The document has one component, hence one such node.
        for (Cell* m = NextMember(&d.window->GrabList); m != &d.window->GrabList; m = NextMember(m))
            if (ItemKind(m) == kItemHeaderRecord) carried = m;
        ASSERT_NE(carried, nullptr);
        EXPECT_NEAR(Value(carried, kCompX1), x1, 1e-9);
        EXPECT_NEAR(Value(carried, kCompY1), y1, 1e-9);
        EXPECT_NEAR(Value(carried, kCompX2), x2, 1e-9);
        EXPECT_NEAR(Value(carried, kCompY2), y2, 1e-9);
        ASSERT_EQ(CommitGrab(d.window), 1);
        // Looked up again through the component, so that the checks below read the committed
        // document and not the nodes that were carried.
        header = NextMember(component->link);
        Cell* pad = NextMember(header);
        // The quarter turn about (1,1) takes (1.5,.5) to (1.5,1.5); the combined case takes it to
        // (1,3).
        WorldPoint at = c.map(1.5, 0.5);
        EXPECT_NEAR(Value(header, kCompRotation), c.rotation, 1e-9);
        EXPECT_NEAR(Value(header, kCompX), at.x, 1e-9);
        EXPECT_NEAR(Value(header, kCompY), at.y, 1e-9);
        EXPECT_NEAR(Value(pad, kPadCenterX), at.x, 1e-9);
        EXPECT_NEAR(Value(pad, kPadCenterY), at.y, 1e-9);
    }
}

// Works on the document directly, with no grab and no commit. The mirror is about x = 0: x values
// and the bulge change sign, y values stay.
TEST_F(GrabTransformTest, ComponentDefinitionMirror) {
    Load("Component:: Bounds:0,0;1,1 Name:\"D\"\r\n"
         "Line:: Width:.01\" Vertices:.2,0;1,1 Bulge:.1\r\n"
         "Pad:: Type:T1 Center:.5,.5 Size:.05\" Hole:.02\"\r\n"
         "EndComp:: InsertionPoint:.5,.5\r\n");
    ASSERT_EQ(MirrorComponentDefinition(doc.window), 1);
    std::string written = doc.Write();
    EXPECT_NE(written.find("Vertices:-.2,0;-1,1"), std::string::npos) << written;
    EXPECT_NE(written.find("Bulge:-.1"), std::string::npos) << written;
    EXPECT_NE(written.find("Center:-.5,.5"), std::string::npos) << written;
    // These bounds are not the mirror of the loaded 0,0;1,1. They are the line's ends (-1,1) and
    // (-.2,0) widened by .005, half its width; the pad lies inside them.
    EXPECT_NE(written.find("Bounds:-1.005,-.005;-.195,1.005"), std::string::npos) << written;
    GraphicDocument empty;
    EXPECT_EQ(MirrorComponentDefinition(empty.window), 0);
}

}  // namespace
