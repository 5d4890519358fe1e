// What an editing window shows on a real desktop under Wine: after it was
// resized, every pixel of its client area is what a window made at the new
// size shows; at the default size its status bar holds the texts of its
// panes in the status font. The screenshots are left in the tests' output
// folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filequeue.h"
#include "core/options.h"
#include "render/repaint.h"
#include "shell/monitors.h"
#include "shell/openclose.h"
#include "shell/optionsettings.h"
#include "shell/placement.h"
#include "shell/quicklaunch.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/testpaths.h"
#include "tests/win32/window_helpers.h"

namespace {

class Repaint : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
    }
    void TearDown() override { CloseAllWindows(); }

    // A PCB window at the rectangle, in front, with the document at the path
    // open in it when one is given.
    EditingWindow* OpenAt(const RECT& r, const std::string& document) {
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        if (!window) return nullptr;
        HWND frame = Hwnd(window->Frame);
        PumpFor(100);   // a new window is maximised first
        ShowWindow(frame, SW_RESTORE);
        MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        if (!document.empty()) {
            QueueFilesByPattern(window, document.c_str(), 0, -1);
            uint32_t savedTicks = TimerTicks;
            TimerTicks = 20;   // past the ticks before which no file opens
            SendMessageA(frame, WM_TIMER, 0, 0);
            TimerTicks = savedTicks;
        }
        SetForegroundWindow(frame);
        PumpFor(300);
        return window;
    }
};

// The client area of the frame as the screen shows it.
std::vector<uint32_t> ClientPixels(HWND frame, RECT* client) {
    GetClientRect(frame, client);
    UpdateWindow(frame);
    return Screenshot(frame, client->right, client->bottom);
}

}  // namespace

TEST_F(Repaint, AWindowEnlargedTwiceShowsWhatAFullRepaintShows) {
    std::string document = TempFilePath("qv-repaint.pcb");
    ASSERT_TRUE(CopyFileA(TestData("/native/every_kind.txt").c_str(), document.c_str(), FALSE));
    struct Case {
        const char* name;   // also the screenshots' name
        bool withDocument;
    };
    const Case cases[] = {
        {"empty", false},
        {"document", true},
    };
    const RECT small = {20, 20, 320, 260}, larger = {20, 20, 470, 350}, final = {20, 20, 660, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.withDocument ? document : "";
        EditingWindow* window = OpenAt(small, path);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->ActiveDataFile != nullptr, c.withDocument);
        HWND frame = Hwnd(window->Frame);
        for (const RECT& r : {larger, final}) {
            MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            PumpFor(300);
        }
        RECT client;
        std::vector<uint32_t> enlarged = ClientPixels(frame, &client);
        std::string folder = TestOutputFolder();
        EXPECT_EQ(WriteFramePng(frame, folder + "enlarged-twice-" + c.name + ".png"), 1);
        // What the window shows when all of it is painted anew: a graphic view
        // keeps a zoomed drawing in place when the window grows and fits a
        // fitted one again (each growth a first paint at a new zoom), so a
        // window made at the final size may show it elsewhere, but a full
        // repaint may not change a pixel.
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(300);
        RECT repaintedClient;
        std::vector<uint32_t> expected = ClientPixels(frame, &repaintedClient);
        EXPECT_EQ(WriteFramePng(frame, folder + "repainted-" + c.name + ".png"), 1);
        CloseEditingWindow(window);
        ASSERT_EQ(repaintedClient.right, client.right);
        ASSERT_EQ(repaintedClient.bottom, client.bottom);

        int differences = 0, first = -1;
        for (size_t i = 0; i < expected.size(); i++)
            if (enlarged[i] != expected[i] && differences++ == 0) first = int(i);
        EXPECT_EQ(differences, 0) << "first at " << first % client.right << "," << first / client.right;
        // The picture is there to compare: the view holds more than one colour.
        int colours = 0;
        for (uint32_t pixel : expected) colours += pixel != expected[expected.size() / 2];
        EXPECT_GT(colours, client.right * client.bottom / 10);
    }
    DeleteFileA(document.c_str());
}

// A document drawn in bands on helper threads shows the pixels one thread
// draws, whatever the count of threads.
TEST_F(Repaint, BandsOnThreadsShowWhatOneThreadShows) {
    std::string document = TempFilePath("qv-repaint-bands.pcb");
    ASSERT_TRUE(CopyFileA(TestData("/native/every_kind.txt").c_str(), document.c_str(), FALSE));
    EditingWindow* window = OpenAt({20, 20, 660, 500}, document);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    HWND frame = Hwnd(window->Frame);
    const int32_t saved = RepaintThreadCount;
    std::vector<uint32_t> one;
    for (int threads : {1, 2, 8}) {
        RepaintThreadCount = threads;
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(300);
        RECT client;
        std::vector<uint32_t> pixels = ClientPixels(frame, &client);
        if (threads == 1) {
            one = pixels;
            continue;
        }
        ASSERT_EQ(pixels.size(), one.size());
        int differences = 0, first = -1;
        for (size_t i = 0; i < one.size(); i++)
            if (pixels[i] != one[i] && differences++ == 0) first = int(i);
        EXPECT_EQ(differences, 0) << threads << " threads, first at " << first % client.right << ","
                                  << first / client.right;
    }
    RepaintThreadCount = saved;
    CloseEditingWindow(window);
    DeleteFileA(document.c_str());
}

