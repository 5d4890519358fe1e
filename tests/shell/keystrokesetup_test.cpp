// The keystroke macro set-up: the keys listed, the text each shows, what
// leaving the field stores, and restoring the defaults.
#include "shell/keystrokesetup.h"

#include <gtest/gtest.h>

#include "core/keymacro.h"
#include "core/settings.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/keystrokemacro.h"

namespace {

// The settings list and the recorded macro outlive a single test, so both are cleared before and
// after each one; otherwise a stored macro would show up in the next test's field.
class KeystrokeSetup : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsList();
        ResetMessageBoxFake();
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
        // Opened last, so that the state starts from an empty settings list and no recorded macro.
        OpenKeystrokeSetup(&s);
    }
    void TearDown() override {
        ClearSettingsList();
        ResetMessageBoxFake();
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
    }
    // An unlisted key gives -1, the same value the selection has when nothing is selected, so a
    // misspelt name does not fail here.
    int Index(const char* key) {
        for (size_t i = 0; i < s.keys.size(); i++)
            if (s.keys[i] == key) return int(i);
        return -1;
    }
    // A negative result from GetSetting means the setting is absent; "(none)" keeps that apart
    // from one stored as an empty string.
    std::string Setting(const char* key) {
        char value[512];
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
    // Stands in for the user's typing: the flag must go with the text, since StoreKeystrokeField
    // returns 0 for an unchanged field.
    void Type(const char* text) {
        s.text = text;
        s.changed = true;
    }
    KeystrokeSetupState s;
};

}  // namespace

// The indexes follow from the groups: F11/F12 at 0, then four runs of ten function keys from 1,
// 11, 21 and 31, then the Alt digits from 41, with 0 after 9, so Alt-0 is at 50.
TEST_F(KeystrokeSetup, TheFiftyOneKeysInOrderAndNothingSelected) {
    ASSERT_EQ(s.keys.size(), 51u);
    EXPECT_EQ(s.keys[0], "F11/F12");
    EXPECT_EQ(s.keys[1], "F1");
    EXPECT_EQ(s.keys[10], "F10");
    EXPECT_EQ(s.keys[11], "Alt-F1");
    EXPECT_EQ(s.keys[21], "Ctl-F1");
    EXPECT_EQ(s.keys[31], "Shift-F1");
    EXPECT_EQ(s.keys[41], "Alt-1");
    EXPECT_EQ(s.keys[50], "Alt-0");
    EXPECT_EQ(s.selection, -1);
    EXPECT_EQ(s.text, "");
    Type("Down");
    EXPECT_EQ(StoreKeystrokeField(&s), 0) << "nothing selected, nothing stored";
}

TEST_F(KeystrokeSetup, AnEmptiedMacroDeletesItsSettingAndTheDefaultShowsAgain) {
    SelectKeystrokeKey(&s, Index("F3"));
    EXPECT_EQ(s.text, "<PP>");
    // The carriage return and the line feed each become one blank, which gives the two before
    // Enter; the three blanks inside the line stay and the two at its end go.
    Type("Up   Down\r\nEnter  ");
    ASSERT_EQ(StoreKeystrokeField(&s), 1);
    EXPECT_EQ(Setting("Keystroke F3"), "Up   Down  Enter") << "one line, no trailing blanks";
    SelectKeystrokeKey(&s, Index("Alt-3"));
    Type("\"hello\"");
    ASSERT_EQ(StoreKeystrokeField(&s), 1);
    EXPECT_EQ(Setting("Keystroke Alt-3"), "\"hello\"");
    Type("   ");
    ASSERT_EQ(StoreKeystrokeField(&s), 1);
    EXPECT_EQ(Setting("Keystroke Alt-3"), "(none)");
    // Selecting another key and coming back reloads the text, which until then is still the typed
    // blanks.
    SelectKeystrokeKey(&s, Index("F3"));
    SelectKeystrokeKey(&s, Index("Alt-3"));
    EXPECT_EQ(s.text, "") << "Alt-3's built-in default";
    EXPECT_EQ(StoreKeystrokeField(&s), 0) << "not changed: nothing stored";
}

TEST_F(KeystrokeSetup, TheRecordedMacroIsEditedThroughF11F12) {
    SelectKeystrokeKey(&s, 0);
    EXPECT_EQ(s.text, "");
    Type("Home End");
    ASSERT_EQ(StoreKeystrokeField(&s), 1);
    EXPECT_EQ(Setting("Keystroke F11/F12"), "Home End");
    // Storing this entry also fills the recorded macro's cells, not just the setting.
    EXPECT_FALSE(ReadMacroEvents(&KeystrokeMacros.recorded).events.empty());
    SelectKeystrokeKey(&s, 1);
    SelectKeystrokeKey(&s, 0);
    EXPECT_EQ(s.text, KeystrokeMacroText("F11/F12"));
    EXPECT_NE(s.text.find("Home"), std::string::npos) << s.text;
}

TEST_F(KeystrokeSetup, DefaultsDeleteTheFiftyKeysOnlyAfterYes) {
    SetSetting("Keystroke F1", "a");
    // Shift-F10 and Alt-0 are the last entries of their groups, at 40 and 50, so a loop ending one
    // short would leave one behind.
    SetSetting("Keystroke Shift-F10", "b");
    SetSetting("Keystroke Alt-0", "c");
    SetSetting("Keystroke Alt-9", "d");
    SetSetting("Keystroke F11/F12", "Home");
    // Answers are used in order: the first call gets No and must leave the settings alone, the
    // second gets Yes.
    TheMessageBoxFake().answers = {kMessageAnswerNo, kMessageAnswerYes};
    EXPECT_EQ(RestoreKeystrokeDefaults(nullptr), 0);
    EXPECT_EQ(Setting("Keystroke F1"), "a");
    EXPECT_EQ(RestoreKeystrokeDefaults(nullptr), 1);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Keystroke Macros Warning");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, kKeystrokeDefaultsWarning);
    for (const char* key : {"Keystroke F1", "Keystroke Shift-F10", "Keystroke Alt-0", "Keystroke Alt-9"})
        EXPECT_EQ(Setting(key), "(none)") << key;
    EXPECT_EQ(Setting("Keystroke F11/F12"), "Home");
}
