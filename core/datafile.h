// DataFiles: one open document held in Cells. Its head carries the editor
// kind, the document flags and the FileTypeCode; its ring holds first the
// HeaderRecords in key order, then the items or TextLines. Here are the head
// and its node in an editing window's ring, making and releasing cell trees,
// the find-or-create functions of HeaderRecords and sub-cells, the table of
// HeaderRecord keys, and the modified and read-only flags.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// ---- Cell tags of the document model.
constexpr uint8_t kTagQueuedFile = 6;
constexpr uint8_t kTagTextLine = 13;      // a line of a text document, its text in the chain
constexpr uint8_t kTagPixelArray = 7;
constexpr uint8_t kTagPackedPicture = 8;   // a PixelArray whose current image became one DIB block (malloc)
constexpr uint8_t kTagHeaderRecord = 14;
constexpr uint8_t kTagDataFileNode = 15;   // also a Component item
constexpr uint8_t kTagLockHandle = 2;      // sub-cell of the FileNameRecord: word A = lock handle
// FileNameRecord sub-cells of the layers above: 1 the file time (format/),
// 3 the line-end form (format/textreaders.h).
constexpr uint8_t kTagFileNotices = 4;     // sub-cell of the FileNameRecord: word A = notices given

// ImageSlot sub-cells of a PixelArray: word B holds the slot's PixelBuffer.
constexpr uint8_t kSlotCurrentImage = 14;
constexpr uint8_t kSlotAlternateImage = 13;
constexpr uint8_t kSlotSelectionMask = 12;
constexpr uint8_t kSlotFeatheredMask = 15;

// An ImageSlot's size: word A holds the width in its low 16 bits and the
// height in the next 16, each a signed 16-bit number.
inline int SlotColumns(const Cell* slot) { return int16_t(uint16_t(slot->a.u32[0])); }
inline int SlotRows(const Cell* slot) { return int16_t(uint16_t(slot->a.u32[0] >> 16)); }
inline void SetSlotSize(Cell* slot, int columns, int rows) {
    slot->a = WordOfInt(int64_t(uint16_t(columns)) | int64_t(uint16_t(rows)) << 16);
}

// ---- EditorKind, in the low four bits of a head's sub-type.
enum EditorKind {
    kEditorText = 1,
    kEditorPcb = 2,
    kEditorSchematic = 3,
    kEditorDrawing = 4,
    kEditorEmbroidery = 5,
    kEditorGisMap = 6,
    kEditorPixel = 7,
    kEditorAstro = 8,
    kEditorImageMap = 9,
};
constexpr uint8_t kEditorKindMask = 0x0F;

// A document's kind and type in one word, as readers, writers, dialogs and
// the file queue pass them: (EditorKind << 16) | FileTypeCode.
constexpr uint32_t KindAndCode(uint32_t editorKind, uint16_t fileTypeCode) {
    return editorKind << 16 | fileTypeCode;
}
constexpr uint32_t KindOf(uint32_t kindAndCode) { return kindAndCode >> 16; }
constexpr uint16_t CodeOf(uint32_t kindAndCode) { return uint16_t(kindAndCode & 0xFFFF); }

// ---- Document flags, in the high four bits of a head's sub-type.
constexpr uint8_t kDocBackupMade = 0x10;     // backups made; also: loaded only in part
constexpr uint8_t kDocReadOnly = 0x20;
constexpr uint8_t kDocAutosaveDirty = 0x40;  // changed since the last auto-save
constexpr uint8_t kDocModified = 0x80;       // unsaved changes

// The notice of CheckReadOnly.
extern const char kReadOnlyNotice[];

