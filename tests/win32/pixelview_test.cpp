// Pixel documents in a real frame under Wine: a JPEG, a FITS and a TIFF file
// queued on a frame of another kind (as the command line and a dropped file
// do) open as pixel or astro documents whose view shows the picture, fitted,
// with each block of colour where the image has it. A photo or a Gerber
// layer handed to the running program is fitted to the view its new frame
// keeps. The screenshots are left in the test output folder for a person
// to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/pixelbuffer.h"
#include "format/chains.h"
#include "graphic/view.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/win32/quicklaunch.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr int kImageWidth = 96, kImageHeight = 64;

// The colour of the test picture's quadrant at (column, row): red, green,
// blue and white from the top left, clockwise.
uint32_t QuadrantColour(int column, int row) {
    bool right = column >= kImageWidth / 2, bottom = row >= kImageHeight / 2;
    if (!bottom) return right ? 0x00FF00 : 0xFF0000;
    return right ? 0x0000FF : 0xFFFFFF;
}

// A (4,8) picture of the four quadrants, samples in B, G, R order.
PixelBuffer* QuadrantPicture() {
    PixelBuffer* image = NewPixelBuffer(kImageWidth, kImageHeight, 4, 8);
    for (int r = 0; r < kImageHeight; r++)
        for (int c = 0; c < kImageWidth; c++) {
            uint32_t colour = QuadrantColour(c, r);
            uint8_t* p = image->rowTable[r] + c * 4;
            p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
        }
    return image;
}

// A (1,16) picture: the left half dark, the right half bright.
PixelBuffer* HalvesPicture() {
    PixelBuffer* image = NewPixelBuffer(kImageWidth, kImageHeight, 1, 16);
    for (int r = 0; r < kImageHeight; r++)
        for (int c = 0; c < kImageWidth; c++)
            reinterpret_cast<uint16_t*>(image->rowTable[r])[c] = c < kImageWidth / 2 ? 2000 : 60000;
    return image;
}

void PutU16(std::string& out, uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); }
void PutU32(std::string& out, uint32_t v) { PutU16(out, uint16_t(v)), PutU16(out, uint16_t(v >> 16)); }

// An uncompressed little-endian RGB TIFF of the quadrant picture, one strip.
std::string QuadrantTiff() {
    const uint32_t pixelBytes = kImageWidth * kImageHeight * 3;
    const uint16_t entries = 9;
    const uint32_t directory = 8, bitsAt = directory + 2 + entries * 12 + 4, dataAt = bitsAt + 6;
    std::string out = "II";
    PutU16(out, 42);
    PutU32(out, directory);
    PutU16(out, entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        PutU16(out, tag), PutU16(out, type), PutU32(out, count);
        if (type == 3 && count == 1) PutU16(out, uint16_t(value)), PutU16(out, 0);
        else PutU32(out, value);
    };
    entry(256, 3, 1, kImageWidth);    // width
    entry(257, 3, 1, kImageHeight);   // height
    entry(258, 3, 3, bitsAt);         // 8 bits for each of three samples
    entry(259, 3, 1, 1);              // no compression
    entry(262, 3, 1, 2);              // RGB
    entry(273, 4, 1, dataAt);         // the strip
    entry(277, 3, 1, 3);              // samples per pixel
    entry(278, 3, 1, kImageHeight);   // rows per strip
    entry(279, 4, 1, pixelBytes);     // strip bytes
    PutU32(out, 0);
    for (int i = 0; i < 3; i++) PutU16(out, 8);
    for (int r = 0; r < kImageHeight; r++)
        for (int c = 0; c < kImageWidth; c++) {
            uint32_t colour = QuadrantColour(c, r);
            out += char(colour >> 16), out += char(colour >> 8), out += char(colour);
        }
    return out;
}

