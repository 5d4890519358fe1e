// Editing primitives of the text editor: typing and deleting as tables of
// line, caret and key against the resulting line; splits and joins at the
// document's ends; padding; blocks; sorting; word moves; and that long lines
// are edited whole.
#include "text/textedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "core/undo.h"
#include "platform/posix/sound_fake.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

// A text window showing a document of the given lines, caret at (0, 0).
struct TextFixture : TextWindowFixture {
    void Load(const std::vector<std::string>& lines) {
        LoadLines(lines);
        RecountTextWidth(window);
        window->Text.LineHeight = 16;
        window->Text.CharWidth = 8;
        window->Text.TextClientHeight = 16 * 40;
        ResetSoundFake();
    }
    // The lines joined by '/'; a line's stored width is checked on the way.
    std::string Text() {
        std::string all;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag != kTagTextLine) continue;
            std::string line = TextLineString(m);
            EXPECT_EQ(m->value, TextDisplayWidth(line.c_str())) << line;
            if (!all.empty() || m != FirstLine()) all += '/';
            all += line;
        }
        return all;
    }
    Cell* FirstLine() {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kTagTextLine) return m;
        return nullptr;
    }
    void Type(int c) { TypeTextChar(window, c); }
};

// ---- Typing and deleting in one line: column-preserving edits.

struct KeyCase {
    const char* line;
    int column;
    int key;
    const char* after;
    int caret;
};

TEST_F(TextFixture, KeysInOneLineKeepTheColumnsBeyondTheNextGap) {
    const KeyCase cases[] = {
        {"ab  cd", 1, 'x', "axb cd", 2},          // the blank pair absorbs it: cd stays
        {"ab.  cd", 0, 'x', "xab.  cd", 1},       // two blanks after '.' are no gap
        {"ab  cd", 0, kCharDeleteAtCaret, "b   cd", 0},
        {"ab  cd", 2, kCharBackspace, "a   cd", 1},
        {"ab   cd", 2, 'x', "abx  cd", 3},        // typing over a run of blanks shortens it
        {"abc", 3, 'd', "abcd", 4},
        {"", 0, 'q', "q", 1},
        {"ab", 5, 'x', "ab   x", 6},              // beyond the end: padded first
        {"a\tb", 0, 'x', "xa\tb", 1},             // a wide tab keeps b on its stop
        {"abcdefg\t\tz", 7, 'x', "abcdefgx\tz", 8}, // a one-column tab before a tab is replaced
        {"a\tb", 3, kCharDeleteAtCaret, "a  b", 3}, // the tab split by the caret loses its last column
        {"|ab |cd|", 1, 'x', "|xab|cd|", 2},      // a table cell keeps its width
        {"|ab |cd|", 1, kCharDeleteAtCaret, "|b  |cd|", 1},
        {"|ab|", 1, kCharBackspace, "|ab|", 1},   // right after a bar: refused
        {"|ab |cd|", 3, kCharBackspace, "|a  |cd|", 2},
        {"x  \ty", 0, kCharDeleteAtCaret, "   \ty", 0},  // the pair absorbs it: the tab stays
        {"a  b  c", 1, kCharDeleteAtCaret, "a b   c", 1}, // from a gap the pull runs to the next gap
    };
    for (const KeyCase& c : cases) {
        Load({c.line});
        Caret(0, c.column);
        Type(c.key);
        EXPECT_EQ(Text(), c.after) << "'" << c.line << "' at " << c.column << " key " << c.key;
        EXPECT_EQ(window->Text.CaretColumn, c.caret) << c.line;
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(TextFixture, TabInATableLineMovesToTheNextCellAndEnterMovesDown) {
    Load({"|ab |cd|", "next"});
    Caret(0, 1);
    Type(kCharTab);
    EXPECT_EQ(window->Text.CaretColumn, 5);
    Type(kCharEnter);
    EXPECT_EQ(Text(), "|ab |cd|/next");
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 0);
    Caret(0, 7);
    Type(kCharTab);
    Type(kCharTab);   // no further bar
    EXPECT_EQ(TheSoundFake().played.size() + size_t(TheSoundFake().beeps), 1u);
}

// ---- Splits and joins.

TEST_F(TextFixture, EnterAndDeleteSplitAndJoinLinesAtTheDocumentsEnds) {
    Load({"first", "last"});
    Caret(0, 0);
    Type(kCharEnter);   // at column 0: an empty line above the text
    EXPECT_EQ(Text(), "/first/last");
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.TextLineCount, 4);

    Caret(2, 4);
    Type(kCharEnter);   // at the end of the last line: an empty line below it
    EXPECT_EQ(Text(), "/first/last/");
    Caret(2, 2);
    Type(kCharEnter);
    EXPECT_EQ(Text(), "/first/la/st/");

    Caret(3, 2);
    Type(kCharDeleteAtCaret);   // at the end of a line: the next one joins
    EXPECT_EQ(Text(), "/first/la/st");
    Caret(3, 5);
    Type(kCharDeleteAtCaret);   // beyond the end of the last line: only padding
    EXPECT_EQ(Text(), "/first/la/st   ");
    TrimCaretLine(window);
    EXPECT_EQ(Text(), "/first/la/st");

    Caret(0, 0);
    Type(kCharDeleteAtCaret);   // the empty first line takes the second
    EXPECT_EQ(Text(), "first/la/st");
    Caret(1, 0);
    Type(kCharBackspace);       // column 0 beeps and joins nothing
    EXPECT_EQ(Text(), "first/la/st");
    EXPECT_EQ(TheSoundFake().played.size() + size_t(TheSoundFake().beeps), 1u);
}

