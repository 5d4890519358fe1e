// The Delete menu.
#include "commands/delete.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "commands/finditem.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/hittest.h"
#include "graphic/pick.h"
#include "nets/netcommands.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "resources/commandcodes.rh"

namespace {

constexpr int kOpenPointLimit = 1024;   // ends of a connected track waiting to be followed

struct DeleteItemText {
    uint32_t code;
    const char* prompt;
};
const DeleteItemText kPickingItems[] = {
    {CMD_DELETE_ARC, "Delete: Arc"},
    {CMD_DELETE_COMPONENT, "Delete: Component"},
    {CMD_DELETE_VERTEX, "Delete: Vertex"},
    {CMD_DELETE_FILL, "Delete: Filled Solid"},
    {CMD_DELETE_LINE, "Delete: Line"},
    {CMD_DELETE_MULTI_LINE, "Delete: Multiline"},
    {CMD_DELETE_PAD, "Delete: Pad"},
    {CMD_DELETE_TEXT, "Delete: Text"},
};

// Null also serves OnDeleteCommand as the test for a code that is not one of the picking commands.
const char* DeletePrompt(uint32_t code) {
    for (const DeleteItemText& d : kPickingItems)
        if (d.code == code) return d.prompt;
    return nullptr;
}

bool IsVia(const Cell* pad) { return (pad->subType & kPadShapeMask) == kPadVia; }

// The copper layers (type Copper or Schematic) of the document.
std::vector<bool> CopperLayers(Cell* head) {
    // One flag for each possible 16-bit layer number, so callers can index with ItemLayer without
    // a range check.
    std::vector<bool> copper(0x10000, false);
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kTagHeaderRecord || CellKey(m) != kHeaderKeyLayer) continue;
        Cell* screen = FindSubCell(m, kLayerCodeScreen);
        if (screen && (screen->subType & 3) == kLayerCopper) copper[m->value] = true;
    }
    return copper;
}

// Deletes the items with one running index: the first opens the undo step.
struct RunningDelete {
    Cell* head;
    int index = 0;
    Extents area = EmptyExtents();
    void Delete(Cell* item) {
        // The marks go before the item is journalled, and its extents are added while it is still
        // in place. Afterwards index is the number of items deleted, which EndSweepDelete uses.
        item->tag &= kItemKindMask;
        GrowExtents(&area, item);
        JournalDeleted(head, item, UndoJoinAt(index++));
    }
};

// The top-level Lines whose end touches a point, found through a grid of
// their ends so that a long track is walked in linear time.
class LineEndGrid {
public:
    // The grid cell is as large as the largest half width of the Lines taken in. An end within its
    // Line's half width of a point is therefore at most one grid cell away on each axis. With a
    // cell of 0.25, a point at x 0.6 lies in column 2 and an end at 0.36 in column 1.
    LineEndGrid(Cell* head) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (ItemKind(m) != kItemLine || (m->tag & kItemMarkGrabbed)) continue;
            Cell* first = m->link;   // only lines whose first sub-cell is a non-zero width
            if (!first || first->tag != kLineWidth || CellDouble(first) == 0) continue;
            LineData d;
            DecodeLine(&d, m);
            // A Line with vertices is a Fill, whose corners are not ends of a track.
            if (d.firstVertex) continue;
            lines_.push_back({m, d.x1, d.y1, d.x2, d.y2, std::fabs(d.width) / 2});
            reach_ = std::fmax(reach_, std::fabs(d.width) / 2);
        }
        // With no usable width the cell size would be 0 or infinite, and dividing by it would give
        // no valid grid position; 1 is used instead.
        if (!(reach_ > 0) || !std::isfinite(reach_)) reach_ = 1;
        // The keys depend on reach_, so the ends can be filed only after all Lines have been
        // measured.
        for (size_t i = 0; i < lines_.size(); i++) {
            cells_[Key(lines_[i].x1, lines_[i].y1)].push_back(i);
            cells_[Key(lines_[i].x2, lines_[i].y2)].push_back(i);
        }
    }
    // Calls f(line, other end x, y) for every live line of the layer (any for 0)
    // with an end within its half width of the point; the line is then gone.
    template <typename F>
    void Touching(double x, double y, uint16_t layer, F f) {
        int64_t cx = Cell64(x), cy = Cell64(y);
        for (int64_t gx = cx - 1; gx <= cx + 1; gx++)
            for (int64_t gy = cy - 1; gy <= cy + 1; gy++) {
                // Different grid cells can share a packed key, and a Line can be filed twice under
                // one key. Neither does harm, since LineEndNearPoint tests the real distance and a
                // used entry is null.
                auto found = cells_.find(Pack(gx, gy));
                if (found == cells_.end()) continue;
                for (size_t i : found->second) {
                    Entry& e = lines_[i];
                    if (!e.item || (layer != 0 && ItemLayer(e.item) != layer)) continue;
                    double ox, oy;
                    if (!LineEndNearPoint(e.item, x, y, 0, &ox, &oy)) continue;
                    Cell* item = e.item;
                    // Cleared before the callback, which deletes the Line, so that neither its
                    // other end nor a later point brings up the same cell again.
                    e.item = nullptr;
                    f(item, ox, oy);
                }
            }
    }

    // The line no longer takes part.
    void Forget(Cell* item) {
        // A scan of all entries, which is cheap enough because the track walk calls it just once,
        // for its starting Line.
        for (Entry& e : lines_)
            if (e.item == item) e.item = nullptr;
    }

