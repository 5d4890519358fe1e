// The buffered file: lines with every kind of line end, also across block
// boundaries, seeking, byte and block reads, writes that are checked down to
// the close (a full device), sharing, the progress box, one buffer per
// reader on several threads, and the document locks.
#include "core/bufferedfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/datafile.h"
#include "platform/filelock.h"
#include "platform/progress.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

FilePtr NewFile() { return FilePtr(NewBufferedFile()); }

// A folder of its own for each test, removed afterwards.
class BufferedFileTest : public testfiles::TempFolderTest<> {
protected:
    BufferedFileTest() : TempFolderTest("bufferedfile") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
    }

    std::string Put(const char* name, const std::string& bytes) {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

};

// Every line of the open file, as ReadFileLine gives them.
std::vector<std::string> AllLines(BufferedFile* file, std::vector<int>* answers = nullptr) {
    std::vector<std::string> lines;
    while (int answer = ReadFileLine(file)) {
        lines.push_back(file->line);
        if (answers) answers->push_back(answer);
    }
    return lines;
}

// The lines of a text by a different road: NULs dropped, CR LF and lone CRs
// made LF, then split at LF; a final line end adds no empty line.
std::vector<std::string> ExpectedLines(std::string text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == 0) continue;
        if (c == '\r') {
            size_t next = i + 1;
            while (next < text.size() && text[next] == 0) next++;   // NULs are dropped before the LF test
            if (next < text.size() && text[next] == '\n') i = next;
            c = '\n';
        }
        plain += c;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < plain.size()) {
        size_t end = plain.find('\n', start);
        if (end == std::string::npos) end = plain.size();
        lines.push_back(plain.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

// ---- Lines

TEST_F(BufferedFileTest, ReadsLinesWithEveryKindOfLineEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        std::vector<int> answers;
    };
    const Case cases[] = {
        {"mixed ends", std::string("A\r\nB\nC\rD"), {"A", "B", "C", "D"}, {2, 2, 2, 2}},
        {"empty line between LFs", "x\n\ny\n", {"x", "", "y"}, {2, 1, 2}},
        {"two CRs make an empty line", "a\r\rb", {"a", "", "b"}, {2, 1, 2}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}, {2, 1, 2}},
        {"final LF adds no line", "a\nb\n", {"a", "b"}, {2, 2}},
        {"final lone CR", "a\r", {"a"}, {2}},
        {"lone CR line at the end", "a\n\r", {"a", ""}, {2, 1}},
        {"NUL inside a line is dropped", std::string("ab\0c\n", 5), {"abc"}, {4}},
        {"NUL between CR and LF", std::string("a\r\0\nb", 5), {"a", "b"}, {2, 2}},
        {"control and high bytes are kept", "\x80\xFF\t\x0B\x0C\x01zzzzzzzzzz\x0E\n",
         {"\x80\xFF\t\x0B\x0C\x01zzzzzzzzzz\x0E"}, {18}},
        {"only NULs", std::string("\0\0\0", 3), {}, {}},
        {"empty file", "", {}, {}},
    };
    auto file = NewFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OpenReadFile(file.get(), Put("lines.txt", c.bytes).c_str()), 1);
        std::vector<int> answers;
        EXPECT_EQ(AllLines(file.get(), &answers), c.lines);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(ReadFileLine(file.get()), 0);   // stays at the end
        EXPECT_EQ(file->line[0], 0);
        EXPECT_EQ(file->line[1], 0);
        EXPECT_EQ(CloseFile(file.get()), 1);
    }
}

