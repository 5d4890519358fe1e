// The frame's plain decisions: the kind table, class names, where the
// children and the status tools go, placement, the per-window tick, and
// making, quitting and closing editing windows with shared documents.
#include "shell/cmdline.h"
#include "shell/diskchange.h"
#include "shell/frameclass.h"
#include "shell/framecommands.h"
#include "shell/framekinds.h"
#include "shell/framelayout.h"
#include "shell/frametimer.h"
#include "shell/openclose.h"
#include "shell/placement.h"
#include "shell/quitexitsave.h"
#include "shell/statustools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/textchain.h"
#include "format/backupcopies.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "graphic/grablist.h"
#include "graphic/textentry.h"
#include "core/items.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/documents.h"
#include "shell/optionsettings.h"
#include "shell/posix/frame_fake.h"
#include "shell/statuspanes.h"
#include "shell/worker.h"
#include "tests/shell/window_list.h"
#include "tests/testpaths.h"

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters one byte at a time. Both the names read from the resource scripts and the
// names in the kind table go through it, so the two sides of a comparison differ only if their
// letters do.
std::string Lower(std::string s) {
    for (char& c : s) c = char(LowerAscii(c));
    return s;
}

// Exact comparison of the four edges with no tolerance, so rounding in the layout code shows up.
// It yields only a bool, so the callers add the case's name to the failure message.
bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The frame of every editor kind is one the program can make: a view class
// and a title of its own, and a menu bar and icon the resource script
// defines (resource names are compared as Windows does, case aside).
TEST(FrameKinds, EveryKindHasItsOwnViewAndTitleAndResourcesThatExist) {
    const std::string resources = TestData("/../../resources/");
    // Collects the first word of each line whose second word is exactly the given type, so a line
    // "Abc MENU" adds "abc". The type is compared with its case, while the name is folded. A line
    // with fewer than two words fails the extraction and is skipped, and a file that cannot be
    // read yields an empty set.
    auto namesOf = [&](const char* file, const char* type) {
        std::set<std::string> names;
        std::ifstream in(resources + file);
        std::string name, word;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            if (words >> name >> word && word == type) names.insert(Lower(name));
        }
        return names;
    };
    const std::set<std::string> menus = namesOf("menus.rc", "MENU");
    const std::set<std::string> icons = namesOf("quorvanta.rc", "ICON");
    // An empty set means that a script was not found or not understood. Stopping here keeps that
    // from appearing as a missing menu or icon for each kind in turn.
    ASSERT_FALSE(menus.empty());
    ASSERT_FALSE(icons.empty());
    std::set<std::string> views, titles;
    // Relies on the kinds being consecutive integers from kEditorText to kEditorImageMap. A kind
    // added inside that range is checked here without further work; one added after it needs the
    // upper bound moved, here and in the check below the loop.
    for (int k = kEditorText; k <= kEditorImageMap; k++) {
        const FrameKind* kind = FrameKindOf(k);
        ASSERT_NE(kind, nullptr) << k;
        // insert().second is false when the value is already in the set, so the later of two kinds
        // sharing a view class or title is the one reported.
        EXPECT_TRUE(views.insert(kind->viewClass).second) << "view class shared: " << kind->viewClass;
        EXPECT_TRUE(titles.insert(kind->title).second) << "title shared: " << kind->title;
        EXPECT_TRUE(menus.count(Lower(kind->menu))) << "no menu bar " << kind->menu << " for kind " << k;
        EXPECT_TRUE(icons.count(Lower(kind->icon))) << "no icon " << kind->icon << " for kind " << k;
    }
    // The numbers just outside either end must give null and not a neighbouring row of the table.
    EXPECT_EQ(FrameKindOf(kEditorText - 1), nullptr);
    EXPECT_EQ(FrameKindOf(kEditorImageMap + 1), nullptr);
}

// The counter is a global, so the test sets it before each stretch and puts it back to 0 at the
// end. Starting at 0x0A9 checks the leading zero and the upper-case digits, and the step to 0AA
// shows that one name uses up one count whatever the kind of window.
TEST(FrameClasses, NamesCarryThreeHexDigitsOfOneCounterThatWraps) {
    WindowClassCounter = 0x0A9;
    EXPECT_EQ(NextFrameClassName(0), "Quorvanta0A9");
    EXPECT_EQ(NextFrameClassName(1), "Quorvanta-60AA");   // sub-windows share the counter
    WindowClassCounter = 0xFFF;
    EXPECT_EQ(NextFrameClassName(0), "QuorvantaFFF");
    EXPECT_EQ(NextFrameClassName(0), "Quorvanta000");   // the 4097th name is the first again
    WindowClassCounter = 0;
}

