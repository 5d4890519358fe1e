// The graphic keyboard: two-key commands reach the frame with their codes,
// cursor keys move the cross-hair by grid steps or pan the view, Enter and
// Esc drive the steps and the carried items, transform keys beep with
// nothing carried, function-key macros run commands; and the mouse's
// cross-hair moves: the hold, the grid snap with its remainder and the
// scroll at the edges.
#include "graphic/keycommand.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/cursormove.h"
#include "graphic/grablist.h"
#include "graphic/pointer.h"
#include "graphic/windowposts.h"
#include "platform/posix/sound_fake.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

using namespace testitems;

namespace {

class KeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = document.window;
        window->WindowRect = {0, 0, 400, 300};
        window->Zoom = 100.0;
        window->ViewOrigin = {0, 0};
        window->GridStep = 0.1;
        window->CursorPoint = window->PreviousPoint = {1.03, 2.0};
        RecordedDispatches().clear();
        RecordDispatchesOnly = true;   // what the keys send, not what the commands do
        RecordedWindowPosts().clear();
        ResetSoundFake();
    }
    void TearDown() override {
        DropGrab(window);
        RecordDispatchesOnly = false;
    }
    static int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    void Keys(std::initializer_list<int> codes) {
        for (int code : codes) GraphicKeyCode(window, code);
    }
    Cell* Line() {
        return AddItem(document.head, MakeItemTagWord(kItemLine, 0, 1),
                       {{kLineWidth, 0.01}, {kLineX1, 1}, {kLineY1, 2}, {kLineX2, 2}, {kLineY2, 2}});
    }
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = nullptr;
};

TEST_F(KeyTest, TwoKeyCommandsReachTheFrame) {
    struct Case {
        const char* name;
        int first, second;
        WindowPost::Kind kind;
        uint32_t code, lParam;
    } cases[] = {
        {"p then l", 0x1970, 0x266C, WindowPost::kFrameCommand, 20556, 0x20000000},
        {"G then L, upper case", 0x2247, 0x264C, WindowPost::kFrameCommand, 0x474C, 0x20000000},
        {"f then r: the Re-Open sub-menu", 0x2166, 0x1372, WindowPost::kSubMenu, 0x4652, 0},
        {"e then i: the Image Processing sub-menu", 0x1265, 0x1769, WindowPost::kSubMenu, 0x4549, 0},
    };
    for (const Case& c : cases) {
        RecordedWindowPosts().clear();
        GraphicKeyCode(window, c.first);
        EXPECT_EQ(window->MenuLetterTicks, kMenuLetterTicks) << c.name;
        EXPECT_EQ(window->CommandSource, 2) << c.name;
        GraphicKeyCode(window, c.second);
        ASSERT_EQ(RecordedWindowPosts().size(), 1u) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].kind, c.kind) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].code, c.code) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].lParam, c.lParam) << c.name;
        EXPECT_EQ(window->PendingMenuLetter, 0) << c.name;
    }
    GraphicKeyCode(window, 0x1970);
    EXPECT_EQ(window->PendingMenuLetter, 'P');   // "p" alone waits for the frame's timer
}

TEST_F(KeyTest, CursorKeysMoveByGridStepsOrPan) {
    window->CrossHairState = kCrossHairTracking;
    GraphicKeyCode(window, 0x4D00);   // Right: x aligned to the grid, then one step
    EXPECT_NEAR(window->CursorPoint.x, 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 2.0);
    GraphicKeyCode(window, 0x4737);   // Num7: ten steps left and up
    EXPECT_NEAR(window->CursorPoint.x, 0.1, 1e-12);
    EXPECT_NEAR(window->CursorPoint.y, 3.0, 1e-12);
    window->ViewOrigin = {0, 0};
    window->CursorPoint = {1.0, 1.0};
    window->CrossHairState = kCrossHairOff;
    GraphicKeyCode(window, 0x4D00);   // Right without the cross-hair: a 24-pixel pan
    EXPECT_NEAR(window->CursorPoint.x, 1.24, 1e-12);
    EXPECT_NEAR(window->ViewOrigin.x, 0.24, 1e-12);
    int before = Beeps();
    GraphicKeyCode(window, 0x4838);   // Num8 without the cross-hair and no window above
    EXPECT_EQ(Beeps(), before + 1);
}

