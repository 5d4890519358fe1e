// Extents of items, lists, layers and components. Components are walked
// without recursion: a walk enters a Component through its list head and
// leaves at the end of the inner ring back to the Component's successor, and
// ComponentExtents keeps its own stack, so nesting depth costs no stack.
#include "core/extents.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"

namespace {

// ---- The shared rules

// The box of two points, each widened by hw.
void GrowBySegment(Extents* e, double x1, double y1, double x2, double y2, double hw) {
    GrowExtentsByBox(e, std::fmin(x1, x2) - hw, std::fmin(y1, y2) - hw, std::fmax(x1, x2) + hw,
                     std::fmax(y1, y2) + hw);
}

void GrowByCentre(Extents* e, double cx, double cy, double u) { GrowExtentsByBox(e, cx - u, cy - u, cx + u, cy + u); }

// Whether an arc's box takes its two ends as its centre and radius give
// them, or leaves them to a caller that holds them as they stand.
enum ArcEnds { kArcWithEnds, kArcWithoutEnds };

// A circular arc from `start` through `sweep` (turns, counter-clockwise),
// turned by `rotation`: its two ends widened by hw and the circle's extreme
// points (at u = radius + hw) that it passes.
void GrowByCircularArc(Extents* e, double cx, double cy, double radius, double start, double sweep,
                       double rotation, double hw, ArcEnds ends = kArcWithEnds) {
    double u = std::fabs(radius) + hw;
    // A sweep out of (0, 1) is drawn as the whole circle.
    if (!(sweep > 0.0 && sweep < 1.0) || radius < 0.0) {
        GrowByCentre(e, cx, cy, u);
        return;
    }
    double a = NormalizeTurns(start) + NormalizeTurns(rotation);
    if (a >= 1.0) a -= 1.0;
    double end = a + sweep;
    if (ends == kArcWithEnds) {
        double x, y;
        PolarTurns(x, y, radius, a);
        GrowBySegment(e, cx + x, cy + y, cx + x, cy + y, hw);
        PolarTurns(x, y, radius, end);
        GrowBySegment(e, cx + x, cy + y, cx + x, cy + y, hw);
    }
    if (end > 1.0) GrowExtentsByBox(e, cx + u, cy, cx + u, cy);
    if (end > 1.25 || (a < 0.25 && 0.25 <= end)) GrowExtentsByBox(e, cx, cy + u, cx, cy + u);
    if (end > 1.5 || (a < 0.5 && 0.5 <= end)) GrowExtentsByBox(e, cx - u, cy, cx - u, cy);
    if (end > 1.75 || (a < 0.75 && 0.75 <= end)) GrowExtentsByBox(e, cx, cy - u, cx, cy - u);
}

// True when the angle (turns) lies on the arc from start through sweep.
bool OnArc(double angle, double start, double sweep) { return NormalizeTurns(angle - start) <= sweep; }

// As OnArc without the start: a spiral's start point stands for itself,
// while the direction it reaches at its end may lie at the larger radius.
bool SpiralPasses(double angle, double start, double sweep) {
    double d = NormalizeTurns(angle - start);
    return d > 0.0 && d <= sweep;
}

// An elliptical arc: its ends and the extreme points of the ellipse in x and
// y that lie on the arc, each widened by hw. The extremes are where the
// derivative of x or y along the ellipse vanishes, so the box is exact.
void GrowByEllipticalArc(Extents* e, const ArcData& arc, double hw) {
    double sweep = arc.sweep > 0.0 && arc.sweep <= 1.0 ? arc.sweep : 1.0;   // else drawn whole
    double s, c;
    TurnSinCos(&s, &c, arc.rotation);
    double k = arc.eccentricity;
    double extremeX = std::atan2(-k * s, c) * kInverseTwoPi;
    double extremeY = std::atan2(k * c, s) * kInverseTwoPi;
    double angles[6] = {arc.start, arc.start + sweep, extremeX, extremeX + 0.5, extremeY, extremeY + 0.5};
    for (int i = 0; i < 6; i++) {
        if (i >= 2 && !OnArc(angles[i], arc.start, sweep)) continue;
        double x, y;
        EllipsePoint(x, y, arc.radius, angles[i], k, arc.rotation);
        GrowBySegment(e, arc.centerX + x, arc.centerY + y, arc.centerX + x, arc.centerY + y, hw);
    }
}

int GrowByArc(Extents* e, const ArcData& arc) {
    double hw = std::fabs(arc.width) / 2.0;
    double u = std::fabs(arc.radius) + hw;
    // Nothing to do when the whole circle is inside already: the common case
    // while a region gathers many items.
    if (arc.centerX - u > e->minX && arc.centerX + u < e->maxX && arc.centerY - u > e->minY &&
        arc.centerY + u < e->maxY)
        return 0;
    if (arc.eccentricity != 0.0 && arc.radius >= 0.0)
        GrowByEllipticalArc(e, arc, hw);
    else
        GrowByCircularArc(e, arc.centerX, arc.centerY, arc.radius, arc.start, arc.sweep, arc.rotation, hw);
    return 1;
}

int GrowByLine(Extents* e, Cell* item) {
    LineData line;
    DecodeLine(&line, item);
    double hw = std::fabs(line.width) / 2.0;
    GrowBySegment(e, line.x1, line.y1, line.x2, line.y2, hw);
    // A bulged line adds the extreme points of the arc it stands for. Its
    // ends are its own points: measured back from the arc's centre, which
    // lies far away for a slight bulge, they would carry the centre's
    // rounding, and a bulge a last bit apart would give another box. A
    // Fill is its Bounds: a bulge cell it kept from the Line it grew from
    // draws nothing, and its record has no place for one.
    ArcData arc;
    if (line.bulge != 0.0 && !FirstFillVertex(item) && BulgeToArc(&line, &arc))
        GrowByCircularArc(e, arc.centerX, arc.centerY, arc.radius, arc.start, arc.sweep, arc.rotation, hw,
                          kArcWithoutEnds);
    return 1;
}

// How a text's Arc widens its box.
enum TextArcRule {
    kArcWidensHeight,   // GrowExtents: the y range by the Arc's size
    kArcWidensBox,      // ListExtents: x1 and y1 less the Arc, x2 and y2 plus it
};

void GrowByText(Extents* e, Cell* item, TextArcRule rule) {
    TextData t;
    DecodeText(&t, item, nullptr);
    double l = t.length, h = t.height;
    static const double kHorizontal[4] = {0.0, -0.5, -1.0, 0.0};
    static const double kVertical[4] = {0.0, -0.5, -1.0, 0.0};
    int horizontal = t.anchor & 3, vertical = (t.anchor >> 2) & 3;
    double x1 = horizontal == 3 ? h / 3.0 : kHorizontal[horizontal] * l;
    double y1 = vertical == 3 ? h / 3.0 : kVertical[vertical] * h;
    double x2 = x1 + l, y2 = y1 + h;
    if (rule == kArcWidensHeight) {
        y1 -= std::fabs(t.arc);
        y2 += std::fabs(t.arc);
    } else {
        x1 -= t.arc;
        y1 -= t.arc;
        x2 += t.arc;
        y2 += t.arc;
    }
    if (x1 > x2) std::swap(x1, x2);   // a mirrored text runs to the left
    y1 -= h / 3.0;                     // room below the base line
    x1 -= h / 6.0;
    y1 -= h / 6.0;
    x2 += h / 6.0;
    y2 += h / 6.0;
    if (t.lines != 0) y1 -= 1.5 * h * t.lines;
    if (t.rotation != 0.0) {
        double s, c;
        TurnSinCos(&s, &c, t.rotation);
        double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
        Extents turned = EmptyExtents();
        for (int i = 0; i < 4; i++) {
            RotateBySinCos(xs[i], ys[i], s, c);
            GrowExtentsByBox(&turned, xs[i], ys[i], xs[i], ys[i]);
        }
        x1 = turned.minX;
        y1 = turned.minY;
        x2 = turned.maxX;
        y2 = turned.maxY;
    }
    GrowExtentsByBox(e, t.x + x1, t.y + y1, t.x + x2, t.y + y2);
}

int GrowByPixelArray(Extents* e, Cell* item) {
    PixelArrayData pix;
    DecodePixelArray(&pix, item);
    if (!pix.image) return 0;   // nothing is drawn without an image
    GrowExtentsByBox(e, pix.x1, pix.y1, pix.x2, pix.y2);
    return 1;
}

// ---- Walking rings with their Components entered

// The list head of a Component's inner ring, linked both ways; null when
// the item has none.
Cell* InnerListHead(Cell* component) {
    if (ItemKind(component) != kItemComponent) return nullptr;
    Cell* head = component->link;
    return head && head->tag == 0 && head->subType == 0 && head->link == component ? head : nullptr;
}

// Steps from `next` out of every inner ring that ends there, back to the
// member after its Component. Null at the end of the ring of `top`.
Cell* LeaveFinishedRings(Cell* next, Cell* top) {
    while (next != top && next->tag == 0) {
        Cell* component = next->link;
        if (!component || component->link != next) return nullptr;   // not a list head: stop
        next = NextMember(component);
    }
    return next == top ? nullptr : next;
}

Cell* FirstFlatMember(Cell* top) { return LeaveFinishedRings(NextMember(top), top); }

// The member after `member`; with `enter` set a Component's inner ring comes
// first.
Cell* NextFlatMember(Cell* member, Cell* top, bool enter) {
    Cell* head = enter ? InnerListHead(member) : nullptr;
    return LeaveFinishedRings(NextMember(head ? head : member), top);
}

// The non-Component rules of GrowExtents.
int GrowByMember(Extents* e, Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine:   // Line or Fill (its Bounds)
        return GrowByLine(e, item);
    case kItemHeaderRecord:   // only a BlockRegion has a place
        return CellKey(item) == kHeaderKeyBlockRegion ? GrowByLine(e, item) : 0;
    case kItemArc: {
        ArcData arc;
        DecodeArc(&arc, item);
        return GrowByArc(e, arc);
    }
    case kItemSpiral: {
        SpiralData spiral;
        DecodeSpiral(&spiral, item);
        double u = std::fmax(std::fabs(spiral.radius1), std::fabs(spiral.radius2)) + std::fabs(spiral.width) / 2.0;
        GrowByCentre(e, spiral.centerX, spiral.centerY, u);
        return 1;
    }
    case kItemPad: {
        // Half the diagonal of the larger side's square bounds the pad at
        // any rotation and shape. A surface pad has no hole: one an old file
        // gave it is not saved, so it may not count here either.
        PadData pad;
        DecodePad(&pad, item);
        double r = 0.70710678118655 * std::fmax(std::fabs(pad.sizeX), std::fabs(pad.sizeY));
        double hole = (pad.flags & kPadSurface) ? 0.0 : std::fabs(pad.hole);
        GrowByCentre(e, pad.centerX, pad.centerY, std::fmax(r, hole / 2.0));
        return 1;
    }
    case kItemText:
        GrowByText(e, item, kArcWidensHeight);
        return 1;
    case kItemPixelArray:
        return GrowByPixelArray(e, item);
    default:
        return 0;
    }
}

