// The GrabList: the items an editing window carries on its cursor. Grabbing
// puts a working copy of a document item on the list (linked back to the
// item, which gets a mark and stays as it is); transforms and the preview
// change only the copies; CommitGrab writes them into the document as one
// undo step and DropGrab throws them away. New items being placed ride on
// the same list with nothing behind them.
#pragma once

#include <climits>
#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Grab marks in the high nibble of a node's tag.
constexpr uint8_t kGrabFirstPoint = 0x10;    // the first point follows the cursor
constexpr uint8_t kGrabSecondPoint = 0x20;   // the second point follows
constexpr uint8_t kGrabWhole = 0x30;         // the whole item follows
constexpr uint8_t kGrabPreviewOnly = 0x40;   // a preview; a new node with it (and not 0x80) is not committed
constexpr uint8_t kGrabCarried = 0x80;
constexpr uint8_t kGrabNotMoved = 0xC0;      // both: shown in the document only, neither moved nor drawn

// Mode bits of AddGrabbedItem and AddGrabbedText: the low four go into the
// node's tag as 0x10 to 0x80; 0x04 with 0x08 marks the document item for
// attention (0x20) rather than as grabbed (0x80).
constexpr int kGrabModeNoHighlight = 0x40;   // the document item is not drawn highlighted
constexpr int kGrabModeNoMark = 0x80;        // the document item gets no mark

// The document item a node stands for: the word B of its back-link (the
// first sub-cell with tag and sub-type 0 and word A 0), or null for a new
// item.
Cell* GrabbedDocumentItem(Cell* node);
// A new Component being placed: kind 15 whose link word heads its own
// item list (a ring head, whose previous word is set).
bool IsNewComponentNode(const Cell* node);
// The number of top-level nodes; with a limit, counting stops there (a
// caller that asks whether there is exactly one node need not walk a
// carried block of many thousands).
int GrabNodeCount(EditingWindow* window, int limit = INT_MAX);

// Puts a working copy of the item on the GrabList with the mode's marks (a
// node of the same item already there only gains the marks), marks the
// document item and, unless the mode says not to, draws it highlighted
// (when a screen output is open). A Component's node holds only its
// back-link. 1; 0 with nothing changed when the pool gives out.
int AddGrabbedItem(EditingWindow* window, Cell* item, int mode);

// AddGrabbedItem for an item known not to be on the list yet: it does not
// look for a node of the item first, so a block of many items is put on the
// list in a time that grows only with their number.
int AppendGrabbedItem(EditingWindow* window, Cell* item, int mode);

// AddGrabbedItem for a Text of a component, whose copy shows what "&n" or
// "&@" names (the parameter record's text, the following pad's signal
// name). Without a component list, or for another kind: AddGrabbedItem.
int AddGrabbedText(EditingWindow* window, Cell* item, Cell* componentList, int mode);

// Writes the working copies into the active document as one undo step:
// changed copies replace their items, new items are added, a line shrunk
// below 1% of its width is deleted; the area touched is invalidated. 1 when
// the list held nodes, 0 when it was empty. Without an active document it
// drops instead.
int CommitGrab(EditingWindow* window);

// Empties the list, unmarking the document items and invalidating their
// area; new items are freed. 1 when the list held nodes, 0 when empty.
int DropGrab(EditingWindow* window);
