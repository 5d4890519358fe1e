// Table columns and letter case of the text editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"
#include "text/textcolumns.h"
#include "text/textedit.h"
#include "text/textundo.h"

namespace {

// Flattens the lines into one string with '/' between them and none at the end, so a lost or added
// line fails a comparison just as a changed one does. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (size_t i = 0; i < lines.size(); i++) all += (i ? "/" : "") + lines[i];
    return all;
}

TEST(TableColumns, ColumnizeCases) {
    // allLines goes straight to ColumnizeTableLines: 1 shares one set of widths over all table
    // lines, 0 gives each unbroken run of them its own. With "|a|1", "|bbb|22", "x", "|c|333", the
    // last line becomes "|c  |333" under 1 but stays "|c|333" under 0. A null expected means the
    // text is not compared in the loop.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int allLines;
        const char* expected;
    };
    // In the first case 12.25 has two digits before the point, so 1.5 and 3 each get one leading
    // blank, while the heading stays at the left.
    const Case cases[] = {
        {"numbers aligned on the point under a text heading", {"|Qty", "|1.5", "|12.25", "|3"}, 1,
         "|Qty/| 1.5/|12.25/| 3"},
        {"text columns padded", {"|a|bbb|c", "|dd|e|f"}, 1, "|a |bbb|c/|dd|e  |f"},
        {"heading of digits aligned as a number", {"|12 apples|x", "|3|y", "|100|z"}, 1,
         "|       12 apples|x/|        3|y/|      100|z"},
        {"a text cell below the heading makes the column text", {"|n", "|1", "|abc", "|22"}, 1, "|n/|1/|abc/|22"},
        {"empty cell in a numeric column becomes blanks", {"|v|w", "|1.25|x", "||y", "|10|z"}, 1,
         "|v    |w/| 1.25|x/|     |y/|10   |z"},
        {"blanks around cells dropped, trailing blanks removed", {"|  a  |  1 ", "| bb | 22   "}, 1, "|a | 1/|bb|22"},
        {"negative numbers", {"|-1.5", "|20", "|-300.25"}, 1, "|  -1.5/|  20/|-300.25"},
        {"other lines untouched, one set over all tables", {"|a", "text", "|bbb"}, 1, "|a/text/|bbb"},
        {"runs each get their own widths", {"|a", "text", "|bbb"}, 0, "|a/text/|bbb"},
        {"a run shares widths", {"|a|1", "|bbb|22", "x", "|c|333"}, 0, "|a  | 1/|bbb|22/x/|c|333"},
        {"all lines share widths", {"|a|1", "|bbb|22", "x", "|c|333"}, 1, "|a  |  1/|bbb| 22/x/|c  |333"},
        {"trailing bar kept", {"|a|", "|bb|"}, 1, "|a |/|bb|"},
        {"wide cells never wrap", {"|" + std::string(300, 'w') + "|1", "|x|2"}, 1,
         nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        ColumnizeTableLines(lines, c.allLines);
        // The wide case has no expected text, and comparing a string with a null pointer would be
        // undefined, so here it is only run.
        if (c.expected) EXPECT_EQ(Joined(lines), c.expected) << c.name;
    }
    // The 300-character cell sets the column width, so "x" needs 299 blanks before the next bar.
    // The strings are built at run time because they are too long to write out.
    std::vector<std::string> wide = {"|" + std::string(300, 'w') + "|1", "|x|2"};
    ColumnizeTableLines(wide, 1);
    EXPECT_EQ(wide[1], "|x" + std::string(299, ' ') + "|2");
}

// Compares the compacted form of the aligned lines with the compacted form of the originals, not
// with the originals themselves: the second table already has blanks beside its bars, which
// compacting need not preserve.
TEST(TableColumns, CompactUndoesColumnize) {
    const std::vector<std::string> tables[] = {
        {"|Qty|name", "|1.5|bolt", "|12.25|nut", "|3|"},
        {"| a | b |", "|  1|2.5  |"},
    };
    for (const std::vector<std::string>& table : tables) {
        std::vector<std::string> columnized = table, compact = table;
        ColumnizeTableLines(columnized, 1);
        for (std::string& line : columnized) line = CompactTableLine(line);
        for (std::string& line : compact) line = CompactTableLine(line);
        EXPECT_EQ(Joined(columnized), Joined(compact));
    }
    // A line without a bar keeps even its trailing blanks.
    EXPECT_EQ(CompactTableLine("no table  "), "no table  ");
}

