// The Quick Zoom window's drags and the main view's locator.
#include "graphic/quickzoom.h"

#include <cmath>
#include <cstdlib>

namespace {

// Turns mouse drags in the overview into a new zoom or position of the main view and sets the
// overview's locator rectangle. BeginQuickZoomDrag has to run first: the later calls measure from
// its press point, and the moves that AcceptQuickZoomMove counts decide at the release between
// zooming and centring. Pixels become world points through OverviewPoint.
constexpr uint32_t kDragTicks = 3;
constexpr int kDragPixels = 9;
constexpr double kZoomMargin = 8;   // pixels the zoomed rectangle leaves free

double Width(const EditingWindow* w) { return w->WindowRect.right - w->WindowRect.left; }
double Height(const EditingWindow* w) { return w->WindowRect.bottom - w->WindowRect.top; }

}  // namespace

void BeginQuickZoomDrag(QuickZoomDrag& drag, ScreenPoint at, uint32_t tick) { drag = {at, at, tick, 0}; }

bool AcceptQuickZoomMove(QuickZoomDrag& drag, ScreenPoint at, uint32_t tick) {
    bool far = std::abs(at.x - drag.last.x) > kDragPixels || std::abs(at.y - drag.last.y) > kDragPixels;
    // During the first 3 ticks small jitter is dropped, which keeps a quick click at zero moves;
    // afterwards even a move of no distance counts. The unsigned difference stays right when the
    // tick counter wraps.
    if (tick - drag.pressTick <= kDragTicks && !far) return false;
    drag.last = at;
    drag.moves++;
    return true;
}

WorldPoint OverviewPoint(const EditingWindow* overview, ScreenPoint at) {
    // The window rectangle is on the screen; `at` is in the client area.
    double zoom = overview->Zoom != 0 ? overview->Zoom : 1;
    // Pixel y runs down and world y up, so y is measured from the window's bottom edge, where
    // ViewOrigin lies.
    return {overview->ViewOrigin.x + at.x / zoom, overview->ViewOrigin.y + (Height(overview) - at.y) / zoom};
}

void SetQuickZoomLocator(EditingWindow* overview, const EditingWindow* main) {
    double zoom = main->Zoom != 0 ? main->Zoom : 1;
    overview->Locator = {main->ViewOrigin.x, main->ViewOrigin.y, main->ViewOrigin.x + Width(main) / zoom,
                         main->ViewOrigin.y + Height(main) / zoom};
}

int SetQuickZoomRubber(EditingWindow* overview, const EditingWindow* main, const QuickZoomDrag& drag, ScreenPoint at) {
    if (main->Zoom == 0 || overview->Zoom == 0) return 0;
    WorldPoint a = OverviewPoint(overview, drag.press), b = OverviewPoint(overview, at);
    overview->Locator = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
    return 1;
}

int EndQuickZoomLeftDrag(EditingWindow* main, const EditingWindow* overview, const QuickZoomDrag& drag,
                         ScreenPoint at) {
    WorldPoint a = OverviewPoint(overview, drag.press), b = OverviewPoint(overview, at);
    double x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x), y0 = std::fmin(a.y, b.y), y1 = std::fmax(a.y, b.y);
    const double w = Width(main), h = Height(main);
    // A drag without a width or a height has no zoom that fits it: a click.
    if (drag.moves > 0 && x1 > x0 && y1 > y0 && overview->Zoom != 0) {
        // For a main window of 808 by 608 and a rectangle of 100 by 100 the candidates are 8 and
        // 6; the smaller fits both ways. A window no larger than the margin gives no positive zoom
        // and falls through to centring.
        double zoom = std::fmin((w - kZoomMargin) / (x1 - x0), (h - kZoomMargin) / (y1 - y0));
        if (zoom > 0 && std::isfinite(zoom)) {
            main->Zoom = zoom;
            main->ViewOrigin = {((x0 + x1) - w / zoom) * 0.5, ((y0 + y1) - h / zoom) * 0.5};
            return 1;
        }
    }
    double zoom = main->Zoom != 0 ? main->Zoom : 1;
    main->ViewOrigin = {b.x - w / zoom / 2, b.y - h / zoom / 2};
    return 0;
}

ScreenPoint QuickZoomPanStep(const EditingWindow* main, const EditingWindow* overview, int dx, int dy) {
    if (main->Zoom == 0 || overview->Zoom == 0) return {0, 0};
    // At main zoom 4 and overview zoom 0.5 a dx of 10 gives -80.
    return {int32_t(std::lround(-(main->Zoom * dx / overview->Zoom))),
            int32_t(std::lround(-(dy / overview->Zoom * main->Zoom)))};
}
