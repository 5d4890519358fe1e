// What the painter tests draw on: a desktop with one fake window whose
// client area is the whole back buffer, an EditingWindow whose view maps
// world (0, 0) to the client's bottom-left corner, optionally the two
// built-in stroke fonts, and an open screen output on it (TestDesk, shared
// by the fixtures of the item, text and pixel-array painters). PainterTest
// adds helpers that turn pixel places into world coordinates and read the
// buffer back; StrokeTextRecord is the plain text the text tests start
// from. LockedBufferTest is the bare back buffer the raster
// primitives draw on, with no window and no screen output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/raster.h"
#include "render/strokefont.h"
#include "tests/render/image_compare.h"

struct TestDesk {
    WindowHandle handle = nullptr;
    EditingWindow* window = nullptr;
    bool fonts = false;
};

// Opens the desk over `desktop` with an EditingWindow of the editor kind at
// zoom 1, the stroke fonts when asked, and an open screen output; the back
// buffer's contents are left to the caller.
inline void OpenTestDesk(TestDesk* desk, const ScreenRect& desktop, int editorKind, bool fonts) {
    ResetScreenDeviceFake();
    ASSERT_EQ(RebuildBackBuffer(desktop), 1);
    SetFakeScreen(desktop, 0);
    desk->handle = AddFakeWindow(1, desktop, 0);
    desk->fonts = fonts;
    if (fonts) {
        ASSERT_EQ(BuildLegacyStrokeFont(), 1);
        ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    }
    desk->window = NewEditingWindowRecord(editorKind, 0);
    ASSERT_NE(desk->window, nullptr);
    desk->window->WindowRect = desktop;
    desk->window->ViewOrigin = {0.0, 0.0};
    desk->window->Zoom = 1.0;
    ASSERT_EQ(BeginScreenOutput(desk->handle), 1);
}

// Closes whatever output is open and frees the fonts, the window, the back
// buffer and the fake screen.
inline void CloseTestDesk(TestDesk* desk) {
    while (HoldsSpinLock(&ScreenLock)) FinishScreenOutput(1);
    if (desk->fonts)
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
    FreeEditingWindowRecord(desk->window);
    desk->window = nullptr;
    FreeBackBuffer();
    ResetScreenDeviceFake();
}

// A stroke text of height 1 at world (x, y), unturned, drawn with a pen of
// a sixth of its height in the colour.
inline TextDrawRecord StrokeTextRecord(double x, double y, uint32_t colour) {
    TextDrawRecord r{};
    r.mode = kStrokeWithPen;
    r.colour = colour;
    r.height = 1.0;
    r.penWidth = 1.0 / 6;
    r.x = x;
    r.y = y;
    r.cosine = 1.0;
    return r;
}

// Moves the desk's window to a client area inside the desktop, with no
// output open, so that a test can look for pixels drawn outside the client.
// Answers the window's new handle.
inline WindowHandle ShrinkTestDesk(TestDesk* desk, const ScreenRect& desktop, const ScreenRect& client) {
    FinishScreenOutput(-1);
    ResetScreenDeviceFake();
    SetFakeScreen(desktop, 0);
    desk->handle = AddFakeWindow(1, client, 0);
    desk->window->WindowRect = client;
    return desk->handle;
}

// How many pixels outside the client area of a back buffer `width` pixels
// wide and `height` high (its top-left at (0, 0)) are not the paper colour.
inline int CountChangedOutside(const ScreenRect& client, int width, int height, uint32_t paper) {
    int outside = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            if (x < client.left || x >= client.right || y < client.top || y >= client.bottom)
                outside += BackBufferPixels[size_t(y) * size_t(width) + size_t(x)] != paper;
    return outside;
}

// The inclusive box of the pixels of a back buffer `width` pixels wide and
// `height` high (its top-left at (0, 0)) that `picked` accepts; empty
// (right < left) when none.
template <typename Picked>
PixelRect BoxOfPixels(int width, int height, Picked picked) {
    PixelRect box = {width, height, -1, -1};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (picked(BackBufferPixels[size_t(y) * size_t(width) + size_t(x)])) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// A back buffer over the desktop filled with the paper colour, the ClipRect
// the whole buffer and the ScreenLock held, as the raster primitives find
// them inside an output.
class LockedBufferTest : public ::testing::Test {
protected:
    explicit LockedBufferTest(const ScreenRect& desktop, uint32_t paper = 0) : desktop(desktop), paper(paper) {}

    void SetUp() override {
        ASSERT_EQ(RebuildBackBuffer(desktop), 1);
        ASSERT_EQ(AcquireSpinLock(&ScreenLock, 1000), 0);
        ClipRect = {desktop.left, desktop.top, desktop.right - 1, desktop.bottom - 1};
        std::fill_n(BackBufferPixels, size_t(BackBufferSize.width) * size_t(BackBufferSize.height), paper);
    }
    void TearDown() override {
        AcquireSpinLock(&ScreenLock, 0);
        FreeBackBuffer();
    }

    ScreenRect desktop;
    uint32_t paper;
};

class PainterTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 120;
    static constexpr uint32_t kPaper = 0x000000;
    static constexpr uint32_t kInk = 0xFFFFFF;
    static constexpr uint32_t kMark = 0xFF4040;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenTestDesk(&desk, {0, 0, kWidth, kHeight}, 2, false));
        handle = desk.handle;
        window = desk.window;
        window->Zoom = 10.0;
        window->AttentionColor = kMark;
        window->BackgroundColor = kPaper;
        Clear();
    }
    void TearDown() override { CloseTestDesk(&desk); }

    // World coordinates of a pixel column and row (exact at zooms that are
    // powers of two or divide the pixel places).
    double WX(double column) const { return column / window->Zoom; }
    double WY(double row) const { return (kHeight - row) / window->Zoom; }

    void Clear() {
        ClipRect = {0, 0, kWidth - 1, kHeight - 1};
        std::fill_n(BackBufferPixels, kWidth * kHeight, kPaper);
    }
    uint32_t At(int x, int y) const { return BackBufferPixels[size_t(y) * kWidth + size_t(x)]; }
    bool Set(int x, int y) const { return At(x, y) != kPaper; }
    int CountSet() const {
        return int(std::count_if(BackBufferPixels, BackBufferPixels + kWidth * kHeight,
                                 [](uint32_t p) { return p != kPaper; }));
    }
    // The inclusive box of the set pixels; empty (right < left) when none.
    PixelRect InkBox() const {
        return BoxOfPixels(kWidth, kHeight, [](uint32_t p) { return p != kPaper; });
    }
    // The set columns of one row, as a text of '#' and '.' from column a to b.
    std::string Row(int y, int a, int b) const {
        std::string s;
        for (int x = a; x <= b; x++) s += Set(x, y) ? '#' : '.';
        return s;
    }
    ::testing::AssertionResult Golden(const std::string& name) const {
        return MatchesGolden(name, BackBufferPixels, kWidth, kHeight, kWidth);
    }

    TestDesk desk;
    WindowHandle handle = nullptr;
    EditingWindow* window = nullptr;
};
