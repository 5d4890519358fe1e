// The text view's keys and menu commands: caret keys with repeated Home and
// End, block selection by the caret, typing through key codes, commands
// posted onwards, and the shell command's quoted document name.
#include "text/textkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "graphic/commanddispatch.h"
#include "platform/posix/sound_fake.h"
#include "resources/commandcodes.rh"
#include "text/posix/textviewcalls_fake.h"
#include "text/textcommands.h"
#include "text/textedit.h"
#include "text/textpaint.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

struct KeyFixture : TextWindowFixture {
    void SetUp() override {
        LoadLines({"alpha", "be", "gamma delta", "", "last line"});
        RecountTextWidth(window);
        window->Text.LineHeight = 16;
        window->Text.TextClientHeight = 16 * 3;   // three rows
        CurrentKeyCode = PreviousKeyCode = 0;
        ResetSoundFake();
    }
    void Keys(std::initializer_list<int> codes) {
        for (int code : codes) {
            TimerTicks += 20;
            TextKeyCommand(window, code);
        }
    }
    std::string Caret() { return std::to_string(window->Text.CaretLineIndex) + "," + std::to_string(window->Text.CaretColumn); }
};

constexpr int kHome = 0x4700, kEnd = 0x4F00, kDown = 0x5000, kUp = 0x4800, kRight = 0x4D00, kLeft = 0x4B00;
constexpr int kShiftTab = 0x0F00, kEnter = 0x1C0D, kBackspace = 0x0E08, kDelete = 0x5300, kCtrlZ = 0x2C1A;

TEST_F(KeyFixture, CaretKeysMoveWithinTheirLimits) {
    struct {
        int line, column, top;
        std::vector<int> keys;
        const char* caret;
    } cases[] = {
        {2, 4, 0, {kHome}, "2,0"},
        {2, 4, 1, {kHome, kHome}, "1,0"},   // to the top visible line
        {1, 4, 1, {kHome, kHome}, "0,0"},   // already there: line 0
        {2, 0, 0, {kEnd}, "2,11"},
        {1, 0, 0, {kEnd, kEnd}, "2,11"},    // to the last visible line at its width
        {2, 0, 0, {kEnd, kEnd}, "6,9"},     // on it: below the last line at the last line's width
        {6, 3, 0, {kEnd}, "6,0"},           // below the last line
        {0, 0, 0, {kLeft}, "0,0"},
        {0, 11, 0, {kRight, kRight}, "0,12"},   // not beyond the widest line (+1)
        {0, 9, 0, {kShiftTab}, "0,8"},
        {0, 8, 0, {kShiftTab}, "0,0"},
        {0, 0, 0, {kUp}, "0,0"},
        {5, 0, 0, {kDown, kDown, kDown}, "6,0"},
    };
    for (auto& c : cases) {
        window->Text.CaretLineIndex = c.line;
        window->Text.CaretColumn = c.column;
        window->Text.TopLineIndex = c.top;
        window->Text.CaretLineCell = nullptr;
        CurrentKeyCode = 0;
        for (int key : c.keys) TextKeyCommand(window, key);
        EXPECT_EQ(Caret(), c.caret) << c.line << "," << c.column << " top " << c.top;
    }
}

TEST_F(KeyFixture, TypedKeysEditAndUndo) {
    window->Text.CaretLineIndex = 1;
    window->Text.CaretColumn = 2;
    Keys({0x1E61 /* a */, kEnter, 0x1E61, kBackspace, 0x1C0A /* Ctrl+Enter */});
    EXPECT_EQ(Text(), "alpha/bea/<br>/gamma delta//last line");
    Keys({kCtrlZ, kCtrlZ, kCtrlZ, kCtrlZ});   // each <br> character is its own step
    EXPECT_EQ(Text(), "alpha/bea//gamma delta//last line");
    Keys({kDelete});   // a join at the line's end
    EXPECT_EQ(Text(), "alpha/bea/gamma delta//last line");
    Keys({0x48E0 /* grey Up types nothing */});
    EXPECT_EQ(Text(), "alpha/bea/gamma delta//last line");
}