TEST(FrameLayout, TabBarOnTopViewBetweenTheBars) {
    struct Case {
        const char* name;
        int width, height, tab, status;
        ScreenRect tabBar, view;
    };
    // The view runs from the bottom of the tab bar to the top of the status bar: 480 - 22 = 458 in
    // the first case. In the last, 30 - 22 = 8 lies above the tab bar's bottom at 26, so the
    // view's bottom is held at 26, which makes it empty instead of upside down.
    const Case cases[] = {
        {"both bars", 640, 480, 26, 22, {0, 0, 640, 26}, {0, 26, 640, 458}},
        {"no bars", 640, 480, 0, 0, {0, 0, 640, 0}, {0, 0, 640, 480}},
        {"bars taller than the client", 100, 30, 26, 22, {0, 0, 100, 26}, {0, 26, 100, 26}},
    };
    for (const Case& c : cases) {
        FrameLayout layout = LayoutFrameChildren(c.width, c.height, c.tab, c.status);
        EXPECT_TRUE(SameRect(layout.tabBar, c.tabBar)) << c.name;
        EXPECT_TRUE(SameRect(layout.view, c.view)) << c.name;
    }
}

// The left and top edges stay and the right and bottom ones move: 100 + 240 = 340 and 50 + 180 =
// 230. The result is 1 when the rectangle was changed and 0 when it was left alone, as with the
// 300 by 200 one.
TEST(FrameLayout, DraggingBelowTheMinimumStopsAt240By180) {
    ScreenRect small = {100, 50, 200, 100};
    EXPECT_EQ(ClampSizingRect(&small), 1);
    EXPECT_TRUE(SameRect(small, ScreenRect{100, 50, 340, 230}));
    ScreenRect big = {0, 0, 300, 200};
    EXPECT_EQ(ClampSizingRect(&big), 0);
    EXPECT_TRUE(SameRect(big, ScreenRect{0, 0, 300, 200}));
}

TEST(StatusBarLayout, PartEdgesByKindAndReadoutFromTheMeasuredPanes) {
    struct Case {
        const char* name;
        int kind;
        uint32_t drawModes;
        StatusPaneWidths panes;
        int edges[5];
    };
    // The edges are running right ends in a bar 640 wide. For the text window the first is 2 * 60
    // = 120, the third 120 + 90 = 210, the fourth 640 - 100 = 540 and the last the full width. The
    // second part has no width unless a graphic window shows the readout: 200 + 200 = 400. The
    // text case sets the same draw mode and still gets an empty second part.
    const Case cases[] = {
        {"text window", 1, kDrawModeAngleDistance, {60, 90, 100}, {120, 120, 210, 540, 640}},
        {"graphic window", 2, 0, {100, 90, 100}, {200, 200, 290, 540, 640}},
        {"graphic window with the readout", 4, kDrawModeAngleDistance, {100, 90, 100}, {200, 400, 490, 540, 640}},
        {"a larger status font", 2, 0, {130, 120, 130}, {260, 260, 380, 510, 640}},
    };
    for (const Case& c : cases) {
        int edges[5];
        StatusPartEdges(c.kind, c.drawModes, 640, c.panes, edges);
        for (int i = 0; i < 5; i++) EXPECT_EQ(edges[i], c.edges[i]) << c.name << " part " << i;
    }
}

TEST(StatusBarLayout, ToolsCoverThePartsAndAnEmptyPartGivesEmptyTools) {
    // The second part is what an empty part looks like here: its left edge, 122, lies to the right
    // of its right edge, 120. The layout has to cope with that inverted rectangle without
    // producing tools of negative width.
    const ScreenRect text[5] = {{0, 2, 120, 20}, {122, 2, 120, 20}, {122, 2, 210, 20}, {212, 2, 540, 20},
                                {542, 2, 640, 20}};
    std::vector<StatusTool> tools = LayoutStatusTools(text, 7);
    struct Expect {
        int id;
        ScreenRect rect;
    };
    // A tool's id is its part times 100 plus its place in the part. The first part is split in
    // half at 60. The empty part gives two tools of no width at 120. The third part has four tools
    // of 14, twice the 7 passed in, starting at 122. In the fourth, the first tool takes the whole
    // width and the others are empty at 540. The last is drawn in by 4 at each side, from 542 to
    // 546 and from 640 to 636.
    const Expect expected[] = {
        {0, {0, 2, 60, 20}},      {1, {60, 2, 120, 20}},    {100, {120, 2, 120, 20}}, {101, {120, 2, 120, 20}},
        {200, {122, 2, 136, 20}}, {201, {136, 2, 150, 20}}, {202, {150, 2, 164, 20}}, {203, {164, 2, 178, 20}},
        {300, {212, 2, 540, 20}}, {301, {540, 2, 540, 20}}, {302, {540, 2, 540, 20}}, {400, {546, 2, 636, 20}},
    };
    // Must be fatal, because the loop indexes the expected table by the number of tools returned.
    ASSERT_EQ(tools.size(), std::size(expected));
    for (size_t i = 0; i < tools.size(); i++) {
        EXPECT_EQ(tools[i].id, expected[i].id);
        EXPECT_TRUE(SameRect(tools[i].rect, expected[i].rect)) << "tool " << tools[i].id;
    }
    const ScreenRect graphic[5] = {{0, 2, 200, 20}, {202, 2, 360, 20}, {362, 2, 450, 20}, {452, 2, 540, 20},
                                   {542, 2, 640, 20}};
    // Entries 2 and 3 are the tools 100 and 101 again, now on a part with width: the middle of 202
    // and 360 is 281.
    tools = LayoutStatusTools(graphic, 7);
    EXPECT_TRUE(SameRect(tools[2].rect, ScreenRect{202, 2, 281, 20}));   // a readout part has halves
    EXPECT_TRUE(SameRect(tools[3].rect, ScreenRect{281, 2, 360, 20}));
    // The tip depends on the editor kind as well as on the tool, which is why a kind is passed
    // each time. An id that belongs to no tool gives null, so a caller has to check before using
    // the text.
    EXPECT_STREQ(StatusToolTip(0, 1), "Line Number");
    EXPECT_STREQ(StatusToolTip(1, 2), "Cursor Y Position");
    EXPECT_STREQ(StatusToolTip(400, 2), "Time of Day Clock");
    EXPECT_EQ(StatusToolTip(5, 2), nullptr);
}

