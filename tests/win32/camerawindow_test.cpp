// The camera window under Windows, as a user drives it with the simulated
// camera (a star field in "SimCam-000.fit" beside the program): the astro
// window's Camera Interface row opens it on the Setup tab, a 0.5 s shot on
// the Image tab shows the frame in the camera's image document, the Focus
// tab streams subframes into its view, a three-frame sequence writes its
// FITS files, and closing ends the window and its threads. Screenshots of
// each tab go to the test output folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "astro/camerastate.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "format/chains.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr int kSkyWidth = 320, kSkyHeight = 240;

// A grey 16-bit sky: a dim gradient and a few stars.
void WriteSky(const std::string& path) {
    PixelBuffer* sky = NewPixelBuffer(kSkyWidth, kSkyHeight, 1, 16);
    const double stars[][3] = {{60, 50, 20000}, {200, 90, 30000}, {140, 180, 12000}, {270, 200, 25000}};
    for (int r = 0; r < kSkyHeight; r++)
        for (int c = 0; c < kSkyWidth; c++) {
            double v = 800 + 2 * r;
            for (const auto& s : stars) v += s[2] * std::exp(-((c - s[0]) * (c - s[0]) + (r - s[1]) * (r - s[1])) / 8.0);
            reinterpret_cast<uint16_t*>(sky->rowTable[r])[c] = uint16_t(v > 65535 ? 65535 : v);
        }
    sky->state = kBufferStateChanged;
    WritePixelBuffer(nullptr, sky, nullptr, path.c_str(), kFileTypeFits);
    FreePixelBuffer(sky);
}

// Switches tabs as a click on the tab control does: leave, select, enter.
void SelectTab(HWND dialog, int tab) {
    HWND tabs = GetDlgItem(dialog, 6000);
    NMHDR header = {tabs, 6000, UINT(TCN_SELCHANGING)};
    if (SendMessageA(dialog, WM_NOTIFY, 6000, LPARAM(&header)) &&
        GetWindowLongPtrA(dialog, DWLP_MSGRESULT))
        return;
    SendMessageA(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
    header.code = UINT(TCN_SELCHANGE);
    SendMessageA(dialog, WM_NOTIFY, 6000, LPARAM(&header));
}

void ChooseListEntry(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(dialog, id)));
}

bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

// The number of different colours in the client area of the window.
int ColoursIn(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    std::vector<uint32_t> pixels = Screenshot(window, r.right, r.bottom);
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < pixels.size() && seen.size() < 64; i += 7)
        if (std::find(seen.begin(), seen.end(), pixels[i]) == seen.end()) seen.push_back(pixels[i]);
    return int(seen.size());
}

// The texts of the shown labels (left-aligned statics) that are wider
// than their control, so that the control wraps or cuts them.
std::vector<std::string> CutLabels(HWND dialog) {
    std::vector<std::string> cut;
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char kind[16] = {};
        GetClassNameA(c, kind, sizeof kind);
        const LONG style = LONG(GetWindowLongPtrA(c, GWL_STYLE));
        if (lstrcmpiA(kind, "Static") != 0 || (style & SS_TYPEMASK) != SS_LEFT || !IsWindowVisible(c)) continue;
        const std::string text = TextOf(c);
        SIZE size = {};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        RECT r;
        GetClientRect(c, &r);
        if (size.cx > r.right) cut.push_back(text);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return cut;
}

