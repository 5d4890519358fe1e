// The Quick Zoom window under Wine on a real board window: EU opens it at
// the frame's top-right corner with the board fitted and the main view
// framed, a rectangle dragged in it zooms the main view onto it, a menu zoom
// moves the frame at once, and EU again closes it, leaving the board open.
// With the real mouse: a right drag in it pans the main view with the hand,
// the wheel over it zooms the main view in and out again, and the main
// view's cross-hair shows in it wherever the mouse takes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "graphic/commanddispatch.h"
#include "graphic/view.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"
#include "tests/win32/window_helpers.h"

namespace {

std::string CopyOfBoard() {
    std::string path = TempFilePath("qv-quickzoom-board.pcb");
    CopyFileA(TestData("\\native\\every_kind.txt").c_str(), path.c_str(), FALSE);
    return path;
}

// The main view's visible world rectangle.
LocatorRect Shown(const EditingWindow* w) {
    double width = w->WindowRect.right - w->WindowRect.left, height = w->WindowRect.bottom - w->WindowRect.top;
    return {w->ViewOrigin.x, w->ViewOrigin.y, w->ViewOrigin.x + width / w->Zoom, w->ViewOrigin.y + height / w->Zoom};
}

// How many pixels of the locator's top edge, as the overview's view shows
// it, are the XOR of what lies three rows above them: the frame is drawn.
int FramedPixels(const EditingWindow* overview, int* edgeLength) {
    HWND view = Hwnd(overview->View);
    RECT client;
    GetClientRect(view, &client);
    std::vector<uint32_t> shot = Screenshot(view, client.right, client.bottom);
    const LocatorRect l = overview->Locator;
    const int left = int((l.x1 - overview->ViewOrigin.x) * overview->Zoom) + 3;
    const int right = int((l.x2 - overview->ViewOrigin.x) * overview->Zoom) - 3;
    const int top = client.bottom - int((l.y2 - overview->ViewOrigin.y) * overview->Zoom);
    *edgeLength = right - left;
    int best = 0;
    for (int y = top - 1; y <= top + 1; y++) {
        if (y < 3 || y >= client.bottom) continue;
        int n = 0;
        for (int x = std::max(left, 0); x < std::min<int>(right, client.right); x++)
            n += shot[size_t(y * client.right + x)] == (shot[size_t((y - 3) * client.right + x)] ^ 0x7F7F7Fu);
        best = std::max(best, n);
    }
    return best;
}

void ExpectFramed(const EditingWindow* overview, const EditingWindow* main) {
    LocatorRect want = Shown(main), got = overview->Locator;
    EXPECT_NEAR(got.x1, want.x1, 1e-9);
    EXPECT_NEAR(got.y1, want.y1, 1e-9);
    EXPECT_NEAR(got.x2, want.x2, 1e-9);
    EXPECT_NEAR(got.y2, want.y2, 1e-9);
}

// Mouse buttons and the wheel through the system's queue, at the pointer.
void InputMouse(DWORD flags, int wheel = 0) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = DWORD(wheel);
    SendInput(1, &in, sizeof in);
    PumpFor(150);
}

POINT CentreOf(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

TEST(Win32QuickZoom, EUOpensItADraggedRectangleZoomsTheBoardAndEUClosesIt) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    std::string board = CopyOfBoard();
    ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    Cell* document = window->ActiveDataFile;
    ASSERT_NE(document, nullptr);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    SetFocus(Hwnd(window->View));
    PumpFor(500);
    UpdateWindow(Hwnd(window->View));
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0);
    // Zoomed in, so that the main view's frame lies inside the overview.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_ZOOM_IN, kSourceKey), 1);
    PumpFor(200);

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    HWND dialog = Hwnd(window->ToolWindows[kQuickZoomWindow]);
    ASSERT_NE(dialog, nullptr);
    PumpFor(500);
    EXPECT_EQ(TextOf(dialog), "Quick Zoom");
    RECT frameRect, self, client;
    GetWindowRect(frame, &frameRect);
    GetWindowRect(dialog, &self);
    GetClientRect(dialog, &client);
    EXPECT_EQ(self.right, frameRect.right - 2);
    EXPECT_EQ(self.top, frameRect.top + 2);
    EXPECT_EQ(client.right, (frameRect.right - frameRect.left) / 4);
    EXPECT_EQ(client.bottom, (frameRect.bottom - frameRect.top) / 4);
    auto* overview = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->ActiveDataFile, document);
    ASSERT_GT(overview->Zoom, 0.0) << "the overview fitted the board";
    EXPECT_LT(overview->Zoom, window->Zoom);
    // The main view is framed at once, before it scrolls or zooms.
    ExpectFramed(overview, window);
    int edge = 0;
    EXPECT_GT(FramedPixels(overview, &edge), edge * 3 / 4) << "the locator frame is drawn";
    ASSERT_GT(edge, 20);

    // A rectangle dragged over the middle of the overview, as the mouse
    // gives it: the press through the overview's view, the moves and the
    // release to the window that captured the mouse.
    HWND view = Hwnd(overview->View);
    const int x0 = client.right / 3, y0 = client.bottom / 3, x1 = client.right / 2, y1 = client.bottom / 2;
    WorldPoint a = ClientToWorld(overview, x0, y0), b = ClientToWorld(overview, x1, y1);
    const double zoomBefore = window->Zoom;
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    PumpFor(100);
    EXPECT_EQ(GetCapture(), dialog);
    for (int step = 1; step <= 4; step++)
        SendMessageA(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4));
    EXPECT_NEAR(overview->Locator.x1, a.x, 1e-9);   // the rubber rectangle is framed while dragging
    EXPECT_NEAR(overview->Locator.y2, a.y, 1e-9);
    SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    PumpFor(500);
    EXPECT_NE(GetCapture(), dialog);
    EXPECT_GT(window->Zoom, zoomBefore * 2);
    LocatorRect shown = Shown(window);
    EXPECT_NEAR((shown.x1 + shown.x2) / 2, (a.x + b.x) / 2, 1e-6);
    EXPECT_NEAR((shown.y1 + shown.y2) / 2, (a.y + b.y) / 2, 1e-6);
    // The whole rectangle is in view, one axis filling it up to the margin.
    EXPECT_LE(shown.x1, a.x);
    EXPECT_GE(shown.x2, b.x);
    EXPECT_LE(shown.y1, b.y);
    EXPECT_GE(shown.y2, a.y);
    ExpectFramed(overview, window);
    UpdateWindow(Hwnd(window->View));
    PumpFor(200);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "tool-QuickZoom.png"), 1);

    // A zoom of the main view's menu moves the frame at once.
    const double zoomed = window->Zoom;
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_ZOOM_OUT, kSourceKey), 1);
    PumpFor(300);
    EXPECT_LT(window->Zoom, zoomed);
    ExpectFramed(overview, window);

    // EU again closes it; the board stays open in the main window.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    PumpFor(300);
    EXPECT_EQ(window->ToolWindows[kQuickZoomWindow], nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(window->ActiveDataFile, document);
    EXPECT_EQ(testfiles::CountDocuments(window), 1);
    EXPECT_EQ(DataFileKind(document), kEditorPcb);

    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}

