// DataFiles in Cells: making a document and its node, releasing whole cell
// trees (with the PixelBuffers, lock handles and undo records they own), the
// sorted HeaderRecords at the head of a document, and the document flags with
// the windows they are told to.
#include "core/datafile.h"

#include <cstdlib>
#include <cstring>

#include "core/docevents.h"
#include "core/documentrun.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "platform/filelock.h"
#include "resources/commandcodes.rh"

std::atomic<uint32_t> DocumentChangeSerial{0};

const char kReadOnlyNotice[] = "This file is currently in \"Read-Only\" mode and cannot be modified.";
const char kRunOwnsDocumentNotice[] = "A run is changing this file: wait for it to finish.";

const HeaderRecordKey kHeaderRecordKeys[] = {
    {kHeaderKeyFileName, nullptr},
    {kHeaderKeyViewState, nullptr},
    {kHeaderKeyUndoStack, nullptr},
    {kHeaderKeyRedoStack, nullptr},
    {kHeaderKeyUnits, "Units"},
    {kHeaderKeyZeroPoint, "ZeroPoint"},
    {kHeaderKeyGridsnaps, "Gridsnaps"},
    {kHeaderKeyDisplay, "Display"},
    {kHeaderKeyPrint, "Print"},
    {kHeaderKeyLayer, "Layer"},
    {kHeaderKeyFont, "Font"},
    {kHeaderKeyBlockRegion, "BlockRegion"},
    {kHeaderKeyNetScan, "NetScan"},
    {kHeaderKeyFloodFill, "FloodFill"},
    {kHeaderKeyDrillIsolation, "DrillIsolation"},
    {kHeaderKeyTopIsolation, "TopIsolation"},
    {kHeaderKeyBottomIsolation, "BottomIsolation"},
    {kHeaderKeyRouteIsolation, "RouteIsolation"},
    {kHeaderKeyPathIsolation, "PathIsolation"},
    {kHeaderKeyBomOut, "BomOut"},
    {kHeaderKeyAutoRoute, "AutoRoute"},
    {kHeaderKeyLibrary, "Library"},
    {kHeaderKeyGerberOut, "GerberOut"},
    {kHeaderKeyGerberFile, "GerberFile"},
    {kHeaderKeyPlaceXYDimension, "PlaceXYDimension"},
    {kHeaderKeyPlaceComponent, "PlaceComponent"},
    {kHeaderKeyDefaultLine, "DefaultLine"},
    {kHeaderKeyDefaultFill, "DefaultFill"},
    {kHeaderKeyDefaultArc, "DefaultArc"},
    {kHeaderKeyDefaultSpiral, "DefaultSpiral"},
    {kHeaderKeyDefaultPad, "DefaultPad"},
    {kHeaderKeyDefaultText, "DefaultText"},
    {kHeaderKeyDefaultPix, "DefaultPix"},
    {kHeaderKeyDefaultVia, "DefaultVia"},
    {kHeaderKeyDefaultComponent, "DefaultComponent"},
    {kHeaderKeySignal, "Signal"},
    {kHeaderKeyPin, "Pin"},
};
const int kHeaderRecordKeyCount = int(sizeof kHeaderRecordKeys / sizeof kHeaderRecordKeys[0]);

const char* HeaderRecordKeyword(uint16_t key) {
    for (const HeaderRecordKey& row : kHeaderRecordKeys)
        if (row.key == key) return row.keyword;
    return nullptr;
}

uint16_t HeaderRecordKeyOf(const char* keyword) {
    if (!keyword) return 0;
    for (const HeaderRecordKey& row : kHeaderRecordKeys)
        if (row.keyword && std::strcmp(row.keyword, keyword) == 0) return row.key;
    return 0;
}

