// The repaint of a graphic window: pass orders, background and grid, pixel
// arrays, layer passes, through-hole and highlight passes, overlays.
#include "render/repaint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/settings.h"
#include "core/tables.h"
#include "platform/memory.h"
#include "platform/threadend.h"
#include "render/circles.h"
#include "render/drawfills.h"
#include "render/drawlines.h"
#include "render/drawpads.h"
#include "render/drawpixels.h"
#include "render/drawtexts.h"
#include "render/itemdraw.h"
#include "render/pictures.h"
#include "render/raster.h"
#include "render/repaintcrew.h"
#include "render/screenregion.h"
#include "render/viewhooks.h"

int32_t RepaintPollInterval = 100;
int32_t RepaintThreadCount = 0;

namespace {

constexpr int kMaxComponentDepth = 64;   // a deeper nest is damage; its inner items are left out
constexpr uint8_t kGerberKindTopMask = 2;
constexpr uint8_t kGerberKindBottomMask = 10;
constexpr int32_t kLeastBandRows = 16;      // fewer rows a thread are not worth its start
constexpr double kBandCullMargin = 16;     // pixels an item may draw beyond its box
constexpr size_t kLeastEntriesAThread = 16384;   // fewer items to decode are not worth a thread's start
constexpr size_t kEntriesARun = 512;             // items a decoding thread takes at a time
constexpr size_t kStoredAHanding = 4 * kEntriesARun;   // members a walk stores before handing them on
constexpr size_t kLeastItemsABand = 4096;         // nor fewer items to draw, when the count is left to the repaint

// Pixel arrays share the display stretch tables: one thread draws them at a time.
std::mutex pixelArrayDraw;

// One a thread (platform/threadend.h).
RepaintCrew& ThreadCrew() { return ThreadScratch<RepaintCrew>(); }

uint32_t ScreenColourWord(const Cell* screen) { return uint32_t(screen->a.u); }
bool HiddenColour(uint32_t c) { return c > kLayerColourHidden; }

// The six special layers of a board.
struct SideLayers {
    int mask = -1, copper = -1, paste = -1;   // layer numbers, -1 when none
    uint32_t maskColour = 0, pasteColour = 0;
};

// A set of layer numbers, with the nearest member beyond a layer.
struct LayerSet {
    uint64_t words[0x10000 / 64] = {};
    void Add(uint16_t layer) { words[layer >> 6] |= uint64_t(1) << (layer & 63); }
    // The least member above `layer`, -1 when none.
    int32_t Above(int32_t layer) const {
        for (int32_t at = layer + 1; at >= 0 && at < 0x10000;) {
            const uint64_t bits = words[at >> 6] >> (at & 63);
            if (bits) return at + __builtin_ctzll(bits);
            at = (at | 63) + 1;
        }
        return -1;
    }
    // The greatest member below `layer`, -1 when none.
    int32_t Below(int32_t layer) const {
        for (int32_t at = std::min(layer - 1, int32_t(0xFFFF)); at >= 0;) {
            const uint64_t bits = words[at >> 6] << (63 - (at & 63));
            if (bits) return at - __builtin_clzll(bits);
            at = (at & ~63) - 1;
        }
        return -1;
    }
};

// Room for the entries of a large list, in blocks that the system may back
// with large pages: first touching many small pages, on several threads at
// once, took longer than filling them, so a room of more than kSmallRoom is
// at least a large page. Not cleared, so that its pages are first written
// by the threads that fill them.
constexpr size_t kSmallRoom = size_t(64) << 10;
constexpr size_t kLargeRoom = size_t(2) << 20;
struct EntryRoom {
    void* block = nullptr;
    size_t bytes = 0;
    EntryRoom() = default;
    EntryRoom(const EntryRoom&) = delete;
    EntryRoom& operator=(const EntryRoom&) = delete;
    ~EntryRoom() { FreeImageBlock(block, bytes); }
    // At least `want` bytes, their contents undefined; false (and no room)
    // when the system refuses them.
    bool Hold(size_t want) {
        if (bytes >= want) return true;
        FreeImageBlock(block, bytes);
        if (want > kSmallRoom) want = std::max(want, kLargeRoom);
        block = AllocateUnclearedImageBlock(want);
        bytes = block ? want : 0;
        return block != nullptr;
    }
    // At least `want` bytes that begin with the first `keep` bytes held now;
    // false, the room unchanged, when the system refuses them.
    bool Grow(size_t want, size_t keep) {
        if (bytes >= want) return true;
        EntryRoom larger;
        if (!larger.Hold(want)) return false;
        if (keep) std::memcpy(larger.block, block, keep);
        Swap(larger);
        return true;
    }
    void Swap(EntryRoom& other) {
        std::swap(block, other.block);
        std::swap(bytes, other.bytes);
    }
    uint8_t* At(size_t offset) const { return static_cast<uint8_t*>(block) + offset; }
};

// Plain values in an EntryRoom that grows as they are added, for a walk
// that does not know its count. The room starts at four large pages, of
// which only those filled are touched, and grows fourfold, so that a long
// list is not copied through many small blocks whose pages are each
// touched anew: the list of a board of some hundred thousand items fills
// its first room without a copy.
template <typename T>
struct RoomList {
    EntryRoom room;
    size_t count = 0;
    T* data() const { return reinterpret_cast<T*>(room.block); }
    const T& operator[](size_t i) const { return data()[i]; }
    // Room for at least `want` values, those held kept; false when refused.
    bool Reserve(size_t want) {
        if (want * sizeof(T) <= room.bytes) return true;
        return room.Grow(std::max({want * sizeof(T), room.bytes * 4, 4 * kLargeRoom}), count * sizeof(T));
    }
    // False, and nothing added, when the room cannot grow.
    bool Push(const T& value) {
        if (!Reserve(count + 1)) return false;
        data()[count++] = value;
        return true;
    }
    bool Same(const RoomList& other) const {
        return count == other.count && (count == 0 || std::memcmp(data(), other.data(), count * sizeof(T)) == 0);
    }
    void Swap(RoomList& other) {
        room.Swap(other.room);
        std::swap(count, other.count);
    }
};

// What the passes learn of the whole list before any band draws. Marks
// change without the document's change serial, so this is found afresh on
// every repaint, by one walk that follows the passes' own rules of which
// items count and which components are entered.
struct ListFacts {
    RoomList<Cell*> members;         // the top-level items in walk order, but for `sameMembers`
    bool sameMembers = false;        // they are the earlier list's items, which this walk did not store
    RoomList<uint8_t> marks;         // each member's marks, read as it was met (a document's are taken by the bands)
    LayerSet noted;                  // layers of unmarked Lines, Arcs, Spirals, Texts and surface Pads
    LayerSet throughUnmarked;        // layers other than 0 of unmarked through-hole Pads
    LayerSet throughShown;           // layers of through-hole Pads not grabbed
    std::vector<Cell*> highlighted;  // in walk order
    std::vector<Cell*> arrays;       // top-level PixelArrays, first to last
};

// How a pass culls an item by the box of its drawing: the same test on the
// same numbers as the pass makes after decoding the item, so that an item
// culled before it is decoded is one the pass would not have drawn.
enum class CullShape : uint8_t {
    kNever,       // visited by every band (Components, texts without a reach, anything else)
    kBox,         // a, b, c, d: the corners
    kSquare,      // a, b: the centre; c: the half side (a Text: its reach)
    kPadSquare,   // as kSquare, the half side before the mask swell
    kTrack,       // a, b, c, d: a kept Line's or Fill's ends, widened by half its width
};

// A top-level item with what the passes choose it by without reading its
// cells: its kind, pad type and layer (a change of these raises the
// document's change serial, as any journalled edit does) and its cull box;
// and of a plain Line or Fill (without text, signal or bulge) the fields
// DecodeLine reads, so that a band draws it without reading its cells
// again: decoding tracks was the larger part of a band's walk, all of it
// waiting on memory, and decoding a Fill walks all its outline before
// drawing walks it again. Less than a cache line an item: a first repaint
// writes them all into new pages, whose first touch costs more than the
// writing.
struct ListEntry {
    double a, b, c, d;       // by the shape
    double width;            // a kept track's
    Cell* firstVertex;       // a kept Fill's outline, null for a Line
    int32_t colour;          // a kept track's
    uint16_t layer;
    uint8_t flags;           // a kept track's
    uint8_t kind : 4;
    CullShape shape : 3;     // kTrack: a plain Line or Fill, drawn from the fields above
    bool surface : 1;        // a surface Pad
    bool Kept() const { return shape == CullShape::kTrack; }
};
static_assert(sizeof(ListEntry) <= 56, "an entry fits seven words");

// The rows of the view an entry may reach, as the world y range of its cull
// box in floats rounded outwards (a pad's without the mask swell; the whole
// line for an entry that is never culled or whose box is not a number), and
// whether a pass would look for input at it when it is culled: a band finds
// its entries from these alone, reading only the entries that may meet it.
struct EntrySpan {
    float low, high;
    uint16_t layer;   // the entry's
    uint8_t kind;     // the entry's
    bool pollPoint : 1;   // an Arc, Spiral or through-hole pad
    bool text : 1;        // a Text: a poll point while texts are hidden
    bool kept : 1;        // the entry's `kept`
    bool surface : 1;     // the entry's `surface`
};

// The members of a list in walk order with their entries and spans, at the
// member's index.
struct ListEntries {
    RoomList<Cell*> items;
    size_t count = 0;    // of entries and spans: the items' count, 0 when there was no room
    ListEntry* entries = nullptr;
    EntrySpan* spans = nullptr;
    EntryRoom entryRoom, spanRoom;
    uint64_t made = 0;   // which making of entries on this thread they are, 0: none
};

// Room for the entries and spans of `count` members, those of the first
// `keep` kept; false, and no entries, when it is refused.
bool HoldEntries(ListEntries& list, size_t count, size_t keep) {
    auto hold = [&](EntryRoom& room, size_t size) {
        return keep ? room.Grow(count * size, keep * size) : room.Hold(count * size);
    };
    list.count = 0;
    if (!hold(list.entryRoom, sizeof(ListEntry)) || !hold(list.spanRoom, sizeof(EntrySpan))) return false;
    list.entries = reinterpret_cast<ListEntry*>(list.entryRoom.At(0));
    list.spans = reinterpret_cast<EntrySpan*>(list.spanRoom.At(0));
    list.count = count;
    return true;
}

size_t RunsOf(size_t members) { return (members + kEntriesARun - 1) / kEntriesARun; }

// The runs of a list's members, handed to the threads that make or choose
// their entries: all at once, or, while a first repaint of a long list
// walks it, each run as the walk has stored it, so that the helpers make
// the entries of the list's start while the walk goes on over its end.
class RunFeed {
public:
    // `count` members stored, a whole number of runs until `last`.
    void Store(size_t count, bool last) {
        {
            std::lock_guard<std::mutex> hold(lock);
            stored = count;
            ended = last;
        }
        more.notify_all();
    }
    // All `count` members stored, the runs from `first` on to be handed
    // out; while no thread takes them.
    void Restart(size_t count, size_t first) {
        Store(count, true);
        next.store(first, std::memory_order_relaxed);
    }
    // The next run not taken, its members from `from` to `to`, once they are
    // stored; false when the feed has ended before it.
    bool Take(size_t* run, size_t* from, size_t* to) {
        const size_t taken = next.fetch_add(1, std::memory_order_relaxed);
        const size_t start = taken * kEntriesARun;
        std::unique_lock<std::mutex> hold(lock);
        more.wait(hold, [&] { return ended || stored >= start + kEntriesARun; });
        if (start >= stored) return false;
        *run = taken, *from = start, *to = std::min(stored, start + kEntriesARun);
        return true;
    }
    size_t Stored() {
        std::lock_guard<std::mutex> hold(lock);
        return stored;
    }

private:
    std::mutex lock;
    std::condition_variable more;
    size_t stored = 0;
    bool ended = true;
    std::atomic<size_t> next{0};
};

// An entry that a band walks, with what its passes choose by. A kept
// entry names the list's entry, which holds its fields: copying them into
// the band put a third of a first repaint's new pages into the bands' lists.
// A culled entry (an Arc, Spiral or through-hole pad outside the band) is
// not visited; it stays only because a layer pass that meets it after
// decoding would look for input there, one for a run of them that the
// passes pass by alike. The marks are this repaint's, so a pass leaves a
// marked item without reading its cells.
struct OwnEntry {
    union {
        Cell* item;
        const ListEntry* entry;   // a kept entry's
    };
    uint16_t layer;
    uint8_t marks;
    uint8_t kind : 4;
    bool surface : 1;
    bool culled : 1;
    bool kept : 1;    // a plain Line or Fill with kept fields
};

// A part of the view in world coordinates: items whose box lies outside it
// are not drawn.
struct CullRect {
    double x1, y1, x2, y2;
    bool operator==(const CullRect&) const = default;
};

bool BoxMeets(const CullRect& c, double x1, double y1, double x2, double y2) {
    return !(x2 < c.x1 || y2 < c.y1 || x1 >= c.x2 || y1 >= c.y2);
}

bool SquareMeets(const CullRect& c, double cx, double cy, double half) {
    return BoxMeets(c, cx - half, cy - half, cx + half, cy + half);
}

// What a band chooses its own entries by.
struct BandView {
    CullRect cull{};
    double maskSwell = 0;
    bool textsHidden = false;
    bool operator==(const BandView&) const = default;
};

// A band's own entries in walk order, so that its passes read them one
// after another rather than scattered over the list's; with what they were
// chosen by, the same for the same entries, marks and view: a later repaint
// that would choose by the same keeps them.
struct BandEntries {
    size_t count = 0;
    OwnEntry* own = nullptr;
    EntryRoom room;      // its own, when the shared room was refused
    uint64_t made = 0;   // the ListEntries' `made` they were chosen from, 0: none
    BandView view;
    size_t texts = 0;    // texts among them that meet the view, until the band that chose them has read it
};

// What the repaints on one thread keep between them: the entries of the
// top-level items of the document last drawn, valid while the document,
// its change serial, the fonts (a text's reach is measured with them) and
// its members in walk order are the same ones; the bands' own entries
// while those and the marks are the same; and room for the rest, reused
// so that a large list is not allocated anew on every repaint.
struct RepaintScratch {
    const Cell* head = nullptr;
    uint32_t serial = 0;
    uint32_t fontSerial = 0;
    uint64_t lastMade = 0;                       // the latest ListEntries' `made`
    ListEntries entries;
    ListEntries picture;                         // a built-in picture's, made on every repaint
    ListFacts facts;
    RoomList<uint8_t> bandMarks;                 // the marks the bands' own entries hold
    BandEntries bands[kMostRepaintThreads];
    // One block for the bands' own entries, each band's part after the
    // other's, so that a first repaint touches the pages of what they hold
    // rather than a large page or more a band.
    EntryRoom bandRoom;
    // While the bands choose their entries: of each entry, the bands it
    // comes near; of each run of entries, what each band takes of it, then
    // where its part starts (RunTaken). Rooms, as a vector cleared new
    // pages one at a time.
    EntryRoom nearBands, taken;
};
// One a thread (platform/threadend.h).
RepaintScratch& KeptScratch() { return ThreadScratch<RepaintScratch>(); }

struct ArrayPlace;

// Everything one repaint works with.
struct Repaint {
    EditingWindow* w;
    Cell* list;                 // the DataFile or built-in picture drawn
    bool forwards;              // built-in pictures walk forwards
    bool currentOnly;
    double vx1, vy1, vx2, vy2;  // the output's world rectangle
    double cx1, cy1, cx2, cy2;  // items outside it are not drawn: the view, or a band's part of it
    SideLayers top, bottom;
    double maskSwell = 0, pasteShrink = 0;
    bool topViaOpening = false, bottomViaOpening = false;
    int currentLayer = 0;
    int currentType = 0;
    uint32_t currentColour = 0;
    bool currentHidden = false;
    // per pass
    int passLayer = 0;
    int passType = 0;
    uint32_t passColour = 0;
    int lowestThrough = 0x10000;
    int drawn = 0;              // items drawn since the last poll
    std::chrono::steady_clock::time_point pollTime;
    bool interrupted = false;
    // Drawing in bands: the flag this thread raises when input interrupts
    // the repaint; the helpers drawing the bands look at it.
    std::atomic<bool>* stop = nullptr;
    bool helper = false;
    std::vector<TextMeasure> measured;   // texts measured by a band, stored after the bands end
    StrokeGlyphCache glyphs;    // the stroke glyphs read so far, for this repaint only
    // The list's facts and entries, shared by the bands and only read
    // while they draw, and this band's own entries: those whose cull box
    // meets its part of the view, in walk order.
    const ListFacts* facts = nullptr;
    const RoomList<uint8_t>* marks = nullptr;   // each member's, read by this repaint's walk
    const ListEntries* entries = nullptr;
    BandEntries* band = nullptr;
    RepaintCrew* crew = nullptr;
    // The top-level pixel arrays, decoded once before the bands start:
    // decoding writes the array's image and settles its pending turns, which
    // two bands must not do at once. Null: the band decodes them itself.
    const std::vector<ArrayPlace>* arrays = nullptr;
};

constexpr size_t kWalkAhead = 16;   // entries ahead whose cells a walk fetches early

bool IsItem(const Cell* m) { return m->tag != kTagHeaderRecord && m->tag != 0; }

Cell* InnerHead(Cell* component) {
    Cell* head = component->link;
    return head && head->tag == 0 && head->subType == 0 && head->link == component ? head : nullptr;
}

// Runs when items were drawn since the last poll point: peeks for input
// every RepaintPollInterval milliseconds.
void PollPoint(Repaint& r) {
    if (r.helper) {
        if (r.stop->load(std::memory_order_relaxed)) r.interrupted = true;
        return;
    }
    if (r.drawn == 0 || r.interrupted) return;
    auto now = std::chrono::steady_clock::now();
    if (now - r.pollTime < std::chrono::milliseconds(RepaintPollInterval)) return;
    r.pollTime += std::chrono::milliseconds(RepaintPollInterval);
    if (RepaintPollInterval <= 0) r.pollTime = now;
    r.drawn = 0;
    if (RepaintInputPending()) {
        r.interrupted = true;
        if (r.stop) r.stop->store(true, std::memory_order_relaxed);
    }
}

bool DrawPixelArrayLocked(EditingWindow* w, PixelArrayData* p) {
    std::lock_guard<std::mutex> hold(pixelArrayDraw);
    return DrawPixelArrayItem(w, p) != 0;
}

bool MeetsView(const Repaint& r, double x1, double y1, double x2, double y2) {
    return BoxMeets({r.cx1, r.cy1, r.cx2, r.cy2}, x1, y1, x2, y2);
}

bool SquareMeetsView(const Repaint& r, double cx, double cy, double half) {
    return SquareMeets({r.cx1, r.cy1, r.cx2, r.cy2}, cx, cy, half);
}

template <typename Fn>
void WalkRing(Repaint& r, Cell* head, Cell* component, int depth, Fn&& fn);

// Hands an item to fn; a Component first (fn answers whether to enter it),
// then the items of its inner ring.
template <typename Fn>
void VisitItem(Repaint& r, Cell* m, Cell* component, int depth, Fn&& fn) {
    if (ItemKind(m) != kItemComponent) {
        fn(m, component);
        return;
    }
    if (!fn(m, component)) return;
    Cell* inner = InnerHead(m);
    if (inner && depth < kMaxComponentDepth) WalkRing(r, inner, m, depth + 1, fn);
}

// Walks a Component's inner ring (backwards, or forwards in a picture),
// visiting each item. Stops when the repaint is interrupted.
template <typename Fn>
void WalkRing(Repaint& r, Cell* head, Cell* component, int depth, Fn&& fn) {
    for (Cell* m = r.forwards ? NextMember(head) : PrevMember(head); m && m != head && !r.interrupted;
         m = r.forwards ? NextMember(m) : PrevMember(m))
        if (IsItem(m)) VisitItem(r, m, component, depth, fn);
}

// Walks this band's own top-level items in walk order, handing to fn the
// entry of each but those that `skip` rules out from their entry alone,
// whose cells are then not read. A culled entry that is not skipped is a
// poll point when asked. Stops when the repaint is interrupted.
template <typename Skip, typename Fn>
void WalkOwnEntries(Repaint& r, bool pollCulled, Skip&& skip, Fn&& fn) {
    const OwnEntry* own = r.band->own;
    const size_t count = r.band->count;
    for (size_t i = 0; i < count && !r.interrupted; i++) {
        // Following the items one at a time waits on each cell; asking for
        // the cells met a little ahead lets the memory fetch many at once.
        if (i + kWalkAhead < count) {
            const OwnEntry& ahead = own[i + kWalkAhead];
            if (!ahead.culled && !skip(ahead)) {
                if (!ahead.kept) __builtin_prefetch(ahead.item);
                else {   // its fields may end in the next line
                    __builtin_prefetch(ahead.entry);
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead.entry + 1) - 1);
                }
            }
        }
        const OwnEntry& e = own[i];
        if (skip(e)) continue;
        if (!e.culled) fn(e);
        else if (pollCulled) PollPoint(r);
    }
}

