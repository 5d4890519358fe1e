// Windows share one back buffer that covers the desktop: a board window
// that shrinks, over the place where a pixel window showed its photo, shows
// its own drawing and nothing of the photo, pixel for pixel what a full
// repaint shows; and a text window's status bar shows its own line, never
// another window's; a view that drew while a window covered part of it
// shows its new picture there once that window closes. Screenshots go to
// the tests' output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/filequeue.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "render/backbuffer.h"
#include "shell/openclose.h"
#include "shell/statuspanes.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/testpaths.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr uint32_t kPhotoRed = 0xFF0000, kPhotoBlue = 0x0000FF;

void WritePhoto(const std::string& path) {
    const int width = 160, height = 120, stride = width * 3;
    std::vector<uint8_t> pixels(size_t(stride * height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t* p = &pixels[size_t(y * stride + x * 3)];   // blue, green, red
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

// A window of the kind at the rectangle, in front, showing the document.
EditingWindow* OpenAt(int kind, const RECT& r, const std::string& document) {
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kind, 1), nullptr);
    if (!window) return nullptr;
    HWND frame = Hwnd(window->Frame);
    PumpFor(100);
    ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    QueueFilesByPattern(window, document.c_str(), 0, -1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;   // past the ticks before which no file opens
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    SetForegroundWindow(frame);
    PumpFor(400);
    return window;
}

std::vector<uint32_t> ViewPixels(EditingWindow* window, RECT* client) {
    HWND view = Hwnd(window->View);
    GetClientRect(view, client);
    UpdateWindow(view);
    return Screenshot(view, client->right, client->bottom);
}

// Places where the photo's colours fill a 4 x 4 block: the board's own
// red lines are thinner than that.
int PhotoPixels(const std::vector<uint32_t>& pixels, int width) {
    int n = 0, height = width ? int(pixels.size()) / width : 0;
    for (int y = 0; y + 4 <= height; y += 4)
        for (int x = 0; x + 4 <= width; x += 4) {
            uint32_t first = pixels[size_t(y * width + x)];
            bool solid = first == kPhotoRed || first == kPhotoBlue;
            for (int i = 0; i < 16 && solid; i++) solid = pixels[size_t((y + i / 4) * width + x + i % 4)] == first;
            n += solid;
        }
    return n;
}

// How many of the view's pixels differ from what a full repaint of its
// frame draws; -1 when the view's size changed in between.
int DifferencesFromAFullRepaint(EditingWindow* window, const std::vector<uint32_t>& shown, const RECT& client) {
    RedrawWindow(Hwnd(window->Frame), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
    RECT repaintedClient;
    std::vector<uint32_t> expected = ViewPixels(window, &repaintedClient);
    if (repaintedClient.right != client.right || repaintedClient.bottom != client.bottom) return -1;
    int differences = 0;
    for (size_t i = 0; i < expected.size(); i++) differences += shown[i] != expected[i];
    return differences;
}

}  // namespace

TEST(SharedBackBuffer, AShrunkBoardShowsNothingOfAnotherWindowsPhoto) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string photo = TempFilePath("qv-shared-photo.bmp"), board = TempFilePath("qv-shared-board.pcb");
    WritePhoto(photo);
    ASSERT_TRUE(CopyFileA(TestData("/native/every_kind.txt").c_str(), board.c_str(), FALSE));
    const RECT place = {20, 20, 680, 520};
    struct Case {
        const char* name;   // also the screenshot's
        RECT shrunk;
    } cases[] = {
        {"right-bottom", {20, 20, 520, 400}},
        {"left-top", {180, 140, 680, 520}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingWindow* pixels = OpenAt(7, place, photo);
        ASSERT_NE(pixels, nullptr);
        ASSERT_NE(pixels->ActiveDataFile, nullptr);
        RECT client;
        std::vector<uint32_t> photoShown = ViewPixels(pixels, &client);
        ASSERT_GT(PhotoPixels(photoShown, client.right), 100) << "the photo is shown first";
        EditingWindow* window = OpenAt(2, place, board);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->ActiveDataFile, nullptr);
        HWND frame = Hwnd(window->Frame);
        // The photo's window goes behind and out of sight; its pixels stay
        // in the buffer under the board.
        ShowWindow(Hwnd(pixels->Frame), SW_HIDE);
        PumpFor(200);
        // Zoomed by the user, the board keeps its zoom as it shrinks, and
        // only what the buffer holds decides what the view shows (a board
        // still fitted is drawn afresh, fitted to its new size). The text
        // on an arc is measured by the first paint at a new zoom and placed
        // by that length from the next paint on: a second paint settles it.
        window->Zoom *= 0.9;
        for (int paint = 0; paint < 2; paint++) {
            window->RedrawRequest = kRepaintAll;
            RedrawWindow(Hwnd(window->View), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            PumpFor(200);
        }

        MoveWindow(frame, c.shrunk.left, c.shrunk.top, c.shrunk.right - c.shrunk.left, c.shrunk.bottom - c.shrunk.top,
                   TRUE);
        PumpFor(400);
        std::vector<uint32_t> shrunk = ViewPixels(window, &client);
        EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "shrunk-board-" + c.name + ".png"), 1);
        EXPECT_EQ(PhotoPixels(shrunk, client.right), 0) << "the other window's photo shows under the board";

        EXPECT_EQ(DifferencesFromAFullRepaint(window, shrunk, client), 0)
            << "the shrunk board differs from its full repaint";
        CloseAllWindows();
        PumpFor(100);
    }
    DeleteFileA(photo.c_str());
    DeleteFileA(board.c_str());
}

