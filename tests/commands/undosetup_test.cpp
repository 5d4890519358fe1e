// The Undo menu and the view commands of the Setup menu, with Mirror View's
// whole-document rewrite as one undo step.
#include "tests/commands/commandscript.h"

#include <cmath>

#include "commands/undosetup.h"
#include "core/decode.h"
#include "core/undo.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "graphic/windowposts.h"
#include "pixel/rotate.h"

using namespace commandscript;

namespace {

// The tests send command codes through Command() and compare Text() from before and after, so a
// coordinate that an undo or a second mirror fails to restore shows up as a difference in the
// text. The cross-hair is set to tracking for each test, after the base class has done its own
// set-up.
class UndoSetupTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->CrossHairState = kCrossHairTracking;
    }
    // A board with one item of every kind the mirror changes.
    void Board() {
        Line(1, 2, 3, 4);
        Fill({{1, 1}, {4, 1}, {4, 3}});
        // Angles are fractions of a full turn: this arc starts at 36 degrees and sweeps 72.
        AddItem(head, MakeItemTagWord(kItemArc, 0, 1),
                {{kArcCenterX, 2}, {kArcCenterY, 2}, {kArcRadius, 1}, {kArcStart, 0.1}, {kArcSweep, 0.2}, {kArcRotation, 0}});
        Pad(5, 1, 1);
        AddItem(head, MakeItemTagWord(kItemText, 0, 1), {{kTextX, 1.5}, {kTextY, 2.5}, {kTextLength, 2}, {kTextRotation, 0.125}},
                "Hi");
        AddItem(head, MakeItemTagWord(kItemSpiral, 0, 1),
                {{kSpiralCenterX, 0.5}, {kSpiralCenterY, 0}, {kSpiralX1, 1}, {kSpiralY1, 0}, {kSpiralX2, 0}, {kSpiralY2, 2},
                 {kSpiralRadius1, 0.5}, {kSpiralRadius2, 2}, {kSpiralAngle1, 0}, {kSpiralAngle2, 0.25}});
    }
};

// One undo key press does one thing. While an item is carried, the press only puts it down and
// returns 0; the placement is then a step of its own, which the next press takes back.
TEST_F(UndoSetupTest, UndoCommitsACarriedPlacementFirst) {
    Cell* line = Line(0, 0, 1, 0);
    AddGrabbedItem(window, line, 3);
    MoveTo(0, 1);
    std::string before = Text();
    EXPECT_EQ(Command(21845, kSourceKey), 0);   // first: puts it down
    EXPECT_EQ(Carried(), 0);
    EXPECT_NE(Text(), before);
    EXPECT_EQ(Command(21845, kSourceKey), 1);   // then takes it back
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Command(21842, kSourceKey), 1);   // and redoes it
    EXPECT_NE(Text(), before);
}

// With nothing to purge the command beeps without asking, and still returns 1.
TEST_F(UndoSetupTest, PurgesAskFirstAndEmptyStacksBeep) {
    EXPECT_EQ(Command(21843, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    Cell* line = Line(0, 0, 1, 0);
    JournalDeleted(head, line, kUndoNewStep);
    // The answers are used in order, one for each message box, so the first purge is cancelled and
    // the second goes through.
    TheMessageBoxFake().answers = {2, 1};   // Cancel, then OK
    Command(21843, kSourceKey);
    // Called with 1, this only tells whether there is something to purge: the stack is still there
    // afterwards, since the next command asks its question again.
    EXPECT_EQ(PurgeUndoStack(head, 1), 1);
    Command(21843, kSourceKey);
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 2u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Un-Do Purge");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "Are You Sure?\n\nPurging the Un-Do stack cannot be un-done.\nAll data will be lost.");
}

// The results of the fourth and fifth press are checked, not those in between.
TEST_F(UndoSetupTest, OrthoModeFiveTimesAndZeroPointTwice) {
    window->OrthoMode = kOrtho45;
    for (int i = 0; i < 4; i++) Command(21332, kSourceKey);
    EXPECT_EQ(window->OrthoMode, 2);
    Command(21332, kSourceKey);
    EXPECT_EQ(window->OrthoMode, 3);
    MoveTo(1.5, 2.5);
    Command(21328, kSourceKey);
    EXPECT_DOUBLE_EQ(window->ZeroPoint.x, 1.5);
    // The zero point has to reach the header record of the document too, not just the window.
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(FindHeaderRecord(head, kHeaderKeyZeroPoint), 8)), 2.5);
    // The cross-hair is moved first, so that a second press which set a new zero point would give
    // 3, 3 instead of 0, 0.
    MoveTo(3, 3);
    Command(21328, kSourceKey);   // the second clears it
    EXPECT_DOUBLE_EQ(window->ZeroPoint.x, 0);
    EXPECT_DOUBLE_EQ(window->ZeroPoint.y, 0);
}

