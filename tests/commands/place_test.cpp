// The Place menu driven click by click: routes with take-backs and the via
// at a change of layer, rat-lines, vertices, vias, stamped arcs and pads,
// filled solids and arcs by points; what the property dialog and the
// signal-name question decide before anything is placed.
#include "tests/commands/commandscript.h"

#include <cstring>

#include "commands/placefill.h"
#include "core/decode.h"
#include "core/layerlooks.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "dialogs/posix/placedialogs_fake.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {


// Each test drives one place command the way a user would: MoveTo sets the cursor, Command starts
// the command, Click and Escape feed it, and the document is then read back through ItemsOf, Lines
// and the header records. The commands keep their state in the window (pending command, click
// step, carried items), so the order of the clicks is part of each test. UndoStep then shows what
// was journaled as one step. PlaceMoreTest adds component text to this fixture, and
// PlaceDialogTest scripts the fake dialogs that answer before anything is placed.
class PlaceTest : public CommandTest {
protected:
    // With the cross-hair tracking, a typed command takes the cursor as its first point, which is
    // why many tests call MoveTo and then Command and go straight on to the second point.
    void SetUp() override {
        CommandTest::SetUp();
        window->CrossHairState = kCrossHairTracking;
        window->UnitDecimals = 6;
    }
    // The top-level items of a kind, in document order.
    std::vector<Cell*> ItemsOf(uint8_t kind) {
        // The members form a ring closed by head itself, so the walk begins after head and ends on
        // reaching it again; an empty document gives an empty vector.
        std::vector<Cell*> found;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (ItemKind(m) == kind) found.push_back(m);   // carried ones too
        return found;
    }
    struct Seg {
        double x1, y1, x2, y2;
    };
    // Copies the coordinates out, so the result is a snapshot and has to be fetched again after
    // every click or undo. Rat-lines and filled solids are kItemLine too and would be listed as
    // well.
    std::vector<Seg> Lines() {
        std::vector<Seg> s;
        for (Cell* l : ItemsOf(kItemLine)) s.push_back({X(l, kLineX1), X(l, kLineY1), X(l, kLineX2), X(l, kLineY2)});
        return s;
    }
    // The header record a command copies its new items from. Tests edit it before Command to
    // change what gets placed, or read it afterwards to see what the command stored.
    Cell* Default(uint16_t key) { return GetHeaderRecord(head, key); }
};

// The route is A (0, 0), B (1, 0), C (1, 1). A click on the newest end removes the last segment
// and moves the rubber band back to that segment's start, so C and then B empty the route again.
TEST_F(PlaceTest, LineByClicksAndTakingSegmentsBack) {
    MoveTo(0, 0);
    EXPECT_EQ(Command(CMD_PLACE_LINE, kSourceKey), 1);   // typed with the cross-hair on: starts at A
    EXPECT_STREQ(window->CommandPrompt, "Place: Line");
    Click(1, 0);   // B
    Click(1, 1);   // C
    // ASSERT, not EXPECT, because Lines()[1] below would read past the end of a shorter vector.
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_DOUBLE_EQ(Lines()[1].x1, 1);
    EXPECT_DOUBLE_EQ(Lines()[1].y2, 1);
    Click(1, 1);   // C again: B-C back onto the cursor
    ASSERT_EQ(Lines().size(), 1u);
    Click(1, 0);   // B, the rubber band's start: A-B back as well
    EXPECT_EQ(Lines().size(), 0u);
    Click(2, 0);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_DOUBLE_EQ(Lines()[0].x1, 0);   // the route still starts at A
    // Each segment and each take-back is an undo step of its own.
    ASSERT_EQ(UndoStep(window, 0), 1);
    // The first undo removed the segment from A to (2, 0).
    EXPECT_EQ(Lines().size(), 0u);
    ASSERT_EQ(UndoStep(window, 0), 1);
    // The second undo reverted the last take-back, so A-B is in the document again.
    EXPECT_EQ(Lines().size(), 1u);
}