// Each window keeps a surface of its own: what a view left out under a
// window is stale there when that window closes, and the program tick has
// the view paint it.
TEST(SharedBackBuffer, AViewShowsItsNewPictureWhereAClosedWindowCoveredIt) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string photo = TempFilePath("qv-uncover-photo.bmp"), board = TempFilePath("qv-uncover-board.pcb");
    WritePhoto(photo);
    ASSERT_TRUE(CopyFileA(TestData("/native/every_kind.txt").c_str(), board.c_str(), FALSE));
    EditingWindow* window = OpenAt(2, {20, 20, 680, 520}, board);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    HWND frame = Hwnd(window->Frame), view = Hwnd(window->View);
    EditingWindow* cover = OpenAt(7, {200, 150, 600, 450}, photo);
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(cover->ActiveDataFile, nullptr);
    PumpFor(300);
    RECT client;
    std::vector<uint32_t> photoShown = ViewPixels(cover, &client);
    EXPECT_EQ(WriteFramePng(Hwnd(cover->Frame), TestOutputFolder() + "uncovered-board-photo.png"), 1);
    ASSERT_GT(PhotoPixels(photoShown, client.right), 100) << "the photo is shown over the board";

    // The board zooms out while the photo's window stands over it.
    window->Zoom *= 0.5;
    window->RedrawRequest = kRepaintAll;
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(200);
    CloseEditingWindow(cover);
    PumpFor(300);
    RepaintUncoveredParts();   // the program tick's duty
    PumpFor(300);
    std::vector<uint32_t> uncovered = ViewPixels(window, &client);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "uncovered-board.png"), 1);

    EXPECT_EQ(DifferencesFromAFullRepaint(window, uncovered, client), 0)
        << "the part the photo's window covered shows the board before its zoom";
    EXPECT_EQ(PhotoPixels(uncovered, client.right), 0) << "the closed window's photo shows on the board";
    CloseAllWindows();
    PumpFor(100);
    DeleteFileA(photo.c_str());
    DeleteFileA(board.c_str());
}

namespace {

// The pixels of a screen rectangle as the display shows them.
std::vector<uint32_t> ScreenPixels(const RECT& r) {
    std::vector<uint32_t> screen = Screenshot(nullptr, r.right, r.bottom), part;
    for (LONG y = r.top; y < r.bottom; y++)
        part.insert(part.end(), screen.begin() + y * r.right + r.left, screen.begin() + (y + 1) * r.right);
    return part;
}

// A text of sixty numbered lines, long enough to scroll in the test windows.
bool WriteNumberedLines(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    for (int i = 1; i <= 60; i++) std::fprintf(out, "line %d\r\n", i);
    return std::fclose(out) == 0;
}

int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
    return n;
}

}  // namespace

