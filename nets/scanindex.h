// A box index of a document's copper for the net scan and the clearance
// checks: every Line, Fill, Arc, Pad and Text (top level and inside
// Components) with the box its copper can reach, in the order a walk of the
// document meets them. A query answers the items whose boxes meet a box in
// that same walk order, so whatever depends on order (the first signal met,
// the first violation) comes out as a walk over the whole document would.
// The index holds cell pointers: it is valid while no item is added,
// removed or moved; the marks and signals of items may change.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/cell.h"
#include "graphic/hittest.h"

// The shape of a Line or Pad as decoded when it was indexed, so that a
// query can measure it without reading its cells again.
struct ScanLineShape {
    double x1, y1, x2, y2, width;
};
struct ScanPadShape {
    double centerX, centerY, sizeX, sizeY, rotation;
};
constexpr uint8_t kScanShapeFill = 1;          // a Line with a vertex chain
constexpr uint8_t kScanShapeRectangle = 2;     // a rectangular Pad
constexpr uint8_t kScanShapeStraight = 4;      // a Line without outline or bulge
constexpr uint32_t kNoScanOutline = UINT32_MAX;

struct ScanEntry {
    Cell* item;
    Cell* component;            // the enclosing Component, or null at top level
    double x1, y1, x2, y2;      // world box of the item's copper
    uint8_t kind;
    uint8_t shapeFlags;         // kScanShapeFill, kScanShapeRectangle
    uint16_t layer;
    uint32_t outline;           // a Fill's slot in `outlines`, else kNoScanOutline
    union {
        ScanLineShape line;     // kind Line
        ScanPadShape pad;       // kind Pad
    } shape;
};

struct ScanComponentBox {
    Cell* component;
    double x1, y1, x2, y2;      // its stored Bounds
};

struct NetScanIndex {
    Cell* dataFile = nullptr;
    std::vector<ScanEntry> entries;            // in walk order
    std::vector<ScanComponentBox> components;  // in walk order
    std::unordered_map<Cell*, uint32_t> componentSlot;   // Component -> index in components
    std::unordered_map<uint16_t, std::vector<uint32_t>> padsByLayer;   // entry numbers, walk order
    // The vertices of each Fill read once (from the vertex cells its
    // decoded Line names), for the contact tests, and the slot of each Fill.
    std::vector<FillOutline> outlines;
    std::unordered_map<Cell*, uint32_t> outlineSlot;
    // A uniform grid of buckets of entry numbers, each with the first column
    // and row of the entry's buckets: a query answers an entry only from
    // the first of its buckets that it visits, so an entry in several
    // buckets is answered once without looking at it again. A slot also
    // holds a copy of the entry's box, so that a query walks its buckets
    // without reading the entries. The built buckets lie one after another
    // in `slots` (bucket b from bucketStart[b] to bucketStart[b + 1]);
    // entries appended later go to `appended`, a list a bucket made on the
    // first append. Entries that would span too many buckets stay in `wide`
    // and are offered to every query.
    struct BucketSlot {
        uint32_t entry;
        uint16_t column, row;     // the entry's first bucket
        double x1, y1, x2, y2;    // the entry's box
    };
    double originX = 0, originY = 0, bucketSize = 1;
    int columns = 0, rows = 0;
    std::vector<uint32_t> bucketStart;
    std::vector<BucketSlot> slots;
    std::vector<std::vector<BucketSlot>> appended;
    std::vector<uint32_t> wide;
};

// How the index sizes its buckets for the queries it will mostly answer: the
// boxes of items (the net scan, the clearance checks) or thin strips (the
// router's free distances). The answers are the same either way.
enum class ScanBuckets : uint8_t {
    kBucketsForItems,
    kBucketsForStrips,
};

// Builds the index of the document's items. Answers the number of entries.
int BuildNetScanIndex(NetScanIndex* index, Cell* dataFile, ScanBuckets buckets = ScanBuckets::kBucketsForItems);

// The entry numbers whose boxes meet the box (corners in any order, grown by
// the margin), ascending, that is in walk order, into `out` (cleared first).
// Entries whose bit is set in `leaveOut` (bit k % 64 of word k / 64), when
// given, are left out.
void QueryNetScanIndex(NetScanIndex* index, double x1, double y1, double x2, double y2, double margin,
                       std::vector<uint32_t>* out, const std::vector<uint64_t>* leaveOut = nullptr);

// Adds a new top-level item of the indexed document as the last of the
// walk, without a rebuild (exact when it was appended at the end). 0 when the
// item has no copper box or its box leaves the index's grid (nothing is
// added: build the index again), else 1.
int AppendNetScanIndexItem(NetScanIndex* index, Cell* item);

// The vertices read of an indexed Fill, or null for any other item.
const FillOutline* EntryOutline(const NetScanIndex* index, const ScanEntry& entry);
const FillOutline* ItemOutline(const NetScanIndex* index, Cell* item);

// The box of a Component's Bounds, or null for a top-level item.
const ScanComponentBox* EntryComponentBox(const NetScanIndex* index, const ScanEntry& entry);

// Calls fn(item, component) for every member of the document in walk order:
// top-level items, and each Component's inner items right after it (the
// Component itself is offered first). Header records are passed over.
template <typename Fn>
void WalkDocumentItems(Cell* dataFile, Fn fn) {
    for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
        if (m->tag == 14) continue;   // a HeaderRecord
        fn(m, static_cast<Cell*>(nullptr));
        if ((m->tag & 0x0F) == 15 && m->link) {
            Cell* inner = m->link;
            for (Cell* i = NextMember(inner); i && i != inner; i = NextMember(i)) fn(i, m);
        }
    }
}
