// The text window on a real desktop: a C file opened in a text window is
// shown in its syntax colours, typed keys edit it, Save writes it, and the
// clipboard carries blocks to other programs and back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "platform/clipboard.h"
#include "shell/openclose.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/testfiles.h"
#include "tests/win32/window_helpers.h"
#include "text/textclip.h"
#include "text/textcolour.h"
#include "text/win32/textsearchdialog.h"
#include "text/textedit.h"
#include "text/textpaint.h"
#include "core/textchain.h"

namespace {

const char kSample[] = "int main(void)\r\n{\r\n\tx = 0x1F; // int\r\n\treturn 0;\r\n}\r\n";

class TextWindow : public ::testing::Test {
protected:
    // A failed assertion in here keeps the test body from running, so the tests use window, frame
    // and view without checking them. The view needs the focus and the file must be written before
    // it is opened.
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
        path = TempFilePath("qv-text-main.c");
        std::ofstream(path, std::ios::binary) << kSample;
        window = OpenQueuedFileWindow(path);
        ASSERT_NE(window, nullptr);
        frame = Hwnd(window->Frame);
        view = Hwnd(window->View);
        MoveWindow(frame, 40, 40, 640, 480, TRUE);
        SetForegroundWindow(frame);
        SetFocus(view);
        PumpFor(300);
    }
    void TearDown() override {
        CloseAllWindows();
        DeleteFileA(path.c_str());
    }
    // A key pressed and released at the view, by its scan code.
    void Press(UINT virtualKey, UINT scan) {
        // Bit 0 is a repeat count of 1 and the scan code starts at bit 16; the release also sets
        // bits 30 and 31, key was down and key goes up. For X, scan 0x2D, that makes 0x002D0001
        // and then 0xC02D0001. Sent straight to the view, the keys pass no message loop that would
        // translate them to WM_CHAR.
        SendMessageA(view, WM_KEYDOWN, virtualKey, LPARAM(1 | (scan << 16)));
        SendMessageA(view, WM_KEYUP, virtualKey, LPARAM(1 | (scan << 16) | (3u << 30)));
    }
    // A width or height of zero or less means that the font has not been measured yet; the mouse
    // test divides its clicks by these sizes.
    void EnsureTextMeasured() {
        if (window->Text.CharWidth <= 0 || window->Text.LineHeight <= 0) MeasureTextFont(window, ScreenFont);
    }
    int Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        int n = 0;
        for (uint32_t p : pixels) n += p == colour;
        return n;
    }

    std::string path;
    EditingWindow* window = nullptr;
    HWND frame = nullptr, view = nullptr;
};

TEST_F(TextWindow, ShowsTheFileInItsColoursTypedKeysEditItAndSaveWritesIt) {
    // Paints what is still pending, so that the screenshot shows the text and not an older state.
    UpdateWindow(view);
    RECT client;
    GetClientRect(view, &client);
    std::vector<uint32_t> shot = Screenshot(view, client.right, client.bottom);
    // Count takes exact matches only, so blended edge pixels of smoothed letters are not counted;
    // more than ten solid ones are enough.
    EXPECT_GT(Count(shot, SyntaxColors[kColourKeyword]), 10) << "int, void, return in green";
    EXPECT_GT(Count(shot, SyntaxColors[kColourNumber]), 10) << "0x1F and 0 in magenta";
    EXPECT_GT(Count(shot, SyntaxColors[kColourComment]), 10) << "the comment in blue";
    EXPECT_GT(Count(shot, 0x000000), 10) << "plain text in black";

    // The caret stands at the start of the file after opening. The key code is the capital letter,
    // but without Shift it types a small x.
    Press('X', 0x2D);                // x
    Press(VK_RETURN, 0x1C);          // split the line after it
    EXPECT_EQ(TextLineString(TextLineAt(window, 0)), "x");
    EXPECT_EQ(TextLineString(TextLineAt(window, 1)), "int main(void)");
    Press(VK_BACK, 0x0E);            // Backspace at column 0 joins nothing
    Press(VK_DELETE, 0x53);          // Delete takes the 'i'
    EXPECT_EQ(TextLineString(TextLineAt(window, 1)), "nt main(void)");

    SendMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    PumpFor(200);
    // The line made by Return is written with CR LF like the others, and the tab is still a tab.
    EXPECT_EQ(testfiles::ReadWholeFile(path), "x\r\nnt main(void)\r\n{\r\n\tx = 0x1F; // int\r\n\treturn 0;\r\n}\r\n");
}

