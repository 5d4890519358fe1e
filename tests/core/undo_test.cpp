// The UndoJournal: scripted sequences of changes, undo and redo compared with
// the document after every step, the modified flag against the saved state,
// whole tag words of modified items, what purges free (counted on the Cell
// pool; ASan watches the PixelBuffers), and the windows told about the area.
#include "core/undo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "core/datafile.h"
#include "core/docevents.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/textchain.h"
#include "render/posix/screendevice_fake.h"
#include "tests/core/test_items.h"

// A join or a telling is always named: a bare 0 or 1 does not compile.
static_assert(!std::is_convertible_v<int, UndoJoin>);
static_assert(!std::is_convertible_v<bool, UndoJoin>);
static_assert(!std::is_convertible_v<int, ReadOnlyTelling>);
static_assert(UndoJoinAt(0) == kUndoNewStep && UndoJoinAt(1) == kUndoJoinStep && UndoJoinAt(7) == kUndoJoinStep);

namespace {

using testitems::SettledFreeCount;

// A Line on layer 1 from (x, 0) to (x + 1, 0), named by its text, linked in
// front of `list`.
Cell* NamedLine(Cell* list, const char* name, double x) {
    Cell* item = NewLineItem(list, 1, 0, 3, 0.1, x, 0, x + 1, 0, nullptr);
    Cell* last = item;
    while (last->link) last = last->link;
    StoreCellText(last, name);
    return item;
}

// The text that closes the item's chain.
std::string ItemName(const Cell* item) {
    const Cell* text = item->link;
    while (text && text->tag != kCodeText) text = text->link;
    char name[32];
    CopyCellText(name, sizeof name, text);
    return name;
}

// The items of a document, each as name, tag word and x1: "A 00010001 0".
std::string Dump(Cell* head) {
    std::string text;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        LineCells cells;
        IndexLineCells(&cells, m);
        char line[64];
        std::snprintf(line, sizeof line, "%s%s %08X %g", text.empty() ? "" : "; ", ItemName(m).c_str(),
                      CellTagWord(m), CellDouble(cells.x1));
        text += line;
    }
    return text;
}

int StackDepth(Cell* head, uint16_t key) {
    Cell* stack = FindHeaderRecord(head, key);
    int depth = 0;
    for (Cell* r = stack ? stack->link : nullptr; r; r = r->link) depth++;
    return depth;
}

Cell* FindItem(Cell* head, char name) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && ItemName(m) == std::string(1, name)) return m;
    return nullptr;
}

// A document in a window with the lines A (x 0) and B (x 1), not modified.
struct JournalFixture : ::testing::Test {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    Cell* head = nullptr;
    DocumentEventLog log = {};

    void SetUp() override {
        head = CreateDataFile(window, nullptr, uint32_t(kEditorPcb) << 16);
        window->ActiveDataFile = head;
        NamedLine(head, "A", 0);
        NamedLine(head, "B", 1);
        RecordDocumentEventsForTest(&log);
    }
    void TearDown() override {
        RecordDocumentEventsForTest(nullptr);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    bool Modified() const { return head->subType & kDocModified; }
};

// ---- Scripts: one action per row, the document compared after each.

enum Action { kAdd, kModify, kDelete, kUndo, kUndoAll, kRedo, kRedoAll, kSave };

struct ScriptStep {
    const char* name;
    Action action;
    char item;          // the item added, modified or deleted
    UndoJoin join;   // kUndoNewStep where the action records nothing
    int answer;
    const char* dump;   // the document afterwards
    bool modified;
    int undoRecords;
    int redoRecords;
};

void RunScript(JournalFixture& f, const ScriptStep* steps, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const ScriptStep& s = steps[i];
        SCOPED_TRACE(s.name);
        int answer = 0;
        switch (s.action) {
        case kAdd: {   // a new line at x = its letter's place in the alphabet
            Cell* item = NamedLine(f.head, std::string(1, s.item).c_str(), s.item - 'A');
            answer = JournalAdded(f.head, item, s.join);
            break;
        }
        case kModify: {   // four layers up and ten units to the right
            Cell* item = FindItem(f.head, s.item);
            ASSERT_NE(item, nullptr);
            answer = JournalModified(f.head, item, s.join);
            item->value += 4;
            LineCells cells;
            IndexLineCells(&cells, item);
            SetCellDouble(cells.x1, CellDouble(cells.x1) + 10);
            break;
        }
        case kDelete:
            answer = JournalDeleted(f.head, FindItem(f.head, s.item), s.join);
            break;
        case kUndo:
        case kUndoAll:
            answer = UndoStep(f.window, s.action == kUndoAll);
            break;
        case kRedo:
        case kRedoAll:
            answer = RedoStep(f.window, s.action == kRedoAll);
            break;
        case kSave:   // what a save leaves behind: the flag cleared
            answer = SetModified(f.head, 0);
            break;
        }
        EXPECT_EQ(answer, s.answer);
        EXPECT_EQ(Dump(f.head), s.dump);
        EXPECT_EQ(f.Modified(), s.modified);
        EXPECT_EQ(StackDepth(f.head, kHeaderKeyUndoStack), s.undoRecords);
        EXPECT_EQ(StackDepth(f.head, kHeaderKeyRedoStack), s.redoRecords);
    }
}

