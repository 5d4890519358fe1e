// Next misspelled word and bracket groups in the text editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "text/spelling.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"
#include "text/textgroups.h"

namespace {

// Gives each test a text window whose document has a path, since the path's extension decides
// which group and spelling commands act on it.
struct GroupsTest : TextWindowFixture {
    void SetUp() override { ResetSoundFake(); }
    void TearDown() override {
        // The word list is global, so words parsed by one test would otherwise still be known to
        // the next.
        LexiconWords.clear();
        TextWindowFixture::TearDown();
    }
    // Can be called again within a test: the new document becomes the window's active one and the
    // mark left by the previous case is dropped. The line count is one more than the lines given,
    // for the empty place below the last line.
    void LoadNamed(const char* path, const std::vector<std::string>& lines) {
        head = CreateDataFile(window, path, uint32_t(kEditorText) << 16);
        window->ActiveDataFile = head;
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
        window->Text.TextLineCount = int(lines.size()) + 1;
        window->Text.BlockFlags = 0;
    }
    // A signal may reach the fake as a plain beep or as a played sound, so both are added. The sum
    // grows until the next reset.
    int Beeps() { return TheSoundFake().beeps + int(TheSoundFake().played.size()); }
    // Start and end as line:column, the end column being one past the last marked character:
    // brackets at columns 1 and 7 give 0:1-0:8.
    std::string Block() {
        if (!window->Text.BlockFlags) return "none";
        return std::to_string(window->Text.BlockStartLine) + ":" + std::to_string(window->Text.BlockStartColumn) + "-" +
               std::to_string(window->Text.BlockEndLine) + ":" + std::to_string(window->Text.BlockEndColumn);
    }
};

TEST_F(GroupsTest, MarkGroupPairsBrackets) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int line, column;
        const char* block;   // "none" when refused
    };
    // In f(a{b}c) the brackets stand at columns 1, 3, 5 and 7. From column 5 the inner pair is
    // marked, 0:3-0:6; from the c at column 6 that pair is closed already, so the outer one is.
    const Case cases[] = {
        {"caret on an opening bracket marks its group", {"f(a{b}c)"}, 0, 1, "0:1-0:8"},
        {"caret on a closing bracket marks the group it closes", {"f(a{b}c)"}, 0, 5, "0:3-0:6"},
        {"caret inside", {"f(a{b}c)"}, 0, 6, "0:1-0:8"},
        {"kinds are not told apart", {"(x}"}, 0, 1, "0:0-0:3"},
        {"over lines", {"int f() {", "  if (a) {", "    b();", "  }", "}"}, 2, 4, "1:9-3:3"},
        {"brackets in a string literal do not count", {"f(\")\", x)"}, 0, 7, "0:1-0:9"},
        {"brackets after the line comment do not count", {"g(a // )", "  )"}, 1, 0, "0:1-1:3"},
        {"brackets in a block comment count", {"h(a /* ) */ b)"}, 0, 1, "0:1-0:8"},
        {"no enclosing group", {"a b c"}, 0, 2, "none"},
        {"unclosed group", {"f(a b"}, 0, 3, "none"},
    };
    for (const Case& c : cases) {
        LoadNamed("C:\\src\\x.cpp", c.lines);
        Caret(c.line, c.column);
        // The count runs on over the cases, so each is judged by its difference: none for a marked
        // group, one for a refusal.
        int before = Beeps();
        int marked = MarkGroup(window);
        EXPECT_EQ(Block(), c.block) << c.name;
        EXPECT_EQ(marked, std::string(c.block) != "none") << c.name;
        EXPECT_EQ(Beeps() - before, marked ? 0 : 1) << c.name;
        if (marked) EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked) << c.name;
        EXPECT_EQ(window->Text.CaretColumn, c.column) << "the caret stays: " << c.name;
    }
}

TEST_F(GroupsTest, TopAndBottomOfGroupCountCurlyBracketsOnly) {
    LoadNamed("x.c", {"a {", "  b { c ( }", "  d }", "}"});
    Caret(1, 4);   // on the inner "{": its own bracket is not counted
    EXPECT_EQ(TopOfGroup(window), 1);
    EXPECT_EQ(window->Text.CaretLineIndex, 0);
    EXPECT_EQ(window->Text.CaretColumn, 2);
    Caret(1, 10);   // on the inner "}": the next unmatched "}" after it
    EXPECT_EQ(BottomOfGroup(window), 1);
    EXPECT_EQ(window->Text.CaretLineIndex, 2);
    EXPECT_EQ(window->Text.CaretColumn, 4);
    // The last bracket does not count itself and nothing follows it.
    Caret(3, 0);
    EXPECT_EQ(BottomOfGroup(window), 0);

    LoadNamed("notes", {"{ a }"});   // mode 0 refuses
    Caret(0, 2);
    EXPECT_EQ(TopOfGroup(window), 0);
    EXPECT_EQ(MarkGroup(window), 0);
    // Same document and caret that MarkGroup has just refused.
    EXPECT_EQ(MarkBracketGroup(window), 1) << "always C-like";
    EXPECT_EQ(Block(), "0:0-0:5");
}

TEST_F(GroupsTest, RefusedBeyondTheText) {
    LoadNamed("x.c", {"{ a }"});
    Caret(0, 5);   // at the end of the last line
    EXPECT_EQ(MarkGroup(window), 0);
    Caret(1, 0);
    EXPECT_EQ(TopOfGroup(window), 0);
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(GroupsTest, NextMisspelledWordFollowsTheMode) {
    std::string words = "a\r\ncomment\r\ndon't\r\nhello\r\nint\r\nthe\r\nworld\r\n";
    ResourceLineReader reader = ResourceBytesReader(words.data(), words.size());
    ParseLexicon(&reader, LexiconWords);

    // The unknown word at column 4 is code and is passed over; the one at column 32 follows the
    // comment marks.
    LoadNamed("x.cpp", {"int speling = 1; // the comment mispeled", "x"});
    Caret(0, 0);
    EXPECT_EQ(NextMisspelledWord(window), 1);
    EXPECT_EQ(window->Text.CaretColumn, 32) << "only comment words are tested";
    // The search goes on behind the word just found, and the x on the next line is code again.
    EXPECT_EQ(NextMisspelledWord(window), 0);

    LoadNamed("x.c", {"// mispeled"});   // not in the command's list
    Caret(0, 0);
    EXPECT_EQ(NextMisspelledWord(window), 0);

    // HTML and x86 are missing from the word list yet are not reported, and don't is looked up
    // with its apostrophe.
    LoadNamed("NOTES.TXT", {"hello HTML x86 don't", "the\twrld a"});
    Caret(0, 0);
    EXPECT_EQ(NextMisspelledWord(window), 1);
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 8) << "a display column, after the tab";
    EXPECT_EQ(NextMisspelledWord(window), 0);
    // One for each of the three searches that found nothing; a hit is silent.
    EXPECT_EQ(Beeps(), 3);
}

}  // namespace
