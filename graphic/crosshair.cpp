// Cross-hair lines, drawing and erasing, and the ortho constraint.
#include "graphic/crosshair.h"

#include <cmath>

#include "core/framehooks.h"
#include "core/geometry.h"
#include "render/backbuffer.h"
#include "render/raster.h"
#include "graphic/grabpreview.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"

namespace {

constexpr uint32_t kThickCrossHairOption = 0x4;

// The single grabbed node, or null when the GrabList holds none or several.
Cell* SingleGrabbedNode(EditingWindow* window) {
    // The list is a ring through its head: an empty one leads straight back to the head, and a
    // single node's next member is the head again.
    Cell* head = &window->GrabList;
    Cell* first = NextMember(head);
    if (!first || first == head || NextMember(first) != head) return nullptr;
    return first;
}

bool PlacingLine(EditingWindow* window) {
    Cell* node = SingleGrabbedNode(window);
    return node && node->tag == kPlacedLineTag;
}

bool GrabListEmpty(EditingWindow* window) {
    Cell* first = NextMember(&window->GrabList);
    return !first || first == &window->GrabList;
}

// Dashes cover 16 pixels of every 32 (start to start + 15), with a phase that moves with x. With
// ClipRect.left 100 and x 70, 70 % 32 is 6, so the first dash is 90 to 105, cut to 100 to 105, and
// the next starts at 122.
void HorizontalDashes(int32_t x, int32_t y, int32_t width) {
    int32_t start = ClipRect.left + x % 32 - 16;
    for (; start <= ClipRect.right; start += 32) {
        int32_t a = start < ClipRect.left ? ClipRect.left : start;
        int32_t b = start + 15 > ClipRect.right ? ClipRect.right : start + 15;
        // The first dash can lie wholly left of the rectangle: x % 32 == 0 gives left - 16 to left
        // - 1, and a negative x starts further left still.
        if (a <= b) RasterThickLine(XorColour, width, y, a, y, b);
    }
}

void VerticalDashes(int32_t x, int32_t y, int32_t width) {
    int32_t start = ClipRect.top + y % 32 - 16;
    for (; start <= ClipRect.bottom; start += 32) {
        int32_t a = start < ClipRect.top ? ClipRect.top : start;
        int32_t b = start + 15 > ClipRect.bottom ? ClipRect.bottom : start + 15;
        if (a <= b) RasterThickLine(XorColour, width, a, x, b, x);
    }
}

// Thick lines are three one-pixel passes side by side, at offsets -1, 0 and 1.
void DrawStyleInClip(int style, int32_t x, int32_t y, bool thick) {
    int first = thick ? -1 : 0, last = thick ? 1 : 0;
    for (int k = first; k <= last; k++) {
        switch (style) {
        case 1:   // dashes (polyline steps)
        case 2:   // dashes (rectangle steps)
            HorizontalDashes(x, y + k, 0);
            VerticalDashes(x + k, y, 0);
            break;
        case 4:   // the diagonals while a line is placed at 45 degrees
            RasterThickLine(XorColour, 0, y + 4096, x - 4096 + k, y - 4096, x + 4096 + k);
            RasterThickLine(XorColour, 0, y - 4096, x - 4096 + k, y + 4096, x + 4096 + k);
            break;
        default:  // 0 and 3: full lines across the rectangle
            RasterThickLine(XorColour, 0, y + k, ClipRect.left, y + k, ClipRect.right);
            RasterThickLine(XorColour, 0, ClipRect.top, x + k, ClipRect.bottom, x + k);
            break;
        }
    }
}

// Mode 2's diagonal rule for the quadrant q.
void DiagonalRule(int q, WorldPoint o, double dx, double dy, WorldPoint* d) {
    switch (q) {
    case 0: if (dy <= dx) d->x = o.x + dy; else d->y = o.y + dx; break;
    case 1: if (dy <= -dx) d->x = o.x - dy; else d->y = o.y - dx; break;
    case 2: if (-dy <= -dx) d->x = o.x + dy; else d->y = o.y + dx; break;
    default: if (-dy <= dx) d->x = o.x - dy; else d->y = o.y - dx; break;
    }
}

// A remainder that is never negative, where % alone would give -1 for -1 % 4; a full turn wraps to
// sector 0.
int Mod(int v, int n) { return ((v % n) + n) % n; }

}  // namespace

// The style is worked out afresh on each call, so a second call removes the first one's lines only
// while the style, thickness, ortho mode and grabbed node stay the same.
int DrawCrossHairLines(EditingWindow* window) {
    int style = window->CrossHairStyle & 3;
    if (window->OrthoMode == kOrtho45 && PlacingLine(window)) style = 4;
    bool thick = (window->OptionFlags & kThickCrossHairOption) != 0;
    int32_t x = window->CrossHairScreenPos.x, y = window->CrossHairScreenPos.y;
    while (NextVisibleRect(nullptr)) DrawStyleInClip(style, x, y, thick);
    return 1;
}