TEST_F(KeyTest, EnterAndEscWithCarriedItems) {
    Cell* line = Line();
    AddGrabbedItem(window, line, 3);
    window->CrossHairState = kCrossHairTracking;
    int before = Beeps();
    GraphicKeyCode(window, 0x1C0D);   // Enter: no step, no pending command: beeps, keeps the items
    EXPECT_EQ(Beeps(), before + 1);
    EXPECT_EQ(GrabNodeCount(window), 1);
    window->FunctionCode = 0x474C;
    GraphicKeyCode(window, 0x1C0D);   // a pending command runs again
    ASSERT_EQ(RecordedDispatches().size(), 1u);
    EXPECT_EQ(RecordedDispatches()[0].code, 0x474Cu);
    EXPECT_EQ(RecordedDispatches()[0].value, 1);
    window->FunctionCode = 0;
    GraphicKeyCode(window, 0x011B);   // Esc drops the items
    EXPECT_EQ(GrabNodeCount(window), 0);
    EXPECT_EQ(line->tag, kItemLine);
    GraphicKeyCode(window, 0x011B);   // Esc with nothing to cancel gives up the cross-hair
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
}

TEST_F(KeyTest, TransformKeysTurnTheCarriedItemsOrBeep) {
    int before = Beeps();
    GraphicKeyCode(window, 0x1312);   // ^R, nothing carried
    GraphicKeyCode(window, 0x4E00);   // #Num+, nothing carried
    EXPECT_EQ(Beeps(), before + 2);
    AddGrabbedItem(window, Line(), 3);
    window->CursorPoint = {1, 2};
    GraphicKeyCode(window, 0x1372);   // r: a quarter turn about the cursor
    Cell* node = NextMember(&window->GrabList);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineX2)), 1.0);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineY2)), 3.0);
    GraphicKeyCode(window, 0x1474);   // t: the next ortho mode
    EXPECT_EQ(window->OrthoMode, 1);
}

TEST_F(KeyTest, FunctionKeyMacrosRunCommandsAtTheCursor) {
    ASSERT_EQ(SetSetting("Keystroke F1", "<PL>"), 1);
    GraphicKeyCode(window, 0x3B00);
    ASSERT_EQ(RecordedDispatches().size(), 1u);
    EXPECT_EQ(RecordedDispatches()[0].code, 0x504Cu);
    EXPECT_EQ(RecordedDispatches()[0].value, 0);
    DeleteSetting("Keystroke F1");
    ASSERT_EQ(SetSetting("Keystroke Alt-F3", "<pl>"), 1);   // lower case is keystrokes, not a command
    GraphicKeyCode(window, 0x6A00);
    EXPECT_EQ(RecordedDispatches().size(), 1u);
    DeleteSetting("Keystroke Alt-F3");
}

TEST_F(KeyTest, TheKeyHookTakesEveryKey) {
    static int seen = 0;
    window->KeyHook = [](EditingWindow*, uintptr_t code, int mode) {
        seen = int(code);
        return mode == 0 ? 1 : 0;
    };
    GraphicKeyCode(window, 0x1970);
    EXPECT_EQ(seen, 0x1970);
    EXPECT_EQ(window->PendingMenuLetter, 0);
    window->KeyHook = nullptr;
}

