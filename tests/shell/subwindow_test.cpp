// Sub-windows without a window system: the record a sub-window gets and
// frees, the documents it shows and closes, and the preview sweep.
#include "shell/subwindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "format/savefile.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/documents.h"
#include "shell/frameclass.h"
#include "shell/posix/subwindow_fake.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

namespace {

using testfiles::CountDocuments;
using testitems::FreeCells;

namespace fs = std::filesystem;

WindowHandle FakeHandle(uintptr_t n) { return reinterpret_cast<WindowHandle>(n); }

class SubWindowTest : public testfiles::TempFolderTest<> {
protected:
    SubWindowTest() : TempFolderTest("subwindow") {}

    void SetUp() override {
        ResetSubWindowFake();
        ResetMessageBoxFake();
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
    }
    std::string Put(const char* name, const std::string& bytes) {
        std::string path = testfiles::ProgramPath(folder / name);
        testfiles::WriteWholeFile(path, bytes);
        return path;
    }
    std::string Shown(EditingWindow* record) {
        return record->ActiveDataFile ? DocumentPath(record->ActiveDataFile) : std::string("<none>");
    }
};

TEST_F(SubWindowTest, TheRecordIsASubWindowOutsideTheWindowList) {
    Cell* listBefore = NextMember(&EditingWindowList);
    std::string frameClass = NextFrameClassName(0);
    EditingWindow* record = CreateSubWindow(FakeHandle(0x44), 10, 20, 300, 200, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->SubWindowMark, 1);
    EXPECT_EQ(record->ShowFlag, 1);
    EXPECT_EQ(EditorKindOf(record), 1);
    EXPECT_NE(record->Frame, nullptr);
    EXPECT_EQ(NextMember(&EditingWindowList), listBefore);   // neither loop nor timer reaches it
    EXPECT_EQ(NextMember(WindowRing(record)), WindowRing(record));

    // Its class takes the next number of the counter the frames use.
    const SubWindowFake& fake = TheSubWindowFake();
    ASSERT_EQ(fake.classNames.size(), 1u);
    const std::string& name = fake.classNames[0];
    ASSERT_EQ(name.size(), 14u);
    EXPECT_EQ(name.substr(0, 11), "Quorvanta-6");
    EXPECT_EQ(std::stoul(name.substr(11), nullptr, 16), (std::stoul(frameClass.substr(9), nullptr, 16) + 1) & 0xFFF);
    EXPECT_EQ(fake.lastOwner, FakeHandle(0x44));
    EXPECT_EQ(std::vector<int>(fake.place, fake.place + 4), (std::vector<int>{10, 20, 300, 200}));

    EXPECT_EQ(DestroySubWindow(record), 1);
    EXPECT_EQ(TheSubWindowFake().windowsDestroyed, 1);
    EXPECT_EQ(DestroySubWindow(nullptr), 0);
}

TEST_F(SubWindowTest, AWindowThatCannotBeMadeKeepsNothing) {
    TheSubWindowFake().windowsWork = false;
    long long freeCells = FreeCells();
    EXPECT_EQ(CreateSubWindow(nullptr, 0, 0, 100, 100, 0), nullptr);
    EXPECT_EQ(CellPoolFreeCount(), freeCells);
}

TEST_F(SubWindowTest, LoadingShowsOneFileAndGivesTheFocusBack) {
    std::string a = Put("a.txt", "alpha\n");
    std::string b = Put("b.txt", "beta\n");
    EditingWindow* record = CreateSubWindow(nullptr, 0, 0, 100, 100, 1);
    ASSERT_NE(record, nullptr);
    TheSubWindowFake().focus = FakeHandle(0x77);

    EXPECT_EQ(LoadPreviewFile(record, a.c_str(), 0), 1);
    EXPECT_EQ(Shown(record), a);
    EXPECT_EQ(LoadPreviewFile(record, b.c_str(), 0), 1);
    EXPECT_EQ(Shown(record), b);
    EXPECT_EQ(CountDocuments(record), 1);   // the first was closed
    EXPECT_EQ(TheSubWindowFake().focused, (std::vector<WindowHandle>{FakeHandle(0x77), FakeHandle(0x77)}));
    for (const auto& command : TheSubWindowFake().commands) EXPECT_EQ(command.second, 17987u);

    // An empty path closes the document and leaves an empty, erased view.
    for (const char* none : {"", " ", static_cast<const char*>(nullptr)}) {
        ASSERT_EQ(LoadPreviewFile(record, b.c_str(), 0), 1);
        int erases = TheSubWindowFake().erases;
        EXPECT_EQ(LoadPreviewFile(record, none, 0), 1);
        EXPECT_EQ(record->ActiveDataFile, nullptr);
        EXPECT_EQ(CountDocuments(record), 0);
        EXPECT_EQ(TheSubWindowFake().erases, erases + 1);
    }
    EXPECT_EQ(LoadPreviewFile(nullptr, a.c_str(), 0), 0);
    DestroySubWindow(record);
}

TEST_F(SubWindowTest, AWildcardShowsItsFirstFileAndLeavesNothingQueued) {
    Put("a.txt", "alpha\n");
    std::string b = Put("b.txt", "beta\n");
    std::string c = Put("c.txt", "gamma\n");
    EditingWindow* record = CreateSubWindow(nullptr, 0, 0, 100, 100, 1);
    ASSERT_NE(record, nullptr);
    std::string pattern = b.substr(0, b.size() - 5) + "*.txt";
    EXPECT_EQ(LoadPreviewFile(record, pattern.c_str(), 0), 1);
    EXPECT_EQ(record->QueuedFileCount, 0u);
    // The next file asked for is the one shown, not one left from before.
    EXPECT_EQ(LoadPreviewFile(record, c.c_str(), 0), 1);
    EXPECT_EQ(Shown(record), c);
    EXPECT_EQ(CountDocuments(record), 1);
    DestroySubWindow(record);

    // An editing window's queue is its timer's work: it is left alone.
    EditingWindow* window = NewEditingWindowRecord(1, 0);
    ASSERT_EQ(QueueFilesByPattern(window, c.c_str(), 0, -1), 1);
    EXPECT_EQ(LoadPreviewFile(window, b.c_str(), 0), 1);
    EXPECT_EQ(Shown(window), b);
    char queued[256] = {};
    uint32_t kindAndCode = 0;
    ASSERT_EQ(TakeQueuedFile(window, queued, sizeof queued, &kindAndCode), 1);
    EXPECT_EQ(std::string(queued), c);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

TEST_F(SubWindowTest, DestroyingFreesTheDocumentsAndTheRecord) {
    std::string a = Put("a.txt", std::string(2000, 'x') + "\n");
    long long freeCells = FreeCells();
    EditingWindow* record = CreateSubWindow(nullptr, 0, 0, 100, 100, 1);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(LoadPreviewFile(record, a.c_str(), 0), 1);
    ASSERT_NE(record->ActiveDataFile, nullptr);
    // A document of the ring that is not shown goes too.
    ASSERT_NE(CreateDataFile(record, "C:\\other.txt", 1u << 16), nullptr);
    EXPECT_LT(CellPoolFreeCount(), freeCells);
    EXPECT_EQ(DestroySubWindow(record), 1);
    EXPECT_EQ(CellPoolFreeCount(), freeCells);
}

TEST_F(SubWindowTest, CloseFileReleasesOnlyTheShownDocument) {
    EditingWindow* record = CreateSubWindow(nullptr, 0, 0, 100, 100, 1);
    ASSERT_NE(record, nullptr);
    Cell* shown = CreateDataFile(record, "C:\\shown.txt", 1u << 16);
    Cell* other = CreateDataFile(record, "C:\\other.txt", 1u << 16);
    record->ActiveDataFile = shown;
    CloseSubWindowFile(record);
    EXPECT_EQ(record->ActiveDataFile, nullptr);
    EXPECT_EQ(CountDocuments(record), 1);
    EXPECT_EQ(FindDataFile(record, "C:\\other.txt"), other);
    CloseSubWindowFile(record);   // nothing shown: nothing happens
    EXPECT_EQ(CountDocuments(record), 1);
    DestroySubWindow(record);
}

// A document three views wide, swept with 8 pixels a tick: right in steps
// of 8 until the view's right edge has passed the document's, back, and
// still once the origin is at the left edge again.
TEST(PreviewSweep, GoesRightOnceAndBack) {
    EditingWindow* record = NewEditingWindowRecord(2, 0);
    const int viewWidth = 100;
    record->Zoom = 8.0;                                 // pixels per unit: the view is 12.5 units wide
    record->Extents[0] = 0.0;
    record->Extents[2] = 37.5;                          // three views
    record->ViewOrigin = {0.0, 0.0};
    record->PanSpeed = 8;
    std::vector<int> scrolls;
    int reversals = 0;
    for (int tick = 0; tick < 200 && record->PanSpeed != 0; tick++) {
        int before = record->PanSpeed;
        scrolls.push_back(StepPreviewSweep(record, viewWidth));
        reversals += before > 0 && record->PanSpeed < 0;
    }
    EXPECT_EQ(record->PanSpeed, 0);
    EXPECT_EQ(reversals, 1);
    // Right: 26 moves of 1 unit take the right edge from 12.5 to 38.5 > 37.5;
    // the reversing tick scrolls nothing; 26 moves back; the stopping tick
    // scrolls nothing.
    std::vector<int> expected(26, -8);
    expected.push_back(0);
    expected.insert(expected.end(), 26, 8);
    expected.push_back(0);
    EXPECT_EQ(scrolls, expected);
    EXPECT_EQ(record->ViewOrigin.x, 0.0);

    // Still, or not yet zoomed: nothing moves.
    for (int speed : {0, 8, -8}) {
        record->PanSpeed = speed;
        record->Zoom = speed ? 0.0 : 8.0;
        EXPECT_EQ(StepPreviewSweep(record, viewWidth), 0) << speed;
        EXPECT_EQ(record->PanSpeed, speed);
    }
    EXPECT_EQ(StepPreviewSweep(nullptr, viewWidth), 0);
    FreeEditingWindowRecord(record);
}

}  // namespace
