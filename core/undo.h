// The UndoJournal of a document: every change a command makes to a graphic
// document is recorded as an UndoRecord on the undo stack (HeaderRecord
// 0x020E), records are grouped into undo steps by a join mark, and undo and
// redo move whole steps between the undo and the redo stack (0x030E) while
// putting the document back. The journal also keeps the modified flag in step
// with the saved state. Freeing what a record owns is ReleaseUndoRecord's job
// (datafile.h); the text editor undoes its own record kinds itself.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/datafile.h"

struct EditingWindow;

// ---- UndoRecord: link = the next older record of its stack; tag = kind in
// bits 0-3 and the marks below; word A and word B by kind.

constexpr uint8_t kUndoKindMask = 0x0F;
constexpr uint8_t kUndoCountsChange = 0x20;   // opened a step that changes the document (kUndoNewStep)
constexpr uint8_t kUndoWasModified = 0x40;    // the document was modified when this record opened its step
constexpr uint8_t kUndoJoined = 0x80;         // the step goes on with the next older record

// Kinds. Words: A, then B.
constexpr uint8_t kUndoTextCaret = 0;     // caret position, caret position (text editor)
constexpr uint8_t kUndoTextBlock = 2;     // -, a cell with a copy of the block's corners (text editor)
constexpr uint8_t kUndoAdded = 4;         // re-insertion anchor once undone, the item
constexpr uint8_t kUndoDeleted = 5;       // re-insertion anchor, the item kept detached
constexpr uint8_t kUndoLineReplaced = 6;  // the old text chain, the line (text editor)
constexpr uint8_t kUndoReplaced = 7;      // the old item, the new item
constexpr uint8_t kUndoModified = 8;      // the snapshot, the item

// The saved state. The 16-bit value of the undo stack's HeaderRecord counts,
// as a signed number, the counting steps (records marked kUndoCountsChange)
// between the state last saved and the current one: undo takes one off, redo
// and a new step add one. It reads 0x8000 once that state has left the
// history (a purge of the stack that held it, a change made behind it, or a
// count too large to keep), and stays so until the next save. The document is
// modified exactly when the value is not 0. A save needs no call here:
// whenever the journal finds the document not modified it takes the current
// state as the saved one; finding it modified while the count says "at the
// saved state", it takes the change as one made outside the journal, which no
// undo can take back.

// ---- Recording. Each call takes the DataFile head, purges the redo stack,
// pushes one record on the undo stack (made on demand) and answers 1; 0 with
// nothing done when the head or an item is null, an item to be taken out is
// in no ring, or the pool gives out.

// Where a record goes among the steps of the journal.
enum class UndoJoin : int8_t {
    // Opens a step that counts as a change: the record carries
    // kUndoWasModified when the document was modified already; the document
    // becomes modified and changed since the auto-save.
    kUndoNewStep,
    // Joins the step below it (kUndoJoined).
    kUndoJoinStep,
    // A step of its own that leaves the modified state alone (JournalDeleted
    // joins instead, as with kUndoJoinStep).
    kUndoQuietStep,
};
using enum UndoJoin;

// The join of the record a command makes after `recorded` others of its
// step: the first opens the step, the rest join it.
constexpr UndoJoin UndoJoinAt(int recorded) { return recorded == 0 ? kUndoNewStep : kUndoJoinStep; }

// The caller has linked the item into the document, or does so next.
int JournalAdded(Cell* head, Cell* item, UndoJoin join);
// Unlinks the item from its ring here and keeps the member that followed it
// as the place to put it back.
int JournalDeleted(Cell* head, Cell* item, UndoJoin join);
// Puts the new item (detached, or already linked right in front of the old
// one) at the old one's place and unlinks the old one.
int JournalReplaced(Cell* head, Cell* oldItem, Cell* newItem, UndoJoin join);
// Takes a snapshot of the item now: its tag word and copies of its sub-cells.
// The caller then changes the item in place. Undo gives back the tag word
// (but for the window's marks in the high nibble of the tag, which stay as
// they are) and the sub-cells. Not journalled: the image slots of a
// PixelArray, which stay with the item (images are changed through the
// pixel editor's own undo, or by JournalReplaced), and the inner ring of a
// Component or any other record whose link heads a ring; of those only the
// tag word is kept.
int JournalModified(Cell* head, Cell* item, UndoJoin join);