TEST_F(TextWindow, BlocksGoThroughTheRealClipboardAndComeBack) {
    struct {
        int flags, l1, c1, l2, c2;
        const char* text;
    } cases[] = {
        {kBlockStream, 0, 4, 0, 8, "main"},
        {kBlockStream, 0, 4, 1, 1, "main(void)\r\n{"},
        {kBlockColumn, 2, 8, 3, 9, "x\r\nre\r\n"},   // trailing blanks of several lines go
        {kBlockLines, 3, 0, 4, 0, "\treturn 0;\r\n}\r\n"},
    };
    for (auto& c : cases) {
        window->Text.BlockFlags = c.flags | kBlockMarked;
        window->Text.BlockStartLine = c.l1;
        window->Text.BlockStartColumn = c.c1;
        window->Text.BlockEndLine = c.l2;
        window->Text.BlockEndColumn = c.c2;
        ASSERT_EQ(CopyTextBlock(window), 1);
        // Other programs read plain text.
        ASSERT_TRUE(OpenClipboard(nullptr));
        // The handle belongs to the clipboard, so it is not freed, and the text is copied into a
        // string before the clipboard is closed.
        HANDLE data = GetClipboardData(CF_TEXT);
        std::string text = data ? static_cast<const char*>(GlobalLock(data)) : "";
        if (data) GlobalUnlock(data);
        CloseClipboard();
        EXPECT_EQ(text, c.text);
        // And the block comes back as it went.
        std::string before;
        for (int i = 0; i < 5; i++) before += TextLineString(TextLineAt(window, i)) + "/";
        // The caret goes behind the "}" of the last line. The line cell is cleared along with each
        // change of the index, so that the cell of the former line is not used for the new one.
        window->Text.CaretLineIndex = 4;
        window->Text.CaretColumn = 1;
        window->Text.CaretLineCell = nullptr;
        ASSERT_EQ(TextPasteCommand(window), 1);
        // One undo must take back the whole paste, however many lines it had; the five lines are
        // compared as one string.
        SendMessageA(view, WM_COMMAND, CMD_UNDO_EVENT, 0);
        std::string after;
        for (int i = 0; i < 5; i++) after += TextLineString(TextLineAt(window, i)) + "/";
        EXPECT_EQ(after, before) << c.text;
    }
    // Text of another program: CR LF, LF and a NUL that ends it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Nine bytes with the closing NUL. The 'd' lies behind the first NUL and must not be pasted.
    const char other[] = "a\r\nb\nc\0d";
    // The clipboard needs a movable block. Once SetClipboardData has taken it, it belongs to the
    // system and must not be freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof other);
    memcpy(GlobalLock(block), other, sizeof other);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    window->Text.CaretLineIndex = 0;
    window->Text.CaretColumn = 0;
    window->Text.CaretLineCell = nullptr;
    ASSERT_EQ(TextPasteCommand(window), 1);
    EXPECT_EQ(TextLineString(TextLineAt(window, 0)), "a");
    EXPECT_EQ(TextLineString(TextLineAt(window, 1)), "b");
    // The last piece, "c", has no line end, so it runs on into the line that stood at the caret.
    EXPECT_EQ(TextLineString(TextLineAt(window, 2)), "cint main(void)");
}

