// The text readers: CSV records with their quoting made aligned tables,
// plain text and the text-or-binary test, dBASE tables read within the bytes
// of the file (damaged headers and counts), the hex dump's lines, preview
// limits, and the order of the text chain.
#include "format/textreaders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/editwindow.h"
#include "tests/format/textdocument_support.h"

namespace {

using namespace textdoc;
using Lines = std::vector<std::string>;

// A reader that takes a file answers this bit together with the file type code. The codes are
// 16-bit values, so they stay in the low word and can be ORed in without touching it; a refused
// file answers plain 0.
constexpr uint32_t kText = 1u << 16;

// Keeps the DataFile of the latest read between calls, so a test can read, look at the lines, and
// read again without passing the document around.
class TextReadersTest : public FileFolderTest {
protected:
    // Reads the bytes, written under the name, through the reader.
    template <typename Reader>
    uint32_t Read(Reader reader, const std::string& name, const std::string& bytes, uint16_t code,
                  EditingWindow* window = nullptr) {
        // Put has written and closed the file before ReadWith opens it. ReadWith then puts a new
        // DataFile into `document`, which releases the one before, so after a refusal Got() sees
        // an empty document and not the lines of the earlier read.
        return ReadWith(reader, Put(name, bytes), code, document, window);
    }
    // The texts are copied out of the cells, so the answer stays valid after a later Read has
    // released the document.
    Lines Got() { return TextLines(document.get()); }

