// The first tick's start-up against the recording window system: the order
// of its steps, every setting's default when the settings are empty, the
// window settings of the first record, the Yes/No keys and the other keys
// of ApplyOptionSetting, fonts, the missing defaults and the Gerber keys,
// the help switch, and the administrator password's stored form.
#include "shell/initialise.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fonttable.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "format/backupcopies.h"
#include "platform/resource.h"
#include "render/backbuffer.h"
#include "render/pictures.h"
#include "render/strokefont.h"
#include "shell/posix/frame_fake.h"
#include "shell/posix/windowsystem_fake.h"
#include "shell/quicklaunch.h"
#include "shell/resourcetext.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "tests/shell/window_list.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"
#include "text/textpaint.h"

namespace fs = std::filesystem;

namespace {

std::string Setting(const char* key) {
    char value[512];
    return GetSetting(key, value, sizeof value) < 0 ? "<none>" : value;
}

// Each test starts with empty settings, two measured monitors, the
// program's resources and a program folder of its own.
class StartUp : public testfiles::TempFolderTest<> {
protected:
    StartUp() : TempFolderTest("init") {}

    // Puts the process-wide state that start-up reads or writes into a known condition. The base
    // SetUp must succeed before the program path is set, because that path is built from folder;
    // the ASSERT leaves SetUp at that point if it fails.
    void SetUp() override {
        ResetWindowSystemFake();
        ResetFrameFake();
        // The second monitor begins at x = 1024, where the first one ends. Two are needed so that
        // the "Window Screen" cases can show both a choice of monitor and a number beyond the last
        // one.
        TheWindowSystemFake().monitors = {{"ONE", {0, 0, 1024, 768}}, {"TWO", {1024, 0, 2048, 768}}};
        CloseAllWindows();
        ClearSettingsList();
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        // The backup and autosave defaults are expected below the folder part of this path, so it
        // decides where "Backup" and "AutoSave" land.
        SetProgramPathStem((folder.string() + "/Quorvanta.exe").c_str());
        SetResourceScript(TestData("/../../resources/quorvanta.rc").c_str(), TestData("/../..").c_str());
        ResetOptionSettings();
        // Just the quoted program name, with no switch or file after it, so a test that leaves
        // this alone gets an ordinary start.
        ProgramCommandLine = "\"C:\\qv.exe\"";
        TrayIconShown = 0;
        log = {0, 0, 1};
        // The recorder and the trace both point at members of this fixture. TearDown sets both
        // pointers to null before the members are destroyed.
        RecordTrayIconForTest(&log);
        CurrentMonitor = 0;
        DefaultEditorKind = 2;
        InitialisationTrace = &trace;
        // Start-up rewrites the global ScreenFont from the "Screen Font" setting, so the old one
        // is kept here for TearDown to restore.
        savedScreenFont = ScreenFont;
    }
    // The settings, option globals, window list and fakes outlive a single test, so everything a
    // start-up fills is emptied or put back here. Otherwise the next test would not see the
    // defaults it expects.
    void TearDown() override {
        ScreenFont = savedScreenFont;
        InitialisationTrace = nullptr;
        CloseAllWindows();
        RecordTrayIconForTest(nullptr);
        TrayIconShown = 0;
        ProgramCommandLine.clear();
        ClearSettingsList();
        ResetOptionSettings();
        ReleaseCellTree(&ContextHelpList);
        FreeBackBuffer();
        ResetWindowSystemFake();
        ResetFrameFake();
        // The stem goes back to a bare file name so that later code does not build paths inside
        // this test's own folder.
        SetProgramPathStem("Quorvanta.exe");
        TempFolderTest::TearDown();
    }
    // Runs the whole start-up and hands back the first listed window, or null when none is listed.
    // The expected result is 0 for a start that opens a window and 1 for a tray start. A wrong
    // result is only an EXPECT failure, so callers still have to assert the window before using
    // it.
    EditingWindow* Run(int expected = 0) {
        EXPECT_EQ(InitialiseApplication(), expected);
        std::vector<EditingWindow*> windows = ListedWindows();
        return windows.empty() ? nullptr : windows[0];
    }
    // Steps are added to this list and Run doesn't clear it, so a test that starts up several
    // times sees the steps of every run in it.
    std::vector<std::string> trace;
    TextFontSpec savedScreenFont;
    TrayIconLog log = {};
};

}  // namespace

