// Turning, mirroring, flipping, scaling and stretching the GrabList's
// working copies, one kind of item at a time.
#include "graphic/grabtransform.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/view.h"
#include "render/backbuffer.h"

namespace {

enum TransformKind { kTurn, kMirrorX, kMirrorY, kFlip, kScale, kStretch, kDefinitionMirror };

constexpr int kMaxNesting = 64;              // components inside components followed
constexpr int kMaxLayerPairs = 256;
constexpr uint8_t kComponentHeaderSubType = 0;   // a HeaderRecord with sub-type 0 heads a component
constexpr uint8_t kCreatedAngleSubType = 6;  // a rotation made by a turn: 6 decimals
constexpr uint8_t kCreatedAspectSubType = 3;

struct LayerPair {
    uint16_t a, b;
};

struct Transform {
    int kind;
    double cx, cy;                  // the cursor point
    double turns, sine, cosine;     // kTurn
    double factor;                  // kScale
    int mode;                       // kScale
    double tx, ty;                  // kStretch
    bool mirrorWriting;             // "Text De-Rotation" says No: texts mirror instead of re-anchoring
    uint8_t basePrecision;          // decimals a scaled size keeps at least
    const std::vector<LayerPair>* pairs;   // kFlip
};

bool Missing(const Cell* cell) { return !cell || IsZeroCell(cell); }

// axis - a brought into one turn: a mirrored rotation of 0 is 0 again, not
// a whole turn.
void ReflectAngle(Cell* cell, double axis) {
    if (!Missing(cell)) SetTurns(cell, axis - GetCellValue(cell));
}

bool MirrorWritingSetting() {
    char value[16];
    return GetSetting("Text De-Rotation", value, sizeof value) > 0 && value[0] == 'N';
}

bool ScalesX(int mode) { return mode == kScaleAll || mode == kScaleXOnly; }
bool ScalesY(int mode) { return mode == kScaleAll || mode == kScaleYOnly; }

void ScaleCoordinate(Cell* cell, double centre, double f) {
    if (!Missing(cell)) SetCellDouble(cell, centre + f * (CellDouble(cell) - centre));
}

// Multiplies a size, keeping a ratio a ratio; a size kept with fewer
// decimals than the base precision gets the base precision, so a smaller
// size does not round away when written.
void MultiplySize(const Transform& t, Cell* cell, double f, bool raisePrecision) {
    if (Missing(cell)) return;
    if (IsRatioCell(cell)) SetRatioNumerator(cell, float(RatioNumerator(cell) * f));
    else SetCellDouble(cell, CellDouble(cell) * f);
    if (raisePrecision && cell->subType < t.basePrecision) cell->subType = t.basePrecision;
}

// The point held in two cells, moved by the transform's point rule.
void MovePoint(const Transform& t, Cell* x, Cell* y) {
    if (Missing(x) || Missing(y)) return;
    switch (t.kind) {
    case kTurn: RotatePointCells(x, y, t.cx, t.cy, t.sine, t.cosine); break;
    case kMirrorX:
    case kFlip: ReflectCoordinate(x, t.cx); break;
    case kMirrorY: ReflectCoordinate(y, t.cy); break;
    case kScale:
        if (ScalesX(t.mode)) ScaleCoordinate(x, t.cx, t.factor);
        if (ScalesY(t.mode)) ScaleCoordinate(y, t.cy, t.factor);
        break;
    case kStretch:
        ScaleCoordinate(x, t.cx, t.tx);
        ScaleCoordinate(y, t.cy, t.ty);
        break;
    case kDefinitionMirror: ReflectCoordinate(x, 0.0); break;
    default: break;
    }
}

// A new cell right after `after` (the item itself when null), holding a
// plain double; null when the pool gives out.
Cell* InsertValueAfter(Cell* item, Cell* after, uint8_t tag, uint8_t subType, double value) {
    return ChainAppendValue(Missing(after) ? item : after, tag, subType, WordOf(value), WordOfInt(0));
}

// Exchanges the anchor codes 0 and 2 (left and right, or bottom and top) of
// the horizontal (shift 0) or vertical (shift 2) half of an anchor word.
uint32_t MirrorAnchor(uint32_t anchor, int shift) {
    uint32_t code = (anchor >> shift) & 3;
    if (code == 0 || code == 2) anchor = (anchor & ~(3u << shift)) | ((2 - code) << shift);
    return anchor;
}
void MirrorAnchorCell(Cell* format, int shift) {
    if (!Missing(format)) format->a.u32[0] = MirrorAnchor(format->a.u32[0], shift);
}

uint16_t PairedLayer(const Transform& t, uint16_t layer) {
    if (!t.pairs) return layer;
    for (const LayerPair& p : *t.pairs) {
        if (p.a == layer) return p.b;
        if (p.b == layer) return p.a;
    }
    return layer;
}

void TransformLine(const Transform& t, Cell* node, uint8_t marks) {
    LineCells c;
    if (!IndexLineCells(&c, node)) return;
    if (c.firstVertex) {
        // A Fill: every vertex, then its bounds.
        for (Cell* v = c.firstVertex; v; v = NextFillVertex(v)) {
            Cell* y = v->link;
            switch (t.kind) {
            case kScale:
                if (ScalesX(t.mode)) ScaleCoordinate(v, t.cx, t.factor);
                if (ScalesY(t.mode)) ScaleCoordinate(y, t.cy, t.factor);
                break;
            default: MovePoint(t, v, y); break;
            }
        }
        UpdateVertexBounds(node, nullptr);
        return;
    }
    if (Missing(c.x1) || Missing(c.y1) || Missing(c.x2) || Missing(c.y2)) return;
    bool whole = (marks & kGrabWhole) == kGrabWhole;
    switch (t.kind) {
    case kMirrorX:
    case kMirrorY:
    case kFlip:
        if (whole && c.bulge) MultiplySize(t, c.bulge, -1.0, false);
        break;
    case kScale:
        if (whole && t.mode == kScaleAll) MultiplySize(t, c.width, t.factor, true);
        break;
    case kStretch:
        if (whole) MultiplySize(t, c.width, t.tx * t.ty, true);
        break;
    case kDefinitionMirror:
        if (c.bulge) MultiplySize(t, c.bulge, -1.0, false);
        ReflectCoordinate(c.x1, 0.0);
        ReflectCoordinate(c.x2, 0.0);
        return;
    default: break;
    }
    if (marks & kGrabFirstPoint) MovePoint(t, c.x1, c.y1);
    if (marks & kGrabSecondPoint) MovePoint(t, c.x2, c.y2);
}

void TransformArc(const Transform& t, Cell* node) {
    ArcCells c;
    IndexArcCells(&c, node);
    MovePoint(t, c.centerX, c.centerY);
    switch (t.kind) {
    case kTurn: AddTurns(c.rotation, t.turns); break;
    case kMirrorX:
    case kFlip:
    case kDefinitionMirror:
    case kMirrorY:
        if (!Missing(c.start)) {
            double axis = t.kind == kMirrorY ? 0.5 : 1.0;
            SetTurns(c.start, axis - (GetCellValue(c.start) + GetCellValue(c.sweep)));
        }
        ReflectAngle(c.rotation, 0.5);
        break;
    case kScale:
        if (t.mode == kScaleAll) {
            MultiplySize(t, c.width, t.factor, true);
            MultiplySize(t, c.radius, t.factor, true);
        }
        break;
    case kStretch:
        MultiplySize(t, c.width, t.tx * t.ty, true);
        MultiplySize(t, c.radius, t.tx, true);
        break;
    default: break;
    }
}

void SwapValues(Cell* a, Cell* b) {
    if (Missing(a) || Missing(b)) return;
    std::swap(a->a, b->a);
    std::swap(a->b, b->b);
    std::swap(a->subType, b->subType);
}

void TransformSpiral(const Transform& t, Cell* node) {
    SpiralCells c;
    IndexSpiralCells(&c, node);
    MovePoint(t, c.centerX, c.centerY);
    MovePoint(t, c.x1, c.y1);
    MovePoint(t, c.x2, c.y2);
    switch (t.kind) {
    case kTurn:
        AddTurns(c.angle1, t.turns);
        AddTurns(c.angle2, t.turns);
        break;
    case kMirrorX:
    case kFlip:
    case kMirrorY:
    case kDefinitionMirror: {
        // Mirrored, the spiral runs the other way: its start becomes its end.
        if (!Missing(c.radius1)) c.radius1->tag = kSpiralRadius2;
        if (!Missing(c.radius2)) c.radius2->tag = kSpiralRadius1;
        if (!Missing(c.angle1)) c.angle1->tag = kSpiralAngle2;
        if (!Missing(c.angle2)) c.angle2->tag = kSpiralAngle1;
        double axis = t.kind == kMirrorY ? 1.0 : 0.5;
        ReflectAngle(c.angle1, axis);
        ReflectAngle(c.angle2, axis);
        if (t.kind != kDefinitionMirror) {
            SwapValues(c.x1, c.x2);
            SwapValues(c.y1, c.y2);
        }
        break;
    }
    case kScale:
        if (t.mode == kScaleAll) {
            MultiplySize(t, c.width, t.factor, true);
            MultiplySize(t, c.radius1, t.factor, true);
            MultiplySize(t, c.radius2, t.factor, true);
        }
        break;
    case kStretch:
        MultiplySize(t, c.width, t.tx * t.ty, true);
        MultiplySize(t, c.radius1, t.tx, true);
        MultiplySize(t, c.radius2, t.tx, true);
        break;
    default: break;
    }
}

void TransformPad(const Transform& t, Cell* node) {
    PadCells c;
    IndexPadCells(&c, node);
    switch (t.kind) {
    case kTurn:
        MovePoint(t, c.centerX, c.centerY);
        // A pad without a rotation gets one, or a turned oblong pad would
        // keep its old look.
        if (Missing(c.rotation)) c.rotation = InsertValueAfter(node, c.centerY, kPadRotation, kCreatedAngleSubType, 0.0);
        AddTurns(c.rotation, t.turns);
        break;
    case kMirrorX:
    case kFlip:
        ReflectCoordinate(c.centerX, t.cx);
        ReflectAngle(c.rotation, 0.5);
        if (t.kind == kFlip && (node->subType & kPadSurface) && node->value != 0)
            node->value = PairedLayer(t, node->value);
        break;
    case kMirrorY:
        ReflectCoordinate(c.centerY, t.cy);
        ReflectAngle(c.rotation, 0.5);
        break;
    case kScale:
        MovePoint(t, c.centerX, c.centerY);
        if (ScalesX(t.mode)) MultiplySize(t, c.sizeX, t.factor, true);
        if (ScalesY(t.mode)) MultiplySize(t, c.sizeY, t.factor, true);
        if (t.mode == kScaleAll) MultiplySize(t, c.hole, t.factor, true);
        break;
    case kStretch:
        MovePoint(t, c.centerX, c.centerY);
        MultiplySize(t, c.sizeX, t.tx, true);
        MultiplySize(t, c.sizeY, t.ty, true);
        MultiplySize(t, c.hole, t.tx, true);
        break;
    case kDefinitionMirror:
        ReflectCoordinate(c.centerX, 0.0);
        ReflectAngle(c.rotation, 0.5);
        break;
    default: break;
    }
}

void TransformText(const Transform& t, Cell* node) {
    TextCells c;
    IndexTextCells(&c, node);
    MovePoint(t, c.x, c.y);
    if (t.kind != kScale && t.kind != kStretch && Missing(c.rotation))
        c.rotation = InsertValueAfter(node, c.y, kTextRotation, kCreatedAngleSubType, 0.0);
    switch (t.kind) {
    case kTurn: {
        AddTurns(c.rotation, t.turns);
        if (t.turns != 0.25 || t.mirrorWriting || Missing(c.rotation)) break;
        uint32_t anchor = Missing(c.format) ? 0 : c.format->a.u32[0];
        bool offset = (anchor & 3) == 3 || ((anchor >> 2) & 3) == 3;
        // Upside down after the turn: read upright at the same place instead.
        if (GetCellValue(c.rotation) == 0.5 && !offset && GetCellValue(c.arc) == 0.0 && !Missing(c.format)) {
            SetTurns(c.rotation, 0.0);
            MirrorAnchorCell(c.format, 0);
            MirrorAnchorCell(c.format, 2);
        }
        break;
    }
    case kMirrorX:
        ReflectAngle(c.rotation, 1.0);
        if (t.mirrorWriting) MultiplySize(t, c.length, -1.0, false);
        else MirrorAnchorCell(c.format, 0);
        break;
    case kMirrorY:
        ReflectAngle(c.rotation, 1.0);
        if (t.mirrorWriting) {
            MultiplySize(t, c.length, -1.0, false);
            AddTurns(c.rotation, 0.5);
        } else {
            MirrorAnchorCell(c.format, 2);
        }
        break;
    case kFlip:
    case kDefinitionMirror:
        if (t.kind == kFlip) node->value = PairedLayer(t, node->value);
        MultiplySize(t, c.length, -1.0, false);
        ReflectAngle(c.rotation, 1.0);
        MirrorAnchorCell(c.format, 0);
        break;
    case kScale:
        if (t.mode == kScaleAll) {
            MultiplySize(t, c.length, t.factor, false);
            MultiplySize(t, c.height, t.factor, true);
        }
        break;
    case kStretch:
        MultiplySize(t, c.length, t.tx, false);
        MultiplySize(t, c.height, t.ty, true);
        if (Missing(c.aspect)) c.aspect = InsertValueAfter(node, c.height, kTextAspect, kCreatedAspectSubType, 1.0);
        if (!Missing(c.aspect)) {
            if (GetCellValue(c.aspect) == 0.0) SetCellDouble(c.aspect, 1.0);
            MultiplySize(t, c.aspect, t.tx / t.ty, false);
        }
        break;
    default: break;
    }
}

void TransformPixelArray(const Transform& t, Cell* node) {
    PixelArrayCells c;
    IndexPixelArrayCells(&c, node);
    MovePoint(t, c.x, c.y);
    // The images follow at commit, by the pending transform cell: made when
    // missing, or the turn or mirror would be lost.
    bool needsPending = t.kind == kTurn || t.kind == kMirrorX || t.kind == kMirrorY || t.kind == kFlip ||
                        t.kind == kDefinitionMirror;
    if (needsPending && Missing(c.transform)) c.transform = InsertValueAfter(node, c.y, kPixTransform, 0, 0.0);
    switch (t.kind) {
    case kTurn:
        if (!Missing(c.transform)) SetCellDouble(c.transform, CellDouble(c.transform) + t.turns);
        break;
    case kMirrorX:
    case kFlip:
    case kDefinitionMirror:
        if (!Missing(c.currentImage)) c.currentImage->subType = uint8_t(MirrorAnchor(c.currentImage->subType, 0));
        if (!Missing(c.transform)) c.transform->subType ^= kPixMirrorXPending;
        break;
    case kMirrorY:
        if (!Missing(c.currentImage)) c.currentImage->subType = uint8_t(MirrorAnchor(c.currentImage->subType, 2));
        if (!Missing(c.transform)) c.transform->subType ^= kPixMirrorYPending;
        break;
    case kScale:
        if (t.mode == kScaleAll) MultiplySize(t, c.resolution, t.factor, false);
        break;
    case kStretch: MultiplySize(t, c.resolution, t.tx * t.ty, false); break;
    default: break;
    }
}

// The ComponentHeader carried with its component: insertion point and
// bounds, kept ordered.
void TransformComponentHeader(const Transform& t, Cell* node) {
    Cell* x = FindSubCell(node, kCompX);
    Cell* y = FindSubCell(node, kCompY);
    Cell* x1 = FindSubCell(node, kCompX1);
    Cell* y1 = FindSubCell(node, kCompY1);
    Cell* x2 = FindSubCell(node, kCompX2);
    Cell* y2 = FindSubCell(node, kCompY2);
    if (!x || !y || !x1 || !y1 || !x2 || !y2) return;
    switch (t.kind) {
    case kTurn: {
        for (Cell* sub = node->link; sub; sub = sub->link)
            if (sub->tag == kCompRotation) SetCellDouble(sub, NormalizeTurns(CellDouble(sub) + t.turns));
        MovePoint(t, x, y);
        double cx[4] = {CellDouble(x1), CellDouble(x2), CellDouble(x2), CellDouble(x1)};
        double cy[4] = {CellDouble(y1), CellDouble(y1), CellDouble(y2), CellDouble(y2)};
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int i = 0; i < 4; i++) {
            double dx = cx[i] - t.cx, dy = cy[i] - t.cy;
            RotateBySinCos(dx, dy, t.sine, t.cosine);
            double px = t.cx + dx, py = t.cy + dy;
            if (i == 0 || px < minX) minX = px;
            if (i == 0 || px > maxX) maxX = px;
            if (i == 0 || py < minY) minY = py;
            if (i == 0 || py > maxY) maxY = py;
        }
        SetCellDouble(x1, minX);
        SetCellDouble(y1, minY);
        SetCellDouble(x2, maxX);
        SetCellDouble(y2, maxY);
        return;
    }
    case kMirrorX:
    case kFlip:
    case kDefinitionMirror: {
        double c = t.kind == kDefinitionMirror ? 0.0 : t.cx;
        ReflectCoordinate(x, c);
        ReflectCoordinate(x1, c);
        ReflectCoordinate(x2, c);
        break;
    }
    case kMirrorY:
        ReflectCoordinate(y, t.cy);
        ReflectCoordinate(y1, t.cy);
        ReflectCoordinate(y2, t.cy);
        break;
    case kScale:
    case kStretch:
        MovePoint(t, x, y);
        MovePoint(t, x1, y1);
        MovePoint(t, x2, y2);
        break;
    default: break;
    }
    if (CellDouble(x2) < CellDouble(x1)) std::swap(x1->a, x2->a);
    if (CellDouble(y2) < CellDouble(y1)) std::swap(y1->a, y2->a);
}

