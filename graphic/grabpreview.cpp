// Moving and drawing the GrabList's working copies, kind by kind.
#include "graphic/grabpreview.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "graphic/grablist.h"
#include "graphic/previews.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/drawtexts.h"
#include "render/raster.h"

namespace {

constexpr int kMaxNesting = 64;            // components inside components followed
constexpr uint8_t kPreviewDecimals = 6;    // what a value written by the preview keeps at least
constexpr double kStraightBulge = 0.001;   // turns: drawn as a straight segment below this

struct Offset {
    double x, y;
};

bool Missing(const Cell* cell) { return !cell || IsZeroCell(cell); }

// Stores a value the preview computed: a plain number with at least six
// decimals (a ratio becomes a number).
void Store(Cell* cell, double v) {
    if (Missing(cell)) return;
    uint8_t precision = IsRatioCell(cell) ? 0 : uint8_t(ValuePrecision(cell));
    if (IsRatioCell(cell)) cell->b.u = 0;
    if (precision < kPreviewDecimals) cell->subType = uint8_t((cell->subType & 0xF0) | kPreviewDecimals);
    SetCellDouble(cell, v);
}
// An arc's dragged angle or radius: exactly six decimals, no unit.
void StoreDrag(Cell* cell, double v) {
    if (Missing(cell)) return;
    cell->b.u = 0;
    cell->subType = kPreviewDecimals;
    SetCellDouble(cell, v);
}
void MoveBy(Cell* cell, double d) {
    if (d != 0.0 && !Missing(cell)) Store(cell, GetCellValue(cell) + d);
}

// The point P on the perpendicular bisector of the chord (x1, y1)-(x2, y2)
// nearest the cursor.
WorldPoint BisectorPoint(double x1, double y1, double x2, double y2, WorldPoint cursor) {
    double d = DirectionTurns(x1, y1, x2, y2);
    double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    double rx = cursor.x - mx, ry = cursor.y - my;
    RotatePointTurns(rx, ry, -d);
    rx = 0.0;
    RotatePointTurns(rx, ry, d);
    return {mx + rx, my + ry};
}

bool IsLinked(Cell* node) {
    for (Cell* sub = node->link; sub; sub = sub->link)
        if (sub->tag == 0) return true;
    return false;
}

void DrawLineNode(EditingWindow* w, Cell* node, uint8_t marks, Offset a, Offset b, bool alone, bool moving) {
    LineCells c;
    if (!IndexLineCells(&c, node)) return;
    MoveBy(c.x1, a.x);
    MoveBy(c.y1, a.y);
    MoveBy(c.x2, b.x);
    MoveBy(c.y2, b.y);
    LineData line;
    DecodeLine(&line, node);
    if (std::fabs(line.bulge) < kStraightBulge) {
        DrawPreviewSegment(w, line.width, line.x1, line.y1, line.x2, line.y2);
        return;
    }
    if (!(marks & kGrabWhole) && alone && IsLinked(node) && moving && c.bulge) {
        // The arc's centre follows the cursor; its ends stay.
        WorldPoint p = BisectorPoint(line.x1, line.y1, line.x2, line.y2, w->CursorPoint);
        double t = DirectionTurns(p.x, p.y, line.x2, line.y2) - DirectionTurns(p.x, p.y, line.x1, line.y1);
        if (line.bulge >= 0.0) {
            if (t < 0.0) t += 1.0;
            if (t >= 0.75) t = 0.5 - t;
        } else {
            if (t >= 0.0) t -= 1.0;
            if (t <= -0.75) t = -0.5 - t;
        }
        Store(c.bulge, t);
        line.bulge = t;
    }
    ArcData arc;
    if (BulgeToArc(&line, &arc))
        DrawArcPreview(w, line.width, arc.centerX, arc.centerY, arc.radius, arc.start, arc.sweep, 0.0, 0.0);
    else
        DrawPreviewSegment(w, line.width, line.x1, line.y1, line.x2, line.y2);
}

void DrawFillNode(EditingWindow* w, Cell* node, uint8_t ownMarks, uint8_t inherited, Offset a, double dx, double dy) {
    if ((ownMarks & kGrabWhole) == kGrabWhole || inherited == kGrabWhole) {
        for (Cell* sub = node->link; sub; sub = sub->link) {
            int code = sub->tag & 0x0F;
            if (code >= 4 && code <= 7) MoveBy(sub, a.x);
            else if (code >= 8 && code <= 11) MoveBy(sub, a.y);
        }
    } else {
        // Single vertices carry the marks of a vertex grab.
        for (Cell* sub = node->link; sub; sub = sub->link) {
            if (!(sub->tag & kGrabWhole)) continue;
            if ((sub->tag & 0x0F) == kLineVertexX) MoveBy(sub, dx);
            else if ((sub->tag & 0x0F) == kLineVertexY) MoveBy(sub, dy);
        }
    }
    Cell* first = FirstFillVertex(node);
    double outline = w->Zoom != 0.0 ? 3.0 / w->Zoom : 0.0;
    if (!first) return;
    // Each vertex is mapped to its pixel once, for the four segment ends there.
    ScreenPoint firstPixel = WorldToScreenPoint(w, CellDouble(first), CellDouble(first->link));
    ScreenPoint from = firstPixel;
    for (Cell* v = first; v; v = NextFillVertex(v)) {
        Cell* next = NextFillVertex(v);
        double x1 = CellDouble(v), y1 = CellDouble(v->link);
        double x2 = next ? CellDouble(next) : CellDouble(first), y2 = next ? CellDouble(next->link) : CellDouble(first->link);
        ScreenPoint to = next ? WorldToScreenPoint(w, x2, y2) : firstPixel;
        DrawMappedPreviewSegment(w, 0.0, x1, y1, x2, y2, from, to);
        DrawMappedPreviewSegment(w, outline, x1, y1, x2, y2, from, to);
        from = to;
    }
}

void DrawArcNode(EditingWindow* w, Cell* node, uint8_t marks, Offset a, bool alone, bool moving) {
    ArcCells c;
    IndexArcCells(&c, node);
    double cx = CellDouble(c.centerX), cy = CellDouble(c.centerY);
    double radius = GetCellValue(c.radius), start = GetCellValue(c.start), sweep = GetCellValue(c.sweep);
    double rotation = GetCellValue(c.rotation), e = GetCellValue(c.eccentricity), width = GetCellValue(c.width);
    WorldPoint cursor = w->CursorPoint;
    bool linked = IsLinked(node);
    if (moving) {
        uint8_t m = marks & kGrabWhole;
        if (m == 0 && alone && linked && (e == 0.0 || e == 1.0)) {
            // Both ends stay; the centre follows the cursor.
            if (rotation != 0.0) {
                start += rotation;
                if (start >= 1.0) start -= 1.0;
                rotation = 0.0;
                Store(c.rotation, 0.0);
            }
            double x1, y1, x2, y2;
            PolarTurns(x1, y1, radius, start);
            PolarTurns(x2, y2, radius, start + sweep);
            x1 += cx, y1 += cy, x2 += cx, y2 += cy;
            WorldPoint p = BisectorPoint(x1, y1, x2, y2, cursor);
            cx = p.x;
            cy = p.y;
            radius = PointDistance(p.x, p.y, x1, y1);
            start = DirectionTurns(p.x, p.y, x1, y1);
            sweep = DirectionTurns(p.x, p.y, x2, y2) - start;
            if (sweep <= 0.0) sweep += 1.0;
            Store(c.centerX, cx);
            Store(c.centerY, cy);
            Store(c.radius, radius);
            Store(c.start, start);
            Store(c.sweep, sweep);
        } else if (!(m & kGrabSecondPoint)) {
            cx += a.x;
            cy += a.y;
            MoveBy(c.centerX, a.x);
            MoveBy(c.centerY, a.y);
        } else if (m == kGrabSecondPoint) {
            double s = NormalizeTurns(DirectionTurns(cx, cy, cursor.x, cursor.y) - rotation);
            if (linked) {
                sweep = NormalizeTurns(sweep - (s - start));
                StoreDrag(c.sweep, sweep);
            } else {
                radius = PointDistance(cx, cy, cursor.x, cursor.y);
                StoreDrag(c.radius, radius);
            }
            start = s;
            StoreDrag(c.start, start);
        } else {
            sweep = NormalizeTurns(DirectionTurns(cx, cy, cursor.x, cursor.y) - rotation - start);
            StoreDrag(c.sweep, sweep);
        }
    }
    DrawArcPreview(w, width, cx, cy, radius, start, sweep, e, rotation);
}

void DrawSpiralNode(EditingWindow* w, Cell* node, uint8_t marks, Offset a, Offset b, double dx, double dy, bool alone,
                    bool moving) {
    SpiralCells c;
    int found = IndexSpiralCells(&c, node);
    auto has = [found](int code) { return (found >> code) & 1; };
    bool polar = has(kSpiralCenterX) && has(kSpiralCenterY) && has(kSpiralRadius1) && has(kSpiralRadius2) &&
                 has(kSpiralAngle1) && has(kSpiralAngle2);
    double cx = CellDouble(c.centerX), cy = CellDouble(c.centerY);
    double r1 = GetCellValue(c.radius1), r2 = GetCellValue(c.radius2);
    double a1 = GetCellValue(c.angle1), a2 = GetCellValue(c.angle2);
    uint8_t m = marks & kGrabWhole;
    bool linked = IsLinked(node);
    WorldPoint cursor = w->CursorPoint;
    if (polar) {
        if (moving && m == 0 && alone && linked) {
            double x1, y1, x2, y2;
            PolarTurns(x1, y1, r1, a1);
            PolarTurns(x2, y2, r2, a2);
            x1 += cx, y1 += cy, x2 += cx, y2 += cy;
            cx += dx;
            cy += dy;
            r1 = PointDistance(cx, cy, x1, y1);
            r2 = PointDistance(cx, cy, x2, y2);
            a1 = DirectionTurns(cx, cy, x1, y1);
            a2 = DirectionTurns(cx, cy, x2, y2);
        } else if (moving && m == kGrabWhole) {
            cx += dx;
            cy += dy;
        } else if (moving && m == kGrabFirstPoint) {
            r1 = PointDistance(cx, cy, cursor.x, cursor.y);
            a1 = DirectionTurns(cx, cy, cursor.x, cursor.y);
        } else if (moving && m == kGrabSecondPoint) {
            r2 = PointDistance(cx, cy, cursor.x, cursor.y);
            a2 = DirectionTurns(cx, cy, cursor.x, cursor.y);
        }
        if (moving) {
            Store(c.centerX, cx);
            Store(c.centerY, cy);
            Store(c.radius1, r1);
            Store(c.radius2, r2);
            Store(c.angle1, a1);
            Store(c.angle2, a2);
        }
    } else {
        double x1 = CellDouble(c.x1), y1 = CellDouble(c.y1), x2 = CellDouble(c.x2), y2 = CellDouble(c.y2);
        if (moving) {
            if (!linked && m == kGrabFirstPoint) {
                x1 += a.x, y1 += a.y, x2 += a.x, y2 += a.y;
            } else if (!linked && m == kGrabSecondPoint) {
                x2 += b.x, y2 += b.y;
            } else if (m == 0 && alone) {
                cx += dx, cy += dy;
            } else if (m != 0) {
                if (m == kGrabWhole) cx += dx, cy += dy;
                x1 += a.x, y1 += a.y, x2 += b.x, y2 += b.y;
            }
            Store(c.centerX, cx);
            Store(c.centerY, cy);
            Store(c.x1, x1);
            Store(c.y1, y1);
            Store(c.x2, x2);
            Store(c.y2, y2);
        }
        r1 = PointDistance(cx, cy, x1, y1);
        r2 = PointDistance(cx, cy, x2, y2);
        a1 = DirectionTurns(cx, cy, x1, y1);
        a2 = DirectionTurns(cx, cy, x2, y2);
    }
    DrawSpiralPreview(w, GetCellValue(c.width), cx, cy, r1, r2, a1, a2);
}

void DrawTextNode(EditingWindow* w, Cell* node, Offset a, StrokeGlyphCache* glyphs) {
    TextCells c;
    IndexTextCells(&c, node);
    MoveBy(c.x, a.x);
    MoveBy(c.y, a.y);
    // The copy's own text, or its document item's when it holds none.
    Cell* first = node->link;
    while (first && first->tag != 0) first = first->link;
    if (first && first->subType == 0 && first->a.u == 0) {
        Cell* item = first->b.cell;
        first = item ? item->link : nullptr;
        while (first && first->tag != 0) first = first->link;
    }
    if (!first) return;
    static char text[kTextBufferSize];
    // A label of a component being placed ("&1", "&0", "&@") shows what it
    // names, as it will once placed; other texts show their own characters.
    TextData label;
    if (DecodeText(&label, node, kFindComponent))
        GatherItemText(&label, text);
    else
        CopyCellText(text, sizeof text, first);
    if (!text[0]) return;
    TextDrawRecord r = {};
    r.glyphCache = glyphs;
    r.mode = 0;   // one-pixel strokes
    r.colour = XorColour;
    r.height = GetCellValue(c.height);
    r.penWidth = r.height / 6;
    r.length = GetCellValue(c.length);
    r.arc = GetCellValue(c.arc);
    r.aspect = GetCellValue(c.aspect);
    r.rotation = GetCellValue(c.rotation);
    TurnSinCos(&r.sine, &r.cosine, r.rotation);
    if (!Missing(c.format)) {
        r.anchor = uint8_t(c.format->a.u32[0]);
        r.font = uint8_t(c.format->b.u32[0] & 0xFFFF);
        r.style = uint8_t(c.format->b.u32[0] >> 16);
        r.mirror = c.format->subType;
    }
    r.x = CellDouble(c.x);
    r.y = CellDouble(c.y);
    SetTextAnchorOffsets(&r);
    DrawTextPreview(w, &r, text);
}

// The rectangle the pixels of a PixelArray cover, anchored, from its cells.
Extents PixelArrayRect(Cell* node) {
    PixelArrayCells c;
    IndexPixelArrayCells(&c, node);
    double p = GetCellValue(c.resolution);
    if (p == 0.0) p = 0.01;
    int columns = int16_t(c.currentImage->a.u32[0] & 0xFFFF), rows = int16_t(c.currentImage->a.u32[0] >> 16);
    double width = columns * p, height = rows * p;
    double x0 = CellDouble(c.x) - p / 2, y0 = CellDouble(c.y) - p / 2;
    uint8_t anchor = c.currentImage->subType;
    if (anchor & 1) x0 -= width / 2;
    else if (anchor & 2) x0 -= width;
    if (anchor & 4) y0 -= height / 2;
    else if (anchor & 8) y0 -= height;
    return {x0, y0, x0 + width, y0 + height};
}

void DrawPixelArrayNode(EditingWindow* w, Cell* node, Offset a) {
    PixelArrayCells c;
    IndexPixelArrayCells(&c, node);
    MoveBy(c.x, a.x);
    MoveBy(c.y, a.y);
    Extents r = PixelArrayRect(node);
    DrawRectanglePreview(w, r.minX, r.minY, r.maxX, r.maxY, CellDouble(c.x), CellDouble(c.y),
                         GetCellValue(c.transform), 32);
}

struct KeyHash {
    uint64_t h = 1469598103934665603ull;
    void Add(uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    void Add(double v) {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        Add(u);
    }
    void Add(const PixelRect& r) {
        Add(uint64_t(uint32_t(r.left)) << 32 | uint32_t(r.top));
        Add(uint64_t(uint32_t(r.right)) << 32 | uint32_t(r.bottom));
    }
    // A cell's three words mixed apart from the running hash, so that the
    // walk over many cells is not one long chain of multiplications; any
    // single changed word still changes the hash.
    void Add(const Cell* c) {
        uint64_t w[3];
        std::memcpy(w, reinterpret_cast<const uint8_t*>(c) + offsetof(Cell, tag), sizeof w);
        uint64_t mixed = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xC2B2AE3D27D4EB4Full ^ w[2] * 0x165667B19E3779F9ull;
        h = (h << 7 | h >> 57) ^ mixed;
    }
};
static_assert(offsetof(Cell, tag) + 3 * sizeof(uint64_t) == sizeof(Cell), "a cell is hashed from its tag to its end");

// The hash of the GrabList's copies as a walk leaves them, node by node in
// list order (the first part of KeyOf's key).
struct NodesKey {
    KeyHash hash;
    bool followed = true;   // false: a node the hash does not follow
};

void AddNodeToKey(NodesKey* key, Cell* node) {
    if (IsNewComponentNode(node)) key->followed = false;
    if (!key->followed) return;
    key->hash.Add(node);
    for (Cell* sub = node->link; sub; sub = sub->link) key->hash.Add(sub);
}

struct Walk {
    EditingWindow* window;
    double dx, dy;
    bool moving;
    bool alone;
    // When set, each top-level node is hashed once drawn: drawing changes
    // only the node drawn, so this is the hash of the list after the walk
    // without a second pass over every cell.
    NodesKey* key;
    StrokeGlyphCache* glyphs;   // the glyphs read so far in this walk
};

void DrawList(const Walk& walk, Cell* list, uint8_t inherited, int depth);

void DrawNode(const Walk& walk, Cell* node, uint8_t inherited, int depth) {
    if ((node->tag & kGrabNotMoved) == kGrabNotMoved) return;
    uint8_t marks = uint8_t((node->tag | inherited) & kGrabWhole);
    Offset a = marks & kGrabFirstPoint ? Offset{walk.dx, walk.dy} : Offset{0, 0};
    Offset b = marks & kGrabSecondPoint ? Offset{walk.dx, walk.dy} : Offset{0, 0};
    EditingWindow* w = walk.window;
    switch (ItemKind(node)) {
    case kItemLine:   // a line or track, or a Fill with its outline
        if (FirstFillVertex(node)) DrawFillNode(w, node, node->tag, inherited, a, walk.dx, walk.dy);
        else DrawLineNode(w, node, marks, a, b, walk.alone, walk.moving);
        break;
    case kItemArc:
        // An arc's own 0x30 drags its end point; inherited from a component
        // being placed, 0x30 means the whole component follows, the arc's
        // centre with it (else a pin-1 circle would stay behind).
        DrawArcNode(w, node, (inherited & kGrabWhole) == kGrabWhole ? kGrabFirstPoint : marks, a, walk.alone,
                    walk.moving);
        break;
    case kItemSpiral: DrawSpiralNode(w, node, marks, a, b, walk.dx, walk.dy, walk.alone, walk.moving); break;
    case kItemPad: {
        PadCells c;
        IndexPadCells(&c, node);
        MoveBy(c.centerX, a.x);
        MoveBy(c.centerY, a.y);
        DrawPadPreview(w, node->subType, CellDouble(c.centerX), CellDouble(c.centerY), GetCellValue(c.sizeX),
                       GetCellValue(c.sizeY), GetCellValue(c.hole), GetCellValue(c.rotation));
        break;
    }
    case kItemText: DrawTextNode(w, node, a, walk.glyphs); break;
    case kItemPixelArray: DrawPixelArrayNode(w, node, a); break;
    case kItemHeaderRecord:   // a dimension's header travels along, not drawn
        if (node->subType != 0) break;
        MoveBy(FindSubCell(node, kCompX), a.x);
        MoveBy(FindSubCell(node, kCompY), a.y);
        if (node->tag & kGrabSecondPoint) {
            MoveBy(FindSubCell(node, kCompX1), a.x);
            MoveBy(FindSubCell(node, kCompY1), a.y);
            MoveBy(FindSubCell(node, kCompX2), b.x);
            MoveBy(FindSubCell(node, kCompY2), b.y);
        }
        break;
    case kItemComponent: {
        uint8_t own = node->tag & kGrabWhole;
        uint8_t passed = own ? own : kGrabWhole;
        if (walk.moving && (own == kGrabFirstPoint || own == kGrabSecondPoint) &&
            UpdateDimensionPreview(w, node, walk.dx, walk.dy))
            passed = 0;
        // Only a component being placed holds its items; an existing
        // one travels as its parts.
        if (IsNewComponentNode(node) && depth < kMaxNesting) DrawList(walk, node->link, passed, depth + 1);
        break;
    }
    default: break;
    }
}

void DrawList(const Walk& walk, Cell* list, uint8_t inherited, int depth) {
    for (Cell* node = NextMember(list); node != list; node = NextMember(node)) {
        DrawNode(walk, node, inherited, depth);
        if (depth == 0 && walk.key) AddNodeToKey(walk.key, node);
    }
}

void DrawWalk(const Walk& walk) {
    EditingWindow* window = walk.window;
    DrawList(walk, &window->GrabList, 0, 0);
    if (window->RubberBandMode == kRubberBandRectangle) {
        WorldPoint first = FirstClickPoint(window), cursor = window->CursorPoint;
        DrawRectanglePreview(window, first.x, first.y, cursor.x, cursor.y, 0, 0, 0, 0);
    }
}

// ---- The preview of a large GrabList as one XOR mask
//
// Every preview pixel is XORed with the same colour, so what a preview does
// to the picture depends only on how often each pixel was drawn, odd or
// even. A large GrabList is therefore drawn into a zeroed mask the size of
// the back buffer, which is then XORed onto the picture; the erasing call
// that follows (no displacement, the same copies, the same view) XORs the
// same mask again instead of walking and drawing every copy once more. The
// mask belongs to the back buffer, as the ScreenLock's holder uses it.

constexpr int kMaskNodes = 1000;   // top-level nodes from which the mask pays for its clearing

struct PreviewMask {
    std::vector<uint32_t> pixels;   // as the back buffer's rows; 0 outside `area`
    PixelRect bounds = kEmptyPixelRect;   // the back buffer's, when the mask was sized
    PixelRect area = kEmptyPixelRect;     // where it may hold pixels
    uint64_t key = 0;               // what was drawn, as KeyOf tells it
    bool valid = false;
};
PreviewMask Mask;


// Everything the pixels of the preview depend on: the copies cell by cell,
// the documents behind them (a linked text is read from its item), the view
// and where the output may draw. 0 when the list holds something the hash
// does not follow (a component being placed, with its own item list).
// `nodes` is the hash of the copies, made by AddNodeToKey over the list.
uint64_t KeyOfNodes(const NodesKey& nodes, EditingWindow* window, const PixelRect& area) {
    if (!nodes.followed) return 0;
    KeyHash k = nodes.hash;
    k.Add(uint64_t(DocumentChangeSerial.load()));
    k.Add(uint64_t(reinterpret_cast<uintptr_t>(window)));
    k.Add(uint64_t(reinterpret_cast<uintptr_t>(BackBufferPixels)));
    k.Add(BackBufferBounds);
    k.Add(area);
    for (const ScreenRect& r : VisibleRectList.rects) k.Add(PixelRect{r.left, r.top, r.right, r.bottom});
    k.Add(ExtraClipRect);
    k.Add(OutputClientRect.pixels);
    k.Add(uint64_t(XorColour));
    k.Add(window->Zoom);
    k.Add(window->ViewOrigin.x);
    k.Add(window->ViewOrigin.y);
    k.Add(uint64_t(uint32_t(window->RubberBandMode)));
    if (window->RubberBandMode == kRubberBandRectangle) {
        k.Add(FirstClickPoint(window).x);
        k.Add(FirstClickPoint(window).y);
        k.Add(window->CursorPoint.x);
        k.Add(window->CursorPoint.y);
    }
    return k.h == 0 ? 1 : k.h;
}

uint64_t KeyOf(EditingWindow* window, const PixelRect& area) {
    NodesKey nodes;
    Cell* list = &window->GrabList;
    for (Cell* node = NextMember(list); node != list && nodes.followed; node = NextMember(node)) AddNodeToKey(&nodes, node);
    return KeyOfNodes(nodes, window, area);
}

// The bounds of the output's visible rectangles, as the previews clip to
// them; empty when the caller has no output open.
PixelRect VisibleArea() {
    PixelRect saved = ClipRect, area = kEmptyPixelRect;
    while (NextVisibleRect(nullptr)) {
        if (IsEmptyPixelRect(area)) area = ClipRect;
        area = {std::min(area.left, ClipRect.left), std::min(area.top, ClipRect.top),
                std::max(area.right, ClipRect.right), std::max(area.bottom, ClipRect.bottom)};
    }
    ClipRect = saved;
    return IntersectPixelRects(area, BackBufferBounds);
}

// The index of a pixel of the back buffer, and of the same pixel in the mask.
size_t PixelIndex(int32_t x, int32_t y) {
    return size_t(y - BackBufferBounds.top) * (size_t(BackBufferStride) / sizeof(uint32_t)) +
           size_t(x - BackBufferBounds.left);
}

void ApplyMask() {
    const PixelRect& a = Mask.area;
    size_t n = size_t(a.right - a.left + 1);
    for (int32_t y = a.top; y <= a.bottom; y++) {
        const uint32_t* from = Mask.pixels.data() + PixelIndex(a.left, y);
        uint32_t* to = BackBufferPixels + PixelIndex(a.left, y);
        for (size_t i = 0; i < n; i++) to[i] ^= from[i];
    }
}

// Shrinks the mask's area to the pixels the drawing set, so that putting the
// mask on the picture and clearing it again skip what stayed zero. Each row
// is read only outside the box found so far.
void TrimMaskArea() {
    PixelRect& a = Mask.area;
    size_t n = size_t(a.right - a.left + 1);
    auto row = [&](int32_t y) { return Mask.pixels.data() + PixelIndex(a.left, y); };
    auto rowIsZero = [&](int32_t y) {
        const uint32_t* p = row(y);
        return std::all_of(p, p + n, [](uint32_t v) { return v == 0; });
    };
    int32_t top = a.top, bottom = a.bottom;
    while (top <= bottom && rowIsZero(top)) top++;
    if (top > bottom) {
        a = kEmptyPixelRect;
        return;
    }
    while (rowIsZero(bottom)) bottom--;
    // Column offsets from a.left; the first row with pixels sets both.
    size_t left = n, right = 0;
    for (int32_t y = top; y <= bottom; y++) {
        const uint32_t* p = row(y);
        size_t x = 0;
        while (x < left && p[x] == 0) x++;
        if (x == n) continue;   // left == n: nothing found yet, and this row is empty
        left = std::min(left, x);
        size_t r = n - 1;
        while (r > right && p[r] == 0) r--;
        right = std::max(right, r);
    }
    a = {a.left + int32_t(left), top, a.left + int32_t(right), bottom};
}

// Makes the mask all zero again for the back buffer as it is now.
void ClearMask() {
    size_t words = size_t(BackBufferStride) / sizeof(uint32_t) * size_t(BackBufferBounds.bottom - BackBufferBounds.top + 1);
    const PixelRect& b = BackBufferBounds;
    bool sameBuffer = Mask.pixels.size() == words && Mask.bounds.left == b.left && Mask.bounds.top == b.top &&
                      Mask.bounds.right == b.right && Mask.bounds.bottom == b.bottom;
    if (!sameBuffer) {
        Mask.pixels.assign(words, 0);
        Mask.bounds = b;
    } else if (!IsEmptyPixelRect(Mask.area)) {
        const PixelRect& a = Mask.area;
        for (int32_t y = a.top; y <= a.bottom; y++)
            std::fill_n(Mask.pixels.data() + PixelIndex(a.left, y), size_t(a.right - a.left + 1), 0u);
    }
    Mask.area = kEmptyPixelRect;
    Mask.valid = false;
}

}  // namespace

int DrawGrabbedItems(EditingWindow* window, double dx, double dy) {
    if (window->Zoom == 0.0) return 0;
    bool moving = dx != 0.0 || dy != 0.0;
    StrokeGlyphCache glyphs;
    Walk walk = {window, dx, dy, moving, GrabNodeCount(window, 2) == 1, nullptr, &glyphs};
    PixelRect area = VisibleArea();
    // Without a displacement the walk only draws: with nowhere to draw, it
    // has nothing to do.
    if (!moving && IsEmptyPixelRect(area)) return 1;
    // The mask holds the sum of XOR drawings only: with a colour that
    // replaces pixels the order of the drawings would matter.
    bool xorOnly = (XorColour & kColourXor) != 0;
    if (IsEmptyPixelRect(area) || !BackBufferPixels || !xorOnly || GrabNodeCount(window, kMaskNodes) < kMaskNodes) {
        DrawWalk(walk);
        return 1;
    }
    if (!moving && Mask.valid) {
        uint64_t key = KeyOf(window, area);
        if (key != 0 && key == Mask.key) {
            ApplyMask();
            return 1;
        }
    }
    // Draw into the cleared mask in place of the back buffer, then put the
    // mask on the picture.
    ClearMask();
    Mask.area = area;
    uint32_t* picture = BackBufferPixels;
    BackBufferPixels = Mask.pixels.data();
    NodesKey nodes;
    walk.key = &nodes;
    DrawWalk(walk);
    BackBufferPixels = picture;
    TrimMaskArea();
    ApplyMask();
    Mask.key = KeyOfNodes(nodes, window, area);
    Mask.valid = Mask.key != 0;
    return 1;
}

int InvalidateGrabExtents(EditingWindow* window) {
    Cell* list = &window->GrabList;
    if (NextMember(list) == list) return 0;
    Extents e = EmptyExtents();
    GrowExtentsByBox(&e, window->CursorPoint.x, window->CursorPoint.y, window->CursorPoint.x, window->CursorPoint.y);
    for (Cell* node = NextMember(list); node != list; node = NextMember(node)) {
        uint8_t kind = ItemKind(node);
        if (kind < kItemLine || kind > kItemPixelArray) continue;
        if (kind == kItemPixelArray) {
            GrowExtentsByExtents(&e, PixelArrayRect(node));   // as the preview draws it
            continue;
        }
        // What the item can paint, as its drawing measures it.
        GrowExtents(&e, node);
    }
    // A single point is no area: take the pixels around the cursor too.
    double pixel = window->Zoom > 0.0 ? 2.0 / window->Zoom : 0.0;
    e.minX -= pixel;
    e.minY -= pixel;
    e.maxX += pixel;
    e.maxY += pixel;
    InvalidateWorldRect(window, e);
    return 1;
}
