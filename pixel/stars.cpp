// Detection works on a list of candidates first (scan, cap, centroid,
// overlap) and puts only the surviving markers into the ring, in scan
// order, which is the ring order the rules about "nearest the end" refer
// to. Matching reads the markers of both layers once and scores every
// candidate shift on those lists; only the best candidate's pairs become
// cells.
#include "pixel/stars.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"

namespace {

struct Star {
    int column, row;       // pixel of the peak
    double m;              // relative brightness
    double x, y;           // world centre
    double width, radius;  // of the marker
};

struct Marker {
    double x, y, radius;
};

// The value a star is judged by: the sample, or B + G + R.
struct Values {
    const PixelBuffer* image;
    bool colour;
    double at(int column, int row) const {
        const float* p = reinterpret_cast<const float*>(image->rowTable[row]);
        if (!colour) return p[column];
        p += 4 * column;
        return double(p[0]) + p[1] + p[2];
    }
};

// The 36 neighbours (dx, dy) with 0 < dx^2 + dy^2 <= 10, nearest first, so
// that most pixels fail on the first comparisons.
struct Offset {
    int dx, dy;
};
std::vector<Offset> NeighbourOffsets() {
    std::vector<Offset> offsets;
    for (int d2 = 1; d2 <= 10; d2++)
        for (int dy = -3; dy <= 3; dy++)
            for (int dx = -3; dx <= 3; dx++)
                if (dx * dx + dy * dy == d2) offsets.push_back({dx, dy});
    return offsets;
}

// Half-heights of the disc of radius 4 at column offsets 0 to 4, as the
// circle spans of that radius give them.
constexpr int kDiscHalfHeight[5] = {4, 4, 3, 3, 1};

// The brightness-weighted mean offset of the disc about the peak, along the
// columns (across) or along the rows; 0 when the disc sums to 0.
double WeightedOffset(const Values& v, int column, int row, bool across) {
    double S = 0, T = 0;
    for (int w = -4; w <= 4; w++) {
        const int s = kDiscHalfHeight[std::abs(w)];
        double sum = 0;
        for (int k = -s; k <= s; k++) sum += across ? v.at(column + w, row + k) : v.at(column + k, row + w);
        const double mean = sum / (2 * s + 1);
        S += mean, T += (w + 5) * mean;
    }
    return S != 0 ? T / S - 5 : 0;
}

bool IsMarker(const Cell* cell, uint16_t layer) { return cell->tag == kItemArc && cell->value == layer; }

double SubValue(Cell* item, uint8_t tag) { return GetCellValue(FindSubCell(item, tag)); }

std::vector<Marker> MarkersOf(Cell* head, uint16_t layer) {
    std::vector<Marker> markers;
    // Walking backwards, as the matching rules count "first".
    for (Cell* m = PrevMember(head); m != head; m = PrevMember(m))
        if (IsMarker(m, layer)) markers.push_back({SubValue(m, kArcCenterX), SubValue(m, kArcCenterY), SubValue(m, kArcRadius)});
    return markers;
}

// The middle of the last PixelArray's world rectangle; (0, 0) without one.
void PairCentre(Cell* head, double* cx, double* cy) {
    *cx = *cy = 0;
    for (Cell* m = PrevMember(head); m != head; m = PrevMember(m)) {
        if (ItemKind(m) != kItemPixelArray || m->tag == kTagHeaderRecord) continue;
        PixelArrayData d;
        DecodePixelArray(&d, m);
        *cx = (d.x1 + d.x2) / 2, *cy = (d.y1 + d.y2) / 2;
        return;
    }
}

// One candidate shift scored: the index of each B marker's partner in A
// (-1 none); refines the shift when enough matched. Answers the count.
int Score(const std::vector<Marker>& a, const std::vector<Marker>& b, double* sx, double* sy, std::vector<int>* partner) {
    const size_t lo = std::min(a.size(), b.size());
    int count = 0;
    double rx = 0, ry = 0;
    partner->assign(b.size(), -1);
    for (size_t i = 0; i < b.size(); i++) {
        const Marker& mb = b[i];
        for (size_t k = 0; k < a.size(); k++) {
            const double dx = a[k].x - mb.x - *sx, dy = a[k].y - mb.y - *sy;
            if (dx * dx + dy * dy <= mb.radius * mb.radius) {
                (*partner)[i] = int(k);
                rx += dx, ry += dy, count++;
                break;
            }
        }
    }
    if (count > 0 && lo < size_t(3) * size_t(count)) *sx += rx / count, *sy += ry / count;
    return count;
}

// The pairs of a scored candidate, as cells at *anchor (what hung there is
// freed first). 0 when the pool gave out (the anchor is then empty).
int BuildPairs(Cell** anchor, const std::vector<Marker>& a, const std::vector<Marker>& b,
               const std::vector<int>& partner, double cx, double cy) {
    FreeChain(*anchor);
    *anchor = nullptr;
    Cell owner{};
    for (size_t i = b.size(); i-- > 0;) {
        if (partner[i] < 0) continue;
        const Marker& ma = a[size_t(partner[i])];
        if (!AddReferencePointPair(&owner, b[i].x - cx, b[i].y - cy, ma.x - cx, ma.y - cy)) {
            FreeChain(owner.link);
            return 0;
        }
    }
    *anchor = owner.link;
    return 1;
}

bool CountsComparable(size_t na, size_t nb) {
    const size_t lo = std::min(na, nb), hi = std::max(na, nb);
    return 3 * lo >= hi;
}

}  // namespace

