// The pick browser's values: tabs of the libraries without patterns, a
// library stacked into a column and its scroll range, the hover countdown,
// the pop-up above a component at the monitor's bottom, and a picked part
// numbered above its prefix with the same part's fields taken over.
#include "components/pickbrowser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "components/libtext.h"
#include "core/componentpick.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/view.h"
#include "tests/testfiles.h"

namespace {

// The fixture keeps two windows: owner holds the schematic document with its library names,
// preview holds the separate data file into which a library is stacked. Library files are looked
// up in the temporary folder.
class PickBrowserTest : public testfiles::TempFolderTest<std::string> {
protected:
    PickBrowserTest() : TempFolderTest("pick") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        SetSetting("Library Path", (folder + "/").c_str());
        owner = NewEditingWindowRecord(kEditorSchematic, 0);
        preview = NewEditingWindowRecord(kEditorDrawing, 0);
        doc = CreateDataFile(owner, "sheet.sch", 3u << 16);
        owner->ActiveDataFile = doc;
        preview->ActiveDataFile = CreateDataFile(preview, "Pick Component", 4u << 16);
    }
    void TearDown() override {
        // The data files hang on the windows' rings, so they are released before the window
        // records themselves are freed.
        ReleaseCellTree(WindowRing(owner));
        ReleaseCellTree(WindowRing(preview));
        FreeEditingWindowRecord(owner);
        FreeEditingWindowRecord(preview);
        DeleteSetting("Library Path");
        TempFolderTest::TearDown();
    }
    void Parse(const std::vector<std::string>& lines) {
        Cell* cursor = doc;
        // Each parsed record returns the cursor for the next one, which keeps the lines of a
        // component in order.
        for (const std::string& line : lines) cursor = ParseNativeRecord(doc, cursor, line.c_str(), 0, 0, 1, 1);
    }
    EditingWindow* owner = nullptr;
    EditingWindow* preview = nullptr;
    Cell* doc = nullptr;
};

TEST_F(PickBrowserTest, TabsAndAStackedColumn) {
    EXPECT_EQ(LibraryTabNames(doc), std::vector<std::string>{"<no libraries>"});
    Parse({"Library:: Name:TTL.LIB", "Library:: Name:THD.LIB/p", "Library:: Name:SCH.LIB"});
    // The name with "/p" gets no tab, so tab numbers differ from library numbers: SCH is the third
    // library but tab 1.
    EXPECT_EQ(LibraryTabNames(doc), (std::vector<std::string>{"TTL", "SCH"}));
    std::ofstream file(folder + "/SCH.LIB", std::ios::binary);
    for (const char* line : {kLibraryBanner, "", "", "A,Three tenths", "$$,-.1,-.15,.1,.15,0,U?", "L0\tA\t1", "",
                             "B,Five tenths", "$$,0,0,.4,.5,0,U?", "L.2\tA\t1", "", "C,Two tenths",
                             "$$,-.2,-.1,.2,.1,0,U?", "L0\tA\t1", ""})
        file << line << "\r\n";
    // The file must be closed before loading, or lines still in the stream's buffer would be
    // missing from it.
    file.close();
    double end = 0;
    EXPECT_EQ(LoadLibraryColumn(owner, preview, 1, &end), 3);   // the second tab is SCH.LIB
    // The bounds are 0.3, 0.5 and 0.2 high, together 1.0. The other 0.3 is spacing for the three
    // parts, and the column runs downward from 0.
    EXPECT_NEAR(end, -1.3, 1e-9);
    EXPECT_EQ(PickScrollRange(end), 13);
    // There are two tabs, 0 and 1, so index 2 is refused with -1.
    EXPECT_EQ(LoadLibraryColumn(owner, preview, 2, &end), -1);
    // Loading again replaces the column.
    EXPECT_EQ(LoadLibraryColumn(owner, preview, 1, &end), 3);
    // Counting the preview's own ring shows the replacement: had the second load added to the
    // first, there would be six.
    int components = 0;
    Cell* shown = preview->ActiveDataFile;
    for (Cell* m = NextMember(shown); m != shown; m = NextMember(m)) components += ItemKind(m) == kItemComponent;
    EXPECT_EQ(components, 3);
}