TEST_F(KeyFixture, SelectingByTheCaretAndDeletingTheBlock) {
    window->Text.CaretLineIndex = 2;
    window->Text.CaretColumn = 0;
    TextMenuCommand(window, CMD_TEXT_SELECT_BYTES);
    Keys({kRight, kRight, kRight, kRight, kRight, kRight});
    TextMenuCommand(window, CMD_TEXT_SELECT_BYTES);
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);
    Keys({kDelete});
    EXPECT_EQ(Text(), "alpha/be/delta//last line");
    Keys({kCtrlZ});
    EXPECT_EQ(Text(), "alpha/be/gamma delta//last line");

    TextMenuCommand(window, CMD_TEXT_SELECT_BYTES);   // twice without moving: no block
    TextMenuCommand(window, CMD_TEXT_SELECT_BYTES);
    EXPECT_EQ(window->Text.BlockFlags, 0);
    TextMenuCommand(window, CMD_TEXT_SELECT_LINE);
    TextMenuCommand(window, CMD_TEXT_SELECT_LINE);
    EXPECT_EQ(window->Text.BlockFlags, kBlockLines | kBlockMarked);
    Keys({0x1E61});   // typing replaces the marked line block; the caret keeps its column
    EXPECT_EQ(Text(), "alpha/be/      a/last line");
}

TEST_F(KeyFixture, CommandKeysArePostedOnwards) {
    struct {
        int key, command, toFrame;
    } cases[] = {
        {0x2D18, CMD_TEXT_CUT, 1}, {0x2E03, CMD_TEXT_COPY, 1}, {0x1F13, CMD_FILE_SAVE, 1},
        {0x3D00, CMD_TEXT_FIND_NEXT, 0}, {0x2200, CMD_TEXT_GOTO_LINE, 0}, {0x1000, CMD_FILE_QUIT, 1},
        {0x3E00, CMD_TEXT_FILE_COMPARISON, 0}, {0x2004, CMD_TEXT_FILE_COMPARISON, 0},
        {0x5700, CMD_TEXT_FILE_ALIGNMENT, 0}, {0x4100, CMD_TEXT_BOTTOM_OF_GROUP, 0},
        {0x5A00, CMD_TEXT_TOP_OF_GROUP, 0}, {0x4200, CMD_TEXT_MARK_GROUP, 0},
        {0x1414, CMD_TEXT_RETURN_TO_GRAPHICS, 0},
        // Ctrl+F1 to Ctrl+F8 place the frame, not in command order
        {0x5E00, CMD_PLACEMENT_FULL_SCREEN, 1}, {0x5F00, CMD_PLACEMENT_LEFT_HALF, 1},
        {0x6200, CMD_PLACEMENT_CENTRAL_QUARTER, 1}, {0x6500, CMD_PLACEMENT_DUAL_TB, 1},
    };
    for (auto& c : cases) {
        TextViewCalls.lastCommand = 0;
        TextKeyCommand(window, c.key);
        EXPECT_EQ(TextViewCalls.lastCommand, c.command) << std::hex << c.key;
        EXPECT_EQ(TextViewCalls.lastToFrame, c.toFrame) << std::hex << c.key;
    }
    Keys({0x011B});   // Esc without a block beeps
    EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, 1);
}

TEST_F(KeyFixture, PageKeysTurnTheViewByWholePages) {
    // Three rows on the screen; the document's line count is 6.
    struct {
        int key, line, top;
        const char* caret;
        int newTop;
    } cases[] = {
        {0x4900, 5, 4, "2,0", 1},   // caret and view go up together
        {0x4900, 2, 1, "0,0", 0},   // not above line 0
        {0x5100, 0, 0, "3,0", 3},   // the caret would leave the bottom: the view turns
        {0x5100, 3, 3, "6,0", 5},   // the last page may show the line below the end
        {0x5100, 5, 4, "6,0", 4},   // the caret stays on the screen: the view stays
    };
    for (auto& c : cases) {
        TextWindowFixture::Caret(c.line, 0);
        window->Text.TopLineIndex = c.top;
        TextKeyCommand(window, c.key);
        EXPECT_EQ(Caret(), c.caret) << std::hex << c.key << std::dec << " from " << c.line;
        EXPECT_EQ(window->Text.TopLineIndex, c.newTop) << std::hex << c.key << std::dec << " from " << c.line;
    }
}