// The scan for line ends tests many bytes at a time: every byte value at
// every place of a run as long as several steps, and random lines thick with
// bytes around CR and above 127, must split as the byte by byte reading does.
TEST_F(BufferedFileTest, FindsLineEndsAtEveryPlaceOfARun) {
    std::string text;
    for (int value = 0; value < 256; value++) {
        for (int place = 0; place < 40; place++) {
            std::string line(40, 'a');
            line[size_t(place)] = char(value);
            line[39] = char(0x80 + place);   // high bytes pass as plain ones
            text += line + (place % 3 ? "\n" : "\r\n");
        }
    }
    std::mt19937 random(3201);
    const char hard[] = {0, '\n', 0x0B, 0x0C, '\r', 0x0E, 0x0F, ' ', char(0x7F), char(0x80), char(0x8D), char(0xFF)};
    for (int i = 0; i < 20000; i++)
        text += random() % 4 ? hard[random() % sizeof hard] : char('a' + random() % 26);
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("runs.txt", text).c_str()), 1);
    std::vector<std::string> lines = AllLines(file.get());
    std::vector<std::string> expected = ExpectedLines(text);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); i++) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
    CloseFile(file.get());
}

TEST_F(BufferedFileTest, LeavesTwoNulsBehindEachLine) {
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("nul.txt", "abcdef\n\nxy\n").c_str()), 1);
    ASSERT_EQ(ReadFileLine(file.get()), 7);
    ASSERT_EQ(ReadFileLine(file.get()), 1);
    EXPECT_EQ(file->line[0], 0);
    EXPECT_EQ(file->line[1], 0);
    ASSERT_EQ(ReadFileLine(file.get()), 3);
    EXPECT_EQ(std::string(file->line, 4), std::string("xy\0\0", 4));
}

// Random lines with random ends and NULs over several blocks, so that line
// ends (CR LF among them) fall on block boundaries.
TEST_F(BufferedFileTest, ReadsLinesAcrossBlockBoundaries) {
    std::mt19937 random(12345);
    std::string text;
    const char* ends[] = {"\n", "\r\n", "\r"};
    while (text.size() < 3 * size_t(kFileBufferSize) + 1000) {
        int length = int(random() % 200);
        for (int i = 0; i < length; i++) text += char(random() % 7 == 0 ? 0 : 'a' + random() % 26);
        text += ends[random() % 3];
    }
    // A CR as the last byte of the first block and its LF as the first byte
    // of the second must still be one line end.
    text[kFileBufferSize - 2] = 'z';
    text[kFileBufferSize - 1] = '\r';
    text[kFileBufferSize] = '\n';
    text[kFileBufferSize + 1] = 'q';
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("blocks.txt", text).c_str()), 1);
    EXPECT_EQ(AllLines(file.get()), ExpectedLines(text));
}

TEST_F(BufferedFileTest, CutsLongLinesAtTheGreatestLength) {
    struct Case {
        const char* name;
        int length;
        const char* end;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {"300,000 characters", 300000, "\n", {262143, 37857}},
        {"exactly the greatest length, then LF", kFileLineMaxLength, "\n", {262143}},
        {"exactly the greatest length, then CR LF", kFileLineMaxLength, "\r\n", {262143}},
        {"one more than the greatest length", kFileLineMaxLength + 1, "\n", {262143, 1}},
    };
    auto file = NewFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text(size_t(c.length), 'x');
        text += c.end;
        text += "tail\n";
        ASSERT_EQ(OpenReadFile(file.get(), Put("long.txt", text).c_str()), 1);
        std::vector<size_t> pieces;
        for (const std::string& line : AllLines(file.get())) pieces.push_back(line.size());
        std::vector<size_t> expected = c.pieces;
        expected.push_back(4);
        EXPECT_EQ(pieces, expected);
        CloseFile(file.get());
    }
}

