// The Query Sequence window: numbering the lines and arcs of a layer and
// stepping through them.
#include "dialogs/querysequence.h"

#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/keys.h"
#include "core/sound.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/hittest.h"
#include "graphic/pick.h"
#include "graphic/pointer.h"
#include "graphic/view.h"
#include "nets/highlight.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"

namespace {

// Numbers the lines and arcs of a document by walking its ring of members. The numbers are not
// stored in the items: each walk counts anew, so they shift when members are added or removed.
// Counting, stepping and the cursor search share this one membership test, which is what makes
// their numbers agree; layer 0 admits every layer and a negative one nothing. Stepping goes from a
// number to an item and the cursor search from an item to its number, and both leave the result in
// QuerySequenceState and highlight the item.
bool InSequence(const Cell* m, int layer) {
    uint8_t kind = ItemKind(m);
    if (kind != kItemLine && kind != kItemArc) return false;
    return layer == 0 || (layer > 0 && ItemLayer(m) == layer);
}

const char* TypeText(const Cell* item) { return ItemKind(item) == kItemArc ? "Arc" : "Line"; }

// The middle of a line, or the point of an arc's ellipse half way round.
WorldPoint MiddleOf(Cell* item) {
    if (ItemKind(item) == kItemArc) {
        ArcData a;
        DecodeArc(&a, item);
        double x, y;
        // EllipsePoint gives an offset from the centre, which is added afterwards. A start of 0.25
        // and a sweep of 0.5 ask for the point at 0.5.
        EllipsePoint(x, y, a.radius, a.start + a.sweep / 2, a.eccentricity, a.rotation);
        return {a.centerX + x, a.centerY + y};
    }
    LineData l;
    DecodeLine(&l, item);
    return {(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2};
}

}  // namespace

int QuerySequenceCount(Cell* head, int layer) {
    int n = 0;
    // The members form a ring that ends at the head again, and the head itself is not counted.
    if (head && layer >= 0)
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += InSequence(m, layer);
    return n;
}

Cell* QuerySequenceItem(Cell* head, int layer, int n) {
    if (!head || layer < 0 || n < 1) return nullptr;
    // The countdown runs only for members that pass the test, because && stops before it
    // otherwise.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (InSequence(m, layer) && --n == 0) return m;
    return nullptr;
}

void StepQuerySequence(EditingWindow* window, QuerySequenceState& s, int delta) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return;
    s.number = s.number + delta < 0 ? 0 : s.number + delta;
    s.numberShown = true;
    Cell* item = QuerySequenceItem(head, s.layer, s.number);
    // Past the end the number goes back by one: with five members a step from 5 tries 6, beeps and
    // returns to 5. Stepping down from 1 gives 0, which has no item, so it beeps and stays 0.
    if (!item) {
        ErrorBeep();
        s.number = s.number > 0 ? s.number - 1 : 0;
        s.type.clear();
        return;
    }
    WorldPoint p = MiddleOf(item);
    // Saved before the scroll and restored after it, so that the jump leaves the system pointer
    // where the user has it.
    const ScreenPoint pointer = SystemPointerPosition();
    const bool shown = window->CrossHairState != kCrossHairOff;
    if (shown) BeginScreenOutput(window->View);
    ScrollPointIntoView(window, p.x, p.y);
    if (shown) EndScreenOutput();
    SetSystemPointerPosition(pointer);
    HighlightItem(window, item, 1);
    s.type = TypeText(item);
}

void UpdateQuerySequence(EditingWindow* window, QuerySequenceState& s) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return;
    const WorldPoint p = window->CursorPoint;
    const double t = window->Zoom > 0 ? 1 / window->Zoom : 0;
    int layer;
    // Ctrl wins when both keys are held.
    if (ModifierKeyState & kKeyCtrl) layer = CurrentLayer(window);
    else if (ModifierKeyState & kKeyAlt) layer = 0;
    else return;
    Cell* found = PickLine(window, uint16_t(layer), p.x, p.y, t, nullptr);
    if (!found) found = PickArc(window, uint16_t(layer), p.x, p.y, t, nullptr);
    // A pad is never part of the sequence, but it can still tell the layer; the type is then empty
    // unless a line or arc is hit as well.
    if (!found) found = PickPad(window, uint16_t(layer), p.x, p.y, t, nullptr);
    if (!found) return;
    // With Alt the search covered all layers, so the layer to number is that of the item found.
    if (!(ModifierKeyState & kKeyCtrl)) layer = ItemLayer(found);
    s.layer = layer;
    s.count = 0;
    Cell* hit = nullptr;
    int hitNumber = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (!InSequence(m, layer)) continue;
        s.count++;
        // The walk goes on after the first hit because the count must cover the whole layer; only
        // the hit tests stop.
        if (hit) continue;
        bool on = ItemKind(m) == kItemArc ? HitArc(m, p.x, p.y, t, nullptr) : HitLine(m, p.x, p.y, t, nullptr);
        if (on) hit = m, hitNumber = s.count;
    }
    s.type = hit ? TypeText(hit) : "";
    // The layer and count are already updated here, while the number keeps its earlier value.
    if (!hit) return;
    s.number = hitNumber;
    s.numberShown = true;
    HighlightItem(window, hit, 1);
}

void ChooseQuerySequenceLayer(EditingWindow* window, QuerySequenceState& s, int layer) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || layer < 0) return;
    s.layer = layer;
    SetCurrentLayer(window, uint16_t(layer));
    // From 0, the next step up reaches the layer's first item.
    s.number = 0;
    s.numberShown = false;
    s.count = QuerySequenceCount(head, layer);
    ClearItemHighlights(window, head);
}

void CloseQuerySequence(EditingWindow* window) {
    if (window && window->ActiveDataFile) ClearItemHighlights(window, window->ActiveDataFile);
}