// As WalkOwnEntries, visiting each item handed over (and a Component's
// inner items) as VisitItem does.
template <typename Skip, typename Fn>
void WalkOwn(Repaint& r, bool pollCulled, Skip&& skip, Fn&& fn) {
    WalkOwnEntries(r, pollCulled, skip, [&](const OwnEntry& e) { VisitItem(r, e.item, nullptr, 0, fn); });
}

uint32_t ItemColour(const Repaint& r, int32_t own) {
    return own >= 0 ? ToScreenColour(uint32_t(own)) : r.passColour;
}

// A pad with both sizes changed by `grow`, in a colour and mode, without
// its hole when asked.
void DrawPadVariant(Repaint& r, PadData pad, double grow, uint32_t colour, uint8_t mode, bool noHole) {
    pad.sizeX += grow;
    pad.sizeY += grow;
    if (pad.sizeX <= 0 || pad.sizeY <= 0) return;
    if (noHole) pad.hole = 0;
    pad.colour = int32_t(colour);
    DrawPadItem(r.w, &pad, mode);
    r.drawn++;
}

void SurfacePad(Repaint& r, Cell* item) {
    const int layer = ItemLayer(item);
    const bool own = layer == r.passLayer;
    const bool passIsCurrent = r.passLayer == r.currentLayer;
    // Only the current pass draws pads of other layers (their mask and
    // paste views): elsewhere such a pad needs no decoding.
    if (!own && !passIsCurrent) return;
    PadData pad;
    DecodePad(&pad, item);
    bool sideMaskOrPaste = false;
    if (passIsCurrent && (pad.flags & kPadTypeMask) != kPadSpecial) {
        for (const SideLayers* s : {&r.top, &r.bottom})
            if (s->copper == layer && (r.passLayer == s->mask || r.passLayer == s->paste)) sideMaskOrPaste = true;
    }
    if (!own && !sideMaskOrPaste) return;
    if (!SquareMeetsView(r, pad.centerX, pad.centerY, std::max(pad.sizeX, pad.sizeY) + r.maskSwell)) return;
    const uint8_t mode = PadDrawMode(r.w->DrawModes);
    const uint8_t maskMode = mode & 3;
    auto maskOf = [&](const SideLayers& s) {
        return s.mask >= 0 && ((r.passLayer == s.copper && !r.currentOnly) || (r.passLayer == s.mask && passIsCurrent));
    };
    if (maskOf(r.top)) DrawPadVariant(r, pad, r.maskSwell, r.top.maskColour, maskMode, false);
    else if (maskOf(r.bottom)) DrawPadVariant(r, pad, r.maskSwell, r.bottom.maskColour, maskMode, false);
    if (own) DrawPadVariant(r, pad, 0, ItemColour(r, pad.colour), mode, false);
    for (const SideLayers* s : {&r.top, &r.bottom}) {
        if (s->paste >= 0 && ((r.passLayer == s->copper && !passIsCurrent) || (r.passLayer == s->paste && passIsCurrent)))
            DrawPadVariant(r, pad, -r.pasteShrink, s->pasteColour, mode, false);
    }
}

