// Component dissolve and move, Fill to Lines and Lines to Fill.
#include "commands/component.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "commands/blockclip.h"
#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/pixelbuffer.h"
#include "core/sound.h"
#include "core/undo.h"
#include "format/records.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/hittest.h"
#include "graphic/pick.h"
#include "nets/componentfields.h"
#include "platform/messagebox.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"

namespace {

// The two users act differently at the limit: WriteMembers stops descending once its depth reaches
// 64, while CopyItemTree returns null for a component met deeper than 64, which makes the whole
// copy fail.
constexpr int kComponentWalkDepth = 64;   // nesting the walks and copies follow at most
constexpr int kRingWalkLimit = 2048;      // steps back to a Line's ring head
// Drops bits 0x30 before the comparison, so a Line with only those set still equals kItemLine,
// while one with 0x40 or 0x80 set does not and is passed over.
constexpr uint8_t kUnmarkedMask = 0xCF;   // kind and marks but the highlight bits
// Includes 0xC0, which kUnmarkedMask lets through, so the comparison with kItemLine in
// SearchLineEnd fails for a Fill that carries these marks.
constexpr uint8_t kSearchSkipMarks = 0xF0;   // marks that keep a new Fill out of the searches
constexpr double kDefaultLineWidth = 0.001;
constexpr int kDefaultLineDecimals = 3;
constexpr int kFillDecimals = 6;

// The Line of the ring before `from` (walking back to a ring head) that
// passes the end test; the layer compared as `anyLayerZero` says.
Cell* SearchLineEnd(Cell* from, uint16_t layer, bool anyLayerZero, double x, double y, double radius, int* end,
                    double* ox, double* oy) {
    // The walk goes backwards and returns the first match, so of several Lines meeting at the
    // point the one latest in the ring wins. A cell of kind 0 is taken as the ring head and ends
    // the walk.
    for (Cell* m = from; m && (m->tag & kItemKindMask) != 0; m = PrevMember(m)) {
        if ((m->tag & kUnmarkedMask) != kItemLine) continue;
        if (!(anyLayerZero && layer == 0) && ItemLayer(m) != layer) continue;
        int which = LineEndNearPoint(m, x, y, radius, ox, oy);
        if (!which) continue;
        if (end) *end = which;
        return m;
    }
    return nullptr;
}

// Returns the Y cell as the new tail for the next call, or null when either cell could not be
// added; LinesToFill ends its loop on that null.
Cell* AppendVertex(Cell* last, int decimals, double x, double y) {
    last = AppendValue(last, kLineVertexX, decimals, x);
    return last ? AppendValue(last, kLineVertexY, decimals, y) : nullptr;
}

void CopyColour(Cell* to, Cell* colour) {
    if (colour) AppendCopy(ChainEnd(to), colour);
}

// The record text of a component's members as loose items: header records
// write nothing, a nested component its record, members and "EndComp::".
void WriteMembers(Cell* context, Cell* inner, std::string& text, int depth) {
    for (Cell* m = NextMember(inner); m != inner; m = NextMember(m)) {
        // This changes the component's own cells, not a copy, so the members stay without these
        // two marks if the component comes back by undo.
        m->tag &= uint8_t(~0xC0);
        uint8_t kind = ItemKind(m);
        if (kind == kItemHeaderRecord) continue;
        if (kind == kItemComponent && m->link && depth < kComponentWalkDepth) {
            std::string line;
            // The order matters to the parser that reads this text back: opening record, members,
            // then the closing record, which is written from the inner ring head.
            if (WriteElementString(context, m, line, 0.0, 0.0, 0)) text += line + "\r\n";
            WriteMembers(context, m->link, text, depth + 1);
            if (WriteElementString(context, m->link, line, 0.0, 0.0, 0)) text += line + "\r\n";
            continue;
        }
        if (kind >= kItemLine && kind <= kItemPixelArray) WriteClipboardItem(context, m, text, 0.0, 0.0, 0);
    }
}

// Each word ends in a space because the status text is joined without separators: "Text String " +
// "added to " + "component."
const char* KindWord(uint8_t kind) {
    switch (kind) {
    case kItemLine: return "Line ";
    case kItemArc: return "Arc ";
    case kItemPad: return "Pad ";
    case kItemText: return "Text String ";
    case kItemPixelArray: return "Pixel Array ";
    default: return "Item ";
    }
}

}  // namespace

