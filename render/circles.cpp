// Circle spans (the table of radii up to 255, built once, and the per-thread
// cache of larger radii) and the circular primitives drawn from them. Every
// shape visits O(radius) rows and draws each pixel once, so XOR drawing
// twice restores the picture; rows outside the clip cost a comparison.
#include "render/circles.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/threadend.h"
#include "render/rasterdraw.h"

namespace {

constexpr int kSpanTableSize = 32895;   // radii 1 to 255; radius r starts at r(r + 1)/2 - 1

uint16_t CircleSpanTable[kSpanTableSize];

// Radii whose spans are stored instead of walked: the walk makes the discs
// of radius 4 and 11 a pixel narrower than they are tall, and 5, 6, 10 and
// 13 are kept in a rounder form.
struct StoredSpans {
    int radius;
    uint16_t spans[14];
};
const StoredSpans kStoredSpans[] = {
    {4, {0, 1, 0, 2, 1}},
    {5, {0, 1, 0, 1, 2, 1}},
    {6, {0, 0, 1, 0, 1, 2, 2}},
    {10, {0, 0, 1, 0, 1, 0, 1, 1, 2, 2, 2}},
    {11, {0, 0, 0, 1, 0, 1, 0, 1, 1, 2, 2, 3}},
    {13, {0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 2, 2, 3}},
};

constexpr int32_t kSmallArcRadius = 2;
constexpr int kSmallArcRuns = 12;   // runs an entry holds: two a row, four on the centre row
constexpr size_t kSmallArcSlots = 0x10000;

struct SmallArcRun {
    int8_t row, left, right;   // offsets from the centre
};

struct SmallArcEntry {
    uint64_t key = 0;          // 0: empty
    uint8_t count = 0;
    SmallArcRun runs[kSmallArcRuns];
};

// The calling thread's drawing scratch, made on its first use and freed as
// the thread ends (platform/threadend.h): the spans of one radius of 256
// or more, the half-widths of ring and arc members (grown as radii need)
// and the kept runs of small arcs.
struct CircleScratch {
    std::vector<uint16_t> spans;
    int32_t spanRadius = -1;   // matches no request until the first build
    std::vector<int32_t> outerWidths, innerWidths;
    std::vector<SmallArcEntry> smallArcs;
};

CircleScratch& Scratch() { return ThreadScratch<CircleScratch>(); }

// Writes the r + 1 spans of radius r (2 to 32,767; radius 0 and 1 get radius
// 1's two entries, so the caller has room for two): a midpoint walk over the
// octant from the top of the circle. The 0s and 1s it appends describe the
// rows near the centre, where the half-width shrinks by at most a pixel per
// row; the run lengths it stacks describe the rows near the top and come
// last, the last stacked first, so they are written from the end backwards.
void MakeSpans(int32_t r, uint16_t* out) {
    if (r <= 1) {
        out[0] = 1;
        out[1] = 0;
        return;
    }
    int64_t d = 3 - 2 * int64_t(r), x = 0, y = r;
    uint16_t next = 0, run = 0;
    int32_t front = 0, back = r;   // next forward entry; next stacked entry
    for (;;) {
        run++;
        if (front <= back) out[front++] = next;
        next = 0;
        x++;
        d += 4 * x;
        if (x >= y) break;
        d += 2;
        if (d >= 0) {
            y--;
            d -= 4 * y;
            next = 1;
            if (back >= front) out[back--] = run;
            run = 0;
        }
    }
    if (x == y && front <= back) out[front++] = 1;
}

const uint16_t* SpanTable() {
    static const bool built = [] {
        for (int32_t r = 1; r <= 255; r++) MakeSpans(r, CircleSpanTable + r * (r + 1) / 2 - 1);
        for (const StoredSpans& s : kStoredSpans)
            std::copy(s.spans, s.spans + s.radius + 1, CircleSpanTable + s.radius * (s.radius + 1) / 2 - 1);
        return true;
    }();
    (void)built;
    return CircleSpanTable;
}

int32_t RadiusOf(int32_t diameter) { return (diameter >> 1) & 0xFFFF; }

bool BoxMisses(const DrawTarget& t, int64_t y, int64_t x, int64_t r) {
    return IsEmptyPixelRect(t.clip) || y + r < t.clip.top || y - r > t.clip.bottom || x + r < t.clip.left || x - r > t.clip.right;
}

int DrawCircle(const DrawTarget& t, uint32_t colour, int32_t diameter, int64_t y, int64_t x) {
    int32_t r = RadiusOf(diameter);
    if (r > 32767 || BoxMisses(t, y, x, r)) return 0;
    if (r == 0) {
        DrawPixel(t, colour, y, x);
        return 1;
    }
    if (r == 1) {
        DrawPixel(t, colour, y - 1, x);
        DrawPixel(t, colour, y, x - 1);
        DrawPixel(t, colour, y, x + 1);
        DrawPixel(t, colour, y + 1, x);
        return 1;
    }
    const uint16_t* p = CircleSpans(r);
    // On each row the outline covers the half-widths between a and b on
    // both sides; where they reach the centre column the two runs are one.
    auto row = [&](int64_t rowY, int64_t a, int64_t b) {
        int64_t inner = std::min(a, b), outer = std::max(a, b);
        if (inner == 0) {
            DrawRun(t, colour, rowY, x - outer, x + outer);
            return;
        }
        DrawRun(t, colour, rowY, x - outer, x - inner);
        DrawRun(t, colour, rowY, x + inner, x + outer);
    };
    int64_t half = 0;
    for (int32_t k = r; k >= 1; k--) {
        row(y - k, half, half + p[k]);
        half += p[k];
    }
    for (int32_t k = 0; k <= r; k++) {
        row(y + k, half, half - p[k]);
        half -= p[k];
    }
    return 1;
}


// Half-widths w(0) ... w(r) of radius r, and w(r + 1) = 0, into `out`.
void HalfWidths(int32_t r, std::vector<int32_t>* out) {
    const uint16_t* p = CircleSpans(r);
    out->assign(size_t(r) + 2, 0);
    for (int32_t k = r; k >= 0; k--) (*out)[size_t(k)] = (*out)[size_t(k) + 1] + p[k];
}

// The runs of one row, each pixel drawn once: where the runs of two
// quadrants (or of the two passes over the centre row) overlap, an XOR
// drawing must not toggle the shared pixels twice.
struct RowRuns {
    int64_t left[8], right[8];
    int count = 0;
    void Add(int64_t a, int64_t b) {
        left[count] = std::min(a, b);
        right[count] = std::max(a, b);
        count++;
    }
};

// The row's runs sorted and merged where they overlap, left to right:
// emit(left, right).
template <typename Emit>
void MergeRowRuns(RowRuns& row, Emit emit) {
    for (int i = 1; i < row.count; i++)
        for (int j = i; j > 0 && row.left[j] < row.left[j - 1]; j--) {
            std::swap(row.left[j], row.left[j - 1]);
            std::swap(row.right[j], row.right[j - 1]);
        }
    for (int i = 0; i < row.count;) {
        int64_t left = row.left[i], right = row.right[i];
        for (i++; i < row.count && row.left[i] <= right; i++) right = std::max(right, row.right[i]);
        emit(left, right);
    }
}

void DrawRowRuns(const DrawTarget& t, uint32_t colour, int64_t y, RowRuns& row) {
    MergeRowRuns(row, [&](int64_t left, int64_t right) { DrawRun(t, colour, y, left, right); });
}

bool RowOutside(const DrawTarget& t, int64_t y) { return y < t.clip.top || y > t.clip.bottom; }

// Quadrants 0 and 1 lie above the centre on the screen, at higher row numbers
// on a Canvas; 0 and 3 lie right of it.
int64_t QuadrantRow(const DrawTarget& t, int quadrant, int64_t y, int64_t dy) {
    bool upper = quadrant < 2;
    return upper != t.rowsUp ? y - dy : y + dy;
}

void AddQuadrantRun(RowRuns* row, int quadrant, int64_t x, int64_t low, int64_t high) {
    if (quadrant == 0 || quadrant == 3)
        row->Add(x + low, x + high);
    else
        row->Add(x - high, x - low);
}

int QuadrantCode(uint16_t codes, int quadrant) { return (codes >> (12 - 4 * quadrant)) & 0xF; }

constexpr std::array<uint16_t, 72> MakeArcQuadrantTable() {
    std::array<uint16_t, 72> table = {};
    for (int qs = 0; qs <= 8; qs++) {
        for (int qe = 0; qe < 8; qe++) {
            int code[4] = {0, 0, 0, 0};
            if (qs == 8) {
                for (int q = 0; q < 4; q++) code[q] = q == qe >> 1 ? 0xF : 0xC;
            } else {
                int i = qs >> 1, j = qe >> 1;
                bool startExact = qs & 1, endExact = qe & 1;
                if (i == j) {
                    code[i] = startExact ? (endExact ? 0xC : 6) : (endExact ? 9 : 3);
                } else {
                    code[i] = startExact ? 0xC : 9;
                    code[j] = endExact ? 0xC : 6;
                    for (int q = (i + 1) & 3; q != j; q = (q + 1) & 3) code[q] = 0xC;
                }
            }
            table[size_t(qs * 8 + qe)] = uint16_t(code[0] << 12 | code[1] << 8 | code[2] << 4 | code[3]);
        }
    }
    return table;
}

// sine' and cosine' of a 16-bit angle inside its quadrant, interpolated in
// the quarter-wave table over 64 steps, before halving and signs.
void QuadrantSinCos(uint32_t t, int64_t* sine, int64_t* cosine) {
    uint32_t i = (t >> 6) & 0xFF, f = t & 0x3F;
    auto part = [f](int64_t d) { return (int64_t(f * 1024) * d + 0x8000) >> 16; };
    *sine = SineTable[i] + part(int64_t(SineTable[i + 1]) - SineTable[i]);
    *cosine = SineTable[256 - i] - part(int64_t(SineTable[256 - i]) - SineTable[255 - i]);
}

// The arc's end points as width and height from the centre.
struct ArcEnds {
    int32_t startWidth, startHeight, endWidth, endHeight;
};

// The run of one quadrant on the row dy of a one-pixel arc, whose ring
// covers the offsets a ... b there. `whole` keeps the row conditions of the
// end points but not their offset limits.
void AddThinQuadrantRun(RowRuns* row, int quadrant, int code, int64_t x, int64_t dy, int64_t a, int64_t b,
                        const ArcEnds& ends, bool whole) {
    if (code == 0) return;
    if (code == 0xC) {
        AddQuadrantRun(row, quadrant, x, a, b);
        return;
    }
    bool even = (quadrant & 1) == 0;
    // Even quadrants begin near the horizontal axis and odd ones near the
    // vertical axis, so the start's and the end's conditions swap.
    bool startRow = even ? dy >= ends.startHeight : dy <= ends.startHeight;
    bool endRow = even ? dy <= ends.endHeight : dy >= ends.endHeight;
    int64_t startLow = even ? a : std::max<int64_t>(a, ends.startWidth);
    int64_t startHigh = even ? std::min<int64_t>(b, ends.startWidth) : b;
    int64_t endLow = even ? std::max<int64_t>(a, ends.endWidth) : a;
    int64_t endHigh = even ? b : std::min<int64_t>(b, ends.endWidth);
    if (whole) {
        startLow = endLow = a;
        startHigh = endHigh = b;
    }
    switch (code) {
    case 9:   // begins at the start point
        if (startRow) AddQuadrantRun(row, quadrant, x, startLow, startHigh);
        return;
    case 6:   // ends at the end point
        if (endRow) AddQuadrantRun(row, quadrant, x, endLow, endHigh);
        return;
    case 3:   // both inside the quadrant
        if (startRow && endRow)
            AddQuadrantRun(row, quadrant, x, std::max(startLow, endLow), std::min(startHigh, endHigh));
        return;
    case 0xF:   // all but the gap from the end to the start
        if (startRow || endRow) AddQuadrantRun(row, quadrant, x, a, b);
        return;
    default:
        return;
    }
}

// The runs of one quadrant on the row dy of an arc with a pen, whose band
// covers inner ... outer there: cut at the rays of the start and end angle.
void AddThickQuadrantRuns(RowRuns* row, int quadrant, int code, int64_t x, int32_t dy, int32_t inner,
                          int32_t outer, uint32_t start, uint32_t end) {
    if (code == 0) return;
    if (code == 0xC) {
        AddQuadrantRun(row, quadrant, x, inner, outer);
        return;
    }
    bool even = (quadrant & 1) == 0;
    int32_t startCut = 0, endCut = 0;
    bool hasStart = (code == 9 || code == 3 || code == 0xF) && ArcStartCut(start, dy, inner, outer, &startCut);
    bool hasEnd = (code == 6 || code == 3 || code == 0xF) && ArcEndCut(end, dy, inner, outer, &endCut);
    if (code == 3) {
        if (hasStart && hasEnd) AddQuadrantRun(row, quadrant, x, startCut, endCut);
        return;
    }
    if (hasStart) AddQuadrantRun(row, quadrant, x, even ? inner : startCut, even ? startCut : outer);
    if (hasEnd) AddQuadrantRun(row, quadrant, x, even ? endCut : inner, even ? outer : endCut);
}

int DrawRing(const DrawTarget& t, uint32_t colour, uint32_t hole, int32_t outer, int32_t inner, int64_t y, int64_t x) {
    if (outer <= inner) {
        outer = inner;
        inner = inner - 1;
    }
    if (outer < 0 || outer > 32766) return 0;
    if (outer == 0) {
        DrawPixel(t, colour, y, x);
        return 1;
    }
    if (inner < 1) return DrawDisc(t, colour, 2 * outer, y, x);
    if (BoxMisses(t, y, x, outer)) return 0;
    std::vector<int32_t>& outerWidths = Scratch().outerWidths;
    std::vector<int32_t>& innerWidths = Scratch().innerWidths;
    HalfWidths(outer, &outerWidths);
    HalfWidths(inner, &innerWidths);
    for (int64_t k = -int64_t(outer); k <= outer; k++) {
        int64_t row = y + k;
        if (RowOutside(t, row)) continue;
        int64_t dy = std::abs(k);
        int64_t wo = outerWidths[size_t(dy)];
        if (dy > inner) {
            DrawRun(t, colour, row, x - wo, x + wo);
            continue;
        }
        // Where the hole is as wide as the ring the colour has no pixels.
        int64_t wi = std::min<int64_t>(innerWidths[size_t(dy)], wo);
        if (wi < wo) DrawRun(t, colour, row, x - wo, x - wi - 1);
        DrawRun(t, hole, row, x - wi, x + wi);
        if (wi < wo) DrawRun(t, colour, row, x + wi + 1, x + wo);
    }
    return 1;
}

// The rows of a one-pixel arc about (x, y), in drawing order, each as the
// merged runs DrawRowRuns draws: emit(row, left, right). Rows outside the
// clip are passed over when `clipRows` is set. The caller has checked the
// radius.
template <typename Emit>
void ArcRows(const DrawTarget& t, int32_t r, int64_t y, int64_t x, uint32_t start, uint32_t sweep, bool canvas,
             bool clipRows, Emit emit) {
    uint32_t a = start & 0xFFFF, s = sweep & 0xFFFF, e = (a + s) & 0xFFFF;
    uint16_t codes = ArcQuadrantCodes(a, s);
    ArcEnds ends = {0, 0, 0, 0};
    if (s != 0) {
        int32_t sx, sy, ex, ey;
        RotateFixed(&sx, &sy, r, a);
        RotateFixed(&ex, &ey, r, e);
        ends = {std::abs(sx), std::abs(sy), std::abs(ex), std::abs(ey)};
    }
    std::vector<int32_t>& w = Scratch().outerWidths;
    HalfWidths(r, &w);
    auto drawRows = [&](int64_t dy, int firstQuadrant, int lastQuadrant) {
        RowRuns row;
        int64_t rowY = QuadrantRow(t, firstQuadrant, y, dy);
        if (clipRows && RowOutside(t, rowY)) return;
        for (int q = firstQuadrant; q <= lastQuadrant; q++)
            AddThinQuadrantRun(&row, q, QuadrantCode(codes, q), x, dy, w[size_t(dy) + 1], w[size_t(dy)], ends,
                               canvas);
        MergeRowRuns(row, [&](int64_t left, int64_t right) { emit(rowY, left, right); });
    };
    for (int64_t dy = r; dy >= 1; dy--) drawRows(dy, 0, 1);
    drawRows(0, 0, 3);
    for (int64_t dy = 1; dy <= r; dy++) drawRows(dy, 2, 3);
}

// ---- Arcs of a small radius, kept by their angles
//
// Arcs of one or two pixels' radius are drawn by the hundred thousand (the
// round ends of the outlines that follow the cursor), and their runs depend
// only on the radius, the two angles and the direction of the rows. The
// calling thread keeps the runs of the arcs it drew, relative to the centre,
// in a table indexed by their angles (3 MB, made on first use); drawing
// them again through DrawRun sets the same pixels as working them out, clip
// and dashes included.


// The kept runs of the arc, worked out on first use; null when they do not
// fit an entry.
const SmallArcEntry* SmallArcRunsOf(const DrawTarget& t, int32_t r, uint32_t start, uint32_t sweep) {
    uint32_t a = start & 0xFFFF, s = sweep & 0xFFFF;
    uint64_t key = uint64_t(1) << 40 | uint64_t(t.rowsUp) << 39 | uint64_t(r) << 32 | uint64_t(s) << 16 | a;
    std::vector<SmallArcEntry>& arcs = Scratch().smallArcs;
    if (arcs.empty()) arcs.resize(kSmallArcSlots);
    SmallArcEntry& entry = arcs[(a ^ (s * 40503u) ^ (uint32_t(r) * 0x9E37u)) & (kSmallArcSlots - 1)];
    if (entry.key == key) return &entry;
    SmallArcEntry made;
    bool fits = true;
    ArcRows(t, r, 0, 0, a, s, false, false, [&](int64_t row, int64_t left, int64_t right) {
        if (made.count == kSmallArcRuns || std::max({std::abs(row), std::abs(left), std::abs(right)}) > r + 1) {
            fits = false;
            return;
        }
        made.runs[made.count++] = {int8_t(row), int8_t(left), int8_t(right)};
    });
    if (!fits) return nullptr;
    made.key = key;
    entry = made;
    return &entry;
}

int DrawArc(const DrawTarget& t, uint32_t colour, int32_t radius, int64_t y, int64_t x, uint32_t start,
            uint32_t sweep, bool canvas) {
    int32_t r = radius;
    if (r < 1 || r > (canvas ? 32766 : 32767) || BoxMisses(t, y, x, r)) return 0;
    if (!canvas && r <= kSmallArcRadius) {
        if (const SmallArcEntry* kept = SmallArcRunsOf(t, r, start, sweep)) {
            for (int i = 0; i < kept->count; i++) {
                const SmallArcRun& run = kept->runs[i];
                if (RowOutside(t, y + run.row)) continue;
                DrawRun(t, colour, y + run.row, x + run.left, x + run.right);
            }
            return 1;
        }
    }
    ArcRows(t, r, y, x, start, sweep, canvas, true,
            [&](int64_t row, int64_t left, int64_t right) { DrawRun(t, colour, row, left, right); });
    return 1;
}

int DrawThickArc(const DrawTarget& t, uint32_t colour, uint32_t widthWord, int32_t radius, int64_t y, int64_t x,
                 uint32_t start, uint32_t sweep, bool canvas) {
    int32_t w = int32_t(widthWord & 0xFFFF);
    if (w < 2) return DrawArc(t, colour, radius, y, x, start, sweep, canvas);
    int32_t r = radius;
    if (r < 1 || r > (canvas ? 32766 : 32767)) return 0;
    int32_t h = w >> 1;
    int32_t outer = std::min(r + h, 32767), inner = std::max(r - h, 1);
    if (BoxMisses(t, y, x, outer)) return 0;
    uint32_t a = start & 0xFFFF, s = sweep & 0xFFFF, e = (a + s) & 0xFFFF;
    uint16_t codes = ArcQuadrantCodes(a, s);
    std::vector<int32_t>& outerWidths = Scratch().outerWidths;
    std::vector<int32_t>& innerWidths = Scratch().innerWidths;
    HalfWidths(outer, &outerWidths);
    HalfWidths(inner, &innerWidths);
    auto drawRows = [&](int32_t dy, int firstQuadrant, int lastQuadrant) {
        RowRuns row;
        int64_t rowY = QuadrantRow(t, firstQuadrant, y, dy);
        if (RowOutside(t, rowY)) return;
        int32_t from = dy >= inner ? 0 : innerWidths[size_t(dy) + 1], to = outerWidths[size_t(dy)];
        for (int q = firstQuadrant; q <= lastQuadrant; q++)
            AddThickQuadrantRuns(&row, q, QuadrantCode(codes, q), x, dy, from, to, a, e);
        DrawRowRuns(t, colour, rowY, row);
    };
    for (int32_t dy = outer; dy >= 1; dy--) drawRows(dy, 0, 1);
    drawRows(0, 0, 3);
    for (int32_t dy = 1; dy <= outer; dy++) drawRows(dy, 2, 3);
    // Round caps on the two end points; screen rows grow downwards.
    int32_t cx, cy;
    int64_t rowSign = t.rowsUp ? -1 : 1;
    RotateFixed(&cx, &cy, r, (0x10000 - a) & 0xFFFF);
    if (canvas || !(widthWord & kArcNoStartCap)) DrawDisc(t, colour, w, y + rowSign * cy, x + cx);
    RotateFixed(&cx, &cy, r, (0x10000 - e) & 0xFFFF);
    if (canvas || !(widthWord & kArcNoEndCap)) DrawDisc(t, colour, w, y + rowSign * cy, x + cx);
    return 1;
}
}  // namespace

