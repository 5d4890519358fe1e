// DataFiles: making documents into a window's ring, HeaderRecords kept in key
// order by find-or-create, sub-cells, the key table, the modified and
// read-only flags with the windows they are told to, and releasing whole
// cell trees (every Cell back to the pool, PixelBuffers and locks freed).
#include "core/datafile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/docevents.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "core/textchain.h"
#include "platform/filelock.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "tests/core/test_items.h"

namespace {

using testitems::SettledFreeCount;

// Key | number << 16 of the HeaderRecords at the start of a ring.
std::vector<uint32_t> HeaderSequence(Cell* head) {
    std::vector<uint32_t> keys;
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
        keys.push_back(CellKey(m) | (uint32_t(m->value) << 16));
    return keys;
}

// A PixelArray with a small image in each of its four slots.
Cell* AddPixelArray(Cell* ring, uint8_t currentState, uint8_t marks = 0) {
    Cell* item = ListAppendTagged(ring, kTagPixelArray | marks);
    Cell* last = item;
    for (uint8_t slot : {kSlotCurrentImage, kSlotAlternateImage, kSlotSelectionMask, kSlotFeatheredMask}) {
        PixelBuffer* image = NewPixelBuffer(4, 3, 1, 8);
        if (slot == kSlotCurrentImage) image->state = currentState;
        last = ChainAppendValue(last, slot, 0, WordOfInt(4 | (3 << 16)), WordOfPtr(image));
    }
    StoreCellText(last, "picture");
    return item;
}

// A Component with an inner ring: its header and the given extra items.
Cell* AddComponent(Cell* ring, Cell** innerHead) {
    Cell* component = ListAppendTagged(ring, 15);
    Cell* inner = AllocCell();
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    Cell* header = ListAppendTagged(inner, kHeaderKeyFileName);
    ChainAppendValue(header, 3, 0, WordOf(0.25), WordOf(0));
    ListAppendText(inner, 14 | (1 << 8), "R1");   // PinLabel P1
    *innerHead = inner;
    return component;
}

// Pushes an UndoRecord on the stack held by a HeaderRecord.
Cell* PushUndo(Cell* stack, int kind, Cell* a, Cell* b) {
    Cell* record = PushCellCopy(&stack->link, nullptr);
    record->tag = uint8_t(kind);
    record->a.cell = a;
    record->b.cell = b;
    return record;
}

// A line item taken out of its ring, as undo records keep them.
Cell* DetachedLine(Cell* ring) {
    Cell* item = ListAppendTagged(ring, 1);
    ChainAppendValue(item, 3, 2, WordOf(0.01), WordOf(0));
    ListUnlink(item);
    return item;
}

std::string TempFile() {
    char path[] = "/tmp/qv-datafile-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
    return path;
}

// ---- Creating

TEST(DataFile, CreateMakesHeadAndNodeLinkedToEachOther) {
    Cell* head = CreateDataFile(nullptr, "C:\\work\\board.pcb", (2u << 16) | 0x4336);
    ASSERT_NE(head, nullptr);
    Cell* node = head->link;
    EXPECT_EQ(head->tag, 0);
    EXPECT_EQ(head->subType, 2);
    EXPECT_EQ(head->value, 0x4336);
    EXPECT_EQ(node->tag, kTagDataFileNode);
    EXPECT_EQ(node->subType, 2);
    EXPECT_EQ(node->value, 0x4336);
    EXPECT_EQ(node->link, head);
    EXPECT_EQ(NextMember(node), node);   // no window: a ring of one

    Cell* name = FindHeaderRecord(head, kHeaderKeyFileName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(NextMember(head), name);
    char text[64];
    CopyRecordText(text, sizeof text, name);
    EXPECT_STREQ(text, "C:\\work\\board.pcb");
    EXPECT_EQ(ReleaseCellTree(node), nullptr);
}

TEST(DataFile, CreateWithoutPathHasNoHeaderRecords) {
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        Cell* head = CreateDataFile(nullptr, path, 1u << 16);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(NextMember(head), head);
        ReleaseCellTree(head->link);
    }
}

TEST(DataFile, NodesGoAfterTheLastNodeOfTheWindowRing) {
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    Cell* record = WindowRing(window);

    Cell* a = CreateDataFile(window, "a", 2u << 16);   // none yet: in front of the record
    EXPECT_EQ(NextMember(record), a->link);
    EXPECT_EQ(PrevMember(record), a->link);
    Cell* b = CreateDataFile(window, "b", 2u << 16);
    Cell* queued = ListAppendText(record, kTagQueuedFile, "c.pcb");   // waits at the end
    Cell* c = CreateDataFile(window, "c", 2u << 16);   // walks back past the queued file
    EXPECT_EQ(window->ActiveDataFile, nullptr);

    std::vector<Cell*> ring;
    for (Cell* m = NextMember(record); m != record; m = NextMember(m)) ring.push_back(m);
    EXPECT_EQ(ring, (std::vector<Cell*>{a->link, b->link, c->link, queued}));

    ReleaseCellTree(record);
    FreeEditingWindowRecord(window);
}

// ---- HeaderRecords

TEST(HeaderRecords, StaySortedByKeyThenNumberUnderFindOrCreate) {
    Cell* head = CreateDataFile(nullptr, "doc", 2u << 16);
    Cell* item = ListAppendTagged(head, 1);   // an item behind the records

    struct Step { uint16_t key; int number; };   // number -1: GetHeaderRecord
    const Step steps[] = {
        {kHeaderKeyFont, -1},      {kHeaderKeyUnits, -1},   {kHeaderKeyLayer, 5},
        {kHeaderKeyLayer, 1},      {0xF00E, -1},            {kHeaderKeySignal, 2},
        {kHeaderKeyLayer, 3},      {kHeaderKeyUndoStack, -1}, {kHeaderKeyDefaultComponent, -1},
        {kHeaderKeySignal, 0},     {kHeaderKeyViewState, -1},
    };
    std::vector<Cell*> made;
    for (const Step& s : steps)
        made.push_back(s.number < 0 ? GetHeaderRecord(head, s.key)
                                    : GetNumberedHeaderRecord(head, s.key, uint16_t(s.number)));

    const std::vector<uint32_t> sorted = {
        0x000E, 0x010E, 0x020E, 0x100E, 0x150E | 1 << 16, 0x150E | 3 << 16, 0x150E | 5 << 16,
        0x160E, 0x5F0E, 0x700E, 0x700E | 2 << 16, 0xF00E,   // 0xF00E sorts as unsigned
    };
    EXPECT_EQ(HeaderSequence(head), sorted);
    EXPECT_EQ(PrevMember(head), item);

    // Asking again finds the same records and makes nothing.
    long long freeBefore = CellPoolFreeCount();
    for (size_t i = 0; i < made.size(); i++) {
        const Step& s = steps[i];
        Cell* again = s.number < 0 ? GetHeaderRecord(head, s.key)
                                   : GetNumberedHeaderRecord(head, s.key, uint16_t(s.number));
        EXPECT_EQ(again, made[i]) << "step " << i;
        EXPECT_EQ(FindHeaderRecord(head, s.key), FindHeaderRecord(head, s.key));
    }
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);
    // A key shared by numbered records finds the lowest number.
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyLayer)->value, 1);
    ReleaseCellTree(head->link);
}

