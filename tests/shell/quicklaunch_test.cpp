// The program timer stepped by hand against the recording window system:
// the first tick's start-up, the quit rule, the settings write-back, the
// order in which windows get the tick, the clock and visual sound, the
// ninth tick's resources; then a forwarded start, the shutdown question and
// the clock's texts.
#include "shell/quicklaunch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "platform/file.h"
#include "platform/posix/clock_fake.h"
#include "platform/posix/sound_fake.h"
#include "render/backbuffer.h"
#include "shell/posix/frame_fake.h"
#include "shell/posix/windowsystem_fake.h"
#include "core/searchtext.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "tests/shell/window_list.h"
#include "tests/testfiles.h"

namespace fs = std::filesystem;

using testfiles::ProgramPath;
using testfiles::QueuedPaths;

namespace {

// Calls the timer routine RunProgramTick by hand, so a test decides what happens between two
// ticks, and reads the outcome from program-wide state such as TimerTicks and from what the fakes
// recorded. The fixture sets that state to a known start and restores it afterwards, because the
// tick, the forwarded start and the shutdown question all work on the same window list. The
// command line has to be in place before the first tick, which is when the start-up acts on it.
// Tests of message, time and date texts need no fixture, as they work on values handed to them.
WindowHandle Handle(uintptr_t n) { return reinterpret_cast<WindowHandle>(n); }


// Every test starts at tick 0 with no window, no tray icon and a settings
// file of its own; program-wide values it touches are put back.
class ProgramTimer : public testfiles::TempFolderTest<> {
protected:
    ProgramTimer() : TempFolderTest("timer") {}

    // Program-wide values are saved before any of them is changed, and the base SetUp has to
    // succeed before folder is used for the settings path; the assertion leaves this method if it
    // does not.
    void SetUp() override {
        ResetWindowSystemFake();
        ResetFrameFake();
        ResetSoundFake();
        CloseAllWindows();
        TimerTicks = 0;
        StartUpDone = 0;
        DragTickCounter = 0;
        LocalTimeNow = {};
        TrayIconShown = 0;
        log = {0, 0, 1};
        RecordTrayIconForTest(&log);
        savedTable = MonitorTable;
        savedOptions = OptionFlags;
        OptionFlags = kDefaultOptionFlags;
        savedSearchFlags = TextSearchFlags;
        savedSearchGiven = SearchTextGiven;
        // Without a switch the first tick opens one editing window. A test that wants a tray start
        // replaces this text before it runs a tick.
        ProgramCommandLine = "\"C:\\qv.exe\"";
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        // Settings kept in memory from an earlier test are dropped before the path is set, so that
        // they cannot end up in this test's file.
        ClearSettingsList();
        SetSettingsFilePath((folder / "Quorvanta.ini").c_str());
    }
    void TearDown() override {
        CloseAllWindows();
        // SetUp does not clear these three. Left set, the made-up handles of the window order test
        // would be sent ticks in later tests.
        CalculatorWindow = ContextHelpWindow = MenuHelpWindow = nullptr;
        // The log is a member of the fixture, which ends with the test, so the recorder must not
        // keep its address.
        RecordTrayIconForTest(nullptr);
        TrayIconShown = 0;
        TimerTicks = 0;
        StartUpDone = 0;
        DragTickCounter = 0;
        ProgramCommandLine.clear();
        ClearSettingsList();
        SetSettingsFilePath(nullptr);
        FreeBackBuffer();
        MonitorTable = savedTable;
        OptionFlags = savedOptions;
        TextSearchFlags = savedSearchFlags;
        SearchTextGiven = savedSearchGiven;
        ResetWindowSystemFake();
        ResetFrameFake();
        ResetSoundFake();
        TempFolderTest::TearDown();   // also puts back the current folder, which a forwarded start changes
    }

    // Runs ticks until TimerTicks reaches `tick`; answers the last result.
    int TickUntil(uint32_t tick) {
        // This is the answer when TimerTicks is already at or past the wanted tick. Over several
        // ticks only the last result survives, so a quit on the way has to be looked up in the
        // fake's quits. The loop ends because each tick counts itself in TimerTicks.
        int result = kTickRan;
        while (TimerTicks < tick) result = RunProgramTick();
        return result;
    }