// ---- Copies

Cell* CopyItemTree(Cell* item, int depth) {
    Cell* copy = AllocCell();
    if (!copy) return nullptr;
    *copy = *item;
    // The struct copy also brought over the original's marks, chain and ring links. All three are
    // replaced before anything can fail, so that releasing a half-made copy never reaches cells of
    // the original.
    copy->tag &= kItemKindMask;
    copy->link = nullptr;
    MakeRingOfOne(copy);
    if (ItemKind(item) == kItemComponent && item->link) {
        Cell* inner = AllocCell();
        if (!inner || depth > kComponentWalkDepth) {
            // The copy has no chain yet, so freeing the single cells is enough here; later
            // failures need ReleaseCellTree.
            if (inner) FreeCell(inner);
            FreeCell(copy);
            return nullptr;
        }
        MakeRingOfOne(inner);
        // A component and its inner ring head point at each other through link, so the head must
        // not be followed as if it were an ordinary sub-cell chain.
        inner->link = copy;
        copy->link = inner;
        Cell* head = item->link;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            Cell* member = CopyItemTree(m, depth + 1);
            if (!member) {
                ReleaseCellTree(copy);
                return nullptr;
            }
            // Inserting before the ring head appends at the end, which keeps the members in their
            // original order.
            ListInsertBefore(member, inner);
        }
        return copy;
    }
    // A plain item, or a component without an inner ring, is copied cell by cell along its chain.
    // Each new cell gets a null link before it is attached, so the chain is properly ended
    // whenever a failure releases it.
    Cell* last = copy;
    for (Cell* sub = item->link; sub; sub = sub->link) {
        Cell* c = AllocCell();
        if (!c) {
            ReleaseCellTree(copy);
            return nullptr;
        }
        *c = *sub;
        c->link = nullptr;
        last->link = c;
        last = c;
        bool slot = ItemKind(item) == kItemPixelArray &&
                    (c->tag == kSlotCurrentImage || c->tag == kSlotAlternateImage || c->tag == kSlotSelectionMask ||
                     c->tag == kSlotFeatheredMask);
        if (slot && c->b.ptr) {
            // The cell copy left both items pointing at one pixel buffer. Each needs its own, and
            // a failed duplicate leaves null here, so the release below cannot free the original's
            // image.
            c->b.ptr = DuplicatePixelBuffer(static_cast<PixelBuffer*>(c->b.ptr));
            if (!c->b.ptr) {
                ReleaseCellTree(copy);
                return nullptr;
            }
        }
    }
    return copy;
}

// ---- Line chains

Cell* FindLineEndAt(EditingWindow* w, uint16_t layer, double x, double y, double radius, int* end, double* ox,
                    double* oy) {
    Cell* head = w->ActiveDataFile;
    if (!head) return nullptr;
    // The member before the head is the last one of the ring, so the search covers the whole
    // document from its end.
    return SearchLineEnd(PrevMember(head), layer, true, x, y, radius, end, ox, oy);
}

Cell* FindNextLineEndAt(Cell* member, uint16_t layer, double x, double y, double radius, int* end, double* ox,
                        double* oy) {
    if (!member) return nullptr;
    // When the member passed is itself a ring head, the one before it is the ring's last member
    // and the whole ring is searched; LinesToFill relies on this for Lines inside a component.
    return SearchLineEnd(PrevMember(member), layer, false, x, y, radius, end, ox, oy);
}

