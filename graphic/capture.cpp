// Cross-hair capture and release, suspension and scrolling a point into view.
#include "graphic/capture.h"

#include "graphic/crosshair.h"
#include "graphic/pointer.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "core/keys.h"
#include "graphic/windowposts.h"

ScreenPoint TrackedMousePos = {0, 0};
ScreenPoint PreviousTrackedPos = {0, 0};

namespace {

constexpr int32_t kClipMinimumWidth = 32;
constexpr int32_t kClipMinimumHeight = 24;
constexpr int32_t kTopRows = 12;       // rows at the top the cross-hair is not placed in
constexpr int32_t kMarginX = 32;       // pixels a point scrolled into view keeps from the sides
constexpr int32_t kMarginY = 24;
constexpr int32_t kSuspended = 8;

// The visible rectangle of the view to clip the pointer to: the one whose
// smaller side is largest among those of a usable size (the later on a tie),
// else the first.
ScreenRect PointerClip(EditingWindow* window) {
    VisibleRects list;
    OutputRect client;
    if (!BuildVisibleRects(window->View, nullptr, &list, &client) || list.rects.empty()) return window->WindowRect;
    ScreenRect best = list.rects.front();
    int32_t bestSide = -1;
    for (const ScreenRect& r : list.rects) {
        int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (w < kClipMinimumWidth || h < kClipMinimumHeight) continue;
        int32_t side = w < h ? w : h;
        if (side >= bestSide) {
            bestSide = side;
            best = r;
        }
    }
    return best;
}

}  // namespace

int CaptureCursor(EditingWindow* window) {
    if (window->CrossHairState != kCrossHairOff) return 0;
    window->SuspendState = 0;
    HideSystemPointer();
    ClipSystemPointer(PointerClip(window));
    TrackedMousePos = PreviousTrackedPos = SystemPointerPosition();
    window->CrossHairState = kCrossHairTracking;
    SendToolMessage(window, kZodArivWindow, kMsgCrossHairShown, 1, 0);
    return 1;
}

int ReleaseCursorCapture(EditingWindow* window) {
    if (window->CrossHairState == kCrossHairOff) return 0;
    if (window->CrossHairState == kCrossHairDrawn) {
        BeginScreenOutput(window->View);
        EraseCrossHair(window);
        EndScreenOutput();
    }
    FreeSystemPointer();
    ScreenPoint p = WorldToScreenPoint(window, window->CursorPoint.x, window->CursorPoint.y);
    SetSystemPointerPosition(p);
    TrackedMousePos = p;
    ShowSystemPointer();
    window->CrossHairState = kCrossHairOff;
    SendToolMessage(window, kZodArivWindow, kMsgCrossHairShown, 0, 0);
    return 1;
}

int PlaceCrossHairAtMouse(EditingWindow* window) {
    if (window->CrossHairState > kCrossHairTracking || window->Zoom == 0.0) return 0;
    ScreenPoint m = SystemPointerPosition();
    int32_t cx = m.x - window->WindowRect.left, cy = m.y - window->WindowRect.top;
    if (cy < kTopRows) cy = kTopRows;
    window->CursorPoint = ClientToWorld(window, cx, cy);
    DrawCrossHair(window);
    SnapCursorPoint(window, 0);
    return 1;
}

int SuspendCursor(EditingWindow* window, int flag) {
    if (flag) {
        if (window->SuspendState) return 0;
        window->SuspendState = window->CrossHairState | kSuspended;
        if (window->CrossHairState != kCrossHairOff) ReleaseCursorCapture(window);
        window->SuspendMousePos = SystemPointerPosition();
        return 1;
    }
    int32_t state = window->SuspendState;
    if (!state) return 0;
    window->SuspendState = 0;
    if (state & 7) {
        // The pointer first goes back to the cross-hair it was released at:
        // a dialog leaves it on its own buttons, and tracking that starts
        // from there would move the cross-hair by the distance to them.
        SetSystemPointerPosition(window->SuspendMousePos);
        BeginScreenOutput(window->View);
        CaptureCursor(window);
        if ((state & 7) > kCrossHairTracking) DrawCrossHair(window);
        EndScreenOutput();
    } else {
        SetSystemPointerPosition(window->SuspendMousePos);
        TrackedMousePos = window->SuspendMousePos;
    }
    ReadModifierState();
    return 1;
}

int ScrollPointIntoView(EditingWindow* window, double x, double y) {
    double zoom = window->Zoom;
    if (zoom > 0.0) {
        double w = window->WindowRect.right - window->WindowRect.left;
        double h = window->WindowRect.bottom - window->WindowRect.top;
        double mx = kMarginX / zoom, my = kMarginY / zoom;
        WorldPoint o = window->ViewOrigin;
        if (x < o.x + mx) o.x -= o.x + mx - x;
        else if (x > o.x + w / zoom - mx) o.x += x - (o.x + w / zoom - mx);
        if (y < o.y + my) o.y -= o.y + my - y;
        else if (y > o.y + h / zoom - my) o.y += y - (o.y + h / zoom - my);
        if (o.x != window->ViewOrigin.x || o.y != window->ViewOrigin.y) {
            window->ViewOrigin = o;
            InvalidateWorldRect(window, {o.x, o.y, o.x + w / zoom, o.y + h / zoom});
        }
    }
    if (window->CrossHairState != kCrossHairOff) {
        int shown = EraseCrossHair(window);
        window->CursorPoint = {x, y};
        if (shown) DrawCrossHair(window);
    } else {
        window->CursorPoint = {x, y};
        ScreenPoint p = WorldToScreenPoint(window, x, y);
        SetSystemPointerPosition(p);
        TrackedMousePos = p;
    }
    return 1;
}
