// A uniform grid of buckets over numbered boxes: the boxes that may meet a
// query box, without a walk over all of them. A query answers box numbers
// ascending, so a caller that tests the answers in that order decides
// exactly as a walk over every box in number order would; the answer may
// hold a few boxes that only come near (the caller's own test decides), but
// never misses one that meets the query.
#pragma once

#include <cstdint>
#include <vector>

struct GridBox {
    double x1, y1, x2, y2;   // corners in any order
};

struct BoxGrid {
    std::vector<GridBox> boxes;        // normalised: x1 <= x2, y1 <= y2
    double originX = 0, originY = 0, bucketSize = 1;
    int columns = 0, rows = 0;
    std::vector<uint32_t> bucketStart; // bucket b holds members[bucketStart[b] .. bucketStart[b + 1])
    std::vector<uint32_t> members;
    std::vector<uint32_t> wide;        // boxes spanning too many buckets, or not finite: offered to every query
    std::vector<uint32_t> seen;        // query stamps per box
    uint32_t stamp = 0;
};

// Indexes the boxes, numbered from 0 in the order given, at about `perBucket`
// boxes a bucket on an evenly covered area.
void BuildBoxGrid(BoxGrid* grid, const std::vector<GridBox>& boxes, double perBucket = 2.0);

// The numbers of the boxes that meet the query box grown by the margin,
// ascending, into `out` (cleared first).
void QueryBoxGrid(BoxGrid* grid, double x1, double y1, double x2, double y2, double margin,
                  std::vector<uint32_t>* out);
