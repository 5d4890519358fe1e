// The Block menu and the click steps that define the block.
#include "commands/block.h"
#include "commands/isolationruns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "commands/blockclip.h"
#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/extents.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/grabtransform.h"
#include "platform/messagebox.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

// The hairline of a polyline preview edge: the smallest positive normal double.
constexpr double kHairlineWidth = DBL_MIN;
constexpr int kHairlineDecimals = 3;
constexpr int kOrdinalWordLimit = 20;   // from here on the points are "additional"
constexpr uint8_t kPreviewSegmentFixed = 0x40 | kItemLine;
constexpr uint8_t kPreviewSegmentRubber = 0x40 | kGrabSecondPoint | kItemLine;   // second end on the cursor
constexpr uint8_t kPreviewSegmentClosing = 0x40 | kGrabFirstPoint | kItemLine;   // first end on the cursor

// The value a new region record gets: 0 while the animated perimeter option is on, otherwise the
// filled outline.
uint16_t OutlineValue(const EditingWindow* w) {
    return (w->OptionFlags & kOptionAnimatedBlockPerimeter) ? 0 : kBlockOutlineFilled;
}

void ClearSteps(EditingWindow* w) { InstallClickStep(w, nullptr, nullptr, ""); }

void ResetBlockTransform(EditingWindow* w) { w->BlockTransform = NoBlockTransform(); }

bool RegionBounds(Cell* region, Extents* e) {
    *e = EmptyExtents();
    return GrowExtents(e, region) != 0;
}

// Takes the BlockRegion out of the document as a deletion joined to the
// step before it, and has its area redrawn.
void RemoveBlockRegion(EditingWindow* w, bool invalidate) {
    Cell* head = w->ActiveDataFile;
    Cell* region = head ? FindHeaderRecord(head, kHeaderKeyBlockRegion) : nullptr;
    if (region) {
        Extents e;
        // The bounds are taken while the region is still in the document, since the redraw needs
        // them after it has gone.
        bool bounded = RegionBounds(region, &e);
        JournalDeleted(head, region, kUndoQuietStep);
        if (invalidate && bounded) InvalidateWorldRect(w, e);
    }
    // Cleared even when no region was found, so that DefinedBlock does not keep pointing at a
    // record that has left the document.
    w->DefinedBlock = nullptr;
}

Cell* AppendPoint(Cell* last, int decimals, double x, double y) {
    // The answer is the new last cell, or null when a cell could not be made. Callers append
    // further only while it is not null, so a failure ends the chain where it stands.
    last = AppendValue(last, kLineVertexX, decimals, x);
    return last ? AppendValue(last, kLineVertexY, decimals, y) : nullptr;
}

// A new BlockRegion record, empty, recorded as an added record of a step
// of its own that leaves the modified state alone.
Cell* NewBlockRegion(EditingWindow* w) {
    // Both shapes remove an earlier region at a click before they come here, so no points are left
    // over from it. The caller appends the coordinates after the record has been journalled.
    Cell* region = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyBlockRegion);
    if (!region) return nullptr;
    region->value = OutlineValue(w);
    w->DefinedBlock = region;
    JournalAdded(w->ActiveDataFile, region, kUndoQuietStep);
    return region;
}

// ---- Polyline preview segments on the GrabList

Cell* AddSegment(EditingWindow* w, Cell* before, uint8_t tag, double x1, double y1, double x2, double y2) {
    Cell* node = AllocTaggedCell(tag);
    if (!node) return nullptr;
    // The list is a ring, so passing its head as the cell to insert before puts the segment last.
    ListInsertBefore(node, before);
    int d = UnitPrecision(w);
    Cell* last = AppendValue(node, kLineWidth, kHairlineDecimals, kHairlineWidth);
    if (last) last = AppendValue(last, kLineX1, d, x1);
    if (last) last = AppendValue(last, kLineY1, d, y1);
    if (last) last = AppendValue(last, kLineX2, d, x2);
    if (last) last = AppendValue(last, kLineY2, d, y2);
    return node;
}

WorldPoint SegmentEnd(Cell* node, int end) {
    return end == 1 ? WorldPoint{SubValue(node, kLineX1), SubValue(node, kLineY1)}
                    : WorldPoint{SubValue(node, kLineX2), SubValue(node, kLineY2)};
}