TEST(FramePlacement, NewFramesAndPlacementModes) {
    const ScreenRect monitor = {0, 0, 1600, 1600};
    // A new frame leaves a quarter of the monitor free on each side: 1600 / 4 = 400, so it runs
    // from 400 to 1200 both ways.
    EXPECT_TRUE(SameRect(NewFramePlacement(monitor), ScreenRect{400, 400, 1200, 1200}));
    struct Case {
        const char* name;
        int mode;
        ScreenRect stored;
        ScreenRect frame;
        int maximise;
    };
    // For mode 9 the stored value holds left, top, width and height, although its type has right
    // and bottom: 10 + 300 = 310 and 20 + 200 = 220. A stored rectangle that is too narrow, or
    // that ends beyond the monitor as 1500 + 300 = 1800 does, is dropped for the central one,
    // maximised. In mode 10 the frame takes the right-hand column, from two thirds of 1600,
    // rounded to 1067.
    const Case cases[] = {
        {"central quarter", 0, {}, {400, 400, 1200, 1200}, 0},
        {"right half", 2, {}, {800, 0, 1600, 1600}, 0},
        {"bottom half", 6, {}, {0, 800, 1600, 1600}, 0},
        {"maximised", 8, {}, {400, 400, 1200, 1200}, 1},
        {"stored rectangle", 9, {10, 20, 300, 200}, {10, 20, 310, 220}, 0},
        {"stored rectangle too narrow", 9, {10, 20, 200, 200}, {400, 400, 1200, 1200}, 1},
        {"stored rectangle off the monitor", 9, {1500, 20, 300, 200}, {400, 400, 1200, 1200}, 1},
        {"three columns leave the top 400 free", 10, {}, {1067, 400, 1600, 1600}, 0},
    };
    for (const Case& c : cases) {
        ScreenRect frame = {};
        // Starts at a value that is neither answer, so a mode that forgets to set the flag fails
        // the comparison below.
        int maximise = -1;
        ASSERT_EQ(PlacementRect(c.mode, monitor, c.stored, &frame, &maximise), 1) << c.name;
        EXPECT_TRUE(SameRect(frame, c.frame)) << c.name << ": " << frame.left << "," << frame.top << ","
                                              << frame.right << "," << frame.bottom;
        EXPECT_EQ(maximise, c.maximise) << c.name;
    }
    ScreenRect frame;
    int maximise;
    // A mode past the last one is refused with 0. The two outputs are uninitialised here, so only
    // the return value may be looked at.
    EXPECT_EQ(PlacementRect(11, monitor, {}, &frame, &maximise), 0);
}

// The return value is the number of rectangles filled in, and entries beyond it are not
// meaningful. In mode 10 the first companion is the middle column and the second the left one;
// with the frame's own column from 1067 to 1600 they share their edges and cover the width without
// overlap.
TEST(FramePlacement, CompanionWindowsOfTheDualAndThreeColumnModes) {
    const ScreenRect monitor = {0, 0, 1600, 1600};
    ScreenRect others[2];
    ASSERT_EQ(PlacementCompanionRects(3, monitor, others), 1);
    EXPECT_TRUE(SameRect(others[0], ScreenRect{800, 0, 1600, 1600}));
    ASSERT_EQ(PlacementCompanionRects(7, monitor, others), 1);
    EXPECT_TRUE(SameRect(others[0], ScreenRect{0, 800, 1600, 1600}));
    ASSERT_EQ(PlacementCompanionRects(10, monitor, others), 2);   // the top 400 stay free
    EXPECT_TRUE(SameRect(others[0], ScreenRect{533, 400, 1067, 1600}));
    EXPECT_TRUE(SameRect(others[1], ScreenRect{0, 400, 533, 1600}));
    EXPECT_EQ(PlacementCompanionRects(0, monitor, others), 0);
}

TEST(FrameCommands, TheFrameKeepsItsOwnAndPostsTheRest) {
    // The second value is 1 for a command the frame handles itself and 0 for one it posts on. The
    // numbers sit at the edges of the ranges, so an off-by-one shows: 18000 is posted while both
    // its neighbours are kept, 21386 is kept and 21387 is not, and 31007 is kept but 31008 is not.
    const std::pair<uint32_t, int> cases[] = {
        {18001, 1}, {17999, 1}, {18000, 0}, {21327, 1}, {21376, 1}, {21386, 1}, {21387, 0},
        {21569, 1}, {26165, 1}, {30720, 1}, {31007, 1}, {17740, 0}, {31008, 0},
    };
    for (auto [id, frame] : cases) EXPECT_EQ(IsFrameCommand(id), frame) << id;
}

