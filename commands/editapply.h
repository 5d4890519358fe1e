// The appliers of the Edit menu's Line, Filled Solid, Arc and Spiral
// commands: after the item's property dialog rewrote the working record
// (DefaultLine, DefaultFill, DefaultArc, DefaultSpiral) and answered its
// edit word, they build a replacement for the picked item, or for every
// item that matches it in the chosen scope, and put each in its place as one
// undo step. Pads, texts and components are in edittext.h; the scan shared
// with them is here.
#pragma once

#include <cstdint>

#include "commands/block.h"
#include "core/cell.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"

// The edit word: mode, filters, scrutinize bits (one per attribute, from
// bit 12) and modify bits (from bit 0). Lines and Arcs keep their mode in
// bits 28-31 and their filter boxes in bits 24-27; the other kinds keep
// their mode in bits 24-27.
constexpr int kEditScrutinizeShift = 12;
constexpr uint32_t kEditFilterComponent = 1u << 24;
constexpr uint32_t kEditFilterBlock = 1u << 25;
constexpr uint32_t kEditFilterHighlight = 1u << 26;
constexpr uint32_t kEditOtherKind = 1u << 27;
inline int EditLineArcMode(uint32_t answer) { return int(answer >> 28); }
// Whether the answer takes the attribute of modify bit `bit` from the
// working record, and whether it edits only candidates equal in it.
inline bool EditModifies(uint32_t answer, int bit) { return (answer >> bit) & 1; }
inline bool EditScrutinizes(uint32_t answer, int bit) { return (answer >> (bit + kEditScrutinizeShift)) & 1; }
inline int EditOtherMode(uint32_t answer) { return int((answer >> 24) & 0x0F); }

// Editing modes.
constexpr int kEditThisItem = 1;
constexpr int kEditComponent = 2;
constexpr int kEditLinesInFile = 3;       // Line and Arc
constexpr int kEditContiguous = 4;        // Line
constexpr int kEditInBlock = 3;           // Fill, Spiral, Pad, Text
constexpr int kEditInFile = 4;            // Fill, Spiral, Pad, Text

// Bounds of the contiguous walk: points waiting to be followed.
constexpr int kContiguousStackPoints = 1024;

// Each answers 1 (an applier never refuses). Without a matching candidate
// nothing is journalled. The picked item loses its marks 0x40 and 0x80
// first; the changed area is invalidated in the window.
int ApplyLineEdit(EditingWindow* window, Cell* picked, uint32_t answer);
int ApplyFillEdit(EditingWindow* window, Cell* picked, uint32_t answer);
int ApplyArcEdit(EditingWindow* window, Cell* picked, uint32_t answer);
int ApplySpiralEdit(EditingWindow* window, Cell* picked, uint32_t answer);

// ---- Shared with the pad, text and component appliers

// One applier call: the document, the area changed, the journal index of
// the next replacement (0 opens the undo step, the rest join it).
struct EditRun {
    EditingWindow* window;
    Cell* head;
    Extents changed;
    int index;
};
EditRun StartEditRun(EditingWindow* window, Cell* picked);
// Puts the replacement in the old item's place with the run's journal
// index; the area of both is taken in, a text measured once linked. 0 (the replacement freed) when the
// journal refuses.
int ReplaceInRun(EditRun* run, Cell* oldItem, Cell* replacement);
// Invalidates the changed area; answers 1.
int FinishEditRun(EditRun* run);

// The head of the ring that holds the item (the first member whose kind
// nibble is 0), or null when none is met within the ring.
Cell* RingHeadOf(Cell* item);

// The next item of a scan that enters every unmarked Component and returns
// from its inner ring through the ring head; null once the scan is back at
// `scope`. `depth` counts the Components entered; with `enter` false
// Components are passed over like other items.
Cell* NextScanItem(Cell* scope, Cell* item, int* depth, bool enter);

// The ring a scan of modes 2 to 4 starts from: the ring holding the picked
// item for "entire component", else the document.
Cell* EditScopeRing(Cell* head, Cell* picked, int mode);