// The solder-mask outline of a through-hole pad.
void ThroughMaskOutline(Repaint& r, const PadData& pad, bool bottomPass) {
    const bool via = (pad.flags & kPadTypeMask) == kPadVia;
    if (r.top.mask >= 0 && !bottomPass) {
        if (!via || r.topViaOpening) DrawPadVariant(r, pad, r.maskSwell, r.top.maskColour, 0, true);
    } else if (r.bottom.mask >= 0 && (bottomPass || !r.currentOnly)) {
        if (!via || r.bottomViaOpening) DrawPadVariant(r, pad, r.maskSwell, r.bottom.maskColour, 0, true);
    }
}

// The current pass of a solder-mask layer draws the mask outlines of the
// through-hole pads.
bool ThroughMaskPass(const Repaint& r) {
    return r.passLayer == r.currentLayer && (r.passLayer == r.top.mask || r.passLayer == r.bottom.mask);
}

void ThroughPad(Repaint& r, Cell* item) {
    const bool layer0Pass = r.passLayer == 0;
    if (ItemLayer(item) != 0 || (!layer0Pass && !ThroughMaskPass(r))) return;
    PadData pad;
    DecodePad(&pad, item);
    if (!SquareMeetsView(r, pad.centerX, pad.centerY, std::max(pad.sizeX, pad.sizeY) + r.maskSwell)) {
        PollPoint(r);
        return;
    }
    ThroughMaskOutline(r, pad, r.passLayer == r.bottom.mask && r.bottom.mask >= 0);
    if (layer0Pass) DrawPadVariant(r, pad, 0, ItemColour(r, pad.colour), PadDrawMode(r.w->DrawModes), false);
}

// A decoded Line or Fill of the pass's layer, when it meets the view.
void DrawLineInPass(Repaint& r, LineData& line, Cell* component) {
    EditingWindow* w = r.w;
    const double h = line.width / 2;
    if (!MeetsView(r, std::min(line.x1, line.x2) - h, std::min(line.y1, line.y2) - h, std::max(line.x1, line.x2) + h,
                   std::max(line.y1, line.y2) + h))
        return;
    line.colour = int32_t(ItemColour(r, line.colour));
    if (line.firstVertex) {
        if (component && !r.currentOnly && DataFileKind(r.list) == kEditorSchematic) return;
        DrawFillItem(w, &line, FillDrawMode(w->DrawModes));
    } else {
        DrawLineItem(w, &line, LineDrawMode(w->DrawModes, DataFileKind(r.list), r.passType));
    }
    r.drawn++;
}

// A plain Line or Fill from its kept fields: the record DecodeLine would
// make of its cells.
void DrawKeptTrack(Repaint& r, const OwnEntry& e) {
    const ListEntry& t = *e.entry;
    LineData line{};
    line.kind = kItemLine;
    line.flags = t.flags;
    line.layer = e.layer;
    line.colour = t.colour;
    line.x1 = t.a, line.y1 = t.b, line.x2 = t.c, line.y2 = t.d;
    line.width = t.width;
    line.firstVertex = t.firstVertex;
    DrawLineInPass(r, line, nullptr);
}

bool DrawInPass(Repaint& r, Cell* item, Cell* component) {
    if (ItemMarks(item) & kItemMarkMask) return false;   // highlighted, attention, new or grabbed
    EditingWindow* w = r.w;
    const int layer = ItemLayer(item);
    switch (ItemKind(item)) {
    case kItemComponent: {
        if (w->DrawModes & kDrawModeInsertionMarks) {
            ComponentData c;
            DecodeComponent(&c, item);
            DrawPointMark(w, c.x, c.y);
        }
        Cell* inner = InnerHead(item);
        for (Cell* m = inner ? NextMember(inner) : nullptr; m && m != inner; m = NextMember(m)) {
            if (m->tag != kItemPixelArray || ItemLayer(m) != r.passLayer) continue;
            PixelArrayData p;
            DecodePixelArray(&p, m);
            if (MeetsView(r, p.x1, p.y1, p.x2, p.y2) && DrawPixelArrayLocked(w, &p)) r.drawn++;
        }
        return true;
    }
    case kItemLine: {   // Line or Fill
        if (layer != r.passLayer) return false;
        LineData line;
        DecodeLine(&line, item);
        DrawLineInPass(r, line, component);
        return false;
    }
    case kItemArc: {
        if (layer != r.passLayer) return false;
        ArcData arc;
        DecodeArc(&arc, item);
        if (!SquareMeetsView(r, arc.centerX, arc.centerY, arc.radius + arc.width)) {
            PollPoint(r);
            return false;
        }
        arc.colour = int32_t(ItemColour(r, arc.colour));
        DrawArcItem(w, &arc, ArcDrawMode(w->DrawModes, DataFileKind(r.list), r.passType));
        r.drawn++;
        return false;
    }
    case kItemSpiral: {
        if (layer != r.passLayer) return false;
        SpiralData s;
        DecodeSpiral(&s, item);
        if (!SquareMeetsView(r, s.centerX, s.centerY, std::max(s.radius1, s.radius2) + s.width)) {
            PollPoint(r);
            return false;
        }
        s.colour = int32_t(ItemColour(r, s.colour));
        DrawSpiralItem(w, &s, ArcDrawMode(w->DrawModes, DataFileKind(r.list), r.passType));
        r.drawn++;
        return false;
    }
    case kItemPad:
        if (item->subType & kPadSurface) SurfacePad(r, item);
        else ThroughPad(r, item);
        return false;
    case kItemText:
        if (layer != r.passLayer) return false;
        if (((w->DrawModes >> 16) & 3) == 0) {
            PollPoint(r);
            return false;
        }
        // A text inside a component shows its labels ("&1"): they are found
        // from the component's own list head.
        if (DrawTextPass(w, item, component ? InnerHead(component) : nullptr, r.passColour, kTextPassRepaint, &r.glyphs,
                         r.helper ? &r.measured : nullptr))
            r.drawn++;
        return false;
    default:   // kind 2, pixel arrays (their own pass) and anything else
        PollPoint(r);
        return false;
    }
}

// An item that DrawInPass would leave alone in this pass, told by its
// entry: a Line, Arc, Spiral or Text of another layer, a surface pad of
// another layer outside the current pass, a through-hole pad that the pass
// does not draw.
bool PassesBy(const Repaint& r, const OwnEntry& e) {
    switch (e.kind) {
    case kItemLine:
    case kItemArc:
    case kItemSpiral:
    case kItemText: return e.layer != r.passLayer;
    case kItemPad:
        if (e.surface) return e.layer != r.passLayer && r.passLayer != r.currentLayer;
        return e.layer != 0 || (r.passLayer != 0 && !ThroughMaskPass(r));
    default: return false;
    }
}

void LayerPass(Repaint& r, Cell* layerRecord, int type, uint32_t colour) {
    r.passLayer = layerRecord ? layerRecord->value : 0;
    r.passType = type;
    r.passColour = colour;
    // The pad master pass finds the lowest layer that the through-hole pass
    // starts from.
    if (r.passLayer == 0) {
        const int32_t lowest = r.facts->throughUnmarked.Above(0);
        if (lowest >= 0 && lowest < r.lowestThrough) r.lowestThrough = lowest;
    }
    auto draw = [&](Cell* item, Cell* component) { return DrawInPass(r, item, component); };
    WalkOwnEntries(r, true, [&](const OwnEntry& e) { return PassesBy(r, e); }, [&](const OwnEntry& e) {
        if (e.marks & kItemMarkMask) return;   // as DrawInPass leaves it, a Component not entered
        if (e.kept) DrawKeptTrack(r, e);
        else VisitItem(r, e.item, nullptr, 0, draw);
    });
}

