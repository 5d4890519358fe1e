// What lies inside the block, and the operations on those items: Block
// Move, Block Copy, Delete Inside and Outside, Build and Nest Component.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "commands/block.h"
#include "commands/blockclip.h"
#include "commands/component.h"
#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/framehooks.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/options.h"
#include "core/pixelbuffer.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "format/records.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/hittest.h"
#include "core/componentfields.h"
#include "platform/messagebox.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

// Stops the recursion of GrabComponentMembers and TeardropsInRing, so that a very deep nesting of
// rings cannot run the stack out.
constexpr int kComponentWalkDepth = 64;   // nesting the walks follow at most
// ReadComponentFields makes its buffer one larger than this for the terminating zero.
constexpr int kFieldLimit = 254;          // characters of one BlockComponent field
constexpr int kParameterFields = 10;      // the name and nine parameters
// Teardrops: the triangle's shape in sizes of the pad's smaller side, and
// the turns within which a line counts as running along an axis.
constexpr double kTearApex = 0.866;
// The base corners lie on the edge of a round pad: 0.25 along the line and 0.433 across it is a
// distance of 0.5 from the centre, half the pad's size. Change the two together, or the corners
// leave the edge.
constexpr double kTearBase = 0.25;
constexpr double kTearHalfWidth = 0.433;
// Half of kAxisWindow. Adding it to an angle difference turns the test "within 1/128 turn either
// side" into one comparison against a window of 1/64 turn that starts at zero.
constexpr double kAxisSlack = 0.0078125;
constexpr double kAxisWindow = 0.015625;
constexpr double kSameBounds = 0.001;

// One bit per layer, eight to the byte: layer 10 sets bit 2 of byte 1.
bool SetLayerBit(BlockLayerSet* set, uint16_t layer) {
    set->bits[layer >> 3] |= uint8_t(1u << (layer & 7));
    return true;
}

bool Inside(const BlockShape* s, double x, double y) { return PointInBlockShape(s, x, y) != 0; }

// Uses the layer set captured with the outline, so an item on a layer the block does not cover
// answers 0 wherever it lies.
int Classify(const WindowShape& ws, Cell* item) { return ClassifyItemInBlock(&ws.shape, item, &ws.shape.layers); }

// A Line with one end inside is not whole: its classification is 1 or 2, while items that count as
// inside get 5 or 7.
bool WhollyInside(const WindowShape& ws, Cell* item) { return Classify(ws, item) & kInsideWhole; }

// Removes the BlockRegion with a deletion record joined to the step before.
void ConsumeBlock(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    Cell* region = FindHeaderRecord(head, kHeaderKeyBlockRegion);
    if (region) {
        // The region is measured while it still stands in the document; the rectangle is
        // invalidated after the deletion, so that the repaint no longer finds the outline there.
        Extents e = EmptyExtents();
        bool bounded = GrowExtents(&e, region) != 0;
        JournalDeleted(head, region, kUndoQuietStep);
        if (bounded && (w->OptionFlags & kOptionAnimatedBlockPerimeter)) InvalidateWorldRect(w, e);
    }
    // Cleared even when no region record was found. BuildBlockComponent refuses to run while this
    // is null.
    w->DefinedBlock = nullptr;
}

// The end of a command that uses the block up: the block goes, the click
// steps are cleared, the cross-hair comes back if it was shown and the
// screen output begun by the command ends.
int FinishBlockCommand(EditingWindow* w, bool shown) {
    // Closes what the caller opened: `shown` must be the answer of its EraseCrossHair, and its
    // BeginScreenOutput is ended here. The caller must not end the output or redraw the cross-hair
    // itself.
    ConsumeBlock(w);
    InstallClickStep(w, nullptr, nullptr, "");
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    InvalidateStatusBar(w);
    return 1;
}

// Block Move draws nothing of what it grabs: the invalidation of everything
// carried that ends the grab repaints the items highlighted anyway, so
// drawing each one first would be wasted work (three full draws of a large
// block instead of two).
constexpr int kBlockMoveGrab = kGrabModeNoHighlight;
// Used for the members inside a Component; their modes add the point bits, 3 for items that move
// by two points and 1 for those that move by their first.
constexpr int kBlockMoveMembers = kGrabModeNoMark | kGrabModeNoHighlight;

