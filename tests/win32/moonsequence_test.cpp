// The lunar sequencer under Windows, as a user drives it: Moon Sequence in
// an astro window opens its dialog, the folder of ten moon discs and the
// output set typed in, "Continuous Run" checked and "Initiate" pressed; the
// window's worker writes ten JPEGs of the dialog's size and the dialog
// closes itself when the run has ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/editwindow.h"
#include "format/chains.h"
#include "resources/commandcodes.rh"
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

TEST(Win32MoonSequence, DISABLED_AContinuousRunWritesOneJpegPerSourceAtTheDialogsSize) {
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
        PressButton(d, 4754);   // "Continuous Run"
        PressButton(d, 39321);  // "&Initiate"
        ShowWindow(d, SW_SHOW);
        PumpFor(300);
        WriteFramePng(d, TestOutputFolder() + "dialog-AstMoonSequence-running.png");
        status = TextOf(GetDlgItem(d, 39320));
    });
    SendMessageA(HwndOf(window->Frame), WM_COMMAND, CMD_ARRAY_MOON_SEQUENCE, 0);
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
