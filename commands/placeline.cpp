// Lines, rat-lines, vertices and vias.
#include "commands/placeline.h"

#include <cmath>
#include <cstring>

#include "commands/placecells.h"
#include "commands/placedialogs.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/hittest.h"
#include "graphic/pick.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"

namespace {

// Places lines, rat-lines, vertices and vias click by click, with a preview on the GrabList as the
// memory between clicks. A first click hangs the preview; a later one turns it into a document
// item, journals it and starts the preview again from the segment's end, while a via placed in
// mid-route first puts down the pending segment. When the GrabList holds anything but the expected
// preview, that is committed instead. A path that has begun screen output and erased the
// cross-hair must leave through EndOutput.
constexpr double kRatLineWidth = 0.011;
constexpr int kRatLineDecimals = 3;
constexpr uint16_t kIllegalPadOverlap = 0x21B;

struct LineDefault {
    Cell* width;
    Cell* colour;
    Cell* bulge;
    uint8_t style;
};

LineDefault ReadLineDefault(Cell* head) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyDefaultLine);
    LineDefault d{SubCell(record, kLineWidth), SubCell(record, kLineColor), SubCell(record, kLineBulge), 0};
    if (d.width) d.style = d.width->value & 0x0F;
    return d;
}

struct ViaDefault {
    Cell* record;
    Cell *sizeX, *sizeY, *hole;
    uint8_t type;
};

ViaDefault ReadViaDefault(Cell* head) {
    Cell* r = GetHeaderRecord(head, kHeaderKeyDefaultVia);
    Cell* type = SubCell(r, kPadType);
    return {r, SubCell(r, kPadSizeX), SubCell(r, kPadSizeY), SubCell(r, kPadHole), uint8_t(type ? type->subType : 0)};
}

bool ColourUsable(const Cell* c) { return c && int32_t(c->a.u32[0]) >= 0; }

// Width, colour and bulge of the default after `last`; the new last cell.
Cell* AppendLineLook(Cell* last, const LineDefault& d) {
    // Without a width cell the line is 0.01 wide with three decimals. The width cell is built
    // anew, not copied, so that its value word holds just the style.
    uint8_t sub = d.width ? d.width->subType : ValueSubType(3, 0);
    double w = d.width ? GetCellValue(d.width) : 0.01;
    last = ChainAppendFields(last, kLineWidth, sub, d.style, WordOf(w), WordOfInt(0));
    if (ColourUsable(d.colour)) last = AppendCopy(last, d.colour);
    if (d.bulge && GetCellValue(d.bulge) != 0) last = AppendCopy(last, d.bulge);
    return last;
}

Cell* AppendPoints(Cell* last, int decimals, double x1, double y1, double x2, double y2) {
    last = AppendValue(last, kLineX1, decimals, x1);
    last = AppendValue(last, kLineY1, decimals, y1);
    last = AppendValue(last, kLineX2, decimals, x2);
    return AppendValue(last, kLineY2, decimals, y2);
}

// One node exactly: the vertex routine hangs two, so a line click during it commits instead of
// extending.
bool IsRoutePreviewAlone(EditingWindow* w) {
    Cell* first = FirstCarried(w);
    return first && CarriedCount(w) == 1 && first->tag == kRoutePreviewTag;
}

void EndOutput(EditingWindow* w) {
    DrawCrossHair(w);
    EndScreenOutput();
}

struct Segment {
    double x1, y1, x2, y2, width;
};
// Copies the numbers out, so the result outlives a FreeChain of the line's cells. A missing cell
// reads as 0.0.
Segment SegmentOf(Cell* line) {
    return {SubValue(line, kLineX1), SubValue(line, kLineY1), SubValue(line, kLineX2), SubValue(line, kLineY2),
            SubValue(line, kLineWidth)};
}

// Each axis is tested by itself: with a tolerance of 0.05, 0.04 by 0.04 counts as zero length
// although the diagonal is about 0.057.
bool ZeroLength(const Segment& p, double tol) { return std::fabs(p.x2 - p.x1) < tol && std::fabs(p.y2 - p.y1) < tol; }