// Answers whichever search dialog is open, as a user would.
TEST_F(TextWindow, APictureOnTheRealClipboardOpensAsAPixelDocument) {
    // Two by one pixels in 24 bits, as another program puts a picture.
    std::string dib(40, '\0');
    // The header fields are little-endian and small, so their low bytes suffice: size 40, width 2
    // at offset 4, height 1 at 8, one plane at 12, 24 bits at 14. The rest stays zero, which means
    // uncompressed.
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 24;
    // Two pixels in blue, green, red order, a blue one and a red one, take 6 bytes, and 2 more
    // fill the row up to a multiple of 4. The length is given because the string would otherwise
    // end at the first NUL.
    dib += std::string("\xFF\0\0\0\0\xFF\0\0", 8);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
    std::string got;
    ASSERT_EQ(GetClipboardPicture(window->Frame, &got), 1);
    EXPECT_EQ(got.substr(0, dib.size()), dib);   // the system may round the block up

    Cell* text = window->ActiveDataFile;
    // The text paste command finds a picture and opens it as a new active document instead of
    // inserting into the text.
    SendMessageA(view, WM_COMMAND, CMD_TEXT_PASTE, 0);
    PumpFor(200);
    Cell* image = window->ActiveDataFile;
    ASSERT_NE(image, text);
    EXPECT_EQ(image, FindDataFile(window, "Clipboard Image"));
    EXPECT_EQ(EditorKindOf(window), kEditorPixel);
    char viewClass[32] = "";
    // The view is taken from the record again, as the fixture's view was read when the window
    // showed text.
    GetClassNameA(Hwnd(window->View), viewClass, sizeof viewClass);
    EXPECT_STREQ(viewClass, "QuorPix");
    int pictures = 0;
    // The members form a ring that leads back to the document itself, which ends the loop. Header
    // records are passed over before the kind is asked for.
    for (Cell* m = NextMember(image); m != image; m = NextMember(m))
        pictures += m->tag != kTagHeaderRecord && ItemKind(m) == kItemPixelArray;
    EXPECT_EQ(pictures, 1);
    Cell* first = NextMember(text);   // the text document is not touched
    while (first != text && first->tag != kTagTextLine) first = NextMember(first);
    EXPECT_EQ(TextLineString(first), "int main(void)");

    // Without a picture the clipboard's text is pasted as ever.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(GetClipboardPicture(window->Frame, &got), 0);
}

struct DialogScript {
    const char* search;
    const char* replacement;
    const char* line;
    int confirmAnswer;   // 2193 yes, 2194 no, 2195 all
};
// A timer callback gets no pointer of the caller's, so the answers lie here. Set them before
// sending the command that opens the dialog.
DialogScript script;

// Called from the open dialog's own message loop. The fields are filled first, then the button's
// command is posted, so the dialog handles it after this callback has returned. The timer keeps
// running, so Replace Text is answered on one tick and the confirmation that follows it on a later
// one.
void CALLBACK AnswerSearchDialogs(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = FindWindowA(nullptr, "Goto Line")) {
        SetDlgItemTextA(box, 2200, script.line);
        PostMessageA(box, WM_COMMAND, 2299, 0);
    } else if (HWND box = FindWindowA(nullptr, "Locate Text")) {
        SetDlgItemTextA(box, 2100, script.search);
        PostMessageA(box, WM_COMMAND, 2199, 0);
    } else if (HWND box = FindWindowA(nullptr, "Replace Text")) {
        SetDlgItemTextA(box, 2100, script.search);
        SetDlgItemTextA(box, 2101, script.replacement);
        PostMessageA(box, WM_COMMAND, 2197, 0);
    } else if (HWND box = FindWindowA(nullptr, "Confirm Replacement")) {
        PostMessageA(box, WM_COMMAND, WPARAM(script.confirmAnswer), 0);
    }
}

