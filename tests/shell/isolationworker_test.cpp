// Block Flood Fill and Track Isolation from the menu: the run starts on the
// window's worker, adds its items as one undo step, and while it runs the
// document takes no edit, no undo and no second run. A flood fill started on
// the worker directly shows its progress rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/posix/blockdialog_fake.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "isolation/isolation.h"
#include "platform/posix/messagebox_fake.h"
#include "resources/commandcodes.rh"
#include "shell/posix/frame_fake.h"
#include "shell/worker.h"
#include "tests/commands/commandscript.h"
#include "tests/isolation/isofixture.h"
#include "tests/testfiles.h"

namespace {

using commandscript::CommandTest;

class IsolationMenu : public CommandTest {
public:
    void SetUp() override {
        CommandTest::SetUp();
        ResetFrameFake();
        window->Frame = reinterpret_cast<WindowHandle>(0x4321);
        // Each settings dialog is confirmed, flood fill with "&Flood Fill".
        TheBlockDialogFake() = {};
        for (int i = 0; i < 4; i++) TheBlockDialogFake().answers.push_back({1, ""});
        isofixture::SetFloodRecord(head, 0.01, 0.01);
    }
    void TearDown() override {
        StopWorkerThread(window);
        CommandTest::TearDown();
    }
    void DefineBlock(double x0, double y0, double x1, double y1) {
        ASSERT_EQ(Command(CMD_BLOCK_RECTANGLE, kSourceKey), 1);
        Click(x0, y0);
        Click(x1, y1);
        Click(x0, y0);
    }
    bool WaitUntilFinished() {
        for (int i = 0; i < 20000; i++) {
            for (auto& posted : PostedFrameMessages())
                if (posted.second == kWorkerFinishedMessage) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int FloodItems() {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            n += m->tag != kTagHeaderRecord && ItemOrigin(m) == kOriginFloodFill;
        return n;
    }
};

TEST_F(IsolationMenu, FloodFillRunsOnTheWorkerAndUndoesAsOneStep) {
    Line(1, 2, 5, 2);
    DefineBlock(0.5, 0.5, 6, 3.5);
    std::string before = Text();
    Sounds();
    ASSERT_EQ(Command(CMD_BLOCK_FLOOD_FILL, kSourceKey), 1);
    EXPECT_EQ(Command(CMD_BLOCK_FLOOD_FILL, kSourceKey), 0) << "a second start";
    ASSERT_TRUE(WaitUntilFinished());
    StopWorkerThread(window);
    EXPECT_GT(FloodItems(), 100);
    ASSERT_EQ(Command(CMD_UNDO_EVENT, kSourceKey), 1);
    EXPECT_EQ(FloodItems(), 0);
    EXPECT_EQ(Text(), before);
}

TEST_F(IsolationMenu, TheSettingsDialogDecidesWhetherAndHowTheRunGoes) {
    Line(1, 2, 5, 2);
    DefineBlock(0.5, 0.5, 6, 3.5);
    TheBlockDialogFake().answers = {{0, ""}, {2, ""}};
    EXPECT_EQ(Command(CMD_BLOCK_FLOOD_FILL, kSourceKey), 0) << "escaped";
    EXPECT_FALSE(HasWorkerThread(window));
    ASSERT_EQ(Command(CMD_BLOCK_FLOOD_FILL, kSourceKey), 1);
    EXPECT_EQ(window->WorkerCommand, (2u << 16) | CMD_BLOCK_FLOOD_FILL) << "\"&Hatch Fill\" hatches";
    ASSERT_TRUE(WaitUntilFinished());
    StopWorkerThread(window);
    EXPECT_EQ(TheBlockDialogFake().opened, (std::vector<uint32_t>{CMD_BLOCK_FLOOD_FILL, CMD_BLOCK_FLOOD_FILL}));
}

// The rows that only show settings open their dialogs, need a block and
// work on a read-only board.
TEST_F(IsolationMenu, SettingsRowsOpenTheirDialogs) {
    const uint32_t codes[] = {CMD_BLOCK_LAYERS, CMD_BLOCK_ROTATE, CMD_BLOCK_ISOLATION_SEQUENCE, CMD_BLOCK_ISOLATION_FILE};
    Sounds();
    for (uint32_t code : codes) EXPECT_EQ(Command(code, kSourceKey), 0) << code << " without a block";
    EXPECT_EQ(Sounds().size(), 4u);
    EXPECT_TRUE(TheBlockDialogFake().opened.empty());
    DefineBlock(0.5, 0.5, 6, 3.5);
    SetReadOnly(head, 1);
    for (uint32_t code : codes) EXPECT_EQ(Command(code, kSourceKey), 1) << code;
    EXPECT_EQ(TheBlockDialogFake().opened, std::vector<uint32_t>(std::begin(codes), std::end(codes)));
    EXPECT_TRUE(Sounds().empty());
    SetReadOnly(head, 0);
}

TEST_F(IsolationMenu, WhileARunOwnsTheDocumentEditsAndUndoBeep) {
    Line(1, 2, 5, 2);
    DefineBlock(0.5, 0.5, 6, 3.5);
    // A run in progress, as the worker leaves the window while it goes.
    window->WorkerThread = reinterpret_cast<ThreadHandle>(&window);
    window->WorkerCommand = (1u << 16) | CMD_BLOCK_FLOOD_FILL;
    Sounds();
    EXPECT_EQ(Command(CMD_BLOCK_DELETE_INSIDE, kSourceKey), 0);
    EXPECT_EQ(Command(CMD_UNDO_EVENT, kSourceKey), 0);
    EXPECT_EQ(Command(CMD_BLOCK_TRACK_ISOLATION, kSourceKey), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Beep", "Beep", "Beep"}));
    EXPECT_EQ(Items(), 1) << "the track is still there";
    window->WorkerThread = nullptr;
    window->WorkerCommand = 0;
}

TEST_F(IsolationMenu, RunsThatCouldNotEndAreRefusedWithABeep) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyFloodFill);
    SetCellDouble(GetSubCell(record, kFloodLine), -0.01);
    DefineBlock(0.5, 0.5, 6, 3.5);
    Sounds();
    EXPECT_EQ(Command(CMD_BLOCK_FLOOD_FILL, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_FALSE(HasWorkerThread(window));
}

// Isolation Output from the menu: the files are written on the worker; a
// folder that cannot be made is named in a message when the run ends.
class IsolationOutputMenu : public IsolationMenu {
public:
    void SetUp() override {
        IsolationMenu::SetUp();
        ResetMessageBoxFake();
        folder = std::filesystem::temp_directory_path() / ("qv-isomenu-" + std::to_string(getpid()));
        testfiles::RemoveTestFolder(folder);
    }
    void TearDown() override {
        IsolationMenu::TearDown();
        testfiles::RemoveTestFolder(folder);
        std::filesystem::remove(folder);
    }
    void Named(uint16_t key, const std::string& name, uint8_t tag = 0, int value = 0) {
        Cell* record = GetHeaderRecord(head, key);
        Cell* last = record;
        CellWord a = {}, b = {};
        a.i = value;
        if (tag) last = ChainAppendValue(last, tag, 0, a, b);
        StoreCellText(last, name.c_str());
    }
    std::filesystem::path folder;
};

TEST_F(IsolationOutputMenu, WritesTheFilesOnTheWorker) {
    Line(1, 2, 5, 2);
    Named(kHeaderKeyPathIsolation, folder.string() + "/");
    Named(kHeaderKeyTopIsolation, "top.cnc", kIsoTargetLayer, 1);
    DefineBlock(0.5, 0.5, 6, 3.5);
    Sounds();
    ASSERT_EQ(Command(CMD_BLOCK_ISOLATION_OUTPUT, kSourceKey), 1);
    EXPECT_EQ(Command(CMD_BLOCK_ISOLATION_OUTPUT, kSourceKey), 0) << "a second start";
    ASSERT_TRUE(WaitUntilFinished());
    StopWorkerThread(window);
    EXPECT_TRUE(std::filesystem::exists(folder / "top.cnc"));
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(IsolationOutputMenu, AFolderThatCannotBeMadeIsReported) {
    Line(1, 2, 5, 2);
    { std::ofstream(folder.string()) << "a file, not a folder"; }
    Named(kHeaderKeyPathIsolation, folder.string() + "/");
    Named(kHeaderKeyTopIsolation, "top.cnc", kIsoTargetLayer, 1);
    DefineBlock(0.5, 0.5, 6, 3.5);
    ASSERT_EQ(Command(CMD_BLOCK_ISOLATION_OUTPUT, kSourceKey), 1);
    ASSERT_TRUE(WaitUntilFinished());
    StopWorkerThread(window);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Isolation Output");
    EXPECT_NE(TheMessageBoxFake().shown[0].text.find(folder.string()), std::string::npos);
}

TEST_F(IsolationOutputMenu, WhileItRunsTheDocumentTakesNoEdit) {
    Line(1, 2, 5, 2);
    DefineBlock(0.5, 0.5, 6, 3.5);
    window->WorkerThread = reinterpret_cast<ThreadHandle>(&window);
    window->WorkerCommand = CMD_BLOCK_ISOLATION_OUTPUT;
    Sounds();
    EXPECT_EQ(Command(CMD_BLOCK_DELETE_INSIDE, kSourceKey), 0);
    EXPECT_EQ(Command(CMD_UNDO_EVENT, kSourceKey), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Beep", "Beep"}));
    EXPECT_EQ(Items(), 1);
    window->WorkerThread = nullptr;
    window->WorkerCommand = 0;
}

// The run's thread on the window's worker, as the menu starts it.
using isofixture::IsoRunTest;

TEST_F(IsoRunTest, FloodFillOnTheWorkerShowsItsRowsAndRefusesASecondStart) {
    Square(0, 0, 1, 1);
    FloodSetup(0.01, 0.01);
    Line(0.2, 0.5, 0.8, 0.5, 0.01);
    ResetFrameFake();
    window->Frame = reinterpret_cast<WindowHandle>(0x1234);
    window->ProgressWindow = reinterpret_cast<WindowHandle>(1);
    ASSERT_EQ(StartWorkerThread(window, FloodFillThread, kFloodHorizontal), 1);
    EXPECT_EQ(StartWorkerThread(window, FloodFillThread, kFloodHorizontal), 0) << "a second start beeps";
    bool finished = false;
    for (int i = 0; i < 20000 && !finished; i++) {
        for (auto& posted : PostedFrameMessages()) finished |= posted.second == kWorkerFinishedMessage;
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished);
    WorkerProgress progress;
    ASSERT_EQ(TakeWorkerProgress(window, &progress), 1);
    StopWorkerThread(window);
    window->ProgressWindow = nullptr;
    EXPECT_EQ(progress.caption, "Flood Fill");
    const char* labels[5] = {"Creating Source Item List", "Creating Clearance Vectors", "Drawing Item Outlines",
                             "Constructing Thermal Grounds", "Drawing Flood Lines"};
    for (int row = 0; row < 5; row++) EXPECT_EQ(progress.labels[row], labels[row]);
    EXPECT_EQ(progress.labels[5], "");
    EXPECT_EQ(progress.position, progress.range) << "the last step ran to its end";
    EXPECT_GT(Made().size(), 10u);
}

// Closing the window stops the worker at its next poll (CloseEditingWindow
// calls StopWorkerThread): what the run made so far stays whole and is one
// undo step.
TEST_F(IsoRunTest, StoppedMidRunWhatWasMadeIsOneUndoStep) {
    Square(0, 0, 1, 1);
    FloodSetup(0.002, 0.004);
    RandomCopper(7, 150);
    const std::string before = doc.Write();
    ResetFrameFake();
    window->Frame = reinterpret_cast<WindowHandle>(0x1234);
    window->ProgressWindow = reinterpret_cast<WindowHandle>(1);
    ASSERT_EQ(StartWorkerThread(window, FloodFillThread, kFloodHorizontal | kFloodDiagonal), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    StopWorkerThread(window);
    EXPECT_FALSE(HasWorkerThread(window));
    const size_t made = Made().size();
    if (made > 0) {
        ASSERT_EQ(UndoStep(window, 0), 1);
        EXPECT_EQ(doc.Write(), before) << "one undo takes back all that the stopped run made";
    }
}

// A stop asked for without waiting (the progress window's close box) while
// the first pass mills round a copper pour of thousands of sides: the run
// ends there, without its second pass, and what it made is one undo step.
TEST_F(IsoRunTest, AStopRequestEndsAnIsolationOfAPourWithinItsPass) {
    ZoneBoard(3000);
    Cell* record = Side(kHeaderKeyBottomIsolation, 2, 0.008, 0.002, 0.0);
    CellWord pads = {}, none = {};
    ChainAppendValue(record, kIsoSourceLayer, 0, pads, none);   // through pads: layer 0
    Signal("$ISO_1"), Signal("$ISO_2");   // the run finds them; they are no part of its step
    const std::string before = doc.Write();
    ResetFrameFake();
    window->Frame = reinterpret_cast<WindowHandle>(0x1234);
    window->ProgressWindow = reinterpret_cast<WindowHandle>(1);
    ASSERT_EQ(StartWorkerThread(window, TrackIsolationThread, kIsolateBottom), 1);
    // The pads come first in the ring; the pour's outline follows them.
    bool inThePour = false;
    WorkerProgress shown;
    for (int i = 0; i < 60000 && !inThePour; i++) {
        if (TakeWorkerProgress(window, &shown) && shown.labels[0] == "Creating first set of isolation lines" &&
            std::atoi(shown.values[0].c_str()) >= 31)
            inThePour = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(inThePour);
    RequestWorkerStop(window);
    bool finished = false;
    for (int i = 0; i < 20000 && !finished; i++) {
        for (auto& posted : PostedFrameMessages()) finished |= posted.second == kWorkerFinishedMessage;
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished) << "the run saw the request";
    StopWorkerThread(window);
    window->ProgressWindow = nullptr;
    size_t first = 0, second = 0;
    for (const isofixture::Produced& p : Made()) (p.signal == "$ISO_1" ? first : second)++;
    EXPECT_GT(first, 30u) << "the pads' passes were made";
    EXPECT_EQ(second, 0u) << "no second pass";
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(doc.Write(), before) << "one undo takes back all that the stopped run made";
}

}  // namespace