// Every member of a component's inner ring on the GrabList, nested ones
// too, by the modes Block Move gives them; the items themselves stay
// unmarked.
void GrabComponentMembers(EditingWindow* w, Cell* component, int depth) {
    // Works depth first: a nested Component is appended before its own members, and the ring's
    // list head comes after all of them. A Component without a ring adds nothing.
    Cell* head = component->link;
    if (!head || depth > kComponentWalkDepth) return;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        switch (ItemKind(m)) {
        case kItemLine:
        case kItemSpiral:
        case kItemHeaderRecord:
            AppendGrabbedItem(w, m, kBlockMoveMembers | 0x3);
            break;
        case kItemComponent:
            AppendGrabbedItem(w, m, kBlockMoveMembers | 0x3);
            GrabComponentMembers(w, m, depth + 1);
            break;
        case kItemArc:
        case kItemPad:
        case kItemText:
        case kItemPixelArray:
            AppendGrabbedItem(w, m, kBlockMoveMembers | 0x1);
            break;
        default:
            AppendGrabbedItem(w, m, kBlockMoveMembers);
            break;
        }
    }
    AppendGrabbedItem(w, head, kBlockMoveMembers);
}

// A Component is named when its header is followed by a Reference ID.
bool IsNamedComponent(Cell* item) {
    if (ItemKind(item) != kItemComponent || !item->link) return false;
    Cell* head = item->link;
    Cell* header = NextMember(head);
    if (header == head || CellKey(header) != kHeaderKeyFileName) return false;
    Cell* id = NextMember(header);
    // The key NewBlockComponent gives to field 1, so a Component built with that field filled in
    // counts as named. GrabBlockCopy asks for an increment when the block holds at least one of
    // these.
    return id != head && CellKey(id) == uint16_t(kTagHeaderRecord | 0x100);
}

// Moves a copy of the item to the end of the ring and takes the item out
// of the document with a deletion record at the journal index.
bool MoveCopyInto(Cell* head, Cell* item, Cell* ringHead, int* index, Extents* area) {
    // The copy is made first, so if memory runs out the document is unchanged and the answer is
    // false. On success the new ring owns the copy, and *index has moved on by one for the next
    // journal entry of the same command.
    Cell* copy = CopyItemTree(item, 0);
    if (!copy) return false;
    GrowExtents(area, item);
    ListInsertBefore(copy, ringHead);
    JournalDeleted(head, item, UndoJoinAt((*index)++));
    return true;
}

// The fields the BlockComponent dialog left: "|" between them, a leading
// "|" passed over, each cut to its limit with trailing blanks dropped.
void ReadComponentFields(const char* text, std::string fields[kParameterFields]) {
    const char* at = text;
    if (*at == '|') at++;
    // Fields the text does not reach stay empty strings, which NewBlockComponent skips. "|R|U1"
    // fills field 0 with "R" and field 1 with "U1".
    for (int n = 0; n < kParameterFields && *at; n++) {
        char field[kFieldLimit + 1];
        ReadField(field, at, uint32_t('|'), kFieldLimit + 1);
        fields[n] = field;
    }
}

// The new Component's item and inner ring with its header records.
Cell* NewBlockComponent(EditingWindow* w, const std::string fields[kParameterFields]) {
    // Answers null when a needed cell cannot be had. The result belongs to the caller and is not
    // in the document yet; BuildBlockComponent fills its ring and links it in.
    Cell* component = AllocTaggedCell(MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    if (!component || !inner) {
        if (component) FreeCell(component);
        if (inner) FreeCell(inner);
        return nullptr;
    }
    MakeRingOfOne(component);
    MakeRingOfOne(inner);
    // The links run both ways: the Component reaches its ring through `link`, and the ring's head
    // points back at the Component. Once they are joined, a failure releases the whole tree
    // instead of the two cells.
    component->link = inner;
    inner->link = component;
    Cell* header = ListAppendTagged(inner, kHeaderKeyFileName);
    if (!header) {
        ReleaseCellTree(component);
        return nullptr;
    }
    // Both corners start at the reference point, an empty box. BuildBlockComponent calls
    // ComponentExtents after the items are in the ring.
    WorldPoint r = w->SourceReferencePoint;
    Cell* last = AppendValue(header, kCompX, kReferenceDecimals, r.x);
    if (last) last = AppendValue(last, kCompY, kReferenceDecimals, r.y);
    if (last) last = AppendValue(last, kCompX1, kReferenceDecimals, r.x);
    if (last) last = AppendValue(last, kCompY1, kReferenceDecimals, r.y);
    if (last) last = AppendValue(last, kCompX2, kReferenceDecimals, r.x);
    if (last) last = AppendValue(last, kCompY2, kReferenceDecimals, r.y);
    if (last) last = AppendValue(last, kCompRotation, kReferenceDecimals, 0.0);
    // The name is stored in the cell of the last value, the rotation. A value appended after the
    // rotation would move the name to another cell.
    if (last && !fields[0].empty()) StoreCellText(last, fields[0].c_str());
    for (int n = 1; n < kParameterFields; n++) {
        // An empty field, or one that begins with a control character, makes no record. The others
        // keep their numbers: with field 2 empty, field 3 is still tagged with 3 in the second
        // byte.
        if (fields[n].empty() || uint8_t(fields[n][0]) <= 31) continue;
        Cell* record = ListAppendTagged(inner, uint32_t(kTagHeaderRecord) | uint32_t(n) << 8);
        if (record) StoreCellText(record, fields[n].c_str());
    }
    return component;
}

// Any answer but OK counts as a refusal. The cursor is suspended for as long as the message box is
// up and must be resumed on the way out.
bool Confirmed(EditingWindow* w, const char* text, const char* caption, unsigned style) {
    SuspendCursor(w, 1);
    PlayBeop();
    int answer = ShowMessageBox(w->Frame, text, caption, style);
    SuspendCursor(w, 0);
    return answer == kMessageAnswerOk;
}

}  // namespace

