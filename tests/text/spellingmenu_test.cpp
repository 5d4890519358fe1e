// The spelling pop-up: the word under the caret, its suggestions and the
// pop-up's commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "text/spelling.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"
#include "text/spellingmenu.h"
#include "text/textcommands.h"
#include "text/textundo.h"

namespace {

struct SpellingMenuTest : TextWindowFixture {
    void SetUp() override {
        ResetSoundFake();
        LoadSoundResources();
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;   // signals are played, so the fake names them
        std::string words = "cat\r\nreceive\r\nsat\r\nthe\r\n";
        ResourceLineReader reader = ResourceBytesReader(words.data(), words.size());
        ParseLexicon(&reader, LexiconWords);
        LexiconFilePath.clear();   // no file: adding keeps the word for this run only
    }
    void TearDown() override {
        OptionFlags = savedOptions;
        LexiconWords.clear();
        TextWindowFixture::TearDown();
    }
    uint32_t savedOptions = 0;
};

TEST_F(SpellingMenuTest, TheWordAroundTheCaretIsMarked) {
    LoadLines({"x can't_do2 y", "\tword", "teh  end"});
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
        {1, 9, "word", 8, 12},        // columns are display columns
        {2, 4, "", 0, 0},             // between two blanks
        {7, 0, "", 0, 0},             // below the last line
    };
    for (auto& c : cases) {
        window->Text.BlockFlags = 0;
        Caret(c.line, c.column);
        EXPECT_EQ(MarkWordAtCaret(window), c.word) << c.line << "," << c.column;
        if (*c.word) {
            EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);
            EXPECT_EQ(window->Text.BlockStartLine, c.line);
            EXPECT_EQ(window->Text.BlockEndLine, c.line);
            EXPECT_EQ(window->Text.BlockStartColumn, c.start) << c.word;
            EXPECT_EQ(window->Text.BlockEndColumn, c.end) << c.word;
            EXPECT_EQ(window->Text.CaretLineCell, TextLineAt(window, c.line)) << c.word;
        } else {
            EXPECT_EQ(window->Text.BlockFlags, 0) << c.line << "," << c.column;
        }
    }
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh  end");   // no lines appended
}

TEST(SpellingSuggestion, TheItemTextAfterItsColon) {
    struct {
        const char* item;
        const char* suggestion;
    } cases[] = {
        {"&1 [62%]:  receive", "receive"}, {"12: tea", "tea"}, {"ten", "ten"}, {"3:", ""}, {"4:   ", ""},
        {"5: a:b", "a:b"},
    };
    for (auto& c : cases) EXPECT_EQ(SuggestionOfItem(c.item), c.suggestion) << c.item;
    std::string longItem = "1: " + std::string(100, 'w');   // only 64 characters of an item are read
    EXPECT_EQ(SuggestionOfItem(longItem.c_str()), std::string(61, 'w'));
}

TEST_F(SpellingMenuTest, ASuggestionReplacesTheMarkedWordInOneStep) {
    LoadLines({"we recieve it"});
    Caret(0, 4);
    std::string word = MarkWordAtCaret(window);
    std::vector<std::string> items = SpellingMenuItems(word);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "&1 [62%]:  receive");
    EXPECT_EQ(InsertSuggestion(window, items[0].c_str()), 1);
    EXPECT_EQ(Text(), "we receive it");
    EXPECT_EQ(window->Text.BlockFlags, 0);
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "we recieve it");

    head->subType |= kDocReadOnly;   // refused on a read-only document
    Caret(0, 4);
    MarkWordAtCaret(window);
    EXPECT_EQ(InsertSuggestion(window, items[0].c_str()), 0);
    EXPECT_EQ(Text(), "we recieve it");
    head->subType &= ~kDocReadOnly;
}

TEST_F(SpellingMenuTest, AddAndDeleteThroughThePopUp) {
    LoadLines({"a Zorp word"});
    Caret(0, 3);
    MarkWordAtCaret(window);
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_SPELL_ADD_WORD), 1);
    EXPECT_EQ(window->Text.BlockFlags, 0);
    EXPECT_GT(LookupWord("zorp", LexiconWords.data(), LexiconWords.size()), 0);
    // Without a lexicon file the change holds for this run only: "Beop".
    ASSERT_EQ(TheSoundFake().played.size(), 1u);
    std::string warned = TheSoundFake().played[0];
    EXPECT_EQ(warned, SoundResourceName(kSoundBeop));
    MarkWordAtCaret(window);
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_SPELL_DELETE_WORD), 1);
    EXPECT_EQ(LookupWord("zorp", LexiconWords.data(), LexiconWords.size()), 0);
    MarkWordAtCaret(window);
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_SPELL_ESCAPE), 1);
    EXPECT_EQ(window->Text.BlockFlags, 0);
    EXPECT_EQ(TheSoundFake().played.size(), 2u);
    EXPECT_EQ(TheSoundFake().played[1], warned);
    EXPECT_EQ(Text(), "a Zorp word");
}

}  // namespace