namespace {

// UndoRecord kinds (tag bits 0-3) whose words own cells.
constexpr int kUndoTextBlock = 2;       // word B: a cell with a copy of the block's corners
constexpr int kUndoAdded = 4;           // word B: the item, detached once undone
constexpr int kUndoDeleted = 5;         // word B: the item, detached until undone
constexpr int kUndoLineReplaced = 6;    // word A: the old text chain
constexpr int kUndoReplaced = 7;        // word A: old item, word B: new item
constexpr int kUndoModified = 8;        // word A: snapshot cell with copies of the sub-cells

bool IsHeaderRecord(const Cell* member) { return member->tag == kTagHeaderRecord; }

// A cell that is in no ring and whose words hold data: its chain, then itself.
void FreeLooseRecord(Cell* cell) {
    if (!cell) return;
    FreeChain(cell);
    FreeCell(cell);
}

// A run of cells joined by their link words.
void FreeLinkedCells(Cell* first) {
    while (first) {
        Cell* next = first->link;
        FreeCell(first);
        first = next;
    }
}

Cell* ReleaseMember(Cell* member);

// Releases every member of the ring except records with tag byte 0 (windows
// sharing the ring); the head stays.
void ReleaseRingMembers(Cell* head) {
    Cell* member = NextMember(head);
    while (member != head) {
        if (member->tag == 0) {
            member = NextMember(member);
            continue;
        }
        member = ReleaseMember(member);
    }
}

// A head hanging on a member's link (a DataFile head, an inner-list head):
// its members, then the head itself, whose link only points back.
void ReleaseHangingRing(Cell* owner) {
    Cell* head = owner->link;
    if (!head) return;
    ReleaseRingMembers(head);
    owner->link = nullptr;
    FreeCell(head);
}

void FreePixelArrayBuffers(Cell* item) {
    for (Cell* sub = item->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kSlotCurrentImage:
            // A packed picture's current image is one plain block.
            if (item->tag == kTagPackedPicture) std::free(sub->b.ptr);
            else FreePixelBuffer(static_cast<PixelBuffer*>(sub->b.ptr));
            sub->b.ptr = nullptr;
            break;
        case kSlotAlternateImage:
        case kSlotSelectionMask:
        case kSlotFeatheredMask:
            FreePixelBuffer(static_cast<PixelBuffer*>(sub->b.ptr));
            sub->b.ptr = nullptr;
            break;
        default:
            break;
        }
    }
}

void ReleaseUndoStack(Cell* record, int onRedoStack) {
    Cell* undo = record->link;
    record->link = nullptr;
    while (undo) {
        Cell* older = undo->link;
        ReleaseUndoRecord(undo, onRedoStack);
        undo = older;
    }
}

// A DataFile head: tag 0 and the EditorKind (or document flags) in the
// sub-type; a Component's inner-list head has sub-type 0.
bool IsDataFileHead(const Cell* cell) { return cell->tag == 0 && cell->subType != 0; }

// Whether a header record is one of the DataFile's own: the header records
// in front of it lead back to a DataFile head. Inside a Component the same
// keys are its parameters (P2 is 0x020E, P3 0x030E) and its ComponentHeader
// (0x000E), plain records that own their chains only. A record in no ring
// is no DataFile's.
bool IsOwnHeaderRecord(const Cell* record) {
    const Cell* c = PrevMember(record);
    while (c != record && IsHeaderRecord(c)) c = PrevMember(c);
    return c != record && IsDataFileHead(c);
}

// A member that is not a ring head: by the kind in its tag's low nibble.
Cell* ReleaseMember(Cell* member) {
    switch (member->tag & 0x0F) {
    case kTagDataFileNode:   // a DataFileNode or a Component: the ring on its link
        ReleaseHangingRing(member);
        break;
    case kTagPixelArray:     // the PixelBuffers of the image slots, then as any item
        FreePixelArrayBuffers(member);
        break;
    case kTagPackedPicture:  // the same, its current image a DIB block
        if (member->tag == kTagPackedPicture) FreePixelArrayBuffers(member);
        break;
    case kTagHeaderRecord:
        if (!IsOwnHeaderRecord(member)) break;
        switch (CellKey(member)) {
        case kHeaderKeyFileName:
            if (Cell* lock = FindSubCell(member, kTagLockHandle)) {
                CloseDocumentLock(lock->a.ptr);
                lock->a.u = 0;
            }
            break;
        case kHeaderKeyUndoStack:
            ReleaseUndoStack(member, 0);
            break;
        case kHeaderKeyRedoStack:
            ReleaseUndoStack(member, 1);
            break;
        case kHeaderKeyDefaultComponent:   // its link is the head of a ring of text lines
            ReleaseHangingRing(member);
            break;
        default:
            break;
        }
        break;
    default:                 // other items, TextLines, QueuedFiles: chain and cell
        break;
    }
    FreeChain(member);
    return ListDeleteCell(member);
}

// Inserts `member` in front of the first member from head.B on that does not
// sort before `key` (and `number`, when numbered); answers that place.
Cell* FindHeaderPlace(Cell* head, uint16_t key, bool numbered, uint16_t number) {
    Cell* member = NextMember(head);
    while (member != head && IsHeaderRecord(member)) {
        uint16_t memberKey = CellKey(member);
        if (memberKey > key) break;
        if (memberKey == key && (!numbered || member->value >= number)) break;
        member = NextMember(member);
    }
    return member;
}

bool IsHeaderKey(uint16_t key) { return (key & 0xFF) == kTagHeaderRecord; }

void TellWindowsShowing(Cell* head) {
    for (EditingWindow* window = NextDocumentWindow(head, nullptr, 1); window;
         window = NextDocumentWindow(head, window, 1))
        DocumentFlagsChanged(window, head);
}

}  // namespace

// ---- Creating and releasing

