// Moving and turning a placed Component: see componentmove.h.
#include "nets/componentmove.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "nets/highlight.h"

namespace {

// Nested Components are entered by recursion; a document cannot nest them
// deeper than this without being damaged.
constexpr int kNestingLimit = 32;

// Adds dx to the sub-cells whose codes lie in [xLow, xHigh] and dy to those
// in [xLow + 4, xHigh + 4]: the x and y codes of every kind are four apart.
void ShiftCodes(Cell* item, int xLow, int xHigh, double dx, double dy) {
    for (Cell* sub = item->link; sub; sub = sub->link) {
        // Both ranges are inclusive and the whole chain is read, so a code that occurs several
        // times is shifted each time. With 4 to 6, codes 4, 5 and 6 take dx, codes 8, 9 and 10
        // take dy, and 7 stays as it is. A range wider than four codes would run into the y codes.
        if (sub->tag >= xLow && sub->tag <= xHigh) sub->a.d += dx;
        else if (sub->tag >= xLow + 4 && sub->tag <= xHigh + 4) sub->a.d += dy;
    }
}

// Walks the ring of members from the list head (tag 0) until it comes round to the head again. A
// null item or a link that is no list head answers 0 before anything has moved.
int TranslateMembers(Cell* item, double dx, double dy, int depth) {
    Cell* list = item ? item->link : nullptr;
    if (!list || list->tag != 0) return 0;
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        // Header records are dealt with before ItemKind is asked. The one of subtype 0 carries the
        // insertion point and bounds, which must shift by the same amount as the members; other
        // header records are passed over.
        if (m->tag == kTagHeaderRecord) {
            if (m->subType == 0) ShiftCodes(m, kCompX, kCompX2, dx, dy);   // 4 to 6, 8 to 10
            continue;
        }
        switch (ItemKind(m)) {
        case kItemLine:
            ShiftCodes(m, 4, 7, dx, dy);
            break;
        case kItemArc:
        case kItemPad:
        case kItemText:
        case kItemPixelArray:
            ShiftCodes(m, 4, 4, dx, dy);
            break;
        case kItemSpiral: ShiftCodes(m, 4, 6, dx, dy); break;
        case kItemComponent:   // moves with its parent
            // The nested answer is ignored: a Component without a proper list simply adds nothing,
            // and the outer call still answers 1.
            if (depth < kNestingLimit) TranslateMembers(m, dx, dy, depth + 1);
            break;
        default: break;   // anything else stays
        }
    }
    return 1;
}

// State shared by one whole turn, nested Components included: the centre and angle stay fixed,
// while the bounds widen with each counted point.
struct Turn {
    double cx, cy, sine, cosine, turns;
    double x1, y1, x2, y2;   // the bounds grown so far
};

void Grow(Turn& t, double x, double y) {
    t.x1 = std::min(t.x1, x);
    t.y1 = std::min(t.y1, y);
    t.x2 = std::max(t.x2, x);
    t.y2 = std::max(t.y2, y);
}

// Turns the point held in the cells (when both exist) and answers whether
// it did.
bool TurnPoint(Turn& t, Cell* xCell, Cell* yCell, bool counted) {
    if (!xCell || !yCell) return false;
    RotatePointCells(xCell, yCell, t.cx, t.cy, t.sine, t.cosine);
    // Grown only after the turn, since the new bounds must hold the turned coordinates and not the
    // old ones.
    if (counted) Grow(t, xCell->a.d, yCell->a.d);
    return true;
}