// The document's last item, when it is the segment the preview starts from.
Cell* TakeBackCandidate(Cell* head, const Segment& p, double tol) {
    Cell* last = PrevMember(head);
    // An empty document gives the head itself. A fill is a line item too, but its end cells hold a
    // bounding box, so an item with vertices is passed over.
    if (last == head || last->tag != kItemLine || FirstFillVertex(last)) return nullptr;
    Segment l = SegmentOf(last);
    // The widths must be exactly equal, and the preview must not have left its start yet.
    if (l.width != p.width || !ZeroLength(p, tol)) return nullptr;
    if (std::fabs(p.x2 - l.x2) >= tol || std::fabs(p.y2 - l.y2) >= tol) return nullptr;
    return last;
}

bool IsCopperLayer(Cell* head, uint16_t layer) {
    Cell* record = FindLayer(head, layer);
    Cell* screen = record ? FindSubCell(record, kLayerCodeScreen) : nullptr;
    // The kind is in the low three bits of the sub-type; a layer without a record or a screen cell
    // is not copper.
    return screen && (screen->subType & 7) == kLayerCopper;
}

// A Pad appended at the point with the via default's sizes.
Cell* AppendVia(EditingWindow* w, const ViaDefault& v, uint16_t layer, double x, double y) {
    Cell* head = w->ActiveDataFile;
    // Journals nothing: the callers do, as each knows which undo step the pad belongs to.
    Cell* pad = ListAppendTagged(head, MakeItemTagWord(kItemPad, v.type, layer));
    if (!pad) return nullptr;
    int decimals = UnitPrecision(w);
    Cell* last = AppendValue(pad, kPadCenterX, decimals, x);
    last = AppendValue(last, kPadCenterY, decimals, y);
    last = v.sizeX ? AppendCopy(last, v.sizeX) : AppendValue(last, kPadSizeX, 3, 0);
    last = v.sizeY ? AppendCopy(last, v.sizeY) : AppendValue(last, kPadSizeY, 3, 0);
    last = v.hole ? AppendCopy(last, v.hole) : AppendValue(last, kPadHole, 3, 0);
    return pad;
}

void ShowItem(EditingWindow* w, Cell* item) {
    RedrawItem(w, item);
    InvalidateItem(w, item);
}

}  // namespace

