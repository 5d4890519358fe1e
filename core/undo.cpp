// The UndoJournal: recording changes as UndoRecords, moving whole undo steps
// between the undo and the redo stack while putting the document back, the
// purges, and the count of steps from the saved state that the modified flag
// follows. What a record owns is freed by ReleaseUndoRecord (datafile.cpp).
#include "core/undo.h"

#include "core/datafile.h"
#include "core/docevents.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"

namespace {

// ---- Snapshots of modified items

// Whether the item's link word starts a chain of sub-cells. Ring heads, and
// the records that hang a ring or a stack on their link, keep only their tag
// word in a snapshot.
bool HasSubCellChain(const Cell* item) {
    switch (item->tag & kItemKindMask) {
    case kItemListHead:     // a DataFile head or ComponentListHead: its link is its owner
    case kItemComponent:    // a Component or DataFileNode: its link heads the inner ring
        return false;
    case kItemHeaderRecord:
        // The undo and redo stacks share their keys with the PinLabels P2
        // and P3 of a Component: they are told apart by place
        // (IsDocumentStack), not here.
        return CellKey(item) != kHeaderKeyDefaultComponent;   // that one: a ring of text lines
    default:
        return true;
    }
}

// The image slots of a PixelArray stay with the item: their PixelBuffers have
// one owner, so no snapshot may hold a pointer that the item frees or swaps.
bool IsKeptImageSlot(const Cell* item, const Cell* sub) {
    if ((item->tag & kItemKindMask) != kItemPixelArray) return false;
    switch (sub->tag) {
    case kSlotCurrentImage:
    case kSlotAlternateImage:
    case kSlotSelectionMask:
    case kSlotFeatheredMask:
        return true;
    default:
        return false;
    }
}

// The document's own undo or redo stack record.
bool IsDocumentStack(Cell* head, const Cell* item) {
    return head && (item == FindHeaderRecord(head, kHeaderKeyUndoStack) || item == FindHeaderRecord(head, kHeaderKeyRedoStack));
}

// A loose cell with the item's tag word and copies of its journalled
// sub-cells in their order. Null, with nothing kept, when the pool gives out.
// Word A of the snapshot says whether it holds sub-cells, so that the
// exchange moves them both ways.
Cell* TakeSnapshot(Cell* head, Cell* item) {
    Cell* snapshot = AllocTaggedCell(CellTagWord(item));
    if (!snapshot || !HasSubCellChain(item) || IsDocumentStack(head, item)) return snapshot;
    snapshot->a = WordOfInt(1);
    Cell** tail = &snapshot->link;
    for (Cell* sub = item->link; sub; sub = sub->link) {
        if (IsKeptImageSlot(item, sub)) continue;
        Cell* copy = PushCellCopy(tail, sub);
        if (!copy) {
            FreeChain(snapshot);
            FreeCell(snapshot);
            return nullptr;
        }
        tail = &copy->link;
    }
    return snapshot;
}

// Gives the item the snapshot's tag word and sub-cells and the snapshot the
// item's, so that doing it again goes back. The item keeps the marks the
// window set in the high nibble of its tag (highlight, grab): they describe
// what the window is doing now, not the document. A PixelArray keeps its
// image slots, put back in front of the text that closes the chain.
void ExchangeWithSnapshot(Cell* item, Cell* snapshot) {
    const bool withChain = snapshot->a.i != 0;
    uint32_t itemWord = CellTagWord(item);
    SetCellTagWord(item, (CellTagWord(snapshot) & ~uint32_t(kItemMarkMask)) | (item->tag & kItemMarkMask));
    SetCellTagWord(snapshot, itemWord);
    if (!withChain) return;

    Cell* slots = nullptr;
    Cell** slotTail = &slots;
    Cell* others = nullptr;
    Cell** otherTail = &others;
    for (Cell* sub = item->link; sub;) {
        Cell* next = sub->link;
        sub->link = nullptr;
        Cell*** tail = IsKeptImageSlot(item, sub) ? &slotTail : &otherTail;
        **tail = sub;
        *tail = &sub->link;
        sub = next;
    }
    item->link = snapshot->link;
    snapshot->link = others;
    if (!slots) return;
    Cell** place = &item->link;
    while (*place && (*place)->tag != kCodeText) place = &(*place)->link;
    *slotTail = *place;
    *place = slots;
}

// ---- The saved state, kept in the 16-bit value of the undo stack's
// HeaderRecord (undo.h): a signed count of steps, or kSaveLost.

constexpr uint16_t kSaveLost = 0x8000;
constexpr int kStepsLimit = 0x7FFF;

bool IsSaveLost(const Cell* undoStack) { return undoStack->value == kSaveLost; }
int StepsFromSave(const Cell* undoStack) { return int16_t(undoStack->value); }

// Moves the count; a count beyond what the value holds loses the saved state,
// which only keeps the document modified until the next save.
void AddStepsFromSave(Cell* undoStack, int steps) {
    if (IsSaveLost(undoStack)) return;
    int count = StepsFromSave(undoStack) + steps;
    undoStack->value = (count > kStepsLimit || count < -kStepsLimit) ? kSaveLost : uint16_t(int16_t(count));
}

// Takes the modified flag as the truth about where the saved state is.
void SyncSavePoint(Cell* head, Cell* undoStack) {
    DocumentChangeSerial++;   // every record pushed and every step moved passes here
    if (!(head->subType & kDocModified)) undoStack->value = 0;
    else if (undoStack->value == 0) undoStack->value = kSaveLost;
}

// Sets the modified flag from the count after a counting step moved.
void FollowSavePoint(Cell* head, Cell* undoStack) {
    if (undoStack->value != 0) {
        SetModified(head, 1);
        head->subType |= kDocAutosaveDirty;
    } else {
        SetModified(head, 0);
    }
}

// Frees every record of one stack with what it owns there. The saved state
// is lost with it when it lay on that side of the current state.
int FreeStack(Cell* head, Cell* stack, int onRedoStack) {
    if (!stack->link) return 0;
    if (Cell* undoStack = onRedoStack ? FindHeaderRecord(head, kHeaderKeyUndoStack) : stack) {
        int steps = IsSaveLost(undoStack) ? 0 : StepsFromSave(undoStack);
        if (onRedoStack ? steps < 0 : steps > 0) undoStack->value = kSaveLost;
    }
    while (Cell* record = stack->link) {
        stack->link = record->link;
        ReleaseUndoRecord(record, onRedoStack);
    }
    return 1;
}

int PurgeStack(Cell* head, uint16_t key, int query) {
    Cell* stack = FindHeaderRecord(head, key);
    if (!stack || !stack->link) return 0;
    if (query) return 1;
    if (Cell* undoStack = FindHeaderRecord(head, kHeaderKeyUndoStack)) SyncSavePoint(head, undoStack);
    return FreeStack(head, stack, key == kHeaderKeyRedoStack);
}

// ---- Undo and redo

// Unlinks the item and keeps its follower in word A as the place to put it
// back.
void TakeOut(Cell* record, Cell* item, Extents* touched) {
    GrowExtents(touched, item);
    record->a.cell = ListUnlink(item);
}

void PutBack(Cell* item, Cell* anchor, Extents* touched) {
    ListInsertBefore(item, anchor);
    GrowExtents(touched, item);
}

bool IsBlockRegion(const Cell* cell) {
    return cell && cell->tag == kTagHeaderRecord && CellKey(cell) == kHeaderKeyBlockRegion;
}

bool TouchesBlockRegion(const Cell* record) {
    switch (record->tag & kUndoKindMask) {
    case kUndoAdded:
    case kUndoDeleted:
        return IsBlockRegion(record->b.cell);
    case kUndoReplaced:
    case kUndoModified:
        return IsBlockRegion(record->a.cell) || IsBlockRegion(record->b.cell);
    default:
        return false;
    }
}

// Takes back (redo 0) or does again (redo 1) what one record describes. 0 for
// a kind the graphic journal does not handle, or a record without its cells.
int ApplyRecord(Cell* record, int redo, Extents* touched) {
    Cell* a = record->a.cell;
    Cell* b = record->b.cell;
    switch (record->tag & kUndoKindMask) {
    case kUndoAdded:      // word B the item; undone, it waits in front of word A
        if (!b || (redo && !a)) return 0;
        if (redo) PutBack(b, a, touched);
        else TakeOut(record, b, touched);
        return 1;
    case kUndoDeleted:    // word B the item, kept in front of word A
        if (!b || (!redo && !a)) return 0;
        if (redo) TakeOut(record, b, touched);
        else PutBack(b, a, touched);
        return 1;
    case kUndoReplaced: { // word A the old item, word B the new one
        if (!a || !b) return 0;
        GrowExtents(touched, a);
        GrowExtents(touched, b);
        Cell* in = redo ? b : a;
        Cell* out = redo ? a : b;
        ListInsertBefore(in, out);
        ListUnlink(out);
        return 1;
    }
    case kUndoModified:   // word A the snapshot, word B the item
        if (!a || !b) return 0;
        GrowExtents(touched, b);
        ExchangeWithSnapshot(b, a);
        GrowExtents(touched, b);
        return 1;
    default:              // text kinds on a graphic document
        return 0;
    }
}

void TellWindow(EditingWindow* window, Cell* head, const Extents* area, bool blockRegion) {
    if (blockRegion) DocumentBlockRegionChanged(window, head);
    DocumentAreaChanged(window, head, area);
}

// Tells `window`, then every other window showing the document: each keeps
// its own view of the area and its own pointer to the BlockRegion record.
void TellShowingWindows(EditingWindow* window, Cell* head, const Extents* area, bool blockRegion) {
    TellWindow(window, head, area, blockRegion);
    for (EditingWindow* other = NextDocumentWindow(head, nullptr, 1); other;
         other = NextDocumentWindow(head, other, 1))
        if (other != window) TellWindow(other, head, area, blockRegion);
}

// Moves one step (every step with `all`) between the stacks, putting the
// document back as it goes, and tells the windows showing it.
int MoveSteps(EditingWindow* window, Cell* head, Cell* undoStack, Cell* redoStack, int redo, int all) {
    SyncSavePoint(head, undoStack);
    bool wasModified = head->subType & kDocModified;
    Cell* from = redo ? redoStack : undoStack;
    Cell* to = redo ? undoStack : redoStack;
    Extents touched = EmptyExtents();
    int applied = 0;
    bool blockRegion = false;
    int counted = MoveJournalRecords(from, to, redo, all, wasModified, [&](Cell* record) {
        if (!ApplyRecord(record, redo, &touched)) return false;
        if (TouchesBlockRegion(record)) blockRegion = true;
        applied++;
        return true;
    });
    if (counted) {
        AddStepsFromSave(undoStack, redo ? counted : -counted);
        FollowSavePoint(head, undoStack);
    }
    if (applied) TellShowingWindows(window, head, &touched, blockRegion);
    return 1;
}

}  // namespace

