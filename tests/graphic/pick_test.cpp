// Item finders: scores by hit, level and layer, ties by size, hidden and
// carried items, component descent, the nearest item stepping through
// overlaps, the exact finders, the nearest outline and the vertex grab.
#include "graphic/pick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/items.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/grablist.h"
#include "graphic/hittest.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

using namespace testitems;
using testfiles::AddLayer;

namespace {

// Builds small boards with overlapping items, asks the finders in pick.h for the item at a point,
// and compares the returned cell by address. Items go in through the helpers below, either into
// the document ring or into a component's own ring, and the order of adding them matters where a
// finder walks the list. Most expectations depend on what the test added or marked earlier, so a
// new item near a probed point can change the later answers. Grabs and tag bits carry over from
// one step to the next until the test undoes them.
class PickTest : public testfiles::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Layer 3 gets a record that marks it hidden. Tracks on it are passed over unless layer 3
        // itself is asked for.
        Cell* hidden = AddLayer(head, 3, kLayerCopper, "Hidden");
        FindSubCell(hidden, kLayerCodeScreen)->a.u = 0x1FF0000;
    }
    // The vertex test ends with a grab still held, so the release belongs here and not only in the
    // test bodies.
    void TearDown() override { DropGrab(window); }

    // Makes a straight track. Tests that need an arc-shaped line or a filled outline append a
    // bulge or vertices to the returned cell afterwards.
    Cell* Track(Cell* ring, uint16_t layer, double x1, double y1, double x2, double y2, double width = 0.01) {
        return AddItem(ring, MakeItemTagWord(kItemLine, 0, layer),
                       {{kLineWidth, width}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}});
    }
    // The pad type goes into the tag, and the one size serves both axes, so size alone decides
    // between two pads on the same layer.
    Cell* PadAt(Cell* ring, uint16_t layer, uint8_t type, double x, double y, double size) {
        return AddItem(ring, MakeItemTagWord(kItemPad, type, layer),
                       {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, size}, {kPadSizeY, size}});
    }
    // The insertion point is put in the middle of the box, and the nearest-item test relies on
    // this when it probes (5, 5) for a box from 4 to 6. Members are added through c.head, marks go
    // on c.item, and the bounds live in c.header.
    Component ComponentBox(double x1, double y1, double x2, double y2) {
        Component c = AddComponent(head, "U1", (x1 + x2) / 2, (y1 + y2) / 2);
        FindSubCell(c.header, kCompX1)->a.d = x1;
        FindSubCell(c.header, kCompY1)->a.d = y1;
        FindSubCell(c.header, kCompX2)->a.d = x2;
        FindSubCell(c.header, kCompY2)->a.d = y2;
        return c;
    }
};

// The lengths are 10 and 2, then about 2.83 for the diagonal. On layer 1 the track of 10 beats the
// other layer's 2, until the diagonal arrives on the same layer. With layer 0 the layers stop
// counting and 2 wins.
TEST_F(PickTest, CrossingTracksByLayerThenLength) {
    Cell* longOnCurrent = Track(head, 1, -5, 0, 5, 0);
    Cell* shortOther = Track(head, 2, 0, -1, 0, 1);
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), longOnCurrent);
    EXPECT_EQ(PickLine(window, 2, 0, 0, 0.01, nullptr), shortOther);
    Cell* shortOnCurrent = Track(head, 1, -1, -1, 1, 1);
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), shortOnCurrent);
    EXPECT_EQ(PickLine(window, 0, 0, 0, 0.01, nullptr), shortOther);   // no layer asked: the shortest
}

// Two tracks end at the origin, so length decides and 2 beats 4. The third is 18 long and still
// wins, because the kind of hit is ranked before the length.
TEST_F(PickTest, EndsRankEquallyAndTheBodyBeatsAnEnd) {
    Cell* longEnd = Track(head, 1, 0, 0, 4, 0);     // first end at the point
    Cell* shortEnd = Track(head, 1, -2, 0, 0, 0);   // second end at the point
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), shortEnd);
    Cell* body = Track(head, 1, 0, -9, 0, 9);       // passes through: body, and longest
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), body);
    (void)longEnd;
}

