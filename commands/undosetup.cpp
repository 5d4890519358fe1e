// The Undo and Setup menus.
#include "commands/undosetup.h"

#include <cstdint>

#include "commands/placedialogs.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/grablist.h"
#include "graphic/pick.h"
#include "core/decode.h"
#include "platform/messagebox.h"
#include "render/backbuffer.h"
#include "render/screendevice.h"
#include "resources/commandcodes.rh"

namespace {

// Tags of the two coordinate cells that SetupZeroPoint writes into the zero point header record, x
// first and y chained behind it.
constexpr uint8_t kZeroPointX = 4;
constexpr uint8_t kZeroPointY = 8;
constexpr int kMaxDepth = 64;   // component nesting followed

// The grab list is a ring whose head sits in the window, so a head that follows itself means
// nothing is being carried.
bool Carrying(EditingWindow* w) { return NextMember(&w->GrabList) != &w->GrabList; }

// A null pointer or a zero cell is left unwritten, so MirrorItem can pass on the cells an index
// function filled in without testing each one.
void Negate(Cell* cell) {
    if (cell && !IsZeroCell(cell)) SetCellDouble(cell, -CellDouble(cell));
}

// Negates a pair of bounds and exchanges them, so that minimum stays below maximum.
void NegateBounds(Cell* low, Cell* high) {
    if (!low || !high || IsZeroCell(low) || IsZeroCell(high)) return Negate(low), Negate(high);
    // Both values are read before either cell is written, since each result goes into the other
    // cell. Bounds 2 and 5 become -5 and -2.
    double l = CellDouble(low), h = CellDouble(high);
    SetCellDouble(low, -h);
    SetCellDouble(high, -l);
}

// Rewrites the item's own cells in place and keeps no copy, so the caller has to journal the item
// first, as MirrorRing does.
void MirrorItem(Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine: {   // ends or bounds, bulge and outline
        LineCells c;
        if (!IndexLineCells(&c, item)) break;
        // An item with fill vertices holds bounds in x1 and x2, and these must stay in order. A
        // plain line holds two ends that keep their roles, so ends at 2 and 5 simply become -2 and
        // -5.
        if (FirstFillVertex(item)) NegateBounds(c.x1, c.x2);
        else Negate(c.x1), Negate(c.x2);
        // Mirroring reverses the sense of turning, so the bulge changes sign while its size stays.
        if (c.bulge && !IsZeroCell(c.bulge)) SetCellDouble(c.bulge, -CellDouble(c.bulge));
        for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v)) Negate(v);
        break;
    }
    case kItemArc: {   // the start mirrored with the sweep kept
        ArcCells c;
        IndexArcCells(&c, item);
        Negate(c.centerX);
        // Mirroring turns the old end of the arc into its new start, which is why the sweep can
        // keep its sign. A start of 0.1 with a sweep of 0.25 turns ends at 0.35 and gets the new
        // start 0.65.
        if (!IsZeroCell(c.start)) SetTurns(c.start, 1 - (GetCellValue(c.start) + GetCellValue(c.sweep)));
        ReflectTurns(c.rotation, 0.5);
        break;
    }
    case kItemSpiral: {
        SpiralCells c;
        IndexSpiralCells(&c, item);
        Negate(c.centerX), Negate(c.x1), Negate(c.x2);
        // The two ends of the spiral trade places, done by exchanging the tags and leaving the
        // values where they are. It needs all four cells, because exchanging only some would pair
        // a radius with the wrong angle. Both angles are then reflected, so it no longer matters
        // which pointer carries which tag.
        if (!IsZeroCell(c.radius1) && !IsZeroCell(c.radius2) && !IsZeroCell(c.angle1) && !IsZeroCell(c.angle2)) {
            c.radius1->tag = kSpiralRadius2, c.radius2->tag = kSpiralRadius1;
            c.angle1->tag = kSpiralAngle2, c.angle2->tag = kSpiralAngle1;
            ReflectTurns(c.angle1, 0.5), ReflectTurns(c.angle2, 0.5);
        }
        break;
    }
    case kItemPad: {
        PadCells c;
        IndexPadCells(&c, item);
        Negate(c.centerX);
        ReflectTurns(c.rotation, 0.5);
        break;
    }
    case kItemText: {   // runs the other way, mirrored
        TextCells c;
        IndexTextCells(&c, item);
        Negate(c.x), Negate(c.length);
        // The negated length already turns the text by half a turn, so the rotation is reflected
        // about 1.0 here and not about 0.5 as for the pad.
        ReflectTurns(c.rotation, 1.0);
        break;
    }
    case kItemPixelArray: {
        PixelArrayCells c;
        IndexPixelArrayCells(&c, item);
        Negate(c.x);
        // The mirror flags are toggled and not set, so mirroring the document a second time
        // cancels the first.
        if (!IsZeroCell(c.transform)) c.transform->subType ^= kPixMirrorXPending;
        if (c.currentImage && !IsZeroCell(c.currentImage) && !(c.currentImage->subType & 1))
            c.currentImage->subType ^= 2;
        break;
    }
    default: break;
    }
}