// ---- Recording

Cell* PushUndoRecord(Cell* head, uint8_t kind, CellWord a, CellWord b, UndoJoin join) {
    if (!head) return nullptr;
    Cell* undoStack = GetHeaderRecord(head, kHeaderKeyUndoStack);
    if (!undoStack) return nullptr;
    Cell* record = AllocTaggedCell(kind & kUndoKindMask);
    if (!record) return nullptr;
    SyncSavePoint(head, undoStack);
    if (Cell* redoStack = FindHeaderRecord(head, kHeaderKeyRedoStack)) FreeStack(head, redoStack, 1);
    record->a = a;
    record->b = b;
    record->link = undoStack->link;
    undoStack->link = record;
    if (join == kUndoJoinStep) {
        record->tag |= kUndoJoined;
    } else if (join == kUndoNewStep) {
        record->tag |= kUndoCountsChange;
        if (head->subType & kDocModified) record->tag |= kUndoWasModified;
        AddStepsFromSave(undoStack, 1);
        FollowSavePoint(head, undoStack);
    }
    return record;
}

int JournalAdded(Cell* head, Cell* item, UndoJoin join) {
    if (!item) return 0;
    return PushUndoRecord(head, kUndoAdded, WordOfPtr(nullptr), WordOfPtr(item), join) != nullptr;
}