TEST_F(Repaint, AtTheDefaultSizeTheStatusBarHoldsItsTextsInTheStatusFont) {
    std::string document = TempFilePath("qv-status.pcb");
    ASSERT_TRUE(CopyFileA(TestData("/native/every_kind.txt").c_str(), document.c_str(), FALSE));
    ScreenRect monitor = MonitorTable.count > 0 ? MonitorTable.entries[0].rect
                                                : ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                             GetSystemMetrics(SM_CYSCREEN)};
    ScreenRect place = NewFramePlacement(monitor);
    // An afternoon time: the "p" of "pm" reaches below the line.
    LocalTime savedTime = LocalTimeNow;
    LocalTimeNow = {2026, 12, 1, 14, 15, 59, 1, 0};
    EditingWindow* window = OpenAt(RECT{place.left, place.top, place.right, place.bottom}, document);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    HWND frame = Hwnd(window->Frame);
    HWND bar = Hwnd(window->StatusBar);
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    PumpFor(200);
    EXPECT_EQ(WriteFramePng(frame, TestOutputFolder() + "status-bar-default-size.png"), 1);

    // The texts as the status font draws them.
    HDC dc = GetDC(bar);
    HGDIOBJ oldFont = SelectObject(dc, SharedFontHandles[kStatusFont]);
    TEXTMETRICA font = {};
    GetTextMetricsA(dc, &font);
    auto width = [&](const std::string& text) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        return int(size.cx);
    };
    char clock[32];
    OutCursor clockOut = OutCursorOf(clock, sizeof clock);
    AppendClockText(clockOut, LocalTimeNow);
    IndicatorPane indicators;
    BuildIndicatorPane(window, &indicators);
    GridLayerText message;
    BuildGridLayerText(window, &message);
    ASSERT_GT(font.tmHeight, 0);
    EXPECT_NE(std::string(message.text).find("Layer: XXX Bottom"), std::string::npos) << message.text;

    RECT parts[5];
    for (int part = 0; part < 5; part++) SendMessageA(bar, SB_GETRECT, part, reinterpret_cast<LPARAM>(&parts[part]));
    // Every part is high enough for the font two pixels below its top.
    for (const RECT& r : parts) EXPECT_GE(r.bottom - r.top, font.tmHeight + 2);
    // Each pane holds its longest text whole: DrawStatusText begins a text 3
    // pixels into its rectangle, and the painters keep the message and
    // indicator texts 4 pixels from either side and a coordinate 4 pixels
    // from the right; the clock has its whole part. At this size the
    // message pane holds the document's grid and layer too.
    struct Pane {
        const char* name;
        int part;
        int needed;
    };
    const Pane panes[] = {
        {"a coordinate at the grid's 3 decimals", 0, 2 * (width("-100000.0") + 3 + 4)},
        {"indicators", 2, width(indicators.text) + 4 + 3 + 4},
        {"grid and layer", 3, width(message.text) + 4 + 3 + 4},
        {"clock", 4, width(clock) + 3},
        {"the widest clock", 4, width("12:59pm") + 3},
    };
    for (const Pane& pane : panes)
        EXPECT_GE(parts[pane.part].right - parts[pane.part].left, pane.needed) << pane.name;
    SelectObject(dc, oldFont);
    ReleaseDC(bar, dc);
    // The message pane has all the rest, from the indicators to the clock.
    EXPECT_LE(parts[3].left - parts[2].right, 4);
    EXPECT_LE(parts[4].left - parts[3].right, 4);

    // The clock on the bar has every row of ink that the same text drawn
    // with room to spare has: nothing of it is cut.
    RECT client;
    GetClientRect(bar, &client);
    std::vector<uint32_t> shot = Screenshot(bar, client.right, client.bottom);
    int paneWidth = parts[4].right - parts[4].left, paneHeight = parts[4].bottom - parts[4].top;
    // Rows with a pixel unlike the first one, the background, of the area.
    auto inkRows = [](const std::vector<uint32_t>& pixels, int stride, int left, int top, int right, int bottom) {
        uint32_t background = pixels[size_t(top) * size_t(stride) + size_t(left)];
        int rows = 0;
        for (int y = top; y < bottom; y++) {
            bool ink = false;
            for (int x = left; x < right; x++) ink |= pixels[size_t(y) * size_t(stride) + size_t(x)] != background;
            rows += ink;
        }
        return rows;
    };
    int onBar = inkRows(shot, client.right, parts[4].left + 2, parts[4].top + 1, parts[4].right - 2, client.bottom);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    int roomy = paneHeight * 3;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = paneWidth;
    info.bmiHeader.biHeight = -roomy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all = {0, 0, paneWidth, roomy};
    FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldMemoryFont = SelectObject(memory, SharedFontHandles[kStatusFont]);
    RECT text = {0, paneHeight, paneWidth, 2 * paneHeight};
    DrawStatusTextA(memory, &text, clock, SBT_NOBORDERS);
    GdiFlush();
    std::vector<uint32_t> reference(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + paneWidth * roomy);
    for (uint32_t& pixel : reference) pixel &= 0xFFFFFF;
    SelectObject(memory, oldMemoryFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    int roomyRows = inkRows(reference, paneWidth, 2, 0, paneWidth - 2, roomy);
    EXPECT_GT(roomyRows, font.tmAscent / 2) << clock;
    EXPECT_EQ(onBar, roomyRows) << clock;

    LocalTimeNow = savedTime;
    CloseEditingWindow(window);
    DeleteFileA(document.c_str());
}