void TransformNode(const Transform& t, Cell* node, uint8_t marks, int depth) {
    if (IsNewComponentNode(node)) {
        // A component being placed: its own items, all of them whole.
        if (depth >= kMaxNesting) return;
        Cell* head = node->link;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) TransformNode(t, m, kGrabWhole, depth + 1);
        return;
    }
    if (!(marks & kGrabWhole)) return;
    if (t.kind == kFlip && ItemKind(node) != kItemPad && ItemKind(node) != kItemText &&
        ItemKind(node) != kItemHeaderRecord && ItemKind(node) != kItemComponent)
        node->value = PairedLayer(t, node->value);
    switch (ItemKind(node)) {
    case kItemLine: TransformLine(t, node, marks); break;                          // line, track or fill
    case kItemArc: if (marks & kGrabFirstPoint) TransformArc(t, node); break;      // arc or ellipse
    case kItemSpiral: if (marks & kGrabFirstPoint) TransformSpiral(t, node); break;
    case kItemPad: if (marks & kGrabFirstPoint) TransformPad(t, node); break;
    case kItemText: if (marks & kGrabFirstPoint) TransformText(t, node); break;
    case kItemPixelArray: if (marks & kGrabFirstPoint) TransformPixelArray(t, node); break;
    case kItemHeaderRecord:   // only a ComponentHeader carried whole; its tag holds the marks
        if (node->subType == kComponentHeaderSubType && (marks & kGrabWhole) == kGrabWhole)
            TransformComponentHeader(t, node);
        break;
    default: break;   // an existing Component travels as its parts
    }
}