// One item by the ListExtents rules; false when its kind has none.
bool ListGrow(Extents* e, Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine: {   // the two points; the bulge is not considered
        LineData line;
        DecodeLine(&line, item);
        GrowBySegment(e, line.x1, line.y1, line.x2, line.y2, std::fabs(line.width) / 2.0);
        return true;
    }
    case kItemArc: {   // as a circular arc; the eccentricity is not considered
        ArcData arc;
        DecodeArc(&arc, item);
        GrowByCircularArc(e, arc.centerX, arc.centerY, arc.radius, arc.start, arc.sweep, arc.rotation,
                          std::fabs(arc.width) / 2.0);
        return true;
    }
    case kItemSpiral: {
        SpiralData sp;
        DecodeSpiral(&sp, item);
        double hw = std::fabs(sp.width) / 2.0;
        double u = std::fmax(std::fabs(sp.radius1), std::fabs(sp.radius2)) + hw;
        double a1 = NormalizeTurns(sp.angle1), a2 = NormalizeTurns(sp.angle2);
        if (a1 == a2) {
            GrowByCentre(e, sp.centerX, sp.centerY, u);
            return true;
        }
        GrowBySegment(e, sp.x1, sp.y1, sp.x1, sp.y1, hw);
        GrowBySegment(e, sp.x2, sp.y2, sp.x2, sp.y2, hw);
        // Counter-clockwise from the first angle to the second, through 0
        // when the second is the smaller.
        double sweep = a2 > a1 ? a2 - a1 : a2 + 1.0 - a1;
        if (SpiralPasses(0.0, a1, sweep)) GrowExtentsByBox(e, sp.centerX + u, sp.centerY, sp.centerX + u, sp.centerY);
        if (SpiralPasses(0.25, a1, sweep)) GrowExtentsByBox(e, sp.centerX, sp.centerY + u, sp.centerX, sp.centerY + u);
        if (SpiralPasses(0.5, a1, sweep)) GrowExtentsByBox(e, sp.centerX - u, sp.centerY, sp.centerX - u, sp.centerY);
        if (SpiralPasses(0.75, a1, sweep)) GrowExtentsByBox(e, sp.centerX, sp.centerY - u, sp.centerX, sp.centerY - u);
        return true;
    }
    case kItemPad: {   // half the larger size; the hole is not considered
        PadData pad;
        DecodePad(&pad, item);
        GrowByCentre(e, pad.centerX, pad.centerY, std::fmax(std::fabs(pad.sizeX), std::fabs(pad.sizeY)) / 2.0);
        return true;
    }
    case kItemText:
        GrowByText(e, item, kArcWidensBox);
        return true;
    case kItemPixelArray:
        return GrowByPixelArray(e, item) != 0;
    default:   // Components (their members count), HeaderRecords, kinds 2 and 8-14
        return false;
    }
}

