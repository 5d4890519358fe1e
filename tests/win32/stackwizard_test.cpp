// The stacking wizard under Windows, as a user drives it: Stack Images in an
// astro window opens it on the library folder; three darks, two flats and
// four shifted star fields picked in the list, "Next" after each set (the
// preview's worker averages, normalises and stacks, writing the log), and
// "Finish" hands the stack to the window as a FITS document named after
// the first light frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/chains.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "tests/win32/window_helpers.h"

namespace {

// Reads a sample as a 32-bit float, so it fits only buffers made with that sample type, as in
// WriteFrame. Neither index is checked.
float& At(PixelBuffer* image, int column, int row) { return reinterpret_cast<float*>(image->rowTable[row])[column]; }

// A field of 20 stars of different brightness (or, without stars, a flat
// level) moved by (dx, dy) pixels.
void WriteFrame(const std::string& path, double level, double dx, double dy, bool stars) {
    // 200 columns by 160 rows; -32 is the FITS code for 32-bit float samples, which the cast in At
    // relies on.
    PixelBuffer* image = NewPixelBuffer(200, 160, 1, -32);
    // The fixed seed gives each call the same stars, so the light frames differ only by their
    // shift.
    std::mt19937 random(7);
    // The ranges leave a margin of about 40 pixels on each side, so a shift of two or so pixels
    // pushes no star off the frame.
    std::uniform_real_distribution<double> x(40, 159), y(40, 119), peak(800, 3000);
    struct Star {
        double x, y, peak;
    };
    std::vector<Star> at;
    // Draws until 20 stars stand more than 14 pixels apart, nearly nine times the 1.6 spread used
    // below, so that no two blur into one. Without stars the list stays empty and the frame is
    // flat.
    while (stars && at.size() < 20) {
        Star s{x(random), y(random), peak(random)};
        bool apart = true;
        for (const Star& o : at) apart = apart && std::hypot(o.x - s.x, o.y - s.y) > 14;
        if (apart) at.push_back(s);
    }
    for (int r = 0; r < 160; r++)
        for (int c = 0; c < 200; c++) {
            double v = level;
            for (const Star& s : at) {
                // Squared distance from the star's moved centre: a star at x = 50 with dx = 1.5
                // peaks between columns 51 and 52, so a shift by part of a pixel shows in the
                // samples.
                const double d2 = (c - s.x - dx) * (c - s.x - dx) + (r - s.y - dy) * (r - s.y - dy);
                v += s.peak * std::exp(-d2 / (2 * 1.6 * 1.6));
            }
            At(image, c, r) = float(v);
        }
    image->state = kBufferStateChanged;
    WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits);
    FreePixelBuffer(image);
}