constexpr const char* kAB = "A 00010001 0; B 00010001 1";
constexpr const char* kABC = "A 00010001 0; B 00010001 1; C 00010001 2";

TEST_F(JournalFixture, ScriptOfChangesUndoAndRedo) {
    const ScriptStep steps[] = {
        {"add C opens a step and modifies", kAdd, 'C', kUndoNewStep, 1, kABC, true, 1, 0},
        {"modify A: layer and x", kModify, 'A', kUndoNewStep, 1,
         "A 00050001 10; B 00010001 1; C 00010001 2", true, 2, 0},
        {"delete B", kDelete, 'B', kUndoNewStep, 1, "A 00050001 10; C 00010001 2", true, 3, 0},
        {"add D", kAdd, 'D', kUndoNewStep, 1, "A 00050001 10; C 00010001 2; D 00010001 3", true, 4, 0},
        {"add E joined", kAdd, 'E', kUndoJoinStep, 1,
         "A 00050001 10; C 00010001 2; D 00010001 3; E 00010001 4", true, 5, 0},
        {"modify C joined", kModify, 'C', kUndoJoinStep, 1,
         "A 00050001 10; C 00050001 12; D 00010001 3; E 00010001 4", true, 6, 0},
        {"undo takes the joined step back whole", kUndo, 0, kUndoNewStep, 1,
         "A 00050001 10; C 00010001 2", true, 3, 3},
        {"undo the delete puts B back at its place", kUndo, 0, kUndoNewStep, 1,
         "A 00050001 10; B 00010001 1; C 00010001 2", true, 2, 4},
        {"undo the modify: layer and x", kUndo, 0, kUndoNewStep, 1, kABC, true, 1, 5},
        {"redo the modify", kRedo, 0, kUndoNewStep, 1, "A 00050001 10; B 00010001 1; C 00010001 2", true, 2, 4},
        {"redo all", kRedoAll, 0, kUndoNewStep, 1,
         "A 00050001 10; C 00050001 12; D 00010001 3; E 00010001 4", true, 6, 0},
        {"redo with an empty redo stack", kRedo, 0, kUndoNewStep, 0,
         "A 00050001 10; C 00050001 12; D 00010001 3; E 00010001 4", true, 6, 0},
        {"undo all returns to the loaded document", kUndoAll, 0, kUndoNewStep, 1, kAB, false, 0, 6},
        {"undo with an empty undo stack", kUndo, 0, kUndoNewStep, 0, kAB, false, 0, 6},
        {"redo one step", kRedo, 0, kUndoNewStep, 1, kABC, true, 1, 5},
        {"a new record purges the redo stack", kAdd, 'F', kUndoNewStep, 1,
         "A 00010001 0; B 00010001 1; C 00010001 2; F 00010001 5", true, 2, 0},
        {"nothing left to redo", kRedo, 0, kUndoNewStep, 0,
         "A 00010001 0; B 00010001 1; C 00010001 2; F 00010001 5", true, 2, 0},
        {"undo F", kUndo, 0, kUndoNewStep, 1, kABC, true, 1, 1},
        {"undo C: not modified", kUndo, 0, kUndoNewStep, 1, kAB, false, 0, 2},
    };
    RunScript(*this, steps, std::size(steps));
}

