// The text editor's tool keys and menu commands, and a keystroke macro
// recorded by keys, written as text and replayed into a text window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/keymacro.h"
#include "core/keys.h"
#include "core/settings.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "shell/keystrokemacro.h"
#include "shell/posix/windowsystem_fake.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"
#include "text/calculator.h"
#include "text/posix/calculatorcalls_fake.h"
#include "text/textcommands.h"
#include "text/textkeys.h"
#include "text/texttools.h"

namespace {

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

struct TextToolsTest : TextWindowFixture {
    void SetUp() override {
        ResetSoundFake();
        ResetWindowSystemFake();
        CalculatorCalls = {0, -1};
    }
    void TearDown() override {
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
        TextWindowFixture::TearDown();
    }
};

TEST_F(TextToolsTest, ARecordedMacroReplaysTheSameEdit) {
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

TEST_F(TextToolsTest, KeysAndCommandsReachTheTools) {
    LoadLines({"|a|1", "|bbb|22", "HELLO there"});
    TextMenuCommand(window, CMD_TEXT_DBASE_COLUMNIZE);
    EXPECT_EQ(Text(), "|a  | 1/|bbb|22/HELLO there");
    TextMenuCommand(window, CMD_TEXT_DBASE_COMPACT);
    EXPECT_EQ(Text(), "|a|1/|bbb|22/HELLO there");
    Caret(2, 0);
    TextKeyCommand(window, 0x260C);   // Ctrl+L
    EXPECT_EQ(Text(), "|a|1/|bbb|22/hello there");

    struct Opener { int keyCode; int from; };
    const Opener openers[] = {{0xE00A, kCalculatorRealAtCaret}, {0xA600, kCalculatorIntegerAtCaret},
                              {0xE00C, kCalculatorLastResult}};
    for (const Opener& o : openers) {
        TextKeyCommand(window, o.keyCode);
        EXPECT_EQ(CalculatorCalls.lastFrom, o.from) << std::hex << o.keyCode;
    }
    TextMenuCommand(window, CMD_TEXT_CALCULATOR);
    EXPECT_EQ(CalculatorCalls.lastFrom, kCalculatorFromMenu);
    EXPECT_EQ(CalculatorCalls.toggles, 4);
    EXPECT_EQ(Text(), "|a|1/|bbb|22/hello there") << "keypad Enter with a modifier types nothing";

    // The comparison needs a second window on the documents.
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_FILE_COMPARISON), 1);
    EXPECT_EQ(TheSoundFake().beeps + int(TheSoundFake().played.size()), 1);
}

}  // namespace
