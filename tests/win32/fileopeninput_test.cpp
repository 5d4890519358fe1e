// The File Open dialog under a person's mouse and keys (SendInput through
// the system's queue): the Confirm button shows its whole label and opens
// the file at the first click; a click selects one row and previews the
// picture in it, a BMP and a JPEG alike; a click into the preview zooms it
// ("Click to Zoom"); a folder typed into the folder box is entered at
// Enter, not while it is typed, also while the box's list is dropped down,
// and the list and the title name the same folder; a double click on a
// folder enters it, opens nothing and leaves the preview empty. Screenshots
// of each step go to the test output folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"
#include "format/savefile.h"
#include "shell/commandcodes.h"
#include "shell/openclose.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr int kUpDir = 1951, kPathCombo = 1938, kList = 1410, kConfirm = 1949, kEscape = 39320;
constexpr int kInfoName = 1432, kPanel = 1420;

HWND Frame;
int Step;
bool Done;
std::vector<std::string> Failures;
std::string Folder;   // with no trailing backslash

void Fail(const std::string& what) { Failures.push_back(what); }

std::string FolderPath(const char* name) { return Folder + "\\" + name; }

// The visible "Select File" dialog of this thread with the Up Dir button.
HWND OpenDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (IsWindowVisible(window) && ClassOf(window) == "#32770" && GetDlgItem(window, kUpDir)) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The preview sub-window over the dialog's panel.
HWND PreviewWindow() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (IsWindowVisible(window) && ClassOf(window).rfind("Quorvanta-6", 0) == 0) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Text(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string RowText(HWND list, int row) {
    char text[260] = "";
    ListView_GetItemText(list, row, 0, text, sizeof text);
    return text;
}

int RowOf(HWND list, const char* name) {
    for (int i = 0, n = ListView_GetItemCount(list); i < n; i++)
        if (RowText(list, i) == name) return i;
    return -1;
}

std::vector<std::string> SelectedNames(HWND list) {
    std::vector<std::string> names;
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        names.push_back(RowText(list, i));
    return names;
}

// Clicks a row of the list as a person would: on its name.
void ClickRow(HWND list, int row, int clicks) {
    RECT r = {};
    ListView_GetItemRect(list, row, &r, LVIR_LABEL);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    SendClickAt(r.left + 12, (r.top + r.bottom) / 2, clicks);
}

void Shot(HWND dialog, const char* name) {
    if (!WriteFramePng(dialog, TestOutputFolder() + name)) Fail(std::string("no screenshot ") + name);
}

// Every control that overlaps the button covers part of its label.
void CheckNothingCovers(HWND dialog, int id) {
    RECT button;
    GetWindowRect(GetDlgItem(dialog, id), &button);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id || !IsWindowVisible(child)) continue;
        RECT r, common;
        GetWindowRect(child, &r);
        if (IntersectRect(&common, &r, &button))
            Fail("control " + std::to_string(GetDlgCtrlID(child)) + " covers the label of " + std::to_string(id));
    }
}

// Pure red or pure blue, as near as a JPEG keeps them.
uint32_t PureColour(uint32_t p) {
    auto channel = [p](int shift) { return int((p >> shift) & 0xFF); };
    if (channel(16) > 215 && channel(8) < 40 && channel(0) < 40) return 0xFF0000;
    if (channel(0) > 215 && channel(8) < 40 && channel(16) < 40) return 0x0000FF;
    return 0;
}

// The colours the preview shows of the test picture (red and blue halves).
std::set<uint32_t> PreviewColours() {
    HWND preview = PreviewWindow();
    std::set<uint32_t> colours;
    if (!preview) return colours;
    RECT r;
    GetClientRect(preview, &r);
    for (uint32_t p : Screenshot(preview, r.right, r.bottom))
        if (PureColour(p)) colours.insert(PureColour(p));
    return colours;
}

