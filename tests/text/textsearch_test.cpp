// Find, replace and go to line: where hits land and what they mark, the
// pattern language through FindText, escapes in replacements, Replace All
// ending on empty matches and on replacements holding the search text, text
// inserted with line breaks, and Go To Line past the end.
#include "text/textsearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/programstate.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

struct SearchFixture : TextWindowFixture {
    void Load(const std::vector<std::string>& lines) {
        LoadLines(lines);
        window->Text.LineHeight = 16;
        window->Text.TextClientHeight = 16 * 10;
        ResetSoundFake();
        TimerTicks = 5000;
    }
    int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    // "line:column-endcolumn" of the hit's block, or "miss".
    std::string Find(const char* pattern, int flags, int after) {
        TimerTicks += 20;
        if (!FindText(window, pattern, flags, after)) return "miss";
        EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);
        EXPECT_EQ(window->Text.CaretColumn, window->Text.BlockStartColumn);
        return std::to_string(window->Text.CaretLineIndex) + ":" + std::to_string(window->Text.BlockStartColumn) + "-" +
               std::to_string(window->Text.BlockEndColumn);
    }
};

TEST_F(SearchFixture, HitsLandFromTheCaretOnAndAreMarked) {
    Load({"abc a-c ac", "\tfoo bar", "word sword words", "x"});
    struct {
        int line, column;
        const char* pattern;
        int flags, after;
        const char* hit;
    } cases[] = {
        {0, 0, "a?c", 0, 0, "0:0-3"},
        {0, 0, "a?c", 0, 1, "0:4-7"},              // Find Next starts one character on
        {0, 4, "a?c", 0, 0, "0:4-7"},              // the dialog's search finds the hit at the caret
        {0, 8, "a?c", 0, 0, "miss"},               // 'ac' is no match
        {0, 0, "FOO", 0, 0, "1:8-11"},             // after a tab: display columns
        {0, 0, "FOO", kTextSearchCaseSensitive, 0, "miss"},
        {2, 6, "word", kTextSearchWholeWord, 0, "2:6-10"}, // the search start counts as a word start
        {2, 7, "word", kTextSearchWholeWord, 0, "miss"},
        {0, 10, "foo", 0, 0, "1:8-11"},            // at the line's end: the next line
        {0, 0, "<x", 0, 0, "3:0-1"},
        {3, 0, "<x", 0, 1, "miss"},                // "<" on the caret line only from column 0, not next
        {0, 0, "[0-9]", 0, 0, "0:5-6"},            // no ranges: 0, '-' and 9 only
        {0, 0, "a^ c", 0, 0, "0:0-3"},             // any character but a blank
        {0, 1, "a^ c", 0, 0, "0:4-7"},
        {0, 0, "a\\?c", 0, 0, "miss"},
        {0, 0, "a?c", kTextSearchVerbatim, 0, "miss"},
        {0, 0, "bar>", 0, 0, "1:12-15"},
    };
    for (auto& c : cases) {
        Caret(c.line, c.column);
        window->Text.BlockFlags = 0;
        EXPECT_EQ(Find(c.pattern, c.flags, c.after), c.hit) << c.pattern << " from " << c.line << "," << c.column;
    }
}

TEST_F(SearchFixture, AMissBeepsAndChangesNothing) {
    Load({"abc"});
    Caret(0, 1);
    window->Text.BlockFlags = kBlockColumn | kBlockMarked;
    EXPECT_EQ(FindText(window, "zzz", 0, 0), 0u);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(window->Text.CaretColumn, 1);
    EXPECT_EQ(window->Text.BlockFlags, kBlockColumn | kBlockMarked);
}

TEST_F(SearchFixture, AFarLineIsBroughtIntoTheWindow) {
    std::vector<std::string> lines(100, "x");
    lines[60] = "needle";
    Load(lines);
    uint32_t hit = FindText(window, "needle", 0, 0);
    EXPECT_EQ(SearchResultLength(hit), 6);
    EXPECT_EQ(window->Text.CaretLineIndex, 60);
    EXPECT_EQ(window->Text.TopLineIndex, 55);
}