// ---- The tick and the windows

class FrameWindows : public ::testing::Test {
protected:
    // The fakes, the folders and the tick count are globals shared by the tests in this program,
    // so each test starts by setting them to known values. Tick 100 is well past the start-up
    // wait, so tests not concerned with it need not set the count.
    void SetUp() override {
        ResetFrameFake();
        ResetMessageBoxFake();
        // The process id keeps test programs running side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("qv-frame-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // A save makes backups and auto-save copies: keep them in the test's
        // folder, not beside whatever the current folder is.
        BackupFolder = (folder / "Backup").string();
        AutosaveFolder = (folder / "AutoSave").string();
        TimerTicks = 100;
    }
    // The windows go first, while the folder and the backup settings are still in place. After
    // that the globals are put back for the tests that follow.
    void TearDown() override {
        CloseAllWindows();
        BackupFolder.clear();
        AutosaveFolder.clear();
        fs::remove_all(folder);
        TimerTicks = 0;
        ResetMessageBoxFake();
    }
    // The stream is a temporary, destroyed at the end of its statement, so the file is written out
    // and closed before its path is returned. An existing file is overwritten, which the tests
    // with case tables rely on to start every round from the same contents.
    std::string File(const char* name, const char* text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    }
    fs::path folder;
};

TEST_F(FrameWindows, QueuedFilesOpenOnePerTickAndNotBeforeTick12) {
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(QueueFilesByPattern(window, File("a.txt", "alpha\n").c_str(), 0, -1), 1);
    ASSERT_EQ(QueueFilesByPattern(window, File("b.txt", "beta\n").c_str(), 0, -1), 1);
    ASSERT_EQ(window->QueuedFileCount, 2u);
    TimerTicks = 11;
    // The tick returns a mask of what it did or wants done. Only the one bit is tested here, so
    // other duties falling due on the same tick do not matter.
    EXPECT_EQ(RunFrameTimerDuties(window, 0) & kTickDocumentOpened, 0u);
    EXPECT_EQ(window->ActiveDataFile, nullptr);
    TimerTicks = 12;
    EXPECT_NE(RunFrameTimerDuties(window, 0) & kTickDocumentOpened, 0u);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    EXPECT_NE(DocumentPath(window->ActiveDataFile).find("a.txt"), std::string::npos);
    // The busy mark is the bit 0x8000 in the same field as the count. It has to be set and cleared
    // with masks, or the one file still waiting would be forgotten.
    window->QueuedFileCount |= 0x8000;   // an open in progress: the tick waits
    EXPECT_EQ(RunFrameTimerDuties(window, 0) & kTickDocumentOpened, 0u);
    window->QueuedFileCount &= ~0x8000u;
    EXPECT_NE(RunFrameTimerDuties(window, 0) & kTickDocumentOpened, 0u);
    EXPECT_NE(DocumentPath(window->ActiveDataFile).find("b.txt"), std::string::npos);
}

// A window made while the program runs (for a second start's names) opens
// its files only once it has had six ticks to be placed and shown, so that
// the first document is fitted to the view the window keeps.
TEST_F(FrameWindows, AWindowMadeLaterOpensItsFilesSixTicksAfterItWasMade) {
    TimerTicks = 200;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(QueueFilesByPattern(window, File("a.txt", "alpha\n").c_str(), 0, -1), 1);
    // Ticks 200 to 205 must not open the file; 206, which is 200 + 6, must.
    for (uint32_t tick = 200; tick < 206; tick++) {
        TimerTicks = tick;
        EXPECT_EQ(RunFrameTimerDuties(window, 0) & kTickDocumentOpened, 0u) << tick;
    }
    EXPECT_EQ(window->ActiveDataFile, nullptr);
    TimerTicks = 206;
    EXPECT_NE(RunFrameTimerDuties(window, 0) & kTickDocumentOpened, 0u);
    EXPECT_NE(window->ActiveDataFile, nullptr);
}

