// The file dialogs end to end on the real system: File Open picks a file
// through the program's own dialog with its preview, Save As writes it under
// a new name through the system's save dialog with the export filter of the
// hook, the File Recall dialog opens it again, and a large load shows the
// progress box. Screenshots of the Open and Re-Call dialogs are written
// beside the test binary's working folder.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/settings.h"
#include "format/savefile.h"
#include "shell/commandcodes.h"
#include "shell/filecommands.h"
#include "shell/frametimer.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

HWND FrameOfTest;
int Step;
bool Done;
std::string Seen;   // what the driver saw in the dialog
std::string Failure;

// The visible dialog of this thread owned by the frame that has the control.
HWND DialogWith(int control) {
    struct Search {
        int control;
        HWND found;
    } search = {control, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && ClassOf(window) == "#32770" &&
                (GetDlgItem(window, s->control) || FindWindowExA(window, nullptr, "#32770", nullptr))) {
                if (GetDlgItem(window, s->control)) s->found = window;
                for (HWND child = FindWindowExA(window, nullptr, "#32770", nullptr); child && !s->found;
                     child = FindWindowExA(window, child, "#32770", nullptr))
                    if (GetDlgItem(child, s->control)) s->found = window;
            }
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string FieldText(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Beside the test binary: the Open dialog changes the current folder.
std::string ShotPath(const char* name) { return ThisFolder() + name; }

TIMERPROC Driver;
int Ticks;
int TickLimit;

// Cancels every dialog of this thread: a driver that cannot find its dialog
// must not leave the test waiting in the dialog's loop for ever.
void CancelDialogs() {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            if (ClassOf(window) == "#32770" && IsWindowVisible(window)) {
                std::fprintf(stderr, "cancelling dialog \"%s\"\n", TextOf(window).c_str());
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            }
            return TRUE;
        },
        0);
}

void CALLBACK DriveWithLimit(HWND window, UINT message, UINT_PTR id, DWORD time) {
    if (++Ticks > TickLimit && !Done) {
        Failure = "the dialog was not found or not finished";
        Done = true;
        CancelDialogs();
        return;
    }
    Driver(window, message, id, time);
}

// Runs the command on the frame while `drive` is called every 150 ms inside
// the dialog's own message loop; ends when the driver says so, or with the
// dialogs cancelled after the time.
void RunDriven(UINT command, TIMERPROC drive, int milliseconds) {
    Step = 0;
    Ticks = 0;
    TickLimit = milliseconds / 150;
    Done = false;
    Seen.clear();
    Failure.clear();
    Driver = drive;
    UINT_PTR timer = SetTimer(nullptr, 0, 150, DriveWithLimit);
    PostMessageA(FrameOfTest, WM_COMMAND, command, 0);
    PumpUntil([] { return Done; }, milliseconds + 5000);
    KillTimer(nullptr, timer);
}

std::string OpenPath, SavedStem, SavedPath;

// The list ends left of the preview panel and of every control in its column.
bool ListClearOfPanel(HWND dialog) {
    RECT list, panel, escape;
    GetWindowRect(GetDlgItem(dialog, 1410), &list);
    GetWindowRect(GetDlgItem(dialog, 1420), &panel);
    GetWindowRect(GetDlgItem(dialog, 39320), &escape);
    return list.right < panel.left && list.right < escape.left && panel.right <= escape.right + 1;
}

void CALLBACK DriveOpen(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = DialogWith(1951);
    if (!dialog || Done) return;
    switch (Step++) {
    case 0: {   // type the path and press Enter in the box: the preview loads it
        HWND combo = GetDlgItem(dialog, 1938);
        SetWindowTextA(combo, OpenPath.c_str());
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1938, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
        SetFocus(combo);
        SendMessageA(dialog, WM_COMMAND, 39321, 0);   // what Enter gives
        break;
    }
    case 1:
        Seen = FieldText(dialog, 1432) + "|" + FieldText(dialog, 1435);
        SetForegroundWindow(dialog);
        break;
    case 2:
        if (!WriteFramePng(dialog, ShotPath("fileopen-dialog.png"))) Failure = "no Open screenshot";
        if (!ListClearOfPanel(dialog)) Failure = "the preview panel lies over the list";
        MoveWindow(dialog, 30, 30, 520, 380, TRUE);   // small: the column keeps its place beside the list
        break;
    case 3:
        if (!WriteFramePng(dialog, ShotPath("fileopen-dialog-small.png"))) Failure = "no small Open screenshot";
        if (!ListClearOfPanel(dialog)) Failure = "the preview panel lies over the list when small";
        SendMessageA(dialog, WM_COMMAND, 1949, 0);   // Confirm
        Done = true;
        break;
    default:
        break;
    }
}

void CALLBACK DriveSaveAs(HWND, UINT, UINT_PTR, DWORD) {
    HWND common = DialogWith(1997);
    if (!common || Done) return;
    HWND child = nullptr;
    for (HWND c = FindWindowExA(common, nullptr, "#32770", nullptr); c; c = FindWindowExA(common, c, "#32770", nullptr))
        if (GetDlgItem(c, 1997)) child = c;
    if (!child) return;
    switch (Step++) {
    case 0:   // a name without a suffix, then the export filter puts it on
        SetDlgItemTextA(common, 1152, SavedStem.c_str());
        SetDlgItemTextA(common, 1148, SavedStem.c_str());
        SendDlgItemMessageA(child, 1460, CB_SETCURSEL, 0, 0);
        SendMessageA(child, WM_COMMAND, MAKEWPARAM(1460, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(child, 1460)));
        break;
    case 1: {
        char name[MAX_PATH] = "";
        CommDlg_OpenSave_GetSpec(common, name, sizeof name);
        Seen = name;
        PostMessageA(common, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(common, IDOK)));
        Done = true;
        break;
    }
    default:
        break;
    }
}

