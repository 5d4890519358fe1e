// The graphic view's window procedure: messages in, portable interaction out.
#include "graphic/win32/graphicwindow.h"

#include <cstdlib>

#include "core/options.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/cursormove.h"
#include "graphic/grablist.h"
#include "graphic/grabtransform.h"
#include "graphic/keycommand.h"
#include "graphic/pointer.h"
#include "graphic/previews.h"
#include "graphic/textentry.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/repaint.h"
#include "core/framehooks.h"
#include "core/programstate.h"
#include "core/keys.h"
#include "core/sound.h"

namespace {

constexpr uint32_t kOptionZoomWithButtons = 0x8;   // "Zoom with Mouse Buttons"
constexpr uint32_t kDragTicks = 8;                  // counted ticks that make a press a drag
constexpr int32_t kDragPixels = 10;                 // a move this far on an axis makes it a drag
constexpr double kWheelScale = 1.03125;             // a wheel notch's scale or stretch
constexpr double kWheelScaleFine = 1.0009765625;    // with Shift
constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint16_t kEscKey = 0x011B;
constexpr int kZoomButtons = 3;                     // ZoomStepTable: the mouse-button triple
constexpr int kZoomWheel = 6;                       //   and the wheel's

EditingWindow* WindowOfView(HWND view) {
    HWND frame = GetParent(view);
    return frame ? reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(frame, GWLP_USERDATA)) : nullptr;
}

bool GrabListEmpty(EditingWindow* w) { return NextMember(&w->GrabList) == &w->GrabList; }

ScreenPoint MouseScreenPoint() { return SystemPointerPosition(); }

// Erases the cross-hair, runs the change, draws it again: all in one output.
template <typename Change>
void WithCrossHairOff(EditingWindow* w, Change change) {
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    change();
    DrawCrossHair(w);
    EndScreenOutput();
}

void StartPanDrag(HWND view, EditingWindow* w) {
    if (!w->ActiveDataFile || w->Zoom == 0.0) return;
    TrackedMousePos = MouseScreenPoint();
    DragTickCounter = 1;
    SetCapture(view);
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
}

// Scrolls the picture with a pan drag (dx, dy screen pixels).
void PanBy(EditingWindow* w, int32_t dx, int32_t dy) {
    if (w->CrossHairState == kCrossHairDrawn) {
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        EndScreenOutput();
    }
    w->ViewOrigin.x -= dx / w->Zoom;
    w->ViewOrigin.y += dy / w->Zoom;
    ScrollViewPixels(w, dx, dy);
    if ((w->CrossHairState & 3) == kCrossHairTracking) w->CrossHairState++;
}

// Keeps the hidden pointer near the middle of its clip, so that relative
// motion never stops at the clip's edge.
void RecentrePointer() {
    ScreenRect r = SystemPointerClip();
    ScreenPoint c = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenPoint q = {(r.right - r.left) / 4, (r.bottom - r.top) / 4};
    ScreenPoint target = TrackedMousePos;
    bool outside = false;
    if (TrackedMousePos.x < c.x - q.x || TrackedMousePos.x > c.x + q.x) target.x = c.x, outside = true;
    if (TrackedMousePos.y < c.y - q.y || TrackedMousePos.y > c.y + q.y) target.y = c.y, outside = true;
    if (!outside) return;
    PreviousTrackedPos = TrackedMousePos;
    for (int i = 0; i < 2; i++) {
        SetSystemPointerPosition(target);
        Sleep(0);
    }
    TrackedMousePos = SystemPointerPosition();
}