void ThroughHolePass(Repaint& r, const std::vector<Cell*>& layers, uint32_t lastColour, bool lastHidden) {
    if (lastHidden || layers.size() < 2) return;
    std::vector<Cell*> sorted(layers.begin() + 1, layers.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](Cell* a, Cell* b) { return a->value < b->value; });
    const uint8_t mode = PadDrawMode(r.w->DrawModes);
    for (Cell* rec : sorted) {
        if (r.interrupted) return;
        const int number = rec->value;
        if (number < r.lowestThrough) continue;
        Cell* screen = FindSubCell(rec, kLayerCodeScreen);
        uint32_t colour = screen && !HiddenColour(ScreenColourWord(screen)) ? ScreenColourWord(screen) : lastColour;
        auto visit = [&](Cell* item, Cell*) {
            if (ItemMarks(item) & kItemMarkGrabbed) return false;
            if (ItemKind(item) != kItemPad || (item->subType & kPadSurface)) return ItemKind(item) == kItemComponent;
            if (ItemLayer(item) != number) return false;
            PadData pad;
            DecodePad(&pad, item);
            if (!SquareMeetsView(r, pad.centerX, pad.centerY, std::max(pad.sizeX, pad.sizeY) + r.maskSwell)) return false;
            uint32_t c = colour;
            if (ItemMarks(item) & kItemMarkHighlighted) c = r.w->HighlightColor;
            else if (ItemMarks(item) & kItemMarkAttention) c = r.w->AttentionColor;
            else if (pad.colour >= 0) c = ToScreenColour(uint32_t(pad.colour));
            if (!r.currentOnly) ThroughMaskOutline(r, pad, false);
            DrawPadVariant(r, pad, 0, c, mode, false);
            return false;
        };
        WalkOwn(r, false,
                [&](const OwnEntry& e) {
                    return e.kind != kItemComponent && (e.kind != kItemPad || e.surface || e.layer != number);
                },
                visit);
        // The next layer that holds a through-hole pass's pad.
        const int32_t next = r.facts->throughShown.Above(number);
        r.lowestThrough = next < 0 ? 0x10000 : next;
    }
}

void HighlightPass(Repaint& r) {
    for (Cell* item : r.facts->highlighted) RedrawItem(r.w, item);
}

// ---- Pixel arrays

struct ArrayPlace {
    Cell* item;
    PixelArrayData data;
    int ordinal;
};

std::vector<ArrayPlace> TopLevelArrays(Repaint& r) {
    std::vector<ArrayPlace> arrays;
    int ordinal = 0;
    for (Cell* m : r.facts->arrays) {
        ArrayPlace a{m, {}, ++ordinal};
        DecodePixelArray(&a.data, m);
        arrays.push_back(a);
    }
    return arrays;
}

// Against the whole view, not a band's part: every band decides alike.
bool ArrayMeetsView(const Repaint& r, const PixelArrayData& p) {
    return !(p.x2 < r.vx1 || p.y2 < r.vy1 || p.x1 >= r.vx2 || p.y1 >= r.vy2);
}

// The screen rectangle of an array (right and bottom exclusive).
ScreenRect ArrayScreenRect(const EditingWindow* w, const PixelArrayData& p) {
    const int32_t left = w->WindowRect.left, bottom = w->WindowRect.bottom;
    const double z = w->Zoom, ox = w->ViewOrigin.x, oy = w->ViewOrigin.y;
    return {left + 1 + TruncPixel((p.x1 - ox) * z), bottom + 1 + TruncPixel((oy - p.y2) * z),
            left + TruncPixel((p.x2 - ox) * z), bottom + TruncPixel((oy - p.y1) * z)};
}

// The index of the covering array among those that meet the view, -1 when
// none covers: the first that meets the view, replaced by a later one that
// contains the box of all before it; the current array is taken last.
int CoveringArray(const Repaint& r, const std::vector<ArrayPlace>& arrays, int current, Extents* box) {
    int covering = -1;
    *box = EmptyExtents();
    auto contains = [](const PixelArrayData& p, const Extents& b) {
        return p.x1 <= b.minX && p.y1 <= b.minY && p.x2 >= b.maxX && p.y2 >= b.maxY;
    };
    auto take = [&](int i) {
        const PixelArrayData& p = arrays[size_t(i)].data;
        if (!ArrayMeetsView(r, p)) return;
        if (covering < 0 || contains(p, *box)) covering = i;
        GrowExtentsByBox(box, std::max(p.x1, r.vx1), std::max(p.y1, r.vy1), std::min(p.x2, r.vx2),
                         std::min(p.y2, r.vy2));
    };
    for (int i = 0; i < int(arrays.size()); i++)
        if (arrays[size_t(i)].ordinal != current) take(i);
    for (int i = 0; i < int(arrays.size()); i++)
        if (arrays[size_t(i)].ordinal == current) take(i);
    return covering;
}

void BackgroundAndGrid(Repaint& r, const std::vector<ArrayPlace>& arrays, int covering, const Extents& box) {
    EditingWindow* w = r.w;
    const bool dots = w->DotSpacing != 0;
    if (covering < 0) {
        while (NextVisibleRect(nullptr)) {
            FillClipRect(w->BackgroundColor);
            if (dots) DrawGridDots(w, nullptr);
        }
        return;
    }
    const PixelArrayData& c = arrays[size_t(covering)].data;
    if (c.x1 <= r.vx1 && c.y1 <= r.vy1 && c.x2 >= r.vx2 && c.y2 >= r.vy2 && box.minX <= r.vx1) return;
    while (NextVisibleRect(nullptr)) {
        // The background rectangles: the ClipRect less every array on it.
        ScreenRegion background = RegionFromRect({ClipRect.left, ClipRect.top, ClipRect.right + 1, ClipRect.bottom + 1});
        for (const ArrayPlace& a : arrays) SubtractRegionRect(&background, ArrayScreenRect(w, a.data));
        const PixelRect clip = ClipRect;
        for (const ScreenRect& s : background.rects) {
            FillScreenRect(w->BackgroundColor, s);
            PixelRect limit = {s.left, s.top, s.right - 1, s.bottom - 1};
            if (dots) DrawGridDots(w, &limit);
            ClipRect = clip;
        }
    }
}

void PixelArrayPass(Repaint& r, const std::vector<ArrayPlace>& arrays, int covering, int current) {
    auto draw = [&](const ArrayPlace& a) {
        const PixelArrayData& p = a.data;
        const double h = p.resolution / 2;
        if (!MeetsView(r, p.x1 - h, p.y1 - h, p.x2 + h, p.y2 + h)) return;
        PixelArrayData copy = p;
        if (DrawPixelArrayLocked(r.w, &copy)) r.drawn++;
        PollPoint(r);
    };
    const bool currentCovers = covering >= 0 && arrays[size_t(covering)].ordinal == current;
    if (!currentCovers) {
        for (size_t i = covering < 0 ? 0 : size_t(covering); i < arrays.size() && !r.interrupted; i++)
            if (arrays[i].ordinal != current) draw(arrays[i]);
    }
    for (const ArrayPlace& a : arrays)
        if (a.ordinal == current && !r.interrupted) draw(a);
}

// ---- Setup of one repaint

LayerEntry EntryOf(Cell* rec) {
    Cell* screen = FindSubCell(rec, kLayerCodeScreen);
    return {rec->value, screen ? screen->subType & 7 : 0, !screen || HiddenColour(ScreenColourWord(screen))};
}

void ClassifyLayers(Repaint& r, const std::vector<Cell*>& layers) {
    for (Cell* rec : layers) {
        Cell* screen = FindSubCell(rec, kLayerCodeScreen);
        if (!screen || HiddenColour(ScreenColourWord(screen))) continue;
        Cell* name = FindSubCell(rec, kCodeText);
        const char first = name ? CellChars(name)[0] : 0;
        int cls = screen->subType & 7;
        if (first == 'T' || first == 't') cls += 16;
        else if (first == 'B' || first == 'b') cls += 32;
        SideLayers* side = cls >= 32 ? &r.bottom : cls >= 16 ? &r.top : nullptr;
        if (!side) continue;
        const uint32_t colour = ToScreenColour(ScreenColourWord(screen));
        switch (cls & 15) {
        case kLayerMask: side->mask = rec->value; side->maskColour = colour; break;
        case kLayerCopper: side->copper = rec->value; break;
        case kLayerPaste: side->paste = rec->value; side->pasteColour = colour; break;
        default: break;
        }
    }
    for (SideLayers* s : {&r.top, &r.bottom})
        if (s->copper < 0) s->mask = s->paste = -1;
}

void ReadGerberSettings(Repaint& r) {
    if (r.top.mask < 0 && r.top.paste < 0 && r.bottom.mask < 0 && r.bottom.paste < 0) return;
    Cell* gerber = FindHeaderRecord(r.list, kHeaderKeyGerberOut);
    if (!gerber) return;
    r.maskSwell = GetCellValue(FindSubCell(gerber, 1));
    r.pasteShrink = GetCellValue(FindSubCell(gerber, 2));
    for (Cell* m = NextMember(gerber); m && m != r.list && CellKey(m) == kHeaderKeyGerberFile; m = NextMember(m)) {
        Cell* kind = m->link;
        if (!kind || kind->tag != 1 || !kind->link || kind->link->tag != 2 || kind->link->a.i != 0) continue;
        if (kind->subType == kGerberKindTopMask) r.topViaOpening = true;
        if (kind->subType == kGerberKindBottomMask) r.bottomViaOpening = true;
    }
}

constexpr double kFitMargin = 8;   // pixels left free along the tighter axis of a fitted view

// The zoom and origin that fit the window's Extents into a view of the
// size; false when no zoom fits (the view has no room).
bool FittedView(const EditingWindow* w, double width, double height, double* zoom, WorldPoint* origin) {
    double x1 = w->Extents[0], y1 = w->Extents[1], x2 = w->Extents[2], y2 = w->Extents[3];
    if (x2 <= x1) x1 = 0, x2 = 1;
    if (y2 <= y1) y1 = 0, y2 = 1;
    *zoom = std::min((width - kFitMargin) / (x2 - x1), (height - kFitMargin) / (y2 - y1));
    if (!(*zoom > 0) || !std::isfinite(*zoom)) return false;
    *origin = {((x2 + x1) - width / *zoom) / 2, ((y2 + y1) - height / *zoom) / 2};
    return true;
}

void FitView(EditingWindow* w) {
    double zoom;
    WorldPoint origin;
    if (!FittedView(w, w->WindowRect.right - w->WindowRect.left, w->WindowRect.bottom - w->WindowRect.top, &zoom,
                    &origin))
        return;
    w->Zoom = zoom;
    w->ViewOrigin = origin;
}

void Overlays(EditingWindow* w) {
    DrawBlockOutline(w);
    DrawCursorOverlay(w);
    DrawLocatorFrame(w);
}