uint32_t SystemRgb(int index) {
    const COLORREF c = GetSysColor(index);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// The edit fields shown whose top and bottom pixel rows hold only the
// dialog's face colour and the field's own background: drawn without a
// border.
std::vector<int> BorderlessEdits(HWND dialog) {
    std::vector<int> found;
    RECT whole;
    GetClientRect(dialog, &whole);
    const std::vector<uint32_t> pixels = Screenshot(dialog, whole.right, whole.bottom);
    const uint32_t face = SystemRgb(COLOR_BTNFACE), background = SystemRgb(COLOR_WINDOW);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char kind[16] = {};
        GetClassNameA(c, kind, sizeof kind);
        if (lstrcmpiA(kind, "Edit") != 0 || !IsWindowVisible(c)) continue;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        bool ring = false;
        for (int x = r.left; x < r.right && !ring; x++)
            for (int y : {int(r.top), int(r.bottom) - 1})
                if (x >= 0 && y >= 0 && x < whole.right && y < whole.bottom) {
                    const uint32_t p = pixels[size_t(y) * whole.right + x];
                    ring = ring || (p != face && p != background);
                }
        if (!ring) found.push_back(GetDlgCtrlID(c));
    }
    return found;
}

// The share of the client area's pixels that are pure black: what no
// control or the tab control's body painted.
double BlackShare(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    const std::vector<uint32_t> pixels = Screenshot(window, r.right, r.bottom);
    return pixels.empty() ? 1.0 : double(std::count(pixels.begin(), pixels.end(), 0u)) / double(pixels.size());
}