// The four outputs: the rectangle, or zeros when it is empty.
void WriteOutputs(const Extents& e, double* minX, double* minY, double* maxX, double* maxY) {
    bool empty = IsEmptyExtents(e);
    if (minX) *minX = empty ? 0.0 : e.minX;
    if (minY) *minY = empty ? 0.0 : e.minY;
    if (maxX) *maxX = empty ? 0.0 : e.maxX;
    if (maxY) *maxY = empty ? 0.0 : e.maxY;
}

// A Component that LineLayerExtents enters: unmarked, with a header whose
// Name exists and does not begin with "$".
bool EntersForLineLayers(Cell* item) {
    if (item->tag != kItemComponent) return false;
    ComponentData component;
    DecodeComponent(&component, item);
    return component.name && CellChars(component.name)[0] != '$';
}

// The Bounds cell of a header with this code, added before the Name when it
// is missing; null when the pool gives out.
Cell* BoundsCell(Cell* header, uint8_t code) {
    Cell* last = header;
    for (Cell* sub = header->link; sub && sub->tag != kCodeText; sub = sub->link) {
        if (sub->tag == code) return sub;
        last = sub;
    }
    return ChainAppendValue(last, code, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
}

// One Component being measured by ComponentExtents.
struct ComponentFrame {
    Cell* head;         // its inner list head
    Cell* member;       // the next member to measure
    Extents g;          // the graphics
    Extents c;          // graphics and, by mode, texts
    int count;          // members counted
};

// Finishes a frame: G falls back to C, or to zeros when nothing was
// measured; G is stored in the header's Bounds. Answers the rectangle the
// mode asks for; `measured` tells whether it is more than the zeros.
Extents FinishComponent(ComponentFrame& f, int mode, bool& measured) {
    if (f.g.minX > f.g.maxX || f.g.minY > f.g.maxY) f.g = f.c;
    measured = f.count > 0 && !IsEmptyExtents(f.g);
    if (!measured) {
        f.g = Extents{0.0, 0.0, 0.0, 0.0};
        if (mode != 0) f.c = f.g;
    }
    Cell* header = NextMember(f.head);
    if (header != f.head && header->tag == kTagHeaderRecord && header->subType == 0) {
        const uint8_t codes[4] = {kCompX1, kCompY1, kCompX2, kCompY2};
        const double values[4] = {f.g.minX, f.g.minY, f.g.maxX, f.g.maxY};
        for (int i = 0; i < 4; i++) {
            Cell* cell = BoundsCell(header, codes[i]);
            if (!cell) continue;
            StorePlainDouble(cell, values[i]);   // a bound the file gave as a ratio too
        }
    }
    return mode != 0 ? f.c : f.g;
}

}  // namespace