TEST_F(JournalFixture, ModifiedFlagFollowsTheSavedState) {
    const ScriptStep steps[] = {
        {"add C", kAdd, 'C', kUndoNewStep, 1, kABC, true, 1, 0},
        {"save", kSave, 0, kUndoNewStep, 1, kABC, false, 1, 0},
        {"undo past the save modifies", kUndo, 0, kUndoNewStep, 1, kAB, true, 0, 1},
        {"redo to the save is clean", kRedo, 0, kUndoNewStep, 1, kABC, false, 1, 0},
        {"add D", kAdd, 'D', kUndoNewStep, 1, "A 00010001 0; B 00010001 1; C 00010001 2; D 00010001 3", true, 2, 0},
        {"undo back to the save", kUndo, 0, kUndoNewStep, 1, kABC, false, 1, 1},
        {"undo before the save", kUndo, 0, kUndoNewStep, 1, kAB, true, 0, 2},
        {"a change behind the save loses it", kAdd, 'E', kUndoNewStep, 1,
         "A 00010001 0; B 00010001 1; E 00010001 4", true, 1, 0},
        {"no state reached is the saved one", kUndo, 0, kUndoNewStep, 1, kAB, true, 0, 1},
        {"save again", kSave, 0, kUndoNewStep, 1, kAB, false, 0, 1},
        {"redo after the save modifies", kRedo, 0, kUndoNewStep, 1, "A 00010001 0; B 00010001 1; E 00010001 4", true, 1, 0},
        {"undo to the save", kUndo, 0, kUndoNewStep, 1, kAB, false, 0, 1},
    };
    RunScript(*this, steps, std::size(steps));
}

TEST_F(JournalFixture, NegativeJoinLeavesTheModifiedStateAlone) {
    const ScriptStep steps[] = {
        {"a step of its own, not modified", kAdd, 'N', kUndoQuietStep, 1,
         "A 00010001 0; B 00010001 1; N 00010001 13", false, 1, 0},
        {"its undo leaves the document clean", kUndo, 0, kUndoNewStep, 1, kAB, false, 0, 1},
        {"so does its redo", kRedo, 0, kUndoNewStep, 1, "A 00010001 0; B 00010001 1; N 00010001 13", false, 1, 0},
        {"add C", kAdd, 'C', kUndoNewStep, 1,
         "A 00010001 0; B 00010001 1; N 00010001 13; C 00010001 2", true, 2, 0},
        {"a neutral step on a modified document", kAdd, 'M', kUndoQuietStep, 1,
         "A 00010001 0; B 00010001 1; N 00010001 13; C 00010001 2; M 00010001 12", true, 3, 0},
        {"its undo keeps it modified", kUndo, 0, kUndoNewStep, 1,
         "A 00010001 0; B 00010001 1; N 00010001 13; C 00010001 2", true, 2, 1},
        {"a deletion with a negative join joins the step below", kDelete, 'A', kUndoQuietStep, 1,
         "B 00010001 1; N 00010001 13; C 00010001 2", true, 3, 0},
        {"one undo takes both back", kUndo, 0, kUndoNewStep, 1,
         "A 00010001 0; B 00010001 1; N 00010001 13", false, 1, 2},
    };
    RunScript(*this, steps, std::size(steps));
}

// ---- Records

