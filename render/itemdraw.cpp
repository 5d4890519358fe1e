// One item drawn, erased or highlighted inside an open screen output, and
// the invalidation of the other views of its document.
#include "render/itemdraw.h"

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/tables.h"
#include "render/backbuffer.h"
#include "render/drawfills.h"
#include "render/drawlines.h"
#include "render/drawpads.h"
#include "render/drawpixels.h"
#include "render/drawtexts.h"
#include "render/raster.h"
#include "render/repaint.h"
#include "render/screendevice.h"

namespace {

constexpr uint32_t kHighlightWhite = 0xFFFFFF;
constexpr uint32_t kHighlightYellow = 0xFFFF00;

// Drawing is allowed while some thread holds the ScreenLock: the commands
// and workers that draw items have opened an output for it.
bool ScreenLockHeld() { return ScreenLock.owner.load() != 0; }

// A window without a data file gets kind 0, so DrawItem needs no separate case for it.
int DocumentKind(const EditingWindow* window) {
    return window->ActiveDataFile ? DataFileKind(window->ActiveDataFile) : 0;
}

// Only the low two bits of the layer type count here: types 2 and 6 both keep the full mode byte
// in a PCB or schematic document, while 0, 1 and 3 do not.
bool FullModes(int editorKind, int layerType) {
    return (layerType & 3) == 2 || (editorKind != kEditorPcb && editorKind != kEditorSchematic);
}

// The client rectangle (right and bottom exclusive) of a world rectangle in
// a window's view.
ScreenRect ClientRectOfWorld(const EditingWindow* v, const Extents& world) {
    // World y grows upwards and client y downwards, so maxY gives the top edge and the client
    // height is added. The -0.5 and +1.5 widen the box so that even a zero-sized rectangle covers
    // some pixels. At zoom 2, origin (10, 20) and height 100, x 15 to 25 passes 9.5 and 31.5 to
    // TruncPixel; y 30 to 40 passes -40.5 for the top and -18.5 for the bottom, each then added to
    // 100.
    double z = v->Zoom, ox = v->ViewOrigin.x, oy = v->ViewOrigin.y;
    int32_t h = v->WindowRect.bottom - v->WindowRect.top;
    return {TruncPixel((world.minX - ox) * z - 0.5), h + TruncPixel(z * (oy - world.maxY) - 0.5),
            TruncPixel(z * (world.maxX - ox) + 1.5), h + TruncPixel(z * (oy - world.minY) + 1.5)};
}

bool IsWindowRecord(const Cell* member, const Cell* self) { return member != self && member->tag == 0; }

// Walks the other windows of the ring that show the document; the extents
// are computed on the first one found (an item's extents cost a walk).
template <typename WorldOf>
int InvalidateSiblings(EditingWindow* window, WorldOf worldOf) {
    // The walk starts from this window's own ring member. When neither neighbour is another window
    // record (tag 0), it ends at once and worldOf is never called.
    Cell* self = WindowRing(window);
    Cell* prev = PrevMember(self);
    Cell* next = NextMember(self);
    if (!prev || !next || (!IsWindowRecord(prev, self) && !IsWindowRecord(next, self))) return 0;
    int count = 0;
    bool haveWorld = false;
    Extents world{};
    for (Cell* m = next; m && m != self; m = NextMember(m)) {
        if (m->tag != 0) continue;
        EditingWindow* other = WindowOfRingMember(m);
        if (other->ActiveDataFile != window->ActiveDataFile || !other->View) continue;
        if (!haveWorld) {
            // A false answer from worldOf means there is no area to mark. It can only come before
            // the first invalidation, so the count returned is still 0.
            if (!worldOf(&world)) return count;
            haveWorld = true;
        }
        ScreenRect r = ClientRectOfWorld(other, world);
        InvalidateWindowRect(other->View, &r);
        count++;
    }
    return count;
}

}  // namespace

// With draw modes 0xF7 on a PCB layer of type 1, lines get 0x03 and ArcDrawMode gives 0xF3; on a
// type 2 layer both keep 0xF7.
uint8_t LineDrawMode(uint32_t drawModes, int editorKind, int layerType) {
    return uint8_t(FullModes(editorKind, layerType) ? drawModes & 0xFF : drawModes & 3);
}

