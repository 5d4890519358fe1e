// The Capture window's marks and the track they follow.
#include "dialogs/capturemarks.h"

#include <cstdlib>
#include <vector>

#include "commands/blockclip.h"
#include "core/decode.h"
#include "core/sound.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/settings.h"
#include "graphic/hittest.h"
#include "graphic/pick.h"
#include "platform/clipboard.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"

namespace {

// Marks the items under the cursor for copying and turns the marked ones into clipboard text. An
// update clears the old marks, tries the enabled item types in order until one is hit, and
// repaints the area of cleared and new marks in one go. The marks live in the tags of the
// document's cells, so the copy finds its items by walking the document again.
constexpr size_t kTraceLimit = 1024;
constexpr uint8_t kMarks = kItemMarkHighlighted | kItemMarkAttention;
constexpr int kNestingLimit = 64;

void Mark(Cell* item, Extents* changed) {
    // Both marks are dropped before attention is set, so a highlighted item ends up with attention
    // alone, which is what MarkedForCapture tests for.
    item->tag = uint8_t((item->tag & ~kMarks) | kItemMarkAttention);
    GrowExtents(changed, item);
}

void ClearMarks(Cell* ring, Extents* changed, int depth) {
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        // The extents grow before the mark goes, and only for members that carry one, so clearing
        // an unmarked document leaves the area empty.
        if (kind >= 1 && kind <= 7 && (m->tag & kMarks)) GrowExtents(changed, m);
        if (kind != kItemHeaderRecord) m->tag &= uint8_t(~kMarks);
        if (kind == kItemComponent && m->link && depth < kNestingLimit) ClearMarks(m->link, changed, depth + 1);
    }
}

struct TraceEnd {
    double x, y;
    uint16_t layer;
    bool anyLayer;
};

}  // namespace

uint32_t ReadCaptureItemFlags() {
    char text[32] = "";
    GetSetting("Capture Item Flags", text, sizeof text);
    return text[0] ? uint32_t(std::strtoul(text, nullptr, 10)) : kDefaultCaptureFlags;
}

// Follows the track with a stack of open ends instead of recursion. Both ends of the start line
// are pushed; each end taken off looks for a pad there, then for lines that continue from it.
int TraceCaptureTrack(EditingWindow* window, Cell* line, Extents* changed) {
    Cell* head = window->ActiveDataFile;
    LineData l;
    DecodeLine(&l, line);
    Mark(line, changed);
    int marked = 1;
    std::vector<TraceEnd> stack = {{l.x1, l.y1, l.layer, false}, {l.x2, l.y2, l.layer, false}};
    while (!stack.empty()) {
        TraceEnd p = stack.back();
        stack.pop_back();
        bool anyLayer = false;
        if (Cell* pad = PickPad(window, p.layer, p.x, p.y, 0, nullptr)) {
            uint8_t type = pad->subType & kPadTypeMask;
            // A pad whose shape bits are not 3 stops this end and is itself neither marked nor
            // counted here.
            if ((type & kPadShapeMask) != 3) continue;   // the track ends at the pad
            anyLayer = type == kPadVia;
            if (!(pad->tag & kItemMarkAttention)) Mark(pad, changed), marked++;
        }
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            // The whole tag is compared, so a line that already has the attention bit no longer
            // matches. This is what ends the trace on a closed loop.
            if (m->tag != kItemLine || (!anyLayer && ItemLayer(m) != p.layer)) continue;
            Cell* width = m->link;
            if (!width || width->tag != kLineWidth || GetCellValue(width) == 0) continue;
            double ox, oy;
            if (!LineEndNearPoint(m, p.x, p.y, 0, &ox, &oy)) continue;
            Mark(m, changed);
            marked++;
            // With 1024 ends waiting the line is still marked, but the track is not followed
            // beyond it.
            if (stack.size() < kTraceLimit) stack.push_back({ox, oy, ItemLayer(m), false});
        }
    }
    return marked;
}

