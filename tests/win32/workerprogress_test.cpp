// The worker's progress window on the real system: opened for three rows it
// is three rows taller than the template with the other rows hidden; what
// the worker leaves shows in it while the worker runs; the worker's end
// closes it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/options.h"
#include "shell/openclose.h"
#include "shell/worker.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/workerprogress.h"
#include "tests/win32/window_helpers.h"

namespace {

// A worker thread fills in a caption, two rows and a bar position, then idles until Release is
// set, so the test thread can read the window's controls while the worker still runs. Release is
// the only state the two share directly, hence the atomic. The test checks the layout before
// starting the worker, the texts while it waits, and the teardown after letting it go.
std::atomic<int> Release{0};

uint32_t FillingWorker(EditingWindow* window) {
    SetWorkerProgressCaption(window, "Flood Fill");
    SetWorkerProgressRow(window, 0, "Cells filled:", "1200");
    // Row 1 is skipped, so the checks show that rows are addressed by index: row 2 has its label
    // in 4099 and its value in 4115.
    SetWorkerProgressRow(window, 2, "Passes:", "3");
    SetWorkerProgressBar(window, 40, 100);
    while (!Release.load() && !WorkerCancelled(window)) Sleep(5);
    return 0;
}

std::string Text(HWND window, int id) {
    // Zero-filled, so a missing control reads as an empty string; longer text is cut to 255
    // characters.
    char text[256] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

}  // namespace

TEST(Win32WorkerProgress, TheWindowShowsTheWorkersRowsAndGoesWithIt) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND progress = OpenWorkerProgressWindow(window, 3);
    ASSERT_NE(progress, nullptr);
    RECT r;
    GetWindowRect(progress, &r);
    RECT client;
    GetClientRect(progress, &client);
    // The template's client height, 22 units, grows by three rows of 10.
    RECT template22 = {0, 0, 0, 22};
    MapDialogRect(progress, &template22);
    // Vertical dialog units are eighths of the base height: with a base height of 16, three rows
    // add 16 * 30 / 8 = 60 pixels.
    EXPECT_EQ(client.bottom, template22.bottom + HIWORD(GetDialogBaseUnits()) * 30 / 8);
    RECT bar, lastRow;
    GetWindowRect(GetDlgItem(progress, 4096), &bar);
    GetWindowRect(GetDlgItem(progress, 4099), &lastRow);
    EXPECT_GE(bar.top, lastRow.top + 1) << "the bar lies below the rows";
    EXPECT_LE(bar.bottom, r.bottom);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(progress, 4099)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(progress, 4100))) << "row 3 is not used";

    // The test leaves Release at 1, so a repeat in the same process would otherwise let the worker
    // return at once.
    Release = 0;
    ASSERT_EQ(StartWorkerThread(window, FillingWorker, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return Text(progress, 4099) == "Passes:"; }, 3000));
    EXPECT_EQ(Text(progress, 4097), "Cells filled:");
    EXPECT_EQ(Text(progress, 4113), "1200");
    EXPECT_EQ(Text(progress, 4115), "3");
    char caption[64] = {};
    GetWindowTextA(progress, caption, sizeof caption);
    EXPECT_STREQ(caption, "Flood Fill");
    EXPECT_EQ(SendMessageA(GetDlgItem(progress, 4096), PBM_GETPOS, 0, 0), 40);
    PumpFor(100);
    WriteFramePng(progress, TestOutputFolder() + "worker-progress.png");

    Release = 1;
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(progress); }, 3000)) << "the worker's end closes it";
    EXPECT_EQ(HasWorkerThread(window), 0);
    EXPECT_EQ(window->ProgressWindow, nullptr);
    CloseEditingWindow(window);
}