// A ring of items, components entered. Each item is journalled before it changes.
int MirrorRing(Cell* head, Cell* ring, int* index, int depth) {
    if (depth > kMaxDepth) return 1;
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        // Header records of the document itself are not drawn items and stay as they are. A
        // component's own header is dealt with when its component is met, below.
        if (m->tag == kTagHeaderRecord && depth == 0) continue;
        if (kind == kItemComponent) {
            if (!m->link) continue;
            ComponentCells c;
            if (IndexComponentCells(&c, m)) {
                // The header is the first member of the component's ring. It is the cell
                // journalled here, before the insertion x and the bounds are written, because
                // these changes are made outside the walk of that ring.
                Cell* header = NextMember(m->link);
                if (!JournalModified(head, header, UndoJoinAt((*index)++))) return 0;
                Negate(c.x);
                NegateBounds(c.x1, c.x2);
            }
            // The header was journalled and mirrored above; the walk skips it.
            if (!MirrorRing(head, m->link, index, depth + 1)) return 0;
            continue;
        }
        if (kind == kItemHeaderRecord || kind == kItemListHead) continue;
        if (kind < kItemLine || kind > kItemPixelArray || kind == kItemDefaultFill) continue;
        if (!JournalModified(head, m, UndoJoinAt((*index)++))) return 0;
        MirrorItem(m);
    }
    return 1;
}

// Returns 1 once a command has been dealt with, even when there was nothing to undo and it only
// beeped. A return of 0 means the command was refused or the code is unknown.
int UndoMenu(EditingWindow* w, uint32_t code) {
    Cell* head = w->ActiveDataFile;
    // A flood fill or track isolation still adding items: its step is not
    // complete, and taking items out under the worker would lose them.
    uint32_t running = w->WorkerCommand & 0xFFFF;
    if (w->WorkerThread && (running == CMD_BLOCK_FLOOD_FILL || running == CMD_BLOCK_TRACK_ISOLATION ||
                            running == CMD_BLOCK_ISOLATION_OUTPUT)) {
        ErrorBeep();
        return 0;
    }
    switch (code) {
    case CMD_UNDO_EVENT:
    case CMD_UNDO_ALL:
        if (!UndoStep(w, code == CMD_UNDO_ALL)) ErrorBeep();
        return 1;
    case CMD_REDO_EVENT:
    case CMD_REDO_ALL:
        if (!RedoStep(w, code == CMD_REDO_ALL)) ErrorBeep();
        return 1;
    case CMD_PURGE_UNDO:
    case CMD_PURGE_REDO: {
        bool undo = code == CMD_PURGE_UNDO;
        // The call with 1 only asks whether there is anything to purge; the purge itself is the
        // call with 0 after the user has confirmed. An empty stack therefore beeps without putting
        // the question.
        if (!(undo ? PurgeUndoStack(head, 1) : PurgeRedoStack(head, 1))) {
            ErrorBeep();
            return 1;
        }
        SuspendCursor(w, 1);
        int answer = ShowMessageBox(w->Frame,
                                    undo ? "Are You Sure?\n\nPurging the Un-Do stack cannot be un-done.\nAll data will be lost."
                                         : "Are You Sure?\n\nPurging the Re-Do stack cannot be un-done.\nAll data will be lost.",
                                    undo ? "Un-Do Purge" : "Re-Do Purge", kMessageBoxOkCancel);
        SuspendCursor(w, 0);
        if (answer == kMessageAnswerOk) undo ? PurgeUndoStack(head, 0) : PurgeRedoStack(head, 0);
        return 1;
    }
    default:
        ErrorBeep();
        return 0;
    }
}