int UpdateCaptureMarks(EditingWindow* window, uint32_t flags) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    Extents changed = EmptyExtents();
    ClearMarks(head, &changed, 0);
    const uint16_t layer = uint16_t(CurrentLayer(window));
    const WorldPoint p = window->CursorPoint;
    // The pick tolerance shrinks as the zoom grows: Zoom 50 gives 0.02. A zoom of zero or less
    // gives no tolerance instead of a division by zero.
    const double t = window->Zoom > 0 ? 1 / window->Zoom : 0;
    int marked = 0;
    Cell* found = nullptr;
    for (int type = 0; type < 7 && !found; type++) {
        // The default flags 69 are 1 + 4 + 64, so types 0, 2 and 6 are tried in that order and a
        // line wins over a pad at the same spot.
        if (!(flags >> type & 1)) continue;
        switch (type) {
        case 0:
            if ((found = PickLine(window, layer, p.x, p.y, t, nullptr))) marked = TraceCaptureTrack(window, found, &changed);
            break;
        case 1: found = PickArc(window, layer, p.x, p.y, t, nullptr); break;
        case 2:
            found = PickPad(window, layer, p.x, p.y, t, nullptr);
            if (!found && layer != 0) found = PickPad(window, 0, p.x, p.y, t, nullptr);
            break;
        case 3: found = PickText(window, layer, p.x, p.y, t, nullptr); break;
        case 4: found = PickPixelArray(window, 0, p.x, p.y, t); break;
        case 5: found = PickFill(window, layer, p.x, p.y, t, nullptr); break;
        case 6:
            if ((found = PickComponent(window, layer, p.x, p.y, t)) && found->link) {
                // Only direct members are marked; a nested component is marked as one item without
                // its contents. The picked component itself follows after the switch.
                for (Cell* m = NextMember(found->link); m != found->link; m = NextMember(m))
                    if (ItemKind(m) >= 1 && ItemKind(m) <= 7) Mark(m, &changed), marked++;
            }
            break;
        }
        // Lines are left out because TraceCaptureTrack has already marked and counted the picked
        // one.
        if (found && type != 0) Mark(found, &changed), marked++;
    }
    if (!IsEmptyExtents(changed)) InvalidateWorldRect(window, changed);
    return marked;
}

namespace {

bool MarkedForCapture(const Cell* m) { return (m->tag & kMarks) == kItemMarkAttention; }

// Visits the marked members in order, entering unmarked Components only.
template <class Visit>
void ForEachMarked(Cell* ring, Visit&& visit, int depth = 0) {
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        // A marked component is handed over whole and not entered, so its members, which carry
        // marks too, are not written a second time.
        if (MarkedForCapture(m)) {
            if (!visit(m)) return;
        } else if (m->tag == kItemComponent && m->link && depth < kNestingLimit) {
            ForEachMarked(m->link, visit, depth + 1);
        }
    }
}

// The point the records are written relative to: the single marked item's
// own point, else the cursor.
WorldPoint CaptureReference(EditingWindow* w) {
    int count = 0;
    WorldPoint own = w->CursorPoint;
    ForEachMarked(w->ActiveDataFile, [&](Cell* m) {
        count++;
        switch (ItemKind(m)) {
        case kItemComponent: {
            ComponentData c;
            DecodeComponent(&c, m);
            own = {c.x, c.y};
            // Set back to 1 so that the component's point is used even if marked items came before
            // it.
            count = 1;
            return false;   // the first marked component decides
        }
        case kItemArc: { ArcData a; DecodeArc(&a, m); own = {a.centerX, a.centerY}; break; }
        case kItemSpiral: { SpiralData s; DecodeSpiral(&s, m); own = {s.centerX, s.centerY}; break; }
        case kItemPad: { PadData p; DecodePad(&p, m); own = {p.centerX, p.centerY}; break; }
        case kItemText: { TextData t; DecodeText(&t, m, nullptr); own = {t.x, t.y}; break; }
        case kItemPixelArray: {
            PixelArrayData p;
            DecodePixelArray(&p, m);
            if (p.image) own = {p.image->x, p.image->y};
            break;
        }
        default: own = w->CursorPoint; break;
        }
        return true;
    });
    return count == 1 ? own : w->CursorPoint;
}

}  // namespace

std::string CaptureClipboardText(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return "";
    WorldPoint o = CaptureReference(window);
    std::string text = std::string(kClipboardDataHead) + "\r\n\r\n";
    bool any = false;
    ForEachMarked(head, [&](Cell* m) {
        any = true;
        WriteClipboardItem(head->link, m, text, o.x, o.y, 2);
        return true;
    });
    return any ? text : "";
}

int CopyCaptureMarks(EditingWindow* window) {
    std::string text = CaptureClipboardText(window);
    // The empty text also covers a null window, so window->Frame is read only when there is one.
    if (text.empty() || !PutClipboardText(window->Frame, text, nullptr, 0)) {
        ErrorBeep();
        return 0;
    }
    PlayPeep();
    return 1;
}

void ClearCaptureMarks(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return;
    Extents changed = EmptyExtents();
    ClearMarks(head, &changed, 0);
    if (!IsEmptyExtents(changed)) InvalidateWorldRect(window, changed);
}
