// Obstacle spans and free distances. A single-direction query asks the box
// index for a strip ahead of the point, growing it until no item beyond the
// strip could come nearer than the best found; along y every point, line
// and pad is looked at with x and y exchanged, so one scan along x serves
// all four directions.
#include "nets/router/freedistance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/decode.h"
#include "core/items.h"
#include "nets/netscan.h"
#include "nets/router/routerstate.h"
#include "platform/threadend.h"

namespace {

// The entries a query found, kept per thread between queries
// (platform/threadend.h).
struct FoundEntries {
    std::vector<uint32_t> list;
    std::vector<std::pair<double, uint32_t>> nearFirst;   // candidates, nearest box first
};

constexpr double kTwoPi = 6.283185307179586;

void EmptySpan(double* low, double* high) {
    *low = kNoObstacle;
    *high = -kNoObstacle;
}

// A rotation brought into [0, 0.5): a pad looks the same after half a turn.
double HalfTurnRemainder(double rotation) {
    double r = std::fmod(rotation, 0.5);
    if (r < 0) r += 0.5;
    return r;
}

struct Point2 {
    double x, y;
};

// The obstacle rules shared by every query: which entries count for the
// layer and signal, and their spans on a scan line.
struct ObstacleRules {
    uint16_t layer;
    Cell* signal;
    double lineGrowth;   // added to half a line's width
    double padGrowth;
    bool exchanged;      // the scan runs along y: x and y exchanged
};

// Unmarked and not inside a marked Component.
bool Visible(const ScanEntry& e) {
    return e.item->tag == e.kind && (!e.component || e.component->tag == kItemComponent);
}

bool LineCounts(const ObstacleRules& rules, const ScanEntry& e) {
    if (rules.layer != 0 && e.layer != 0 && e.layer != rules.layer) return false;
    return !(rules.signal && ItemSignal(e.item) == rules.signal);
}

bool PadCounts(const ObstacleRules& rules, const ScanEntry& e) {
    if (rules.signal && ItemSignal(e.item) == rules.signal) return false;
    if (e.item->subType & kPadSurface) return rules.layer == 0 || rules.layer == e.layer;
    return true;
}

// The span on the scan line at height y (in scan coordinates) of the shape
// the entry was indexed with, whether or not it is an obstacle; 0 when the
// line misses it or its kind has none (a Fill, a Text, an Arc).
int ShapeSpan(const ObstacleRules& rules, const ScanEntry& e, double y, double* low, double* high) {
    EmptySpan(low, high);
    if (e.kind == kItemLine) {
        if (e.shapeFlags & kScanShapeFill) return 0;
        const ScanLineShape& line = e.shape.line;
        double r = line.width / 2.0 + rules.lineGrowth;
        if (rules.exchanged) return CapsuleSpanAtY(low, high, r, y, line.y1, line.x1, line.y2, line.x2);
        return CapsuleSpanAtY(low, high, r, y, line.x1, line.y1, line.x2, line.y2);
    }
    if (e.kind == kItemPad) {
        const ScanPadShape& pad = e.shape.pad;
        bool rect = e.shapeFlags & kScanShapeRectangle;
        if (rules.exchanged)
            return PadSpanAtY(low, high, rules.padGrowth, y, pad.centerY, pad.centerX, pad.sizeY, pad.sizeX, rect,
                              1.0 - pad.rotation);
        return PadSpanAtY(low, high, rules.padGrowth, y, pad.centerX, pad.centerY, pad.sizeX, pad.sizeY, rect,
                          pad.rotation);
    }
    return 0;
}

// Whether the entry is an obstacle to the rules as its item stands now (its
// marks and signal may change while the index lives).
bool Obstructs(const ObstacleRules& rules, const ScanEntry& e) {
    if (!Visible(e)) return false;
    if (e.kind == kItemLine) return LineCounts(rules, e);
    return e.kind == kItemPad && PadCounts(rules, e);
}

// The entry's span on the scan line at height y (in scan coordinates); 0
// when it is no obstacle or the line misses it.
int EntrySpan(const ObstacleRules& rules, const ScanEntry& e, double y, double* low, double* high) {
    EmptySpan(low, high);
    if (!Obstructs(rules, e)) return 0;
    return ShapeSpan(rules, e, y, low, high);
}

// The distance ahead of p to the span, or -1 when the span lies behind.
double AheadDistance(double p, bool forward, double low, double high) {
    if (forward) return p <= high ? std::max(0.0, low - p) : -1.0;
    return p >= low ? std::max(0.0, p - high) : -1.0;
}

enum class Direction { kRight, kLeft, kUp, kDown };

// One direction: strips ahead of the point of growing length, until the
// best distance found is shorter than anything beyond the strip could be.
double DirectionalFreeDistance(RouterQueries* queries, Direction dir, uint16_t layer, double width, double x, double y,
                               double lineToLine, double lineToPad, Cell** obstacle, Cell* signal) {
    if (obstacle) *obstacle = nullptr;
    NetScanIndex* index = RouterIndex(queries);
    if (!index || index->entries.empty() || !std::isfinite(x) || !std::isfinite(y)) return kNoObstacle;
    bool exchanged = dir == Direction::kUp || dir == Direction::kDown;
    bool forward = dir == Direction::kRight || dir == Direction::kUp;
    ObstacleRules rules = {layer, signal, width / 2.0 + lineToLine, width / 2.0 + lineToPad, exchanged};
    double p = exchanged ? y : x;       // along the scan
    double across = exchanged ? x : y;  // the scan line's height
    // Nothing reaches farther beyond its index box than the growth.
    double margin = std::max(rules.lineGrowth, rules.padGrowth) + 1e-9;
    double gridLow = exchanged ? index->originY : index->originX;
    double gridHigh = gridLow + index->bucketSize * (exchanged ? index->rows : index->columns);
    double best = kNoObstacle;
    uint32_t bestEntry = UINT32_MAX;
    // Kept between queries: no allocation per query.
    FoundEntries& scratch = ThreadScratch<FoundEntries>();
    std::vector<uint32_t>& found = scratch.list;
    std::vector<std::pair<double, uint32_t>>& nearFirst = scratch.nearFirst;
    for (double reach = 4.0 * index->bucketSize;; reach *= 2.0) {
        double a = forward ? p - margin : std::max(p - reach, gridLow - margin);
        double b = forward ? std::min(p + reach, gridHigh + margin) : p + margin;
        if (exchanged) QueryNetScanIndex(index, across - margin, a, across + margin, b, 0.0, &found);
        else QueryNetScanIndex(index, a, across - margin, b, across + margin, 0.0, &found);
        // The answer is the least (distance, entry number), whatever the
        // order the candidates are looked at in. Nearest box first, then, so
        // that a candidate whose box lies farther than the best distance
        // found ends the look without its item being read. A span reaches
        // at most `margin` beyond its entry's box.
        nearFirst.clear();
        for (uint32_t k : found) {
            const ScanEntry& e = index->entries[k];
            double lo = exchanged ? e.y1 : e.x1, hi = exchanged ? e.y2 : e.x2;
            double bound = forward ? lo - margin - p : p - hi - margin;   // no span of it comes nearer
            if (forward ? hi + margin < p : lo - margin > p) continue;  // wholly behind the point
            nearFirst.push_back({std::max(0.0, bound), k});
        }
        std::sort(nearFirst.begin(), nearFirst.end());
        for (auto [bound, k] : nearFirst) {
            if (bound > best) break;
            // The item itself is read only for a span that would be the new best.
            double low, high;
            const ScanEntry& e = index->entries[k];
            if (!ShapeSpan(rules, e, across, &low, &high)) continue;
            double d = AheadDistance(p, forward, low, high);
            if (d < 0 || !(d < best || (d == best && k < bestEntry)) || !Obstructs(rules, e)) continue;
            best = d;
            bestEntry = k;
        }
        bool wholeGrid = forward ? p + reach >= gridHigh + margin : p - reach <= gridLow - margin;
        if (wholeGrid || best <= reach - margin) break;
    }
    if (obstacle && bestEntry != UINT32_MAX) *obstacle = index->entries[bestEntry].item;
    return best;
}

}  // namespace

