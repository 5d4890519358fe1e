// What the screen output needs of the window system: a window's device while
// it is drawn, which of its pixels the system shows, the window at a screen
// point, copies from the back buffer to the device, invalidation and
// scrolling. Windows answers with user32 and gdi32 (render/win32/); the
// native build answers from a scripted desktop of fake windows
// (render/posix/screendevice_fake.h), so that the screen output is tested
// without a window system.
#pragma once

#include <cstdint>
#include <vector>

#include "core/windowtypes.h"

struct OpaqueScreenDevice;
using ScreenDevice = OpaqueScreenDevice*;

// Opens the window's device for drawing and gives its client rectangle in
// screen coordinates (right and bottom exclusive). Null, with an empty
// rectangle, when the window does not exist.
ScreenDevice OpenScreenDevice(WindowHandle window, ScreenRect* client);

// Releases a device from OpenScreenDevice together with its clip. Nothing
// for null.
void CloseScreenDevice(ScreenDevice device);

// 1 when the system shows the pixel at the client point (x, y) of the
// device's window; 0 when another window covers it or it lies outside the
// client area.
int ScreenDevicePointVisible(ScreenDevice device, int32_t x, int32_t y);

// The window the system finds at a screen point, null when none.
WindowHandle WindowAtScreenPoint(int32_t x, int32_t y);

// The whole window's rectangle, frame included, in screen coordinates; 0
// (and an empty rectangle) when the window does not exist.
int GetWindowScreenRect(WindowHandle window, ScreenRect* rect);

// From now on copies to the device reach only these screen rectangles; an
// empty list lets nothing through.
void ClipScreenDevice(ScreenDevice device, const std::vector<ScreenRect>& rects);

// Copies width x height pixels of the back buffer, whose top-left is at
// column sourceX and row sourceY of the buffer, to the client point (x, y)
// of the device, within its clip. The caller keeps the source inside the
// buffer.
void CopyBackBufferToDevice(ScreenDevice device, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t sourceX, int32_t sourceY);

// Marks a client rectangle of the window (right and bottom exclusive) for
// repainting with erasing; the whole client area for null.
void InvalidateWindowRect(WindowHandle window, const ScreenRect* clientRect);

// ---- Jobs for a view's own thread. A worker never writes the window record
// of a view (its zoom, extents, repaint requests): it posts the jobs, and
// the view's thread carries them out (RunViewJobs, render/repaint.h) when
// the message comes. Bits of a job word:
constexpr uint32_t kViewJobRepaint = 0x1;   // the whole view is drawn again
constexpr uint32_t kViewJobFit = 0x2;       // the view fits the document (zoom 0), then is drawn again
// The message that carries them to the view (wParam the job word).
constexpr unsigned kViewJobsMessage = 4445;
// Posts the jobs to the view; safe on any thread; nothing for a null view.
void PostViewJobs(WindowHandle view, uint32_t jobs);

// Scrolls the window's client area by whole pixels (positive dx to the
// right, positive dy down); the system invalidates what it cannot move.
void ScrollWindowPixels(WindowHandle window, int32_t dx, int32_t dy);
