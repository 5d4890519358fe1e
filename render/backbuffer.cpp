// The back buffer's storage, the ScreenLock, the output bracket with its
// visible-rectangle walk, and the copies, scrolls and invalidations that
// keep the windows and the buffer in step. Everything that asks the window
// system goes through screendevice.h.
#include "render/backbuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "platform/memory.h"
#include "render/drawtexts.h"
#include "render/raster.h"

PixelRect BackBufferBounds = kEmptyPixelRect;
uint32_t* BackBufferPixels = nullptr;
int32_t BackBufferStride = 0;
BufferSizeRecord BackBufferSize = {};
BitmapInfoHeader BackBufferInfo = {};

SpinLock ScreenLock;
ScreenOutputState ScreenOutputTarget = {};
OutputRect OutputClientRect = {kEmptyPixelRect, 0, 0, -1, -1};
VisibleRects VisibleRectList = {{}, -1};
thread_local PixelRect ClipRect = kEmptyPixelRect;
PixelRect ExtraClipRect = {};

namespace {

// Outputs refused to the ScreenLock's holder because it already had one
// open; each of them still ends with FinishScreenOutput, which must not
// close the open one. Only the holder touches it.
int refusedOutputs = 0;

// A mark that tells the threads apart while they live.
uintptr_t ThreadMark() {
    static thread_local char mark;
    return reinterpret_cast<uintptr_t>(&mark);
}

// A thread's band of rows while it draws in bands, and a helper's own walk
// over the owner's visible rectangles.
struct DrawBand {
    bool banded = false;   // walks are cut to the band
    bool helping = false;  // a helper drawing for the owner of the output
    int index = -1;        // a helper's place in the walk
    PixelRect band = kEmptyPixelRect;
};
thread_local DrawBand tDrawBand;

// The thread holds the ScreenLock by TakeScreenHold, and whether an output
// is open under that hold.
thread_local bool tHeldByHold = false;
thread_local bool tOutputUnderHold = false;

// The calling thread holds the ScreenLock for an output of its own.
bool OwnsOutput() { return HoldsSpinLock(&ScreenLock) && refusedOutputs == 0; }

// The calling thread may draw: it owns the output or helps its owner.
bool DrawsOutput() { return tDrawBand.helping || OwnsOutput(); }

PixelRect InclusiveRect(const ScreenRect& r) { return {r.left, r.top, r.right - 1, r.bottom - 1}; }

// The desktop, right and bottom exclusive; empty without a buffer.
ScreenRect DesktopRect() {
    if (!BackBufferPixels) return {0, 0, 0, 0};
    return {BackBufferBounds.left, BackBufferBounds.top, BackBufferBounds.right + 1, BackBufferBounds.bottom + 1};
}

// The client rectangle (screen) and its visible region with the covering
// windows removed: a sparse probe grid asks the system at every 16th pixel
// whether it shows that pixel; where it does not, the window found there is
// removed whole, so each covering window costs one look-up.
// A window found over a view by the probe: where it was found and where it
// stood then.
struct CoverRecord {
    WindowHandle cover;
    ScreenRect rect;
    int32_t x, y;
};

void FindVisibleRects(WindowHandle window, ScreenDevice device, const ScreenRect& client,
                      const ScreenRegion* limit, VisibleRects* list, OutputRect* out,
                      std::vector<CoverRecord>* covers = nullptr) {
    list->rects.clear();
    list->index = -1;
    if (client.right > client.left && client.bottom > client.top)
        out->pixels = InclusiveRect(client);
    else
        out->pixels = kEmptyPixelRect;
    out->left = out->pixels.left;
    out->top = out->pixels.top;
    out->right = out->pixels.right;
    out->bottom = out->pixels.bottom;
    if (!device) return;

    ScreenRegion region = RegionFromRect(client);
    IntersectRegionRect(&region, DesktopRect());
    if (limit) region = IntersectRegions(region, *limit);
    if (IsEmptyRegion(region)) return;

    // Probe only where the region can be: its bounding box.
    const ScreenRect& first = region.rects.front();
    int32_t boxTop = first.top, boxBottom = region.rects.back().bottom;
    int32_t boxLeft = first.left, boxRight = first.right;
    for (const ScreenRect& r : region.rects) {
        boxLeft = std::min(boxLeft, r.left);
        boxRight = std::max(boxRight, r.right);
    }
    int64_t width = int64_t(client.right) - client.left;
    int64_t height = int64_t(client.bottom) - client.top;
    for (int64_t y = 0; y <= height - 1; y += 16) {
        int64_t py = std::min(y + 8, height - 1);
        int64_t sy = client.top + py;
        if (sy < boxTop || sy >= boxBottom) continue;
        for (int64_t x = 0; x <= width - 1; x += 16) {
            int64_t px = std::min(x + 8, width - 1);
            int64_t sx = client.left + px;
            if (sx < boxLeft || sx >= boxRight) continue;
            if (ScreenDevicePointVisible(device, int32_t(px), int32_t(py))) continue;
            if (!RegionContainsPoint(region, int32_t(sx), int32_t(sy))) continue;
            // A window cannot cover itself: a hidden pixel it answers for
            // lies off the desktop or under a part of it that is not drawn.
            WindowHandle cover = WindowAtScreenPoint(int32_t(sx), int32_t(sy));
            ScreenRect coverRect;
            if (!cover || cover == window || !GetWindowScreenRect(cover, &coverRect)) continue;
            SubtractRegionRect(&region, coverRect);
            if (covers) covers->push_back({cover, coverRect, int32_t(sx), int32_t(sy)});
        }
    }
    list->rects = std::move(region.rects);
}

// What of a view its outputs left out under other windows and have not drawn
// since. Where every window keeps a surface of its own (a compositing window
// system, Wine), a window that goes away uncovers what the view's surface
// held before, and nobody asks the view to paint it: the program tick does
// (RepaintUncoveredParts).
struct CoveredParts {
    WindowHandle window;
    ScreenRect place;                  // the window's rectangle when it was drawn
    ScreenRegion owed;                 // client coordinates
    std::vector<CoverRecord> covers;   // the windows that stood over it, where first found
};
std::vector<CoveredParts> coveredParts;   // the ScreenLock's holder's

ScreenRegion MovedRegion(const ScreenRegion& region, int32_t dx, int32_t dy) {
    ScreenRegion moved = region;
    for (ScreenRect& r : moved.rects) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    return moved;
}

// After an output on the window: what it left out under covers is owed
// from now on, with the covers. An output may draw no more than a cross-hair,
// so only the repaint that the tick asks for settles a debt; a cover found
// again keeps the place it was first found at, so that the tick sees it move.
void RecordCoveredParts(WindowHandle window, const ScreenRect& client, const ScreenRegion* limit,
                        const VisibleRects& drawn, const std::vector<CoverRecord>& covers) {
    ScreenRegion left = RegionFromRect(client);
    IntersectRegionRect(&left, DesktopRect());
    if (limit) left = IntersectRegions(left, *limit);
    ScreenRegion shown;
    shown.rects = drawn.rects;
    left = SubtractRegions(left, shown);
    if (IsEmptyRegion(left)) return;
    auto entry = std::find_if(coveredParts.begin(), coveredParts.end(),
                              [window](const CoveredParts& p) { return p.window == window; });
    if (entry == coveredParts.end()) {
        entry = coveredParts.insert(coveredParts.end(), CoveredParts{window, {}, {}, {}});
        GetWindowScreenRect(window, &entry->place);
    }
    entry->owed = UniteRegions(entry->owed, MovedRegion(left, -client.left, -client.top));
    for (const CoverRecord& c : covers) {
        bool known = std::any_of(entry->covers.begin(), entry->covers.end(),
                                 [&c](const CoverRecord& k) { return k.cover == c.cover; });
        if (!known) entry->covers.push_back(c);
    }
}

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window or one of its covers has moved, gone or gone behind.
bool CoversChanged(const CoveredParts& parts) {
    ScreenRect now;
    if (!GetWindowScreenRect(parts.window, &now) || !SameRect(now, parts.place)) return true;
    for (const CoverRecord& c : parts.covers)
        if (!GetWindowScreenRect(c.cover, &now) || !SameRect(now, c.rect) || WindowAtScreenPoint(c.x, c.y) != c.cover)
            return true;
    return false;
}

// The screen rectangle (right and bottom exclusive, 64-bit) under a world
// rectangle of a graphic window.
struct WideRect {
    int64_t left, top, right, bottom;
};

WideRect WorldToScreen(const EditingWindow* window, const Extents& world) {
    double zoom = window->Zoom;
    double ox = window->ViewOrigin.x, oy = window->ViewOrigin.y;
    int64_t clientLeft = window->WindowRect.left, clientBottom = window->WindowRect.bottom;
    return {clientLeft + TruncPixel((world.minX - ox) * zoom - 0.5),
            clientBottom + TruncPixel((oy - world.maxY) * zoom - 0.5),
            clientLeft + TruncPixel((world.maxX - ox) * zoom + 0.5) + 1,
            clientBottom + TruncPixel((oy - world.minY) * zoom + 0.5) + 1};
}

// Copies the inclusive screen rectangle `rect`, cut to the buffer, to the
// target's client point `to` moved by what the cut took off the top-left.
int CopyToTarget(const PixelRect& rect, int64_t toX, int64_t toY) {
    PixelRect cut = IntersectPixelRects(rect, BackBufferBounds);
    if (IsEmptyPixelRect(cut)) return 0;
    if (!ScreenOutputTarget.device) return 1;
    CopyBackBufferToDevice(ScreenOutputTarget.device, int32_t(toX + (int64_t(cut.left) - rect.left)),
                           int32_t(toY + (int64_t(cut.top) - rect.top)), cut.right - cut.left + 1,
                           cut.bottom - cut.top + 1, cut.left - BackBufferBounds.left,
                           cut.top - BackBufferBounds.top);
    return 1;
}

// The rectangle's pixels moved by (dx, dy) within the client rectangle
// (inclusive), source = destination - (dx, dy).
void MovePixels(ScreenRect r, const PixelRect& client, int32_t dx, int32_t dy) {
    int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
    if (std::abs(int64_t(dx)) >= width || std::abs(int64_t(dy)) >= height) return;
    int64_t left = r.left, top = r.top, right = int64_t(r.right) - 1, bottom = int64_t(r.bottom) - 1;
    if (dy < 0) bottom = std::min(bottom, int64_t(client.bottom) + dy);
    else top = std::max(top, int64_t(client.top) + dy);
    if (dx < 0) right = std::min(right, int64_t(client.right) + dx);
    else left = std::max(left, int64_t(client.left) + dx);
    // Source and destination both stay on the buffer.
    const PixelRect& b = BackBufferBounds;
    left = std::max({left, int64_t(b.left), int64_t(b.left) + dx});
    right = std::min({right, int64_t(b.right), int64_t(b.right) + dx});
    top = std::max({top, int64_t(b.top), int64_t(b.top) + dy});
    bottom = std::min({bottom, int64_t(b.bottom), int64_t(b.bottom) + dy});
    if (right < left || bottom < top) return;
    size_t bytes = size_t(right - left + 1) * 4;
    int64_t rowWidth = int64_t(b.right) - b.left + 1;
    for (int64_t k = 0; k <= bottom - top; k++) {
        int64_t y = dy < 0 ? top + k : bottom - k;   // rows not yet read come later
        uint32_t* to = BackBufferPixels + (y - b.top) * rowWidth + (left - b.left);
        const uint32_t* from = BackBufferPixels + (y - dy - b.top) * rowWidth + (left - dx - b.left);
        std::memmove(to, from, bytes);
    }
}

}  // namespace