private:
    struct Entry {
        Cell* item;
        double x1, y1, x2, y2, half;
    };
    int64_t Cell64(double v) const {
        double c = std::floor(v / reach_);
        // Converting a double beyond the range of int64_t is undefined in C++. The limit of 4e18
        // is well inside that range, so the neighbours at minus and plus 1 cannot overflow either.
        return c > 4e18 ? int64_t(4e18) : c < -4e18 ? int64_t(-4e18) : int64_t(c);
    }
    // The arithmetic is unsigned on purpose: the product may wrap round, which is defined for
    // unsigned types but not for signed ones.
    static uint64_t Pack(int64_t a, int64_t b) { return uint64_t(a) * 0x9E3779B97F4A7C15ull ^ uint64_t(b); }
    uint64_t Key(double x, double y) const { return Pack(Cell64(x), Cell64(y)); }
    std::vector<Entry> lines_;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
    double reach_ = 0;
};

// Where pads lie, so that the walk of a long track asks the pad picker
// only at the points that a pad can cover.
class PadNearness {
public:
    explicit PadNearness(Cell* head) {
        // Collect settles reach_, the largest pad side, and the keys are computed only after that.
        // Using the full side rather than half of it leaves a margin around each centre.
        Collect(head, 0);
        if (!(reach_ > 0) || !std::isfinite(reach_)) reach_ = 1;
        for (const Place& p : pads_) cells_.insert(Key(p.x, p.y));
    }
    // A yes only means that a pad centre is filed nearby, and PickPad has to decide. A no saves
    // that search, which is the purpose of the class.
    bool MayHavePad(double x, double y) const {
        int64_t cx = Cell64(x), cy = Cell64(y);
        for (int64_t gx = cx - 1; gx <= cx + 1; gx++)
            for (int64_t gy = cy - 1; gy <= cy + 1; gy++)
                if (cells_.count(Pack(gx, gy))) return true;
        return false;
    }

private:
    struct Place {
        double x, y;
    };
    void Collect(Cell* list, int depth) {
        // Bounds the recursion into nested components; pads nested deeper than this are not
        // collected.
        if (depth > kMaxPadDepth) return;
        for (Cell* m = NextMember(list); m && m != list; m = NextMember(m)) {
            if (ItemKind(m) == kItemComponent && m->link) Collect(m->link, depth + 1);
            if (ItemKind(m) != kItemPad) continue;
            PadData d;
            DecodePad(&d, m);
            pads_.push_back({d.centerX, d.centerY});
            reach_ = std::fmax(reach_, std::fmax(std::fabs(d.sizeX), std::fabs(d.sizeY)));
        }
    }
    int64_t Cell64(double v) const {
        double c = std::floor(v / reach_);
        return c > 4e18 ? int64_t(4e18) : c < -4e18 ? int64_t(-4e18) : int64_t(c);
    }
    static uint64_t Pack(int64_t a, int64_t b) { return uint64_t(a) * 0x9E3779B97F4A7C15ull ^ uint64_t(b); }
    uint64_t Key(double x, double y) const { return Pack(Cell64(x), Cell64(y)); }
    static constexpr int kMaxPadDepth = 64;
    std::vector<Place> pads_;
    std::unordered_set<uint64_t> cells_;
    double reach_ = 0;
};

