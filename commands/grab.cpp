// The Grab menu: puts a picked item, or the picked points of it, on the
// cursor with what is connected to it, and turns, mirrors or scales what is
// carried. A click while something is carried puts it down as one undo step.
#include <cmath>
#include <cstring>

#include "commands/finditem.h"
#include "commands/grab.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/sound.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/grabtransform.h"
#include "graphic/hittest.h"
#include "graphic/pick.h"
#include "graphic/textentry.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "resources/commandcodes.rh"

namespace {

constexpr uint32_t kGrabVertexHoldTicks = 12;
constexpr int kContextMode = 12;         // shown with the attention mark, not carried
constexpr int kMaxItemVertices = 1 << 20;
constexpr uint32_t kComponentHeadTagWord = 0x000E;   // a component's inner list head
constexpr double kInsertionMarkHalf = 0.025;
constexpr double kInsertionMarkWidth = 0.01;
constexpr uint8_t kInsertionMarkTag = 0x70;         // a preview that follows whole and is never committed
constexpr uint16_t kSymbolLayer = 1;                // schematic layers of the pin helpers
constexpr uint16_t kPinNameLayer = 4;
constexpr double kPinNameReach = 0.225;

struct GrabItemText {
    uint32_t code;
    const char* prompt;   // the pending command's name in the status bar; null: acts on what is carried
};
const GrabItemText kGrabItems[] = {
    {CMD_GRAB_ARC_EDGE, "Grab: Arc Edge"},
    {CMD_GRAB_COMPONENT, "Grab: Component"},
    {CMD_GRAB_ARC_END, "Grab: Arc Endpoint"},
    {CMD_GRAB_VERTEX, "Grab: Vertex"},
    {CMD_GRAB_FILL, "Grab: Filled Solid"},
    {CMD_GRAB_ARC_ORIGIN, "Grab: Arc Origin"},
    {CMD_GRAB_ITEM, "Grab: Item"},
    {CMD_GRAB_LINE, "Grab: Line"},
    {CMD_GRAB_COMPONENT_ONLY, "Grab: Component"},
    {CMD_GRAB_PAD, "Grab: Pad"},
    {CMD_GRAB_TEXT, "Grab: Text"},
    {CMD_GRAB_CURVE_CENTER, "Grab: Curve Center"},
};

const char* GrabPrompt(uint32_t code) {
    for (const GrabItemText& g : kGrabItems)
        if (g.code == code) return g.prompt;
    return nullptr;
}

bool Carrying(EditingWindow* w) { return NextMember(&w->GrabList) != &w->GrabList; }

// Puts the carried items down: the click after a pick.
void CommitCarried(EditingWindow* w) {
    BeginScreenOutput(w->View);
    int shown = EraseCrossHair(w);
    CommitGrab(w);
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
}

// The other drawing items of the component around a picked one, shown but
// not carried.
void AddComponentContext(EditingWindow* w, Cell* component, Cell* except) {
    if (!component || !component->link) return;
    Cell* list = component->link;
    for (Cell* m = NextMember(list); m && m != list; m = NextMember(m)) {
        if (m == except || (m->tag & kItemMarkGrabbed)) continue;
        uint8_t k = ItemKind(m);
        if (k == kItemLine || k == kItemArc || k == kItemSpiral || k == kItemPad || k == kItemText)
            AddGrabbedItem(w, m, kContextMode);
    }
}

// The node of the GrabList standing for the document item.
Cell* NodeOf(EditingWindow* w, Cell* item) {
    for (Cell* n = NextMember(&w->GrabList); n != &w->GrabList; n = NextMember(n))
        if (GrabbedDocumentItem(n) == item) return n;
    return nullptr;
}

// Opens the screen output and takes the cross-hair off, before the items
// are grabbed.
void BeginGrabDrawing(EditingWindow* w) {
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
}

// Marks what the grabbed items cover for repainting, draws the cross-hair
// again and closes the screen output.
void EndGrabDrawing(EditingWindow* w) {
    InvalidateGrabExtents(w);
    DrawCrossHair(w);
    EndScreenOutput();
}

void FollowLayer(EditingWindow* w, uint16_t current, const Cell* item) {
    if (ItemLayer(item) != current) SetCurrentLayer(w, ItemLayer(item));
}

WorldPoint ArcPoint(const ArcData& a, double turns) {
    double x, y;
    EllipsePoint(x, y, a.radius, turns, a.eccentricity, a.rotation);
    return {a.centerX + x, a.centerY + y};
}

double Distance2(WorldPoint a, WorldPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The cross-hair moved onto a point of the picked item, then the grab's
// anchor set there.
void MoveAndAnchor(EditingWindow* w, const WorldPoint* to) {
    if (to) ScrollPointIntoView(w, to->x, to->y);
    AnchorAtCursor(w, kOrthoOff);
}

// GA, GG, GD, GV: a bulged line, an Arc or a Spiral.
bool GrabCurve(EditingWindow* w, uint32_t code, uint16_t layer, WorldPoint c, double t) {
    Cell* component = nullptr;
    Cell* item = PickCurve(w, layer, c.x, c.y, t, &component);
    if (!item || (code == CMD_GRAB_CURVE_CENTER && component)) return false;
    FollowLayer(w, layer, item);
    uint8_t kind = ItemKind(item);
    WorldPoint to = c;
    bool move = false;
    int mode = kind == kItemArc ? 1 : 3;
    ArcData arc{};
    LineData line{};
    SpiralData spiral{};
    if (kind == kItemLine) {
        DecodeLine(&line, item);
        BulgeToArc(&line, &arc);
    } else if (kind == kItemArc) {
        DecodeArc(&arc, item);
    } else {
        DecodeSpiral(&spiral, item);
        arc.centerX = spiral.centerX, arc.centerY = spiral.centerY;
    }
    switch (code) {
    case CMD_GRAB_ARC_ORIGIN:   // GG: the whole curve, held at its centre
        to = {arc.centerX, arc.centerY}, move = true;
        break;
    case CMD_GRAB_CURVE_CENTER:   // GV: only the centre follows
        to = {arc.centerX, arc.centerY}, move = true, mode = 0;
        break;
    case CMD_GRAB_ARC_END:   // GD: the nearer end
        if (kind == kItemArc) {
            WorldPoint s = ArcPoint(arc, arc.start), e = ArcPoint(arc, arc.start + arc.sweep);
            bool start = Distance2(s, c) < Distance2(e, c);
            to = start ? s : e, mode = start ? 2 : 3;
        } else {
            WorldPoint a = kind == kItemLine ? WorldPoint{line.x1, line.y1} : WorldPoint{spiral.x1, spiral.y1};
            WorldPoint b = kind == kItemLine ? WorldPoint{line.x2, line.y2} : WorldPoint{spiral.x2, spiral.y2};
            bool first = Distance2(a, c) < Distance2(b, c);
            to = first ? a : b, mode = first ? 1 : 2;
        }
        move = true;
        break;
    default: break;   // GA: held where it was clicked
    }
    BeginGrabDrawing(w);
    MoveAndAnchor(w, move ? &to : nullptr);
    AddGrabbedItem(w, item, mode);
    AddComponentContext(w, component, item);
    EndGrabDrawing(w);
    return true;
}

bool GrabLine(EditingWindow* w, uint16_t layer, WorldPoint c, double t) {
    Cell* component = nullptr;
    Cell* item = PickLine(w, layer, c.x, c.y, t, &component);
    if (!item) return false;
    FollowLayer(w, layer, item);
    LineData line;
    DecodeLine(&line, item);
    BeginGrabDrawing(w);
    AnchorAtCursor(w, kOrthoOff);
    AddGrabbedItem(w, item, 3);
    // Tracks, pads and vias meeting its ends follow.
    double r = -line.width / 8;
    GrabVertexItems(w, ItemLayer(item), line.x1, line.y1, r, nullptr);
    GrabVertexItems(w, ItemLayer(item), line.x2, line.y2, r, nullptr);
    AddComponentContext(w, component, item);
    EndGrabDrawing(w);
    return true;
}

bool GrabVertex(EditingWindow* w, uint16_t layer, double t) {
    if (!FindItemAtCursor(w, layer, 1)) return false;
    CursorHoldTicks = kGrabVertexHoldTicks;
    const WorldPoint c = w->CursorPoint;
    Cell* component = nullptr;
    BeginGrabDrawing(w);
    AnchorAtCursor(w, kOrthoOff);
    if (!GrabVertexItems(w, layer, c.x, c.y, -t, &component)) GrabVertexItems(w, 0, c.x, c.y, -t, &component);
    for (Cell* n = NextMember(&w->GrabList); n != &w->GrabList; n = NextMember(n)) {
        if (ItemKind(n) != kItemLine) continue;
        if (n->value != layer) SetCurrentLayer(w, n->value);
        break;
    }
    Cell* first = NextMember(&w->GrabList);
    if (first != &w->GrabList) AddComponentContext(w, component, GrabbedDocumentItem(first));
    EndGrabDrawing(w);
    return true;
}

// GF: the whole fill, or only the vertices of the corner or edge hit.
bool GrabFill(EditingWindow* w, uint16_t layer, WorldPoint c, double t) {
    Cell* component = nullptr;
    Cell* fill = PickFill(w, layer, c.x, c.y, t, &component);
    if (!fill) return false;
    FollowLayer(w, layer, fill);
    int hit = HitFill(fill, c.x, c.y, t);
    int kind = hit & 0x0F, index = hit >> kHitIndexShift;
    BeginGrabDrawing(w);
    AnchorAtCursor(w, kOrthoOff);
    AddGrabbedItem(w, fill, 3);
    Cell* node = NodeOf(w, fill);
    if (node && !component && (kind == 1 || kind == 2)) {
        int count = 0;
        for (Cell* v = FirstFillVertex(node); v && count < kMaxItemVertices; v = NextFillVertex(v)) count++;
        // A corner moves alone; an edge moves the vertices at both its ends,
        // the closing edge (index = count) its last and first vertex.
        int moving[2] = {index, kind == 2 ? index - 1 : -1};
        if (kind == 2 && index >= count) moving[0] = 0, moving[1] = count - 1;
        node->tag &= uint8_t(~kGrabWhole);
        int i = 0;
        for (Cell* v = FirstFillVertex(node); v && i < count; v = NextFillVertex(v), i++)
            if (i == moving[0] || i == moving[1]) {
                v->tag |= kGrabWhole;
                v->link->tag |= kGrabWhole;
            }
    }
    AddComponentContext(w, component, fill);
    EndGrabDrawing(w);
    return true;
}

// The ring that holds the item: walked on from it, past the ring's head.
template <typename Test>
Cell* FindAfter(Cell* item, Test test) {
    for (Cell* m = NextMember(item); m && m != item; m = NextMember(m))
        if (ItemKind(m) != kItemHeaderRecord && m->tag != 0 && test(m)) return m;
    return nullptr;
}

}  // namespace

Cell* FindPinStubItem(EditingWindow* w, Cell* pad) {
    if (!pad || ItemKind(pad) != kItemPad || !IsSchematicDocument(w->ActiveDataFile)) return nullptr;
    PadData p;
    DecodePad(&p, pad);
    double h = std::fmin(std::fabs(p.sizeX), std::fabs(p.sizeY)) / 2;
    return FindAfter(pad, [&](Cell* m) {
        if (ItemLayer(m) != kSymbolLayer) return false;
        if (ItemKind(m) == kItemLine) {
            LineData l;
            DecodeLine(&l, m);
            if (l.firstVertex) return false;
            return (std::fabs(l.x1 - p.centerX) < h && std::fabs(l.y1 - p.centerY) < h) ||
                   (std::fabs(l.x2 - p.centerX) < h && std::fabs(l.y2 - p.centerY) < h);
        }
        if (ItemKind(m) != kItemArc) return false;
        ArcData a;
        DecodeArc(&a, m);
        bool fullCircle = (a.sweep == 0 || a.sweep == 1) && (a.eccentricity == 0 || a.eccentricity == 1);
        return fullCircle && HitArc(m, p.centerX, p.centerY, h, nullptr) != 0;
    });
}

Cell* FindPinNameText(EditingWindow* w, Cell* pad) {
    if (!pad || ItemKind(pad) != kItemPad || !IsSchematicDocument(w->ActiveDataFile)) return nullptr;
    PadData p;
    DecodePad(&p, pad);
    double s = std::fmin(std::fabs(p.sizeX), std::fabs(p.sizeY));
    return FindAfter(pad, [&](Cell* m) {
        if (ItemKind(m) != kItemText || ItemLayer(m) != kPinNameLayer) return false;
        TextData t;
        DecodeText(&t, m, nullptr);
        if (t.rotation != 0 || t.arc != 0 || !(t.length > 0)) return false;
        double dx = std::fabs(t.x - p.centerX), dy = std::fabs(t.y - p.centerY);
        return (dy < s && dx < kPinNameReach) || (dx < s && dy < kPinNameReach);
    });
}

Cell* FindPinNumberText(EditingWindow* w, Cell* pad) {
    if (!pad || ItemKind(pad) != kItemPad || !IsSchematicDocument(w->ActiveDataFile)) return nullptr;
    char pin[64];
    PadPinLabel(pad, pin, sizeof pin);
    PadData p;
    DecodePad(&p, pad);
    for (int pass = 0; pass < 2; pass++) {
        Cell* found = FindAfter(pad, [&](Cell* m) {
            if (ItemKind(m) != kItemText || ItemLayer(m) != kPinLabelLayer) return false;
            TextData t;
            DecodeText(&t, m, nullptr);
            if (t.rotation != 0 || t.arc != 0 || !(t.length > 0)) return false;
            double box[4];
            PinLabelBox(m, box);
            // The second pass looks in a thin band just above the box.
            double lo = pass == 0 ? box[1] : box[3], hi = pass == 0 ? box[3] : box[3] + kPinBoxMargin;
            if (p.centerX < box[0] || p.centerX > box[2] || p.centerY < lo || p.centerY > hi) return false;
            char label[64] = {};
            if (t.text) CopyCellText(label, sizeof label, t.text);
            return WildcardMatch(label, pin) == 0;
        });
        if (found) return found;
    }
    return nullptr;
}

namespace {

bool GrabPad(EditingWindow* w, uint16_t layer, WorldPoint c, double t) {
    Cell* component = nullptr;
    Cell* pad = PickPad(w, layer, c.x, c.y, t, &component);
    if (!pad) return false;
    if (pad->subType & kPadSurface) FollowLayer(w, layer, pad);
    PadData d;
    DecodePad(&d, pad);
    WorldPoint to{d.centerX, d.centerY};
    BeginGrabDrawing(w);
    MoveAndAnchor(w, &to);
    AddGrabbedItem(w, pad, 1);
    // A schematic pin brings its number, its name and its stub along.
    Cell* number = FindPinNumberText(w, pad);
    Cell* name = FindPinNameText(w, pad);
    Cell* stub = FindPinStubItem(w, pad);
    if (number) AddGrabbedItem(w, number, 1);
    if (name) AddGrabbedItem(w, name, 1);
    if (stub) AddGrabbedItem(w, stub, ItemKind(stub) == kItemLine ? 3 : 1);
    if (component && component->link)
        for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
            uint8_t k = ItemKind(m);
            if (m == pad || m == number || m == name || m == stub || (m->tag & kItemMarkGrabbed)) continue;
            if (k == kItemLine || k == kItemArc || k == kItemSpiral || k == kItemPad || k == kItemText)
                AddGrabbedItem(w, m, kContextMode);
        }
    EndGrabDrawing(w);
    return true;
}

bool GrabText(EditingWindow* w, uint16_t layer, WorldPoint c, double t) {
    Cell* component = nullptr;
    Cell* text = PickText(w, layer, c.x, c.y, t, &component);
    if (!text) return false;
    TextData d;
    DecodeText(&d, text, component);
    WorldPoint to{d.x, d.y};
    BeginGrabDrawing(w);
    MoveAndAnchor(w, &to);
    if (component) AddGrabbedText(w, text, component->link, 1);
    else AddGrabbedItem(w, text, 1);
    AddComponentContext(w, component, text);
    EndGrabDrawing(w);
    return true;
}

// The vias at the far end of a track and the tracks ending on them.
void FollowFarVias(EditingWindow* w, Cell* head, WorldPoint far) {
    for (Cell* v = NextMember(head); v != head; v = NextMember(v)) {
        if (ItemKind(v) != kItemPad || (v->subType & kPadShapeMask) != kPadVia || (v->tag & kItemMarkGrabbed)) continue;
        PadData via;
        DecodePad(&via, v);
        double r = std::fmin(std::fabs(via.sizeX), std::fabs(via.sizeY)) / 2;
        WorldPoint centre{via.centerX, via.centerY};
        if (Distance2(centre, far) > r * r) continue;
        AddGrabbedItem(w, v, 1);
        for (Cell* l = NextMember(head); l != head; l = NextMember(l)) {
            if (ItemKind(l) != kItemLine) continue;
            LineData line;
            DecodeLine(&line, l);
            if (line.firstVertex) continue;
            int flags = (Distance2({line.x1, line.y1}, centre) < r * r ? 1 : 0) |
                        (Distance2({line.x2, line.y2}, centre) < r * r ? 2 : 0);
            if (flags) AddGrabbedItem(w, l, flags);
        }
    }
}

// GC and GO: the component with its items; GC also the tracks ending on its pads.
bool GrabComponent(EditingWindow* w, uint32_t code, uint16_t layer, WorldPoint c, double t) {
    Cell* component = PickComponent(w, layer, c.x, c.y, t);
    if (!component) {
        // None under the cursor: the user may name one.
        SuspendCursor(w, 1);
        intptr_t chosen = OpenCommandDialog(w, "LocateComponent", CMD_EDIT_LOCATE_COMPONENT);
        SuspendCursor(w, 0);
        if (chosen == kNoSuchDialog) chosen = 0;
        component = reinterpret_cast<Cell*>(chosen);
    }
    if (!component || !component->link) return false;
    ComponentData d;
    DecodeComponent(&d, component);
    WorldPoint to{d.x, d.y};
    Cell* head = w->ActiveDataFile;
    BeginGrabDrawing(w);
    MoveAndAnchor(w, &to);
    AddGrabbedItem(w, component, 0);
    if (code == CMD_GRAB_COMPONENT) {
        Cell* list = component->link;
        for (Cell* p = NextMember(list); p != list; p = NextMember(p)) {
            if (ItemKind(p) != kItemPad) continue;
            PadData pad;
            DecodePad(&pad, p);
            double r = std::fmin(std::fabs(pad.sizeX), std::fabs(pad.sizeY)) / 2;
            uint16_t L = (p->subType & kPadSurface) ? p->value : 0;
            for (Cell* l = NextMember(head); l != head; l = NextMember(l)) {
                if (ItemKind(l) != kItemLine) continue;   // a track on two pads gains both flags
                if (L != 0 && l->value != 0 && l->value != L && l->value != 0xFFFF) continue;
                LineData line;
                DecodeLine(&line, l);
                if (line.firstVertex) continue;
                int flags = 0;
                if (Distance2({line.x1, line.y1}, {pad.centerX, pad.centerY}) < r * r) flags |= 1;
                if (Distance2({line.x2, line.y2}, {pad.centerX, pad.centerY}) < r * r) flags |= 2;
                if (!flags) continue;
                AddGrabbedItem(w, l, flags);
                // A track from a surface pad brings the vias at its far end.
                if (L != 0 && flags != 3) {
                    WorldPoint far = flags == 1 ? WorldPoint{line.x2, line.y2} : WorldPoint{line.x1, line.y1};
                    FollowFarVias(w, head, far);
                }
            }
        }
    }
    EndGrabDrawing(w);
    return true;
}

// GI: the nearest item under the cursor; clicked again without moving, the
// next one under it.
bool GrabItem(EditingWindow* w, uint16_t layer, WorldPoint c, Cell* start) {
    double rho = 0.1 * std::pow(0.1, w->UnitDecimals);
    int hit = 0;
    Cell* item = PickNearestItem(w, start, layer, c.x, c.y, rho, &hit);
    if (!item) {
        item = PickPixelArray(w, layer, c.x, c.y, rho);
        hit = 1;
    }
    if (!item) return false;
    BeginGrabDrawing(w);
    AnchorAtCursor(w, kOrthoOff);
    const bool insertionPoint = CellTagWord(item) == kComponentHeadTagWord;
    AddGrabbedItem(w, item, hit & 3);
    if (insertionPoint) {
        // A component's insertion point: an X marks it, its items shown around it.
        const double d = kInsertionMarkHalf;
        for (int k = 0; k < 2; k++) {
            double s = k ? -1 : 1;
            Cell* mark = NewLineItem(&w->GrabList, 0, 0, ValueSubType(4, 0), kInsertionMarkWidth, c.x - d, c.y - s * d,
                                     c.x + d, c.y + s * d, nullptr);
            if (mark) mark->tag |= kInsertionMarkTag;
        }
        for (Cell* m = NextMember(item); m && m != item; m = NextMember(m)) {
            uint8_t k = ItemKind(m);
            if (k == kItemLine || k == kItemArc || k == kItemSpiral || k == kItemPad || k == kItemText)
                AddGrabbedItem(w, m, kContextMode);
        }
    }
    EndGrabDrawing(w);
    return true;
}

int CommonEnd(EditingWindow* w, int32_t source) {
    if (!Carrying(w) && source < kSourceMouse) {
        ErrorBeep();
        return 0;
    }
    InvalidateStatusBar(w);
    return 1;
}

// GR, GX, GY, GM: a transform of what is carried.
int TransformCarried(EditingWindow* w, uint32_t code) {
    if (!Carrying(w)) {
        ErrorBeep();
        return 0;
    }
    BeginScreenOutput(w->View);
    int shown = EraseCrossHair(w);
    switch (code) {
    case CMD_GRAB_ROTATE_90: RotateGrabQuarter(w); break;
    case CMD_GRAB_MIRROR_X: MirrorGrabX(w); break;
    case CMD_GRAB_MIRROR_Y: MirrorGrabY(w); break;
    case CMD_GRAB_MIRROR_TB: FlipToOtherSide(w); break;
    }
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    InvalidateStatusBar(w);
    return 1;
}

// GN, GS: a turn or scale of what is carried by the number asked for.
int TransformCarriedByNumber(EditingWindow* w, uint32_t code) {
    if (!Carrying(w)) {
        ErrorBeep();
        return 0;
    }
    bool rotate = code == CMD_GRAB_ROTATE_N;
    SuspendCursor(w, 1);
    intptr_t confirmed = OpenCommandDialog(w, rotate ? "RotationAngle" : "ScalingFactor", int(code));
    SuspendCursor(w, 0);
    if (confirmed == kNoSuchDialog) {
        ErrorBeep();
        return 0;
    }
    if (!confirmed) return 0;
    double value = w->ParameterBuffer.number;
    // A scale of 0 would fold every carried item onto its anchor, an endless
    // one scatter it beyond reach.
    if (!std::isfinite(value) || (!rotate && value == 0.0)) {
        ErrorBeep();
        return 0;
    }
    BeginScreenOutput(w->View);
    int shown = EraseCrossHair(w);
    if (rotate) RotateGrab(w, value);
    else ScaleGrab(w, value, 0);
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    InvalidateStatusBar(w);
    return 1;
}

}  // namespace