// A text window's status bar that changed its line number while another
// text window's bar lay over it shows its own number once that window
// closes, never the closed window's.
TEST(SharedBackBuffer, AStatusBarShowsItsOwnLineWhereAClosedWindowsBarLay) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string under = TempFilePath("qv-status-under.txt"), over = TempFilePath("qv-status-over.txt");
    ASSERT_TRUE(WriteNumberedLines(under));
    ASSERT_TRUE(WriteNumberedLines(over));
    EditingWindow* window = OpenAt(1, {20, 20, 620, 420}, under);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->StatusBar, nullptr);
    EditingWindow* cover = OpenAt(1, {20, 160, 620, 420}, over);
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(cover->StatusBar, nullptr);
    cover->Text.CaretLineIndex = 36;
    UpdateStatusPanes(cover);
    // The window behind moves its caret while the other's bar hides its own.
    window->Text.CaretLineIndex = 4;
    UpdateStatusPanes(window);
    PumpFor(300);
    HWND bar = Hwnd(window->StatusBar);
    RECT place;
    GetWindowRect(bar, &place);
    EXPECT_EQ(WriteFramePng(Hwnd(cover->Frame), TestOutputFolder() + "status-covered.png"), 1);

    CloseEditingWindow(cover);
    PumpFor(300);
    RepaintUncoveredParts();   // the program tick's duty
    PumpFor(300);
    std::vector<uint32_t> shown = ScreenPixels(place);
    EXPECT_EQ(WriteFramePng(Hwnd(window->Frame), TestOutputFolder() + "status-uncovered.png"), 1);
    RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpFor(300);
    std::vector<uint32_t> repainted = ScreenPixels(place);
    EXPECT_EQ(Differences(shown, repainted), 0) << "the bar shows another number than its own";
    CloseAllWindows();
    PumpFor(100);
    DeleteFileA(under.c_str());
    DeleteFileA(over.c_str());
}

namespace {

// What the screen shows of a rectangle the moment a frame starts to be
// hidden as it closes, caught by a hook on the thread's window messages.
struct CloseShot {
    HWND frame = nullptr;
    RECT place = {};
    std::vector<uint32_t> shown;
};
CloseShot closeShot;

LRESULT CALLBACK ShootAtHide(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->hwnd == closeShot.frame && call->message == WM_WINDOWPOSCHANGING &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) && closeShot.shown.empty())
        closeShot.shown = ScreenPixels(closeShot.place);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Shutting down closes the windows one after another with no message loop
// in between: a window still open when the one over it has closed shows its
// own status bar there, not the closed window's picture.
TEST(SharedBackBuffer, AtShutdownAWindowShowsItsOwnBarWhereAClosedWindowsBarLay) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string under = TempFilePath("qv-shutdown-under.txt"), over = TempFilePath("qv-shutdown-over.txt");
    ASSERT_TRUE(WriteNumberedLines(under));
    ASSERT_TRUE(WriteNumberedLines(over));
    EditingWindow* window = OpenAt(1, {20, 20, 620, 420}, under);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->StatusBar, nullptr);
    window->Text.CaretLineIndex = 4;
    UpdateStatusPanes(window);
    PumpFor(300);
    closeShot = {};
    closeShot.frame = Hwnd(window->Frame);
    GetWindowRect(Hwnd(window->StatusBar), &closeShot.place);
    const std::vector<uint32_t> own = ScreenPixels(closeShot.place);

    EditingWindow* cover = OpenAt(1, {20, 160, 620, 420}, over);
    ASSERT_NE(cover, nullptr);
    cover->Text.CaretLineIndex = 36;
    UpdateStatusPanes(cover);
    PumpFor(300);
    EXPECT_EQ(WriteFramePng(Hwnd(cover->Frame), TestOutputFolder() + "shutdown-covered.png"), 1);
    ASSERT_GT(Differences(ScreenPixels(closeShot.place), own), 0) << "the other window's bar lies over the bar";

    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, ShootAtHide, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    DriveDialogWhenUp("Quorvanta Quick Launch", [](HWND question) { PostMessageA(question, WM_COMMAND, IDYES, 0); });
    EXPECT_EQ(ConfirmShutdown(nullptr), 1);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(DrivenDialogActed);
    ASSERT_FALSE(closeShot.shown.empty()) << "the window under was not closed";
    EXPECT_EQ(Differences(closeShot.shown, own), 0) << "the closed window's bar still shows over the window under";
    CloseAllWindows();
    PumpFor(100);
    DeleteFileA(under.c_str());
    DeleteFileA(over.c_str());
}