// Reads the list's view settings and layers and fits the view when it has
// no zoom yet: what the window keeps is set here, once, before any band is
// drawn. False when the view has no zoom still.
bool PrepareList(Repaint& r) {
    EditingWindow* w = r.w;
    if (!LoadViewSettings(w)) w->DrawModes = kDefaultDrawModes;
    ClassifyLayers(r, LayerRecords(r.list));
    ReadGerberSettings(r);
    if (w->Zoom == 0) {
        double* e = w->Extents;
        if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0) ListExtents(r.list, &e[0], &e[1], &e[2], &e[3]);
        FitView(w);
    }
    if (w->Zoom == 0) return false;
    const OutputRect& c = OutputClientRect;
    const double z = w->Zoom;
    r.vx1 = (c.left - w->WindowRect.left) / z + w->ViewOrigin.x;
    r.vx2 = (c.right - w->WindowRect.left) / z + w->ViewOrigin.x;
    r.vy1 = (w->WindowRect.bottom - c.bottom) / z + w->ViewOrigin.y;
    r.vy2 = (w->WindowRect.bottom - c.top) / z + w->ViewOrigin.y;
    r.cx1 = r.vx1, r.cx2 = r.vx2, r.cy1 = r.vy1, r.cy2 = r.vy2;
    return true;
}

// ---- The items of a list, noted before any band draws

// Notes an item, or a Component's inner items, into the facts. `passes`:
// the layer passes reach it (no Component around it has a mark); `shown`:
// the through-hole and highlight passes reach it (no Component around it is
// grabbed).
void NoteItemFacts(ListFacts& f, Cell* item, bool passes, bool shown, bool forwards, int depth) {
    const uint8_t marks = ItemMarks(item), kind = ItemKind(item);
    passes = passes && marks == 0;
    shown = shown && !(marks & kItemMarkGrabbed);
    if (!passes && !shown) return;
    if (kind == kItemComponent) {
        Cell* inner = InnerHead(item);
        if (!inner || depth >= kMaxComponentDepth) return;
        for (Cell* m = forwards ? NextMember(inner) : PrevMember(inner); m && m != inner;
             m = forwards ? NextMember(m) : PrevMember(m))
            if (IsItem(m)) NoteItemFacts(f, m, passes, shown, forwards, depth + 1);
        return;
    }
    const uint16_t layer = ItemLayer(item);
    const bool surface = item->subType & kPadSurface;
    if (passes) {
        if (kind == kItemLine || kind == kItemArc || kind == kItemSpiral || kind == kItemText ||
            (kind == kItemPad && surface))
            f.noted.Add(layer);
        else if (kind == kItemPad && layer != 0)
            f.throughUnmarked.Add(layer);
    }
    if (shown) {
        if (kind == kItemPad && !surface) f.throughShown.Add(layer);
        if ((marks & kItemMarkHighlight) && (kind == kItemLine || kind == kItemArc || kind == kItemSpiral ||
                                             kind == kItemPad || kind == kItemText))
            f.highlighted.push_back(item);
    }
}

// One walk over the list in the passes' order: its items end at the first
// header record met walking backwards; the pixel arrays are found among all
// members. The entries of an earlier walk, when given, name the members
// this one should meet, whose cells it asks for ahead (a hint only: what
// they name is never read). While it meets them in their order it stores
// none, so that a repaint of an unchanged list writes no list of them (and
// does not fill the room it handed on with the entries anew); at the first
// member that differs, those met before it are copied from the earlier
// list. Items for which no room is left are not noted (and not drawn).
// When `early` is given, the walk calls it once it has met `helpersAt`
// members, so that the helpers start while it walks the rest; when that
// answers a feed, the walk hands on the members it stores from then on, a
// few runs at a time: waking the helpers for every run cost the walk more.
void NoteListFacts(const Repaint& r, ListFacts& f, const ListEntries* earlier, size_t helpersAt,
                   const std::function<RunFeed*()>& early) {
    f.members.count = 0;
    f.marks.count = 0;
    size_t matched = 0;   // members met that are the earlier list's, not stored
    bool matching = earlier != nullptr;
    // Stores the members matched so far; false when there is no room for them.
    auto storeMatched = [&] {
        matching = false;
        if (!f.members.Reserve(matched)) return false;
        if (matched) std::memcpy(f.members.data(), earlier->items.data(), matched * sizeof(Cell*));
        f.members.count = matched;
        return true;
    };
    f.highlighted.clear();
    f.arrays.clear();
    f.noted = f.throughUnmarked = f.throughShown = LayerSet{};
    const size_t hints = earlier ? earlier->items.count : 0;
    bool items = true;
    RunFeed* feed = nullptr;
    for (Cell* m = r.forwards ? NextMember(r.list) : PrevMember(r.list); m && m != r.list;
         m = r.forwards ? NextMember(m) : PrevMember(m)) {
        const size_t at = f.marks.count;
        if (at + kWalkAhead < hints) __builtin_prefetch(earlier->items[at + kWalkAhead]);
        if (m->tag == kItemPixelArray) f.arrays.push_back(m);
        if (!items) continue;
        if (!IsItem(m)) {
            if (!r.forwards && m->tag == kTagHeaderRecord) items = false;   // the head records
            continue;
        }
        if (matching && !(at < hints && earlier->items[at] == m) && !storeMatched()) {
            items = false;
            continue;
        }
        if (feed && (at + 1) * sizeof(Cell*) > f.members.room.bytes) {
            // The room moves as it grows: the helpers end with the runs
            // they were handed.
            feed->Store(at / kEntriesARun * kEntriesARun, true);
            r.crew->Wait();
            feed = nullptr;
        }
        if ((!matching && !f.members.Reserve(at + 1)) || !f.marks.Reserve(at + 1)) {
            items = false;
            continue;
        }
        if (matching) matched++;
        else f.members.Push(m);
        f.marks.Push(ItemMarks(m));
        NoteItemFacts(f, m, true, true, r.forwards, 0);
        if (feed && (at + 1) % kStoredAHanding == 0) feed->Store(at + 1, false);
        if (at + 1 == helpersAt && early) feed = early();
    }
    if (feed) feed->Store(f.members.count, true);
    f.sameMembers = matching && matched == hints;
    if (matching && !f.sameMembers) storeMatched();   // fewer than before
    if (!r.forwards) std::reverse(f.arrays.begin(), f.arrays.end());
}

// The entry of an item.
ListEntry EntryOfItem(Cell* item) {
    ListEntry e{};
    e.layer = ItemLayer(item);
    e.kind = ItemKind(item);
    e.shape = CullShape::kNever;
    switch (e.kind) {
    case kItemLine: {   // as DrawInPass culls a Line or Fill
        LineData line;
        DecodeLine(&line, item);
        if (!line.text && !line.signal && line.bulge == 0) {
            e.a = line.x1, e.b = line.y1, e.c = line.x2, e.d = line.y2;
            e.width = line.width;
            e.firstVertex = line.firstVertex;
            e.colour = line.colour;
            e.flags = line.flags;
            e.shape = CullShape::kTrack;
            break;
        }
        const double h = line.width / 2;
        e.a = std::min(line.x1, line.x2) - h;
        e.b = std::min(line.y1, line.y2) - h;
        e.c = std::max(line.x1, line.x2) + h;
        e.d = std::max(line.y1, line.y2) + h;
        e.shape = CullShape::kBox;
        break;
    }
    case kItemArc: {
        ArcData arc;
        DecodeArc(&arc, item);
        e.a = arc.centerX, e.b = arc.centerY, e.c = arc.radius + arc.width;
        e.shape = CullShape::kSquare;
        break;
    }
    case kItemSpiral: {
        SpiralData spiral;
        DecodeSpiral(&spiral, item);
        e.a = spiral.centerX, e.b = spiral.centerY, e.c = std::max(spiral.radius1, spiral.radius2) + spiral.width;
        e.shape = CullShape::kSquare;
        break;
    }
    case kItemPad: {
        PadData pad;
        DecodePad(&pad, item);
        e.surface = item->subType & kPadSurface;
        e.a = pad.centerX, e.b = pad.centerY, e.c = std::max(pad.sizeX, pad.sizeY);
        e.shape = CullShape::kPadSquare;
        break;
    }
    case kItemText: {   // what the text pass draws lies within its reach
        TextData text;
        DecodeText(&text, item, nullptr);
        const double reach = TextReach(text);
        if (reach > 0) {
            e.a = text.x, e.b = text.y, e.c = reach;
            e.shape = CullShape::kSquare;
        }
        break;
    }
    default: break;
    }
    return e;
}

int BandThreadCount() {
    int n = RepaintThreadCount > 0 ? RepaintThreadCount : int(std::thread::hardware_concurrency());
    return std::clamp(n, 1, int(kMostRepaintThreads));
}

// The rows of the output that the bands share.
PixelRect BandArea() { return IntersectPixelRects(OutputClientRect.pixels, BackBufferBounds); }
int BandRows(const PixelRect& area) { return IsEmptyPixelRect(area) ? 0 : area.bottom - area.top + 1; }

// The bands a long list is drawn in: a thread a band, each of some rows;
// one for a cut repaint.
int MostBands() {
    const int rows = BandRows(BandArea());
    const bool cut = ExtraClipRect.left || ExtraClipRect.top || ExtraClipRect.right || ExtraClipRect.bottom;
    return cut ? 1 : std::min(BandThreadCount(), rows / kLeastBandRows);
}

EntrySpan SpanOf(const ListEntry& e) {
    double low = -HUGE_VAL, high = HUGE_VAL;
    if (e.shape == CullShape::kBox) low = e.b, high = e.d;
    else if (e.shape == CullShape::kTrack)
        low = std::min(e.b, e.d) - e.width / 2, high = std::max(e.b, e.d) + e.width / 2;
    else if (e.shape != CullShape::kNever) low = e.b - e.c, high = e.b + e.c;
    if (!(low <= high)) low = -HUGE_VAL, high = HUGE_VAL;
    float l = float(low), h = float(high);
    if (double(l) > low) l = std::nextafter(l, -HUGE_VALF);
    if (double(h) < high) h = std::nextafter(h, HUGE_VALF);
    const bool poll = e.kind == kItemArc || e.kind == kItemSpiral || (e.kind == kItemPad && !e.surface);
    return {l, h, e.layer, uint8_t(e.kind), poll, e.kind == kItemText, e.Kept(), e.surface};
}

bool EntryMeetsView(const BandView& v, const ListEntry& e) {
    switch (e.shape) {
    case CullShape::kBox: return BoxMeets(v.cull, e.a, e.b, e.c, e.d);
    case CullShape::kSquare: return SquareMeets(v.cull, e.a, e.b, e.c);
    case CullShape::kPadSquare: return SquareMeets(v.cull, e.a, e.b, e.c + v.maskSwell);
    case CullShape::kTrack: {   // as DrawLineInPass tests it
        const double h = e.width / 2;
        return BoxMeets(v.cull, std::min(e.a, e.c) - h, std::min(e.b, e.d) - h, std::max(e.a, e.c) + h,
                        std::max(e.b, e.d) + h);
    }
    default: return true;
    }
}