Transform MakeTransform(EditingWindow* window, int kind) {
    Transform t = {};
    t.kind = kind;
    t.cx = window->CursorPoint.x;
    t.cy = window->CursorPoint.y;
    t.factor = 1.0;
    t.tx = t.ty = 1.0;
    t.mirrorWriting = MirrorWritingSetting();
    t.basePrecision = uint8_t(window->UnitDecimals > 0 ? window->UnitDecimals : kDefaultUnitDecimals);
    return t;
}

bool GrabListEmpty(EditingWindow* window) { return NextMember(&window->GrabList) == &window->GrabList; }

int WalkGrabList(EditingWindow* window, const Transform& t) {
    if (GrabListEmpty(window)) return 0;
    Cell* list = &window->GrabList;
    for (Cell* node = NextMember(list); node != list; node = NextMember(node))
        TransformNode(t, node, node->tag & kGrabWhole, 0);
    return 1;
}

Transform TurnTransform(EditingWindow* window, double turns) {
    Transform t = MakeTransform(window, kTurn);
    t.turns = turns;
    TurnSinCos(&t.sine, &t.cosine, turns);
    return t;
}

// The layer pairs of the two board sides: a layer named T... with the
// first later layer of its type named B..., and the other way round.
std::vector<LayerPair> SideLayerPairs(Cell* head) {
    std::vector<LayerPair> pairs;
    if (!head) return pairs;
    std::vector<Cell*> layers;
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeyLayer) layers.push_back(m);
    auto letter = [](Cell* layer) {
        Cell* text = layer->link;
        while (text && text->tag != 0) text = text->link;
        return text ? char(CellChars(text)[0] & ~0x20) : '\0';
    };
    auto type = [](Cell* layer) {
        Cell* screen = FindSubCell(layer, kLayerCodeScreen);
        return screen ? screen->subType & 7 : -1;
    };
    auto paired = [&](uint16_t number) {
        for (const LayerPair& p : pairs)
            if (p.a == number || p.b == number) return true;
        return false;
    };
    for (size_t i = 0; i < layers.size() && pairs.size() < kMaxLayerPairs; i++) {
        char first = letter(layers[i]);
        if ((first != 'T' && first != 'B') || paired(layers[i]->value)) continue;
        char other = first == 'T' ? 'B' : 'T';
        for (size_t j = i + 1; j < layers.size(); j++)
            if (type(layers[j]) == type(layers[i]) && letter(layers[j]) == other && !paired(layers[j]->value)) {
                pairs.push_back({layers[i]->value, layers[j]->value});
                break;
            }
    }
    return pairs;
}

