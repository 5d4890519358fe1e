// The Net Image dialog under Wine on a real board window: a highlighted
// net's picture beside the board comes up from the Net menu's row at the
// frame's top-right corner, the picture in the pane over its area and the
// signal's name below it; Escape closes it, leaving an open Quick Zoom
// window registered; with nothing highlighted the row only beeps.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "graphic/commanddispatch.h"
#include "nets/netscan.h"
#include "nets/scanindex.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"
#include "tests/win32/window_helpers.h"

namespace {

// A 48 x 32 picture, red left half and blue right half, as a BMP file.
void WriteNetPicture(const std::string& path) {
    const int width = 48, height = 32, stride = width * 3;
    std::vector<uint8_t> pixels(size_t(stride * height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t* p = &pixels[size_t(y * stride + x * 3)];
            p[0] = x < width / 2 ? 0 : 255;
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

HWND Inspected = nullptr;
std::function<void(HWND)> Inspect;
void CALLBACK InspectTick(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (Inspected && Inspect) Inspect(Inspected);
    Inspected = nullptr;
}

}  // namespace

TEST(Win32NetImage, TheHighlightedNetsPictureFromTheNetMenu) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    const std::string folder = TempFilePath("qv-netimage");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string board = folder + "\\board.pcb", picture = folder + "\\GND.bmp";
    ASSERT_TRUE(CopyFileA(TestData("\\native\\every_kind.txt").c_str(), board.c_str(), FALSE));
    WriteNetPicture(picture);
    EditingWindow* window = OpenQueuedFileWindow(board);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    PumpFor(300);
    Cell* document = window->ActiveDataFile;

    // Nothing highlighted: the row beeps and no dialog comes.
    bool came = false;
    DriveDialogWhenUp("Net Image", [&](HWND d) {
        came = true;
        PressButton(d, 39320);
    });
    SendMessageA(frame, WM_COMMAND, CMD_NET_IMAGE, 0);
    PumpFor(300);
    EXPECT_FALSE(came);

    // Query Data belongs to GIS maps: on a board it opens nothing.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_DATA, kSourceKey), 1);
    EXPECT_EQ(window->ToolWindows[kGisDataWindow], nullptr);

    // The first track of GND highlighted.
    Cell* gnd = nullptr;
    WalkDocumentItems(document, [&](Cell* item, Cell* component) {
        if (gnd || component || ItemKind(item) != kItemLine) return;
        Cell* signal = ItemSignal(item);
        char name[16] = "";
        if (signal) CopyRecordText(name, sizeof name, signal);
        if (std::string(name) == "GND") gnd = item;
    });
    ASSERT_NE(gnd, nullptr);
    gnd->tag |= kItemMarkHighlighted;

    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    PumpFor(300);
    WindowHandle quickZoom = window->ToolWindows[kQuickZoomWindow];
    ASSERT_NE(quickZoom, nullptr);

    RECT frameRect;
    GetWindowRect(frame, &frameRect);
    std::string name;
    bool shown = false, covered = false, placed = false;
    DriveDialogWhenUp("Net Image", [&](HWND d) {
        // Looked at once the dialog's own loop has shown and painted it.
        Inspected = d;
        SetTimer(nullptr, 0, 500, InspectTick);
    });
    Inspect = [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        RECT self, area, pane;
        GetWindowRect(d, &self);
        placed = self.right == frameRect.right - 2 && self.top == frameRect.top + 2;
        name = TextOf(GetDlgItem(d, 3899));
        auto* preview = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(d, DWLP_USER));
        shown = preview && preview->ActiveDataFile && DataFileKind(preview->ActiveDataFile) == kEditorPixel;
        GetWindowRect(GetDlgItem(d, 3890), &area);
        if (preview) GetWindowRect(Hwnd(preview->Frame), &pane);
        covered = preview && EqualRect(&area, &pane);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 3890)));
        UpdateWindow(d);
        WriteFramePng(d, TestOutputFolder() + "tool-NetImage.png");
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    };
    SendMessageA(frame, WM_COMMAND, CMD_NET_IMAGE, 0);
    PumpFor(1000);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_TRUE(placed) << "at the frame's top-right corner";
    EXPECT_EQ(name, "GND");
    EXPECT_TRUE(shown) << "the picture opened in the pane";
    EXPECT_TRUE(covered) << "the pane lies over the area 3890";
    EXPECT_EQ(FindWindowA("#32770", "Net Image"), nullptr);
    EXPECT_EQ(window->ToolWindows[kQuickZoomWindow], quickZoom) << "Quick Zoom stays registered";
    EXPECT_EQ(window->ActiveDataFile, document);
    EXPECT_EQ(testfiles::CountDocuments(window), 1);

    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(picture.c_str());
    DeleteFileA(board.c_str());
    RemoveDirectoryA(folder.c_str());
}
