// The "Setup Preferences" rows: which settings are listed, and what Confirm
// writes and applies.
#include "shell/userpreferences.h"

#include <gtest/gtest.h>

#include "core/editwindow.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "platform/posix/sound_fake.h"
#include "shell/framekinds.h"
#include "shell/optionsettings.h"

namespace {

// Checks which settings become preference rows, and how storing edited rows changes the settings
// list, the option flags of the program and of a window, and the sounds played. Tests prepare
// settings, pass rows to StorePreferenceRows and compare its count with what was really stored.
// The fixture empties the shared settings and resets the options around each test.
class UserPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsList();
        ResetOptionSettings();
    }
    void TearDown() override {
        ClearSettingsList();
        ResetOptionSettings();
    }
    std::string Setting(const char* key) {
        char value[256];
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
};

}  // namespace

TEST_F(UserPreferences, TheAdministratorsKeysAndTheListsAreNotShown) {
    SetSetting("Administrator Flags", "1F");
    // The lower-case spelling shows that the administrator keys are recognised whatever their
    // case.
    SetSetting("administrator password", "x");
    SetSetting("Re-Open List", "C:\\a.txt");
    SetSetting("Display Status Bar", "Yes");
    SetSetting("Mouse Wheel Step", "4");
    std::vector<PreferenceRow> rows = PreferenceRows();
    // This has to stop the test on a wrong count, since the lines below index rows 0 and 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Display Status Bar");
    EXPECT_EQ(rows[0].value, "Yes");
    EXPECT_EQ(rows[1].name, "Mouse Wheel Step");
}

TEST_F(UserPreferences, ConfirmWritesDeletesSkipsAndAppliesAtOnce) {
    SetSetting("Display Status Bar", "Yes");
    SetSetting("Backup Levels", "3");
    // The bit is set in the program and copied to the window first, so that finding it clear later
    // proves the row "No" reached both.
    OptionFlags |= kOptionStatusBar;
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    window->OptionFlags = OptionFlags;
    std::vector<PreferenceRow> rows = {
        {"Display Status Bar", "No"},
        {"Backup Levels", ""},            // emptied: the key goes
        {kNewPreferenceName, "stray"},    // a new row never named
        {" Leading", "x"},
        {"Grid Dot Size", "2"},           // a new key
    };
    // Three of five rows count: the changed value, the deletion and the new key. The unnamed row
    // and the name with a leading space are skipped.
    EXPECT_EQ(StorePreferenceRows(rows, window), 3);
    EXPECT_EQ(Setting("Display Status Bar"), "No");
    EXPECT_EQ(OptionFlags & kOptionStatusBar, 0u) << "applied to the running program";
    EXPECT_EQ(window->OptionFlags & kOptionStatusBar, 0u);
    EXPECT_EQ(Setting("Backup Levels"), "(none)");
    EXPECT_EQ(Setting("<new item>"), "(none)");
    EXPECT_EQ(Setting("Grid Dot Size"), "2");
    FreeEditingWindowRecord(window);
}

TEST_F(UserPreferences, RowsNamingAdministratorKeysAreRefused) {
    std::string stored = EncodeAdministratorPassword("Secret", 7);
    SetSetting("Administrator Password", stored.c_str());
    SetSetting("Administrator Flags", "00000004");
    // The refusals are observed through played sounds, so the tone option is switched on and the
    // sounds are loaded before any row is stored.
    OptionFlags |= kOptionSoundblasterTones;
    ResetSoundFake();
    LoadSoundResources();
    std::vector<PreferenceRow> rows = {
        {"Administrator Password", ""},          // would remove the password unprompted
        {"ADMINISTRATOR FLAGS", "00000000"},
        {"administrator password", "plain"},
        {"Mouse Wheel Step", "5"},
    };
    EXPECT_EQ(StorePreferenceRows(rows, nullptr), 1);
    EXPECT_EQ(Setting("Administrator Password"), stored);
    EXPECT_EQ(Setting("Administrator Flags"), "00000004");
    EXPECT_EQ(Setting("Mouse Wheel Step"), "5");
    // One beep for each refused row: three administrator names, in differing case, while the
    // fourth row is written silently.
    EXPECT_EQ(TheSoundFake().played, (std::vector<std::string>{"Beep", "Beep", "Beep"}));
    // The flag must be cleared before loading again, so that the sounds loaded for this test do
    // not stay for the next.
    TheSoundFake().resourcesPresent = false;
    LoadSoundResources();
    ResetSoundFake();
}
