// Banded rectangle lists and the three set operations on them. Every
// operation is one sweep over the horizontal bands that the two operands'
// edges cut the plane into: on each band the operands' column intervals are
// combined, and a band with the same columns as the one just above it is
// merged into it.
#include "render/screenregion.h"

#include <algorithm>

namespace {

enum RegionOp { kIntersect, kSubtract, kUnite };

struct Interval {
    int32_t left, right;   // right exclusive
};

bool Keeps(RegionOp op, bool inA, bool inB) {
    switch (op) {
    case kIntersect: return inA && inB;
    case kSubtract: return inA && !inB;
    case kUnite: return inA || inB;
    }
    return false;
}

// The column intervals of the band of `region` that covers row y, starting
// the search at *cursor (rows are asked for in increasing order).
void BandAt(const ScreenRegion& region, size_t* cursor, int32_t y, std::vector<Interval>* out) {
    out->clear();
    const std::vector<ScreenRect>& rects = region.rects;
    size_t i = *cursor;
    while (i < rects.size() && rects[i].bottom <= y) i++;
    *cursor = i;
    for (; i < rects.size() && rects[i].top <= y; i++)
        if (rects[i].bottom > y) out->push_back({rects[i].left, rects[i].right});
}

void CombineIntervals(const std::vector<Interval>& a, const std::vector<Interval>& b, RegionOp op,
                      std::vector<int32_t>* edges, std::vector<Interval>* out) {
    out->clear();
    edges->clear();
    for (const Interval& s : a) edges->insert(edges->end(), {s.left, s.right});
    for (const Interval& s : b) edges->insert(edges->end(), {s.left, s.right});
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < edges->size(); k++) {
        int32_t x0 = (*edges)[k], x1 = (*edges)[k + 1];
        while (ia < a.size() && a[ia].right <= x0) ia++;
        while (ib < b.size() && b[ib].right <= x0) ib++;
        bool inA = ia < a.size() && a[ia].left <= x0;
        bool inB = ib < b.size() && b[ib].left <= x0;
        if (!Keeps(op, inA, inB)) continue;
        if (!out->empty() && out->back().right == x0)
            out->back().right = x1;
        else
            out->push_back({x0, x1});
    }
}

ScreenRegion Combine(const ScreenRegion& a, const ScreenRegion& b, RegionOp op) {
    std::vector<int32_t> rows;
    for (const ScreenRect& r : a.rects) rows.insert(rows.end(), {r.top, r.bottom});
    for (const ScreenRect& r : b.rects) rows.insert(rows.end(), {r.top, r.bottom});
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    ScreenRegion result;
    std::vector<Interval> bandA, bandB, columns, previous;
    std::vector<int32_t> edges;
    size_t previousStart = 0;   // index of the first rectangle of the last band written
    size_t cursorA = 0, cursorB = 0;
    for (size_t k = 0; k + 1 < rows.size(); k++) {
        int32_t y0 = rows[k], y1 = rows[k + 1];
        BandAt(a, &cursorA, y0, &bandA);
        BandAt(b, &cursorB, y0, &bandB);
        CombineIntervals(bandA, bandB, op, &edges, &columns);
        if (columns.empty()) continue;
        bool merge = !result.rects.empty() && result.rects.back().bottom == y0 &&
                     previous.size() == columns.size() &&
                     std::equal(columns.begin(), columns.end(), previous.begin(),
                                [](const Interval& p, const Interval& q) {
                                    return p.left == q.left && p.right == q.right;
                                });
        if (merge) {
            for (size_t i = previousStart; i < result.rects.size(); i++) result.rects[i].bottom = y1;
            continue;
        }
        previousStart = result.rects.size();
        for (const Interval& s : columns) result.rects.push_back({s.left, y0, s.right, y1});
        previous = columns;
    }
    return result;
}

}  // namespace

ScreenRegion RegionFromRect(const ScreenRect& rect) {
    ScreenRegion region;
    if (rect.right > rect.left && rect.bottom > rect.top) region.rects.push_back(rect);
    return region;
}

ScreenRegion IntersectRegions(const ScreenRegion& a, const ScreenRegion& b) { return Combine(a, b, kIntersect); }
ScreenRegion SubtractRegions(const ScreenRegion& a, const ScreenRegion& b) { return Combine(a, b, kSubtract); }
ScreenRegion UniteRegions(const ScreenRegion& a, const ScreenRegion& b) { return Combine(a, b, kUnite); }

void IntersectRegionRect(ScreenRegion* region, const ScreenRect& rect) {
    *region = Combine(*region, RegionFromRect(rect), kIntersect);
}

void SubtractRegionRect(ScreenRegion* region, const ScreenRect& rect) {
    *region = Combine(*region, RegionFromRect(rect), kSubtract);
}

int RegionContainsPoint(const ScreenRegion& region, int32_t x, int32_t y) {
    for (const ScreenRect& r : region.rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 1;
    return 0;
}
