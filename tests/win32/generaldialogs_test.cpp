// The small dialogs of the Help and Setup menus on real controls, opened by
// their menu commands in a frame: About names the program, the overview
// shows its text and ignores Enter, Setup Mouse Wheel confirms with Enter,
// Setup Shell Functions stores a typed entry and lists the stored ones; the
// file tab's Information command shows the document's name and counts;
// Setup Options moves its buttons below each page, stores the backup choice
// and asks before it registers a file type; Setup Preferences lists the
// settings and stores an edited value at once.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/win32/associations.h"
#include "format/backupcopies.h"
#include "shell/commandcodes.h"
#include "shell/openclose.h"
#include "shell/optionsettings.h"
#include "shell/win32/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

// Gives each test a fresh editing window and drives dialogs through that window's frame. A test
// hands Run a menu command, a caption and an action; the action works the controls and copies what
// it sees into the test's local variables, which are checked once Run has returned. Settings
// outlive the window, so the tests that store some put them back themselves.
class GeneralDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        window = CreateEditingWindow(NewEditingWindowRecord(1, 1), nullptr);
        // A fatal failure here leaves SetUp before the frame is read from a null window, and the
        // test body is not run.
        ASSERT_NE(window, nullptr);
        frame = Hwnd(window->Frame);
    }
    void TearDown() override {
        CloseEditingWindow(window);
        PumpFor(50);
    }
    // Runs the menu command; `action` drives the dialog with the caption.
    void Run(UINT command, const char* caption, std::function<void(HWND)> action) {
        // The action is armed before the command goes out: SendMessageA returns only when the
        // frame has handled the command, and a modal dialog keeps it waiting until it closes.
        DriveDialogWhenUp(caption, std::move(action));
        SendMessageA(frame, WM_COMMAND, command, 0);
        EXPECT_TRUE(DrivenDialogActed) << caption;
    }
    static std::string Text(HWND dialog, int id) {
        // The zeroed buffer makes a control without text read as an empty string; text beyond 4095
        // characters is cut.
        char text[4096] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    static void Shoot(HWND dialog, const char* name) {
        // Lets pending paint messages through, so the picture shows the controls in their present
        // state.
        PumpFor(100);
        WriteFramePng(dialog, TestOutputFolder() + "dialog-" + name + ".png");
    }
    EditingWindow* window = nullptr;
    HWND frame = nullptr;
};

}  // namespace

TEST_F(GeneralDialogs, AboutAndTheOverviewShowTheirTexts) {
    std::string product;
    Run(CMD_HELP_ABOUT, "About Quorvanta", [&](HWND d) {
        product = Text(d, 35073);
        Shoot(d, "HelpAbout");
        PressButton(d, 39320);
    });
    EXPECT_EQ(product, "Quorvanta");

    std::string text;
    bool stayed = false;
    Run(CMD_HELP_OVERVIEW, "Functional Overview", [&](HWND d) {
        text = Text(d, 5201);
        SendMessageA(d, WM_COMMAND, 39321, 0);   // Enter: nothing
        // Both checks are needed, because a modal dialog that has been ended is hidden first and
        // destroyed only when its loop finishes.
        stayed = IsWindow(d) && IsWindowVisible(d);
        Shoot(d, "HelpOverview");
        PressButton(d, 39320);
    });
    EXPECT_NE(text.find("text editor"), std::string::npos) << "the text window's overview";
    EXPECT_TRUE(stayed);
}

TEST_F(GeneralDialogs, MouseWheelConfirmsWithEnter) {
    Run(CMD_SETUP_MOUSE_WHEEL, "Setup Mouse Wheel", [](HWND d) {
        TypeInto(d, 2400, "7");
        SendMessageA(d, WM_COMMAND, 39321, 0);
    });
    char value[16] = {};
    GetSetting("Mouse Wheel Step", value, sizeof value);
    EXPECT_STREQ(value, "7");
    // Confirming must reach both places: the stored setting, read back above as text, and the
    // variable already in use.
    EXPECT_EQ(MouseWheelStep, 7);
    // Removed again so that later tests do not find the step of 7.
    DeleteSetting("Mouse Wheel Step");
    ResetOptionSettings();
}

