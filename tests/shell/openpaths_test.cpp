// Files brought in by the roads a user takes: named on the command line,
// queued, loaded and reloaded, imported. Version 2 and 3 files whose lines of
// width 0 become filled rectangles, at the top level and inside a component,
// keep them through each road and through a save; a name of no file is
// reported when it is opened, a wildcard that matches nothing is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "platform/file.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/cmdline.h"
#include "shell/documents.h"
#include "core/editwindow.h"
#include "shell/import.h"
#include "shell/posix/documents_fake.h"
#include "shell/posix/filetabs_fake.h"
#include "tests/format/line_outlines.h"
#include "tests/testfiles.h"

namespace {

using testfiles::ProgramPath;
using Texts = std::vector<std::string>;

struct OldFile {
    const char* name;
    std::string bytes;
};
const OldFile kOldFiles[] = {
    {"old2.txt", lineoutlines::Version2File()},
    {"old3.txt", lineoutlines::Version3File()},
};

using lineoutlines::kFilled;
using lineoutlines::LinesOf;

class OpenPathsTest : public testfiles::TempFolderTest<> {
protected:
    OpenPathsTest() : TempFolderTest("openpaths") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        ResetTabBarFake();
        ResetDocumentFrameFake();
        ResetMessageBoxFake();
    }
    void TearDown() override {
        for (EditingWindow* window : windows) {
            ReleaseCellTree(WindowRing(window));
            FreeEditingWindowRecord(window);
        }
        TempFolderTest::TearDown();
    }
    // A text window with a file tab bar, kept out of the recall list.
    EditingWindow* NewWindow() {
        EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
        window->FileTabBar = NewFakeTabBar();
        window->SubWindowMark = kSubWindowMark;
        windows.push_back(window);
        return window;
    }
    std::string Write(const char* name, const std::string& bytes) {
        std::string path = ProgramPath(folder / name);
        testfiles::WriteWholeFile(path, bytes);
        return path;
    }

    std::vector<EditingWindow*> windows;
};

// Each road opens the file into a document that has no EditorKind until the
// reader is done; the lines must get their rectangles all the same.
enum class Road { kCommandLine, kQueue, kLoad, kReload };

Cell* OpenBy(Road road, EditingWindow* window, const std::string& path, const char* name) {
    switch (road) {
    case Road::kCommandLine: {
        std::string line = std::string("qv.exe ") + name;
        if (ParseCommandLine(window, line.c_str(), 1) != 1 || !OpenNextQueuedFile(window)) return nullptr;
        return window->ActiveDataFile;
    }
    case Road::kQueue:
        if (!QueueFilesByPattern(window, path.c_str(), 0, -1) || !OpenNextQueuedFile(window)) return nullptr;
        return window->ActiveDataFile;
    case Road::kLoad:
        return LoadDataFile(window, path.c_str(), 0, 0);
    case Road::kReload:
        if (!LoadDataFile(window, path.c_str(), 0, 0)) return nullptr;
        return LoadDataFile(window, path.c_str(), 0, 1);
    }
    return nullptr;
}

TEST_F(OpenPathsTest, ZeroWidthLinesOfOldFilesBecomeRectanglesOnEveryRoadAndStaySo) {
    struct Case {
        const char* name;
        Road road;
    } cases[] = {
        {"command line", Road::kCommandLine},
        {"queue", Road::kQueue},
        {"load", Road::kLoad},
        {"reload", Road::kReload},
    };
    for (const OldFile& file : kOldFiles) {
        std::string path = Write(file.name, file.bytes);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file.name) + " by " + c.name);
            ASSERT_TRUE(SetCurrentFolder(ProgramPath(folder).c_str()));
            EditingWindow* window = NewWindow();
            Cell* head = OpenBy(c.road, window, path, file.name);
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(DataFileKind(head), kEditorPcb);
            EXPECT_EQ(LinesOf(head), kFilled);

            // Saved as a version 6 file and opened again, the outlines stay.
            std::string saved = ProgramPath(folder / (std::string(c.name) + "-" + file.name));
            window->ActiveDataFile = head;
            ASSERT_NE(SaveDataFileAs(window, saved.c_str(), (uint32_t(kEditorPcb) << 16) | kFileTypeNative6), 0u);
            EXPECT_EQ(LinesOf(LoadDataFile(window, saved.c_str(), 0, 0)), kFilled);
        }
    }
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

// Importing adds only what the short import chain takes: an old file is
// refused and the document is left as it was.
TEST_F(OpenPathsTest, ImportingAnOldFileLeavesTheDocumentAsItWas) {
    for (const OldFile& file : kOldFiles) {
        SCOPED_TRACE(file.name);
        std::string path = Write(file.name, file.bytes);
        EditingWindow* window = NewWindow();
        Cell* head = NewDataFile(window, ProgramPath(folder / "board.pcb").c_str(), uint32_t(kEditorPcb) << 16);
        ASSERT_NE(head, nullptr);
        int members = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) members++;
        EXPECT_EQ(ImportFileIntoDataFile(window, path.c_str(), 0), 0);
        int after = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) after++;
        EXPECT_EQ(after, members);
        EXPECT_TRUE(LinesOf(head).empty());
    }
}

// A name of no file is opened like any other and tells the user so, as a
// file that cannot be read does; a wildcard names no file and is quiet.
TEST_F(OpenPathsTest, ANameOfNoFileIsReportedWhenItsTurnComes) {
    Write("here.txt", "here\r\n");
    const std::string cannot = "\" cannot be opened for input.";
    struct Case {
        const char* name;
        const char* line;
        const char* reported;   // the path in the box, relative to the folder; null: no box
        int documents;
    } cases[] = {
        {"a file that is not there", "qv.exe gone.txt", "gone.txt", 0},
        {"in a folder that is not there", "qv.exe none\\gone.txt", "none\\gone.txt", 0},
        {"quoted", "qv.exe \"gone again.txt\"", "gone again.txt", 0},
        {"beside one that is", "qv.exe gone.txt here.txt", "gone.txt", 1},
        {"a wildcard that matches nothing", "qv.exe gone*.txt", nullptr, 0},
        {"a file that is there", "qv.exe here.txt", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetCurrentFolder(ProgramPath(folder).c_str()));
        ResetMessageBoxFake();
        EditingWindow* window = NewWindow();
        ParseCommandLine(window, c.line, 1);
        while (OpenNextQueuedFile(window)) {
        }
        EXPECT_EQ(testfiles::CountDocuments(window), c.documents);
        const auto& shown = TheMessageBoxFake().shown;
        if (!c.reported) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "The data file: \"" + ProgramPath(folder) + "\\" + c.reported + cannot);
        EXPECT_EQ(shown[0].caption, "Quorvanta");
    }
}

}  // namespace