TEST_F(PickTest, HiddenUnknownCarriedAndHighlightedItems) {
    Cell* hidden = Track(head, 3, -1, 0, 1, 0);
    Cell* unknown = Track(head, 7, -1, 0, 1, 0);
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), nullptr);
    EXPECT_EQ(PickLine(window, 3, 0, 0, 0.01, nullptr), hidden);   // the asked layer counts even hidden
    EXPECT_EQ(PickLine(window, 7, 0, 0, 0.01, nullptr), unknown);
    Cell* shown = Track(head, 2, -3, 0, 3, 0);
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), shown);
    // Grabbing sets 0x80 in the document item's tag, and DropGrab clears it again, which is why
    // the same track can be found afterwards.
    ASSERT_EQ(AddGrabbedItem(window, shown, 3), 1);
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), nullptr);   // carried: not picked again
    DropGrab(window);
    shown->tag |= 0x10;
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, nullptr), shown);   // highlighted: still picked
}

TEST_F(PickTest, ComponentItemsRankBelowTopLevelOnesAndMarkedComponentsAreNotEntered) {
    Component c = ComponentBox(-1, -1, 1, 1);
    Cell* inside = Track(c.head, 1, -0.5, 0, 0.5, 0);
    Cell* component = nullptr;
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, &component), inside);
    EXPECT_EQ(component, c.item);
    EXPECT_EQ(PickLine(window, 2, 0, 0, 0.01, &component), nullptr);   // inside: only on the asked layer
    EXPECT_EQ(PickLine(window, 0, 0, 0, 0.01, &component), inside);    // none asked: any layer
    Cell* top = Track(head, 1, -9, 0, 9, 0);   // longer, but at top level
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, &component), top);
    EXPECT_EQ(component, nullptr);
    // Setting 0x80 by hand takes the top-level track out of the running as a grab would. The 0x10
    // on the component then closes off its contents, although the same bit on a loose line leaves
    // that line pickable.
    top->tag |= 0x80;
    c.item->tag |= 0x10;
    EXPECT_EQ(PickLine(window, 1, 0, 0, 0.01, &component), nullptr);
}

TEST_F(PickTest, PadsTextsAndPixelArraysByTheirMeasures) {
    // The probe at (0.01, 0) lies inside both pads, 0.01 from each centre, so the smaller one must
    // win on size. The via added next is smaller still, but loses when layer 1 is asked for, since
    // layer outranks size.
    Cell* big = PadAt(head, 1, kPadSurface | 2, 0, 0, 0.2);
    Cell* small = PadAt(head, 1, kPadSurface | 2, 0.02, 0, 0.1);
    EXPECT_EQ(PickPad(window, 1, 0.01, 0, 0.001, nullptr), small);
    Cell* via = PadAt(head, 5, 1, 0.01, 0, 0.05);   // a through pad counts on layer 0
    EXPECT_EQ(PickPad(window, 0, 0.01, 0, 0.001, nullptr), via);
    EXPECT_EQ(PickPad(window, 1, 0.01, 0, 0.001, nullptr), small);
    (void)big;

    // One text runs from -1 to 1, the mirrored one from 1 back to -0.5, and both cover x 0.5. The
    // shorter, 1.5 against 2, wins.
    Cell* wide = AddItem(head, MakeItemTagWord(kItemText, 0, 1),
                         {{kTextHeight, 0.1}, {kTextX, -1.0}, {kTextY, 0.0}, {kTextLength, 2.0}}, "wide");
    Cell* mirrored = AddItem(head, MakeItemTagWord(kItemText, 0, 1),
                             {{kTextHeight, 0.1}, {kTextX, 1.0}, {kTextY, 0.0}, {kTextLength, -1.5}}, "mirrored");
    EXPECT_EQ(PickText(window, 1, 0.5, 0.05, 0.001, nullptr), mirrored);
    // Now the lengths are 1.0 and -1.5. A comparison that kept the sign would still choose the
    // mirrored text, so this step shows that the magnitude counts.
    FindSubCell(wide, kTextLength)->a.d = 1.0;
    FindSubCell(wide, kTextX)->a.d = 0.0;
    EXPECT_EQ(PickText(window, 1, 0.5, 0.05, 0.001, nullptr), wide);

    // At 0.1 a pixel the large array reaches from -1 to 9 and the tiny one from -1 to 0. Both
    // cover (-0.5, -0.5), only the large one (5, 5).
    Cell* large = AddPixelArray(head, 100, 100, 0, -1, -1, 0.1);
    Cell* tiny = AddPixelArray(head, 10, 10, 0, -1, -1, 0.1);
    EXPECT_EQ(PickPixelArray(window, 0, -0.5, -0.5, 0.001), tiny);
    EXPECT_EQ(PickPixelArray(window, 0, 5, 5, 0.001), large);
}