TEST_F(KeyFixture, WindowKeysActWithoutADocumentAndEditingKeysDoNot) {
    window->ActiveDataFile = nullptr;
    TextViewCalls.lastCommand = 0;
    TextKeyCommand(window, 0x1F13);   // Ctrl+S
    EXPECT_EQ(TextViewCalls.lastCommand, CMD_FILE_SAVE);
    TextKeyCommand(window, 0x2100);   // Alt+F: the File menu at the frame's next tick
    EXPECT_EQ(window->PendingMenuLetter, 'F');
    TextWindowFixture::Caret(1, 1);
    Keys({0x1E61, kDown, 0x3D00});
    EXPECT_EQ(Caret(), "1,1");
    RecordDispatchesOnly = true;
    RecordedDispatches().clear();
    TextKeyCommand(window, 0x2F16);   // Ctrl+V pastes as the graphic editors do
    RecordDispatchesOnly = false;
    ASSERT_EQ(RecordedDispatches().size(), 1u);
    EXPECT_EQ(RecordedDispatches()[0].code, uint32_t(CMD_EDIT_PASTE));
    TextViewCalls.barsRestored = 0;
    TextKeyCommand(window, 0x1900);   // Alt+P: nothing while no bar is hidden
    EXPECT_EQ(TextViewCalls.barsRestored, 0);
    window->BarsHidden = kAllBarsHidden;
    TextKeyCommand(window, 0x1900);
    EXPECT_EQ(TextViewCalls.barsRestored, 1);
    EXPECT_EQ(window->BarsHidden, 0u);
    TextKeyCommand(window, 0x1205);   // Ctrl+E: an empty text window becomes a PCB window
    EXPECT_EQ(EditorKindOf(window), kEditorPcb);
    window->ActiveDataFile = head;
    EXPECT_EQ(Text(), "alpha/be/gamma delta//last line");
}

TEST_F(KeyFixture, CtrlRRepaintsNowAndAgainWhenItsCountdownRunsOut) {
    uint32_t options = OptionFlags;
    OptionFlags |= kOptionSoundblasterTones;   // signals are played, so the fake names them
    LoadSoundResources();
    TextViewCalls.invalidated = 0;
    TextKeyCommand(window, 0x1312);
    EXPECT_EQ(TextViewCalls.invalidated, 1);
    EXPECT_EQ(TheSoundFake().played, std::vector<std::string>{SoundResourceName(kSoundPeep)});
    EXPECT_EQ(window->Text.RepaintCountdown, kRepaintLaterTicks);
    EXPECT_EQ(Text(), "alpha/be/gamma delta//last line");   // nothing typed
    for (int tick = 1; tick < kRepaintLaterTicks; tick++) CountDownTextRepaint(window);
    EXPECT_EQ(TextViewCalls.invalidated, 1);
    CountDownTextRepaint(window);
    EXPECT_EQ(TextViewCalls.invalidated, 2);
    CountDownTextRepaint(window);   // run out: no more repaints
    EXPECT_EQ(TextViewCalls.invalidated, 2);

    window->ActiveDataFile = nullptr;
    TextKeyCommand(window, 0x1312);
    EXPECT_EQ(window->Text.RepaintCountdown, 0);
    EXPECT_EQ(TheSoundFake().played.size(), 1u);   // no second peep
    window->ActiveDataFile = head;
    OptionFlags = options;
}

TEST_F(KeyFixture, FocusMovesWithoutANeighbourBeepAndKeepTheBlock) {
    for (int key : {0x70E0, 0x73E0, 0x74E0, 0x78E0, 0x4838, 0x4B34, 0x4D36, 0x5032}) {
        ResetSoundFake();
        TextWindowFixture::Caret(2, 1);
        TextViewCalls.focused = nullptr;
        TextKeyCommand(window, key);
        EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, 1) << std::hex << key;
        EXPECT_EQ(TextViewCalls.focused, nullptr) << std::hex << key;
        EXPECT_EQ(Text(), "alpha/be/gamma delta//last line") << std::hex << key;   // nothing typed
    }
}

