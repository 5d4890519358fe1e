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
#include "graphic/view.h"
#include "render/circles.h"
#include "render/drawlines.h"
#include "render/raster.h"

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

Cell* ChainOfPoints(const std::vector<PixelPoint>& points) {
    if (points.empty()) return nullptr;
    Cell* head = nullptr;
    Cell** tail = &head;
    for (size_t i = 0; i <= points.size(); i++) {
        const PixelPoint& p = points[i == 0 ? points.size() - 1 : i - 1];   // the head repeats the last
        Cell* c = AllocCell();
        if (!c) {
            FreePixelVertexChain(head);
            return nullptr;
        }
        c->a.i = RoundPixel(p.y);
        c->b.i = RoundPixel(p.x);
        *tail = c;
        tail = &c->link;
    }
    return head;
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
    double ax = x1, ay = y1, bx = x2, by = y2;
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - (c.left - grow), (c.right + grow) - ax, ay - (c.top - grow), (c.bottom + grow) - ay};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
    *k0 = std::max<int64_t>(0, int64_t(std::floor(t0 * length / step)) - 2);
    *k1 = std::min<int64_t>(n, int64_t(std::ceil(t1 * length / step)) + 2);
    return *k0 <= *k1;
}

}  // namespace

Cell* BuildPixelVertexChain(EditingWindow* window, Cell* firstVertex) {
    std::vector<PixelPoint> points;
    bool far = false;
    for (Cell* v = StartsVertexPair(firstVertex) ? firstVertex : nullptr; v; v = NextFillVertex(v)) {
        PixelPoint p{WorldToScreenX(window, GetCellValue(v)), WorldToScreenY(window, GetCellValue(v->link))};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
        far = far || std::fabs(p.x) > kFarPixels || std::fabs(p.y) > kFarPixels;
        points.push_back(p);
    }
    if (far && points.size() > 1) {
        const OutputRect& c = OutputClientRect;
        points = ClipPolygonToBox(points, {c.left - 1024, c.top - 1024, c.right + 1024, c.bottom + 1024});
    }
    return ChainOfPoints(points);
}

Cell* PixelVertexChainOf(const int32_t* rows, const int32_t* columns, int count) {
    std::vector<PixelPoint> points;
    for (int i = 0; i < count; i++) points.push_back({double(columns[i]), double(rows[i])});
    return ChainOfPoints(points);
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

int EdgeCrossingColumn(int32_t row, int32_t column, int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t* x) {
    const int64_t dr = int64_t(r2) - r1, done = int64_t(row) - r1;
    uint32_t t;
    if (dr <= 0 || done >= dr) t = 0xFFFFFFFFu;
    else t = uint32_t((uint64_t(done) << 32) / uint64_t(dr));
    const int64_t dc = int64_t(c2) - c1;
    const uint64_t product = uint64_t(t) * uint64_t(dc < 0 ? -dc : dc);
    int64_t offset = int64_t(product >> 32) + int64_t((product >> 31) & 1);   // rounded half up
    const int64_t at = int64_t(c1) + (dc < 0 ? -offset : offset);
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

int FillPolygonScan(uint32_t colour, const Cell* chain, const PixelRect& rect, int pattern) {
    const PixelRect r = IntersectPixelRects(rect, ClipRect);
    if (IsEmptyPixelRect(r)) return 1;
    for (int32_t row = r.top; row <= r.bottom; row++) {
        if (pattern != 0 && (row & 1)) continue;
        int32_t d = r.left;
        while (d <= r.right) {
            int32_t nearest = 0;
            int a = PolygonCrossingTest(row, d, chain, &nearest);
            if (a == 0) break;
            if (a == 1) d = nearest;
            if (d > r.right) break;
            int32_t j = d;
            while (j < r.right) {
                int32_t next = 0;
                int b = PolygonCrossingTest(row, j + 1, chain, &next);
                if (b == 3 || b == 4) j++;
                else if (b == 2) j = std::min(next, r.right);
                else break;
            }
            if (pattern == kFillVerySparse) {
                for (int32_t c = d; c <= j; c++)
                    if ((c & 3) == (row & 2)) RasterPixel(colour, row, c);
            } else {
                RasterThickLine(colour, 0, row, d, row, j);
            }
            if (j >= r.right) break;
            d = j + 1;
        }
    }
    return 1;
}

int DrawPolygonOutline(uint32_t colour, const Cell* chain, int32_t pen, int style) {
    if (style == kFillNoOutline) return 0;
    if (pen == 0) pen = 1;
    int edges = 0;
    for (const Cell* a = chain; a && a->link; a = a->link, edges++) {
        const Cell* b = a->link;
        const int32_t r1 = VertexRow(a), c1 = VertexColumn(a), r2 = VertexRow(b), c2 = VertexColumn(b);
        const double L = std::hypot(double(c2) - c1, double(r2) - r1);
        auto point = [&](int64_t k, double step, int32_t& row, int32_t& col) {
            double f = L > 0 ? double(k) * step / L : 0;
            row = TruncPixel(r1 + f * (double(r2) - r1));
            col = TruncPixel(c1 + f * (double(c2) - c1));
        };
        switch (style) {
        case kFillDottedOutline: {   // discs of the pen's diameter
            int64_t n = int64_t(L / (2 * 1.4142135623731 * pen));
            if (n == 0) n = 1;
            else if (n == 1) n = int64_t(L / pen);
            const double step = L / double(n);
            int64_t k0, k1;
            if (!VisibleEdgeSteps(c1, r1, c2, r2, step, n, pen + 2.0, &k0, &k1)) break;
            for (int64_t k = k0; k <= k1; k++) {
                int32_t row, col;
                point(k, step, row, col);
                RasterDisc(colour, pen, row, col);
            }
            break;
        }
        case kFillDashedOutline: {   // dashes of the pen's width
            const int64_t n = int64_t(L / (8.0 * pen)) | 1;
            const double step = L / double(n);
            int64_t k0, k1;
            if (!VisibleEdgeSteps(c1, r1, c2, r2, step, n, pen + 2.0, &k0, &k1)) break;
            for (int64_t k = k0 & ~int64_t(1); k < n && k <= k1; k += 2) {
                int32_t ra, ca, rb, cb;
                point(k, step, ra, ca);
                point(k + 1, step, rb, cb);
                RasterThickLine(colour, pen, ra, ca, rb, cb);
            }
            break;
        }
        case kFillThinOutline:
            RasterThickLine(colour, 0, r1, c1, r2, c2);
            break;
        default:
            RasterThickLine(colour, pen, r1, c1, r2, c2);
            break;
        }
    }
    return edges;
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

    // Without Cells for its chain the Fill shows only its text.
    Cell* chain = BuildPixelVertexChain(window, fill->firstVertex);
    if (chain) {
        const uint32_t colour = uint32_t(fill->colour);
        const int32_t pen = RoundPixel(std::min(std::max(fill->width, 0.0) * zoom, 16777216.0));
        while (NextVisibleRect(&limit)) {
            if (style < kFillOutline) FillPolygonScan(colour, chain, limit, style);
            DrawPolygonOutline(colour, chain, pen, style);
        }
        FreePixelVertexChain(chain);
    }
    DrawFillText(window, fill, flags);
    return 1;
}
