// What opening a file must not change or hide: lines longer than the line
// buffer come back whole and are saved as they were; a data file cut short
// opens with a box that says so; a damaged image or DVI file is named as
// such instead of opening as a hex dump.
#include "format/opensequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "format/chains.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "format/textreaders.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "tests/format/backupfolders.h"
#include "tests/format/textdocument_support.h"
#include "tests/testfiles.h"

namespace {

using namespace textdoc;
using Lines = std::vector<std::string>;
using testfiles::ReadWholeFile;

class OpenWarningsTest : public FileFolderTest {
protected:
    void SetUp() override {
        FileFolderTest::SetUp();
        ResetMessageBoxFake();
        backups = std::make_unique<BackupFoldersIn>(folder.string(), 0);
    }
    void TearDown() override {
        backups.reset();
        ResetMessageBoxFake();
        FileFolderTest::TearDown();
    }
    std::unique_ptr<BackupFoldersIn> backups;
    uint32_t Open(const std::string& path, uint32_t requested = 0, EditingWindow* window = nullptr) {
        document = NewDocument(path);
        return OpenDocumentFile(window, document.get(), path.c_str(), requested);
    }
    const std::vector<ShownMessageBox>& Boxes() { return TheMessageBoxFake().shown; }

    DocumentPtr document;
};

// ---- Long lines

TEST_F(OpenWarningsTest, LinesLongerThanTheBufferStayWholeAndAreSavedAsTheyWere) {
    const std::string a(300000, 'a'), b(kFileLineMaxLength, 'b'), c(600000, 'c');
    std::string shortLines;
    for (int i = 0; i < 400000; i++) shortLines += "line " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::string before;   // lines in front (a large file is read on several threads)
    } cases[] = {{"small file", ""}, {"large file", shortLines}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string bytes = k.before + a + "\r\nshort\r\n" + b + "\n" + c + "\r\n";
        std::string path = Put("long.txt", bytes);
        ASSERT_EQ(Open(path), (1u << 16) | kFileTypeText);
        Lines lines = TextLines(document.get());
        ASSERT_GE(lines.size(), 4u);
        Lines last(lines.end() - 4, lines.end());
        EXPECT_EQ(last, (Lines{a, "short", b, c}));
        // Saved as plain text: the same bytes, with CR LF line ends.
        testfiles::TestDocument saved(kEditorText, path, kFileTypeText);
        for (const std::string& line : lines) AppendTextLine(saved.head, line.c_str());
        std::string copy = Put("copy.txt", "");
        ASSERT_EQ(SaveDataFileAs(saved.window, copy.c_str(), 1u << 16), (1u << 16) | kFileTypeText);
        std::string expected = k.before + a + "\r\nshort\r\n" + b + "\r\n" + c + "\r\n";
        EXPECT_TRUE(ReadWholeFile(copy) == expected) << "the saved file differs";
        EXPECT_TRUE(Boxes().empty());
    }
}

// ---- Data files cut short

TEST_F(OpenWarningsTest, ADataFileWithoutItsEndOpensWithABox) {
    std::string whole = (folder / "board.pcb").string();
    {
        testfiles::TestDocument board(kEditorPcb, whole, kFileTypeNative6);
        NewLineItem(board.head, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
        ASSERT_NE(SaveDataFileAs(board.window, whole.c_str(), (2u << 16) | kFileTypeNative6), 0u);
    }
    std::string bytes = ReadWholeFile(whole);
    size_t end = bytes.rfind("END OF FILE");
    ASSERT_NE(end, std::string::npos);
    std::string cut = Put("cut.pcb", bytes.substr(0, end));
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    window->Frame = reinterpret_cast<WindowHandle>(0x4711);

    EXPECT_EQ(Open(whole, 0, window) >> 16, uint32_t(kEditorPcb));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Open(cut, 0, window) >> 16, uint32_t(kEditorPcb));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, IncompleteDataFileText(cut.c_str()));
    EXPECT_EQ(Boxes()[0].caption, "Quorvanta");
    EXPECT_EQ(Boxes()[0].owner, window->Frame);
    // Opened as it is: the items it holds, not modified.
    EXPECT_FALSE(document->subType & kDocModified);
    bool hasLine = false;
    for (Cell* m = NextMember(document.get()); m != document.get(); m = NextMember(m))
        hasLine = hasLine || ItemKind(m) == kItemLine;
    EXPECT_TRUE(hasLine);
    FreeEditingWindowRecord(window);
}

