// The text editor's tools on a real desktop: the point plot dialog opened
// from a text window over a block of numbers, drawn, its Derivatives button
// pressed twice and closed, keeping its look in the setting; and an HTML
// page switched into its image map view and saved back as the page.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/optionsettings.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/testfiles.h"
#include "tests/win32/window_helpers.h"
#include "text/pointplot.h"

namespace {

// Open starts each test, because the file's name and text differ from test to test. Until it has
// run, window and frame are null and path is empty, and View must not be called.
class TextTools : public ::testing::Test {
protected:
    // A failed ASSERT_NE in here leaves only this helper, not the test that called it.
    void Open(const char* name, const std::string& text) {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
        path = TempFilePath(name);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the window opens it. Binary mode keeps CR LF as given.
        std::ofstream(path, std::ios::binary) << text;
        window = OpenQueuedFileWindow(path);
        ASSERT_NE(window, nullptr);
        frame = Hwnd(window->Frame);
        MoveWindow(frame, 40, 40, 640, 480, TRUE);
        SetForegroundWindow(frame);
        PumpFor(200);
    }
    // The windows go first, so that no document is still open on the file when it is deleted.
    void TearDown() override {
        CloseAllWindows();
        if (!path.empty()) DeleteFileA(path.c_str());
    }
    // Read from the record at each call, so a command that gives the window another view cannot
    // leave a stale handle.
    HWND View() { return Hwnd(window->View); }

    std::string path;
    EditingWindow* window = nullptr;
    HWND frame = nullptr;
};

// What the timer found in the plot dialog.
struct PlotSeen {
    bool opened = false;
    int seriesPixels = 0;    // red, green or blue pixels of the plot after Derivatives
    int ysPerX = 0;          // the Ys per X selection after two presses
};
PlotSeen gSeen;

// Runs from the message loop of the modal dialog while the test waits in SendMessage. Ticks that
// come before the dialog exists do nothing. The timer is killed before the work starts, since
// PumpFor dispatches messages and would otherwise let a second tick in.
void CALLBACK DrivePlot(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", "Point Plotting");
    if (!dialog) return;
    KillTimer(nullptr, timer);
    gSeen.opened = true;
    SendMessageA(GetDlgItem(dialog, 2171), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog, 2171), BM_CLICK, 0, 0);   // beeps: "3" is selected now
    // The selection counts from 0, so index 2 gives 3; with nothing selected CB_ERR, which is -1,
    // gives 0.
    gSeen.ysPerX = int(SendDlgItemMessageA(dialog, 2111, CB_GETCURSEL, 0, 0)) + 1;
    HWND plot = GetDlgItem(dialog, 2190);
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(200);
    RECT r;
    GetClientRect(plot, &r);
    // Only exact colours count, as 0xRRGGBB. A client rectangle starts at 0,0, so right and bottom
    // are its width and height.
    for (uint32_t p : Screenshot(plot, r.right, r.bottom))
        gSeen.seriesPixels += p == 0xFF0000 || p == 0x00FF00 || p == 0x0000FF;
    WriteFramePng(dialog, TestOutputFolder() + "dialog-point-plot.png");
    // Posted, so this callback has returned before the dialog starts to close.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(TextTools, PointPlotDrawsTheBlockAndKeepsItsLook) {
    std::string numbers;
    // Twelve lines of one number each: 0, 1, 4, 9, 16, 8, 2, 15, 13, 13, 15, 2.
    for (int i = 0; i < 12; i++) numbers += std::to_string(i * i % 17) + "\r\n";
    Open("qv-plot-numbers.txt", numbers);
    SetSetting(kPlotSettingKey, "1:1 1:FFFFFF,7F7F7F,FF0000,0000FF");
    SendMessageA(View(), WM_COMMAND, CMD_TEXT_SELECT_ALL, 0);
    gSeen = PlotSeen();
    UINT_PTR timer = SetTimer(nullptr, 0, 100, DrivePlot);
    // Returns only when the dialog has closed, so the timer must be running before it and gSeen
    // can be read straight after it.
    SendMessageA(View(), WM_COMMAND, CMD_TEXT_POINT_PLOT, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(gSeen.opened);
    EXPECT_EQ(gSeen.ysPerX, 3);
    EXPECT_GT(gSeen.seriesPixels, 0);
    char look[256] = {};
    GetSetting(kPlotSettingKey, look, sizeof look);
    // The two Derivatives presses changed the Ys per X selection, yet the setting must read as it
    // did before the dialog.
    EXPECT_STREQ(look, "1:1 1:FFFFFF,7F7F7F,FF0000,0000FF");
}

TEST_F(TextTools, AnHtmlPageSwitchesToItsImageMapAndSavesBackAsThePage) {
    std::string picture = TempFilePath("qv-map-picture.bmp");
    std::ofstream(picture, std::ios::binary) << testfiles::GreyBmp(60, 40);
    // The page names the picture without a folder, as both lie in the same temporary one.
    std::string name = picture.substr(picture.find_last_of("\\/") + 1);
    std::string page = "<img src=\"" + name + "\" usemap=\"#m\">\r\n<MAP NAME=\"m\">\r\n"
                       " <AREA SHAPE=\"rectangle\" COORDS=\"1,2,30,20\" ID=\"top\" >\r\n</MAP>\r\n";
    Open("qv-map-page.html", page);
    SendMessageA(View(), WM_COMMAND, CMD_TEXT_IMAGE_MAP, 0);
    PumpFor(200);
    EXPECT_EQ(EditorKindOf(window), kEditorImageMap);
    EXPECT_EQ(DataFileKind(window->ActiveDataFile), kEditorImageMap);
    WriteFramePng(frame, TestOutputFolder() + "image-map-view.png");
    // The test edits nothing in the map, so the modified bit is set by hand before Save.
    window->ActiveDataFile->subType |= kDocModified;
    ApplyOptionSetting(nullptr, "Backup Path", (TempFilePath("qv-map-backups") + "\\").c_str());
    SendMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    PumpFor(200);
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    // The comparison is byte for byte, so the blanks and attribute order in page above must be
    // just what the save writes.
    EXPECT_EQ(testfiles::ReadWholeFile(path), page);
    ResetOptionSettings();
    DeleteFileA(picture.c_str());
}

}  // namespace
