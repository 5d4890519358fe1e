// The Quick Zoom overview pane: it shows the main window's graphic document
// as a second view without taking it, stays empty for a text document, and
// closing it leaves the main window's document whole.
#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "dialogs/shellcalls.h"
#include "graphic/windowposts.h"
#include "render/viewhooks.h"
#include "shell/documents.h"
#include "shell/posix/subwindow_fake.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

namespace {

using testfiles::CountDocuments;
using testitems::FreeCells;

class QuickZoomOverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSubWindowFake();
        main = NewEditingWindowRecord(kEditorPcb, 0);
        main->Frame = reinterpret_cast<WindowHandle>(uintptr_t(0x77));
        board = CreateDataFile(main, "C:\\boards\\zoom.pcb", uint32_t(kEditorPcb) << 16);
        NewLineItem(board, 1, 0, 3, 0.01, 0, 0, 2, 1, nullptr);
        text = CreateDataFile(main, "C:\\notes.txt", uint32_t(kEditorText) << 16);
        main->ActiveDataFile = board;
        main->CrossHairScreenPos = {120, 80};
    }
    void TearDown() override {
        ReleaseCellTree(WindowRing(main));
        FreeEditingWindowRecord(main);
    }
    EditingWindow* main = nullptr;
    Cell* board = nullptr;
    Cell* text = nullptr;
};

TEST_F(QuickZoomOverviewTest, ShowsTheBoardAndClosingLeavesItWhole) {
    // Showing the board once makes its missing display records; after that
    // an overview opened and closed leaves every cell where it was.
    CloseQuickZoomOverview(OpenQuickZoomOverview(nullptr, main, 0, 0, 200, 150));
    const long long freeCells = FreeCells();
    EditingWindow* overview = OpenQuickZoomOverview(reinterpret_cast<WindowHandle>(uintptr_t(0x55)), main, 500, 60,
                                                    200, 150);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(TheSubWindowFake().lastOwner, reinterpret_cast<WindowHandle>(uintptr_t(0x55)));
    EXPECT_EQ(overview->ActiveDataFile, board);
    EXPECT_EQ(EditorKindOf(overview), kEditorPcb);
    EXPECT_EQ(overview->LinkedWindow, main->Frame);
    EXPECT_EQ(overview->Zoom, 0.0);   // fitted at its first repaint
    EXPECT_EQ(overview->CrossHairState, kCrossHairTracking);
    EXPECT_EQ(overview->CrossHairScreenPos.x, 120);
    EXPECT_EQ(CountDocuments(overview), 0);   // the document stays in the main window's ring

    CloseQuickZoomOverview(overview);
    EXPECT_EQ(FreeCells(), freeCells);
    EXPECT_EQ(CountDocuments(main), 2);
    EXPECT_EQ(main->ActiveDataFile, board);
    int lines = 0;
    for (Cell* m = NextMember(board); m != board; m = NextMember(m)) lines += m->tag != kTagHeaderRecord && ItemKind(m) == kItemLine;
    EXPECT_EQ(lines, 1);
}

TEST_F(QuickZoomOverviewTest, ATextDocumentLeavesItEmptyUntilABoardComes) {
    main->ActiveDataFile = text;
    EditingWindow* overview = OpenQuickZoomOverview(nullptr, main, 0, 0, 200, 150);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->ActiveDataFile, nullptr);

    // The main window shows the board: the re-attach shows it, refitted,
    // with the old locator rectangle gone.
    main->ActiveDataFile = board;
    overview->Zoom = 5;
    overview->Locator = {0, 0, 1, 1};
    AttachQuickZoomOverview(overview, main);
    EXPECT_EQ(overview->ActiveDataFile, board);
    EXPECT_EQ(overview->Zoom, 0.0);
    EXPECT_EQ(overview->RedrawRequest & kRepaintAll, kRepaintAll);
    EXPECT_FALSE(overview->Locator.x1 < overview->Locator.x2);

    // And back to the text: the board is let go of, not closed.
    main->ActiveDataFile = text;
    AttachQuickZoomOverview(overview, main);
    EXPECT_EQ(overview->ActiveDataFile, nullptr);
    CloseQuickZoomOverview(overview);
    EXPECT_EQ(CountDocuments(main), 2);
}

TEST_F(QuickZoomOverviewTest, AnotherDocumentShownAsksTheWindowToReattach) {
    main->ToolWindows[kQuickZoomWindow] = reinterpret_cast<WindowHandle>(uintptr_t(0x99));
    RecordedWindowPosts().clear();
    ShowDataFile(main, text);
    int asked = 0;
    for (const WindowPost& p : RecordedWindowPosts())
        asked += p.kind == WindowPost::kToolPost && p.tool == kQuickZoomWindow && p.wParam == kCmdQuickZoomAttach;
    EXPECT_EQ(asked, 1);
    main->ToolWindows[kQuickZoomWindow] = nullptr;
}

}  // namespace
