// The "Setup Options" values: read from the settings as the start-up reads
// them, and written back on Confirm in the one form Confirm writes.
#include "shell/systemparameters.h"

#include <gtest/gtest.h>

#include "core/editwindow.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "format/backupcopies.h"
#include "shell/optionsettings.h"
#include "shell/startup.h"

namespace {

// Checks how the setup values travel between the settings list, a SystemParameters record and the
// program's global variables. Each test fills the settings or edits the record, reads or stores
// it, and then compares the written text with the globals. Settings and option values are shared
// by the whole process, so the fixture clears them both before and after each test.
class SystemParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsList();
        ResetOptionSettings();
        // StoreSystemParameters changes DefaultEditorKind, to 4 in one test below, so the value is
        // kept here and put back in TearDown; otherwise later tests would start from it.
        savedEditor = DefaultEditorKind;
        savedMonitor = CurrentMonitor;
    }
    void TearDown() override {
        ClearSettingsList();
        ResetOptionSettings();
        DefaultEditorKind = savedEditor;
        CurrentMonitor = savedMonitor;
    }
    std::string Setting(const char* key) {
        char value[256];
        // A negative result becomes "(none)", which lets a test assert that a key was not written
        // or was removed.
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
    SystemParameters Read(int monitors = 1) {
        SystemParameters p;
        ReadSystemParameters(&p, 0, monitors);
        return p;
    }
    int savedEditor = 0, savedMonitor = 0;
};

}  // namespace

TEST_F(SystemParametersTest, StartupSettingsAreReadAsTheStartupReadsThem) {
    struct Case {
        const char* key;
        const char* value;
        int monitors;
        // Expected entries count from 0: editor "3" gives 2, and screen "2" of three monitors
        // gives 1. Screen "3" with only two monitors also gives 1, the last one there is.
        int editor, position, screen;
    } cases[] = {
        {"Window Editor", "3", 1, 2, 8, 0},
        {"Window Editor", "abc", 1, 1, 8, 0},
        {"Window Editor", "gis", 1, 5, 8, 0},
        {"Window Position", "Center", 1, 1, 4, 0},
        {"Window Position", "center", 1, 1, 8, 0},   // exact case, else Maximized
        {"Window Position", "Tres", 1, 1, 10, 0},
        {"Window Screen", "3", 2, 1, 8, 1},
        {"Window Screen", "2", 3, 1, 8, 1},
    };
    for (const Case& c : cases) {
        // Each case sets a single key, so the other two expectations check the defaults: editor 1,
        // position 8, screen 0. A key left from the case before would break them.
        ClearSettingsList();
        SetSetting(c.key, c.value);
        SystemParameters p = Read(c.monitors);
        EXPECT_EQ(p.editorEntry, c.editor) << c.key << "=" << c.value;
        EXPECT_EQ(p.positionEntry, c.position) << c.key << "=" << c.value;
        EXPECT_EQ(p.screenEntry, c.screen) << c.key << "=" << c.value;
    }
}

TEST_F(SystemParametersTest, ConfirmRewritesEverySettingInItsOwnForm) {
    SetSetting("Window Editor", "4");
    SetSetting("Window Position", "10,20,800,600");
    SystemParameters p = Read();
    EXPECT_EQ(p.positionEntry, kNormalPositionEntry);
    EXPECT_EQ(p.normal[2], 800);
    EditingWindow* owner = NewEditingWindowRecord(2, 0);
    EXPECT_EQ(StoreSystemParameters(p, owner), 0);
    EXPECT_EQ(Setting("Window Editor"), "Dwg");
    EXPECT_EQ(DefaultEditorKind, 4);
    // The rectangle was read with commas and is written with spaces, so this text differs from the
    // input although the four numbers are the same.
    EXPECT_EQ(Setting("Window Position"), "10 20 800 600");
    EXPECT_EQ(Setting("Window Screen"), "1");
    EXPECT_EQ(Setting("Quick Launch"), "No");
    EXPECT_EQ(Setting("Zoom Factor Values"), "(none)") << "unchanged zoom steps write nothing";
    EXPECT_EQ(Setting("Backup Levels"), "(none)");
    // The option switches: every one written, the flags of the program and
    // of the owner taken from the boxes.
    p.options = kOptionPopupDialogHelp | 0x1;
    StoreSystemParameters(p, owner);
    EXPECT_EQ(OptionFlags, kOptionPopupDialogHelp | 0x1u);
    EXPECT_EQ(owner->OptionFlags, OptionFlags);
    EXPECT_EQ(Setting("Display Pop-up Dialog Box Help"), "Yes");
    EXPECT_EQ(Setting("Display Status Bar"), "No");
    FreeEditingWindowRecord(owner);
}

TEST_F(SystemParametersTest, ZoomBackupAndAutosave) {
    SystemParameters p = Read();
    p.zoom[6] = 3;
    p.zoom[8] = -4;   // the wheel reversed
    p.recycleBin = true;
    p.autosaveMinutes = 5;
    StoreSystemParameters(p, nullptr);
    // The nine steps are written in threes. Entries 6 and 8 are the first and last of the third
    // group, so 2,1,4 becomes 3,1,-4 and the other groups stay.
    EXPECT_EQ(Setting("Zoom Factor Values"), "2,1,4;2,1,4;3,1,-4;");
    EXPECT_EQ(ZoomStepTable[8], -4);
    EXPECT_EQ(Setting("Backup Levels"), "-1");
    EXPECT_EQ(BackupLevelCount, -1);
    EXPECT_EQ(Setting("Autosave Timer"), "5");
    // Five minutes at 1092 ticks each make 5460.
    EXPECT_EQ(AutosaveTicks, 5460);

    SystemParameters again = Read();
    EXPECT_TRUE(again.recycleBin);
    EXPECT_EQ(again.backupLevels, 1) << "the levels combo shows 1 under the recycle bin";
    EXPECT_EQ(again.autosaveMinutes, 5);

    again.defaultBackupPath = false;
    again.backupPath = "D:\\Copies";
    again.backupPathChanged = true;
    StoreSystemParameters(again, nullptr);
    EXPECT_EQ(Setting("Backup Path"), "D:\\Copies");
    EXPECT_EQ(BackupFolder, "D:\\Copies");
    // The path and its changed mark are still set from the store before, yet the default choice
    // wins and the key is removed.
    again.defaultBackupPath = true;
    StoreSystemParameters(again, nullptr);
    EXPECT_EQ(Setting("Backup Path"), "(none)");
}