// The label box of a text: from its anchor point, length by height.
Extents LabelBox(Cell* node) {
    TextCells c;
    IndexTextCells(&c, node);
    double length = GetCellValue(c.length), height = GetCellValue(c.height);
    uint32_t anchor = Missing(c.format) ? 0 : c.format->a.u32[0];
    double x = CellDouble(c.x), y = CellDouble(c.y);
    switch (anchor & 3) {
    case 1: x -= length / 2.0; break;
    case 2: x -= length; break;
    case 3: x -= height / 3.0; break;
    default: break;
    }
    switch ((anchor >> 2) & 3) {
    case 1: y -= height / 2.0; break;
    case 2: y -= height; break;
    case 3: y -= height / 3.0; break;
    default: break;
    }
    return {x, y, x + length, y + height};
}

}  // namespace

namespace {

double BlockTransformNumber(const BlockTransformValue& v) {
    const CellWord& w = v.payload;
    if ((v.subType & 0x0F) != kRatioPrecision) return w.d;
    return w.f[1] != 0.0f ? double(w.f[0]) / w.f[1] : w.f[0];
}

}  // namespace

double BlockTransformRotation(const EditingWindow* window) {
    return BlockTransformNumber(window->BlockTransform.BlockRotation);
}

double BlockTransformScale(const EditingWindow* window) { return BlockTransformNumber(window->BlockTransform.BlockScale); }