// The via belongs where the layer changes, at the start of the new segment and not at the click:
// here Q is (1, 0) while the click is at (1, 1).
TEST_F(PlaceTest, AChangeOfCopperLayerAddsAViaInTheSegmentsUndoStep) {
    MoveTo(0, 0);
    Command(CMD_PLACE_LINE, kSourceKey);
    Click(1, 0);   // P-Q on layer 1
    SetCurrentLayer(window, 2);
    Click(1, 1);   // Q-R on layer 2: a via at Q
    std::vector<Cell*> vias = ItemsOf(kItemPad);
    ASSERT_EQ(vias.size(), 1u);
    // The via is on layer 0, neither of the two layers it joins.
    EXPECT_EQ(ItemLayer(vias[0]), 0);
    EXPECT_DOUBLE_EQ(X(vias[0], kPadCenterX), 1);
    EXPECT_DOUBLE_EQ(X(vias[0], kPadCenterY), 0);
    ASSERT_EQ(UndoStep(window, 0), 1);   // the segment and its via together
    EXPECT_EQ(ItemsOf(kItemPad).size(), 0u);
    // P-Q was a step of its own and stays.
    EXPECT_EQ(Lines().size(), 1u);
    Click(1, 1);   // again on layer 2, with a layer-2 track already at Q: no via
    Line(1, 0, 3, 0, 2);
    Escape();
    MoveTo(1, 0);
    Command(CMD_PLACE_LINE, kSourceKey);
    Click(1, -1);
    EXPECT_EQ(ItemsOf(kItemPad).size(), 0u);
}

TEST_F(PlaceTest, ViaTypedWhileRoutingPlacesTheRouteAndTheViaAsOneStep) {
    MoveTo(0, 0);
    Command(CMD_PLACE_LINE, kSourceKey);
    MoveTo(2, 0);
    std::string before = Text();
    // Typed in the middle of a route, the via command first lays the rubber band from (0, 0) to
    // the cursor at (2, 0) as a segment, then puts the via at its end. One undo must therefore
    // take both away.
    Command(CMD_PLACE_VIA, kSourceKey);
    EXPECT_EQ(window->PendingCommand, int32_t(CMD_PLACE_LINE));   // Line stays pending
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(ItemsOf(kItemPad).size(), 1u);
    EXPECT_DOUBLE_EQ(X(FirstCarried(window), kLineX1), 2);   // the route goes on from the via
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Lines().size(), 0u);
    EXPECT_EQ(ItemsOf(kItemPad).size(), 0u);
}

// The typed command places the dot at the cursor at once, with no click needed. A second one on
// the same spot is refused with a sound and leaves the document as it was.
TEST_F(PlaceTest, SignalDotThenViaAndOverlap) {
    MoveTo(5, 5);
    Command(CMD_PLACE_SIGNAL_DOT, kSourceKey);
    std::vector<Cell*> pads = ItemsOf(kItemPad);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0]->subType, 7);
    EXPECT_EQ(ItemLayer(pads[0]), 2);
    EXPECT_DOUBLE_EQ(X(pads[0], kPadSizeX), 0.04);
    // Reading the sounds also empties the list, so the check below sees only what the next click
    // plays.
    Sounds();
    Click(5, 5);   // over the pad just placed
    EXPECT_EQ(ItemsOf(kItemPad).size(), 1u);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
}