TEST(HeaderRecords, FindStopsAtTheFirstItemAndCreatesNothing) {
    Cell* head = CreateDataFile(nullptr, "doc", 2u << 16);
    Cell* item = ListAppendTagged(head, 1);
    // A record-like cell behind an item is not a HeaderRecord of the head.
    ListAppendTagged(head, kHeaderKeyPin);
    long long freeBefore = CellPoolFreeCount();

    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyPin), nullptr);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyUnits), nullptr);
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyUnits, 3), nullptr);
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyFileName, 2), nullptr);
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);

    // Creating it puts it in front of the item, not behind.
    Cell* pin = GetHeaderRecord(head, kHeaderKeyPin);
    EXPECT_EQ(NextMember(pin), item);
    ReleaseCellTree(head->link);
}

TEST(HeaderRecords, RefusedArguments) {
    Cell* head = CreateDataFile(nullptr, nullptr, 2u << 16);
    long long freeBefore = CellPoolFreeCount();
    EXPECT_EQ(FindHeaderRecord(nullptr, kHeaderKeyUnits), nullptr);
    EXPECT_EQ(GetHeaderRecord(nullptr, kHeaderKeyUnits), nullptr);
    EXPECT_EQ(GetNumberedHeaderRecord(nullptr, kHeaderKeyLayer, 1), nullptr);
    EXPECT_EQ(GetHeaderSubCell(nullptr, kHeaderKeyUnits, 3), nullptr);
    EXPECT_EQ(GetHeaderRecord(head, 0x1001), nullptr);   // not a HeaderRecord key
    EXPECT_EQ(GetNumberedHeaderRecord(head, 0x0001, 1), nullptr);
    EXPECT_EQ(FindSubCell(nullptr, 3), nullptr);
    EXPECT_EQ(GetSubCell(nullptr, 3), nullptr);
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);
    EXPECT_EQ(NextMember(head), head);
    ReleaseCellTree(head->link);
}