// The File Open and File Recall dialogs read the file into their preview
// first. A preview of a cut file tells nothing, but its answer says that it
// stopped early: the dialog then answers with the name, and the file is
// opened again as from the command line, with the box.
TEST_F(OpenWarningsTest, APreviewOfADataFileWithoutItsEndAsksForTheWholeOpen) {
    std::string whole = (folder / "board.pcb").string();
    {
        testfiles::TestDocument board(kEditorPcb, whole, kFileTypeNative6);
        NewLineItem(board.head, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
        ASSERT_NE(SaveDataFileAs(board.window, whole.c_str(), (2u << 16) | kFileTypeNative6), 0u);
    }
    std::string bytes = ReadWholeFile(whole);
    std::string cut = Put("cut.pcb", bytes.substr(0, bytes.rfind("END OF FILE")));
    EditingWindow* preview = NewEditingWindowRecord(kEditorPcb, 0);
    preview->SubWindowMark = kFileDialogPreviewMark;
    preview->Frame = reinterpret_cast<WindowHandle>(0x4711);
    struct Case {
        const char* name;
        std::string path;
        bool stoppedEarly;
    } cases[] = {{"whole file", whole, false}, {"cut file", cut, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t answer = Open(c.path, 0, preview);
        EXPECT_EQ(answer & 0xFFFF, uint32_t(kFileTypeNative6));
        EXPECT_EQ((answer >> 16) & kEditorKindMask, uint32_t(kEditorPcb));
        EXPECT_EQ((answer & kAnswerStoppedEarly) != 0, c.stoppedEarly);
        // The flag the dialogs read to answer with the name.
        EXPECT_EQ((document->subType & kDocBackupMade) != 0, c.stoppedEarly);
        EXPECT_EQ(DataFileKind(document.get()), kEditorPcb);
        EXPECT_TRUE(Boxes().empty());
    }
    FreeEditingWindowRecord(preview);
}

// ---- Damaged images

std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

TEST_F(OpenWarningsTest, ADamagedImageIsNamedNotDumped) {
    std::string bmp = testfiles::GreyBmp(2, 2);
    bmp[28] = 7;   // no such bit depth
    std::string fits = "SIMPLE  =                    T";
    fits.resize(80, ' ');
    fits += "BITPIX  =                   99";
    fits.resize(2880, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
    } cases[] = {
        {"PNG", Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), "PNG"},
        {"GIF", "GIF89a\x01", "GIF"},
        {"JPEG", Bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), "JPEG"},
        {"BMP", bmp, "BMP"},
        {"TIFF", Bytes("II*\0\xFF\xFF\xFF\x7F", 8), "TIFF"},
        {"FITS", fits, "FITS"},
        {"DICOM", std::string(128, '\0') + "DICM" + Bytes("\x02\0\x10\0", 4), "DICOM"},
        {"DVI", Bytes("\xF7\x02\x01\x83\x92\xC0\x1C\x3B\0\0\0\0\x03\xE8\x05hello", 20), "DVI"},
        {"PCX", Bytes("\x0A\x05\x01\x08\0\0", 6), "PCX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMessageBoxFake();
        std::string path = Put(std::string("broken.") + c.name, c.bytes);
        const char* named = nullptr;
        EXPECT_NE(IdentifyPixelFormat(reinterpret_cast<const unsigned char*>(c.bytes.data()), int(c.bytes.size()),
                                      &named), 0);
        EXPECT_EQ(Open(path), 0u);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "The data file: \"" + path + "\" is a damaged " + c.format +
                                       " file: its reader could not\nread the image it holds, so it is not opened.");
        EXPECT_EQ(NextMember(NextMember(document.get())), document.get());   // nothing added
        // Asked for as text, the user gets the bytes.
        ResetMessageBoxFake();
        EXPECT_EQ(Open(path, 1u << 16) >> 16, 1u);
        EXPECT_TRUE(Boxes().empty());
    }
    // Texts that merely begin like a signature stay texts.
    for (const char* text : {"BMW and other makers\r\n", "GIF file list\r\n", "SIMPLE = yes\r\n"}) {
        ResetMessageBoxFake();
        EXPECT_EQ(Open(Put("note.txt", text)), (1u << 16) | kFileTypeText) << text;
        EXPECT_TRUE(Boxes().empty()) << text;
    }
}

}  // namespace