// Walks the scope of modes 2 to 4 of the Fill, Spiral, Pad and Text
// appliers, entering every unmarked Component; "all in block" takes only
// items that touch the block on one of its layers. `edit` answers a
// candidate's replacement or null; each replacement is put in place and the
// walk goes on after it.
template <typename Edit>
void ScanEditScope(EditRun* run, Cell* picked, int mode, Edit edit) {
    Cell* scope = EditScopeRing(run->head, picked, mode);
    WindowShape block(run->window);
    int depth = 0;
    for (Cell* c = NextScanItem(scope, scope, &depth, true); c; c = NextScanItem(scope, c, &depth, true)) {
        if (mode == kEditInBlock && !ClassifyItemInBlock(&block.shape, c, &block.shape.layers)) continue;
        Cell* replacement = edit(c);
        if (replacement && ReplaceInRun(run, c, replacement)) c = replacement;
    }
}

// Building a replacement's chain in order. A missing attribute (null or the
// ZeroCell) given to Copy becomes a zero cell of that code.
struct ChainBuilder {
    Cell* tail;
    bool failed;
};
ChainBuilder StartChain(Cell* item);
Cell* CopyToChain(ChainBuilder* chain, uint8_t code, const Cell* cell);
// A copy of each text cell (tag 0) of the record's chain.
void CopyTextToChain(ChainBuilder* chain, const Cell* record);
// A signal cell (code 2) naming the signal of `signal` (word B), when it
// names one.
void CopySignalToChain(ChainBuilder* chain, const Cell* signal);
// A replacement with the tag byte of `like`, the sub-type and layer, no
// sub-cells yet; null when the pool gives out.
Cell* NewReplacement(const Cell* like, uint8_t subType, uint16_t layer);
// A replacement of the candidate `like` on the working record's layer
// (modify bit 0) or its own.
Cell* NewEditedReplacement(uint32_t answer, const Cell* record, const Cell* like, uint8_t subType);
// Whether a candidate agrees with the picked item in layer (bit 0) and
// origin (bit 9), each where the answer scrutinizes it.
bool SamePlacing(uint32_t answer, const Cell* item, const Cell* picked);
// Likewise in signal (bit 7) and colour (bit 8).
bool SameSignalColour(uint32_t answer, const Cell* signal, const Cell* pickedSignal, const Cell* colour,
                      const Cell* pickedColour);
// Frees a replacement that was never linked (after a failed build).
void DiscardReplacement(Cell* item);
// The replacement once its chain is built, or null (freed) when the pool
// gave out on the way.
Cell* FinishReplacement(Cell* item, const ChainBuilder& chain);
// The end of a replacement built from the working record alone: the
// record's signal and, when it has one, its text, then as FinishReplacement.
Cell* FinishFromWorking(Cell* item, ChainBuilder* chain, const Cell* record, const Cell* signal, const Cell* text);
// A null cell or the ZeroCell: an attribute the item does not have.
inline bool IsMissingCell(const Cell* cell) { return !cell || IsZeroCell(cell); }
// True when the colour cell is present and its word A is not negative (a
// working record's "no colour" is -1).
bool ColourGiven(const Cell* colour);
// True when the record's text starts with a character above a blank.
bool TextGiven(const Cell* text);

// ---- The working records

// The working record of the item's kind (DefaultLine, DefaultFill,
// DefaultArc, DefaultSpiral, DefaultPad, DefaultText), or 0 for other kinds.
uint16_t WorkingRecordKey(const Cell* item);
// Copies the picked item into its working record before its property dialog
// opens: the record's chain is replaced by copies of the item's sub-cells
// and its 16-bit value by the item's layer. Lines, fills, arcs and spirals
// keep style (or type) and origin in the 16-bit value of the record's width
// cell, made when the item has none; a pad's record starts with a type cell
// whose sub-type is the pad's. Answers the record, or null for another kind
// or when the pool gives out (the record is then left empty).
Cell* CopyItemToWorkingRecord(Cell* head, Cell* item);
