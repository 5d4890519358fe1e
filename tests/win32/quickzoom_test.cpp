// The Quick Zoom window under Wine on a real board window: EU opens it at
// the frame's top-right corner with the board fitted and the main view
// framed, a rectangle dragged in it zooms the main view onto it, a menu zoom
// moves the frame at once, and EU again closes it, leaving the board open.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "graphic/commanddispatch.h"
#include "graphic/view.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "tests/testfiles.h"
#include "tests/win32/window_helpers.h"

namespace {

std::string CopyOfBoard() {
    std::string path = TempFilePath("qv-quickzoom-board.pcb");
    CopyFileA((std::string(QV_TEST_DATA) + "\\native\\every_kind.txt").c_str(), path.c_str(), FALSE);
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
    HWND view = HwndOf(overview->View);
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

}  // namespace

TEST(Win32QuickZoom, EUOpensItADraggedRectangleZoomsTheBoardAndEUClosesIt) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = HwndOf(window->Frame);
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
    SetFocus(HwndOf(window->View));
    PumpFor(500);
    UpdateWindow(HwndOf(window->View));
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0);
    // Zoomed in, so that the main view's frame lies inside the overview.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_ZOOM_IN, kSourceKey), 1);
    PumpFor(200);

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    HWND dialog = HwndOf(window->ToolWindows[kToolQuickZoom]);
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
    HWND view = HwndOf(overview->View);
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
    UpdateWindow(HwndOf(window->View));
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
    EXPECT_EQ(window->ToolWindows[kToolQuickZoom], nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(window->ActiveDataFile, document);
    EXPECT_EQ(testfiles::CountDocuments(window), 1);
    EXPECT_EQ(DataFileKind(document), kEditorPcb);

    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}
