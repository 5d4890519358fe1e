// Images and plots added to the shown document: the new PixelArray item, the
// readers tried on one open file, and the undo step of what came in.
#include "shell/import.h"

#include <algorithm>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/undo.h"
#include "format/chains.h"
#include "platform/file.h"

namespace {

bool IsGivenPath(const char* path) { return path && static_cast<unsigned char>(path[0]) > ' '; }

// Where a new PixelArray goes by default: in front of the first member that
// is neither a HeaderRecord nor an unmarked PixelArray (the head itself when
// there is none, which appends).
Cell* DefaultPixelArrayPlace(Cell* head) {
    Cell* member = NextMember(head);
    while (member != head && (member->tag == kTagHeaderRecord || member->tag == kTagPixelArray))
        member = NextMember(member);
    return member;
}

// A PixelArray item with its insertion point at 0, 0 and no pending
// rotation, linked in front of `before`. Null, with nothing linked, when the
// pool gives out.
Cell* NewPixelArrayItem(Cell* before) {
    Cell* item = AllocTaggedCell(kTagPixelArray);
    if (!item) return nullptr;
    if (!ChainAppendValue(item, kPixX, kCoordinateSubType, WordOf(0.0), WordOfInt(0)) ||
        !ChainAppendValue(item, kPixY, kCoordinateSubType, WordOf(0.0), WordOfInt(0)) ||
        !ChainAppendValue(item, kPixTransform, 0, WordOf(0.0), WordOfInt(0))) {
        FreeChain(item->link);
        FreeCell(item);
        return nullptr;
    }
    ListInsertBefore(item, before);
    return item;
}

// The file opened with its first block read, for the image readers and the
// importers alike; null when it cannot be opened. FreeBufferedFile closes it.
BufferedFile* OpenWithFirstBlock(const char* path) {
    BufferedFile* file = NewBufferedFile();
    if (!file) return nullptr;
    if (!OpenReadFile(file, path)) {
        FreeBufferedFile(file);
        return nullptr;
    }
    ReadFileBlock(file);
    return file;
}

// A new PixelArray in front of `before` read from the open file; null, with
// the item released, when no image reader takes the file.
Cell* ReadImageItem(EditingWindow* window, Cell* before, BufferedFile* file, const char* path, uint32_t kindAndCode) {
    Cell* item = NewPixelArrayItem(before);
    if (!item) return nullptr;
    // The readers find the document's folder by walking the ring back from
    // the item, so it is linked in before they run.
    if (ReadPixelImage(window, item, file, path, CodeOf(kindAndCode))) return item;
    ReleaseCellTree(item);
    return nullptr;
}

std::vector<Cell*> MembersOf(Cell* head) {
    std::vector<Cell*> members;
    for (Cell* member = NextMember(head); member != head; member = NextMember(member)) members.push_back(member);
    return members;
}

// The members of `head` that are not in `before`, in ring order.
std::vector<Cell*> AddedMembers(Cell* head, const std::vector<Cell*>& before) {
    std::vector<Cell*> added;
    for (Cell* member : MembersOf(head))
        if (std::find(before.begin(), before.end(), member) == before.end()) added.push_back(member);
    return added;
}

// Records the items that came in as one undo step. HeaderRecords (layers a
// merge added) stay when the step is undone, as layers the document lacked.
// Should the journal run out of cells the document is still marked modified,
// so the import cannot be lost unsaved.
void JournalImport(Cell* head, const std::vector<Cell*>& added) {
    UndoJoin join = kUndoNewStep;
    bool whole = true;
    for (Cell* member : added) {
        if (member->tag == kTagHeaderRecord) continue;
        if (!JournalAdded(head, member, join)) whole = false;
        else join = kUndoJoinStep;
    }
    if (join == kUndoNewStep || !whole) SetModified(head, 1);
}

}  // namespace

Cell* ReadPixelFileAsItem(EditingWindow* window, Cell* before, const char* path, uint32_t kindAndCode) {
    if (!window || !window->ActiveDataFile || !IsGivenPath(path)) return nullptr;
    char full[kMaxPathSize];
    if (!CompletePath(path, full, sizeof full)) return nullptr;
    BufferedFile* file = OpenWithFirstBlock(full);
    if (!file) return nullptr;
    Cell* head = window->ActiveDataFile;
    Cell* item = ReadImageItem(window, before ? before : DefaultPixelArrayPlace(head), file, full, kindAndCode);
    FreeBufferedFile(file);
    return item;
}

PixelBuffer* ReadPixelFileImage(const char* path, uint32_t kindAndCode) {
    if (!IsGivenPath(path)) return nullptr;
    char full[kMaxPathSize];
    if (!CompletePath(path, full, sizeof full)) return nullptr;
    BufferedFile* file = OpenWithFirstBlock(full);
    if (!file) return nullptr;
    PixelBuffer* image = nullptr;
    // An item of no document: a ring of its own, so the readers find no
    // document folder and releasing it unlinks nothing else.
    if (Cell* item = NewPixelArrayItem(nullptr)) {
        MakeRingOfOne(item);
        if (ReadPixelImage(nullptr, item, file, full, CodeOf(kindAndCode))) {
            if (Cell* slot = FindSubCell(item, kSlotCurrentImage)) {
                image = static_cast<PixelBuffer*>(slot->b.ptr);
                slot->b = WordOfPtr(nullptr);
            }
        }
        ReleaseCellTree(item);
    }
    FreeBufferedFile(file);
    return image;
}

int ImportFileIntoDataFile(EditingWindow* window, const char* path, uint32_t kindAndCode) {
    if (!IsGivenPath(path)) return 0;
    if (!window || !window->ActiveDataFile) return 0;
    Cell* head = window->ActiveDataFile;
    if (CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    char full[kMaxPathSize];
    BufferedFile* file = CompletePath(path, full, sizeof full) ? OpenWithFirstBlock(full) : nullptr;
    if (!file) {
        ErrorBeep();
        return 0;
    }

    std::vector<Cell*> before = MembersOf(head);
    bool taken = ReadImageItem(window, DefaultPixelArrayPlace(head), file, full, kindAndCode) != nullptr;
    if (!taken) {
        SeekFile(file, 0);
        taken = RunShortImportChain(window, head, file, full, CodeOf(kindAndCode)) != 0;
    }
    FreeBufferedFile(file);
    std::vector<Cell*> added = AddedMembers(head, before);
    if (!taken) {
        // Nothing took the file, or an importer failed part-way: whatever
        // it added goes again, so the document is as it was.
        for (Cell* member : added) ReleaseCellTree(member);
        ErrorBeep();
        return 0;
    }
    JournalImport(head, added);
    return 1;
}