// A window made for the files of a command line goes again when none of
// them opens (each told with the open sequence's message); one file that
// opens keeps it, and a window made without names never goes by itself.
TEST_F(FrameWindows, AWindowMadeForFilesThatNoneOpenCloses) {
    fs::create_directories(folder / "a folder");
    const std::string missing = (folder / "missing.txt").string(), sub = (folder / "a folder").string();
    const std::string good = File("good.txt", "hello\n");
    struct Case {
        const char* name;
        std::string line;
        // One file is tried on each tick, and the window asks to close on the tick after the last
        // failure: one bad name gives 2, two give 3. Each name that fails shows one message box,
        // so the number of boxes follows the bad names even when the window stays.
        int ticksToClose;   // 0: the window stays
        size_t boxes;
    } cases[] = {
        {"a missing file", "qv.exe \"" + missing + "\"", 2, 1},
        {"a folder", "qv.exe \"" + sub + "\"", 2, 1},
        {"a folder and a missing file", "qv.exe \"" + sub + "\" \"" + missing + "\"", 3, 2},
        {"a missing file and one that opens", "qv.exe \"" + missing + "\" \"" + good + "\"", 0, 1},
        {"no names at all", "qv.exe", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMessageBoxFake();
        TimerTicks = 0;   // made at the start, as the command line's window is
        EditingWindow* record = NewEditingWindowRecord(1, 1);
        ASSERT_NE(record, nullptr);
        // The names are parsed into the record before the window is made from it, so the new
        // window already has its files queued.
        ParseCommandLine(record, c.line.c_str(), 1);
        EditingWindow* window = CreateEditingWindow(record, nullptr);
        ASSERT_NE(window, nullptr);
        // Jumps past the wait at the start, so the first call in the loop can already open a file.
        TimerTicks = 20;
        int closedAt = 0;
        // Five ticks are more than the longest case needs. A window that has not asked to close by
        // then counts as staying, and closedAt keeps its 0.
        for (int tick = 1; tick <= 5 && !closedAt; tick++)
            if (RunFrameTimerDuties(window, 0) & kTickCloseWindow) closedAt = tick;
        EXPECT_EQ(closedAt, c.ticksToClose);
        EXPECT_EQ(TheMessageBoxFake().shown.size(), c.boxes);
        for (const ShownMessageBox& box : TheMessageBoxFake().shown)
            EXPECT_NE(box.text.find("cannot be opened for input."), std::string::npos) << box.text;
        CloseAllWindows();
    }
}

TEST_F(FrameWindows, CountdownsRunOutIntoTheirActions) {
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 0), nullptr);
    ASSERT_NE(window, nullptr);
    // Countdowns of 1 run out on the first tick and those of 2 on the second. The popup's 10 loses
    // 5 a tick while the mouse hovers, so it also ends on the second. The whole masks are
    // compared, so an action that comes too early or is reported twice fails.
    window->GridHoldCountdown = 2;
    window->FunctionPopupCountdown = 10;
    window->ViewOverlayCountdown = 1;
    window->PendingMenuLetter = 'F';
    window->MenuLetterTicks = 2;
    CursorHoldTicks = 1;
    EXPECT_EQ(RunFrameTimerDuties(window, 4), uint32_t(kTickInvalidateView));
    EXPECT_EQ(CursorHoldTicks, 0u);
    EXPECT_EQ(window->FunctionPopupCountdown, 5);   // the hovering mouse speeds it up
    EXPECT_EQ(RunFrameTimerDuties(window, 4),
              uint32_t(kTickInvalidateStatus | kTickCloseFunctionPopup | kTickOpenMenuLetter));
    EXPECT_EQ(window->FunctionPopupCountdown, 0);
    EXPECT_EQ(window->PendingMenuLetter, 'F');   // the frame takes it to open the menu
    // The tick only reports the letter and leaves it set. It is cleared by hand, as the frame
    // would do, before the idle tick is checked.
    window->PendingMenuLetter = 0;
    EXPECT_EQ(RunFrameTimerDuties(window, 0), 0u);   // all idle
}

TEST_F(FrameWindows, ASharingWindowTakesTheOthersTickKindAndPlace) {
    // The first window is made at tick 50 and its sibling at 200, so a creation tick of 50 in the
    // sibling can only have been taken over.
    TimerTicks = 50;
    EditingWindow* first = CreateEditingWindow(NewEditingWindowRecord(3, 0), nullptr);
    EditingWindow* other = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    ASSERT_TRUE(first && other);
    first->OptionFlags = 0x12345;
    TimerTicks = 200;
    // With no record of its own, the new window is modelled on the one given: kind, options and
    // creation tick come from it, and it joins that window's ring. The unrelated window made
    // before has a different kind, 1, so a mix-up would show.
    EditingWindow* sibling = CreateEditingWindow(nullptr, first);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->CreationTick, 50u);
    EXPECT_EQ(EditorKindOf(sibling), 3);
    EXPECT_EQ(sibling->OptionFlags, 0x12345u);
    EXPECT_EQ(NextMember(WindowRing(sibling)), WindowRing(first));   // just before it in the ring
    EXPECT_EQ(NextMember(sibling->Header.link), first->Header.link);   // and in the list
    EXPECT_EQ(TheFrameFake().framesOpened, 3);
    // Only the nine letters of the prefix are compared. The digits after them depend on how many
    // class names were handed out before.
    EXPECT_EQ(TheFrameFake().classNames[1].substr(0, 9), "Quorvanta");
}

TEST_F(FrameWindows, AFrameThatCannotBeMadeLeavesNothing) {
    TheFrameFake().framesWork = false;
    EXPECT_EQ(CreateEditingWindow(NewEditingWindowRecord(1, 1), nullptr), nullptr);
    EXPECT_EQ(CreateEditingWindow(nullptr, nullptr), nullptr);
    // A list is a ring through its head, so a head that is its own next member means an empty
    // list: neither failed call left a window behind.
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
}

TEST_F(FrameWindows, ClosingStopsTheWorkerFirst) {
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 0), nullptr);
    ASSERT_NE(window, nullptr);
    // The worker spins until it is told to cancel and reads the window all the while. Closing must
    // therefore cancel it and wait for its end before the window's memory is released.
    ASSERT_EQ(StartWorkerThread(
                  window,
                  [](EditingWindow* w) -> uint32_t {
                      while (!WorkerCancelled(w)) {
                      }
                      return 3;
                  },
                  1),
              1);
    EXPECT_EQ(CloseEditingWindow(window), 1);   // would hang or leak were the worker left
    EXPECT_EQ(TheFrameFake().framesDestroyed, 1);
    EXPECT_EQ(CloseEditingWindow(nullptr), 0);
}

