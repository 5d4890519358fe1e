// What an editing window shows after it was resized on a real desktop under
// Wine: every pixel of its client area is what a window made at the new size
// shows. The screenshots are left in the tests' output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filequeue.h"
#include "core/options.h"
#include "shell/openclose.h"
#include "shell/optionsettings.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

class Repaint : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
    }
    void TearDown() override { CloseAllWindows(); }

    // A PCB window at the rectangle, in front, with the document at the path
    // open in it when one is given.
    EditingWindow* OpenAt(const RECT& r, const std::string& document) {
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        if (!window) return nullptr;
        HWND frame = HwndOf(window->Frame);
        PumpFor(100);   // a new window is maximised first
        ShowWindow(frame, SW_RESTORE);
        MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        if (!document.empty()) {
            QueueFilesByPattern(window, document.c_str(), 0, -1);
            uint32_t savedTicks = TimerTicks;
            TimerTicks = 20;   // past the ticks before which no file opens
            SendMessageA(frame, WM_TIMER, 0, 0);
            TimerTicks = savedTicks;
        }
        SetForegroundWindow(frame);
        PumpFor(300);
        return window;
    }
};

// The client area of the frame as the screen shows it.
std::vector<uint32_t> ClientPixels(HWND frame, RECT* client) {
    GetClientRect(frame, client);
    UpdateWindow(frame);
    return Screenshot(frame, client->right, client->bottom);
}

}  // namespace

TEST_F(Repaint, AWindowEnlargedTwiceShowsWhatAWindowMadeAtThatSizeShows) {
    std::string document = TempFilePath("qv-repaint.pcb");
    ASSERT_TRUE(CopyFileA(QV_TEST_DATA "/native/every_kind.txt", document.c_str(), FALSE));
    struct Case {
        const char* name;   // also the screenshots' name
        bool withDocument;
    };
    const Case cases[] = {
        {"empty", false},
        {"document", true},
    };
    const RECT small = {20, 20, 320, 260}, larger = {20, 20, 470, 350}, final = {20, 20, 660, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.withDocument ? document : "";
        EditingWindow* window = OpenAt(small, path);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->ActiveDataFile != nullptr, c.withDocument);
        HWND frame = HwndOf(window->Frame);
        for (const RECT& r : {larger, final}) {
            MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            PumpFor(300);
        }
        RECT client;
        std::vector<uint32_t> enlarged = ClientPixels(frame, &client);
        std::string folder = TestOutputFolder();
        EXPECT_EQ(WriteFramePng(frame, folder + "enlarged-twice-" + c.name + ".png"), 1);
        CloseEditingWindow(window);

        EditingWindow* made = OpenAt(final, path);
        ASSERT_NE(made, nullptr);
        RECT madeClient;
        std::vector<uint32_t> expected = ClientPixels(HwndOf(made->Frame), &madeClient);
        EXPECT_EQ(WriteFramePng(HwndOf(made->Frame), folder + "made-at-size-" + c.name + ".png"), 1);
        CloseEditingWindow(made);
        ASSERT_EQ(madeClient.right, client.right);
        ASSERT_EQ(madeClient.bottom, client.bottom);

        int differences = 0, first = -1;
        for (size_t i = 0; i < expected.size(); i++)
            if (enlarged[i] != expected[i] && differences++ == 0) first = int(i);
        EXPECT_EQ(differences, 0) << "first at " << first % client.right << "," << first / client.right;
        // The picture is there to compare: the view holds more than one colour.
        int colours = 0;
        for (uint32_t pixel : expected) colours += pixel != expected[expected.size() / 2];
        EXPECT_GT(colours, client.right * client.bottom / 10);
    }
    DeleteFileA(document.c_str());
}