class PixelView : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        // Another test may have freed the back buffer the views draw into.
        ASSERT_EQ(BuildMonitorTable(), 1);
        OptionFlags = kDefaultOptionFlags;
    }
    void TearDown() override { CloseAllWindows(); }

    // A PCB frame, as the program starts with, takes the file as a queued
    // file on its next tick.
    EditingWindow* OpenQueued(const std::string& path) {
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        if (!window) return nullptr;
        PumpFor(50);
        MoveWindow(Hwnd(window->Frame), 40, 40, 640, 480, TRUE);
        if (QueueFilesByPattern(window, path.c_str(), 0, -1) != 1) return nullptr;
        uint32_t savedTicks = TimerTicks;
        TimerTicks = 20;
        SendMessageA(Hwnd(window->Frame), WM_TIMER, 0, 0);
        TimerTicks = savedTicks;
        SetForegroundWindow(Hwnd(window->Frame));
        PumpFor(500);
        UpdateWindow(Hwnd(window->Frame));
        PumpFor(100);
        return window;
    }
};

// The box of the view's pixels that differ from the view's background, as
// left, top, right, bottom (exclusive); empty when nothing is drawn.
RECT DrawnBox(const std::vector<uint32_t>& shot, int width, int height, uint32_t background) {
    RECT box = {width, height, 0, 0};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (shot[size_t(y) * width + x] != background) {
                box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x + 1);
                box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

bool Near(uint32_t got, uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(got, shift) - Channel(expected, shift)) > tolerance) return false;
    return true;
}

}  // namespace

TEST_F(PixelView, QueuedImageFilesShowTheirPictureFitted) {
    struct Case {
        const char* name;
        int editorKind;
        uint32_t fileType;
        bool colour;
    };
    const Case cases[] = {
        {"photo.jpg", 7, kFileTypeJpeg, true},
        {"m31.fits", 8, kFileTypeFits, false},
        {"scan.tif", 7, kFileTypeTiff, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempFilePath(c.name);
        DeleteFileA(path.c_str());
        if (c.fileType == kFileTypeTiff) {
            std::string bytes = QuadrantTiff();
            FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        } else {
            PixelBuffer* image = c.colour ? QuadrantPicture() : HalvesPicture();
            ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), c.fileType), c.fileType);
            FreePixelBuffer(image);
        }

        EditingWindow* window = OpenQueued(path);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->ActiveDataFile, nullptr);
        EXPECT_EQ(EditorKindOf(window), c.editorKind);
        HWND view = Hwnd(window->View);
        RECT client;
        GetClientRect(view, &client);
        std::vector<uint32_t> shot = Screenshot(view, client.right, client.bottom);
        WriteFramePng(Hwnd(window->Frame), TestOutputFolder() + "pixelview-" + c.name + ".png");

        RECT box = DrawnBox(shot, client.right, client.bottom, shot[0]);
        ASSERT_LT(box.left, box.right) << "nothing but background";
        int width = box.right - box.left, height = box.bottom - box.top;
        // Fitted: the picture fills the view along one axis, keeps its shape.
        EXPECT_TRUE(width >= client.right - 16 || height >= client.bottom - 16) << width << " x " << height;
        EXPECT_NEAR(double(width) / height, double(kImageWidth) / kImageHeight, 0.05);
        for (int qy : {0, 1})
            for (int qx : {0, 1}) {
                int x = box.left + width * (1 + 2 * qx) / 4, y = box.top + height * (1 + 2 * qy) / 4;
                uint32_t got = shot[size_t(y) * client.right + x];
                if (c.colour) {
                    uint32_t expected = QuadrantColour(qx * kImageWidth / 2, qy * kImageHeight / 2);
                    EXPECT_TRUE(Near(got, expected, 40)) << std::hex << got << " for " << expected << " at " << std::dec
                                                         << qx << "," << qy;
                } else {
                    EXPECT_EQ(Channel(got, 0), Channel(got, 16));
                    if (qx == 0) EXPECT_LT(Channel(got, 8), 64) << std::hex << got;
                    else EXPECT_GT(Channel(got, 8), 192) << std::hex << got;
                }
            }
        CloseEditingWindow(window);
        DeleteFileA(path.c_str());
    }
}

