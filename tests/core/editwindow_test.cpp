// EditingWindow records: the defaults of a new record, the record as a member
// of a document ring, and freeing it out of the window list and its ring.
#include "core/editwindow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/options.h"

namespace {

// Restores the program-wide values a test changed.
struct ProgramValues {
    // Read from the globals when the object is made, so it has to be declared before a test writes
    // to them. The destructor also runs when ASSERT_NE leaves the test early.
    uint32_t ticks = TimerTicks;
    uint32_t options = OptionFlags;
    int monitor = CurrentMonitor;
    int monitorCount = MonitorTable.count;
    ~ProgramValues() {
        TimerTicks = ticks;
        OptionFlags = options;
        CurrentMonitor = monitor;
        MonitorTable.count = monitorCount;
    }
};

TEST(EditingWindowRecord, KindShowFlagAndMonitorComeFromTheArgumentsAndGlobals) {
    struct Case {
        const char* name;
        int kind, show, currentMonitor, monitorCount;
        int expectedKind, expectedShow, expectedMonitor;
    };
    // The kind is masked before the default is chosen: 0x23 & 15 is 3, while 0x10 & 15 is 0 and so
    // becomes 1. The show flag is masked alike, 0x13 to 3. The monitor is kept if it lies from 0
    // to below the count: 1 of 2 stays 1, while 3 of 2, -1, and 1 with a count of 0 become 0.
    const Case cases[] = {
        {"kind 0 becomes text", 0, 0, 0, 1, 1, 0, 0},
        {"only the low four bits of the kind", 0x23, 0, 0, 1, 3, 0, 0},
        {"a kind of 16 is 0, so text", 0x10, 0, 0, 1, 1, 0, 0},
        {"image map kept", 9, 1, 0, 1, 9, 1, 0},
        {"only the low four bits of the show flag", 2, 0x13, 0, 1, 2, 3, 0},
        {"monitor beyond the count", 1, 0, 3, 2, 1, 0, 0},
        {"monitor within the count", 1, 0, 1, 2, 1, 0, 1},
        {"negative monitor", 1, 0, -1, 2, 1, 0, 0},
        {"monitors not measured yet", 1, 0, 1, 0, 1, 0, 0},
    };
    ProgramValues saved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentMonitor = c.currentMonitor;
        MonitorTable.count = c.monitorCount;
        EditingWindow* window = NewEditingWindowRecord(c.kind, c.show);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(EditorKindOf(window), c.expectedKind);
        EXPECT_EQ(window->ShowFlag, c.expectedShow);
        EXPECT_EQ(window->Monitor, c.expectedMonitor);
        FreeEditingWindowRecord(window);
    }
}

TEST(EditingWindowRecord, EveryOtherFieldIsZeroExceptTheDefaults) {
    ProgramValues saved;
    TimerTicks = 4711;
    OptionFlags = 0x1A2B3C;
    MonitorTable.count = 1;
    CurrentMonitor = 0;
    EditingWindow* window = NewEditingWindowRecord(4, 1);
    ASSERT_NE(window, nullptr);

    // The record that should result, built field by field from zero.
    EditingWindow expected;
    // Cleared with memset because the memcmp below also compares padding and the bytes behind the
    // terminators of the unit names.
    std::memset(&expected, 0, sizeof expected);
    // The node's address cannot be known beforehand, so it is copied here and the node is checked
    // on its own below.
    expected.Header.link = window->Header.link;
    expected.Header.subType = 4;
    // Both neighbours are the cell itself, which is a ring of one; GrabList starts out empty in
    // the same way.
    expected.Header.a.cell = &window->Header;
    expected.Header.b.cell = &window->Header;
    expected.CreationTick = 4711;
    expected.OptionFlags = 0x1A2B3C;
    expected.PositionMode = 8;
    expected.ShowFlag = 1;
    expected.GrabList.a.cell = &window->GrabList;
    expected.GrabList.b.cell = &window->GrabList;
    expected.UnitDecimals = 5;
    // Factors are units per inch: 1.0 under the inch mark, 25.4 for mm.
    expected.UnitsTable[0].factor = 1.0;
    std::strcpy(expected.UnitsTable[0].name, "\"");
    expected.UnitsTable[1].factor = 25.4;
    std::strcpy(expected.UnitsTable[1].name, "mm");
    EXPECT_EQ(std::memcmp(window, &expected, sizeof expected), 0);

    // Its node: tag 15, a ring of one outside the list, pointing at the record.
    Cell* node = window->Header.link;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->tag, 15);
    EXPECT_EQ(NextMember(node), node);
    EXPECT_EQ(PrevMember(node), node);
    EXPECT_EQ(WindowOfNode(node), window);
    // A new record is not in the window list; the caller has to insert its node.
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
    FreeEditingWindowRecord(window);
}

TEST(EditingWindowRecord, JoinsAnotherRecordsRingThroughTheCellFunctions) {
    EditingWindow* first = NewEditingWindowRecord(2, 0);
    EditingWindow* second = NewEditingWindowRecord(2, 0);
    Cell* document = AllocTaggedCell(15);
    // Inserting before the ring's starting cell puts the new one at the end, so the ring keeps the
    // order of these calls.
    ListInsertBefore(document, WindowRing(first));
    ListInsertBefore(WindowRing(second), WindowRing(first));   // shares first's documents

    // first -> document -> second -> first, and back.
    EXPECT_EQ(NextMember(WindowRing(first)), document);
    EXPECT_EQ(NextMember(document), WindowRing(second));
    EXPECT_EQ(NextMember(WindowRing(second)), WindowRing(first));
    EXPECT_EQ(PrevMember(WindowRing(first)), WindowRing(second));
    EXPECT_EQ(WindowOfRingMember(NextMember(document)), second);
    EXPECT_EQ(WindowRing(second)->tag, 0);

    // Freeing a record takes just its own cell out of the ring, so the document cell has to be
    // deleted separately.
    ListDeleteCell(document);
    FreeEditingWindowRecord(second);
    FreeEditingWindowRecord(first);
}

TEST(EditingWindowRecord, FreeingTakesNodeOutOfTheListAndRecordOutOfItsRing) {
    FreeCell(AllocCell());   // the pool has its first block before counting
    long long freeBefore = CellPoolFreeCount();

    EditingWindow* first = NewEditingWindowRecord(1, 0);
    EditingWindow* second = NewEditingWindowRecord(1, 0);
    // The list links the record's node, the ring its header cell, so freeing has two memberships
    // to undo.
    ListInsertBefore(first->Header.link, &EditingWindowList);
    ListInsertBefore(second->Header.link, &EditingWindowList);
    ListInsertBefore(WindowRing(second), WindowRing(first));

    EXPECT_EQ(FreeEditingWindowRecord(first), 1);
    // The list holds only the second node, the ring only the second record.
    EXPECT_EQ(NextMember(&EditingWindowList), second->Header.link);
    EXPECT_EQ(PrevMember(&EditingWindowList), second->Header.link);
    EXPECT_EQ(NextMember(WindowRing(second)), WindowRing(second));
    EXPECT_EQ(PrevMember(WindowRing(second)), WindowRing(second));

    EXPECT_EQ(FreeEditingWindowRecord(second), 1);
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
    // Equal again once both nodes are back in the pool. A block added in between would have raised
    // the count, hence the cell taken and returned at the start.
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);
    // Null is accepted and answered with 0, against 1 for a freed record.
    EXPECT_EQ(FreeEditingWindowRecord(nullptr), 0);
}

}  // namespace