// Adds the angle to the item's rotation cell of this code, made when missing
// (among the attributes, before the text).
void AddRotation(Cell* item, uint8_t code, double turns) {
    Cell* cell = FindSubCell(item, code);
    if (!cell) cell = ChainAppendValue(LastAttribute(item), code, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
    if (cell) AddTurns(cell, turns);
}

// An outline with vertex pairs has its vertices turned and its two corner points recomputed from
// them; a plain line has just its two end points turned.
void TurnLine(Turn& t, Cell* item) {
    bool vertices = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (Cell* c = item->link; c; c = c->link) {
        // A vertex is an x cell directly followed by its y cell; an x cell without that partner is
        // left alone.
        if (c->tag != kLineVertexX || !c->link || c->link->tag != kLineVertexY) continue;
        TurnPoint(t, c, c->link, true);
        double x = c->a.d, y = c->link->a.d;
        // The first vertex seeds the box. Starting from the zeros above would pull the origin into
        // it.
        if (!vertices) x1 = x2 = x, y1 = y2 = y;
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        vertices = true;
        c = c->link;
    }
    if (!vertices) {
        TurnPoint(t, FindSubCell(item, kLineX1), FindSubCell(item, kLineY1), true);
        TurnPoint(t, FindSubCell(item, kLineX2), FindSubCell(item, kLineY2), true);
        return;
    }
    // Turning the old corners would not give the box of the turned shape. A square from (0,0) to
    // (2,2) turned an eighth about the origin spans x -1.414 to 1.414 and y 0 to 2.828.
    for (auto [code, v] : {std::pair{kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}})
        if (Cell* c = FindSubCell(item, code)) c->a.d = v;
}

void TurnMembers(Turn& t, Cell* list, int depth) {
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        // The header is left to RotateComponent, which takes the centre from it and writes its
        // bounds after all members are done.
        if (m->tag == kTagHeaderRecord) continue;
        switch (ItemKind(m)) {
        case kItemLine: TurnLine(t, m); break;
        case kItemArc:
            TurnPoint(t, FindSubCell(m, kArcCenterX), FindSubCell(m, kArcCenterY), true);
            AddRotation(m, kArcRotation, t.turns);
            break;
        case kItemSpiral:
            TurnPoint(t, FindSubCell(m, kSpiralCenterX), FindSubCell(m, kSpiralCenterY), true);
            TurnPoint(t, FindSubCell(m, kSpiralX1), FindSubCell(m, kSpiralY1), true);
            TurnPoint(t, FindSubCell(m, kSpiralX2), FindSubCell(m, kSpiralY2), true);
            // Unlike the rotation cells, a missing spiral angle is not created.
            if (Cell* a = FindSubCell(m, kSpiralAngle1)) AddTurns(a, t.turns);
            if (Cell* a = FindSubCell(m, kSpiralAngle2)) AddTurns(a, t.turns);
            break;
        case kItemPad:
            TurnPoint(t, FindSubCell(m, kPadCenterX), FindSubCell(m, kPadCenterY), true);
            AddRotation(m, kPadRotation, t.turns);
            break;
        case kItemText:
            TurnPoint(t, FindSubCell(m, kTextX), FindSubCell(m, kTextY), false);
            AddRotation(m, kTextRotation, t.turns);
            break;
        case kItemPixelArray: {
            TurnPoint(t, FindSubCell(m, kPixX), FindSubCell(m, kPixY), false);
            Cell* c = FindSubCell(m, kPixTransform);
            if (!c) c = ChainAppendValue(LastAttribute(m), kPixTransform, 0, WordOf(0.0), WordOfInt(0));
            if (c) {
                c->a.d += t.turns;
                // Keeps the sum below a whole turn: 0.75 plus 0.5 gives 1.25, stored as 0.25.
                if (c->a.d >= 1.0) c->a.d -= 1.0;
            }
            break;
        }
        case kItemComponent:   // turns with its parent about the same point
            if (depth < kNestingLimit && m->link && m->link->tag == 0) {
                ComponentCells inner;
                if (IndexComponentCells(&inner, m) && !IsZeroCell(inner.x)) {
                    TurnPoint(t, inner.x, inner.y, false);
                    if (!IsZeroCell(inner.rotation)) AddTurns(inner.rotation, t.turns);
                }
                // The same Turn is passed down, so nested items use the outer centre and widen the
                // outer bounds.
                TurnMembers(t, m->link, depth + 1);
            }
            break;
        default: break;
        }
    }
}

}  // namespace

int TranslateComponent(Cell* item, double dx, double dy) { return TranslateMembers(item, dx, dy, 0); }

int RotateComponent(Cell* item, double turns) {
    if (!item || turns == 0.0) return 0;
    ComponentCells c;
    if (!IndexComponentCells(&c, item)) return 0;
    // All six cells are checked before the first change, so a refusal leaves the Component
    // untouched.
    for (Cell* need : {c.x, c.y, c.x1, c.y1, c.x2, c.y2})
        if (IsZeroCell(need)) return 0;
    // Accepts either a Component item or the member list itself.
    Cell* list = ItemKind(item) == kItemComponent ? item->link : item;
    Cell* header = NextMember(list);
    Turn t{};
    t.cx = c.x->a.d;
    t.cy = c.y->a.d;
    t.turns = turns;
    TurnSinCos(&t.sine, &t.cosine, turns);
    // The box starts as the insertion point alone, so it includes that point even when no member
    // counts.
    t.x1 = t.x2 = t.cx;
    t.y1 = t.y2 = t.cy;
    TurnMembers(t, list, 0);
    c.x1->a.d = t.x1, c.y1->a.d = t.y1, c.x2->a.d = t.x2, c.y2->a.d = t.y2;
    Cell* rotation = IsZeroCell(c.rotation) ? nullptr : c.rotation;
    if (!rotation) rotation = ChainAppendValue(LastAttribute(header), kCompRotation, 0, WordOf(0.0), WordOfInt(0));
    if (rotation) rotation->a.d = NormalizeTurns(rotation->a.d + turns);
    return 1;
}

int PinPairQuadrant(Cell* component) {
    Cell* list = component ? component->link : nullptr;
    if (!list || list->tag != 0) return 0;
    bool haveFirst = false, haveSecond = false;
    double fx = 0, fy = 0, sx = 0, sy = 0;
    // Stops once both pads are known. With pads 1, 1, 2 the second 1 is used; a further 1 after
    // the 2 is not read.
    for (Cell* m = NextMember(list); m != list && !(haveFirst && haveSecond); m = NextMember(m)) {
        if (ItemKind(m) != kItemPad) continue;
        int shape = ItemStyle(m) & kPadShapeMask;
        if (shape != 1 && shape != 2) continue;
        std::string name = PadPinLabel(m);
        if (name.size() != 1) continue;
        PadData pad;
        DecodePad(&pad, m);
        if (name == "1" || name == "K") haveFirst = true, fx = pad.centerX, fy = pad.centerY;
        else if (name == "2" || name == "A") haveSecond = true, sx = pad.centerX, sy = pad.centerY;
    }
    if (!haveFirst || !haveSecond) return 0;
    // The added eighth of a turn centres each quarter on its axis. A direction of 0.9 gives 1.025
    // * 4 = 4.1, floored to 4, and the remainder 0 means east; 0.25 gives 1.5, floored to 1,
    // north.
    int q = int(std::floor((DirectionTurns(fx, fy, sx, sy) + 0.125) * 4));
    return 4 + (q % 4);
}
