// The window placement keys in a text window, pressed as a person presses
// them (SendInput): Ctrl+F1 makes the window fill its screen, Ctrl+F2 puts
// it on the left half, with a document shown and in an empty window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/options.h"
#include "shell/monitors.h"
#include "shell/openclose.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

RECT FrameRect(HWND frame) {
    RECT r;
    GetWindowRect(frame, &r);
    return r;
}

// The key goes to the view of a frame in front, as typed there.
void PressInView(EditingWindow* window, WORD key) {
    HWND frame = Hwnd(window->Frame);
    SetForegroundWindow(frame);
    SetFocus(Hwnd(window->View));
    PumpFor(200);
    SendKey(key, true);
    PumpFor(800);
}

}  // namespace

TEST(TextWindowPlacementKeys, CtrlF1FillsTheScreenAndCtrlF2TakesTheLeftHalf) {
    PrepareFrames();
    std::string path = TempFilePath("qv_placement.txt");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("one line\r\n", out);
    std::fclose(out);
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    for (bool withDocument : {true, false}) {
        SCOPED_TRACE(withDocument ? "a text shown" : "an empty window");
        EditingWindow* window = withDocument ? OpenQueuedFileWindow(path)
                                             : CreateEditingWindow(NewEditingWindowRecord(1, 1), nullptr);
        ASSERT_NE(window, nullptr);
        HWND frame = Hwnd(window->Frame);
        ShowWindow(frame, SW_RESTORE);
        MoveWindow(frame, 200, 150, 400, 300, TRUE);
        PumpFor(200);

        PressInView(window, VK_F1);
        RECT full = FrameRect(frame);
        EXPECT_TRUE(IsZoomed(frame) || (full.right - full.left >= screen.right - 40 &&
                                        full.bottom - full.top >= screen.bottom - 80))
            << "Ctrl+F1 left the frame at " << full.left << "," << full.top << " " << full.right - full.left << "x"
            << full.bottom - full.top;
        if (withDocument) EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "text-ctrl-f1.png"), 1);

        PressInView(window, VK_F2);
        RECT left = FrameRect(frame);
        EXPECT_FALSE(IsZoomed(frame));
        EXPECT_LE(left.right, screen.right / 2 + 20) << "Ctrl+F2 did not take the left half";
        EXPECT_GE(left.bottom - left.top, screen.bottom / 2) << "Ctrl+F2 did not take the left half";
        CloseAllWindows();
        PumpFor(100);
    }
    DeleteFileA(path.c_str());
}