// The name comes from SignalNameText, which the fake dialog confirms unchanged. The line and both
// pins must end up with that signal.
TEST_F(PlaceTest, RatLineGivesThePinsTheSignal) {
    Cell* u1 = Pad(0, 0, 1);
    Cell* u2 = Pad(3, 0, 1);
    std::strcpy(window->SignalNameText, "CLK");
    MoveTo(0, 0);
    Command(CMD_PLACE_RAT_LINE, kSourceKey);
    // The start pin gets its signal as soon as the command starts, before a second pin is chosen.
    ASSERT_NE(FindSubCell(u1, kPadSignal), nullptr);
    Click(3, 0);
    std::vector<Cell*> lines = ItemsOf(kItemLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ItemLayer(lines[0]), kRatnestLayer);
    // The cells are compared by pointer: line and pins must share one signal record, not hold
    // separate records with equal text.
    Cell* signal = FindSubCell(lines[0], kLineSignal)->b.cell;
    EXPECT_EQ(FindSubCell(u2, kPadSignal)->b.cell, signal);
    EXPECT_EQ(FindSubCell(u1, kPadSignal)->b.cell, signal);
    ASSERT_EQ(UndoStep(window, 0), 1);   // the rat-line and U2's signal together
    EXPECT_EQ(ItemsOf(kItemLine).size(), 0u);
    EXPECT_EQ(FindSubCell(u2, kPadSignal), nullptr);
    Sounds();
    // The points of a rat-line have to lie on pads; a click elsewhere only beeps.
    Click(1.5, 1.5);   // off a pad
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

// The line (0, 0)-(10, 0) is grabbed at (3, 0) and becomes (0, 0)-(3, 2) and (3, 2)-(10, 0). The
// existing cell is kept for the second piece, so the pointer taken before the command can still be
// checked after it.
TEST_F(PlaceTest, VertexBreaksALineAndEachInsertionIsOneStep) {
    Cell* line = Line(0, 0, 10, 0);
    MoveTo(3, 0);
    Command(CMD_PLACE_VERTEX, kSourceKey);
    // Both pieces follow the cursor, one to each end of the broken line.
    ASSERT_EQ(Carried(), 2);
    Click(3, 2);   // the vertex lifted to (3, 2)
    std::vector<Seg> s = Lines();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_DOUBLE_EQ(s[0].x1, 0);   // the new piece from the first end
    EXPECT_DOUBLE_EQ(s[0].y2, 2);
    EXPECT_DOUBLE_EQ(X(line, kLineX1), 3);   // the old line now starts at the vertex
    EXPECT_DOUBLE_EQ(X(line, kLineY1), 2);
    Sounds();
    Click(3, 2);   // on the preview's own start after an insertion
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Peep"});
    Escape();
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Lines().size(), 1u);
    // Undo removes the new piece and also gives the old line its first end back.
    EXPECT_DOUBLE_EQ(X(line, kLineX1), 0);
}

