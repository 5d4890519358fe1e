// Fills: the PixelVertex chain of a Fill, the even-odd scan of its interior
// over the rows of each visible rectangle, its outline and its name. The
// scan and the outline pieces are bounded by the rectangle being drawn, so
// a Fill of any size costs what its visible part holds; vertices far off
// the screen are cut to it in doubles first, so the visible edges keep
// their direction.
#include "render/drawfills.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/items.h"
#include "core/textchain.h"
#include "render/circles.h"
#include "render/drawlines.h"
#include "render/raster.h"
#include "render/rasterdraw.h"
#include "render/viewhooks.h"

namespace {

constexpr double kFarPixels = 16777216.0;

bool StartsVertexPair(const Cell* c) {
    return c && (c->tag & 0x0F) == kLineVertexX && c->link && (c->link->tag & 0x0F) == kLineVertexY;
}

struct PixelPoint {
    double x, y;
};

// Sutherland-Hodgman against one side of the box: keeps the points with
// inside(p), adding the crossings. The even-odd interior inside the box is
// unchanged.
template <typename Inside, typename Cross>
std::vector<PixelPoint> ClipSide(const std::vector<PixelPoint>& in, Inside inside, Cross cross) {
    std::vector<PixelPoint> out;
    out.reserve(in.size() + 4);
    for (size_t i = 0; i < in.size(); i++) {
        const PixelPoint& a = in[(i + in.size() - 1) % in.size()];
        const PixelPoint& b = in[i];
        bool ia = inside(a), ib = inside(b);
        if (ib) {
            if (!ia) out.push_back(cross(a, b));
            out.push_back(b);
        } else if (ia) {
            out.push_back(cross(a, b));
        }
    }
    return out;
}

std::vector<PixelPoint> ClipPolygonToBox(const std::vector<PixelPoint>& poly, const PixelBox& box) {
    auto atX = [](const PixelPoint& a, const PixelPoint& b, double x) {
        return PixelPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    auto atY = [](const PixelPoint& a, const PixelPoint& b, double y) {
        return PixelPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    std::vector<PixelPoint> p = poly;
    p = ClipSide(p, [&](const PixelPoint& q) { return q.x >= box.left; },
                 [&](const PixelPoint& a, const PixelPoint& b) { return atX(a, b, box.left); });
    if (p.empty()) return p;
    p = ClipSide(p, [&](const PixelPoint& q) { return q.x <= box.right; },
                 [&](const PixelPoint& a, const PixelPoint& b) { return atX(a, b, box.right); });
    if (p.empty()) return p;
    p = ClipSide(p, [&](const PixelPoint& q) { return q.y >= box.top; },
                 [&](const PixelPoint& a, const PixelPoint& b) { return atY(a, b, box.top); });
    if (p.empty()) return p;
    return ClipSide(p, [&](const PixelPoint& q) { return q.y <= box.bottom; },
                    [&](const PixelPoint& a, const PixelPoint& b) { return atY(a, b, box.bottom); });
}

// A polygon in pixels in the order of a PixelVertex chain: the last vertex
// first, then every vertex, so that consecutive entries give every edge,
// the closing edge first.
struct PixelVertexAt {
    int32_t row, column;
};

void VerticesOfPoints(const std::vector<PixelPoint>& points, std::vector<PixelVertexAt>* out) {
    out->clear();
    if (points.empty()) return;
    out->reserve(points.size() + 1);
    for (size_t i = 0; i <= points.size(); i++) {
        const PixelPoint& p = points[i == 0 ? points.size() - 1 : i - 1];
        out->push_back({RoundPixel(p.y), RoundPixel(p.x)});
    }
}

void VerticesOfChain(const Cell* chain, std::vector<PixelVertexAt>* out) {
    out->clear();
    for (const Cell* v = chain; v; v = v->link) out->push_back({VertexRow(v), VertexColumn(v)});
}

// The screen points of a Fill's vertex list; false when a vertex is not a
// finite point. Vertices far off the screen are cut to it first.
bool ScreenPointsOfFill(EditingWindow* window, Cell* firstVertex, std::vector<PixelPoint>* points) {
    bool far = false;
    for (Cell* v = StartsVertexPair(firstVertex) ? firstVertex : nullptr; v; v = NextFillVertex(v)) {
        PixelPoint p{WorldToScreenX(window, GetCellValue(v)), WorldToScreenY(window, GetCellValue(v->link))};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        far = far || std::fabs(p.x) > kFarPixels || std::fabs(p.y) > kFarPixels;
        points->push_back(p);
    }
    if (far && points->size() > 1) {
        const OutputRect& c = OutputClientRect;
        *points = ClipPolygonToBox(*points, {c.left - 1024, c.top - 1024, c.right + 1024, c.bottom + 1024});
    }
    return true;
}

// The chain of the vertices, in their order.
Cell* ChainOfVertices(const std::vector<PixelVertexAt>& vertices) {
    Cell* head = nullptr;
    Cell** tail = &head;
    for (const PixelVertexAt& v : vertices) {
        Cell* c = AllocCell();
        if (!c) {
            FreePixelVertexChain(head);
            return nullptr;
        }
        c->a.i = v.row;
        c->b.i = v.column;
        *tail = c;
        tail = &c->link;
    }
    return head;
}

Cell* ChainOfPoints(const std::vector<PixelPoint>& points) {
    std::vector<PixelVertexAt> vertices;
    VerticesOfPoints(points, &vertices);
    return ChainOfVertices(vertices);
}

// The range [k0, k1] of steps (of `step` pixels from the edge's first end)
// whose pieces, grown by `grow`, can reach the ClipRect.
bool VisibleEdgeSteps(double x1, double y1, double x2, double y2, double step, int64_t n, double grow, int64_t* k0,
                      int64_t* k1) {
    const PixelRect& c = ClipRect;
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (!(length > 0) || !(step > 0)) {
        *k0 = 0;
        *k1 = n;
        return true;
    }
    const PixelBox box = {c.left - grow, c.top - grow, c.right + grow, c.bottom + grow};
    double t0, t1;
    if (!SegmentSpanInBox(x1, y1, x2, y2, box, &t0, &t1)) return false;
    *k0 = std::max<int64_t>(0, int64_t(std::floor(t0 * length / step)) - 2);
    *k1 = std::min<int64_t>(n, int64_t(std::ceil(t1 * length / step)) + 2);
    return *k0 <= *k1;
}

}  // namespace

Cell* BuildPixelVertexChain(EditingWindow* window, Cell* firstVertex) {
    std::vector<PixelPoint> points;
    if (!ScreenPointsOfFill(window, firstVertex, &points)) return nullptr;
    return ChainOfPoints(points);
}

Cell* PixelVertexChainOf(const int32_t* rows, const int32_t* columns, int count) {
    // Whole pixels as they are: rounding them again would move those left
    // of or below the origin by one.
    if (count < 1) return nullptr;
    std::vector<PixelVertexAt> vertices;
    vertices.reserve(size_t(count) + 1);
    for (int i = 0; i <= count; i++) {
        const int k = i == 0 ? count - 1 : i - 1;
        vertices.push_back({rows[k], columns[k]});
    }
    return ChainOfVertices(vertices);
}

void FreePixelVertexChain(Cell* chain) {
    while (chain) {
        Cell* next = chain->link;
        FreeCell(chain);
        chain = next;
    }
}

// ---- The crossing test

int EdgeRowTest(int32_t row, int32_t column, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    if (row < r1 || row > r2) return 0;
    if (r1 == r2) {   // horizontal on this row
        if (column < std::min(c1, c2) || column > std::max(c1, c2)) return 0;
        return 2;
    }
    if ((row == r1 && column == c1) || (row == r2 && column == c2)) return 2;
    return 1;
}

namespace {

// The column where an edge with r1 <= r2 crosses the row: a 0.32 fraction
// of the way down the edge (all of it from the last row on) times its
// width, rounded half up. It lies between c1 and c2.
int64_t CrossingAt(int32_t row, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    const int64_t dr = int64_t(r2) - r1, done = int64_t(row) - r1;
    uint32_t t;
    if (dr <= 0 || done >= dr) t = 0xFFFFFFFFu;
    else t = uint32_t((uint64_t(done) << 32) / uint64_t(dr));
    const int64_t dc = int64_t(c2) - c1;
    const uint64_t product = uint64_t(t) * uint64_t(dc < 0 ? -dc : dc);
    int64_t offset = int64_t(product >> 32) + int64_t((product >> 31) & 1);   // rounded half up
    return int64_t(c1) + (dc < 0 ? -offset : offset);
}

}  // namespace

int EdgeCrossingColumn(int32_t row, int32_t column, int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t* x) {
    const int64_t at = CrossingAt(row, r1, c1, r2, c2);
    *x = int32_t(at);
    return at == column ? 2 : at > column ? 1 : 0;
}

int PolygonCrossingTest(int32_t row, int32_t column, const Cell* chain, int32_t* nearest) {
    int count = 0;
    int32_t least = 0x7FFFFFFF;
    for (const Cell* a = chain; a && a->link; a = a->link) {
        const Cell* b = a->link;
        int32_t r1 = VertexRow(a), c1 = VertexColumn(a), r2 = VertexRow(b), c2 = VertexColumn(b);
        if (r1 > r2) {
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        int e = EdgeRowTest(row, column, r1, c1, r2, c2);
        if (e == 0) continue;
        if (e == 2) return 3;
        int32_t x;
        int side = EdgeCrossingColumn(row, column, r1, c1, r2, c2, &x);
        if (side == 0) continue;
        if (side == 2) return 4;
        // A crossing at an edge's upper end counts twice: a vertex that
        // the boundary passes through counts once, a local top or bottom
        // not at all.
        count += row == r1 ? 2 : 1;
        least = std::min(least, x);
    }
    if (count == 0) return 0;
    if (nearest) *nearest = least;
    return count & 1 ? 2 : 1;
}

// ---- Interior and outline
//
// The scan asks the crossing test's question at the start and end of every
// span. Asked edge by edge it costs a walk of the whole outline per pixel
// of boundary; here each row is prepared once from the edges that reach it
// (an active-edge list), and the answers come from that row's table: the
// columns where the test answers 3 or 4 (vertices, horizontal edges and
// crossings, merged into runs), and the crossings in column order with the
// weight of all crossings right of each. The answers are the test's own.

namespace {

// An edge in pixels with r1 <= r2.
struct ScanEdge {
    int32_t r1, c1, r2, c2;
};

struct RowCrossing {
    int32_t x;
    int weight;   // 2 on the edge's upper row, else 1
};

struct ColumnRun {
    int64_t first, last;
};

struct RowTable {
    std::vector<RowCrossing> crossings;   // by column
    std::vector<int> rightWeight;         // weight of crossings[i] and all after it
    std::vector<ColumnRun> onBoundary;    // disjoint, by column: the test answers 3 or 4 there
};

constexpr int kOnBoundary = 3;

// Sorts by `less`; the lists of one row hold a handful of entries, for
// which a plain insertion sort is the cheapest.
template <typename T, typename Less>
void SortRowList(std::vector<T>& list, Less less) {
    if (list.size() > 24) {
        std::sort(list.begin(), list.end(), less);
        return;
    }
    for (size_t i = 1; i < list.size(); i++) {
        T v = list[i];
        size_t j = i;
        for (; j > 0 && less(v, list[j - 1]); j--) list[j] = list[j - 1];
        list[j] = v;
    }
}

void BuildRowTable(int32_t row, const std::vector<ScanEdge>& active, RowTable* t) {
    t->crossings.clear();
    t->onBoundary.clear();
    for (const ScanEdge& e : active) {
        if (e.r1 == e.r2) {   // horizontal on this row
            t->onBoundary.push_back({std::min(e.c1, e.c2), std::max(e.c1, e.c2)});
            continue;
        }
        const int64_t x = CrossingAt(row, e.r1, e.c1, e.r2, e.c2);
        t->crossings.push_back({int32_t(x), row == e.r1 ? 2 : 1});
        t->onBoundary.push_back({x, x});
        if (row == e.r1) t->onBoundary.push_back({e.c1, e.c1});
        if (row == e.r2) t->onBoundary.push_back({e.c2, e.c2});
    }
    SortRowList(t->crossings, [](const RowCrossing& a, const RowCrossing& b) { return a.x < b.x; });
    t->rightWeight.resize(t->crossings.size() + 1);
    t->rightWeight.back() = 0;
    for (size_t i = t->crossings.size(); i-- > 0;) t->rightWeight[i] = t->rightWeight[i + 1] + t->crossings[i].weight;
    std::vector<ColumnRun>& runs = t->onBoundary;
    SortRowList(runs, [](const ColumnRun& a, const ColumnRun& b) { return a.first < b.first; });
    size_t kept = 0;
    for (const ColumnRun& run : runs) {
        if (kept && run.first <= runs[kept - 1].last + 1) runs[kept - 1].last = std::max(runs[kept - 1].last, run.last);
        else runs[kept++] = run;
    }
    runs.resize(kept);
}

// PolygonCrossingTest's answer at the column of the table's row; for 1 and
// 2 the nearest crossing right of it, for kOnBoundary the last column of
// the run of such answers it begins.
int RowAnswer(const RowTable& t, int64_t column, int64_t* nearest, int64_t* runEnd) {
    auto run = std::upper_bound(t.onBoundary.begin(), t.onBoundary.end(), column,
                                [](int64_t c, const ColumnRun& r) { return c < r.first; });
    if (run != t.onBoundary.begin() && std::prev(run)->last >= column) {
        *runEnd = std::prev(run)->last;
        return kOnBoundary;
    }
    auto right = std::upper_bound(t.crossings.begin(), t.crossings.end(), column,
                                  [](int64_t c, const RowCrossing& x) { return c < x.x; });
    const size_t i = size_t(right - t.crossings.begin());
    const int count = t.rightWeight[i];
    if (count == 0) return 0;
    *nearest = right->x;
    return count & 1 ? 2 : 1;
}

void ScanRow(const DrawTarget& target, uint32_t colour, const RowTable& t, int32_t row, const PixelRect& r,
             int pattern) {
    int64_t d = r.left;
    while (d <= r.right) {
        int64_t nearest = 0, runEnd = 0;
        const int a = RowAnswer(t, d, &nearest, &runEnd);
        if (a == 0) break;
        if (a == 1) d = nearest;   // the span begins at the polygon's left boundary
        if (d > r.right) break;
        int64_t j = d;
        while (j < r.right) {
            const int b = RowAnswer(t, j + 1, &nearest, &runEnd);
            if (b == kOnBoundary) j = std::min<int64_t>(runEnd, r.right);
            else if (b == 2) j = std::min<int64_t>(nearest, r.right);   // still inside
            else break;
        }
        if (pattern == kFillVerySparse) {
            for (int64_t c = d; c <= j; c++)
                if ((c & 3) == (row & 2)) DrawPixel(target, colour, row, c);
        } else {
            DrawLine(target, colour, 0, row, int32_t(d), row, int32_t(j));
        }
        if (j >= r.right) break;
        d = j + 1;
    }
}

void ScanPolygon(uint32_t colour, const std::vector<PixelVertexAt>& vertices, const PixelRect& rect, int pattern) {
    DrawTarget target;
    if (!ScreenDrawTarget(&target)) return;
    const PixelRect r = IntersectPixelRects(rect, ClipRect);
    if (IsEmptyPixelRect(r)) return;
    // The edges that reach the rows, in the order of their first row (those
    // starting above the rectangle count from its top): a counting sort,
    // the rows being few.
    std::vector<ScanEdge> reaching;
    for (size_t i = 0; i + 1 < vertices.size(); i++) {
        ScanEdge e = {vertices[i].row, vertices[i].column, vertices[i + 1].row, vertices[i + 1].column};
        if (e.r1 > e.r2) {
            std::swap(e.r1, e.r2);
            std::swap(e.c1, e.c2);
        }
        if (e.r2 < r.top || e.r1 > r.bottom) continue;
        reaching.push_back(e);
    }
    auto startRow = [&r](const ScanEdge& e) { return size_t(std::max(e.r1, r.top) - r.top); };
    std::vector<uint32_t> rowStart(size_t(int64_t(r.bottom) - r.top) + 2, 0);
    for (const ScanEdge& e : reaching) rowStart[startRow(e) + 1]++;
    for (size_t i = 1; i < rowStart.size(); i++) rowStart[i] += rowStart[i - 1];
    std::vector<ScanEdge> edges(reaching.size());
    for (const ScanEdge& e : reaching) edges[rowStart[startRow(e)]++] = e;
    std::vector<ScanEdge> active;
    RowTable table;
    size_t next = 0;
    for (int32_t row = r.top; row <= r.bottom; row++) {
        if (pattern != 0 && (row & 1)) continue;
        while (next < edges.size() && edges[next].r1 <= row) active.push_back(edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [row](const ScanEdge& e) { return e.r2 < row; }),
                     active.end());
        if (active.empty()) {
            if (next == edges.size()) break;
            continue;
        }
        BuildRowTable(row, active, &table);
        ScanRow(target, colour, table, row, r, pattern);
    }
}

int DrawOutline(uint32_t colour, const std::vector<PixelVertexAt>& vertices, int32_t pen, int style) {
    if (style == kFillNoOutline) return 0;
    if (pen == 0) pen = 1;
    DrawTarget target;
    const bool drawable = ScreenDrawTarget(&target);
    // A solid edge of no length sets what the edge before it set at its end
    // (the closing edge comes first and ends where the outline starts), so
    // with a stored colour it can be passed over. Small fills have many.
    const bool idempotent = !(colour & (kColourXor | kColourDashes));
    int edges = 0;
    for (size_t i = 0; i + 1 < vertices.size(); i++, edges++) {
        const int32_t r1 = vertices[i].row, c1 = vertices[i].column;
        const int32_t r2 = vertices[i + 1].row, c2 = vertices[i + 1].column;
        if (style != kFillDottedOutline && style != kFillDashedOutline) {
            if (!drawable || (idempotent && i > 0 && r1 == r2 && c1 == c2)) continue;
            DrawLine(target, colour, style == kFillThinOutline ? 0 : pen, r1, c1, r2, c2);
            continue;
        }
        const double L = std::hypot(double(c2) - c1, double(r2) - r1);
        auto point = [&](int64_t k, double step, int32_t& row, int32_t& col) {
            double f = L > 0 ? double(k) * step / L : 0;
            row = TruncPixel(r1 + f * (double(r2) - r1));
            col = TruncPixel(c1 + f * (double(c2) - c1));
        };
        if (style == kFillDottedOutline) {   // discs of the pen's diameter
            int64_t n = int64_t(L / (2 * 1.4142135623731 * pen));
            if (n == 0) n = 1;
            else if (n == 1) n = int64_t(L / pen);
            const double step = L / double(n);
            int64_t k0, k1;
            if (!VisibleEdgeSteps(c1, r1, c2, r2, step, n, pen + 2.0, &k0, &k1)) continue;
            for (int64_t k = k0; k <= k1; k++) {
                int32_t row, col;
                point(k, step, row, col);
                RasterDisc(colour, pen, row, col);
            }
        } else {                             // dashes of the pen's width
            const int64_t n = int64_t(L / (8.0 * pen)) | 1;
            const double step = L / double(n);
            int64_t k0, k1;
            if (!VisibleEdgeSteps(c1, r1, c2, r2, step, n, pen + 2.0, &k0, &k1)) continue;
            for (int64_t k = k0 & ~int64_t(1); k < n && k <= k1; k += 2) {
                int32_t ra, ca, rb, cb;
                point(k, step, ra, ca);
                point(k + 1, step, rb, cb);
                RasterThickLine(colour, pen, ra, ca, rb, cb);
            }
        }
    }
    return edges;
}

}  // namespace

int FillPolygonScan(uint32_t colour, const Cell* chain, const PixelRect& rect, int pattern) {
    std::vector<PixelVertexAt> vertices;
    VerticesOfChain(chain, &vertices);
    ScanPolygon(colour, vertices, rect, pattern);
    return 1;
}

struct PolygonRowScan {
    std::vector<ScanEdge> edges;   // by first row
    std::vector<ScanEdge> active;  // those reaching the started row
    size_t next = 0;
    RowTable table;
};

PolygonRowScan* NewPolygonRowScan(const Cell* chain) {
    std::vector<PixelVertexAt> vertices;
    VerticesOfChain(chain, &vertices);
    auto* scan = new PolygonRowScan;
    for (size_t i = 0; i + 1 < vertices.size(); i++) {
        ScanEdge e = {vertices[i].row, vertices[i].column, vertices[i + 1].row, vertices[i + 1].column};
        if (e.r1 > e.r2) {
            std::swap(e.r1, e.r2);
            std::swap(e.c1, e.c2);
        }
        scan->edges.push_back(e);
    }
    std::stable_sort(scan->edges.begin(), scan->edges.end(),
                     [](const ScanEdge& a, const ScanEdge& b) { return a.r1 < b.r1; });
    return scan;
}

void FreePolygonRowScan(PolygonRowScan* scan) { delete scan; }

void StartPolygonRow(PolygonRowScan* scan, int32_t row) {
    while (scan->next < scan->edges.size() && scan->edges[scan->next].r1 <= row)
        scan->active.push_back(scan->edges[scan->next++]);
    scan->active.erase(std::remove_if(scan->active.begin(), scan->active.end(),
                                      [row](const ScanEdge& e) { return e.r2 < row; }),
                       scan->active.end());
    BuildRowTable(row, scan->active, &scan->table);
}

int PolygonRowAnswer(const PolygonRowScan* scan, int32_t column, int32_t* nearest, int64_t* runEnd) {
    int64_t at = 0;
    const int answer = RowAnswer(scan->table, column, &at, runEnd);
    if (answer == 1 || answer == 2) *nearest = int32_t(at);
    return answer;
}

int DrawPolygonOutline(uint32_t colour, const Cell* chain, int32_t pen, int style) {
    std::vector<PixelVertexAt> vertices;
    VerticesOfChain(chain, &vertices);
    return DrawOutline(colour, vertices, pen, style);
}

// ---- The Fill

namespace {

// The text in the middle of a Fill: the signal's name in name mode, else
// its own text at the top of its box.
void DrawFillText(EditingWindow* window, const LineData* fill, uint8_t flags) {
    const double zoom = window->Zoom;
    const double width = fill->x2 - fill->x1, height = fill->y2 - fill->y1;
    char text[256];
    TextDrawRecord r{};
    r.mode = kStrokeWithPen;
    r.colour = uint32_t(fill->colour) ^ 0xFFFFFF;
    r.x = (fill->x1 + fill->x2) / 2;
    r.cosine = 1.0;
    if (flags & kFillFlagNameMode) {
        if (!fill->signal) return;
        double h = height / 3;
        if (!(h * zoom >= 8)) return;
        if (h * zoom >= 96) h = 96 / zoom;
        CopyRecordText(text, sizeof text, fill->signal);
        r.height = h;
        r.penWidth = h * 0.125;
        r.y = (fill->y1 + fill->y2) / 2;
        double length = MeasureCentredText(window, &r, text);
        bool reduced = false;
        if (length > 0.75 * width) {
            r.height = h * 0.75 * width / length;
            r.penWidth = r.height * 0.125;
            length = MeasureCentredText(window, &r, text);
            reduced = true;
        }
        if ((reduced ? r.height : length) * zoom >= 8) DrawLabelText(window, &r, text);
        return;
    }
    if (!fill->text) return;
    CopyCellText(text, sizeof text, fill->text);
    if (!text[0]) return;
    r.height = std::min(0.144, height / 2);
    r.penWidth = r.height * 0.125;
    r.y = fill->y2;
    double length = MeasureCentredText(window, &r, text);
    if (length > 0.75 * width) {
        r.height = r.height * 0.75 * width / length;
        r.penWidth = r.height * 0.125;
        MeasureCentredText(window, &r, text);
    }
    r.y = fill->y2 - r.height;
    DrawLabelText(window, &r, text);
}

}  // namespace

int DrawFillItem(EditingWindow* window, const LineData* fill, uint8_t flags) {
    static const int kStyleOfFlags[4] = {-1, kFillOutline, kFillSparse, kFillSolid};
    int style = kStyleOfFlags[flags & kFillFlagStyleMask];
    if (style < 0) style = fill->flags & 7;

    const double zoom = window->Zoom;
    const double hw = std::max(fill->width, 0.0) * 0.5 * zoom;
    const double left = WorldToScreenX(window, fill->x1), right = WorldToScreenX(window, fill->x2);
    const double top = WorldToScreenY(window, fill->y2), bottom = WorldToScreenY(window, fill->y1);
    const PixelBox box = {std::min(left, right) - hw, std::min(top, bottom) - hw, std::max(left, right) + hw + 1,
                          std::max(top, bottom) + hw + 1};
    if (PixelBoxOutside(box)) return 0;
    const PixelRect limit = {TruncPixel(box.left), TruncPixel(box.top), RoundPixel(box.right),
                             RoundPixel(box.bottom)};

    // A vertex that is no finite point leaves only the text.
    std::vector<PixelPoint> points;
    std::vector<PixelVertexAt> vertices;
    if (ScreenPointsOfFill(window, fill->firstVertex, &points)) VerticesOfPoints(points, &vertices);
    if (!vertices.empty()) {
        const uint32_t colour = uint32_t(fill->colour);
        const int32_t pen = RoundPixel(std::min(std::max(fill->width, 0.0) * zoom, 16777216.0));
        while (NextVisibleRect(&limit)) {
            if (style < kFillOutline) ScanPolygon(colour, vertices, limit, style);
            DrawOutline(colour, vertices, pen, style);
        }
    }
    DrawFillText(window, fill, flags);
    return 1;
}