// The in-place reader must give exactly ReadFileLine's lines, whether a
// line lies whole in the block or reaches past it, with a byte below 14
// right after each.
TEST_F(BufferedFileTest, ReadsLinesInPlaceAsReadFileLineDoes) {
    std::mt19937 random(777);
    std::string mixed;
    const std::string ends[] = {"\n", "\r\n", "\r", std::string("\r\0\n", 3), std::string("\r\0", 2)};
    while (mixed.size() < 3 * size_t(kFileBufferSize)) {
        int length = int(random() % 40);
        for (int i = 0; i < length; i++) mixed += char(random() % 11 == 0 ? random() % 14 : 'a' + random() % 26);
        mixed += ends[random() % 5];
    }
    // Line ends that straddle the first block's end: CR | LF, CR | NUL LF,
    // and an LF as its last byte.
    auto at = [](std::string text, size_t offset, const std::string& bytes) {
        text.replace(offset, bytes.size(), bytes);
        return text;
    };
    std::string block(size_t(kFileBufferSize) + 100, 'x');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"mixed ends", std::string("A\r\nB\nC\rD")},
        {"two CRs make an empty line", "a\r\rb\n"},
        {"NUL between CR and LF", std::string("a\r\0\nb", 5)},
        {"CR and NUL at the end", std::string("a\r\0", 3)},
        {"tabs and NULs inside lines", std::string("1\t2\n3\0 4\n\x0B\n", 10)},
        {"no final line end", "10\n20"},
        {"random lines over three blocks", mixed},
        {"CR | LF at the block's end", at(block, kFileBufferSize - 1, "\r\n")},
        {"CR | NUL LF at the block's end", at(block, kFileBufferSize - 1, std::string("\r\0\n", 3))},
        {"LF as the block's last byte", at(block, kFileBufferSize - 1, "\ny")},
        {"a line longer than the greatest length", std::string(300000, 'x') + "\nend\n"},
        {"exactly the greatest length", std::string(size_t(kFileLineMaxLength), 'x') + "\r\nend\n"},
    };
    auto file = NewFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Put("inplace.txt", c.bytes);
        ASSERT_EQ(OpenReadFile(file.get(), path.c_str()), 1);
        std::vector<std::string> expected = AllLines(file.get());
        CloseFile(file.get());
        ASSERT_EQ(OpenReadFile(file.get(), path.c_str()), 1);
        std::vector<std::string> lines;
        int length = -1;
        while (const char* text = ReadFileLineInPlace(file.get(), &length)) {
            ASSERT_GE(length, 0);
            lines.emplace_back(text, size_t(length));
            EXPECT_LT((unsigned char)text[length], 14) << "after line " << lines.size();
        }
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(ReadFileLineInPlace(file.get(), &length), nullptr);   // stays at the end
        CloseFile(file.get());
    }
}

// ---- Bytes and seeking

TEST_F(BufferedFileTest, SeeksWithinAndBetweenBlocks) {
    std::string bytes(1000000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("seek.bin", bytes).c_str()), 1);
    EXPECT_EQ(file->size, 1000000);

    EXPECT_EQ(SeekFile(file.get(), 300000), kFileBufferSize);
    EXPECT_EQ(file->position, 37856);
    EXPECT_EQ(file->offset, 2 * kFileBufferSize);
    EXPECT_EQ(ReadFileByte(file.get()), (unsigned char)bytes[300000]);

    // Inside the buffered block only the position moves.
    EXPECT_EQ(SeekFile(file.get(), 300010), kFileBufferSize);
    EXPECT_EQ(file->position, 37866);
    EXPECT_EQ(file->offset, 2 * kFileBufferSize);
    EXPECT_EQ(ReadFileByte(file.get()), (unsigned char)bytes[300010]);

    // Back into the first block, and to the last partial one.
    EXPECT_EQ(SeekFile(file.get(), 5), kFileBufferSize);
    EXPECT_EQ(ReadFileByte(file.get()), (unsigned char)bytes[5]);
    EXPECT_EQ(SeekFile(file.get(), 999999), 1000000 - 3 * kFileBufferSize);
    EXPECT_EQ(ReadFileByte(file.get()), (unsigned char)bytes[999999]);
    EXPECT_EQ(ReadFileByte(file.get()), 0);

    // At or past the end: 0, and reading finds the end.
    for (int64_t offset : {int64_t(1000000), int64_t(1000001), int64_t(4) * kFileBufferSize + 5}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(SeekFile(file.get(), offset), 0);
        EXPECT_EQ(ReadFileByte(file.get()), 0);
        EXPECT_EQ(ReadFileLine(file.get()), 0);
    }
    EXPECT_EQ(SeekFile(file.get(), -1), 0);

    // Reading goes on after a seek across the block's end.
    EXPECT_EQ(SeekFile(file.get(), kFileBufferSize - 2), kFileBufferSize);
    unsigned char four[4];
    EXPECT_EQ(ReadFileBytes(file.get(), four, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(four), 4), bytes.substr(kFileBufferSize - 2, 4));
}

