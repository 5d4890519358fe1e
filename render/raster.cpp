// The raster primitives of pixels, lines and rectangles, and the drawing
// core under them: mode-aware pixel writes, horizontal runs, the 0.32
// fixed-point line analyser with exact clipping, and the parallel copies of
// thick lines. Nothing here allocates; lines and runs touch only pixels
// inside the target's clip, whatever their coordinates.
#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pixel/displaystretch.h"
#include "render/circles.h"
#include "render/rasterdraw.h"

uint32_t XorColour = kXorOverlayColour;

const uint16_t SineTable[257] = {
    0, 402, 804, 1206, 1608, 2010, 2412, 2814, 3216, 3617,
    4019, 4420, 4821, 5222, 5623, 6023, 6424, 6824, 7224, 7623,
    8022, 8421, 8820, 9218, 9616, 10014, 10411, 10808, 11204, 11600,
    11996, 12391, 12785, 13180, 13573, 13966, 14359, 14751, 15143, 15534,
    15924, 16314, 16703, 17091, 17479, 17867, 18253, 18639, 19024, 19409,
    19792, 20175, 20557, 20939, 21320, 21699, 22078, 22457, 22834, 23210,
    23586, 23961, 24335, 24708, 25080, 25451, 25821, 26190, 26558, 26925,
    27291, 27656, 28020, 28383, 28745, 29106, 29466, 29824, 30182, 30538,
    30893, 31248, 31600, 31952, 32303, 32652, 33000, 33347, 33692, 34037,
    34380, 34721, 35062, 35401, 35738, 36075, 36410, 36744, 37076, 37407,
    37736, 38064, 38391, 38716, 39040, 39362, 39683, 40002, 40320, 40636,
    40951, 41264, 41576, 41886, 42194, 42501, 42806, 43110, 43412, 43713,
    44011, 44308, 44604, 44898, 45190, 45480, 45769, 46056, 46341, 46624,
    46906, 47186, 47464, 47741, 48015, 48288, 48559, 48828, 49095, 49361,
    49624, 49886, 50146, 50404, 50660, 50914, 51166, 51417, 51665, 51911,
    52156, 52398, 52639, 52878, 53114, 53349, 53581, 53812, 54040, 54267,
    54491, 54714, 54934, 55152, 55368, 55582, 55794, 56004, 56212, 56418,
    56621, 56823, 57022, 57219, 57414, 57607, 57798, 57986, 58172, 58356,
    58538, 58718, 58896, 59071, 59244, 59415, 59583, 59750, 59914, 60075,
    60235, 60392, 60547, 60700, 60851, 60999, 61145, 61288, 61429, 61568,
    61705, 61839, 61971, 62101, 62228, 62353, 62476, 62596, 62714, 62830,
    62943, 63054, 63162, 63268, 63372, 63473, 63572, 63668, 63763, 63854,
    63944, 64031, 64115, 64197, 64277, 64354, 64429, 64501, 64571, 64639,
    64704, 64766, 64827, 64884, 64940, 64993, 65043, 65091, 65137, 65180,
    65220, 65259, 65294, 65328, 65358, 65387, 65413, 65436, 65457, 65476,
    65492, 65505, 65516, 65525, 65531, 65535, 65535,
};
const uint16_t AtanTable[257] = {
    0, 326, 652, 978, 1304, 1630, 1955, 2281, 2607, 2932,
    3258, 3583, 3909, 4234, 4559, 4884, 5208, 5533, 5857, 6182,
    6506, 6830, 7153, 7477, 7800, 8123, 8446, 8768, 9090, 9412,
    9734, 10055, 10377, 10697, 11018, 11338, 11658, 11977, 12296, 12615,
    12933, 13251, 13569, 13886, 14203, 14519, 14835, 15151, 15466, 15781,
    16095, 16409, 16722, 17035, 17347, 17659, 17970, 18281, 18591, 18901,
    19210, 19519, 19827, 20135, 20442, 20748, 21054, 21360, 21664, 21968,
    22272, 22575, 22877, 23179, 23480, 23781, 24081, 24380, 24678, 24976,
    25274, 25570, 25866, 26161, 26456, 26750, 27043, 27336, 27628, 27919,
    28209, 28499, 28788, 29076, 29364, 29651, 29937, 30222, 30507, 30791,
    31074, 31356, 31638, 31919, 32199, 32479, 32757, 33035, 33312, 33589,
    33864, 34139, 34413, 34686, 34958, 35230, 35501, 35771, 36040, 36308,
    36576, 36843, 37109, 37374, 37639, 37902, 38165, 38427, 38688, 38949,
    39208, 39467, 39725, 39982, 40238, 40493, 40748, 41002, 41255, 41507,
    41758, 42009, 42258, 42507, 42755, 43003, 43249, 43494, 43739, 43983,
    44226, 44468, 44710, 44950, 45190, 45429, 45667, 45904, 46141, 46376,
    46611, 46845, 47078, 47311, 47542, 47773, 48003, 48232, 48460, 48687,
    48914, 49140, 49365, 49589, 49812, 50035, 50257, 50478, 50698, 50917,
    51136, 51353, 51570, 51786, 52002, 52216, 52430, 52643, 52855, 53066,
    53277, 53487, 53696, 53904, 54111, 54318, 54524, 54729, 54933, 55137,
    55340, 55542, 55743, 55943, 56143, 56342, 56540, 56738, 56935, 57131,
    57326, 57520, 57714, 57907, 58099, 58291, 58481, 58671, 58861, 59049,
    59237, 59424, 59611, 59796, 59981, 60166, 60349, 60532, 60714, 60896,
    61076, 61256, 61436, 61614, 61792, 61969, 62146, 62322, 62497, 62671,
    62845, 63018, 63191, 63363, 63534, 63704, 63874, 64043, 64212, 64379,
    64547, 64713, 64879, 65044, 65209, 65373, 65535,
};
namespace {

constexpr uint64_t kHalf = uint64_t(1) << 31;   // one half in 0.32 fixed point
using Wide = unsigned __int128;

// Writes one pixel of a line. `step` counts the pixels from the line's
// start along its major axis, which sets the dash phase.
inline void Paint(uint32_t* p, uint32_t colour, bool modes, uint64_t step) {
    if (!modes) {
        *p = colour;
        return;
    }
    uint32_t rgb = colour & 0xFFFFFF;
    if (colour & kColourDashes) {
        bool on = (((colour >> 24) & 0xF) + step) & 8;
        if (colour & kColourXor) {
            if (on) *p ^= rgb;
        } else {
            *p = on ? rgb : 0;
        }
    } else if (colour & kColourXor) {
        *p ^= rgb;
    } else {
        *p = rgb;
    }
}

// What Paint does with every pixel of a line, known before the loop: most
// lines store one word, overlays XOR one; only dashes depend on the pixel.
enum PaintKind { kPaintStore, kPaintXor, kPaintDashes };

PaintKind PaintKindOf(const DrawTarget& t, uint32_t colour, uint32_t* word) {
    if (!t.modes) {
        *word = colour;
        return kPaintStore;
    }
    *word = colour & 0xFFFFFF;
    if (colour & kColourDashes) return kPaintDashes;
    return colour & kColourXor ? kPaintXor : kPaintStore;
}

// Rows top to bottom and columns left to right (inclusive) cut to the clip,
// drawn as line pixels whose dash phase runs along x (horizontal) or y from
// the major-axis coordinate m0.
void FillLineRect(const DrawTarget& t, uint32_t colour, int64_t top, int64_t bottom, int64_t left, int64_t right,
                  bool horizontal, int64_t m0) {
    top = std::max<int64_t>(top, t.clip.top);
    bottom = std::min<int64_t>(bottom, t.clip.bottom);
    left = std::max<int64_t>(left, t.clip.left);
    right = std::min<int64_t>(right, t.clip.right);
    if (left > right) return;
    uint32_t word;
    const PaintKind kind = PaintKindOf(t, colour, &word);
    for (int64_t y = top; y <= bottom; y++) {
        uint32_t* p = TargetPixel(t, left, y);
        switch (kind) {
        case kPaintStore:
            for (int64_t x = left; x <= right; x++) *p++ = word;
            break;
        case kPaintXor:
            for (int64_t x = left; x <= right; x++) *p++ ^= word;
            break;
        case kPaintDashes:
            for (int64_t x = left; x <= right; x++, p++)
                Paint(p, colour, true, uint64_t(horizontal ? x - m0 : y - m0));
            break;
        }
    }
}

// Fills an inclusive rectangle, already inside the clip, with the word as it is.
void FillWords(const DrawTarget& t, uint32_t colour, const PixelRect& r) {
    for (int64_t y = r.top; y <= r.bottom; y++) std::fill_n(TargetPixel(t, r.left, y), int64_t(r.right) - r.left + 1, colour);
}

// The one-pixel analyser: the pixels i = 0 ... len at major coordinate
// m0 + i and minor coordinate n0 + sign x c(i), c(i) = (2^31 + i s) >> 32,
// of which only those inside the clip are drawn; the first and last of them
// are found by arithmetic, so a line far longer than the clip costs no more.
void DrawSpan(const DrawTarget& t, uint32_t colour, bool xMajor, int64_t m0, int64_t n0, uint64_t len, uint64_t s,
              int sign) {
    const PixelRect& c = t.clip;
    int64_t majorLow = xMajor ? c.left : c.top, majorHigh = xMajor ? c.right : c.bottom;
    int64_t minorLow = xMajor ? c.top : c.left, minorHigh = xMajor ? c.bottom : c.right;
    if (majorHigh < majorLow || minorHigh < minorLow) return;
    int64_t first = std::max<int64_t>(0, majorLow - m0);
    int64_t last = std::min<int64_t>(int64_t(len), majorHigh - m0);
    if (first > last) return;
    // c(i) must lie in [a, b]; c grows with i from c(0) = 0. When the whole
    // line keeps within them (the usual case) no division is needed.
    int64_t a = sign > 0 ? minorLow - n0 : n0 - minorHigh;
    int64_t b = sign > 0 ? minorHigh - n0 : n0 - minorLow;
    if (b < 0) return;
    const Wide lastMinor = (Wide(kHalf) + Wide(len) * s) >> 32;
    if (a > 0 || lastMinor > Wide(uint64_t(b))) {
        if (a > 0) {
            Wide need = (Wide(uint64_t(a)) << 32) - kHalf;
            Wide i = (need + s - 1) / s;
            if (i > Wide(uint64_t(last))) return;
            first = std::max(first, int64_t(i));
        }
        Wide top = ((Wide(uint64_t(b)) + 1) << 32) - kHalf - 1;
        Wide i = top / s;
        if (i < Wide(uint64_t(last))) last = int64_t(i);
        if (first > last) return;
    }

    uint64_t acc = kHalf + uint64_t(first) * s;
    int64_t x = xMajor ? m0 + first : n0 + sign * int64_t(acc >> 32);
    int64_t y = xMajor ? n0 + sign * int64_t(acc >> 32) : m0 + first;
    uint8_t* p = reinterpret_cast<uint8_t*>(TargetPixel(t, x, y));
    int64_t majorStep = xMajor ? 4 : t.stride;
    int64_t minorStep = sign * (xMajor ? t.stride : 4);
    uint32_t word;
    const PaintKind kind = PaintKindOf(t, colour, &word);
    for (int64_t k = first;; k++) {
        uint32_t* pixel = reinterpret_cast<uint32_t*>(p);
        if (kind == kPaintStore) *pixel = word;
        else if (kind == kPaintXor) *pixel ^= word;
        else Paint(pixel, colour, true, uint64_t(k));
        if (k == last) break;
        uint64_t next = acc + s;
        if ((next >> 32) != (acc >> 32)) p += minorStep;
        p += majorStep;
        acc = next;
    }
}

// A one-pixel line whose ends both lie inside the clip, in a word stored or
// XORed: every pixel of it lies in the box of its ends, so the analyser of
// DrawSpan runs from end to end without clipping. Most strokes of small
// texts are such lines of a few pixels, where the clipping arithmetic would
// cost more than the pixels. Sets the same pixels as the general path.
void DrawInsideLine(const DrawTarget& t, uint32_t word, bool xorWord, int64_t y1, int64_t x1, int64_t y2,
                    int64_t x2) {
    int64_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    bool xMajor = dx >= dy;   // a diagonal runs along x
    if (xMajor ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    uint64_t L = uint64_t(std::max(dx, dy)), M = uint64_t(std::min(dx, dy));
    uint64_t s = L == M ? uint64_t(1) << 32 : (M << 32) / L;
    int64_t sign = (xMajor ? y2 > y1 : x2 > x1) ? 1 : -1;
    int64_t majorStep = xMajor ? 4 : t.stride;
    int64_t minorStep = sign * (xMajor ? t.stride : 4);
    uint8_t* p = reinterpret_cast<uint8_t*>(TargetPixel(t, x1, y1));
    uint64_t acc = kHalf;
    for (uint64_t k = 0;; k++) {
        uint32_t* pixel = reinterpret_cast<uint32_t*>(p);
        *pixel = xorWord ? *pixel ^ word : word;
        if (k == L) break;
        uint64_t next = acc + s;
        if ((next >> 32) != (acc >> 32)) p += minorStep;
        p += majorStep;
        acc = next;
    }
}

// Parallel copies on both sides of a sloped line, stepping along a staircase
// perpendicular to it until their distance d reaches half the pen. Copies
// that cannot reach the clip are passed over: the distance of the staircase
// after q steps has a closed form, so the walk starts just before the first
// copy that can touch the clip and stops after the last one.
void DrawCopies(const DrawTarget& t, uint32_t colour, bool xMajor, int64_t m0, int64_t n0, uint64_t L, uint64_t M,
                uint64_t s, int sign, int64_t half) {
    uint32_t slope = L == M ? 0xFFFFFFFFu : uint32_t(s);
    int k = AtanTable[slope >> 24] >> 9;
    int64_t sine = SineTable[k], cosine = SineTable[256 - k];
    int64_t limit = half * 65536;

    // Signed distances (pixels) of the clip's corners from the centre line,
    // positive on the side of the first copy.
    const PixelRect& c = t.clip;
    double length = std::hypot(double(L), double(M));
    double nearest = 1e300, farthest = -1e300;
    for (int64_t cx : {int64_t(c.left), int64_t(c.right)}) {
        for (int64_t cy : {int64_t(c.top), int64_t(c.bottom)}) {
            double dm = double((xMajor ? cx : cy) - m0), dn = double((xMajor ? cy : cx) - n0);
            double d = (-double(sign) * double(M) * dm + double(L) * dn) / length;
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    }
    // A copy's pixels lie within half a pixel of its offset's distance D,
    // which starts at 0 and only grows: the first copy can touch the clip
    // while D lies in [nearest - 1, farthest + 1], the second while -D does.
    double lower = 1e300, upper = -1e300;
    for (double low : {nearest - 1, -farthest - 1}) {
        double high = low == nearest - 1 ? farthest + 1 : -nearest + 1;
        if (high < 0) continue;
        lower = std::min(lower, std::max(low, 0.0));
        upper = std::max(upper, high);
    }
    if (upper < 0) return;   // neither copy ever reaches the clip
    auto carries = [&](uint64_t q) { return uint64_t((Wide(kHalf) + Wide(q) * slope) >> 32); };
    auto distance = [&](uint64_t q, uint64_t majors) { return (double(M) * double(majors) + double(L) * double(q)) / length; };

    // The last whole step pair q whose copies all lie nearer than `lower`.
    uint64_t q = 0;
    if (lower > 0 && distance(1, carries(1)) < lower) {
        uint64_t low = 1, high = uint64_t(std::min(lower * 1.5 + 4, 1e18));
        while (low < high) {   // distance(low) < lower <= distance(high)
            uint64_t mid = low + (high - low) / 2;
            if (mid == low) break;
            if (distance(mid, carries(mid)) < lower) low = mid; else high = mid;
        }
        q = low;
    }
    uint64_t majors = carries(q);
    uint32_t g = uint32_t(Wide(kHalf) + Wide(q) * slope);
    int64_t minorOffset = int64_t(q);
    int64_t majorDirection = sign > 0 ? -1 : 1;   // keeps the offset perpendicular
    int64_t d = 4096 + int64_t(q) * cosine + int64_t(majors) * sine;
    bool pending = false;
    while (d < limit && distance(uint64_t(minorOffset), majors) <= upper) {
        bool minorStep = true;
        if (pending) {
            pending = false;
        } else {
            uint32_t before = g;
            g += slope;
            if (g < before) {
                minorStep = false;
                pending = true;
            }
        }
        if (minorStep) {
            minorOffset++;
            d += cosine;
        } else {
            majors++;
            d += sine;
        }
        int64_t majorOffset = majorDirection * int64_t(majors);
        DrawSpan(t, colour, xMajor, m0 + majorOffset, n0 + minorOffset, L, s, sign);
        DrawSpan(t, colour, xMajor, m0 - majorOffset, n0 - minorOffset, L, s, sign);
    }
}

}  // namespace

bool ScreenDrawTarget(DrawTarget* target) {
    if (!BackBufferPixels || !DrawsIntoBackBuffer()) return false;
    *target = {reinterpret_cast<uint8_t*>(BackBufferPixels), BackBufferStride, BackBufferBounds.left,
               BackBufferBounds.top, IntersectPixelRects(ClipRect, BackBufferBounds), true, false};
    return true;
}

DrawTarget CanvasDrawTarget(const Canvas* canvas) {
    if (!canvas || !canvas->pixels) return {nullptr, 0, 0, 0, kEmptyPixelRect, false, true};
    return {reinterpret_cast<uint8_t*>(canvas->pixels), canvas->stride, 0, 0,
            {0, 0, canvas->lastColumn, canvas->lastRow}, false, true};
}

int DrawPixel(const DrawTarget& t, uint32_t colour, int64_t y, int64_t x) {
    if (x < t.clip.left || x > t.clip.right || y < t.clip.top || y > t.clip.bottom) return 0;
    uint32_t* p = TargetPixel(t, x, y);
    if (!t.modes || colour < kColourPlainLimit)
        *p = colour;
    else
        *p ^= colour & 0xFFFFFF;
    return 1;
}

void DrawRun(const DrawTarget& t, uint32_t colour, int64_t y, int64_t x0, int64_t x1) {
    int64_t left = std::min(x0, x1);
    FillLineRect(t, colour, y, y, left, std::max(x0, x1), true, left);
}

int DrawLine(const DrawTarget& t, uint32_t colour, int32_t width, int32_t y1, int32_t x1, int32_t y2, int32_t x2) {
    int64_t w = std::max(width, 0) | 1, half = w >> 1;
    const PixelRect& c = t.clip;
    if (w == 1 && !(t.modes && (colour & kColourDashes)) && x1 >= c.left && x1 <= c.right && x2 >= c.left &&
        x2 <= c.right && y1 >= c.top && y1 <= c.bottom && y2 >= c.top && y2 <= c.bottom) {
        uint32_t word;
        bool xorWord = PaintKindOf(t, colour, &word) == kPaintXor;
        DrawInsideLine(t, word, xorWord, y1, x1, y2, x2);
        return 1;
    }
    if (IsEmptyPixelRect(c)) return 0;
    if (int64_t(std::max(y1, y2)) + half < c.top || int64_t(std::min(y1, y2)) - half > c.bottom ||
        int64_t(std::max(x1, x2)) + half < c.left || int64_t(std::min(x1, x2)) - half > c.right)
        return 0;
    if (w >= 3) {
        DrawDisc(t, colour, int32_t(w), y1, x1);
        if (y1 == y2 && x1 == x2) return 1;
        DrawDisc(t, colour, int32_t(w), y2, x2);
    }
    if (y1 == y2) {
        int64_t left = std::min(x1, x2);
        FillLineRect(t, colour, int64_t(y1) - half, int64_t(y1) + half, left, std::max(x1, x2), true, left);
        return 1;
    }
    if (x1 == x2) {
        int64_t top = std::min(y1, y2);
        FillLineRect(t, colour, top, std::max(y1, y2), int64_t(x1) - half, int64_t(x1) + half, false, top);
        return 1;
    }
    // Sloped: run from the end with the smaller major-axis coordinate.
    int64_t dx = std::abs(int64_t(x1) - x2), dy = std::abs(int64_t(y1) - y2);
    bool xMajor = dx >= dy;   // a diagonal runs along x
    bool firstStarts = xMajor ? x1 < x2 : y1 < y2;
    int64_t sx = firstStarts ? x1 : x2, sy = firstStarts ? y1 : y2;
    int64_t ex = firstStarts ? x2 : x1, ey = firstStarts ? y2 : y1;
    int64_t m0 = xMajor ? sx : sy, n0 = xMajor ? sy : sx;
    int64_t n1 = xMajor ? ey : ex;
    int sign = n1 > n0 ? 1 : -1;
    uint64_t L = uint64_t(std::max(dx, dy)), M = uint64_t(std::min(dx, dy));
    uint64_t s = L == M ? uint64_t(1) << 32 : (M << 32) / L;
    DrawSpan(t, colour, xMajor, m0, n0, L, s, sign);
    if (half > 0) DrawCopies(t, colour, xMajor, m0, n0, L, M, s, sign, half);
    return 1;
}

void InitRasterTables() {
    CircleSpans(255);   // builds the span table once; later calls find it built
    BuildStretchTable(StretchTable, 0.0);
}

// ---- Screen members

int RasterPixel(uint32_t colour, int32_t y, int32_t x) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawPixel(t, colour, y, x);
}

int RasterThickLine(uint32_t colour, int32_t width, int32_t y1, int32_t x1, int32_t y2, int32_t x2) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return DrawLine(t, colour, width, y1, x1, y2, x2);
}

