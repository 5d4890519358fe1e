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
    window->WorkerCommand = kNetScanLogCommand;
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

}  // namespace
