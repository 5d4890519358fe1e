// The autorouter as a user meets it under Wine: a small seeded board opened
// from its file, Net > Auto-route from the menu with the dialog's default
// passes confirmed; the statistics log fills, tracks of the run appear and
// one Undo takes them away. A File Save asked for while the run holds the
// board is refused and leaves the file as it was; after the run it saves.
// Before <windows.h>, whose `near` macro would empty a field of the board.
#include "bench/netboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/options.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/worker.h"
#include "tests/shell/loglines.h"
#include "tests/win32/window_helpers.h"

namespace {

// How long the run may take before the test gives up (a wait, not a goal).
constexpr int kRunWaitMs = 60000;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tracks and vias the autorouter laid.
int RoutedItems(Cell* head) {
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        n += m->tag != kTagHeaderRecord && m->value != kRatnestLayer && ItemOrigin(m) == kOriginAutoRoute;
    return n;
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

TEST(Win32Autorouter, ARunFromTheMenuRoutesLogsAndHoldsTheBoardAgainstASave) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags & ~kOptionWriteLogFiles;
    std::string path = TempFilePath("qv-autoroute.pcb");
    {
        netboard::NetBoard board(4, 2);   // 8 components, their routes in place
        ASSERT_NE(SaveDataFileAs(board.window, path.c_str(), KindAndCode(2u, kFileTypeNative6)), 0u);
    }
    EditingWindow* w = OpenQueuedWindow(path, 2);
    ASSERT_NE(w, nullptr);
    HWND frame = Hwnd(w->Frame);
    ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, 40, 30, 900, 620, TRUE);
    PumpFor(100);
    Cell* head = w->ActiveDataFile;
    std::string onDisk = ReadWhole(path);
    ASSERT_FALSE(onDisk.empty());
    ASSERT_EQ(RoutedItems(head), 0);

    bool confirmed = false;
    DriveDialogWhenUp("Auto-Router Setup", [&](HWND dialog) {
        WriteFramePng(dialog, TestOutputFolder() + "autoroute-dialog.png");
        PressButton(dialog, 4911);   // Confirm, the default passes
        confirmed = true;
        // Asked at once, the save reaches the frame while the run holds the
        // board: the run's end is told to the frame only after it.
        PostMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    });
    PostMessageA(frame, WM_COMMAND, CMD_NET_AUTO_ROUTE, 0);
    ASSERT_TRUE(PumpUntil([&] { return confirmed && !HasWorkerThread(w); }, kRunWaitMs));
    PumpFor(300);

    EXPECT_EQ(ReadWhole(path), onDisk) << "the save was refused while the run held the board";
    EXPECT_EQ(NeedsSaving(head), 1);
    int routed = RoutedItems(head);
    EXPECT_GT(routed, 8) << "tracks and vias of the run";
    std::vector<std::string> log = testfiles::LogLinesOf(w);
    EXPECT_TRUE(HasLineStarting(log, "Deleting pre-routes:"));
    EXPECT_TRUE(HasLineStarting(log, "Creating ratnest lines:"));
    EXPECT_TRUE(HasLineStarting(log, "Inline routes:"));
    EXPECT_TRUE(HasLineStarting(log, "Totals:"));
    if (EditingWindow* logWindow = LogWindowOf(w))
        WriteFramePng(Hwnd(logWindow->Frame), TestOutputFolder() + "autoroute-log.png");
    WriteFramePng(frame, TestOutputFolder() + "autoroute-board.png");

    // One Undo takes the run back; the run over, File Save writes the file.
    PostMessageA(frame, WM_COMMAND, CMD_UNDO_EVENT, 0);
    ASSERT_TRUE(PumpUntil([&] { return RoutedItems(head) == 0; }, 5000));
    PostMessageA(frame, WM_COMMAND, CMD_NET_AUTO_ROUTE, 0);   // again, and saved after it
    DriveDialogWhenUp("Auto-Router Setup", [&](HWND dialog) { PressButton(dialog, 4911); });
    ASSERT_TRUE(PumpUntil([&] { return !HasWorkerThread(w) && RoutedItems(head) > 0; }, kRunWaitMs));
    PumpFor(200);
    PostMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    EXPECT_TRUE(PumpUntil([&] { return ReadWhole(path) != onDisk; }, 10000)) << "saved after the run";
    EXPECT_EQ(NeedsSaving(head), 0);

    SetModified(head, 0);
    CloseEditingWindow(w);
    PumpFor(100);
    DeleteFileA(path.c_str());
}

}  // namespace
