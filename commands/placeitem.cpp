// Arcs, spirals, pads and components placed from their default records.
#include "commands/placeitem.h"

#include <algorithm>
#include <vector>

#include "commands/placecells.h"
#include "commands/protocol.h"
#include "graphic/commanddispatch.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "format/records.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"

namespace {

constexpr uint8_t kArcPreviewTag = 0x53;      // kind 3, the centre follows, never committed
constexpr uint8_t kSpiralPreviewTag = 0x34;   // kind 4, the whole item follows
constexpr uint8_t kPadPreviewTag = 0x55;      // kind 5, the centre follows, never committed
constexpr int32_t kLastSteppedPin = 1022;     // pin numbers step on up to 1023
constexpr size_t kComponentLineSize = 16384;

// A copy of the default's cell under its own code, or a 0.0 cell without decimals.
Cell* AppendDefault(Cell* last, Cell* record, uint8_t code) {
    Cell* d = SubCell(record, code);
    return d ? ChainAppendFields(last, code, d->subType, 0, d->a, WordOfInt(0)) : AppendValue(last, code, 0, 0.0);
}

// A default's value with replacement decimals and value when it is 0.0.
Cell* AppendDefaultOr(Cell* last, Cell* record, uint8_t code, int decimals, double fallback) {
    Cell* d = SubCell(record, code);
    if (d && GetCellValue(d) != 0.0) return ChainAppendFields(last, code, d->subType, 0, d->a, WordOfInt(0));
    return AppendValue(last, code, decimals, fallback);
}

bool AloneWithTag(EditingWindow* w, uint8_t tag) {
    Cell* first = FirstCarried(w);
    return first && CarriedCount(w) == 1 && first->tag == tag;
}

// Stamps a copy of the preview into the document: its cells in order, on
// the layer and sub-type given. The new item, journalled as its own step.
Cell* StampPreview(EditingWindow* w, Cell* preview, uint8_t kind, uint8_t subType, uint16_t layer) {
    Cell* head = w->ActiveDataFile;
    Cell* item = ListAppendTagged(head, MakeItemTagWord(kind, subType, layer));
    if (!item) return nullptr;
    Cell* last = item;
    for (Cell* c = preview->link; c && last; c = c->link) {
        last = AppendCopy(last, c);
        // Pads are numbered on from the dialog's number; the stepping stops at 1023.
        if (kind == kItemPad && c->tag == kPadPin && c->b.u == 0 && c->a.i >= 1 && c->a.i <= kLastSteppedPin)
            c->a.i++;
    }
    JournalAdded(head, item, kUndoNewStep);
    RedrawItem(w, item);
    InvalidateItem(w, item);
    return item;
}

// The shared frame of the three stampers: a preview made by `build` on the
// first call, a copy stamped by every later one.
template <typename Build>
int PlaceFromPreview(EditingWindow* w, uint8_t tag, uint8_t kind, bool keepPreviewLayer, Build build) {
    if (w->CrossHairState == kCrossHairOff || !w->ActiveDataFile) return 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    int answer = 1;
    if (!FirstCarried(w)) {
        build();
    } else if (!AloneWithTag(w, tag)) {
        CommitGrab(w);
        answer = 0;
    } else {
        Cell* preview = FirstCarried(w);
        uint16_t layer = keepPreviewLayer ? preview->value : uint16_t(CurrentLayer(w));
        StampPreview(w, preview, kind, keepPreviewLayer ? preview->subType : 0, layer);
    }
    DrawCrossHair(w);
    EndScreenOutput();
    return answer;
}

// The layers the parse made for names the document lacked show with their
// look instead of hidden, and are noted on the grab list's head (its link
// heads a chain of cells whose word B is such a LayerRecord) until the
// component is put down (CommitGrab journals them with it) or dropped
// (DropGrab takes them out again).
void KeepCarriedLayers(EditingWindow* w, const std::vector<Cell*>& before) {
    Cell* head = w->ActiveDataFile;
    FreeChain(&w->GrabList);   // nothing is carried: what was noted is stale
    Cell* last = &w->GrabList;
    for (Cell* made : LayerRecords(head)) {
        if (std::find(before.begin(), before.end(), made) != before.end()) continue;
        ShowLayerMadeByName(made);
        if (Cell* kept = ChainAppendFields(last, 0, 0, 0, WordOfInt(0), WordOfPtr(made))) last = kept;
    }
}

}  // namespace

