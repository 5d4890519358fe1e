// The command line: every switch against a new and an existing window, file
// names quoted, with blanks and with wildcards queued in natural order from a
// temporary folder, the tray icon through its test hook, and the splitting
// of names at blanks.
#include "shell/cmdline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/textchain.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "core/searchtext.h"
#include "shell/trayicon.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;

using testfiles::ProgramPath;

// Feeds command lines to ParseCommandLine and compares what it can change: its result, the
// window's fields, the global search text, the calls for the tray icon and the files queued in the
// window's ring. The fixture fills a folder with small files and makes it the current one, because
// bare names and wildcards are looked up there. Requests for the tray icon go to a log that also
// holds the answer to give. The search text, tray state and monitor count are globals, so they are
// set before use and put back in TearDown. The last test calls ReadCommandLineName directly and
// needs no window.
class CommandLineTest : public testfiles::TempFolderTest<> {
protected:
    CommandLineTest() : TempFolderTest("cmdline") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // A fatal failure in the base class returns just from its own SetUp, so without this check
        // the code below would go on with a folder that may not exist.
        if (HasFatalFailure()) return;
        fs::create_directories(folder / "sub");
        // Resolves links in the path, so that the prefix cut off in Queued matches the paths built
        // from the current folder.
        folder = fs::canonical(folder);
        for (const char* name : {"a.pcb", "b.pcb", "file10.c", "file2.c", "file1.h", "My File.txt", "other.txt",
                                 "sub/inner.txt"})
            std::ofstream(folder / name) << name << "\n";
        ASSERT_TRUE(SetCurrentFolder(ProgramPath(folder).c_str()));

        savedMonitors = MonitorTable.count;
        savedTrayShown = TrayIconShown;
        // Two monitors, numbered 0 and 1, make the results of the -s cases independent of the
        // machine.
        MonitorTable.count = 2;
        RecordTrayIconForTest(&tray);
        window = NewWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // SetUp can stop before the window is made.
        if (window) FreeWindow(window);
        // The log is a member of this fixture, so the hook has to let go of it before the fixture
        // is destroyed.
        RecordTrayIconForTest(nullptr);
        TrayIconShown = savedTrayShown;
        MonitorTable.count = savedMonitors;
        TextSearchString[0] = 0;
        SearchTextGiven = 0;
        TextSearchFlags = 0;
        TempFolderTest::TearDown();
    }

    // A text window with every bar on and without project mode, so that a
    // board file queues only itself.
    static EditingWindow* NewWindow() {
        EditingWindow* w = NewEditingWindowRecord(1, 0);
        if (w) w->OptionFlags = (kDefaultOptionFlags | kCommandLineBarBits) & ~kOptionAutoOpenProject;
        return w;
    }
    static void FreeWindow(EditingWindow* w) {
        // The ring is found through the window, so it goes before the record.
        ReleaseCellTree(WindowRing(w));
        FreeEditingWindowRecord(w);
    }

    // The queued files, relative to the folder, with their editor kinds:
    // "a.pcb:2|b.pcb:0", in ring order.
    std::string Queued(EditingWindow* w) const {
        std::string list;
        std::string prefix = ProgramPath(folder) + "\\";
        Cell* ring = WindowRing(w);
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
            // The ring can hold members of other kinds, which are skipped.
            if (m->tag != kTagQueuedFile) continue;
            char path[kMaxPathSize];
            CopyCellTextRaw(path, sizeof path, m->link);
            std::string text = path;
            // A path outside the folder is listed in full, so a file queued from the wrong place
            // shows up in the comparison.
            if (text.compare(0, prefix.size(), prefix) == 0) text = text.substr(prefix.size());
            if (!list.empty()) list += "|";
            list += text + ":" + std::to_string(m->subType);
        }
        return list;
    }

    int savedMonitors = 0;
    int savedTrayShown = 0;
    TrayIconLog tray{};
    EditingWindow* window = nullptr;
};

// The defaults describe a new text window on which the line had no effect, so a row names just
// what its line changes. Rows use designated initializers, which must follow the order of these
// fields; a new field has to be placed with that in mind.
struct SwitchCase {
    const char* name;
    const char* line;
    int newWindow = 1;
    int trayShown = 0;       // TrayIconShown before the call
    int trayAnswer = 0;      // what the shell answers to putting the icon up
    // The number of names met, plus kCommandLineTrayFlag when the icon is up. A wildcard counts
    // once however many files it queues: file*.c gives 1 but queues two.
    int result = 0;
    int trayAdds = 0;        // calls that asked for the icon
    int kind = 1;
    int monitor = 0;
    int positionMode = kPositionModeNew;
    ScreenRect rect = {0, 0, 0, 0};
    // Windows start with every bar on, so a -b switch shows by the bits it removes.
    uint32_t bars = kCommandLineBarBits;
    const char* search = "";
    int searchGiven = 0;
    int searchFlags = 0;
    const char* queued = "";
};

