// The back buffer and the screen output. All screen drawing of the graphic
// editors goes into one 32-bit pixel array that covers the virtual desktop;
// a screen output opens one window, walks its visible rectangles (each in
// turn becomes the ClipRect of the raster primitives) and copies the result
// to the window. The ScreenLock keeps one output at a time in the whole
// process. The window system is reached only through screendevice.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/editwindow.h"
#include "core/extents.h"
#include "render/screendevice.h"
#include "render/screenregion.h"

// A pixel rectangle with right and bottom inclusive; empty when right < left
// or bottom < top.
struct PixelRect {
    int32_t left, top, right, bottom;
};

constexpr PixelRect kEmptyPixelRect = {0, 0, -1, -1};

inline bool IsEmptyPixelRect(const PixelRect& r) { return r.right < r.left || r.bottom < r.top; }

// The two rectangles' common part (empty when they do not meet).
inline PixelRect IntersectPixelRects(const PixelRect& a, const PixelRect& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// The header that describes the whole buffer to the system as a top-down
// device-independent bitmap: byte for byte the 40-byte bitmap info header
// of Windows, so the Win32 skin hands it over as it is.
struct BitmapInfoHeader {
    uint32_t size;            // 40
    int32_t width;            // pixels
    int32_t height;           // minus the rows: rows run top-down
    uint16_t planes;          // 1
    uint16_t bitCount;        // 32
    uint32_t compression;     // 0, uncompressed
    uint32_t sizeImage;       // bytes
    int32_t xPelsPerMeter;    // 3937
    int32_t yPelsPerMeter;    // 3937
    uint32_t clrUsed;         // 0, no palette
    uint32_t clrImportant;    // 0
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the system reads the header as it is");

struct BufferSizeRecord {
    int32_t width, height;    // pixels
    int32_t bytesPerPixel;    // 4
    int32_t bitsPerPixel;     // 32
};

// ---- The back buffer: set by RebuildBackBuffer, cleared by FreeBackBuffer.
// Pixel (x, y) in virtual-screen coordinates is BackBufferPixels[(y - top) *
// width + (x - left)], 0x00RRGGBB, for (x, y) inside the bounds.

extern PixelRect BackBufferBounds;        // the virtual desktop, inclusive; empty without a buffer
extern uint32_t* BackBufferPixels;        // rows top-down; null without a buffer
extern int32_t BackBufferStride;          // bytes per row (width x 4)
extern BufferSizeRecord BackBufferSize;
extern BitmapInfoHeader BackBufferInfo;

// Allocates the back buffer for the virtual desktop (right and bottom
// exclusive; its contents are not cleared) in place of the one before,
// and points the raster primitives at it. Holds the ScreenLock meanwhile,
// waiting for a draw in progress to end, so that no thread draws into a
// freed buffer. The shell calls it after measuring the monitors, at
// start-up and after a display change. 1; 0 for an empty desktop or one
// too large for one block (the old buffer is gone then and nothing draws).
int RebuildBackBuffer(const ScreenRect& desktop);

// Frees the back buffer and clears its globals, with what the outputs
// remembered of covered views. The caller holds the
// ScreenLock or knows that no thread draws (the end of the program).
void FreeBackBuffer();

// ---- Locks

// A lock with an owner: the word holds a mark of the thread that holds it,
// 0 when free. Not re-entrant.
struct SpinLock {
    std::atomic<uintptr_t> owner{0};
};

// Takes the lock, polling every 10 ms: 0 when taken, 1 when the time-out
// (milliseconds) passed first or the calling thread holds it already (it
// would only wait on itself). A negative time-out waits as long as it takes.
// A time-out of 0 releases the lock instead: 0 when released, 1 (nothing
// changes) when the calling thread does not hold it.
int AcquireSpinLock(SpinLock* lock, int timeout);

// 1 when the calling thread holds the lock.
int HoldsSpinLock(const SpinLock* lock);

// The one lock of the rendering engine: whoever draws into the back buffer
// or touches the output state below holds it.
extern SpinLock ScreenLock;
constexpr int kScreenLockTimeout = 1500;   // milliseconds

// A worker's hold of the ScreenLock around a change of a shown document
// (ScreenHold, render/screenhold.h): waits as long as it takes, never times
// out. 1 when taken; 0 when the calling thread holds the lock already (it
// keeps it). An output begun under the hold opens at once, without the
// time-out, and its end leaves the lock to the hold.
int TakeScreenHold();
void ReleaseScreenHold();

// ---- The output in progress (one at a time; it belongs to the ScreenLock's
// holder).

struct ScreenOutputState {
    WindowHandle window;   // the target, null when no output is open
    ScreenDevice device;   // its device, null when the window could not be opened
};
extern ScreenOutputState ScreenOutputTarget;

// A client rectangle in screen pixels, inclusive, as integers and as doubles
// (the item painters reject items outside the doubles).
struct OutputRect {
    PixelRect pixels;
    double left, top, right, bottom;
};
extern OutputRect OutputClientRect;

// The visible rectangles of a window in screen coordinates (right and bottom
// exclusive), banded, and the walk's position (-1 before the first). The
// list grows with what the region holds.
struct VisibleRects {
    std::vector<ScreenRect> rects;
    int index;
};
extern VisibleRects VisibleRectList;

// The rectangle every screen primitive clips to, inclusive screen pixels.
// The primitives also keep to the back buffer, whatever it says. Each thread
// has its own: a helper that draws a band for the output's owner clips to
// its band.
extern thread_local PixelRect ClipRect;
// When not all zero, every visible rectangle is cut to it (inclusive).
extern PixelRect ExtraClipRect;

// Opens an output on the window: takes the ScreenLock (kScreenLockTimeout),
// makes the window the target, finds its visible rectangles (its client
// area on the desktop, less the windows that cover it, cut to the region
// when one is given, in screen coordinates) and limits the copies to them.
// 1 when the output is open. 0 when the lock could not be had in time or
// the calling thread holds it already: the draw is skipped, the window's
// client area is invalidated so that it repaints later, and the walk below
// yields nothing. Either way the caller ends with FinishScreenOutput.
int BeginScreenOutputClipped(WindowHandle window, const ScreenRegion* region);
int BeginScreenOutput(WindowHandle window);

// Steps the walk: 1 with the next visible rectangle as the ClipRect (cut to
// the ExtraClipRect when it is set and to the limit when one is given; the
// rectangles that such a cut empties are passed over), 0 after the last (the
// next call starts again from the first) and always 0 for a thread without
// an open output.
int NextVisibleRect(const PixelRect* limit);

// ---- Drawing in bands on several threads
// The thread that holds the ScreenLock with an open output may have helper
// threads draw into the back buffer for it, each into a band of rows that no
// other thread draws (so no pixel needs a lock), while it waits for them to
// end before it closes the output. A band is an inclusive rectangle; every
// visible rectangle the thread walks is cut to it.

// On the owner's thread: cuts its own walk to the band (null: no band again).
void SetOwnDrawBand(const PixelRect* band);
// On a helper thread: draws for the owner into the band from now on, its
// ClipRect the owner's `clip` cut to the band, until EndHelperDraw. The owner
// keeps its output open and does not change the visible rectangles meanwhile.
void BeginHelperDraw(const PixelRect& band, const PixelRect& clip);
void EndHelperDraw();
// 1 when the calling thread may draw into the back buffer: it holds the
// ScreenLock or draws a band for the holder.
int DrawsIntoBackBuffer();

// Finds the visible rectangles and the client rectangle of a window as an
// output would, into the caller's records, touching no global state; needs
// no lock. 1; 0 (empty list) when the window does not exist.
int BuildVisibleRects(WindowHandle window, const ScreenRegion* region, VisibleRects* list,
                      OutputRect* client);

// BuildVisibleRects into VisibleRectList and OutputClientRect, with the
// ClipRect set to the client rectangle and the ExtraClipRect cleared, for a
// caller that holds the ScreenLock without an output of its own window.
// 1; 0 and nothing changed when the caller does not hold the lock.
int ComputeVisibleRects(WindowHandle window, const ScreenRegion* region);

// Closes the output: unless noCopy is not 0, first copies the whole client
// area from the back buffer to the window; then releases the device and
// the ScreenLock. 1; 0 when the calling thread has no output open (a
// skipped output ends here too).
int FinishScreenOutput(int noCopy);
int EndScreenOutput();

// Copies the back buffer under an inclusive screen rectangle (cut to the
// buffer) to the target window, the rectangle's top-left going to the
// client origin. 0 when the cut rectangle is empty or the calling thread has
// no output; 1 otherwise, also when there is no device to copy to.
int BlitScreenRect(const PixelRect& rect);

// Copies the back buffer under a world rectangle of a graphic window (mapped
// with its zoom, view origin and client rectangle) to the same place in the
// target window. 0 when it is empty after the cut or the calling thread has
// no output; otherwise 1.
int BlitWorldRect(const EditingWindow* window, const Extents& world);

// Marks the view's client area under a world rectangle for repainting with
// erasing. 0 without effect unless min x < max x and min y < max y, or when
// the window has no view; otherwise 1.
int InvalidateWorldRect(const EditingWindow* window, const Extents& world);

// Scrolls the view window by whole pixels (positive dx right, positive dy
// down) and moves the back buffer's pixels in its visible rectangles with it
// (the parts under its tool windows and log window excepted). A visible
// rectangle that the scroll crosses completely keeps its pixels: the system
// has it repainted. 1; 0 when the view does not exist or the ScreenLock
// could not be had (the view is then invalidated whole).
int ScrollViewPixels(EditingWindow* window, int32_t dx, int32_t dy);

// Where every window keeps a surface of its own (a compositing window
// system, Wine), the parts of a view that its outputs left out under other
// windows keep their old pixels when those windows go, and the system does
// not ask the view to paint them. The outputs remember what they left out
// and under which windows; this, on each program tick, marks those parts of
// a view for repainting once one of its covers has gone, moved or gone
// behind, or the view itself has moved. Answers how many views it marked;
// 0 when the ScreenLock is busy (the next tick looks again).
int RepaintUncoveredParts();

// Removes the window's screen rectangle from the region. 1; 0 when either is
// null or the window does not exist.
int SubtractWindowRect(ScreenRegion* region, WindowHandle window);

// trunc(v) toward zero, held within +-2^30 so that pixel arithmetic on it
// cannot overflow; NaN gives 0.
inline int32_t TruncPixel(double v) {
    constexpr double kLimit = 1073741824.0;   // 2^30
    if (!(v == v)) return 0;
    if (v > kLimit) return int32_t(kLimit);
    if (v < -kLimit) return -int32_t(kLimit);
    return int32_t(v);
}