int PlaceArcClick(EditingWindow* w) {
    return PlaceFromPreview(w, kArcPreviewTag, kItemArc, false, [w] {
        Cell* def = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultArc);
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kArcPreviewTag, 0, uint16_t(CurrentLayer(w))));
        if (!node) return;
        Cell* width = SubCell(def, kArcWidth);
        Cell* last = width && GetCellValue(width) != 0 ? AppendCopy(node, width) : AppendValue(node, kArcWidth, 3, 0.0);
        last = AppendValue(last, kArcCenterX, kCoordinateSubType, w->CursorPoint.x);
        last = AppendValue(last, kArcCenterY, kCoordinateSubType, w->CursorPoint.y);
        last = AppendDefaultOr(last, def, kArcRadius, 3, 0.1);
        for (uint8_t code : {kArcStart, kArcSweep, kArcEccentricity, kArcRotation}) last = AppendDefault(last, def, code);
    });
}

int PlaceSpiralClick(EditingWindow* w) {
    return PlaceFromPreview(w, kSpiralPreviewTag, kItemSpiral, false, [w] {
        Cell* def = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultSpiral);
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kSpiralPreviewTag, 0, uint16_t(CurrentLayer(w))));
        if (!node) return;
        Cell* last = AppendDefaultOr(node, def, kSpiralWidth, 3, 0.01);
        last = AppendValue(last, kSpiralCenterX, kCoordinateSubType, w->CursorPoint.x);
        last = AppendValue(last, kSpiralCenterY, kCoordinateSubType, w->CursorPoint.y);
        for (uint8_t code : {kSpiralRadius1, kSpiralAngle1, kSpiralRadius2, kSpiralAngle2}) last = AppendDefault(last, def, code);
    });
}

int PlacePadClick(EditingWindow* w) {
    return PlaceFromPreview(w, kPadPreviewTag, kItemPad, true, [w] {
        Cell* def = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultPad);
        Cell* type = SubCell(def, kPadType);
        uint8_t padType = type ? type->subType : def->subType;
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kPadPreviewTag, padType, def->value));
        if (!node) return;
        Cell* last = AppendValue(node, kPadCenterX, kCoordinateSubType, w->CursorPoint.x);
        last = AppendValue(last, kPadCenterY, kCoordinateSubType, w->CursorPoint.y);
        for (uint8_t code : {kPadSizeX, kPadSizeY, kPadHole, kPadRotation}) last = AppendDefault(last, def, code);
        Cell* pin = SubCell(def, kPadPin);
        ChainAppendFields(last, kPadPin, 0, 0, pin ? pin->a : WordOfInt(0), pin ? pin->b : WordOfInt(0));
    });
}

int PlaceComponentPreview(EditingWindow* w) {
    if (!w || !w->ActiveDataFile) return 0;
    Cell* head = w->ActiveDataFile;
    StartCommandCrossHair(w, kSourceAtCursor);
    const int layer = CurrentLayer(w);
    const WorldPoint point = w->CursorPoint;
    if (FirstCarried(w)) {
        CommitCarriedItems(w);
        return 0;
    }
    SetOrthoMode(w, kOrthoOff);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* position = &w->GrabList;
    Cell* ring = GetDefaultComponentText(head);
    const std::vector<Cell*> layersBefore = LayerRecords(head);
    std::vector<char> line(kComponentLineSize);
    for (Cell* m = ring ? NextMember(ring) : nullptr; m && m != ring; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        CopyRecordText(line.data(), line.size(), m);
        position = ParseNativeRecord(head, position, line.data(), point.x, point.y, layer, 0);
    }
    KeepCarriedLayers(w, layersBefore);
    AnchorAtCursor(w, kOrthoOff);
    DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}