// Each axis is compared by itself, so the reach is a square around the point, and a difference of
// exactly t is already outside.
bool Coincide(WorldPoint a, WorldPoint b, double t) { return std::abs(a.x - b.x) < t && std::abs(a.y - b.y) < t; }

void ShowPolylinePrompt(EditingWindow* w, int n) {
    // n is the number of the point to click next. At n = 4 three points are in place, the fewest
    // that make a block, so from there on the prompt offers escape as the way to complete it.
    char word[32];
    OutCursor out = OutCursorOf(word, sizeof word);
    if (n < kOrdinalWordLimit) AppendOrdinalWord(out, n, 0);
    else AppendText(out, "additional");
    std::string message = std::string("Select ") + word +
                          (n < 4 ? " point of polyline block or <escape> to cancel."
                                 : " point or <escape> to complete the polyline block.");
    ShowFunctionMessage(w, message.c_str());
    SetPrompt(w->StepPrompt, (std::string("Block Polyline: Select ") + word + " point.").c_str());
    InvalidateStatusBar(w);
}

// Pairs with EraseCrossHair, whose answer is passed as shown, so a cross-hair that was hidden
// before a step stays hidden after it.
void Redraw(EditingWindow* w, bool shown) {
    if (shown) DrawCrossHair(w);
}

// Starts a command that waits for clicks on the block: steps, prompt, the
// transform reset and the cross-hair taken up.
void StartDefinition(EditingWindow* w, uint32_t code, int32_t source, ClickStepHandler click,
                     ClickStepHandler cancel, const char* prompt) {
    InstallClickStep(w, click, cancel, prompt);
    ShowCommandFunctionMessage(w, 'C', code);
    ResetBlockTransform(w);
    InvalidateStatusBar(w);
    StartCommandCrossHair(w, source);
}

// Move, copy and paste share this ending: a click runs PasteTargetStep and escape runs
// CancelPasteStep.
void InstallTargetStep(EditingWindow* w, uint32_t code, const char* prompt) {
    InstallClickStep(w, PasteTargetStep, CancelPasteStep, prompt);
    ShowCommandFunctionMessage(w, 'C', code);
    InvalidateStatusBar(w);
}

bool NeedBlock(EditingWindow* w) {
    if (w->DefinedBlock) return true;
    PlayBeop();
    return false;
}

bool Writable(EditingWindow* w) { return !CheckReadOnly(w->ActiveDataFile, kReadOnlyTellUser); }

}  // namespace

// ---- Rectangle

