// Owner-drawn colour samples painted through the screen back buffer rather
// than GDI: a layer's colour sample at the right or left of a list item,
// and a control filled with one colour. Each opens a screen output on the
// control, draws into every visible rectangle and copies the control's
// client area to the screen.
#include <windows.h>

#include "dialogs/swatchdraw.h"
#include "dialogs/win32/swatches.h"
#include "render/backbuffer.h"

namespace {

// The control's client rectangle in screen pixels, inclusive.
PixelRect ClientOnScreen(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    POINT origin = {0, 0};
    ClientToScreen(control, &origin);
    return {origin.x, origin.y, origin.x + client.right - 1, origin.y + client.bottom - 1};
}

// Draws through the back buffer into the window of the device context.
template <typename Draw>
int ThroughBackBuffer(HWND control, HDC dc, Draw draw) {
    HWND target = WindowFromDC(dc);
    if (!target) target = control;
    PixelRect client = ClientOnScreen(target);
    BeginScreenOutput(reinterpret_cast<WindowHandle>(target));
    while (NextVisibleRect(nullptr)) draw(client);
    BlitScreenRect(client);
    FinishScreenOutput(-1);
    return 1;
}

int DrawSampleAt(HWND control, HDC dc, const RECT* item, uint32_t colour, int left, int down) {
    return ThroughBackBuffer(control, dc, [&](const PixelRect& client) {
        int x = client.left + (left ? item->left : item->right - 28);
        int y = client.top + item->top + (item->bottom - item->top - 14) / 2 + down;
        DrawColourSamplePixels(x, y, colour);
    });
}

}  // namespace

int DrawColourSampleRight(HWND control, HDC dc, const RECT* item, uint32_t colour) {
    return DrawSampleAt(control, dc, item, colour, 0, 0);
}

int DrawColourSampleRightLow(HWND control, HDC dc, const RECT* item, uint32_t colour) {
    return DrawSampleAt(control, dc, item, colour, 0, item->top >= 2 && item->top <= 6 ? 0 : 24);
}

int DrawColourSampleLeft(HWND control, HDC dc, const RECT* item, uint32_t colour) {
    return DrawSampleAt(control, dc, item, colour, 1, 0);
}

int FillItemThroughBackBuffer(HWND control, HDC dc, const RECT*, uint32_t colour) {
    return ThroughBackBuffer(control, dc, [&](const PixelRect& client) { FillRectPixels(client, colour); });
}
