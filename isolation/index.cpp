// The index of a step: the ring's and the list's boxes in grids.
#include <algorithm>

#include "core/items.h"
#include "isolation/isolation.h"

// A pad's box already holds its half sizes, so only the clearance is added; other entries add half
// their width too: 0.01 and a clearance of 0.01 grow the box by 0.02.
GridBox SourceReach(const IsolationWork* work, const SourceEntry& e) {
    double grow = e.tag == kSourcePad ? work->padClearance : e.half + work->lineClearance;
    return {std::min(e.x1, e.x2) - grow, std::min(e.y1, e.y2) - grow, std::max(e.x1, e.x2) + grow,
            std::max(e.y1, e.y2) + grow};
}

IsolationIndexScope::IsolationIndexScope(IsolationWork* work) : work_(work), before_(work->index) {
    if (work->plainLoops) return;
    std::vector<GridBox> boxes;
    boxes.reserve(work->outlineRing.size());
    // One box per piece, in ring order, because the grid's answers are used as indexes into the
    // ring. Ring and list must therefore stay unchanged while the scope lives.
    for (const OutlinePiece& p : work->outlineRing) {
        if (p.tag == kItemArc) boxes.push_back({p.cx - p.radius, p.cy - p.radius, p.cx + p.radius, p.cy + p.radius});
        else boxes.push_back({p.x1, p.y1, p.x2, p.y2});
    }
    BuildBoxGrid(&index_.pieces, boxes);
    boxes.clear();
    for (const SourceEntry& e : work->sourceList) boxes.push_back(SourceReach(work, e));
    BuildBoxGrid(&index_.sources, boxes);
    work->index = &index_;
}

// Puts back the index found at the start, so scopes can nest.
IsolationIndexScope::~IsolationIndexScope() { work_->index = before_; }
