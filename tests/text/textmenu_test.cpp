// The text view's menu commands that ask or store: the stack purges with
// their question and File Alignment without a partner. Zoom Save's font
// setting, read back as the start-up reads it: tests/shell/textcommands_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textview.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "text/textcommands.h"
#include "text/textedit.h"
#include "text/textpaint.h"
#include "text/textundo.h"
#include "tests/text/commandfixtures.h"

namespace {

using textfixtures::MenuCommandFixture;

TEST_F(MenuCommandFixture, PurgesAskFirstAndBeepOnAnEmptyStack) {
    EXPECT_EQ(TextMenuCommand(window, CMD_PURGE_UNDO), 1);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());

    Caret(0, 0);
    TypeTextChar(window, 'a');
    TheMessageBoxFake().answers = {kMessageAnswerCancel, kMessageAnswerOk};
    TextMenuCommand(window, CMD_PURGE_UNDO);   // cancelled: the step stays
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Un-Do Purge");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "Are You Sure?\n\nPurging the Un-Do stack cannot be un-done.\nAll data will be lost.");
    TextMenuCommand(window, CMD_PURGE_UNDO);
    EXPECT_EQ(UndoTextEvent(window, 0), 0);
    EXPECT_EQ(Text(), "ax can't_do2 y/\tword/teh end");
}

TEST_F(MenuCommandFixture, FileAlignmentWithoutASecondWindowBeeps) {
    TextMenuCommand(window, CMD_TEXT_FILE_ALIGNMENT);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Text(), "x can't_do2 y/\tword/teh end");
}

}  // namespace
