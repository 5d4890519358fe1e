// Tests of highlighting: pins named with gate letters, components by
// number, a signal selected by name in a board and its schematic, and the
// text labels of a signal.
#include "tests/nets/netfixture.h"

#include "nets/highlight.h"

#include "core/docevents.h"
#include "render/posix/screendevice_fake.h"

using namespace netfixture;

namespace {

using HighlightTest = NetTest;

// Masks the tag down to the highlight bits, so results compare with == against attention,
// highlighted or 0 whatever else the tag holds.
uint8_t Marks(const Cell* item) { return item->tag & kItemMarkHighlight; }

// Walks the member ring from the head until it comes round to the head again, keeping the pads in
// ring order. The tests rely on that order: pads[2] is the pin a text such as "U1a-3" names.
std::vector<Cell*> PadsOf(const Component& c) {
    std::vector<Cell*> pads;
    for (Cell* m = NextMember(c.head); m != c.head; m = NextMember(m))
        if (ItemKind(m) == kItemPad) pads.push_back(m);
    return pads;
}

// The gate letter does not narrow the match: a text for U1a, U1b or u1 reaches the pads of U1, U1a
// and U1b alike. The named pin is highlighted and the other pads of those components get the
// attention mark.
TEST_F(HighlightTest, PinTextsWithGateLetters) {
    Component u1 = Part("U1", 0, 0, {{{0, 0}, nullptr}, {{1, 0}, nullptr}, {{2, 0}, nullptr}});
    Component u1a = Part("U1a", 0, 2, {{{0, 0}, nullptr}, {{1, 0}, nullptr}, {{2, 0}, nullptr}});
    Component u1b = Part("U1b", 0, 4, {{{0, 0}, nullptr}, {{1, 0}, nullptr}, {{2, 0}, nullptr}});
    Component u2 = Part("U2", 0, 6, {{{0, 0}, nullptr}, {{1, 0}, nullptr}, {{2, 0}, nullptr}});
    Component u10 = Part("U10", 0, 8, {{{0, 0}, nullptr}, {{1, 0}, nullptr}, {{2, 0}, nullptr}});
    // Hyphen and comma both separate the pin, and letter case is ignored, so the three texts must
    // give the same marks.
    for (const char* text : {"U1a-3", "U1b,3", "u1-3"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(HighlightPinByText(window, text, 0), kPinTextComponentMatched | kPinTextPinMatched);
        for (const Component* c : {&u1, &u1a, &u1b}) {
            std::vector<Cell*> pads = PadsOf(*c);
            EXPECT_EQ(Marks(pads[0]), kItemMarkAttention);
            EXPECT_EQ(Marks(pads[1]), kItemMarkAttention);
            EXPECT_EQ(Marks(pads[2]), kItemMarkHighlighted);
        }
        // U10 begins with the characters of U1, so it would be caught if names were compared by
        // prefix only.
        for (const Component* c : {&u2, &u10})
            for (Cell* pad : PadsOf(*c)) EXPECT_EQ(Marks(pad), 0);
    }
    // U2 has three pins, so pin 9 yields the component flag alone.
    EXPECT_EQ(HighlightPinByText(window, "U2-9", 0), kPinTextComponentMatched);
    EXPECT_EQ(Marks(PadsOf(u1)[2]), 0);   // cleared first
    EXPECT_EQ(HighlightPinByText(window, "U3", 0), 0);
}

TEST_F(HighlightTest, ComponentsByNumber) {
    Component u1 = Part("U1", 0, 0, {{{0, 0}, nullptr}, {{1, 0}, nullptr}});
    Component u2 = Part("U2", 0, 2, {{{0, 0}, nullptr}});
    // Numbers start at 0: with two parts, 1 is U2 and 2 is already out of range.
    EXPECT_EQ(HighlightComponentByIndex(window, 1), 1);
    EXPECT_EQ(Marks(PadsOf(u2)[0]), kItemMarkAttention);
    EXPECT_EQ(Marks(PadsOf(u1)[0]), 0);
    EXPECT_EQ(HighlightComponentByIndex(window, 2), 0);   // beyond the last: clears, marks nothing
    EXPECT_EQ(Marks(PadsOf(u2)[0]), 0);
    EXPECT_EQ(HighlightComponentByIndex(window, -1), 0);
}

TEST_F(HighlightTest, SignalByNameInBoardAndSchematic) {
    Cell* track = WithSignal(Line(0, 0, 1, 0, 1), Signal("DATA"));
    Cell* other = WithSignal(Line(0, 1, 1, 1, 1), Signal("CLK"));
    Cell* label = Label(0, 0, "data", 1);   // a text on copper named like the signal
    Cell* silkLabel = Label(0, 0, "data", 4);
    // Both schematics have the same editor type and a DATA wire of their own, so the file name is
    // what sets them apart.
    Cell* schematic = CreateDataFile(window, "C:\\boards\\TEST.sch", (uint32_t(kEditorSchematic) << 16) | 0x4336);
    Cell* other2 = CreateDataFile(window, "C:\\boards\\other.sch", (uint32_t(kEditorSchematic) << 16) | 0x4336);
    char name[] = "DATA";
    Cell* wire = AddItem(schematic, MakeItemTagWord(kItemLine, 0, 2),
                         {{kLineWidth, 0.01}, {kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 0}});
    // The signal is looked up in the schematic's own data, so board and schematic share the name
    // and not the signal record.
    WithSignal(wire, GetSignalName(schematic, name));
    Cell* wire2 = AddItem(other2, MakeItemTagWord(kItemLine, 0, 2),
                          {{kLineWidth, 0.01}, {kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 0}});
    WithSignal(wire2, GetSignalName(other2, name));

    // Lower case finds the signal DATA, and the marks cross from the board into its schematic.
    EXPECT_EQ(SelectSignalByName(window, "data"), 1);
    EXPECT_EQ(Marks(track), kItemMarkHighlighted);
    EXPECT_EQ(Marks(label), kItemMarkHighlighted);
    EXPECT_EQ(Marks(silkLabel), 0);
    EXPECT_EQ(Marks(other), 0);
    EXPECT_EQ(Marks(wire), kItemMarkHighlighted);   // the schematic of the board
    EXPECT_EQ(Marks(wire2), 0);                     // another design

    EXPECT_EQ(SelectSignalByName(window, "CLK"), 1);   // browsing on
    EXPECT_EQ(Marks(track), 0);
    EXPECT_EQ(Marks(other), kItemMarkHighlighted);
    EXPECT_EQ(Marks(wire), 0);                         // no CLK there: cleared
    EXPECT_EQ(SelectSignalByName(window, "ZZZ"), 1);   // beyond every name: nothing called
    // The answer is 1 here too, so the mark left over from CLK is what shows that an unmatched
    // name leaves the highlights alone.
    EXPECT_EQ(Marks(other), kItemMarkHighlighted);
}

// Highlighting an item first drops the earlier marks, while the attention mark is added beside
// them. That is why the track is still highlighted after the pad is marked, but not after the pad
// is highlighted.
TEST_F(HighlightTest, ClearingAndSingleItems) {
    Cell* track = Line(0, 0, 1, 0, 1);
    Cell* pad = Pad(0, 0, 1, 1);
    Cell* text = Label(0, 0, "x", 1);
    EXPECT_EQ(HighlightItem(window, track, 0), 1);
    EXPECT_EQ(MarkItemAttention(window, pad), 1);
    EXPECT_EQ(Marks(track), kItemMarkHighlighted);
    EXPECT_EQ(Marks(pad), kItemMarkAttention);
    // A text item does not take the attention mark, and the answer 0 says so.
    EXPECT_EQ(MarkItemAttention(window, text), 0);
    EXPECT_EQ(HighlightItem(window, pad, 0), 1);   // clears the others
    EXPECT_EQ(Marks(track), 0);
    EXPECT_EQ(Marks(pad), kItemMarkHighlighted);
    EXPECT_EQ(ClearItemHighlights(window, head), 1);
    EXPECT_EQ(Marks(pad), 0);
    EXPECT_EQ(ClearItemHighlights(nullptr, head), 0);
}

// A signal selected or cleared in the document reaches each window showing
// it by the area notice, which that window's view follows with a repaint;
// the highlight itself draws in none of them.
TEST_F(HighlightTest, SignalMarksReachEveryViewByTheAreaNotice) {
    Cell* track = WithSignal(Line(0, 0, 1, 0, 1), Signal("DATA"));
    Line(0, 1, 1, 1, 1);
    // The second window joins the ring of the first and shows the same document, which makes it a
    // view that must be told of changes.
    EditingWindow* sibling = NewEditingWindowRecord(kEditorPcb, 0);
    ListInsertBefore(WindowRing(sibling), WindowRing(window));
    sibling->ActiveDataFile = head;
    // The two windows get distinct fake views so that repaints can be told apart; the real value
    // is put back at the end.
    WindowHandle savedView = window->View;
    window->View = FakeWindowHandle(1);
    sibling->View = FakeWindowHandle(2);
    // Only an invalidation of the whole view counts as a repaint.
    auto repainted = [](WindowHandle view) {
        for (const FakeInvalidation& i : TheScreenDeviceFake().invalidations)
            if (i.window == view && i.whole) return true;
        return false;
    };
    // The track is the one item of DATA, so the area announced must equal its extents.
    Extents trackArea = EmptyExtents();
    GrowExtents(&trackArea, track);

    // The second pass depends on the first: it clears the mark that DATA set, and must announce
    // the same area for it.
    for (const char* name : {"DATA", ""}) {   // marked, then cleared by a name before every signal
        SCOPED_TRACE(name);
        DocumentEventLog log{};
        ResetScreenDeviceFake();
        // The recorder is given the address of a log local to this pass, so it is switched off
        // again before the log goes out of scope.
        RecordDocumentEventsForTest(&log);
        EXPECT_EQ(SelectSignalByName(window, name), 1);
        RecordDocumentEventsForTest(nullptr);
        EXPECT_EQ(Marks(track), *name ? kItemMarkHighlighted : 0);
        EXPECT_EQ(log.areasChanged, 2);
        ASSERT_EQ(log.windowCount, 2);
        // Two different entries, each either this window or its sibling, together prove that each
        // window was told exactly once.
        EXPECT_NE(log.windows[0], log.windows[1]);
        for (EditingWindow* told : {log.windows[0], log.windows[1]})
            EXPECT_TRUE(told == window || told == sibling);
        EXPECT_DOUBLE_EQ(log.lastArea.minX, trackArea.minX);
        EXPECT_DOUBLE_EQ(log.lastArea.maxX, trackArea.maxX);
        EXPECT_DOUBLE_EQ(log.lastArea.maxY, trackArea.maxY);
        EXPECT_TRUE(repainted(window->View));
        EXPECT_TRUE(repainted(sibling->View));
    }

    DocumentEventLog log{};   // nothing marked: nothing to tell
    RecordDocumentEventsForTest(&log);
    // The last pass left no signal marked, so a null signal has nothing to clear or mark; the call
    // still answers 1.
    EXPECT_EQ(HighlightSignalItems(head, nullptr), 1);
    RecordDocumentEventsForTest(nullptr);
    EXPECT_EQ(log.areasChanged, 0);

    window->View = savedView;
    // The sibling leaves the ring before it is freed, otherwise the ring would still point to
    // released memory.
    ListUnlink(WindowRing(sibling));
    FreeEditingWindowRecord(sibling);
}

}  // namespace