Extents EmptyExtents() { return Extents{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}; }

bool IsEmptyExtents(const Extents& e) { return e.minX > e.maxX || e.minY > e.maxY; }

void GrowExtentsByBox(Extents* e, double x1, double y1, double x2, double y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 < e->minX) e->minX = x1;
    if (y1 < e->minY) e->minY = y1;
    if (x2 > e->maxX) e->maxX = x2;
    if (y2 > e->maxY) e->maxY = y2;
}

void GrowExtentsByExtents(Extents* e, const Extents& other) {
    if (IsEmptyExtents(other)) return;
    GrowExtentsByBox(e, other.minX, other.minY, other.maxX, other.maxY);
}

int GrowExtents(Extents* e, Cell* item) {
    if (!e || !item) return 0;
    if (ItemKind(item) != kItemComponent) return GrowByMember(e, item);
    Cell* head = InnerListHead(item);
    if (!head) return 0;
    ComponentData component;
    DecodeComponent(&component, item);
    GrowExtentsByBox(e, component.x, component.y, component.x, component.y);
    for (Cell* m = FirstFlatMember(head); m; m = NextFlatMember(m, head, true)) {
        if (ItemKind(m) != kItemComponent) {
            GrowByMember(e, m);   // the header and the PinLabels give nothing
            continue;
        }
        DecodeComponent(&component, m);   // a nested one: its insertion point
        GrowExtentsByBox(e, component.x, component.y, component.x, component.y);
    }
    return 1;
}