int JournalDeleted(Cell* head, Cell* item, UndoJoin join) {
    // An item in no ring has no place to go back to.
    if (!item || NextMember(item) == item || !NextMember(item)) return 0;
    Cell* anchor = NextMember(item);
    if (join == kUndoQuietStep) join = kUndoJoinStep;
    if (!PushUndoRecord(head, kUndoDeleted, WordOfPtr(anchor), WordOfPtr(item), join)) return 0;
    ListUnlink(item);
    return 1;
}

int JournalReplaced(Cell* head, Cell* oldItem, Cell* newItem, UndoJoin join) {
    if (!oldItem || !newItem || NextMember(oldItem) == oldItem || !NextMember(oldItem)) return 0;
    if (!PushUndoRecord(head, kUndoReplaced, WordOfPtr(oldItem), WordOfPtr(newItem), join)) return 0;
    // A constructor given the old item as its list has linked the new one
    // right in front of it already.
    if (NextMember(newItem) != oldItem || PrevMember(oldItem) != newItem) ListInsertBefore(newItem, oldItem);
    ListUnlink(oldItem);
    return 1;
}

int JournalModified(Cell* head, Cell* item, UndoJoin join) {
    if (!head || !item) return 0;
    Cell* snapshot = TakeSnapshot(head, item);
    if (!snapshot) return 0;
    if (!PushUndoRecord(head, kUndoModified, WordOfPtr(snapshot), WordOfPtr(item), join)) {
        FreeChain(snapshot);
        FreeCell(snapshot);
        return 0;
    }
    return 1;
}

