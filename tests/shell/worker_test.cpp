// Worker threads of an editing window: the finished message, the refusal of
// a second worker, cooperative stopping within the waits, and log lines
// handed over through the queue.
#include "shell/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/options.h"
#include "core/textchain.h"
#include "platform/posix/pause_fake.h"
#include "shell/posix/documents_fake.h"
#include "shell/posix/filetabs_fake.h"
#include "shell/posix/frame_fake.h"
#include "shell/posix/reportlog_fake.h"
#include "shell/posix/statusbar_fake.h"
#include "shell/reportlog.h"
#include "shell/statuspanes.h"
#include "tests/shell/loglines.h"
#include "tests/testfiles.h"

namespace {

std::atomic<int> releaseWorker{0};

uint32_t QuickWorker(EditingWindow* window) {
    PostWorkerLogLine(window, "first");
    PostWorkerLogLine(window, "second");
    return 42;
}

// Polls the cancel flag the way a long scan does.
uint32_t PollingWorker(EditingWindow* window) {
    for (long step = 0;; step++)
        if (step % kWorkerPollSteps == 0 && WorkerCancelled(window)) return 7;
}

// Ignores the flag until released: stands for a step that takes long.
uint32_t StubbornWorker(EditingWindow* window) {
    while (!releaseWorker.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 9;
}

class Workers : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameFake();
        ResetPauseFake();
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        window->Frame = reinterpret_cast<WindowHandle>(0x1234);
        releaseWorker = 0;
    }
    void TearDown() override {
        StopWorkerThread(window);
        FreeEditingWindowRecord(window);
        ResetPauseFake();
    }
    bool WaitForPost(unsigned message) {
        for (int i = 0; i < 2000; i++) {
            for (auto& posted : PostedFrameMessages())
                if (posted.second == message && posted.first == window->Frame) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    EditingWindow* window = nullptr;
};

}  // namespace

TEST_F(Workers, AFinishedWorkerPostsItsMessageAndIsJoinedWithItsExitCode) {
    ASSERT_EQ(StartWorkerThread(window, QuickWorker, 0x4246), 1);
    EXPECT_NE(window->WorkerThreadId, 0u);
    EXPECT_EQ(window->WorkerCommand, 0x4246u);
    ASSERT_TRUE(WaitForPost(kWorkerFinishedMessage));
    EXPECT_TRUE(WaitForPost(kWorkerLogMessage));
    EXPECT_EQ(TakeWorkerLogLines(window), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(TakeWorkerLogLines(window).empty());
    EXPECT_EQ(StopWorkerThread(window), 42u);
    EXPECT_EQ(LastWorkerStopWaits, 0);
    EXPECT_EQ(window->WorkerThread, nullptr);
    EXPECT_EQ(window->WorkerThreadId, 0u);
    EXPECT_EQ(window->WorkerCommand, 0u);
    EXPECT_EQ(HasWorkerThread(window), 0);
    EXPECT_EQ(StopWorkerThread(window), 0u);   // nothing left to stop
}

TEST_F(Workers, ASecondStartIsRefusedUntilTheFirstIsStopped) {
    ASSERT_EQ(StartWorkerThread(window, PollingWorker, 1), 1);
    ThreadHandle first = window->WorkerThread;
    EXPECT_EQ(StartWorkerThread(window, QuickWorker, 2), 0);
    EXPECT_EQ(window->WorkerThread, first);
    EXPECT_EQ(window->WorkerCommand, 1u);
    EXPECT_EQ(StopWorkerThread(window), 7u);
    EXPECT_EQ(StartWorkerThread(window, QuickWorker, 2), 1);   // free again
    EXPECT_EQ(StopWorkerThread(window), 42u);
}

TEST_F(Workers, StoppingSetsTheCancelFlagAndWaitsAtMostTenTimes) {
    // The pauses really pass time here, so the worker's progress is real.
    ThePauseFake().action = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    struct Case {
        const char* name;
        WorkerProcedure procedure;
        int releaseAfterPauses;   // 0: never released by a pause
        uint32_t exitCode;
        int maxWaits;
    };
    const Case cases[] = {
        {"a polling worker stops at once", PollingWorker, 0, 7, 1},
        {"a worker ending after about 250 ms takes three waits", StubbornWorker, 3, 9, 3},
    };
    for (const Case& c : cases) {
        releaseWorker = 0;
        ResetPauseFake();
        ThePauseFake().action = [&](int count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (c.releaseAfterPauses && count >= c.releaseAfterPauses - 1) releaseWorker = 1;
        };
        ASSERT_EQ(StartWorkerThread(window, c.procedure, 5), 1) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(StopWorkerThread(window), c.exitCode) << c.name;
        EXPECT_LE(LastWorkerStopWaits, c.maxWaits) << c.name;
        EXPECT_LE(int(ThePauseFake().pauses.size()), kWorkerStopWaits) << c.name;
        for (int pause : ThePauseFake().pauses) EXPECT_EQ(pause, kWorkerStopWaitMilliseconds);
    }
}

TEST_F(Workers, AWorkerThatIgnoresTheFlagIsWaitedForNotKilled) {
    ThePauseFake().action = [](int count) {
        if (count == kWorkerStopWaits) releaseWorker = 1;   // returns only after the tenth wait
    };
    ASSERT_EQ(StartWorkerThread(window, StubbornWorker, 5), 1);
    EXPECT_EQ(StopWorkerThread(window), 9u);   // its own exit code: it ran to its end
    EXPECT_EQ(LastWorkerStopWaits, kWorkerStopWaits);
}

TEST_F(Workers, NullWindowsAndMissingProceduresAreRefused) {
    EXPECT_EQ(StartWorkerThread(nullptr, QuickWorker, 1), 0);
    EXPECT_EQ(StartWorkerThread(window, nullptr, 1), 0);
    EXPECT_EQ(StopWorkerThread(nullptr), 0u);
    EXPECT_EQ(WorkerCancelled(nullptr), 0);
    PostWorkerLogLine(window, "no worker");   // dropped: nobody would take it
    EXPECT_TRUE(TakeWorkerLogLines(window).empty());
}

namespace {

using testfiles::LogLinesOf;

uint32_t ReportingWorker(EditingWindow* window) {
    PostWorkerLogLine(window, "net GND: 4 pins");
    PostWorkerLogLine(window, "");
    PostWorkerLogLine(window, "done");
    return 1;
}

}  // namespace

TEST_F(Workers, LogLinesGoToTheOpenLogElseTheStatusBar) {
    ResetStatusBarFake();
    ResetTabBarFake();
    ResetDocumentFrameFake();
    ResetLogFrameFake();
    window->StatusBar = reinterpret_cast<WindowHandle>(0x5678);
    window->ActiveDataFile = CreateDataFile(window, "C:\\work\\board.pcb", uint32_t(kEditorPcb) << 16);

    // No log: the message pane shows the line.
    ASSERT_EQ(StartWorkerThread(window, QuickWorker, 1), 1);
    ASSERT_TRUE(WaitForPost(kWorkerFinishedMessage));
    DeliverWorkerLogLines(window);
    ASSERT_EQ(TheStatusBarFake().drawings.size(), 2u);
    EXPECT_EQ(TheStatusBarFake().drawings[1].part, int(kStatusMessage));
    EXPECT_EQ(TheStatusBarFake().drawings[1].text, "second");
    StopWorkerThread(window);

    // With the log open the lines go there, the one the frame had not taken
    // yet when the worker was stopped too; an empty line is a blank line.
    ASSERT_NE(OpenLogWindow(window, nullptr, 0), nullptr);
    ResetStatusBarFake();
    ASSERT_EQ(StartWorkerThread(window, ReportingWorker, 2), 1);
    ASSERT_TRUE(WaitForPost(kWorkerFinishedMessage));
    EXPECT_EQ(StopWorkerThread(window), 1u);
    EXPECT_EQ(LogLinesOf(window), (std::vector<std::string>{"net GND: 4 pins", "", "done"}));
    EXPECT_TRUE(TheStatusBarFake().drawings.empty());

    // A log window that was closed leaves the lines to the status bar again.
    EditingWindow* log = LogWindowOf(window);
    ListUnlink(log->Header.link);
    ShowWorkerLogLine(window, "after the log");
    ASSERT_EQ(TheStatusBarFake().drawings.size(), 1u);
    EXPECT_EQ(TheStatusBarFake().drawings[0].text, "after the log");
    ListInsertBefore(log->Header.link, &EditingWindowList);

    ResetLogFrameFake();
    ReleaseCellTree(WindowRing(window));
    window->ActiveDataFile = nullptr;
    window->StatusBar = nullptr;
}

namespace {

uint32_t LogSavingWorker(EditingWindow* window) {
    PostWorkerLogLine(window, "Totals:");
    PostWorkerLogSave(window);
    return 3;
}

}  // namespace

// A worker's finished log is saved behind its last line when the window
// writes log files, and only then.
TEST_F(Workers, ALogSaveFollowsTheLinesBeforeIt) {
    ResetLogFrameFake();
    window->ActiveDataFile = CreateDataFile(window, "C:\\work\\board.pcb", uint32_t(kEditorPcb) << 16);
    ASSERT_NE(OpenLogWindow(window, nullptr, 0), nullptr);
    for (bool option : {false, true}) {
        if (option) window->OptionFlags |= kOptionWriteLogFiles;
        TheLogFrameFake().commands.clear();
        ResetFrameFake();
        ASSERT_EQ(StartWorkerThread(window, LogSavingWorker, 3), 1);
        ASSERT_TRUE(WaitForPost(kWorkerFinishedMessage));
        DeliverWorkerLogLines(window);
        EXPECT_EQ(LogLinesOf(window).back(), "Totals:");
        EXPECT_EQ(TheLogFrameFake().commands.size(), option ? 1u : 0u) << option;
        StopWorkerThread(window);
        EXPECT_EQ(TheLogFrameFake().commands.size(), option ? 1u : 0u) << "asked once";
    }
    ResetLogFrameFake();
    ReleaseCellTree(WindowRing(window));
    window->ActiveDataFile = nullptr;
}

// A worker takes back a line it showed (the net scan log's name of the net
// being scanned): a line still queued goes unshown, one already shown
// leaves the log before the lines queued after it.
TEST_F(Workers, ATakenBackLineLeavesTheLogInOrder) {
    ResetLogFrameFake();
    window->ActiveDataFile = CreateDataFile(window, "C:\\work\\board.pcb", uint32_t(kEditorPcb) << 16);
    ASSERT_NE(OpenLogWindow(window, nullptr, 0), nullptr);
    ASSERT_EQ(StartWorkerThread(window, StubbornWorker, 4), 1);   // only its queue is used
    PostWorkerLogLine(window, "head");
    PostWorkerLogLine(window, "A");
    DeliverWorkerLogLines(window);
    EXPECT_EQ(LogLinesOf(window), (std::vector<std::string>{"head", "A"}));
    PostWorkerLogRemoval(window, 1);   // "A" was shown
    PostWorkerLogLine(window, "B");
    PostWorkerLogRemoval(window, 1);   // "B" was not
    PostWorkerLogLine(window, "C");
    DeliverWorkerLogLines(window);
    EXPECT_EQ(LogLinesOf(window), (std::vector<std::string>{"head", "C"}));
    releaseWorker = 1;
    StopWorkerThread(window);
    ResetLogFrameFake();
    ReleaseCellTree(WindowRing(window));
    window->ActiveDataFile = nullptr;
}

namespace {

uint32_t ProgressWorker(EditingWindow* window) {
    SetWorkerProgressCaption(window, "Flood Fill");
    for (int i = 0; i <= 100; i++) {
        SetWorkerProgressBar(window, i, 100);
        SetWorkerProgressRow(window, 0, "Cells filled:", std::to_string(i).c_str());
    }
    SetWorkerProgressRow(window, 1, "Pass:", nullptr);
    SetWorkerProgressRow(window, 10, "beyond the rows", "ignored");
    SetWorkerProgressBar(window, 500, 100);   // held to the range
    return 0;
}

}  // namespace

TEST_F(Workers, ProgressIsLeftForTheWindowAndOneMessageStandsForManyChanges) {
    WorkerProgress shown;
    EXPECT_EQ(TakeWorkerProgress(window, &shown), 0) << "no worker";
    ASSERT_EQ(StartWorkerThread(window, ProgressWorker, 0), 1);
    ASSERT_TRUE(WaitForPost(kWorkerFinishedMessage));
    int progressPosts = 0;
    for (auto& posted : PostedFrameMessages()) progressPosts += posted.second == kWorkerProgressMessage;
    EXPECT_EQ(progressPosts, 1) << "a hundred changes, one message until taken";
    ASSERT_EQ(TakeWorkerProgress(window, &shown), 1);
    EXPECT_EQ(shown.caption, "Flood Fill");
    EXPECT_EQ(shown.labels[0], "Cells filled:");
    EXPECT_EQ(shown.values[0], "100");
    EXPECT_EQ(shown.labels[1], "Pass:");
    EXPECT_EQ(shown.values[1], "");
    EXPECT_EQ(shown.position, 100);
    EXPECT_EQ(shown.range, 100);
    EXPECT_EQ(TakeWorkerProgress(window, &shown), 0) << "nothing new since";
    StopWorkerThread(window);
    EXPECT_EQ(TakeWorkerProgress(window, &shown), 0);
}