// ---- The buffer

void FreeBackBuffer() {
    FreeTextMask();
    coveredParts.clear();
    FreeImageBlock(BackBufferPixels, size_t(BackBufferStride) * size_t(BackBufferSize.height));
    BackBufferPixels = nullptr;
    BackBufferBounds = kEmptyPixelRect;
    BackBufferStride = 0;
    BackBufferSize = {};
    BackBufferInfo = {};
}

int RebuildBackBuffer(const ScreenRect& desktop) {
    bool held = HoldsSpinLock(&ScreenLock);
    if (!held) AcquireSpinLock(&ScreenLock, -1);
    FreeBackBuffer();
    int64_t width = int64_t(desktop.right) - desktop.left;
    int64_t height = int64_t(desktop.bottom) - desktop.top;
    int built = 0;
    // The system takes the image size as 32 bits.
    if (width > 0 && height > 0 && width * height * 4 <= int64_t(UINT32_MAX)) {
        // Large pages where the system has them, supplied now: faulting the
        // buffer in page by page as the first repaint writes it cost that
        // repaint more than its drawing.
        const size_t bytes = size_t(width * height * 4);
        BackBufferPixels = static_cast<uint32_t*>(AllocateImageBlock(bytes));
        if (BackBufferPixels) {
            PrefaultBlock(BackBufferPixels, bytes);
            BackBufferBounds = {desktop.left, desktop.top, desktop.right - 1, desktop.bottom - 1};
            BackBufferStride = int32_t(width * 4);
            BackBufferSize = {int32_t(width), int32_t(height), 4, 32};
            BackBufferInfo = {40, int32_t(width), -int32_t(height), 1, 32, 0, uint32_t(width * height * 4),
                              3937, 3937, 0, 0};
            InitRasterTables();
            built = 1;
        }
    }
    if (!held) AcquireSpinLock(&ScreenLock, 0);
    return built;
}