// Answers 0 when head, item or signal is null. An item that already has the signal answers 1, but
// nothing is journalled and `index` keeps its value; otherwise `index` rises by one, ready for the
// caller's next record.
int SetItemSignal(Cell* head, Cell* item, Cell* signal, int* index) {
    if (!head || !item || !signal) return 0;
    int i = index ? *index : 0;
    Cell* cell = SubCell(item, kLineSignal);
    if (cell) {
        if (cell->b.cell != signal) {
            // Journalled before the write, so that the record can take the old signal.
            JournalModified(head, item, UndoJoinAt(i++));
            cell->b.cell = signal;
        }
    } else {
        JournalModified(head, item, UndoJoinAt(i++));
        ChainAppendValue(ChainEnd(item), kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
    }
    if (index) *index = i;
    return 1;
}

// Clicks at (0,0), (3,0) and (3,0) again show the cycle: the first hangs an empty preview, the
// second makes the item (0,0)-(3,0) and restarts the preview at (3,0), the third finds the preview
// still of zero length on the item's end, deletes the item and stretches the preview from (0,0)
// again. Answers 0 without the cross-hair or a document, or when other carried items were
// committed.
int PlaceLineClick(EditingWindow* w, OrthoModes orthoMode) {
    Cell* head = w->ActiveDataFile;
    if (w->CrossHairState == kCrossHairOff || !head) return 0;
    const double tol = PickTolerance(w);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    const uint16_t layer = uint16_t(CurrentLayer(w));
    LineDefault def = ReadLineDefault(head);
    const WorldPoint c = w->CursorPoint;
    if (!FirstCarried(w)) {   // the first click starts the rubber band
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kRoutePreviewTag, def.style, layer));
        if (node) AppendPoints(AppendLineLook(node, def), kCoordinateSubType, c.x, c.y, c.x, c.y);
        SetOrthoMode(w, orthoMode);
        w->RubberBandOrigin = c;
        EndOutput(w);
        return 1;
    }
    if (!IsRoutePreviewAlone(w)) {
        CommitGrab(w);
        EndOutput(w);
        return 0;
    }
    Cell* preview = FirstCarried(w);
    Segment p = SegmentOf(preview);
    if (Cell* last = TakeBackCandidate(head, p, tol)) {
        // A click on the end of the last segment takes it back onto the cursor.
        Segment l = SegmentOf(last);
        // Only the node's cells go; the node stays on the GrabList and is filled again from the
        // item's cells, which must happen before the item is deleted.
        FreeChain(preview);
        Cell* end = AppendCopy(preview, SubCell(last, kLineWidth));
        if (ColourUsable(SubCell(last, kLineColor))) end = AppendCopy(end, SubCell(last, kLineColor));
        for (uint8_t code : {kLineX1, kLineY1, kLineX2, kLineY2}) end = AppendCopy(end, SubCell(last, code));
        JournalDeleted(head, last, kUndoNewStep);
        InvalidateGrabExtents(w);
        w->RubberBandOrigin = {l.x1, l.y1};
        EndOutput(w);
        return 1;
    }
    if (ZeroLength(p, tol)) {
        EndOutput(w);
        return 1;
    }
    // Style and width come from the preview, but layer, colour and bulge from the settings at this
    // click, so a layer changed on the way counts for the segment now ending.
    Cell* line = ListAppendTagged(head, MakeItemTagWord(kItemLine, preview->subType, layer));
    if (line) {
        Cell* last = AppendCopy(line, SubCell(preview, kLineWidth));
        if (ColourUsable(def.colour)) last = AppendCopy(last, def.colour);
        if (def.bulge && GetCellValue(def.bulge) != 0) last = AppendCopy(last, def.bulge);
        for (uint8_t code : {kLineX1, kLineY1, kLineX2, kLineY2}) last = AppendCopy(last, SubCell(preview, code));
        JournalAdded(head, line, kUndoNewStep);
        ShowItem(w, line);
        // Follows JournalAdded, because the via joins the line's undo step.
        AddJunctionVia(w, line, p.x1, p.y1);
    }
    // The rubber band goes on from the segment's end.
    FreeChain(preview);
    AppendPoints(AppendLineLook(preview, def), UnitPrecision(w), p.x2, p.y2, p.x2, p.y2);
    w->RubberBandOrigin = {p.x2, p.y2};
    EndOutput(w);
    return 1;
}

// Adds a via at the point when exactly one other copper line ends there and lies on another layer.
// With the new line on layer 1, one copper line of layer 2 ending there gives a via; a second such
// line, another line of layer 1, or a pad picked within half the via's X size gives none.
int AddJunctionVia(EditingWindow* w, Cell* line, double x, double y) {
    Cell* head = w->ActiveDataFile;
    if (EditorKindOf(w) != kEditorPcb || !IsCopperLayer(head, ItemLayer(line))) return 0;
    ViaDefault v = ReadViaDefault(head);
    double half = v.sizeX ? GetCellValue(v.sizeX) / 2 : 0;
    if (PickPad(w, 0, x, y, half, nullptr)) return 0;
    const double tol = PickTolerance(w);
    int counted = 0;
    for (Cell* m = PrevMember(head); m != head; m = PrevMember(m)) {
        if ((m->tag & 0xCF) != kItemLine || m == line || !IsCopperLayer(head, ItemLayer(m))) continue;
        if (!LineEndNearPoint(m, x, y, tol, nullptr, nullptr)) continue;
        if (ItemLayer(m) == ItemLayer(line) || ++counted > 1) return 0;
    }
    if (counted != 1) return 0;
    Cell* via = AppendVia(w, v, 0, x, y);
    if (!via) return 0;
    JournalAdded(head, via, kUndoJoinStep);
    ShowItem(w, via);
    return 1;
}

