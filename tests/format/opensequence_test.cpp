// The open sequence: retries while another program holds the file (with the
// pauses and the message box of the fakes), the chains chosen by the
// requested kind and code, what the DataFile head, its node and its
// FileNameRecord learn, the document lock, and real files of other programs
// (CSV lists and dBASE tables from Debian packages, when installed).
#include "format/opensequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/settings.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/pause_fake.h"
#include "core/programstate.h"
#include "tests/format/textdocument_support.h"

namespace {

using namespace textdoc;
using Lines = std::vector<std::string>;

// An answer packs the document's kind into the upper 16 bits and its file type code into the lower
// 16, and a request is built the same way. The tests below find the upper half again in subType
// and the lower half in value.
constexpr uint32_t kText = 1u << 16;
constexpr uint16_t kNativeV6 = FileTypeCodeOf('C', '6');

// The fakes and the settings outlive a single test, so they are reset both before and after each
// one. Otherwise a pause action or a lock setting could leak into the next test.
class OpenSequenceTest : public FileFolderTest {
protected:
    void SetUp() override {
        FileFolderTest::SetUp();
        ResetPauseFake();
        ResetMessageBoxFake();
    }
    void TearDown() override {
        ResetPauseFake();
        ResetMessageBoxFake();
        DeleteSetting(kAdministratorFlagsKey);
        FileFolderTest::TearDown();
    }

    // Assigning the new document frees the one from the previous call before the open sequence
    // starts. A file that the old document still held is therefore free again, and a test may open
    // the same path repeatedly. The answer is 0 when the file could not be opened.
    uint32_t Open(const std::string& path, uint32_t requested, EditingWindow* window = nullptr) {
        document = NewDocument(path);
        return OpenDocumentFile(window, document.get(), path.c_str(), requested);
    }
    Lines Got() { return TextLines(document.get()); }
    // The record follows the DataFile head in a ring: before anything is loaded, its own next
    // member is the head again.
    Cell* FileNameRecord() { return NextMember(document.get()); }