TEST_F(TextFixture, TypingBelowTheLastLineAppendsLinesUpToTheCaret) {
    Load({"a"});
    Caret(3, 1);
    Type('z');
    EXPECT_EQ(Text(), "a///" " z");
    EXPECT_EQ(window->Text.TextLineCount, 4);
}

// ---- Padding and columns.

TEST(TextColumns, PadToColumnSplitsTabsAndExtendsShortTexts) {
    struct {
        const char* text;
        int column;
        const char* padded;
        size_t position;
    } cases[] = {
        {"a\tb", 3, "a  \tb", 3},
        {"ab", 10, "ab\t  ", 5},
        {"ab", 2, "ab", 2},
        {"abc", 1, "abc", 1},
        {"", 17, "\t\t ", 3},
        {"\t", 8, "\t", 1},
    };
    for (auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(PadToColumn(text, c.column), c.position) << c.text;
        EXPECT_EQ(text, c.padded) << c.text;
        EXPECT_EQ(DisplayColumn(text.c_str(), c.position), c.column) << c.text;
    }
    EXPECT_EQ(DisplayColumn(nullptr, 4), 0);
    EXPECT_EQ(DisplayColumn("a\tb", 99), 9);
}

// ---- Long lines: edited whole, never cut.

TEST_F(TextFixture, ALineAtTheReadersLimitIsEditedWhole) {
    std::string longLine(262143, 'x');
    Load({longLine});
    Caret(0, 262143);
    Type('y');
    Caret(0, 0);
    Type(kCharDeleteAtCaret);
    std::string text = TextLineString(FirstLine());
    EXPECT_EQ(text.size(), 262143u);
    EXPECT_EQ(text.back(), 'y');
    EXPECT_EQ(MemberDisplayWidth(FirstLine()), 262143);
    EXPECT_EQ(UndoTextEvent(window, 1), 1);
    EXPECT_EQ(TextLineString(FirstLine()), longLine);
}

// ---- Blocks.

struct BlockCase {
    int flags, startLine, startColumn, endLine, endColumn;
    const char* after;
    int caretLine, caretColumn;
};