int PlaceViaClick(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    if (w->CrossHairState == kCrossHairOff || !head) return 0;
    const WorldPoint point = w->CursorPoint;
    const double tol = PickTolerance(w);
    ViaDefault v = ReadViaDefault(head);
    double half = v.sizeX ? GetCellValue(v.sizeX) / 2 : 0;
    if (PickPad(w, 0, point.x, point.y, half, nullptr)) {
        ShowCommandStatusText(w, kIllegalPadOverlap);
        PlayBeop();
        return 0;
    }
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    if (FirstCarried(w) && !IsRoutePreviewAlone(w)) {
        if (CommitGrab(w)) {
            EndOutput(w);
            return 1;
        }
    }
    // Numbers the records of this click, so that UndoJoinAt can tie segments and via into one undo
    // step.
    int index = 0;
    if (Cell* preview = FirstCarried(w)) {
        Segment p = SegmentOf(preview);
        const uint16_t layer = uint16_t(CurrentLayer(w));
        const uint8_t widthSub = ValueSubType(UnitPrecision(w), 0);
        auto setStart = [&](double x, double y) {
            SetCellDouble(SubCell(preview, kLineX1), x);
            SetCellDouble(SubCell(preview, kLineY1), y);
            w->RubberBandOrigin = {x, y};
        };
        if (!ZeroLength(p, tol)) {
            if (Cell* line = NewLineItem(head, layer, 0, widthSub, p.width, p.x1, p.y1, p.x2, p.y2, nullptr)) {
                JournalAdded(head, line, UndoJoinAt(index++));
                ShowItem(w, line);
                AddJunctionVia(w, line, p.x1, p.y1);
            }
            setStart(p.x2, p.y2);
            // The ortho constraint held the preview's end back from the cursor.
            if (std::fabs(point.x - p.x2) >= tol || std::fabs(point.y - p.y2) >= tol) {
                // The gap gets a segment of its own. From (0,0), with the end held at (5,0) and
                // the cursor at (5,2), the click makes (0,0)-(5,0), (5,0)-(5,2) and the via at
                // (5,2), with indexes 0, 1 and 2.
                if (Cell* line = NewLineItem(head, layer, 0, widthSub, p.width, p.x2, p.y2, point.x, point.y, nullptr)) {
                    JournalAdded(head, line, UndoJoinAt(index++));
                    ShowItem(w, line);
                }
                setStart(point.x, point.y);
            }
        }
    }
    if (Cell* via = AppendVia(w, v, v.record ? v.record->value : 0, point.x, point.y)) {
        JournalAdded(head, via, UndoJoinAt(index));
        ShowItem(w, via);
    }
    EndOutput(w);
    return 1;
}