uint8_t ArcDrawMode(uint32_t drawModes, int editorKind, int layerType) {
    return uint8_t(FullModes(editorKind, layerType) ? drawModes & 0xFF : drawModes & 0xF3);
}

int DrawItem(EditingWindow* window, Cell* item, uint32_t colour, int layerType) {
    // Tests that some thread holds the lock, not that the calling thread does; opening the output
    // first remains the caller's duty.
    if (!window || !item || !ScreenLockHeld()) return 0;
    const int kind = DocumentKind(window);
    const uint32_t modes = window->DrawModes;
    DecodedItem d;
    switch (ItemKind(item)) {
    case kItemLine:   // a Line, or a Fill when it carries vertices
        DecodeLine(&d.line, item);
        // The colour is replaced in the decoded copy, so the item itself keeps its own.
        d.line.colour = int32_t(colour);
        if (d.line.firstVertex) DrawFillItem(window, &d.line, FillDrawMode(modes));
        else DrawLineItem(window, &d.line, LineDrawMode(modes, kind, layerType));
        return 1;
    case kItemArc:
        DecodeArc(&d.arc, item);
        d.arc.colour = int32_t(colour);
        DrawArcItem(window, &d.arc, ArcDrawMode(modes, kind, layerType));
        return 1;
    case kItemSpiral:
        DecodeSpiral(&d.spiral, item);
        d.spiral.colour = int32_t(colour);
        DrawSpiralItem(window, &d.spiral, ArcDrawMode(modes, kind, layerType));
        return 1;
    case kItemPad:
        DecodePad(&d.pad, item);
        d.pad.colour = int32_t(colour);
        DrawPadItem(window, &d.pad, PadDrawMode(modes));
        return 1;
    case kItemText:   // with its component found by the decoder, as in the text pass
        // The text mode sits in bits 16 and 17 and is tested here because the answer of
        // DrawTextPass is dropped: a text culled outside the window still counts as drawn.
        if (((modes >> 16) & 3) == 0) return 0;
        DrawTextPass(window, item, kFindComponent, colour, kTextPassForceColour);
        return 1;
    case kItemPixelArray:
        DecodePixelArray(&d.pixelArray, item);
        DrawPixelArrayItem(window, &d.pixelArray);
        return 1;
    default:          // kind 2, components and anything unknown
        return 0;
    }
}

int RedrawItem(EditingWindow* window, Cell* item) {
    if (!window || !item || !ScreenLockHeld()) return 0;
    // A component's own layer and marks are not looked at; each member goes through RedrawItem
    // again and takes its own. The ring is walked only if its head links back to this component,
    // otherwise nothing is drawn and the answer is still 1.
    if (ItemKind(item) == kItemComponent) {
        Cell* head = item->link;
        if (!head || head->tag != 0 || head->link != item) return 1;
        for (Cell* m = NextMember(head); m && m != head; m = NextMember(m))
            if (m->tag != kTagHeaderRecord) RedrawItem(window, m);
        return 1;
    }
    // Starting values for an item whose layer has no record or no screen cell. Layer type 0 also
    // means reduced line and arc modes in PCB and schematic documents.
    uint32_t colour = ToScreenColour(kNoLayerColour);
    int layerType = 0;
    Cell* layer = FindLayer(window->ActiveDataFile, ItemLayer(item));
    Cell* screen = layer ? FindSubCell(layer, kLayerCodeScreen) : nullptr;
    if (screen) {
        // Leaves before the marks are read, so even a highlighted item stays undrawn on a hidden
        // layer.
        if (screen->a.u > kLayerColourHidden) return 1;
        colour = ToScreenColour(uint32_t(screen->a.u));
        layerType = screen->subType & 7;
    }
    const uint8_t marks = ItemMarks(item);
    if (marks & kItemMarkHighlight) {
        uint32_t mark = (marks & kItemMarkHighlighted) ? window->HighlightColor : window->AttentionColor;
        if (ItemKind(item) == kItemLine) {
            LineData line;
            DecodeLine(&line, item);
            // Fills and tracks under two pixels wide fall through to the single-colour DrawItem
            // below. A track of width 6 at zoom 0.5 is 3 pixels wide and qualifies; its core is
            // then 2 world units, or 1 pixel. The core must be drawn second, or the full-width
            // mark would cover it.
            if (!line.firstVertex && line.width * window->Zoom >= 2.0) {
                // A wide highlighted track keeps a core of its layer colour.
                const uint8_t mode = uint8_t(window->DrawModes & 7);
                line.colour = int32_t(mark);
                DrawLineItem(window, &line, mode);
                line.colour = int32_t(colour);
                line.width /= 3;
                DrawLineItem(window, &line, mode);
                return 1;
            }
        }
        DrawItem(window, item, mark, layerType);
        return 1;
    }
    DecodedItem d;
    // The colour is read through the line member whatever kind was decoded, which relies on all
    // decoded kinds keeping it in the same place. A negative value means the item has no colour of
    // its own and the layer's stays.
    if (DecodeItem(&d, item, kFindComponent) && d.line.colour >= 0) colour = ToScreenColour(uint32_t(d.line.colour));
    DrawItem(window, item, colour, layerType);
    return 1;
}