void CALLBACK DriveRecall(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = DialogWith(1945);
    if (!dialog || Done) return;
    HWND list = GetDlgItem(dialog, 1410);
    switch (Step++) {
    case 0:   // the newest entry: the file just saved
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        break;
    case 1:
        Seen = FieldText(dialog, 1432);
        SetForegroundWindow(dialog);
        break;
    case 2:
        if (!WriteFramePng(dialog, ShotPath("filerecall-dialog.png"))) Failure = "no Re-Call screenshot";
        if (!ListClearOfPanel(dialog)) Failure = "the preview panel lies over the Re-Call list";
        SendMessageA(dialog, WM_COMMAND, 1945, 0);
        Done = true;
        break;
    default:
        break;
    }
}

int ProgressBarsMade;
LRESULT CALLBACK CountProgressBars(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (HIWORD(reinterpret_cast<uintptr_t>(create->lpszClass)) && lstrcmpiA(create->lpszClass, PROGRESS_CLASSA) == 0)
            ProgressBarsMade++;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string ShownName(EditingWindow* window) {
    if (!window->ActiveDataFile) return "";
    std::string path = DocumentPath(window->ActiveDataFile);
    return path.substr(path.rfind('\\') + 1);
}

}  // namespace

TEST(FileDialogsEndToEnd, OpenSaveAsAndRecallThroughTheDialogs) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags & ~kOptionExplorerFileOpen;
    OpenPath = TempFilePath("qv_e2e_source.txt");
    SavedStem = TempFilePath("qv_e2e_saved");
    SavedPath = SavedStem + ".txt";
    DeleteFileA(SavedPath.c_str());
    FILE* out = std::fopen(OpenPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("first line\r\nsecond line\r\n", out);
    std::fclose(out);

    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 1), nullptr);
    ASSERT_NE(window, nullptr);
    FrameOfTest = Hwnd(window->Frame);
    MoveWindow(FrameOfTest, 20, 20, 1200, 900, TRUE);   // the dialogs take their size from the view
    PumpFor(100);

    RunDriven(CMD_FILE_OPEN, DriveOpen, 15000);
    EXPECT_TRUE(Done) << "the File Open dialog was not driven";
    EXPECT_EQ(Failure, "");
    EXPECT_EQ(Seen, "qv_e2e_source.txt|ASCII Text");
    PumpFor(200);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    EXPECT_EQ(ShownName(window), "qv_e2e_source.txt");
    std::cout << "screenshot: " << ShotPath("fileopen-dialog.png") << "\n";

    SetModified(window->ActiveDataFile, 1);
    RunDriven(CMD_FILE_SAVE_AS, DriveSaveAs, 15000);
    PumpFor(500);
    EXPECT_TRUE(Done) << "the Save As dialog was not driven";
    EXPECT_EQ(Seen, SavedPath);   // the export filter put the suffix on
    EXPECT_EQ(GetFileAttributesA(SavedPath.c_str()) != INVALID_FILE_ATTRIBUTES, true) << SavedPath;
    EXPECT_EQ(ShownName(window), "qv_e2e_saved.txt");   // renamed

    ASSERT_EQ(CloseActiveDocument(window), 1);
    EXPECT_EQ(window->ActiveDataFile, nullptr);
    RunDriven(CMD_FILE_TOTAL_RECALL, DriveRecall, 15000);
    PumpFor(200);
    EXPECT_TRUE(Done) << "the File Recall dialog was not driven";
    EXPECT_EQ(Failure, "");
    EXPECT_EQ(Seen, "qv_e2e_saved.txt");
    EXPECT_EQ(ShownName(window), "qv_e2e_saved.txt");
    std::cout << "screenshot: " << ShotPath("filerecall-dialog.png") << "\n";

    CloseAllWindows();
    DeleteFileA(OpenPath.c_str());
    DeleteFileA(SavedPath.c_str());
}

TEST(FileDialogsEndToEnd, ALargeLoadShowsTheProgressBox) {
    PrepareFrames();
    std::string path = TempFilePath("qv_e2e_large.txt");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string line(63, 'x');
    line += '\n';
    for (int i = 0; i < (17 << 20) / 64; i++) std::fputs(line.c_str(), out);   // 17 MB: 69 steps of 256 KB
    std::fclose(out);
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 1), nullptr);
    ASSERT_NE(window, nullptr);
    ProgressBarsMade = 0;
    HHOOK hook = SetWindowsHookExA(WH_CBT, CountProgressBars, nullptr, GetCurrentThreadId());
    ASSERT_EQ(QueueFilesByPattern(window, path.c_str(), 0, -1), 1);
    EXPECT_EQ(OpenQueuedFileOfWindow(window), 1);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(ProgressBarsMade, 1);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    // The box went with the end of the read.
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, PROGRESS_CLASSA, nullptr), nullptr);
    CloseAllWindows();
    DeleteFileA(path.c_str());
}