uint32_t BlockTransformFlags(const EditingWindow* window) { return window->BlockTransform.BlockTransformFlags; }

BlockTransformState NoBlockTransform() {
    BlockTransformState none{};
    none.BlockScale.payload.d = 1.0;
    return none;
}

int RotateGrabQuarter(EditingWindow* window) {
    if (GrabListEmpty(window)) return 0;
    if (DerotateGrabbedText(window)) return 1;
    return WalkGrabList(window, TurnTransform(window, 0.25));
}

int DerotateGrabbedText(EditingWindow* window) {
    Cell* list = &window->GrabList;
    if (MirrorWritingSetting() || !IsSchematicDocument(window->ActiveDataFile) || GrabListEmpty(window)) return 0;
    Cell* first = NextMember(list);
    if (first->tag != kItemComponent || IsNewComponentNode(first)) return 0;

    Extents body = EmptyExtents(), labels = EmptyExtents(), anchors = EmptyExtents();
    int bodies = 0, pads = 0, texts = 0;
    for (Cell* node = NextMember(first); node != list && ItemKind(node) != kItemListHead; node = NextMember(node)) {
        switch (ItemKind(node)) {
        case kItemLine:
        case kItemArc:
        case kItemSpiral:
            bodies++;
            GrowExtents(&body, node);
            break;
        case kItemPad:
            pads++;
            GrowExtents(&body, node);
            break;
        case kItemText: {
            TextCells c;
            IndexTextCells(&c, node);
            double r = GetCellValue(c.rotation);
            if (node->value != 1 || !(r < 0.001 || r >= 0.999)) return 0;
            texts++;
            GrowExtentsByBox(&anchors, CellDouble(c.x), CellDouble(c.y), CellDouble(c.x), CellDouble(c.y));
            Extents box = LabelBox(node);
            GrowExtentsByExtents(&labels, box);
            break;
        }
        default: break;
        }
    }
    if (bodies == 0 || pads == 0 || texts == 0) return 0;
    bool beside = labels.minX >= body.maxX || labels.maxX <= body.minX || labels.minY >= body.maxY ||
                  labels.maxY <= body.minY;
    if (!beside || anchors.maxX - anchors.minX > anchors.maxY - anchors.minY) return 0;

    Transform turn = TurnTransform(window, 0.25);
    for (Cell* node = NextMember(list); node != list; node = NextMember(node))
        if (ItemKind(node) != kItemText) TransformNode(turn, node, node->tag & kGrabWhole, 0);

    int side = labels.minX > body.maxX ? 0 : labels.minY > body.maxY ? 1 : labels.maxX < body.minX ? 2 : 3;
    double cx = turn.cx, cy = turn.cy;
    Extents r = {cx - (body.maxY - cy), cy + (body.minX - cx), cx - (body.minY - cy), cy + (body.maxX - cx)};
    double midX = (r.minX + r.maxX) / 2.0, midY = (r.minY + r.maxY) / 2.0;
    double labelMidY = (labels.minY + labels.maxY) / 2.0;
    static const uint32_t kSideAnchor[4] = {1, 6, 9, 4};   // B, R, T, L
    for (Cell* node = NextMember(first); node != list && ItemKind(node) != kItemListHead; node = NextMember(node)) {
        if (ItemKind(node) != kItemText || (node->tag & kGrabWhole) != kGrabFirstPoint) continue;
        TextCells c;
        IndexTextCells(&c, node);
        if (Missing(c.x) || Missing(c.y) || Missing(c.format)) continue;
        double h = GetCellValue(c.height);
        double y0 = LabelBox(node).minY;
        double x = 0, y = 0;
        switch (side) {
        case 0: x = midX; y = r.maxY + h / 3.0 + (y0 - labels.minY); break;
        case 1: x = r.minX - h / 3.0; y = midY + (y0 + h / 2.0 - labelMidY); break;
        case 2: x = midX; y = r.minY - h / 3.0 - (labels.maxY - (y0 + h)); break;
        default: x = r.maxX + h / 3.0; y = midY + (y0 + h / 2.0 - labelMidY); break;
        }
        SetCellDouble(c.x, x);
        SetCellDouble(c.y, y);
        c.format->a.u32[0] = (c.format->a.u32[0] & ~0xFFu) | kSideAnchor[side];
    }
    return 1;
}

