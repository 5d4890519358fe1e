// The text editor's tool keys and menu commands. A keystroke macro recorded
// by keys, written as text and replayed into a text window:
// tests/shell/textmacros_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textview.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "text/textedit.h"
#include "tests/text/commandfixtures.h"
#include "text/calculator.h"
#include "text/posix/calculatorcalls_fake.h"
#include "text/textcommands.h"
#include "text/textkeys.h"
#include "text/texttools.h"

namespace {

using textfixtures::TextToolsTest;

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