bool FileThere(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(Win32CameraWindow, ShootFocusSequenceAndCloseWithTheSimulatedCamera) {
    PrepareFrames();
    const std::string simCam = ThisFolder() + "SimCam-000.fit";
    WriteSky(simCam);
    const std::string folder = TempFilePath("qv-camerawindow");
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int n = 1; n <= 3; n++) DeleteFileA((folder + "\\Sky-00" + std::to_string(n) + ".fit").c_str());

    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kEditorAstro, 1), nullptr);
    ASSERT_NE(window, nullptr);
    PumpFor(100);
    HWND frame = Hwnd(window->Frame);
    SendMessageA(frame, WM_COMMAND, CMD_ARRAY_CAMERA, 0);
    PumpFor(300);
    HWND dialog = Hwnd(window->ToolWindows[kCameraWindow]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), "Camera Control");
    auto* state = reinterpret_cast<CameraWindowState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->CameraCount, 1);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6002)), "SimCam");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6111)), "320 x 240");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6119)), "RGBG (Bayer)");
    EXPECT_TRUE(Visible(dialog, 6199));
    EXPECT_FALSE(Visible(dialog, 6399));
    PumpFor(200);
    WriteFramePng(dialog, TestOutputFolder() + "camera-setup.png");
    EXPECT_EQ(CutLabels(dialog), std::vector<std::string>{});
    EXPECT_EQ(BorderlessEdits(dialog), std::vector<int>{});
    EXPECT_LT(BlackShare(dialog), 0.02);

    // Image tab: a half-second shot.
    SelectTab(dialog, 2);
    EXPECT_TRUE(Visible(dialog, 6399));
    EXPECT_FALSE(Visible(dialog, 6199));
    ChooseListEntry(dialog, 6312, 8);   // "0.5"
    EXPECT_FLOAT_EQ(state->Slots[0].ImageExposure, 0.5f);
    PressButton(dialog, 6399);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6399)), "Abort");
    SelectTab(dialog, 0);   // refused while the shot runs
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6000, TCM_GETCURSEL, 0, 0), 2);
    ASSERT_TRUE(PumpUntil([&] { return state->Slots[0].ImageBuffer && state->CaptureRequest.load() == 0 &&
                                       state->ActiveProcessing.load() == 0; },
                          20000));
    PumpFor(300);
    Cell* document = state->Slots[0].ImageDataFile;
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document, window->ActiveDataFile);
    EXPECT_EQ(document, FindDataFile(window, "SimCam Image"));
    EXPECT_EQ(state->Slots[0].ImageBuffer->columns, kSkyWidth);
    EXPECT_EQ(state->Slots[0].ImageBuffer->rows, kSkyHeight);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6399)), "Shoot");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6391)), "Idle");
    EXPECT_NE(TextOf(GetDlgItem(dialog, 6334)), "");   // the white point of the shown image
    EXPECT_GT(ColoursIn(Hwnd(window->View)), 4);     // the stars, not an empty view
    WriteFramePng(frame, TestOutputFolder() + "camera-image-document.png");
    WriteFramePng(dialog, TestOutputFolder() + "camera-image.png");

    // Focus tab: the window's tick (the program's timer, not running in
    // tests) streams subframes into the focus view.
    SetTimer(frame, 1, 55, nullptr);
    SelectTab(dialog, 1);
    EXPECT_TRUE(Visible(dialog, 6222));
    window->CursorPoint = {2.0, 1.5};   // on the star at column 200, row 90 (150 rows up)
    ASSERT_TRUE(PumpUntil([&] { return state->FocusHistory[2] > 0; }, 20000));
    PumpFor(200);
    WriteFramePng(dialog, TestOutputFolder() + "camera-focus.png");
    // The subframe is drawn into the view: the star and its sky, not the
    // view's flat background.
    EXPECT_GT(ColoursIn(GetDlgItem(dialog, 6222)), 4);
    SelectTab(dialog, 3);   // leaving stops the stream
    PumpUntil([&] { return state->ActiveCapture.load() == 0 && state->ActiveProcessing.load() == 0; }, 5000);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6000, TCM_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(state->CaptureRequest.load(), 0u);

    // Sequence tab: three frames as individual FITS files.
    EXPECT_TRUE(Visible(dialog, 6499));
    EXPECT_TRUE(Visible(dialog, 6321));   // the stretch controls come along
    EXPECT_FALSE(Visible(dialog, 6999));
    TypeInto(dialog, 6432, folder.c_str());
    TypeInto(dialog, 6435, "Sky");
    ChooseListEntry(dialog, 6422, 2);   // "3"
    EXPECT_EQ(state->SequenceTotal, 3);
    EXPECT_STREQ(state->AutosaveFile, "Sky");
    PressButton(dialog, 6499);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6499)), "Abort");
    EXPECT_TRUE(Visible(dialog, 6999));
    EXPECT_FALSE(Visible(dialog, 6432));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6498)));
    ASSERT_TRUE(PumpUntil([&] { return state->CaptureRequest.load() == 0 && state->ActiveProcessing.load() == 0; },
                          30000));
    PumpFor(300);
    for (int n = 1; n <= 3; n++) EXPECT_TRUE(FileThere(folder + "\\Sky-00" + std::to_string(n) + ".fit")) << n;
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6999, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 6499)), "Shoot");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6498)));
    WriteFramePng(dialog, TestOutputFolder() + "camera-sequence.png");
    WriteFramePng(frame, TestOutputFolder() + "camera-sequence-document.png");

    KillTimer(frame, 1);
    // Closing: the threads end and the window goes.
    // The threads and devices are done with in milliseconds; destroying the
    // window then waits up to 2 s under Wine, which waits for an X server
    // without a window manager to withdraw it.
    const DWORD start = GetTickCount();
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_LT(GetTickCount() - start, 4500u);
    EXPECT_EQ(window->ToolWindows[kCameraWindow], nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    // The menu row opens the window again and, a second time, closes it.
    SendMessageA(frame, WM_COMMAND, CMD_ARRAY_CAMERA, 0);
    EXPECT_TRUE(PumpUntil([&] { return window->ToolWindows[kCameraWindow] != nullptr; }, 5000));
    SendMessageA(frame, WM_COMMAND, CMD_ARRAY_CAMERA, 0);
    EXPECT_TRUE(PumpUntil([&] { return window->ToolWindows[kCameraWindow] == nullptr; }, 5000));
    CloseEditingWindow(window);
    DeleteFileA(simCam.c_str());
    for (int n = 1; n <= 3; n++) DeleteFileA((folder + "\\Sky-00" + std::to_string(n) + ".fit").c_str());
    RemoveDirectoryA(folder.c_str());
}