    TrayIconLog log = {};
    MonitorList savedTable = {};
    uint32_t savedOptions = 0;
    int savedSearchFlags = 0, savedSearchGiven = 0;
};

}  // namespace

// ---- The tick

TEST_F(ProgramTimer, TheFirstTickRunsTheStartUp) {
    EXPECT_EQ(StartUpDone, 0);
    EXPECT_EQ(RunProgramTick(), kTickRan);
    EXPECT_EQ(StartUpDone, 1) << "forwarded starts are taken from now on";
    EXPECT_EQ(TimerTicks, 1u);
    ASSERT_EQ(ListedWindows().size(), 1u);
    EXPECT_EQ(TheWindowSystemFake().ticksPosted.size(), 1u);   // the new window got the first tick
}

TEST_F(ProgramTimer, ATrayStartEndsTheFirstTickAfterTheStartUp) {
    ProgramCommandLine = "\"C:\\qv.exe\" -t";
    // With -t the start-up opens no window and the tick returns early with a result of its own,
    // after StartUpDone is set but before any window is sent a tick.
    EXPECT_EQ(RunProgramTick(), kTickInitialised);
    EXPECT_EQ(StartUpDone, 1);
    EXPECT_TRUE(ListedWindows().empty());
    EXPECT_TRUE(TheWindowSystemFake().ticksPosted.empty());
    // The early return belongs to the start-up tick alone. The window list is still empty here,
    // yet the program goes on.
    EXPECT_EQ(RunProgramTick(), kTickRan);
}

