// Native stand-in for the window system of the screen output: windows are
// rectangles in a stack kept by the fake, a device remembers its window and
// clip, and copies land on the fake screen where the clip and the windows
// above let them, as the system's own clipping would.
#include "render/posix/screendevice_fake.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "render/backbuffer.h"

struct OpaqueScreenDevice {
    WindowHandle window;
    ScreenRect client;
    bool clipped;
    std::vector<ScreenRect> clip;
};

namespace {

bool Contains(const ScreenRect& r, int64_t x, int64_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The stack position of a window, -1 when it is not there.
int StackIndex(WindowHandle window) {
    const std::vector<FakeWindow>& windows = TheScreenDeviceFake().windows;
    for (size_t i = 0; i < windows.size(); i++)
        if (windows[i].handle == window) return int(i);
    return -1;
}

// The system shows the screen pixel in the window at stack position `index`.
bool ShownIn(int index, int64_t x, int64_t y) {
    const std::vector<FakeWindow>& windows = TheScreenDeviceFake().windows;
    if (index < 0 || !Contains(windows[size_t(index)].client, x, y)) return false;
    for (size_t above = size_t(index) + 1; above < windows.size(); above++)
        if (Contains(windows[above].frame, x, y)) return false;
    return true;
}

// Columns [first, second) of one screen row.
using Span = std::pair<int64_t, int64_t>;

// Takes the columns [left, right) out of the spans.
void CutSpan(std::vector<Span>& spans, int64_t left, int64_t right) {
    std::vector<Span> kept;
    for (const Span& span : spans) {
        if (right <= span.first || left >= span.second) {
            kept.push_back(span);
            continue;
        }
        if (span.first < left) kept.push_back({span.first, left});
        if (right < span.second) kept.push_back({right, span.second});
    }
    spans.swap(kept);
}

// Keeps of the spans only the columns that lie in one of `inside` or more.
void KeepInside(std::vector<Span>& spans, const std::vector<Span>& inside) {
    std::vector<Span> kept;
    for (const Span& span : spans) {
        std::vector<Span> rest = {span};
        for (const Span& in : inside) CutSpan(rest, in.first, in.second);
        // What the cuts left lies outside every rectangle: the rest is kept.
        std::vector<Span> part = {span};
        for (const Span& out : rest) CutSpan(part, out.first, out.second);
        kept.insert(kept.end(), part.begin(), part.end());
    }
    spans.swap(kept);
}

}  // namespace

ScreenDeviceFake& TheScreenDeviceFake() {
    static ScreenDeviceFake fake;
    return fake;
}

void ResetScreenDeviceFake() { TheScreenDeviceFake() = ScreenDeviceFake(); }

WindowHandle FakeWindowHandle(int n) { return reinterpret_cast<WindowHandle>(uintptr_t(n) * 16); }

WindowHandle AddFakeWindow(int n, const ScreenRect& frame, int border) {
    WindowHandle handle = FakeWindowHandle(n);
    ScreenRect client = {frame.left + border, frame.top + border, frame.right - border, frame.bottom - border};
    TheScreenDeviceFake().windows.push_back({handle, frame, client});
    return handle;
}

void SetFakeScreen(const ScreenRect& rect, uint32_t fill) {
    ScreenDeviceFake& fake = TheScreenDeviceFake();
    fake.screenRect = rect;
    fake.screen.assign(size_t(rect.right - rect.left) * size_t(rect.bottom - rect.top), fill);
}

uint32_t FakeScreenPixel(int32_t x, int32_t y) {
    const ScreenDeviceFake& fake = TheScreenDeviceFake();
    if (!Contains(fake.screenRect, x, y)) return 0;
    const ScreenRect& s = fake.screenRect;
    return fake.screen[size_t(y - s.top) * size_t(s.right - s.left) + size_t(x - s.left)];
}

ScreenDevice OpenScreenDevice(WindowHandle window, ScreenRect* client) {
    int index = StackIndex(window);
    if (index < 0) {
        *client = {0, 0, 0, 0};
        return nullptr;
    }
    *client = TheScreenDeviceFake().windows[size_t(index)].client;
    TheScreenDeviceFake().devicesOpen++;
    return new OpaqueScreenDevice{window, *client, false, {}};
}

void CloseScreenDevice(ScreenDevice device) {
    if (!device) return;
    TheScreenDeviceFake().devicesOpen--;
    delete device;
}

int ScreenDevicePointVisible(ScreenDevice device, int32_t x, int32_t y) {
    TheScreenDeviceFake().pointQueries++;
    return ShownIn(StackIndex(device->window), int64_t(device->client.left) + x, int64_t(device->client.top) + y)
               ? 1
               : 0;
}

WindowHandle WindowAtScreenPoint(int32_t x, int32_t y) {
    const std::vector<FakeWindow>& windows = TheScreenDeviceFake().windows;
    for (size_t i = windows.size(); i-- > 0;)
        if (Contains(windows[i].frame, x, y)) return windows[i].handle;
    return nullptr;
}

int GetWindowScreenRect(WindowHandle window, ScreenRect* rect) {
    int index = StackIndex(window);
    if (index < 0) {
        *rect = {0, 0, 0, 0};
        return 0;
    }
    *rect = TheScreenDeviceFake().windows[size_t(index)].frame;
    return 1;
}

void ClipScreenDevice(ScreenDevice device, const std::vector<ScreenRect>& rects) {
    device->clipped = true;
    device->clip = rects;
}

void CopyBackBufferToDevice(ScreenDevice device, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t sourceX, int32_t sourceY) {
    ScreenDeviceFake& fake = TheScreenDeviceFake();
    fake.copies++;
    int index = StackIndex(device->window);
    if (index < 0) return;
    const ScreenRect& s = fake.screenRect;
    const std::vector<FakeWindow>& windows = fake.windows;
    const ScreenRect& client = windows[size_t(index)].client;
    // Row by row, the columns where a pixel lands: inside the window's
    // client area and the screen, under no window above, inside the clip.
    // Runs of them are copied whole; a copy of a large buffer pixel by
    // pixel would cost the benchmarks more than the drawing they measure.
    std::vector<Span> shown, clip;
    for (int32_t row = 0; row < height; row++) {
        int64_t sy = int64_t(device->client.top) + y + row;
        if (sy < client.top || sy >= client.bottom || sy < s.top || sy >= s.bottom) continue;
        int64_t left = int64_t(device->client.left) + x;
        left = std::max({left, int64_t(client.left), int64_t(s.left)});
        int64_t right = std::min({int64_t(device->client.left) + x + width, int64_t(client.right), int64_t(s.right)});
        shown.assign(1, Span{left, right});
        for (size_t above = size_t(index) + 1; above < windows.size(); above++) {
            const ScreenRect& f = windows[above].frame;
            if (sy >= f.top && sy < f.bottom) CutSpan(shown, f.left, f.right);
        }
        if (device->clipped) {
            clip.clear();
            for (const ScreenRect& r : device->clip)
                if (sy >= r.top && sy < r.bottom) clip.push_back({r.left, r.right});
            KeepInside(shown, clip);
        }
        for (const Span& span : shown) {
            if (span.first >= span.second) continue;
            int64_t column = span.first - (int64_t(device->client.left) + x);
            std::copy_n(BackBufferPixels + size_t(sourceY + row) * size_t(BackBufferSize.width) + size_t(sourceX + column),
                        size_t(span.second - span.first),
                        fake.screen.begin() + int64_t(size_t(sy - s.top) * size_t(s.right - s.left) + size_t(span.first - s.left)));
        }
    }
}

void InvalidateWindowRect(WindowHandle window, const ScreenRect* clientRect) {
    // Any thread may ask, as of the real system: a worker announcing a
    // change while the view's output gives up on the lock.
    static std::mutex invalidationLock;
    FakeInvalidation entry = {window, clientRect == nullptr, clientRect ? *clientRect : ScreenRect{0, 0, 0, 0}};
    std::lock_guard<std::mutex> hold(invalidationLock);
    TheScreenDeviceFake().invalidations.push_back(entry);
}

void PostViewJobs(WindowHandle view, uint32_t jobs) {
    static std::mutex jobLock;
    if (!view) return;
    std::lock_guard<std::mutex> hold(jobLock);
    TheScreenDeviceFake().viewJobs.push_back({view, jobs});
}

void ScrollWindowPixels(WindowHandle window, int32_t dx, int32_t dy) {
    TheScreenDeviceFake().scrolls.push_back({window, dx, dy});
}