int BlockFirstCornerStep(EditingWindow* w) {
    // Kept for the second corner step, which joins it with the cursor position of the next click.
    w->FirstPoint = w->CursorPoint;
    BeginScreenOutput(w->View);
    // The cross-hair is off the screen while the rubber band mode and the region change. The
    // earlier block is removed here, so the second corner step starts a new record.
    bool shown = EraseCrossHair(w) != 0;
    w->RubberBandMode = kRubberBandRectangle;
    RemoveBlockRegion(w, true);
    Redraw(w, shown);
    EndScreenOutput();
    // The cancel step set by StartDefinition is handed on, so escape still leads to
    // CancelBlockDefine.
    InstallClickStep(w, BlockSecondCornerStep, w->CancelStep, "Block Rectangle: Select second corner point.");
    w->RubberBandOrigin = w->CursorPoint;
    ShowFunctionMessage(w, "Select second corner of rectangular block or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 0;
}

int BlockSecondCornerStep(EditingWindow* w) {
    // The corners may be clicked in any order: (30, 10) and (10, 40) give x from 10 to 30 and y
    // from 10 to 40.
    double x0 = std::min(w->FirstPoint.x, w->CursorPoint.x), x1 = std::max(w->FirstPoint.x, w->CursorPoint.x);
    double y0 = std::min(w->FirstPoint.y, w->CursorPoint.y), y1 = std::max(w->FirstPoint.y, w->CursorPoint.y);
    Cell* region = NewBlockRegion(w);
    if (region) {
        int d = UnitPrecision(w);
        // The bounds go in first, then the four corners in order round the rectangle. A polyline
        // region gets the same kinds of cell, so the reference step serves both shapes.
        Cell* last = ChainEnd(region);
        last = AppendValue(last, kLineX1, d, x0);
        if (last) last = AppendValue(last, kLineY1, d, y0);
        if (last) last = AppendValue(last, kLineX2, d, x1);
        if (last) last = AppendValue(last, kLineY2, d, y1);
        if (last) last = AppendPoint(last, d, x0, y0);
        if (last) last = AppendPoint(last, d, x1, y0);
        if (last) last = AppendPoint(last, d, x1, y1);
        if (last) last = AppendPoint(last, d, x0, y1);
    }
    InstallClickStep(w, BlockReferenceStep, w->CancelStep, "Block Rectangle: Select source reference point.");
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    w->RubberBandMode = kRubberBandNone;
    DrawBlockOutline(w);
    Redraw(w, shown);
    EndScreenOutput();
    ShowFunctionMessage(w, "Select reference point of rectangular block or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 0;
}

int BlockReferenceStep(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    Cell* region = head ? FindHeaderRecord(head, kHeaderKeyBlockRegion) : nullptr;
    if (region) {
        w->DefinedBlock = region;
        // The reference point is kept twice, in the window and in the region's own cells. The Y
        // cell is looked for first and, when missing, appended behind the X cell.
        w->SourceReferencePoint = w->CursorPoint;
        Cell* x = GetSubCell(region, kBlockReferenceX);
        if (x) {
            x->subType = ValueSubType(kReferenceDecimals, 0);
            SetCellDouble(x, w->CursorPoint.x);
            Cell* y = FindSubCell(region, kBlockReferenceY);
            if (!y) y = ChainAppend(x, kBlockReferenceY);
            if (y) {
                y->subType = ValueSubType(kReferenceDecimals, 0);
                SetCellDouble(y, w->CursorPoint.y);
            }
        }
        // The visible layers, in number order, are the block's layers.
        Cell* last = ChainEnd(region);
        // The scan ends at the first item that is no header record, or when an entry could not be
        // made. A layer is passed over when it has no screen cell or when that cell holds
        // 0x1000000 or more.
        for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord && last; m = NextMember(m)) {
            if (CellKey(m) != kHeaderKeyLayer) continue;
            Cell* screen = FindSubCell(m, kLayerCodeScreen);
            if (!screen || screen->a.u >= 0x1000000) continue;
            // Each entry carries the layer's number and a pointer to its record.
            last = ChainAppendFields(last, kBlockLayerEntry, 0, m->value, WordOfInt(0), WordOfPtr(m));
        }
    }
    ClearSteps(w);
    w->OrthoMode = kOrthoOff;
    ShowStatusText(w, "Block has been defined.");
    ShowFunctionMessage(w, "A block has been defined.");
    InvalidateStatusBar(w);
    return 0;
}

int CancelBlockDefine(EditingWindow* w) {
    BeginScreenOutput(w->View);
    // Serves escape and the release command alike. After the first corner only the rubber band is
    // there, after the second only the region, so each is tested for by itself.
    if (w->ActiveDataFile && FindHeaderRecord(w->ActiveDataFile, kHeaderKeyBlockRegion)) {
        bool shown = EraseCrossHair(w) != 0;
        RemoveBlockRegion(w, true);
        Redraw(w, shown);
    }
    EndScreenOutput();
    ClearSteps(w);
    if (w->RubberBandMode == kRubberBandRectangle) {
        BeginScreenOutput(w->View);
        bool shown = EraseCrossHair(w) != 0;
        w->RubberBandMode = kRubberBandNone;
        Redraw(w, shown);
        EndScreenOutput();
    }
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, "");
    InvalidateStatusBar(w);
    return 0;
}

// ---- Polyline