TEST_F(JournalFixture, RecordsCarryKindJoinAndModifiedMarks) {
    Cell* a = FindItem(head, 'A');
    Cell* b = FindItem(head, 'B');
    ASSERT_EQ(JournalModified(head, a, kUndoNewStep), 1);
    ASSERT_EQ(JournalDeleted(head, b, kUndoNewStep), 1);   // the document is modified already
    ASSERT_EQ(JournalAdded(head, NamedLine(head, "C", 2), kUndoJoinStep), 1);
    Cell* added = FindHeaderRecord(head, kHeaderKeyUndoStack)->link;
    Cell* deleted = added->link;
    Cell* modified = deleted->link;
    EXPECT_EQ(added->tag, kUndoAdded | kUndoJoined);
    EXPECT_EQ(deleted->tag, kUndoDeleted | kUndoCountsChange | kUndoWasModified);
    EXPECT_EQ(modified->tag, kUndoModified | kUndoCountsChange);
    EXPECT_EQ(deleted->b.cell, b);
    EXPECT_EQ(NextMember(b), b);   // detached
    EXPECT_EQ(modified->b.cell, a);
    EXPECT_EQ(CellTagWord(modified->a.cell), CellTagWord(a));
    EXPECT_TRUE(head->subType & kDocAutosaveDirty);

    // The undone step lies on the redo stack turned round: the record that
    // opened it is met first and carries the join mark.
    ASSERT_EQ(UndoStep(window, 0), 1);
    Cell* redo = FindHeaderRecord(head, kHeaderKeyRedoStack);
    EXPECT_EQ(redo->link, deleted);
    EXPECT_EQ(deleted->tag & kUndoJoined, kUndoJoined);
    EXPECT_EQ(added->tag & kUndoJoined, 0);
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyUndoStack)->link, added);
    EXPECT_EQ(added->tag & kUndoJoined, kUndoJoined);
    EXPECT_EQ(deleted->tag & kUndoJoined, 0);
}

TEST_F(JournalFixture, RefusedArguments) {
    Cell* a = FindItem(head, 'A');
    Cell* loose = AllocTaggedCell(kItemLine);
    MakeRingOfOne(loose);
    EXPECT_EQ(JournalAdded(nullptr, a, kUndoNewStep), 0);
    EXPECT_EQ(JournalAdded(head, nullptr, kUndoNewStep), 0);
    EXPECT_EQ(JournalModified(head, nullptr, kUndoNewStep), 0);
    EXPECT_EQ(JournalDeleted(head, loose, kUndoNewStep), 0);        // in no document
    EXPECT_EQ(JournalReplaced(head, loose, a, kUndoNewStep), 0);
    EXPECT_EQ(JournalReplaced(head, a, nullptr, kUndoNewStep), 0);
    EXPECT_EQ(PushUndoRecord(nullptr, kUndoTextCaret, WordOfInt(0), WordOfInt(0), kUndoNewStep), nullptr);
    EXPECT_EQ(StackDepth(head, kHeaderKeyUndoStack), 0);
    EXPECT_FALSE(Modified());
    FreeCell(loose);

    EXPECT_EQ(UndoStep(nullptr, 0), 0);
    window->ActiveDataFile = nullptr;
    EXPECT_EQ(UndoStep(window, 0), 0);
    EXPECT_EQ(RedoStep(window, 0), 0);
    window->ActiveDataFile = head;
    EXPECT_EQ(UndoStep(window, 0), 0);   // no stack record yet
    EXPECT_EQ(RedoStep(window, 0), 0);
    EXPECT_EQ(PurgeUndoStack(nullptr, 0), 0);
    EXPECT_EQ(PurgeRedoStack(head, 1), 0);
}

TEST_F(JournalFixture, PurgesAskFirstThenFree) {
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
    JournalAdded(head, NamedLine(head, "C", 2), kUndoNewStep);
    JournalAdded(head, NamedLine(head, "D", 3), kUndoNewStep);
    EXPECT_EQ(PurgeUndoStack(head, 1), 1);
    EXPECT_EQ(StackDepth(head, kHeaderKeyUndoStack), 2);
    EXPECT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(PurgeRedoStack(head, 1), 1);
    EXPECT_EQ(PurgeRedoStack(head, 0), 1);
    EXPECT_EQ(StackDepth(head, kHeaderKeyRedoStack), 0);
    EXPECT_EQ(PurgeUndoStack(head, 0), 1);
    EXPECT_EQ(StackDepth(head, kHeaderKeyUndoStack), 0);
    EXPECT_EQ(PurgeUndoStack(head, 0), 0);
    EXPECT_EQ(Dump(head), kABC);   // the items stay; only the history went
    EXPECT_TRUE(Modified());
}