TEST_F(TextWindow, FindReplaceAndGoToLineThroughTheirDialogs) {
    UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerSearchDialogs);
    script = {"return", "", "4", 2195};
    // Blocks until the dialog is answered and closed. Lines are counted from 1 in the dialog and
    // from 0 in the record, so "4" gives index 3.
    SendMessageA(view, WM_COMMAND, CMD_TEXT_GOTO_LINE, 0);
    EXPECT_EQ(window->Text.CaretLineIndex, 3);
    EXPECT_EQ(window->Text.CaretColumn, 0);

    window->Text.CaretLineIndex = 0;
    window->Text.CaretLineCell = nullptr;
    SendMessageA(view, WM_COMMAND, CMD_TEXT_FIND, 0);
    EXPECT_EQ(window->Text.CaretLineIndex, 3);
    EXPECT_EQ(window->Text.CaretColumn, 8);
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);

    script = {"0", "zero", "", 2195};   // All at the first hit
    window->Text.CaretLineIndex = 0;
    window->Text.CaretColumn = 0;
    window->Text.CaretLineCell = nullptr;
    // The search is for bare text, not whole words: the first hit is the 0 of 0x1F, and All then
    // also takes the one in "return 0".
    SendMessageA(view, WM_COMMAND, CMD_TEXT_REPLACE, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(TextLineString(TextLineAt(window, 2)), "\tx = zerox1F; // int");
    EXPECT_EQ(TextLineString(TextLineAt(window, 3)), "\treturn zero;");
}

// The confirmation answered by a key press on its "&All" button, as a user
// answers it with the keyboard.
void CALLBACK PressAllInConfirmation(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA(nullptr, "Confirm Replacement");
    if (!box) return;
    // SendInput reaches whatever has the keyboard, so the box must be in front and its button
    // focused first. A button is clicked when the space bar is released, hence both the press and
    // the release.
    SetForegroundWindow(box);
    SetFocus(GetDlgItem(box, 2195));
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_SPACE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// Replace All is one undo step, and the view shows each change at once: no
// part of it waits for a later paint.
TEST_F(TextWindow, ReplaceAllIsUndoneAndRedoneWholeAndShownAtOnce) {
    RECT pending;
    UINT_PTR answer = SetTimer(nullptr, 0, 100, AnswerSearchDialogs);
    UINT_PTR press = SetTimer(nullptr, 0, 150, PressAllInConfirmation);
    // The search timer still fills in Replace Text, but for the confirmation it posts command 0,
    // which is none of the three answers, so the box stays for the key press.
    script = {"0", "zero", "", 0};   // the confirmation is left to the key press
    SendMessageA(view, WM_COMMAND, CMD_TEXT_REPLACE, 0);
    KillTimer(nullptr, answer);
    KillTimer(nullptr, press);
    EXPECT_EQ(TextLineString(TextLineAt(window, 2)), "\tx = zerox1F; // int");
    EXPECT_EQ(TextLineString(TextLineAt(window, 3)), "\treturn zero;");
    // GetUpdateRect is true while any part of the view waits for painting. It is asked before
    // messages are pumped or the picture is written, since either could paint the rest and hide a
    // delay.
    EXPECT_FALSE(GetUpdateRect(view, &pending, FALSE)) << "Replace All painted later";
    WriteFramePng(frame, TestOutputFolder() + "replace-all.png");

    // A single undo must bring back both lines, and the single redo below must change both again.
    SendMessageA(view, WM_COMMAND, CMD_UNDO_EVENT, 0);
    EXPECT_EQ(TextLineString(TextLineAt(window, 2)), "\tx = 0x1F; // int");
    EXPECT_EQ(TextLineString(TextLineAt(window, 3)), "\treturn 0;");
    EXPECT_FALSE(GetUpdateRect(view, &pending, FALSE)) << "Undo painted later";
    EXPECT_FALSE(window->ActiveDataFile->subType & 0x80) << "undone back to the file as read";
    WriteFramePng(frame, TestOutputFolder() + "replace-all-undone.png");

    SendMessageA(view, WM_COMMAND, CMD_REDO_EVENT, 0);
    EXPECT_EQ(TextLineString(TextLineAt(window, 2)), "\tx = zerox1F; // int");
    EXPECT_EQ(TextLineString(TextLineAt(window, 3)), "\treturn zero;");

    script = {"", "", "5", 0};
    answer = SetTimer(nullptr, 0, 100, AnswerSearchDialogs);
    SendMessageA(view, WM_COMMAND, CMD_TEXT_GOTO_LINE, 0);
    KillTimer(nullptr, answer);
    EXPECT_EQ(window->Text.CaretLineIndex, 4);
    EXPECT_FALSE(GetUpdateRect(view, &pending, FALSE)) << "Go To painted later";
}

// The pop-up menu runs its own loop inside the right click, and only ending the menu from a timer
// lets that SendMessage return.
void CALLBACK CloseAnyMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

TEST_F(TextWindow, ARightClickMarksTheWordAndCtrlWheelZooms) {
    EnsureTextMeasured();
    // "main" on the first line, clicked on its 'a'; the pop-up is closed
    // by a timer as soon as it shows.
    int x = 5 * window->Text.CharWidth + window->Text.CharWidth / 2 - window->Text.ScrollPixelsX;
    // Half a line down and half a character in, the click falls well inside the 'a' at column 5.
    // "main" takes columns 4 to 7, so the block ends at 8, the column after it.
    int y = window->Text.LineHeight / 2;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, CloseAnyMenu);
    SendMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    KillTimer(nullptr, timer);
    SendMessageA(view, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(window->Text.BlockFlags, kBlockStream | kBlockMarked);
    EXPECT_EQ(window->Text.BlockStartColumn, 4);
    EXPECT_EQ(window->Text.BlockEndColumn, 8);
    EXPECT_EQ(TextLineString(TextLineAt(window, 0)), "int main(void)");

    int height = ScreenFont.cellHeight;
    // A notch is 120, so -240 is two notches towards the user, and each makes the font one larger,
    // up to the limit. The height read before is compared, so the test depends on no certain font
    // size.
    SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-240)), MAKELPARAM(100, 100));
    EXPECT_EQ(ScreenFont.cellHeight, std::min(height + 2, kLargestFontHeight));
    // Two notches back must restore the height, which holds only if the limit did not cut the
    // first step short.
    SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 240), MAKELPARAM(100, 100));
    EXPECT_EQ(ScreenFont.cellHeight, height);
}

}  // namespace