// A window closed, or switched to another document, while it carries items
// or a text is typed in place must let go of them first: they point into
// the documents, and the carried items' ring runs through the record.
TEST_F(FrameWindows, ClosingOrSwitchingLetsGoOfCarriedItemsAndTypedText) {
    EditingWindow* first = CreateEditingWindow(NewEditingWindowRecord(kEditorPcb, 0), nullptr);
    ASSERT_NE(first, nullptr);
    Cell* board = NewDataFile(first, "C:\\boards\\a.pcb", uint32_t(kEditorPcb) << 16 | kFileTypeNative6);
    Cell* other = NewDataFile(first, "C:\\boards\\b.pcb", uint32_t(kEditorPcb) << 16 | kFileTypeNative6);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(other, nullptr);
    Cell* line = NewLineItem(board, 1, 0, 6, 0.01, 0, 0, 1, 0, nullptr);
    ASSERT_NE(line, nullptr);
    // Given both a record and a window, the new window has a record of its own but shares the
    // first one's documents, so both can show the board.
    EditingWindow* second = CreateEditingWindow(NewEditingWindowRecord(kEditorPcb, 0), first);
    ASSERT_NE(second, nullptr);
    ShowDataFile(first, board);
    ShowDataFile(second, board);
    // Taken while nothing is being carried, so the cells a grab uses are not in this count and
    // must have come back by the end.
    const long long freeBefore = CellPoolFreeCount();

    // Switching to another document drops what rode on the cursor.
    ASSERT_EQ(AddGrabbedItem(first, line, 1), 1);
    // Carrying an item changes the tag of the item in the document itself. That is why letting go
    // has to restore it: otherwise the other window would be left with a marked line.
    ASSERT_NE(line->tag, kItemLine);
    ShowDataFile(first, other);
    EXPECT_EQ(NextMember(&first->GrabList), &first->GrabList);
    EXPECT_EQ(line->tag, kItemLine);

    // Closing: the shared document stays whole and unmarked in the second
    // window, and the grab list's cells go back to the pool.
    ShowDataFile(first, board);
    ASSERT_EQ(AddGrabbedItem(first, line, 1), 1);
    // The state is handed to the window, which owns it from here on. Closing has to free it, and
    // the test does not.
    first->TextEntry = new TextEntryState{};   // as the entry leaves it while keys come
    first->KeyHook = TextEntryKey;
    ASSERT_EQ(CloseEditingWindow(first), 1);   // ASan: the entry is freed, nothing is read after
    EXPECT_EQ(line->tag, kItemLine);
    EXPECT_EQ(second->ActiveDataFile, board);
    // The count was taken with the first window open. Closing it returns the cells of the grab and
    // one more, the node that held the window in the list.
    EXPECT_EQ(CellPoolFreeCount(), freeBefore + 1);   // and the closed window's list node
}

TEST_F(FrameWindows, QuitAsksForModifiedDocumentsAndCancelKeepsEverything) {
    struct Case {
        const char* name;
        int answer;
        int closed;
    };
    const Case cases[] = {
        {"cancel keeps the window", kMessageAnswerCancel, 0},
        {"no closes without saving", kMessageAnswerNo, 1},
        {"yes saves and closes", kMessageAnswerYes, 1},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because the case answered with Yes saves over the file.
        std::string path = File("q.txt", "old\n");
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
        ASSERT_NE(window, nullptr);
        QueueFilesByPattern(window, path.c_str(), 0, -1);
        ASSERT_EQ(OpenQueuedFileOfWindow(window), 1) << c.name;
        Cell* document = window->ActiveDataFile;
        SetModified(document, 1);
        // Clears whatever opening the file may have shown, so the count below covers the question
        // about quitting alone.
        ResetMessageBoxFake();
        TheMessageBoxFake().answers.push_back(c.answer);
        EXPECT_EQ(QuitEditingWindow(window), c.closed) << c.name;
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u) << c.name;
        EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Exit Save Warning");
        EXPECT_EQ(TheMessageBoxFake().shown[0].text,
                  "File has been updated but has not yet been saved.\n\nSave file before exit?");
        if (!c.closed) {   // the window and its modified document are as they were
            EXPECT_EQ(WindowOfNode(NextMember(&EditingWindowList)), window);
            EXPECT_EQ(NeedsSaving(document), 1);
            // After Cancel the window is still open and must be closed here, or the check that the
            // list is empty would fail and the next case would start with two windows.
            CloseAllWindows();
        }
        EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList) << c.name;
    }
}

TEST_F(FrameWindows, QuitLeavesSharedDocumentsWithTheOtherWindow) {
    EditingWindow* first = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    ASSERT_NE(first, nullptr);
    QueueFilesByPattern(first, File("s.txt", "shared\n").c_str(), 0, -1);
    ASSERT_EQ(OpenQueuedFileOfWindow(first), 1);
    SetModified(first->ActiveDataFile, 1);
    EditingWindow* sibling = CreateEditingWindow(nullptr, first);
    ASSERT_NE(sibling, nullptr);
    Cell* document = first->ActiveDataFile;
    // The document is marked as modified, but another window still holds it, so quitting this one
    // loses nothing.
    EXPECT_EQ(QuitEditingWindow(first), 1);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());   // no question: the sibling keeps it
    EXPECT_EQ(FindDataFile(sibling, "*s.txt"), document);
    TheMessageBoxFake().answers.push_back(kMessageAnswerNo);
    // Now the last window holding the document goes, so the question is due. The total of one box
    // below also shows that the first quit asked nothing.
    EXPECT_EQ(ExitEditingWindow(sibling), 1);
    EXPECT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
}

