// The camera frames drawn into small windows (the focus view, the guide
// views) and the percentage bar, on Windows. DrawFrameView draws through
// the back buffer under the ScreenLock, so any thread may call it.
#include <windows.h>

#include <cmath>

#include "astro/cameradisplay.h"
#include "pixel/gradient.h"
#include "render/backbuffer.h"
#include "render/circles.h"
#include "render/drawpixels.h"
#include "render/raster.h"

namespace {

struct Stroke {
    int8_t x1, y1, x2, y2;   // pixels about the marker point, y downwards
};
// The compass letters in one-pixel strokes within 2 pixels left and right
// and 3 up and down of their point: N, E, S, W.
const Stroke kLetterN[] = {{-2, 3, -2, -3}, {-2, -3, 2, 3}, {2, 3, 2, -3}};
// The middle bar of the E stops at x = 1, one pixel short of the outer bars.
const Stroke kLetterE[] = {{2, -3, -2, -3}, {-2, -3, -2, 3}, {-2, 3, 2, 3}, {-2, 0, 1, 0}};
const Stroke kLetterS[] = {{2, -3, -2, -3}, {-2, -3, -2, 0}, {-2, 0, 2, 0}, {2, 0, 2, 3}, {2, 3, -2, 3}};
const Stroke kLetterW[] = {{-2, -3, -1, 3}, {-1, 3, 0, 0}, {0, 0, 1, 3}, {1, 3, 2, -3}};
struct Letter {
    const Stroke* strokes;
    int count;
    uint16_t offset;   // turn from the camera angle, 1/65536 turns
};
// 0x4000 is a quarter turn, so the letters stand 90 degrees apart, with W at the camera angle
// itself.
const Letter kCompass[] = {{kLetterN, 3, 0x4000}, {kLetterE, 4, 0x8000}, {kLetterS, 5, 0xC000}, {kLetterW, 4, 0}};

struct Marker {
    int32_t x, y;
};

}  // namespace