double HalfChord(double d, double r) {
    d = std::fabs(d);
    return d >= r ? 0.0 : std::sqrt(r * r - d * d);
}

double InterpolateXAtY(double y, double xa, double ya, double xb, double yb) {
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    if (y >= yb) return xb;
    if (y <= ya) return xa;
    return xa + (xb - xa) * (y - ya) / (yb - ya);
}

int CapsuleSpanAtY(double* low, double* high, double r, double y, double x1, double y1, double x2, double y2) {
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y < y1 - r || y > y2 + r) {
        EmptySpan(low, high);
        return 0;
    }
    if (y1 == y2) {
        double h = HalfChord(y - y1, r);
        *low = std::min(x1, x2) - h;
        *high = std::max(x1, x2) + h;
        return 1;
    }
    if (x1 == x2) {
        double h = y > y2 ? HalfChord(y - y2, r) : y < y1 ? HalfChord(y1 - y, r) : r;
        *low = x1 - h;
        *high = x1 + h;
        return 1;
    }
    double length = std::hypot(x2 - x1, y2 - y1);
    double dx = -(y2 - y1) / length * r, dy = (x2 - x1) / length * r;
    if (dx < 0) {
        dx = -dx;
        dy = -dy;
    }
    if (y < y1 - dy) *low = x1 - HalfChord(y1 - y, r);
    else if (y > y2 - dy) *low = x2 - HalfChord(y - y2, r);
    else *low = InterpolateXAtY(y, x1 - dx, y1 - dy, x2 - dx, y2 - dy);
    if (y < y1 + dy) *high = x1 + HalfChord(y1 - y, r);
    else if (y > y2 + dy) *high = x2 + HalfChord(y - y2, r);
    else *high = InterpolateXAtY(y, x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    return 1;
}