// The first click names the signal and starts at a pad; each later click ends a segment on a pad
// and gives that pad the signal. The name stays in SignalNameText between the clicks.
int PlaceRatLineClick(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    if (w->CrossHairState == kCrossHairOff || !head) return 0;
    const uint16_t layer = uint16_t(CurrentLayer(w));
    const WorldPoint point = w->CursorPoint;
    const double tol = PickTolerance(w);
    const int decimals = UnitPrecision(w);
    int index = 0;
    Cell* pad = PickPad(w, layer, point.x, point.y, tol, nullptr);
    if (!pad) {   // every click of a rat-line lands on a pad
        ErrorBeep();
        return 0;
    }
    char name[sizeof w->SignalNameText];
    if (!FirstCarried(w)) {
        if (!AskSignalName(w, 0)) return 0;
        std::memcpy(name, w->SignalNameText, sizeof name);
        name[sizeof name - 1] = 0;
        if (uint8_t(name[0]) <= ' ') return 0;
        SetItemSignal(head, pad, GetSignalName(head, name), &index);
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kRoutePreviewTag, 0, kRatnestLayer));
        if (node) AppendPoints(AppendValue(node, kLineWidth, kRatLineDecimals, kRatLineWidth), decimals, point.x, point.y, point.x, point.y);
        SetOrthoMode(w, kOrthoOff);
        w->RubberBandOrigin = point;
        EndOutput(w);
        return 1;
    }
    if (!IsRoutePreviewAlone(w)) {
        CommitCarriedItems(w);
        return 0;
    }
    Cell* preview = FirstCarried(w);
    Segment p = SegmentOf(preview);
    if (Cell* last = TakeBackCandidate(head, p, tol)) {
        Segment l = SegmentOf(last);
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        FreeChain(preview);
        // Rat-lines are built with one fixed width and no colour, so the preview is made from the
        // constants instead of from the item's cells.
        AppendPoints(AppendValue(preview, kLineWidth, kRatLineDecimals, kRatLineWidth), decimals, l.x1, l.y1, l.x2, l.y2);
        JournalDeleted(head, last, UndoJoinAt(index));
        InvalidateGrabExtents(w);
        w->RubberBandOrigin = {l.x1, l.y1};
        EndOutput(w);
        return 1;
    }
    if (ZeroLength(p, tol)) return 1;
    std::memcpy(name, w->SignalNameText, sizeof name);
    name[sizeof name - 1] = 0;
    Cell* signal = GetSignalName(head, name);
    // The pad's change takes its index before the line's, so both belong to the records of one
    // click. If the pad had the signal already, the line comes first with index 0.
    SetItemSignal(head, pad, signal, &index);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* line = ListAppendTagged(head, MakeItemTagWord(kItemLine, 0, kRatnestLayer));
    if (line) {
        Cell* last = AppendPoints(AppendValue(line, kLineWidth, kRatLineDecimals, kRatLineWidth), decimals, p.x1, p.y1, p.x2, p.y2);
        if (signal) ChainAppendValue(last, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
        JournalAdded(head, line, UndoJoinAt(index));
        ShowItem(w, line);
    }
    FreeChain(preview);
    AppendPoints(AppendValue(preview, kLineWidth, kRatLineDecimals, kRatLineWidth), decimals, p.x2, p.y2, p.x2, p.y2);
    w->RubberBandOrigin = {p.x2, p.y2};
    EndOutput(w);
    return 1;
}

