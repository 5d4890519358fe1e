// The Windows form of the screen output's window system: a window's device
// context with a clip region made of the visible rectangles, PtVisible and
// WindowFromPoint for the probe grid, SetDIBitsToDevice for copies from the
// back buffer, InvalidateRect and ScrollWindowEx.
#include <windows.h>

#include <cstddef>
#include <new>
#include <vector>
#include "core/win32/handles.h"

#include "render/backbuffer.h"
#include "render/screendevice.h"

static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER), "same header");
static_assert(offsetof(BitmapInfoHeader, height) == offsetof(BITMAPINFOHEADER, biHeight), "same header");
static_assert(offsetof(BitmapInfoHeader, sizeImage) == offsetof(BITMAPINFOHEADER, biSizeImage), "same header");
static_assert(offsetof(BitmapInfoHeader, clrImportant) == offsetof(BITMAPINFOHEADER, biClrImportant), "same header");

struct OpaqueScreenDevice {
    HWND window;
    HDC dc;
    POINT origin;   // the client area's top-left on the screen
};

namespace {


}  // namespace

ScreenDevice OpenScreenDevice(WindowHandle window, ScreenRect* client) {
    *client = {0, 0, 0, 0};
    HWND hwnd = Hwnd(window);
    RECT rect;
    POINT origin = {0, 0};
    if (!hwnd || !IsWindow(hwnd) || !GetClientRect(hwnd, &rect) || !ClientToScreen(hwnd, &origin)) return nullptr;
    HDC dc = GetDC(hwnd);
    if (!dc) return nullptr;
    ScreenDevice device = new (std::nothrow) OpaqueScreenDevice{hwnd, dc, origin};
    if (!device) {
        ReleaseDC(hwnd, dc);
        return nullptr;
    }
    *client = {origin.x, origin.y, origin.x + rect.right, origin.y + rect.bottom};
    return device;
}

void CloseScreenDevice(ScreenDevice device) {
    if (!device) return;
    SelectClipRgn(device->dc, nullptr);
    ReleaseDC(device->window, device->dc);
    delete device;
}

int ScreenDevicePointVisible(ScreenDevice device, int32_t x, int32_t y) {
    if (!PtVisible(device->dc, x, y)) return 0;
    // Where each top-level window has a surface of its own (Wine), the
    // device context shows the window whole; the window at the point tells.
    POINT screen = {device->origin.x + x, device->origin.y + y};
    return WindowFromPoint(screen) == device->window ? 1 : 0;
}

WindowHandle WindowAtScreenPoint(int32_t x, int32_t y) {
    return reinterpret_cast<WindowHandle>(WindowFromPoint(POINT{x, y}));
}

int GetWindowScreenRect(WindowHandle window, ScreenRect* rect) {
    RECT r;
    if (!window || !GetWindowRect(Hwnd(window), &r)) {
        *rect = {0, 0, 0, 0};
        return 0;
    }
    *rect = {r.left, r.top, r.right, r.bottom};
    return 1;
}

void ClipScreenDevice(ScreenDevice device, const std::vector<ScreenRect>& rects) {
    // Region data: the header, then the rectangles in client coordinates.
    size_t bytes = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
    std::vector<RECT> data((bytes + sizeof(RECT) - 1) / sizeof(RECT));
    RGNDATA* region = reinterpret_cast<RGNDATA*>(data.data());
    RECT* out = reinterpret_cast<RECT*>(region->Buffer);
    RECT bound = {0, 0, 0, 0};
    for (size_t i = 0; i < rects.size(); i++) {
        RECT r = {rects[i].left - device->origin.x, rects[i].top - device->origin.y,
                  rects[i].right - device->origin.x, rects[i].bottom - device->origin.y};
        out[i] = r;
        UnionRect(&bound, &bound, &r);
    }
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = DWORD(rects.size());
    region->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    region->rdh.rcBound = bound;
    HRGN clip = rects.empty() ? CreateRectRgn(0, 0, 0, 0) : ExtCreateRegion(nullptr, DWORD(bytes), region);
    // Without a region the device would copy everywhere: copy nowhere instead.
    if (!clip) clip = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(device->dc, clip);
    DeleteObject(clip);
}

void CopyBackBufferToDevice(ScreenDevice device, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t sourceX, int32_t sourceY) {
    // The whole buffer is one top-down bitmap. The system still counts the
    // source's y from the bitmap's bottom edge, as for a bottom-up one.
    int32_t fromBottom = BackBufferSize.height - sourceY - height;
    SetDIBitsToDevice(device->dc, x, y, DWORD(width), DWORD(height), sourceX, fromBottom, 0,
                      UINT(BackBufferSize.height), BackBufferPixels,
                      reinterpret_cast<const BITMAPINFO*>(&BackBufferInfo), DIB_RGB_COLORS);
}

void InvalidateWindowRect(WindowHandle window, const ScreenRect* clientRect) {
    if (!window) return;   // a null window would invalidate every window
    if (!clientRect) {
        InvalidateRect(Hwnd(window), nullptr, TRUE);
        return;
    }
    RECT r = {clientRect->left, clientRect->top, clientRect->right, clientRect->bottom};
    InvalidateRect(Hwnd(window), &r, TRUE);
}

void PostViewJobs(WindowHandle view, uint32_t jobs) {
    if (view) PostMessageA(Hwnd(view), kViewJobsMessage, WPARAM(jobs), 0);
}

void ScrollWindowPixels(WindowHandle window, int32_t dx, int32_t dy) {
    ScrollWindowEx(Hwnd(window), dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}
