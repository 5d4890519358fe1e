// The nearest-next order of the milling files without a rescan of the whole
// work list for every cut: the entries' start points in a grid, searched in
// rings of buckets round the tool. The answer is the one a scan of the list
// in order would give: the smallest squared distance, on a tie the lowest
// entry number, then its first point. Points must be finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NearestPoints {
public:
    // A start point of entry `entry` (0 its first point, 1 its second).
    void Add(double x, double y, uint32_t entry, uint8_t which);
    // The nearest point of an entry not yet removed to (x, y); false when
    // every entry is removed. `d2` is (px - x)^2 + (py - y)^2 as the scan
    // computes it.
    bool Nearest(double x, double y, uint32_t* entry, uint8_t* which, double* d2);
    // Every point of the entry drops out.
    void Remove(uint32_t entry);

private:
    struct Point {
        double x, y;
        uint32_t entry;
        uint8_t which;
    };
    void Build();

    std::vector<Point> points_;          // as added
    std::vector<uint8_t> removed_;       // per entry
    std::vector<uint8_t> pointsOf_;      // per entry
    std::vector<uint32_t> bucketStart_;  // bucket b: filed_[bucketStart_[b] .. bucketStart_[b + 1])
    std::vector<uint32_t> filed_;        // point numbers
    size_t live_ = 0, liveAtBuild_ = 0;  // points of entries not removed
    bool built_ = false;
    double originX_ = 0, originY_ = 0, size_ = 1;
    int64_t columns_ = 0, rows_ = 0;
};
