// Two views of one text: what an edit in one does to the other's caret, top
// line and block, as the document's line notice makes it follow deletions,
// splits and joins; and the word moves and word deletion in one view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docevents.h"
#include "core/editwindow.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "text/textedit.h"
#include "text/textsearch.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

// A window showing ten lines "l0" .. "l9" and a second window of its ring
// showing the same document.
struct TwoViews {
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    EditingWindow* other = NewEditingWindowRecord(kEditorText, 0);
    Cell* head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);

    TwoViews() {
        window->ActiveDataFile = head;
        for (int i = 0; i < 10; i++) AppendTextLine(head, ("l" + std::to_string(i)).c_str());
        window->Text.TextLineCount = 11;
        window->Text.LineHeight = 16;
        window->Text.TextClientHeight = 16 * 40;
        RecountTextWidth(window);
        ListInsertBefore(WindowRing(other), WindowRing(window));
        other->ActiveDataFile = head;
        other->Text.TextLineCount = 11;
        other->Text.LineHeight = 16;
        ResetSoundFake();
    }
    ~TwoViews() {
        ListUnlink(WindowRing(other));
        FreeEditingWindowRecord(other);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    void Caret(int line, int column) {
        window->Text.CaretLineIndex = line;
        window->Text.CaretColumn = column;
        window->Text.CaretLineCell = nullptr;
    }
};

enum Edit {
    kDeleteLines3To5,     // a line block over lines 3 to 5
    kDeleteStream3To5,    // a stream block from (3, 1) to (5, 1): lines 4 and 5 go
    kEnterAt3,            // Enter in line 3 after "l"
    kPasteTwoBreaksAt3,   // "a\nb\nc" inserted in line 3 after "l"
    kJoin3And4,           // Delete at the end of line 3
};

void MakeEdit(TwoViews& f, Edit edit) {
    EditingWindow* w = f.window;
    switch (edit) {
    case kDeleteLines3To5:
    case kDeleteStream3To5:
        w->Text.BlockFlags = (edit == kDeleteLines3To5 ? kBlockLines : kBlockStream) | kBlockMarked;
        w->Text.BlockStartLine = 3;
        w->Text.BlockStartColumn = 1;
        w->Text.BlockEndLine = 5;
        w->Text.BlockEndColumn = 1;
        PushCaretUndo(w, kUndoNewStep);
        DeleteTextBlock(w);
        break;
    case kEnterAt3:
        f.Caret(3, 1);
        TypeTextChar(w, kCharEnter);
        break;
    case kPasteTwoBreaksAt3:
        f.Caret(3, 1);
        InsertTextAtCaret(w, "a\nb\nc");
        break;
    case kJoin3And4:
        f.Caret(3, 2);
        TypeTextChar(w, kCharDeleteAtCaret);
        break;
    }
}

struct FollowCase {
    const char* name;
    Edit edit;
    int startLine, endLine;             // the other view's block (columns 0 and 1)
    int caretLine;                      // the other view's caret line
    bool cleared;                       // the block is gone
    int startAfter, endAfter, caretAfter;
    int linesAfter;                     // the other view's line count
};