    DocumentPtr document;
};

TEST_F(OpenSequenceTest, WaitsForAFileAnotherProgramHolds) {
    std::string path = Put("held.txt", "hello\n");
    FileHandle other = OpenFileForReading(path.c_str(), kShareNone);
    ASSERT_NE(other, nullptr);
    // The other program lets go during the third pause.
    ThePauseFake().action = [&](int count) {
        // The file is let go in the middle of the third pause, so the try that follows is the
        // first that can succeed, and no fourth pause may be recorded.
        if (count == 3) CloseFileHandle(other);
    };
    EXPECT_EQ(Open(path, 0), kText | kFileTypeText);
    EXPECT_EQ(ThePauseFake().pauses, (std::vector<int>{500, 500, 500}));
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    EXPECT_EQ(Got(), Lines{"hello"});
}

TEST_F(OpenSequenceTest, GivesUpWithOneMessageAfterFiveTriesOnlyForAHeldFile) {
    std::string held = Put("held.txt", "hello\n");
    FileHandle other = OpenFileForReading(held.c_str(), kShareNone);
    ASSERT_NE(other, nullptr);
    EditingWindow* window = NewEditingWindowRecord(1, 0);
    ASSERT_NE(window, nullptr);
    // Neither handle value belongs to a real window. They only have to differ, so that the owner
    // of the message box shows which of the two was chosen.
    window->Frame = reinterpret_cast<WindowHandle>(0x4711);
    WindowHandle quickLaunch = QuickLaunchWindowHandle;
    QuickLaunchWindowHandle = reinterpret_cast<WindowHandle>(0x0815);

    fs::create_directories(folder / "a folder");
    // Only a file another program holds is waited for; a missing name and a
    // folder are told at once, with the same message.
    struct Case {
        const char* name;
        std::string path;
        EditingWindow* window;
        void* owner;
        std::string text;
        size_t pauses;
    };
    const std::string missing = (folder / "missing.txt").string();
    // The owner is the frame of the window passed in, or the quick launch window when there is
    // none. Only the held file gets the longer text and the five pauses.
    const Case cases[] = {
        {"held by another program, in a window", held, window, window->Frame,
         "The data file: \"" + held + "\" is in use by another program (or another copy of\n"
         "Quorvanta) and cannot be opened for input.", 5},
        {"missing, without a window", missing, nullptr, QuickLaunchWindowHandle,
         "The data file: \"" + missing + "\" cannot be opened for input.", 0},
        {"a folder, in a window", (folder / "a folder").string(), window, window->Frame,
         "The data file: \"" + (folder / "a folder").string() + "\" cannot be opened for input.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPauseFake();
        ResetMessageBoxFake();
        EXPECT_EQ(Open(c.path, 0, c.window), 0u);
        // The parentheses matter: they build c.pauses copies of 500, and an empty list for 0.
        // Braces would make a list of the two numbers instead.
        EXPECT_EQ(ThePauseFake().pauses, std::vector<int>(c.pauses, 500));
        // This has to stop the test on a mismatch, because the next line takes the first entry.
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
        const ShownMessageBox& box = TheMessageBoxFake().shown[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Quorvanta");
        EXPECT_EQ(box.style, kMessageBoxOk);
        EXPECT_EQ(box.owner, c.owner);
        // The DataFile stays as it was made.
        EXPECT_EQ(FileNameRecord()->link->tag, 0);
        // Sub cell 1 is where a successful open stores the file's write time, so it must be absent
        // after a failure.
        EXPECT_EQ(FindSubCell(FileNameRecord(), 1), nullptr);
        // The ring still closes right after the record, so the failed open has added no node
        // behind it.
        EXPECT_EQ(NextMember(FileNameRecord()), document.get());
        EXPECT_EQ(document->value, 0);
    }
    QuickLaunchWindowHandle = quickLaunch;
    // The handle stays open through the whole loop, since the first case depends on the file being
    // held.
    CloseFileHandle(other);
    FreeEditingWindowRecord(window);
}

TEST_F(OpenSequenceTest, ChainsByRequestedKindAndCode) {
    const std::string csv = Put("list.csv", "a,b\n1,2\n");
    const std::string text = Put("notes.txt", "a,b\n");
    const std::string binary = Put("blob.bin", std::string("\x01\x02\x03\x04\x05", 5));
    struct Case {
        const char* name;
        std::string path;
        uint32_t requested;
        uint32_t answer;
    };
    // The upper half of the request picks the chain. With the text kind a given code decides: the
    // CSV code turns notes.txt into a table, and a code without a text reader gives a hex dump
    // even for list.csv. With another kind the import comes first, and when it takes nothing the
    // text readers detect the type themselves, ignoring the requested code.
    const Case cases[] = {
        {"any kind: csv by name", csv, 0, kFileTypeCsv},
        {"any kind: text", text, 0, kFileTypeText},
        {"any kind: anything else as a hex dump", binary, 0, kFileTypeHexDump},
        {"text kind, csv code for another name", text, kText | kFileTypeCsv, kFileTypeCsv},
        {"text kind, a code no text reader has", csv, kText | kNativeV6, kFileTypeHexDump},
        {"graphic kind nobody imports: text readers detect", csv, (2u << 16) | kNativeV6, kFileTypeCsv},
        {"graphic kind, text", text, 2u << 16, kFileTypeText},
        {"pixel kind, binary", binary, 7u << 16, kFileTypeHexDump},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t answer = Open(c.path, c.requested);
        // The answer carries the text kind whatever was asked for: a request of 7 in the upper
        // half still comes back with 1 there.
        EXPECT_EQ(answer, kText | c.answer);
        EXPECT_EQ(document->subType, kEditorText);
        EXPECT_EQ(document->value, c.answer);
        // The first node behind the head must repeat the head's kind and code.
        Cell* node = document->link;
        EXPECT_EQ(node->subType, kEditorText);
        EXPECT_EQ(node->value, c.answer);
        EXPECT_FALSE(Got().empty());
    }
}

TEST_F(OpenSequenceTest, NativeDocumentsThroughTheImportChain) {
    const std::string drawing = Put("a.drw",
                                    "Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Name: a.drw\r\n"
                                    "File Type: Graphics\r\n\r\nEND OF FILE\r\n");
    constexpr uint32_t kDrawingV6 = (uint32_t(kEditorDrawing) << 16) | kNativeV6;
    struct Case {
        const char* name;
        uint32_t requested;
        uint32_t answer;
    };
    // The same file goes different ways by request alone. Asking for text passes over the import,
    // so the native header is read as ordinary lines. The code for version 4 does not match this
    // version 6 file, and it ends as a hex dump.
    const Case cases[] = {
        {"any kind", 0, kDrawingV6},
        {"a graphic kind", 2u << 16, kDrawingV6},
        {"the native code", kNativeV6, kDrawingV6},
        {"asked for as text", kText, kText | kFileTypeText},
        {"an older version asked for", FileTypeCodeOf('C', '4'), kText | kFileTypeHexDump},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(drawing, c.requested), c.answer);
        EXPECT_EQ(document->subType, c.answer >> 16);
        EXPECT_EQ(document->value, uint16_t(c.answer));
    }
}

TEST_F(OpenSequenceTest, RecordsTheFileTimeAndReadOnly) {
    std::string path = Put("a.txt", "text\n");
    EXPECT_EQ(Open(path, 0), kText | kFileTypeText);
    Cell* stamp = FindSubCell(FileNameRecord(), 1);
    ASSERT_NE(stamp, nullptr);
    uint64_t time = GetFileWriteTime(path.c_str());
    // A time of zero would let cells that were never filled pass the two comparisons below.
    ASSERT_NE(time, 0u);
    // The 64-bit time is split over the two fields of the cell, the low 32 bits in a and the high
    // 32 bits in b.
    EXPECT_EQ(stamp->a.u, time & 0xFFFFFFFFu);
    EXPECT_EQ(stamp->b.u, time >> 32);
    EXPECT_EQ(document->subType, kEditorText);

    // This replaces the whole mode, so nobody keeps the right to write.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Open(path, 0), kText | kFileTypeText);
    EXPECT_EQ(document->subType, kEditorText | kDocReadOnly);
    // Read-only is a property of the document, so the flag is set on the head and not on its node.
    EXPECT_EQ(document->link->subType, kEditorText);
}

TEST_F(OpenSequenceTest, PreviewStopMarksTheDocument) {
    std::string lines;
    // 300 lines are more than the 256 a preview reads, so the last 44 must be missing.
    for (int i = 0; i < 300; i++) lines += "x\n";
    std::string path = Put("long.txt", lines);
    EditingWindow* preview = NewEditingWindowRecord(1, 0);
    ASSERT_NE(preview, nullptr);
    preview->SubWindowMark = kFileDialogPreviewMark;
    // The early stop is reported twice: as an extra flag in the answer and as bit 0x10 in the
    // head's subType.
    EXPECT_EQ(Open(path, 0, preview), kText | kFileTypeText | kAnswerStoppedEarly);
    EXPECT_EQ(document->subType, kEditorText | 0x10);
    EXPECT_EQ(Got().size(), 256u);
    FreeEditingWindowRecord(preview);
}

TEST_F(OpenSequenceTest, AdministratorLockKeepsTheFileOpen) {
    std::string path = Put("a.txt", "text\n");
    EXPECT_EQ(Open(path, 0), kText | kFileTypeText);
    EXPECT_FALSE(IsDataFileLocked(document.get()));

    // The setting is read during the open, so it must be in place before the call. The value
    // further down is not zero either, yet it does not lock: a particular flag counts, not just
    // any.
    ASSERT_EQ(SetSetting(kAdministratorFlagsKey, "00000010"), 1);
    EXPECT_EQ(Open(path, 0), kText | kFileTypeText);
    EXPECT_TRUE(IsDataFileLocked(document.get()));
    EXPECT_EQ(OpenFileForReading(path.c_str(), kShareRead), nullptr);
    document.reset();   // closing the document lets the file go
    FileHandle again = OpenFileForReading(path.c_str(), kShareNone);
    EXPECT_NE(again, nullptr);
    // Without this the next open would find the file held and go through its pauses.
    CloseFileHandle(again);

    ASSERT_EQ(SetSetting(kAdministratorFlagsKey, "0000000F"), 1);
    EXPECT_EQ(Open(path, 0), kText | kFileTypeText);
    EXPECT_FALSE(IsDataFileLocked(document.get()));
}

// ---- Files of other programs, from Debian packages when installed.

std::vector<std::string> FilesIn(const char* folder, const char* extension) {
    std::vector<std::string> files;
    std::error_code error;
    // With the error code a missing folder yields an empty list instead of an exception, and the
    // callers then skip their test.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == extension) files.push_back(entry.path().string());
    // A directory is listed in no fixed order; sorting keeps the runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// The offsets of the "|"s of a table line.
std::vector<size_t> BarsOf(const std::string& line) {
    std::vector<size_t> bars;
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] == '|') bars.push_back(i);
    return bars;
}

TEST_F(OpenSequenceTest, DistroInfoCsvFilesOpenAsTables) {
    std::vector<std::string> files = FilesIn("/usr/share/distro-info", ".csv");
    if (files.empty()) GTEST_SKIP() << "no /usr/share/distro-info/*.csv: install the package distro-info-data";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> source;
        for (std::string line; std::getline(in, line);) source.push_back(line);

        EXPECT_EQ(Open(path, 0), kText | kFileTypeCsv);
        Lines got = Got();
        // The loop below indexes source by the lines of got, so unequal counts must end the test
        // here.
        ASSERT_EQ(got.size(), source.size());
        // Every cell of a column starts where the column does.
        std::vector<size_t> header = BarsOf(got[0]);
        EXPECT_EQ(got[0].substr(0, 8), "|version");
        for (size_t i = 0; i < got.size(); i++) {
            std::vector<size_t> bars = BarsOf(got[i]);
            // A bar opens each cell and none closes the line, so a row with two commas has three
            // bars.
            EXPECT_EQ(size_t(std::count(source[i].begin(), source[i].end(), ',')) + 1, bars.size()) << got[i];
            // The shorter count limits the loop, so a row with a wrong number of cells is reported
            // above without reading past either list.
            for (size_t k = 0; k < std::min(bars.size(), header.size()); k++) EXPECT_EQ(bars[k], header[k]) << got[i];
        }
    }
    // Debian's versions are numbers: their points, or where a point would
    // stand, line up.
    std::string debian = "/usr/share/distro-info/debian.csv";
    if (!fs::exists(debian)) return;
    Open(debian, 0);
    Lines got = Got();
    size_t pointAt = std::string::npos;
    for (size_t i = 1; i < got.size(); i++) {
        // The first cell lies between the bars: with bars at 0 and 8 it is the 7 characters from
        // position 1.
        std::string version = got[i].substr(1, BarsOf(got[i])[1] - 1);
        size_t first = version.find_first_not_of(' ');
        if (first == std::string::npos) continue;   // no version number yet
        // The end of the leading digits is where the point stands or would stand: " 1.1" and "12
        // " both give 2.
        size_t end = version.find_first_not_of("0123456789", first);
        if (pointAt == std::string::npos) pointAt = end;
        EXPECT_EQ(end, pointAt) << got[i];
    }
}