namespace {

// A photo's shape (640 x 427) as a JPEG: a left half of red, a right half
// of blue.
void WriteWideJpeg(const std::string& path) {
    PixelBuffer* image = NewPixelBuffer(640, 427, 4, 8);
    ASSERT_NE(image, nullptr);
    for (int r = 0; r < 427; r++)
        for (int c = 0; c < 640; c++) {
            uint8_t* p = image->rowTable[r] + c * 4;
            p[0] = c < 320 ? 0 : 255, p[1] = 0, p[2] = c < 320 ? 255 : 0;
        }
    ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeJpeg), kFileTypeJpeg);
    FreePixelBuffer(image);
}

}  // namespace

// A photo named to a second start while the program runs opens in a new
// window that is brought forward (by a minimise and a restore where the
// system refuses the foreground): it shows whole, fitted to the view.
TEST_F(PixelView, APhotoForwardedToTheRunningProgramIsShownFitted) {
    std::string path = TempFilePath("forwarded-photo.jpg");
    DeleteFileA(path.c_str());
    WriteWideJpeg(path);
    EditingWindow* first = OpenQueued(path);
    ASSERT_NE(first, nullptr);
    for (bool minimiseAndRestore : {false, true}) {
        SCOPED_TRACE(minimiseAndRestore ? "minimised and restored" : "brought forward");
        uint32_t savedTicks = TimerTicks;
        TimerTicks = first->CreationTick + kYoungWindowTicks + 20;   // no young window takes the name
        // A copy: the same file stays the first window's.
        std::string copy = TempFilePath(minimiseAndRestore ? "forwarded-photo-2.jpg" : "forwarded-photo-1.jpg");
        CopyFileA(path.c_str(), copy.c_str(), FALSE);
        EditingWindow* window = ReceiveForwardedStart(("Quorvanta.exe \"" + copy + "\"").c_str());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window, first);
        HWND frame = Hwnd(window->Frame);
        if (minimiseAndRestore) {
            ShowWindow(frame, SW_MINIMIZE);
            ShowWindow(frame, SW_RESTORE);
        } else {
            BringFrameForward(frame);
        }
        // The program's ticks, with what the system has to do in between.
        for (int tick = 0; tick < 20 && !window->ActiveDataFile; tick++) {
            SendMessageA(frame, WM_TIMER, 0, 0);
            TimerTicks++;
            PumpFor(55);
        }
        TimerTicks = savedTicks;
        PumpFor(600);
        UpdateWindow(frame);
        PumpFor(100);
        ASSERT_NE(window->ActiveDataFile, nullptr);
        HWND view = Hwnd(window->View);
        RECT client, frameClient;
        GetClientRect(view, &client);
        GetClientRect(frame, &frameClient);
        EXPECT_LE(client.right, frameClient.right);
        EXPECT_LT(client.bottom, frameClient.bottom);
        if (window->StatusBar) {
            EXPECT_TRUE(IsWindowVisible(Hwnd(window->StatusBar)));
        }
        std::vector<uint32_t> shot = Screenshot(view, client.right, client.bottom);
        WriteFramePng(frame, TestOutputFolder() + (minimiseAndRestore ? "pixelview-forwarded-restored.png"
                                                                       : "pixelview-forwarded.png"));
        RECT box = DrawnBox(shot, client.right, client.bottom, shot[0]);
        ASSERT_LT(box.left, box.right) << "nothing but background";
        int width = box.right - box.left, height = box.bottom - box.top;
        EXPECT_TRUE(width >= client.right - 16 || height >= client.bottom - 16) << width << " x " << height;
        EXPECT_LT(width, client.right) << "cut at the sides";
        EXPECT_LT(height, client.bottom + 1) << "cut at the top or bottom";
        EXPECT_NEAR(double(width) / height, 640.0 / 427, 0.03)
            << width << " x " << height << " at zoom " << window->Zoom << " in a view of " << client.right << "x" << client.bottom;
        CloseEditingWindow(window);
        DeleteFileA(copy.c_str());
    }
    CloseEditingWindow(first);
    DeleteFileA(path.c_str());
}