TEST(PickBrowser, ScrollRangeHoverAndPopUp) {
    // One scroll step is 0.1 inch. An end at 12.5 steps gives 13, while a tiny excess such as
    // 10.000000001 steps stays 10, so rounding noise adds no step.
    struct Range { double end; int range; } ranges[] = {{-1.3, 13}, {-0.1 * 13, 13}, {-1.0000000001, 10}, {-1.25, 13}, {0, 0}};
    for (const Range& r : ranges) EXPECT_EQ(PickScrollRange(r.end), r.range) << r.end;

    PickHover hover;
    EXPECT_EQ(PickHoverMove(&hover, 10, 10), 1);
    EXPECT_EQ(PickHoverTick(&hover), 0);
    EXPECT_EQ(PickHoverMove(&hover, 12, 11), 0);   // 3 pixels: no restart
    EXPECT_EQ(PickHoverTick(&hover), 0);
    EXPECT_EQ(PickHoverMove(&hover, 13, 12), 1);   // 4 pixels from the last counted place
    // The last move restarted the countdown, so the two earlier ticks no longer count: three ticks
    // return 0 and the fourth fires. The bound of 10 ends the loop if it never does.
    int ticks = 0;
    while (!PickHoverTick(&hover) && ticks < 10) ticks++;
    EXPECT_EQ(ticks + 1, 4);
    // The countdown fires once; without another move, further ticks stay 0.
    EXPECT_EQ(PickHoverTick(&hover), 0);

    // The pop-up keeps 10 pixels from the part: 200 + 10 = 210.
    EXPECT_EQ(PickPopupTop(100, 200, 80, 1000), 210);   // below the part
    // Below the part it would end at 980 + 10 + 80 = 1070, past 1024, so it goes to 900 - 80 - 10
    // = 810.
    EXPECT_EQ(PickPopupTop(900, 980, 80, 1024), 810);   // above it at the monitor's bottom
}

TEST_F(PickBrowserTest, PickedPartNumberedAboveItsPrefixWithTheSamePartsFields) {
    Parse({"Component:: Bounds:0,0;1,1 Name:\"7400\" P1:\"U5\" P2:\"NAND\" P3:\"LS\" P9:\"DIP14\"",
           "EndComp:: InsertionPoint:0,0", "Component:: Bounds:0,0;1,1 Name:\"74161\" P1:\"U9\"",
           "EndComp:: InsertionPoint:2,0", "Component:: Bounds:0,0;1,1 Name:\"7404\" P1:\"U7\"",
           "EndComp:: InsertionPoint:4,0"});
    Cell* ring = GetDefaultComponentText(doc);
    // The pending component is text in this ring, not yet part of the document. Its name matches
    // the placed "7400", whose fields are to be taken over.
    AppendTextLine(ring, "Component:: Bounds:-.2,-.2;.3,.2 Name:\"7400\" P1:\"U?d\" P8:\"Quad NAND\" P9:\"DIP14\"");
    AppendTextLine(ring, "EndComp:: InsertionPoint:0,0");
    ASSERT_EQ(NumberPickedComponent(doc, -2, -1, 0), 1);
    // The highest U in the document is U9, so the new part is U10, and the gate letter d is gone.
    // P2 and P3 come from the placed 7400; P8 disappears because that part has none.
    EXPECT_EQ(LibraryLineText(NextMember(ring)),
              "Component:: Bounds:-.2,-.2;.3,.2 Name:\"7400\" P1:\"U10\" P2:\"NAND\" P3:\"LS\" P9:\"DIP14\"");
    // Releasing empties the ring but leaves its head usable, so the next lines can be appended to
    // it.
    ReleaseCellTree(ring);
    AppendTextLine(ring, "Component:: Name:\"X\"");
    AppendTextLine(ring, "EndComp:: InsertionPoint:0,0");
    EXPECT_EQ(NumberPickedComponent(doc, -2, -1, 0), 0);   // no reference id
}

}  // namespace

namespace {

TEST(PickBrowser, HoverMarksOneComponentAndAClickFindsIt) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 4u << 16);
    Cell* cursor = doc;
    for (const char* line : {"Component:: Bounds:-.2,-.3;.2,0 Name:\"A\" P1:\"U?\"", "Line:: Layer:1 Vertices:-.2,-.3;.2,0",
                             "EndComp:: InsertionPoint:0,0", "Component:: Bounds:-.2,-.8;.2,-.4 Name:\"B\" P1:\"R?\"",
                             "Line:: Layer:1 Vertices:-.2,-.8;.2,-.4", "EndComp:: InsertionPoint:0,-.6"})
        cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    // Other kinds of cells may stand in the ring, so both searches step over whatever is not a
    // Component.
    Cell* a = NextMember(doc);
    while (a != doc && ItemKind(a) != kItemComponent) a = NextMember(a);
    Cell* b = NextMember(a);
    while (b != doc && ItemKind(b) != kItemComponent) b = NextMember(b);
    ASSERT_NE(b, doc);
    // The parts cover y from -0.3 to 0 and from -0.8 to -0.4. With a tolerance of 0.01, y = 0.009
    // still hits the first, while -0.35 is 0.05 away from both. The last point lies inside the
    // first, so only the false flag makes it a miss.
    struct Case { const char* name; bool over; double x, y; Cell* expected; } cases[] = {
        {"inside the second", true, 0.1, -0.6, b},
        {"within the tolerance above the first", true, 0, 0.009, a},
        {"in the gap between them", true, 0, -0.35, nullptr},
        {"the pointer left the preview", false, 0, -0.1, nullptr},
    };
    // The cases share one document and build on each other: the second must move the mark from b
    // to a, and the third must clear it.
    for (const Case& c : cases) {
        Cell* found = MarkHoveredComponent(doc, c.over, c.x, c.y, 0.01);
        EXPECT_EQ(found, c.expected) << c.name;
        EXPECT_EQ(HighlightedComponent(doc), c.expected) << c.name;   // the earlier mark is gone
        for (Cell* comp : {a, b}) {
            bool marked = comp == c.expected;
            EXPECT_EQ((comp->tag & 0x20) != 0, marked) << c.name;
            // The mark has to reach the component's members too, so the flag is checked on its
            // line as well as on the component.
            Cell* line = NextMember(comp->link);
            while (line != comp->link && ItemKind(line) != kItemLine) line = NextMember(line);
            ASSERT_NE(line, comp->link);
            EXPECT_EQ((line->tag & 0x20) != 0, marked) << c.name;
        }
    }
    ReleaseCellTree(doc->link);
}