// The lines with an end within t of the point on the layer, top level, no outline.
std::vector<std::pair<Cell*, WorldPoint>> LinesEndingAt(Cell* head, uint16_t layer, WorldPoint p, double t) {
    std::vector<std::pair<Cell*, WorldPoint>> found;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine || (m->tag & kItemMarkGrabbed) || ItemLayer(m) != layer) continue;
        double ox, oy;
        if (LineEndNearPoint(m, p.x, p.y, -t, &ox, &oy)) found.push_back({m, {ox, oy}});
        // The caller needs exactly two Lines, so a third already settles that the point is no
        // plain vertex and the walk can stop.
        if (found.size() > 2) break;
    }
    return found;
}

// Returns 1 even when nothing is found, since the command has been handled; the beep tells the
// user.
int PickAndDelete(EditingWindow* w, uint32_t code, uint16_t layer, WorldPoint c, double t) {
    Cell* component = nullptr;
    Cell* item = nullptr;
    switch (code) {
    case CMD_DELETE_ARC: item = PickCurve(w, layer, c.x, c.y, t, &component); break;
    case CMD_DELETE_COMPONENT: item = PickComponent(w, layer, c.x, c.y, t); break;
    case CMD_DELETE_FILL: item = PickFill(w, layer, c.x, c.y, t, &component); break;
    case CMD_DELETE_LINE: case CMD_DELETE_MULTI_LINE: item = PickLine(w, layer, c.x, c.y, t, &component); break;
    case CMD_DELETE_PAD: item = PickPad(w, layer, c.x, c.y, t, &component); break;
    case CMD_DELETE_TEXT: item = PickText(w, layer, c.x, c.y, t, &component); break;
    }
    if (!item) {
        ErrorBeep();
        return 1;
    }
    // Both Line commands pick in the same way and differ only here, in one Line going or the whole
    // track.
    if (code == CMD_DELETE_MULTI_LINE) DeleteConnectedTrack(w, item);
    else DeleteItem(w, item);
    return 1;
}

}  // namespace

int DeleteItem(EditingWindow* window, Cell* item) {
    if (!item) return 0;
    // A fresh counter starts at 0, so each call makes an undo step of its own.
    RunningDelete run{window->ActiveDataFile};
    run.Delete(item);
    InvalidateWorldRect(window, run.area);
    return 1;
}

int DeleteConnectedTrack(EditingWindow* window, Cell* line) {
    if (!line) {
        ErrorBeep();
        return 0;
    }
    Cell* head = window->ActiveDataFile;
    struct OpenPoint {
        double x, y;
        uint16_t layer;
    };
    // A stack of points still to be followed. Take a Line on layer 1 that ends at a via, with a
    // Line on layer 16 beyond: the via is deleted, the layer 16 Line is found there and deleted,
    // and its far end goes on the stack with layer 16.
    std::vector<OpenPoint> open;
    LineData d;
    DecodeLine(&d, line);
    open.push_back({d.x1, d.y1, ItemLayer(line)});
    open.push_back({d.x2, d.y2, ItemLayer(line)});
    LineEndGrid grid(head);
    PadNearness pads(head);
    RunningDelete run{head};
    // The grid was built while the starting Line was still in the document, so it must be taken
    // out by hand or the walk would find and delete it a second time.
    grid.Forget(line);
    run.Delete(line);
    while (!open.empty()) {
        // Taken by value, because the entry is popped and the callback below may push and
        // reallocate the vector.
        OpenPoint p = open.back();
        open.pop_back();
        Cell* pad = pads.MayHavePad(p.x, p.y) ? PickPad(window, p.layer, p.x, p.y, 0, nullptr) : nullptr;
        if (pad && !IsVia(pad)) continue;   // a component's pad ends the track
        if (pad) {
            run.Delete(pad);
            p.layer = 0;   // a via joins every layer
        }
        grid.Touching(p.x, p.y, p.layer, [&](Cell* item, double ox, double oy) {
            // The far end carries the Line's own layer, so the search is confined to one layer
            // again after a via. When 1024 points are waiting, the Line is still deleted but its
            // far end is not followed.
            if (open.size() < kOpenPointLimit) open.push_back({ox, oy, ItemLayer(item)});
            run.Delete(item);
        });
    }
    InvalidateWorldRect(window, run.area);
    return 1;
}