TEST_F(JournalFixture, ReplacedItemTakesTheOldPlace) {
    Cell* b = FindItem(head, 'B');
    Cell* fresh = NamedLine(b, "R", 7);   // a constructor links it in front already
    ASSERT_EQ(JournalReplaced(head, b, fresh, kUndoNewStep), 1);
    EXPECT_EQ(Dump(head), "A 00010001 0; R 00010001 7");
    EXPECT_EQ(NextMember(b), b);
    Cell* other = NamedLine(head, "S", 8);
    ListUnlink(other);   // a detached new item
    ASSERT_EQ(JournalReplaced(head, FindItem(head, 'A'), other, kUndoJoinStep), 1);
    EXPECT_EQ(Dump(head), "S 00010001 8; R 00010001 7");
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Dump(head), kAB);
    EXPECT_EQ(NextMember(fresh), fresh);
    EXPECT_FALSE(Modified());
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(Dump(head), "S 00010001 8; R 00010001 7");
}

// Undo gives back the whole tag word (layer, style, origin) and the
// sub-cells; the marks the window has set stay as they are now.
TEST_F(JournalFixture, ModifiedItemGetsItsWholeTagWordBack) {
    Cell* a = FindItem(head, 'A');
    SetCellTagWord(a, MakeItemTagWord(kItemLine, uint8_t(2 | (1 << kItemOriginShift)), 3));
    const uint32_t before = CellTagWord(a);
    ASSERT_EQ(JournalModified(head, a, kUndoNewStep), 1);
    SetCellTagWord(a, MakeItemTagWord(kItemLine | kItemMarkGrabbed, uint8_t(1 | (2 << kItemOriginShift)), 7));
    LineCells cells;
    IndexLineCells(&cells, a);
    SetCellDouble(cells.x2, 42);
    const uint32_t after = CellTagWord(a) & ~uint32_t(kItemMarkGrabbed);

    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(CellTagWord(a), before | kItemMarkGrabbed);
    IndexLineCells(&cells, a);
    EXPECT_EQ(CellDouble(cells.x2), 1);
    EXPECT_EQ(ItemName(a), "A");

    a->tag &= uint8_t(~kItemMarkGrabbed);   // the window dropped its grab meanwhile
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(CellTagWord(a), after);
    IndexLineCells(&cells, a);
    EXPECT_EQ(CellDouble(cells.x2), 42);
}

// ---- Ownership: what a purge frees, counted on the pool.

// A PixelArray with an image in its current and alternate slots, linked in
// front of `list`.
Cell* AddPixelArray(Cell* list, double x) {
    Cell* item = ListAppendTagged(list, kItemPixelArray | (1u << 16));
    Cell* last = ChainAppendValue(item, kPixX, kCoordinateSubType, WordOf(x), WordOf(0));
    last = ChainAppendValue(last, kPixY, kCoordinateSubType, WordOf(0), WordOf(0));
    for (uint8_t slot : {kSlotCurrentImage, kSlotAlternateImage})
        last = ChainAppendValue(last, slot, 0, WordOfInt(4 | (3 << 16)), WordOfPtr(NewPixelBuffer(4, 3, 1, 8)));
    StoreCellText(last, "P");
    return item;
}

// A Component holding its header, a line and a PixelArray in its inner ring.
Cell* AddComponent(Cell* list) {
    Cell* component = ListAppendTagged(list, kItemComponent);
    Cell* inner = AllocCell();
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    Cell* header = ListAppendTagged(inner, kHeaderKeyFileName);
    ChainAppendValue(header, kCompX, kCoordinateSubType, WordOf(5), WordOf(0));
    NamedLine(inner, "inner", 5);
    AddPixelArray(inner, 6);
    return component;
}