// ---- The inside test

int CaptureBlockShape(BlockShape* shape, const Cell* region) {
    // Cleared before anything can fail, so after an answer of 0 the shape holds no outline:
    // PointInBlockShape finds nothing inside it and ReleaseBlockShape returns at once.
    shape->outline = nullptr;
    shape->firstVertex = nullptr;
    std::memset(shape->layers.bits, 0, sizeof shape->layers.bits);
    if (!region) return 0;
    // The shape owns a copy of the region's cell and its chain, so the test does not lean on the
    // record in the document, which a command may take out. ReleaseBlockShape frees the copy.
    Cell* outline = AllocTaggedCell(CellTagWord(region));
    if (!outline) return 0;
    Cell* last = outline;
    const Cell* firstLayer = nullptr;
    for (const Cell* sub = region->link; sub; sub = sub->link) {
        Cell* c = AllocCell();
        if (!c) {
            FreeChain(outline);
            FreeCell(outline);
            return 0;
        }
        *c = *sub;
        // The copied cell still links into the region's own chain. Cutting that link first means
        // that a failure on the next cell frees the copies and nothing of the document.
        c->link = nullptr;
        last->link = c;
        last = c;
        if (sub->tag == kBlockLayerEntry && !firstLayer) firstLayer = sub;
    }
    shape->outline = outline;
    // The corners may have been given in any order; PointInBlockShape relies on minimum and
    // maximum being sorted.
    double x0 = SubValue(outline, kLineX1), y0 = SubValue(outline, kLineY1);
    double x1 = SubValue(outline, kLineX2), y1 = SubValue(outline, kLineY2);
    shape->minX = std::min(x0, x1), shape->maxX = std::max(x0, x1);
    shape->minY = std::min(y0, y1), shape->maxY = std::max(y0, y1);
    shape->firstVertex = FirstFillVertex(outline);
    // A region without layer entries covers every layer.
    if (!firstLayer) {
        std::memset(shape->layers.bits, 0xFF, sizeof shape->layers.bits);
        return 1;
    }
    // The layer entries are read as one unbroken run; the first sub-cell with another tag ends the
    // list.
    for (const Cell* sub = firstLayer; sub && sub->tag == kBlockLayerEntry; sub = sub->link)
        SetLayerBit(&shape->layers, sub->value);
    return 1;
}

// Calling it twice does no harm, since the outline pointer is cleared. `firstVertex` points into
// the freed chain and has to be cleared with it.
void ReleaseBlockShape(BlockShape* shape) {
    if (!shape->outline) return;
    FreeChain(shape->outline);
    FreeCell(shape->outline);
    shape->outline = nullptr;
    shape->firstVertex = nullptr;
}

int PointInBlockShape(const BlockShape* shape, double x, double y) {
    if (!shape || !shape->outline) return 0;
    // The bounds are a cheap refusal before the polygon is walked. Points exactly on the bounds go
    // on to the polygon test.
    if (x < shape->minX || x > shape->maxX || y < shape->minY || y > shape->maxY) return 0;
    // An outline without vertices has nothing inside it.
    return shape->firstVertex && HitPolygon(shape->firstVertex, x, y, 0.0) != kHitMiss;
}

