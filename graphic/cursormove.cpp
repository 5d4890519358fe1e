// Cross-hair moves by mouse pixels and by key steps.
#include "graphic/cursormove.h"

#include <cmath>
#include <cstdlib>

#include "graphic/crosshair.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "core/framehooks.h"
#include "graphic/windowposts.h"

namespace {

constexpr int32_t kPanPixels = 24;   // a cursor key's pan without the cross-hair

int32_t Trunc(double v) { return TruncPixel(v); }

// Puts the cross-hair at the point: erased and drawn again, or, when the
// point needs a scroll, erased, the view scrolled and the drawing left to
// the next paint.
int PlaceCrossHair(EditingWindow* window, WorldPoint g) {
    int32_t sx = 0, sy = 0;
    EdgeScroll(window, g, &sx, &sy);
    BeginScreenOutput(window->View);
    // Erasing draws the XOR lines a second time where they already are, so it must come before
    // CursorPoint changes; afterwards the old lines would stay on the picture.
    EraseCrossHair(window);
    window->CursorPoint = g;
    if (sx == 0 && sy == 0) {
        DrawCrossHair(window);
        EndScreenOutput();
        UpdateStatusPanes(window);
        return kCursorMoved;
    }
    EndScreenOutput();
    if ((window->CrossHairState & 3) == kCrossHairTracking) window->CrossHairState++;
    // The origin moves by the whole pixels scrolled, not by the exact overshoot, so the picture
    // and the world coordinates stay aligned.
    window->ViewOrigin.x -= sx / window->Zoom;
    window->ViewOrigin.y += sy / window->Zoom;
    ScrollViewPixels(window, sx, sy);
    TellQuickZoom(window);
    UpdateStatusPanes(window);
    return kCursorScrolled;
}

}  // namespace

void EdgeScroll(const EditingWindow* window, WorldPoint p, int32_t* sx, int32_t* sy) {
    double zoom = window->Zoom;
    *sx = *sy = 0;
    // The margin and the view size are divided by the zoom below, so a zoom of 0 answers no
    // scroll.
    if (zoom == 0.0) return;
    double m = kEdgeMargin / zoom;
    double w = window->WindowRect.right - window->WindowRect.left;
    double h = window->WindowRect.bottom - window->WindowRect.top;
    WorldPoint o = window->ViewOrigin;
    // With zoom 2, origin 100 and the point at 103, the margin is 6 units and sx is 6; the
    // caller's origin becomes 97, which puts the point 12 pixels from the left edge.
    if (o.x - p.x + m > 0) *sx = Trunc((o.x - p.x + m) * zoom);
    else if (w / zoom + o.x - p.x - m < 0) *sx = Trunc((w / zoom + o.x - p.x - m) * zoom);
    // World y grows upwards from the origin at the bottom edge while pixel y grows downwards,
    // hence the negation.
    if (o.y - p.y + m > 0) *sy = -Trunc((o.y - p.y + m) * zoom);
    else if (h / zoom + o.y - p.y - m < 0) *sy = -Trunc((h / zoom + o.y - p.y - m) * zoom);
}

int MoveCrossHairByPixels(EditingWindow* window, int32_t dx, int32_t dy, uint32_t* holdTicks) {
    if ((dx == 0 && dy == 0) || window->Zoom == 0.0) return kCursorHeld;
    if (holdTicks && *holdTicks) {
        // Integer division: with a hold of 3, a movement of 31 pixels is still ignored and 32 ends
        // the hold.
        if (uint32_t((std::abs(dx) + std::abs(dy)) / 8) <= *holdTicks) return kCursorHeld;
        *holdTicks = 0;
    }
    if (window->GridStep == 0.0) GridUnit(window);
    double step = window->GridStep;
    WorldPoint n = {window->CursorPoint.x + window->SnapRemainder.x + dx / window->Zoom,
                    window->CursorPoint.y + window->SnapRemainder.y - dy / window->Zoom};
    // With step 10, zoom 2 and the cursor at 20, 8 pixels reach 24 and stay at 20, keeping 4; 14
    // more reach 31 and move to 30, keeping 1.
    WorldPoint g = {std::floor((n.x - window->ZeroPoint.x) / step) * step + window->ZeroPoint.x,
                    std::floor((n.y - window->ZeroPoint.y) / step) * step + window->ZeroPoint.y};
    // Stored before the early return, so that small movements add up.
    window->SnapRemainder = {n.x - g.x, n.y - g.y};
    if (g.x == window->CursorPoint.x && g.y == window->CursorPoint.y) return kCursorStayed;
    return PlaceCrossHair(window, g);
}

int MoveCrossHairBySteps(EditingWindow* window, int mx, int my) {
    if (window->Zoom == 0.0) return 0;
    if (window->CrossHairState == kCrossHairOff) {
        double f = kPanPixels / window->Zoom;
        window->CursorPoint.x += mx * f;
        window->CursorPoint.y += my * f;
        // The cursor and the origin shift by the same world distance.
        int32_t sx = -Trunc(mx * f * window->Zoom), sy = Trunc(my * f * window->Zoom);
        if (sx || sy) {
            window->ViewOrigin.x -= sx / window->Zoom;
            window->ViewOrigin.y += sy / window->Zoom;
            ScrollViewPixels(window, sx, sy);
            TellQuickZoom(window);
            UpdateStatusPanes(window);
        }
        return kCursorScrolled;
    }
    if (window->GridStep == 0.0) GridUnit(window);
    BeginScreenOutput(window->View);
    // Erased first, so that the snap does not draw the lines again at a point about to be left.
    EraseCrossHair(window);
    SnapCursorAxes(window, (mx ? 1 : 0) | (my ? 2 : 0));
    EndScreenOutput();
    WorldPoint g = {window->CursorPoint.x + mx * window->GridStep, window->CursorPoint.y + my * window->GridStep};
    int result = PlaceCrossHair(window, g);
    window->HoverCountdown = 4;
    return result;
}