// Returns 0 without drawing when an argument is missing or the buffer has no pixels, else 1. All
// geometry is worked out once in screen pixels and then drawn again for each visible rectangle.
int DrawFrameView(EditingWindow* window, WindowHandle target, PixelBuffer* buffer, double angle, int kind) {
    if (!window || !target || !buffer || buffer->columns <= 0 || buffer->rows <= 0) return 0;
    HWND view = reinterpret_cast<HWND>(target);
    RECT client;
    GetClientRect(view, &client);
    POINT corner = {0, 0};
    ClientToScreen(view, &corner);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    const int32_t left = corner.x, top = corner.y, w = client.right, h = client.bottom;
    // The smaller ratio fits the whole frame in with its proportions kept: 640 x 480 into 320 x
    // 200 gives the lesser of 0.5 and 0.417, so 267 x 200 pixels.
    const double scale = std::fmin(double(w) / buffer->columns, double(h) / buffer->rows);
    if (kind == kFrameViewProfile) BuildProfileView(buffer, 0.75);
    else buffer->state = kBufferStateNew;

    const bool reticle = (kind & kFrameViewReticle) != 0;
    const uint32_t red = ToScreenColour(0xFF0000);
    const int32_t radius = (w < h ? w : h) / 2 - 1, cx = left + w / 2, cy = top + h / 2;
    // A cross looks the same after a quarter turn, so the angle is folded to above -1/8 and up to
    // 1/8 turn, where the tangent stays between -1 and 1. For 0.7 the steps give 0.2, then -0.05,
    // which is -18 degrees with a tangent of -0.325.
    double a = angle - std::floor(angle);   // 0 <= a < 1
    // The compass letters differ from quarter to quarter, so they need the angle before the
    // folding.
    const double turned = a;
    if (a >= 0.5) a -= 0.5;
    if (a >= 0.25) a -= 0.25;
    if (a > 0.125) a -= 0.25;
    const double t = a == 0 ? 0 : std::tan(a * 2 * 3.14159265358979323846);
    const int32_t dy = int32_t(h / 2 * t), dx = int32_t(t * (w / 2));
    Marker markers[4] = {};
    if (kind == kFrameViewCompass) {
        // The sum with a letter's offset wraps at 16 bits, which is one full turn: 0xC000 + 0x8000
        // gives 0x4000.
        const uint16_t base = uint16_t(int64_t(turned * 65536));
        for (int i = 0; i < 4; i++) {
            int32_t x = 0, y = 0;
            RotateFixed(&x, &y, radius - 10, uint16_t(base + kCompass[i].offset));
            // Screen rows count downwards, hence the minus for y.
            markers[i] = {cx + x, cy - y};
        }
    }

    BeginScreenOutput(target);
    // Each pass draws frame, reticle and letters in this order, so the later ones lie on top. No
    // path returns from inside the loop, which keeps BeginScreenOutput and EndScreenOutput paired.
    while (NextVisibleRect(nullptr)) {
        RenderPixelArray(window, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom, scale, left, top,
                         buffer->columns, buffer->rows, buffer);
        if (!reticle) continue;
        RasterCircle(red, 2 * radius, cy, cx);
        RasterCircle(red, radius, cy, cx);
        RasterThickLine(red, 0, cy + dy, left, cy - dy, left + w - 1);
        RasterThickLine(red, 0, top, cx - dx, top + h - 1, cx + dx);
        if (kind != kFrameViewCompass) continue;
        for (int i = 0; i < 4; i++) {
            RasterDisc(ToScreenColour(0), 10, markers[i].y, markers[i].x);
            for (int k = 0; k < kCompass[i].count; k++) {
                const Stroke& s = kCompass[i].strokes[k];
                RasterThickLine(red, 0, markers[i].y + s.y1, markers[i].x + s.x1, markers[i].y + s.y2,
                                markers[i].x + s.x2);
            }
        }
    }
    EndScreenOutput();
    return 1;
}

namespace {
// The bar painted last and its width; -1 when none.
HWND lastBarWindow = nullptr;
int64_t lastBarWidth = -1;
}  // namespace

// Returns the percentage when it painted and 0 when it did not, so a bar painted at 0% gives the
// same result as one left alone.
int PaintProgressBar(WindowHandle window, int32_t value, int32_t total) {
    HWND bar = reinterpret_cast<HWND>(window);
    if (!bar || total == 0) return 0;
    if (bar != lastBarWindow) {
        lastBarWindow = bar;
        // Another bar may happen to need the same width; without this reset its first painting
        // would be skipped.
        lastBarWidth = -1;
    }
    RECT client;
    GetClientRect(bar, &client);
    // The products are taken in 64 bits, since value * 100 leaves 32 bits from 21474837 on.
    int64_t percent = int64_t(value) * 100 / total;
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    int64_t width = int64_t(client.right) * value / total;
    width = width < 0 ? 0 : width > client.right ? client.right : width;
    // The bar is repainted when its width in pixels changes, so the text can lag behind: on a bar
    // 50 pixels wide, 1% is half a pixel.
    if (width == lastBarWidth) return 0;
    lastBarWidth = width;
    char text[8];
    wsprintfA(text, "%d%%", int(percent));
    HDC dc = GetDC(bar);
    RECT black = {0, 0, LONG(width), client.bottom}, white = {LONG(width), 0, client.right, client.bottom};
    FillRect(dc, &black, HBRUSH(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &white, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    // The black part grows from the left and reaches the centred text at about half, where the
    // text turns white.
    SetTextColor(dc, percent < 50 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT textRect = client;
    textRect.top += 2;
    DrawTextA(dc, text, -1, &textRect, DT_CENTER);
    ReleaseDC(bar, dc);
    UpdateWindow(bar);
    return int(percent);
}