TEST(Win32QuickZoom, ARightDragPansTheWheelZoomsAndTheCrossHairShowsInIt) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string board = CopyOfBoard();
    EditingWindow* window = OpenQueuedWindow(board, 2);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame), mainView = Hwnd(window->View);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    PumpFor(500);
    UpdateWindow(mainView);
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0);
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_ZOOM_IN, kSourceKey), 1);
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    HWND dialog = Hwnd(window->ToolWindows[kQuickZoomWindow]);
    ASSERT_NE(dialog, nullptr);
    PumpFor(500);
    auto* overview = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    ASSERT_NE(overview, nullptr);
    ASSERT_GT(overview->Zoom, 0.0);
    HWND view = Hwnd(overview->View);
    const POINT middle = CentreOf(view);

    // A right drag of 40 pixels right and 20 down in four steps of more
    // than 9 pixels each: the main view moves with the hand by as much of
    // the drawing as those pixels cover in the overview.
    const WorldPoint origin = window->ViewOrigin;
    const double zoom = window->Zoom, overviewZoom = overview->Zoom;
    SendMouseTo(middle.x, middle.y);
    PumpFor(150);
    InputMouse(MOUSEEVENTF_RIGHTDOWN);
    EXPECT_EQ(GetCapture(), dialog);
    for (int step = 1; step <= 4; step++) {
        SendMouseTo(middle.x + 10 * step, middle.y + 5 * step);
        PumpFor(150);
    }
    InputMouse(MOUSEEVENTF_RIGHTUP);
    PumpFor(300);
    EXPECT_NE(GetCapture(), dialog);
    EXPECT_EQ(window->Zoom, zoom) << "a pan does not zoom";
    // Each step scrolls the main view by whole pixels of its own.
    EXPECT_NEAR(window->ViewOrigin.x - origin.x, 40 / overviewZoom, 4 / zoom);
    EXPECT_NEAR(window->ViewOrigin.y - origin.y, -20 / overviewZoom, 4 / zoom);
    ExpectFramed(overview, window);
    UpdateWindow(mainView);
    PumpFor(200);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "tool-QuickZoom-panned.png"), 1);

    // The wheel over the overview (which has the keyboard, as after a click
    // in it) zooms the main view in one notch towards the user and out
    // again the other way.
    SetFocus(view);
    PumpFor(100);
    const double before = window->Zoom;
    InputMouse(MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
    PumpFor(300);
    EXPECT_GT(window->Zoom, before * 1.05) << "zoomed in";
    ExpectFramed(overview, window);
    InputMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    PumpFor(300);
    EXPECT_NEAR(window->Zoom, before, before * 1e-9) << "and out again";

    // The main view's cross-hair, brought up with the middle button and
    // moved by the mouse, is shown in the overview at the same point.
    const POINT mainMiddle = CentreOf(mainView);
    SendMouseTo(mainMiddle.x, mainMiddle.y);
    PumpFor(150);
    InputMouse(MOUSEEVENTF_MIDDLEDOWN);
    InputMouse(MOUSEEVENTF_MIDDLEUP);
    PumpFor(200);
    ASSERT_EQ(window->CrossHairState, kCrossHairDrawn);
    for (int shift : {0, 60}) {
        SendMouseTo(mainMiddle.x + shift, mainMiddle.y - shift);
        PumpFor(300);
        SCOPED_TRACE(shift);
        EXPECT_EQ(overview->CrossHairState, kCrossHairDrawn);
        EXPECT_EQ(overview->CursorPoint.x, window->CursorPoint.x);
        EXPECT_EQ(overview->CursorPoint.y, window->CursorPoint.y);
    }
    EXPECT_GT(window->CursorPoint.x, origin.x);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "tool-QuickZoom-crosshair.png"), 1);

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    PumpFor(200);
    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}