TEST(PickBrowser, TheFittedViewShowsTheColumnsTop) {
    EditingWindow* preview = NewEditingWindowRecord(kEditorDrawing, 0);
    preview->ActiveDataFile = CreateDataFile(preview, "Pick Component", 4u << 16);
    // The drawing is 1 inch wide and 2 high, too tall for a 200 by 100 view at full width, so the
    // fit must choose which part to show.
    ParseNativeRecord(preview->ActiveDataFile, preview->ActiveDataFile, "Line:: Layer:1 Vertices:-.5,-2;.5,0", 0, 0, 1, 0);
    preview->Zoom = 3;
    FitPickColumn(preview, 200, 100);
    // The fit also resets a zoom left from before, here 3.
    EXPECT_EQ(preview->Zoom, 0);
    EXPECT_NEAR(preview->Extents[0], -0.5, 1e-9);
    EXPECT_NEAR(preview->Extents[2], 0.5, 1e-9);
    EXPECT_NEAR(preview->Extents[3], 0, 1e-9);
    EXPECT_NEAR(preview->Extents[1], -0.5, 1e-9);   // one inch wide, half as high
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(preview);
}

Cell* ParsedComponent(Cell* doc, const std::vector<const char*>& lines) {
    Cell* cursor = doc;
    for (const char* line : lines) cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    // The search runs from the ring's end and takes the last Component, so the lines parsed by
    // this call must come to lie behind those of earlier calls.
    for (Cell* m = PrevMember(doc); m != doc; m = PrevMember(m))
        if (ItemKind(m) == kItemComponent) return m;
    return nullptr;
}

TEST(PickBrowser, ACarriedPartSnapsByItsNearestThroughHolePads) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    Cell* carried = ParsedComponent(doc, {"Component:: Bounds:.4,.4;1.2,1.2 Name:\"A\" P1:\"U1\"",
                                          "Pad:: Type:T1 Center:1,1 Size:.06\" Hole:.03\" Pin:1",
                                          "Pad:: Type:T2 Center:1.1,1 Size:.06\" Hole:.03\" Pin:2",
                                          "Pad:: Type:S1 Center:.5,.5 Size:.06\" Pin:3", "EndComp:: InsertionPoint:1,1"});
    Cell* target = ParsedComponent(doc, {"Component:: Bounds:1,.9;2.1,2.1 Name:\"B\" P1:\"U2\"",
                                         "Pad:: Type:S1 Center:1.1,1 Size:.06\" Pin:1",
                                         "Pad:: Type:T1 Center:1.3,1.02 Size:.06\" Hole:.03\" Pin:2",
                                         "Pad:: Type:T1 Center:2,2 Size:.06\" Hole:.03\" Pin:3", "EndComp:: InsertionPoint:2,2"});
    Cell* bare = ParsedComponent(doc, {"Component:: Bounds:5,5;6,6 Name:\"C\" P1:\"U3\"",
                                       "Pad:: Type:S1 Center:5.5,5.5 Size:.06\" Pin:1", "EndComp:: InsertionPoint:5.5,5.5"});
    ASSERT_TRUE(carried && target && bare);
    double dx = 0, dy = 0;
    // Pad 2 at 1.1,1 is nearest to the through-hole pad at 1.3,1.02, hence 0.2 and 0.02. The
    // target's surface-mount pad lies exactly on pad 2 and would give 0,0 if it counted.
    ASSERT_EQ(ThroughPadSnap(carried, 0, 0, target, &dx, &dy), 1);
    EXPECT_NEAR(dx, 0.2, 1e-9);   // pad 2 onto the target's pad 2; the surface-mount pair counts not
    EXPECT_NEAR(dy, 0.02, 1e-9);
    // Carried up and right of its cells, pad 2 now lies just below the pad at 2,2.
    ASSERT_EQ(ThroughPadSnap(carried, 0.9, 0.95, target, &dx, &dy), 1);
    EXPECT_NEAR(dx, 0, 1e-9);
    EXPECT_NEAR(dy, 0.05, 1e-9);
    // With no through-hole pad on the target there is nothing to snap to, and the result is 0.
    EXPECT_EQ(ThroughPadSnap(carried, 0, 0, bare, &dx, &dy), 0);
    EXPECT_EQ(ComponentAt(doc, 5.5, 5.5, 0.01), bare);
    EXPECT_EQ(ComponentAt(doc, 3, 3, 0.01), nullptr);
    ReleaseCellTree(doc->link);
}

}  // namespace