TEST_F(FrameWindows, SaveWritesTheActiveDocumentAndAsksOnlyWithoutChanges) {
    struct Case {
        const char* name;
        bool modified;
        int answer;       // to "Save File Warning"; 0 when none is asked
        bool written;
    };
    const Case cases[] = {
        {"a changed document is written at once", true, 0, true},
        {"an unchanged one after Yes", false, kMessageAnswerYes, true},
        {"an unchanged one not after No", false, kMessageAnswerNo, false},
        {"an unchanged one not after Cancel", false, kMessageAnswerCancel, false},
    };
    for (const Case& c : cases) {
        std::string path = File("s.txt", "old\n");
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
        ASSERT_NE(window, nullptr);
        QueueFilesByPattern(window, path.c_str(), 0, -1);
        ASSERT_EQ(OpenQueuedFileOfWindow(window), 1) << c.name;
        Cell* document = window->ActiveDataFile;
        // The line is added in every case, but the document is marked as modified only in the
        // first. The word "new" in the file therefore tells whether a save took place, even when
        // the document counts as unchanged.
        AppendTextLine(document, "new");
        if (c.modified) SetModified(document, 1);
        ResetMessageBoxFake();
        if (c.answer) TheMessageBoxFake().answers.push_back(c.answer);
        EXPECT_EQ(SaveActiveDocument(window), c.written ? 1 : 0) << c.name;
        // Fatal, because the text of the first box is read next and there is none if the question
        // was not asked.
        ASSERT_EQ(TheMessageBoxFake().shown.size(), c.answer ? 1u : 0u) << c.name;
        if (c.answer) {
            EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Save File Warning");
            EXPECT_EQ(TheMessageBoxFake().shown[0].text,
                      "The data portion of this file has not been modified.\n\nShall I save the file anyhow?");
        }
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("new") != std::string::npos, c.written) << c.name << ": " << bytes;
        if (c.written) EXPECT_EQ(NeedsSaving(document), 0) << c.name;
        CloseAllWindows();
    }
    // Nothing to save: no window, no document.
    ResetMessageBoxFake();
    EXPECT_EQ(SaveActiveDocument(nullptr), 0);
    EditingWindow* empty = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    EXPECT_EQ(SaveActiveDocument(empty), 0);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(FrameWindows, ClosingAWindowFreesTheWindowsItOwnsAndForgetsItsLog) {
    EditingWindow* report = CreateEditingWindow(NewEditingWindowRecord(2, 0), nullptr);
    ASSERT_NE(report, nullptr);
    EditingWindow* log = NewEditingWindowRecord(1, 0);
    // The link to the owner is set on the record before the window is made, so it is already there
    // when the frame is opened.
    log->LinkedWindow = report->Frame;
    ASSERT_EQ(CreateEditingWindow(log, nullptr), log);
    report->LogWindow = log->Frame;
    EditingWindow* other = CreateEditingWindow(NewEditingWindowRecord(2, 0), nullptr);
    // Two windows now refer to the same log, but only the report owns it. Closing the report has
    // to release the log from its owner, and closing the log has to clear the handle in the other
    // window.
    other->LogWindow = log->Frame;

    WindowHandle logFrame = log->Frame;
    EXPECT_EQ(CloseEditingWindow(report), 1);
    // The log outlives its owner, so the link must be cleared or it would name a frame that is
    // gone.
    EXPECT_EQ(log->LinkedWindow, nullptr);
    EXPECT_EQ(TheFrameFake().ownersReleased, std::vector<WindowHandle>{logFrame});
    EXPECT_EQ(WindowOfNode(NextMember(&EditingWindowList)), log);   // still open
    EXPECT_EQ(CloseEditingWindow(log), 1);
    EXPECT_EQ(other->LogWindow, nullptr);   // a later log is opened anew
}