int FillToLines(EditingWindow* w, Cell* fill) {
    Cell* head = w->ActiveDataFile;
    if (!fill || !head) return 0;
    LineCells c;
    IndexLineCells(&c, fill);
    uint16_t layer = ItemLayer(fill);
    bool hasWidth = !IsZeroCell(c.width);
    double width = hasWidth ? GetCellValue(c.width) : kDefaultLineWidth;
    uint8_t widthSub = hasWidth ? c.width->subType : ValueSubType(kDefaultLineDecimals, 0);
    int index = 0;
    auto addLine = [&](double x1, double y1, double x2, double y2) {
        Cell* line = NewLineItem(fill, layer, 0, widthSub, width, x1, y1, x2, y2, nullptr);
        if (!line) return;
        CopyColour(line, c.color);
        // The index advances only for Lines really made, so the first of them has index 0 and
        // opens the undo step, and the Fill's deletion takes the next index after the last Line.
        JournalAdded(head, line, UndoJoinAt(index++));
        RedrawItem(w, line);
        InvalidateItem(w, line);
    };
    Cell* first = FirstFillVertex(fill);
    double fx = 0, fy = 0, px = 0, py = 0;
    // Vertices A, B, C give the edges A-B and B-C here, and the call after the loop closes the
    // outline with C-A.
    for (Cell* v = first; v; v = NextFillVertex(v)) {
        double x = GetCellValue(v), y = GetCellValue(v->link);
        if (v == first) fx = x, fy = y;
        else addLine(px, py, x, y);
        px = x, py = y;
    }
    if (first) addLine(px, py, fx, fy);
    fill->tag &= kItemKindMask;
    Extents e = EmptyExtents();
    GrowExtentsByBox(&e, GetCellValue(c.x1), GetCellValue(c.y1), GetCellValue(c.x2), GetCellValue(c.y2));
    JournalDeleted(head, fill, UndoJoinAt(index));
    // The box runs through the outline's centre line, so it grows by half the width on each side:
    // a width of 0.2 adds 0.1.
    e.minX -= width / 2, e.minY -= width / 2, e.maxX += width / 2, e.maxY += width / 2;
    BlitWorldRect(w, e);
    return 1;
}

int LinesToFill(EditingWindow* w, Cell* line) {
    Cell* head = w->ActiveDataFile;
    if (!line || !head) return 0;
    // The ring the Line lies in: the document's, or a component's.
    Cell* ring = PrevMember(line);
    for (int i = 0; i < kRingWalkLimit && ring->tag != 0; i++) ring = PrevMember(ring);
    // Both kinds of ring head have tag 0; the document's is told apart by a tag word that is not
    // zero.
    bool topLevel = ring->tag == 0 && CellTagWord(ring) != 0;
    LineCells c;
    IndexLineCells(&c, line);
    uint16_t layer = ItemLayer(line);
    double sx = GetCellValue(c.x1), sy = GetCellValue(c.y1);
    double ex = GetCellValue(c.x2), ey = GetCellValue(c.y2);
    bool hasWidth = !IsZeroCell(c.width);
    double width = hasWidth ? GetCellValue(c.width) : 0.0;
    int decimals = hasWidth ? ValuePrecision(c.width) : kFillDecimals;
    // How near the chain must come to its start, on each axis, to count as closed: 0.02 for a
    // width of 0.2, or the pick tolerance when the Line has no width.
    double t = hasWidth ? 0.1 * width : PickTolerance(w);

    Cell* fill = NewLineItem(line, layer, 0, ValueSubType(decimals, 0), width, sx, sy, ex, ey, nullptr);
    if (!fill) return 0;
    CopyColour(fill, c.color);
    JournalAdded(head, fill, kUndoNewStep);
    // The new Fill starts with the same two end points as the Line, so without these marks the
    // searches below could return it as the next link of the chain.
    fill->tag |= kSearchSkipMarks;
    Cell* lastBeforeVertices = ChainEnd(fill);
    Cell* last = lastBeforeVertices;
    int index = 1, taken = 0;
    Cell* current = line;
    // The walk leaves by the Line's second end only. For a triangle A-B, B-C, C-A started at A-B
    // it appends B, C and A, then finds itself back at the start. For an open chain A-B, B-C, C-D
    // it appends B, C, D and puts A in front.
    while (current && last) {
        current->tag &= kItemKindMask;
        // Each Line is deleted before the next search, so that the search does not find the same
        // Line again at the point just reached.
        JournalDeleted(head, current, UndoJoinAt(index++));
        taken++;
        last = AppendVertex(last, decimals, ex, ey);
        if (std::abs(ex - sx) < t && std::abs(ey - sy) < t) break;   // closed
        double ox = 0, oy = 0;
        Cell* next = nullptr;
        // The wider second radius is tried only when the first finds nothing, so a close fit is
        // preferred to a loose one.
        for (double radius : {-0.25 * width, width}) {
            next = topLevel ? FindLineEndAt(w, layer, ex, ey, radius, nullptr, &ox, &oy)
                            : FindNextLineEndAt(ring, layer, ex, ey, radius, nullptr, &ox, &oy);
            if (next) break;
        }
        if (!next) {   // open: the start point leads the outline
            Cell* vx = ChainAppend(lastBeforeVertices, kLineVertexX);
            Cell* vy = vx ? ChainAppend(vx, kLineVertexY) : nullptr;
            if (vy) {
                vx->subType = vy->subType = ValueSubType(decimals, 0);
                SetCellDouble(vx, sx);
                SetCellDouble(vy, sy);
            }
            break;
        }
        current = next;
        ex = ox, ey = oy;
    }
    // Until now the corners were still those of the first Line; they can be set only when all
    // vertices are in the chain.
    UpdateVertexBounds(fill, nullptr);
    fill->tag &= kItemKindMask;
    Extents e = EmptyExtents();
    GrowExtents(&e, fill);
    e.minX -= 2 * width, e.minY -= 2 * width, e.maxX += 2 * width, e.maxY += 2 * width;
    BlitWorldRect(w, e);
    // Two Lines enclose no area. The Fill and all deletions share one undo step, so a single step
    // back restores the Lines; the result is still 1.
    if (taken < 3) {
        PlayBeop();
        UndoStep(w, 0);
    }
    return 1;
}