TEST_F(BufferedFileTest, PeeksAndReadsSingleBytes) {
    auto file = NewFile();
    EXPECT_EQ(PeekFileByte(file.get()), 0);   // nothing open
    ASSERT_EQ(OpenReadFile(file.get(), Put("bytes.bin", "\xC8z").c_str()), 1);
    EXPECT_EQ(PeekFileByte(file.get()), 0xC8);
    EXPECT_EQ(PeekFileByte(file.get()), 0xC8);
    EXPECT_EQ(ReadFileByte(file.get()), 0xC8);
    EXPECT_EQ(ReadFileByte(file.get()), 'z');
    EXPECT_EQ(PeekFileByte(file.get()), 0);
    EXPECT_EQ(ReadFileByte(file.get()), 0);
}

TEST_F(BufferedFileTest, ReadsBytesAtMostOneBlockAtATime) {
    std::string bytes(700000, 'k');
    bytes[262144] = 'm';
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("block.bin", bytes).c_str()), 1);
    ASSERT_EQ(ReadFileByte(file.get()), 'k');   // the copies below start off the block boundary
    std::vector<unsigned char> destination(500000, 0xEE);
    EXPECT_EQ(ReadFileBytes(file.get(), destination.data(), 500000), kFileBufferSize);
    EXPECT_EQ(destination[262143], 'm');
    EXPECT_EQ(destination[kFileBufferSize], 0xEE);   // nothing beyond the cap
    EXPECT_EQ(ReadFileBytes(file.get(), destination.data(), 500000), kFileBufferSize);
    EXPECT_EQ(ReadFileBytes(file.get(), destination.data(), 500000), 700000 - 1 - 2 * kFileBufferSize);
    destination[0] = 0xEE;
    EXPECT_EQ(ReadFileBytes(file.get(), destination.data(), 10), 0);
    EXPECT_EQ(destination[0], 0);                    // cleared even at the end
}

// A direct read takes the buffered bytes first, then any number straight
// from the file; the reads after it go on where it ended, and a seek back
// into the file still finds its bytes.
TEST_F(BufferedFileTest, ReadsDirectlyPastTheBuffer) {
    std::string bytes(700000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 7 + i / 251);
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("direct.bin", bytes).c_str()), 1);
    ASSERT_EQ(ReadFileByte(file.get()), uint8_t(bytes[0]));
    std::vector<unsigned char> destination(600000, 0xEE);
    ASSERT_EQ(ReadFileDirect(file.get(), destination.data(), 600000), 600000);
    EXPECT_EQ(std::memcmp(destination.data(), bytes.data() + 1, 600000), 0);
    EXPECT_EQ(ReadFileByte(file.get()), uint8_t(bytes[600001]));
    EXPECT_EQ(ReadFileDirect(file.get(), destination.data(), 600000), 700000 - 600002);
    EXPECT_EQ(std::memcmp(destination.data(), bytes.data() + 600002, 700000 - 600002), 0);
    EXPECT_EQ(ReadFileDirect(file.get(), destination.data(), 10), 0);
    EXPECT_GT(SeekFile(file.get(), 300000), 0);
    EXPECT_EQ(ReadFileByte(file.get()), uint8_t(bytes[300000]));
}