int FillClipRect(uint32_t colour) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    if (!IsEmptyPixelRect(t.clip)) FillWords(t, colour, t.clip);
    return 1;
}

namespace {

int FillRect(const DrawTarget& t, uint32_t colour, const ScreenRect& rect) {
    int64_t left = std::max<int64_t>(rect.left, t.clip.left), top = std::max<int64_t>(rect.top, t.clip.top);
    int64_t right = std::min<int64_t>(int64_t(rect.right) - 1, t.clip.right);
    int64_t bottom = std::min<int64_t>(int64_t(rect.bottom) - 1, t.clip.bottom);
    if (right < left || bottom < top) return 0;
    FillWords(t, colour, {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)});
    return 1;
}

}  // namespace

int FillScreenRect(uint32_t colour, const ScreenRect& rect) {
    DrawTarget t;
    if (!ScreenDrawTarget(&t)) return 0;
    return FillRect(t, colour, rect);
}

// ---- Canvas members

int CanvasSetPixel(Canvas* canvas, uint32_t colour, int32_t y, int32_t x) {
    return DrawPixel(CanvasDrawTarget(canvas), colour, y, x);
}

int CanvasThickLine(Canvas* canvas, uint32_t colour, int32_t width, int32_t y1, int32_t x1, int32_t y2, int32_t x2) {
    return DrawLine(CanvasDrawTarget(canvas), colour, width, y1, x1, y2, x2);
}

int CanvasFillRect(Canvas* canvas, uint32_t colour, const ScreenRect& rect) {
    return FillRect(CanvasDrawTarget(canvas), colour, rect);
}

int CanvasClear(Canvas* canvas) {
    DrawTarget t = CanvasDrawTarget(canvas);
    if (!IsEmptyPixelRect(t.clip)) FillWords(t, canvas->background, t.clip);
    return 1;
}
