// Pin arrangements within one Component's ring: neighbours, pattern codes
// with free sides, and the pitch. Fixed arrays only: the passes ask these
// for every pin they route.
#include "nets/router/padpattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/decode.h"
#include "core/items.h"
#include "nets/netscan.h"

namespace {

// A Pad whose tag carries no mark.
bool IsPlainPad(const Cell* item) { return item->tag == kItemPad; }

bool HasPin(Cell* pad) {
    PadCells cells;
    IndexPadCells(&cells, pad);
    return cells.pin && (cells.pin->a.u || cells.pin->b.u);
}

// Columns (by x) or rows (by y) of pads: each keeps the running mean of its
// members and their count. At most 63 are told apart; a pad matching none
// of a full set is not counted.
struct PadLines {
    static constexpr int kMost = 63;
    double mean[kMost];
    int count[kMost];
    int n = 0;
};

// Column membership allows a little slack; row membership asks the same y.
void AddToLines(PadLines* lines, double v, bool exact) {
    for (int i = 0; i < lines->n; i++) {
        bool same = exact ? v == lines->mean[i] : std::fabs(v - lines->mean[i]) < kPadAlignTolerance;
        if (!same) continue;
        int k = ++lines->count[i];
        // A row's members all equal its mean: left alone, it cannot drift
        // by rounding and turn the row's next pad away.
        if (!exact) lines->mean[i] = (k * lines->mean[i] - lines->mean[i] + v) / k;
        return;
    }
    if (lines->n == PadLines::kMost) return;
    lines->mean[lines->n] = v;
    lines->count[lines->n] = 1;
    lines->n++;
}

// All lines hold two pads but exactly two, which hold the same larger count.
bool FourSidedLines(const PadLines& lines) {
    int big = 0, bigCount = 0;
    for (int i = 0; i < lines.n; i++) {
        int c = lines.count[i];
        if (c < 2) return false;
        if (c == 2) continue;
        if (big == 2 || (big == 1 && c != bigCount)) return false;
        bigCount = c;
        big++;
    }
    return big == 2;
}

// The index of the line holding a single pad of two lines, or -1 (the first
// line is tested first).
int SinglePadLine(const PadLines& lines) {
    if (lines.count[0] == 1) return 0;
    if (lines.count[1] == 1) return 1;
    return -1;
}

// The rule table: the first that applies gives the code.
int PatternCode(const PadLines& columns, const PadLines& rows, int n) {
    int c = columns.n, r = rows.n, half = n / 2;
    if (n < 2) return n;
    if (n == 2) return c == 1 && r == 2 ? kPatternTwoStacked : c == 2 && r == 1 ? kPatternTwoSideBySide : 0;
    if (c == 1 && r == n) return 12;   // one column
    if (c == n && r == 1) return 13;   // one row
    if (c == 1 && r == half) return 18;
    if (c == half && r == 1) return 19;
    if (n == 3) {
        if (c == 2 && r == 3) {   // the column holding two pads left of the other
            int pair = columns.count[0] == 2 ? 0 : 1;
            return columns.mean[pair] < columns.mean[1 - pair] ? kPatternThreeLeftPair : kPatternThreeRightPair;
        }
        if (c == 3 && r == 2) {   // the row holding two pads below the other
            int pair = rows.count[0] == 2 ? 0 : 1;
            return rows.mean[pair] < rows.mean[1 - pair] ? kPatternThreeBottomPair : kPatternThreeTopPair;
        }
        return 0;
    }
    if (c == 2) {
        int single = SinglePadLine(columns);
        if (single >= 0) return columns.mean[single] > columns.mean[1 - single] ? 8 : 9;
    }
    if (r == 2) {
        int single = SinglePadLine(rows);
        if (single >= 0) return rows.mean[single] > rows.mean[1 - single] ? 10 : 11;
    }
    if (n == 4 && c == 2 && r == 2) {
        double across = std::fabs(columns.mean[0] - columns.mean[1]);
        double down = std::fabs(rows.mean[0] - rows.mean[1]);
        return across < down ? kPatternTwoColumns : kPatternTwoRows;
    }
    if (c == 2 && r == half) return kPatternTwoColumns;
    if (c == half && r == 2) return kPatternTwoRows;
    if (c == 2 && r == n) return 17;
    if (c == n && r == 2) return 18;
    if (n >= 12 && FourSidedLines(columns) && FourSidedLines(rows)) return kPatternFourSided;
    return 0;
}

int FreeSides(const PadLines& columns, const PadLines& rows, double x, double y) {
    int bits = kFreeLeft | kFreeRight | kFreeBelow | kFreeAbove;
    for (int i = 0; i < columns.n; i++) {
        if (columns.mean[i] < x - kPadAlignTolerance) bits &= ~kFreeLeft;
        if (columns.mean[i] > x + kPadAlignTolerance) bits &= ~kFreeRight;
    }
    for (int i = 0; i < rows.n; i++) {
        if (rows.mean[i] < y - kPadAlignTolerance) bits &= ~kFreeBelow;
        if (rows.mean[i] > y + kPadAlignTolerance) bits &= ~kFreeAbove;
    }
    return bits;
}

// Arrangements of the pitch around a pad, from the pads of the Component (n),
// of the pad's column (cp) and row (rp), each counting the pad itself.
int PitchPatternCode(int n, int cp, int rp) {
    if (cp == n && rp == 1) return 1;
    if (cp == 1 && rp == n) return 2;
    if (n % 2) return 0;
    if (cp == n / 2 && rp == 2) return 5;
    if (cp == 2 && rp == n / 2) return 6;
    if (cp == n && rp == 2) return 9;
    if (cp == 2 && rp == n) return 10;
    return 0;
}

// A surface pad's layer, 0 for a through pad.
uint16_t PadLayerKey(const Cell* pad) { return (pad->subType & kPadSurface) ? pad->value : 0; }

constexpr int kMostRingSteps = 2047;
constexpr int kMostPitchRing = 1023;
constexpr double kLeastPitch = 0.01;
constexpr double kMostPitch = 0.16;

}  // namespace