Cell* CreateDataFile(EditingWindow* window, const char* path, uint32_t kindAndCode) {
    uint8_t kind = uint8_t(KindOf(kindAndCode) & kEditorKindMask);
    uint16_t code = CodeOf(kindAndCode);
    uint32_t tagWord = (uint32_t(kind) << 8) | (uint32_t(code) << 16);
    Cell* head = AllocTaggedCell(tagWord);
    Cell* node = AllocTaggedCell(kTagDataFileNode | tagWord);
    DocumentChangeSerial++;   // a new head may reuse a closed document's address
    if (!head || !node) {
        FreeCell(head);
        FreeCell(node);
        return nullptr;
    }
    MakeRingOfOne(head);
    MakeRingOfOne(node);
    head->link = node;
    node->link = head;
    if (path && *path && !ListAppendText(head, kHeaderKeyFileName, path)) {
        FreeCell(head);
        FreeCell(node);
        return nullptr;
    }
    if (window) {
        Cell* record = WindowRing(window);
        Cell* last = PrevMember(record);
        while (last != record && last->tag != kTagDataFileNode) last = PrevMember(last);
        ListInsertBefore(node, last == record ? record : NextMember(last));
    }
    return head;
}

Cell* ReleaseCellTree(Cell* member) {
    if (!member) return nullptr;
    OrderedCellRelease ordered;
    if ((member->tag & 0x0F) == 0) {
        ReleaseRingMembers(member);
        return member;
    }
    return ReleaseMember(member);
}

int ReleaseUndoRecord(Cell* record, int onRedoStack) {
    if (!record) return 0;
    switch (record->tag & 0x0F) {
    case kUndoTextBlock:
        FreeLooseRecord(record->b.cell);
        break;
    case kUndoAdded:         // the item is in the document until undone
        if (onRedoStack) ReleaseCellTree(record->b.cell);
        break;
    case kUndoDeleted:       // the item is out of the document until redone
        if (!onRedoStack) ReleaseCellTree(record->b.cell);
        break;
    case kUndoLineReplaced:
        FreeLinkedCells(record->a.cell);
        break;
    case kUndoReplaced:      // the item that is out of the document
        ReleaseCellTree(onRedoStack ? record->b.cell : record->a.cell);
        break;
    case kUndoModified:      // the snapshot only: its copies own nothing
        FreeLooseRecord(record->a.cell);
        break;
    default:                 // caret records and unknown kinds own nothing
        break;
    }
    record->link = nullptr;
    FreeCell(record);
    return 1;
}

// ---- Finding and creating

Cell* FindHeaderRecord(Cell* head, uint16_t key) {
    if (!head) return nullptr;
    Cell* member = FindHeaderPlace(head, key, false, 0);
    if (member != head && IsHeaderRecord(member) && CellKey(member) == key) return member;
    return nullptr;
}

Cell* GetHeaderRecord(Cell* head, uint16_t key) {
    if (!head || !IsHeaderKey(key)) return nullptr;
    Cell* member = FindHeaderPlace(head, key, false, 0);
    if (member != head && IsHeaderRecord(member) && CellKey(member) == key) return member;
    return ListAppendTagged(member, key);
}

Cell* GetNumberedHeaderRecord(Cell* head, uint16_t key, uint16_t number) {
    if (!head || !IsHeaderKey(key)) return nullptr;
    Cell* member = FindHeaderPlace(head, key, true, number);
    if (member != head && IsHeaderRecord(member) && CellKey(member) == key && member->value == number)
        return member;
    return ListAppendTagged(member, key | (uint32_t(number) << 16));
}

Cell* GetHeaderSubCell(Cell* head, uint16_t key, uint32_t tagWord) {
    Cell* record = GetHeaderRecord(head, key);
    if (!record) return nullptr;
    if (Cell* sub = FindSubCell(record, uint8_t(tagWord))) return sub;
    Cell* last = record;
    while (last->link) last = last->link;
    return ChainAppend(last, tagWord);
}

Cell* FindHeaderSubCell(Cell* head, uint16_t key, uint8_t tag) {
    return FindSubCell(FindHeaderRecord(head, key), tag);
}

Cell* FindSubCell(Cell* cell, uint8_t tag) {
    if (!cell) return nullptr;
    for (Cell* sub = cell->link; sub; sub = sub->link)
        if (sub->tag == tag) return sub;
    return nullptr;
}

Cell* GetSubCell(Cell* cell, uint8_t tag) {
    if (!cell) return nullptr;
    if (Cell* sub = FindSubCell(cell, tag)) return sub;
    Cell* last = cell;
    while (last->link) last = last->link;
    return ChainAppend(last, tag);
}

// ---- Flags