int DrawItemHighlighted(EditingWindow* window, Cell* item) {
    if (!item) return 0;
    // White needs the highlight bits to equal kItemMarkHighlighted exactly; any other combination,
    // including an unmarked item, gives yellow.
    const bool highlighted = (ItemMarks(item) & kItemMarkHighlight) == kItemMarkHighlighted;
    uint32_t colour = highlighted ? kHighlightWhite : kHighlightYellow;
    return DrawItem(window, item, colour, 0);
}

int EraseItem(EditingWindow* window, Cell* item) {
    // Checked here because BackgroundColor is read before DrawItem can test the window.
    if (!window) return 0;
    return DrawItem(window, item, window->BackgroundColor, 0);
}

int InvalidateOtherViews(EditingWindow* window, const Extents& world) {
    if (!window) return 0;
    return InvalidateSiblings(window, [&](Extents* out) {
        *out = world;
        return true;
    });
}

int InvalidateItem(EditingWindow* window, Cell* item) {
    if (!window || !item) return 0;
    // The extents are gathered only once a sibling showing the document is found. An item that
    // adds nothing to them invalidates nothing.
    return InvalidateSiblings(window, [&](Extents* out) {
        *out = EmptyExtents();
        GrowExtents(out, item);
        return !IsEmptyExtents(*out);
    });
}

int RepaintWorldRect(EditingWindow* window, const Extents& world) {
    // Only an inverted rectangle is refused; one with equal minimum and maximum still repaints a
    // few pixels.
    if (!window || world.minX > world.maxX || world.minY > world.maxY) return 0;
    const double z = window->Zoom, ox = window->ViewOrigin.x, oy = window->ViewOrigin.y;
    const int32_t left = window->WindowRect.left, bottom = window->WindowRect.bottom;
    // The same widening as in ClientRectOfWorld, but offset by the window's left and bottom edges,
    // since the clip is not relative to the client area. It must be set before rendering to limit
    // the work to this rectangle.
    ExtraClipRect = {left + TruncPixel((world.minX - ox) * z - 0.5), bottom + TruncPixel(z * (oy - world.maxY) - 0.5),
                     left + TruncPixel(z * (world.maxX - ox) + 1.5), bottom + TruncPixel(z * (oy - world.minY) + 1.5)};
    // The cross-hair state is cleared for the rendering and put back afterwards, so the caller
    // finds it as it was.
    const int32_t state = window->CrossHairState;
    window->CrossHairState = 0;
    RenderWindowContents(window, 0, (window->RedrawRequest & kRepaintLayerOnly) != 0);
    window->CrossHairState = state;
    // Copies to the window only after the contents have been rendered, then passes the same world
    // rectangle to the sibling windows, each converting it with its own zoom and origin.
    BlitWorldRect(window, world);
    InvalidateOtherViews(window, world);
    return 1;
}