bool TextsHidden(const Repaint& r) { return ((r.w->DrawModes >> 16) & 3) == 0; }

BandView ViewOf(const Repaint& r) { return {{r.cx1, r.cy1, r.cx2, r.cy2}, r.maskSwell, TextsHidden(r)}; }

// Whether a band's own entries, chosen by an earlier repaint, are those
// this one would choose from the list's entries `made`.
bool BandKeeps(const BandEntries& band, const BandView& view, uint64_t made) {
    return band.made == made && band.view == view;
}

// What a band takes of a run of entries, or of the runs before one: its
// own entries, and the texts among them that meet its view.
struct Taken {
    size_t own = 0, texts = 0;
};

// What each of `bands` bands takes of a run.
Taken* RunTaken(const RepaintScratch& kept, size_t run, size_t bands) {
    return reinterpret_cast<Taken*>(kept.taken.At(run * bands * sizeof(Taken)));
}

// Chooses, among the list's entries from `from` to `to`, those that each
// band walks: those whose cull box meets its part of the view (views[b]),
// and the poll points among the others. Adds what band b takes to
// taken[b]; when `write`, also stores its entries into out[b] (but for a
// band without room), from the place taken[b] names on. The walk that counts finds the bands each
// entry comes near, one bit a band, into near[i]; the walk that writes
// reads them there, and so takes exactly what the count said.
template <bool write>
void ChooseOwn(const BandView* views, size_t bands, const ListEntries& list, const uint8_t* marks, size_t from,
               size_t to, uint8_t* near, BandEntries* out, Taken* taken) {
    static_assert(kMostRepaintThreads <= 8, "a band a bit of a byte");
    if (!write) {
        // The spans only choose which entries to test: they may take in a
        // few too many (the slack covers the mask swell and the rounding of
        // adding it, the floats their rounding outwards), never one too few.
        // A view out of range tests them all.
        float low[kMostRepaintThreads], high[kMostRepaintThreads];
        for (size_t b = 0; b < bands; b++) {
            const BandView& v = views[b];
            const double slack = std::fabs(v.maskSwell) + 1e-6 * (1 + std::fabs(v.cull.y1) + std::fabs(v.cull.y2));
            const double l = v.cull.y1 - slack, h = v.cull.y2 + slack;
            low[b] = -HUGE_VALF, high[b] = HUGE_VALF;
            if (!std::isfinite(l) || !std::isfinite(h)) continue;
            if (l > -FLT_MAX) low[b] = std::nextafter(float(l), -HUGE_VALF);
            if (h < FLT_MAX) high[b] = std::nextafter(float(h), HUGE_VALF);
        }
        for (size_t i = from; i < to; i++) {
            const EntrySpan& s = list.spans[i];
            uint32_t bits = 0;
            for (size_t b = 0; b < bands; b++) bits |= uint32_t(s.high >= low[b] && s.low <= high[b]) << b;
            near[i] = uint8_t(bits);
        }
    }
    const uint32_t all = (uint32_t(1) << bands) - 1;
    const bool textsHidden = views[0].textsHidden;   // the same for every band of a repaint
    // A culled entry only makes the passes that do not pass it by look for
    // input; looking twice with nothing drawn between is looking once, so a
    // culled entry that follows one of the same kind, layer and pad type
    // (which a pass passes by alike) is left out: most of a band's list was
    // the through-hole pads outside its rows, in long runs.
    const EntrySpan* lastCulled[kMostRepaintThreads] = {};   // the band's last entry taken, when culled
    for (size_t i = from; i < to; i++) {
        const EntrySpan& s = list.spans[i];
        const bool poll = s.pollPoint || (s.text && textsHidden);
        for (uint32_t left = poll ? all : near[i]; left; left &= left - 1) {
            const int b = __builtin_ctz(left);
            const ListEntry& e = list.entries[i];
            const bool meets = (near[i] >> b & 1) && EntryMeetsView(views[b], e);
            if (!meets && !poll) continue;
            if (!meets) {
                const EntrySpan* last = lastCulled[b];
                if (last && last->kind == s.kind && last->layer == s.layer && last->surface == s.surface) continue;
            }
            lastCulled[b] = meets ? nullptr : &s;
            const bool keeps = meets && e.Kept();
            Taken& t = taken[b];
            if (write && out[b].own) {
                OwnEntry own{};
                if (keeps) own.entry = &e;
                else own.item = list.items[i];
                own.layer = s.layer, own.marks = marks[i], own.kind = s.kind;
                own.surface = s.surface, own.culled = !meets, own.kept = keeps;
                out[b].own[t.own] = own;
            }
            t.own++;
            t.texts += meets && e.kind == kItemText;
        }
    }
}

// Room for each band's own entries, as counted: parts of the one shared
// block, or a band's own room when that is refused. A band given none
// takes no entries (and draws no items).
void HoldBandRooms(RepaintScratch& kept, size_t bands, const Taken* totals) {
    auto bytesOf = [](const Taken& t) { return t.own * sizeof(OwnEntry); };
    size_t all = 0;
    for (size_t b = 0; b < bands; b++) all += bytesOf(totals[b]);
    const bool shared = kept.bandRoom.Hold(all);
    size_t at = 0;
    for (size_t b = 0; b < bands; b++) {
        BandEntries& band = kept.bands[b];
        const size_t bytes = bytesOf(totals[b]);
        uint8_t* room = nullptr;
        if (shared) room = kept.bandRoom.At(at);
        else if (band.room.Hold(bytes)) room = band.room.At(0);
        at += bytes;
        band.own = reinterpret_cast<OwnEntry*>(room);
    }
}

// The making of a list's entries and of what each band takes of them. A
// first repaint of a long list begins it on the helpers while its walk
// still goes on (BeginMaking), the helpers taking each run as the walk
// stores it; MakeAndChoose makes the rest.
struct EntryMaking {
    RunFeed feed;
    bool begun = false;             // the helpers began as the walk went on
    std::vector<BandView> views;    // the views they counted for
    Cell* const* items = nullptr;   // the walk's members, as it stores them
};

// Makes the entries of the members from `from` to `to` of a run when
// `decode`, and counts what each band takes of them when `choose`.
void MakeRun(ListEntries& made, Cell* const* items, const std::vector<BandView>& views, RepaintScratch& kept,
             size_t run, size_t from, size_t to, bool decode, bool choose) {
    if (decode) {
        for (size_t i = from; i < to; i++) {
            made.entries[i] = EntryOfItem(items[i]);
            made.spans[i] = SpanOf(made.entries[i]);
        }
    }
    if (choose) {
        Taken* taken = RunTaken(kept, run, views.size());
        std::fill_n(taken, views.size(), Taken{});
        ChooseOwn<false>(views.data(), views.size(), made, nullptr, from, to, kept.nearBands.At(0), nullptr, taken);
    }
}

// Makes and counts, for the views the making began with, each run the
// feed hands out until it has none left.
void MakeFedRuns(EntryMaking& m, ListEntries& made, RepaintScratch& kept) {
    for (size_t run, from, to; m.feed.Take(&run, &from, &to);)
        MakeRun(made, m.items, m.views, kept, run, from, to, true, true);
}

// Called by the walk of a first repaint once it has stored enough members
// in `f` for every band: makes the entries of the runs it stores from now
// on, for these views, on `helpers` helpers, with room for as many
// members as the walk's room holds. Answers the feed the walk stores them
// into; null when the making was not begun (as when the room is refused).
RunFeed* BeginMaking(EntryMaking& m, ListEntries& made, uint64_t making, const std::vector<BandView>& views,
                     RepaintScratch& kept, const ListFacts& f, RepaintCrew& crew, int helpers) {
    const size_t most = f.members.room.bytes / sizeof(Cell*);
    made.made = making;
    if (!HoldEntries(made, most, 0) || !kept.nearBands.Hold(most) ||
        !kept.taken.Hold(RunsOf(most) * views.size() * sizeof(Taken)))
        return nullptr;
    for (BandEntries& band : kept.bands) band.made = 0, band.count = 0;
    m.views = views;
    m.items = f.members.data();
    m.feed.Store(f.members.count / kEntriesARun * kEntriesARun, false);
    m.begun = crew.StartEarly(helpers, [&m, &made, &kept](int) { MakeFedRuns(m, made, kept); });
    return m.begun ? &m.feed : nullptr;
}

// The entries of the list's items when `decode`, and the own entries of
// the bands of these views when not all keep those of an earlier repaint;
// of a long list on as many threads as the bands use. The threads take the
// items in runs of kEntriesARun, each the next run not taken: items cost
// very unequal time (a text's reach is measured with the glyphs of its
// font, a Fill's outline is walked whole), and a list holds its kinds in
// long stretches, so that fixed pieces left the thread with the fills
// working long after the others had ended. A thread counts what each band
// takes of a run as soon as it has made its entries, while they are in its
// cache; then each band's list is given its room and the runs are walked
// again to write it, each run at the place its count gives: each band
// choosing from the whole list read every entry near it again from memory.
// What the helpers began as the walk went on is ended first and kept: the
// entries of the runs they made, and their counts when they counted for
// these views.
void MakeAndChoose(ListEntries* made, bool decode, uint64_t making, const std::vector<BandView>& views,
                   RepaintScratch& kept, const uint8_t* marks, RepaintCrew& crew, EntryMaking& m) {
    const size_t n = made->items.count, bands = views.size();
    size_t madeRuns = 0;     // runs whose entries the helpers made as the walk went on
    bool counted = false;    // and counted for these views
    decode = decode || m.begun;
    if (m.begun) {
        MakeFedRuns(m, *made, kept);
        crew.Wait();
        madeRuns = RunsOf(m.feed.Stored());
        counted = m.views == views;
    }
    if (decode) {
        made->made = making;
        if (!HoldEntries(*made, n, std::min(madeRuns * kEntriesARun, n))) madeRuns = 0;
    }
    const size_t count = made->count;
    bool choose = false;
    for (size_t b = 0; b < bands; b++) choose = choose || !BandKeeps(kept.bands[b], views[b], made->made);
    if (!choose && !decode) return;
    // When not all keep their entries, none does: all choose anew.
    const size_t runs = RunsOf(count);
    if (choose) {
        for (BandEntries& band : kept.bands) band.made = 0, band.count = 0;
        const size_t keep = counted ? madeRuns : 0;
        if (!kept.nearBands.Grow(count, std::min(keep * kEntriesARun, count)) ||
            !kept.taken.Grow(runs * bands * sizeof(Taken), keep * bands * sizeof(Taken))) {
            made->count = 0;   // no band has room, so none draws its items; the next repaint makes the entries anew
            return;
        }
    }
    const int threads = int(std::min(size_t(BandThreadCount()), std::max(count / kLeastEntriesAThread, size_t(1))));
    // Each walk hands out the runs from `first` on; those that no helper
    // takes are walked on this thread.
    auto inParallel = [&](size_t first, auto&& walkRun) {
        m.feed.Restart(count, first);
        auto part = [&] {
            for (size_t run, from, to; m.feed.Take(&run, &from, &to);) walkRun(run, from, to);
        };
        if (threads <= 1) return part();
        crew.Start(threads - 1, [&](int) { part(); });
        part();
        crew.Wait();
    };
    const size_t first = counted || !choose ? madeRuns : 0;
    if (first < runs) {
        inParallel(first, [&](size_t run, size_t from, size_t to) {
            MakeRun(*made, made->items.data(), views, kept, run, from, to, decode && run >= madeRuns, choose);
        });
    }
    if (!choose) return;
    Taken totals[kMostRepaintThreads];
    for (size_t run = 0; run < runs; run++) {
        for (size_t b = 0; b < bands; b++) {
            Taken& t = RunTaken(kept, run, bands)[b];
            const Taken before = totals[b];
            totals[b].own += t.own, totals[b].texts += t.texts;
            t = before;
        }
    }
    HoldBandRooms(kept, bands, totals);
    inParallel(0, [&](size_t run, size_t from, size_t to) {
        ChooseOwn<true>(views.data(), bands, *made, marks, from, to, kept.nearBands.At(0), kept.bands,
                        RunTaken(kept, run, bands));
    });
    for (size_t b = 0; b < bands; b++) {
        BandEntries& band = kept.bands[b];
        if (!band.own) continue;
        band.count = totals[b].own;
        band.made = made->made;
        band.view = views[b];
        band.texts = totals[b].texts;
    }
}