// Moves d onto a direction allowed from the origin o; p is the previous constrained point, which
// tells modes 1 and 3 the direction in use.
void ConstrainOrtho(OrthoModes mode, WorldPoint o, WorldPoint p, bool placingLine, WorldPoint* d) {
    if (mode == 0) return;
    double t = DirectionTurns(o.x, o.y, d->x, d->y);
    double u = DirectionTurns(o.x, o.y, p.x, p.y);
    double dx = d->x - o.x, dy = d->y - o.y;
    if (mode == 1) {
        // The 1/64 turn keeps a previous direction just short of its axis from being truncated
        // into the sector before.
        int a = Mod(int((u + 1.0 / 64) * 4), 4);
        // The old axis holds until the cursor is almost a quarter turn away, which stops flicker
        // between axes. With u = 0, t = 0.2 stays on axis 0; t = 0.26 gives int(0.385 * 4) = 1,
        // and x is held instead.
        bool keep = a == 0 ? (t < 0.2499 || t > 0.7501) : (a / 4.0 - 0.2499 < t && t < a / 4.0 + 0.2499);
        if (!keep) a = Mod(int((t + 0.125) * 4), 4);
        if (a % 2 == 0) d->y = o.y;
        else d->x = o.x;
        return;
    }
    if (mode == 3) {
        int a = Mod(int((u + 1.0 / 64) * 8), 8);
        bool keep = a == 0 ? (t < 0.1249 || t > 0.8751) : (a / 8.0 - 0.1249 < t && t < a / 8.0 + 0.1249);
        if (!keep) a = Mod(int((t + 0.0625) * 8), 8);
        if (a == 0 || a == 4) d->y = o.y;
        else if (a == 2 || a == 6) d->x = o.x;
        else DiagonalRule((a - 1) / 2, o, dx, dy, d);
        return;
    }
    // d becomes the corner of a two-leg path, an axis leg and then a diagonal to the cursor: dx 10
    // and dy 4 give (6, 0), from which (4, 4) remains.
    if (mode == 2 && placingLine) {
        // On an exact diagonal the axis leg would have no length and d would collapse onto o, so
        // the cursor point stays.
        if (std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.000001) return;
        switch (Mod(int(t * 8), 8)) {
        case 0: case 4: *d = {d->x - dy, o.y}; break;
        case 3: case 7: *d = {d->x + dy, o.y}; break;
        case 1: case 5: *d = {o.x, d->y - dx}; break;
        default: *d = {o.x, d->y + dx}; break;
        }
        return;
    }
    DiagonalRule(Mod(int(t * 4), 4), o, dx, dy, d);
}

int DrawCrossHair(EditingWindow* window) {
    if (window->CrossHairState != kCrossHairTracking) return 0;
    ScreenPoint s = WorldToScreenPoint(window, window->CursorPoint.x, window->CursorPoint.y);
    // Kept so that erasing draws over the same pixels even after the cursor point or view has
    // moved.
    window->CrossHairScreenPos.x = s.x;
    window->CrossHairScreenPos.y = s.y;
    WorldPoint d = window->CursorPoint;
    if (window->OrthoMode != kOrthoOff && !GrabListEmpty(window))
        ConstrainOrtho(window->OrthoMode, window->RubberBandOrigin, window->PreviousPoint, PlacingLine(window), &d);
    // Only the carried items follow the constrained point; the cross-hair stays at CursorPoint.
    // The move must be taken before PreviousPoint is overwritten.
    double dx = d.x - window->PreviousPoint.x, dy = d.y - window->PreviousPoint.y;
    window->PreviousPoint = d;
    DrawCrossHairLines(window);
    // The carried items follow by what the cursor moved since they were last drawn.
    DrawGrabbedItems(window, dx, dy);
    window->CrossHairState = kCrossHairDrawn;
    PostToolMessage(window, kQuickZoomWindow, kMsgCrossHairShown, 1, 0);
    return 1;
}

int EraseCrossHair(EditingWindow* window) {
    if (window->CrossHairState != kCrossHairDrawn) return 0;
    // Drawing the overlay a second time removes it. This must precede the state change, as
    // DrawCursorOverlay refuses any state below drawn.
    DrawCursorOverlay(window);
    window->CrossHairState -= 2;
    PostToolMessage(window, kQuickZoomWindow, kMsgCrossHairShown, 0, 0);
    return 1;
}

int DrawCursorOverlay(EditingWindow* window) {
    if (window->CrossHairState < kCrossHairDrawn) return 0;
    DrawCrossHairLines(window);
    DrawGrabbedItems(window, 0.0, 0.0);
    return 1;
}

int SetOrthoMode(EditingWindow* window, OrthoModes mode) {
    if (window->OrthoMode == mode) return 0;
    window->OrthoMode = mode;
    return 1;
}

// Origin and previous point start equal, so the next draw measures its move from the cursor.
void AnchorAtCursor(EditingWindow* window, OrthoModes mode) {
    SetOrthoMode(window, mode);
    window->RubberBandOrigin = window->CursorPoint;
    window->PreviousPoint = window->CursorPoint;
}

void StartRectangleBand(EditingWindow* window) {
    AnchorAtCursor(window, kOrthoOff);
    window->FirstPoint = window->CursorPoint;
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    window->RubberBandMode = kRubberBandRectangle;
    DrawCrossHair(window);
    EndScreenOutput();
}

int SnapCursorAxes(EditingWindow* window, int axes) {
    if (window->CrossHairState == kCrossHairOff || window->Zoom == 0.0) return 0;
    bool shown = EraseCrossHair(window);
    SnapCursorPoint(window, axes);
    // A cross-hair that was tracking but not drawn stays undrawn.
    if (shown) DrawCrossHair(window);
    UpdateStatusPanes(window);
    return 1;
}

int SnapCursorToGrid(EditingWindow* window) { return SnapCursorAxes(window, 0); }

void EndRectangleBand(EditingWindow* window) {
    if (window->RubberBandMode == kRubberBandRectangle) {
        BeginScreenOutput(window->View);
        int shown = EraseCrossHair(window);
        window->RubberBandMode = kRubberBandNone;
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
    }
    // Ortho is switched off even when no rectangle band was active.
    window->OrthoMode = kOrthoOff;
}
