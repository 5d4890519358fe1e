// Profile Line: the command waits for two clicks over an image, shows the
// rubber line between them and opens PointPlot on the line; Escape in the
// middle leaves it pending; a document without an image beeps.
#include "tests/commands/commandscript.h"

#include "commands/profileline.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "pixel/imageslots.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

class ProfileLineTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ResetCommandDialogFake();
    }
    void AddImage() { AddPixelArray(head, 40, 20, 0, 1, 1, 0.05); }   // (1, 1) to (3, 2)
    static int Plots() { return TheCommandDialogFake().pointPlots; }
    Cell* RubberLine() { return Carried() == 1 ? NextMember(&window->GrabList) : nullptr; }
};

TEST_F(ProfileLineTest, TwoClicksOpenThePlotOnTheLineBetweenThem) {
    AddImage();
    MoveTo(1.5, 1.5);
    EXPECT_EQ(Command(CMD_ARRAY_PROFILE_LINE, kSourceKey), 1);
    EXPECT_EQ(window->PendingCommand, int32_t(CMD_ARRAY_PROFILE_LINE));
    EXPECT_STREQ(window->StepPrompt, "Profile Line: Select first point.");
    Click(1.5, 1.5);
    // The rubber line: a hairline from the first point, its second end following.
    Cell* line = RubberLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->tag, 0x21);
    EXPECT_GT(X(line, kLineWidth), 0);
    EXPECT_LT(X(line, kLineWidth), 1e-300);
    EXPECT_DOUBLE_EQ(X(line, kLineX1), 1.5);
    EXPECT_EQ(window->RubberBandMode, 1);
    EXPECT_STREQ(window->StepPrompt, "Profile Line: Select second point.");
    EXPECT_EQ(Plots(), 0);
    Click(2.5, 1.8);
    EXPECT_EQ(Plots(), 1);
    EXPECT_DOUBLE_EQ(window->FirstPoint.x, 1.5);
    EXPECT_DOUBLE_EQ(window->SecondPoint.x, 2.5);
    EXPECT_DOUBLE_EQ(window->SecondPoint.y, 1.8);
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->RubberBandMode, 0);
    EXPECT_EQ(window->ClickStep, nullptr);
    EXPECT_EQ(window->PendingCommand, int32_t(CMD_ARRAY_PROFILE_LINE));
    // Still pending: the next click starts a new line; the same point twice
    // is a profile of no length, and it opens.
    Click(2, 1.2);
    ASSERT_NE(RubberLine(), nullptr);
    Click(2, 1.2);
    EXPECT_EQ(Plots(), 2);
    EXPECT_EQ(window->FirstPoint.x, window->SecondPoint.x);
    EXPECT_EQ(window->FirstPoint.y, window->SecondPoint.y);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
}

TEST_F(ProfileLineTest, EscapeAfterTheFirstPointLeavesTheCommandPending) {
    AddImage();
    MoveTo(1.5, 1.5);
    Command(CMD_ARRAY_PROFILE_LINE, kSourceKey);
    Click(1.5, 1.5);
    ASSERT_NE(RubberLine(), nullptr);
    Escape();
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->RubberBandMode, 0);
    EXPECT_EQ(window->ClickStep, nullptr);
    EXPECT_EQ(window->StepPrompt[0], 0);
    EXPECT_EQ(window->PendingCommand, int32_t(CMD_ARRAY_PROFILE_LINE));
    EXPECT_EQ(Plots(), 0);
    Click(2, 1.5);
    EXPECT_NE(RubberLine(), nullptr);
    EXPECT_DOUBLE_EQ(window->FirstPoint.x, 2);
}

TEST_F(ProfileLineTest, TheImageUnderTheCursorOrTheCurrentOneOrABeep) {
    MoveTo(1.5, 1.5);
    Command(CMD_ARRAY_PROFILE_LINE, kSourceKey);
    Click(1.5, 1.5);   // no image at all
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->ClickStep, StartProfileLine);   // the step stays
    AddImage();
    Cell* second = AddPixelArray(head, 10, 10, 0, 10, 10, 0.1, "second");
    SelectPixelArray(window, second);
    Click(0, 0);   // outside every image: the current one
    EXPECT_NE(RubberLine(), nullptr);
    EXPECT_EQ(window->CurrentPixelArray, second);
    Escape();
    Click(1.5, 1.5);   // over the first: it becomes the current one
    EXPECT_NE(window->CurrentPixelArray, second);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    // A row of the image menu this program does not have plays the Beop.
    constexpr uint32_t kNoSuchRow = 'A' << 8 | 'D';
    EXPECT_EQ(Command(kNoSuchRow, kSourceKey), 1);   // the image menu answers 1 whatever it did
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
}

}  // namespace