TEST_F(KeyFixture, TheWheelScrollsWithinTheBarsAndZoomsWithCtrl) {
    // Three rows of six lines: the top line goes no further than 5.
    MouseWheelStep = 4;
    window->Text.CharWidth = 8;
    window->Text.TextClientWidth = 200;
    window->Text.WidestLineWidth = 100;   // 810 pixels: the view moves up to 611
    struct {
        int delta;
        bool ctrl, shift;
        int top, pixelsX;
    } steps[] = {
        {-120, false, false, 4, 0},   // a notch back: four lines down
        {-120, false, false, 5, 0},   // held at the end
        {120, false, false, 1, 0},
        {-120, false, true, 1, 64},   // Shift: 4 x 8 x 2 pixels sideways
        {-1200, false, true, 1, 611},
        {240, false, true, 1, 483},
    };
    for (auto& s : steps) {
        TextWheel(window, s.delta, s.ctrl, s.shift);
        EXPECT_EQ(window->Text.TopLineIndex, s.top) << s.delta << (s.shift ? " shift" : "");
        EXPECT_EQ(window->Text.ScrollPixelsX, s.pixelsX) << s.delta << (s.shift ? " shift" : "");
    }
    TextFontSpec saved = ScreenFont;
    ScreenFont.cellHeight = 3;
    TextWheel(window, 240, true, false);   // two notches forward: two steps smaller
    EXPECT_EQ(ScreenFont.cellHeight, 1);
    TextWheel(window, 120, true, false);   // at the limit, quietly
    EXPECT_EQ(ScreenFont.cellHeight, 1);
    TextViewCalls.scrolled = 0;
    TextWheel(window, -360, true, false);
    EXPECT_EQ(ScreenFont.cellHeight, 4);
    EXPECT_GT(TextViewCalls.scrolled, 0) << "the caret is made again in the new font's size and place";
    EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, 0);
    EXPECT_EQ(window->Text.TopLineIndex, 1);
    ScreenFont = saved;
}

TEST_F(KeyFixture, APreviewZoomsItsOwnFontAndBeepsAtTheLimits) {
    TextFontSpec screen = ScreenFont, preview = PreviewTextFont;
    window->SubWindowMark = kSubWindowMark;
    PreviewTextFont.cellHeight = kLargestFontHeight - 1;
    ZoomPreviewText(window, 1);
    EXPECT_EQ(PreviewTextFont.cellHeight, kLargestFontHeight);
    EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, 0);
    ZoomPreviewText(window, 1);   // held at the limit, with a beep
    EXPECT_EQ(PreviewTextFont.cellHeight, kLargestFontHeight);
    EXPECT_EQ(int(TheSoundFake().played.size()) + TheSoundFake().beeps, 1);
    TextWheel(window, -120, true, false);   // Ctrl+wheel in the preview: its font too
    EXPECT_EQ(PreviewTextFont.cellHeight, kLargestFontHeight);
    TextWheel(window, 240, true, false);
    EXPECT_EQ(PreviewTextFont.cellHeight, kLargestFontHeight - 2);
    EXPECT_EQ(ScreenFont.cellHeight, screen.cellHeight);
    window->SubWindowMark = kEditingWindowMark;
    ScreenFont = screen;
    PreviewTextFont = preview;
}

TEST(ShellCommand, TheDocumentGoesInAsOneQuotedArgument) {
    struct {
        const char* path;
        const char* setting;
        const char* program;
        const char* parameters;
        const char* folder;
    } cases[] = {
        {"C:\\my docs\\page one.htm", "C:\\Program Files\\Browser\\browse.exe", "C:\\Program Files\\Browser\\browse.exe",
         "\"C:\\my docs\\page one.htm\"", "C:\\my docs"},
        {"C:\\d\\a.tex", "C:\\tex\\tex.EXE -x %1", "C:\\tex\\tex.EXE", "-x \"C:\\d\\a.tex\"", "C:\\d"},
        {"C:\\d\\a.tex", "C:\\v\\view.exe %1.pdf -p", "C:\\v\\view.exe", "\"C:\\d\\a.pdf\" -p", "C:\\d"},
        {"a.c", "cc.exe", "cc.exe", "\"a.c\"", ""},
    };
    for (auto& c : cases) {
        ShellCommand command;
        ASSERT_TRUE(BuildShellCommand(c.path, c.setting, &command)) << c.path;
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(command.parameters, c.parameters);
        EXPECT_EQ(command.folder, c.folder);
    }
    ShellCommand command;
    EXPECT_FALSE(BuildShellCommand("C:\\d\\noext", "x.exe", &command));
    EXPECT_FALSE(BuildShellCommand("C:\\d\\a.c", "", &command));
}

}  // namespace