TEST(ReplacementEscapes, BackslashesGiveTheNextCharacterOrATab) {
    EXPECT_EQ(ExpandReplacementEscapes("\\\\"), "\\");
    EXPECT_EQ(ExpandReplacementEscapes("a\\tb\\T"), "a\tb\t");
    EXPECT_EQ(ExpandReplacementEscapes("a\\"), "a");
    EXPECT_EQ(ExpandReplacementEscapes("\\n"), "n");
    EXPECT_EQ(ExpandReplacementEscapes(nullptr), "");
}

TEST_F(SearchFixture, ReplacingAHitIsOneUndoStep) {
    Load({"one two one"});
    ASSERT_NE(FindText(window, "two", 0, 0), 0u);
    ASSERT_EQ(ReplaceFoundText(window, "2\\t"), 1);
    EXPECT_EQ(Text(), "one 2\t one");
    EXPECT_EQ(window->Text.CaretColumn, 8);   // after the inserted text
    EXPECT_EQ(window->Text.BlockFlags, 0);
    EXPECT_EQ(ReplaceFoundText(window, "x"), 0);   // no marked block
    UndoTextEvent(window, 0);
    EXPECT_EQ(Text(), "one two one");
}

TEST_F(SearchFixture, ReplaceAllEndsAndRefusesEmptyMatches) {
    Load({"aaa", "b a"});
    EXPECT_EQ(ReplaceAllText(window, "a", "aa", 0), 4);   // the replacement holds the search text
    EXPECT_EQ(Text(), "aaaaaa/b aa");
    Caret(0, 0);
    EXPECT_EQ(ReplaceAllText(window, "", "x", 0), 0);
    EXPECT_EQ(ReplaceAllText(window, "<>", "x", 0), 0);   // a pattern without elements
    EXPECT_EQ(ReplaceAllText(window, "*", "x", 0), 0);
    EXPECT_EQ(Text(), "aaaaaa/b aa");
    Caret(0, 0);
    EXPECT_EQ(ReplaceAllText(window, "aa", "", 0), 4);
    EXPECT_EQ(Text(), "/b ");
}

// Replace All is one step: Un-Do Event takes back every replacement, Re-Do
// Event does them all again, and the step before it stays a step of its own.
TEST_F(SearchFixture, ReplaceAllIsOneUndoStep) {
    Load({"one a two a", "a", "b a a"});
    Caret(2, 0);
    TypeTextChar(window, 'z');   // the step before
    TimerTicks += 20;
    Caret(0, 0);
    ASSERT_EQ(ReplaceAllText(window, "a", "AA", 0), 5);
    const std::string replaced = "one AA two AA/AA/zb AA AA";
    EXPECT_EQ(Text(), replaced);
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "one a two a/a/zb a a");
    EXPECT_EQ(window->Text.CaretLineIndex, 0);
    EXPECT_EQ(window->Text.CaretColumn, 0);
    EXPECT_EQ(NeedsSaving(head), 1) << "the typed character is still there";
    EXPECT_EQ(RedoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), replaced);
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "one a two a/a/b a a");
    EXPECT_EQ(NeedsSaving(head), 0) << "back at the saved state";
    EXPECT_EQ(RedoTextEvent(window, 0), 1);
    EXPECT_EQ(RedoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), replaced);
    EXPECT_EQ(RedoTextEvent(window, 0), 0) << "nothing more to redo";
    EXPECT_EQ(NeedsSaving(head), 1);
}

