// Files brought in by the roads a user takes: named on the command line,
// queued, loaded and reloaded, imported. Version 2 and 3 files whose lines of
// width 0 become filled rectangles, at the top level and inside a component,
// keep them through each road and through a save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "platform/file.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/cmdline.h"
#include "shell/documents.h"
#include "shell/editwindow.h"
#include "shell/import.h"
#include "shell/posix/documents_fake.h"
#include "shell/posix/filetabs_fake.h"
#include "tests/testfiles.h"

namespace {

using testfiles::ProgramPath;
using Texts = std::vector<std::string>;

// A zero-width line and a wide one at the top level, a zero-width one in a
// component; the digit lines are the same in both versions.
const char kDigitLines[] =
    "1 3 0 0 0 100 50\r\n"
    "1 3 10 0 0 100 50\r\n"
    "6 0 0 0 0 100 100 U1\x7FU1\r\n"
    "1 3 0 10 20 60 40\r\n"
    "3 0 3 100 200 60 60 30 1\r\n"
    "0 0 0 1500 1500\r\n";

struct OldFile {
    const char* name;
    std::string bytes;
};
const OldFile kOldFiles[] = {
    {"old2.txt", std::string("Tavrel Version 2.0\r\n") + kDigitLines},
    {"old3.txt", std::string("Tavrel Version 3.0 Data File\r\n-y3:4,2,Top\r\n") + kDigitLines},
};

// The Lines of a list, inside components too, in list order: "zero" or
// "wide" for the width, then "rectangle" when the outline is the rectangle of
// the line's two corners, "none" without an outline and "other" otherwise.
void DescribeLines(Cell* list, const std::string& where, int depth, Texts& out) {
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (ItemKind(m) == kItemComponent && m->link && depth < 4) {
            DescribeLines(m->link, "component ", depth + 1, out);
            continue;
        }
        if (m->tag != kItemLine) continue;
        LineData line;
        DecodeLine(&line, m);
        std::vector<double> points;
        for (Cell* v = FirstFillVertex(m); v; v = NextFillVertex(v)) {
            points.push_back(v->a.d);
            points.push_back(v->link->a.d);
        }
        const std::vector<double> corners = {line.x1, line.y1, line.x2, line.y1, line.x2, line.y2, line.x1, line.y2};
        bool rectangle = points.size() == corners.size();
        for (size_t i = 0; rectangle && i < corners.size(); i++) rectangle = std::fabs(points[i] - corners[i]) < 1e-9;
        const char* outline = points.empty() ? "none" : rectangle ? "rectangle" : "other";
        out.push_back(where + (line.width == 0.0 ? "zero: " : "wide: ") + outline);
    }
}

Texts LinesOf(Cell* head) {
    Texts lines;
    if (head) DescribeLines(head, "", 0, lines);
    return lines;
}

const Texts kFilled = {"zero: rectangle", "wide: none", "component zero: rectangle"};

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
        window->SubWindowMark = 1;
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

}  // namespace