TEST_F(KeyTest, MouseMovesHoldSnapAndScroll) {
    window->GridStep = 1.0;
    window->Zoom = 4.0;
    window->ZeroPoint = {0, 0};
    window->CursorPoint = {10, 10};
    window->SnapRemainder = {0, 0};
    window->CrossHairState = kCrossHairTracking;
    // Three single pixels right stay, the fourth moves one step; one back
    // moves back at once.
    for (int i = 0; i < 3; i++) EXPECT_EQ(MoveCrossHairByPixels(window, 1, 0, nullptr), kCursorStayed);
    EXPECT_EQ(MoveCrossHairByPixels(window, 1, 0, nullptr), kCursorMoved);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 11.0);
    window->CrossHairState = kCrossHairTracking;
    EXPECT_EQ(MoveCrossHairByPixels(window, -1, 0, nullptr), kCursorMoved);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 10.0);
    EXPECT_DOUBLE_EQ(window->SnapRemainder.x, 0.75);

    // The hold after a command: moves add up until they pass it.
    uint32_t hold = 1;
    window->CrossHairState = kCrossHairTracking;
    EXPECT_EQ(MoveCrossHairByPixels(window, 5, 0, &hold), kCursorHeld);
    EXPECT_EQ(MoveCrossHairByPixels(window, 15, 0, &hold), kCursorHeld);
    EXPECT_EQ(hold, 1u);
    EXPECT_EQ(MoveCrossHairByPixels(window, 16, 0, &hold), kCursorMoved);
    EXPECT_EQ(hold, 0u);

    // Within 12 pixels of an edge the view scrolls by exactly the excess.
    window->Zoom = 64.0;   // 400 pixels: 6.25 units; the margin 12 / 64 = 0.1875
    window->GridStep = 0.125;
    window->ViewOrigin = {0, 0};
    window->CursorPoint = {6.0, 1.5};
    window->SnapRemainder = {0, 0};
    window->CrossHairState = kCrossHairTracking;
    EXPECT_EQ(MoveCrossHairByPixels(window, 8, 0, nullptr), kCursorScrolled);   // to 6.125: 4 pixels too far
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 6.125);
    EXPECT_DOUBLE_EQ(window->ViewOrigin.x, 4.0 / 64);
    EXPECT_EQ(window->CrossHairState, kCrossHairPending);
}

TEST_F(KeyTest, CaptureHidesAndClipsThePointerAndReleasePutsItAtTheCrossHair) {
    FakeSystemPointer() = {{50, 60}, {0, 0, 0, 0}, false};
    EXPECT_EQ(CaptureCursor(window), 1);
    EXPECT_TRUE(FakeSystemPointer().hidden);
    EXPECT_EQ(window->CrossHairState, kCrossHairTracking);
    EXPECT_EQ(TrackedMousePos.x, 50);
    EXPECT_EQ(CaptureCursor(window), 0);
    window->CursorPoint = {1.0, 2.0};
    EXPECT_EQ(ReleaseCursorCapture(window), 1);
    EXPECT_FALSE(FakeSystemPointer().hidden);
    EXPECT_EQ(FakeSystemPointer().position.x, 100);
    EXPECT_EQ(FakeSystemPointer().position.y, 100);
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
    EXPECT_EQ(ReleaseCursorCapture(window), 0);
}

TEST_F(KeyTest, ResumingAfterADialogTracksFromTheCrossHairNotFromWhereTheDialogLeftThePointer) {
    FakeSystemPointer() = {{50, 60}, {0, 0, 0, 0}, false};
    CaptureCursor(window);
    window->CursorPoint = {1.0, 2.0};
    ASSERT_EQ(SuspendCursor(window, 1), 1);
    const ScreenPoint atCrossHair = FakeSystemPointer().position;
    SetSystemPointerPosition({400, 300});   // the dialog moved it onto its button
    ASSERT_EQ(SuspendCursor(window, 0), 1);
    EXPECT_EQ(window->CrossHairState, kCrossHairTracking);
    EXPECT_EQ(FakeSystemPointer().position.x, atCrossHair.x);
    EXPECT_EQ(FakeSystemPointer().position.y, atCrossHair.y);
    EXPECT_EQ(TrackedMousePos.x, atCrossHair.x);
    EXPECT_EQ(TrackedMousePos.y, atCrossHair.y);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 1.0);
    ReleaseCursorCapture(window);
}

}  // namespace