TEST_F(ProgramTimer, TheProgramQuitsWhenNoWindowAndNoTrayIconRemain) {
    struct Case {
        const char* name;
        const char* commandLine;
        uint32_t closeWindowAt;   // 0: never
        uint32_t trayDownAt;      // 0: never
        uint32_t expectedQuit;    // 0: runs on past tick 300
    };
    // An empty list ends the program only from tick 96 on, which leaves the start-up time to bring
    // up a window: closed at 10 it quits at 96, closed at 150 it quits at 151. A tray icon counts
    // as a reason to stay, with or without windows.
    const Case cases[] = {
        {"window closed early: not before tick 96", "\"C:\\qv.exe\"", 10, 0, 96},
        {"window closed late: on the next tick", "\"C:\\qv.exe\"", 150, 0, 151},
        {"window kept open", "\"C:\\qv.exe\"", 0, 0, 0},
        {"tray icon alone keeps it running", "\"C:\\qv.exe\" -t", 0, 0, 0},
        {"tray icon taken down", "\"C:\\qv.exe\" -t", 0, 120, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllWindows();
        // Setting the counter back to 0 is what makes the next tick run the start-up again.
        // StartUpDone stays 1 from the case before and does not prevent it.
        TimerTicks = 0;
        TrayIconShown = 0;
        ResetWindowSystemFake();
        ResetFrameFake();
        ProgramCommandLine = c.commandLine;
        uint32_t quitAt = 0;
        while (TimerTicks < 300 && !quitAt) {
            // A closeWindowAt of 0 matches before the first tick, when no window exists yet. The
            // test for an empty list turns that match into "never" and keeps the index valid.
            if (TimerTicks == c.closeWindowAt && !ListedWindows().empty()) CloseEditingWindow(ListedWindows()[0]);
            // A trayDownAt of 0 asks for the removal before the first tick, so an icon that the
            // start-up then puts up is not affected.
            if (TimerTicks == c.trayDownAt) ShowTrayIcon(kTrayIconDelete);
            // TimerTicks is read after the tick has counted itself. A window closed while it
            // stands at 150 therefore gives 151.
            if (RunProgramTick() == kTickQuit) quitAt = TimerTicks;
        }
        EXPECT_EQ(quitAt, c.expectedQuit);
        EXPECT_EQ(TheWindowSystemFake().quits, c.expectedQuit ? 1 : 0);
    }
}

TEST_F(ProgramTimer, ASettingsChangeIsWrittenTwentyFourTicksLater) {
    fs::path ini = folder / "Quorvanta.ini";
    // The start-up writes its missing defaults, so the file may exist already.
    auto fileText = [&ini] {
        // A file that does not exist reads as empty text, so the check before the write holds
        // whether or not the start-up has made the file.
        std::ifstream file(ini);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    // Tick 100 is far enough from the start-up that a write of its defaults, due 24 ticks after
    // them, cannot be mistaken for this one. The change made at 100 is due at 124, and 123 is the
    // last tick without it.
    TickUntil(100);
    ASSERT_EQ(SetSetting("Changed Key", "value"), 1);
    TickUntil(123);
    EXPECT_EQ(fileText().find("Changed Key=value"), std::string::npos);
    TickUntil(124);
    ASSERT_TRUE(fs::exists(ini));
    EXPECT_NE(fileText().find("Changed Key=value"), std::string::npos);
}

TEST_F(ProgramTimer, EveryTickReachesTheProgramWindowsThenTheEditingWindowsLastFirst) {
    RunProgramTick();
    EditingWindow* older = ListedWindows()[0];
    EditingWindow* younger = OpenNewEditingWindow(1);
    ASSERT_NE(younger, nullptr);
    // A record whose window is not made yet is counted but gets nothing.
    EditingWindow* unmade = NewEditingWindowRecord(1, 0);
    // Inserting before the head of a ring appends at its end. The walk goes from last to first, so
    // it meets this record before the others and has to step over it to reach them.
    ListInsertBefore(unmade->Header.link, &EditingWindowList);
    CalculatorWindow = Handle(11);
    ContextHelpWindow = Handle(12);
    MenuHelpWindow = Handle(13);

    // Posts from the start-up tick are dropped, so that the comparison covers exactly one tick.
    TheWindowSystemFake().ticksPosted.clear();
    RunProgramTick();
    const std::vector<WindowHandle> expected = {Handle(11), Handle(12), Handle(13), younger->Frame, older->Frame};
    EXPECT_EQ(TheWindowSystemFake().ticksPosted, expected);

    CloseEditingWindow(older);
    CloseEditingWindow(younger);
    // Tick 200 lies well past 96, before which even an empty list would not quit, so the missing
    // quit shows that the record is counted.
    TickUntil(200);
    EXPECT_EQ(TheWindowSystemFake().quits, 0);   // the unmade one still counts
}

TEST_F(ProgramTimer, TheClockAndTheVisualSoundFollowTheSeconds) {
    ResetFakeLocalTime();
    RunProgramTick();
    EditingWindow* window = ListedWindows()[0];
    OptionFlags &= ~kOptionSoundblasterTones;   // sounds are shown, not played
    FakeLocalTime().second = 10;
    // This tick takes over second 10 before the beep is made. Otherwise the next tick would see a
    // change of second and use up part of the time the beep is shown.
    RunProgramTick();                           // a new second
    ErrorBeep();
    TheWindowSystemFake().clocksUpdated.clear();

    auto visual = [] {
        char text[16];
        OutCursor out = OutCursorOf(text, sizeof text);
        AppendVisualSound(out);
        return std::string(text);
    };
    RunProgramTick();                           // same second: nothing
    EXPECT_TRUE(TheWindowSystemFake().clocksUpdated.empty());
    // The text is read before each change: it is there ahead of the first, second and third, and
    // gone after the third.
    for (int change = 1; change <= 3; change++) {
        EXPECT_EQ(visual(), "Beep") << "before change " << change;
        FakeLocalTime().second = 10 + change;
        RunProgramTick();
        // A second tick within the same second must not update the clock again, which is why three
        // updates are expected and not six.
        RunProgramTick();
    }
    EXPECT_EQ(visual(), "");
    const std::vector<EditingWindow*> expected = {window, window, window};
    EXPECT_EQ(TheWindowSystemFake().clocksUpdated, expected);
    // The fixture does not reset the fake clock, so the test puts it back itself.
    ResetFakeLocalTime();
}

TEST_F(ProgramTimer, TheDragCounterCountsOnlyOnceAViewStartedIt) {
    RunProgramTick();
    TickUntil(5);
    EXPECT_EQ(DragTickCounter, 0u);
    // Zero means that no drag is being timed, and ticks leave it alone. Started at 1 on tick 5,
    // the counter gains one on each of ticks 6, 7 and 8 and reaches 4.
    DragTickCounter = 1;
    TickUntil(8);
    EXPECT_EQ(DragTickCounter, 4u);
}

TEST_F(ProgramTimer, TheNinthTickLoadsSoundsAndCursors) {
    TheSoundFake().resourcesPresent = false;
    // Loading while no resource is present empties the table, so a sound found after tick 9 was
    // loaded by that tick and not by an earlier test.
    LoadSoundResources();                        // as the program starts: nothing loaded
    TheSoundFake().resourcesPresent = true;
    TextSearchFlags = 0;
    TickUntil(8);
    EXPECT_EQ(SoundResource(kSoundPeep), nullptr);
    EXPECT_EQ(TheWindowSystemFake().cursorLoads, 0);
    TickUntil(9);
    EXPECT_NE(SoundResource(kSoundPeep), nullptr);
    EXPECT_EQ(TextSearchFlags, kTextSearchOtherDocuments);
    // Running on to 40 shows that the cursors are loaded once and not again on later ticks.
    TickUntil(40);
    EXPECT_EQ(TheWindowSystemFake().cursorLoads, 1);
}

// ---- A forwarded start

TEST_F(ProgramTimer, AForwardedStartGoesToAYoungWindowElseToANewOneLikeIt) {
    std::ofstream(folder / "a.txt") << "a";
    // The expected path is in resolved form, without symbolic links, while the record below is
    // given the folder as it stands.
    const std::string expectedPath = ProgramPath(fs::canonical(folder) / "a.txt");
    struct Case {
        const char* name;
        int youngestAge;          // -1: no window
        uint32_t barsHidden;
        const char* switches;
        bool newWindow;
        int kind;
        uint32_t bars;            // the new window's four bar bits
    };
    // The four bar bits are bits 17 to 20. A -b number is shifted there: 5 << 17 is 0xA0000, and
    // 15 << 17 would be all four.
    const uint32_t allBars = 0x1E0000;
    const Case cases[] = {
        {"no window: a new text window", -1, 0, "", true, 1, allBars},
        {"a window 255 ticks old takes the files", 255, 0, "", false, 3, allBars},
        {"a window 256 ticks old: a new one of its kind", 256, 0, "", true, 3, allBars},
        {"its bars hidden: the new one has none", 256, 15, "", true, 3, 0},
        {"then -b applies", 256, 15, "-b5 ", true, 3, 0xA0000},
        {"-e in a young window queues only", 10, 0, "-e7 ", false, 3, allBars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllWindows();
        TimerTicks = 1000;
        EditingWindow* youngest = nullptr;
        if (c.youngestAge >= 0) {
            EditingWindow* older = OpenNewEditingWindow(4);   // made earlier, so never the youngest
            // 1000 - 5000 wraps around in unsigned arithmetic, but subtracting it from TimerTicks
            // wraps back and gives an age of 5000.
            older->CreationTick = TimerTicks - 5000;
            youngest = OpenNewEditingWindow(3);
            youngest->CreationTick = TimerTicks - uint32_t(c.youngestAge);
            youngest->BarsHidden = c.barsHidden;
            // One bit outside the bars differs from the defaults, so a new window that took the
            // defaults instead of its model's options would fail the comparison below.
            youngest->OptionFlags = kDefaultOptionFlags ^ 0x10;
        }
        size_t before = ListedWindows().size();
        // A value other than 0 is set first, so that the reset by the forwarded start can be seen.
        SearchTextGiven = 2;
        std::string line = "C:\\Tools\\qv.exe " + std::string(c.switches) + "a.txt";
        std::string text = BuildForwardingRecord(line.c_str(), ProgramPath(folder).c_str());
        EditingWindow* got = ReceiveForwardedStart(text.c_str());
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(SearchTextGiven, 0);
        // With no window open, youngest is null and differs from the window returned, which fits
        // the expected new one.
        EXPECT_EQ(got != youngest, c.newWindow);
        // A new window shows itself once its bars and view are laid out.
        if (c.newWindow) {
            EXPECT_EQ(got->ShowFlag, 1);
        }
        EXPECT_EQ(ListedWindows().size(), before + (c.newWindow ? 1 : 0));
        EXPECT_EQ(EditorKindOf(got), c.kind);
        EXPECT_EQ(got->OptionFlags & allBars, c.bars);
        if (youngest && c.newWindow) EXPECT_EQ(got->OptionFlags & ~allBars, youngest->OptionFlags & ~allBars);
        EXPECT_EQ(QueuedPaths(got), std::vector<std::string>{expectedPath});
    }
}

TEST_F(ProgramTimer, OfWindowsOfEqualAgeTheFirstIsTheYoungest) {
    // Both windows get creation tick 50, and a later one replaces the find only if it is strictly
    // younger. The third, made at 51, is.
    TimerTicks = 50;
    EditingWindow* first = OpenNewEditingWindow(1);
    EditingWindow* second = OpenNewEditingWindow(1);
    EXPECT_EQ(FindYoungestWindow(), first);
    TimerTicks = 51;
    EditingWindow* third = OpenNewEditingWindow(1);
    EXPECT_EQ(FindYoungestWindow(), third);
    (void)second;
    CloseAllWindows();
    EXPECT_EQ(FindYoungestWindow(), nullptr);
}

TEST(ForwardedText, OnlyATaggedMessageIsTakenAndNoByteBeyondItsSizeIsRead) {
    // Heap copies of exactly `size` bytes, so that a read past the end shows.
    auto take = [](uint64_t tag, const std::string& bytes, size_t size, std::string& text) {
        std::vector<char> data(bytes.begin(), bytes.end());
        // An empty vector may or may not give a null pointer, so null is passed outright for the
        // case without data.
        return TakeForwardedText(tag, size ? data.data() : nullptr, size, text);
    };
    struct Case {
        const char* name;
        uint64_t tag;
        std::string bytes;
        int taken;
        std::string text;
    };
    const std::string tooLong(kForwardedTextLimit + 10, 'x');
    // Texts with a NUL are built with an explicit length, since the string constructor would
    // otherwise stop at the NUL. The refused tags are one that differs in its last byte only and
    // the right one with its four bytes reversed.
    const Case cases[] = {
        {"terminated text", kForwardTag, std::string("\"a\" b\0", 6), 1, "\"a\" b"},
        {"no NUL: exactly the bytes sent", kForwardTag, "\"a\" b.txt", 1, "\"a\" b.txt"},
        {"a NUL inside ends the text", kForwardTag, std::string("ab\0cd", 5), 1, "ab"},
        {"too long: cut", kForwardTag, tooLong, 1, std::string(kForwardedTextLimit, 'x')},
        {"another tag", 0x51563034, "\"a\" b", 0, ""},
        {"a tag in the wrong byte order", 0x35305651, "\"a\" b", 0, ""},
        {"no data", kForwardTag, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old content shows that a refused message also clears the text instead of leaving it
        // alone.
        std::string text = "old";
        EXPECT_EQ(take(c.tag, c.bytes, c.bytes.size(), text), c.taken);
        EXPECT_EQ(text, c.text);
    }
    // The cases above use the constant itself and would pass with another value, so the number is
    // pinned here.
    EXPECT_EQ(kForwardTag, 0x51563035u);   // "QV05", first letter highest
}

// ---- The shutdown question

TEST_F(ProgramTimer, TheShutdownQuestionCountsWindowsDocumentsAndChanges) {
    struct Doc {
        int window;     // index of the window
        bool modified;
    };
    struct Case {
        const char* name;
        int windows;
        bool shareRing;   // the second window shares the first one's documents
        std::vector<Doc> docs;
        int windowGiven;
        const char* expected;
    };
    // The short question appears when there is no window, or when a window asks and no file is
    // open; from the tray an empty window is still mentioned. The warning about unsaved data is
    // added only if at least one file is modified.
    const Case cases[] = {
        {"two windows, three files, one changed", 2, false, {{0, false}, {0, false}, {1, true}}, 0,
         "There are still two Quorvanta editing windows open harboring\na total of three data files, one of "
         "which has been modified.\n\nIf you continue, all unsaved data will be lost.\n\nAre you sure?"},
        {"a window asks, no file anywhere", 1, false, {}, 1, "You are about to terminate Quorvanta.\n\nAre you sure?"},
        {"no window at all", 0, false, {}, 0, "You are about to terminate Quorvanta.\n\nAre you sure?"},
        {"one empty window, from the tray", 1, false, {}, 0,
         "There is still one Quorvanta editing window open.\n\nAre you sure?"},
        {"one window, one changed file", 1, false, {{0, true}}, 1,
         "There is still one Quorvanta editing window open harboring\na single data file which has been "
         "modified.\n\nIf you continue, all unsaved data will be lost.\n\nAre you sure?"},
        {"shared documents count once", 2, true, {{0, false}, {0, true}, {0, true}}, 0,
         "There are still two Quorvanta editing windows open harboring\na total of three data files, two of "
         "which have been modified.\n\nIf you continue, all unsaved data will be lost.\n\nAre you sure?"},
        {"a single unchanged file", 1, false, {{0, false}}, 0,
         "There is still one Quorvanta editing window open harboring\na single data file.\n\nAre you sure?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllWindows();
        std::vector<EditingWindow*> windows;
        for (int i = 0; i < c.windows; i++) windows.push_back(OpenNewEditingWindow(2));
        // The rings are joined while both are empty. Documents then added through the first window
        // can be reached from both, and each must still be counted once.
        if (c.shareRing) ListInsertBefore(WindowRing(windows[1]), WindowRing(windows[0]));
        for (const Doc& d : c.docs) {
            Cell* head = CreateDataFile(windows[size_t(d.window)], "x.pcb", (2u << 16) | 0x4336);
            ASSERT_NE(head, nullptr);
            if (d.modified) SetModified(head, 1);
        }
        char text[512];
        OutCursor out = OutCursorOf(text, sizeof text);
        // The result is the length of the text without its terminating NUL.
        EXPECT_EQ(BuildShutdownQuestion(out, c.windowGiven), int(std::strlen(c.expected)));
        EXPECT_STREQ(text, c.expected);
    }
}

// ---- The clock

TEST(ClockText, TwelveHourTimeWithABlinkingColon) {
    struct Case {
        int hour, minute, second;
        const char* expected;
    };
    // Odd seconds show the colon and even ones a space, so 21:05:01 gives " 9:05pm" and 21:05:02
    // gives " 9 05pm". Hours 0 and 12 both read 12, and a one-digit hour is padded with a space to
    // keep the width.
    const Case cases[] = {
        {21, 5, 1, " 9:05pm"}, {21, 5, 2, " 9 05pm"}, {0, 30, 1, "12:30am"},
        {12, 0, 3, "12:00pm"}, {11, 59, 59, "11:59am"}, {9, 7, 0, " 9 07am"},
    };
    for (const Case& c : cases) {
        LocalTime time = {};
        time.hour = c.hour;
        time.minute = c.minute;
        time.second = c.second;
        char text[16];
        OutCursor out = OutCursorOf(text, sizeof text);
        AppendClockText(out, time);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(ClockText, TheDateTipNamesDayAndMonth) {
    // The third field is the weekday, from 0 for Sunday to 6 for Saturday, and the fourth the day
    // of the month. The tip names the weekday from that field and does not work it out from the
    // date.
    LocalTime time = {2025, 1, 0, 5, 10, 0, 0, 0};
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendDateTip(out, time);
    EXPECT_STREQ(text, "Sunday, January 5, 2025");
    time = {1999, 12, 6, 31, 0, 0, 0, 0};
    // A new cursor starts at the front of the buffer again; the old one would append after the
    // first date.
    out = OutCursorOf(text, sizeof text);
    AppendDateTip(out, time);
    EXPECT_STREQ(text, "Saturday, December 31, 1999");
}