// Each click stamps a pad with the current number and then steps it for the next one. From 1022
// the pads get 1022 and 1023, and the third gets 1023 again, since the number does not go past
// that. Zero is not stepped at all.
TEST_F(PlaceTest, PadsAreNumberedOnFromTheDialogsNumber) {
    struct Case {
        const char* name;
        int64_t first;
        std::vector<int64_t> placed;
    } cases[] = {
        {"from 1", 1, {1, 2, 3}},
        {"from 1022 the stepping stops at 1023", 1022, {1022, 1023, 1023}},
        {"no number stays none", 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Cell* def = Default(kHeaderKeyDefaultPad);
        // The default record is rebuilt for each case; otherwise the pin field appended below
        // would join the one left by the case before.
        FreeChain(def);
        AppendDoubles(def, {{kPadSizeX, 0.05}, {kPadSizeY, 0.05}});
        ChainAppendFields(ChainEnd(def), kPadPin, 0, 0, WordOfInt(c.first), WordOfInt(0));
        MoveTo(0, 0);
        Command(CMD_PLACE_PAD, kSourceKey);   // the preview only
        EXPECT_EQ(ItemsOf(kItemPad).size(), 0u) << c.name;
        for (int i = 0; i < 3; i++) Click(i + 1.0, 0);
        std::vector<Cell*> pads = ItemsOf(kItemPad);
        ASSERT_EQ(pads.size(), 3u) << c.name;
        // The pin field is read without a null check, so a pad without a number must still carry
        // the field, holding 0.
        for (int i = 0; i < 3; i++) EXPECT_EQ(FindSubCell(pads[i], kPadPin)->a.i, c.placed[i]) << c.name;
        // One Escape drops the preview but can leave the command pending, as
        // SpiralByPointsAndEscape shows; hence the second.
        Escape();
        Escape();
        // The pads are removed so that the next case finds three and not six.
        for (Cell* p : pads) JournalDeleted(head, p, kUndoJoinStep);
    }
}

// Each click stamps a copy of the preview, centred on the click, and the preview stays for the
// next one. Every stamp is its own undo step, so undoing after two clicks leaves one arc.
TEST_F(PlaceTest, ArcsAreStampedFromTheDefaultsAndANewDocumentsDefaultsAreAdded) {
    MoveTo(0, 0);
    Command(CMD_PLACE_ARC, kSourceMouse);   // from the menu: the preview shows at once
    EXPECT_EQ(Carried(), 1);
    // Looked up only after the command, since it is the command that adds the record with its
    // starting values.
    Cell* def = Default(kHeaderKeyDefaultArc);
    EXPECT_DOUBLE_EQ(X(def, kArcWidth), 0.01);
    EXPECT_DOUBLE_EQ(X(def, kArcRadius), 1.0);
    Click(2, 2);
    Click(4, 4);
    std::vector<Cell*> arcs = ItemsOf(kItemArc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(X(arcs[1], kArcCenterX), 4);
    EXPECT_DOUBLE_EQ(X(arcs[1], kArcRadius), 1.0);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(ItemsOf(kItemArc).size(), 1u);
    EXPECT_EQ(Carried(), 1);   // the preview stays
    Escape();
    Command(CMD_PLACE_SPIRAL, kSourceKey);
    Cell* spiral = Default(kHeaderKeyDefaultSpiral);
    EXPECT_DOUBLE_EQ(X(spiral, kSpiralRadius1), 0.1);
    EXPECT_DOUBLE_EQ(X(spiral, kSpiralRadius2), 0.11);
}

// The clicks give the centre, then the start point, then the end point. The start point sets the
// radius: from (0, 0) to (1, 0) is 1. StepPrompt shows which point is awaited, and after the third
// it returns to the first, ready for another arc.
TEST_F(PlaceTest, ArcByThreePoints) {
    Command(CMD_PLACE_ARC_POINTS, kSourceKey);
    EXPECT_STREQ(window->StepPrompt, "Define Arc: Select center point.");
    Click(0, 0);
    // The prompts are compared character by character, the double spaces included.
    EXPECT_STREQ(window->StepPrompt, "Define Arc:  Select radius/start point.");
    // A start point on the centre would give a radius of 0, so the step must not advance.
    Click(0, 0);   // on the centre itself: ignored
    EXPECT_STREQ(window->StepPrompt, "Define Arc:  Select radius/start point.");
    Click(1, 0);
    EXPECT_STREQ(window->StepPrompt, "Define Arc: Select end point.");
    Click(0, 1);
    std::vector<Cell*> arcs = ItemsOf(kItemArc);
    ASSERT_EQ(arcs.size(), 1u);
    ArcData a;
    DecodeArc(&a, arcs[0]);
    EXPECT_NEAR(a.radius, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(a.centerX, 0);
    EXPECT_DOUBLE_EQ(a.centerY, 0);
    EXPECT_DOUBLE_EQ(a.width, 0.01);
    EXPECT_EQ(ItemLayer(arcs[0]), 1);
    EXPECT_STREQ(window->StepPrompt, "Define Arc: Select center point.");
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(ItemsOf(kItemArc).size(), 0u);
}

// Escape after the first point drops the preview and the click step but not the command. The next
// click only starts the steps again, so (5, 5) must not become the centre.
TEST_F(PlaceTest, SpiralByPointsAndEscape) {
    Command(CMD_PLACE_SPIRAL_POINTS, kSourceKey);
    Click(0, 0);
    EXPECT_STREQ(window->StepPrompt, "Define Spiral:  Select start point.");
    Escape();
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->ClickStep, nullptr);
    Click(5, 5);   // re-runs the pending command: the steps again, no point
    EXPECT_STREQ(window->StepPrompt, "Define Spiral: Select center point.");
    EXPECT_EQ(Carried(), 0);
    Click(0, 0);
    Click(1, 0);
    EXPECT_STREQ(window->StepPrompt, "Define Spiral:   Select end point.");
    // The end point lies 2 from the centre and the start point 1, so the radius changes along the
    // curve.
    Click(0, 2);
    EXPECT_EQ(ItemsOf(kItemSpiral).size(), 1u);
}

// Corners are added click by click, and the prompt names the next one. Clicking the newest corner
// again removes it, so the prompt steps back from the fourth point to the third.
TEST_F(PlaceTest, FreeformFillAndItsPrompts) {
    Command(CMD_PLACE_FILL, kSourceKey);
    EXPECT_STREQ(window->StepPrompt, "Place Filled Solid: Select first point.");
    Click(0, 0);
    EXPECT_STREQ(window->StepPrompt, "Place Filled Solid: Select second point.");
    Click(1, 0);
    Click(1, 1);
    EXPECT_STREQ(window->StepPrompt, "Place Filled Solid: Select fourth point.");
    Click(1, 1);   // twice on the newest corner: taken back
    EXPECT_STREQ(window->StepPrompt, "Place Filled Solid: Select third point.");
    Click(1, 1);
    // Here Escape finishes the outline instead of discarding it: the three corners (0, 0), (1, 0)
    // and (1, 1) become a fill in the document, as one undo step.
    Escape();
    std::vector<Cell*> fills = ItemsOf(kItemLine);
    ASSERT_EQ(fills.size(), 1u);
    int corners = 0;
    // A fill is a line item with a list of vertices, so its corners are counted by walking that
    // list.
    for (Cell* v = FirstFillVertex(fills[0]); v; v = NextFillVertex(v)) corners++;
    EXPECT_EQ(corners, 3);
    EXPECT_DOUBLE_EQ(X(fills[0], kLineX2), 1);
    EXPECT_EQ(FindSubCell(fills[0], kLineWidth), nullptr);   // width 0: none
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(ItemsOf(kItemLine).size(), 0u);
}

// With a ratio of 2 to 1, two clicks give a rectangle whose too-short side grows equally both
// ways. A 1 x 1 drag needs width 2, so x gains 0.5 on each side; a 4 x 1 drag needs height 2, so y
// gains 0.5 on each side.
TEST_F(PlaceTest, RectangularFillsKeepTheAspectRatio) {
    struct Case {
        const char* name;
        WorldPoint a, b;
        double x0, x1, y0, y1;
    } cases[] = {
        {"1 x 1 grows in x", {0, 0}, {1, 1}, -0.5, 1.5, 0, 1},
        {"4 x 1 grows in y", {0, 0}, {4, 1}, 0, 4, -0.5, 1.5},
    };
    Cell* def = Default(kHeaderKeyDefaultFill);
    CellWord ratio;
    ratio.f[0] = 2, ratio.f[1] = 1;
    // The 2 makes the constraint a ratio of width to height; FixedSizeFillHangsOnTheCursor passes
    // 3 for a fixed size.
    ChainAppendFields(ChainEnd(def), kLineConstraint, 0, 2, ratio, WordOfInt(0));
    for (const Case& c : cases) {
        Command(CMD_PLACE_FILL, kSourceKey);
        Click(c.a.x, c.a.y);
        Click(c.b.x, c.b.y);
        std::vector<Cell*> fills = ItemsOf(kItemLine);
        ASSERT_EQ(fills.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(X(fills[0], kLineX1), c.x0) << c.name;
        EXPECT_DOUBLE_EQ(X(fills[0], kLineX2), c.x1) << c.name;
        EXPECT_DOUBLE_EQ(X(fills[0], kLineY1), c.y0) << c.name;
        EXPECT_DOUBLE_EQ(X(fills[0], kLineY2), c.y1) << c.name;
        // Without this the next case would find two fills and fail its count.
        JournalDeleted(head, fills[0], kUndoJoinStep);
    }
}

// With a fixed size there is nothing to drag, so the whole fill hangs on the cursor, centred. At
// (5, 5) a 2 x 1 fill spans x 4 to 6 and y 4.5 to 5.5. Clicks then alternate between putting it
// down and picking up a new one.
TEST_F(PlaceTest, FixedSizeFillHangsOnTheCursor) {
    Cell* def = Default(kHeaderKeyDefaultFill);
    CellWord size;
    size.f[0] = 2, size.f[1] = 1;
    ChainAppendFields(ChainEnd(def), kLineConstraint, 0, 3, size, WordOfInt(0));
    MoveTo(5, 5);
    Command(CMD_PLACE_FILL, kSourceKey);
    ASSERT_EQ(Carried(), 1);
    Cell* node = FirstCarried(window);
    EXPECT_DOUBLE_EQ(X(node, kLineX1), 4);
    EXPECT_DOUBLE_EQ(X(node, kLineY2), 5.5);
    Click(5, 5);   // commits it
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(ItemsOf(kItemLine).size(), 1u);
    Click(7, 7);   // and a new one on the cursor
    EXPECT_EQ(Carried(), 1);
}

TEST_F(PlaceTest, UnknownItemsBeop) {
    for (uint32_t code : {0x5051u, 0x5035u}) {
        // Emptied on each pass, so that each code has to play its own sound.
        Sounds();
        EXPECT_EQ(Command(code, kSourceKey), 0);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
    }
}

}  // namespace

namespace {

class PlaceMoreTest : public PlaceTest {
protected:
    // Writes the text that the component command builds from. Inserting before the head of the
    // ring appends, so the lines keep the order given; a second call would add to the text, not
    // replace it.
    void ComponentLines(std::initializer_list<const char*> lines) {
        Cell* ring = GetDefaultComponentText(head);
        for (const char* l : lines) {
            Cell* line = AllocTaggedCell(kTagTextLine);
            StoreCellText(line, l);
            ListInsertBefore(line, ring);
        }
    }
};

TEST_F(PlaceMoreTest, ComponentHangsOnTheCursorAndTheNextClickPutsItDown) {
    ComponentLines({"Component:: Bounds:-.1,-.1;.1,.1 Name:U1", "Pad:: Layer:1 Type:T1 Center:0,0 Size:.06\"",
                    "EndComp:: InsertionPoint:0,0"});
    MoveTo(2, 3);
    EXPECT_EQ(Command(20547, kSourceKey), 1);
    ASSERT_EQ(Carried(), 1);
    EXPECT_EQ(ItemKind(FirstCarried(window)), kItemComponent);
    // The insertion point of the text is 0,0, so the component's position becomes the click
    // itself, (4, 3), and no longer the (2, 3) where it was picked up.
    Click(4, 3);
    EXPECT_EQ(Carried(), 0);
    std::vector<Cell*> components = ItemsOf(kItemComponent);
    ASSERT_EQ(components.size(), 1u);
    ComponentData c;
    DecodeComponent(&c, components[0]);
    EXPECT_NEAR(c.x, 4, 1e-9);
    EXPECT_NEAR(c.y, 3, 1e-9);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(ItemsOf(kItemComponent).size(), 0u);
}

// A component naming layers the board lacks ("Top" and "Bottom" here, as a
// footprint built for another board names "Top Copper"): placing shows them
// with the look of their name, a layer the board had (even hidden) keeps its
// own; one Undo takes the component and those layers back, Redo brings both,
// and a component dropped with Escape leaves no layer behind.
TEST_F(PlaceMoreTest, LayersAComponentNamesComeWithItAndGoWithItsUndo) {
    // Made before placing and with a screen value of its own, so that a placing which restyled
    // existing layers would show.
    Cell* keepout = GetLayerByName(head, kLayerDrawing, 0xFFFFFFFFu, 0, "Keepout");
    ASSERT_NE(keepout, nullptr);
    // Counted after Keepout is added, so that any difference later comes from placing the
    // component.
    const size_t layersBefore = LayerRecords(head).size();
    // Of the six layer names, four are new to the board. Keepout and Top exist already and must be
    // reused. "Top Copper" must not be taken for "Top", although both are copper.
    ComponentLines({"Component:: Bounds:-.1,-.1;.1,.1 Name:DIP8 P1:U1",
                    "Pad:: Layer:\"Top Copper\" Type:T1 Center:0,0 Size:.06\"",
                    "Pad:: Layer:\"Top Paste\" Type:S0 Center:.1,0 Size:.05\"",
                    "Line:: Layer:\"Top Silk\" Width:.01\" Vertices:0,0;.1,0",
                    "Line:: Layer:\"Notes\" Width:.01\" Vertices:0,.1;.1,.1",
                    "Line:: Layer:\"Keepout\" Width:.01\" Vertices:0,.2;.1,.2",
                    "Pad:: Layer:\"Top\" Type:T1 Center:0,.3 Size:.06\"", "EndComp:: InsertionPoint:0,0"});
    struct Look {
        const char* name;
        uint8_t type;
        uint32_t screen;
    };
    const Look made[] = {{"Top Copper", kLayerCopper, 0xAA0000},
                         {"Top Paste", kLayerPaste, 0x808080},
                         {"Top Silk", kLayerSilk, 0x000000},
                         {"Notes", kLayerDrawing, 0xFFFFFF}};
    // Run at every stage with the same expectations. The total count at the end also catches extra
    // layers that the table does not name. An ASSERT in here leaves only the lambda, not the test.
    auto expectLayers = [&](bool present, const char* when) {
        for (const Look& l : made) {
            Cell* record = FindLayerByExactName(head, l.name);
            if (!present) {
                EXPECT_EQ(record, nullptr) << when << ": " << l.name;
                continue;
            }
            ASSERT_NE(record, nullptr) << when << ": " << l.name;
            Cell* screen = FindSubCell(record, kLayerCodeScreen);
            ASSERT_NE(screen, nullptr) << l.name;
            EXPECT_EQ(screen->subType, l.type) << when << ": " << l.name;
            EXPECT_EQ(uint32_t(screen->a.u), l.screen) << when << ": " << l.name;
        }
        // The layers the board had are as they were.
        EXPECT_EQ(uint32_t(FindSubCell(keepout, kLayerCodeScreen)->a.u), 0xFFFFFFFFu) << when;
        EXPECT_EQ(FindSubCell(FindLayerByExactName(head, "Top"), kLayerCodeScreen)->subType, kLayerCopper) << when;
        EXPECT_EQ(LayerRecords(head).size(), layersBefore + (present ? 4 : 0)) << when;
    };

    MoveTo(1, 1);
    ASSERT_EQ(Command(20547, kSourceKey), 1);
    ASSERT_EQ(Carried(), 1);
    // The layers must exist while the component is still on the cursor, before any click.
    expectLayers(true, "carried");
    Escape();
    ASSERT_EQ(Carried(), 0);
    expectLayers(false, "dropped");
    // Picking the component up and dropping it must not leave an undo step either.
    EXPECT_EQ(UndoStackTop(head), nullptr);

    ASSERT_EQ(Command(20547, kSourceKey), 1);
    Click(2, 1);
    ASSERT_EQ(ItemsOf(kItemComponent).size(), 1u);
    expectLayers(true, "put down");
    // The pad is written on the layer made for it.
    EXPECT_NE(Text().find("Layer:\"Top Copper\""), std::string::npos);

    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_TRUE(ItemsOf(kItemComponent).empty());
    expectLayers(false, "undone");
    EXPECT_EQ(UndoStep(window, 0), 0);   // that was the only step
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(ItemsOf(kItemComponent).size(), 1u);
    expectLayers(true, "redone");
}

// Without the setting, the current layer is written into the default record. With it the direction
// turns round: the record keeps layer 2, and the current layer moves from 1 to 2.
TEST_F(PlaceMoreTest, TheCurrentLayerGoesIntoTheDefaultUnlessKeptByTheSetting) {
    SetCurrentLayer(window, 2);
    MoveTo(0, 0);
    Command(CMD_PLACE_LINE, kSourceKey);
    EXPECT_EQ(Default(kHeaderKeyDefaultLine)->value, 2);
    EXPECT_DOUBLE_EQ(X(Default(kHeaderKeyDefaultLine), kLineWidth), 0.01);
    Escape();
    Escape();
    ASSERT_EQ(SetSetting("Place Items on Default Layer", "Yes"), 1);
    SetCurrentLayer(window, 1);
    Command(CMD_PLACE_LINE, kSourceKey);
    EXPECT_EQ(Default(kHeaderKeyDefaultLine)->value, 2);
    EXPECT_EQ(CurrentLayer(window), 2);   // the current layer follows the record's
    // The setting is not tied to this test's window or document, so it is removed here. The checks
    // above are EXPECTs, so this line runs even if one of them fails.
    DeleteSetting("Place Items on Default Layer");
}

TEST_F(PlaceMoreTest, TextStartsTypingInPlace) {
    MoveTo(1, 1);
    EXPECT_EQ(Command(20564, kSourceKey), 1);
    EXPECT_DOUBLE_EQ(X(Default(kHeaderKeyDefaultText), kTextHeight), 0.06);
    // The key hook shows that typing has begun; after an escaped dialog it must be null instead,
    // as a later test checks.
    EXPECT_NE(window->KeyHook, nullptr);
    Escape();
}

// Both refusals answer 0. Read-only is lifted again before the second half, so that the missing
// document alone causes that refusal.
TEST_F(PlaceMoreTest, ReadOnlyAndNoDocumentAreRefused) {
    SetReadOnly(head, 1);
    EXPECT_EQ(Command(CMD_PLACE_LINE, kSourceKey), 0);
    EXPECT_EQ(Carried(), 0);
    SetReadOnly(head, 0);
    Cell* saved = window->ActiveDataFile;
    window->ActiveDataFile = nullptr;
    Sounds();
    EXPECT_EQ(Command(CMD_PLACE_LINE, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    // Put back so that the fixture is torn down with its document in place.
    window->ActiveDataFile = saved;
}

}  // namespace

namespace {

// The place dialogs answer from the fake's script; each test starts and
// ends with the fake as it confirms everything unchanged.
class PlaceDialogTest : public PlaceTest {
protected:
    // The fake is a single object shared by the tests, so a script left in it would answer the
    // next test's dialogs too.
    void SetUp() override {
        PlaceTest::SetUp();
        ResetPlaceDialogFake();
    }
    void TearDown() override {
        ResetPlaceDialogFake();
        PlaceTest::TearDown();
    }
};

TEST_F(PlaceDialogTest, ThePadPlacedCarriesWhatItsDialogStored) {
    Cell* def = Default(kHeaderKeyDefaultPad);
    FreeChain(def);
    AppendDoubles(def, {{kPadSizeX, 0.05}, {kPadSizeY, 0.05}});
    // Stands in for the user's change: it writes 0.125 to the default record while the dialog is
    // open. The record held 0.05 before, so the pad's size can only come from there.
    ThePlaceDialogFake().edit = [](EditingWindow* w, uint32_t code) {
        SetCellDouble(FindSubCell(GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultPad), kPadSizeX), 0.125);
    };
    MoveTo(0, 0);
    Command(CMD_PLACE_PAD, kSourceKey);
    EXPECT_EQ(ThePlaceDialogFake().placeCodes, std::vector<uint32_t>{CMD_PLACE_PAD});
    Click(1, 0);
    std::vector<Cell*> pads = ItemsOf(kItemPad);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_DOUBLE_EQ(X(pads[0], kPadSizeX), 0.125);
    // Further clicks stamp the same record without asking again.
    Click(2, 0);
    EXPECT_EQ(ThePlaceDialogFake().placeCodes.size(), 1u);
}

// An answer of 0 stands for Escape. The commands still return 1, unlike the refusals for a
// read-only document, but nothing may be carried, pending or hooked to the keys afterwards.
TEST_F(PlaceDialogTest, AnEscapedDialogPlacesNothingAndLeavesNothingPending) {
    const uint32_t codes[] = {CMD_PLACE_LINE, CMD_PLACE_ARC, CMD_PLACE_SPIRAL, CMD_PLACE_PAD, CMD_PLACE_FILL, 20564};
    ThePlaceDialogFake().placeAnswer = 0;
    for (uint32_t code : codes) {
        MoveTo(0, 0);
        EXPECT_EQ(Command(code, kSourceKey), 1) << code;
        EXPECT_EQ(Carried(), 0) << code;
        EXPECT_EQ(window->PendingCommand, 0) << code;
        EXPECT_EQ(window->KeyHook, nullptr) << code;
    }
    // Each command has asked exactly once.
    EXPECT_EQ(ThePlaceDialogFake().placeCodes.size(), std::size(codes));
    EXPECT_TRUE(ItemsOf(kItemArc).empty());
}

TEST_F(PlaceDialogTest, OnlyATypedOrMenuCommandAsks) {
    MoveTo(0, 0);
    Command(CMD_PLACE_ARC, kSourceMouse);
    Click(1, 1);   // the click runs the pending command again: no second dialog
    Click(2, 2);
    EXPECT_EQ(ThePlaceDialogFake().placeCodes, std::vector<uint32_t>{CMD_PLACE_ARC});
    EXPECT_EQ(ItemsOf(kItemArc).size(), 2u);
}

// The question comes once in every case, even with an empty entry. Only a confirmed name that is
// more than spaces starts the rat-line, seen by the signal on the start pad.
TEST_F(PlaceDialogTest, RatLineNeedsAConfirmedNonBlankName) {
    struct Case {
        const char* name;
        int answer;          // the fake's signalAnswer
        const char* entry;   // SignalNameText when the question comes
        bool started;
    } cases[] = {
        {"confirmed", 1, "CLK", true},
        {"escaped", 0, "CLK", false},
        {"confirmed blank", 1, " ", false},
        {"confirmed empty", 1, "", false},
    };
    Cell* pad = Pad(0, 0, 1);
    for (const Case& c : cases) {
        ResetPlaceDialogFake();
        ThePlaceDialogFake().signalAnswer = c.answer;
        std::strcpy(window->SignalNameText, c.entry);
        MoveTo(0, 0);
        Command(CMD_PLACE_RAT_LINE, kSourceKey);
        EXPECT_EQ(ThePlaceDialogFake().signalQuestions.size(), 1u) << c.name;
        EXPECT_EQ(FindSubCell(pad, kPadSignal) != nullptr, c.started) << c.name;
        Escape();
        Escape();
        if (c.started) {
            // Only a started rat-line leaves a step, the start pad's signal. It must go, because
            // the next case checks the same pad.
            ASSERT_EQ(UndoStep(window, 0), 1);
        }
    }
}

}  // namespace