TEST_F(GeneralDialogs, ShellFunctionsStoreTheTypedEntryAndListTheStoredOnes) {
    SetSetting("Shell for .PDF files", "C:\\Tools\\reader.exe /s %1");
    std::string first, application, commandLine;
    int count = 0;
    Run(CMD_SETUP_SHELL_EXECUTE, "Setup Shell Functions", [&](HWND d) {
        HWND list = GetDlgItem(d, 2500);
        count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the notification is sent by hand
        // to make the dialog fill its fields for the row.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(2500, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        application = Text(d, 2502);
        commandLine = Text(d, 2503);
        SendMessageA(list, LB_SETCURSEL, WPARAM(count - 1), 0);   // "<new>"
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(2500, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        TypeInto(d, 2501, "txt");
        TypeInto(d, 2502, "C:\\Tools\\view.exe");
        TypeInto(d, 2503, "%1");
        Shoot(d, "ShellExecute");
        PressButton(d, 2599);
    });
    EXPECT_EQ(count, 2) << "the stored entry and <new>";
    // The stored line is split at the space after the program: the application field gets the
    // path, the command line field gets "/s %1".
    EXPECT_EQ(application, "C:\\Tools\\reader.exe");
    EXPECT_EQ(commandLine, "/s %1");
    char value[256] = {};
    // The typed "txt" gains its dot in the setting's name, and the two fields are joined with one
    // space.
    GetSetting("Shell for .txt files", value, sizeof value);
    EXPECT_STREQ(value, "C:\\Tools\\view.exe %1");
    // The first entry was selected but not edited, so it must come through the confirmation
    // unchanged.
    GetSetting("Shell for .PDF files", value, sizeof value);
    EXPECT_STREQ(value, "C:\\Tools\\reader.exe /s %1");
    DeleteSetting("Shell for .txt files");
    DeleteSetting("Shell for .PDF files");
}

TEST_F(GeneralDialogs, InformationShowsTheActiveDocumentsNameAndCounts) {
    Cell* head = CreateDataFile(window, "C:\\boards\\info.pcb", 2u << 16);
    ASSERT_NE(head, nullptr);
    window->ActiveDataFile = head;
    // The board's single pad, which the dialog has to count as one through-hole pad.
    NewPadItem(head, 1, 1, 3, 0.06, 0.06, 0.03, 0.5, 0.5, 0.0, 1, nullptr, nullptr);
    std::string path, file, throughHolePads;
    Run(CMD_TAB_INFORMATION, "File Information", [&](HWND d) {
        path = Text(d, 1102);
        file = Text(d, 1103);
        throughHolePads = Text(d, 1107);
        Shoot(d, "FileInformation");
        PressButton(d, 39320);
    });
    // The full name is shown in two parts, the folder without its closing backslash.
    EXPECT_EQ(path, "C:\\boards");
    EXPECT_EQ(file, "info.pcb");
    EXPECT_EQ(throughHolePads, "1");
}

TEST_F(GeneralDialogs, SetupOptionsPagesTheBackupChoiceAndTheRegistrationQuestion) {
    // With both arguments 0 the call serves here to read the registered types as bits; bit 0
    // belongs to the type ticked below.
    const uint32_t registeredBefore = RegisterFileAssociations(0, 0);
    int confirmTopGeneral = 0, confirmTopBackup = 0;
    bool asked = false;
    Run(CMD_SETUP_OPTIONS, "Setup Options", [&](HWND d) {
        RECT r;
        GetWindowRect(GetDlgItem(d, 4351), &r);
        confirmTopGeneral = r.top;
        Shoot(d, "SetupOptions");
        // The "File Backup" page: its controls show, the buttons move up to it.
        ChooseDialogTab(d, 4096, 3);
        GetWindowRect(GetDlgItem(d, 4351), &r);
        confirmTopBackup = r.top;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 5127)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 4385))) << "the General page is hidden";
        Shoot(d, "SetupOptions-Backup");
        PressButton(d, 5127);   // the recycle bin
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 5126))) << "no levels with the recycle bin";
        // A file type ticked: the question comes, answered No.
        CheckDlgButton(d, 4625, (registeredBefore & 1) ? BST_UNCHECKED : BST_CHECKED);
        // Armed before the button is pressed, because the question comes up while that press is
        // being handled.
        DriveDialogWhenUp("File Association Warning", [&](HWND box) {
            asked = true;
            // Posted, not sent, so this action returns before the box acts on the answer.
            PostMessageA(box, WM_COMMAND, IDNO, 0);
        });
        PressButton(d, 4351);
    });
    // Screen coordinates grow downwards, so a smaller top means the button has moved up.
    EXPECT_LT(confirmTopBackup, confirmTopGeneral) << "the backup page is shorter";
    char value[16] = {};
    GetSetting("Backup Levels", value, sizeof value);
    // Choosing the recycle bin is stored as a level count of -1.
    EXPECT_STREQ(value, "-1");
    EXPECT_EQ(BackupLevelCount, -1);
    // If bit 0 was already set, the box was unticked instead, so there is no registration question
    // to check.
    if (!(registeredBefore & 1)) {
        EXPECT_TRUE(asked) << "registering asks first";
        EXPECT_EQ(RegisterFileAssociations(0, 0), registeredBefore) << "No registers nothing";
    }
    DeleteSetting("Backup Levels");
    ResetOptionSettings();
}

