// The types portable code passes around for windows: opaque window, menu and
// thread handles, and rectangles and points on the screen. Records that
// describe windows (EditingWindow, the monitor table) are built from these.
#pragma once

#include <cstdint>

// Window, menu and thread handles stay opaque here: the Win32 skin converts
// them to HWND, HMENU and HANDLE, so no portable record names a Win32 type.
struct OpaqueWindow;
struct OpaqueMenu;
struct OpaqueThread;
using WindowHandle = OpaqueWindow*;
using MenuHandle = OpaqueMenu*;
using ThreadHandle = OpaqueThread*;

struct ScreenRect {
    int32_t left, top, right, bottom;   // virtual-screen pixels; right and bottom exclusive
};

struct ScreenPoint {
    int32_t x, y;                       // screen pixels
};