TEST(HeaderRecords, SubCellsAreFoundFirstOrAppendedAtTheEnd) {
    Cell* head = CreateDataFile(nullptr, "C:\\a.pcb", 2u << 16);
    Cell* name = FindHeaderRecord(head, kHeaderKeyFileName);

    // The lock cell goes behind the path text, which stays readable.
    Cell* lock = GetHeaderSubCell(head, kHeaderKeyFileName, kTagLockHandle | (7u << 16));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->value, 7);
    EXPECT_EQ(lock->link, nullptr);
    EXPECT_EQ(name->link->tag, 0);
    char text[32];
    CopyRecordText(text, sizeof text, name);
    EXPECT_STREQ(text, "C:\\a.pcb");
    EXPECT_EQ(GetHeaderSubCell(head, kHeaderKeyFileName, kTagLockHandle), lock);
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyFileName, kTagLockHandle), lock);

    // On a record that did not exist: record and cell are made.
    Cell* grid = GetHeaderSubCell(head, kHeaderKeyGridsnaps, 4);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyGridsnaps)->link, grid);

    // GetSubCell appends in call order; a tag met twice answers the first.
    Cell* units = GetHeaderRecord(head, kHeaderKeyUnits);
    Cell* first = GetSubCell(units, 3);
    Cell* second = GetSubCell(units, 15);
    ChainAppend(second, 3);   // a later cell with the same tag
    EXPECT_EQ(units->link, first);
    EXPECT_EQ(first->link, second);
    EXPECT_EQ(GetSubCell(units, 3), first);
    EXPECT_EQ(FindSubCell(units, 15), second);
    EXPECT_EQ(FindSubCell(units, 9), nullptr);
    ReleaseCellTree(head->link);
}

TEST(HeaderRecordKeys, TableIsSortedAndLooksUpBothWays) {
    for (int i = 0; i < kHeaderRecordKeyCount; i++) {
        const HeaderRecordKey& row = kHeaderRecordKeys[i];
        SCOPED_TRACE(row.keyword ? row.keyword : "(no keyword)");
        EXPECT_EQ(row.key & 0xFF, 0x0E);
        if (i > 0) {
            EXPECT_LT(kHeaderRecordKeys[i - 1].key, row.key);
        }
        EXPECT_EQ(HeaderRecordKeyword(row.key), row.keyword);
        if (row.keyword) {
            EXPECT_EQ(HeaderRecordKeyOf(row.keyword), row.key);
        }
    }
    EXPECT_EQ(HeaderRecordKeyword(kHeaderKeyUndoStack), nullptr);
    EXPECT_STREQ(HeaderRecordKeyword(0x520E), "DefaultFill");
    EXPECT_EQ(HeaderRecordKeyOf("layer"), 0);   // the keywords are spelt exactly
    EXPECT_EQ(HeaderRecordKeyOf(nullptr), 0);
    EXPECT_EQ(HeaderRecordKeyword(0x900E), nullptr);
}

// ---- Flags

// A document shown in one window of a ring that also holds a window showing
// something else; the log records what the windows are told.
struct FlagFixture : ::testing::Test {
    EditingWindow* showing = NewEditingWindowRecord(2, 0);
    EditingWindow* other = NewEditingWindowRecord(2, 0);
    Cell* head = nullptr;
    DocumentEventLog log = {};

    void SetUp() override {
        ListInsertBefore(WindowRing(other), WindowRing(showing));
        head = CreateDataFile(showing, "doc", 2u << 16);
        showing->ActiveDataFile = head;
        RecordDocumentEventsForTest(&log);
        ResetSoundFake();
    }
    void TearDown() override {
        RecordDocumentEventsForTest(nullptr);
        ReleaseCellTree(WindowRing(showing));
        FreeEditingWindowRecord(other);
        FreeEditingWindowRecord(showing);
    }
};