// Reads at an offset leave the record alone, from several threads at once
// too; a restart then places the read position, a block boundary or past the
// end of the file included.
TEST_F(BufferedFileTest, ReadsAtOffsetsLeaveTheRecordUntilARestart) {
    std::string bytes(700000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 7 + i / 251);
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("at.bin", bytes).c_str()), 1);
    ASSERT_EQ(ReadFileByte(file.get()), uint8_t(bytes[0]));
    std::vector<unsigned char> destination(bytes.size(), 0xEE);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int64_t start = 0; start < 700000; start += 100001)   // pieces off the block boundaries
        threads.emplace_back([&, start] {
            int64_t count = std::min<int64_t>(100001, 700000 - start);
            if (ReadFileAt(file.get(), destination.data() + start, count, start) != count) wrong++;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::memcmp(destination.data(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(ReadFileAt(file.get(), destination.data(), 10, 699995), 5);
    EXPECT_EQ(ReadFileAt(file.get(), destination.data(), 10, 800000), 0);
    EXPECT_EQ(ReadFileByte(file.get()), uint8_t(bytes[1]));   // the record read on where it was

    for (int64_t offset : {int64_t(12345), int64_t(kFileBufferSize), int64_t(699999)}) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(RestartFileAt(file.get(), offset), 1);
        EXPECT_EQ(ReadFileByte(file.get()), uint8_t(bytes[size_t(offset)]));
        EXPECT_EQ(ReadFileByte(file.get()), offset + 1 < 700000 ? uint8_t(bytes[size_t(offset) + 1]) : 0);
    }
    ASSERT_EQ(RestartFileAt(file.get(), 700000), 1);
    EXPECT_EQ(ReadFileByte(file.get()), 0);   // at the end
    EXPECT_EQ(RestartFileAt(file.get(), -1), 0);
}

// A count of 0 or less reads nothing, but the first byte is cleared as for
// any other count.
TEST_F(BufferedFileTest, ACountOfNothingClearsTheFirstByteAndReadsNothing) {
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("abc.bin", "abc").c_str()), 1);
    ASSERT_EQ(ReadFileByte(file.get()), 'a');
    for (int count : {0, -5}) {
        SCOPED_TRACE(count);
        unsigned char destination[2] = {0xEE, 0xEE};
        EXPECT_EQ(ReadFileBytes(file.get(), destination, count), 0);
        EXPECT_EQ(destination[0], 0);
        EXPECT_EQ(destination[1], 0xEE);
    }
    EXPECT_EQ(ReadFileByte(file.get()), 'b');
}

// Until the first read the buffer of a file just opened looks used up, so
// that whatever a reader takes first fills it from the new file, not from
// the bytes an earlier file left in the record.
TEST_F(BufferedFileTest, AFileJustOpenedLooksUsedUpUntilItsFirstRead) {
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), Put("earlier.txt", std::string(1000, 'e')).c_str()), 1);
    ASSERT_EQ(ReadFileBlock(file.get()), 1000);
    std::string later = Put("later.txt", "L1\nL2\n");
    struct Case {
        const char* name;
        std::string (*first)(BufferedFile*);
        std::string expected;
    } cases[] = {
        {"a byte", [](BufferedFile* f) { return std::string(1, char(ReadFileByte(f))); }, "L"},
        {"a peek", [](BufferedFile* f) { return std::string(1, char(PeekFileByte(f))); }, "L"},
        {"a line", [](BufferedFile* f) { return ReadFileLine(f) ? std::string(f->line) : "none"; }, "L1"},
        {"bytes",
         [](BufferedFile* f) {
             char bytes[8] = {};
             return std::string(bytes, size_t(ReadFileBytes(f, bytes, sizeof bytes)));
         },
         "L1\nL2\n"},
        {"a seek", [](BufferedFile* f) { return std::to_string(SeekFile(f, 3)) + ":" + char(ReadFileByte(f)); },
         "6:L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OpenReadFile(file.get(), later.c_str()), 1);
        EXPECT_EQ(file->count, 256);
        EXPECT_EQ(file->position, 256);
        EXPECT_EQ(file->offset, 0);
        EXPECT_EQ(file->size, 6);
        EXPECT_EQ(c.first(file.get()), c.expected);
    }
    // A refused open leaves nothing that looks buffered.
    EXPECT_EQ(OpenReadFile(file.get(), (folder / "missing.txt").string().c_str()), 0);
    EXPECT_EQ(file->count, 0);
    EXPECT_EQ(file->position, 0);
}

// ---- Opening, sharing and progress

