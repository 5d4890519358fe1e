// Text chains: how texts are laid into text cells, replaced in place, hung
// on ring members, and read back (trimmed, raw, escaped, ANSI) into buffers
// and cursors that are too small as well as large enough.
#include "core/textchain.h"
#include "tests/core/test_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testitems::FreeRecord;
using testitems::FreeRing;
using testitems::NewRing;

// The record's own cell carries no text here. The run hangs on its link, so tests pass
// record->link to functions that want the first text cell, and a text of "" leaves that link null.
// The caller frees the record.
Cell* NewRecord(const char* text) {
    Cell* record = AllocCell();
    StoreCellText(record, text);
    return record;
}

// The consecutive text cells from `first` on.
std::vector<Cell*> RunCells(Cell* first) {
    std::vector<Cell*> cells;
    // Tag 0 marks a text cell, so the walk ends at the first attribute cell or at the end of the
    // chain. It goes by the tag alone, so a text cell holding only zero bytes is counted too.
    for (Cell* c = first; c && c->tag == 0; c = c->link) cells.push_back(c);
    return cells;
}

// The length is given because a full cell has no zero byte to stop at. It also keeps the padding
// in the result, so the comparison covers every byte of the cell.
std::string CellString(const Cell* cell) { return std::string(CellChars(cell), kCellTextSize); }

// What a cell holding `text` looks like: the text, then zero bytes to the end.
std::string Padded(const char* text) {
    std::string cell = text;
    cell.resize(kCellTextSize, '\0');
    return cell;
}

std::string Raw(const Cell* first) {
    // Holds 255 characters and the NUL. A longer text would come back cut, so callers must keep to
    // shorter ones.
    char buffer[256];
    CopyCellTextRaw(buffer, sizeof buffer, first);
    return buffer;
}

}  // namespace

// ---- Storing

TEST(StoreCellText, LaysElevenCharactersIntoEachCell) {
    struct Case { const char* name; std::string text; std::vector<std::string> cells; };
    // Cells are filled to eleven characters before another is added: 25 characters become 11 + 11
    // + 3, and the last cell is padded with eight zero bytes. A full cell gets no terminator and
    // no empty cell after it.
    const Case cases[] = {
        {"one character", "a", {Padded("a")}},
        {"exactly one cell, no zero byte", "abcdefghijk", {"abcdefghijk"}},
        {"twelve: second cell holds one", "abcdefghijkl", {"abcdefghijk", Padded("l")}},
        {"two full cells", std::string(22, 'x'), {std::string(11, 'x'), std::string(11, 'x')}},
        {"three cells", std::string(25, 'y'), {std::string(11, 'y'), std::string(11, 'y'), Padded("yyy")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* record = NewRecord(c.text.c_str());
        std::vector<Cell*> run = RunCells(record->link);
        // Must stop the test on a mismatch, since the loop below indexes c.cells by the run's
        // length and run.back() needs a run that isn't empty.
        ASSERT_EQ(run.size(), c.cells.size());
        for (size_t i = 0; i < run.size(); i++) EXPECT_EQ(CellString(run[i]), c.cells[i]) << "cell " << i;
        EXPECT_EQ(run.back()->link, nullptr);
        EXPECT_EQ(Raw(record->link), c.text);
        FreeRecord(record);
    }
}

TEST(StoreCellText, AnswersTheLastCellSoAttributesCanFollow) {
    Cell* record = AllocCell();
    // 22 characters fill two cells exactly, so no zero byte closes the text. Only the tag of the
    // attribute cell added next can end the run.
    Cell* last = StoreCellText(record, std::string(22, 'q').c_str());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(RunCells(record->link).back(), last);
    Cell* attribute = ChainAppendValue(last, 5, 0, WordOfInt(-1), WordOfInt(-1));
    EXPECT_EQ(Raw(record->link), std::string(22, 'q')) << "the run ends at the attribute cell";
    EXPECT_EQ(last->link, attribute);
    FreeRecord(record);
}

TEST(StoreCellText, EmptyOrNullTextLeavesNoChain) {
    Cell* stray = AllocCell();
    // The cast gives both list elements the same type, which the braced list needs for its element
    // type to be deduced.
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        Cell* record = AllocCell();
        // The link is set beforehand so that a null link afterwards proves the call cleared it,
        // and not merely that a new cell starts out null.
        record->link = stray;  // dropped, not freed
        EXPECT_EQ(StoreCellText(record, text), nullptr);
        EXPECT_EQ(record->link, nullptr);
        FreeCell(record);
    }
    // One stray cell serves both rounds, so it may be freed only after the loop.
    FreeCell(stray);
    EXPECT_EQ(StoreCellText(nullptr, "abc"), nullptr);
}

TEST(TextDisplayWidth, TabsAdvanceToTheNextMultipleOfEight) {
    struct Case { const char* text; int width; };
    // A tab always moves on, even from a multiple of eight: "12345678\t" goes from 8 to 16. In
    // "x\ty\tzz" the columns run 1, 8, 9, 16, 18.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"\t", 8}, {"\t\t", 16}, {"a\tb", 9}, {"12345678\t", 16},
        {"1234567\tx", 9}, {"x\ty\tzz", 18}, {"\tint sum = 0;", 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextDisplayWidth(c.text), c.width) << c.text;
        // With a counted length, what lies behind it does not count.
        std::string longer = std::string(c.text) + "\tmore";
        // For "abc" the whole longer string would be 12 wide (3, tab to 8, four letters), so the
        // result 3 shows that the count is obeyed and not the NUL.
        EXPECT_EQ(TextDisplayWidthOf(longer.c_str(), std::strlen(c.text)), c.width) << c.text;
    }
    EXPECT_EQ(TextDisplayWidth(nullptr), 0);
}