TEST_F(OpenSequenceTest, ShapefileDbaseTablesOpenAsTables) {
    const char* folder = "/usr/share/gocode/src/github.com/jonas-p/go-shp/test_files";
    std::vector<std::string> files = FilesIn(folder, ".dbf");
    if (files.empty()) GTEST_SKIP() << "no " << folder << "/*.dbf: install the package golang-github-jonas-p-go-shp-dev";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GE(bytes.size(), 32u);
        // The record count is stored with its lowest byte first: 3, 1, 0, 0 means 259. The casts
        // to uint8_t keep bytes above 127 from turning negative.
        uint32_t records = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
        // The header length covers 32 bytes of its own, 32 for each field and a short end mark,
        // which the division drops: 97 / 32 - 1 gives 2 fields.
        int fields = (uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8) / 32 - 1;

        EXPECT_EQ(Open(path, 0), kText | kFileTypeDbase);
        Lines got = Got();
        ASSERT_EQ(got.size(), records + 1);
        EXPECT_EQ(got[0].substr(0, 6), "|Seq  ");
        // The Seq column comes on top of the table's own fields.
        EXPECT_EQ(BarsOf(got[0]).size(), size_t(fields) + 1);
        // The first field description starts at byte 32 with its name, and the copy ends at the
        // zero byte after it.
        std::string firstName(bytes.c_str() + 32);
        // The Seq cell takes a bar and five characters, and the next bar stands at 6, so the first
        // name starts at 7.
        EXPECT_EQ(got[0].substr(7, firstName.size()), firstName);
        for (size_t i = 1; i < got.size(); i++) {
            char seq[8];
            // Record 1 gives "|    1|", seven characters, which with the closing zero just fill
            // the buffer.
            std::snprintf(seq, sizeof seq, "|%5zu|", i);
            EXPECT_EQ(got[i].substr(0, 7), seq);
            // Equal lengths show that the last column is padded too.
            EXPECT_EQ(got[i].size(), got[0].size());
        }
    }
}

}  // namespace