const uint16_t* CircleSpans(int32_t radius) {
    if (radius < 0 || radius > 32767) return nullptr;
    if (radius <= 1) return SpanTable();
    if (radius <= 255) return SpanTable() + radius * (radius + 1) / 2 - 1;
    CircleScratch& kept = Scratch();
    if (kept.spanRadius != radius) BuildCircleSpans(radius);
    return kept.spans.data();
}

const uint16_t* BuildCircleSpans(int32_t radius) {
    int32_t r = radius & 0x7FFF;
    CircleScratch& kept = Scratch();
    kept.spans.resize(size_t(std::max(r + 1, 2)));
    MakeSpans(r, kept.spans.data());
    kept.spanRadius = r;
    return kept.spans.data();
}

int DrawDisc(const DrawTarget& t, uint32_t colour, int32_t diameter, int64_t y, int64_t x) {
    int32_t r = RadiusOf(diameter);
    if (r > 32767 || BoxMisses(t, y, x, r)) return 0;
    if (r == 0) {
        DrawRun(t, colour, y, x, x);
        return 1;
    }
    if (r == 1) {
        DrawRun(t, colour, y - 1, x, x);
        DrawRun(t, colour, y, x - 1, x + 1);
        DrawRun(t, colour, y + 1, x, x);
        return 1;
    }
    const uint16_t* p = CircleSpans(r);
    int64_t half = 0;
    for (int32_t k = r; k >= 0; k--) {
        half += p[k];
        DrawRun(t, colour, y - k, x - half, x + half);
        if (k) DrawRun(t, colour, y + k, x - half, x + half);
    }
    return 1;
}