TEST(AppendTextLine, KeepsTheWidthAndTheCountedCharacters) {
    Cell* ring = NewRing();
    const std::string tabbed = "\tsum += values[i] * 0x1F;";
    Cell* line = AppendTextLineChars(ring, tabbed.c_str(), 12);   // "\tsum += val"
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->tag, 13);
    // The twelve counted characters are the tab and the eleven after it, so the width is 8 + 11 =
    // 19. The count limits characters, not columns.
    EXPECT_EQ(line->value, 19);
    EXPECT_EQ(Raw(line->link), tabbed.substr(0, 12));
    std::string wide(70000, 'w');   // the width word holds at most 65535
    Cell* longLine = AppendTextLine(ring, wide.c_str());
    ASSERT_NE(longLine, nullptr);
    // The width is capped, not wrapped: keeping just the low 16 bits of 70000 would give 4464.
    EXPECT_EQ(longLine->value, 0xFFFF);
    Cell* empty = AppendTextLineChars(ring, "", 0);
    ASSERT_NE(empty, nullptr);
    // An empty line is still a member of the ring, but no text cell hangs on it.
    EXPECT_EQ(empty->link, nullptr);
    EXPECT_EQ(empty->value, 0);
    FreeRing(ring);
}

// ---- Reading

TEST(TextReaders, EachStyleWritesTheRun) {
    struct Case { const char* name; const char* stored; const char* raw; const char* trimmed; const char* escaped; };
    // Trimming drops blanks and tabs at the end only. Escaping works on the trimmed text: a
    // backslash or quote gains a backslash, and byte 0xFF becomes the two characters \n. The
    // literal is split before "b" because the hex escape would otherwise take b as another digit.
    // In the cell-end case the eleventh character is a blank, which would be lost if each cell
    // were trimmed by itself.
    const Case cases[] = {
        {"trailing blanks", "a b  ", "a b  ", "a b", "a b"},
        {"blanks only", "   ", "   ", "", ""},
        {"tabs trimmed, inner kept", "\tx \t", "\tx \t", "\tx", "\tx"},
        {"blank at a cell end is not the text's end", "abcdefghij  k  ", "abcdefghij  k  ", "abcdefghij  k", "abcdefghij  k"},
        {"one of each escape grows by three", "a\\\"\xFF" "b", "a\\\"\xFF" "b", "a\\\"\xFF" "b", "a\\\\\\\"\\nb"},
        {"escape before trailing blanks", "\"\t ", "\"\t ", "\"", "\\\""},
        {"empty", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* record = NewRecord(c.stored);
        char buffer[64];
        EXPECT_EQ(CopyCellTextRaw(buffer, sizeof buffer, record->link), int(strlen(c.raw)));
        EXPECT_STREQ(buffer, c.raw);
        EXPECT_EQ(CopyCellText(buffer, sizeof buffer, record->link), int(strlen(c.trimmed)));
        EXPECT_STREQ(buffer, c.trimmed);
        // The record forms take the record itself and read the run on its link, while the calls
        // above take the first text cell. Both must give the same trimmed text.
        EXPECT_EQ(CopyRecordText(buffer, sizeof buffer, record), int(strlen(c.trimmed)));
        EXPECT_STREQ(buffer, c.trimmed);
        EXPECT_EQ(GetRecordText(record, buffer, sizeof buffer), int(strlen(c.trimmed)));
        EXPECT_STREQ(buffer, c.trimmed);
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        EXPECT_EQ(ReadCellTextEscaped(out, record->link), int(strlen(c.escaped)));
        EXPECT_STREQ(buffer, c.escaped);
        // The cursor rests on the NUL, not behind it, so that a further append overwrites the NUL
        // and continues the string.
        EXPECT_EQ(out.at, buffer + strlen(c.escaped));
        EXPECT_FALSE(out.truncated);
        FreeRecord(record);
    }
}

TEST(TextReaders, AnsiConvertsOemSigns) {
    struct Case { const char* name; const char* stored; const char* expected; };
    // The result may be longer than the stored text: byte 0xEA turns into four letters, so four
    // stored characters give seven. The other listed signs map one byte to one byte.
    const Case cases[] = {
        {"ohm sign becomes a word", "10K\xEA", "10Kohms"},
        {"degree, plus-minus, micro", "\xF8\xF1\xE6", "\xB0\xB1\xB5"},
        {"fractions", "\xAB\xAC\xAD", "\xBD\xBC\xBE"},
        {"others pass, end trimmed", "abc\xB0\x80  ", "abc\xB0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* record = NewRecord(c.stored);
        char buffer[64];
        EXPECT_EQ(ReadCellTextAnsi(buffer, sizeof buffer, record), int(strlen(c.expected)));
        EXPECT_STREQ(buffer, c.expected);
        FreeRecord(record);
    }
    char buffer[8] = "junk";
    // With no record the buffer still gets its NUL, so old contents can't be taken for text. With
    // no buffer nothing is written and the answer is 0.
    EXPECT_EQ(ReadCellTextAnsi(buffer, sizeof buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ReadCellTextAnsi(nullptr, 8, nullptr), 0);
}

TEST(TextReaders, CursorFormsAppendAndStayOnTheNul) {
    Cell* first = NewRecord("alpha  ");
    Cell* second = NewRecord("beta ");
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    EXPECT_EQ(AppendRecordText(out, first), 5);
    PutChar(out, ',');
    EXPECT_EQ(AppendCellTextRaw(out, second->link), 5);
    // Each call returns what it added itself, not the total in the buffer: 5 + 1 + 5 + 5 makes the
    // 16 characters expected below. The raw append keeps the blank after "beta", the trimmed ones
    // drop theirs.
    EXPECT_EQ(ReadCellText(out, first->link), 5);
    EXPECT_STREQ(buffer, "alpha,beta alpha");
    EXPECT_EQ(out.at, buffer + strlen(buffer));
    EXPECT_EQ(AppendRecordText(out, nullptr), 0);
    EXPECT_STREQ(buffer, "alpha,beta alpha");
    FreeRecord(first);
    FreeRecord(second);
}

TEST(TextReaders, RunEndsAtAnotherTagAndSkipsEmptyCellShares) {
    // key=, padded out to the end of its cell, then the value in a cell of its own
    Cell* record = NewRecord("Units=");
    // "Units=" takes six bytes of its cell and leaves five zero bytes. Those must not end the
    // reading, because the next cell is also tagged 0 and belongs to the same run.
    Cell* value = ChainAppend(RunCells(record->link).back(), 0);
    std::memcpy(CellChars(value), "mm", 2);
    Cell* attribute = ChainAppend(value, 4);
    // This text hangs behind a cell with tag 4. It must stay out of the result even though its own
    // cells are text cells.
    StoreCellText(attribute, "ignored");
    EXPECT_EQ(Raw(record->link), "Units=mm");

    char buffer[16] = "junk";
    Cell* notText = AllocTaggedCell(4);
    StoreCellText(notText, "hidden");
    // A null start and a start on a cell with another tag both read as empty text. The reader must
    // not step over the foreign cell to the "hidden" text behind it.
    const Cell* firsts[] = {nullptr, notText};
    for (const Cell* first : firsts) {
        EXPECT_EQ(CopyCellText(buffer, sizeof buffer, first), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(CopyRecordText(buffer, sizeof buffer, nullptr), 0);
    }
    FreeChain(attribute);
    FreeRecord(record);
    FreeRecord(notText);
}

TEST(TextReaders, CutCleanlyWhenTheBufferIsSmall) {
    struct Case {
        const char* name;
        const char* stored;
        int style;  // 0 raw, 1 trimmed, 2 escaped, 3 ANSI
        size_t size;
        const char* expected;
    };
    // One byte of the size goes to the NUL. Size 5 on "ab   cdef" takes "ab  " raw, and trimming
    // that leaves "ab". What expands to several characters goes in whole or not at all: a and an
    // escaped quote need 3 + 1 bytes, so size 3 keeps just the "a".
    const Case cases[] = {
        {"raw cut", "abcdefghijklmno", 0, 4, "abc"},
        {"raw cut across cells", "abcdefghijklmno", 0, 14, "abcdefghijklm"},
        {"room for the NUL only", "abc", 1, 1, ""},
        {"trimmed cut is trimmed again", "ab   cdef", 1, 5, "ab"},
        {"raw cut keeps its blanks", "ab   cdef", 0, 5, "ab  "},
        {"escape not split", "a\"b", 2, 3, "a"},
        {"escape fits exactly", "a\"b", 2, 4, "a\\\""},
        {"line break not split", "\xFF\xFF", 2, 4, "\\n"},
        {"ohms not split", "R\xEA", 3, 5, "R"},
        {"ohms fits exactly", "R\xEA", 3, 6, "Rohms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* record = NewRecord(c.stored);
        // Exactly `size` bytes on the heap, so a write past the end is caught.
        std::vector<char> buffer(c.size);
        OutCursor out = OutCursorOf(buffer.data(), buffer.size());
        int n = 0;
        switch (c.style) {
        case 0: n = AppendCellTextRaw(out, record->link); break;
        case 1: n = ReadCellText(out, record->link); break;
        case 2: n = ReadCellTextEscaped(out, record->link); break;
        case 3: n = ReadCellTextAnsi(buffer.data(), buffer.size(), record); break;
        }
        EXPECT_STREQ(buffer.data(), c.expected);
        EXPECT_EQ(n, int(strlen(c.expected)));
        // The ANSI form was given the buffer, not the cursor, so `out` has not moved in that case.
        // In the other styles something is left out each time, and the cursor ends on the NUL of
        // the shortened text.
        if (c.style != 3) {
            EXPECT_TRUE(out.truncated);
            EXPECT_EQ(out.at, buffer.data() + n);
        }
        FreeRecord(record);
    }
}

TEST(TextReaders, BufferFormsRefuseNoBuffer) {
    Cell* record = NewRecord("abc");
    char buffer[4] = "xyz";
    EXPECT_EQ(CopyCellText(nullptr, 10, record->link), 0);
    // With size 0 there is no room even for a NUL, so the buffer must stay as it was.
    EXPECT_EQ(CopyCellTextRaw(buffer, 0, record->link), 0);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(CopyCellTextRaw(buffer, sizeof buffer, record->link), 3) << "an exact fit is not cut";
    FreeRecord(record);
}

// ---- Replacing

TEST(ReplaceCellText, RewritesTheRunAndKeepsWhatFollowed) {
    struct Case { const char* name; std::string old; std::string text; size_t cells; };
    const Case cases[] = {
        {"25 characters on a one-cell run", "short", std::string(25, 'n'), 3},
        {"shorter text frees the surplus", std::string(30, 'o'), "tiny", 1},
        {"exactly one cell adds no empty cell", std::string(15, 'o'), std::string(11, 'e'), 1},
        {"empty text leaves one empty cell", "gone", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* record = NewRecord(c.old.c_str());
        // The attribute cell marks the end of the old run. It must be the same cell, directly
        // behind the new run, afterwards.
        Cell* attribute = ChainAppend(RunCells(record->link).back(), 7);
        // Counted once the chain is complete, so that the difference comes from the replacement
        // alone. Going from 30 characters to "tiny" takes three cells down to one and returns two
        // to the pool; growing from one cell to three gives -2.
        long long freeBefore = CellPoolFreeCount();
        size_t oldCells = RunCells(record->link).size();

        // The first cell is rewritten where it stands, since record->link goes on pointing to it.
        // That is why empty text leaves one empty cell instead of none.
        EXPECT_EQ(ReplaceCellText(record->link, c.text.c_str()), 1);
        std::vector<Cell*> run = RunCells(record->link);
        ASSERT_EQ(run.size(), c.cells);
        EXPECT_EQ(run.back()->link, attribute);
        EXPECT_EQ(attribute->link, nullptr);
        EXPECT_EQ(Raw(record->link), c.text);
        EXPECT_EQ(CellPoolFreeCount() - freeBefore, (long long)oldCells - (long long)c.cells);
        FreeRecord(record);
    }
}

TEST(ReplaceCellText, StopsAtATextCellThatStartsEmpty) {
    Cell* record = NewRecord(std::string(12, 'k').c_str());
    // Twelve characters take two cells, and this third one is tagged as text but holds nothing.
    // Replacing ends there: the second "k" cell is given up, while this cell and "tail" stay
    // linked behind "new".
    Cell* empty = ChainAppend(RunCells(record->link).back(), 0);
    Cell* after = ChainAppend(empty, 0);
    std::memcpy(CellChars(after), "tail", 4);
    EXPECT_EQ(ReplaceCellText(record->link, "new"), 1);
    std::vector<Cell*> run = RunCells(record->link);
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[1], empty);
    EXPECT_EQ(run[2], after);
    FreeRecord(record);
}

TEST(ReplaceCellText, RefusesWhatIsNotATextCell) {
    EXPECT_EQ(ReplaceCellText(nullptr, "x"), 0);
    Cell* attribute = AllocTaggedCell(3);
    std::memcpy(CellChars(attribute) + 2, "keep", 4);
    // A copy of the whole cell lets the comparison below catch a change to any byte, including the
    // tag and the link.
    Cell before = *attribute;
    EXPECT_EQ(ReplaceCellText(attribute, "x"), 0);
    EXPECT_EQ(std::memcmp(&before, attribute, sizeof(Cell)), 0);
    FreeCell(attribute);
}

// ---- Ring members

TEST(ListAppendText, AppendsAMemberWithTheText) {
    Cell* head = NewRing();
    Cell* first = ListAppendText(head, 0x0102030E, "file.txt");
    Cell* second = ListAppendText(head, 14, "");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(NextMember(head), first);
    EXPECT_EQ(NextMember(first), second);
    // The low byte of 0x0102030E is 14, the same tag the second member gets. The whole word must
    // be kept, not just that byte.
    EXPECT_EQ(CellTagWord(first), 0x0102030Eu);
    EXPECT_EQ(Raw(first->link), "file.txt");
    EXPECT_EQ(second->link, nullptr);
    EXPECT_EQ(ListAppendText(nullptr, 14, "x"), nullptr);
    FreeRing(head);
}

TEST(AppendTextLine, StoresTheDisplayWidth) {
    struct Case { const char* name; std::string text; int width; };
    const Case cases[] = {
        {"empty", "", 0},
        {"plain", "abc", 3},
        {"tab from 0", "\t", 8},
        {"tab, x, tab", "\tx\t", 16},
        {"tab at 7 goes to 8", "1234567\t", 8},
        {"tab at 8 goes to 16", "12345678\t", 16},
        {"too wide for 16 bits", std::string(70000, 'w'), 0xFFFF},
    };
    Cell* head = NewRing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* line = AppendTextLine(head, c.text.c_str());
        ASSERT_NE(line, nullptr);
        // The ring closes on its head, so the member before the head is the last one. This shows
        // that each line goes to the end.
        EXPECT_EQ(PrevMember(head), line);
        EXPECT_EQ(line->tag, 13);
        EXPECT_EQ(line->value, c.width);
        // Leaves out the 70000-character line, which Raw would cut to the size of its buffer.
        if (c.text.size() < 64) {
            EXPECT_EQ(Raw(line->link), c.text);
        }
    }
    EXPECT_EQ(TextDisplayWidth(nullptr), 0);
    // The measuring function itself has no 16-bit limit. The cap applies only when the width is
    // stored in a line's value.
    EXPECT_EQ(TextDisplayWidth(std::string(70000, 'w').c_str()), 70000);
    EXPECT_EQ(AppendTextLine(nullptr, "x"), nullptr);
    FreeRing(head);
}