TEST_F(TextFixture, DeletingStreamColumnAndLineBlocks) {
    const BlockCase cases[] = {
        {kBlockStream | kBlockMarked, 0, 1, 0, 3, "ad/efgh/ijkl/mnop", 0, 1},
        {kBlockStream | kBlockMarked, 2, 1, 0, 2, "abjkl/mnop", 0, 2},     // corners in either order
        {kBlockColumn | kBlockMarked, 3, 2, 1, 1, "abcd/eh/il/mp", 3, 1},
        {kBlockLines | kBlockMarked, 2, 0, 1, 0, "abcd/mnop", 1, 0},
        {kBlockStream | kBlockMarked, 3, 2, 3, 9, "abcd/efgh/ijkl/mn", 3, 2}, // end beyond the line
    };
    for (const BlockCase& c : cases) {
        Load({"abcd", "efgh", "ijkl", "mnop"});
        window->Text.BlockFlags = c.flags;
        window->Text.BlockStartLine = c.startLine;
        window->Text.BlockStartColumn = c.startColumn;
        window->Text.BlockEndLine = c.endLine;
        window->Text.BlockEndColumn = c.endColumn;
        Caret(1, 1);
        Type(0);   // a key without a character does nothing
        PushCaretUndo(window, kUndoNewStep);
        PushBlockUndo(window, kUndoJoinStep);
        ASSERT_EQ(DeleteTextBlock(window), 1);
        EXPECT_EQ(Text(), c.after) << c.flags << " " << c.startLine;
        if (c.flags & kBlockLines) EXPECT_EQ(window->Text.CaretLineIndex, c.caretLine);
        else {
            EXPECT_EQ(window->Text.CaretLineIndex, c.caretLine) << c.after;
            EXPECT_EQ(window->Text.CaretColumn, c.caretColumn) << c.after;
        }
        // One undo step gives the text and the block back.
        EXPECT_EQ(UndoTextEvent(window, 0), 1);
        EXPECT_EQ(Text(), "abcd/efgh/ijkl/mnop");
        EXPECT_EQ(window->Text.BlockFlags, c.flags);
        EXPECT_EQ(window->Text.CaretLineIndex, 1);
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(TextFixture, TypingOverAMarkedBlockReplacesIt) {
    Load({"hello world"});
    window->Text.BlockFlags = kBlockStream | kBlockMarked;
    window->Text.BlockStartColumn = 0;
    window->Text.BlockEndColumn = 5;
    Caret(0, 5);
    Type('J');
    EXPECT_EQ(Text(), "J world");
    EXPECT_EQ(window->Text.BlockFlags, 0);
    UndoTextEvent(window, 0);
    EXPECT_EQ(Text(), "hello world");
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);
}

TEST_F(TextFixture, SortingAColumnBlockIsOneStepWithLowerCaseFirst) {
    Load({"1 b", "2 B", "3 a", "4 c"});
    window->Text.BlockFlags = kBlockColumn | kBlockMarked;
    window->Text.BlockStartLine = 0;
    window->Text.BlockEndLine = 3;
    window->Text.BlockStartColumn = 2;
    window->Text.BlockEndColumn = 2;
    ASSERT_EQ(SortColumnBlock(window), 1);
    EXPECT_EQ(Text(), "3 a/1 b/2 B/4 c");
    EXPECT_EQ(window->Text.BlockFlags, 0);
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "1 b/2 B/3 a/4 c");
    EXPECT_EQ(UndoTextEvent(window, 0), 0);

    window->Text.BlockFlags = kBlockStream | kBlockMarked;
    EXPECT_EQ(SortColumnBlock(window), 0);   // only a column block sorts
}

TEST_F(TextFixture, SortingManyLinesStoresOnlyTheMovedLines) {
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; i++) lines.push_back(std::to_string((i * 7919) % 5000 + 100000));
    Load(lines);
    window->Text.BlockFlags = kBlockColumn | kBlockMarked;
    window->Text.BlockStartLine = 0;
    window->Text.BlockEndLine = 4999;
    window->Text.BlockStartColumn = 0;
    window->Text.BlockEndColumn = 5;
    long long before = CellPoolFreeCount();
    ASSERT_EQ(SortColumnBlock(window), 1);
    // One record per line at most (and the cells of each new text), not two
    // per swap of a bubble sort.
    EXPECT_LT(before - CellPoolFreeCount(), 5000 * 3 + 10);
    EXPECT_EQ(TextLineString(FirstLine()), "100000");
    UndoTextEvent(window, 0);
    EXPECT_EQ(TextLineString(FirstLine()), lines[0]);
}

// ---- Word moves.

TEST_F(TextFixture, WordMovesStopAtWordStartsAndCrossLines) {
    Load({"foo.bar baz", "  next"});
    Caret(0, 0);
    NextWord(window);
    EXPECT_EQ(window->Text.CaretColumn, 4);   // foo.bar stops at bar
    NextWord(window);
    EXPECT_EQ(window->Text.CaretColumn, 8);
    NextWord(window);   // from the last word on to the next line
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.CaretColumn, 2);
    PreviousWord(window);
    EXPECT_EQ(window->Text.CaretLineIndex, 0);
    EXPECT_EQ(window->Text.CaretColumn, 8);
    Caret(0, 0);
    EXPECT_EQ(PreviousWord(window), 0);   // the document's start beeps
}

TEST_F(TextFixture, DeleteWordRightTakesTheWordAndItsBlanks) {
    Load({"foo  bar", "foo.bar"});
    Caret(0, 0);
    DeleteWordRight(window);
    EXPECT_EQ(Text(), "bar/foo.bar");
    Caret(1, 0);
    DeleteWordRight(window);   // only the word part before '.'
    EXPECT_EQ(Text(), "bar/.bar");
}

TEST_F(TextFixture, ReadOnlyDocumentsRefuseEveryEdit) {
    Load({"abc"});
    SetReadOnly(head, 1);
    Caret(0, 1);
    EXPECT_EQ(InsertTextChar(window, 'x'), 0);
    EXPECT_EQ(InsertTextChar(window, kCharEnter), 0);
    EXPECT_EQ(Text(), "abc");
}

}  // namespace