int RasterCircle(uint32_t colour, int32_t diameter, int32_t y, int32_t x) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawCircle(t, colour, diameter, y, x);
}

int RasterDisc(uint32_t colour, int32_t diameter, int32_t y, int32_t x) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawDisc(t, colour, diameter, y, x);
}

int CanvasCircle(Canvas* canvas, uint32_t colour, int32_t diameter, int32_t y, int32_t x) {
    return DrawCircle(CanvasDrawTarget(canvas), colour, diameter, y, x);
}

int CanvasDisc(Canvas* canvas, uint32_t colour, int32_t diameter, int32_t y, int32_t x) {
    return DrawDisc(CanvasDrawTarget(canvas), colour, diameter, y, x);
}

int RasterRing(uint32_t colour, uint32_t holeColour, int32_t outerRadius, int32_t innerRadius, int32_t y, int32_t x) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawRing(t, colour, holeColour, outerRadius, innerRadius, y, x);
}

int RasterArc(uint32_t colour, int32_t radius, int32_t y, int32_t x, uint32_t start, uint32_t sweep) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawArc(t, colour, radius, y, x, start, sweep, false);
}

int RasterThickArc(uint32_t colour, uint32_t widthWord, int32_t radius, int32_t y, int32_t x, uint32_t start,
                   uint32_t sweep) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawThickArc(t, colour, widthWord, radius, y, x, start, sweep, false);
}