int OnGrabCommand(EditingWindow* window, uint32_t code, int32_t source) {
    Cell* head = EditableDocument(window);
    if (!head) return 0;
    const uint16_t layer = uint16_t(CurrentLayer(window));
    const WorldPoint c = window->CursorPoint;
    const double t = PickTolerance(window);
    SetOrthoMode(window, kOrthoOff);
    StartCommandCrossHair(window, source);
    if (code < CMD_GRAB_ARC_EDGE || code > CMD_GRAB_MIRROR_Y) return CommonEnd(window, source);
    switch (code) {
    case CMD_GRAB_ROTATE_90: case CMD_GRAB_MIRROR_X: case CMD_GRAB_MIRROR_Y: case CMD_GRAB_MIRROR_TB: return TransformCarried(window, code);
    case CMD_GRAB_ROTATE_N: case CMD_GRAB_SCALE: return TransformCarriedByNumber(window, code);
    default: break;
    }
    const char* prompt = GrabPrompt(code);
    if (!prompt) return CommonEnd(window, source);
    Cell* cycleFrom = nullptr;
    if (Carrying(window)) {
        // Item, clicked again where it picked one: the next item under the cursor.
        Cell* first = NextMember(&window->GrabList);
        bool cycle = code == CMD_GRAB_ITEM && source < kSourceKey && GrabNodeCount(window) == 1 &&
                     window->RubberBandOrigin.x == c.x && window->RubberBandOrigin.y == c.y &&
                     ItemKind(first) != kItemPixelArray && GrabbedDocumentItem(first);
        if (!cycle) {
            CommitCarried(window);
            return 0;
        }
        cycleFrom = GrabbedDocumentItem(first);
        BeginScreenOutput(window->View);
        int shown = EraseCrossHair(window);
        DropGrab(window);
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
    }
    if (source >= kSourceKey) SetFunctionMessage(window, code, prompt);
    if (source >= kSourceMouse) {
        ShowCommandFunctionMessage(window, 'C', code);
        return CommonEnd(window, source);
    }
    switch (code) {
    case CMD_GRAB_ARC_EDGE: case CMD_GRAB_ARC_END: case CMD_GRAB_ARC_ORIGIN: case CMD_GRAB_CURVE_CENTER: GrabCurve(window, code, layer, c, t); break;
    case CMD_GRAB_LINE: GrabLine(window, layer, c, t); break;
    case CMD_GRAB_VERTEX: GrabVertex(window, layer, t); break;
    case CMD_GRAB_FILL: GrabFill(window, layer, c, t); break;
    case CMD_GRAB_PAD: GrabPad(window, layer, c, t); break;
    case CMD_GRAB_TEXT: GrabText(window, layer, c, t); break;
    case CMD_GRAB_COMPONENT: case CMD_GRAB_COMPONENT_ONLY: GrabComponent(window, code, layer, c, t); break;
    case CMD_GRAB_ITEM:
        // After a cycle that found nothing more, start again from the first.
        if (!GrabItem(window, layer, c, cycleFrom) && cycleFrom) GrabItem(window, layer, c, nullptr);
        break;
    }
    return CommonEnd(window, source);
}
