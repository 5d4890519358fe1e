// The Zoom menu and its priority click steps.
#include "commands/zoom.h"

#include <cmath>

#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/options.h"
#include "core/sound.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grabpreview.h"
#include "graphic/pick.h"
#include "graphic/pointer.h"
#include "render/backbuffer.h"
#include "render/screendevice.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "graphic/windowposts.h"
#include "graphic/capture.h"
#include "graphic/dialogcalls.h"
#include "graphic/view.h"
#include "pixel/imageslots.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

// Taken once from the full width or height, so a centred rectangle keeps 4 pixels free on each
// side.
constexpr double kWindowMargin = 8;   // pixels kept free around a zoom window's tighter axis
// Used by ZoomAbsolute when the picture's resolution is not above 0 or its inverse is not a usable
// zoom.
constexpr double kAbsoluteZoomWithoutResolution = 100;

// A zoom the view can hold: finite and above 0.
bool UsableZoom(double z) { return std::isfinite(z) && z > 0; }

void ClearPrioritySteps(EditingWindow* w) { InstallPriorityClickStep(w, nullptr, nullptr, ""); }

// Every change of the view ends here.
void ViewChanged(EditingWindow* w) {
    InvalidateView(w);
    TellQuickZoom(w);
    InvalidateStatusBar(w);
}

// Zooms by the factor (above 1 in, below 1 out) keeping one point in place:
// the cross-hair's when it is on, else the mouse pointer's.
int ZoomBy(EditingWindow* w, double factor) {
    // The new zoom is tested before anything is written, so a step that would overflow or reach 0
    // leaves the view as it was.
    double zoom = w->Zoom * factor;
    if (!UsableZoom(zoom)) return 0;
    if (w->CrossHairState != kCrossHairOff) {
        // The point under the cross-hair keeps its screen position.
        double keep = 1 - 1 / factor;
        w->ViewOrigin.x += (w->CursorPoint.x - w->ViewOrigin.x) * keep;
        w->ViewOrigin.y += (w->CursorPoint.y - w->ViewOrigin.y) * keep;
        w->Zoom = zoom;
        // ZoomCentreStep works from the new zoom, so this comes after it is stored. It reports the
        // view change itself, which is why ViewChanged is not reached on this path.
        if (w->OptionFlags & kOptionCenterWhenZooming) return ZoomCentreStep(w);
    } else {
        ScreenPoint m = SystemPointerPosition();
        double width = ClientWidth(w), height = ClientHeight(w);
        // The pointer can be outside the window; it then counts as being at the nearest edge.
        double px = std::fmin(std::fmax(m.x - w->WindowRect.left, 0.0), width);
        double py = std::fmin(std::fmax(m.y - w->WindowRect.top, 0.0), height);
        w->ViewOrigin.x += px / w->Zoom - px / zoom;
        // Screen y runs down from the top while the origin is the lower edge of the view, so the
        // distance is height - py. With 600 - 200 = 400 pixels and the zoom going from 100 to 200,
        // the origin rises by 4 - 2 = 2.
        w->ViewOrigin.y += (height - py) / w->Zoom - (height - py) / zoom;
        w->Zoom = zoom;
    }
    ViewChanged(w);
    return 1;
}

// Fits the rectangle at the next repaint; the cursor is brought inside it.
void FitRectangle(EditingWindow* w, double x0, double y0, double x1, double y1, bool strictlyInside) {
    WorldPoint c = w->CursorPoint;
    // The strict test counts a cursor on the edge as outside, so it is moved to the middle; the
    // other one leaves it there. ZoomFit asks for the strict test except for the board.
    bool outside = strictlyInside ? !(c.x > x0 && c.x < x1 && c.y > y0 && c.y < y1)
                                  : (c.x < x0 || c.y < y0 || c.x > x1 || c.y > y1);
    int shown = 0;
    if (w->CrossHairState != kCrossHairOff) {
        BeginScreenOutput(w->View);
        shown = EraseCrossHair(w);
        EndScreenOutput();
        if (outside) w->CursorPoint = {(x0 + x1) * 0.5, (y0 + y1) * 0.5};
    }
    w->Extents[0] = x0, w->Extents[1] = y0, w->Extents[2] = x1, w->Extents[3] = y1;
    // A zoom of 0 marks the view as still to be fitted to Extents. Until the repaint has done this
    // UsableZoom fails, and the zoom steps refuse to work.
    w->Zoom = 0;
    w->RedrawRequest = kRepaintAll;
    ViewChanged(w);
    if (shown) w->CrossHairState = kCrossHairPending;   // drawn again after the repaint
}