int CanvasRing(Canvas* canvas, uint32_t colour, uint32_t holeColour, int32_t outerRadius, int32_t innerRadius,
               int32_t y, int32_t x) {
    return DrawRing(CanvasDrawTarget(canvas), colour, holeColour, outerRadius, innerRadius, y, x);
}

int CanvasArc(Canvas* canvas, uint32_t colour, int32_t radius, int32_t y, int32_t x, uint32_t start, uint32_t sweep) {
    return DrawArc(CanvasDrawTarget(canvas), colour, radius, y, x, start, sweep, true);
}

int CanvasThickArc(Canvas* canvas, uint32_t colour, int32_t width, int32_t radius, int32_t y, int32_t x,
                   uint32_t start, uint32_t sweep) {
    return DrawThickArc(CanvasDrawTarget(canvas), colour, uint32_t(width) & 0xFFFF, radius, y, x, start, sweep, true);
}

// ---- Quadrant codes and fixed-point angles

const std::array<uint16_t, 72> ArcQuadrantTable = MakeArcQuadrantTable();

uint16_t ArcQuadrantCodes(uint32_t start, uint32_t sweep) {
    uint32_t a = start & 0xFFFF, s = sweep & 0xFFFF, e = (a + s) & 0xFFFF;
    if (s == 0) return 0xCCCC;   // the full circle
    uint32_t qs = 2 * (a >> 14) + ((a & 0x3FFF) == 0);
    uint32_t qe = 2 * (((a + s - 1) & 0xFFFF) >> 14) + ((e & 0x3FFF) == 0);
    // An arc that leaves its quadrant and comes back into it.
    if (qs >> 1 == qe >> 1 && s >= 0x8000) qs = 8;
    return ArcQuadrantTable[qs * 8 + qe];
}