TEST_F(JournalFixture, PurgingDeletedItemsFreesThemWhole) {
    JournalAdded(head, NamedLine(head, "C", 2), kUndoNewStep);   // the stack record exists from here on
    const long long settled = SettledFreeCount();
    Cell* component = AddComponent(head);
    Cell* picture = AddPixelArray(head, 9);
    ASSERT_EQ(JournalDeleted(head, component, kUndoNewStep), 1);
    ASSERT_EQ(JournalDeleted(head, picture, kUndoJoinStep), 1);
    EXPECT_EQ(Dump(head), kABC);
    ASSERT_EQ(PurgeUndoStack(head, 0), 1);
    EXPECT_EQ(CellPoolFreeCount(), settled + 1);   // and the record of C
}

TEST_F(JournalFixture, NewRecordFreesTheReplacementKeptForRedo) {
    Cell* old = AddComponent(head);
    JournalAdded(head, old, kUndoNewStep);
    const long long settled = SettledFreeCount();
    Cell* replacement = AddComponent(head);
    const long long treeCells = settled - CellPoolFreeCount();
    ListUnlink(replacement);
    ASSERT_EQ(JournalReplaced(head, old, replacement, kUndoNewStep), 1);
    ASSERT_EQ(UndoStep(window, 0), 1);   // the replacement waits on the redo stack
    EXPECT_EQ(PrevMember(old), FindItem(head, 'B'));
    Cell* c = NamedLine(head, "C", 2);
    const long long beforeRecord = CellPoolFreeCount();
    ASSERT_EQ(JournalAdded(head, c, kUndoNewStep), 1);
    // One cell for the new record; the replacement's whole tree (inner ring,
    // PixelArray and its images) and its record came back.
    EXPECT_EQ(CellPoolFreeCount(), beforeRecord - 1 + treeCells + 1);
}

// A PixelArray's images stay with the item: the snapshot holds none of its
// PixelBuffers, so the pixel editor may swap one and a purge frees no image.
TEST_F(JournalFixture, ModifiedPixelArrayKeepsItsImages) {
    Cell* picture = AddPixelArray(head, 9);
    ASSERT_EQ(JournalModified(head, picture, kUndoNewStep), 1);
    Cell* snapshot = FindHeaderRecord(head, kHeaderKeyUndoStack)->link->a.cell;
    for (Cell* sub = snapshot->link; sub; sub = sub->link) {
        EXPECT_NE(sub->tag, kSlotCurrentImage);
        EXPECT_NE(sub->tag, kSlotAlternateImage);
    }
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, picture);
    SetCellDouble(cells.x, 20);
    FreePixelBuffer(static_cast<PixelBuffer*>(cells.currentImage->b.ptr));
    PixelBuffer* swapped = NewPixelBuffer(8, 6, 1, 8);
    cells.currentImage->b.ptr = swapped;

    ASSERT_EQ(UndoStep(window, 0), 1);
    IndexPixelArrayCells(&cells, picture);
    EXPECT_EQ(CellDouble(cells.x), 9);
    EXPECT_EQ(cells.currentImage->b.ptr, swapped);
    EXPECT_NE(cells.alternateImage, nullptr);
    EXPECT_EQ(ItemName(picture), "P");   // the slots sit before the closing text
    ASSERT_EQ(RedoStep(window, 0), 1);
    IndexPixelArrayCells(&cells, picture);
    EXPECT_EQ(CellDouble(cells.x), 20);
    EXPECT_EQ(cells.currentImage->b.ptr, swapped);
    EXPECT_EQ(ItemName(picture), "P");
    ASSERT_EQ(JournalDeleted(head, picture, kUndoNewStep), 1);
    ASSERT_EQ(UndoStep(window, 0), 1);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(PurgeRedoStack(head, 0), 1);   // the snapshot only; the images stay in the document
    IndexPixelArrayCells(&cells, picture);
    EXPECT_EQ(cells.currentImage->b.ptr, swapped);
}