// The array begins at (1, 1) with pixels 0.05 wide. In x, (1.5 - 1) / 0.05 = 10. In y, (1.25 - 1)
// / 0.05 = 5 rows up from the bottom row, which is row 19 of 20, giving 14.
TEST_F(UndoSetupTest, ZeroPointOnAPictureIsKeptInItsPixels) {
    Cell* array = AddPixelArray(head, 40, 20, 0, 1, 1, 0.05);
    MoveTo(1.5, 1.25);
    Command(21328, kSourceKey);
    PixelBuffer* image = GetCurrentImage(array);
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->referenceX, 10, 1e-9);        // 0.5 right of its left edge
    EXPECT_NEAR(image->referenceY, 19 - 5, 1e-9);    // 0.25 above its bottom row, counted from the top
}

// The command returns 1 whether its dialog is confirmed or escaped; just the modified mark tells
// the two apart. A dialog that cannot be opened returns 0.
TEST_F(UndoSetupTest, SetupDialogsMarkTheDocumentOnlyWhenConfirmed) {
    struct Case {
        const char* name;
        uint32_t code;
        const char* dialog;   // "name init" as opened
        intptr_t result;
        bool modified;
    } cases[] = {
        {"SF confirmed", 21318, "SetupLibraryFiles 21318", 1, true},
        {"SF escaped", 21318, "SetupLibraryFiles 21318", 0, false},
        {"SG confirmed", 21319, "SetupGridSnaps 21319", 1, true},
        {"SL confirmed", 21324, "SetupLayers 21324", 1, true},
        {"SM escaped", 21325, "FileParameters 0", 0, false},
        {"Sc confirmed: the library's own business", 21347, "SetupLibraryAddDel 21347", 1, false},
    };
    for (const Case& c : cases) {
        ResetCommandDialogFake();
        std::string name = c.dialog;
        // The expected text holds the dialog name and its init value; the scripted answer is
        // matched by name, so the part before the space is cut out.
        TheCommandDialogFake().script.push_back({name.substr(0, name.find(' ')), c.result, ""});
        SetModified(head, 0);
        // A grid step other than 0 is set so that the reset to 0 after the grid dialog can be
        // seen.
        window->GridStep = 0.5;
        window->RedrawRequest = 0;
        EXPECT_EQ(Command(c.code, kSourceKey), 1) << c.name;
        EXPECT_EQ(TheCommandDialogFake().opened, std::vector<std::string>{c.dialog}) << c.name;
        EXPECT_EQ(document.Modified(), c.modified) << c.name;
        if (c.code == 21319) EXPECT_EQ(window->GridStep, 0) << c.name;
        if (c.code == 21347) EXPECT_EQ(window->RedrawRequest, 1u) << c.name;
    }
    // A dialog this build does not have beeps and changes nothing.
    ResetCommandDialogFake();
    // This call drops the sounds recorded so far, so that the check below sees just the beep of
    // this command.
    Sounds();
    EXPECT_EQ(Command(21324, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

// The same item works both ways: with no window in ToolWindows it opens the tool, with one there
// it posts a cancel command to it.
TEST_F(UndoSetupTest, ToolWindowItemsOpenOrCloseTheirWindow) {
    struct Case {
        const char* name;
        uint32_t code;
        int tool;
    } cases[] = {
        {"SE: the thread colours", 21317, kEmbroideryWindow},
        {"PK: Pick Components", 20555, kPickComponentsWindow},
    };
    for (const Case& c : cases) {
        ResetCommandDialogFake();
        RecordedWindowPosts().clear();
        TheCommandDialogFake().toolsOpen = true;
        EXPECT_EQ(Command(c.code, kSourceKey), 1) << c.name;
        EXPECT_EQ(TheCommandDialogFake().toolsOpened, std::vector<int>{c.tool}) << c.name;
        // Open: the item closes it.
        int marker = 0;
        // Any handle that is not null counts as an open window. It points to a local of this pass,
        // so it is set back to null before the pass ends.
        window->ToolWindows[c.tool] = reinterpret_cast<WindowHandle>(&marker);
        EXPECT_EQ(Command(c.code, kSourceKey), 1) << c.name;
        ASSERT_EQ(RecordedWindowPosts().size(), 1u) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].kind, WindowPost::kToolPost) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].wParam, kCmdCancel) << c.name;
        // The count is still 1: the second command opened nothing.
        EXPECT_EQ(TheCommandDialogFake().toolsOpened.size(), 1u) << c.name;
        window->ToolWindows[c.tool] = nullptr;
    }
}