// Inserts vertices into an existing line. On (0,0)-(10,0) a click at (3,0) hangs a preview
// (0,0)-(3,0) and a working copy (3,0)-(10,0). With the cursor moved to (4,2), the next click adds
// the line (0,0)-(4,2), cuts the original to (4,2)-(10,0) and restarts the preview at (4,2), ready
// for another vertex.
int PlaceVertexClick(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    if (w->CrossHairState == kCrossHairOff || !head) return 0;
    SetOrthoMode(w, kOrthoOff);
    AnchorAtCursor(w, kOrthoOff);
    const uint16_t layer = uint16_t(CurrentLayer(w));
    const WorldPoint point = w->CursorPoint;
    const double tol = PickTolerance(w);
    if (!FirstCarried(w)) {
        Cell* line = PickLine(w, layer, point.x, point.y, tol, nullptr);
        if (!line) {
            ErrorBeep();
            return 0;
        }
        LineCells cells;
        IndexLineCells(&cells, line);
        Segment s = SegmentOf(line);
        // Squared distances are enough for comparing. In the example they are 9 and 49, so the
        // first end is the near one and becomes the preview's start.
        double d1 = (point.x - s.x1) * (point.x - s.x1) + (point.y - s.y1) * (point.y - s.y1);
        double d2 = (point.x - s.x2) * (point.x - s.x2) + (point.y - s.y2) * (point.y - s.y2);
        bool fromFirst = d2 >= d1;   // nearer the first end, ties included
        Cell* preview = ListAppendTagged(&w->GrabList, MakeItemTagWord(kRoutePreviewTag, line->subType, line->value));
        if (preview) {
            Cell* last = AppendCopy(preview, cells.width);
            if (ColourUsable(cells.color)) last = AppendCopy(last, cells.color);
            Cell* fx = fromFirst ? cells.x1 : cells.x2;
            Cell* fy = fromFirst ? cells.y1 : cells.y2;
            last = ChainAppendFields(last, kLineX1, fx->subType, 0, fx->a, WordOfInt(0));
            last = ChainAppendFields(last, kLineY1, fy->subType, 0, fy->a, WordOfInt(0));
            last = ChainAppendFields(last, kLineX2, fx->subType, 0, WordOf(point.x), WordOfInt(0));
            ChainAppendFields(last, kLineY2, fy->subType, 0, WordOf(point.y), WordOfInt(0));
        }
        // The working copy: the moving end at the point, then the back-link.
        uint8_t mark = fromFirst ? kGrabFirstPoint : kGrabSecondPoint;
        // The mark tells the later clicks which end of the original has to move.
        Cell* copy = ListAppendTagged(&w->GrabList, CellTagWord(line) | mark);
        if (copy) {
            Cell* last = copy;
            for (Cell* c = line->link; c; c = c->link) {
                last = AppendCopy(last, c);
                if (c == (fromFirst ? cells.x1 : cells.x2)) SetCellDouble(last, point.x);
                if (c == (fromFirst ? cells.y1 : cells.y2)) SetCellDouble(last, point.y);
            }
            ChainAppendValue(last, 0, 0, WordOfInt(0), WordOfPtr(line));
        }
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        line->tag |= kItemMarkGrabbed;
        w->RubberBandOrigin = point;
        Extents e = EmptyExtents();
        GrowExtents(&e, line);
        InvalidateWorldRect(w, e);
        EndOutput(w);
        return 1;
    }
    Cell* preview = FirstCarried(w);
    Cell* copy = PrevMember(&w->GrabList);
    uint8_t copyMark = copy->tag & 0xF0;
    if (CarriedCount(w) != 2 || preview->tag != kRoutePreviewTag || ItemKind(copy) != kItemLine ||
        (copyMark != kGrabFirstPoint && copyMark != kGrabSecondPoint)) {
        CommitCarriedItems(w);
        return 0;
    }
    Cell* original = GrabbedDocumentItem(copy);
    if (!original) {
        PlayBeop();
        return 0;
    }
    Segment p = SegmentOf(preview);
    if (ZeroLength(p, tol)) {
        // On the preview's own start: fine after an insertion, refused before.
        Cell* before = PrevMember(original);
        // An earlier click leaves its line directly before the original, ending where the preview
        // starts. Finding such a line turns the error beep into the peep; the answer is 0 either
        // way.
        bool inserted = before != head && before->tag == kItemLine && ItemLayer(before) == preview->value &&
                        SubValue(before, kLineWidth) == p.width &&
                        std::fabs(SubValue(before, kLineX2) - p.x1) < tol &&
                        std::fabs(SubValue(before, kLineY2) - p.y1) < tol;
        if (inserted) PlayPeep();
        else ErrorBeep();
        return 0;
    }
    // Allocated outside the list, since it must go before the original and not at the end; a
    // failure here leaves the document unchanged.
    Cell* added = AllocTaggedCell(MakeItemTagWord(kItemLine, original->subType, original->value));
    if (!added) return 0;
    Cell* last = AppendCopy(added, SubCell(preview, kLineWidth));
    if (ColourUsable(SubCell(preview, kLineColor))) last = AppendCopy(last, SubCell(preview, kLineColor));
    for (uint8_t code : {kLineX1, kLineY1, kLineX2, kLineY2}) last = AppendCopy(last, SubCell(preview, code));
    if (Cell* signal = SubCell(original, kLineSignal)) AppendCopy(last, signal);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    // Journalled before its end moves; the insertion then joins this step, so one undo restores
    // the line.
    JournalModified(head, original, kUndoNewStep);
    bool first = copyMark == kGrabFirstPoint;
    SetCellDouble(SubCell(original, first ? kLineX1 : kLineX2), p.x2);
    SetCellDouble(SubCell(original, first ? kLineY1 : kLineY2), p.y2);
    // The place right before the original is what the test for an earlier insertion relies on.
    ListInsertBefore(added, original);
    JournalAdded(head, added, kUndoJoinStep);
    ShowItem(w, added);
    // Only the start moves up to the new vertex, as the second end already lies there.
    SetCellDouble(SubCell(preview, kLineX1), p.x2);
    SetCellDouble(SubCell(preview, kLineY1), p.y2);
    w->RubberBandOrigin = {p.x2, p.y2};
    EndOutput(w);
    return 1;
}