// ZA: the pixel array under the cursor at one image pixel per screen pixel.
int ZoomAbsolute(EditingWindow* w) {
    const WorldPoint c = w->CursorPoint;
    Cell* array = PickPixelArray(w, 0, c.x, c.y, PickTolerance(w));
    if (!array) array = SelectPixelArray(w, nullptr);   // the window's current one
    if (!array) {
        ErrorBeep();
        return 1;
    }
    PixelArrayData d;
    DecodePixelArray(&d, array);
    // The resolution is the size of an image pixel in drawing units, so its inverse is the zoom at
    // which image and screen pixels match: 0.01 gives 100.
    w->Zoom = d.resolution > 0 ? 1 / d.resolution : kAbsoluteZoomWithoutResolution;
    // A resolution above 0 can still be so small that its inverse is infinite.
    if (!UsableZoom(w->Zoom)) w->Zoom = kAbsoluteZoomWithoutResolution;
    // The origin is the middle of the picture less half the visible size. A middle at 5 in a
    // window 800 wide at zoom 100 gives 5 - 4 = 1.
    w->ViewOrigin.x = (d.x1 + d.x2) * 0.5 - ClientWidth(w) / w->Zoom * 0.5;
    w->ViewOrigin.y = (d.y1 + d.y2) * 0.5 - ClientHeight(w) / w->Zoom * 0.5;
    ViewChanged(w);
    return 1;
}

// ZS: the zoom typed in; the point under the mouse pointer stays put.
int ZoomScale(EditingWindow* w) {
    if (!UsableZoom(w->Zoom)) return 1;
    ScreenPoint m = SystemPointerPosition();
    double width = ClientWidth(w), height = ClientHeight(w);
    double px = std::fmin(std::fmax(m.x - w->WindowRect.left, 0.0), width);
    double py = std::fmin(std::fmax(m.y - w->WindowRect.top, 0.0), height);
    // Worked out before the dialog opens, because the dialog writes the new zoom into the window
    // and the pointer may move while it is in use.
    WorldPoint under = {w->ViewOrigin.x + px / w->Zoom, w->ViewOrigin.y + (height - py) / w->Zoom};
    double before = w->Zoom;
    SuspendCursor(w, 1);
    intptr_t confirmed = OpenCommandDialog(w, "ZoomScale", int(CMD_ZOOM_SCALE));
    SuspendCursor(w, 0);
    if (confirmed == kNoSuchDialog) {
        ErrorBeep();
        return 0;
    }
    // The dialog refuses a zoom that is not above 0; an endless one is
    // refused here, as it would leave no point of the view finite.
    if (!UsableZoom(w->Zoom)) w->Zoom = before;
    if (!confirmed) return 1;
    // The formula for the point under the pointer, solved for the origin with the new zoom and the
    // old pixel position.
    w->ViewOrigin = {under.x - px / w->Zoom, under.y - (height - py) / w->Zoom};
    ViewChanged(w);
    return 1;
}

// ZL: the layer chosen becomes the current one.
int ZoomLayer(EditingWindow* w) {
    SuspendCursor(w, 1);
    intptr_t layer = OpenCommandDialog(w, "SelectLayer", kSelectLayerInit);
    SuspendCursor(w, 0);
    if (layer == kNoSuchDialog) {
        ErrorBeep();
        return 0;
    }
    // Only 0 to 0xFFFF survives the cast to a 16-bit layer below. Choosing the layer that is
    // already current needs no repaint.
    if (layer < 0 || layer > 0xFFFF || layer == CurrentLayer(w)) return 1;
    if (!SetCurrentLayer(w, uint16_t(layer))) return 1;
    w->RedrawRequest = kRepaintNewLayer;
    InvalidateView(w);
    InvalidateStatusBar(w);
    return 1;
}

// Picks the rectangle in order of preference. Zoom Block uses the stored block region, but without
// a complete one it falls through to the extents of the whole list, as Zoom Extents does.
int ZoomFit(EditingWindow* w, uint32_t code) {
    Cell* head = w->ActiveDataFile;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Cell* block = code == CMD_ZOOM_BLOCK ? FindHeaderRecord(head, kHeaderKeyBlockRegion) : nullptr;
    Cell *bx0 = nullptr, *by0 = nullptr, *bx1 = nullptr, *by1 = nullptr;
    if (block) {
        bx0 = FindSubCell(block, 5), by0 = FindSubCell(block, 9);
        bx1 = FindSubCell(block, 6), by1 = FindSubCell(block, 10);
    }
    // All four cells must be present, as a region with a missing side cannot be fitted.
    if (bx0 && by0 && bx1 && by1) {
        x0 = CellDouble(bx0), y0 = CellDouble(by0), x1 = CellDouble(bx1), y1 = CellDouble(by1);
    } else if (code == CMD_ZOOM_BOARD) {
        LineLayerExtents(head, &x0, &y0, &x1, &y1, 0xFFFF0000u);
    } else {
        ListExtents(head, &x0, &y0, &x1, &y1);
    }
    FitRectangle(w, x0, y0, x1, y1, code != CMD_ZOOM_BOARD);
    return 1;
}

