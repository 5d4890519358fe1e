// The obstacles of a run (the copper items near the block) and the flood
// boundary (the block outline inset by half a tool).
#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/block.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "nets/contact.h"

namespace {

// The corners as the block's cells hold them, without sorting. They stay 0 for a missing region.
struct RegionBox {
    double x1, y1, x2, y2;
};

// The box cells met before the region's first vertex.
RegionBox ReadRegionBox(const Cell* region) {
    RegionBox box = {0, 0, 0, 0};
    for (const Cell* c = region ? region->link : nullptr; c && c->tag != kLineVertexX; c = c->link) {
        if (c->tag == kLineX1) box.x1 = CellDouble(c);
        else if (c->tag == kLineY1) box.y1 = CellDouble(c);
        else if (c->tag == kLineX2) box.x2 = CellDouble(c);
        else if (c->tag == kLineY2) box.y2 = CellDouble(c);
    }
    return box;
}

// An unset wanted signal matches nothing. Without that test, an unset hot or cold signal would
// match every item that has no signal and drop it from the obstacles.
bool SignalIs(const Cell* signal, const Cell* wanted) { return wanted && signal == wanted; }

// Decides one item of the kind pass and appends its entry when it is an
// obstacle near the region.
void ConsiderItem(IsolationWork* work, Cell* item, uint8_t kind, const RegionBox& region) {
    // Two boxes are kept apart: x1 to y2 with grow serve only the test against the region, while
    // the box in entry is the item's own extent without clearance.
    double x1, y1, x2, y2, grow;
    SourceEntry entry = {};
    uint8_t tag = kind;
    uint8_t subType = 0;
    switch (kind) {
    case kItemPad: {
        uint8_t type = item->subType & kPadTypeMask;
        if (type == kPadSchematicPin) return;
        if (type == kPadVia && ItemLayer(item) == work->targetLayer) return;
        // Pad types below kPadSpecial are judged as layer 0, whatever layer the item itself holds.
        uint16_t layer = type >= kPadSpecial ? ItemLayer(item) : 0;
        if (!IsSourceLayer(work, layer)) return;
        PadData pad;
        DecodePad(&pad, item);
        // Pads on the cold signal are no obstacles. On the hot signal only vias are dropped, so
        // other hot pads stay in the list, unlike hot lines, arcs and spirals.
        if (SignalIs(pad.signal, work->coldSignal)) return;
        if (type == kPadVia && SignalIs(pad.signal, work->hotSignal)) return;
        x1 = x2 = pad.centerX;
        y1 = y2 = pad.centerY;
        // Three quarters of the larger size covers the pad at any rotation: a square of 2 by 2
        // reaches 1.414 from its centre to a corner, and this gives 1.5.
        grow = 0.75 * std::max(pad.sizeX, pad.sizeY) + work->padClearance;
        subType = item->subType;
        double hx = 0.75 * std::max(pad.sizeX, pad.sizeY), hy = hx;
        // The box is tightened where rotation cannot matter, for equal sizes that are not a
        // rectangle or for no rotation. A pad of 4 by 2 gets half sizes 2 and 1 unrotated, but 3
        // and 3 when turned.
        if ((type & kPadShapeMask) != kPadShapeRectangle && pad.sizeX == pad.sizeY) hx = hy = pad.sizeX / 2;
        else if (pad.rotation == 0.0) hx = pad.sizeX / 2, hy = pad.sizeY / 2;
        entry.x1 = x1 - hx, entry.y1 = y1 - hy, entry.x2 = x1 + hx, entry.y2 = y1 + hy;
        break;
    }
    case kItemSpiral: {
        if (!IsSourceLayer(work, ItemLayer(item))) return;
        SpiralData spiral;
        DecodeSpiral(&spiral, item);
        if (SignalIs(spiral.signal, work->hotSignal) || SignalIs(spiral.signal, work->coldSignal)) return;
        x1 = x2 = spiral.centerX;
        y1 = y2 = spiral.centerY;
        grow = std::max(spiral.radius1, spiral.radius2) + spiral.width + work->lineClearance;
        subType = item->subType;
        double r = std::max(spiral.radius1, spiral.radius2);
        // The box covers the centre line only; half the track width is kept apart in entry.half,
        // so whoever uses the box must add it. Arcs and lines do the same.
        entry.x1 = x1 - r, entry.y1 = y1 - r, entry.x2 = x1 + r, entry.y2 = y1 + r, entry.half = spiral.width / 2;
        break;
    }
    case kItemArc: {
        if (!IsSourceLayer(work, ItemLayer(item))) return;
        ArcData arc;
        DecodeArc(&arc, item);
        if (SignalIs(arc.signal, work->hotSignal) || SignalIs(arc.signal, work->coldSignal)) return;
        x1 = x2 = arc.centerX;
        y1 = y2 = arc.centerY;
        // The whole circle counts, not the part the arc sweeps, so the test may keep an arc whose
        // drawn part is far from the block but does not lose a near one.
        grow = arc.radius + arc.width + work->lineClearance;
        subType = item->subType;
        double r = arc.radius;
        entry.x1 = x1 - r, entry.y1 = y1 - r, entry.x2 = x1 + r, entry.y2 = y1 + r, entry.half = arc.width / 2;
        break;
    }
    default: {
        if (!IsSourceLayer(work, ItemLayer(item))) return;
        LineData line;
        DecodeLine(&line, item);
        if (SignalIs(line.signal, work->hotSignal) || SignalIs(line.signal, work->coldSignal)) return;
        x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
        grow = line.width / 2.0 + work->lineClearance;
        // A line item with vertices is a filled area. It gets its own tag and, further down, an
        // outline read in advance.
        if (line.firstVertex) tag = kSourceFill;
        entry.x1 = std::min(x1, x2), entry.y1 = std::min(y1, y2), entry.x2 = std::max(x1, x2), entry.y2 = std::max(y1, y2);
        entry.half = line.width / 2;
        break;
    }
    }
    if (!BoxesOverlap(x1, y1, x2, y2, grow, region.x1, region.y1, region.x2, region.y2, 0.0)) return;
    // The index follows the position in the list, counted from kFirstSourceIndex, so entries may
    // only be appended; removing or reordering them would break the match.
    int index = kFirstSourceIndex + int(work->sourceList.size());
    entry.tag = tag, entry.subType = subType, entry.index = index, entry.item = item;
    if (tag == kSourceFill) {
        // Kept as a position and not as a pointer, because fillOutlines may move its elements when
        // it grows.
        entry.outline = int(work->fillOutlines.size());
        work->fillOutlines.emplace_back();
        ReadFillOutline(item, &work->fillOutlines.back());
    }
    work->sourceList.push_back(entry);
    ShowIsolationProgress(work, index, 0);
}

// Every item of the ring in list order, a Component's inner items where the
// Component stands, depth first.
void CollectKind(IsolationWork* work, Cell* head, uint8_t kind, const RegionBox& region, int depth) {
    // Bounds the recursion; components nested deeper than 64 levels are left out.
    if (depth > 64) return;
    // The walk ends on coming back to the head or on a null, so an open chain ends too.
    for (Cell* m = NextMember(head); m && m != head; m = NextMember(m)) {
        if (m->tag == kind) ConsiderItem(work, m, kind, region);
        else if (m->tag == kItemComponent && m->link) CollectKind(work, m->link, kind, region, depth + 1);
    }
}

// Returns the appended cell, to be passed in as last for the next one, which saves walking the
// chain each time.
Cell* AppendDouble(Cell* last, uint8_t tag, double value) {
    CellWord a, b;
    a.d = value;
    b.u = 0;
    return ChainAppendValue(last, tag, 0, a, b);
}

}  // namespace

