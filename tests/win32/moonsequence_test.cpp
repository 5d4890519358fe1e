// The lunar sequencer under Windows, as a user drives it: Moon Sequence in
// an astro window opens its dialog, the folder of ten moon discs and the
// output set typed in, "Initiate" pressed and then "Continuous Run"; the
// window's worker writes ten JPEGs of the dialog's size and the dialog
// closes itself when the run has ended. Moon Center Point over one disc
// shows its centre and puts the zero point there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/decode.h"
#include "core/editwindow.h"
#include "format/chains.h"
#include "pixel/imageslots.h"
#include "resources/commandcodes.rh"
#include "shell/documents.h"
#include "shell/import.h"
#include "shell/openclose.h"
#include "tests/win32/window_helpers.h"

namespace {

// A grey float frame with a bright disc about (x, y).
void WriteDisc(const std::string& path, double x, double y) {
    PixelBuffer* image = NewPixelBuffer(160, 120, 1, -32);
    for (int r = 0; r < 120; r++)
        for (int c = 0; c < 160; c++)
            reinterpret_cast<float*>(image->rowTable[r])[c] = (c - x) * (c - x) + (r - y) * (r - y) <= 400 ? 3000.0f : 100.0f;
    image->state = kBufferStateChanged;
    WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits);
    FreePixelBuffer(image);
}

}  // namespace

TEST(Win32MoonSequence, AContinuousRunWritesOneJpegPerSourceAtTheDialogsSize) {
    PrepareFrames();
    char tempFolder[MAX_PATH];
    GetTempPathA(sizeof tempFolder, tempFolder);
    const std::string folder = std::string(tempFolder) + "qv-moonsequence";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string dir = folder + "\\";
    for (int k = 1; k <= 10; k++) {
        DeleteFileA((dir + "LES-0" + (k < 10 ? "0" : "") + std::to_string(k) + ".jpg").c_str());
        WriteDisc(dir + "moon-" + (k < 10 ? "0" : "") + std::to_string(k) + ".fit", 60 + 3 * k, 50 + k);
    }

    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kEditorAstro, 1), nullptr);
    ASSERT_NE(window, nullptr);
    PumpFor(100);

    std::string status;
    DriveDialogWhenUp("Moon Sequence", [&](HWND d) {
        SetDlgItemTextA(d, 4370, folder.c_str());
        TypeInto(d, 4372, "moon-??.fit");
        TypeInto(d, 4386, "0");
        TypeInto(d, 4390, "0,0/0");
        TypeInto(d, 4402, "96x64");
        for (int corner : {4418, 4420, 4422, 4424}) SetDlgItemTextA(d, corner, "");
        PressButton(d, 39321);   // "&Initiate": the step buttons show
        ShowWindow(d, SW_SHOW);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 4754)));
        PressButton(d, 4754);    // "Continuous Run"
        PumpFor(300);
        WriteFramePng(d, TestOutputFolder() + "dialog-AstMoonSequence-running.png");
        status = TextOf(GetDlgItem(d, 39320));
    });
    SendMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_ARRAY_MOON_SEQUENCE, 0);
    PumpUntil([] { return DrivenDialogActed && !FindWindowA("#32770", "Moon Sequence"); }, 90000);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_EQ(status, "&Abort");
    for (int k = 1; k <= 10; k++) {
        const std::string name = dir + "LES-0" + (k < 10 ? "0" : "") + std::to_string(k) + ".jpg";
        PixelBuffer* out = ReadPixelFileImage(name.c_str(), 0xFFFF);
        ASSERT_NE(out, nullptr) << name;
        EXPECT_EQ(out->columns, 96) << name;
        EXPECT_EQ(out->rows, 64) << name;
        FreePixelBuffer(out);
    }
    EXPECT_EQ(window->WorkerThread, nullptr);
    EXPECT_EQ(window->ActiveDataFile, nullptr);
    CloseEditingWindow(window);
}

TEST(Win32MoonCenter, ShowsTheDiscCentreAndConfirmsItAsTheZeroPoint) {
    PrepareFrames();
    char tempFolder[MAX_PATH];
    GetTempPathA(sizeof tempFolder, tempFolder);
    const std::string path = std::string(tempFolder) + "qv-mooncentre.fit";
    WriteDisc(path, 70, 40);
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kEditorAstro, 1), nullptr);
    ASSERT_NE(window, nullptr);
    PumpFor(100);
    ASSERT_NE(LoadDataFile(window, path.c_str(), 0xFFFFFFFFu, 1), nullptr);
    Cell* array = SelectPixelArray(window, nullptr);
    ASSERT_NE(array, nullptr);

    // Escape keeps the zero point; Confirm moves it onto the pixel typed.
    const WorldPoint before = window->ZeroPoint;
    std::string shown[2];
    DriveDialogWhenUp("Center Point", [&](HWND d) {
        shown[0] = TextOf(GetDlgItem(d, 1421));
        shown[1] = TextOf(GetDlgItem(d, 1422));
        PressButton(d, 39320);
    });
    SendMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_ARRAY_MOON_CENTER, 0);   // the view runs it
    PumpUntil([] { return DrivenDialogActed && !FindWindowA("#32770", "Center Point"); }, 20000);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_EQ(shown[0], "70");
    EXPECT_EQ(shown[1], "40");
    EXPECT_EQ(window->ZeroPoint.x, before.x);
    EXPECT_EQ(window->ZeroPoint.y, before.y);

    DriveDialogWhenUp("Center Point", [&](HWND d) {
        WriteFramePng(d, TestOutputFolder() + "dialog-AstMoonCenter.png");
        TypeInto(d, 1421, "12.5");
        TypeInto(d, 1422, "9/2");   // a fraction is taken
        PressButton(d, 1492);
    });
    SendMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_ARRAY_MOON_CENTER, 0);   // the view runs it
    PumpUntil([] { return DrivenDialogActed && !FindWindowA("#32770", "Center Point"); }, 20000);
    ASSERT_TRUE(DrivenDialogActed);
    PixelArrayData d;
    DecodePixelArray(&d, array);
    EXPECT_NEAR(window->ZeroPoint.x, d.x1 + 12.5 * d.resolution, 1e-9);
    EXPECT_NEAR(window->ZeroPoint.y, d.y1 + (120 - 4.5 - 1) * d.resolution, 1e-9);
    CloseEditingWindow(window);
    DeleteFileA(path.c_str());
}