int NeedsSaving(Cell* head) {
    if (!head) return 0;
    if (head->subType & kDocModified) return 1;
    if (DataFileKind(head) < kEditorPcb) return 0;
    // Every PixelArray, those inside Components too: a Component is entered
    // through its link (its inner-list head), and at the end of an inner list
    // the walk leaves through the head's link back to the Component.
    Cell* member = NextMember(head);
    while (member != head) {
        int kind = member->tag & 0x0F;
        if (kind == kTagPixelArray) {
            Cell* slot = FindSubCell(member, kSlotCurrentImage);
            auto* image = slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr;
            if (image && image->state != kBufferStateNew) return 1;
        }
        member = (kind == kTagDataFileNode && member->link) ? NextMember(member->link) : NextMember(member);
        while (member != head && member->tag == 0 && member->link) member = NextMember(member->link);
    }
    return 0;
}

// The head's spare word holds the line count plus one (0: no counts), the
// node's the widest line's width.
void NoteReadTextCounts(Cell* head, int lines, int widest) {
    Cell* node = head ? head->link : nullptr;
    if (!node || node->tag != kTagDataFileNode || lines < 0 || widest < 0) return;
    head->spare = uint32_t(lines) + 1;
    node->spare = uint32_t(widest);
}

int PeekReadTextCounts(const Cell* head, int* lines, int* widest) {
    const Cell* node = head ? head->link : nullptr;
    if (!node || node->tag != kTagDataFileNode || head->spare == 0) return 0;
    *lines = int(head->spare - 1);
    *widest = int(node->spare);
    return 1;
}

int TakeReadTextCounts(Cell* head, int* lines, int* widest) {
    if (!PeekReadTextCounts(head, lines, widest)) return 0;
    head->spare = 0;
    head->link->spare = 0;
    return 1;
}

int SetModified(Cell* head, int on) {
    if (!head) return 0;
    if (on) {
        head->spare = 0;   // the reader's counts no longer hold
        if (head->subType & (kDocReadOnly | kDocModified)) return 0;
        head->subType |= kDocModified;
    } else {
        if (!(head->subType & kDocModified)) return 0;
        head->subType &= uint8_t(~(kDocModified | kDocAutosaveDirty));
    }
    TellWindowsShowing(head);
    return 1;
}

// A flood fill or track isolation adds items to its document from the
// window's worker, an isolation output run cuts them from a list of
// pointers into it, the net scan log gives items their signals and marks
// and joins nets by rat lines, and the autorouter lays tracks: until the
// run is over the document takes no other change (no edit, no undo, no
// save), from whichever window.
EditingWindow* DocumentRunWindow(Cell* head) {
    for (EditingWindow* window = NextDocumentWindow(head, nullptr, 0); window;
         window = NextDocumentWindow(head, window, 0)) {
        uint32_t code = window->WorkerCommand & 0xFFFF;
        if (window->WorkerThread && (code == CMD_BLOCK_FLOOD_FILL || code == CMD_BLOCK_TRACK_ISOLATION ||
                                     code == CMD_BLOCK_ISOLATION_OUTPUT || code == CMD_NET_SCAN_LOG ||
                                     code == CMD_NET_AUTO_ROUTE))
            return window;
    }
    return nullptr;
}

namespace {

void TellEveryWindow(Cell* head, const char* notice) {
    for (EditingWindow* window = NextDocumentWindow(head, nullptr, 0); window;
         window = NextDocumentWindow(head, window, 0))
        ShowDocumentNotice(window, notice);
}

}  // namespace

int CheckReadOnly(Cell* head, ReadOnlyTelling tell) {
    if (head && DocumentRunWindow(head)) {
        if (tell == kReadOnlyTellUser) {
            ErrorBeep();
            TellEveryWindow(head, kRunOwnsDocumentNotice);
        }
        return 1;
    }
    if (!head || !(head->subType & kDocReadOnly)) return 0;
    if (tell == kReadOnlyTellUser) {
        ErrorBeep();
        TellEveryWindow(head, kReadOnlyNotice);
    }
    return 1;
}

int SetReadOnly(Cell* head, int on) {
    if (!head) return 0;
    bool isReadOnly = head->subType & kDocReadOnly;
    if (bool(on) == isReadOnly) return 0;
    if (on) head->subType |= kDocReadOnly;
    else head->subType &= uint8_t(~kDocReadOnly);
    TellWindowsShowing(head);
    return 1;
}

EditingWindow* NextDocumentWindow(Cell* head, EditingWindow* after, int showingOnly) {
    if (!head) return nullptr;
    Cell* node = head->link;
    if (!node || node->tag != kTagDataFileNode) return nullptr;
    Cell* member = after ? NextMember(WindowRing(after)) : NextMember(node);
    for (; member != node; member = NextMember(member)) {
        if (member->tag != 0) continue;
        EditingWindow* window = WindowOfRingMember(member);
        if (!showingOnly || window->ActiveDataFile == head) return window;
    }
    return nullptr;
}
