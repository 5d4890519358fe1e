// The nearest item point finder.
#include "commands/finditem.h"

#include <cfloat>

#include "commands/protocol.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/pick.h"
#include "render/backbuffer.h"

namespace {

// The document's own list is depth 0, so lists down to depth 64 are searched and deeper ones are
// passed over, which bounds the recursion in Walk.
constexpr int kMaxDepth = 64;   // component nesting followed

struct Candidate {
    // Starts at the largest double so that the first point offered at a smaller squared distance
    // is taken; item stays null until then.
    double d2 = DBL_MAX;   // squared distance from the cursor
    WorldPoint point{0, 0};
    Cell* item = nullptr;
};

struct Search {
    Cell* head;
    uint16_t layer;
    bool vertexOnly;
    WorldPoint cursor;
    Candidate onLayer, otherLayer;
};

void Offer(Search& s, Candidate& c, Cell* item, double x, double y) {
    double dx = x - s.cursor.x, dy = y - s.cursor.y;
    double d2 = dx * dx + dy * dy;
    // The strict comparison keeps the earlier offer on a tie. As Walk runs backwards, that is the
    // item nearer the end of the list.
    if (d2 < c.d2) c = {d2, {x, y}, item};
}

void OfferPoints(Search& s, Candidate& c, Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine: {   // its vertices, or its two ends
        LineData line;
        DecodeLine(&line, item);
        // A vertex takes two cells: x in the vertex cell itself, y in the one it links to.
        if (line.firstVertex) {
            for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v))
                Offer(s, c, item, CellDouble(v), CellDouble(v->link));
        } else {
            Offer(s, c, item, line.x1, line.y1);
            Offer(s, c, item, line.x2, line.y2);
        }
        break;
    }
    case kItemArc: {   // its start, and its end unless it has no sweep
        ArcData arc;
        DecodeArc(&arc, item);
        double x, y;
        EllipsePoint(x, y, arc.radius, arc.start, arc.eccentricity, arc.rotation);
        Offer(s, c, item, arc.centerX + x, arc.centerY + y);
        // With no sweep the end angle equals the start angle, so a second offer would only repeat
        // the first point.
        if (arc.sweep != 0) {
            EllipsePoint(x, y, arc.radius, arc.start + arc.sweep, arc.eccentricity, arc.rotation);
            Offer(s, c, item, arc.centerX + x, arc.centerY + y);
        }
        break;
    }
    case kItemSpiral: {
        SpiralData spiral;
        DecodeSpiral(&spiral, item);
        Offer(s, c, item, spiral.x1, spiral.y1);
        Offer(s, c, item, spiral.x2, spiral.y2);
        break;
    }
    case kItemPad: {
        PadData pad;
        DecodePad(&pad, item);
        Offer(s, c, item, pad.centerX, pad.centerY);
        break;
    }
    default: break;
    }
}

void Walk(Search& s, Cell* list, int depth) {
    if (depth > kMaxDepth) return;
    for (Cell* m = PrevMember(list); m && m != list; m = PrevMember(m)) {
        // Tested before the component branch, so a carried component is skipped together with
        // everything inside it.
        if (m->tag & kItemMarkGrabbed) continue;
        uint8_t kind = ItemKind(m);
        // A component is entered whatever its own layer; its members are judged one by one by
        // theirs.
        if (kind == kItemComponent) {
            if (m->link) Walk(s, m->link, depth + 1);
            continue;
        }
        if (kind != kItemLine && kind != kItemArc && kind != kItemSpiral && kind != kItemPad) continue;
        if (s.vertexOnly && kind != kItemLine) continue;
        // A match on the wanted layer is taken before the LayerShown test, so it counts even if
        // that layer is hidden.
        if (ItemLayer(m) == s.layer) {
            OfferPoints(s, s.onLayer, m);
            continue;
        }
        if (!LayerShown(s.head, ItemLayer(m))) continue;
        if (depth > 0 && kind != kItemPad) continue;   // a component's drawing on another layer
        OfferPoints(s, s.otherLayer, m);
    }
}

}  // namespace

Cell* FindItemAtCursor(EditingWindow* window, uint16_t layer, int vertexOnly) {
    Cell* head = window->ActiveDataFile;
    if (!head) return nullptr;
    Search s{head, layer, vertexOnly != 0, window->CursorPoint, {}, {}};
    Walk(s, head, 0);
    const Candidate* best = &s.onLayer;
    // The distances are squared, so the factor 4 stands for half the distance. With the layer's
    // point 10 away (100), another at 4 wins (4 * 16 = 64), but one at 5 does not (100 is not less
    // than 100).
    if (s.otherLayer.item && (!s.onLayer.item || 4 * s.otherLayer.d2 < s.onLayer.d2)) best = &s.otherLayer;
    if (!best->item) return nullptr;
    if (window->CrossHairState != kCrossHairOff) {
        // The cross-hair is erased before the scroll moves the cursor point and drawn again after
        // it, all within one screen output bracket.
        BeginScreenOutput(window->View);
        EraseCrossHair(window);
        ScrollPointIntoView(window, best->point.x, best->point.y);
        DrawCrossHair(window);
        EndScreenOutput();
    } else {
        ScrollPointIntoView(window, best->point.x, best->point.y);
    }
    InvalidateStatusBar(window);
    return best->item;
}