// The bands of rows a repaint is drawn in: one, the whole view, drawn on
// this thread; or several, one a helper thread, each drawing only its rows
// and walking only the items whose cull box comes near them (Components
// and texts without a reach are walked by every band). Input that waits
// already, a small repaint or a cut one are drawn on this thread alone.
struct BandPlan {
    std::vector<PixelRect> rects;   // each band's rows, when there are several
    std::vector<BandView> views;    // each band's
};

BandPlan PlanBands(const Repaint& r, size_t items) {
    BandPlan plan;
    const PixelRect area = BandArea();
    const int rows = BandRows(area);
    int n = MostBands();
    if (RepaintThreadCount <= 0) n = std::min(n, int(items / kLeastItemsABand));
    if (n <= 1 || RepaintInputPending()) {
        plan.views.push_back(ViewOf(r));
        return plan;
    }
    const EditingWindow* w = r.w;
    const double z = w->Zoom;
    for (int i = 0; i < n; i++) {
        const PixelRect band = {BackBufferBounds.left, area.top + int32_t(int64_t(rows) * i / n),
                                BackBufferBounds.right, area.top + int32_t(int64_t(rows) * (i + 1) / n) - 1};
        BandView view = ViewOf(r);
        view.cull.y1 = std::max(r.vy1, (w->WindowRect.bottom - (band.bottom + 1 + kBandCullMargin)) / z + w->ViewOrigin.y);
        view.cull.y2 = std::min(r.vy2, (w->WindowRect.bottom - (band.top - kBandCullMargin)) / z + w->ViewOrigin.y);
        plan.rects.push_back(band);
        plan.views.push_back(view);
    }
    return plan;
}

// Notes the list's facts and finds its members in walk order. A document's
// entries are kept between repaints while it has not changed: true when
// they are to be made anew (always for a built-in picture, which is small).
bool NoteList(const Repaint& r, RepaintScratch& kept, EntryMaking& m, uint64_t making) {
    ListFacts& f = kept.facts;
    if (r.forwards) {
        NoteListFacts(r, f, nullptr, 0, nullptr);
        kept.picture.items.Swap(f.members);
        return true;
    }
    const uint32_t serial = DocumentChangeSerial.load(), fontSerial = FontChangeSerial.load();
    const ListEntries& earlier = kept.entries;
    const bool mayKeep = kept.head == r.list && kept.serial == serial && kept.fontSerial == fontSerial &&
                         earlier.count == earlier.items.count;
    // Entries to be made are made on the helpers that draw the bands
    // beyond the first: when the list proves long enough for them all,
    // they are started while the walk goes on; for a list not drawn here
    // just before (its first repaint, mostly) they make the entries of the
    // members the walk stores meanwhile. (Kept entries go straight to the
    // bands, whose helpers each start drawing as soon as it runs.)
    const int bands = MostBands();
    const size_t helpersAt = kLeastItemsABand * size_t(bands);
    const ListEntries* hints = kept.head == r.list ? &earlier : nullptr;
    std::function<RunFeed*()> early;
    if (!mayKeep && bands > 1) {
        early = [&]() -> RunFeed* {
            if (!hints)
                return BeginMaking(m, kept.entries, making, PlanBands(r, helpersAt).views, kept, f, *r.crew, bands);
            r.crew->StartEarly(bands);
            return nullptr;
        };
    }
    NoteListFacts(r, f, hints, helpersAt, early);
    const bool same = mayKeep && f.sameMembers;
    if (!same) {
        kept.head = r.list;
        kept.serial = serial;
        kept.fontSerial = fontSerial;
        if (!f.sameMembers) kept.entries.items.Swap(f.members);
    }
    // Marks change without the change serial: the bands' own entries hold
    // them, so other marks choose their entries afresh.
    // Taken rather than copied: the walk writes its marks afresh each time.
    if (!kept.bandMarks.Same(f.marks)) {
        kept.bandMarks.Swap(f.marks);
        for (BandEntries& band : kept.bands) band.made = 0;
    }
    return !same;
}

// Draws one prepared list: the background and grid, the pixel arrays, a
// schematic's component fills, the layer passes in their order and the
// highlight pass, stopping early when the repaint is interrupted.
void DrawListBody(Repaint& r, bool noBackground) {
    EditingWindow* w = r.w;
    // Entries chosen anew are mostly a view at a new zoom, where a band
    // measures each of its texts: room for their measures at once, rather
    // than a list grown and copied through new pages on every band. The
    // count is read once, by the repaint that chose them.
    if (r.helper && r.band->texts) r.measured.reserve(r.band->texts);
    r.band->texts = 0;
    const std::vector<Cell*> layers = LayerRecords(r.list);
    const int current = CurrentPixelArrayNumber(w);
    std::vector<ArrayPlace> arrays;
    int covering = -1;
    if (!noBackground) {
        if (current >= 0) arrays = r.arrays ? *r.arrays : TopLevelArrays(r);
        Extents box;
        covering = CoveringArray(r, arrays, current, &box);
        BackgroundAndGrid(r, arrays, covering, box);
    }

    r.currentLayer = CurrentLayer(w);
    Cell* currentRecord = FindLayer(r.list, uint16_t(r.currentLayer));
    if (!currentRecord && !layers.empty()) currentRecord = layers.front();
    LayerEntry currentEntry = currentRecord ? EntryOf(currentRecord) : LayerEntry{0, 0, true};
    if (currentRecord && currentRecord->value != r.currentLayer) currentEntry.type = 0;
    if (currentRecord) r.currentLayer = currentRecord->value;

    if (!noBackground && current >= 1 && !r.interrupted) PixelArrayPass(r, arrays, covering, current);

    if (DataFileKind(r.list) == kEditorSchematic && !r.currentOnly) {
        WalkOwn(r, false, [](const OwnEntry& e) { return e.kind != kItemComponent; }, [&](Cell* item, Cell* component) {
            if (ItemMarks(item) & kItemMarkMask) return false;
            if (ItemKind(item) == kItemComponent) return true;
            if (!component || ItemKind(item) != kItemLine) return false;
            LineData fill;
            DecodeLine(&fill, item);
            if (!fill.firstVertex) return false;
            Cell* layer = FindLayer(r.list, fill.layer);
            Cell* screen = layer ? FindSubCell(layer, kLayerCodeScreen) : nullptr;
            if (!screen || HiddenColour(ScreenColourWord(screen))) return false;
            fill.colour = int32_t(ToScreenColour(ScreenColourWord(screen)));
            DrawFillItem(w, &fill, FillDrawMode(w->DrawModes));
            r.drawn++;
            return false;
        });
    }

    std::vector<LayerEntry> entries;
    for (Cell* rec : layers) entries.push_back(EntryOf(rec));
    const std::vector<int32_t> order = LayerPassOrder(entries, uint16_t(r.currentLayer), w->DrawModes, r.currentOnly);
    const bool ascending = w->DrawModes & kDrawModeAscendingLayers;
    bool haveMark = false;
    int64_t mark = 0;
    uint32_t lastColour = 0;
    bool lastHidden = true;
    for (int32_t step : order) {
        if (r.interrupted) break;
        if (step == kThroughHolePass) {
            ThroughHolePass(r, layers, lastColour, lastHidden);
            continue;
        }
        const bool isCurrent = step == r.currentLayer;
        const bool fixed = isCurrent || step == 0;   // the current and pad master passes always run
        // Empty layers are skipped: after each pass the nearest layer beyond
        // its own, in pass order, that holds an item a layer pass draws
        // (through pads and pixel arrays have passes of their own) is
        // looked up; the layers before that one would draw nothing. With no
        // such layer every later pass but the fixed ones is skipped. The
        // current pass runs out of order, so its look-up is not used.
        if (!fixed && haveMark && (ascending ? step < mark : step > mark)) continue;
        Cell* rec = FindLayer(r.list, uint16_t(step));
        if (!rec) continue;
        Cell* screen = FindSubCell(rec, kLayerCodeScreen);
        const uint32_t colour = screen ? ToScreenColour(ScreenColourWord(screen)) : 0;
        const bool hidden = !screen || HiddenColour(colour);
        lastColour = colour;
        lastHidden = hidden;
        if (hidden) continue;
        LayerPass(r, rec, isCurrent ? currentEntry.type : EntryOf(rec).type, colour);
        if (!isCurrent) {
            haveMark = true;
            const int32_t next = ascending ? r.facts->noted.Above(step) : r.facts->noted.Below(step);
            mark = next >= 0 ? next : ascending ? INT64_MAX : INT64_MIN;
        }
    }
    if (!r.interrupted) HighlightPass(r);
}