int BlockPolylinePointStep(EditingWindow* w) {
    double t = PickTolerance(w);
    Cell* list = &w->GrabList;
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    w->RubberBandMode = kRubberBandDashedCrossHair;
    if (w->ActiveDataFile && FindHeaderRecord(w->ActiveDataFile, kHeaderKeyBlockRegion)) {
        DrawBlockOutline(w);
        RemoveBlockRegion(w, (w->OptionFlags & kOptionAnimatedBlockPerimeter) != 0);
    }
    // One point makes one segment. From two points on there is a segment for each point and a
    // closing one at the end, so 2 points make 3 nodes and 3 points make 4.
    int n = GrabNodeCount(w);
    bool add = false;
    WorldPoint p = w->CursorPoint;
    Cell* e = nullptr;   // the segment a new one follows
    if (n == 0) {
        add = true;
    } else {
        WorldPoint first = SegmentEnd(NextMember(list), 1);
        e = PrevMember(list);
        if (n > 1) {   // the closing segment is not one of the points
            e = PrevMember(e);
            n--;
        }
        // The last segment starts at the previous point and its second end is on the cursor, so b
        // is the point being clicked.
        WorldPoint a = SegmentEnd(e, 1), b = SegmentEnd(e, 2);
        if (Coincide(a, b, t)) {
            // A click on the previous point takes it back.
            Cell* before = PrevMember(e);
            DeleteRecord(e);
            n--;
            if (n >= 1) before->tag = kPreviewSegmentRubber;
            if (n == 1) DeleteRecord(PrevMember(list));   // the closing segment
        } else if (!Coincide(first, b, t)) {
            // Reached when the click is on neither the previous nor the first point. A click on
            // the first point adds nothing; escape is what completes the block.
            e->tag = kPreviewSegmentFixed;
            // The new segment starts from the stored end of the last one, not from the cursor, so
            // neighbours share exactly the same point.
            p = b;
            add = true;
        }
    }
    if (add) {
        w->RubberBandOrigin = p;
        // Right behind e means ahead of the closing segment, which has to stay last because both
        // this step and the end step skip it by its position.
        Cell* next = e ? NextMember(e) : list;
        AddSegment(w, next, kPreviewSegmentRubber, p.x, p.y, p.x, p.y);
        n++;
        if (n == 2) {
            // At n = 2, e is the first segment, so its start is the first point of the polyline.
            WorldPoint start = SegmentEnd(e, 1);
            AddSegment(w, list, kPreviewSegmentClosing, p.x, p.y, start.x, start.y);
        }
    }
    Redraw(w, shown);
    EndScreenOutput();
    ShowPolylinePrompt(w, n + 1);
    return 0;
}

int BlockPolylineEndStep(EditingWindow* w) {
    Cell* list = &w->GrabList;
    // This is the polyline's escape step. Three points and the closing segment make 4 nodes; with
    // fewer, no region is made and the command just ends.
    int n = GrabNodeCount(w);
    const char* message = "";
    if (n >= 4) {
        Cell* region = NewBlockRegion(w);
        if (region) {
            int d = UnitPrecision(w);
            // The limits start inside out, so the first vertex sets all four of them.
            double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
            Cell* last = ChainEnd(region);
            // The closing segment, last in the list, is left out. Every other segment gives its
            // first end, a clicked point, so the cursor's place at the moment of the escape does
            // not become a vertex.
            for (Cell* node = NextMember(list); last && NextMember(node) != list; node = NextMember(node)) {
                WorldPoint v = SegmentEnd(node, 1);
                last = AppendPoint(last, d, v.x, v.y);
                x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
            }
            if (last) last = AppendValue(last, kLineX1, d, x0);
            if (last) last = AppendValue(last, kLineY1, d, y0);
            if (last) last = AppendValue(last, kLineX2, d, x1);
            if (last) last = AppendValue(last, kLineY2, d, y1);
        }
        // From here on escape gives the block up, so the cancel step changes from this function to
        // CancelBlockDefine.
        InstallClickStep(w, BlockReferenceStep, CancelBlockDefine, "Block Polyline: Select source reference point.");
        message = "Select reference point of polyline block or <escape> to cancel.";
    } else {
        ClearSteps(w);
    }
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    w->RubberBandMode = kRubberBandNone;
    // An escape before the first click can find an earlier block still defined, since it is a
    // click that removes it.
    if (w->DefinedBlock) DrawBlockOutline(w);
    while (NextMember(list) != list) DeleteRecord(NextMember(list));
    w->RubberBandOrigin = {0.0, 0.0};
    Redraw(w, shown);
    EndScreenOutput();
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, message);
    InvalidateStatusBar(w);
    return 0;
}

// ---- The menu