// ---- HeaderRecord keys: tag 14 | record number << 8, compared as unsigned
// 16-bit numbers. The first four have no keyword in the data format.
constexpr uint16_t kHeaderKeyFileName = 0x000E;
constexpr uint16_t kHeaderKeyViewState = 0x010E;
constexpr uint16_t kHeaderKeyUndoStack = 0x020E;
constexpr uint16_t kHeaderKeyRedoStack = 0x030E;
constexpr uint16_t kHeaderKeyUnits = 0x100E;
constexpr uint16_t kHeaderKeyZeroPoint = 0x110E;
constexpr uint16_t kHeaderKeyGridsnaps = 0x120E;
constexpr uint16_t kHeaderKeyDisplay = 0x130E;
constexpr uint16_t kHeaderKeyPrint = 0x140E;
constexpr uint16_t kHeaderKeyLayer = 0x150E;
constexpr uint16_t kHeaderKeyFont = 0x160E;
constexpr uint16_t kHeaderKeyBlockRegion = 0x170E;
constexpr uint16_t kHeaderKeyNetScan = 0x200E;
constexpr uint16_t kHeaderKeyFloodFill = 0x210E;
constexpr uint16_t kHeaderKeyDrillIsolation = 0x220E;
constexpr uint16_t kHeaderKeyTopIsolation = 0x230E;
constexpr uint16_t kHeaderKeyBottomIsolation = 0x240E;
constexpr uint16_t kHeaderKeyRouteIsolation = 0x250E;
constexpr uint16_t kHeaderKeyPathIsolation = 0x260E;
constexpr uint16_t kHeaderKeyBomOut = 0x270E;
constexpr uint16_t kHeaderKeyAutoRoute = 0x280E;
constexpr uint16_t kHeaderKeyLibrary = 0x300E;
constexpr uint16_t kHeaderKeyGerberOut = 0x310E;
constexpr uint16_t kHeaderKeyGerberFile = 0x320E;
constexpr uint16_t kHeaderKeyPlaceXYDimension = 0x4E0E;
constexpr uint16_t kHeaderKeyPlaceComponent = 0x4F0E;
constexpr uint16_t kHeaderKeyDefaultLine = 0x510E;
constexpr uint16_t kHeaderKeyDefaultFill = 0x520E;
constexpr uint16_t kHeaderKeyDefaultArc = 0x530E;
constexpr uint16_t kHeaderKeyDefaultSpiral = 0x540E;
constexpr uint16_t kHeaderKeyDefaultPad = 0x550E;
constexpr uint16_t kHeaderKeyDefaultText = 0x560E;
constexpr uint16_t kHeaderKeyDefaultPix = 0x570E;
constexpr uint16_t kHeaderKeyDefaultVia = 0x580E;
constexpr uint16_t kHeaderKeyDefaultComponent = 0x5F0E;
constexpr uint16_t kHeaderKeySignal = 0x700E;
constexpr uint16_t kHeaderKeyPin = 0x710E;

// One row of the key table: the key and its data-format keyword (null for the
// records the format does not write).
struct HeaderRecordKey {
    uint16_t key;
    const char* keyword;
};
extern const HeaderRecordKey kHeaderRecordKeys[];
extern const int kHeaderRecordKeyCount;

// The keyword of a key; null when the key has none or is not in the table.
const char* HeaderRecordKeyword(uint16_t key);
// The key of a data-format keyword (exact spelling); 0 when there is none.
uint16_t HeaderRecordKeyOf(const char* keyword);

// The 16-bit key of a cell (tag | sub-type << 8).
inline uint16_t CellKey(const Cell* cell) { return uint16_t(CellTagWord(cell)); }

// ---- Creating and releasing

// Makes a DataFile head (tag 0, sub-type = EditorKind, value = FileTypeCode,
// an empty ring) and its DataFileNode (tag 15, same kind and code), linked to
// each other, with a FileNameRecord holding the path when a non-empty path is
// given. The node goes into the window's document ring directly after its
// last DataFileNode, or in front of the record when the ring has none; with
// no window it stays a ring of one. The new document is not made the active
// one. `kindAndCode` is (EditorKind << 16) | FileTypeCode. Null, with nothing
// kept, when the pool gives out.
Cell* CreateDataFile(EditingWindow* window, const char* path, uint32_t kindAndCode);

// Frees a ring member with everything that hangs from it and answers its
// follower in its ring (null when it was alone). By the low nibble of its tag:
//  0  a ring head (DataFile head, EditingWindow record, inner-list head):
//     every member of its ring is released except members whose tag byte is
//     0 (the other records sharing a window ring); the head itself stays and
//     is the answer;
//  15 a DataFileNode or Component: the ring hanging on its link is released
//     and its head freed, then the member itself; so releasing a node closes
//     its whole document;
//  7  a PixelArray: the PixelBuffers of its image slots are freed first;
//  14 a HeaderRecord: the FileNameRecord's lock is closed; the undo and redo
//     stacks free what their records own (detached items, snapshots);
//     DefaultComponent's ring is released;
//  else its chain, then the member.
// Null for null.
Cell* ReleaseCellTree(Cell* member);

