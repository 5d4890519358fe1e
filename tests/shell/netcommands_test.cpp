// The Net menu's scans through the status bar: a crosslinked net, a net in
// two pieces joined by a rat line and undone in one step, and stepping
// through the signals each say so in the message pane.
#include <string>
#include <vector>

#include "core/undo.h"
#include "nets/netcommands.h"
#include "nets/netscanlog.h"
#include "nets/ratnest.h"
#include "resources/commandcodes.rh"
#include "shell/posix/statusbar_fake.h"
#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace {

// The texts drawn into the status bar since the last call (each test
// begins with an empty record).
std::string Status() {
    std::string all;
    for (const StatusDrawing& d : TheStatusBarFake().drawings) all += d.text + "|";
    TheStatusBarFake().drawings.clear();
    return all;
}

TEST_F(NetCommandTest, CrosslinkedNet) {
    ResetStatusBarFake();
    Part("U1", 0, 0, {{{0, 0}, Signal("A")}, {{1, 0}, Signal("B")}});
    Line(0, 0, 1, 0, 1);
    EXPECT_EQ(ScanSignalNet(window, 1, 0.5, 0, 0.01), 1);
    EXPECT_NE(Status().find("Signal <A> is crosslinked to signal <B>."), std::string::npos);
}

TEST_F(NetCommandTest, NetInTwoPiecesGetsARatLineUndoneWithTheSignals) {
    ResetStatusBarFake();
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Part("U2", 5, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Cell* left = Line(0, 0, 1, 0, 1);
    Line(5, 0, 6, 0, 1);
    std::string before = Text();
    EXPECT_EQ(ScanSignalNet(window, 1, 0.5, 0, 0.01), 1);
    EXPECT_NE(Status().find("Signal <A> is not completely routed."), std::string::npos);
    EXPECT_EQ(ItemSignal(left), a);   // the scanned tracks got their signal
    ASSERT_EQ(RatLineCount(), 1);
    Cell* rat = PrevMember(head);
    EXPECT_EQ(CellDouble(FindSubCell(rat, kLineX1)), 1);   // between the nearest pads of the pieces
    EXPECT_EQ(CellDouble(FindSubCell(rat, kLineX2)), 5);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(RatLineCount(), 0);
    EXPECT_EQ(ItemSignal(left), nullptr);
    WalkDocumentItems(head, [](Cell* item, Cell*) { item->tag &= ~kItemMarkMask; });   // marks are not saved anyway
    EXPECT_EQ(Text(), before);
}

TEST_F(NetCommandTest, NetScanPlusAndMinus) {
    ResetStatusBarFake();
    const char* names[] = {"A", "B", "C", "D"};
    Cell* tracks[4];
    for (int i = 0; i < 4; i++) {
        Cell* s = Signal(names[i]);
        if (i == 1) continue;   // no pad carries B: stepped over
        Part("U", 0, 2.0 * i, {{{0, 0}, s}, {{1, 0}, s}});
        tracks[i] = Line(0, 2.0 * i, i == 2 ? 0.5 : 1, 2.0 * i, 1);   // C is broken
    }
    EXPECT_EQ(Command(CMD_NET_SCAN_NEXT, kSourceKey), 1);   // A sound, B skipped, C stops
    EXPECT_NE(Status().find("Signal <C> is not completely routed."), std::string::npos);
    EXPECT_EQ(ItemMarks(tracks[2]), kItemMarkHighlighted);
    EXPECT_EQ(Command(CMD_NET_SCAN_NEXT, kSourceKey), 1);   // D sound, then past the last: cleared
    EXPECT_EQ(ItemMarks(tracks[3]), 0);
    EXPECT_EQ(Command(CMD_NET_SCAN_PREVIOUS, kSourceKey), 1);   // from the last: D sound, C stops
    EXPECT_EQ(ItemMarks(tracks[2]), kItemMarkHighlighted);
}

// While the net scan log works the window's document takes no edits: each
// command beeps and says why in the message pane, and the document stays as
// it was; views go on.
TEST_F(NetCommandTest, CommandsChangingTheDocumentBeepWithAStatusTextWhileTheLogRuns) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Line(0, 0, 1, 0, 1);
    std::string before = Text();
    int fakeWorker = 0;
    window->WorkerThread = reinterpret_cast<ThreadHandle>(&fakeWorker);
    window->WorkerCommand = CMD_NET_SCAN_LOG;
    ResetStatusBarFake();
    Sounds();
    for (uint32_t command : {uint32_t(CMD_DELETE_LINE), uint32_t(CMD_NET_SCAN), uint32_t(CMD_NET_RATNEST),
                             uint32_t(CMD_UNDO_EVENT), uint32_t(CMD_NET_SCAN_LOG)}) {
        EXPECT_EQ(Command(command, kSourceKey), 0) << command;
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"}) << command;
        EXPECT_NE(Status().find("Net scan log running: wait for it to finish"), std::string::npos) << command;
    }
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Command(CMD_ZOOM_IN_SECOND, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    window->WorkerThread = nullptr;
    window->WorkerCommand = 0;
}

// A run owns its document in every window showing it: another window's
// commands beep with the run's own status text there, and leave the document
// as it was; its views go on. A flood fill there refuses only changes.
TEST_F(NetCommandTest, AnotherWindowOfTheDocumentIsRefusedWhileARunWorks) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Part("U2", 5, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Line(0, 0, 1, 0, 1);
    std::string before = Text();
    EditingWindow* sibling = NewEditingWindowRecord(kEditorPcb, 0);
    ListInsertBefore(WindowRing(sibling), WindowRing(window));
    sibling->ActiveDataFile = head;
    sibling->StatusBar = reinterpret_cast<WindowHandle>(uintptr_t(0x902));
    sibling->WindowRect = {0, 0, 808, 408};
    sibling->Zoom = 100.0;
    sibling->GridStep = 0.001;
    struct Case {
        const char* name;
        uint32_t run;
        const char* text;
    } cases[] = {
        {"autorouter", (1u << 16) + CMD_NET_AUTO_ROUTE, "Auto-router running: wait for it to finish"},
        {"net scan log", CMD_NET_SCAN_LOG, "Net scan log running: wait for it to finish"},
    };
    int fakeWorker = 0;
    for (const Case& c : cases) {
        window->WorkerThread = reinterpret_cast<ThreadHandle>(&fakeWorker);
        window->WorkerCommand = c.run;
        ResetStatusBarFake();
        Sounds();
        for (uint32_t command : {uint32_t(CMD_DELETE_LINE), uint32_t(CMD_UNDO_EVENT), uint32_t(CMD_NET_SCAN),
                                 uint32_t(CMD_NET_RATNEST), uint32_t(CMD_NET_HIGHLIGHT), uint32_t(CMD_NET_AUTO_ROUTE),
                                 uint32_t(CMD_NET_SCAN_LOG)}) {
            EXPECT_EQ(DispatchGraphicCommand(sibling, command, kSourceKey), 0) << c.name << " " << command;
            EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"}) << c.name << " " << command;
            EXPECT_NE(Status().find(c.text), std::string::npos) << c.name << " " << command;
        }
        EXPECT_EQ(Text(), before) << c.name;
        EXPECT_EQ(RatLineCount(), 0) << c.name;
        EXPECT_EQ(DispatchGraphicCommand(sibling, CMD_ZOOM_IN_SECOND, kSourceKey), 1) << c.name;
        EXPECT_EQ(Sounds(), std::vector<std::string>{}) << c.name;
    }
    // A flood fill in the other window refuses the change too.
    window->WorkerCommand = (1u << 16) | CMD_BLOCK_FLOOD_FILL;
    Sounds();
    EXPECT_EQ(DispatchGraphicCommand(sibling, CMD_NET_RATNEST, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(RatLineCount(), 0);
    // The run over: the same command in the other window goes.
    window->WorkerThread = nullptr;
    window->WorkerCommand = 0;
    EXPECT_EQ(DispatchGraphicCommand(sibling, CMD_NET_RATNEST, kSourceKey), 1);
    EXPECT_GT(RatLineCount(), 0);
    ListUnlink(WindowRing(sibling));
    FreeEditingWindowRecord(sibling);
}

}  // namespace