int DetectStars(EditingWindow* window, Cell* dataFile, Cell* item, uint16_t layer) {
    Cell* head = dataFile ? dataFile : window ? window->ActiveDataFile : nullptr;
    if (!head || !item || ItemKind(item) != kItemPixelArray) return 0;
    for (Cell* m = PrevMember(head); m != head;) {
        Cell* before = PrevMember(m);
        if (IsMarker(m, layer)) ReleaseCellTree(m);
        m = before;
    }
    PixelArrayData d;
    DecodePixelArray(&d, item);
    const PixelBuffer* image = d.image;
    if (!image || image->bits != -32 || (image->channels != 1 && image->channels != 4)) return 0;
    const bool colour = image->channels == 4;
    const Values v{image, colour};
    const DisplayLevels* levels = image->levels;
    double white, low;
    if (colour) {
        white = double(levels[kLevelsBlue].high) + levels[kLevelsGreen].high + levels[kLevelsRed].high;
        low = double(levels[kLevelsBlue].low) + levels[kLevelsGreen].low + levels[kLevelsRed].low;
    } else {
        white = levels[kLevelsLuminance].high, low = levels[kLevelsLuminance].low;
    }
    const double quarter = low + (white - low) / 4;
    const double r = d.resolution;
    const int W = image->columns, H = image->rows;

    // The scan, 32 pixels inside every edge.
    static const std::vector<Offset> kNeighbours = NeighbourOffsets();
    std::vector<Star> stars;
    for (int j = 32; j < H - 32; j++) {
        const float* row = reinterpret_cast<const float*>(image->rowTable[j]);
        for (int c = 32; c < W - 32; c++) {
            double value;
            if (colour) {
                const float* p = row + 4 * c;
                value = double(p[0]) + p[1] + p[2];
                if (!(value >= white)) continue;
                if (2 * (double(p[1]) + p[2]) < p[0] || 2 * (double(p[0]) + p[2]) < p[1] ||
                    2 * (double(p[0]) + p[1]) < p[2])
                    continue;
            } else {
                value = row[c];
                if (!(value >= white)) continue;
            }
            bool peak = true;
            for (const Offset& o : kNeighbours)
                if (!(value >= v.at(c + o.dx, j + o.dy))) { peak = false; break; }
            if (!peak) continue;
            if (!(v.at(c - 1, j) >= quarter && v.at(c + 1, j) >= quarter && v.at(c, j - 1) >= quarter &&
                  v.at(c, j + 1) >= quarter))
                continue;
            const double m = colour ? value / (3 * white) : value / white;
            stars.push_back({c, j, m, d.x1 + c * r, d.y1 + (H - 1) * r - j * r, (m + 1) * r, 2.5 * (m + 2.5) * r});
        }
    }
    if (stars.empty()) return 0;

    // The faintest go first while there are too many; among equal widths
    // the one found last.
    if (stars.size() > size_t(kMaxStarMarkers)) {
        std::vector<size_t> order(stars.size());
        for (size_t i = 0; i < order.size(); i++) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return stars[a].width > stars[b].width; });
        order.resize(kMaxStarMarkers);
        std::sort(order.begin(), order.end());
        std::vector<Star> kept;
        for (size_t i : order) kept.push_back(stars[i]);
        stars.swap(kept);
    }

    // Each marker moves to the brightness-weighted centre of its disc.
    for (Star& s : stars) {
        s.x += WeightedOffset(v, s.column, s.row, true) * r;
        s.y -= WeightedOffset(v, s.column, s.row, false) * r;
    }

    // Overlapping markers: of two circles that touch, the smaller goes.
    std::vector<bool> alive(stars.size(), true);
    for (size_t q = stars.size(); q-- > 0;) {
        for (size_t p = stars.size(); p-- > 0 && alive[q];) {
            if (p == q || !alive[p]) continue;
            const Star& P = stars[p];
            const Star& Q = stars[q];
            const double dist = std::hypot(P.x - Q.x, P.y - Q.y);
            if (!(dist >= P.radius - (Q.radius + P.width / 2) && dist <= P.radius + Q.radius + P.width / 2)) continue;
            if (P.radius >= Q.radius) alive[q] = false;
            else alive[p] = false;
        }
    }

    int count = 0;
    for (size_t i = 0; i < stars.size(); i++) {
        if (!alive[i]) continue;
        const Star& s = stars[i];
        // Grey images get their markers at the end of the ring, colour ones
        // right before the image.
        Cell* marker = NewArcItem(colour ? item : head, layer, 0, kCoordinateSubType, s.width, s.x, s.y,
                                  kCoordinateSubType, s.radius, 0, 0, 0, 0, nullptr);
        if (!marker) break;
        count++;
    }
    return count;
}

