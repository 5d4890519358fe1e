// The scan index: boxes from the decoded items, a grid sized to hold a few
// items a bucket, and queries that answer each entry from its first bucket.
#include "nets/scanindex.h"

#include <algorithm>
#include <cmath>

#include "core/decode.h"
#include "core/items.h"
#include "core/measure.h"

namespace {

// The box an item's copper can reach, and the shape of a Line or Pad; 0 for
// kinds the scan never offers as candidates (Spirals, PixelArrays,
// Components, records).
int CopperBox(Cell* item, ScanEntry* e) {
    double *x1 = &e->x1, *y1 = &e->y1, *x2 = &e->x2, *y2 = &e->y2;
    e->shapeFlags = 0;
    e->shape.line = {};
    switch (ItemKind(item)) {
    case kItemLine: {   // a track, a bulged track (its arc) or a Fill (its outline)
        LineData line;
        DecodeLine(&line, item);
        e->shape.line = {line.x1, line.y1, line.x2, line.y2, line.width};
        if (line.firstVertex) e->shapeFlags = kScanShapeFill;
        else if (line.bulge == 0.0) e->shapeFlags = kScanShapeStraight;
        double half = line.width / 2.0;
        ArcData arc;
        if (line.firstVertex) {
            Cell* v = line.firstVertex;
            *x1 = *x2 = CellDouble(v);
            *y1 = *y2 = CellDouble(v->link);
            for (v = NextFillVertex(v); v; v = NextFillVertex(v)) {
                *x1 = std::min(*x1, CellDouble(v));
                *x2 = std::max(*x2, CellDouble(v));
                *y1 = std::min(*y1, CellDouble(v->link));
                *y2 = std::max(*y2, CellDouble(v->link));
            }
        } else if (line.bulge != 0.0 && BulgeToArc(&line, &arc)) {
            *x1 = arc.centerX - arc.radius;
            *x2 = arc.centerX + arc.radius;
            *y1 = arc.centerY - arc.radius;
            *y2 = arc.centerY + arc.radius;
        } else {
            *x1 = std::min(line.x1, line.x2);
            *x2 = std::max(line.x1, line.x2);
            *y1 = std::min(line.y1, line.y2);
            *y2 = std::max(line.y1, line.y2);
        }
        *x1 -= half;
        *y1 -= half;
        *x2 += half;
        *y2 += half;
        return 1;
    }
    case kItemArc: {   // the whole circle of the larger axis
        ArcData arc;
        DecodeArc(&arc, item);
        double r = std::fabs(arc.radius) + arc.width / 2.0;
        *x1 = arc.centerX - r;
        *x2 = arc.centerX + r;
        *y1 = arc.centerY - r;
        *y2 = arc.centerY + r;
        return 1;
    }
    case kItemPad: {   // the circle around every turn of the pad
        PadData pad;
        DecodePad(&pad, item);
        e->shape.pad = {pad.centerX, pad.centerY, pad.sizeX, pad.sizeY, pad.rotation};
        if ((pad.flags & kPadShapeMask) == kPadShapeRectangle) e->shapeFlags = kScanShapeRectangle;
        double r = std::hypot(pad.sizeX, pad.sizeY) / 2.0;
        *x1 = pad.centerX - r;
        *x2 = pad.centerX + r;
        *y1 = pad.centerY - r;
        *y2 = pad.centerY + r;
        return 1;
    }
    case kItemText: {   // a net label joins by its anchor point
        TextData text;
        DecodeText(&text, item, nullptr);
        *x1 = *x2 = text.x;
        *y1 = *y2 = text.y;
        return 1;
    }
    default:
        return 0;
    }
}

// Reads the outline of a Fill entry into the index.
void AttachOutline(NetScanIndex* index, ScanEntry* e) {
    e->outline = kNoScanOutline;
    if (!(e->shapeFlags & kScanShapeFill)) return;
    LineData line;
    DecodeLine(&line, e->item);
    e->outline = uint32_t(index->outlines.size());
    index->outlineSlot[e->item] = e->outline;
    index->outlines.emplace_back();
    ReadOutlineVertices(line.firstVertex, &index->outlines.back());
}

constexpr int kMostBucketsAnEntry = 4096;
// At most this many columns and rows, so that a bucket slot holds them.
constexpr int kMostColumns = 4096;

// Calls place(bucket, slot) for each bucket of entry k, or answers false
// when the entry spans too many buckets (it then belongs to `wide`).
template <typename Place>
bool ForEachBucketOf(const NetScanIndex* index, uint32_t k, Place place) {
    const ScanEntry& e = index->entries[k];
    double s = index->bucketSize;
    int c1 = int((e.x1 - index->originX) / s), c2 = int((e.x2 - index->originX) / s);
    int r1 = int((e.y1 - index->originY) / s), r2 = int((e.y2 - index->originY) / s);
    if ((int64_t(c2) - c1 + 1) * (int64_t(r2) - r1 + 1) > kMostBucketsAnEntry) return false;
    NetScanIndex::BucketSlot slot = {k, uint16_t(c1), uint16_t(r1), e.x1, e.y1, e.x2, e.y2};
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++) place(size_t(r) * index->columns + c, slot);
    return true;
}