int PointInBlock(EditingWindow* window, double x, double y) {
    // Captures the shape for this one point. Code that tests many items keeps a WindowShape of its
    // own, as the commands below do, rather than copying the region for each test.
    WindowShape ws(window);
    return PointInBlockShape(&ws.shape, x, y);
}

// Answers 0 for outside, 1 or 2 for a Line with just its first or second end inside, 5 for a whole
// item that moves by its first point and 7 for a whole item with both points. The low two bits
// double as the point bits of the grab modes. A null `layers` leaves the layer out of the test.
int ClassifyItemInBlock(const BlockShape* s, Cell* item, const BlockLayerSet* layers) {
    uint8_t kind = ItemKind(item);
    if (layers) {
        uint16_t layer = ItemLayer(item);
        // Pads without the surface flag, PixelArrays and Components are looked up as layer 0,
        // whatever layer their cell carries. A block limited to certain layers takes them only if
        // layer 0 is among them.
        if ((kind == kItemPad && !(ItemStyle(item) & kPadSurface)) || kind == kItemPixelArray ||
            kind == kItemComponent)
            layer = 0;
        if (!HasBlockLayer(*layers, layer)) return 0;
    }
    switch (kind) {
    case kItemLine: {   // a Line by its ends, a Fill by its bounds corners
        LineData l;
        DecodeLine(&l, item);
        int bits = (Inside(s, l.x1, l.y1) ? kInsideFirst : 0) | (Inside(s, l.x2, l.y2) ? kInsideSecond : 0);
        // Both ends inside give 3, which becomes 7 by adding the bit for a whole item; a single
        // end stays 1 or 2.
        return bits == 3 ? 7 : bits;
    }
    case kItemArc: {   // half a turn or more by its centre, else by both ends
        ArcData a;
        DecodeArc(&a, item);
        if (a.sweep >= 0.5) return Inside(s, a.centerX, a.centerY) ? 5 : 0;
        double x = 0, y = 0;
        // EllipsePoint gives an offset from the centre, so the centre is added before the test.
        EllipsePoint(x, y, a.radius, a.start, a.eccentricity, a.rotation);
        if (!Inside(s, a.centerX + x, a.centerY + y)) return 0;
        x = y = 0;
        EllipsePoint(x, y, a.radius, a.start + a.sweep, a.eccentricity, a.rotation);
        return Inside(s, a.centerX + x, a.centerY + y) ? 5 : 0;
    }
    case kItemSpiral: {
        SpiralData sp;
        DecodeSpiral(&sp, item);
        double span = sp.angle2 - sp.angle1;
        // Angles are in turns, and a span may pass through zero: from 0.9 to 0.2 gives -0.7, which
        // becomes 0.3, less than half a turn, and so is judged by the two ends.
        if (span < 0) span += 1.0;
        if (span < 0.5) return Inside(s, sp.x1, sp.y1) && Inside(s, sp.x2, sp.y2) ? 7 : 0;
        return Inside(s, sp.centerX, sp.centerY) ? 7 : 0;
    }
    case kItemPad: {
        PadData p;
        DecodePad(&p, item);
        return Inside(s, p.centerX, p.centerY) ? 5 : 0;
    }
    case kItemText: {
        TextData t;
        DecodeText(&t, item, nullptr);
        return Inside(s, t.x, t.y) ? 5 : 0;
    }
    case kItemPixelArray: {
        PixelArrayData p;
        DecodePixelArray(&p, item);
        return Inside(s, p.x1, p.y1) && Inside(s, p.x2, p.y2) ? 5 : 0;
    }
    case kItemComponent: {
        ComponentData c;
        DecodeComponent(&c, item);
        return Inside(s, c.x1, c.y1) && Inside(s, c.x2, c.y2) ? 7 : 0;
    }
    default:   // header records, list heads and defaults are never in a block
        return 0;
    }
}

// ---- Block Move

