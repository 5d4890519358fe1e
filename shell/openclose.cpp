// Putting editing windows into the list, making their frames, and closing
// them with their records.
#include "shell/openclose.h"

#include "core/datafile.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/textentry.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "shell/frameclass.h"
#include "shell/worker.h"

namespace {

// Windows owned by the closing frame stay, on their own; a report window
// whose log it was opens a new log next time.
void ReleaseCompanions(EditingWindow* record) {
    if (!record->Frame) return;
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node)) {
        EditingWindow* other = WindowOfNode(node);
        if (other == record) continue;
        if (other->LinkedWindow == record->Frame) {
            other->LinkedWindow = nullptr;
            ReleaseFrameOwner(other->Frame);
        }
        if (other->LogWindow == record->Frame) other->LogWindow = nullptr;
    }
}

}  // namespace

void ReleaseViewHolds(EditingWindow* record) {
    // Both point into the documents, and the carried items' ring runs
    // through the record itself: neither may outlive it. A document shared
    // with another window keeps its items unmarked and visible there.
    bool holding = record->TextEntry || NextMember(&record->GrabList) != &record->GrabList;
    if (holding && record->CrossHairState == kCrossHairDrawn) {
        // The carried items ride on the cross-hair's XOR picture: taken off
        // the screen with it, and the cross-hair drawn again after the
        // next repaint.
        BeginScreenOutput(record->View);
        EraseCrossHair(record);
        EndScreenOutput();
        record->CrossHairState = kCrossHairPending;
    }
    AbandonTextEntry(record);
    DropGrab(record);
    record->PriorityClickStep = record->ClickStep = nullptr;
    record->PriorityCancelStep = record->CancelStep = nullptr;
}

bool SharesRing(EditingWindow* record) {
    Cell* self = WindowRing(record);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0) return true;
    return false;
}

void InsertEditingWindow(EditingWindow* record, EditingWindow* share) {
    if (share) {
        record->CreationTick = share->CreationTick;
        record->OptionFlags = share->OptionFlags;
        record->Header.subType = uint8_t((record->Header.subType & 0xF0) | EditorKindOf(share));
        ListInsertBefore(WindowRing(record), WindowRing(share));
        ListInsertBefore(record->Header.link, share->Header.link);
    } else {
        ListInsertBefore(record->Header.link, &EditingWindowList);
    }
}

EditingWindow* CreateEditingWindow(EditingWindow* record, EditingWindow* share) {
    std::string className = NextFrameClassName(0);
    if (!record) record = NewEditingWindowRecord(0, 0);
    if (!record) return nullptr;
    if (MonitorTable.count > 0 && record->Monitor >= MonitorTable.count) record->Monitor = MonitorTable.count - 1;
    InsertEditingWindow(record, share);
    if (OpenFrameWindow(record, className.c_str())) return record;
    CloseEditingWindow(record);
    return nullptr;
}

int CloseEditingWindow(EditingWindow* record) {
    if (!record) return 0;
    StopWorkerThread(record);
    Cell* node = record->Header.link;
    if (node) ListUnlink(node);
    ReleaseCompanions(record);
    ReleaseViewHolds(record);
    DestroyFrameWindows(record);
    if (!SharesRing(record)) ReleaseCellTree(WindowRing(record));
    FreeEditingWindowRecord(record);
    return 1;
}