// The order matters: the redo brings back the mirrored state, from which the second mirror must
// lead to the starting text again. The view origin is mirrored along with the items, so it too
// returns to -1.
TEST_F(UndoSetupTest, MirrorViewTwiceRestoresEveryCoordinateAndIsOneUndoStep) {
    Board();
    window->ViewOrigin = {-1, -1};
    std::string before = Text();
    EXPECT_EQ(Command(21335, kSourceKey), 1);
    std::string mirrored = Text();
    EXPECT_NE(mirrored, before);
    EXPECT_TRUE(document.Modified());
    ASSERT_EQ(UndoStep(window, 0), 1);   // the whole rewrite is one step
    EXPECT_EQ(Text(), before);
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(Text(), mirrored);
    EXPECT_EQ(Command(21335, kSourceKey), 1);
    EXPECT_EQ(Text(), before);
    EXPECT_DOUBLE_EQ(window->ViewOrigin.x, -1);
}

// A mirror in x turns an angle a into 0.5 - a, so the arc from 0.1 to 0.3 must run from 0.2 to
// 0.4. The result stores this as start 0.7 plus rotation 0.5, which is 1.2 or 0.2 of a turn, with
// the sweep still 0.2 and counted the same way round.
TEST_F(UndoSetupTest, MirroredArcIsTheSameArcMirrored) {
    Cell* arc = AddItem(head, MakeItemTagWord(kItemArc, 0, 1),
                        {{kArcCenterX, 2}, {kArcCenterY, 0}, {kArcRadius, 1}, {kArcStart, 0.1}, {kArcSweep, 0.2}, {kArcRotation, 0}});
    Command(21335, kSourceKey);
    ArcData a;
    DecodeArc(&a, arc);
    EXPECT_DOUBLE_EQ(a.centerX, -2);
    EXPECT_NEAR(a.start, 0.7, 1e-12);
    EXPECT_NEAR(a.sweep, 0.2, 1e-12);
    EXPECT_NEAR(a.rotation, 0.5, 1e-12);
}

// A refusal shows in the return value 0 as well as in the unchanged text.
TEST_F(UndoSetupTest, MirrorViewOfAReadOnlyDocumentChangesNothing) {
    Board();
    SetReadOnly(head, 1);
    std::string before = Text();
    EXPECT_EQ(Command(21335, kSourceKey), 0);
    EXPECT_EQ(Text(), before);
    SetReadOnly(head, 0);
}

}  // namespace

namespace {

// Each line is journalled with kUndoNewStep and so is a step of its own; a command that took back
// one step would leave two lines.
TEST_F(UndoSetupTest, UndoAllAndRedoAllWalkEveryStep) {
    std::string empty = Text();
    for (int i = 0; i < 3; i++) JournalAdded(head, Line(i, 0, i + 1, 0), kUndoNewStep);   // three steps
    std::string full = Text();
    EXPECT_EQ(Command(21825, kSourceKey), 1);   // Un-Do All
    EXPECT_EQ(Text(), empty);
    EXPECT_EQ(Command(21829, kSourceKey), 1);   // Re-Do All
    EXPECT_EQ(Text(), full);
    Sounds();
    // An empty redo stack gives a beep, but the command still counts as done and returns 1.
    EXPECT_EQ(Command(21829, kSourceKey), 1);   // nothing more to redo
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

}  // namespace