int SetupZeroPoint(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    // The command is a toggle: a zero point with either coordinate set is cleared, and one at the
    // origin is moved to the cursor.
    if (w->ZeroPoint.x != 0 || w->ZeroPoint.y != 0) {
        w->ZeroPoint = {0, 0};
    } else {
        PlayPeep();
        w->ZeroPoint = w->CursorPoint;
        // A picture under the cursor keeps the point too, in its own pixels.
        Cell* array = w->Zoom > 0 ? PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, 1 / w->Zoom) : nullptr;
        PixelArrayData d;
        if (array) DecodePixelArray(&d, array);
        // d is decoded only when an array was found, so array has to be tested before any field of
        // d. The resolution is a divisor in the next two lines.
        if (array && d.image && d.resolution > 0) {
            d.image->referenceX = (w->CursorPoint.x - d.x1) / d.resolution;
            // Image rows count down from the top while y grows upwards, hence the subtraction from
            // the last row. With 100 rows and a resolution of 0.01, a cursor 0.2 above y1 is 20
            // pixels up and gives row 79.
            d.image->referenceY = (d.rows - 1) - (w->CursorPoint.y - d.y1) / d.resolution;
        }
    }
    Cell* record = GetHeaderRecord(head, kHeaderKeyZeroPoint);
    if (record) {
        // The old coordinates are dropped before new ones are chained on, so the record never
        // holds two pairs. The record itself stays, as the new x cell hangs from it and y hangs
        // from x.
        FreeChain(record);
        Cell* x = ChainAppendValue(record, kZeroPointX, kCoordinateSubType, WordOf(w->ZeroPoint.x), WordOfInt(0));
        if (x) ChainAppendValue(x, kZeroPointY, kCoordinateSubType, WordOf(w->ZeroPoint.y), WordOfInt(0));
    }
    InvalidateStatusBar(w);
    return 1;
}

// The set-up dialogs, each modal with the cross-hair suspended; what a
// confirmed one changed marks the document modified.
int SetupDialog(EditingWindow* w, uint32_t code) {
    struct SetupTemplate {
        uint32_t code;
        const char* name;
        int init;
    };
    // The row for the library manager only lets its code pass the lookup below; its name and init
    // value are not used, as that dialog is opened by a call of its own.
    static const SetupTemplate kTemplates[] = {
        {CMD_SETUP_LIBRARY_FILES, "SetupLibraryFiles", int(CMD_SETUP_LIBRARY_FILES)},
        {CMD_SETUP_GRID_SNAPS, "SetupGridSnaps", int(CMD_SETUP_GRID_SNAPS)},
        {CMD_SETUP_LAYERS, "SetupLayers", int(CMD_SETUP_LAYERS)},
        {CMD_SETUP_PARAMETERS, "FileParameters", 0},
        {CMD_SETUP_LIBRARY_ADD_DELETE, "SetupLibraryAddDel", int(CMD_SETUP_LIBRARY_ADD_DELETE)},
    };
    const SetupTemplate* t = nullptr;
    for (const SetupTemplate& row : kTemplates)
        if (row.code == code) t = &row;
    if (!t) return 0;
    SuspendCursor(w, 1);
    // The library manager lives with the components, above the dialogs.
    intptr_t result = code == CMD_SETUP_LIBRARY_ADD_DELETE ? intptr_t(OpenLibraryManagerDialog(w, nullptr, nullptr))
                                                           : OpenCommandDialog(w, t->name, t->init);
    // The cursor is resumed before the result is looked at, so that the early return for a missing
    // dialog does not leave it suspended.
    SuspendCursor(w, 0);
    if (result == kNoSuchDialog) {
        ErrorBeep();
        return 0;
    }
    Cell* head = w->ActiveDataFile;
    switch (code) {
    case CMD_SETUP_LIBRARY_FILES:   // the library list of the document
        if (result) SetModified(head, 1);
        break;
    case CMD_SETUP_GRID_SNAPS:      // the grid: recomputed at its next use
        if (result) {
            w->GridStep = 0;
            SetModified(head, 1);
        }
        break;
    case CMD_SETUP_LAYERS:         // what the view shows changed
    case CMD_SETUP_PARAMETERS:
        if (result) {
            SetModified(head, 1);
            InvalidateView(w);
        }
        break;
    case CMD_SETUP_LIBRARY_ADD_DELETE:  // components may have changed whatever the answer
        w->RedrawRequest = kRepaintAll;
        InvalidateView(w);
        break;
    }
    return 1;
}

