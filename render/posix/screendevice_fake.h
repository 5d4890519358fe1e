// The native build's window system for the screen output: a scripted
// desktop of fake windows and a fake screen that copies land on, with every
// invalidation and scroll recorded. Only native tests include this; the
// program itself sees render/screendevice.h alone.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "render/screendevice.h"

struct FakeWindow {
    WindowHandle handle;
    ScreenRect frame;    // the whole window, screen coordinates
    ScreenRect client;   // its client area, screen coordinates
};

struct FakeInvalidation {
    WindowHandle window;
    bool whole;          // the whole client area
    ScreenRect rect;     // client coordinates, when not whole
};

struct FakeScroll {
    WindowHandle window;
    int32_t dx, dy;
};

struct ScreenDeviceFake {
    std::vector<FakeWindow> windows;   // bottom of the stack first
    // The screen: pixels of screenRect, rows top-down; copies write here,
    // only where the device's clip lets them.
    ScreenRect screenRect = {0, 0, 0, 0};
    std::vector<uint32_t> screen;
    std::vector<FakeInvalidation> invalidations;
    std::vector<FakeScroll> scrolls;
    std::vector<std::pair<WindowHandle, uint32_t>> viewJobs;   // PostViewJobs calls, oldest first
    int copies = 0;          // CopyBackBufferToDevice calls
    int devicesOpen = 0;     // devices opened and not yet closed
    int pointQueries = 0;    // ScreenDevicePointVisible calls
};

// The one fake; ResetScreenDeviceFake empties it.
ScreenDeviceFake& TheScreenDeviceFake();
void ResetScreenDeviceFake();

// A handle for the n-th fake window (n > 0).
WindowHandle FakeWindowHandle(int n);

// Adds a window on top of the stack; the client area is the frame less a
// border of `border` pixels. Answers its handle.
WindowHandle AddFakeWindow(int n, const ScreenRect& frame, int border);

// Makes a fake screen of the rectangle, filled with the value.
void SetFakeScreen(const ScreenRect& rect, uint32_t fill);
// The fake screen's pixel at a screen point (0 outside it).
uint32_t FakeScreenPixel(int32_t x, int32_t y);
