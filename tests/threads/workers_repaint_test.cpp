// Each kind of worker that changes a document its window shows, run while
// another thread repaints that window again and again: the net scan log,
// a flood fill, and the stacking worker. Each must leave what a run nobody
// watched leaves; under ThreadSanitizer none may touch a cell that the
// repaint reads at the same time.
#include <string>
#include <vector>

#include "commands/posix/blockdialog_fake.h"
#include "core/textchain.h"
#include "isolation/isolation.h"
#include "nets/netscanlog.h"
#include "nets/signalreports.h"
#include "resources/commandcodes.rh"
#include "tests/isolation/isofixture.h"
#include "tests/astro/stackfixture.h"
#include "tests/nets/netfixture.h"
#include "tests/threads/repaintloop.h"

namespace {

using threadtests::RepaintLoop;
using threadtests::WaitForWorker;

// ---- The net scan log

class NetScanLogRepaintTest : public netfixture::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
        ResetFrameFake();
        window->Frame = reinterpret_cast<WindowHandle>(0x5151);
    }
    void TearDown() override {
        StopWorkerThread(window);
        window->Frame = nullptr;
        window->LogWindow = nullptr;
        NetTest::TearDown();
    }
    static std::vector<std::string> lines;
    static uint32_t ScanLog(EditingWindow* window) {
        NetScanLog(window, &lines);
        return 0;
    }
    static uint32_t WireList(EditingWindow* window) {
        SignalWireList(window, &lines);
        return 0;
    }
    // Runs the log or report on the window's worker; answers its lines and
    // the board after it.
    std::pair<std::vector<std::string>, std::string> RunLog(bool repainted, WorkerProcedure procedure = ScanLog) {
        ResetFrameFake();
        lines.clear();
        RepaintLoop repaints;
        if (repainted) repaints.Start(window);
        EXPECT_EQ(StartWorkerThread(window, procedure, CMD_NET_SCAN_LOG), 1);
        EXPECT_TRUE(WaitForWorker(window));
        repaints.Stop();
        return {lines, Text()};
    }
};
std::vector<std::string> NetScanLogRepaintTest::lines;

TEST_F(NetScanLogRepaintTest, ALogRepaintedAllAlongFindsWhatAQuietOneFinds) {
    // Six rows of parts: A joined by a track, B running into C's pin (a
    // crosslink), and a second part of A left unjoined (a rat line).
    auto board = [&] {
        ClearItems();
        Cell* a = Signal("A");
        Cell* b = Signal("B");
        Cell* c = Signal("C");
        for (int k = 0; k < 6; k++) {
            double y = 2.0 * k;
            Part(("U" + std::to_string(k)).c_str(), 0, y, {{{0, 0}, a}, {{1, 0}, a}, {{2, 0}, b}});
            Part(("V" + std::to_string(k)).c_str(), 5, y, {{{0, 0}, a}, {{1, 0}, c}});
            Line(0, y, 1, y, 1);
            Line(2, y, 6, y, 1);
        }
    };
    board();
    auto quiet = RunLog(false);
    ASSERT_GT(quiet.first.size(), 4u);
    board();
    EXPECT_EQ(RunLog(true), quiet);
    // A report marks what it walks in the same document.
    board();
    auto report = RunLog(false, WireList);
    ASSERT_GT(report.first.size(), 4u);
    board();
    EXPECT_EQ(RunLog(true, WireList), report);
}

// ---- Flood fill

class FloodFillRepaintTest : public commandscript::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ResetFrameFake();
        window->Frame = reinterpret_cast<WindowHandle>(0x5152);
        TheBlockDialogFake() = {};
        for (int i = 0; i < 8; i++) TheBlockDialogFake().answers.push_back({1, ""});
        isofixture::SetFloodRecord(head, 0.01, 0.01);
    }
    void TearDown() override {
        StopWorkerThread(window);
        window->Frame = nullptr;
        CommandTest::TearDown();
    }
    std::string Fill(bool repainted) {
        ResetFrameFake();
        RepaintLoop repaints;
        if (repainted) repaints.Start(window);
        EXPECT_EQ(StartWorkerThread(window, FloodFillThread, kFloodHorizontal), 1);
        EXPECT_TRUE(WaitForWorker(window));
        repaints.Stop();
        return Text();
    }
};

TEST_F(FloodFillRepaintTest, AFillRepaintedAllAlongFillsAsAQuietOne) {
    Line(1, 2, 5, 2);
    Line(2, 1, 2, 3.2);
    ASSERT_EQ(Command(CMD_BLOCK_RECTANGLE, kSourceKey), 1);
    Click(0.5, 0.5);
    Click(6, 3.5);
    Click(0.5, 0.5);
    std::string before = Text();
    std::string quiet = Fill(false);
    ASSERT_NE(quiet, before);
    ASSERT_EQ(Command(CMD_UNDO_EVENT, kSourceKey), 1);
    ASSERT_EQ(Text(), before);
    EXPECT_EQ(Fill(true), quiet);
}

// ---- Stacking: the wizard's steps change the preview's document

class StackRepaintTest : public stackfixture::StackThreadTest {};

TEST_F(StackRepaintTest, DarksAveragedWhileThePreviewIsRepaintedGiveTheSameMean) {
    std::vector<std::string> darks;
    for (int i = 0; i < 4; i++)
        darks.push_back(Constant("dark-00" + std::to_string(i) + ".fit", 64, 48, 16, 100.0 * (i + 1)));
    window->WindowRect = {0, 0, 320, 240};
    RepaintLoop repaints;
    repaints.Start(window);
    Run(darks);
    repaints.Stop();
    EXPECT_EQ(stack.wizard.log.back(), "The average of four Dark-frames has been computed.");
    PixelBuffer* dark = Image(stack.DarkFrameItem);
    ASSERT_NE(dark, nullptr);
    for (int r = 0; r < 48; r += 7)
        for (int c = 0; c < 64; c += 9) EXPECT_FLOAT_EQ(stackfixture::At(dark, c, r), float(250 + r + c));
}

}  // namespace