// Lays the built entries out bucket after bucket: a count, then the places.
void PlaceEntries(NetScanIndex* index) {
    size_t buckets = size_t(index->columns) * size_t(index->rows);
    uint32_t n = uint32_t(index->entries.size());
    std::vector<uint32_t> next(buckets + 1, 0);
    for (uint32_t k = 0; k < n; k++)
        if (!ForEachBucketOf(index, k, [&](size_t b, const NetScanIndex::BucketSlot&) { next[b + 1]++; }))
            index->wide.push_back(k);
    for (size_t b = 1; b <= buckets; b++) next[b] += next[b - 1];
    index->bucketStart = next;
    index->slots.resize(next[buckets]);
    for (uint32_t k = 0; k < n; k++)
        ForEachBucketOf(index, k, [&](size_t b, const NetScanIndex::BucketSlot& slot) { index->slots[next[b]++] = slot; });
}

}  // namespace

int BuildNetScanIndex(NetScanIndex* index, Cell* dataFile, ScanBuckets buckets) {
    *index = NetScanIndex();
    index->dataFile = dataFile;
    if (!dataFile) return 0;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell* component) {
        if (ItemKind(item) == kItemComponent && !component) {
            ComponentData data;
            DecodeComponent(&data, item);
            index->componentSlot[item] = uint32_t(index->components.size());
            index->components.push_back({item, std::min(data.x1, data.x2), std::min(data.y1, data.y2),
                                         std::max(data.x1, data.x2), std::max(data.y1, data.y2)});
            return;
        }
        // Rat lines are no copper, and commands remove them while the index lives.
        if (item->value == kRatnestLayer && ItemKind(item) != kItemPad) return;
        ScanEntry e;
        if (!CopperBox(item, &e)) return;
        if (!std::isfinite(e.x1 + e.y1 + e.x2 + e.y2)) return;
        e.item = item;
        e.component = component;
        e.kind = ItemKind(item);
        e.layer = item->value;
        AttachOutline(index, &e);
        if (e.kind == kItemPad) index->padsByLayer[e.layer].push_back(uint32_t(index->entries.size()));
        index->entries.push_back(e);
    });
    size_t n = index->entries.size();
    if (n == 0) return 0;
    double x1 = index->entries[0].x1, y1 = index->entries[0].y1, x2 = x1, y2 = y1;
    double extents = 0;
    for (const ScanEntry& e : index->entries) {
        x1 = std::min(x1, e.x1);
        y1 = std::min(y1, e.y1);
        x2 = std::max(x2, e.x2);
        y2 = std::max(y2, e.y2);
        extents += (e.x2 - e.x1) + (e.y2 - e.y1);
    }
    // About two entries a bucket on a board evenly covered; for queries of
    // an item's box, buckets no smaller than an average entry, which would
    // otherwise sit in many buckets that each query walks again.
    double w = std::max(x2 - x1, 1e-9), h = std::max(y2 - y1, 1e-9);
    double size = std::sqrt(w * h * 2.0 / double(n));
    if (buckets == ScanBuckets::kBucketsForItems) size = std::max(size, extents / (2.0 * double(n)));
    size = std::max(size, std::max(w, h) / double(kMostColumns - 1));
    index->bucketSize = size;
    index->originX = x1;
    index->originY = y1;
    index->columns = int(w / size) + 1;
    index->rows = int(h / size) + 1;
    PlaceEntries(index);
    return int(n);
}