// How many colours the preview shows: 1 when it is empty.
size_t PreviewColourCount() {
    HWND preview = PreviewWindow();
    if (!preview) return 0;
    RECT r;
    GetClientRect(preview, &r);
    std::vector<uint32_t> pixels = Screenshot(preview, r.right, r.bottom);
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

int PreviewRedPixels() {
    HWND preview = PreviewWindow();
    if (!preview) return 0;
    RECT r;
    GetClientRect(preview, &r);
    int red = 0;
    for (uint32_t p : Screenshot(preview, r.right, r.bottom)) red += PureColour(p) == 0xFF0000;
    return red;
}

int RedBeforeZoom;
// The picture the first dialog previews, zooms and opens.
std::string Picture;

// The first dialog: the picture chosen by a click, previewed and zoomed,
// then opened by one click on Confirm.
// A driver that is done, or has run too long, cancels what is still open:
// the test never waits in a dialog's loop for ever.
bool Finished(HWND dialog) {
    if (!Done && Step > 40) {
        Fail("the dialog was still open after " + std::to_string(Step) + " steps");
        Done = true;
    }
    if (Done && dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return Done;
}

void CALLBACK DrivePicture(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = OpenDialog();
    if (Finished(dialog)) return;
    if (!dialog) {
        if (Step < 6) Fail("the dialog closed at step " + std::to_string(Step));
        Done = true;   // Confirm closed it
        return;
    }
    HWND list = GetDlgItem(dialog, kList);
    switch (Step++) {
    case 0:
        SetForegroundWindow(dialog);
        break;
    case 1:
        Shot(dialog, "fileopen-input-1-opened.png");
        CheckNothingCovers(dialog, kConfirm);
        CheckNothingCovers(dialog, kEscape);
        if (RowOf(list, Picture.c_str()) < 0) Fail(Picture + " is not listed");
        ClickRow(list, RowOf(list, Picture.c_str()), 1);
        break;
    case 2:
        break;   // the picture loads and paints
    case 3: {
        std::vector<std::string> selected = SelectedNames(list);
        if (selected != std::vector<std::string>{Picture})
            Fail("one click selected " + std::to_string(selected.size()) + " rows");
        if (Text(GetDlgItem(dialog, kInfoName)) != Picture) Fail(Picture + " is not previewed");
        Shot(dialog, ("fileopen-input-2-preview-" + Picture + ".png").c_str());
        if (PreviewColours().size() != 2) Fail("the preview shows no picture of " + Picture);
        // The preview covers its panel, wherever the box's geometry put it.
        RECT pane = {}, panel = {};
        GetWindowRect(PreviewWindow(), &pane);
        GetWindowRect(GetDlgItem(dialog, kPanel), &panel);
        if (pane.left != panel.left + 2 || pane.top != panel.top + 2 || pane.right != panel.right - 2 ||
            pane.bottom != panel.bottom - 2)
            Fail("the preview does not cover its panel");
        RedBeforeZoom = PreviewRedPixels();
        // "Click to Zoom": a click into the red half of the preview.
        RECT r;
        GetWindowRect(PreviewWindow(), &r);
        SendClickAt(r.left + (r.right - r.left) / 3, (r.top + r.bottom) / 2);
        break;
    }
    case 4:
        break;
    case 5: {
        Shot(dialog, ("fileopen-input-3-zoomed-" + Picture + ".png").c_str());
        int red = PreviewRedPixels();
        if (red <= RedBeforeZoom) Fail("Click to Zoom did not zoom the preview of " + Picture + " in");
        SendClickOn(GetDlgItem(dialog, kConfirm));   // one click
        break;
    }
    case 6:
    case 7:
        break;   // the click is carried out
    default:
        Fail("the first click on Confirm was lost: the dialog is still open");
        PostMessageA(dialog, WM_COMMAND, kConfirm, 0);
        Done = true;
        break;
    }
}

std::string TitleBeforeTyping;

// The second dialog: a folder typed, entered at Enter; Up Dir; a double
// click on the folder; a folder typed while the box's list is dropped down,
// entered at Enter; Escape.
void CALLBACK DriveFolders(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = OpenDialog();
    if (Finished(dialog)) return;
    if (!dialog) {
        if (Step < 15) Fail("the dialog closed at step " + std::to_string(Step));
        Done = true;
        return;
    }
    HWND list = GetDlgItem(dialog, kList);
    HWND combo = GetDlgItem(dialog, kPathCombo);
    switch (Step++) {
    case 0:
        SetForegroundWindow(dialog);
        TitleBeforeTyping = Text(dialog);
        SendClickOn(combo);
        break;
    case 1:
        // The box holds the file previewed last: typed over as a whole.
        SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        SendText(FolderPath("a_folder"));
        break;
    case 2:
        break;   // the keys are typed
    case 3:
        Shot(dialog, "fileopen-input-4-typed.png");
        if (Text(combo) != FolderPath("a_folder")) Fail("the folder box holds \"" + Text(combo) + "\" after typing");
        if (Text(dialog) != TitleBeforeTyping) Fail("the folder changed while it was typed");
        if (RowOf(list, "b_picture.bmp") < 0) Fail("the list changed while the folder was typed");
        SendKey(VK_RETURN);
        break;
    case 4:
        Shot(dialog, "fileopen-input-5-entered.png");
        if (Text(dialog) != FolderPath("a_folder")) Fail("Enter did not enter the typed folder: " + Text(dialog));
        if (RowOf(list, "inner.txt") < 0) Fail("the list does not show the folder the title names");
        SendClickOn(GetDlgItem(dialog, kUpDir));
        break;
    case 5:
        if (Text(dialog) != Folder) Fail("Up Dir did not go back: " + Text(dialog));
        if (RowOf(list, "a_folder") < 0) Fail("the list does not show the folder the title names after Up Dir");
        ClickRow(list, RowOf(list, "b_picture.bmp"), 1);   // a file previewed first
        break;
    case 6:
        break;
    case 7:
        ClickRow(list, RowOf(list, "a_folder"), 2);
        break;
    case 8:
    case 9:
        break;
    case 10: {
        Shot(dialog, "fileopen-input-6-double-click.png");
        if (Text(dialog) != FolderPath("a_folder")) Fail("the double click did not enter the folder: " + Text(dialog));
        if (RowOf(list, "inner.txt") < 0) Fail("the list does not show the folder entered by the double click");
        if (SelectedNames(list).size() > 1) Fail("a double click selected several rows");
        // The picture previewed before is closed, and no built-in picture
        // of its editor takes its place.
        if (PreviewColourCount() != 1)
            Fail("the preview shows " + std::to_string(PreviewColourCount()) + " colours after a folder was entered");
        RECT box;   // the box's arrow drops its list of files opened before
        GetWindowRect(combo, &box);
        SendClickAt(box.right - GetSystemMetrics(SM_CXVSCROLL) / 2, (box.top + box.bottom) / 2);
        break;
    }
    case 11:
        if (!SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) Fail("the folder box's list did not drop down");
        SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        SendText(FolderPath("e_folder"));
        break;
    case 12:
        break;   // the keys are typed
    case 13:
        SendKey(VK_RETURN);   // closes the list and enters the folder at once
        break;
    case 14:
        Shot(dialog, "fileopen-input-7-entered-from-list.png");
        if (Text(dialog) != FolderPath("e_folder")) Fail("Enter in the dropped list did not enter the folder: " + Text(dialog));
        if (RowOf(list, "e_inner.txt") < 0) Fail("the list does not show the folder typed over the dropped list");
        SendClickOn(GetDlgItem(dialog, kEscape));
        break;
    default:
        Fail("Escape did not close the dialog");
        Done = true;
        Finished(dialog);
        break;
    }
}

void RunDialog(TIMERPROC drive) {
    Step = 0;
    Done = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 300, drive);
    PostMessageA(Frame, WM_COMMAND, CMD_FILE_OPEN, 0);
    if (!PumpUntil([] { return Done && !OpenDialog(); }, 30000)) Fail("the dialog was not driven to its end");
    KillTimer(nullptr, timer);
}

void WriteTestPicture(const std::string& path) {
    const int width = 64, height = 48, stride = width * 3;
    std::vector<uint8_t> pixels(size_t(stride * height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t* p = &pixels[size_t(y * stride + x * 3)];   // blue, green, red
            p[0] = x < width / 2 ? 0 : 255;
            p[1] = 0;
            p[2] = x < width / 2 ? 255 : 0;
        }
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = DWORD(pixels.size());
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = DWORD(file.bfOffBits + pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
}

}  // namespace

TEST(FileOpenWithRealInput, PictureFolderAndButtonsAnswerTheFirstClick) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags & ~kOptionExplorerFileOpen;
    Folder = TempFilePath("qv_open_input");
    if (Folder.back() == '\\') Folder.pop_back();
    CreateDirectoryA(Folder.c_str(), nullptr);
    CreateDirectoryA(FolderPath("a_folder").c_str(), nullptr);
    CreateDirectoryA(FolderPath("e_folder").c_str(), nullptr);
    for (const char* name : {"a_folder\\inner.txt", "c_text.txt", "e_folder\\e_inner.txt"}) {
        FILE* out = std::fopen(FolderPath(name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("some text\r\n", out);
        std::fclose(out);
    }
    WriteTestPicture(FolderPath("b_picture.bmp"));
    // The same halves as a JPEG, as the program writes one.
    PixelBuffer* halves = NewPixelBuffer(64, 48, 4, 8);
    ASSERT_NE(halves, nullptr);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            uint8_t* p = halves->rowTable[y] + x * 4;   // blue, green, red
            p[0] = x < 32 ? 0 : 255, p[1] = 0, p[2] = x < 32 ? 255 : 0;
        }
    ASSERT_EQ(WritePixelBuffer(nullptr, halves, nullptr, FolderPath("d_picture.jpg").c_str(), kFileTypeJpeg),
              kFileTypeJpeg);
    FreePixelBuffer(halves);
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    SetCurrentDirectoryA(Folder.c_str());

    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(1, 1), nullptr);
    ASSERT_NE(window, nullptr);
    Frame = Hwnd(window->Frame);
    MoveWindow(Frame, 20, 20, 1100, 800, TRUE);
    PumpFor(200);
    Failures.clear();

    Picture = "b_picture.bmp";
    RunDialog(DrivePicture);
    PumpFor(300);
    auto shown = [window] { return window->ActiveDataFile ? DocumentPath(window->ActiveDataFile) : std::string(); };
    EXPECT_NE(shown().find("b_picture.bmp"), std::string::npos) << "Confirm opened \"" << shown() << "\"";

    RunDialog(DriveFolders);
    PumpFor(300);
    EXPECT_NE(shown().find("b_picture.bmp"), std::string::npos) << "the double click opened \"" << shown() << "\"";

    Picture = "d_picture.jpg";
    RunDialog(DrivePicture);
    PumpFor(300);
    EXPECT_NE(shown().find("d_picture.jpg"), std::string::npos) << "Confirm opened \"" << shown() << "\"";
    for (const std::string& failure : Failures) ADD_FAILURE() << failure;
    std::cout << "screenshots: " << TestOutputFolder() << "fileopen-input-*.png\n";

    CloseAllWindows();
    SetCurrentDirectoryA(folder);
    for (const char* name :
         {"a_folder\\inner.txt", "c_text.txt", "b_picture.bmp", "d_picture.jpg", "e_folder\\e_inner.txt"})
        DeleteFileA(FolderPath(name).c_str());
    RemoveDirectoryA(FolderPath("a_folder").c_str());
    RemoveDirectoryA(FolderPath("e_folder").c_str());
    RemoveDirectoryA(Folder.c_str());
}