std::vector<std::string> LogLines(HWND dialog) {
    std::vector<std::string> lines;
    HWND log = GetDlgItem(dialog, 1431);
    const int count = int(SendMessageA(log, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        char line[1024] = "";
        // LB_GETTEXT takes no buffer size, so the length is asked first. It leaves out the NUL:
        // 1023 characters still fit, and a longer line is kept as an empty one.
        if (SendMessageA(log, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof line))
            SendMessageA(log, LB_GETTEXT, WPARAM(i), LPARAM(line));
        lines.push_back(line);
    }
    return lines;
}

// Serves as the condition of the waits below: a set counts as done when its summary is the last
// line. An empty log gives false.
bool LogEndsWith(HWND dialog, const std::string& line) {
    std::vector<std::string> lines = LogLines(dialog);
    return !lines.empty() && lines.back() == line;
}

// Selects the list's items whose names start with the stem, as a click and
// shift-click would, and tells the dialog of the click.
void PickFiles(HWND dialog, const char* stem) {
    HWND list = GetDlgItem(dialog, 1410);
    // Index -1 addresses all items at once: the set picked before is deselected, or the darks
    // would go along with the flats.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; i++) {
        char name[260] = "";
        ListView_GetItemText(list, i, 0, name, sizeof name);
        if (std::string(name).rfind(stem, 0) == 0) ListView_SetItemState(list, i, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Changing item states from code raises no NM_CLICK, so it is sent by hand; SendMessageA
    // returns after the dialog has handled it.
    NMITEMACTIVATE click{};
    click.hdr = {list, 1410, UINT(NM_CLICK)};
    SendMessageA(dialog, WM_NOTIFY, 1410, LPARAM(&click));
}

void Shoot(HWND dialog, const char* name) {
    ShowWindow(dialog, SW_SHOW);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
    WriteFramePng(dialog, TestOutputFolder() + name);
}

}  // namespace

TEST(Win32StackWizard, DarksFlatsAndLightsPickedAndStackedBecomeADocument) {
    PrepareFrames();
    char tempFolder[MAX_PATH];
    GetTempPathA(sizeof tempFolder, tempFolder);
    const std::string folder = std::string(tempFolder) + "qv-stackwizard";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string dir = folder + "\\";
    // Darks at levels 10, 20 and 30, then two equal flats, all without stars.
    for (int i = 1; i <= 3; i++) WriteFrame(dir + "dark-00" + std::to_string(i) + ".fit", 10 * i, 0, 0, false);
    for (int i = 1; i <= 2; i++) WriteFrame(dir + "flat-00" + std::to_string(i) + ".fit", 20000, 0, 0, false);
    // The first light frame is unmoved; the other three are shifted, partly by fractions of a
    // pixel.
    const double shifts[4][2] = {{0, 0}, {1.5, -0.5}, {-2, 1}, {0.75, 2.25}};
    for (int i = 0; i < 4; i++) WriteFrame(dir + "M42-00" + std::to_string(i + 1) + ".fit", 100, shifts[i][0], shifts[i][1], true);
    SetSetting("Skylumen Library Path", folder.c_str());
    SetSetting("Astro Open Flags", "01");   // "Use Flat Field"

    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kEditorAstro, 1), nullptr);
    ASSERT_NE(window, nullptr);
    PumpFor(100);

    std::vector<std::string> afterDarks, afterFlats, afterLights;
    std::string opened;
    // Set up before the command is sent, since a modal dialog would keep that call from returning.
    // The lambda fills the locals above by reference, so they must outlive the drive.
    DriveDialogWhenUp(folder.c_str(), [&](HWND d) {
        opened = TextOf(d);
        PickFiles(d, "dark");
        Shoot(d, "dialog-AstOpen-darks.png");
        PressButton(d, 1949);
        // The log is copied after the wait even if time runs out; the checks after the dialog has
        // closed then judge the copy.
        PumpUntil([&] { return LogEndsWith(d, "The average of three Dark-frames has been computed."); }, 20000);
        afterDarks = LogLines(d);
        PickFiles(d, "flat");
        PressButton(d, 1949);
        PumpUntil([&] { return LogEndsWith(d, "The average of two flat-fields has been computed."); }, 20000);
        afterFlats = LogLines(d);
        Shoot(d, "dialog-AstOpen-flats.png");
        PickFiles(d, "M42");
        PressButton(d, 1949);
        PumpUntil([&] { return LogEndsWith(d, "The average of four Astro-images has been computed."); }, 60000);
        // The same button serves as "Next" and "Finish", so the summary line alone is not enough:
        // its caption must have changed and it must be enabled before the last press.
        PumpUntil([&] { return TextOf(GetDlgItem(d, 1949)) == "Finish" && IsWindowEnabled(GetDlgItem(d, 1949)); }, 20000);
        afterLights = LogLines(d);
        Shoot(d, "dialog-AstOpen-stacked.png");
        PressButton(d, 1949);   // "Finish"
    });
    SendMessageA(Hwnd(window->Frame), WM_COMMAND, CMD_ARRAY_STACK_IMAGES, 0);
    // Waits for the driver to have acted and also for the dialog to be gone, as the document is
    // examined next.
    PumpUntil([] { return DrivenDialogActed && !FindWindowA("#32770", DrivenDialogCaption.c_str()); }, 90000);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_EQ(opened, folder);
    ASSERT_FALSE(afterDarks.empty());
    EXPECT_EQ(afterDarks.back(), "The average of three Dark-frames has been computed.");
    ASSERT_FALSE(afterFlats.empty());
    ASSERT_GE(afterLights.size(), 5u);
    int offsets = 0;
    for (const std::string& line : afterLights) offsets += line.find("  Offset: ( ") != std::string::npos;
    std::string log;
    for (const std::string& line : afterLights) log += line + "\n";
    // One offset fewer than the four light frames; a failure prints the whole log.
    EXPECT_EQ(offsets, 3) << log;

    // The stack is the window's document now, named after the first frame.
    ASSERT_NE(window->ActiveDataFile, nullptr);
    EXPECT_EQ(window->ActiveDataFile->value, kFileTypeFits);
    char name[1024] = "";
    CopyRecordText(name, sizeof name, FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName));
    // The frame's number is dropped: "M42-001.fit" gives "M42.fit", in the same folder.
    EXPECT_EQ(std::string(name), dir + "M42.fit");
    Cell* item = nullptr;
    // The members form a ring that leads back to the data file itself, which ends the walk; of
    // several members with tag 7 the last is taken.
    for (Cell* m = NextMember(window->ActiveDataFile); m != window->ActiveDataFile; m = NextMember(m))
        if (m->tag == 7) item = m;
    ASSERT_NE(item, nullptr);
    PixelBuffer* stack = GetCurrentImage(item);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->columns, 200);
    EXPECT_EQ(stack->channels, 4);
    PumpFor(300);
    WriteFramePng(Hwnd(window->Frame), TestOutputFolder() + "window-stacked.png");
    CloseEditingWindow(window);
    // Removes both settings so that later tests in this process don't find them.
    DeleteSetting("Skylumen Library Path");
    DeleteSetting("Astro Open Flags");
}