// Three documents in one window: the first (active) and a third text, with
// a drawing between them that the search passes over.
struct DocumentsFixture : SearchFixture {
    Cell* drawing = nullptr;
    Cell* third = nullptr;
    void SetUp() override {
        Load({"alpha needle", "beta"});
        drawing = CreateDataFile(window, nullptr, uint32_t(kEditorDrawing) << 16);
        third = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
        for (const char* line : {"gamma", "delta needle"}) AppendTextLine(third, line);
        window->ActiveDataFile = head;
    }
    std::string Lines(Cell* document) {
        std::string all;
        for (Cell* m = NextMember(document); m != document; m = NextMember(m))
            if (m->tag == kTagTextLine) all += (all.empty() ? "" : "/") + TextLineString(m);
        return all;
    }
};

TEST_F(DocumentsFixture, TheSearchGoesOnIntoTheOtherTextDocuments) {
    Caret(1, 0);   // behind the first document's hit
    EXPECT_EQ(Find("needle", 0, 0), "miss") << "without the bit the search stays in its document";
    EXPECT_EQ(window->ActiveDataFile, head);
    EXPECT_EQ(Find("needle", kTextSearchOtherDocuments, 0), "1:6-12");
    EXPECT_EQ(window->ActiveDataFile, third);
    EXPECT_EQ(window->Text.TextLineCount, 3) << "the view counts the document it moved to";
    EXPECT_EQ(Find("needle", kTextSearchOtherDocuments, 1), "0:6-12");   // round the ring
    EXPECT_EQ(window->ActiveDataFile, head);
    // Never back to the top of the document the search began in.
    Caret(1, 0);
    EXPECT_EQ(Find("alpha", kTextSearchOtherDocuments, 0), "miss");
    EXPECT_EQ(window->ActiveDataFile, head);
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 0);
}

TEST_F(DocumentsFixture, ReplaceAllAcrossDocumentsEndsWhenTheReplacementMatches) {
    Caret(0, 0);
    EXPECT_EQ(ReplaceAllText(window, "needle", "needle and needle", kTextSearchOtherDocuments), 2);
    EXPECT_EQ(Lines(head), "alpha needle and needle/beta");
    EXPECT_EQ(Lines(third), "gamma/delta needle and needle");
    // One step in each document.
    window->ActiveDataFile = third;
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Lines(third), "gamma/delta needle");
    EXPECT_EQ(UndoTextEvent(window, 0), 0);
    window->ActiveDataFile = head;
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Lines(head), "alpha needle/beta");
    EXPECT_EQ(UndoTextEvent(window, 0), 0);
}

TEST_F(SearchFixture, InsertedTextBreaksLinesAtCrLfAndLfAndDropsNul) {
    Load({"head|tail", "next"});
    Caret(0, 5);
    PushCaretUndo(window, kUndoNewStep);
    InsertTextAtCaret(window, std::string_view("1\r\n2\n3\0x", 8));
    EXPECT_EQ(Text(), "head|1/2/3xtail/next");
    EXPECT_EQ(window->Text.CaretLineIndex, 2);
    EXPECT_EQ(window->Text.CaretColumn, 2);
    EXPECT_EQ(window->Text.TextLineCount, 5);
    UndoTextEvent(window, 0);
    EXPECT_EQ(Text(), "head|tail/next");
    EXPECT_EQ(window->Text.TextLineCount, 3);
}

TEST_F(SearchFixture, GoToLineClampsToTheLineCount) {
    Load({"a", "b", "c"});
    EXPECT_EQ(GotoTextLine(window, 1), 1);
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(GotoTextLine(window, 999), 4);
    EXPECT_EQ(GotoTextLine(window, -5), 0);
    UndoTextEvent(window, 0);
    EXPECT_EQ(window->Text.CaretLineIndex, 4);
}

TEST_F(SearchFixture, GetBlockWordCopiesAOneLineCharacterBlock) {
    Load({"a\tword here"});
    window->Text.BlockFlags = kBlockStream | kBlockMarked;
    window->Text.BlockStartColumn = 8;
    window->Text.BlockEndColumn = 12;
    EXPECT_EQ(GetBlockWord(window), "word");
    window->Text.BlockEndLine = 1;
    EXPECT_EQ(GetBlockWord(window), "");
}

}  // namespace
