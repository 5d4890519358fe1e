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
#include "shell/resourcetext.h"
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

TEST_F(SpellingMenuTest, TheWordUnderTheCaretIsMarked) {
    struct Case { const char* line; int column; const char* word; };
    const Case cases[] = {
        {"we recieve it", 5, "recieve"}, {"John's_car2 x", 0, "John's_car2"}, {"a  b", 2, ""}, {"ab", 2, ""},
        {"\tword", 9, "word"},
    };
    for (const Case& c : cases) {
        LoadLines({c.line});
        Caret(0, c.column);
        EXPECT_EQ(MarkWordAtCaret(window), c.word) << c.line;
        EXPECT_EQ(BlockFlags(window), *c.word ? kBlockStream | kBlockMarked : 0) << c.line;
        BlockFlags(window) = 0;
    }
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
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "we recieve it");
}

TEST_F(SpellingMenuTest, AddAndDeleteThroughThePopUp) {
    LoadLines({"a Zorp word"});
    Caret(0, 3);
    MarkWordAtCaret(window);
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_SPELL_ADD_WORD), 1);
    EXPECT_EQ(BlockFlags(window), 0);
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
    EXPECT_EQ(BlockFlags(window), 0);
    EXPECT_EQ(TheSoundFake().played.size(), 2u);
    EXPECT_EQ(TheSoundFake().played[1], warned);
}

}  // namespace