TEST(TextFollow, TheOtherViewFollowsDeletionsSplitsAndJoins) {
    const FollowCase cases[] = {
        // Three lines taken out: 11 - 3.
        {"lines: block above", kDeleteLines3To5, 0, 1, 1, false, 0, 1, 1, 8},
        {"lines: block below", kDeleteLines3To5, 7, 8, 8, false, 4, 5, 5, 8},
        {"lines: block inside is cleared", kDeleteLines3To5, 3, 5, 4, true, 3, 5, 3, 8},
        {"lines: one-line block inside is cleared", kDeleteLines3To5, 4, 4, 0, true, 4, 4, 0, 8},
        {"lines: block across", kDeleteLines3To5, 2, 7, 2, false, 2, 4, 2, 8},
        {"lines: block into them is cut", kDeleteLines3To5, 1, 4, 9, false, 1, 3, 6, 8},
        {"lines: block out of them is cut", kDeleteLines3To5, 4, 8, 5, false, 3, 5, 3, 8},
        // Lines 4 and 5 taken out, the rest of 5 joined to 3.
        {"stream: block inside is cleared", kDeleteStream3To5, 4, 5, 6, true, 4, 5, 4, 9},
        {"stream: block on the kept line stays", kDeleteStream3To5, 3, 3, 3, false, 3, 3, 3, 9},
        {"stream: block across", kDeleteStream3To5, 1, 8, 8, false, 1, 6, 6, 9},
        // Line 3 split in two.
        {"enter: block above", kEnterAt3, 0, 2, 2, false, 0, 2, 2, 12},
        {"enter: block below", kEnterAt3, 5, 6, 5, false, 6, 7, 6, 12},
        {"enter: block on the split line covers both pieces", kEnterAt3, 3, 3, 3, false, 3, 4, 3, 12},
        {"enter: block ending on the split line", kEnterAt3, 1, 3, 1, false, 1, 4, 1, 12},
        {"enter: block from the split line down", kEnterAt3, 3, 6, 4, false, 3, 7, 5, 12},
        {"enter: block across", kEnterAt3, 2, 5, 9, false, 2, 6, 10, 12},
        // Line 3 split in three.
        {"paste: block on the split line covers the pieces", kPasteTwoBreaksAt3, 3, 3, 3, false, 3, 5, 3, 13},
        {"paste: block below", kPasteTwoBreaksAt3, 4, 4, 4, false, 6, 6, 6, 13},
        // Line 4 joined to line 3.
        {"join: block on the joined line moves up", kJoin3And4, 4, 4, 4, false, 3, 3, 3, 10},
        {"join: block across", kJoin3And4, 2, 6, 6, false, 2, 5, 5, 10},
    };
    for (const FollowCase& c : cases) {
        TwoViews f;
        EditingWindow* other = f.other;
        other->Text.BlockFlags = kBlockStream | kBlockMarked;
        other->Text.BlockStartLine = c.startLine;
        other->Text.BlockStartColumn = 0;
        other->Text.BlockEndLine = c.endLine;
        other->Text.BlockEndColumn = 1;
        other->Text.CaretLineIndex = c.caretLine;
        MakeEdit(f, c.edit);
        EXPECT_EQ(other->Text.BlockFlags == 0, c.cleared) << c.name;
        EXPECT_EQ(other->Text.BlockStartLine, c.startAfter) << c.name;
        EXPECT_EQ(other->Text.BlockEndLine, c.endAfter) << c.name;
        EXPECT_EQ(other->Text.CaretLineIndex, c.caretAfter) << c.name;
        EXPECT_EQ(other->Text.TextLineCount, c.linesAfter) << c.name;
        EXPECT_EQ(other->Text.CaretLineCell, nullptr) << c.name;
    }
}

TEST(TextFollow, UndoAndRedoMoveTheOtherViewToo) {
    TwoViews f;
    EditingWindow* other = f.other;
    EditingWindow* window = f.window;
    other->Text.CaretLineIndex = 7;
    other->Text.TopLineIndex = 5;
    MakeEdit(f, kEnterAt3);
    EXPECT_EQ(other->Text.CaretLineIndex, 8);
    EXPECT_EQ(other->Text.TopLineIndex, 6);
    UndoTextEvent(window, 0);
    EXPECT_EQ(other->Text.CaretLineIndex, 7);
    EXPECT_EQ(other->Text.TopLineIndex, 5);
    EXPECT_EQ(other->Text.TextLineCount, 11);
    RedoTextEvent(window, 0);
    EXPECT_EQ(other->Text.CaretLineIndex, 8);
    EXPECT_EQ(other->Text.TextLineCount, 12);
}