int RotateGrab(EditingWindow* window, double turns) {
    if (turns == 0.0) return 0;
    return WalkGrabList(window, TurnTransform(window, turns));
}

int MirrorGrabX(EditingWindow* window) { return WalkGrabList(window, MakeTransform(window, kMirrorX)); }
int MirrorGrabY(EditingWindow* window) { return WalkGrabList(window, MakeTransform(window, kMirrorY)); }

int FlipToOtherSide(EditingWindow* window) {
    if (GrabListEmpty(window)) return 0;
    std::vector<LayerPair> pairs = SideLayerPairs(window->ActiveDataFile);
    Transform t = MakeTransform(window, kFlip);
    t.pairs = &pairs;
    return WalkGrabList(window, t);
}

int ScaleGrab(EditingWindow* window, double factor, int scaleMode) {
    Transform t = MakeTransform(window, kScale);
    t.factor = factor;
    t.mode = scaleMode & 3;
    return WalkGrabList(window, t);
}

int StretchGrab(EditingWindow* window, double xFactor, double yFactor) {
    Transform t = MakeTransform(window, kStretch);
    t.tx = xFactor > 0.0 ? xFactor : 1.0;
    t.ty = yFactor > 0.0 ? yFactor : 1.0;
    return WalkGrabList(window, t);
}

int ApplyGrabTransform(EditingWindow* window, double turns, double factor, uint32_t flags) {
    if (GrabListEmpty(window)) return 0;
    BeginScreenOutput(window->View);
    int shown = EraseCrossHair(window);
    if (turns != 0.0) RotateGrab(window, turns);
    if (factor != 0.0) ScaleGrab(window, factor, int(flags >> kTransformScaleModeShift) & 3);
    if (flags & kTransformMirrorX) MirrorGrabX(window);
    if (flags & kTransformMirrorY) MirrorGrabY(window);
    if (shown) DrawCrossHair(window);
    EndScreenOutput();
    return 1;
}

int ApplyBlockTransform(EditingWindow* window) {
    return ApplyGrabTransform(window, BlockTransformRotation(window), BlockTransformScale(window),
                              BlockTransformFlags(window));
}

int MirrorComponentDefinition(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    if (!head) return 0;
    Cell* component = PrevMember(head);
    if (component == head || ItemKind(component) != kItemComponent || !component->link) return 0;
    Transform t = MakeTransform(window, kDefinitionMirror);
    Cell* list = component->link;
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (kind >= kItemLine && kind <= kItemHeaderRecord) TransformNode(t, m, kGrabWhole, 0);
    }
    return 1;
}