// ---- Components

int DissolveComponent(EditingWindow* w, Cell* component) {
    Cell* head = w->ActiveDataFile;
    if (!head || !component || !component->link) return 0;
    SuspendCursor(w, 1);
    int answer = ShowMessageBox(w->Frame, "The selected component is about to be dissolved.\n\nDo you wish to continue?",
                                "Dissolve Component Warning", kMessageBoxOkCancel);
    SuspendCursor(w, 0);
    if (answer != kMessageAnswerOk) return 0;
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    component->tag &= uint8_t(~0xC0);
    component->link->tag &= uint8_t(~0xC0);
    // The members come back through their record text, as loose items. The
    // component leaves first, so that its place to come back to is not one
    // of the new items, which its undo takes out again.
    std::string text;
    WriteMembers(WindowRing(w), component->link, text, 0);
    JournalDeleted(head, component, kUndoNewStep);
    DropGrab(w);
    // The parser adds at the end of the ring, so everything after this member is new. In a
    // document left empty this is the head itself, and the loop below still starts at the first
    // new item.
    Cell* noted = PrevMember(head);
    ParseRecordText(head, head, text, 0.0, 0.0);
    std::vector<Cell*> made;
    // The items are listed first because InsertComponentSorted moves components within the ring,
    // which would upset a walk still going on.
    for (Cell* m = NextMember(noted); m != head; m = NextMember(m)) made.push_back(m);
    // Starts at 1 because the component's deletion has already opened the undo step that the new
    // items join.
    int index = 1;
    for (Cell* m : made) {
        if (ItemKind(m) == kItemComponent) {
            InsertComponentSorted(head, m);
            JournalAdded(head, m, UndoJoinAt(index++));
            RedrawItem(w, m);
            InvalidateItem(w, m);
            continue;
        }
        if (ItemKind(m) == kItemText) MeasureTextLength(m);
        JournalAdded(head, m, UndoJoinAt(index++));
        RedrawItem(w, m);
        InvalidateItem(w, m);
    }
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}

int MoveItemIntoComponent(EditingWindow* w, Cell* grabNode) {
    Cell* head = w->ActiveDataFile;
    Cell* item = grabNode ? GrabbedDocumentItem(grabNode) : nullptr;
    if (!item || !head) {
        PlayBeop();
        return 0;
    }
    Cell* component = PickComponent(w, uint16_t(CurrentLayer(w)), w->CursorPoint.x, w->CursorPoint.y, PickTolerance(w));
    // Either way this is a ring head, so the later insertion before it appends to the component or
    // to the document.
    Cell* target = component ? component->link : head;
    // The item leaves through the journal and a copy takes its place at the
    // end of the target, so that undo puts back the very item.
    Cell* copy = CopyItemTree(item, 0);
    // The copy is made before anything changes, so running out of memory leaves the document and
    // the undo journal as they were.
    if (!copy) {
        PlayBeop();
        return 0;
    }
    // The item leaves first: its place to come back to must not be the copy.
    JournalDeleted(head, item, kUndoNewStep);
    ListInsertBefore(copy, target);
    if (ItemKind(copy) == kItemText) MeasureTextLength(copy);
    JournalAdded(head, copy, kUndoJoinStep);
    PlayPeep();
    std::string status = std::string(KindWord(ItemKind(copy))) + (component ? "added to " : "removed from ") + "component.";
    ShowStatusText(w, status.c_str());
    return 1;
}
