// The text view's commands with what the shell keeps for them: a keystroke
// macro recorded by keys, written as text and replayed into a text window,
// Alt and a digit loading a macro setting, and Zoom Save's font setting read
// back as the start-up reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/keymacro.h"
#include "core/keys.h"
#include "core/settings.h"
#include "resources/commandcodes.rh"
#include "shell/keystrokemacro.h"
#include "shell/optionsettings.h"
#include "shell/posix/windowsystem_fake.h"
#include "tests/text/commandfixtures.h"
#include "text/textcommands.h"
#include "text/textkeys.h"
#include "text/textpaint.h"
#include "text/texttools.h"

namespace {

using textfixtures::MenuCommandFixture;
using textfixtures::TextToolsTest;

// Feeds macro events to the window as the view gets them: a press becomes
// the key code of the table entry under the modifiers held.
void PlayIntoWindow(EditingWindow* w, const MacroEventList& macro) {
    int held = 0;
    for (const MacroEvent& e : macro.events) {
        if (e.kind != kMacroKeyEvent || TrackMacroModifier(e, held) || (e.keyData & 0x80000000u)) continue;
        int index = MacroEventKeyIndex(e, held);
        if (index >= 0 && index < kKeyNameEntries) TextKeyCommand(w, KeyNameTable[index].keyCode);
    }
}

// Forgets the recorded macro when the test ends, passed or not.
struct ForgetRecordedMacro {
    ~ForgetRecordedMacro() { ClearKeystrokeMacro(&KeystrokeMacros.recorded); }
};

TEST_F(TextToolsTest, ARecordedMacroReplaysTheSameEdit) {
    ResetWindowSystemFake();
    ForgetRecordedMacro forget;
    LoadLines({"one", "two"});
    Caret(0, 3);
    // Typed while recording: " X!", Down, Home, "a".
    MacroEventList typed;
    ParseKeystrokeMacro(typed, "Space X ! Down Home a");
    KeystrokeMacroKey(kMacroRecordKey, 0x00570000);
    for (const MacroEvent& e : typed.events) KeystrokeMacroKey(e.virtualKey, e.keyData);
    PlayIntoWindow(window, typed);
    KeystrokeMacroKey(kMacroRecordKey, 0x00570000);
    std::string firstEdit = Text();
    EXPECT_EQ(firstEdit, "one X!/atwo");

    char text[256];
    FormatKeystrokeMacro(ReadMacroEvents(&KeystrokeMacros.recorded), text, sizeof text);
    EXPECT_STREQ(text, "Space X ! Down Home a");

    LoadLines({"one", "two"});
    Caret(0, 3);
    MacroEventList again;
    ParseKeystrokeMacro(again, text);
    PlayIntoWindow(window, again);
    EXPECT_EQ(Text(), firstEdit);
}

TEST_F(TextToolsTest, AltDigitLoadsTheMacroSetting) {
    ResetWindowSystemFake();
    ForgetRecordedMacro forget;
    LoadLines({"x"});
    SetSetting("Keystroke ALt-3", "^C 2Down");
    EXPECT_EQ(TextToolKey(window, 0x7A00), 1);   // Alt+3
    char text[64];
    FormatKeystrokeMacro(ReadMacroEvents(&KeystrokeMacros.recorded), text, sizeof text);
    EXPECT_STREQ(text, "^C Down Down");
    DeleteSetting("Keystroke ALt-3");
    TextKeyCommand(window, 0x8100);   // Alt+0: an empty setting, an empty macro
    EXPECT_EQ(KeystrokeMacros.recorded.link, nullptr);
    EXPECT_EQ(Text(), "x") << "nothing typed";
}

TEST_F(MenuCommandFixture, ZoomSaveWritesTheScreenFontAsTheStartUpReadsIt) {
    TextFontSpec saved = ScreenFont;
    ScreenFont = {"Lucida Console", 19};
    TextMenuCommand(window, CMD_ZOOM_SAVE);
    char value[256] = {};
    ASSERT_TRUE(GetSetting("Screen Font", value, sizeof value));
    EXPECT_STREQ(value, "-19,0,0,0,400,0,0,0,1,3,2,1,49,Lucida Console");
    FontDescription read{}, expected = DefaultFontDescription(-19, "Lucida Console");
    ASSERT_EQ(ParseFontSetting(value, &read), 1);
    EXPECT_EQ(std::string(ScreenFontSettingText(ScreenFont)), value);
    EXPECT_EQ(0, std::memcmp(&read, &expected, sizeof read));
    DeleteSetting("Screen Font");
    ScreenFont = saved;
}

}  // namespace