int PadSpanAtY(double* low, double* high, double g, double y, double cx, double cy, double sx, double sy,
               bool rectangular, double rotation) {
    double rot = HalfTurnRemainder(rotation);
    if (!rectangular) {
        if (sx == sy) {
            double r = sx / 2.0 + g;
            if (y < cy - r || y > cy + r) {
                EmptySpan(low, high);
                return 0;
            }
            double h = HalfChord(y - cy, r);
            *low = cx - h;
            *high = cx + h;
            return 1;
        }
        double r = std::min(sx, sy) / 2.0 + g;
        double half = (std::max(sx, sy) - std::min(sx, sy)) / 2.0;
        double ox = sx > sy ? half : 0.0, oy = sx > sy ? 0.0 : half;
        if (rot != 0) {
            double c = std::cos(kTwoPi * rot), s = std::sin(kTwoPi * rot);
            double tx = ox * c - oy * s, ty = ox * s + oy * c;
            ox = tx;
            oy = ty;
        }
        if (oy < 0) {
            ox = -ox;
            oy = -oy;
        }
        if (y > cy + oy + r) {
            EmptySpan(low, high);
            return 0;
        }
        return CapsuleSpanAtY(low, high, r, y, cx - ox, cy - oy, cx + ox, cy + oy);
    }
    if (rot >= 0.25) {
        std::swap(sx, sy);
        rot -= 0.25;
    }
    if (rot == 0) {
        double bottom = cy - sy / 2.0, top = cy + sy / 2.0;
        if (y > top + g || y < bottom - g) {
            EmptySpan(low, high);
            return 0;
        }
        double h = y < bottom ? HalfChord(bottom - y, g) : y > top ? HalfChord(y - top, g) : g;
        *low = cx - sx / 2.0 - h;
        *high = cx + sx / 2.0 + h;
        return 1;
    }
    double c = std::cos(kTwoPi * rot), s = std::sin(kTwoPi * rot);
    auto at = [&](double u, double v) { return Point2{cx + u * c - v * s, cy + u * s + v * c}; };
    double hx = sx / 2.0, hy = sy / 2.0;
    Point2 A = at(hx, hy), B = at(-hx, hy), A2 = at(-hx, -hy), B2 = at(hx, -hy);
    if (y < A2.y - g || y > A.y + g) {
        EmptySpan(low, high);
        return 0;
    }
    // Low end, top to bottom: arc about A, top side, arc about B, left
    // side, arc about A'.
    Point2 topA = at(hx, hy + g), topB = at(-hx, hy + g), leftB = at(-hx - g, hy), leftA2 = at(-hx - g, -hy);
    if (y >= topA.y) *low = A.x - HalfChord(A.y - y, g);
    else if (y >= topB.y) *low = InterpolateXAtY(y, topA.x, topA.y, topB.x, topB.y);
    else if (y >= leftB.y) *low = B.x - HalfChord(B.y - y, g);
    else if (y >= leftA2.y) *low = InterpolateXAtY(y, leftB.x, leftB.y, leftA2.x, leftA2.y);
    else *low = A2.x - HalfChord(A2.y - y, g);
    // High end: arc about A, right side, arc about B', bottom side, arc about A'.
    Point2 rightA = at(hx + g, hy), rightB2 = at(hx + g, -hy), bottomB2 = at(hx, -hy - g), bottomA2 = at(-hx, -hy - g);
    if (y >= rightA.y) *high = A.x + HalfChord(A.y - y, g);
    else if (y >= rightB2.y) *high = InterpolateXAtY(y, rightA.x, rightA.y, rightB2.x, rightB2.y);
    else if (y >= bottomB2.y) *high = B2.x + HalfChord(B2.y - y, g);
    else if (y >= bottomA2.y) *high = InterpolateXAtY(y, bottomB2.x, bottomB2.y, bottomA2.x, bottomA2.y);
    else *high = A2.x + HalfChord(A2.y - y, g);
    return 1;
}