TEST_F(BufferedFileTest, RefusesWhatCannotBeOpened) {
    auto file = NewFile();
    std::string missing = (folder / "missing.txt").string();
    EXPECT_EQ(OpenReadFile(file.get(), missing.c_str()), 0);
    EXPECT_EQ(file->handle, nullptr);
    EXPECT_NE(file->error, 0);
    EXPECT_EQ(OpenReadFile(file.get(), folder.string().c_str()), 0);
    EXPECT_EQ(OpenWriteFile(file.get(), (folder / "no" / "such.txt").string().c_str()), 0);
    EXPECT_EQ(file->handle, nullptr);
    EXPECT_EQ(CloseFile(file.get()), 0);   // nothing open
    EXPECT_EQ(ReadFileLine(file.get()), 0);
    EXPECT_EQ(WriteFileBytes(file.get(), "x", 1), 0);
    EXPECT_EQ(FlushFile(file.get()), 0);
}

TEST_F(BufferedFileTest, HoldsItsFileWithNoSharing) {
    std::string path = Put("shared.txt", "one\n");
    auto reader = NewFile();
    auto other = NewFile();
    ASSERT_EQ(OpenReadFile(reader.get(), path.c_str()), 1);
    EXPECT_EQ(OpenReadFile(other.get(), path.c_str()), 0);
    EXPECT_EQ(OpenWriteFile(other.get(), path.c_str()), 0);
    EXPECT_EQ(Slurp(path), "one\n");   // a refused writer empties nothing

    // Opening another file with the same record closes the first one.
    ASSERT_EQ(OpenReadFile(reader.get(), Put("next.txt", "two\n").c_str()), 1);
    EXPECT_EQ(OpenReadFile(other.get(), path.c_str()), 1);
    EXPECT_EQ(CloseFile(other.get()), 1);
}

TEST_F(BufferedFileTest, DrivesTheProgressBoxWhenAsked) {
    std::string path = Put("progress.bin", std::string(3 * kFileBufferSize + 10, 'p'));
    auto file = NewFile();
    FileProgressLog& log = RecordedFileProgress();
    log = FileProgressLog{};
    ASSERT_EQ(OpenReadFile(file.get(), path.c_str()), 1);
    ASSERT_EQ(CloseFile(file.get()), 1);
    EXPECT_EQ(log.begun, 0);   // off by default: workers must not touch the box

    file->showProgress = true;
    ASSERT_EQ(OpenReadFile(file.get(), path.c_str()), 1);
    EXPECT_EQ(log.begun, 1);
    EXPECT_EQ(log.steps, 4);
    EXPECT_EQ(log.path, path);
    while (ReadFileLine(file.get())) {
    }
    EXPECT_EQ(log.stepped, 5);   // four blocks and the read that found the end
    EXPECT_EQ(CloseFile(file.get()), 1);
    EXPECT_EQ(log.ended, 1);
}

// ---- Writing

TEST_F(BufferedFileTest, WritesFullBlocksAndKeepsTheRestUntilFlushed) {
    std::string bytes(600000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i % 253);
    std::string path = (folder / "out.bin").string();
    auto file = NewFile();
    ASSERT_EQ(OpenWriteFile(file.get(), path.c_str()), 1);
    EXPECT_EQ(WriteFileBytes(file.get(), bytes.data(), 100), 1);
    EXPECT_EQ(WriteFileBytes(file.get(), bytes.data() + 100, int64_t(bytes.size()) - 100), 1);
    EXPECT_EQ(fs::file_size(path), 2u * kFileBufferSize);
    EXPECT_EQ(file->position, 600000 - 2 * kFileBufferSize);
    EXPECT_EQ(FlushFile(file.get()), kFileBufferSize);
    EXPECT_EQ(file->offset, 600000);
    EXPECT_EQ(CloseFile(file.get()), 1);
    EXPECT_EQ(Slurp(path), bytes);
}