// A Component keeps only its tag word (its Flags) in a snapshot; its inner
// ring is not touched by undo.
TEST_F(JournalFixture, ModifiedComponentGetsItsFlagsBack) {
    Cell* component = AddComponent(head);
    Cell* inner = component->link;
    ASSERT_EQ(JournalModified(head, component, kUndoNewStep), 1);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyUndoStack)->link->a.cell->link, nullptr);
    component->value = 0x1234;
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(component->value, 0);
    EXPECT_EQ(component->link, inner);
    EXPECT_EQ(inner->link, component);
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(component->value, 0x1234);
}

// ---- What the windows are told

// The views showing the document repaint what undo and redo changed; a view
// showing another document is left alone.
TEST_F(JournalFixture, UndoAndRedoRepaintTheViewsShowingTheDocument) {
    EditingWindow* other = NewEditingWindowRecord(kEditorPcb, 0);
    ListInsertBefore(WindowRing(other), WindowRing(window));
    window->View = FakeWindowHandle(1);
    other->View = FakeWindowHandle(2);
    Cell* line = NewLineItem(head, 1, 0, 3, 0.2, 10, 20, 11, 20, nullptr);
    JournalAdded(head, line, kUndoNewStep);
    auto repainted = [](WindowHandle view) {
        for (const FakeInvalidation& i : TheScreenDeviceFake().invalidations)
            if (i.window == view && i.whole) return true;
        return false;
    };
    for (int redo = 0; redo < 2; redo++) {
        ResetScreenDeviceFake();
        ASSERT_EQ(redo ? RedoStep(window, 0) : UndoStep(window, 0), 1);
        EXPECT_TRUE(repainted(window->View)) << redo;
        EXPECT_FALSE(repainted(other->View)) << redo;
    }
    window->View = nullptr;
}

TEST_F(JournalFixture, UndoAndRedoTellEveryWindowShowingTheDocument) {
    EditingWindow* sibling = NewEditingWindowRecord(kEditorPcb, 0);
    ListInsertBefore(WindowRing(sibling), WindowRing(window));
    sibling->ActiveDataFile = head;

    JournalAdded(head, NamedLine(head, "C", 2), kUndoNewStep);   // the document stays modified below
    Cell* line = NewLineItem(head, 1, 0, 3, 0.2, 10, 20, 11, 20, nullptr);
    JournalAdded(head, line, kUndoNewStep);
    Cell* moved = FindItem(head, 'A');
    JournalModified(head, moved, kUndoJoinStep);
    LineCells cells;
    IndexLineCells(&cells, moved);
    SetCellDouble(cells.y2, -5);   // A now runs from (0, 0) to (1, -5)
    log = {};
    ASSERT_EQ(UndoStep(window, 0), 1);
    ASSERT_EQ(log.areasChanged, 2);
    ASSERT_EQ(log.windowCount, 2);
    EXPECT_EQ(log.windows[0], window);
    EXPECT_EQ(log.windows[1], sibling);
    // The added line and A in both of its states, widths included.
    Extents expected = EmptyExtents();
    GrowExtentsByBox(&expected, -0.05, -5.05, 11.1, 20.1);
    EXPECT_DOUBLE_EQ(log.lastArea.minX, expected.minX);
    EXPECT_DOUBLE_EQ(log.lastArea.minY, expected.minY);
    EXPECT_DOUBLE_EQ(log.lastArea.maxX, expected.maxX);
    EXPECT_DOUBLE_EQ(log.lastArea.maxY, expected.maxY);
    EXPECT_EQ(log.blockRegionsChanged, 0);

    // The BlockRegion record: the window has to look it up again.
    Cell* region = GetHeaderRecord(head, kHeaderKeyBlockRegion);
    ListUnlink(region);
    ListInsertBefore(region, FindItem(head, 'A'));   // back where it sorts, as if just made
    JournalAdded(head, region, kUndoNewStep);
    log = {};
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyBlockRegion), nullptr);
    EXPECT_EQ(log.blockRegionsChanged, 2);
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyBlockRegion), region);
    EXPECT_EQ(log.blockRegionsChanged, 4);

    ListUnlink(WindowRing(sibling));
    FreeEditingWindowRecord(sibling);
}

}  // namespace
