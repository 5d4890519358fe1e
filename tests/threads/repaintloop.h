// A test window's view on the fake desktop, repainted again and again on a
// thread of its own, as the user-interface thread repaints while a worker
// changes the document it shows. The threaded tests start a worker beside
// it; under ThreadSanitizer every cell the worker links or rewrites outside
// its hold of the document shows up as a race with the repaint's walk.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/editwindow.h"
#include "core/fonttable.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/repaint.h"
#include "render/strokefont.h"
#include "shell/posix/frame_fake.h"
#include "shell/worker.h"

namespace threadtests {

// The window's view on the fake desktop, for the threaded tests.
class TestView {
public:
    // Gives the window a view of its WindowRect, each repaint drawn in
    // `bands` bands by helper threads.
    void Show(EditingWindow* window, int bands = 3) {
        window_ = window;
        ResetScreenDeviceFake();
        ASSERT_EQ(RebuildBackBuffer(window->WindowRect), 1);
        SetFakeScreen(window->WindowRect, 0);
        window->View = AddFakeWindow(1, window->WindowRect, 0);
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        savedThreads_ = RepaintThreadCount;
        RepaintThreadCount = bands;
    }
    // One repaint of the whole view, as the window's thread makes it.
    void Repaint() {
        if (BeginScreenOutput(window_->View)) RenderWindowContents(window_, 0, 0);
        FinishScreenOutput(0);
    }
    void Hide() {
        if (!window_) return;
        RepaintThreadCount = savedThreads_;
        window_->View = nullptr;
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        FreeBackBuffer();
        ResetScreenDeviceFake();
        window_ = nullptr;
    }
    ~TestView() { Hide(); }

private:
    EditingWindow* window_ = nullptr;
    int32_t savedThreads_ = 0;
};

// A thread that repaints a TestView again and again, standing for the
// window's thread while the test's own thread waits for a worker.
class RepaintLoop {
public:
    void Start(EditingWindow* window, int bands = 3) {
        view_.Show(window, bands);
        stop_ = false;
        repaints_ = 0;
        thread_ = std::thread([this] {
            while (!stop_.load(std::memory_order_acquire)) {
                view_.Repaint();
                repaints_++;
                // A user-interface thread leaves gaps between repaints.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // Stops and joins the repaints, takes the view away; answers how many
    // repaints ran.
    int Stop() {
        if (!thread_.joinable()) return 0;
        stop_ = true;
        thread_.join();
        view_.Hide();
        return repaints_;
    }
    ~RepaintLoop() { Stop(); }

private:
    TestView view_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> repaints_{0};
};

// Waits until the window's worker has posted its finished message (the
// window needs a frame for that), then joins it; false after `seconds`.
inline bool WaitForWorker(EditingWindow* window, int seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (auto& posted : PostedFrameMessages())
            if (posted.first == window->Frame && posted.second == kWorkerFinishedMessage) {
                StopWorkerThread(window);
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    StopWorkerThread(window);
    return false;
}

}  // namespace threadtests