int GrabBlockForMove(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    WindowShape ws(w);
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    DropGrab(w);
    // The cursor starts on the block's reference point and the anchor is set there, so the carried
    // items begin with no displacement. The point is scrolled into view before anchoring.
    w->CursorPoint = w->SourceReferencePoint;
    ScrollPointIntoView(w, w->CursorPoint.x, w->CursorPoint.y);
    AnchorAtCursor(w, kOrthoOff);
    Cell* region = FindHeaderRecord(head, kHeaderKeyBlockRegion);
    if (region && AppendGrabbedItem(w, region, kBlockMoveGrab | 3)) {
        // The outline rides along as a line whose points all move, so that
        // it is previewed, transformed and committed with the items.
        region->tag |= 0xF0;
        PrevMember(&w->GrabList)->tag = kGrabWhole | kItemLine;
    }
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (kind == kItemHeaderRecord || kind == kItemListHead) continue;
        int bits = Classify(ws, m);
        if (!bits) continue;
        switch (kind) {
        case kItemComponent:
            // The Component's own cell goes without point bits; GrabComponentMembers then adds
            // what its ring holds with theirs.
            AppendGrabbedItem(w, m, kBlockMoveGrab);
            GrabComponentMembers(w, m, 0);
            break;
        case kItemLine:
            // A whole Line or Fill moves by both points. A Fill with one bounds corner inside is
            // left behind, because stretching applies to plain Lines.
            if (bits & kInsideWhole) AppendGrabbedItem(w, m, kBlockMoveGrab | 3);
            else if (!FirstFillVertex(m)) AppendGrabbedItem(w, m, kBlockMoveGrab | (bits & 3));   // the inside end stretches it
            break;
        default:
            if (bits & kInsideWhole) AppendGrabbedItem(w, m, kBlockMoveGrab | (bits & 3));
            break;
        }
    }
    InvalidateGrabExtents(w);
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}

// ---- Block Copy

std::string IncrementReferenceId(const std::string& record, int increment) {
    // Changes the first run of digits after the first "P1:" in the record: "P1:R12" with 5 becomes
    // "P1:R17", and "P1:R1A2" with 1 becomes "P1:R2A2". A record without "P1:", or with no digit
    // before the next blank or control character, comes back unchanged.
    if (!increment) return record;
    size_t at = std::string::npos;
    for (size_t i = 0; i + 3 <= record.size(); i++)
        if (FoldCase(record[i]) == 'P' && record[i + 1] == '1' && record[i + 2] == ':') {
            at = i + 3;
            break;
        }
    if (at == std::string::npos) return record;
    while (at < record.size() && uint8_t(record[at]) > ' ' && !std::isdigit(uint8_t(record[at]))) at++;
    if (at >= record.size() || !std::isdigit(uint8_t(record[at]))) return record;
    size_t end = at;
    long long number = 0;
    // Eighteen digits fit a long long, so reading the number cannot overflow; digits beyond that
    // stay in the text as they are.
    while (end < record.size() && std::isdigit(uint8_t(record[end])) && end - at < 18)
        number = number * 10 + (record[end++] - '0');
    return record.substr(0, at) + std::to_string(number + increment) + record.substr(end);
}

int CopyItemToGrab(EditingWindow* w, Cell* item, int classification, int increment) {
    // The copy is made by way of record text: written relative to the block's reference point,
    // then parsed back at the cross-hair. That puts it under the cursor with no offset to work out
    // here. Answers 1 if a node was added.
    if (!(classification & kInsideWhole)) return 0;
    std::string text;
    if (!WriteClipboardItem(WindowRing(w), item, text, w->SourceReferencePoint.x, w->SourceReferencePoint.y, 0)) return 0;
    if (ItemKind(item) == kItemComponent && increment) {
        // The increment is confined to the first line, the Component's own record. The lines after
        // it belong to its members and may hold a "P1:" of their own.
        size_t end = text.find("\r\n");
        text = IncrementReferenceId(text.substr(0, end), increment) + (end == std::string::npos ? "" : text.substr(end));
    }
    // The tail of the GrabList before parsing. If it is still the tail afterwards, the text gave
    // no node, and marking it would mark an earlier item.
    Cell* before = PrevMember(&w->GrabList);
    ParseBlockText(w, text, false);
    Cell* node = PrevMember(&w->GrabList);
    if (node == before) return 0;
    switch (ItemKind(node)) {
    case kItemComponent: break;   // moves whole without a mark
    case kItemLine:
    case kItemSpiral: node->tag |= kGrabWhole; break;
    default: node->tag |= kGrabFirstPoint; break;
    }
    return 1;
}

int GrabBlockCopy(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    WindowShape ws(w);
    int named = 0;
    // Counted beforehand so that the dialog appears only when there is a reference ID to
    // increment.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (IsNamedComponent(m) && WhollyInside(ws, m)) named++;
    int increment = 0;
    if (named > 0) {
        SuspendCursor(w, 1);
        // A negative answer becomes 0: the copy goes ahead and the IDs stay as they are. The
        // dialog runs before screen output begins and before the old grab is dropped.
        increment = std::max(0, RunBlockDialog(w, CMD_BLOCK_COPY));
        SuspendCursor(w, 0);
    }
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    DropGrab(w);
    AnchorAtCursor(w, kOrthoOff);
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (kind == kItemHeaderRecord || kind == kItemListHead) continue;
        int bits = Classify(ws, m);
        if (bits & kInsideWhole) CopyItemToGrab(w, m, bits, increment);
    }
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}