    DocumentPtr document;
};

// ---- CSV

TEST_F(TextReadersTest, CsvRecordsBecomeAlignedTables) {
    // The input is a std::string with its own length because one case has a NUL in its middle,
    // where a C string would end.
    struct Case {
        const char* name;
        std::string input;
        Lines expected;
    };
    // Worked through for "x,y / 1,-2.25 / 10.5,3": the first column needs two places before the
    // point and two from the point on, so 1 becomes " 1  " and the heading x is filled to the same
    // four. The last column gets no blanks behind its cells: 3 has one blank before it, to stand
    // under the 2 of -2.25, and nothing after it.
    const Case cases[] = {
        {"names stay left, number stands on its point", "Value,Name\r\n1.5,abc\r\n",
         {"|Value|Name", "|  1.5|abc"}},
        {"points and ends of numbers in one place", "x,y\n1,-2.25\n10.5,3\n",
         {"|x   |y", "| 1  |-2.25", "|10.5| 3"}},
        {"numbers in the first line align too", "2020,2021\n1,22\n", {"|2020|2021", "|   1|  22"}},
        {"one word below the first line makes a text column", "n,m\n1,2\nx,3\n", {"|n|m", "|1|2", "|x|3"}},
        {"quoted comma and doubled quote", "\"a,b \"\"c\"\"\",d\n", {"|a,b \"c\"|d"}},
        {"line break inside quotes becomes a blank", "\"two\r\nlines\",x\n\"lone\rcr\",y\n",
         {"|two lines|x", "|lone cr  |y"}},
        {"text after a closing quote stays", "\"ab\"c,d\n", {"|abc|d"}},
        {"quote inside a plain field stays", "a\"b,c\n", {"|a\"b|c"}},
        {"empty fields and lines", "a,,b\n\nc\n", {"|a||b", "|", "|c"}},
        {"lone CR ends a line, NUL bytes dropped", std::string("a\rb\0c\r", 6), {"|a", "|bc"}},
        {"no line end after the last record", "a,b", {"|a|b"}},
        {"a bar in a field starts a column", "a|b,c\n", {"|a|b|c"}},
        {"unclosed quote runs to the end", "x,\"open\nrest", {"|x|open rest"}},
        {"blanks around cells trimmed", "  a  ,b\n", {"|a|b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 0 leaves the decision to the name. The same file is written anew for each case, and
        // opening it for writing drops its old bytes.
        EXPECT_EQ(Read(ReadCsvFile, "t.csv", c.input, 0), kText | kFileTypeCsv);
        EXPECT_EQ(Got(), c.expected);
    }
}

TEST_F(TextReadersTest, CsvFieldsOfAnyLength) {
    // Longer than the line buffer: the field must come through whole, in
    // one cell, not cut into a second record.
    std::string longField(kFileLineMaxLength + 5000, 'q');
    EXPECT_EQ(Read(ReadCsvFile, "long.csv", "\"" + longField + "\",b\r\nc,d\r\n", 0), kText | kFileTypeCsv);
    Lines got = Got();
    // The count is asserted because the next checks index both records; a field cut in two would
    // show here as a third line.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "|" + longField + "|b");
    // The first column is as wide as the long field, so the one letter c is followed by its length
    // less one in blanks. The last column is not filled.
    EXPECT_EQ(got[1], "|c" + std::string(longField.size() - 1, ' ') + "|d");
}

// With code 0 the ending .csv decides, in capitals or small letters, and a bare "csv" without a
// point does not count. A code other than 0 outweighs the name both ways: list.txt is read when
// the code asks for CSV, list.csv is refused when it asks for text.
TEST_F(TextReadersTest, CsvTakesItsNameOrItsCode) {
    struct Case {
        const char* name;
        uint16_t code;
        bool read;
    };
    const Case cases[] = {
        {"list.csv", 0, true},       {"LIST.CSV", 0, true},         {"list.Csv", 0, true},
        {"list.txt", 0, false},      {"csv", 0, false},             {"list.txt", kFileTypeCsv, true},
        {"list.csv", kFileTypeText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(ReadCsvFile, c.name, "a,b\n", c.code), c.read ? (kText | kFileTypeCsv) : 0u);
        // The text is one record, so a read gives one line; a refusal must leave the document
        // without lines, not half filled.
        EXPECT_EQ(Got().size(), c.read ? 1u : 0u);
    }
}

TEST_F(TextReadersTest, AlignLeavesOtherLinesAlone) {
    Lines lines = {"title", "|a|bb", "|ccc|d", "note"};
    // The lines are changed in place. Those that begin with a bar are measured together: ccc makes
    // the first column three wide, so a gets two blanks, while title and note neither change nor
    // widen a column.
    AlignTableLines(lines);
    EXPECT_EQ(lines, (Lines{"title", "|a  |bb", "|ccc|d", "note"}));
}

// ---- Plain text and the text test

TEST(TextTest, BinaryBytesAgainstTextBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool text;
    };
    // With 15 or 16 bytes added the block is 1015 or 1016 long, still within the 1024 bytes that
    // are looked at, so the two cases differ by one counted byte and pin the limit between them.
    std::string thousand(1000, 'a');
    // The literal with the signs of units is split after \xB0 and \xB1 because a hex escape takes
    // each hex digit that follows: the C and the 1 would otherwise become part of the escape.
    const Case cases[] = {
        {"15 binary among 1000 text", thousand + std::string(15, '\x01'), true},
        {"16 binary among 1000 text", thousand + std::string(16, '\x01'), false},
        {"NUL counts as text", std::string(500, '\0'), true},
        {"tabs and line ends are text", "a\tb\r\nc\n", true},
        {"signs of units are text", "25\xB0" "C 10\xB5m \xB1" "1", true},
        {"other high bytes are binary", "\x80\x81", false},
        {"DEL is text", "\x7F", true},
        {"only the first 1024 bytes count", std::string(1024, 'a') + std::string(100, '\x02'), true},
        {"empty", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length comes from the string and not from a search for a NUL, since the NUL case
        // would otherwise be tested as an empty block.
        EXPECT_EQ(IsTextBlock(reinterpret_cast<const unsigned char*>(c.bytes.data()), int(c.bytes.size())),
                  c.text ? 1 : 0);
    }
}

TEST(LineEnds, TheFirstLineEndDecides) {
    struct Case {
        const char* bytes;
        int after;   // the byte behind them, -1 at the end of the file
        LineEndForm form;
    };
    // A CR that is the last byte of a block can't be judged alone: followed by LF it is CR LF,
    // followed by another byte or by the end of the file it is a lone CR. A text without a line
    // end counts as CR LF.
    const Case cases[] = {
        {"a\nb\r\n", -1, kLineEndsLf},
        {"a\r\nb\n", -1, kLineEndsCrLf},
        {"a\rb\r\n", -1, kLineEndsCr},
        {"a\r", '\n', kLineEndsCrLf},   // the LF lies in the next block
        {"a\r", 'b', kLineEndsCr},
        {"a\r", -1, kLineEndsCr},
        {"no end", -1, kLineEndsCrLf},
        {"", -1, kLineEndsCrLf},
    };
    for (const Case& c : cases) {
        auto bytes = reinterpret_cast<const unsigned char*>(c.bytes);
        EXPECT_EQ(LineEndFormOf(bytes, int(std::strlen(c.bytes)), c.after), c.form) << c.bytes;
    }
    EXPECT_STREQ(LineEndText(kLineEndsLf), "\n");
    EXPECT_STREQ(LineEndText(kLineEndsCr), "\r");
    EXPECT_STREQ(LineEndText(kLineEndsCrLf), "\r\n");
}

TEST_F(TextReadersTest, TheLineEndFormIsKeptWithTheDocument) {
    struct Case {
        const char* name;
        std::string bytes;
        LineEndForm form;
    };
    // In the split cases kFileBufferSize - 1 letters put the CR on the last byte of the first
    // block, so the form depends on the byte that begins the second block, an LF in one case and a
    // b in the other.
    const Case cases[] = {
        {"lf", "a\nb\n", kLineEndsLf},
        {"cr", "a\rb\r", kLineEndsCr},
        {"crlf", "a\r\nb\r\n", kLineEndsCrLf},
        // The first block ends with the CR, its LF begins the next block.
        {"split crlf", std::string(kFileBufferSize - 1, 'x') + "\r\nb\n", kLineEndsCrLf},
        {"split cr", std::string(kFileBufferSize - 1, 'x') + "\rb\n", kLineEndsCr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(ReadTextFile, std::string(c.name) + ".txt", c.bytes, 0), kText | kFileTypeText) << c.name;
        EXPECT_EQ(DocumentLineEndForm(document.get()), c.form) << c.name;
    }
    // No document answers the same form as a text without line ends.
    EXPECT_EQ(DocumentLineEndForm(nullptr), kLineEndsCrLf);
}

TEST_F(TextReadersTest, PlainTextLinesAsStored) {
    // All three line ends stand in one file. The tab, the two blanks behind "two" and the empty
    // line must survive, and "four" counts as a line though nothing ends it.
    EXPECT_EQ(Read(ReadTextFile, "a.txt", "one\ttab\r\ntwo  \n\nthree\rfour", 0), kText | kFileTypeText);
    EXPECT_EQ(Got(), (Lines{"one\ttab", "two  ", "", "three", "four"}));

    // Binary bytes refuse the file unless the code asks for text.
    std::string binary = "ab\x01\x02\x03";
    EXPECT_EQ(Read(ReadTextFile, "b.bin", binary, 0), 0u);
    EXPECT_TRUE(Got().empty());
    EXPECT_EQ(Read(ReadTextFile, "b.bin", binary, kFileTypeText), kText | kFileTypeText);
    EXPECT_EQ(Got(), Lines{binary});
    // The bytes are plain text, yet a code that names another type refuses the file: the text test
    // is not what decides here.
    EXPECT_EQ(Read(ReadTextFile, "a.txt", "text", kFileTypeCsv), 0u);
}

// A file of several megabytes is read on several threads, piece by piece;
// the lines must come out whole and in file order, whatever line ends they
// have and wherever the pieces were cut. A line longer than a piece sends
// the rest of the file to the line-by-line read, early or near the end.
TEST_F(TextReadersTest, LargeFilesKeepEveryLineInOrder) {
    // -1 matches no line number, so that round has no long line. The lines average about 59 bytes,
    // so six megabytes hold more than 100000 of them and the last position is reached, close to
    // the end.
    for (int longLineAt : {-1, 1000, 50000, 100000}) {
        std::string bytes;
        Lines expected;
        const char* ends[] = {"\n", "\r\n", "\r"};
        for (int i = 0; bytes.size() < (size_t(6) << 20); i++) {
            // The number makes each filled line different, so pieces joined in the wrong order
            // show up. Lengths run through 0 to 96 added characters, and each fifth line is filled
            // with tabs, which must not be trimmed at its end.
            std::string line = "line " + std::to_string(i) + std::string(size_t(i % 97), i % 5 ? 'x' : '\t');
            if (i % 1000 == 7 && i % 3 != 0) line.clear();   // not behind a lone CR: CR LF is one line end
            bytes += line + ends[i % 3];
            expected.push_back(line);
            if (i == longLineAt) {
                // A NUL is dropped; a line past the greatest length stays whole.
                bytes += std::string("nul\0byte\n", 9) + std::string(kFileLineMaxLength + 10, 'L') + "\n";
                // The literal above is given its length of 9, as its NUL would otherwise end it;
                // the reader joins the two halves.
                expected.push_back("nulbyte");
                expected.push_back(std::string(kFileLineMaxLength + 10, 'L'));
            }
        }
        bytes += "no line end";
        expected.push_back("no line end");

        ASSERT_EQ(Read(ReadTextFile, "big.txt", bytes, 0), kText | kFileTypeText) << longLineAt;
        Lines got = Got();
        ASSERT_EQ(got.size(), expected.size()) << longLineAt;
        // Asserts stop at the first wrong line. After one lost line nearly all that follow would
        // differ too and bury the place where it began.
        for (size_t k = 0; k < got.size(); k++) ASSERT_EQ(got[k], expected[k]) << "line " << k << ", long line at " << longLineAt;
    }
}

TEST_F(TextReadersTest, PreviewReadsTheHeadOnly) {
    EditingWindow* preview = NewEditingWindowRecord(1, 0);
    ASSERT_NE(preview, nullptr);
    // This mark is what makes the reader treat the window as a preview; the same window with
    // another mark is read in full at the end of the test.
    preview->SubWindowMark = kFileDialogPreviewMark;
    std::string lines;
    for (int i = 0; i < 10000; i++) lines += "line " + std::to_string(i) + "\n";

    // The extra bit tells the caller that lines were left out. It is ORed to the usual answer, so
    // the type can still be taken from it.
    EXPECT_EQ(Read(ReadTextFile, "long.txt", lines, 0, preview), kText | kFileTypeText | kAnswerStoppedEarly);
    EXPECT_EQ(Got().size(), 256u);
    EXPECT_EQ(Got().back(), "line 255");
    // Opened normally, or with the code given, every line is there.
    EXPECT_EQ(Read(ReadTextFile, "long.txt", lines, 0), kText | kFileTypeText);
    EXPECT_EQ(Got().size(), 10000u);
    // A code given outright lifts the limit even in the preview window.
    EXPECT_EQ(Read(ReadTextFile, "long.txt", lines, kFileTypeText, preview), kText | kFileTypeText);
    EXPECT_EQ(Got().size(), 10000u);
    // Exactly 256 lines: nothing was left out.
    std::string exact;
    // The boundary: 256 lines fill the preview exactly, so the reader has to find out that nothing
    // follows before it may leave the bit away.
    for (int i = 0; i < 256; i++) exact += "x\n";
    EXPECT_EQ(Read(ReadTextFile, "exact.txt", exact, 0, preview), kText | kFileTypeText);

    // The hex dump stops after 256 lines of 16 bytes in the same way.
    std::string bytes(257 * 16, '\x01');
    EXPECT_EQ(Read(ReadHexDump, "b.bin", bytes, 0, preview), kText | kFileTypeHexDump | kAnswerStoppedEarly);
    EXPECT_EQ(Got().size(), 256u);
    // Without the first 16 bytes 4096 are left, exactly 256 dump lines, so the answer carries no
    // early stop.
    EXPECT_EQ(Read(ReadHexDump, "b.bin", bytes.substr(16), 0, preview), kText | kFileTypeHexDump);
    EXPECT_EQ(Got().size(), 256u);

    preview->SubWindowMark = kSubWindowMark;   // a sub-window that is no file preview
    EXPECT_EQ(Read(ReadTextFile, "long.txt", lines, 0, preview), kText | kFileTypeText);
    // The DataFiles were created without a window, so the record can go while `document` still
    // holds the last one.
    FreeEditingWindowRecord(preview);
}

// ---- Hex dump

TEST_F(TextReadersTest, HexDumpLines) {
    std::string bytes(16, 'z');
    bytes += "ABCDEFGHIJKLM\r\n";
    // Added as a character: appending the literal "\0" would add nothing.
    bytes += '\0';
    EXPECT_EQ(Read(ReadHexDump, "h.bin", bytes + "\xFF", kFileTypeCsv), kText | kFileTypeHexDump);
    Lines got = Got();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1],
              "000010:  41 42 43 44  45 46 47 48  49 4A 4B 4C  4D 0D 0A 00  |ABCDEFGHIJKLM...|");
    // A short line keeps its columns. Offset and FF take 11 places, 50 blanks stand for the
    // missing bytes, and the text part between the bars is filled to 16, which gives the 79 places
    // of a full line. FF is shown as a point, like the control bytes above.
    EXPECT_EQ(got[2], "000020:  FF" + std::string(50, ' ') + "|." + std::string(15, ' ') + "|");
    for (const std::string& line : got) EXPECT_EQ(line.size(), 79u);

    // An empty file is still taken and not refused; it gives a document without lines.
    EXPECT_EQ(Read(ReadHexDump, "empty.bin", "", 0), kText | kFileTypeHexDump);
    EXPECT_TRUE(Got().empty());
}

// Offsets have at least six digits and grow beyond that. 0x1000000 has seven, so its line is 80
// places long and not 79; the last value needs more than 32 bits and must keep its eleven digits.
TEST(HexDumpLine, OffsetsPast16MegabytesKeepTheirDigits) {
    const unsigned char byte = 'a';
    EXPECT_EQ(HexDumpLine(&byte, 1, 0xFFFFF0).substr(0, 9), "FFFFF0:  ");
    std::string far = HexDumpLine(&byte, 1, 0x1000000);
    EXPECT_EQ(far.substr(0, 10), "1000000:  ");
    EXPECT_EQ(far.size(), 80u);
    EXPECT_EQ(HexDumpLine(&byte, 1, 0x123456789A0ull).substr(0, 14), "123456789A0:  ");
}

// ---- dBASE

// A dBASE III file: fields of (name, length), records of field texts padded
// with blanks; the header's record count and header length may be given.
struct DbaseField {
    std::string name;
    // Stored in one byte of the field's descriptor, so a length has to stay within 255.
    int length;
};
// A value no test would ask for as a count, because -5 is itself a count under test and can't mean
// "not given".
constexpr int64_t kCountOfRecords = INT64_MIN;   // the header counts the records given
// Builds the file from front to back: 32 header bytes, 32 for each field, the padding, the
// terminator, the records, the end mark. For kParts the header is 32 * 3 + 1 = 97 bytes and a
// record 1 + 8 + 5 = 14; the tests with damaged files count on these offsets.
std::string MakeDbase(const std::vector<DbaseField>& fields, const std::vector<std::vector<std::string>>& records,
                      int64_t count = kCountOfRecords, int headerPad = 0) {
    int headerLength = 32 * (int(fields.size()) + 1) + 1 + headerPad;
    // Starts at one for the deletion flag in front of the fields.
    int recordLength = 1;
    for (const DbaseField& f : fields) recordLength += f.length;
    std::string file(32, '\0');
    file[0] = 3;
    file[1] = 124, file[2] = 5, file[3] = 13;
    // The count goes through unsigned so that the shifts below are well defined: -5 becomes
    // FFFFFFFB, the same four bytes a signed -5 has. They are stored low byte first, as are both
    // lengths.
    uint32_t n = uint32_t(count == kCountOfRecords ? int64_t(records.size()) : count);
    for (int i = 0; i < 4; i++) file[4 + i] = char(n >> (8 * i));
    file[8] = char(headerLength & 255), file[9] = char(headerLength >> 8);
    file[10] = char(recordLength & 255), file[11] = char(recordLength >> 8);
    for (const DbaseField& f : fields) {
        std::string d(32, '\0');
        // The name takes bytes 0 to 10. A shorter one leaves NULs behind it; a name of 11 or more
        // fills the place with no NUL to end it, so a reader must stop by count.
        d.replace(0, std::min<size_t>(f.name.size(), 11), f.name.substr(0, 11));
        d[11] = 'C';
        d[16] = char(f.length);
        file += d;
    }
    // The padding lies before the terminator, so the terminator stays the last byte that the
    // header length counts.
    file += std::string(size_t(headerPad), '\0');
    file += '\r';
    for (const auto& record : records) {
        std::string r = record.size() > fields.size() ? record.back() : " ";   // deletion flag in an extra cell
        for (size_t i = 0; i < fields.size(); i++) {
            std::string v = i < record.size() ? record[i] : "";
            // Fills a short cell with blanks and cuts a long one, so each record has the length
            // the header states.
            v.resize(size_t(fields[i].length), ' ');
            r += v;
        }
        file += r;
    }
    file += '\x1A';
    return file;
}

const std::vector<DbaseField> kParts = {{"NAME", 8}, {"QTY", 5}};

TEST_F(TextReadersTest, DbaseTables) {
    struct Case {
        const char* name;
        std::string file;
        Lines expected;
    };
    // A column is as wide as its widest cell or its name, measured without the blanks that pad the
    // field at its end: resistor makes NAME eight wide, and "   12" makes QTY five because its
    // leading blanks stay. A bar inside a field would start a column of its own, so it becomes an
    // underscore.
    const Case cases[] = {
        {"fields padded to their widest cell",
         MakeDbase(kParts, {{"resistor", "   12"}, {"cap", "    3"}}),
         {"|Seq  |NAME    |QTY  ", "|    1|resistor|   12", "|    2|cap     |    3"}},
        {"bars made underscores, deleted records shown, NUL a blank",
         MakeDbase(kParts, {{"a|b", "1"}, {"gone", "2", "*"}, {std::string("x\0y", 3), ""}}),
         {"|Seq  |NAME|QTY", "|    1|a_b |1  ", "|    2|gone|2  ", "|    3|x y |   "}},
        {"a long name is cut at its 11 bytes",
         MakeDbase({{"ABCDEFGHIJKLMN", 2}}, {{"v"}}),
         {"|Seq  |ABCDEFGHIJK", "|    1|v          "}},
        {"negative record count shows none", MakeDbase(kParts, {{"a", "1"}}, -5), {"|Seq  |NAME|QTY"}},
        {"a count beyond the file shows what the file holds",
         MakeDbase(kParts, {{"a", "1"}, {"b", "2"}}, 1000000),
         {"|Seq  |NAME|QTY", "|    1|a   |1  ", "|    2|b   |2  "}},
        {"the record count is kept when the file holds more",
         MakeDbase(kParts, {{"a", "1"}, {"b", "2"}}, 1),
         {"|Seq  |NAME|QTY", "|    1|a   |1  "}},
        {"records start at the header's end",
         MakeDbase(kParts, {{"a", "1"}}, kCountOfRecords, 2),
         {"|Seq  |NAME|QTY", "|    1|a   |1  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(ReadDbaseTable, "t.dbf", c.file, 0), kText | kFileTypeDbase);
        EXPECT_EQ(Got(), c.expected);
    }
}

TEST_F(TextReadersTest, DbaseFileEndingInsideARecord) {
    std::string file = MakeDbase(kParts, {{"first", "1"}, {"second", "22"}});
    // The file has 97 + 2 * 14 + 1 = 126 bytes and keeps 114. The second record starts at 111, so
    // its flag and two letters are left; the missing bytes must read as blanks and the record must
    // still be shown.
    file.resize(file.size() - 1 - 11);   // no end mark, the last record cut after "se"
    EXPECT_EQ(Read(ReadDbaseTable, "t.dbf", file, kFileTypeDbase), kText | kFileTypeDbase);
    EXPECT_EQ(Got(), (Lines{"|Seq  |NAME |QTY", "|    1|first|1  ", "|    2|se   |   "}));
}

TEST_F(TextReadersTest, DamagedDbaseHeadersAreRefused) {
    std::string good = MakeDbase(kParts, {{"a", "1"}});
    struct Case {
        const char* name;
        std::string file;
    };
    // Overwrites bytes in a copy; `good` and the length of the file stay as they are.
    auto with = [&](size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    // The header length stands at bytes 8 and 9, low byte first: "\x20\0" is 32, "\0\x20" is 8192,
    // "\xF0\x0F" is 4080 in a file of 112 bytes. 0x61 is 97, the place of the first record's flag.
    // A table without records has its end mark there and not a blank.
    const Case cases[] = {
        {"version byte with memo flag", with(0, "\x83")},
        {"header length 0", with(8, std::string("\0\0", 2))},
        {"header length 1", with(8, std::string("\1\0", 2))},
        {"header length of the bare header", with(8, std::string("\x20\0", 2))},
        {"header length 8192", with(8, std::string("\0\x20", 2))},
        {"header length past the file", with(8, std::string("\xF0\x0F", 2))},
        {"extra byte after the terminator", with(8, std::string("\x62\0", 2))},
        {"no blank after the header", with(0x61, "X")},
        {"shorter than a header", good.substr(0, 20)},
        {"header without the byte after it", good.substr(0, 0x61)},
        {"no record, so no blank after the header", MakeDbase(kParts, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(ReadDbaseTable, "t.dbf", c.file, kFileTypeDbase), 0u);
        EXPECT_TRUE(Got().empty());
        // The header test alone must give the same verdict on these bytes as the reader does.
        EXPECT_EQ(IsDbaseHeader(reinterpret_cast<const unsigned char*>(c.file.data()), int(c.file.size())), 0);
    }
    EXPECT_EQ(Read(ReadDbaseTable, "t.dbf", good, kFileTypeText), 0u);
    // The undamaged table opens, so the refusals above come from the changed bytes and not from
    // the way the file was built.
    EXPECT_EQ(Read(ReadDbaseTable, "t.dbf", good, kFileTypeDbase), kText | kFileTypeDbase);
}

// ---- The chain

TEST_F(TextReadersTest, TextKindsInTheirOrder) {
    // A dBASE table whose control bytes are too few for the text test to
    // call it binary still opens as a table.
    std::vector<std::vector<std::string>> rows(40, {"some name", "12345"});
    std::string table = MakeDbase(kParts, rows);
    // Without this the case would show nothing about the order: the table passes the text test, so
    // it opens as a table only if the dBASE reader is asked before the text reader.
    ASSERT_TRUE(IsTextBlock(reinterpret_cast<const unsigned char*>(table.data()), int(table.size())));
    // Turns the header length from 97 into 98. The dBASE reader refuses it, and the next reader in
    // the chain opens the same bytes as text.
    std::string extraByte = std::string(table).replace(8, 2, std::string("\x62\0", 2));

    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        uint16_t code;
        uint32_t answer;
    };
    // The hex dump comes last and takes what the others refuse: binary bytes, but also plain text
    // when the code belongs to none of the text readers.
    const Case cases[] = {
        {"csv by name", "a.csv", "a,b\n", 0, kFileTypeCsv},
        {"same text by another name", "a.txt", "a,b\n", 0, kFileTypeText},
        {"dbase table", "a.dbf", table, 0, kFileTypeDbase},
        {"damaged dbase header", "a.dbf", extraByte, 0, kFileTypeText},
        {"binary", "a.bin", "\x01\x02\x03\x04", 0, kFileTypeHexDump},
        {"a code no text reader has", "a.csv", "a,b\n", FileTypeCodeOf('C', '6'), kFileTypeHexDump},
        {"code asks for text", "a.csv", "a,b\n", kFileTypeText, kFileTypeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(ReadTextKinds, c.file, c.bytes, c.code), kText | c.answer);
        EXPECT_FALSE(Got().empty());
    }
}

}  // namespace