// A record of the given kind and words on the undo stack of the
// document, made as the recording calls above make theirs (redo purged,
// join as above); for the text editor's own kinds. Null with nothing done
// when the head is null or the pool gives out.
Cell* PushUndoRecord(Cell* head, uint8_t kind, CellWord a, CellWord b, UndoJoin join);

// ---- The saved state for callers that move records between the stacks
// themselves (the text editor, whose records put back window state too).

// Takes the modified flag as the truth about the saved state: call before
// moving records.
void SyncUndoSavePoint(Cell* head);
// After moving records: `steps` counting steps were redone (positive) or
// undone (negative); the modified flag follows the count.
void MoveUndoSavePoint(Cell* head, int steps);

// Pops the records of one step (every step with `all`) from `from` and pushes
// them on `to`, turned around: a pushed record is joined when the record
// popped before it was, so the other stack meets the step's records in the
// opposite order and still as one step. `apply(record)` puts the record's
// change into effect and answers false when it could not; such a record is
// released (ReleaseUndoRecord) instead of pushed. The first record a redo
// pushes opens its step again, so it takes `wasModified` as a recording call
// would. Answers the number of pushed records that count as a change.
template <class Apply>
int MoveJournalRecords(Cell* from, Cell* to, int redo, int all, bool wasModified, Apply&& apply) {
    int counted = 0;
    bool previousJoined = false;
    bool first = true;
    while (Cell* record = from->link) {
        from->link = record->link;
        record->link = nullptr;
        bool joined = record->tag & kUndoJoined;
        if (apply(record)) {
            if (record->tag & kUndoCountsChange) counted++;
            record->tag &= uint8_t(~kUndoJoined);
            if (previousJoined) record->tag |= kUndoJoined;
            if (redo && first) {
                record->tag &= uint8_t(~kUndoWasModified);
                if (wasModified) record->tag |= kUndoWasModified;
            }
            record->link = to->link;
            to->link = record;
        } else {
            ReleaseUndoRecord(record, redo);
        }
        previousJoined = joined;
        first = false;
        if (!all && !joined) break;
    }
    return counted;
}
// The step on top of the undo stack changes the document after all (it was
// opened by a record that changed nothing, such as a caret position): its
// bottom record is marked as counting, once, and the document becomes
// modified. 1 when it was marked now, 0 when it was so already or there is
// no step.
int CountTopUndoStep(Cell* head);

// The record on top of the document's undo stack, or null: a mark for
// JoinUndoStepsSince.
Cell* UndoStackTop(Cell* head);
// Makes the records pushed on the undo stack since `mark` was its top (null:
// since it was empty) one step, together with the step the oldest of them
// joins, so that a command made of many steps (Replace All) is undone and
// redone whole. The step counts as one change: the saved-state count loses
// the steps joined into it. Answers the number of records above the mark;
// 0, changing nothing, when there are none or the mark is no longer on the
// stack.
int JoinUndoStepsSince(Cell* head, Cell* mark);

// ---- Undo and redo, on the window's active document: one step, or every
// step with `all` set. 0 when the window has no active DataFile, the stack
// record is missing or the stack is empty; 1 otherwise. Records of kinds the
// graphic journal does not know are dropped when met. The changed area is
// handed to every window showing the document (DocumentAreaChanged), and a
// touched BlockRegion record is reported (DocumentBlockRegionChanged).
int UndoStep(EditingWindow* window, int all);
int RedoStep(EditingWindow* window, int all);

// With `query` set: 1 when the stack holds a record, else 0; nothing changes.
// Otherwise frees every record of the stack with what it owns (1), or answers
// 0 when the stack is missing or empty.
int PurgeUndoStack(Cell* head, int query);
int PurgeRedoStack(Cell* head, int query);
