// The Quick Zoom tool window: an overview of the main window's document in a
// sub-window over its client area, with the main view framed by the locator
// rectangle. A left drag zooms the main view to a rectangle, a left click
// centres it, a right drag pans it and the wheel zooms it; what a drag asks
// of the main view is decided by graphic/quickzoom.h.
#include <windows.h>

#include "core/options.h"
#include "core/programstate.h"
#include "core/win32/handles.h"
#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/quickzoom.h"
#include "graphic/windowposts.h"
#include "render/backbuffer.h"
#include "render/repaint.h"
#include "render/viewhooks.h"

namespace {

constexpr int kWheelSteps = 6;   // ZoomStepTable: the wheel's group (plain, Shift, Ctrl)

// The one drag of the program: only one mouse is held down at a time.
QuickZoomDrag Drag = {};


// The main window is the dialog's window data (so that the overview's view
// finds its dialog as a tool of a listed window); the overview is the
// dialog's own user word.
EditingWindow* MainOf(HWND dialog) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}
EditingWindow* OverviewOf(HWND dialog) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The dialog's client area on the screen.
RECT ClientOnScreen(HWND dialog) {
    RECT r;
    GetClientRect(dialog, &r);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

ScreenPoint PointOf(LPARAM lParam) { return {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}; }

// The overview's view rectangle on the screen, as its repaint keeps it.
void MeasureOverview(EditingWindow* overview) {
    HWND view = Hwnd(overview->View);
    RECT client = {};
    GetClientRect(view, &client);
    POINT corner = {0, 0};
    ClientToScreen(view, &corner);
    overview->WindowRect = {corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
}

// Moves the locator frame: the old one erased, `change` run, the new one
// drawn, all in XOR over the overview's picture.
template <typename Change>
void MoveLocator(EditingWindow* overview, Change change) {
    BeginScreenOutput(overview->View);
    DrawLocatorFrame(overview);
    change();
    DrawLocatorFrame(overview);
    EndScreenOutput();
}

// The main view changed: the overview drawn again (fitted when its zoom is
// 0) and the frame moved to what the main view shows now.
void FollowMainView(HWND dialog) {
    EditingWindow* main = MainOf(dialog);
    EditingWindow* overview = OverviewOf(dialog);
    if (!main || !overview || !overview->ActiveDataFile || !overview->View) return;
    MeasureOverview(overview);
    const int only = (overview->RedrawRequest & kRepaintLayerOnly) != 0;
    overview->RedrawRequest &= ~kRepaintOnceBits;
    BeginScreenOutput(overview->View);
    ValidateRect(Hwnd(overview->View), nullptr);
    RenderWindowContents(overview, 0, only);
    DrawLocatorFrame(overview);
    SetQuickZoomLocator(overview, main);
    DrawLocatorFrame(overview);
    EndScreenOutput();
}

// The overview covers the client area; a new size refits it.
void PlaceOverview(HWND dialog, bool refit) {
    EditingWindow* overview = OverviewOf(dialog);
    if (!overview || !overview->Frame) return;
    RECT r = ClientOnScreen(dialog);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (refit ? 0 : SWP_NOSIZE);
    SetWindowPos(Hwnd(overview->Frame), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    if (!refit) return;
    overview->Zoom = 0;
    overview->RedrawRequest |= kRepaintAll;
    PostMessageA(dialog, WM_COMMAND, kCmdQuickZoomUpdate, 0);
}

BOOL Init(HWND dialog) {
    EditingWindow* main = DialogEditingWindow(dialog);
    if (!main) return FALSE;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(main));
    main->ToolWindows[kQuickZoomWindow] = reinterpret_cast<WindowHandle>(dialog);
    SetDialogIcon(dialog);
    // A quarter of the frame, at its top-right corner.
    RECT frame;
    GetWindowRect(Hwnd(main->Frame), &frame);
    RECT size = {0, 0, (frame.right - frame.left) / 4, (frame.bottom - frame.top) / 4};
    AdjustWindowRectEx(&size, DWORD(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongA(dialog, GWL_EXSTYLE)));
    const int width = size.right - size.left, height = size.bottom - size.top;
    SetWindowPos(dialog, nullptr, frame.right - width - 2, frame.top + 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r = ClientOnScreen(dialog);
    EditingWindow* overview = OpenQuickZoomOverview(reinterpret_cast<WindowHandle>(dialog), main, r.left, r.top,
                                                    r.right - r.left, r.bottom - r.top);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(overview));
    SetFocus(GetDlgItem(dialog, kCmdQuickZoomAttach));
    // Refitted and framed now: a posted WM_SIZING would never come, as the
    // system does not post a message whose lParam points at a rectangle.
    PlaceOverview(dialog, true);
    return FALSE;
}

void Close(HWND dialog) {
    EditingWindow* main = MainOf(dialog);
    if (EditingWindow* overview = OverviewOf(dialog)) {
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        CloseQuickZoomOverview(overview);
    }
    if (main) {
        if (main->View) InvalidateRect(Hwnd(main->View), nullptr, FALSE);
        if (main->ToolWindows[kQuickZoomWindow] == reinterpret_cast<WindowHandle>(dialog))
            main->ToolWindows[kQuickZoomWindow] = nullptr;
    }
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    DestroyWindow(dialog);
}

void Reattach(HWND dialog) {
    EditingWindow* main = MainOf(dialog);
    EditingWindow* overview = OverviewOf(dialog);
    if (!main || !overview) return;
    AttachQuickZoomOverview(overview, main);
    if (overview->View) InvalidateRect(Hwnd(overview->View), nullptr, TRUE);
    PostMessageA(dialog, WM_COMMAND, kCmdQuickZoomUpdate, 0);
}

// The mouse held inside the client area until it is let go.
void HoldMouse(HWND dialog, LPARAM lParam) {
    SetCapture(dialog);
    RECT r = ClientOnScreen(dialog);
    ClipCursor(&r);
    BeginQuickZoomDrag(Drag, PointOf(lParam), TimerTicks);
}

void LetGoOfMouse() {
    ClipCursor(nullptr);
    ReleaseCapture();
}

// The main view was moved or zoomed by the overview: it repaints, and the
// frame follows.
void MainViewMoved(HWND dialog, EditingWindow* main) {
    main->RedrawRequest |= kRepaintAll;
    if (main->View) InvalidateRect(Hwnd(main->View), nullptr, FALSE);
    PostMessageA(dialog, WM_COMMAND, kCmdQuickZoomUpdate, 0);
}

void MouseMove(HWND dialog, WPARAM keys, LPARAM lParam) {
    EditingWindow* main = MainOf(dialog);
    EditingWindow* overview = OverviewOf(dialog);
    if (!main || !overview || GetCapture() != dialog) return;
    const ScreenPoint before = Drag.last, at = PointOf(lParam);
    if (!AcceptQuickZoomMove(Drag, at, TimerTicks)) return;
    if (keys & MK_LBUTTON) {
        MoveLocator(overview, [&] { SetQuickZoomRubber(overview, main, Drag, at); });
    } else if (keys & MK_RBUTTON) {
        ScreenPoint step = QuickZoomPanStep(main, overview, at.x - before.x, at.y - before.y);
        if ((step.x || step.y) && main->View)
            PostMessageA(Hwnd(main->View), kMsgScrollView, WPARAM(intptr_t(step.x)), LPARAM(step.y));
    }
}

void LeftUp(HWND dialog, LPARAM lParam) {
    if (GetCapture() != dialog) return;
    LetGoOfMouse();
    EditingWindow* main = MainOf(dialog);
    EditingWindow* overview = OverviewOf(dialog);
    if (!main || !overview || !overview->ActiveDataFile) return;
    EndQuickZoomLeftDrag(main, overview, Drag, PointOf(lParam));
    MainViewMoved(dialog, main);
}

void RightUp(HWND dialog) {
    if (GetCapture() != dialog) return;
    ClipCursor(nullptr);
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    ReleaseCapture();
    Drag.moves = 0;
    if (EditingWindow* main = MainOf(dialog); main && main->Frame) SetFocus(Hwnd(main->Frame));
}

// A wheel notch over the overview zooms the main view about its centre:
// the pointer is put there for the zoom and brought back.
void Wheel(HWND dialog, WPARAM wParam) {
    EditingWindow* main = MainOf(dialog);
    if (!main || !main->View) return;
    const int keys = LOWORD(wParam);
    int delta = int16_t(HIWORD(wParam));
    int n = ZoomStepTable[kWheelSteps + ((keys & MK_SHIFT) ? 1 : (keys & MK_CONTROL) ? 2 : 0)];
    if (n < 0) {
        n = -n;
        delta = -delta;
    }
    POINT was;
    GetCursorPos(&was);
    RECT view;
    GetWindowRect(Hwnd(main->View), &view);
    ShowCursor(FALSE);
    SetCursorPos((view.left + view.right) / 2, (view.top + view.bottom) / 2);
    if (delta < 0) ZoomInAtCursor(main, n);
    else ZoomOutAtCursor(main, n);
    SetCursorPos(was.x, was.y);
    ShowCursor(TRUE);
}

// The main window's cross-hair shown (1) or hidden (0): the overview's
// follows it.
void FollowCrossHair(HWND dialog, WPARAM shown) {
    EditingWindow* main = MainOf(dialog);
    EditingWindow* overview = OverviewOf(dialog);
    if (!main || !overview || !overview->ActiveDataFile || overview->Zoom == 0) return;
    BeginScreenOutput(overview->View);
    EraseCrossHair(overview);
    if (shown) {
        overview->CrossHairState = kCrossHairTracking;
        overview->CursorPoint = overview->PreviousPoint = main->CursorPoint;
        DrawCrossHair(overview);
    }
    EndScreenOutput();
}

INT_PTR CALLBACK QuickZoomProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return Init(dialog);
    case WM_MOVE: PlaceOverview(dialog, false); return TRUE;
    case WM_SIZING:
    case WM_SIZE: PlaceOverview(dialog, true); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL: Close(dialog); return TRUE;
        case kCmdQuickZoomUpdate: FollowMainView(dialog); return TRUE;
        case kCmdQuickZoomAttach: Reattach(dialog); return TRUE;
        default: return FALSE;
        }
    case WM_LBUTTONDOWN:
        HoldMouse(dialog, lParam);
        return TRUE;
    case WM_RBUTTONDOWN:
        HoldMouse(dialog, lParam);
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEALL)));
        return TRUE;
    case WM_MOUSEMOVE: MouseMove(dialog, wParam, lParam); return TRUE;
    case WM_LBUTTONUP: LeftUp(dialog, lParam); return TRUE;
    case WM_RBUTTONUP: RightUp(dialog); return TRUE;
    case kMsgPreviewWheel: Wheel(dialog, wParam); return TRUE;
    case kMsgCrossHairShown: FollowCrossHair(dialog, wParam); return TRUE;
    case WM_DESTROY:   // with the frame: the overview lets go of the document first
        if (EditingWindow* overview = OverviewOf(dialog)) {
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
            CloseQuickZoomOverview(overview);
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int OpenQuickZoomWindow(EditingWindow* window) {
    if (!window || !window->Frame || !window->View) return 0;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "QuickZoom", Hwnd(window->Frame), QuickZoomProc, 0);
    if (!dialog) return 0;
    if (!OverviewOf(dialog)) {   // no overview, no window
        Close(dialog);
        return 0;
    }
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return 1;
}