int DeleteVertex(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    const WorldPoint p = window->CursorPoint;
    const double t = PickTolerance(window);
    auto lines = LinesEndingAt(head, uint16_t(CurrentLayer(window)), p, t);
    if (lines.size() != 2) {
        ErrorBeep();
        return 0;
    }
    // These are the far ends of the two Lines, which become the ends of the joined one.
    WorldPoint a = lines[0].second, b = lines[1].second;
    // Lengths are measured from the cursor. With it at (3,0) and far ends (0,0) and (3,1) they are
    // 3 and 1, so the first Line is kept and will run from (0,0) to (3,1). On a tie the first one
    // found is kept.
    double da = std::hypot(a.x - p.x, a.y - p.y), db = std::hypot(b.x - p.x, b.y - p.y);
    // The longer line survives with its width and attributes.
    Cell* keep = da >= db ? lines[0].first : lines[1].first;
    Cell* gone = da >= db ? lines[1].first : lines[0].first;
    WorldPoint to = da >= db ? b : a;
    // Both extents are taken before the change, so that the places the Lines leave are repainted
    // too.
    Extents area = EmptyExtents();
    GrowExtents(&area, gone);
    GrowExtents(&area, keep);
    JournalDeleted(head, gone, kUndoNewStep);
    // Must come before the coordinates are set below, as undo needs the Line's old ends.
    JournalModified(head, keep, kUndoJoinStep);
    LineCells cells;
    IndexLineCells(&cells, keep);
    if (cells.x1 && cells.y1 && cells.x2 && cells.y2) {
        SetCellDouble(cells.x1, a.x), SetCellDouble(cells.y1, a.y);
        SetCellDouble(cells.x2, b.x), SetCellDouble(cells.y2, b.y);
    }
    InvalidateWorldRect(window, area);
    InvalidateItem(window, keep);
    ScrollPointIntoView(window, to.x, to.y);
    return 1;
}

int DeleteGrabbedItems(EditingWindow* window) {
    Cell* list = &window->GrabList;
    if (NextMember(list) == list) return 0;
    RunningDelete run{window->ActiveDataFile};
    // The items and their grabbed marks are read before DropGrab ends the grab, and the deletions
    // follow from this list.
    std::vector<Cell*> items;
    for (Cell* n = NextMember(list); n != list; n = NextMember(n)) {
        Cell* item = GrabbedDocumentItem(n);
        // Only the items marked as carried: the items of a carried component
        // go with it, and items shown for context stay.
        if (item && (item->tag & kItemMarkGrabbed)) items.push_back(item);
    }
    BeginScreenOutput(window->View);
    int shown = EraseCrossHair(window);
    DropGrab(window);
    // An item without a previous member lies in no ring, so there is nothing to delete it from.
    for (Cell* item : items)
        if (PrevMember(item)) run.Delete(item);
    if (shown) DrawCrossHair(window);
    EndScreenOutput();
    InvalidateWorldRect(window, run.area);
    return 1;
}

namespace {

// The end of a sweep over the whole document: 0 with a beep when it deleted
// nothing, else the view repainted and 1.
int EndSweepDelete(EditingWindow* window, const RunningDelete& run) {
    if (!run.index) {
        ErrorBeep();
        return 0;
    }
    InvalidateView(window);
    return 1;
}

}  // namespace