// Frees one UndoRecord that has been taken off its stack, with what it owns on
// that stack (onRedoStack 0: the undo stack, else the redo stack): items kept
// detached, snapshots, old text chains, block copies. 1, or 0 for null.
int ReleaseUndoRecord(Cell* record, int onRedoStack);

// ---- Finding and creating. Every search starts at head.B and steps on while
// the member is a HeaderRecord whose key sorts before the wanted one.

// The HeaderRecord with this key, or null. Creates nothing.
Cell* FindHeaderRecord(Cell* head, uint16_t key);
// The HeaderRecord with this key, made at its sorted place when missing. Null
// for a null head, a key that is not a HeaderRecord key (low byte not 14), or
// when the pool gives out.
Cell* GetHeaderRecord(Cell* head, uint16_t key);
// The HeaderRecord with this key and 16-bit value, made at its place (by key,
// then by number) when missing. Null as GetHeaderRecord.
Cell* GetNumberedHeaderRecord(Cell* head, uint16_t key, uint16_t number);
// The first sub-cell whose tag is the low byte of `tagWord` in the record with
// this key; the record and the sub-cell (with the whole tag word, at the end
// of the chain) are made when missing. Null as GetHeaderRecord.
Cell* GetHeaderSubCell(Cell* head, uint16_t key, uint32_t tagWord);
// The first sub-cell with this tag of the record with this key; null when
// either is missing. Creates nothing.
Cell* FindHeaderSubCell(Cell* head, uint16_t key, uint8_t tag);
// The first sub-cell with this tag in the cell's chain; null when none or the
// cell is null.
Cell* FindSubCell(Cell* cell, uint8_t tag);
// The first sub-cell with this tag, appended at the end of the chain when
// there is none. Null for a null cell or when the pool gives out.
Cell* GetSubCell(Cell* cell, uint8_t tag);

// ---- Flags

// Counts changes to documents: raised by every journal record, every undo or
// redo step moved and every DataFile made. What is derived from a document's
// text and kept between calls (the HTML nesting states of the painter)
// compares it to know when it has gone stale; code that changes a document
// outside the journal raises it too.
extern std::atomic<uint32_t> DocumentChangeSerial;


inline int DataFileKind(const Cell* head) { return head->subType & kEditorKindMask; }

// 1 when the document has unsaved changes: the modified bit, or (for graphic
// kinds) a PixelArray whose current image has changed since it was loaded or
// saved. 0 otherwise and for null.
int NeedsSaving(Cell* head);

// ---- Counts made while a text was read
// A text reader that read a whole file into a DataFile without lines notes
// how many TextLines it made and the widest one's display width, so that
// the view shows the text without walking every line again. They are kept
// in the spare words of the head and of its DataFileNode until the view
// takes them; marking the document modified drops them.
void NoteReadTextCounts(Cell* head, int lines, int widest);
// 1 with the counts when the head carries them, 0 otherwise; TakeReadText-
// Counts also drops them.
int PeekReadTextCounts(const Cell* head, int* lines, int* widest);
int TakeReadTextCounts(Cell* head, int* lines, int* widest);

// on: sets the modified bit; refused (0) when the document is read-only or
// modified already. off: clears the modified and auto-save bits; refused when
// not modified. After a change every window of the document's ring that
// shows it is told (DocumentFlagsChanged); answers 1.
int SetModified(Cell* head, int on);

// Whether CheckReadOnly tells the user about a refusal.
enum class ReadOnlyTelling : uint8_t {
    kReadOnlySilently,   // only the answer
    kReadOnlyTellUser,   // ErrorBeep and kReadOnlyNotice in every window of the ring
};
using enum ReadOnlyTelling;

// 0 when the document may be changed (or the head is null). For a read-only
// document answers 1; with kReadOnlyTellUser it first plays ErrorBeep and
// shows kReadOnlyNotice in every window of the document's ring. While a
// window's worker changes the document (see kRunOwnsDocumentNotice) it
// answers 1 too, telling with ErrorBeep and that notice in every window.
int CheckReadOnly(Cell* head, ReadOnlyTelling tell);

// Sets or clears the read-only bit; refused (0) when it is already so. Tells
// the windows as SetModified does; answers 1 after a change.
int SetReadOnly(Cell* head, int on);

// The windows of a document's ring: the next EditingWindow record after
// `after` (null: from the start), walking the ring of the head's node; null
// when there is none further. With `showingOnly` set only the records whose
// active DataFile is this head.
EditingWindow* NextDocumentWindow(Cell* head, EditingWindow* after, int showingOnly);
