// The plain parts of the start: telling a bare start from one with
// arguments, the text a second start forwards, the program path, moving old
// settings (the recent-file list file and registry values) and the first
// tick's start-up with its stand-in editing window.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/settings.h"
#include "render/backbuffer.h"
#include "shell/posix/frame_fake.h"
#include "shell/posix/windowsystem_fake.h"
#include "shell/trayicon.h"
#include "tests/shell/window_list.h"

namespace fs = std::filesystem;

namespace {

std::string Setting(const char* key, int index = 0) {
    char value[512];
    return GetSettingN(key, value, sizeof value, index) < 0 ? "<none>" : value;
}

std::string ReadWhole(const fs::path& path) {
    // Binary mode keeps zero bytes and line ends as they are, which the comparison with a blob
    // needs.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

TEST(ProgramStart, OnlyAStartWithArgumentsLooksForARunningInstance) {
    struct Case {
        const char* commandLine;
        int bare;
    };
    // A start is bare when nothing but blanks follows the program's path. A closing quote ends the
    // path even with no blank after it, so "-t" directly behind the quote counts as an argument,
    // and an empty command line counts as bare.
    const Case cases[] = {
        {"\"C:\\Tools\\qv.exe\"", 1},
        {"\"C:\\Tools\\qv.exe\"   ", 1},
        {"C:\\Tools\\qv.exe", 1},
        {"\"C:\\Program Files\\Quorvanta.exe\"", 1},
        {"", 1},
        {"\"C:\\Tools\\qv.exe\" a.txt", 0},
        {"C:\\Tools\\qv.exe a.txt", 0},
        {"C:\\My.Tools\\Quorvanta.EXE -t", 0},
        {"\"C:\\Tools\\qv.exe\"-t", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsBareProgramStart(c.commandLine), c.bare) << c.commandLine;
}

TEST(ProgramStart, TheForwardedTextQuotesPathAndFolder) {
    struct Case {
        const char* commandLine;
        const char* folder;
        const char* expected;
    };
    // The result is the quoted program path, the quoted folder with a backslash added if it lacks
    // one, then the rest of the command line with its own blanks: two blanks before "two" stay
    // two. An unclosed quote takes the whole line as the path and leaves just a blank after the
    // folder. An empty folder is left out together with its quotes.
    const Case cases[] = {
        {"C:\\Tools\\qv.exe a.txt", "D:\\Work", "\"C:\\Tools\\qv.exe\" \"D:\\Work\\\" a.txt"},
        {"\"C:\\Program Files\\qv.exe\" \"My File.txt\" -e2", "D:\\",
         "\"C:\\Program Files\\qv.exe\" \"D:\\\" \"My File.txt\" -e2"},
        {"C:\\Tools\\QV.EXE  two blanks", "E:\\x\\", "\"C:\\Tools\\QV.EXE\" \"E:\\x\\\"  two blanks"},
        {"\"C:\\unclosed a.txt", "D:\\", "\"C:\\unclosed a.txt\" \"D:\\\" "},
        {"C:\\Tools\\qv.exe a.txt", "", "\"C:\\Tools\\qv.exe\" a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildForwardingRecord(c.commandLine, c.folder), c.expected);
}

TEST(ProgramStart, TheStemDropsOnlyTheFileNamesExtension) {
    struct Case {
        const char* path;
        const char* stem;
        int folderLength;
    };
    // The folder length counts the last backslash: "C:\Tools\" gives 9, and a bare file name gives
    // 0. A dot in a folder's name is no extension, so "C:\My.Tools\Quorvanta" stays whole.
    const Case cases[] = {
        {"C:\\Tools\\Quorvanta.exe", "C:\\Tools\\Quorvanta", 9},
        {"C:\\My.Tools\\Quorvanta.exe", "C:\\My.Tools\\Quorvanta", 12},
        {"C:\\My.Tools\\Quorvanta", "C:\\My.Tools\\Quorvanta", 12},
        {"Quorvanta.exe", "Quorvanta", 0},
    };
    for (const Case& c : cases) {
        // Sets two globals at once, the stem and the length of its folder part, so both are
        // checked after each call.
        SetProgramPathStem(c.path);
        EXPECT_EQ(ProgramPathStem, c.stem) << c.path;
        EXPECT_EQ(ProgramFolderLength, c.folderLength) << c.path;
    }
    // Rests on the last case above, which left "Quorvanta" as the stem; another case added at the
    // end would change this expected path.
    EXPECT_EQ(SettingsFilePathOfProgram(), "Quorvanta.ini");
}

TEST(ProgramStart, OldBlobNamesLoseWhatAFileNameCannotCarry) {
    struct Case {
        const char* name;
        const char* clean;
    };
    // Separators, colons, wildcards, quotes, angle brackets, bars and tabs are dropped, not
    // replaced, while dots and blanks stay. A name made of separators alone comes out empty, so
    // callers have to expect an empty result.
    const Case cases[] = {
        {"Printer Setup", "Printer Setup"},
        {"..\\..\\Windows\\evil", "....Windowsevil"},
        {"C:/x", "Cx"},
        {"a*b?c\"d<e>f|g", "abcdefg"},
        {"tab\there", "tabhere"},
        {"\\/:", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanBlobName(c.name), c.clean) << c.name;
}

// ---- Old settings, in a settings folder of their own

class OldSettings : public ::testing::Test {
protected:
    // The process number keeps two runs at the same time out of each other's files. The settings
    // file lies one level down, in "inner", so that a file written one level too high would still
    // land in the test's own folder, where it can be looked for and is removed at the end.
    void SetUp() override {
        ClearSettingsList();
        folder = fs::temp_directory_path() / ("qv-oldsettings-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "inner");
        SetSettingsFilePath((folder / "inner" / "Quorvanta.ini").c_str());
    }
    void TearDown() override {
        ClearSettingsList();
        SetSettingsFilePath(nullptr);
        fs::remove_all(folder);
    }
    void WriteReCallFile(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the code under test opens the file.
        std::ofstream(folder / "inner" / "File Re-Call List.bin", std::ios::binary) << text;
    }
    fs::path folder;
};

TEST_F(OldSettings, TheOldRecentListMovesUntilAShortField) {
    // These 19 characters are the shortest field that is still moved; the next test shows that 18
    // are too few.
    const std::string first = "2001-01-01 C:\\a.pcb";     // 19 characters
    const std::string second = "2002-02-02 C:\\bb.txt   "; // trailing blanks go
    // Fields are parted by semicolons. The short third one ends the reading, so the fourth is lost
    // although it is well formed.
    WriteReCallFile(first + ";" + second + ";short;2003-03-03 C:\\never.txt");
    EXPECT_EQ(MoveOldReCallList(), 2);
    EXPECT_EQ(CountSetting("Re-Call List"), 2);
    EXPECT_EQ(Setting("Re-Call List", 0), "2002-02-02 C:\\bb.txt");   // pushed last, so newest
    EXPECT_EQ(Setting("Re-Call List", 1), first);
    // The old file goes even though two of its fields were not moved, so a later start finds
    // nothing to move again.
    EXPECT_FALSE(fs::exists(folder / "inner" / "File Re-Call List.bin"));
}

TEST_F(OldSettings, AnOldRecentListOfOneShortFieldMovesNothingAndIsDeleted) {
    // One field, one character under the shortest length accepted; the file is deleted all the
    // same.
    WriteReCallFile(std::string(18, 'x'));
    EXPECT_EQ(MoveOldReCallList(), 0);
    EXPECT_EQ(CountSetting("Re-Call List"), 0);
    EXPECT_FALSE(fs::exists(folder / "inner" / "File Re-Call List.bin"));
    EXPECT_EQ(MoveOldReCallList(), 0);   // missing: nothing to do
}

TEST_F(OldSettings, ALongFieldIsCutTo239Characters) {
    // With no semicolon in the text, the 300 characters are a single field; the cut shortens it
    // and does not split it into two.
    WriteReCallFile(std::string(300, 'y'));
    EXPECT_EQ(MoveOldReCallList(), 1);
    EXPECT_EQ(Setting("Re-Call List"), std::string(239, 'y'));
}

TEST_F(OldSettings, RegistryValuesBecomeSettingsAndBlobsInTheSettingsFolder) {
    // The zero in the middle shows that the blob is written by its size and not up to the first
    // zero byte.
    const unsigned char blob[] = {1, 2, 0, 3};
    // The second argument chooses the target: 1 writes the bytes to a .bin file named after the
    // value, 0 stores them as the text of a setting.
    EXPECT_EQ(MoveOldSettingValue("Printer Setup", 1, blob, sizeof blob), 1);
    EXPECT_EQ(ReadWhole(folder / "inner" / "Printer Setup.bin"), std::string("\1\2\0\3", 4));

    // A name with separators cannot leave the folder: it is cleaned first.
    EXPECT_EQ(MoveOldSettingValue("..\\../escape", 1, blob, sizeof blob), 1);
    // Both separators are dropped and the two pairs of dots run together, which leaves a plain
    // file name beginning with four dots.
    EXPECT_TRUE(fs::exists(folder / "inner" / "....escape.bin"));
    EXPECT_FALSE(fs::exists(folder / "escape.bin"));
    EXPECT_EQ(MoveOldSettingValue("\\/", 1, blob, sizeof blob), 0);   // nothing left of the name

    const char text[] = {'L', 'i', 'b'};   // no NUL in the data
    // The length comes from the size argument, so data without a closing NUL must not be read past
    // its third character.
    EXPECT_EQ(MoveOldSettingValue("Library Path", 0, text, sizeof text), 1);
    EXPECT_EQ(Setting("Library Path"), "Lib");
    // Text of size zero is not stored as an empty setting: the result is 0 and the key stays
    // missing.
    EXPECT_EQ(MoveOldSettingValue("Empty", 0, text, 0), 0);
    EXPECT_EQ(Setting("Empty"), "<none>");

    // Text over the limit is cut and still counts as moved. The buffer below holds more than the
    // 20000 characters, so the length read back is that of the stored setting and not of a full
    // buffer.
    std::string huge(20000, 'z');
    EXPECT_EQ(MoveOldSettingValue("Huge", 0, huge.data(), huge.size()), 1);
    char value[32768];
    EXPECT_EQ(GetSetting("Huge", value, sizeof value), int(kOldSettingTextLimit));
}

// ---- The first tick's start-up

class FirstTick : public ::testing::Test {
protected:
    // Start-up works on globals: the window list, the monitor table, the back buffer and the tray
    // state. Each test therefore begins with fresh fakes and no windows, and with a tray log whose
    // answer accepts the icon.
    void SetUp() override {
        ResetWindowSystemFake();
        ResetFrameFake();
        CloseAllWindows();
        log = {0, 0, 1};
        RecordTrayIconForTest(&log);
        TrayIconShown = 0;
        // InitialiseApplication measures the monitors into this global table, so the old one is
        // kept and put back for later tests.
        savedTable = MonitorTable;
    }
    void TearDown() override {
        // Windows are closed first, while the fakes still hold the state they were made with; the
        // fakes are reset last.
        CloseAllWindows();
        // The recorder holds a pointer to this fixture's log, which must be withdrawn before the
        // fixture is destroyed.
        RecordTrayIconForTest(nullptr);
        TrayIconShown = 0;
        ProgramCommandLine.clear();
        FreeBackBuffer();
        MonitorTable = savedTable;
        ResetWindowSystemFake();
        ResetFrameFake();
    }
    TrayIconLog log = {};
    MonitorList savedTable = {};
};

TEST_F(FirstTick, ATrayStartOpensNoWindow) {
    ProgramCommandLine = "\"C:\\qv.exe\" -t";
    // The result is 1 for a start into the tray and 0 for one that opened a window.
    EXPECT_EQ(InitialiseApplication(), 1);
    EXPECT_EQ(TrayIconShown, 1);
    // The list is a ring with a fixed head, so an empty list is one whose head is followed by
    // itself.
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
    EXPECT_EQ(TheFrameFake().framesOpened, 0);
    EXPECT_GE(MonitorTable.count, 1);   // the monitors were measured first
    EXPECT_NE(BackBufferPixels, nullptr);
}

TEST_F(FirstTick, ATrayStartTheShellRefusesOpensAWindow) {
    // If the icon is refused, a window has to open although "-t" was given; the program would
    // otherwise run with nothing to reach it by.
    log.answer = 0;
    ProgramCommandLine = "\"C:\\qv.exe\" -t";
    EXPECT_EQ(InitialiseApplication(), 0);
    EXPECT_EQ(TheFrameFake().framesOpened, 1);
}

TEST_F(FirstTick, AnOrdinaryStartOpensTheFirstWindowWithTheCommandLinesKind) {
    ProgramCommandLine = "\"C:\\qv.exe\" -e7";
    EXPECT_EQ(InitialiseApplication(), 0);
    Cell* node = NextMember(&EditingWindowList);
    ASSERT_NE(node, &EditingWindowList);
    EditingWindow* first = WindowOfNode(node);
    // The kind from "-e7" must reach both the editor in use and the field that remembers the kind
    // the window started with.
    EXPECT_EQ(EditorKindOf(first), 7);
    EXPECT_EQ(first->InitialEditorKind, 7);
    EXPECT_NE(first->Frame, nullptr);
    EXPECT_EQ(NextMember(node), &EditingWindowList);   // only one
}

TEST_F(FirstTick, AWindowThatCannotBeMadeLeavesNoRecord) {
    // Makes the frame fail to open. CreateEditingWindow then frees the record itself, so the
    // caller must not use or free it after a null result.
    TheFrameFake().framesWork = false;
    EditingWindow* record = NewEditingWindowRecord(1, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(CreateEditingWindow(record, nullptr), nullptr);   // freed: the sanitizer sees a leak otherwise
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
}

TEST_F(FirstTick, ClosingAWindowReleasesItsQueuedFilesButNotSharedOnes) {
    fs::path folder = fs::temp_directory_path() / ("qv-firsttick-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "a.txt") << "a";
    FreeCell(AllocCell());   // the pool exists before it is counted
    // The count of free cells before any window exists is the measure for the end: once both
    // windows are closed, every cell they took must be back.
    long long freeBefore = CellPoolFreeCount();

    EditingWindow* first = NewEditingWindowRecord(1, 1);
    EditingWindow* second = NewEditingWindowRecord(1, 1);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(CreateEditingWindow(first, nullptr), first);
    ASSERT_EQ(CreateEditingWindow(second, nullptr), second);
    ASSERT_EQ(QueueFilesByPattern(first, (folder / "a.txt").c_str(), 0, -1), 1);
    ListInsertBefore(WindowRing(second), WindowRing(first));   // the two share one ring

    auto queuedInRing = [&] {
        int queued = 0;
        // The walk starts at the second window's own cell and ends on coming back to it, so it
        // still works after the first window has closed and left the ring.
        Cell* self = WindowRing(second);
        for (Cell* member = NextMember(self); member != self; member = NextMember(member))
            queued += member->tag == kTagQueuedFile;
        return queued;
    };
    EXPECT_EQ(queuedInRing(), 1);

    // A queued file belongs to the ring, not to the window that queued it. The first window queued
    // this one, yet closing it must leave the file while another window shares the ring.
    EXPECT_EQ(CloseEditingWindow(first), 1);   // the file stays with the second
    EXPECT_EQ(queuedInRing(), 1);
    EXPECT_EQ(TheFrameFake().framesDestroyed, 1);

    // The last window of the ring takes the queued file with it, which brings the pool back to its
    // first count.
    EXPECT_EQ(CloseEditingWindow(second), 1);
    EXPECT_EQ(CellPoolFreeCount(), freeBefore);
    EXPECT_EQ(CloseEditingWindow(nullptr), 0);
    fs::remove_all(folder);
}