TEST_F(CommandLineTest, SwitchesAndNames) {
    // Numbers are read by their low bits: -s9 gives 9 & 7 = 1, and the A in /PA is 0x41, whose low
    // four bits give 1. The number behind -b is shifted to the bar bits: 5 << 17 is 0x20000 |
    // 0x80000, and 12 << 17 is 0x80000 | 0x100000. With newWindow 0 the switches for tray,
    // monitor, position, bars and editor kind leave the window alone, while names are still
    // queued, with the kind from -e, and -f still sets the search text.
    const SwitchCase cases[] = {
        {.name = "plain names", .line = "qv.exe a.pcb other.txt", .result = 2, .queued = "a.pcb:0|other.txt:0"},
        {.name = "quoted program path and quoted name with a blank",
         .line = "\"C:\\Program Files\\qv.exe\" \"My File.txt\"", .result = 1, .queued = "My File.txt:0"},
        {.name = "unquoted program path with a blank, name with a blank",
         .line = "C:\\Program Files\\qv.exe My File.txt other.txt", .result = 2,
         .queued = "My File.txt:0|other.txt:0"},
        {.name = "program path alone", .line = "\"C:\\qv.exe\"", .result = 0},
        {.name = "wildcard queues in natural order", .line = "qv.exe file*.c", .result = 1,
         .queued = "file2.c:0|file10.c:0"},
        {.name = "quoted empty name is not counted", .line = "qv.exe \"\" a.pcb", .result = 1, .queued = "a.pcb:0"},
        {.name = "a folder ending in a backslash is counted and becomes current",
         .line = "qv.exe \"sub\\\" inner.txt", .result = 2, .queued = "sub\\inner.txt:0"},
        {.name = "a name of no file is counted and queued, for its opening to report",
         .line = "qv.exe none.txt", .result = 1, .queued = "none.txt:0"},
        {.name = "a wildcard that matches nothing is counted", .line = "qv.exe none*.txt", .result = 1},

        {.name = "-t puts the tray icon up", .line = "qv.exe -t", .trayAnswer = 1,
         .result = kCommandLineTrayFlag, .trayAdds = 1},
        {.name = "-t refused by the shell", .line = "qv.exe -t", .trayAnswer = 0, .result = 0, .trayAdds = 1},
        {.name = "-t as the last token", .line = "qv.exe a.pcb -t", .trayAnswer = 1,
         .result = 1 + kCommandLineTrayFlag, .trayAdds = 1, .queued = "a.pcb:0"},
        {.name = "-t with the icon already up", .line = "qv.exe -T", .trayShown = 1, .trayAnswer = 0,
         .result = kCommandLineTrayFlag},
        {.name = "-t into an existing window", .line = "qv.exe -t", .newWindow = 0, .trayAnswer = 1},

        {.name = "-s with a rectangle", .line = "qv.exe -s1,100,50,800,600", .monitor = 1,
         .positionMode = kPositionModeRectangle, .rect = {100, 50, 800, 600}},
        {.name = "-s beyond the monitors", .line = "qv.exe -s3", .monitor = 1},
        {.name = "-s9 is its low three bits", .line = "qv.exe /S9", .monitor = 1},
        {.name = "-s0 after -s1", .line = "qv.exe -s1 -s0", .monitor = 0},
        {.name = "-s with three integers keeps the placement", .line = "qv.exe -s1,1,2,3 a.pcb", .result = 1,
         .monitor = 1, .queued = "a.pcb:0"},
        {.name = "-s with another separator keeps the placement", .line = "qv.exe -s1,100;50,800,600", .monitor = 1},
        {.name = "-s with a negative left edge", .line = "qv.exe -s0,-1920,0,800,600",
         .positionMode = kPositionModeRectangle, .rect = {-1920, 0, 800, 600}},
        {.name = "-s into an existing window", .line = "qv.exe -s1,100,50,800,600", .newWindow = 0},

        {.name = "-p3", .line = "qv.exe -p3", .positionMode = 3},
        {.name = "-p takes the low four bits", .line = "qv.exe /PA", .positionMode = 1},
        {.name = "-p into an existing window", .line = "qv.exe -p3", .newWindow = 0},

        {.name = "-e2 makes a PCB window and queues its files as PCBs", .line = "qv.exe -e2 a.pcb b.pcb", .result = 2,
         .kind = 2, .queued = "a.pcb:2|b.pcb:2"},
        {.name = "-e2 into an existing window only queues", .line = "qv.exe -e2 a.pcb b.pcb", .newWindow = 0,
         .result = 2, .queued = "a.pcb:2|b.pcb:2"},
        {.name = "-e0 ends the file kind", .line = "qv.exe -E2 a.pcb -e0 b.pcb", .result = 2, .kind = 2,
         .queued = "a.pcb:2|b.pcb:0"},
        {.name = "-e beyond the editor kinds", .line = "qv.exe -e? a.pcb", .result = 1, .queued = "a.pcb:0"},

        {.name = "-b5: title bar and tab bar", .line = "qv.exe -b5", .bars = 0x20000 | 0x80000},
        {.name = "-b0: no bars", .line = "qv.exe -B0", .bars = 0},
        {.name = "-b without a number", .line = "qv.exe -bx a.pcb", .result = 1, .queued = "a.pcb:0"},
        {.name = "-b with letters behind", .line = "qv.exe -b12x a.pcb", .result = 1, .bars = 0x100000 | 0x80000,
         .queued = "a.pcb:0"},
        {.name = "-b into an existing window", .line = "qv.exe -b0", .newWindow = 0},

        {.name = "-f with a quoted text, then a wildcard", .line = "qv.exe -f\"int main\" *.c", .result = 1,
         .search = "int main", .searchGiven = 1, .queued = "file2.c:0|file10.c:0"},
        {.name = "-F is case-sensitive", .line = "qv.exe -Ffoo", .search = "foo", .searchGiven = 1, .searchFlags = 1},
        {.name = "-f up to the blank", .line = "qv.exe -fword a.pcb", .result = 1, .search = "word",
         .searchGiven = 1, .queued = "a.pcb:0"},
        {.name = "-f into an existing window", .line = "qv.exe /fx", .newWindow = 0, .search = "x", .searchGiven = 1},
        {.name = "-f with an unclosed quote", .line = "qv.exe -f\"a b", .search = "a b", .searchGiven = 1},

        {.name = "unknown switch with its token", .line = "qv.exe -x123 a.pcb", .result = 1, .queued = "a.pcb:0"},
        {.name = "lone dash at the end", .line = "qv.exe a.pcb -", .result = 1, .queued = "a.pcb:0"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh window, because switches such as -p and -b leave their marks on
        // it.
        EditingWindow* w = NewWindow();
        ASSERT_NE(w, nullptr);
        // Set again for each row, because the row with the folder name changes the current folder
        // to sub.
        ASSERT_TRUE(SetCurrentFolder(ProgramPath(folder).c_str()));
        TextSearchString[0] = 0;
        SearchTextGiven = 0;
        TextSearchFlags = 0;
        TrayIconShown = c.trayShown;
        // The counts start at 0 and the last value is the answer the log gives to a request.
        tray = TrayIconLog{0, 0, c.trayAnswer};

        EXPECT_EQ(ParseCommandLine(w, c.line, c.newWindow), c.result);
        // Tells a request that was refused, counted as 1, from one that was not made because the
        // icon was already up or the window was not new.
        EXPECT_EQ(tray.adds, c.trayAdds);
        EXPECT_EQ(EditorKindOf(w), c.kind);
        EXPECT_EQ(w->Monitor, c.monitor);
        EXPECT_EQ(w->PositionMode, c.positionMode);
        EXPECT_EQ(w->WindowRect.left, c.rect.left);
        EXPECT_EQ(w->WindowRect.top, c.rect.top);
        EXPECT_EQ(w->WindowRect.right, c.rect.right);     // the width until the window is laid out
        EXPECT_EQ(w->WindowRect.bottom, c.rect.bottom);   // the height
        EXPECT_EQ(w->OptionFlags & kCommandLineBarBits, c.bars);
        // The flags outside the bar bits must come through untouched; the project option is left
        // out because NewWindow cleared it.
        EXPECT_EQ(w->OptionFlags & ~kCommandLineBarBits, kDefaultOptionFlags & ~kCommandLineBarBits & ~kOptionAutoOpenProject);
        EXPECT_STREQ(TextSearchString, c.search);
        EXPECT_EQ(SearchTextGiven, c.searchGiven);
        EXPECT_EQ(TextSearchFlags, c.searchFlags);
        EXPECT_EQ(Queued(w), c.queued);
        FreeWindow(w);
    }
}

// TrayIconShown changes just when the shell agrees, so it keeps telling what is really on screen.
TEST_F(CommandLineTest, TheTrayIconFollowsTheShellsAnswer) {
    tray.answer = 1;
    EXPECT_EQ(ParseCommandLine(window, "qv.exe -t", 1), kCommandLineTrayFlag);
    EXPECT_EQ(TrayIconShown, 1);
    EXPECT_NE(ShowTrayIcon(kTrayIconDelete), 0);
    EXPECT_EQ(TrayIconShown, 0);
    tray.answer = 0;
    // Set by hand, so that there is an icon whose removal can be refused.
    TrayIconShown = 1;
    EXPECT_EQ(ShowTrayIcon(kTrayIconDelete), 0);
    EXPECT_EQ(TrayIconShown, 1);   // refused: nothing changes
    // Both removals reached the log, the refused one included.
    EXPECT_EQ(tray.deletes, 2);
}

TEST_F(CommandLineTest, LongTextsAreBounded) {
    ResetMessageBoxFake();
    // 300 characters are too long both for the search text and for a path, so one line tests both
    // limits.
    std::string longText(300, 'x');
    std::string line = "qv.exe -f" + longText + " " + longText + ".txt a.pcb";
    // The name that is too long still counts as met, which with a.pcb makes 2.
    EXPECT_EQ(ParseCommandLine(window, line.c_str(), 1), 2);
    // The last place of the buffer is kept for the closing zero.
    EXPECT_EQ(std::strlen(TextSearchString), size_t(kTextSearchSize - 1));
    EXPECT_EQ(std::string(TextSearchString), longText.substr(0, kTextSearchSize - 1));
    // The name too long for a path is met but queues nothing, not a cut one,
    // and the user is told.
    EXPECT_EQ(Queued(window), "a.pcb:0");
    // One box for the name and none for the search text, which is cut without a message.
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, "The data file: \"" + longText + ".txt\" cannot be opened for input:\n"
                                                 "its full path is longer than 259 characters.");
    ResetMessageBoxFake();
}