// The sound fake is shared between tests, so it is cleared before each one; otherwise the exact
// count of sounds below would depend on what ran earlier.
struct TextColumnsTest : TextWindowFixture {
    void SetUp() override { ResetSoundFake(); }
};

TEST_F(TextColumnsTest, ColumnizeInTheDocumentIsOneUndoStep) {
    LoadLines({"|Qty|x", "plain\tline", "|1.5\t|y", "|12.25|z"});
    // Two lines change here, the heading and the 1.5 line, and the single undo below must restore
    // both, including the tab after 1.5. The tab in the plain line is never touched.
    EXPECT_EQ(AlignTableColumns(window, 1), 1);
    EXPECT_EQ(Text(), "|Qty  |x/plain\tline/| 1.5 |y/|12.25|z");
    EXPECT_TRUE(head->subType & kDocModified);
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "|Qty|x/plain\tline/|1.5\t|y/|12.25|z");

    EXPECT_EQ(CompactTableColumns(window), 1);
    EXPECT_EQ(Text(), "|Qty|x/plain\tline/|1.5|y/|12.25|z");
    EXPECT_EQ(CompactTableColumns(window), 0) << "nothing left to compact";
}

TEST_F(TextColumnsTest, ReadOnlyDocumentsAreRefused) {
    LoadLines({"|a|b", "|ccc|d"});
    // Aligning would have to pad "a" to three characters, so unchanged text shows a refusal and
    // not merely a lack of work.
    head->subType |= kDocReadOnly;
    EXPECT_EQ(AlignTableColumns(window, 1), 0);
    EXPECT_EQ(Text(), "|a|b/|ccc|d");
}

TEST_F(TextColumnsTest, SentenceCaseOfBlocks) {
    LoadLines({"hello. how ARE you? fine", "AND you! ok"});
    window->Text.BlockFlags = kBlockStream | kBlockMarked;
    window->Text.BlockStartLine = 0;
    window->Text.BlockStartColumn = 0;
    window->Text.BlockEndLine = 1;
    // Column 7 of the second line is the '!', so the block ends after "you". "ok" lies outside it
    // and stays lower case although it follows a stop.
    window->Text.BlockEndColumn = 7;
    EXPECT_EQ(SentenceCaseBlock(window), 1);
    EXPECT_EQ(Text(), "Hello. How are you? Fine/and you! ok") << "the flag carries over lines; the end is exclusive";
    EXPECT_EQ(window->Text.BlockFlags, 0);

    LoadLines({"ab CD ef", "GH ij KL"});
    window->Text.BlockFlags = kBlockColumn | kBlockMarked;
    window->Text.BlockStartLine = 1;
    window->Text.BlockEndLine = 0;
    window->Text.BlockStartColumn = 4;
    window->Text.BlockEndColumn = 3;
    EXPECT_EQ(SentenceCaseBlock(window), 1);
    EXPECT_EQ(Text(), "ab Cd ef/GH ij KL") << "no capital after the line end without a stop";

    window->Text.BlockFlags = kBlockLines | kBlockMarked;
    EXPECT_EQ(SentenceCaseBlock(window), 0);
    // The refusal may be either a beep or a played sound, so both are added up. A total of 1 also
    // shows that the two successful calls above were silent.
    EXPECT_EQ(TheSoundFake().beeps + int(TheSoundFake().played.size()), 1);
}

TEST_F(TextColumnsTest, LowerCaseWordStepsToTheNextWord) {
    LoadLines({"SAY HELLO", "  World2X, end"});
    Caret(0, 4);
    EXPECT_EQ(LowerCaseWord(window), 1);
    EXPECT_EQ(Text(), "SAY hello/  World2X, end");
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 2);
    EXPECT_EQ(LowerCaseWord(window), 1);
    EXPECT_EQ(Text(), "SAY hello/  world2x, end");
    // The digit belongs to the word: "World2X" fills columns 2 to 8, and the caret skips the comma
    // and blank to "end" in column 11.
    EXPECT_EQ(window->Text.CaretColumn, 11);
    // "end" is already in lower case, yet the call returns 1 because the caret still moves. Only
    // the next call, with no word left, returns 0.
    EXPECT_EQ(LowerCaseWord(window), 1);
    EXPECT_EQ(window->Text.CaretColumn, 14) << "the end of the last line";
    EXPECT_EQ(LowerCaseWord(window), 0);
}

}  // namespace