// ---- Locks

int AcquireSpinLock(SpinLock* lock, int timeout) {
    uintptr_t me = ThreadMark();
    if (timeout == 0) {
        uintptr_t expected = me;
        return lock->owner.compare_exchange_strong(expected, 0, std::memory_order_release) ? 0 : 1;
    }
    if (lock->owner.load(std::memory_order_relaxed) == me) return 1;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        uintptr_t expected = 0;
        if (lock->owner.compare_exchange_strong(expected, me, std::memory_order_acquire)) return 0;
        auto waited = std::chrono::steady_clock::now() - start;
        if (timeout > 0 && waited >= std::chrono::milliseconds(timeout)) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int TakeScreenHold() {
    if (HoldsSpinLock(&ScreenLock)) return 0;
    AcquireSpinLock(&ScreenLock, -1);
    tHeldByHold = true;
    return 1;
}

void ReleaseScreenHold() {
    tHeldByHold = false;
    AcquireSpinLock(&ScreenLock, 0);
}

int HoldsSpinLock(const SpinLock* lock) {
    return lock->owner.load(std::memory_order_relaxed) == ThreadMark() ? 1 : 0;
}

// ---- The output

int BeginScreenOutputClipped(WindowHandle window, const ScreenRegion* region) {
    if (tHeldByHold && !tOutputUnderHold && refusedOutputs == 0 && HoldsSpinLock(&ScreenLock)) {
        tOutputUnderHold = true;   // the hold's lock serves the output
    } else if (AcquireSpinLock(&ScreenLock, kScreenLockTimeout) != 0) {
        if (HoldsSpinLock(&ScreenLock)) refusedOutputs++;
        // Never drawn unlocked: the window paints it again later.
        InvalidateWindowRect(window, nullptr);
        return 0;
    }
    ScreenRect client;
    ScreenDevice device = OpenScreenDevice(window, &client);
    ScreenOutputTarget = {window, device};
    ExtraClipRect = {};
    std::vector<CoverRecord> covers;
    FindVisibleRects(window, device, client, region, &VisibleRectList, &OutputClientRect, &covers);
    if (device) RecordCoveredParts(window, client, region, VisibleRectList, covers);
    ClipRect = IntersectPixelRects(OutputClientRect.pixels, BackBufferBounds);
    if (device) ClipScreenDevice(device, VisibleRectList.rects);
    return 1;
}

int BeginScreenOutput(WindowHandle window) { return BeginScreenOutputClipped(window, nullptr); }

int NextVisibleRect(const PixelRect* limit) {
    if (!DrawsOutput()) return 0;
    const VisibleRects& list = VisibleRectList;
    int& index = tDrawBand.helping ? tDrawBand.index : VisibleRectList.index;
    bool extra = ExtraClipRect.left || ExtraClipRect.top || ExtraClipRect.right || ExtraClipRect.bottom;
    for (;;) {
        index++;
        if (index < 0 || size_t(index) >= list.rects.size()) {
            index = -1;
            return 0;
        }
        PixelRect clip = InclusiveRect(list.rects[size_t(index)]);
        if (extra) clip = IntersectPixelRects(clip, ExtraClipRect);
        if (limit) clip = IntersectPixelRects(clip, *limit);
        if (tDrawBand.banded) clip = IntersectPixelRects(clip, tDrawBand.band);
        if (IsEmptyPixelRect(clip)) continue;
        ClipRect = clip;
        return 1;
    }
}

void SetOwnDrawBand(const PixelRect* band) {
    tDrawBand.banded = band != nullptr;
    tDrawBand.band = band ? *band : kEmptyPixelRect;
}

void BeginHelperDraw(const PixelRect& band, const PixelRect& clip) {
    tDrawBand = {true, true, -1, band};
    ClipRect = IntersectPixelRects(clip, band);
}

void EndHelperDraw() {
    tDrawBand = DrawBand{};
    ClipRect = kEmptyPixelRect;
}

int DrawsIntoBackBuffer() { return tDrawBand.helping || HoldsSpinLock(&ScreenLock) ? 1 : 0; }

int BuildVisibleRects(WindowHandle window, const ScreenRegion* region, VisibleRects* list,
                      OutputRect* client) {
    ScreenRect rect;
    ScreenDevice device = OpenScreenDevice(window, &rect);
    FindVisibleRects(window, device, rect, region, list, client);
    CloseScreenDevice(device);
    return device ? 1 : 0;
}

int ComputeVisibleRects(WindowHandle window, const ScreenRegion* region) {
    if (!HoldsSpinLock(&ScreenLock)) return 0;
    ExtraClipRect = {};
    int found = BuildVisibleRects(window, region, &VisibleRectList, &OutputClientRect);
    ClipRect = IntersectPixelRects(OutputClientRect.pixels, BackBufferBounds);
    return found;
}

int FinishScreenOutput(int noCopy) {
    if (!HoldsSpinLock(&ScreenLock)) return 0;
    if (refusedOutputs > 0) {
        refusedOutputs--;
        return 0;
    }
    if (ScreenOutputTarget.device) {
        if (!noCopy) CopyToTarget(OutputClientRect.pixels, 0, 0);
        CloseScreenDevice(ScreenOutputTarget.device);
    }
    ScreenOutputTarget = {};
    VisibleRectList.rects.clear();
    VisibleRectList.index = -1;
    ClipRect = kEmptyPixelRect;
    if (tOutputUnderHold) tOutputUnderHold = false;   // the hold keeps the lock
    else AcquireSpinLock(&ScreenLock, 0);
    return 1;
}

int EndScreenOutput() { return FinishScreenOutput(0); }

int BlitScreenRect(const PixelRect& rect) {
    if (!OwnsOutput()) return 0;
    return CopyToTarget(rect, 0, 0);
}

int BlitWorldRect(const EditingWindow* window, const Extents& world) {
    if (!window || !OwnsOutput()) return 0;
    WideRect s = WorldToScreen(window, world);
    PixelRect rect = {int32_t(std::max<int64_t>(s.left, INT32_MIN)), int32_t(std::max<int64_t>(s.top, INT32_MIN)),
                      int32_t(std::min<int64_t>(s.right - 1, INT32_MAX)),
                      int32_t(std::min<int64_t>(s.bottom - 1, INT32_MAX))};
    return CopyToTarget(rect, int64_t(rect.left) - window->WindowRect.left,
                        int64_t(rect.top) - window->WindowRect.top);
}

int InvalidateWorldRect(const EditingWindow* window, const Extents& world) {
    if (!window || !window->View) return 0;
    if (!(world.minX < world.maxX && world.minY < world.maxY)) return 0;
    WideRect s = WorldToScreen(window, world);
    auto client = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    ScreenRect rect = {client(s.left - window->WindowRect.left), client(s.top - window->WindowRect.top),
                       client(s.right - window->WindowRect.left), client(s.bottom - window->WindowRect.top)};
    InvalidateWindowRect(window->View, &rect);
    return 1;
}

int ScrollViewPixels(EditingWindow* window, int32_t dx, int32_t dy) {
    if (!window || !window->View) return 0;
    ScreenRect viewRect;
    if (!GetWindowScreenRect(window->View, &viewRect)) return 0;
    ScrollWindowPixels(window->View, dx, dy);
    ScreenRegion region = RegionFromRect(viewRect);
    for (WindowHandle tool : window->ToolWindows)
        if (tool) SubtractWindowRect(&region, tool);
    if (window->LogWindow) SubtractWindowRect(&region, window->LogWindow);
    if (AcquireSpinLock(&ScreenLock, kScreenLockTimeout) != 0) {
        InvalidateWindowRect(window->View, nullptr);
        return 0;
    }
    VisibleRects list;
    OutputRect client;
    BuildVisibleRects(window->View, &region, &list, &client);
    // A rectangle whose source lies in another one is moved before that
    // one is overwritten: rows towards which the pixels move come first,
    // and within a band the columns towards which they move.
    std::stable_sort(list.rects.begin(), list.rects.end(), [dx, dy](const ScreenRect& a, const ScreenRect& b) {
        if (a.top != b.top) return dy > 0 ? a.top > b.top : a.top < b.top;
        return dx > 0 ? a.left > b.left : a.left < b.left;
    });
    if (BackBufferPixels)
        for (const ScreenRect& r : list.rects) MovePixels(r, client.pixels, dx, dy);
    AcquireSpinLock(&ScreenLock, 0);
    return 1;
}

int RepaintUncoveredParts() {
    if (AcquireSpinLock(&ScreenLock, 1) != 0) return 0;
    int invalidated = 0;
    for (size_t i = 0; i < coveredParts.size();) {
        const CoveredParts& parts = coveredParts[i];
        ScreenRect place;
        if (!GetWindowScreenRect(parts.window, &place)) {
            coveredParts.erase(coveredParts.begin() + ptrdiff_t(i));   // the window is gone
            continue;
        }
        if (!CoversChanged(parts)) {
            i++;
            continue;
        }
        // The whole box of what is owed: the paint finds what is still covered.
        ScreenRect box = parts.owed.rects.front();
        for (const ScreenRect& r : parts.owed.rects)
            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        InvalidateWindowRect(parts.window, &box);
        invalidated++;
        coveredParts.erase(coveredParts.begin() + ptrdiff_t(i));
    }
    AcquireSpinLock(&ScreenLock, 0);
    return invalidated;
}

int SubtractWindowRect(ScreenRegion* region, WindowHandle window) {
    if (!region || !window) return 0;
    ScreenRect rect;
    if (!GetWindowScreenRect(window, &rect)) return 0;
    SubtractRegionRect(region, rect);
    return 1;
}
