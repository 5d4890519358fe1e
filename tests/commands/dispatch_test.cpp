// The dispatcher and the command protocol: menu letters, sources, pending
// commands, the three Escapes, and the priority steps of a zoom window
// inside another command's steps.
#include "tests/commands/commandscript.h"

#include "commands/zoom.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

class DispatchTest : public CommandTest {};

// A two-step command of the test's own, standing for a block rectangle.
int SecondCornerSteps = 0;
int BlockSecondCorner(EditingWindow*) { return ++SecondCornerSteps; }
int BlockCancel(EditingWindow* w) {
    w->ClickStep = w->CancelStep = nullptr;
    return 1;
}

TEST_F(DispatchTest, MenuLettersReachTheirHandlerOrBeop) {
    struct Case {
        const char* name;
        uint32_t code;
        int answer;
        const char* sound;
    } cases[] = {
        {"g then L is no Grab item: beeps", 0x674C, 0, "Beep"},
        {"a letter 0x40 has no menu", 0x404C, 0, "Beop"},
        {"a letter 0x5F has no menu", 0x5F4C, 0, "Beop"},
        {"Zoom Re-draw", 23122, 1, nullptr},
        {"Zoom with an unknown item", 0x5A21, 0, "Beep"},
        {"Undo with nothing to undo beeps but is handled", 21845, 1, "Beep"},
    };
    for (const Case& c : cases) {
        Sounds();
        window->CrossHairState = kCrossHairTracking;
        EXPECT_EQ(Command(c.code, kSourceAtCursor), c.answer) << c.name;
        std::vector<std::string> s = Sounds();
        if (c.sound) {
            ASSERT_EQ(s.size(), 1u) << c.name;
            EXPECT_EQ(s[0], c.sound) << c.name;
        } else {
            EXPECT_TRUE(s.empty()) << c.name;
        }
        EXPECT_EQ(window->PendingCommand, 0) << c.name;
    }
}

TEST_F(DispatchTest, MenuSourcePromptsAndTheClickPicks) {
    Line(1, 1, 3, 1);
    EXPECT_EQ(Command(18252, kSourceMouse), 1);   // Grab Line from the menu: only the prompt
    EXPECT_EQ(window->PendingCommand, 18252);
    EXPECT_STREQ(window->CommandPrompt, "Grab: Line");
    EXPECT_EQ(Carried(), 0);
    EXPECT_NE(window->CrossHairState, kCrossHairOff);
    Click(2, 1);   // the first click picks at the click point
    EXPECT_EQ(Carried(), 1);
    Click(2, 2);   // the next puts it down as one undo step
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->PendingCommand, 18252);   // still pending
    Click(3, 2);
    EXPECT_EQ(Carried(), 1);   // and the next picks again
}

TEST_F(DispatchTest, ThreeEscapesDropTheItemThenTheCommandThenTheCrossHair) {
    Line(1, 1, 3, 1);
    window->CrossHairState = kCrossHairTracking;
    MoveTo(2, 1);
    EXPECT_EQ(Command(18252, kSourceKey), 1);   // typed: acts at once and stays pending
    EXPECT_EQ(Carried(), 1);
    Escape();
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->PendingCommand, 18252);
    Escape();
    EXPECT_EQ(window->PendingCommand, 0);
    EXPECT_NE(window->CrossHairState, kCrossHairOff);
    Escape();
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
}

TEST_F(DispatchTest, ADirectCommandLeavesThePendingOneAsItWas) {
    Line(1, 1, 3, 1);
    window->CrossHairState = kCrossHairTracking;
    Command(17484, kSourceKey);   // Delete Line pending, nothing under the cursor
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    MoveTo(2, 1);
    Command(18252, kSourceAtCursor);   // a macro's Grab Line at the cursor
    EXPECT_EQ(Carried(), 1);
    EXPECT_EQ(window->PendingCommand, 17484);
}

TEST_F(DispatchTest, AZoomWindowInsideABlockCornerStepLeavesThatStep) {
    window->CrossHairState = kCrossHairTracking;
    SetFunctionMessage(window, 0x4247, "Block: Rectangle");
    InstallClickStep(window, BlockSecondCorner, BlockCancel, "Block: Select second corner.");
    SecondCornerSteps = 0;
    Command(CMD_ZOOM_WINDOW, kSourceKey);
    EXPECT_STREQ(window->PriorityStepPrompt, "Zoom Window: Select first corner point.");
    Click(0, 0);
    EXPECT_STREQ(window->PriorityStepPrompt, "Zoom Window: Select second corner point.");
    Click(4, 1);
    EXPECT_DOUBLE_EQ(window->Zoom, 200.0);
    EXPECT_EQ(SecondCornerSteps, 0);
    EXPECT_EQ(window->ClickStep, BlockSecondCorner);
    EXPECT_STREQ(window->StepPrompt, "Block: Select second corner.");
    EXPECT_EQ(window->PendingCommand, 0x4247);
    Click(5, 5);   // the block's own step runs now
    EXPECT_EQ(SecondCornerSteps, 1);
}

TEST_F(DispatchTest, TheRecordingSwitchOnlyRecords) {
    RecordDispatchesOnly = true;
    RecordedDispatches().clear();
    EXPECT_EQ(Command(23122, kSourceKey), 1);
    EXPECT_EQ(ZoomInAtCursor(window, 2), 1);
    RecordDispatchesOnly = false;
    ASSERT_EQ(RecordedDispatches().size(), 2u);
    EXPECT_EQ(RecordedDispatches()[1].kind, DispatchedCall::kZoomIn);
    EXPECT_DOUBLE_EQ(window->Zoom, 100.0);
}

}  // namespace