double FreeDistanceRight(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                         Cell* signal) {
    return DirectionalFreeDistance(&state->queries, Direction::kRight, layer, width, x, y, state->queries.lineToLine,
                                   state->queries.lineToPad, obstacle, signal);
}

double FreeDistanceLeft(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                        Cell* signal) {
    return DirectionalFreeDistance(&state->queries, Direction::kLeft, layer, width, x, y, state->queries.lineToLine,
                                   state->queries.lineToPad, obstacle, signal);
}

double FreeDistanceUp(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                      Cell* signal) {
    return DirectionalFreeDistance(&state->queries, Direction::kUp, layer, width, x, y, state->queries.lineToLine,
                                   state->queries.lineToPad, obstacle, signal);
}

double FreeDistanceDown(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                        Cell* signal) {
    return DirectionalFreeDistance(&state->queries, Direction::kDown, layer, width, x, y, state->queries.lineToLine,
                                   state->queries.lineToPad, obstacle, signal);
}

int FreeDistancesAround(RouterQueries* queries, uint16_t layer, double width, double x, double y, double* right,
                        double* left, double* up, double* down, Cell* signal) {
    *right = DirectionalFreeDistance(queries, Direction::kRight, layer, width, x, y, 0, 0, nullptr, signal);
    *left = DirectionalFreeDistance(queries, Direction::kLeft, layer, width, x, y, 0, 0, nullptr, signal);
    *up = DirectionalFreeDistance(queries, Direction::kUp, layer, width, x, y, 0, 0, nullptr, signal);
    *down = DirectionalFreeDistance(queries, Direction::kDown, layer, width, x, y, 0, 0, nullptr, signal);
    return *right == 0 && *left == 0 && *up == 0 && *down == 0 ? 0 : 1;
}