TEST_F(BufferedFileTest, ReportsEveryFailedWriteUpToTheClose) {
    auto file = NewFile();
    ASSERT_EQ(testfiles::OpenFullDevice(file.get()), 1);
    // A small write waits in the buffer; the flush finds the device full.
    EXPECT_EQ(WriteFileBytes(file.get(), "abc", 3), 1);
    EXPECT_EQ(FlushFile(file.get()), 0);
    EXPECT_TRUE(file->failed);
    EXPECT_NE(file->error, 0);
    EXPECT_EQ(WriteFileBytes(file.get(), "d", 1), 0);   // stays failed
    EXPECT_EQ(CloseFile(file.get()), 0);

    // A large write fails as soon as the first full block is handed over.
    std::string block(kFileBufferSize + 5, 'x');
    ASSERT_EQ(testfiles::OpenFullDevice(file.get()), 1);
    EXPECT_EQ(WriteFileBytes(file.get(), block.data(), int64_t(block.size())), 0);
    EXPECT_EQ(CloseFile(file.get()), 0);
}

// Direct pieces land in order with the buffered bytes around them, however
// they fall against the room left in the buffer.
TEST_F(BufferedFileTest, DirectPiecesFollowTheBytesBufferedBeforeThem) {
    auto pattern = [](size_t n, int seed) {
        std::string bytes(n, 0);
        for (size_t i = 0; i < n; i++) bytes[i] = char((i * 7 + size_t(seed)) % 251);
        return bytes;
    };
    struct Step { bool direct; size_t size; };
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"a large piece after a few bytes", {{false, 10}, {true, 300000}, {false, 7}}},
        {"a small piece waits in the buffer", {{false, 10}, {true, 50}, {false, 7}}},
        {"a piece that fills the buffer exactly", {{false, 100}, {true, size_t(kFileBufferSize) - 100}, {false, 3}}},
        {"a piece one byte too large", {{false, 100}, {true, size_t(kFileBufferSize) - 99}, {false, 3}}},
        {"pieces in a row, nothing buffered", {{true, 400000}, {true, 1}, {true, 700000}}},
        {"an empty piece", {{false, 5}, {true, 0}, {false, 5}}},
    };
    std::string path = (folder / "direct.bin").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = NewFile();
        ASSERT_EQ(OpenWriteFile(file.get(), path.c_str()), 1);
        std::string expected;
        int seed = 0;
        for (const Step& step : c.steps) {
            std::string bytes = pattern(step.size, ++seed);
            expected += bytes;
            int answer = step.direct ? WriteFileDirect(file.get(), bytes.data(), int64_t(bytes.size()))
                                     : WriteFileBytes(file.get(), bytes.data(), int64_t(bytes.size()));
            EXPECT_EQ(answer, 1);
        }
        EXPECT_EQ(FlushFile(file.get()), kFileBufferSize);
        EXPECT_EQ(file->offset, int64_t(expected.size()));
        EXPECT_EQ(CloseFile(file.get()), 1);
        EXPECT_TRUE(Slurp(path) == expected);
    }
    // A failed direct write stays failed, as a buffered one does.
    auto file = NewFile();
    ASSERT_EQ(testfiles::OpenFullDevice(file.get()), 1);
    std::string large(kFileBufferSize + 5, 'x');
    EXPECT_EQ(WriteFileDirect(file.get(), large.data(), int64_t(large.size())), 0);
    EXPECT_EQ(WriteFileBytes(file.get(), "d", 1), 0);
    EXPECT_EQ(CloseFile(file.get()), 0);
    // A record open for reading takes no writes.
    std::string source = Put("source.txt", "text");
    ASSERT_EQ(OpenReadFile(file.get(), source.c_str()), 1);
    EXPECT_EQ(WriteFileDirect(file.get(), large.data(), int64_t(large.size())), 0);
}

TEST_F(BufferedFileTest, CloseReportsBytesThatWereNeverFlushed) {
    std::string path = (folder / "unflushed.txt").string();
    auto file = NewFile();
    ASSERT_EQ(OpenWriteFile(file.get(), path.c_str()), 1);
    ASSERT_EQ(WriteFileBytes(file.get(), "lost", 4), 1);
    EXPECT_EQ(CloseFile(file.get()), 0);
    EXPECT_EQ(fs::file_size(path), 0u);
}

// ---- One buffer per user

