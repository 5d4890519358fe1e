// The spelling pop-up's word under a right click and its items, and the
// text view's menu commands that ask or store: the stack purges with their
// question, Zoom Save's font setting and File Alignment without a partner.
#include "text/textspelling.h"

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textview.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "shell/optionsettings.h"
#include "text/textcommands.h"
#include "text/textedit.h"
#include "text/textpaint.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

// Three short lines in a view ten lines high. The tab puts "word" at columns 8 to 12. The fakes
// are shared between tests, so beeps and boxes of an earlier test have to be cleared here.
struct SpellingFixture : TextWindowFixture {
    void SetUp() override {
        LoadLines({"x can't_do2 y", "\tword", "teh end"});
        LineHeight(window) = 16;
        TextClientHeight(window) = 16 * 10;
        ResetSoundFake();
        ResetMessageBoxFake();
        TimerTicks = 1000;
    }
    // Adds played sounds and plain beeps, so a test need not know which of the two a command uses.
    int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
};

// The end column is exclusive: the nine characters of can't_do2 from column 2 end at 11. A caret
// at 11 still takes the word before it, while one inside a tab or beyond the text marks nothing
// and gives an empty string.
TEST_F(SpellingFixture, ARightClickMarksTheWordAroundTheCaret) {
    struct {
        int line, column;
        const char* word;
        int start, end;   // block columns when a word was marked
    } cases[] = {
        {0, 4, "can't_do2", 2, 11},   // apostrophe, underscore and digit belong to the word
        {0, 2, "can't_do2", 2, 11},
        {0, 11, "can't_do2", 2, 11},  // on the blank behind it: back over the word
        {0, 0, "x", 0, 1},
        {0, 13, "", 0, 0},            // beyond the line's end
        {1, 3, "", 0, 0},             // inside the tab
        {1, 9, "word", 8, 12},
        {7, 0, "", 0, 0},             // below the last line
    };
    for (auto& c : cases) {
        // Without this, the block of the case before would still be set when a case that marks
        // nothing expects 0.
        BlockFlags(window) = 0;
        Caret(c.line, c.column);
        EXPECT_EQ(MarkWordAtCaret(window), c.word) << c.line << "," << c.column;
        if (*c.word) {
            EXPECT_EQ(BlockFlags(window), kBlockStream | kBlockMarked);
            EXPECT_EQ(BlockStartLine(window), c.line);
            EXPECT_EQ(BlockEndLine(window), c.line);
            EXPECT_EQ(BlockStartColumn(window), c.start) << c.word;
            EXPECT_EQ(BlockEndColumn(window), c.end) << c.word;
        } else {
            EXPECT_EQ(BlockFlags(window), 0) << c.line << "," << c.column;
        }
    }
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh end");   // no lines appended
}

// The suggestion starts after the first colon and the blanks behind it, so "5: a:b" gives "a:b".
// An item without a colon is taken whole.
TEST(SpellingSuggestion, TheItemTextAfterItsColon) {
    struct {
        const char* item;
        const char* suggestion;
    } cases[] = {
        {"1:  the", "the"}, {"12: tea", "tea"}, {"ten", "ten"}, {"3:", ""}, {"4:   ", ""},
        {"5: a:b", "a:b"},
    };
    for (auto& c : cases) EXPECT_EQ(SuggestionOfItem(c.item), c.suggestion) << c.item;
    std::string longItem = "1: " + std::string(100, 'w');   // only 64 characters of an item are read
    // The prefix "1: " takes 3 of the 64 characters, which leaves 61.
    EXPECT_EQ(SuggestionOfItem(longItem.c_str()), std::string(61, 'w'));
}

TEST_F(SpellingFixture, ASuggestionTakesTheWordsPlaceAsOneStep) {
    Caret(2, 1);
    ASSERT_EQ(MarkWordAtCaret(window), "teh");
    // The new word is taken from the item's text. Commands count from 0 and items from 1, so FIRST
    // + 2 goes with item 3.
    EXPECT_EQ(SpellingPopupCommand(window, CMD_SPELL_SUGGESTION_FIRST + 2, "3: the"), 1);
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/the end");
    EXPECT_EQ(BlockFlags(window), 0);
    // A single undo brings "teh" back, so removing the old word and inserting the new one must
    // share a step.
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh end");

    head->subType |= kDocReadOnly;   // refused on a read-only document
    Caret(2, 1);
    // The replacement above cleared the block, so the word is marked again to give the command
    // something it could replace.
    MarkWordAtCaret(window);
    SpellingPopupCommand(window, CMD_SPELL_SUGGESTION_FIRST, "1: the");
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh end");
    head->subType &= ~kDocReadOnly;

    Caret(2, 1);
    MarkWordAtCaret(window);
    EXPECT_EQ(TextMenuCommand(window, CMD_SPELL_ESCAPE), 1);
    EXPECT_EQ(BlockFlags(window), 0);
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh end");
}

TEST_F(SpellingFixture, PurgesAskFirstAndBeepOnAnEmptyStack) {
    EXPECT_EQ(TextMenuCommand(window, CMD_PURGE_UNDO), 1);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());

    Caret(0, 0);
    TypeTextChar(window, 'a');
    // One answer for each of the two purges below, in their order.
    TheMessageBoxFake().answers = {kMessageAnswerCancel, kMessageAnswerOk};
    TextMenuCommand(window, CMD_PURGE_UNDO);   // cancelled: the step stays
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Un-Do Purge");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "Are You Sure?\n\nPurging the Un-Do stack cannot be un-done.\nAll data will be lost.");
    TextMenuCommand(window, CMD_PURGE_UNDO);
    // The purge drops the history only: nothing is left to undo, and the typed character stays in
    // the text.
    EXPECT_EQ(UndoTextEvent(window, 0), 0);
    EXPECT_EQ(Text(), "ax can't_do2 y/\tword/teh end");
}

TEST_F(SpellingFixture, ZoomSaveWritesTheScreenFontAsTheStartUpReadsIt) {
    TextFontSpec saved = ScreenFont;
    ScreenFont = {"Lucida Console", 19};
    TextMenuCommand(window, CMD_ZOOM_SAVE);
    char value[256] = {};
    ASSERT_TRUE(GetSetting("Screen Font", value, sizeof value));
    // The size 19 is stored negated in the first field, and the face name comes last.
    EXPECT_STREQ(value, "-19,0,0,0,400,0,0,0,1,3,2,1,49,Lucida Console");
    // The result starts zeroed because memcmp below compares the whole structure, including bytes
    // that parsing may leave alone.
    FontDescription read{}, expected = DefaultFontDescription(-19, "Lucida Console");
    ASSERT_EQ(ParseFontSetting(value, &read), 1);
    EXPECT_EQ(std::string(ScreenFontSettingText(ScreenFont)), value);
    EXPECT_EQ(0, std::memcmp(&read, &expected, sizeof read));
    // The setting and ScreenFont outlive the test, so one is deleted and the other put back.
    DeleteSetting("Screen Font");
    ScreenFont = saved;
}

TEST_F(SpellingFixture, FileAlignmentWithoutASecondWindowBeeps) {
    TextMenuCommand(window, CMD_TEXT_FILE_ALIGNMENT);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh end");
}

}  // namespace