// ---- Delete Inside and Outside

int DeleteBlockItems(EditingWindow* w, int outside) {
    Cell* head = w->ActiveDataFile;
    WindowShape ws(w);
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    DrawBlockOutline(w);
    Extents area = EmptyExtents();
    int index = 0;
    for (Cell* m = NextMember(head); m != head;) {
        // Taken before the deletion, because JournalDeleted removes `m` from the ring being
        // walked.
        Cell* next = NextMember(m);
        uint8_t kind = ItemKind(m);
        if ((kind >= kItemLine && kind <= kItemPixelArray) || kind == kItemComponent) {
            int bits = Classify(ws, m);
            // A Line with one end inside survives both commands, being neither wholly inside nor
            // at 0. Items on layers the block does not cover classify as 0, so Delete Outside
            // takes them too.
            if (outside ? bits == 0 : (bits & kInsideWhole) != 0) {
                // Strips the mark bits, so that the cell goes into the journal as an unmarked item
                // and undo brings it back that way.
                m->tag &= kItemKindMask;
                GrowExtents(&area, m);
                JournalDeleted(head, m, UndoJoinAt(index++));
            }
        }
        m = next;
    }
    // Delete Outside can touch any part of the view, so all of it is repainted; Delete Inside
    // repaints the area of what it removed, and nothing if it removed none.
    if (outside) InvalidateView(w);
    else if (index) InvalidateWorldRect(w, area);
    DrawBlockOutline(w);
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}

// ---- Build and Nest Component

int BuildBlockComponent(EditingWindow* w, int nest) {
    Cell* head = w->ActiveDataFile;
    if (!w->DefinedBlock) {
        PlayBeop();
        return 0;
    }
    int extentsMode = DataFileKind(head) < 4 ? 0 : 2;
    WindowShape ws(w);
    // One bit for each kind found wholly inside. The bits tell whether there is anything to build
    // and whether Components are among it, before any question is put to the user.
    uint32_t kinds = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (kind == kItemHeaderRecord || kind == kItemListHead) continue;
        if (WhollyInside(ws, m)) kinds |= 1u << kind;
    }
    if (!kinds) {
        SuspendCursor(w, 1);
        PlayBeop();
        ShowMessageBox(w->Frame, "The defined block contains no data\nelements to build into a component.",
                       "Build Component Error", kMessageBoxOk);
        SuspendCursor(w, 0);
        return 0;
    }
    if (!nest && (kinds & (1u << kItemComponent)) &&
        !Confirmed(w,
                   "The defined block contains pre-existing\ncomponents.  This function will dissolve\nall "
                   "contained components and build their\nconstituent parts into a new component.\n\nDo you "
                   "wish to proceed?",
                   "Build Component Warning", kMessageBoxOkCancel | kMessageBoxDefaultSecond))
        return 0;
    SuspendCursor(w, 1);
    int answer = RunBlockDialog(w, CMD_BLOCK_BUILD_COMPONENT);
    SuspendCursor(w, 0);
    // Up to here the document is unchanged, so each refusal or cancel can simply return. The block
    // stays defined for another try.
    if (answer <= 0) return 0;
    std::string fields[kParameterFields];
    ReadComponentFields(w->ParameterBuffer.text, fields);
    Cell* component = NewBlockComponent(w, fields);
    if (!component) return 0;
    Cell* inner = component->link;

    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    DrawBlockOutline(w);
    // The items go into the new component as copies; the originals leave the
    // document through the journal, so that undo puts back the very cells
    // that older undo records name, and nothing they name is ever freed here.
    Extents area = EmptyExtents();
    int index = 0;
    if (!nest) {
        for (Cell* m = NextMember(head); m != head;) {
            Cell* next = NextMember(m);
            if (m->tag == kItemComponent && WhollyInside(ws, m) && m->link) {
                Cell* old = m->link;
                for (Cell* c = NextMember(old); c != old; c = NextMember(c)) {
                    uint8_t kind = ItemKind(c);
                    if (kind != kItemLine && !(kind >= kItemArc && kind <= kItemPixelArray)) continue;
                    Cell* copy = CopyItemTree(c, 0);
                    if (copy) ListInsertBefore(copy, inner);
                }
                GrowExtents(&area, m);
                JournalDeleted(head, m, UndoJoinAt(index++));
            }
            m = next;
        }
    }
    // Runs after the Components have been dissolved and carries on with the same index, so all the
    // entries belong to one sequence. With `nest` set, Components are moved in whole.
    for (Cell* m = NextMember(head); m != head;) {
        Cell* next = NextMember(m);
        uint8_t kind = ItemKind(m);
        bool item = (kind >= kItemLine && kind <= kItemPixelArray) || (nest && kind == kItemComponent);
        if (item && WhollyInside(ws, m)) MoveCopyInto(head, m, inner, &index, &area);
        m = next;
    }
    // Order matters: the ring must be full before its extents are worked out, and the Component
    // must stand in its sorted place in the document before JournalAdded records it.
    ComponentExtents(component, nullptr, extentsMode);
    ListInsertBefore(component, head);
    InsertComponentSorted(head, component);
    JournalAdded(head, component, UndoJoinAt(index++));
    GrowExtents(&area, component);
    InvalidateWorldRect(w, area);

    return FinishBlockCommand(w, shown);
}

