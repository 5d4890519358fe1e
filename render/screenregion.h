// Screen regions: sets of screen pixels held as banded rectangle lists, the
// form the screen output walks (bands from top to bottom, left to right
// within a band). They describe what of a window is visible and what a
// drawing may touch; they never hold pixels. Building them from windows is
// the screen output's job (backbuffer.h), not this file's.
#pragma once

#include <cstdint>
#include <vector>

#include "core/windowtypes.h"

// The rectangles (right and bottom exclusive) are banded: sorted by top, then
// by left; rectangles of one band share top and bottom, do not overlap and do
// not touch; vertically adjacent bands with the same columns are merged.
// An empty list is the empty region. The list grows with what it must hold.
struct ScreenRegion {
    std::vector<ScreenRect> rects;
};

// The region of one rectangle; empty when the rectangle is (right <= left or
// bottom <= top).
ScreenRegion RegionFromRect(const ScreenRect& rect);

// a ∩ b, a − b and a ∪ b. The operands are unchanged; the result is banded.
ScreenRegion IntersectRegions(const ScreenRegion& a, const ScreenRegion& b);
ScreenRegion SubtractRegions(const ScreenRegion& a, const ScreenRegion& b);
ScreenRegion UniteRegions(const ScreenRegion& a, const ScreenRegion& b);

// The same with one rectangle, in place.
void IntersectRegionRect(ScreenRegion* region, const ScreenRect& rect);
void SubtractRegionRect(ScreenRegion* region, const ScreenRect& rect);

// 1 when the pixel (x, y) belongs to the region.
int RegionContainsPoint(const ScreenRegion& region, int32_t x, int32_t y);

inline bool IsEmptyRegion(const ScreenRegion& region) { return region.rects.empty(); }
