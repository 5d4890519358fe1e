// The text writers: line trimming of the plain and trimmed forms, CSV
// records with RFC 4180 quoting, the writer each code chooses, and CSV
// tables that go out and come back in as the same cells, however long.
#include "format/textwriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "format/textreaders.h"
#include "tests/format/textdocument_support.h"

namespace {

using namespace textdoc;
using Lines = std::vector<std::string>;

// A window showing a text document of the lines.
struct TextDocument {
    // The writer is handed the window alone, so the DataFile has to be made its active one. The
    // lines are appended to the head in the order given.
    explicit TextDocument(const Lines& lines, uint16_t code = kFileTypeText) {
        window = NewEditingWindowRecord(kEditorText, 0);
        head = CreateDataFile(window, "C:\\text\\doc.txt", (1u << 16) | code);
        window->ActiveDataFile = head;
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    }
    ~TextDocument() {
        // The ring is reached through the window, so the cells must go before the record that
        // leads to them.
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // A copy would hold the same window, and both destructors would release it.
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;
    EditingWindow* window;
    Cell* head;
};

// Each write goes to a file in the test's own folder and is read back as bytes, so line ends and
// form feeds are compared exactly.
class TextWriterTest : public FileFolderTest {
protected:
    // Writes the document with WriteTextDocument under the code; answers the
    // answer and the file's bytes.
    uint32_t Write(TextDocument& document, uint16_t code, std::string& bytes) {
        std::string path = (folder / "out.txt").string();
        FilePtr file(NewBufferedFile());
        EXPECT_TRUE(OpenWriteFile(file.get(), path.c_str()));
        uint32_t answer = WriteTextDocument(document.window, file.get(), path.c_str(), (1u << 16) | code);
        // The file is flushed and closed before it is read again, otherwise bytes still in its
        // buffer would be missing from `bytes`.
        EXPECT_TRUE(FlushFile(file.get()));
        EXPECT_TRUE(CloseFile(file.get()));
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return answer;
    }
};

TEST(TextLineForms, PlainKeepsAClosingFormFeedAndTrimmedDoesNot) {
    struct Case {
        const char* name;
        std::string line, plain, trimmed;
    } cases[] = {
        {"blanks and tabs", "abc  \t ", "abc", "abc"},
        {"blank then form feed", "abc \f", "abc \f", "abc"},
        {"form feed then blanks", "x\f \t", "x\f", "x"},
        {"form feed alone", "\f", "\f", ""},
        {"control characters", std::string("a\x01\x1F ", 4), "a", "a"},
        {"inner blanks stay", " a  b", " a  b", " a  b"},
        {"empty", "", "", ""},
    };
    // The second argument chooses the form: 1 keeps a form feed that closes the line, 0 drops it
    // with the blanks. "x\f \t" gives "x\f" in the plain form, since the blanks behind the form
    // feed go either way, while "abc \f" keeps the blank before it.
    for (const Case& c : cases) {
        EXPECT_EQ(TrimmedTextLine(c.line, 1), c.plain) << c.name;
        EXPECT_EQ(TrimmedTextLine(c.line, 0), c.trimmed) << c.name;
    }
}

// A cell is stripped of its padding and quoted when it holds a comma or a quote, with each quote
// doubled. A line must begin with a bar to count as a table line; even one blank before it gives
// the answer 0.
TEST(CsvRecords, QuoteWhatWouldShiftFields) {
    struct Case {
        const char* name;
        const char* line;
        int answer;
        const char* record;
    } cases[] = {
        {"comma quoted", "|a,b|c", 1, "\"a,b\",c"},
        {"quote doubled", "|say \"hi\"|x", 1, "\"say \"\"hi\"\"\",x"},
        {"leading quote", "|\"x|y", 1, "\"\"\"x\",y"},
        {"padding dropped", "|  1.5|abc   ", 1, "1.5,abc"},
        {"final bar adds no cell", "|a|b|", 1, "a,b"},
        {"empty cell kept inside", "|a||b", 1, "a,,b"},
        {"bar alone", "|", 1, ""},
        {"trailing tab before the bar test", "|a\t", 1, "a"},
        {"not a table line", "plain", 0, ""},
        {"blank before the bar", " |a", 0, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the cases that answer 0 show that the record is emptied and does
        // not keep an older text.
        std::string record = "junk";
        EXPECT_EQ(CsvRecordOfTableLine(c.line, record), c.answer) << c.name;
        EXPECT_EQ(record, c.record) << c.name;
    }
}

TEST_F(TextWriterTest, EachCodeChoosesItsWriter) {
    // One table line, one line ending in a form feed and one with blanks at its end: CSV writes
    // the first and leaves out the others, the code of the hex dump writes the trimmed form, and
    // text writes the plain form. Codes without a writer here fall back to text, and the answer
    // names text and not the code asked for.
    Lines lines = {"|a,b|c", "text \f", "plain  "};
    struct Case {
        uint16_t code;
        uint32_t answer;
        std::string bytes;
    } cases[] = {
        {kFileTypeCsv, (1u << 16) | kFileTypeCsv, "\"a,b\",c\r\n"},
        {kFileTypeHexDump, (1u << 16) | kFileTypeHexDump, "|a,b|c\r\ntext\r\nplain\r\n"},
        {kFileTypeText, (1u << 16) | kFileTypeText, "|a,b|c\r\ntext \f\r\nplain\r\n"},
        {kFileTypeDbase, (1u << 16) | kFileTypeText, "|a,b|c\r\ntext \f\r\nplain\r\n"},
        {0x4336, (1u << 16) | kFileTypeText, "|a,b|c\r\ntext \f\r\nplain\r\n"},
    };
    for (const Case& c : cases) {
        TextDocument document(lines, c.code);
        std::string bytes;
        EXPECT_EQ(Write(document, c.code, bytes), c.answer) << std::hex << c.code;
        EXPECT_EQ(bytes, c.bytes) << std::hex << c.code;
    }
}

TEST_F(TextWriterTest, CsvGoesOutAndComesBackAsTheSameTable) {
    std::string longField(300000, 'x');
    // The comma forces quotes around the long field, and the quote inside it has to be doubled,
    // far from both ends of the field.
    longField[1000] = ',';
    longField[2000] = '"';
    std::string source = "Name,Note,Value\r\n"
                         "\"Smith, J\",\"said \"\"no\"\"\",1.5\r\n"
                         "plain,\"" + longField.substr(0, 2000) + "\"\"" + longField.substr(2001) + "\",-20\r\n";
    std::string path = Put("table.csv", source);
    DocumentPtr read;
    ASSERT_EQ(ReadWith(ReadCsvFile, path, 0, read), (1u << 16) | kFileTypeCsv);
    Lines table = TextLines(read.get());

    // The stored lines carry the blanks of the alignment. The writer drops them and the second
    // read makes them anew, so equal tables mean that both the cells and the widths came back.
    TextDocument document(table, kFileTypeCsv);
    std::string bytes;
    ASSERT_EQ(Write(document, kFileTypeCsv, bytes), (1u << 16) | kFileTypeCsv);
    std::string again = Put("again.csv", bytes);
    DocumentPtr reread;
    ASSERT_EQ(ReadWith(ReadCsvFile, again, 0, reread), (1u << 16) | kFileTypeCsv);
    EXPECT_EQ(TextLines(reread.get()), table);
    // Looks at the bytes themselves: two equal reads alone would not show that the quote was
    // written doubled.
    EXPECT_NE(bytes.find(longField.substr(0, 2000) + "\"\""), std::string::npos);
}

// Two ways to have no document: a window whose active DataFile was not set, and no window. Both
// answer 0, and the file can still be closed normally afterwards.
TEST_F(TextWriterTest, WritersRefuseWithoutADocument) {
    FilePtr file(NewBufferedFile());
    std::string path = (folder / "none.txt").string();
    ASSERT_TRUE(OpenWriteFile(file.get(), path.c_str()));
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    EXPECT_EQ(WriteTextDocument(window, file.get(), path.c_str(), 1u << 16), 0u);
    EXPECT_EQ(WriteTextDocument(nullptr, file.get(), path.c_str(), 1u << 16), 0u);
    FreeEditingWindowRecord(window);
    EXPECT_TRUE(CloseFile(file.get()));
}

}  // namespace