int FreeDistancesSchematic(RouterQueries* queries, uint16_t layer, double width, double x, double y, double* right,
                           double* left, double* up, double* down, Cell* signal) {
    *right = *left = *up = *down = kNoObstacle;
    NetScanIndex* index = RouterIndex(queries);
    if (!index || !std::isfinite(x) || !std::isfinite(y)) return 1;
    // Components: entered when their box holds the point, a wall at the
    // facing edge when the point lies beside them, else nothing.
    std::vector<const Cell*> entered;
    for (const ScanComponentBox& c : index->components) {
        if (c.component->tag != kItemComponent) continue;
        bool inX = x >= c.x1 && x <= c.x2, inY = y >= c.y1 && y <= c.y2;
        if (inX && inY) entered.push_back(c.component);
        else if (inY && x < c.x1) *right = std::min(*right, c.x1 - x);
        else if (inY && x > c.x2) *left = std::min(*left, x - c.x2);
        else if (inX && y < c.y1) *up = std::min(*up, c.y1 - y);
        else if (inX && y > c.y2) *down = std::min(*down, y - c.y2);
    }
    if (index->entries.empty()) return *right == 0 && *left == 0 && *up == 0 && *down == 0 ? 0 : 1;
    // Everything that can answer lies in the row or the column of the point.
    double m = width + 1e-9;
    double gx1 = index->originX - m, gx2 = index->originX + index->bucketSize * index->columns + m;
    double gy1 = index->originY - m, gy2 = index->originY + index->bucketSize * index->rows + m;
    std::vector<uint32_t> row, column, found;
    QueryNetScanIndex(index, std::min(gx1, x), y - m, std::max(gx2, x), y + m, 0.0, &row);
    QueryNetScanIndex(index, x - m, std::min(gy1, y), x + m, std::max(gy2, y), 0.0, &column);
    std::set_union(row.begin(), row.end(), column.begin(), column.end(), std::back_inserter(found));
    ObstacleRules rules = {layer, signal, 0, width / 2.0, false};
    auto take = [](double* best, double d) {
        if (d >= 0) *best = std::min(*best, d);
    };
    // A capsule or pad serving all four directions by its spans.
    auto spans = [&](const ScanEntry& e, double lineGrowth) {
        double low, high;
        ObstacleRules r = rules;
        r.lineGrowth = lineGrowth;
        if (EntrySpan(r, e, y, &low, &high)) {
            take(right, AheadDistance(x, true, low, high));
            take(left, AheadDistance(x, false, low, high));
        }
        r.exchanged = true;
        if (EntrySpan(r, e, x, &low, &high)) {
            take(up, AheadDistance(y, true, low, high));
            take(down, AheadDistance(y, false, low, high));
        }
    };
    for (uint32_t k : found) {
        const ScanEntry& e = index->entries[k];
        if (!Visible(e)) continue;
        if (e.component && std::find(entered.begin(), entered.end(), e.component) == entered.end()) continue;
        if (e.kind == kItemPad) {
            spans(e, 0);
            continue;
        }
        if (e.kind != kItemLine || !LineCounts(rules, e)) continue;
        LineData line;
        DecodeLine(&line, e.item);
        if (line.firstVertex) continue;
        double s = line.width + width;
        double minX = std::min(line.x1, line.x2), maxX = std::max(line.x1, line.x2);
        double minY = std::min(line.y1, line.y2), maxY = std::max(line.y1, line.y2);
        double L = minX - s / 2, R = maxX + s / 2, B = minY - s / 2, T = maxY + s / 2;
        if (maxY - minY <= s) {   // lying: crossed freely but near its ends
            if (y >= B && y <= T) {
                if (x < L) take(right, L - x);
                else if (x > R) take(left, x - R);
                else *right = *left = 0;
            } else if ((x >= L && x <= L + s) || (x >= R - s && x <= R)) {
                if (y < B) take(up, B - y);
                else take(down, y - T);
            }
        } else if (maxX - minX <= s) {   // standing
            if (x >= L && x <= R) {
                if (y < B) take(up, B - y);
                else if (y > T) take(down, y - T);
                else *up = *down = 0;
            } else if ((y >= B && y <= B + s) || (y >= T - s && y <= T)) {
                if (x < L) take(right, L - x);
                else take(left, x - R);
            }
        } else {   // oblique: a capsule of radius s/2 + width/2
            spans(e, width);   // line radius lw/2 + width = s/2 + width/2
        }
    }
    return *right == 0 && *left == 0 && *up == 0 && *down == 0 ? 0 : 1;
}
