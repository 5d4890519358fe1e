// A rendered document on a real desktop under Wine: the repaint draws a
// board built in code into the back buffer, the screen output shows it in a
// window through SetDIBitsToDevice, and a screenshot of the window (BitBlt
// into a DIB section) must equal the back buffer under its client area,
// pixel for pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "format/nativefile.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/repaint.h"
#include "render/strokefont.h"
#include "core/editwindow.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr int kLeft = 60, kTop = 70, kWidth = 240, kHeight = 180;
constexpr uint8_t kInchSub = 3;

// Made on the first call and kept for the process, so a second call returns the same handle.
// WS_POPUP without a caption or border gives a client area as large as the window, which lets the
// pixel comparison use the full kWidth by kHeight.
HWND ShotWindow() {
    static HWND window;
    if (!window) {
        RegisterTestClass("QvScreenshotTest", DefWindowProcA, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        window = CreateWindowExA(0, "QvScreenshotTest", "", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return window;
}

}  // namespace

TEST(Win32Screenshot, WindowShowsTheRenderedDocument) {
    HWND hwnd = ShotWindow();
    ASSERT_NE(hwnd, nullptr);
    SetWindowPos(hwnd, HWND_TOP, kLeft, kTop, kWidth, kHeight, SWP_SHOWWINDOW);
    UpdateWindow(hwnd);
    PumpFor(200);
    // The back buffer spans the virtual screen, whose origin is negative when a monitor stands
    // left of or above the primary one. Taking left and top from the metrics keeps the later
    // subtraction of BackBufferBounds correct there too.
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    ASSERT_EQ(RebuildBackBuffer({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                 top + GetSystemMetrics(SM_CYVIRTUALSCREEN)}),
              1);
    BuildLegacyStrokeFont();
    BuildDefaultStrokeFont();

    EditingWindow* window = NewEditingWindowRecord(2, 0);
    ASSERT_NE(window, nullptr);
    Cell* head = CreateDataFile(window, "C:\\test\\shot.pcb", (2u << 16) | kFileTypeNative6);
    window->ActiveDataFile = head;
    GetLayerByName(head, kLayerSilk, 0x808080, 0, "Pads");
    GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
    GetLayerByName(head, kLayerSilk, 0xFFFFFF, 0, "Silk");
    SetCurrentLayer(window, 1);
    GetHeaderSubCell(head, kHeaderKeyDisplay, 0x22)->a.d = 0.1;
    GetHeaderSubCell(head, kHeaderKeyDisplay, 0x23)->a.u = 0xC0C0C0;
    // The pixel loop counts everything unlike 0x202040 as ink, so this value and the one in the
    // loop have to change together.
    GetHeaderSubCell(head, kHeaderKeyDisplay, 0x24)->a.u = 0x202040;
    // With i from 0 to 7 the lines run from 0.2,0.2 to 2.2,1.4 at first and from 0.2,1.6 to
    // 2.2,0.7 at last, so they cross one another and overlap in the picture.
    for (int i = 0; i < 8; i++) NewLineItem(head, 1, 0, kInchSub, 0.02 + i * 0.01, 0.2, 0.2 + i * 0.2, 2.2, 1.4 - i * 0.1, nullptr);
    NewArcItem(head, 2, 0, kInchSub, 0.01, 1.2, 0.9, kInchSub, 0.5, 0, 1, 0, 0, nullptr);
    for (int i = 0; i < 5; i++) NewPadItem(head, 0, 1, kInchSub, 0.1, 0.1, 0.05, 0.4 + i * 0.4, 1.6, 0, i + 1, nullptr, nullptr);
    NewTextItem(head, 2, 0, kInchSub, 0.6, 0.15, 0, 0.3, 0.05, 0, "U1 test");

    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    window->View = reinterpret_cast<WindowHandle>(hwnd);
    // The rectangle is in screen coordinates, as the back buffer is; client coordinates would put
    // the drawing, and the comparison, in another place.
    window->WindowRect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    window->Zoom = 100;
    window->ViewOrigin = {0, 0};
    ASSERT_EQ(BeginScreenOutput(window->View), 1);
    EXPECT_EQ(RenderWindowContents(window, 0, 0), 1);
    EXPECT_EQ(EndScreenOutput(), 1);
    // GDI may batch its calls, so they are flushed before the window's pixels are read back.
    GdiFlush();

    std::vector<uint32_t> shot = Screenshot(hwnd, kWidth, kHeight);
    int differences = 0, first = -1, inked = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            // Maps a client pixel to the back buffer by way of the screen. With the client area at
            // 60,70 and the virtual screen starting at 0,0, pixel x 5, y 2 is read from row 72,
            // column 65.
            uint32_t expected = BackBufferPixels[size_t(origin.y + y - BackBufferBounds.top) * size_t(BackBufferSize.width) +
                                                 size_t(origin.x + x - BackBufferBounds.left)];
            uint32_t got = shot[size_t(y) * kWidth + size_t(x)];
            inked += expected != 0x202040;
            // The post-increment lets only the first mismatch set the position, packed as y * 240
            // + x: 485 is printed as 5,2.
            if (got != expected && differences++ == 0) first = y * kWidth + x;
        }
    // Two blank pictures would be equal as well, so over 1000 of the 43200 pixels must differ from
    // the background.
    EXPECT_GT(inked, 1000) << "the document is drawn";
    EXPECT_EQ(differences, 0) << "first at " << first % kWidth << "," << first / kWidth;

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
    // The shared window stays alive but is made small and moved aside; the test's opening
    // SetWindowPos puts it back at its place and size.
    SetWindowPos(hwnd, nullptr, 1200, 900, 10, 10, SWP_NOZORDER);
    PumpFor(200);
    FreeBackBuffer();
}
