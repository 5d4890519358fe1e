// The screen output on a real desktop under Wine: a window shows the back
// buffer's pixels through SetDIBitsToDevice at the right places, a window
// over it keeps its own pixels and is left out of the visible rectangles,
// and a part copy lands where it belongs.
#include <windows.h>

#include <gtest/gtest.h>

#include "render/backbuffer.h"
#include "tests/win32/window_helpers.h"

namespace {

const char* ClassFor(bool white) { return white ? "QvBackBufferTestWhite" : "QvBackBufferTestBlack"; }

void RegisterClasses() {
    for (bool white : {false, true})
        RegisterTestClass(ClassFor(white), DefWindowProcA,
                          static_cast<HBRUSH>(GetStockObject(white ? WHITE_BRUSH : BLACK_BRUSH)));
}

// The test windows live as long as the process: under Wine without a window
// manager, destroying a shown window or moving it off the desktop waits two
// seconds for it to withdraw. Tests move them into place and park them in a
// corner of the desktop afterwards.
HWND TestWindow(bool white) {
    static HWND windows[2];
    HWND& window = windows[white ? 1 : 0];
    if (!window) {
        RegisterClasses();
        window = CreateWindowExA(0, ClassFor(white), "", WS_POPUP | WS_VISIBLE, white ? 1000 : 1100, 900, 10, 10,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return window;
}

HWND Place(bool white, int x, int y, int width, int height) {
    HWND window = TestWindow(white);
    SetWindowPos(window, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
    UpdateWindow(window);
    PumpFor(200);
    return window;
}

// A colour that differs from row to row and column to column.
uint32_t Colour(int32_t x, int32_t y) {
    return (uint32_t(x * 3) & 0xFF) << 16 | (uint32_t(y * 5) & 0xFF) << 8 | 0x5A;
}

// A pixel of the window as the system holds it, at a client point.
uint32_t WindowPixel(HWND window, int32_t x, int32_t y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

void FillBuffer(uint32_t (*colour)(int32_t, int32_t)) {
    for (int32_t y = BackBufferBounds.top; y <= BackBufferBounds.bottom; y++)
        for (int32_t x = BackBufferBounds.left; x <= BackBufferBounds.right; x++)
            BackBufferPixels[size_t(y - BackBufferBounds.top) * size_t(BackBufferSize.width) +
                             size_t(x - BackBufferBounds.left)] = colour(x, y);
}

class Win32ScreenOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        ScreenRect desktop = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                              top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        ASSERT_EQ(RebuildBackBuffer(desktop), 1);
    }
    void TearDown() override {
        for (bool white : {false, true})
            SetWindowPos(TestWindow(white), nullptr, white ? 1000 : 1100, 900, 10, 10, SWP_NOZORDER);
        PumpFor(200);
        FreeBackBuffer();
    }
};

}  // namespace

TEST_F(Win32ScreenOutputTest, WindowShowsTheBufferPixels) {
    HWND target = Place(false, 40, 50, 160, 120);
    ASSERT_NE(target, nullptr);
    FillBuffer(Colour);
    ASSERT_EQ(BeginScreenOutput(reinterpret_cast<WindowHandle>(target)), 1);
    ASSERT_EQ(VisibleRectList.rects.size(), 1u);
    EXPECT_EQ(VisibleRectList.rects[0].left, 40);
    EXPECT_EQ(VisibleRectList.rects[0].bottom, 170);
    EXPECT_EQ(EndScreenOutput(), 1);
    GdiFlush();
    const POINT probes[] = {{0, 0}, {159, 119}, {80, 60}, {13, 110}, {150, 1}};
    for (const POINT& p : probes)
        EXPECT_EQ(WindowPixel(target, p.x, p.y), Colour(40 + p.x, 50 + p.y)) << p.x << "," << p.y;
}

TEST_F(Win32ScreenOutputTest, CoveringWindowKeepsItsPixels) {
    HWND target = Place(false, 40, 50, 160, 120);
    HWND cover = Place(true, 130, 30, 120, 100);
    ASSERT_NE(cover, nullptr);
    FillBuffer(Colour);
    ASSERT_EQ(BeginScreenOutput(reinterpret_cast<WindowHandle>(target)), 1);
    for (const ScreenRect& r : VisibleRectList.rects) {
        bool meetsCover = r.left < 250 && r.right > 130 && r.top < 130 && r.bottom > 30;
        EXPECT_FALSE(meetsCover) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_EQ(EndScreenOutput(), 1);
    GdiFlush();
    EXPECT_EQ(WindowPixel(cover, 20, 70), 0xFFFFFFu) << "the covering window";
    EXPECT_EQ(WindowPixel(target, 140, 110), Colour(180, 160)) << "below the covering window";
    EXPECT_EQ(WindowPixel(target, 20, 20), Colour(60, 70));
}

TEST_F(Win32ScreenOutputTest, PartCopiesLandInPlace) {
    HWND target = Place(false, 300, 200, 100, 80);
    FillBuffer(Colour);
    ASSERT_EQ(BeginScreenOutput(reinterpret_cast<WindowHandle>(target)), 1);
    // The rectangle's top-left goes to the client origin.
    EXPECT_EQ(BlitScreenRect({300, 200, 349, 239}), 1);
    EXPECT_EQ(FinishScreenOutput(-1), 1);
    GdiFlush();
    EXPECT_EQ(WindowPixel(target, 0, 0), Colour(300, 200));
    EXPECT_EQ(WindowPixel(target, 49, 39), Colour(349, 239));
    EXPECT_EQ(WindowPixel(target, 50, 40), 0u) << "outside the copied part the window stays black";
}