// Two separate records are compared whole: the step names start-up writes to trace, and the calls
// that reach the window system fake. A step added, dropped or moved fails the test even if the
// resulting state is the same.
TEST_F(StartUp, StepsRunInTheirOrderAndTheWindowSystemIsAskedInTurn) {
    EditingWindow* first = Run();
    ASSERT_TRUE(first);
    EXPECT_EQ(trace, (std::vector<std::string>{"monitors", "first record", "resources", "window settings", "options",
                                               "fonts", "administrator", "view classes", "command line",
                                               "backup settings", "missing defaults", "lexicon", "context help",
                                               "stroke fonts", "pictures", "help windows", "first window"}));
    EXPECT_EQ(TheWindowSystemFake().startupCalls,
              (std::vector<std::string>{"LoadStartupResources", "PreparePrintSetup", "CreateSharedFonts",
                                        "RegisterViewClasses", "PrepareToolTips", "CreateHelpWindows",
                                        "FocusEditingWindow"}));
    EXPECT_EQ(TheWindowSystemFake().focused, first);
    EXPECT_EQ(TheFrameFake().framesOpened, 1);
    // What the later steps loaded.
    EXPECT_FALSE(LexiconWords.empty());
    EXPECT_STREQ(FontTable[0].name, kDefaultFontName);
    EXPECT_STREQ(FontTable[kLegacyFont].name, kLegacyFontName);
    // A ring is empty when its head is its own next member, so a different next member means at
    // least one picture was loaded.
    EXPECT_NE(NextMember(&BuiltInPictures[8]), &BuiltInPictures[8]);
}

TEST_F(StartUp, EmptySettingsGiveEveryDefault) {
    OptionFlags = 0;   // whatever was there: every key sets its bit
    EditingWindow* first = Run();
    ASSERT_TRUE(first);
    EXPECT_EQ(OptionFlags, kDefaultOptionFlags);
    // The flags live in a global and in a copy in the window's record; both must agree after
    // start-up.
    EXPECT_EQ(first->OptionFlags, kDefaultOptionFlags);
    EXPECT_EQ(EditorKindOf(first), kEditorPcb);
    EXPECT_EQ(first->InitialEditorKind, kEditorPcb);
    EXPECT_EQ(DefaultEditorKind, kEditorPcb);
    EXPECT_EQ(first->PositionMode, kPositionModeNew);
    EXPECT_EQ(first->Monitor, 0);
    EXPECT_EQ(TrayIconShown, 0);
    EXPECT_STREQ(ComponentParameterNames[0], "Symbol");
    EXPECT_STREQ(ComponentParameterNames[9], "Pattern");
    EXPECT_EQ(MouseWheelStep, 4);
    EXPECT_EQ(std::vector<int>(ZoomStepTable, ZoomStepTable + 9), (std::vector<int>{2, 1, 4, 2, 1, 4, 2, 1, 4}));
    std::string programFolder = folder.string() + "/";
    // With no path set, both folders are derived from the program's folder, joined with a forward
    // slash.
    EXPECT_EQ(BackupFolder, programFolder + "Backup");
    EXPECT_EQ(BackupLevelCount, 1);
    EXPECT_EQ(AutosaveFolder, programFolder + "AutoSave");
    // The timer setting is multiplied by 1092 to get ticks, so the default is 4 * 1092 = 4368.
    EXPECT_EQ(AutosaveTicks, 4368);
    EXPECT_EQ(CaptureItemFlags, 69);
    EXPECT_EQ(AdministratorFlags, 0u);
    EXPECT_EQ(HasAdministratorPassword(), 0);

    struct FontCase {
        int which;
        int32_t height;
        const char* face;
    };
    // With no font settings the other heights follow the screen font: preview is -17 + 4 = -13,
    // status and tab are -17 + 2 = -15.
    const FontCase fonts[] = {{kPrinterFont, -17, "Courier New"},  {kScreenFont, -17, "Courier New"},
                              {kPreviewFont, -13, "Courier New"},  {kStatusFont, -15, "Lucida Console"},
                              {kTabFont, -15, "Lucida Console"},   {kDialogFont, -11, "Helvetica"}};
    for (const FontCase& f : fonts) {
        EXPECT_EQ(SharedFonts[f.which].height, f.height) << kSharedFontKeys[f.which];
        EXPECT_STREQ(SharedFonts[f.which].face, f.face) << kSharedFontKeys[f.which];
        EXPECT_EQ(SharedFonts[f.which].weight, 400);
        EXPECT_EQ(SharedFonts[f.which].charSet, 1);
        EXPECT_EQ(SharedFonts[f.which].outPrecision, 3);
        EXPECT_EQ(SharedFonts[f.which].clipPrecision, 2);
        EXPECT_EQ(SharedFonts[f.which].quality, 1);
        // 0x31 is 49, the thirteenth number of a font setting, as written in the strings of the
        // font test further down.
        EXPECT_EQ(SharedFonts[f.which].pitchAndFamily, 0x31);
    }

    // Missing defaults and all eight Gerber keys are written.
    EXPECT_EQ(Setting("Grid Dot Size"), "0");
    EXPECT_EQ(Setting("Import V3 Units"), "Inches");
    EXPECT_EQ(Setting("Place Items on Default Layer"), "No");
    EXPECT_EQ(Setting("Pix RGB Hex"), "No");
    EXPECT_EQ(Setting("Text De-Rotation"), "Yes");
    // None of the Gerber keys was set beforehand, which is the condition for writing them at all.
    for (const GerberImportDefault& g : kGerberImportDefaults) EXPECT_EQ(Setting(g.key), g.value);
}