// Only arms the first click step. The first corner step then installs the second, which does the
// zoom, so the command itself returns before any corner is known.
int StartZoomWindow(EditingWindow* w, uint32_t code, int32_t source) {
    InstallPriorityClickStep(w, ZoomWindowFirstCornerStep, CancelZoomStep, "Zoom Window: Select first corner point.");
    ShowCommandFunctionMessage(w, 'C', code);
    InvalidateStatusBar(w);
    StartCommandCrossHair(w, source);
    return 1;
}

int StartZoomCentre(EditingWindow* w, uint32_t code, int32_t source) {
    StartCommandCrossHair(w, source);
    // A source below kSourceMouse centres on the present cursor at once. For the others the same
    // step is installed to run at the next click.
    if (source < kSourceMouse) return ZoomCentreStep(w);
    ShowCommandFunctionMessage(w, 'C', code);
    InstallPriorityClickStep(w, ZoomCentreStep, CancelZoomStep, "Zoom Center: Select point to be centered.");
    ShowFunctionMessage(w, "Select point to be centered or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 1;
}

}  // namespace

// n steps double the zoom: n = 4 gives about 1.189, and four such steps give 2.
double ZoomStepFactor(int n) { return n == 0 ? 0.0 : std::pow(2.0, 1.0 / n); }

int ZoomInAtCursor(EditingWindow* window, int step) {
    // Recording comes before every check, so a dispatch is noted even without a window or a
    // document.
    if (RecordDispatchesOnly) {
        RecordedDispatches().push_back({DispatchedCall::kZoomIn, 0, step});
        return 1;
    }
    // Step 0 has the factor 0, which is no zoom and which ZoomOutAtCursor would divide by.
    if (step == 0 || !window || !window->ActiveDataFile || !UsableZoom(window->Zoom)) return 0;
    return ZoomBy(window, ZoomStepFactor(step));
}

int ZoomOutAtCursor(EditingWindow* window, int step) {
    if (RecordDispatchesOnly) {
        RecordedDispatches().push_back({DispatchedCall::kZoomOut, 0, step});
        return 1;
    }
    if (step == 0 || !window || !window->ActiveDataFile || !UsableZoom(window->Zoom)) return 0;
    // The reciprocal of the zoom-in factor, so one step out takes back one step in of the same n.
    return ZoomBy(window, 1 / ZoomStepFactor(step));
}

int OnZoomCommand(EditingWindow* window, uint32_t code, int32_t source) {
    if (!window->ActiveDataFile) {
        ErrorBeep();
        return 0;
    }
    SetOrthoMode(window, kOrthoOff);
    switch (code) {
    // The result of the step is dropped: the command counts as handled even when the zoom was
    // refused.
    case CMD_ZOOM_IN: ZoomInAtCursor(window, ZoomStepTable[0]); return 1;
    case CMD_ZOOM_OUT: ZoomOutAtCursor(window, ZoomStepTable[0]); return 1;
    case CMD_ZOOM_IN_SECOND: ZoomInAtCursor(window, ZoomStepTable[1]); return 1;
    case CMD_ZOOM_OUT_SECOND: ZoomOutAtCursor(window, ZoomStepTable[1]); return 1;
    case CMD_ZOOM_IN_THIRD: ZoomInAtCursor(window, ZoomStepTable[2]); return 1;
    case CMD_ZOOM_OUT_THIRD: ZoomOutAtCursor(window, ZoomStepTable[2]); return 1;
    case CMD_ZOOM_ABSOLUTE: return ZoomAbsolute(window);
    case CMD_ZOOM_BOARD:
    case CMD_ZOOM_BLOCK:
    case CMD_ZOOM_EXTENTS: return ZoomFit(window, code);
    case CMD_ZOOM_CENTER: return StartZoomCentre(window, code, source);
    case CMD_ZOOM_WINDOW: return StartZoomWindow(window, code, source);
    case CMD_ZOOM_REDRAW:
        window->RedrawRequest = kRepaintAll;
        ViewChanged(window);
        return 1;
    case CMD_ZOOM_ONLY:
        window->RedrawRequest = kRepaintOnly;
        InvalidateView(window);
        return 1;
    case CMD_ZOOM_SCALE: return ZoomScale(window);
    case CMD_ZOOM_LAYER: return ZoomLayer(window);
    default:
        ErrorBeep();
        return 0;
    }
}