void MouseMove(HWND view, EditingWindow* w) {
    if (w->KeyHook) {
        DragTickCounter = 0;
        return;
    }
    ScreenPoint m = MouseScreenPoint();
    if (w->CrossHairState != kCrossHairOff) {
        if (GetForegroundWindow() != view && GetFocus() != view) SetFocus(view);
        // A move queued before the last re-centring is taken against the
        // position it was made from.
        if (std::abs(m.x - TrackedMousePos.x) > std::abs(m.x - PreviousTrackedPos.x)) TrackedMousePos.x = PreviousTrackedPos.x;
        if (std::abs(m.y - TrackedMousePos.y) > std::abs(m.y - PreviousTrackedPos.y)) TrackedMousePos.y = PreviousTrackedPos.y;
    } else {
        w->CommandSource = kSourceMouse;
    }
    int32_t dx = m.x - TrackedMousePos.x, dy = m.y - TrackedMousePos.y;
    if (dx == 0 && dy == 0) return;
    if (CursorHoldTicks && uint32_t((std::abs(dx) + std::abs(dy)) / 8) <= CursorHoldTicks) return;
    CursorHoldTicks = 0;
    TrackedMousePos = PreviousTrackedPos = m;
    if (GetCapture() == view) {
        if (DragTickCounter < kDragTicks && std::abs(dx) < kDragPixels && std::abs(dy) < kDragPixels) {
            TrackedMousePos.x -= dx;   // it stays at the press point until it becomes a drag
            TrackedMousePos.y -= dy;
            return;
        }
        if (DragTickCounter < kDragTicks) DragTickCounter = kDragTicks;
        PanBy(w, dx, dy);
    } else {
        w->HoverCountdown = 4;
        if (w->Zoom == 0.0) return;
        if (w->CrossHairState == kCrossHairOff) {
            w->CursorPoint = ClientToWorld(w, m.x - w->WindowRect.left, m.y - w->WindowRect.top);
            UpdateStatusPanes(w);
            return;
        }
        MoveCrossHairByPixels(w, dx, dy, nullptr);
    }
    if (w->CrossHairState != kCrossHairOff) RecentrePointer();
}

void LeftDown(HWND view, EditingWindow* w, WPARAM flags) {
    if (w->KeyHook) {
        w->KeyHook(w, kEnterKey, 0);
        return;
    }
    if (w->CrossHairState != kCrossHairOff) {
        if (w->PriorityClickStep) w->PriorityClickStep(w);
        else if (w->ClickStep) w->ClickStep(w);
        else if (w->FunctionCode) DispatchGraphicCommand(w, uint32_t(w->FunctionCode), kSourceRepeat);
        else if (!GrabListEmpty(w)) WithCrossHairOff(w, [w] { CommitGrab(w); });
        else ReleaseCursorCapture(w);
        return;
    }
    if (flags & MK_RBUTTON) {
        DragTickCounter = 0;
        PreviousDataFile(w, 0);
    } else if (!GrabListEmpty(w) || w->ClickStep || w->PriorityClickStep) {
        BeginScreenOutput(w->View);
        CaptureCursor(w);
        DrawCrossHair(w);
        EndScreenOutput();
    } else if (w->FunctionCode) {
        DispatchGraphicCommand(w, uint32_t(w->FunctionCode), kSourceRepeat);
    } else {
        if (GetFocus() != view) DragTickCounter = 0;
        SetFocus(view);
        StartPanDrag(view, w);
    }
}

void LeftUp(HWND view, EditingWindow* w, WPARAM flags) {
    if (GetCapture() == view) {
        ReleaseCapture();
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
        if (DragTickCounter < kDragTicks && flags == 0 && (w->OptionFlags & kOptionZoomWithButtons))
            ZoomInAtCursor(w, ZoomStepTable[kZoomButtons]);
    }
    DragTickCounter = 0;
}

void RightDown(HWND view, EditingWindow* w, WPARAM flags) {
    if (w->KeyHook) {
        w->KeyHook(w, kEscKey, 0);
        return;
    }
    if (!w->ActiveDataFile || w->Zoom == 0.0) return;
    if (w->CrossHairState == kCrossHairOff && (flags & MK_LBUTTON)) {
        DragTickCounter = 0;
        NextDataFile(w, 0);
        return;
    }
    StartPanDrag(view, w);
}