int FindNeighbourPads(Cell* pad, Cell** right, Cell** left, Cell** up, Cell** down) {
    Cell* best[4] = {};   // right, left, up, down
    double distance[4];
    for (double& d : distance) d = std::numeric_limits<double>::max();
    if (!pad || ItemKind(pad) != kItemPad) return 0;
    PadData ref;
    DecodePad(&ref, pad);
    auto offer = [&](int side, Cell* p, double d) {
        if (d < distance[side]) {
            distance[side] = d;
            best[side] = p;
        }
    };
    for (Cell* p = NextMember(pad); p && p != pad; p = NextMember(p)) {
        if (!IsPlainPad(p)) continue;
        PadData d;
        DecodePad(&d, p);
        if (std::fabs(d.centerX - ref.centerX) < kPadAlignTolerance) {
            if (d.centerY > ref.centerY) offer(2, p, d.centerY - ref.centerY);
            else if (d.centerY < ref.centerY) offer(3, p, ref.centerY - d.centerY);
        }
        if (std::fabs(d.centerY - ref.centerY) < kPadAlignTolerance) {
            if (d.centerX > ref.centerX) offer(0, p, d.centerX - ref.centerX);
            else if (d.centerX < ref.centerX) offer(1, p, ref.centerX - d.centerX);
        }
    }
    Cell* signal = ItemSignal(pad);
    Cell** outs[4] = {right, left, up, down};
    int any = 0;
    for (int side = 0; side < 4; side++) {
        if (best[side] && (distance[side] > kNeighbourPadReach || ItemSignal(best[side]) != signal))
            best[side] = nullptr;
        if (!outs[side]) continue;
        *outs[side] = best[side];
        any |= best[side] != nullptr;
    }
    return any;
}

int ClassifyPadPattern(Cell* ring, Cell* pad) {
    if (!ring && pad) {
        Cell* c = pad;
        for (int steps = 0; steps < kMostRingSteps && c; steps++) {
            c = PrevMember(c);
            if (c && c->tag == 0 && c->subType == 0) {
                ring = c;
                break;
            }
        }
    }
    if (!ring) return 0;
    PadLines columns, rows;
    int n = 0;
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        if (!IsPlainPad(m) || !HasPin(m)) continue;
        PadData d;
        DecodePad(&d, m);
        n++;
        AddToLines(&columns, d.centerX, false);
        AddToLines(&rows, d.centerY, true);
    }
    int code = PatternCode(columns, rows, n);
    int sides = 0;
    if (pad) {
        PadData d;
        DecodePad(&d, pad);
        sides = FreeSides(columns, rows, d.centerX, d.centerY);
    }
    return sides * 65536 + code;
}

double PadPitchForPattern(Cell* pad, int mask) {
    if (!pad || ItemKind(pad) != kItemPad) return 0.0;
    PadData ref;
    DecodePad(&ref, pad);
    uint16_t key = PadLayerKey(pad);
    int n = 1, cp = 1, rp = 1, others = 0;
    double pitch = std::numeric_limits<double>::max();
    for (Cell* p = NextMember(pad); p && p != pad; p = NextMember(p)) {
        if (++others > kMostPitchRing) return 0.0;
        if (!IsPlainPad(p)) continue;
        PadData d;
        DecodePad(&d, p);
        n++;
        bool sameLayer = PadLayerKey(p) == key;
        double dx = std::fabs(d.centerX - ref.centerX), dy = std::fabs(d.centerY - ref.centerY);
        if (dx <= kPadAlignTolerance) {
            cp++;
            if (sameLayer) pitch = std::min(pitch, dy);
        }
        if (dy <= kPadAlignTolerance) {
            rp++;
            if (sameLayer) pitch = std::min(pitch, dx);
        }
    }
    if (pitch > kMostPitch || pitch < kLeastPitch) return 0.0;
    int code = PitchPatternCode(n, cp, rp);
    return (code & mask) == mask ? pitch : 0.0;
}