int DeleteHighlightedItems(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    RunningDelete run{head};
    for (Cell* m = NextMember(head); m != head;) {
        // Read before the deletion, because a deleted item no longer leads to the rest of the
        // ring.
        Cell* next = NextMember(m);
        // A tag of 16 or more has at least one bit set above the lowest four, so the test takes in
        // other marks there as well as the highlight bits. Header records are kept whatever their
        // marks.
        if (m->tag >= 16 && m->tag != kTagHeaderRecord && ItemKind(m) != kItemHeaderRecord) run.Delete(m);
        m = next;
    }
    InvalidateWorldRect(window, run.area);
    return 1;
}

int DeleteTearDrops(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    std::vector<bool> copper = CopperLayers(head);
    RunningDelete run{head};
    for (Cell* m = NextMember(head); m != head;) {
        Cell* next = NextMember(m);
        if (ItemKind(m) == kItemLine && m->tag != kTagHeaderRecord && copper[ItemLayer(m)]) {
            int count = 0;
            // Tear-drops are known by shape alone: any Fill with exactly three vertices on a
            // copper layer is deleted. Counting stops at 4, which is enough to rule an outline
            // out.
            for (Cell* v = FirstFillVertex(m); v && count < 4; v = NextFillVertex(v)) count++;
            if (count == 3) run.Delete(m);
        }
        m = next;
    }
    return EndSweepDelete(window, run);
}

int DeleteFloodLines(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    RunningDelete run{head};
    for (Cell* m = NextMember(head); m != head;) {
        Cell* next = NextMember(m);
        uint8_t k = ItemKind(m);
        // The origin flag decides, not the shape, so items drawn by other means stay even if they
        // look the same.
        if (m->tag != kTagHeaderRecord && k >= kItemLine && k <= kItemSpiral && (ItemOrigin(m) & kOriginFloodFill)) run.Delete(m);
        m = next;
    }
    return EndSweepDelete(window, run);
}

int OnDeleteCommand(EditingWindow* window, uint32_t code, int32_t source) {
    Cell* head = EditableDocument(window);
    if (!head) return 0;
    const uint16_t layer = uint16_t(CurrentLayer(window));
    const double t = PickTolerance(window);
    SetOrthoMode(window, kOrthoOff);
    switch (code) {
    // These commands work on the document at once and need no pick; they return before the prompt
    // and cross-hair handling below.
    case CMD_DELETE_GRABBED:
        if (!DeleteGrabbedItems(window)) ErrorBeep();
        return 1;
    case CMD_DELETE_HIGHLIGHTED: return DeleteHighlightedItems(window);
    // The sweep's own result is dropped: finding nothing has already beeped, and the command still
    // counts as handled.
    case CMD_DELETE_FLOOD_LINES: DeleteFloodLines(window); return 1;
    case CMD_DELETE_TEAR_DROPS: DeleteTearDrops(window); return 1;
    case CMD_DELETE_ISLANDS: return DeleteIsolatedIslands(window);
    default: break;
    }
    const char* prompt = DeletePrompt(code);
    if (!prompt) {
        ErrorBeep();
        return 0;
    }
    if (source >= kSourceKey) SetFunctionMessage(window, code, prompt);
    if (code == CMD_DELETE_VERTEX && window->CrossHairState == kCrossHairOff) {
        CaptureCursor(window);
        BeginScreenOutput(window->View);
        PlaceCrossHairAtMouse(window);
        EndScreenOutput();
        source |= 4;
    }
    // From this source level up the call only shows the pending command and deletes nothing; the
    // deletion at the cursor happens in a call with a lower source.
    if (source >= kSourceMouse) {
        ShowCommandFunctionMessage(window, 'C', code);
        InvalidateStatusBar(window);
        return 1;
    }
    if (code != CMD_DELETE_VERTEX) return PickAndDelete(window, code, layer, window->CursorPoint, t);
    if (!FindItemAtCursor(window, layer, 1)) {
        ErrorBeep();
        return 1;
    }
    BeginScreenOutput(window->View);
    // The cross-hair is taken off first because DeleteVertex can scroll the view, and it is drawn
    // again only if it was showing.
    int shown = EraseCrossHair(window);
    DeleteVertex(window);
    if (shown) DrawCrossHair(window);
    EndScreenOutput();
    return 1;
}