// A right click: the cancel protocol.
void RightClick(EditingWindow* w) {
    bool pending = w->FunctionCode != 0 || w->CommandPrompt[0] != 0;
    if (w->PriorityCancelStep) {
        w->PriorityCancelStep(w);
    } else if (w->CancelStep) {
        w->CancelStep(w);
    } else if (pending) {
        if (!GrabListEmpty(w) && w->CrossHairState != kCrossHairOff) WithCrossHairOff(w, [w] { DropGrab(w); });
        else {
            if (!GrabListEmpty(w)) DropGrab(w);
            SetFunctionMessage(w, 0, nullptr);
        }
    } else if (w->CrossHairState != kCrossHairOff) {
        if (!GrabListEmpty(w)) WithCrossHairOff(w, [w] { DropGrab(w); });
        else ReleaseCursorCapture(w);
    } else if (w->OptionFlags & kOptionZoomWithButtons) {
        ZoomOutAtCursor(w, ZoomStepTable[kZoomButtons]);
    }
}

void RightUp(HWND view, EditingWindow* w, WPARAM flags) {
    if (GetCapture() != view) {
        DragTickCounter = 0;
        return;
    }
    ReleaseCapture();
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    if (DragTickCounter < kDragTicks && flags == 0) RightClick(w);
    if (w->CrossHairState != kCrossHairOff && w->Zoom > 0.0) {
        // The cross-hair is pulled back 12 pixels inside the view.
        double m = kEdgeMargin / w->Zoom;
        double width = w->WindowRect.right - w->WindowRect.left, height = w->WindowRect.bottom - w->WindowRect.top;
        WorldPoint lo = {w->ViewOrigin.x + m, w->ViewOrigin.y + m};
        WorldPoint hi = {w->ViewOrigin.x + width / w->Zoom - m, w->ViewOrigin.y + height / w->Zoom - m};
        WorldPoint& p = w->CursorPoint;
        if (p.x < lo.x || p.y < lo.y || p.x >= hi.x || p.y >= hi.y)
            WithCrossHairOff(w, [&] {
                p.x = p.x < lo.x ? lo.x : p.x >= hi.x ? hi.x : p.x;
                p.y = p.y < lo.y ? lo.y : p.y >= hi.y ? hi.y : p.y;
            });
    }
    DragTickCounter = 0;
}

void MiddleDown(EditingWindow* w) {
    if (w->CrossHairState != kCrossHairOff) {
        ReleaseCursorCapture(w);
    } else if (w->ActiveDataFile && w->Zoom != 0.0) {
        CaptureCursor(w);
        BeginScreenOutput(w->View);
        SnapCursorPoint(w, 0);
        DrawCrossHair(w);
        EndScreenOutput();
    }
}

void Wheel(EditingWindow* w, WPARAM wParam) {
    int delta = int16_t(HIWORD(wParam));
    bool shift = wParam & MK_SHIFT, ctrl = wParam & MK_CONTROL, alt = GetKeyState(VK_MENU) < 0;
    if (ctrl || alt) {
        if (GrabListEmpty(w)) {
            ErrorBeep();
            return;
        }
        double f = shift ? kWheelScaleFine : kWheelScale;
        if (delta >= 0) f = 1 / f;
        double a = shift ? 1.0 / 1024 : 1.0 / 256;
        if (delta >= 0) a = -a;
        if (ctrl && alt) WithCrossHairOff(w, [w, f] { StretchGrab(w, f, 1.0); });
        else if (ctrl) WithCrossHairOff(w, [w, a] { RotateGrab(w, a); });
        else WithCrossHairOff(w, [w, f] { ScaleGrab(w, f, kScaleAll); });
        return;
    }
    int n = ZoomStepTable[kZoomWheel + (shift ? 1 : 0)];
    if (n < 0) {
        n = -n;
        delta = -delta;
    }
    if (delta < 0) ZoomInAtCursor(w, n);
    else ZoomOutAtCursor(w, n);
}