// A missing window or line gives 0 and queues nothing.
TEST_F(CommandLineTest, RefusesNullArguments) {
    EXPECT_EQ(ParseCommandLine(nullptr, "qv.exe a.pcb", 1), 0);
    EXPECT_EQ(ParseCommandLine(window, nullptr, 1), 0);
    EXPECT_EQ(Queued(window), "");
}

// An unquoted name may contain blanks, so the reader has to decide which blank ends it. In "My
// File.txt other" the first blank comes before a dot and stays, while the second follows the dot
// and ends the name. Before a dot, a blank also ends the name when another blank, a drive letter
// with its colon or two backslashes follow, or when the text stops there.
TEST(CommandLineName, EndsAtTheRightBlank) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
        // An unquoted name leaves the cursor on the blank that ended it; a quoted one leaves it
        // just behind the closing quote, or at the end of the text if there is none.
        const char* rest;   // where the cursor is left
    };
    const Case cases[] = {
        {"quoted with blanks", "\"a b c\" d", "a b c", " d"},
        {"quoted without its closing quote", "\"abc", "abc", ""},
        {"quoted empty", "\"\"x", "", "x"},
        {"a blank after a dot ends it", "a.txt b", "a.txt", " b"},
        {"a single blank stays before the dot", "My File.txt other", "My File.txt", " other"},
        {"two blanks end it", "ab  cd", "ab", "  cd"},
        {"a drive letter ends it", "C:\\dir x D:\\y.txt", "C:\\dir x", " D:\\y.txt"},
        {"the drive path of the example", "C:\\a b.txt D:\\c.txt", "C:\\a b.txt", " D:\\c.txt"},
        {"two backslashes end it", "C:\\dir \\\\srv\\s", "C:\\dir", " \\\\srv\\s"},
        {"a letter without a colon does not", "a bc", "a bc", ""},
        {"a letter and a colon at the very end", "ab c:", "ab", " c:"},
        {"one backslash does not", "a \\b", "a \\b", ""},
        {"a blank at the end", "abc ", "abc", " "},
        {"a lone backslash at the end", "abc \\", "abc \\", ""},
        {"empty text", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cursor = c.text;
        // Filled beforehand, so that the empty cases show that the old content is cleared and not
        // left standing.
        std::string name = "stale";
        ReadCommandLineName(cursor, name);
        EXPECT_EQ(name, c.expected);
        EXPECT_STREQ(cursor, c.rest);
    }
}

}  // namespace