int SetupMirrorView(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    // Tested before the walk, because MirrorRing changes the items in place from the first one on.
    if (CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    int index = 0;
    if (!MirrorRing(head, head, &index, 0)) {
        // The pool gave out part way: what was mirrored is taken back whole.
        UndoStep(w, 0);
        ErrorBeep();
        return 0;
    }
    // The old right edge, negated, becomes the new left edge, so the same part of the drawing
    // stays in view. With origin 2, width 800 and zoom 100 the view spans 2 to 10; the new origin
    // is -10 and the span -10 to -2.
    if (w->Zoom > 0) w->ViewOrigin.x = -(w->ViewOrigin.x + ClientWidth(w) / w->Zoom);
    w->ZeroPoint.x = -w->ZeroPoint.x;
    if (w->CrossHairState != kCrossHairOff) {
        BeginScreenOutput(w->View);
        // The cross-hair is erased while the cursor still holds the old position, and drawn again
        // only if it was showing.
        int shown = EraseCrossHair(w);
        ScrollPointIntoView(w, -w->CursorPoint.x, w->CursorPoint.y);
        if (shown) DrawCrossHair(w);
        EndScreenOutput();
    } else {
        w->CursorPoint.x = -w->CursorPoint.x;
    }
    if (w->Frame) InvalidateWindowRect(w->Frame, nullptr);
    InvalidateView(w);
    return 1;
}

}  // namespace

// Runs the walk alone, without the read-only test, the view change and the repaint of
// SetupMirrorView; these are left to the caller. Component headers are counted along with the
// items, since each takes an index too.
int MirrorDocumentItems(Cell* head) {
    int index = 0;
    MirrorRing(head, head, &index, 0);
    return index;
}

int OnUndoCommand(EditingWindow* window, uint32_t code, int32_t source) {
    if (!window->ActiveDataFile) {
        PlayBeop();
        return 0;
    }
    // A carried placement is settled before the code is looked at, so Redo and the purges also do
    // no more than put it down, and return 0.
    if (Carrying(window)) {
        // The placement still on the cursor is put down; the next Undo takes it back.
        BeginScreenOutput(window->View);
        int shown = EraseCrossHair(window);
        CommitGrab(window);
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
        return 0;
    }
    return UndoMenu(window, code);
}

int OnSetupCommand(EditingWindow* window, uint32_t code, int32_t source) {
    // The thread colours window works without a document.
    if (code == CMD_SETUP_EMBROIDERY) return ToggleToolWindow(window, kEmbroideryWindow);
    if (!window->ActiveDataFile) return 0;
    switch (code) {
    case CMD_SETUP_LIBRARY_FILES:
    case CMD_SETUP_GRID_SNAPS:
    case CMD_SETUP_LAYERS:
    case CMD_SETUP_PARAMETERS:
    case CMD_SETUP_LIBRARY_ADD_DELETE: return SetupDialog(window, code);
    case CMD_SETUP_ZERO_POINT: return SetupZeroPoint(window);
    case CMD_SETUP_ORTHO_MODE: {
        BeginScreenOutput(window->View);
        int shown = EraseCrossHair(window);
        // The mask makes the four modes a cycle: after mode 3 comes 4 & 3, which is 0.
        window->OrthoMode = OrthoModes((window->OrthoMode + 1) & 3);
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
        InvalidateStatusBar(window);
        return 1;
    }
    case CMD_SETUP_MIRROR_VIEW: return SetupMirrorView(window);
    default:   // the set-up dialogs are opened by their own code
        ErrorBeep();
        return 0;
    }
}