TEST_F(FrameWindows, ActivationOffersToReloadFilesChangedOnDisk) {
    struct Case {
        const char* name;
        int secondsLater;   // the file's new time after the one stored at the load
        bool modified;      // unsaved changes in the document
        std::vector<int> answers;
        size_t boxes;
        bool reloaded;
    };
    // The answers are used in order, first to the reload question and then to the one about
    // unsaved changes. A difference of 3 s is tolerated and one of 5 s is not. In the 100 ns steps
    // of Windows file times, 600 s are 6,000,000,000 steps, more than the 4,294,967,296 that fit
    // in 32 bits, so the comparison needs the full width.
    const Case cases[] = {
        {"3 s later is no change", 3, false, {}, 0, false},
        {"5 s later, No keeps the document", 5, false, {kMessageAnswerNo}, 1, false},
        {"5 s later, Yes reloads", 5, false, {kMessageAnswerYes}, 1, true},
        {"10 minutes later, over 2^32 steps, is a change too", 600, false, {kMessageAnswerYes}, 1, true},
        {"unsaved changes: a second question, No keeps them", 5, true, {kMessageAnswerYes, kMessageAnswerNo}, 2, false},
        {"unsaved changes: Yes twice reloads", 5, true, {kMessageAnswerYes, kMessageAnswerYes}, 2, true},
    };
    for (const Case& c : cases) {
        std::string path = File("c.txt", "old\n");
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
        ASSERT_NE(window, nullptr);
        QueueFilesByPattern(window, path.c_str(), 0, -1);
        ASSERT_EQ(OpenQueuedFileOfWindow(window), 1) << c.name;
        EditingWindow* sibling = CreateEditingWindow(nullptr, window);
        ShowDataFile(sibling, window->ActiveDataFile);
        Cell* document = window->ActiveDataFile;
        // Copied as a string, because a reload may put another document in the place of this one,
        // whose cell must then not be read.
        std::string name = DocumentPath(document);   // as the document holds it
        if (c.modified) {
            AppendTextLine(document, "edit");
            SetModified(document, 1);
        }
        // The file is rewritten some seconds after the time stored at the load.
        auto loaded = fs::last_write_time(path);
        // The time is stored before the file is rewritten. Rewriting stamps the file with the
        // current time, so the time is then set explicitly to make the difference exactly the
        // case's number of seconds.
        StoreDocumentFileTime(document, GetFileWriteTime(path.c_str()));
        std::ofstream(path, std::ios::trunc) << "new\n";
        fs::last_write_time(path, loaded + std::chrono::seconds(c.secondsLater));

        ResetMessageBoxFake();
        TheMessageBoxFake().answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(CheckFilesChangedOnDisk(window), c.reloaded ? 1 : 0) << c.name;
        ASSERT_EQ(TheMessageBoxFake().shown.size(), c.boxes) << c.name;
        if (c.boxes >= 1) {
            const std::string& text = TheMessageBoxFake().shown[0].text;
            EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Update Warning");
            // rfind with a start of 0 tests for a prefix only. The times themselves vary from run
            // to run, so for the rest of the text only the length from "New time:" on is compared,
            // with a sample of the same format.
            EXPECT_EQ(text.rfind("File date/time change on disk.\n\nFile: " + name + "\nOld time:  ", 0), 0u) << text;
            EXPECT_EQ(text.size() - text.rfind("\nNew time:  "), std::string("\nNew time:  02/03/26  14:05:09\n\nDo you want to reload the file?").size()) << text;
        }
        if (c.boxes == 2) {
            EXPECT_EQ(TheMessageBoxFake().shown[1].caption, "Refresh Update Warning");
            EXPECT_EQ(TheMessageBoxFake().shown[1].text,
                      "File has been updated and has not been saved.\n\nShall I discard changes and refresh anyhow?");
        }
        // Fetched again after the check, since a reload may have replaced the document.
        Cell* shown = window->ActiveDataFile;
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_EQ(sibling->ActiveDataFile, shown) << c.name;   // the sibling shows the same document
        EXPECT_EQ(FindDataFile(window, name.c_str()), shown) << c.name;
        char first[16] = {};
        // The first line of text hangs on the second member of the document, hence the two steps.
        CopyCellTextRaw(first, sizeof first, NextMember(NextMember(shown))->link);
        EXPECT_STREQ(first, c.reloaded ? "new" : "old") << c.name;
        EXPECT_EQ(NeedsSaving(shown), c.modified && !c.reloaded ? 1 : 0) << c.name;

        // The same change is not reported twice.
        ResetMessageBoxFake();
        // This holds after No as well as after Yes: the new file time is remembered whatever the
        // answer, so returning to the window does not bring the question back.
        EXPECT_EQ(CheckFilesChangedOnDisk(window), 0);
        EXPECT_TRUE(TheMessageBoxFake().shown.empty()) << c.name;
        CloseAllWindows();
    }
}

TEST_F(FrameWindows, TheChangeCheckPassesOverMissingFilesAndDoesNotNest) {
    std::string path = File("m.txt", "old\n");
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    QueueFilesByPattern(window, path.c_str(), 0, -1);
    ASSERT_EQ(OpenQueuedFileOfWindow(window), 1);
    auto loaded = fs::last_write_time(path);
    StoreDocumentFileTime(window->ActiveDataFile, GetFileWriteTime(path.c_str()));
    // A minute is far over the tolerance, so without the busy flag this change would be reported.
    // The silence that follows is due to the flag alone.
    fs::last_write_time(path, loaded + std::chrono::seconds(60));
    ResetMessageBoxFake();
    ChangeCheckBusy = 1;   // a check runs already (its boxes activate frames)
    EXPECT_EQ(CheckFilesChangedOnDisk(window), 0);
    // The flag is a global. Left set, it would silence the check below and those in later tests.
    ChangeCheckBusy = 0;
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    fs::remove(path);
    EXPECT_EQ(CheckFilesChangedOnDisk(window), 0);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    // The flag must be released even when the check found nothing to ask, or later changes would
    // go unnoticed.
    EXPECT_EQ(ChangeCheckBusy, 0u);
}
