// Moving and turning a placed Component: items, insertion point and
// bounds together, a nested Component with them; the pin-pair quadrant.
#include "nets/componentmove.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "format/records.h"

namespace {

// Builds one component holding a pad, line, arc, text, fill and nested component, shifts it by (1,
// -2) and checks every stored coordinate against its parsed value plus that shift.
TEST(TranslateComponent, MovesItemsInsertionPointBoundsAndNestedComponents) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    Cell* cursor = doc;
    // Order matters: each record is parsed at the cursor the previous one returned. The first
    // EndComp closes "IN", the second closes "U1", and each one supplies the insertion point of
    // the component it closes.
    for (const char* line : {"Component:: Bounds:0,0;2,1 Name:\"U1\"", "Pad:: Type:S1 Center:1,1 Size:.05,.05",
                             "Line:: Layer:1 Width:.01 Vertices:0,0;2,1", "Arc:: Layer:1 Center:1,.5 Radius:.2",
                             "Text:: Layer:1 Height:.1 InsertionPoint:.5,.5 Data:x",
                             "Fill:: Layer:1 Bounds:0,0;1,1 Vertices:0,0;1,0;1,1",
                             "Component:: Bounds:0,0;1,1 Name:\"IN\"", "Pad:: Type:S1 Center:.5,.5 Size:.05,.05",
                             "EndComp:: InsertionPoint:.5,.5", "EndComp:: InsertionPoint:1,.5"})
        cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    Cell* component = NextMember(doc);
    ASSERT_EQ(component->tag, kItemComponent);
    // Writes the ring's members back as record text, so one substring search can check coordinates
    // of several item kinds. The header record is skipped.
    auto text = [&](Cell* ring) {
        std::string all, line;
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
            if (m->tag != kTagHeaderRecord && WriteElementString(doc->link, m, line, 0, 0, 0)) all += line + "\n";
        return all;
    };
    EXPECT_EQ(TranslateComponent(component, 1, -2), 1);
    ComponentCells c;
    ASSERT_TRUE(IndexComponentCells(&c, component));
    // The insertion point (1, .5) becomes (2, -1.5). Of the bounds 0,0;2,1, x1 goes from 0 to 1
    // and y2 from 1 to -1.
    EXPECT_DOUBLE_EQ(c.x->a.d, 2);
    EXPECT_DOUBLE_EQ(c.y->a.d, -1.5);
    EXPECT_DOUBLE_EQ(c.x1->a.d, 1);
    EXPECT_DOUBLE_EQ(c.y2->a.d, -1);
    std::string moved = text(component->link);
    for (const char* expected : {"Center:2,-1", "Vertices:1,-2;3,-1", "Center:2,-1.5", "InsertionPoint:1.5,-1.5",
                                 "Bounds:1,-2;2,-1 Vertices:1,-2;2,-2;2,-1", "Component:: Bounds:1,-2;2,-1"})
        EXPECT_NE(moved.find(expected), std::string::npos) << expected << "\n" << moved;
    // The nested component was the last item parsed into the outer one, so it is found by stepping
    // back from the ring's start.
    Cell* nested = PrevMember(component->link);
    ASSERT_EQ(nested->tag, kItemComponent);
    // Two steps are needed because the first member of a component's ring is its header record.
    Cell* nestedPad = NextMember(NextMember(nested->link));
    EXPECT_DOUBLE_EQ(FindSubCell(nestedPad, kPadCenterX)->a.d, 1.5);
    EXPECT_DOUBLE_EQ(FindSubCell(nestedPad, kPadCenterY)->a.d, -1.5);
    EXPECT_EQ(TranslateComponent(nullptr, 1, 1), 0);
    ReleaseCellTree(doc->link);
}

// Parses the lines in order and returns the first member of the document that is not a header
// record. If there is none it returns doc itself, so callers assert the tag before using the
// result.
Cell* ParseAll(Cell* doc, std::initializer_list<const char*> lines) {
    Cell* cursor = doc;
    for (const char* line : lines) cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    Cell* m = NextMember(doc);
    while (m != doc && m->tag == kTagHeaderRecord) m = NextMember(m);   // pin names make records
    return m;
}