void QueryNetScanIndex(NetScanIndex* index, double x1, double y1, double x2, double y2, double margin,
                       std::vector<uint32_t>* out, const std::vector<uint64_t>* leaveOut) {
    out->clear();
    if (index->entries.empty()) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 -= margin;
    y1 -= margin;
    x2 += margin;
    y2 += margin;
    auto meets = [&](const ScanEntry& e) { return e.x2 >= x1 && e.x1 <= x2 && e.y2 >= y1 && e.y1 <= y2; };
    const uint64_t* left = leaveOut && leaveOut->size() * 64 >= index->entries.size() ? leaveOut->data() : nullptr;
    auto isLeftOut = [&](uint32_t k) { return left && (left[k / 64] >> (k % 64)) & 1; };
    for (uint32_t k : index->wide)
        if (!isLeftOut(k) && meets(index->entries[k])) out->push_back(k);
    double s = index->bucketSize;
    int c1 = std::max(0, int(std::floor((x1 - index->originX) / s)));
    int r1 = std::max(0, int(std::floor((y1 - index->originY) / s)));
    int c2 = std::min(index->columns - 1, int(std::floor((x2 - index->originX) / s)));
    int r2 = std::min(index->rows - 1, int(std::floor((y2 - index->originY) / s)));
    auto offer = [&](const NetScanIndex::BucketSlot& slot, int c, int r) {
        // Answered from the first visited bucket of the entry only.
        if (std::max<int>(slot.column, c1) != c || std::max<int>(slot.row, r1) != r || isLeftOut(slot.entry)) return;
        if (slot.x2 >= x1 && slot.x1 <= x2 && slot.y2 >= y1 && slot.y1 <= y2) out->push_back(slot.entry);
    };
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++) {
            size_t b = size_t(r) * index->columns + c;
            for (uint32_t i = index->bucketStart[b]; i < index->bucketStart[b + 1]; i++) offer(index->slots[i], c, r);
            if (!index->appended.empty())
                for (const NetScanIndex::BucketSlot& slot : index->appended[b]) offer(slot, c, r);
        }
    std::sort(out->begin(), out->end());
}

int AppendNetScanIndexItem(NetScanIndex* index, Cell* item) {
    ScanEntry e;
    if (index->columns == 0 || !CopperBox(item, &e)) return 0;
    if (!std::isfinite(e.x1 + e.y1 + e.x2 + e.y2)) return 0;
    double s = index->bucketSize;
    if (e.x1 < index->originX || e.y1 < index->originY || e.x2 >= index->originX + s * index->columns ||
        e.y2 >= index->originY + s * index->rows)
        return 0;
    e.item = item;
    e.component = nullptr;
    e.kind = ItemKind(item);
    e.layer = item->value;
    AttachOutline(index, &e);
    uint32_t k = uint32_t(index->entries.size());
    if (e.kind == kItemPad) index->padsByLayer[e.layer].push_back(k);
    index->entries.push_back(e);
    if (index->appended.empty()) index->appended.resize(size_t(index->columns) * size_t(index->rows));
    if (!ForEachBucketOf(index, k, [&](size_t b, const NetScanIndex::BucketSlot& slot) { index->appended[b].push_back(slot); }))
        index->wide.push_back(k);
    return 1;
}

const ScanComponentBox* EntryComponentBox(const NetScanIndex* index, const ScanEntry& entry) {
    if (!entry.component) return nullptr;
    auto it = index->componentSlot.find(entry.component);
    return it == index->componentSlot.end() ? nullptr : &index->components[it->second];
}

const FillOutline* EntryOutline(const NetScanIndex* index, const ScanEntry& entry) {
    return entry.outline == kNoScanOutline ? nullptr : &index->outlines[entry.outline];
}

const FillOutline* ItemOutline(const NetScanIndex* index, Cell* item) {
    auto it = index->outlineSlot.find(item);
    return it == index->outlineSlot.end() ? nullptr : &index->outlines[it->second];
}