int ZoomWindowFirstCornerStep(EditingWindow* w) {
    StartRectangleBand(w);
    // The cancel step already installed is passed on, so escape still ends in CancelZoomStep after
    // the first corner.
    InstallPriorityClickStep(w, ZoomWindowSecondCornerStep, w->PriorityCancelStep, "Zoom Window: Select second corner point.");
    ShowFunctionMessage(w, "Select second corner of zoom rectangle or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 1;
}

int ZoomWindowSecondCornerStep(EditingWindow* w) {
    BeginScreenOutput(w->View);
    // Erased while the rubber band mode is still set, so that the rectangle goes with the
    // cross-hair; only then is the mode cleared.
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandNone;
    ClearPrioritySteps(w);
    const WorldPoint a = w->FirstPoint, b = w->CursorPoint;
    // The corners may have been clicked in any order, so they are sorted for each axis separately.
    double x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x);
    double y0 = std::fmin(a.y, b.y), y1 = std::fmax(a.y, b.y);
    double width = ClientWidth(w), height = ClientHeight(w);
    // A zero span leaves its axis unbounded, so the other axis decides; with
    // both zero (the corners coincide) the zoom stays and the view only
    // centres on the point.
    double zx = x1 > x0 ? (width - kWindowMargin) / (x1 - x0) : INFINITY;
    double zy = y1 > y0 ? (height - kWindowMargin) / (y1 - y0) : INFINITY;
    // The smaller zoom is the one at which both spans fit. A window of 808 by 608 around a
    // rectangle of 4 by 2 allows 200 and 300, and 200 is taken.
    double zoom = zx < zy ? zx : zy;
    // A window no larger than the margin gives a zoom of 0 or below, and then the present zoom is
    // kept too.
    if (UsableZoom(zoom)) w->Zoom = zoom;
    if (UsableZoom(w->Zoom)) {
        // Half the spare width goes to each side. With x from 1 to 5, width 808 and zoom 200, 4.04
        // units are visible and the origin is (6 - 4.04) / 2 = 0.98.
        w->ViewOrigin.x = ((x0 + x1) - width / w->Zoom) * 0.5;
        w->ViewOrigin.y = ((y0 + y1) - height / w->Zoom) * 0.5;
        w->CursorPoint = {(x0 + x1) * 0.5, (y0 + y1) * 0.5};
    }
    DrawCrossHair(w);
    EndScreenOutput();
    SetOrthoMode(w, kOrthoOff);
    ShowFunctionMessage(w, nullptr);
    if (w->Frame) InvalidateWindowRect(w->Frame, nullptr);
    ViewChanged(w);
    return 1;
}

// Serves as the click step of Zoom Center, as its immediate form, and as the end of ZoomBy when
// centring is switched on. The zoom stays as it is and only the origin moves.
int ZoomCentreStep(EditingWindow* w) {
    BeginScreenOutput(w->View);
    int shown = EraseCrossHair(w);
    EndScreenOutput();
    ClearPrioritySteps(w);
    ShowFunctionMessage(w, nullptr);
    if (UsableZoom(w->Zoom)) {
        w->ViewOrigin.x = w->CursorPoint.x - ClientWidth(w) / w->Zoom * 0.5;
        w->ViewOrigin.y = w->CursorPoint.y - ClientHeight(w) / w->Zoom * 0.5;
    }
    // Without a cross-hair ZoomBy zooms about the mouse pointer, so the pointer is put in the
    // middle of the window, where the centred point now lies.
    if (w->CrossHairState == kCrossHairOff)
        SetSystemPointerPosition({w->WindowRect.left + int32_t(ClientWidth(w) / 2),
                                  w->WindowRect.top + int32_t(ClientHeight(w) / 2)});
    ViewChanged(w);
    if (shown) w->CrossHairState = kCrossHairPending;   // drawn again after the repaint
    return 1;
}

// Shared by Zoom Window and Zoom Center, so the rectangle band is ended whichever of them was
// waiting. Zoom and origin are not touched, and no repaint of the view is asked for here.
int CancelZoomStep(EditingWindow* w) {
    ClearPrioritySteps(w);
    EndRectangleBand(w);
    ShowFunctionMessage(w, nullptr);
    InvalidateStatusBar(w);
    return 1;
}