uint32_t SinCosFixed(uint32_t angle) {
    uint32_t t = angle & 0xFFFF;
    int64_t sine, cosine;
    switch (t) {
    case 0x0000: sine = 0, cosine = 32767; break;
    case 0x4000: sine = 32767, cosine = 0; break;
    case 0x8000: sine = 0, cosine = -32767; break;
    case 0xC000: sine = -32767, cosine = 0; break;
    default:
        QuadrantSinCos(t, &sine, &cosine);
        sine >>= 1;
        cosine >>= 1;
        if (t & 0x4000) std::swap(sine, cosine);
        if (t & 0x8000) sine = -sine;
        if (((t >> 14) & 1) != ((t >> 15) & 1)) cosine = -cosine;
    }
    return uint32_t(uint16_t(int16_t(cosine))) << 16 | uint16_t(int16_t(sine));
}

int RotateFixed(int32_t* x, int32_t* y, int32_t length, uint32_t angle) {
    uint32_t t = angle & 0xFFFF;
    switch (t) {
    case 0x0000: *x = length, *y = 0; return 1;
    case 0x4000: *x = 0, *y = length; return 1;
    case 0x8000: *x = -length, *y = 0; return 1;
    case 0xC000: *x = 0, *y = -length; return 1;
    default: break;
    }
    uint32_t packed = SinCosFixed(t);
    auto component = [length](int32_t v) {
        int64_t magnitude = std::abs(v);
        int64_t part = magnitude == 32767 ? length : (magnitude * 65536 * length + (int64_t(1) << 30)) >> 31;
        return int32_t(v < 0 ? -part : part);
    };
    *x = component(PackedCosine(packed));
    *y = component(PackedSine(packed));
    return 1;
}

