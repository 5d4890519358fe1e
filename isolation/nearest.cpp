// Nearest-next search: the grid is built on the first question and again
// whenever three quarters of its points have gone, so the rings stay short
// as the work list empties.
#include "isolation/nearest.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers nearest-point questions from a square grid of buckets, walking outwards in rings from
// the asked position until no farther ring can win. Add stores a point and makes the grid stale,
// Remove only flags an entry, and Nearest calls Build when the grid is stale or mostly empty.
// Build discards the flagged points and files the rest, so the three public calls may come in any
// order. This constant bounds the grid's memory when the points are many or lie in a long strip.
constexpr int64_t kMostColumns = 4096;

}  // namespace

void NearestPoints::Add(double x, double y, uint32_t entry, uint8_t which) {
    points_.push_back({x, y, entry, which});
    // Both tables grow together, so one size check covers them; a first Add for entry 5 makes each
    // six long.
    if (removed_.size() <= entry) removed_.resize(size_t(entry) + 1, 0), pointsOf_.resize(size_t(entry) + 1, 0);
    pointsOf_[entry]++;
    live_++;
    built_ = false;
}

void NearestPoints::Remove(uint32_t entry) {
    // An unknown or already removed entry is passed over, so its points leave live_ once.
    if (entry >= removed_.size() || removed_[entry]) return;
    removed_[entry] = 1;
    live_ -= std::min<size_t>(live_, pointsOf_[entry]);
}

void NearestPoints::Build() {
    std::vector<Point> keep;
    keep.reserve(live_);
    for (const Point& p : points_)
        if (!removed_[p.entry]) keep.push_back(p);
    // The swap renumbers the points, so both bucket tables must be made again from here on.
    points_.swap(keep);
    live_ = liveAtBuild_ = points_.size();
    built_ = true;
    bucketStart_.clear();
    filed_.clear();
    columns_ = rows_ = 0;
    if (points_.empty()) return;
    double x1 = points_[0].x, y1 = points_[0].y, x2 = x1, y2 = y1;
    for (const Point& p : points_) {
        x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
    }
    // The floor keeps size_ above zero when the points share one x or one y.
    double w = std::max(x2 - x1, 1e-9), h = std::max(y2 - y1, 1e-9);
    // Aims at one point per bucket: 400 points over 100 by 25 give sqrt(2500 / 400) = 2.5, thus 41
    // columns and 11 rows.
    size_ = std::max({std::sqrt(w * h / double(points_.size())), w / kMostColumns, h / kMostColumns});
    originX_ = x1, originY_ = y1;
    columns_ = std::min(int64_t(w / size_) + 1, kMostColumns + 1);
    rows_ = std::min(int64_t(h / size_) + 1, kMostColumns + 1);
    std::vector<uint32_t> count(size_t(columns_ * rows_) + 1, 0);
    std::vector<uint32_t> bucket(points_.size());
    for (size_t k = 0; k < points_.size(); k++) {
        int64_t c = std::clamp(int64_t(std::floor((points_[k].x - originX_) / size_)), int64_t(0), columns_ - 1);
        int64_t r = std::clamp(int64_t(std::floor((points_[k].y - originY_) / size_)), int64_t(0), rows_ - 1);
        bucket[k] = uint32_t(r * columns_ + c);
        count[bucket[k] + 1]++;
    }
    // Counts were stored one place up, so the sums become starts: 2, 0 and 3 points turn {0, 2, 0,
    // 3} into {0, 2, 2, 5}.
    for (size_t b = 1; b < count.size(); b++) count[b] += count[b - 1];
    // Copied before the filing loop, which advances count as it places points.
    bucketStart_ = count;
    filed_.resize(points_.size());
    for (size_t k = 0; k < points_.size(); k++) filed_[count[bucket[k]]++] = uint32_t(k);
}

bool NearestPoints::Nearest(double x, double y, uint32_t* entry, uint8_t* which, double* d2) {
    if (!built_ || (liveAtBuild_ > 64 && live_ < liveAtBuild_ / 4)) Build();
    if (live_ == 0 || columns_ == 0) return false;
    bool found = false;
    double best = 0;
    uint32_t bestEntry = 0;
    uint8_t bestWhich = 0;
    auto offer = [&](const Point& p) {
        if (removed_[p.entry]) return;
        double dx = p.x - x, dy = p.y - y;
        double d = dx * dx + dy * dy;
        // The full tie order makes the answer independent of the order in which buckets are
        // scanned.
        if (!found || d < best || (d == best && (p.entry < bestEntry || (p.entry == bestEntry && p.which < bestWhich)))) {
            found = true, best = d, bestEntry = p.entry, bestWhich = p.which;
        }
    };
    auto scanBucket = [&](int64_t c, int64_t r) {
        if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return;
        size_t b = size_t(r * columns_ + c);
        for (uint32_t i = bucketStart_[b]; i < bucketStart_[b + 1]; i++) offer(points_[filed_[i]]);
    };
    // The tool's bucket, possibly outside the grid; far outside it is held
    // at a distance that still reaches every bucket in order.
    const double limit = double(kMostColumns) * 4;
    int64_t qc = int64_t(std::clamp(std::floor((x - originX_) / size_), -limit, limit));
    int64_t qr = int64_t(std::clamp(std::floor((y - originY_) / size_), -limit, limit));
    if (!std::isfinite(x) || !std::isfinite(y)) qc = qr = 0;
    // Buckets between q and the range 0 to n - 1: with n = 10, -3 gives 3, 4 gives 0 and 12 gives
    // 3.
    auto away = [](int64_t q, int64_t n) { return std::max<int64_t>({0, -q, q - (n - 1)}); };
    int64_t first = std::max(away(qc, columns_), away(qr, rows_));
    int64_t last = std::max({std::abs(qc), std::abs(qc - (columns_ - 1)), std::abs(qr), std::abs(qr - (rows_ - 1))});
    // A clamped bucket number no longer tells the real distance, so the early stop is off and the
    // rings run to the last.
    bool exact = std::fabs(x) < 1e300 && std::fabs(y) < 1e300 && (qc > -limit && qc < limit && qr > -limit && qr < limit);
    for (int64_t ring = first; ring <= last; ring++) {
        // A point in a bucket `ring` away lies at least ring - 1 buckets
        // off; one more is given for the rounding of the bucket numbers.
        if (found && exact && ring >= 2) {
            double reach = double(ring - 2) * size_;
            if (reach * reach > best * (1 + 1e-9)) break;
        }
        if (ring == 0) {
            scanBucket(qc, qr);
            continue;
        }
        int64_t c1 = std::max<int64_t>(qc - ring, 0), c2 = std::min<int64_t>(qc + ring, columns_ - 1);
        for (int64_t c = c1; c <= c2; c++) {
            scanBucket(c, qr - ring);
            scanBucket(c, qr + ring);
        }
        // The corners were scanned with the rows above, so the columns start one bucket in.
        int64_t r1 = std::max<int64_t>(qr - ring + 1, 0), r2 = std::min<int64_t>(qr + ring - 1, rows_ - 1);
        for (int64_t r = r1; r <= r2; r++) {
            scanBucket(qc - ring, r);
            scanBucket(qc + ring, r);
        }
    }
    if (!found) return false;
    *entry = bestEntry, *which = bestWhich, *d2 = best;
    return true;
}
