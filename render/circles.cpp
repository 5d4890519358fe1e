// Circle spans (the table of radii up to 255, built once, and the per-thread
// cache of larger radii) and the circular primitives drawn from them. Every
// shape visits O(radius) rows and draws each pixel once, so XOR drawing
// twice restores the picture; rows outside the clip cost a comparison.
#include "render/circles.h"

#include <algorithm>
#include <vector>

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

// The calling thread's spans of one radius of 256 or more.
struct SpanCacheRecord {
    std::vector<uint16_t> spans;
    int32_t radius = -1;   // matches no request until the first build
};
thread_local SpanCacheRecord SpanCache;

// Writes the r + 1 spans of radius r (1 to 32,767): a midpoint walk over the
// octant from the top of the circle. The 0s and 1s it appends describe the
// rows near the centre, where the half-width shrinks by at most a pixel per
// row; the run lengths it stacks describe the rows near the top and come
// last, the last stacked first, so they are written from the end backwards.
void MakeSpans(int32_t r, uint16_t* out) {
    if (r <= 1) {
        out[0] = 1;
        if (r == 1) out[1] = 0;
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

}  // namespace

const uint16_t* CircleSpans(int32_t radius) {
    if (radius < 0 || radius > 32767) return nullptr;
    if (radius <= 1) return SpanTable();
    if (radius <= 255) return SpanTable() + radius * (radius + 1) / 2 - 1;
    if (SpanCache.radius != radius) BuildCircleSpans(radius);
    return SpanCache.spans.data();
}

const uint16_t* BuildCircleSpans(int32_t radius) {
    int32_t r = radius & 0x7FFF;
    SpanCache.spans.resize(size_t(std::max(r + 1, 2)));
    MakeSpans(r, SpanCache.spans.data());
    SpanCache.radius = r;
    return SpanCache.spans.data();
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
