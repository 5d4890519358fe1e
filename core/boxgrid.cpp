// The box grid: one pass counts the boxes of each bucket, a second files
// them, so the buckets are slices of one array; a query stamps each box it
// offers so that a box in several buckets is answered once.
#include "core/boxgrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kMostBucketsABox = 4096;
constexpr int kMostColumns = 4096;

// Boxes are compared a little generously: the caller's own test is exact,
// and a box that only touches the query must not be lost to rounding.
double Slack(double a, double b) { return 1e-9 * (1.0 + std::max(std::fabs(a), std::fabs(b))); }

GridBox Normalised(const GridBox& b) {
    return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

bool Finite(const GridBox& b) { return std::isfinite(b.x1 + b.y1 + b.x2 + b.y2); }

struct Span {
    int c1, r1, c2, r2;
};

// The buckets a box covers, clamped to the grid.
Span SpanOf(const BoxGrid* grid, double x1, double y1, double x2, double y2) {
    double s = grid->bucketSize;
    auto column = [&](double x) {
        double c = std::floor((x - grid->originX) / s);
        return int(std::clamp(c, 0.0, double(grid->columns - 1)));
    };
    auto row = [&](double y) {
        double r = std::floor((y - grid->originY) / s);
        return int(std::clamp(r, 0.0, double(grid->rows - 1)));
    };
    return {column(x1), row(y1), column(x2), row(y2)};
}

}  // namespace

void BuildBoxGrid(BoxGrid* grid, const std::vector<GridBox>& boxes, double perBucket) {
    *grid = BoxGrid();
    grid->boxes.reserve(boxes.size());
    for (const GridBox& b : boxes) grid->boxes.push_back(Normalised(b));
    size_t n = grid->boxes.size();
    grid->seen.assign(n, 0);
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (const GridBox& b : grid->boxes) {
        if (!Finite(b)) continue;
        if (!any) x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2, any = true;
        x1 = std::min(x1, b.x1), y1 = std::min(y1, b.y1);
        x2 = std::max(x2, b.x2), y2 = std::max(y2, b.y2);
    }
    if (!any) {
        for (uint32_t k = 0; k < n; k++) grid->wide.push_back(k);
        return;
    }
    double w = std::max(x2 - x1, 1e-9), h = std::max(y2 - y1, 1e-9);
    double size = std::sqrt(w * h * std::max(perBucket, 0.01) / double(n));
    size = std::max({size, w / kMostColumns, h / kMostColumns});
    grid->bucketSize = size;
    grid->originX = x1;
    grid->originY = y1;
    grid->columns = std::min(int(w / size) + 1, kMostColumns + 1);
    grid->rows = std::min(int(h / size) + 1, kMostColumns + 1);
    size_t buckets = size_t(grid->columns) * size_t(grid->rows);
    std::vector<Span> spans(n);
    std::vector<uint32_t> count(buckets + 1, 0);
    for (uint32_t k = 0; k < n; k++) {
        const GridBox& b = grid->boxes[k];
        Span& s = spans[k];
        if (Finite(b)) s = SpanOf(grid, b.x1, b.y1, b.x2, b.y2);
        if (!Finite(b) || (int64_t(s.c2) - s.c1 + 1) * (int64_t(s.r2) - s.r1 + 1) > kMostBucketsABox) {
            grid->wide.push_back(k);
            s = {1, 1, 0, 0};   // files nowhere
            continue;
        }
        for (int r = s.r1; r <= s.r2; r++)
            for (int c = s.c1; c <= s.c2; c++) count[size_t(r) * grid->columns + c + 1]++;
    }
    for (size_t b = 0; b < buckets; b++) count[b + 1] += count[b];
    grid->bucketStart = count;
    grid->members.resize(count[buckets]);
    for (uint32_t k = 0; k < n; k++) {
        const Span& s = spans[k];
        for (int r = s.r1; r <= s.r2; r++)
            for (int c = s.c1; c <= s.c2; c++) grid->members[count[size_t(r) * grid->columns + c]++] = k;
    }
}

void QueryBoxGrid(BoxGrid* grid, double x1, double y1, double x2, double y2, double margin,
                  std::vector<uint32_t>* out) {
    out->clear();
    if (grid->boxes.empty()) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 -= margin + Slack(x1, x2), x2 += margin + Slack(x1, x2);
    y1 -= margin + Slack(y1, y2), y2 += margin + Slack(y1, y2);
    if (++grid->stamp == 0) {   // the stamps wrapped: start them over
        std::fill(grid->seen.begin(), grid->seen.end(), 0);
        grid->stamp = 1;
    }
    for (uint32_t k : grid->wide) {
        grid->seen[k] = grid->stamp;
        out->push_back(k);
    }
    bool finite = std::isfinite(x1 + y1 + x2 + y2);
    if (grid->columns > 0 && finite) {
        Span s = SpanOf(grid, x1, y1, x2, y2);
        for (int r = s.r1; r <= s.r2; r++)
            for (int c = s.c1; c <= s.c2; c++) {
                size_t b = size_t(r) * grid->columns + c;
                for (uint32_t i = grid->bucketStart[b]; i < grid->bucketStart[b + 1]; i++) {
                    uint32_t k = grid->members[i];
                    if (grid->seen[k] == grid->stamp) continue;
                    grid->seen[k] = grid->stamp;
                    const GridBox& e = grid->boxes[k];
                    if (e.x2 >= x1 && e.x1 <= x2 && e.y2 >= y1 && e.y1 <= y2) out->push_back(k);
                }
            }
    } else if (!finite) {
        // A query that is not finite cannot be placed: offer everything, as
        // a walk would.
        for (uint32_t k = 0; k < grid->boxes.size(); k++)
            if (grid->seen[k] != grid->stamp) out->push_back(k);
    }
    std::sort(out->begin(), out->end());
}