TEST_F(GeneralDialogs, SetupPreferencesListsTheSettingsAndStoresAnEditedValue) {
    SetSetting("Display Status Bar", "Yes");
    SetSetting("Re-Open List", "C:\\a.txt");
    int rows = 0;
    bool listed = false;
    Run(CMD_SETUP_USER_PREFERENCES, "Setup Preferences", [&](HWND d) {
        HWND list = GetDlgItem(d, 4352);
        rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < rows; i++) {
            char name[128] = {};
            LVITEMA item = {};
            // Column 1 holds the setting's name, by which the row is found.
            item.iSubItem = 1;
            item.pszText = name;
            item.cchTextMax = sizeof name;
            SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            EXPECT_STRNE(name, "Re-Open List");
            if (std::string(name) == "Display Status Bar") {
                listed = true;
                // Unlike the list box above, a list view notifies its parent of a state change
                // itself, so the fields fill without a message sent by hand.
                ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            }
        }
        EXPECT_EQ(Text(d, 1102), "Display Status Bar");
        TypeInto(d, 1104, "No");
        PressButton(d, 4350);   // New: the edited row takes the fields
        PressButton(d, 4350);   // a second new row, never named
        Shoot(d, "UserPreferences");
        PressButton(d, 4351);
    });
    EXPECT_TRUE(listed);
    EXPECT_GT(rows, 0);
    char value[16] = {};
    GetSetting("Display Status Bar", value, sizeof value);
    EXPECT_STREQ(value, "No");
    // -1 tells that no such setting exists: the row left unnamed was not stored.
    EXPECT_EQ(GetSetting("<new item>", value, sizeof value), -1);
    SetSetting("Display Status Bar", "Yes");
    DeleteSetting("Re-Open List");
    ResetOptionSettings();
}

// An astro image made by File New gets the astro editor with its Astro menu,
// also when its first Save As is cancelled, so the stacking wizard is there.
TEST_F(GeneralDialogs, NewAstroImageKeepsTheAstroMenuAfterTheSaveAsIsCancelled) {
    bool saveAsUp = false;
    Run(CMD_FILE_NEW_GRAPHICS, "Select New File Type", [&](HWND dialog) {
        SendClickOn(GetDlgItem(dialog, 1226));
        // The click arrives as queued input, so Enter must wait until the choice is really
        // checked, for at most two seconds.
        PumpUntil([&] { return SendMessageA(GetDlgItem(dialog, 1226), BM_GETCHECK, 0, 0) == BST_CHECKED; }, 2000);
        // Armed inside the first dialog's action, before the Enter that leads to the Save As box.
        DriveDialogWhenUp("Save As", [&](HWND box) {
            saveAsUp = true;
            Shoot(box, "new-astro-save-as");
            // Simulated keys go to the foreground window, so the box has to be in front to receive
            // Escape.
            SetForegroundWindow(box);
            SendKey(VK_ESCAPE);
        });
        SendKey(VK_RETURN);
    });
    // Gives the Save As action up to five seconds to run before its result is checked.
    PumpUntil([&] { return DrivenDialogActed; }, 5000);
    EXPECT_TRUE(saveAsUp);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    EXPECT_EQ(EditorKindOf(window), kEditorAstro);
    HMENU bar = GetMenu(frame);
    bool astro = false;
    for (int i = 0; i < GetMenuItemCount(bar); i++) {
        char text[64] = {};
        GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
        // The menu text keeps its mnemonic mark, so the ampersand is part of the comparison.
        if (std::string(text) == "&Astro") astro = true;
    }
    EXPECT_TRUE(astro);
    WriteFramePng(frame, TestOutputFolder() + "new-astro-window.png");
}
