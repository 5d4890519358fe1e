// The text block clipboard: the text and record each block kind puts on the
// clipboard, pastes of each kind back into the document, round trips that
// give the same text, and text from other programs with CR LF, LF and NUL.
#include "text/textclip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/programstate.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/posix/clipboard_fake.h"
#include "platform/posix/sound_fake.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "text/textviewhooks.h"
#include "tests/text/text_fixture.h"

namespace {

struct ClipFixture : TextWindowFixture {
    void Load(const std::vector<std::string>& lines) {
        LoadLines(lines);
        // A client height of 160 with lines of 16 gives a view of ten lines, more than these
        // documents hold.
        window->Text.LineHeight = 16;
        window->Text.TextClientHeight = 160;
        // The fake clipboard is shared by all tests, so a fresh one drops the text, record and
        // picture left by an earlier test or loop case.
        TheClipboardFake() = ClipboardFake{};
        ResetSoundFake();
        TimerTicks += 100;
    }
    // The ends are stored as given, not sorted, so a case can pass the later line or column first
    // to mimic a block marked backwards.
    void Block(int flags, int l1, int c1, int l2, int c2) {
        window->Text.BlockFlags = flags | kBlockMarked;
        window->Text.BlockStartLine = l1;
        window->Text.BlockStartColumn = c1;
        window->Text.BlockEndLine = l2;
        window->Text.BlockEndColumn = c2;
    }
};

TEST(BlockTypeRecord, EightBytesWithTheDigitAndName) {
    const struct {
        int type;
        uint8_t bytes[8];
    } cases[] = {
        {kClipCharacters, {0x31, 0, 'C', 'h', 'a', 'r', 0, 0}},
        {kClipColumns, {0x32, 0, 'C', 'o', 'l', 'm', 0, 0}},
        {kClipLines, {0x34, 0, 'L', 'i', 'n', 'e', 0, 0}},
    };
    // The first byte is the digit whose low three bits are the type: 0x31 gives 1, 0x32 gives 2
    // and 0x34 gives 4. That is why decoding returns the type that was encoded.
    for (auto& c : cases) {
        uint8_t record[8];
        EncodeBlockTypeRecord(c.type, record);
        // The strings are built from byte ranges, so the NULs inside the record are compared too.
        EXPECT_EQ(std::string(record, record + 8), std::string(c.bytes, c.bytes + 8));
        EXPECT_EQ(DecodeBlockTypeRecord(record, 8), c.type);
    }
    const uint8_t odd[] = {0x3C};
    EXPECT_EQ(DecodeBlockTypeRecord(odd, 1), 4);   // the low three bits
    // With a length of 0 the byte must be ignored: the answer is 0, although the same byte gave 4
    // above.
    EXPECT_EQ(DecodeBlockTypeRecord(odd, 0), 0);
}

TEST_F(ClipFixture, EachBlockKindPutsItsText) {
    // The end column means different things by kind. In "abcd" a stream from 1 to 3 gives "bc",
    // its end left out, while a column block from 1 to 2 also gives "bc", its last column
    // included. Column and line blocks end with a line break, streams do not.
    const struct {
        int flags, l1, c1, l2, c2;
        const char* text;
        int record;
    } cases[] = {
        {kBlockStream, 0, 1, 0, 3, "bc", '1'},
        {kBlockStream, 2, 2, 0, 2, "cd\r\nef\r\ngh", '1'},   // trailing blanks of the first and middle lines go
        {kBlockColumn, 0, 1, 0, 2, "bc\r\n", '2'},
        {kBlockColumn, 2, 5, 0, 1, "bcd\r\nf\r\nhijkl\r\n", '2'},
        {kBlockLines, 1, 0, 0, 0, "abcd\r\nef\r\n", '4'},
    };
    for (auto& c : cases) {
        Load({"abcd  ", "ef  ", "ghijkl"});
        Block(c.flags, c.l1, c.c1, c.l2, c.c2);
        ASSERT_EQ(CopyTextBlock(window), 1);
        EXPECT_EQ(TheClipboardFake().text, c.text) << c.flags;
        ASSERT_EQ(TheClipboardFake().record.size(), 8u);
        EXPECT_EQ(TheClipboardFake().record[0], c.record);
        // TearDown frees the window, so a new record is made at once. It serves the next case, and
        // after the last one it gives gtest's own TearDown a live window to free.
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(ClipFixture, BlocksPastedBackGiveTheSameText) {
    // The source and the paste position are both given in the unchanged document. A stream is
    // inserted at the caret, a column block puts one row into each line from the caret down, and a
    // line block goes in above the caret line whatever the caret column, here 3.
    const struct {
        int flags, l1, c1, l2, c2;
        int pasteLine, pasteColumn;
        const char* after;
    } cases[] = {
        {kBlockStream, 0, 1, 0, 3, 2, 1, "abcd/efgh/ibcjkl"},
        {kBlockStream, 0, 2, 1, 2, 2, 0, "abcd/efgh/cd/efijkl"},
        {kBlockColumn, 0, 1, 1, 2, 1, 0, "abcd/bcefgh/fgijkl"},
        {kBlockColumn, 0, 1, 2, 1, 2, 0, "abcd/efgh/bijkl"},   // on the last line: the rest is dropped
        {kBlockLines, 0, 0, 1, 0, 2, 3, "abcd/efgh/abcd/efgh/ijkl"},
    };
    for (auto& c : cases) {
        Load({"abcd", "efgh", "ijkl"});
        Block(c.flags, c.l1, c.c1, c.l2, c.c2);
        ASSERT_EQ(TextCopyCommand(window), 1);
        // Copying takes the mark away, so the paste below starts from the caret with no block in
        // the window.
        EXPECT_EQ(window->Text.BlockFlags, 0);
        Caret(c.pasteLine, c.pasteColumn);
        ASSERT_EQ(TextPasteCommand(window), 1);
        EXPECT_EQ(Text(), c.after) << c.flags << " " << c.l1;
        UndoTextEvent(window, 0);   // the paste is one step
        EXPECT_EQ(Text(), "abcd/efgh/ijkl");
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(ClipFixture, CopyAndCutWithoutABlockTakeTheCaretLine) {
    Load({"one  ", "two", "three"});
    // No block is marked, so the commands act on the whole line under the caret and the clipboard
    // gets it with its line break.
    Caret(1, 1);
    TextCopyCommand(window);
    EXPECT_EQ(TheClipboardFake().text, "two\r\n");
    TextPasteCommand(window);   // above the caret line, the caret stays on its line
    EXPECT_EQ(Text(), "one  /two/two/three");
    EXPECT_EQ(window->Text.CaretLineIndex, 2);
    EXPECT_EQ(window->Text.CaretColumn, 1);
    Caret(0, 0);
    TextCutCommand(window);
    EXPECT_EQ(Text(), "two/two/three");
    // The clipboard text loses the trailing blanks, but the undo below brings the line back with
    // them, so undo must not depend on the copied text.
    EXPECT_EQ(TheClipboardFake().text, "one\r\n");
    UndoTextEvent(window, 0);
    EXPECT_EQ(Text(), "one  /two/two/three");
}

TEST_F(ClipFixture, CutOfAMarkedBlockDeletesItAsOneStep) {
    Load({"abcd", "efgh"});
    // The block runs from c over the line break up to, but not including, column 1 of the next
    // line. Cutting it joins "ab" and "fgh".
    Block(kBlockStream, 0, 2, 1, 1);
    TextCutCommand(window);
    EXPECT_EQ(Text(), "abfgh");
    EXPECT_EQ(TheClipboardFake().text, "cd\r\ne");
    UndoTextEvent(window, 0);
    EXPECT_EQ(Text(), "abcd/efgh");
    // Undo restores the mark together with the text.
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);
}

TEST_F(ClipFixture, TextFromOtherProgramsIsACharacterBlock) {
    const struct {
        // A std::string is needed because one case holds a NUL inside its text, which a plain
        // character pointer would cut short.
        std::string text;
        const char* after;
    } cases[] = {
        {"x\r\ny", "ax/ybc"},
        {"x\ny\n", "ax/y/bc"},
        {std::string("x\0y", 3), "axbc"},    // CF_TEXT ends at the NUL
        {"", "abc"},
        {"\r\n\r\n", "a//bc"},
    };
    for (auto& c : cases) {
        Load({"abc"});
        // Load left a fresh clipboard without a block type record, so the text is pasted as
        // characters at the caret. A line break at its end still splits the line: "x", LF, "y", LF
        // at column 1 of "abc" leaves "bc" on a line of its own.
        TheClipboardFake().hasText = true;
        TheClipboardFake().text = c.text;
        Caret(0, 1);
        TextPasteCommand(window);
        EXPECT_EQ(Text(), c.after);
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(ClipFixture, PasteIsRefusedOnReadOnlyDocumentsAndWithoutText) {
    Load({"abc"});
    // The order keeps the two causes apart: first a writable document with nothing to paste, then
    // text to paste but a read-only document.
    EXPECT_EQ(TextPasteCommand(window), 0);   // an empty clipboard
    TheClipboardFake().hasText = true;
    TheClipboardFake().text = "x";
    SetReadOnly(head, 1);
    EXPECT_EQ(TextPasteCommand(window), 0);
    EXPECT_EQ(Text(), "abc");
    Caret(0, 0);
    EXPECT_EQ(TextCopyCommand(window), 1);   // copy works on read-only documents
}

// A picture of two by one pixels in 24 bits: blue, then red.
std::string TwoPixelPicture() {
    // The header is 40 bytes with the low byte of each number first. The values are below 256, so
    // setting one byte per field is enough and the rest stay zero.
    std::string d(40, '\0');
    d[0] = 40;
    d[4] = 2;    // width
    d[8] = 1;    // height
    d[12] = 1;   // planes
    d[14] = 24;  // bits
    // Two pixels of three bytes, blue first, make 6 bytes, padded to 8. The length is passed
    // because the bytes contain NULs.
    d += std::string("\xFF\0\0\0\0\xFF\0\0", 8);   // one row, padded to four bytes
    return d;
}

// The document must have at least one text line, since the walk around the ring ends at the head
// if it finds none.
std::string FirstLineOf(Cell* head) {
    Cell* m = NextMember(head);
    while (m != head && m->tag != kTagTextLine) m = NextMember(m);
    return TextLineString(m);
}

int PixelArraysOf(Cell* head) {
    int n = 0;
    // The tag is tested first so that ItemKind is not asked about a header record.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag != kTagHeaderRecord && ItemKind(m) == kItemPixelArray;
    return n;
}

TEST_F(ClipFixture, APictureOnTheClipboardOpensAsAPixelDocumentWithoutTouchingTheText) {
    Load({"first line"});
    TheClipboardFake().hasPicture = true;
    TheClipboardFake().picture = TwoPixelPicture();
    TheClipboardFake().hasText = true;   // a program may put both: the picture wins
    TheClipboardFake().text = "not pasted";
    // The paste makes another document active, so the text document is kept here to be checked and
    // activated again.
    Cell* text = head;

    EXPECT_EQ(TextPasteCommand(window), 1);
    Cell* image = window->ActiveDataFile;
    ASSERT_NE(image, text);
    EXPECT_EQ(FindDataFile(window, "Clipboard Image"), image);
    EXPECT_EQ(EditorKindOf(window), kEditorPixel);
    EXPECT_EQ(DataFileKind(image), kEditorPixel);
    EXPECT_EQ(image->value, FileTypeCodeOf('B', 'M'));
    EXPECT_EQ(PixelArraysOf(image), 1);
    for (const char* layer : {"Black", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White"})
        EXPECT_NE(FindLayerByExactName(image, layer), nullptr) << layer;
    EXPECT_EQ(FirstLineOf(text), "first line");
    EXPECT_TRUE(TheSoundFake().played.empty() && TheSoundFake().beeps == 0);

    // Pasted from the text again: the same document takes the second picture.
    ActivateTextDocument(window, text);
    ASSERT_EQ(EditorKindOf(window), kEditorText);
    EXPECT_EQ(TextPasteCommand(window), 1);
    EXPECT_EQ(window->ActiveDataFile, image);
    // The count going from one to two shows that the second picture joined the existing document
    // and did not replace the first.
    EXPECT_EQ(PixelArraysOf(image), 2);
}

TEST_F(ClipFixture, APictureThatCannotBeReadBeepsAndTheTextIsPasted) {
    Load({"ab"});
    TheClipboardFake().hasPicture = true;
    // Twelve bytes are too few for the 40-byte header, so reading the picture fails and the paste
    // falls back to the text.
    TheClipboardFake().picture = std::string(12, '\x7F');   // no header
    TheClipboardFake().hasText = true;
    TheClipboardFake().text = "x";
    EXPECT_EQ(TextPasteCommand(window), 1);
    EXPECT_EQ(window->ActiveDataFile, head);
    EXPECT_EQ(FindDataFile(window, "Clipboard Image"), nullptr);
    EXPECT_EQ(FirstLineOf(head), "xab");
    // A signal may reach the fake as a played sound or as a plain beep, so both are added up, and
    // exactly one is expected.
    EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, 1);
}

}  // namespace
