// Text undo and redo: steps of typing, caret moves folded in time, splits,
// Un-Do All and Re-Do All keeping step bounds, the modified state following
// the save point, and other windows of the document following line counts.
#include "text/textundo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/programstate.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "core/undo.h"
#include "platform/posix/sound_fake.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"

namespace {

struct UndoFixture : TextWindowFixture {
    void SetUp() override {
        LoadLines({"one", "two", "three"});
        RecountTextWidth(window);
        window->Text.LineHeight = 16;
        window->Text.TextClientHeight = 640;
        TimerTicks = 1000;
        ResetSoundFake();
    }
    // A key press a while after the last one.
    void Type(int c) {
        TimerTicks += 20;
        TypeTextChar(window, c);
    }
    bool Modified() const { return head->subType & kDocModified; }
    void Save() { SetModified(head, 0); }
};

TEST_F(UndoFixture, EachTypedCharacterIsItsOwnStep) {
    Caret(0, 3);
    Type('a');
    Type('b');
    Type('c');
    EXPECT_EQ(Text(), "oneabc/two/three");
    const char* expected[] = {"oneab/two/three", "onea/two/three", "one/two/three"};
    for (const char* text : expected) {
        ASSERT_EQ(UndoTextEvent(window, 0), 1);
        EXPECT_EQ(Text(), text);
    }
    EXPECT_EQ(window->Text.CaretColumn, 3);
    EXPECT_EQ(UndoTextEvent(window, 0), 0);
    EXPECT_EQ(RedoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "onea/two/three");
}

TEST_F(UndoFixture, QuickCaretMovesKeepTheFirstAndTheLatestPosition) {
    Caret(0, 0);
    Type('x');   // an edit, then four moves a tick apart
    for (int i = 1; i <= 4; i++) {
        TimerTicks += 1;
        PushCaretUndo(window, kUndoNewStep);
        Caret(0, i);
    }
    // The first move and the third are records; the third was refreshed by
    // the fourth: undo goes to where the fourth move started, then the first.
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(window->Text.CaretColumn, 3);
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(window->Text.CaretColumn, 1);
    EXPECT_EQ(Text(), "xone/two/three");

    // A pause of ten ticks or more makes a record of its own.
    Caret(1, 0);
    TimerTicks += 10;
    PushCaretUndo(window, kUndoNewStep);
    Caret(1, 2);
    TimerTicks += 10;
    PushCaretUndo(window, kUndoNewStep);
    Caret(2, 2);
    UndoTextEvent(window, 0);
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 2);
    UndoTextEvent(window, 0);
    EXPECT_EQ(window->Text.CaretColumn, 0);
}

TEST_F(UndoFixture, ASplitIsUndoneAndRedoneAsOneStep) {
    Caret(1, 1);
    Type(kCharEnter);
    EXPECT_EQ(Text(), "one/t/wo/three");
    EXPECT_EQ(window->Text.TextLineCount, 5);
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "one/two/three");
    EXPECT_EQ(window->Text.TextLineCount, 4);
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 1);
    ASSERT_EQ(RedoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "one/t/wo/three");
    EXPECT_EQ(window->Text.TextLineCount, 5);
}

TEST_F(UndoFixture, UndoAllThenRedoAllGivesBackEveryStepWithItsBounds) {
    Caret(0, 3);
    Type('1');
    Type(kCharEnter);
    Type('2');
    Caret(3, 5);
    Type(kCharDeleteAtCaret);   // at the end of the last line: only padding
    Caret(2, 0);
    Type(kCharDeleteAtCaret);
    std::string done = Text();
    ASSERT_EQ(UndoTextEvent(window, 1), 1);
    EXPECT_EQ(Text(), "one/two/three");
    EXPECT_FALSE(Modified());
    ASSERT_EQ(RedoTextEvent(window, 1), 1);
    EXPECT_EQ(Text(), done);
    EXPECT_TRUE(Modified());
    // The last step alone, as before.
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    Caret(2, 0);
    EXPECT_EQ(Text(), "one1/2/two/three");
}

TEST_F(UndoFixture, TheModifiedStateFollowsTheSavePoint) {
    Caret(0, 0);
    Type('a');
    Type('b');
    EXPECT_TRUE(Modified());
    Save();
    Type('c');
    EXPECT_TRUE(Modified());
    UndoTextEvent(window, 0);   // back to the saved text
    EXPECT_FALSE(Modified());
    UndoTextEvent(window, 0);   // past it
    EXPECT_TRUE(Modified());
    RedoTextEvent(window, 0);   // at it again
    EXPECT_FALSE(Modified());
    RedoTextEvent(window, 0);   // past it forwards
    EXPECT_TRUE(Modified());

    // Caret moves alone never make a saved document modified, and undoing
    // them leaves it unmodified.
    Save();
    PushCaretUndo(window, kUndoNewStep);
    Caret(2, 1);
    EXPECT_FALSE(Modified());
    UndoTextEvent(window, 0);
    EXPECT_FALSE(Modified());
}

TEST_F(UndoFixture, ANewChangeAfterAnUndoEmptiesTheRedoStack) {
    Caret(0, 0);
    Type('a');
    UndoTextEvent(window, 0);
    Type('b');
    EXPECT_EQ(RedoTextEvent(window, 0), 0);
    EXPECT_EQ(Text(), "bone/two/three");
}

TEST_F(UndoFixture, OtherWindowsOfTheDocumentFollowLineChanges) {
    EditingWindow* other = NewEditingWindowRecord(kEditorText, 0);
    ListInsertBefore(WindowRing(other), WindowRing(window));
    other->ActiveDataFile = head;
    other->Text.TextLineCount = 4;
    other->Text.CaretLineIndex = 2;
    other->Text.TopLineIndex = 1;
    other->Text.LineHeight = 16;

    Caret(0, 1);
    Type(kCharEnter);
    EXPECT_EQ(other->Text.TextLineCount, 5);
    EXPECT_EQ(other->Text.CaretLineIndex, 3);
    EXPECT_EQ(other->Text.TopLineIndex, 2);
    Caret(0, 1);
    Type(kCharDeleteAtCaret);   // joins line 1 again
    EXPECT_EQ(other->Text.TextLineCount, 4);
    EXPECT_EQ(other->Text.CaretLineIndex, 2);
    UndoTextEvent(window, 0);
    EXPECT_EQ(other->Text.TextLineCount, 5);

    ListUnlink(WindowRing(other));
    FreeEditingWindowRecord(other);
}

TEST_F(UndoFixture, PurgedStacksFreeWhatTheirRecordsOwn) {
    GetHeaderRecord(head, kHeaderKeyUndoStack);
    GetHeaderRecord(head, kHeaderKeyRedoStack);
    long long before = CellPoolFreeCount();
    Caret(0, 1);
    Type(kCharEnter);
    Caret(1, 0);
    Type(kCharDeleteAtCaret);
    Type(kCharDeleteAtCaret);
    Caret(2, 0);
    Type(kCharDeleteAtCaret);   // joins the last line: a removed line on the stack
    UndoTextEvent(window, 1);
    RedoTextEvent(window, 0);   // one step each way: lines owned by both stacks
    UndoTextEvent(window, 0);
    EXPECT_EQ(Text(), "one/two/three");
    PurgeUndoStack(head, 0);
    PurgeRedoStack(head, 0);
    EXPECT_EQ(CellPoolFreeCount(), before);
}

}  // namespace