// Undo and redo of text put back in a line reach the other view through the
// document's line notice, told by the window that undid; a step that only
// moves this window's caret tells nothing, as the document did not change.
TEST(TextFollow, UndoneTextReachesTheOtherViewByTheLineNotice) {
    TwoViews f;
    EditingWindow* window = f.window;
    EditingWindow* other = f.other;
    f.Caret(3, 2);
    TypeTextChar(window, 'x');
    Cell* line = TextLineAt(window, 3);
    ASSERT_EQ(TextLineString(line), "l3x");
    for (int redo : {0, 1}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        other->Text.CaretLineCell = other->Text.TopLineCell = line;   // what the notice makes it forget
        DocumentEventLog log{};
        RecordDocumentEventsForTest(&log);
        ASSERT_EQ(redo ? RedoTextEvent(window, 0) : UndoTextEvent(window, 0), 1);
        RecordDocumentEventsForTest(nullptr);
        EXPECT_EQ(TextLineString(line), redo ? "l3x" : "l3");
        EXPECT_EQ(log.linesChanged, 1);
        ASSERT_GE(log.windowCount, 1);   // the flag notices come first
        EXPECT_EQ(log.windows[log.windowCount - 1], window);
        EXPECT_EQ(other->Text.CaretLineCell, nullptr);
        EXPECT_EQ(other->Text.TopLineCell, nullptr);
        EXPECT_EQ(other->Text.TextLineCount, 11);
    }

    f.Caret(6, 0);
    PushCaretUndo(window, kUndoNewStep);
    f.Caret(8, 0);
    other->Text.CaretLineCell = line;
    DocumentEventLog log{};
    RecordDocumentEventsForTest(&log);
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    RecordDocumentEventsForTest(nullptr);
    EXPECT_EQ(window->Text.CaretLineIndex, 6);
    EXPECT_EQ(log.linesChanged, 0);
    EXPECT_EQ(other->Text.CaretLineCell, line);
}

// ---- Word moves and word deletion in one view.

using WordFixture = TextWindowFixture;

TEST_F(WordFixture, WordMovesCarryTheEndOfABlockBeingExtended) {
    LoadLines({"foo bar baz", "next"});
    window->Text.BlockFlags = kBlockStream | kBlockMarked | kBlockExtending;   // Select Bytes
    Caret(0, 0);
    window->Text.BlockStartLine = window->Text.BlockEndLine = 0;
    window->Text.BlockStartColumn = window->Text.BlockEndColumn = 0;
    NextWord(window);
    NextWord(window);
    NextWord(window);
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked | kBlockExtending);
    EXPECT_EQ(window->Text.BlockEndLine, 1);
    EXPECT_EQ(window->Text.BlockEndColumn, 0);
    PreviousWord(window);
    EXPECT_EQ(window->Text.BlockEndLine, 0);
    EXPECT_EQ(window->Text.BlockEndColumn, 8);
    EXPECT_EQ(window->Text.BlockStartColumn, 0);

    window->Text.BlockFlags = kBlockStream | kBlockMarked;   // a finished block is only unmarked
    NextWord(window);
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream);
    EXPECT_EQ(window->Text.BlockEndColumn, 8);
}

struct WordDeleteCase {
    const char* name;
    std::vector<std::string> lines;
    int line, column;
    const char* after;   // lines joined by '/'
};

TEST_F(WordFixture, DeleteWordRightGoesOnOverTheLineEnd) {
    const WordDeleteCase cases[] = {
        {"line end: the break and the next line's blanks", {"abc", "   def ghi", "x"}, 0, 3, "abcdef ghi/x"},
        {"line end: the next line starting with its word", {"abc", "def ghi"}, 0, 3, "abcdef ghi"},
        {"line end: over empty and blank lines", {"abc", "", " \t", "  def"}, 0, 3, "abcdef"},
        {"last word of a line with the break after it", {"x abc", "  def"}, 0, 2, "x def"},
        {"a word with more after it stays on its line", {"x abc  y", "def"}, 0, 2, "x y/def"},
        {"beyond the line's end the padding stays", {"ab", "  cd"}, 0, 4, "ab  cd"},
    };
    for (const WordDeleteCase& c : cases) {
        LoadLines(c.lines);
        std::string before = Text();
        Caret(c.line, c.column);
        ASSERT_EQ(DeleteWordRight(window), 1) << c.name;
        EXPECT_EQ(Text(), c.after) << c.name;
        EXPECT_EQ(window->Text.TextLineCount, 2 + int(std::count(c.after, c.after + std::strlen(c.after), '/')))
            << c.name;
        UndoTextEvent(window, 0);   // one step
        EXPECT_EQ(Text(), before) << c.name;
    }
}

}  // namespace