TEST_F(BufferedFileTest, ThreadsReadAndWriteWithTheirOwnBuffers) {
    constexpr int kThreads = 4;
    std::vector<std::string> sources, copies;
    for (int t = 0; t < kThreads; t++) {
        std::string text;
        for (int line = 0; text.size() < 2u * kFileBufferSize; line++)
            text += "thread " + std::to_string(t) + " line " + std::to_string(line) + "\r\n";
        sources.push_back(Put(("in" + std::to_string(t)).c_str(), text));
        copies.push_back((folder / ("out" + std::to_string(t))).string());
    }
    std::vector<int> results(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            auto in = NewFile();
            auto out = NewFile();
            if (!OpenReadFile(in.get(), sources[t].c_str()) || !OpenWriteFile(out.get(), copies[t].c_str())) return;
            while (int answer = ReadFileLine(in.get())) {
                WriteFileBytes(out.get(), in->line, answer - 1);
                WriteFileBytes(out.get(), "\r\n", 2);
            }
            CloseFile(in.get());
            results[t] = FlushFile(out.get()) && CloseFile(out.get());
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(results[t], 1);
        EXPECT_EQ(Slurp(copies[t]), Slurp(sources[t]));
    }
}

// ---- Document locks

TEST_F(BufferedFileTest, LocksAndUnlocksADocumentsFile) {
    std::string path = Put("board.pcb", "data\n");
    Cell* head = CreateDataFile(nullptr, path.c_str(), (2 << 16) | 0x4336);
    ASSERT_NE(head, nullptr);
    Cell* node = head->link;

    EXPECT_EQ(IsDataFileLocked(head), 0);
    EXPECT_EQ(LockDataFile(head), 1);
    EXPECT_EQ(LockDataFile(node), 0);   // the node names the same document
    EXPECT_EQ(IsDataFileLocked(node), 1);
    auto reader = NewFile();
    EXPECT_EQ(OpenReadFile(reader.get(), path.c_str()), 0);   // held by the lock

    EXPECT_EQ(UnlockDataFile(head), 1);
    EXPECT_EQ(IsDataFileLocked(head), 0);
    EXPECT_EQ(UnlockDataFile(head), 0);
    EXPECT_EQ(OpenReadFile(reader.get(), path.c_str()), 1);
    CloseFile(reader.get());

    // Locking again reuses the sub-cell; releasing the document frees the file.
    EXPECT_EQ(LockDataFile(head), 1);
    ReleaseCellTree(node);
    EXPECT_EQ(OpenReadFile(reader.get(), path.c_str()), 1);
}

TEST_F(BufferedFileTest, RefusesLocksThatCannotBeTaken) {
    Cell* unnamed = CreateDataFile(nullptr, nullptr, 1 << 16);
    EXPECT_EQ(LockDataFile(unnamed), -2);
    EXPECT_EQ(IsDataFileLocked(unnamed), 0);
    EXPECT_EQ(UnlockDataFile(unnamed), 0);
    ReleaseCellTree(unnamed->link);

    Cell* missing = CreateDataFile(nullptr, (folder / "gone.sch").string().c_str(), 3 << 16);
    EXPECT_EQ(LockDataFile(missing), -1);
    EXPECT_EQ(FindSubCell(NextMember(missing), kTagLockHandle), nullptr);   // nothing stored
    ReleaseCellTree(missing->link);

    EXPECT_EQ(LockDataFile(nullptr), -2);
    EXPECT_EQ(IsDataFileLocked(nullptr), 0);
    EXPECT_EQ(UnlockDataFile(nullptr), 0);
}

TEST_F(BufferedFileTest, HandsTheOpenHandleOverAsALock) {
    std::string path = Put("kept.txt", "k\n");
    auto file = NewFile();
    ASSERT_EQ(OpenReadFile(file.get(), path.c_str()), 1);
    FileHandle handle = DetachFile(file.get());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(file->handle, nullptr);
    EXPECT_EQ(CloseFile(file.get()), 0);
    EXPECT_EQ(OpenReadFile(file.get(), path.c_str()), 0);   // still held
    EXPECT_EQ(CloseDocumentLock(handle), 1);
    EXPECT_EQ(OpenReadFile(file.get(), path.c_str()), 1);
}