TEST_F(FlagFixture, SetModifiedAndSetReadOnly) {
    enum Op { kModified, kReadOnly };
    struct Case {
        const char* name;
        uint8_t flags;   // document flags before
        Op op;
        int on;
        int answer;
        uint8_t after;   // document flags after
    };
    const Case cases[] = {
        {"modify a clean document", 0, kModified, 1, 1, 0x80},
        {"modify again", 0x80, kModified, 1, 0, 0x80},
        {"modify a read-only document", 0x20, kModified, 1, 0, 0x20},
        {"clear clears the auto-save bit too", 0xD0, kModified, 0, 1, 0x10},
        {"clear a document that is not modified", 0x40, kModified, 0, 0, 0x40},
        {"protect", 0x80, kReadOnly, 1, 1, 0xA0},
        {"protect again", 0x20, kReadOnly, 1, 0, 0x20},
        {"unprotect", 0x30, kReadOnly, 0, 1, 0x10},
        {"unprotect a writable document", 0x80, kReadOnly, 0, 0, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = {};
        head->subType = uint8_t(2 | c.flags);
        int answer = c.op == kModified ? SetModified(head, c.on) : SetReadOnly(head, c.on);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(head->subType, 2 | c.after);
        // A change is told to the window showing the document, and only to it.
        EXPECT_EQ(log.flagsChanged, c.answer);
        if (c.answer) {
            EXPECT_EQ(log.windows[0], showing);
        }
        EXPECT_EQ(log.notices, 0);
    }
    EXPECT_EQ(SetModified(nullptr, 1), 0);
    EXPECT_EQ(SetReadOnly(nullptr, 1), 0);
}

TEST_F(FlagFixture, CheckReadOnlyTellsEveryWindowOfTheRingWhenAsked) {
    EXPECT_EQ(CheckReadOnly(head, kReadOnlyTellUser), 0);   // writable: nothing said
    EXPECT_EQ(CheckReadOnly(nullptr, kReadOnlyTellUser), 0);
    head->subType |= kDocReadOnly;
    EXPECT_EQ(CheckReadOnly(head, kReadOnlySilently), 1);   // silently
    EXPECT_EQ(log.notices, 0);
    EXPECT_EQ(TheSoundFake().beeps, 0);

    EXPECT_EQ(CheckReadOnly(head, kReadOnlyTellUser), 1);
    EXPECT_EQ(TheSoundFake().beeps, 1);     // the Beep signal, here the system beep
    ASSERT_EQ(log.notices, 2);
    EXPECT_EQ(log.windows[0], showing);     // the ring after the node: showing, then other
    EXPECT_EQ(log.windows[1], other);
    EXPECT_STREQ(log.lastNotice, "This file is currently in \"Read-Only\" mode and cannot be modified.");
    EXPECT_EQ(log.flagsChanged, 0);
    EXPECT_EQ(head->subType, 2 | kDocReadOnly);
}

// A worker changing the document, in any window of its ring, holds off
// every other change: the Beep and a notice in every window, as for a
// read-only file. A worker that only reads leaves the document open.
TEST_F(FlagFixture, AWorkerChangingTheDocumentRefusesOtherChanges) {
    struct Case {
        const char* name;
        uint32_t command;
        int owns;
    } cases[] = {
        {"flood fill", (3u << 16) | CMD_BLOCK_FLOOD_FILL, 1},
        {"track isolation", CMD_BLOCK_TRACK_ISOLATION, 1},
        {"isolation output", CMD_BLOCK_ISOLATION_OUTPUT, 1},
        {"net scan log", CMD_NET_SCAN_LOG, 1},
        {"autorouter with its dialog's answer", (1u << 16) | CMD_NET_AUTO_ROUTE, 1},
        {"a report only reads", CMD_REPORT_WIRE_LIST, 0},
    };
    int fakeWorker = 0;
    for (const Case& c : cases) {
        log = {};
        ResetSoundFake();
        other->WorkerThread = reinterpret_cast<ThreadHandle>(&fakeWorker);
        other->WorkerCommand = c.command;
        EXPECT_EQ(CheckReadOnly(head, kReadOnlySilently), c.owns) << c.name;
        EXPECT_EQ(CheckReadOnly(head, kReadOnlyTellUser), c.owns) << c.name;
        EXPECT_EQ(TheSoundFake().beeps, c.owns) << c.name;
        EXPECT_EQ(log.notices, 2 * c.owns) << c.name;
        if (c.owns) {
            EXPECT_STREQ(log.lastNotice, kRunOwnsDocumentNotice) << c.name;
        }
        other->WorkerThread = nullptr;   // stopped: changes are taken again
        EXPECT_EQ(CheckReadOnly(head, kReadOnlyTellUser), 0) << c.name;
    }
    other->WorkerCommand = 0;
}

TEST(DataFileFlags, NeedsSavingLooksAtChangedImagesOfGraphicDocuments) {
    struct Case {
        const char* name;
        int kind;
        uint8_t flags;
        uint8_t imageState;
        bool insideComponent;
        int expected;
    };
    const Case cases[] = {
        {"clean pixel document", kEditorPixel, 0, kBufferStateNew, false, 0},
        {"changed image, modified bit clear", kEditorPixel, 0, kBufferStateChanged, false, 1},
        {"profile bytes count as a change", kEditorAstro, 0, kBufferStateProfile, false, 1},
        {"changed image inside a component", kEditorPcb, 0, kBufferStateChanged, true, 1},
        {"text documents ignore images", kEditorText, 0, kBufferStateChanged, false, 0},
        {"modified bit", kEditorText, kDocModified, kBufferStateNew, false, 1},
        {"other flags do not count", kEditorDrawing, 0x70, kBufferStateNew, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* head = CreateDataFile(nullptr, "doc", uint32_t(c.kind) << 16);
        head->subType |= c.flags;
        AddPixelArray(head, kBufferStateNew);
        Cell* inner = head;
        if (c.insideComponent) AddComponent(head, &inner);
        AddPixelArray(inner, c.imageState, 0x80);   // marks do not hide the kind
        ListAppendTagged(head, 1);
        EXPECT_EQ(NeedsSaving(head), c.expected);
        ReleaseCellTree(head->link);
    }
    EXPECT_EQ(NeedsSaving(nullptr), 0);
}

// ---- Releasing

TEST(ReleaseCellTree, DataFileNodeGivesBackEveryCellBufferAndLock) {
    std::string path = TempFile();
    EditingWindow* window = NewEditingWindowRecord(7, 0);
    Cell* record = WindowRing(window);
    long long freeBefore = SettledFreeCount();

    Cell* head = CreateDataFile(window, path.c_str(), (7u << 16) | 0x5156);
    Cell* follower = CreateDataFile(window, "other", 7u << 16)->link;
    // The file held locked, as the buffered file keeps it.
    void* lock = OpenDocumentLock(path.c_str());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(OpenDocumentLock(path.c_str()), nullptr);
    GetHeaderSubCell(head, kHeaderKeyFileName, kTagLockHandle)->a.ptr = lock;

    GetHeaderSubCell(head, kHeaderKeyUnits, 3);
    GetHeaderSubCell(head, kHeaderKeyDisplay, 1);
    Cell* lines = AllocCell();   // DefaultComponent: a ring of text lines on its link
    MakeRingOfOne(lines);
    AppendTextLine(lines, "Component::Name=\"U1\"");
    AppendTextLine(lines, "Line::Layer=1");
    GetHeaderRecord(head, kHeaderKeyDefaultComponent)->link = lines;

    // Items: a PixelArray, a Component holding another and a nested Component.
    AddPixelArray(head, kBufferStateNew);
    Cell* inner;
    AddComponent(head, &inner);
    AddPixelArray(inner, kBufferStateChanged);
    Cell* nested;
    AddComponent(inner, &nested);
    AddPixelArray(nested, kBufferStateNew, 0x40);
    Cell* kept = ListAppendTagged(head, 1);
    ChainAppendValue(kept, 3, 2, WordOf(0.02), WordOf(0));

    // Undo stack: a deleted PixelArray and a modified item's snapshot. Redo
    // stack: an added item, a replaced one (the old one is in the document),
    // a text block and a replaced text line.
    Cell* undo = GetHeaderRecord(head, kHeaderKeyUndoStack);
    Cell* deleted = AddPixelArray(head, kBufferStateChanged);
    ListUnlink(deleted);
    PushUndo(undo, 5, head, deleted);
    Cell* snapshot = AllocTaggedCell(1);
    ChainAppendValue(snapshot, 3, 2, WordOf(0.05), WordOf(0));
    PushUndo(undo, 8 | 0x80, snapshot, kept);
    Cell* redo = GetHeaderRecord(head, kHeaderKeyRedoStack);
    PushUndo(redo, 4, head, DetachedLine(head));
    PushUndo(redo, 7, kept, DetachedLine(head));
    Cell* corners = AllocCell();
    corners->a.d = 1.5;
    corners->b.d = 2.5;
    PushUndo(redo, 2, nullptr, corners);
    Cell* textHolder = AllocCell();
    StoreCellText(textHolder, "an old line that takes a few text cells");
    PushUndo(redo, 6, textHolder->link, kept);
    textHolder->link = nullptr;
    FreeCell(textHolder);

    EXPECT_EQ(ReleaseCellTree(head->link), follower);
    EXPECT_EQ(NextMember(record), follower);
    EXPECT_EQ(ReleaseCellTree(follower), record);   // the last node answers the record
    EXPECT_EQ(NextMember(record), record);
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);

    // The lock was closed with its record.
    void* again = OpenDocumentLock(path.c_str());
    EXPECT_NE(again, nullptr);
    CloseDocumentLock(again);
    std::remove(path.c_str());
    FreeEditingWindowRecord(window);
}

// Inside a Component the keys of the file name and the undo and redo stacks
// are its header and its parameters P2 and P3: released as plain records,
// whatever cells they hold, never as the stacks. The cells the
// parameters point at here belong to the test and must come through.
TEST(ReleaseCellTree, ComponentParametersAreNotTheStacks) {
    Cell* outside[2];
    for (Cell*& cell : outside) {
        cell = AllocTaggedCell(1);
        MakeRingOfOne(cell);
    }
    long long freeBefore = SettledFreeCount();
    Cell* head = CreateDataFile(nullptr, "doc", 2u << 16);
    Cell* inner;
    AddComponent(head, &inner);
    Cell* p2 = ListAppendText(inner, 14 | (2 << 8), "10k");
    ChainAppendValue(p2, 5, 0, WordOfInt(0), WordOfPtr(outside[0]));   // a deleted item on the undo stack
    Cell* p3 = ListAppendText(inner, 14 | (3 << 8), "0805");
    ChainAppendValue(p3, 4, 0, WordOfInt(0), WordOfPtr(outside[1]));   // an added item on the redo stack
    ASSERT_EQ(CellKey(p2), kHeaderKeyUndoStack);
    ASSERT_EQ(CellKey(p3), kHeaderKeyRedoStack);

    ReleaseCellTree(head->link);
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);   // the outside cells are still in use
    for (Cell* cell : outside) EXPECT_EQ(cell->tag, 1);
    for (Cell* cell : outside) FreeCell(cell);
}