// A file handed to the running program opens in a new frame that a window
// manager may keep maximised while the program's ticks open and draw it, and
// restore seconds later: the document is then to be fitted to the restored
// view, not left at the zoom of the maximised one with its edges cut.
TEST_F(PixelView, AFileForwardedWhileItsFrameIsMaximisedIsFittedToTheRestoredView) {
    struct Case {
        const char* name;
        void (*write)(const std::string&);
    } cases[] = {
        {"maximised-photo.jpg", WriteWideJpeg},
    };
    EditingWindow* first = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(first, nullptr);
    PumpFor(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempFilePath(c.name);
        DeleteFileA(path.c_str());
        c.write(path);
        uint32_t savedTicks = TimerTicks;
        TimerTicks = first->CreationTick + kYoungWindowTicks + 20;   // no young window takes the name
        EditingWindow* window = ReceiveForwardedStart(("Quorvanta.exe \"" + path + "\"").c_str());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window, first);
        HWND frame = Hwnd(window->Frame);
        // The window manager keeps the frame maximised while the ticks run.
        for (int tick = 0; tick < 20 && !window->ActiveDataFile; tick++) {
            if (!IsZoomed(frame)) ShowWindow(frame, SW_MAXIMIZE);
            SendMessageA(frame, WM_TIMER, 0, 0);
            TimerTicks++;
            PumpFor(55);
        }
        TimerTicks = savedTicks;
        ASSERT_NE(window->ActiveDataFile, nullptr);
        if (!IsZoomed(frame)) ShowWindow(frame, SW_MAXIMIZE);
        UpdateWindow(frame);
        PumpUntil([&] { return window->Zoom > 0; }, 5000);
        WriteFramePng(frame, TestOutputFolder() + "forwarded-maximised-" + c.name + ".png");
        ASSERT_TRUE(IsZoomed(frame));
        const double maximisedZoom = window->Zoom;
        ASSERT_GT(maximisedZoom, 0.0) << "drawn while maximised; editor kind " << EditorKindOf(window);

        // And then restores it to its own size.
        ShowWindow(frame, SW_RESTORE);
        MoveWindow(frame, 60, 60, 640, 480, TRUE);
        HWND view = Hwnd(window->View);
        RECT client;
        // Until the view has painted at its new size.
        PumpUntil([&] {
            UpdateWindow(frame);
            GetClientRect(view, &client);
            return window->Zoom > 0 && window->WindowRect.right - window->WindowRect.left == client.right &&
                   window->WindowRect.bottom - window->WindowRect.top == client.bottom;
        }, 5000);
        PumpFor(100);
        WriteFramePng(frame, TestOutputFolder() + "forwarded-restored-" + c.name + ".png");
        EXPECT_LT(window->Zoom, maximisedZoom);
        // The document's extents lie inside the view and span it along one
        // axis, as a fit leaves them.
        const double* e = window->Extents;
        ScreenPoint low = WorldToScreenPoint(window, e[0], e[1]), high = WorldToScreenPoint(window, e[2], e[3]);
        const int left = low.x - window->WindowRect.left, right = high.x - window->WindowRect.left;
        const int top = high.y - window->WindowRect.top, bottom = low.y - window->WindowRect.top;
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(right, client.right);
        EXPECT_LE(bottom, client.bottom);
        EXPECT_TRUE(right - left >= client.right - 16 || bottom - top >= client.bottom - 16)
            << left << "," << top << " to " << right << "," << bottom << " in a view of " << client.right << "x"
            << client.bottom << " at zoom " << window->Zoom;
        CloseEditingWindow(window);
        PumpFor(100);
        DeleteFileA(path.c_str());
    }
    CloseEditingWindow(first);
}