// ---- Teardrops

namespace {

// The bounds serve twice: as the corner values of the Fill that AddTeardropFill writes, and as the
// key by which TeardropThere recognises it later.
struct Teardrop {
    double x[3], y[3];   // apex, base left, base right
    double minX, minY, maxX, maxY;
};

// The teardrop where the line leaves the pad, when the line is the pad's:
// one end on the centre, running along an axis (any way from a round pad)
// and long enough to hold it.
bool TeardropOf(const PadData& pad, double m1, double m, double axis, Cell* line, Teardrop* t) {
    // `m` is the pad's smaller side, `m1` the larger, and `axis` the direction of the larger in
    // turns; TeardropsOfPad prepares them so.
    LineData l;
    DecodeLine(&l, line);
    // An eighth of the narrower of pad and line: a pad of 60 with a line of 10 lets the end lie
    // 1.25 off the centre in x and in y.
    double tolerance = 0.125 * std::min(m, l.width);
    double nx = l.x1, ny = l.y1, fx = l.x2, fy = l.y2;
    if (std::abs(l.x1 - pad.centerX) > tolerance || std::abs(l.y1 - pad.centerY) > tolerance) {
        if (std::abs(l.x2 - pad.centerX) > tolerance || std::abs(l.y2 - pad.centerY) > tolerance) return false;
        std::swap(nx, fx);
        std::swap(ny, fy);
    }
    double a = DirectionTurns(nx, ny, fx, fy);
    double e = 0.0;
    bool rectangular = (pad.flags & kPadShapeMask) == kPadShapeRectangle;
    if (m1 != m || rectangular) {
        double d = a - axis + kAxisSlack;
        if (d < 0) d += 0.5;
        else if (d >= 0.5) d -= 0.5;
        // Along the long axis the pad reaches farther than m / 2, so the triangle is pushed out by
        // the difference: a pad of 100 by 60 gives 20, and the apex lies at 51.96 + 20 = 71.96
        // from the centre.
        if (d < kAxisWindow) e = (m1 - m) * 0.5;
        else if (!(d >= 0.25 && d < 0.25 + kAxisWindow)) return false;
    }
    if (rectangular) e += 0.125 * m;
    double length = PointDistance(nx, ny, fx, fy);
    if (kTearApex * m + e > length + 0.5 * l.width) return false;
    // `u` runs along the line and `v` across it, both from the pad's centre; the loop turns them
    // to the line's direction and adds the centre.
    const double u[3] = {kTearApex * m + e, kTearBase * m + e, kTearBase * m + e};
    const double v[3] = {0.0, kTearHalfWidth * m, -kTearHalfWidth * m};
    t->minX = t->minY = DBL_MAX;
    t->maxX = t->maxY = -DBL_MAX;
    for (int i = 0; i < 3; i++) {
        double x = u[i], y = v[i];
        RotatePointTurns(x, y, a);
        t->x[i] = x + pad.centerX;
        t->y[i] = y + pad.centerY;
        t->minX = std::min(t->minX, t->x[i]), t->maxX = std::max(t->maxX, t->x[i]);
        t->minY = std::min(t->minY, t->y[i]), t->maxY = std::max(t->maxY, t->y[i]);
    }
    return true;
}

// Keeps a second run of the command from stacking a Fill on the same spot. The comparison is by
// layer and bounds, not by the three points.
bool TeardropThere(Cell* head, uint16_t layer, const Teardrop& t) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine || ItemLayer(m) != layer || !FirstFillVertex(m)) continue;
        LineData f;
        DecodeLine(&f, m);
        if (std::abs(f.x1 - t.minX) <= kSameBounds && std::abs(f.y1 - t.minY) <= kSameBounds &&
            std::abs(f.x2 - t.maxX) <= kSameBounds && std::abs(f.y2 - t.maxY) <= kSameBounds)
            return true;
    }
    return false;
}