int ListExtents(Cell* head, double* minX, double* minY, double* maxX, double* maxY) {
    Extents e = EmptyExtents();
    if (head) {
        for (Cell* m = FirstFlatMember(head); m; m = NextFlatMember(m, head, ItemKind(m) == kItemComponent))
            ListGrow(&e, m);
    }
    WriteOutputs(e, minX, minY, maxX, maxY);
    return 0;
}

int LineLayerExtents(Cell* head, double* minX, double* minY, double* maxX, double* maxY,
                     uint32_t layerRange) {
    Extents e = EmptyExtents();
    uint16_t first = uint16_t(layerRange), last = uint16_t(layerRange >> 16);
    if (head) {
        for (Cell* m = FirstFlatMember(head); m; m = NextFlatMember(m, head, EntersForLineLayers(m))) {
            if (m->tag != kItemLine || m->value < first || m->value > last) continue;
            LineData line;
            DecodeLine(&line, m);
            GrowBySegment(&e, line.x1, line.y1, line.x2, line.y2, std::fabs(line.width) / 2.0);
        }
    }
    WriteOutputs(e, minX, minY, maxX, maxY);
    return 0;
}

int UpdateVertexBounds(Cell* item, Extents* rect) {
    if (!item) return 0;
    Extents box = EmptyExtents();
    int count = 0;
    for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v), count++)
        GrowExtentsByBox(&box, CellDouble(v), CellDouble(v->link), CellDouble(v), CellDouble(v->link));
    if (count == 0) return 0;
    if (rect) {
        *rect = box;
        return 1;
    }
    Cell* bounds[4] = {};   // codes 5, 9, 6, 10
    for (Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link) {
        switch (sub->tag & kItemKindMask) {
        case kLineX1: bounds[0] = sub; break;
        case kLineY1: bounds[1] = sub; break;
        case kLineX2: bounds[2] = sub; break;
        case kLineY2: bounds[3] = sub; break;
        default: break;
        }
    }
    if (!bounds[0] || !bounds[1] || !bounds[2] || !bounds[3]) return count;
    SetCellDouble(bounds[0], box.minX);
    SetCellDouble(bounds[1], box.minY);
    SetCellDouble(bounds[2], box.maxX);
    SetCellDouble(bounds[3], box.maxY);
    return 1;
}

int ComponentExtents(Cell* item, Extents* out, int mode) {
    if (!item || ItemKind(item) != kItemComponent) return 0;
    Cell* top = InnerListHead(item);
    if (!top) return 0;
    std::vector<ComponentFrame> stack;
    stack.push_back({top, NextMember(top), EmptyExtents(), EmptyExtents(), 0});
    for (;;) {
        ComponentFrame& f = stack.back();
        if (f.member == f.head) {
            bool measured;
            Extents result = FinishComponent(f, mode, measured);
            int count = f.count;
            stack.pop_back();
            if (stack.empty()) {
                if (out) *out = result;
                return count;
            }
            // The nested one's rectangle counts for its parent; a nested
            // component with nothing measured adds no zeros.
            ComponentFrame& parent = stack.back();
            if (measured) GrowExtentsByExtents(&parent.g, result);
            if (mode != 0) GrowExtentsByExtents(&parent.c, parent.g);
            continue;
        }
        Cell* member = f.member;
        f.member = NextMember(member);
        switch (member->tag) {   // whole tag byte: marked members are not counted
        case kItemLine:
        case kItemArc:
        case kItemSpiral:
        case kItemPad:
        case kItemPixelArray:
            f.count++;
            GrowByMember(&f.g, member);
            if (mode != 0) GrowExtentsByExtents(&f.c, f.g);
            break;
        case kItemText:
            f.count++;
            if (mode == 1) {
                GrowByText(&f.c, member, kArcWidensHeight);
            } else if (mode != 0) {
                GrowByText(&f.g, member, kArcWidensHeight);
                GrowExtentsByExtents(&f.c, f.g);
            }
            break;
        case kItemComponent: {
            Cell* head = InnerListHead(member);
            if (!head) break;
            f.count++;
            stack.push_back({head, NextMember(head), EmptyExtents(), EmptyExtents(), 0});
            break;   // `f` may have moved with the stack: not used again here
        }
        default:   // HeaderRecords, marked members
            break;
        }
    }
}