void Timer(HWND view, EditingWindow* w) {
    Cell* block = w->DefinedBlock;
    if (block && block->value < kBlockFilled && !ScreenLock.owner.load() && !IsIconic(GetParent(view))) {
        BeginScreenOutput(w->View);
        StepBlockOutline(w);
        EndScreenOutput();
    }
    if (w->HoverCountdown > 0) w->HoverCountdown--;
}

}  // namespace

int PaintGraphicWindow(EditingWindow* w) {
    HWND view = reinterpret_cast<HWND>(w->View);
    RECT client = {};
    GetClientRect(view, &client);
    POINT corner = {0, 0};
    ClientToScreen(view, &corner);
    ScreenRect now = {corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    if (!w->ActiveDataFile) w->RepaintRequest = 1;
    ScreenRect& stored = w->WindowRect;
    bool resized = now.right - now.left != stored.right - stored.left || now.bottom - now.top != stored.bottom - stored.top;
    if (resized && w->Zoom != 0.0) {
        // The drawing stays where it is on the screen: a new left or bottom
        // edge moves the origin with it.
        w->ViewOrigin.x -= (stored.left - now.left) / w->Zoom;
        w->ViewOrigin.y += (stored.bottom - now.bottom) / w->Zoom;
    }
    if ((w->RepaintRequest & 1) || resized) InvalidateRect(view, nullptr, FALSE);
    int noBackground = (w->RepaintRequest >> 1) & 1;
    int currentOnly = (w->RepaintRequest & 0xC) != 0;
    w->RepaintRequest &= ~7u;
    stored = now;
    BeginScreenOutputClipped(w->View, nullptr);
    ValidateRect(view, nullptr);
    RenderWindowContents(w, noBackground, currentOnly);
    // A text typed in place over an existing item shows over the new picture.
    if (TextEntryState* entry = TextEntryOf(w); entry && entry->item) DrawEntryText(w);
    EndScreenOutput();
    if ((w->CrossHairState & 3) == kCrossHairPending) {
        w->CrossHairState--;
        BeginScreenOutput(w->View);
        DrawCrossHair(w);
        EndScreenOutput();
    }
    return 0;
}

LRESULT CALLBACK GraphicWindowProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    EditingWindow* w = WindowOfView(view);
    if (!w || reinterpret_cast<HWND>(w->View) != view) return DefWindowProcA(view, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS: ReadModifierState(); return 0;
    case WM_KILLFOCUS: ReleaseCursorCapture(w); return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(view, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_INFOBK));
        return 1;
    }
    case WM_SHOWWINDOW:
        if (wParam) w->RepaintRequest |= 1;
        return 0;
    case WM_PAINT:
    case kRepaintMessage:
        PaintGraphicWindow(w);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        if (w->SubWindowMark) return 0;
        int repeats = LOWORD(lParam) ? LOWORD(lParam) : 1;
        for (int i = 0; i < repeats; i++) GraphicKeyCode(w, GraphicKeyCodeFromScan(uint32_t(lParam) & 0xFFFF0000u));
        return 0;
    }
    case WM_COMMAND: DispatchGraphicCommand(w, LOWORD(wParam), w->CommandSource); return 0;
    case WM_TIMER: Timer(view, w); return 0;
    case WM_MOUSEMOVE: MouseMove(view, w); return 0;
    case WM_LBUTTONDOWN: CursorHoldTicks = 0; LeftDown(view, w, wParam); return 0;
    case WM_LBUTTONUP: CursorHoldTicks = 0; LeftUp(view, w, wParam); return 0;
    case WM_RBUTTONDOWN: CursorHoldTicks = 0; RightDown(view, w, wParam); return 0;
    case WM_RBUTTONUP: CursorHoldTicks = 0; RightUp(view, w, wParam); return 0;
    case WM_MBUTTONDOWN: CursorHoldTicks = 0; MiddleDown(w); return 0;
    case WM_MBUTTONUP: CursorHoldTicks = 0; return 0;
    case WM_MOUSEWHEEL: Wheel(w, wParam); return 0;
    default: return DefWindowProcA(view, message, wParam, lParam);
    }
}