int ScoreStarOffset(EditingWindow* window, Cell* dataFile, uint16_t layerA, uint16_t layerB, double* shiftX,
                    double* shiftY, Cell** anchor) {
    Cell* head = dataFile ? dataFile : window ? window->ActiveDataFile : nullptr;
    if (!head || !shiftX || !shiftY || !anchor) return 0;
    FreeChain(*anchor);
    *anchor = nullptr;
    double cx, cy;
    PairCentre(head, &cx, &cy);
    const std::vector<Marker> a = MarkersOf(head, layerA), b = MarkersOf(head, layerB);
    if (!CountsComparable(a.size(), b.size())) return 0;
    std::vector<int> partner;
    double sx = *shiftX, sy = *shiftY;
    const int count = Score(a, b, &sx, &sy, &partner);
    BuildPairs(anchor, a, b, partner, cx, cy);
    *shiftX = sx, *shiftY = sy;
    return count;
}

int MatchStarFields(EditingWindow* window, Cell* dataFile, uint16_t layerA, uint16_t layerB, double* shiftX,
                    double* shiftY) {
    Cell* head = dataFile ? dataFile : window ? window->ActiveDataFile : nullptr;
    if (!window || !head || !shiftX || !shiftY) return 0;
    const std::vector<Marker> a = MarkersOf(head, layerA), b = MarkersOf(head, layerB);
    if (!CountsComparable(a.size(), b.size())) return 0;
    const double gx = *shiftX, gy = *shiftY;
    int best = 0;
    double bestX = gx, bestY = gy;
    std::vector<int> partner, bestPartner;
    for (const Marker& mb : b) {
        for (const Marker& ma : a) {
            double sx = ma.x - mb.x, sy = ma.y - mb.y;
            if (std::hypot(sx - gx, sy - gy) > ma.radius + mb.radius) continue;
            const int count = Score(a, b, &sx, &sy, &partner);
            if (count > best) best = count, bestX = sx, bestY = sy, bestPartner = partner;
        }
    }
    if (best > 0) {
        double cx, cy;
        PairCentre(head, &cx, &cy);
        BuildPairs(&window->ReferencePoints, a, b, bestPartner, cx, cy);
    }
    if (3 * size_t(best) >= std::min(a.size(), b.size())) *shiftX = bestX, *shiftY = bestY;
    return best;
}
