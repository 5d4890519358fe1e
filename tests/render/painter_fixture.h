// A fixture for the item painters: a small desktop with one fake window
// whose client area is the whole back buffer, an EditingWindow whose view
// maps world (0, 0) to the client's bottom-left corner at a chosen zoom,
// and an open screen output on it. Helpers turn pixel places into world
// coordinates and read the buffer back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/raster.h"
#include "shell/editwindow.h"
#include "tests/render/image_compare.h"

class PainterTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 120;
    static constexpr uint32_t kPaper = 0x000000;
    static constexpr uint32_t kInk = 0xFFFFFF;
    static constexpr uint32_t kMark = 0xFF4040;

    void SetUp() override {
        ResetScreenDeviceFake();
        ASSERT_EQ(RebuildBackBuffer({0, 0, kWidth, kHeight}), 1);
        SetFakeScreen({0, 0, kWidth, kHeight}, 0);
        handle = AddFakeWindow(1, {0, 0, kWidth, kHeight}, 0);
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        window->WindowRect = {0, 0, kWidth, kHeight};
        window->ViewOrigin = {0.0, 0.0};
        window->Zoom = 10.0;
        window->AttentionColor = kMark;
        window->BackgroundColor = kPaper;
        ASSERT_EQ(BeginScreenOutput(handle), 1);
        Clear();
    }
    void TearDown() override {
        while (HoldsSpinLock(&ScreenLock)) FinishScreenOutput(1);
        FreeEditingWindowRecord(window);
        FreeBackBuffer();
        ResetScreenDeviceFake();
    }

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
        PixelRect box = kEmptyPixelRect;
        box = {kWidth, kHeight, -1, -1};
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (Set(x, y)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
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

    WindowHandle handle = nullptr;
    EditingWindow* window = nullptr;
};