// Each case sets three keys and reads the result from a fresh first record. It covers editor names
// and digits, a one-based screen number, and position words or a rectangle.
TEST_F(StartUp, WindowSettingsShapeTheFirstRecord) {
    struct Case {
        const char* editor;
        const char* screen;
        const char* position;
        int kind;
        int monitor;
        int mode;
        ScreenRect rect;
    };
    // Editor names ignore letter case and "8x" counts as 8, while "9" falls back to 2 although the
    // case before left 8. Screen "2" gives index 1, "5" stops at the last monitor, also 1, and "0"
    // or nothing gives 0. Position words need their exact case: "Center" gives 0, but "center"
    // gives 8, the same as no position.
    const Case cases[] = {
        {"sch", "", "", 3, 0, 8, {}},
        {"Htm", "2", "Left", 2, 1, 1, {}},
        {"7", "5", "center", 7, 1, 8, {}},
        {"AST", "0", "Center", 8, 0, 0, {}},
        {"8x", "1", "100,50,800,600", 8, 0, 9, {100, 50, 800, 600}},
        {"9", "", "Tres", 2, 0, 10, {}},
        {"Dwg", "", "Dual T/B", 4, 0, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        // Run returns the first listed window, so the window of the previous case has to go or it
        // would be checked again.
        CloseAllWindows();
        CurrentMonitor = 0;
        SetSetting("Window Editor", c.editor);
        SetSetting("Window Screen", c.screen);
        SetSetting("Window Position", c.position);
        EditingWindow* first = Run();
        ASSERT_TRUE(first);
        EXPECT_EQ(EditorKindOf(first), c.kind);
        EXPECT_EQ(DefaultEditorKind, c.kind);
        EXPECT_EQ(first->Monitor, c.monitor);
        EXPECT_EQ(CurrentMonitor, c.monitor);
        EXPECT_EQ(first->PositionMode, c.mode);
        // Only a position given as four numbers yields mode 9, and only then is the rectangle
        // compared.
        if (c.mode == 9) {
            EXPECT_EQ(first->WindowRect.left, c.rect.left);
            EXPECT_EQ(first->WindowRect.top, c.rect.top);
            EXPECT_EQ(first->WindowRect.right, c.rect.right);
            EXPECT_EQ(first->WindowRect.bottom, c.rect.bottom);
        }
    }
}

// The settings choose the schematic editor, then -e1 replaces it in the first record.
// DefaultEditorKind keeps the value from the settings, so the switch affects this window and not
// the default.
TEST_F(StartUp, TheCommandLineComesAfterTheWindowSettings) {
    SetSetting("Window Editor", "Sch");
    ProgramCommandLine = "\"C:\\qv.exe\" -e1";
    EditingWindow* first = Run();
    ASSERT_TRUE(first);
    EXPECT_EQ(EditorKindOf(first), kEditorText);
    EXPECT_EQ(first->InitialEditorKind, kEditorText);
    EXPECT_EQ(DefaultEditorKind, kEditorSchematic);
}

// The -t switch makes start-up return 1 and end with "tray start" in place of "first window". The
// help windows are still created, but no frame is opened and no window is focused, even with a
// file named on the command line.
TEST_F(StartUp, ATrayStartOpensNoWindowButFinishesTheStartUp) {
    ProgramCommandLine = "\"C:\\qv.exe\" -t a.txt";
    EXPECT_EQ(Run(1), nullptr);
    EXPECT_EQ(TrayIconShown, 1);
    EXPECT_EQ(trace.back(), "tray start");
    EXPECT_EQ(TheFrameFake().framesOpened, 0);
    EXPECT_EQ(TheWindowSystemFake().startupCalls.back(), "CreateHelpWindows");
}

// Unlike the -t switch, this setting still gives a normal start: Run expects 0 in every pass. The
// log and TrayIconShown are reset each time so that adds counts one start-up only.
TEST_F(StartUp, QuickLaunchPutsTheTrayIconUpOnlyForACapitalY) {
    for (const char* value : {"yes", "No", "Yes"}) {
        CloseAllWindows();
        TrayIconShown = 0;
        log = {0, 0, 1};
        SetSetting("Quick Launch", value);
        Run();
        EXPECT_EQ(log.adds, value[0] == 'Y' ? 1 : 0) << value;
    }
}

TEST_F(StartUp, YesNoKeysTestTheirCapitalLetter) {
    struct Case {
        const char* key;
        const char* value;
        uint32_t bit;
        bool on;
    };
    // Only the first letter counts and it must be a capital: "no" leaves the status bar on while
    // "No" and "Nope" turn it off, and "yes" leaves Explorer File Open off while "Yes" turns it
    // on. Key names themselves ignore letter case.
    const Case cases[] = {
        {"Display Status Bar", "no", 0x100000, true},
        {"Display Status Bar", "No", 0x100000, false},
        {"display status bar", "Nope", 0x100000, false},
        {"Explorer File Open", "yes", 0x80, false},
        {"Explorer File Open", "Yes", 0x80, true},
        {"Center when Zooming", "Y", 0x10, true},
        {"Use Soundblaster Tones", "", 0x20, true},
        {"Un-Do Beyond Save to Disk", "Yes", 0x800, true},
    };
    for (const Case& c : cases) {
        EditingWindow* window = NewEditingWindowRecord(2, 0);
        // Starting from the defaults keeps one case from affecting the next. The window's copy
        // starts at 0, so its equality with the global below shows that the whole value was
        // copied.
        OptionFlags = kDefaultOptionFlags;
        window->OptionFlags = 0;
        EXPECT_EQ(ApplyOptionSetting(window, c.key, c.value), 1);
        EXPECT_EQ((OptionFlags & c.bit) != 0, c.on) << c.key << "=" << c.value;
        EXPECT_EQ(window->OptionFlags, OptionFlags);
        FreeEditingWindowRecord(window);
    }
    // A result of 0 means the key was not recognised. A null window is accepted, and then only the
    // globals can change.
    EXPECT_EQ(ApplyOptionSetting(nullptr, "Unknown Key", "Yes"), 0);
    EXPECT_EQ(ApplyOptionSetting(nullptr, "mouse wheel step", "9"), 0);   // exact case for the others
    EXPECT_EQ(MouseWheelStep, 4);
}

TEST_F(StartUp, OtherKeysTakeTheirValuesOrTheirDefaults) {
    struct Case {
        const char* key;
        const char* value;
        int* global;
        int expected;
    };
    // Mouse wheel steps 0 and 300 are refused in favour of 4. Backup level -3 becomes -1, and text
    // that is no number gives 1. An autosave of 10 gives 10 * 1092 = 10920 ticks and 0 stays 0.
    // The huge value is held to the largest multiple of 1092 that fits an int, 2147483520, instead
    // of overflowing.
    const Case cases[] = {
        {"Mouse Wheel Step", "0", &MouseWheelStep, 4},       {"Mouse Wheel Step", "300", &MouseWheelStep, 4},
        {"Mouse Wheel Step", "12", &MouseWheelStep, 12},     {"Mouse Wheel Step", "", &MouseWheelStep, 4},
        {"Backup Levels", "-3", &BackupLevelCount, -1},      {"Backup Levels", "x", &BackupLevelCount, 1},
        {"Backup Levels", "5", &BackupLevelCount, 5},        {"Autosave Timer", "10", &AutosaveTicks, 10920},
        {"Autosave Timer", "", &AutosaveTicks, 4368},        {"Autosave Timer", "0", &AutosaveTicks, 0},
        {"Autosave Timer", "99999999", &AutosaveTicks, 0x7FFFFFFF / 1092 * 1092},
        {"Capture Item Flags", "", &CaptureItemFlags, 69},   {"Capture Item Flags", "5", &CaptureItemFlags, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyOptionSetting(nullptr, c.key, c.value), 1);
        EXPECT_EQ(*c.global, c.expected) << c.key << "=" << c.value;
    }
    EXPECT_EQ(ApplyOptionSetting(nullptr, "Zoom Factor Values", "3,1,5;8,2,9;1,1,1"), 1);
    EXPECT_EQ(std::vector<int>(ZoomStepTable, ZoomStepTable + 9), (std::vector<int>{3, 1, 5, 8, 2, 9, 1, 1, 1}));
    EXPECT_EQ(ApplyOptionSetting(nullptr, "Zoom Factor Values", "7,7"), 1);   // a short value keeps the rest
    // The seven places not given come from the default table 2,1,4,2,1,4,2,1,4 and not from the
    // values applied just before.
    EXPECT_EQ(std::vector<int>(ZoomStepTable, ZoomStepTable + 9), (std::vector<int>{7, 7, 4, 2, 1, 4, 2, 1, 4}));
    ApplyOptionSetting(nullptr, "Backup Path", "D:\\Saved\\");
    EXPECT_EQ(BackupFolder, "D:\\Saved\\");
    ApplyOptionSetting(nullptr, "Autosave Path", std::string(300, 'p').c_str());
    // A path longer than 255 characters is cut to that length; the key is still accepted.
    EXPECT_EQ(AutosaveFolder.size(), 255u);

    // The single digit after P is the index into the names, so P0 to P9 are possible and "PX" or
    // "P10" is refused. Names are cut to 63 characters.
    EXPECT_EQ(ApplyOptionSetting(nullptr, "component p3", "Grade"), 1);
    EXPECT_STREQ(ComponentParameterNames[3], "Grade");
    EXPECT_EQ(ApplyOptionSetting(nullptr, "Component P9", std::string(80, 'n').c_str()), 1);
    EXPECT_EQ(std::strlen(ComponentParameterNames[9]), 63u);
    EXPECT_EQ(ApplyOptionSetting(nullptr, "Component PX", "no"), 0);
    EXPECT_EQ(ApplyOptionSetting(nullptr, "Component P10", "no"), 0);
}

// ApplyOptionSetting accepts "Component P9" when called directly, but start-up does not pass it
// on, so the ninth name keeps its default while P0 is taken from the settings.
TEST_F(StartUp, ComponentNameNineIsNotReadAtStartUp) {
    SetSetting("Component P0", "Shape");
    SetSetting("Component P9", "Footprint");
    Run();
    EXPECT_STREQ(ComponentParameterNames[0], "Shape");
    EXPECT_STREQ(ComponentParameterNames[9], "Pattern");
}

TEST_F(StartUp, FontsFollowTheScreenFontAndTheirOwnSettings) {
    SetSetting("Screen Font", "-20,0,0,0,700,1,0,0,0,3,2,1,49,Consolas");
    // The comma after 49 is present, so the setting is complete and its empty face is accepted as
    // it stands.
    SetSetting("Tab Font", "-9,0,0,0,400,0,0,0,0,3,2,1,49,");
    SetSetting("Dialog Font", "-9,0,0");   // ends before its face: the default
    TheWindowSystemFake().pixelsPerInchY = 120;
    Run();
    EXPECT_EQ(SharedFonts[kScreenFont].height, -20);
    EXPECT_EQ(SharedFonts[kScreenFont].weight, 700);
    EXPECT_EQ(SharedFonts[kScreenFont].italic, 1);
    EXPECT_STREQ(SharedFonts[kScreenFont].face, "Consolas");
    // Status and preview have no setting of their own: -20 + 2 = -18 with the fixed status face,
    // and -20 + 4 = -16 with the screen font's face.
    EXPECT_EQ(SharedFonts[kStatusFont].height, -18);
    EXPECT_STREQ(SharedFonts[kStatusFont].face, "Lucida Console");
    EXPECT_EQ(SharedFonts[kPreviewFont].height, -16);
    EXPECT_STREQ(SharedFonts[kPreviewFont].face, "Consolas");
    EXPECT_EQ(SharedFonts[kTabFont].height, -9);
    EXPECT_STREQ(SharedFonts[kTabFont].face, "");
    // The dialog font keeps no fixed distance from the screen font: -17 and -11 lie 6 apart, but
    // -20 and -13 lie 7 apart. Its default goes with the 120 pixels per inch set above.
    EXPECT_EQ(SharedFonts[kDialogFont].height, -13);
    EXPECT_STREQ(SharedFonts[kDialogFont].face, "Helvetica");
    EXPECT_EQ(ScreenFont.face, "Consolas");   // the text windows paint with it
    // The text painter's font holds a positive height, so -20 becomes 20.
    EXPECT_EQ(ScreenFont.cellHeight, 20);

    FontDescription font = DefaultFontDescription(-1, "x");
    // Thirteen numbers come before the face, and a semicolon separates as well as a comma. The
    // face is cut to 31 characters, and an empty setting returns 0.
    EXPECT_EQ(ParseFontSetting("1,2,3,4,5,6,7,8,9,10,11,12,13;A very long face name that goes on and on", &font), 1);
    EXPECT_EQ(font.pitchAndFamily, 13);
    EXPECT_EQ(std::strlen(font.face), 31u);
    EXPECT_EQ(ParseFontSetting("", &font), 0);
}

TEST_F(StartUp, FontsBesideAScreenFontAtTheLimitStayAtIt) {
    SetSetting("Screen Font", "99999999999,0,0,0,400,0,0,0,0,3,2,1,49,Tall");   // read as 2^31 - 1
    Run();
    EXPECT_EQ(SharedFonts[kScreenFont].height, INT32_MAX);
    // Adding 2 or 4 to a height already at INT32_MAX would overflow, so the derived heights must
    // stop at the limit.
    for (int which : {kPreviewFont, kStatusFont, kTabFont})
        EXPECT_EQ(SharedFonts[which].height, INT32_MAX) << kSharedFontKeys[which];
    EXPECT_EQ(ScreenFont.cellHeight, kLargestFontHeight);
}

TEST_F(StartUp, MissingDefaultsAreWrittenOnlyWhenUnsetAndGerberKeysAllOrNone) {
    SetSetting("Grid Dot Size", " 3");        // begins with a blank: counts as unset
    SetSetting("Import V3 Units", "mm");
    SetSetting("Gerber Import .TOP", "CT,FF0000");
    Run();
    EXPECT_EQ(Setting("Grid Dot Size"), "0");
    EXPECT_EQ(Setting("Import V3 Units"), "mm");
    EXPECT_EQ(Setting("Gerber Import .TOP"), "CT,FF0000");
    // One Gerber key set by the user is enough to keep the other seven from being written. The
    // loop starts at 1 because .TOP is entry 0 of the table.
    for (int i = 1; i < 8; i++) EXPECT_EQ(Setting(kGerberImportDefaults[i].key), "<none>");
}

TEST_F(StartUp, WithoutHelpTextDialogHelpIsSwitchedOff) {
    // Replaces the script given in SetUp, so this start-up finds no help text. It still finishes
    // and opens a window, with bit 0x8000 cleared in the global flags and in the record.
    SetResourceScript(nullptr, nullptr);
    EditingWindow* first = Run();
    ASSERT_TRUE(first);
    EXPECT_EQ(OptionFlags & 0x8000u, 0u);
    EXPECT_EQ(first->OptionFlags & 0x8000u, 0u);
}

TEST_F(StartUp, AdministratorSettingsAreRead) {
    uint64_t salt = 0x0123456789ABCDEFull;
    std::string stored = EncodeAdministratorPassword("Secret", salt);
    // The stored form starts with $S1$, then the salt as sixteen lower-case hex digits and another
    // $. Searching backwards from position 0 can match only at the start, so 0 means "begins
    // with".
    EXPECT_EQ(stored.rfind("$S1$0123456789abcdef$", 0), 0u);
    EXPECT_EQ(stored.find("Secret"), std::string::npos);
    EXPECT_EQ(stored, EncodeAdministratorPassword("Secret", salt));
    EXPECT_NE(stored, EncodeAdministratorPassword("Secret", salt + 1));
    SetSetting("Administrator Password", stored.c_str());
    // The flags are read as hexadecimal: "0000001F" gives 0x1F, which is 31.
    SetSetting("Administrator Flags", "0000001F");
    Run();
    EXPECT_EQ(AdministratorFlags, 0x1Fu);
    EXPECT_EQ(HasAdministratorPassword(), 1);
    EXPECT_EQ(CheckAdministratorPassword("SECRET"), 1);   // letter case aside
    EXPECT_EQ(CheckAdministratorPassword("secret"), 1);
    EXPECT_EQ(CheckAdministratorPassword("Secrets"), 0);
    EXPECT_EQ(CheckAdministratorPassword(""), 0);

    // A password typed into the settings file by hand still works; an
    // empty value means none.
    SetAdministratorPasswordSetting("Plain");
    EXPECT_EQ(CheckAdministratorPassword("plain"), 1);
    SetAdministratorPasswordSetting("");
    EXPECT_EQ(HasAdministratorPassword(), 0);
    EXPECT_EQ(CheckAdministratorPassword(""), 0);
    EXPECT_EQ(EncodeAdministratorPassword("", salt), "");
    // Only the first 30 characters count.
    SetAdministratorPasswordSetting(EncodeAdministratorPassword(std::string(31, 'a').c_str(), salt).c_str());
    // The 31-letter password is cut to 30 before it is encoded, so thirty letters match it, again
    // regardless of case.
    EXPECT_EQ(CheckAdministratorPassword(std::string(30, 'A').c_str()), 1);
}

TEST_F(StartUp, APlainPasswordInTheSettingsIsRewrittenInCheckForm) {
    SetSetting("Administrator Password", "Plain Words");
    Run();
    // Start-up has replaced the plain text in the settings list itself, so this reads the encoded
    // string that a later save would write.
    std::string stored = Setting("Administrator Password");
    EXPECT_EQ(stored.rfind("$S1$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("Plain"), std::string::npos);
    EXPECT_EQ(CheckAdministratorPassword("plain words"), 1);
    // Read again (the next start) it stays as it is.
    EXPECT_EQ(ReadAdministratorPasswordSetting(), 0);
    // Encoding it a second time would change the string and lock the user's password out, so a
    // value already in the stored form must be left alone.
    EXPECT_EQ(Setting("Administrator Password"), stored);
    EXPECT_EQ(CheckAdministratorPassword("PLAIN WORDS"), 1);
}

// Start-up is reached here through the timer tick instead of a direct call. TimerTicks is set to 0
// to make the next tick the first one, and reset at the end because it is a global that other
// tests share.
TEST_F(StartUp, TheFirstTickOfTheTimerRunsIt) {
    TimerTicks = 0;
    EXPECT_EQ(RunProgramTick(), kTickRan);
    EXPECT_EQ(trace.front(), "monitors");
    EXPECT_EQ(trace.back(), "first window");
    // Since steps are only ever appended, an unchanged length after the second tick shows that
    // start-up did not run again.
    size_t steps = trace.size();
    RunProgramTick();
    EXPECT_EQ(trace.size(), steps);   // once only
    TimerTicks = 0;
}