// ---- Undo, redo and purges

int UndoStep(EditingWindow* window, int all) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    Cell* undoStack = FindHeaderRecord(head, kHeaderKeyUndoStack);
    if (!undoStack || !undoStack->link) return 0;
    Cell* redoStack = GetHeaderRecord(head, kHeaderKeyRedoStack);
    if (!redoStack) return 0;
    return MoveSteps(window, head, undoStack, redoStack, 0, all);
}

int RedoStep(EditingWindow* window, int all) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    Cell* undoStack = FindHeaderRecord(head, kHeaderKeyUndoStack);
    if (!undoStack) return 0;
    Cell* redoStack = NextMember(undoStack);
    if (redoStack == head || redoStack->tag != kTagHeaderRecord || CellKey(redoStack) != kHeaderKeyRedoStack ||
        !redoStack->link)
        return 0;
    return MoveSteps(window, head, undoStack, redoStack, 1, all);
}

void SyncUndoSavePoint(Cell* head) {
    if (Cell* undoStack = head ? FindHeaderRecord(head, kHeaderKeyUndoStack) : nullptr) SyncSavePoint(head, undoStack);
}

void MoveUndoSavePoint(Cell* head, int steps) {
    Cell* undoStack = head ? FindHeaderRecord(head, kHeaderKeyUndoStack) : nullptr;
    if (!undoStack || steps == 0) return;
    AddStepsFromSave(undoStack, steps);
    FollowSavePoint(head, undoStack);
}

int CountTopUndoStep(Cell* head) {
    Cell* undoStack = head ? FindHeaderRecord(head, kHeaderKeyUndoStack) : nullptr;
    if (!undoStack || !undoStack->link) return 0;
    Cell* bottom = undoStack->link;
    while ((bottom->tag & kUndoJoined) && bottom->link) bottom = bottom->link;
    if (bottom->tag & kUndoCountsChange) return 0;
    SyncSavePoint(head, undoStack);
    bottom->tag |= kUndoCountsChange;
    bottom->tag &= uint8_t(~kUndoWasModified);
    if (head->subType & kDocModified) bottom->tag |= kUndoWasModified;
    AddStepsFromSave(undoStack, 1);
    FollowSavePoint(head, undoStack);
    return 1;
}

Cell* UndoStackTop(Cell* head) {
    Cell* undoStack = head ? FindHeaderRecord(head, kHeaderKeyUndoStack) : nullptr;
    return undoStack ? undoStack->link : nullptr;
}

int JoinUndoStepsSince(Cell* head, Cell* mark) {
    Cell* undoStack = head ? FindHeaderRecord(head, kHeaderKeyUndoStack) : nullptr;
    if (!undoStack) return 0;
    int records = 0;
    Cell* oldest = nullptr;
    Cell* r = undoStack->link;
    for (; r && r != mark; r = r->link) {
        oldest = r;
        records++;
    }
    if (!oldest || r != mark) return 0;
    for (r = undoStack->link; r != oldest; r = r->link) r->tag |= kUndoJoined;
    Cell* bottom = oldest;
    while ((bottom->tag & kUndoJoined) && bottom->link) bottom = bottom->link;
    // One count for the whole step, on its bottom record as a step opened by
    // a change carries it, with the modified state before its first change.
    int counted = 0;
    uint8_t wasModified = 0;
    for (r = undoStack->link;; r = r->link) {
        if (r->tag & kUndoCountsChange) {
            counted++;
            wasModified = r->tag & kUndoWasModified;
            r->tag &= uint8_t(~(kUndoCountsChange | kUndoWasModified));
        }
        if (r == bottom) break;
    }
    if (counted == 0) return records;
    bottom->tag &= uint8_t(~kUndoWasModified);
    bottom->tag |= uint8_t(kUndoCountsChange | wasModified);
    if (counted > 1) {
        SyncSavePoint(head, undoStack);
        AddStepsFromSave(undoStack, 1 - counted);
        FollowSavePoint(head, undoStack);
    }
    return records;
}

int PurgeUndoStack(Cell* head, int query) {
    if (!head) return 0;
    return PurgeStack(head, kHeaderKeyUndoStack, query);
}

int PurgeRedoStack(Cell* head, int query) {
    if (!head) return 0;
    return PurgeStack(head, kHeaderKeyRedoStack, query);
}
