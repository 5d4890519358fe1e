// Crop, Rotate, and Resample on the real system: in a PCB window holding a
// pixel array, the Edit command opens the crop dialog with the image's size
// in pixels, Confirm installs the corner steps, and two corner clicks cut
// the image; the window is photographed before and after.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commands/pixelcrop.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "core/programstate.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/win32/frame.h"
#include "tests/core/test_items.h"
#include "tests/win32/window_helpers.h"

namespace {

const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: crop.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.010000\" Vertices:0,0;2,1.5\r\n\r\nEND OF FILE\r\n";

}  // namespace

TEST(Win32PixelCrop, TheDialogAndTwoCornerClicksCutTheImage) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string board = TempFilePath("qv-pixelcrop.pcb");
    if (FILE* out = std::fopen(board.c_str(), "wb")) {
        std::fwrite(kBoard, 1, sizeof kBoard - 1, out);
        std::fclose(out);
    }
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    HWND view = Hwnd(window->View);
    ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    ASSERT_NE(window->ActiveDataFile, nullptr);
    // A 40 x 30 picture of stripes covering the board's line.
    Cell* array = testitems::AddPixelArray(window->ActiveDataFile, 40, 30, 0, 0, 0, 0.05);
    PixelBuffer* image = GetCurrentImage(array);
    for (int r = 0; r < 30; r++)
        for (int c = 0; c < 40; c++) image->rowTable[r][c] = uint8_t((c / 5) % 2 ? 200 : 40);
    for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i) * 0x010101u;
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    SetFocus(view);
    InvalidateRect(view, nullptr, TRUE);
    PumpFor(300);
    UpdateWindow(view);
    PumpFor(100);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "pixelcrop-before.png"), 1);

    window->CursorPoint = {1.0, 0.75};
    std::string shownWidth;
    DriveDialogWhenUp("Crop, Rotate, and Resample", [&](HWND d) {
        char text[64] = {};
        GetDlgItemTextA(d, 2144, text, sizeof text);
        shownWidth = text;
        EXPECT_EQ(WriteFramePng(d, TestOutputFolder() + "dialog-PixCRRS.png"), 1);
        PressButton(d, 2908);
    });
    window->CommandSource = 2;
    SendMessageA(view, WM_COMMAND, CMD_EDIT_CROP, 0);
    PumpFor(100);
    EXPECT_TRUE(DrivenDialogActed) << "the crop dialog opened";
    EXPECT_EQ(shownWidth, "40.000") << "the width in pixels";
    ASSERT_EQ(window->ClickStep, CropFirstCornerStep);
    window->CursorPoint = {0.5, 0.25};
    window->ClickStep(window);
    window->CursorPoint = {1.5, 1.25};
    window->ClickStep(window);
    PumpFor(100);
    PixelBuffer* cropped = GetCurrentImage(window->CurrentPixelArray);
    ASSERT_NE(cropped, nullptr);
    EXPECT_EQ(cropped->columns, 21);   // from column 10 to 30 (0.75 pixel rule)
    EXPECT_EQ(cropped->rows, 21);
    UpdateWindow(view);
    PumpFor(100);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "pixelcrop-after.png"), 1);
    // Closed without the question about saving.
    window->ActiveDataFile->subType &= uint8_t(~(kDocModified | kDocAutosaveDirty));
    CloseEditingWindow(window);
    PumpFor(100);
    std::remove(board.c_str());
}