// Draws the prepared list in the planned bands. This thread looks for
// input meanwhile, as the repaint does between items, and stops the
// helpers when it comes; they are joined before it returns.
void DrawListInBands(Repaint& r, bool noBackground, const BandPlan& plan) {
    const int n = int(plan.rects.size());
    if (n <= 1) {
        DrawListBody(r, noBackground);
        return;
    }
    EditingWindow* w = r.w;
    std::atomic<bool> stop{false};
    std::vector<ArrayPlace> arrays;
    if (!noBackground && CurrentPixelArrayNumber(w) >= 0) arrays = TopLevelArrays(r);
    std::vector<Repaint> bands(size_t(n), r);
    for (int i = 0; i < n; i++) {
        Repaint& b = bands[size_t(i)];
        b.band = &KeptScratch().bands[i];
        b.arrays = &arrays;
        b.stop = &stop;
        b.helper = true;
        b.cy1 = plan.views[size_t(i)].cull.y1;
        b.cy2 = plan.views[size_t(i)].cull.y2;
    }
    const PixelRect clip = ClipRect;
    // The bands that no helper takes are drawn on this thread.
    const int started = r.crew->Start(n, [&](int i) {
        BeginHelperDraw(plan.rects[size_t(i)], clip);
        DrawListBody(bands[size_t(i)], noBackground);
        EndHelperDraw();
    });
    r.crew->Wait(std::chrono::milliseconds(std::max(RepaintPollInterval, int32_t(1))), [&] {
        if (!stop.load(std::memory_order_relaxed) && RepaintInputPending()) stop.store(true, std::memory_order_relaxed);
    });
    for (int i = started; i < n && !stop.load(std::memory_order_relaxed); i++) {
        SetOwnDrawBand(&plan.rects[size_t(i)]);
        ClipRect = IntersectPixelRects(clip, plan.rects[size_t(i)]);
        bands[size_t(i)].helper = false;
        bands[size_t(i)].stop = nullptr;
        DrawListBody(bands[size_t(i)], noBackground);
        if (bands[size_t(i)].interrupted) stop.store(true, std::memory_order_relaxed);
    }
    SetOwnDrawBand(nullptr);
    ClipRect = clip;
    r.interrupted = stop.load(std::memory_order_relaxed);
    for (const Repaint& b : bands) {
        r.interrupted = r.interrupted || b.interrupted;
        StoreTextMeasures(b.measured);
    }
}

void DrawList(Repaint& r, bool noBackground) {
    if (!PrepareList(r)) return;
    RepaintCrew& crew = ThreadCrew();
    r.crew = &crew;
    EntryMaking making;
    RepaintScratch& kept = KeptScratch();
    const uint64_t made = ++kept.lastMade;
    const bool decode = NoteList(r, kept, making, made);
    ListEntries* entries = r.forwards ? &kept.picture : &kept.entries;   // a built-in picture's are its own
    r.entries = entries;
    r.facts = &kept.facts;
    r.marks = r.forwards ? &kept.facts.marks : &kept.bandMarks;
    r.band = &kept.bands[0];
    // A built-in picture is small: drawn on this thread.
    const BandPlan plan = r.forwards ? BandPlan{{}, {ViewOf(r)}} : PlanBands(r, entries->items.count);
    MakeAndChoose(entries, decode, made, plan.views, kept, r.marks->data(), crew, making);
    DrawListInBands(r, noBackground, plan);
}

}  // namespace

void StartRepaintHelpers() { ThreadCrew().StartEarly(BandThreadCount()); }

int RefitResizedView(EditingWindow* window, int width, int height) {
    const ScreenRect& drawn = window->WindowRect;
    if (window->Zoom == 0.0 || (width == drawn.right - drawn.left && height == drawn.bottom - drawn.top)) return 0;
    double zoom;
    WorldPoint origin;
    if (!FittedView(window, drawn.right - drawn.left, drawn.bottom - drawn.top, &zoom, &origin)) return 0;
    if (window->Zoom != zoom || window->ViewOrigin.x != origin.x || window->ViewOrigin.y != origin.y) return 0;
    window->Zoom = 0;
    return 1;
}

std::vector<int32_t> LayerPassOrder(const std::vector<LayerEntry>& layers, uint16_t current, uint32_t drawModes,
                                    bool currentOnly) {
    std::vector<int32_t> order;
    if (layers.empty()) return order;
    const LayerEntry* cur = &layers.front();
    int currentType = 0;
    for (const LayerEntry& l : layers)
        if (l.number == current) {
            cur = &l;
            currentType = l.type;
            break;
        }
    const int currentNumber = cur->number;
    const bool copper = currentType == kLayerCopper;
    if (!currentOnly) {
        auto add = [&](const LayerEntry& l) {
            if (l.number == currentNumber || (copper && l.number == 0) || l.hidden) return;
            order.push_back(l.number);
        };
        if (drawModes & kDrawModeAscendingLayers)
            for (const LayerEntry& l : layers) add(l);
        else
            for (auto it = layers.rbegin(); it != layers.rend(); ++it) add(*it);
    }
    order.push_back(currentNumber);
    if (copper && layers.front().number != currentNumber) order.push_back(layers.front().number);
    order.push_back(kThroughHolePass);
    return order;
}

int RenderWindowContents(EditingWindow* window, int noBackground, int currentLayerOnly) {
    if (!window) return 0;
    XorColour = ToScreenColour(kXorOverlayColour);
    // Take the XOR overlays off before anything is drawn under them.
    DrawLocatorFrame(window);
    DrawCursorOverlay(window);

    Repaint r{};
    r.w = window;
    r.pollTime = std::chrono::steady_clock::now();
    r.currentOnly = currentLayerOnly != 0;
    Cell* document = window->ActiveDataFile;
    if (document) {
        r.list = document;
        DrawList(r, noBackground != 0);
    } else if ((window->SubWindowMark != kEditingWindowMark && window->LinkedWindow) ||
               window->SubWindowMark == kFileDialogPreviewMark) {
        // A pane that shows another window's document (the Quick Zoom
        // overview) is empty while that window shows nothing it can follow,
        // and a file dialog's preview is empty while it previews nothing (a
        // folder chosen, several rows): the built-in picture of the kind
        // last previewed would pass for the file chosen.
        if (!noBackground)
            while (NextVisibleRect(nullptr)) FillClipRect(window->BackgroundColor);
    } else {
        // The built-in picture of the editor kind, then the common picture
        // over it, fitted into the client area.
        Cell* picture = BuiltInPictureOfKind(EditorKindOf(window));
        Cell* common = &BuiltInPictures[0];
        const double width = window->WindowRect.right - window->WindowRect.left;
        const double height = window->WindowRect.bottom - window->WindowRect.top;
        const double zoom = std::min((width - 4) / 6.4, (height - 4) / 4.4);
        if (zoom > 0) {
            window->Zoom = zoom;
            window->ViewOrigin = {(6.4 - (width - 2) / zoom) / 2, (4.4 - (height + 2) / zoom) / 2};
        }
        r.currentOnly = true;
        r.forwards = true;
        for (Cell* list : {picture, common}) {
            if (!list || r.interrupted) continue;
            Repaint one = r;
            one.list = list;
            window->ActiveDataFile = list;   // the look-ups of the passes read the picture's records
            DrawList(one, noBackground != 0 || list == common);
            window->ActiveDataFile = nullptr;
            r.interrupted = one.interrupted;
        }
    }
    Overlays(window);
    return r.interrupted ? 0 : 1;
}

int DrawGridDots(EditingWindow* window, const PixelRect* rect) {
    const double spacing = window->DotSpacing, zoom = window->Zoom;
    if (!(spacing > 0) || !(zoom > 0)) return 0;
    const double pitchValue = spacing * zoom;
    if (!(pitchValue >= 8)) return 0;
    const int32_t pitch = pitchValue > 1e9 ? 1000000000 : int32_t(pitchValue);
    char text[32] = {0};
    int n = GetSetting("Grid Dot Size", text, sizeof text) ? std::atoi(text) : 0;
    if (n < 0) n = 0;
    if (n > 1000) n = 1000;
    const int32_t diameter = std::min(2 * n + 1, pitch / 12);
    PixelRect area = rect ? IntersectPixelRects(ClipRect, *rect) : ClipRect;
    if (IsEmptyPixelRect(area)) return 1;
    const double left = window->WindowRect.left, bottom = window->WindowRect.bottom;
    const double ox = window->ViewOrigin.x, oy = window->ViewOrigin.y;
    const double xLow = (area.left - left) / zoom + ox, xHigh = (area.right - left) / zoom + ox;
    const double yLow = (bottom - area.bottom) / zoom + oy, yHigh = (bottom - area.top) / zoom + oy;
    const double xEnd = std::ceil(xHigh / spacing) * spacing + 0.5 / zoom;
    const double yEnd = std::ceil(yHigh / spacing) * spacing + 0.5 / zoom;
    const double i0 = std::floor(xLow / spacing), j0 = std::floor(yLow / spacing);
    const PixelRect saved = ClipRect;
    ClipRect = area;
    for (double j = j0; j * spacing < yEnd; j++) {
        const int32_t row = TruncPixel(bottom - (j * spacing - oy) * zoom + 0.5);
        for (double i = i0; i * spacing < xEnd; i++)
            RasterDisc(window->DotColor, diameter, row, TruncPixel(zoom * (i * spacing - ox) + left + 0.5));
    }
    ClipRect = saved;
    return 1;
}

LocatorRect GetLocatorRect(const EditingWindow* window) { return window->Locator; }
void SetLocatorRect(EditingWindow* window, const LocatorRect& rect) { window->Locator = rect; }

void RunViewJobs(EditingWindow* window, uint32_t jobs) {
    if (!window || !(jobs & (kViewJobRepaint | kViewJobFit))) return;
    if ((jobs & kViewJobFit) && window->ActiveDataFile) {
        ListExtents(window->ActiveDataFile, &window->Extents[0], &window->Extents[1], &window->Extents[2],
                    &window->Extents[3]);
        window->Zoom = 0;
    }
    window->RedrawRequest |= kRepaintAll;
    InvalidateWindowRect(window->View, nullptr);
}

int32_t CurrentPixelArrayNumber(const EditingWindow* window) { return window->PixelArrayIndex; }
void SetCurrentPixelArrayNumber(EditingWindow* window, int32_t number) { window->PixelArrayIndex = number; }

int DrawLocatorFrame(EditingWindow* window) {
    if (!window->LinkedWindow || window->Zoom == 0) return 0;
    EditingWindow* owner = nullptr;
    for (Cell* node = NextMember(&EditingWindowList); node && node != &EditingWindowList; node = NextMember(node))
        if (WindowOfNode(node)->Frame == window->LinkedWindow) owner = WindowOfNode(node);
    if (!owner || owner->LogWindow == window->Frame) return 0;
    const LocatorRect l = GetLocatorRect(window);
    if (!(l.x1 < l.x2) || !(l.y1 < l.y2)) return 0;
    const double corners[5][2] = {{l.x1, l.y1}, {l.x2, l.y1}, {l.x2, l.y2}, {l.x1, l.y2}, {l.x1, l.y1}};
    for (int i = 0; i < 4; i++)
        DrawSegmentBetween(window, XorColour, 0, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1],
                           0);
    return 1;
}