namespace {
// Tries all four titles on each tick, so one timer serves whichever dialog the loop below has
// open.
void CALLBACK EscapeAnyDialog(HWND, UINT, UINT_PTR, DWORD) {
    for (const char* title : {"Goto Line", "Locate Text", "Replace Text", "Confirm Replacement"})
        if (HWND box = FindWindowA(nullptr, title)) PostMessageA(box, WM_COMMAND, 39320, 0);
}
}  // namespace

TEST(TextSearchDialogs, EachOpensAndEscapes) {
    UINT_PTR timer = SetTimer(nullptr, 0, 100, EscapeAnyDialog);
    for (const char* name : {"GotoLine", "LocateText", "ReplaceText", "ReplaceConfirm"}) {
        // The last argument tells the shared procedure which dialog it runs. The first letter
        // settles G and L; the two others both begin with "Replace", so the letter at index 7
        // decides: T for ReplaceText, C for ReplaceConfirm, which gets 17763.
        INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), name, nullptr, TextSearchProc,
                                         name[0] == 'G' ? CMD_TEXT_GOTO_LINE : name[0] == 'L' ? CMD_TEXT_FIND
                                                                            : name[7] == 'T' ? CMD_TEXT_REPLACE : 17763);
        // A dialog that cannot be created returns -1, so 0 also shows that the template was found.
        EXPECT_EQ(answer, 0) << name;
    }
    KillTimer(nullptr, timer);
}