// Walks the whole document once per kind, so the list holds pads, then spirals, arcs and lines. It
// appends to sourceList without clearing it, and needs the layers, signals and clearances in work
// to be set.
int BuildSourceItemList(IsolationWork* work) {
    RegionBox region = ReadRegionBox(work->window->DefinedBlock);
    static const uint8_t kOrder[4] = {kItemPad, kItemSpiral, kItemArc, kItemLine};
    for (uint8_t kind : kOrder) CollectKind(work, work->dataFile, kind, region, 0);
    int last = work->sourceList.empty() ? 0 : work->sourceList.back().index;
    ShowIsolationProgress(work, last, last);
    return 1;
}

int BuildClearanceVectors(IsolationWork* work) {
    // Isolation calls this once per pass, so the boundary of the pass before is freed here: first
    // its chain, then the head cell.
    if (work->boundary) {
        FreeChain(work->boundary);
        FreeCell(work->boundary);
        work->boundary = nullptr;
    }
    work->boundaryOutline = FillOutline{};
    // The outline's vertices; a vertex repeating the one before it (a double
    // click) is passed over, as its direction would be undefined.
    std::vector<WorldPoint> v;
    Cell* region = work->window->DefinedBlock;
    for (Cell* x = region ? FirstFillVertex(region) : nullptr; x; x = NextFillVertex(x)) {
        WorldPoint p = {CellDouble(x), CellDouble(x->link)};
        if (!v.empty() && v.back().x == p.x && v.back().y == p.y) continue;
        v.push_back(p);
    }
    while (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) v.pop_back();

    // Needed for the inside tests below and released on both ways out, here on a failed allocation
    // and after the inset loop.
    BlockShape shape = {};
    CaptureBlockShape(&shape, region);
    Cell* head = AllocTaggedCell(kItemLine);
    if (!head) {
        ReleaseBlockShape(&shape);
        return 0;
    }
    work->boundary = head;
    Cell* box[4];
    Cell* last = head;
    static const uint8_t kBoxTags[4] = {kLineX1, kLineY1, kLineX2, kLineY2};
    // The box cells must stand in front of the vertices, as readers of the box stop at the first
    // vertex. They start at 0 and get their values once the inset is known.
    for (int i = 0; i < 4; i++) last = box[i] = AppendDouble(last, kBoxTags[i], 0.0);

    size_t n = v.size();
    std::vector<WorldPoint> inset;
    // With fewer than three vertices nothing is inset: the box stays 0 and no pieces are added.
    for (size_t step = 0; step < n && n >= 3; step++) {
        size_t i = (step + n - 1) % n;   // last, first, second ...
        WorldPoint a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
        double d1 = DirectionTurns(b.x, b.y, a.x, a.y);
        double d2 = DirectionTurns(b.x, b.y, c.x, c.y);
        // The directions are in turns, so their difference times pi is half the corner's angle. A
        // square corner with edges at 0.25 and 0 turns gives 45 degrees and a sine of 0.7071.
        double sine = std::sin(std::fabs(d1 - d2) * (kTwoPi / 2));
        WorldPoint p = b;
        // A sine of 0 means both edges leave in the same direction; the vertex then stays where it
        // is, which avoids dividing by 0.
        if (sine != 0.0) {
            // Going this far along the bisector puts both edges half a tool inward: with a tool of
            // 0.2 the square corner gives k = 0.1414, theta = 45 degrees and an offset of 0.1 each
            // way.
            double k = work->tool / 2.0 / sine;
            double theta = (d1 + d2) * (kTwoPi / 2);
            double ox = k * std::cos(theta), oy = k * std::sin(theta);
            // The mean of the two directions may point out of the block: 0 and 0.75 turns give
            // 0.375, while the bisector between them on the other side is 0.875. So the opposite
            // offset is tried next, and if neither lies inside, the vertex is kept.
            if (PointInBlockShape(&shape, b.x + ox, b.y + oy)) p = {b.x + ox, b.y + oy};
            else if (PointInBlockShape(&shape, b.x - ox, b.y - oy)) p = {b.x - ox, b.y - oy};
        }
        inset.push_back(p);
        last = AppendDouble(last, kLineVertexX, p.x);
        last = AppendDouble(last, kLineVertexY, p.y);
    }
    ReleaseBlockShape(&shape);

    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t k = 0; k < inset.size(); k++) {
        WorldPoint p = inset[k];
        // The first vertex only starts the box; pieces need a vertex before them, so the loop adds
        // one fewer than there are vertices.
        if (k == 0) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            continue;
        }
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        OutlinePiece piece = {};
        piece.tag = kItemLine;
        piece.index = kBoundaryIndex;
        piece.width = work->tool;
        piece.x1 = inset[k - 1].x, piece.y1 = inset[k - 1].y, piece.x2 = p.x, piece.y2 = p.y;
        work->outlineRing.push_back(piece);
    }
    // The closing piece from the last vertex to the first: four inset vertices give three pieces
    // above and the fourth here.
    if (inset.size() >= 2) {
        OutlinePiece piece = {};
        piece.tag = kItemLine;
        piece.index = kBoundaryIndex;
        piece.width = work->tool;
        piece.x1 = inset.back().x, piece.y1 = inset.back().y, piece.x2 = inset[0].x, piece.y2 = inset[0].y;
        work->outlineRing.push_back(piece);
    }
    SetCellDouble(box[0], minX);
    SetCellDouble(box[1], minY);
    SetCellDouble(box[2], maxX);
    SetCellDouble(box[3], maxY);
    // Read last, when the chain has its vertices and its final box, so that the outline agrees
    // with the cells.
    ReadFillOutline(head, &work->boundaryOutline);
    return 1;
}

// The plain walks test the cells themselves, so that comparing a run with
// them checks the outlines read once as well as the indexes.
int HitSourceFill(const IsolationWork* work, const SourceEntry& e, double x, double y, double t) {
    if (e.outline < 0 || work->plainLoops) return HitFill(e.item, x, y, t);
    return HitFillOutline(work->fillOutlines[size_t(e.outline)], x, y, t);
}

// Without a boundary, as after a failed allocation, each point is a miss. The tolerance is 0, so
// the point is tested against the inset outline itself.
int HitBoundary(const IsolationWork* work, double x, double y) {
    if (!work->boundary) return kHitMiss;
    if (work->plainLoops) return HitFill(work->boundary, x, y, 0.0);
    return HitFillOutline(work->boundaryOutline, x, y, 0.0);
}