TEST(ReleaseCellTree, WindowRingKeepsTheRecordsThatShareIt) {
    EditingWindow* first = NewEditingWindowRecord(2, 0);
    EditingWindow* second = NewEditingWindowRecord(2, 0);
    long long freeBefore = SettledFreeCount();
    ListInsertBefore(WindowRing(second), WindowRing(first));
    Cell* a = CreateDataFile(first, "a", 2u << 16);
    GetNumberedHeaderRecord(a, kHeaderKeyLayer, 1);
    ListAppendTagged(a, 1);
    CreateDataFile(first, "b", 2u << 16);
    ListAppendText(WindowRing(first), kTagQueuedFile, "c.pcb");

    EXPECT_EQ(ReleaseCellTree(WindowRing(first)), WindowRing(first));
    EXPECT_EQ(NextMember(WindowRing(first)), WindowRing(second));
    EXPECT_EQ(NextMember(WindowRing(second)), WindowRing(first));
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);
    FreeEditingWindowRecord(second);
    FreeEditingWindowRecord(first);
}

TEST(ReleaseCellTree, HeadStaysAndMembersAnswerTheirFollower) {
    Cell* head = CreateDataFile(nullptr, "doc", 4u << 16);
    Cell* first = ListAppendTagged(head, 1);
    ChainAppend(first, 3);
    Cell* second = AddPixelArray(head, kBufferStateNew);
    Cell* text = AppendTextLine(head, "a line");

    EXPECT_EQ(ReleaseCellTree(first), second);
    EXPECT_EQ(ReleaseCellTree(second), text);
    EXPECT_EQ(ReleaseCellTree(text), head);
    GetHeaderRecord(head, kHeaderKeyUnits);
    EXPECT_EQ(ReleaseCellTree(head), head);   // the head empties but stays
    EXPECT_EQ(NextMember(head), head);
    EXPECT_EQ(head->link->link, head);
    EXPECT_EQ(ReleaseCellTree(nullptr), nullptr);
    ReleaseCellTree(head->link);
}

}  // namespace