int32_t CotFixed(uint32_t angle) {
    uint32_t t = angle & 0xFFFF;
    bool negative = t & 0x4000;
    if ((t & 0x3FFF) == 0) return negative ? -0x7FFFFFF : 0x7FFFFFF;
    int64_t sine, cosine;
    QuadrantSinCos(t, &sine, &cosine);
    uint64_t numerator = uint64_t(negative ? sine : cosine) * 65536;
    uint64_t divisor = uint64_t(negative ? cosine : sine);
    uint64_t quotient = numerator / (divisor ? divisor : 1);
    int32_t result = int32_t(std::min<uint64_t>(quotient, 0x7FFFFFFF));
    return negative ? -result : result;
}

namespace {

// Where the ray at the angle crosses the row, rounded: |cot| x dy.
int32_t RayCrossing(uint32_t angle, int32_t rowOffset) {
    int64_t m = std::abs(int64_t(CotFixed(angle)));
    return int32_t(((m * rowOffset + 0x8000) >> 16) & 0x7FFFFFFF);
}

// Quadrants 1 and 3 keep the outer side of the crossing, 0 and 2 the inner
// side, at the start; the end is the other way round.
int CutAt(bool keepOuter, int32_t crossing, int32_t inner, int32_t outer, int32_t* cut) {
    if (keepOuter) {
        *cut = std::max(crossing, inner);
        return *cut <= outer;
    }
    *cut = std::min(crossing, outer);
    return *cut >= inner;
}

}  // namespace

int ArcStartCut(uint32_t angle, int32_t rowOffset, int32_t inner, int32_t outer, int32_t* cut) {
    return CutAt((angle & 0x4000) != 0, RayCrossing(angle, rowOffset), inner, outer, cut);
}

int ArcEndCut(uint32_t angle, int32_t rowOffset, int32_t inner, int32_t outer, int32_t* cut) {
    return CutAt((angle & 0x4000) == 0, RayCrossing(angle, rowOffset), inner, outer, cut);
}