// A Fill is an item of the Line kind whose two points are its bounds corners, followed by its
// vertices. The new item goes to the end of the document's ring; journalling and drawing it are
// left to the caller.
Cell* AddTeardropFill(EditingWindow* w, uint16_t layer, const Teardrop& t) {
    Cell* head = w->ActiveDataFile;
    Cell* fill = AllocTaggedCell(MakeItemTagWord(kItemLine, uint8_t(kOriginFloodFill << kItemOriginShift), layer));
    if (!fill) return nullptr;
    int d = UnitPrecision(w);
    Cell* last = AppendValue(fill, kLineX1, d, t.minX);
    if (last) last = AppendValue(last, kLineY1, d, t.minY);
    if (last) last = AppendValue(last, kLineX2, d, t.maxX);
    if (last) last = AppendValue(last, kLineY2, d, t.maxY);
    for (int i = 0; i < 3 && last; i++) {
        last = AppendValue(last, kLineVertexX, d, t.x[i]);
        if (last) last = AppendValue(last, kLineVertexY, d, t.y[i]);
    }
    if (!last) {
        FreeChain(fill);
        FreeCell(fill);
        return nullptr;
    }
    ListInsertBefore(fill, head);
    return fill;
}

void TeardropsOfPad(EditingWindow* w, Cell* pad, const std::vector<bool>& copper, int* index) {
    Cell* head = w->ActiveDataFile;
    PadData p;
    DecodePad(&p, pad);
    // Assumes Y is the longer side, whose direction is a quarter turn from the pad's rotation: 60
    // by 100 at rotation 0 gives m1 = 100, m = 60, axis = 0.25. When X is longer the sides swap
    // and the axis is the rotation itself.
    double m1 = p.sizeY, m = p.sizeX, axis = p.rotation + 0.25;
    if (p.sizeY < p.sizeX) m1 = p.sizeX, m = p.sizeY, axis = p.rotation;
    else if (axis >= 1.0) axis -= 1.0;
    // A hole wider than the smaller side gets no teardrop.
    if (p.hole > m) return;
    // Searches the document's own ring even when the pad belongs to a nested Component. Fills
    // added during this walk land at its end and are passed over, since they have vertices.
    for (Cell* line = NextMember(head); line != head; line = NextMember(line)) {
        if (ItemKind(line) != kItemLine || FirstFillVertex(line) || !copper[ItemLayer(line)]) continue;
        Teardrop t;
        if (!TeardropOf(p, m1, m, axis, line, &t) || TeardropThere(head, ItemLayer(line), t)) continue;
        if (Cell* fill = AddTeardropFill(w, ItemLayer(line), t)) {
            JournalAdded(head, fill, UndoJoinAt((*index)++));
            RedrawItem(w, fill);
        }
    }
}

// Every pad of the ring in the block, nested components too.
void TeardropsInRing(EditingWindow* w, Cell* ring, const WindowShape& ws, const std::vector<bool>& copper, int* index,
                     int depth) {
    // A Component is entered whether or not it lies in the block itself; each Pad in it is tested
    // on its own, so a Component partly inside gets teardrops on the Pads that are.
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (ItemKind(m) == kItemComponent && m->link && depth < kComponentWalkDepth)
            TeardropsInRing(w, m->link, ws, copper, index, depth + 1);
        else if (ItemKind(m) == kItemPad && Classify(ws, m))
            TeardropsOfPad(w, m, copper, index);
    }
}

}  // namespace

int AddTeardrops(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    WindowShape ws(w);
    // Every copper layer, the first Layer record's too.
    std::vector<bool> copper(0x10000, false);
    // The Layer records are looked for in the run of header records at the front of the ring; the
    // first other item ends the search. The table has an entry for every 16-bit layer number, so
    // TeardropsOfPad can index it without a range check.
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer) continue;
        Cell* screen = m->link;
        if (screen && screen->tag == kLayerCodeScreen && (screen->subType & 3) == kLayerCopper) copper[m->value] = true;
    }
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    DrawBlockOutline(w);
    int index = 0;
    TeardropsInRing(w, head, ws, copper, &index, 0);
    // The block is used up even when no line called for a teardrop.
    return FinishBlockCommand(w, shown);
}