TEST_F(PickTest, ArcsCurvesAndFills) {
    // Angles are in turns: a sweep of 0.5 from 0 is the upper half circle, and (0, 1) is its
    // middle. The straight track also starts at that point, so PickCurve has to reject it by
    // shape, not by distance.
    Cell* arc = AddItem(head, MakeItemTagWord(kItemArc, 0, 1),
                        {{kArcWidth, 0.0}, {kArcCenterX, 0.0}, {kArcCenterY, 0.0}, {kArcRadius, 1.0},
                         {kArcStart, 0.0}, {kArcSweep, 0.5}});
    Cell* straight = Track(head, 1, 0, 1, 2, 1);
    EXPECT_EQ(PickArc(window, 1, 0, 1, 0.01, nullptr), arc);
    EXPECT_EQ(PickCurve(window, 1, 0, 1, 0.01, nullptr), arc);   // a straight line is no curve
    // The chord lies at y 1 and the probe at y 2, so the line is found only if the finder follows
    // the bulge.
    Cell* bulged = Track(head, 1, -1, 1, 1, 1);
    AppendDoubles(LastNumberCell(bulged), {{kLineBulge, -0.5}});   // the upper half circle about (0, 1)
    EXPECT_EQ(PickCurve(window, 1, 0, 2, 0.01, nullptr), bulged);
    (void)straight;

    Cell* outer = Track(head, 1, 0, 0, 4, 4);
    AddVertices(outer, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    Cell* inner = Track(head, 1, 1, 1, 2, 2);
    AddVertices(inner, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    // Both squares contain the point, and the smaller area wins, 1 against 16. The next probe is
    // 0.0005 from the side at x 4, inside the tolerance of 0.001.
    EXPECT_EQ(PickFill(window, 1, 1.5, 1.5, 0.001, nullptr), inner);
    // Near the outer outline's edge 2, which scores far above containing.
    EXPECT_EQ(PickFill(window, 1, 3.9995, 1.5, 0.001, nullptr), outer);
    double d = 0;
    // The point is 0.2 above the inner square's lower side and 1.2 above the outer one's.
    EXPECT_EQ(NearestFill(window, 1, 1.5, 1.2, &d), inner);
    EXPECT_NEAR(d, 0.2, 1e-12);
    // With no fill on the layer, d is overwritten with about 1.34e154, so callers must test the
    // returned pointer before using the distance. The wide tolerance below suits a number of that
    // size, whose last digits are far larger than 1e-12.
    EXPECT_EQ(NearestFill(window, 2, 1.5, 1.2, &d), nullptr);
    EXPECT_NEAR(d, std::sqrt(1.7976931348623157e308), 1e140);
}

TEST_F(PickTest, NearestItemStepsThroughOverlapsAndFindsComponentsByInsertionPoint) {
    // Both tracks are wide enough to cover the probes. The point (0, 0.02) is 0.02 from the centre
    // line of a and 0.01 from that of b. The second argument is the item to continue after, so
    // passing a leaves only b to look at, and passing b leaves nothing.
    Cell* a = Track(head, 1, -1, 0, 1, 0, 0.1);
    Cell* b = Track(head, 1, -1, 0.01, 1, 0.01, 0.1);
    int code = 0;
    EXPECT_EQ(PickNearestItem(window, nullptr, 1, 0, 0.02, 0.01, &code), b);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(PickNearestItem(window, b, 1, 0, 0.02, 0.01, &code), nullptr);   // nothing after b
    EXPECT_EQ(PickNearestItem(window, a, 1, 0, 0.02, 0.01, &code), b);
    EXPECT_EQ(PickNearestItem(window, nullptr, 1, 0, 0, 0.01, &code), a);   // distance 0 ends the walk
    AddGrabbedItem(window, a, 3);
    EXPECT_EQ(PickNearestItem(window, nullptr, 1, 0, 0, 0.01, &code), b);   // a carried item is not picked again
    DropGrab(window);

    Component c = ComponentBox(4, 4, 6, 6);
    // The line picks above left 3 in code, so it is cleared to show that this pick sets it. The
    // nearest-item finder returns the component's header here, whereas PickComponent returns
    // c.item.
    code = 0;
    EXPECT_EQ(PickNearestItem(window, nullptr, 0, 5, 5, 0.01, &code), c.header);
    EXPECT_EQ(code, 1);
}

TEST_F(PickTest, ExactFindersEnterComponents) {
    Component c = ComponentBox(0, 0, 1, 1);
    Cell* line = Track(c.head, 1, 0.1, 0.2, 0.3, 0.4);
    Cell* arc = AddItem(c.head, MakeItemTagWord(kItemArc, 0, 1),
                        {{kArcCenterX, 0.5}, {kArcCenterY, 0.5}, {kArcRadius, 0.1}});
    Cell* component = nullptr;
    EXPECT_EQ(FindLineByEnds(window, 0.3, 0.4, 0.1, 0.2, 0.001, &component), line);   // either way round
    EXPECT_EQ(component, c.item);
    // One coordinate is off by 0.002, twice the tolerance, which is enough to reject the whole
    // line.
    EXPECT_EQ(FindLineByEnds(window, 0.3, 0.4, 0.1, 0.202, 0.001, &component), nullptr);
    EXPECT_EQ(FindArcByCentre(window, 0.5005, 0.4995, 0.001, &component), arc);
    EXPECT_EQ(PickComponent(window, 1, 0.5, 0.5, 0.001), c.item);
}

// The big box has area 4 and the small one area 1. On layer 1 the single pad lets the big one win,
// while on layer 2 neither has a pad and the smaller box is chosen. Marking both with 0x10 leaves
// nothing to pick.
TEST_F(PickTest, ComponentPickerPrefersOnePadOnTheLayer) {
    Component big = ComponentBox(0, 0, 2, 2);
    Component small = ComponentBox(0.5, 0.5, 1.5, 1.5);
    PadAt(big.head, 1, kPadSurface | 2, 1, 1, 0.1);
    EXPECT_EQ(PickComponent(window, 1, 1, 1, 0.001), big.item);
    EXPECT_EQ(PickComponent(window, 2, 1, 1, 0.001), small.item);
    small.item->tag |= 0x10;
    big.item->tag |= 0x10;
    EXPECT_EQ(PickComponent(window, 2, 1, 1, 0.001), nullptr);
}

TEST_F(PickTest, VertexGrabs) {
    // A via with track ends on two layers: the via and both ends.
    Cell* via = PadAt(head, 0, 3, 1, 1, 0.05);
    Cell* top = Track(head, 1, 0, 0, 1, 1);
    Cell* bottom = Track(head, 2, 1, 1, 2, 0);
    Cell* away = Track(head, 1, 5, 5, 6, 6);
    // The via joins the layers, so the track on layer 2 is grabbed although layer 1 was asked for.
    EXPECT_EQ(GrabVertexItems(window, 1, 1, 1, -0.001, nullptr), 3);
    EXPECT_EQ(via->tag, kItemPad | 0x80);
    EXPECT_EQ(top->tag, kItemLine | 0x80);
    EXPECT_EQ(bottom->tag, kItemLine | 0x80);
    EXPECT_EQ(away->tag, kItemLine);
    Cell* list = &window->GrabList;
    // Reading back from the tail gives the layer 1 track first and then the layer 2 one. In a
    // node's tag, 0x10 marks the first end as moving and 0x20 the second.
    Cell* topNode = PrevMember(list);
    EXPECT_EQ(GrabbedDocumentItem(topNode), top);
    EXPECT_EQ(topNode->tag & 0x30, 0x20);   // its second end moves
    EXPECT_EQ(GrabbedDocumentItem(PrevMember(topNode)), bottom);
    EXPECT_EQ(PrevMember(topNode)->tag & 0x30, 0x10);
    DropGrab(window);
    EXPECT_EQ(via->tag, kItemPad);

    // A component pad with no track ending on it grabs nothing, loose items
    // there included.
    Component c = ComponentBox(2.9, 2.9, 3.1, 3.1);
    PadAt(c.head, 0, 1, 3, 3, 0.05);
    Cell* loose = PadAt(head, 0, 1, 3, 3, 0.05);
    EXPECT_EQ(GrabVertexItems(window, 1, 3, 3, -0.001, nullptr), 0);
    EXPECT_EQ(loose->tag, kItemPad);
    // With a track ending there: the track and a new track from the pad.
    Cell* track = Track(head, 1, 3, 3, 4, 3, 0.02);
    // The result is 1 although the list now holds two nodes, the new track and then the existing
    // one.
    EXPECT_EQ(GrabVertexItems(window, 1, 3, 3, -0.001, nullptr), 1);
    Cell* fresh = NextMember(list);
    // The 0x20 bit means that the new track's second end moves while its first stays at the pad.
    // It has no document item behind it yet, and takes its width of 0.02 from the track that ends
    // there.
    EXPECT_EQ(fresh->tag, 0x21);
    EXPECT_EQ(GrabbedDocumentItem(fresh), nullptr);
    EXPECT_DOUBLE_EQ(FindSubCell(fresh, kLineWidth)->a.d, 0.02);
    EXPECT_EQ(GrabbedDocumentItem(NextMember(fresh)), track);
}

// The pickers keep what they learn of a document between picks; every edit
// the journal sees, and every undo and redo, must show in the next pick.
TEST_F(PickTest, PicksFollowJournalledEditsUndoAndRedo) {
    Track(head, 1, 10, 10, 11, 10);
    Cell* track = Track(head, 1, 0, 0, 1, 0);
    Cell* pad = PadAt(head, 1, kPadSurface | 1, 3, 0, 0.1);
    Track(head, 1, 20, 20, 21, 20);
    // The journal is told before the cells are written, because undo must bring back the old
    // values. The pickers therefore cannot refresh at the moment of the call and be done: the new
    // position appears only afterwards. Each move opens its own step, so one undo reverts one
    // item.
    auto moveUp = [&](Cell* item, std::initializer_list<uint8_t> codes) {
        ASSERT_TRUE(JournalModified(head, item, kUndoNewStep));
        for (uint8_t code : codes) FindSubCell(item, code)->a.d += 5;
    };
    struct Where {
        Cell* line;   // the line found at (0.5, y)
        Cell* pad;    // the pad found at (3, y)
    };
    // Checks the line and the pad at the same height, so a stale answer for either shows up, at
    // the old place as well as the new one.
    auto expectAt = [&](const char* when, double y, Where w) {
        EXPECT_EQ(PickLine(window, 1, 0.5, y, 0.01, nullptr), w.line) << when << " at y " << y;
        EXPECT_EQ(PickPad(window, 1, 3, y, 0.01, nullptr), w.pad) << when << " at y " << y;
    };
    // These first picks matter: they let the pickers learn the original positions, without which
    // there would be nothing outdated to return later.
    expectAt("at first", 0, {track, pad});
    expectAt("at first", 5, {nullptr, nullptr});
    moveUp(track, {kLineY1, kLineY2});
    moveUp(pad, {kPadCenterY});
    expectAt("moved in place", 5, {track, pad});
    expectAt("moved in place", 0, {nullptr, nullptr});
    UndoStep(window, 0);   // the pad goes back
    expectAt("one undone", 0, {nullptr, pad});
    // Undo runs backwards, pad first and then track, and redo runs forwards, so after one redo the
    // track is at y 5 while the pad is still at 0.
    UndoStep(window, 0);
    expectAt("both undone", 0, {track, pad});
    expectAt("both undone", 5, {nullptr, nullptr});
    RedoStep(window, 0);
    expectAt("one redone", 5, {track, nullptr});
    RedoStep(window, 0);
    // The journal call alone must take the line out of the next pick, while the pad at the same
    // height stays findable.
    ASSERT_TRUE(JournalDeleted(head, track, kUndoNewStep));
    expectAt("line deleted", 5, {nullptr, pad});
}

}  // namespace