int OnBlockCommand(EditingWindow* w, uint32_t code, int32_t source) {
    // The answer is 0 when a command is refused for want of a document, a block or write access.
    // BuildBlockComponent and StartIsolationRun give their own answers.
    if (!w->ActiveDataFile) {
        ErrorBeep();
        return 0;
    }
    SetOrthoMode(w, kOrthoOff);
    switch (code) {
    case CMD_BLOCK_RECTANGLE:
        StartDefinition(w, code, source, BlockFirstCornerStep, CancelBlockDefine,
                        "Block Rectangle: Select first corner point.");
        return 1;
    case CMD_BLOCK_POLYLINE:
        StartDefinition(w, code, source, BlockPolylinePointStep, BlockPolylineEndStep,
                        "Block Polyline: Select first point.");
        return 1;
    case CMD_BLOCK_RELEASE:
        CancelBlockDefine(w);
        return 1;
    case CMD_BLOCK_MOVE:
        // The first test that fails ends the chain, so the user gets one notice and not two.
        if (!NeedBlock(w) || !Writable(w)) return 0;
        InstallTargetStep(w, code, "Block Move: Select target reference point.");
        StartCommandCrossHair(w, source);
        // The items have to be grabbed before the window's block transform can be applied to them.
        GrabBlockForMove(w);
        ApplyBlockTransform(w);
        return 1;
    case CMD_BLOCK_COPY:
        if (!NeedBlock(w) || !Writable(w)) return 0;
        InstallTargetStep(w, code, "Block Copy: Select target reference point.");
        StartCommandCrossHair(w, source);
        GrabBlockCopy(w);
        // The transform is applied to the copy only when it would change something: a rotation
        // other than 0, a scale other than 1, or a mirror in X or Y.
        if (BlockTransformRotation(w) != 0.0 || BlockTransformScale(w) != 1.0 ||
            (BlockTransformFlags(w) & (kTransformMirrorX | kTransformMirrorY)))
            ApplyBlockTransform(w);
        return 1;
    case CMD_BLOCK_DELETE_INSIDE:
    case CMD_BLOCK_DELETE_OUTSIDE:
        if (!Writable(w) || !NeedBlock(w)) return 0;
        StartCommandCrossHair(w, source);
        DeleteBlockItems(w, code == CMD_BLOCK_DELETE_OUTSIDE);
        return 1;
    case CMD_BLOCK_COPY_TO_CLIPBOARD:
        // Copying to the clipboard needs no write access, so a read-only document allows it.
        if (!NeedBlock(w)) return 0;
        CopyBlockToClipboard(w);
        return 1;
    case CMD_BLOCK_PASTE:
        // No block has to be defined here, since the contents come from the clipboard.
        if (!Writable(w)) return 0;
        StartCommandCrossHair(w, source);
        PasteBlockFromClipboard(w);
        InstallTargetStep(w, code, "Block Paste: Select target reference point.");
        return 1;
    case CMD_BLOCK_BUILD_COMPONENT:
    case CMD_BLOCK_NEST_COMPONENT:
        if (!Writable(w)) return 0;
        return BuildBlockComponent(w, code == CMD_BLOCK_NEST_COMPONENT);
    case CMD_BLOCK_LAYERS:
    case CMD_BLOCK_ROTATE:
    case CMD_BLOCK_ISOLATION_SEQUENCE:
    case CMD_BLOCK_ISOLATION_FILE:
        // Settings of the block and of the isolation output; they start no
        // work, so a read-only board may show them too.
        if (!NeedBlock(w)) return 0;
        // The two SuspendCursor calls bracket the dialog and have to stay paired; an early return
        // between them would leave the cursor suspended.
        SuspendCursor(w, 1);
        RunBlockDialog(w, code);
        SuspendCursor(w, 0);
        return 1;
    case CMD_BLOCK_TEAR_DROP: {
        if (!Writable(w) || !NeedBlock(w)) return 0;
        SuspendCursor(w, 1);
        // The second button, Cancel, is the default, so a hasty Enter adds no teardrops.
        int answer = ShowMessageBox(w->Frame,
                                    "This function will add teardrops to all\npads with lines eminating from them.\n\n"
                                    "Do you wish to proceed?",
                                    "Block Teardrop Warning", kMessageBoxOkCancel | kMessageBoxDefaultSecond);
        SuspendCursor(w, 0);
        if (answer == kMessageAnswerOk) AddTeardrops(w);
        return 1;
    }
    case CMD_BLOCK_FLOOD_FILL:
    case CMD_BLOCK_TRACK_ISOLATION:
        if (!Writable(w) || !NeedBlock(w)) return 0;
        return StartIsolationRun(w, code);
    case CMD_BLOCK_ISOLATION_OUTPUT:
        // Reads the document and marks what it cut; a read-only board can
        // still be milled.
        if (!NeedBlock(w)) return 0;
        return StartIsolationRun(w, code);
    default:
        ErrorBeep();
        return 0;
    }
}
