// Arc and spiral by points.
#include "commands/placepoints.h"

#include <cmath>

#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/undo.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"

namespace {

// The tag of the carried preview doubles as the step state between clicks. With nothing carried
// the next click sets the centre; after that the tag tells which point is due.
constexpr uint8_t kArcCentreSet = 0x23;      // radius and start follow the cursor
constexpr uint8_t kArcRadiusSet = 0x33;      // the sweep follows
constexpr uint8_t kSpiralCentreSet = 0x14;   // the start point follows
constexpr uint8_t kSpiralStartSet = 0x24;    // the end point follows

struct StepTexts {
    const char* status;
    const char* popup;
};
// Indexed by the step just completed, so the entry shown asks for the following point; the last
// one asks for a centre again because the cycle restarts.
const StepTexts kArcTexts[3] = {
    {"Define Arc:  Select radius/start point.", "Select arc radius/start point."},
    {"Define Arc: Select end point.", "Select arc end point."},
    {"Define Arc: Select center point.", "Select arc center point."},
};
const StepTexts kSpiralTexts[3] = {
    {"Define Spiral:  Select start point.", "Select spiral start point."},
    {"Define Spiral:   Select end point.", "Select spiral end point."},
    {"Define Spiral:  Select center point.", "Select spiral center point."},
};

// The width of a drawn item: the default's, or 0.01 with 3 decimals for 0.
Cell* AppendWidth(Cell* last, Cell* record) {
    Cell* width = SubCell(record, kLineWidth);
    return width && GetCellValue(width) != 0 ? AppendCopy(last, width) : AppendValue(last, kLineWidth, 3, 0.01);
}

// Fetches the first record afresh on each pass, since the previous one has just been deleted.
void FreeCarried(EditingWindow* w) {
    while (Cell* n = FirstCarried(w)) DeleteRecord(n);
    w->RubberBandOrigin = {0, 0};
}

// The item made from the preview's cells, on the current layer.
void MakeItem(EditingWindow* w, Cell* preview, uint8_t kind) {
    Cell* head = w->ActiveDataFile;
    Cell* item = ListAppendTagged(head, MakeItemTagWord(kind, 0, uint16_t(CurrentLayer(w))));
    if (!item) return;
    Cell* last = item;
    // Copies the cells rather than moving them, because the caller deletes the preview right
    // afterwards. Each append needs the tail returned by the one before.
    for (Cell* c = preview->link; c && last; c = c->link) last = AppendCopy(last, c);
    // Journalled only once the chain is built, and as a new undo step of its own.
    JournalAdded(head, item, kUndoNewStep);
    RedrawItem(w, item);
    InvalidateItem(w, item);
}

// Redraws the cross-hair and closes the screen output that the step began with, so each path
// through a step must end here. Null texts leave both prompts as they are, as after an ignored
// click.
int EndStep(EditingWindow* w, const StepTexts* texts) {
    DrawCrossHair(w);
    EndScreenOutput();
    SetOrthoMode(w, kOrthoOff);
    if (texts) {
        SetPrompt(w->StepPrompt, texts->status);
        ShowFunctionMessage(w, texts->popup);
    }
    InvalidateStatusBar(w);
    return 1;
}

}  // namespace

// Clicks move the state from nothing to 0x23, then 0x33, then back to nothing. Only the first
// click stores the cursor point; the later ones take the geometry already held in the preview's
// cells.
int ArcPointsStep(EditingWindow* w) {
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* n = FirstCarried(w);
    const WorldPoint c = w->CursorPoint;
    const StepTexts* texts = nullptr;
    if (!n) {   // the centre
        Cell* def = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultArc);
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kArcCentreSet, 0, 0));
        if (node) {
            int decimals = UnitPrecision(w);
            Cell* radius = SubCell(def, kArcRadius);
            // A default arc without a radius, or with a radius precision of 0, gives 3 decimals.
            int radiusDecimals = radius && ValuePrecision(radius) ? ValuePrecision(radius) : 3;
            Cell* last = AppendWidth(node, def);
            last = AppendValue(last, kArcCenterX, decimals, c.x);
            last = AppendValue(last, kArcCenterY, decimals, c.y);
            last = AppendValue(last, kArcRadius, radiusDecimals, 0.0);
            last = AppendValue(last, kArcStart, 6, 0.0);
            last = AppendValue(last, kArcSweep, 6, 0.0);
            last = AppendValue(last, kArcEccentricity, 4, 0.0);
            AppendValue(last, kArcRotation, 6, 0.0);
        }
        w->RubberBandOrigin = c;
        texts = &kArcTexts[0];
    } else if (n->tag == kArcCentreSet) {
        // Closer than a pixel to the centre the click is ignored.
        if (SubValue(n, kArcRadius) >= PickTolerance(w)) {
            n->tag = kArcRadiusSet;
            texts = &kArcTexts[1];
        }
    } else if (n->tag == kArcRadiusSet && n->subType == 0) {
        // The item is made before FreeCarried, which deletes the record n points to. The emptied
        // list is what lets the next click start a new centre.
        MakeItem(w, n, kItemArc);
        FreeCarried(w);
        texts = &kArcTexts[2];
    }
    return EndStep(w, texts);
}

// Same cycle as the arc, but with no minimum distance between centre and start.
int SpiralPointsStep(EditingWindow* w) {
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* n = FirstCarried(w);
    const WorldPoint c = w->CursorPoint;
    const StepTexts* texts = nullptr;
    if (!n) {
        Cell* def = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultSpiral);
        Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kSpiralCentreSet, 0, 0));
        if (node) {
            int decimals = UnitPrecision(w);
            Cell* last = AppendWidth(node, def);
            // All three points begin at the click, x codes taking c.x and the others c.y: a centre
            // at (2, 3) stores 2, 3, 2, 3, 2, 3.
            for (uint8_t code : {kSpiralCenterX, kSpiralCenterY, kSpiralX1, kSpiralY1, kSpiralX2, kSpiralY2})
                last = AppendValue(last, code, decimals, (code == kSpiralCenterX || code == kSpiralX1 || code == kSpiralX2) ? c.x : c.y);
        }
        w->RubberBandOrigin = c;
        texts = &kSpiralTexts[0];
    } else if (n->tag == kSpiralCentreSet) {
        n->tag = kSpiralStartSet;
        texts = &kSpiralTexts[1];
    } else if (n->tag == kSpiralStartSet && n->subType == 0) {
        MakeItem(w, n, kItemSpiral);
        FreeCarried(w);
        texts = &kSpiralTexts[2];
    }
    return EndStep(w, texts);
}

// Finished items are copies in the document, so dropping the carried preview loses only the figure
// in progress.
int ArcPointsCancelStep(EditingWindow* w) {
    InstallClickStep(w, nullptr, nullptr, "");
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandNone;
    FreeCarried(w);
    DrawCrossHair(w);
    EndScreenOutput();
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, nullptr);
    InvalidateStatusBar(w);
    return 1;
}

// FreeCarried ignores the tags, so the arc's cancel serves a half-drawn spiral too.
int SpiralPointsCancelStep(EditingWindow* w) { return ArcPointsCancelStep(w); }