TEST(RotateComponent, TurnsPointsAboutTheInsertionPointAndRebuildsTheBounds) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    // The text lies far out on purpose: a quarter turn about (2, 2) takes it from (9, 2) to (2,
    // 9), so counting it would make y2 9 instead of 3.
    Cell* component = ParseAll(doc, {"Component:: Bounds:0,-1;3,1 Name:\"R\"", "Pad:: Type:T1 Center:3,2 Size:.05,.05",
                                     "Text:: Layer:1 Height:.1 InsertionPoint:9,2 Data:x",
                                     "EndComp:: InsertionPoint:2,2"});
    ASSERT_EQ(component->tag, kItemComponent);
    // Angles are fractions of a turn, counterclockwise: 0.25 takes an offset (dx, dy) to (-dy,
    // dx).
    EXPECT_EQ(RotateComponent(component, 0.25), 1);
    ComponentCells c;
    ASSERT_TRUE(IndexComponentCells(&c, component));
    Cell* pad = NextMember(NextMember(component->link));
    ASSERT_EQ(ItemKind(pad), kItemPad);
    EXPECT_NEAR(FindSubCell(pad, kPadCenterX)->a.d, 2, 1e-12);   // (1, 0) from the insertion point to (0, 1)
    EXPECT_NEAR(FindSubCell(pad, kPadCenterY)->a.d, 3, 1e-12);
    EXPECT_NEAR(GetCellValue(FindSubCell(pad, kPadRotation)), 0.25, 1e-9);
    // The bounds: the insertion point and the pad; the text does not count.
    EXPECT_NEAR(c.x1->a.d, 2, 1e-12);
    EXPECT_NEAR(c.y1->a.d, 2, 1e-12);
    EXPECT_NEAR(c.x2->a.d, 2, 1e-12);
    EXPECT_NEAR(c.y2->a.d, 3, 1e-12);
    EXPECT_NEAR(c.rotation->a.d, 0.25, 1e-12);
    // 0.25 + 0.75 makes a full turn, stored as 0. The pointers in c are reused, so this also
    // relies on the header cells being updated in place.
    EXPECT_EQ(RotateComponent(component, 0.75), 1);
    EXPECT_NEAR(c.rotation->a.d, 0, 1e-12);   // wrapped into one turn
    // A zero angle or a null component returns 0, where a turn that was carried out returns 1.
    EXPECT_EQ(RotateComponent(component, 0), 0);
    EXPECT_EQ(RotateComponent(nullptr, 0.25), 0);
    ReleaseCellTree(doc->link);
}

TEST(PinPairQuadrant, PointsFromPinOneOrCathodeToPinTwoOrAnode) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        // 4 is east, and each further quarter turn counterclockwise adds one, up to 7 for south; 0
        // means no usable pair. An offset of (.4, .1) still counts as east because x dominates.
        int quadrant;
    } cases[] = {
        {"east", "Pad:: Type:T1 Center:0,0 Size:.05,.05 Pin:1", "Pad:: Type:T1 Center:.4,.1 Size:.05,.05 Pin:2", 4},
        {"north", "Pad:: Type:T2 Center:0,0 Size:.05,.05 Pin:1", "Pad:: Type:T2 Center:0,.4 Size:.05,.05 Pin:2", 5},
        {"west", "Pad:: Type:T1 Center:0,0 Size:.05,.05 Pin:1", "Pad:: Type:T1 Center:-.4,0 Size:.05,.05 Pin:2", 6},
        {"diode", "Pad:: Type:T1 Center:0,0 Size:.05,.05 Pin:K",
         "Pad:: Type:T2 Center:0,-.4 Size:.05,.05 Pin:A", 7},
        {"vias do not count", "Pad:: Type:T3 Center:0,0 Size:.05,.05 Pin:1",
         "Pad:: Type:T1 Center:0,-.4 Size:.05,.05 Pin:2", 0},
        {"two-character names do not count", "Pad:: Type:T1 Center:0,0 Size:.05,.05 Pin:1",
         "Pad:: Type:T1 Center:0,-.4 Size:.05,.05 Pin:A1", 0},
    };
    for (const Case& k : cases) {
        // A fresh document per case keeps the pads and pin names of one case out of the next.
        Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
        Cell* component = ParseAll(doc, {"Component:: Bounds:-1,-1;1,1 Name:\"D\"", k.first, k.second,
                                         "EndComp:: InsertionPoint:0,0"});
        ASSERT_EQ(component->tag, kItemComponent) << k.name;
        EXPECT_EQ(PinPairQuadrant(component), k.quadrant) << k.name;
        ReleaseCellTree(doc->link);
    }
    EXPECT_EQ(PinPairQuadrant(nullptr), 0);
}

}  // namespace
