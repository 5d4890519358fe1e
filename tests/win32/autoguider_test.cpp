// The autoguider dialog under Wine, driven as a user would: a guider camera
// whose driver entries are fakes over a simulated mount (the star drifts,
// the relays move the mount at the guide rate, the camera is turned), an
// image of the sky in the astro window, then Select Guide Star, Calibrate
// and Yes, Autoguide with the charts drawn, a manual move, and the close
// while guiding. Screenshots go to the test output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "astro/cameradisplay.h"
#include "astro/cameraimage.h"
#include "astro/cameradrivers.h"
#include "astro/camerastate.h"
#include "astro/guidestar.h"
#include "astro/simmount.h"
#include "astro/win32/autoguider.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "platform/deviceclock.h"
#include "shell/openclose.h"
#include "tests/win32/window_helpers.h"

namespace {

constexpr int kSensorWidth = 320, kSensorHeight = 256;
constexpr int kArtemisStop = 14, kArtemisWest = 13;

// The guider camera: the driver's entries answer from a simulated mount;
// every guide message is logged with its tick.
struct FakeGuideCamera {
    std::mutex guard;
    SimMount mount;
    int x = 0, y = 0;                       // the subframe asked for
    std::vector<uint16_t> samples = std::vector<uint16_t>(64 * 64);
    PixelBuffer* frame = nullptr;
    std::vector<std::pair<int64_t, int>> messages;
};
FakeGuideCamera* fake = nullptr;

int FakeSubframe(intptr_t, int x, int y, int, int) {
    std::lock_guard<std::mutex> hold(fake->guard);
    fake->x = x, fake->y = y;
    return 0;
}
int FakeSwitch(intptr_t, int) { return 0; }
int FakeStart(intptr_t, float) { return 0; }
int FakeReady(intptr_t) { return 1; }
int FakeImageData(intptr_t, int* x, int* y, int* width, int* height, int* binX, int* binY) {
    std::lock_guard<std::mutex> hold(fake->guard);
    *x = fake->x, *y = fake->y, *width = 64, *height = 64, *binX = 1, *binY = 1;
    return 0;
}
void* FakeBuffer(intptr_t) {
    std::lock_guard<std::mutex> hold(fake->guard);
    AdvanceSimMount(fake->mount, DeviceTicks());
    RenderSimMountFrame(fake->mount, fake->frame, fake->x, fake->y);
    for (int r = 0; r < 64; r++)
        std::memcpy(&fake->samples[size_t(r) * 64], fake->frame->rowTable[r], 64 * sizeof(uint16_t));
    return fake->samples.data();
}
int FakeMessage(int code, int) {
    std::lock_guard<std::mutex> hold(fake->guard);
    fake->messages.push_back({DeviceTicks(), code});
    SimMountArtemisMessage(fake->mount, DeviceTicks(), code);
    return 0;
}

class AutoGuiderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        fake = new FakeGuideCamera;
        fake->frame = NewPixelBuffer(64, 64, 1, 16);
        SimMount& m = fake->mount;
        m.scale = 5 * 205.92 / 2000;   // 5 um pixels at 2,000 mm
        m.angle = 30.0 / 360;
        m.homeX = kSensorWidth / 2, m.homeY = kSensorHeight / 2;
        m.guideRate = 0.75;
        m.decPlay = 3 / (0.015 * 0.75);   // 3" of Dec backlash
        m.peak = 5000, m.noise = 15, m.seeing = 0.2;
        m.lastTick = DeviceTicks();
        // count 1; RA gains 0.7, 0.1; Dec gains 0.7, 0.1; no backlash; null zone 0.1; rate 1; no flags
        SetSetting("AutoGuider Control", "1 0.7,0.1 0.7,0.1,0 0.1,1 0");

        window = CreateEditingWindow(NewEditingWindowRecord(kEditorAstro, 1), nullptr);
        ASSERT_NE(window, nullptr);
        MoveWindow(Hwnd(window->Frame), 20, 20, 760, 600, TRUE);
        PumpFor(100);
        state = NewCameraWindowState();
        ASSERT_NE(state, nullptr);
        state->Owner = window;
        state->ParentWindow = window->Frame;
        state->CameraCount = 1;
        state->GuiderSlot = 0;
        CameraSlot& s = state->Slots[0];
        s.VendorId = kVendorArtemis;
        s.ArtemisHandle = 1;
        s.Width = kSensorWidth, s.Height = kSensorHeight;
        s.PixelWidth = s.PixelHeight = 5;
        s.FocalLength = 2000;
        s.ApertureDiameter = 200;
        s.Bits = 16;
        s.GuideExposure = 0.1f;
        CopyCameraText(s.Name, "Guider");
        void** entries = state->DriverEntryPoints.Artemis;
        entries[kArtemisConnect] = reinterpret_cast<void*>(&FakeReady);
        entries[kArtemisSubframe] = reinterpret_cast<void*>(&FakeSubframe);
        entries[kArtemisSetAmplifierSwitched] = reinterpret_cast<void*>(&FakeSwitch);
        entries[kArtemisStartExposure] = reinterpret_cast<void*>(&FakeStart);
        entries[kArtemisImageReady] = reinterpret_cast<void*>(&FakeReady);
        entries[kArtemisGetImageData] = reinterpret_cast<void*>(&FakeImageData);
        entries[kArtemisImageBuffer] = reinterpret_cast<void*>(&FakeBuffer);
        entries[kArtemisSendMessage] = reinterpret_cast<void*>(&FakeMessage);
        ShootSkyImage();
    }
    void TearDown() override {
        if (dialog && IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        FreeCameraWindowState(state);
        if (window) CloseEditingWindow(window);
        FreePixelBuffer(fake->frame);
        delete fake;
        fake = nullptr;
    }

    // The whole sensor as the camera would shoot it, shown in the guider's
    // image document.
    void ShootSkyImage() {
        CameraSlot& s = state->Slots[0];
        s.RawFrame = NewPixelBuffer(kSensorWidth, kSensorHeight, 1, 16);
        PixelBuffer* tile = NewPixelBuffer(64, 64, 1, 16);
        for (int y = 0; y < kSensorHeight; y += 64)
            for (int x = 0; x < kSensorWidth; x += 64) {
                RenderSimMountFrame(fake->mount, tile, x, y);
                for (int r = 0; r < 64; r++)
                    std::memcpy(reinterpret_cast<uint16_t*>(s.RawFrame->rowTable[y + r]) + x, tile->rowTable[r],
                                64 * sizeof(uint16_t));
            }
        FreePixelBuffer(tile);
        std::string log;
        PixelBuffer* image = RenderRawFrame(state, 0, kRenderCameraFrame, nullptr);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(ShowFrameInDocument(state, 0, image, kCaptureImage, &log), nullptr);
        ASSERT_NE(FindChannelImage(state, 0), nullptr);
        PumpFor(100);
    }

    HWND Open() {
        dialog = OpenAutoGuiderDialog(Hwnd(window->Frame), state);
        if (dialog) SetTimer(dialog, 1, 55, nullptr);   // the frame's tick, as the program gives it
        PumpFor(200);
        return dialog;
    }

    void SelectTab(int tab) {
        ChooseDialogTab(dialog, 6000, tab);
        PumpFor(100);
    }

    void Shoot(const char* name) {
        SetForegroundWindow(dialog);
        PumpFor(300);
        EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + name), 1) << name;
    }

    std::string Text(int id) { return TextOf(GetDlgItem(dialog, id)); }

    // The true star's place on the sensor, from home in pixels.
    double StarDistance() {
        std::lock_guard<std::mutex> hold(fake->guard);
        AdvanceSimMount(fake->mount, DeviceTicks());
        double x, y;
        SimMountStarPixel(fake->mount, &x, &y);
        return std::hypot(x - fake->mount.homeX, y - fake->mount.homeY);
    }

    std::vector<std::pair<int64_t, int>> Messages() {
        std::lock_guard<std::mutex> hold(fake->guard);
        return fake->messages;
    }

    EditingWindow* window = nullptr;
    CameraWindowState* state = nullptr;
    HWND dialog = nullptr;
};

TEST_F(AutoGuiderTest, ShowsTheGuiderAndItsSettings) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(TextOf(dialog), "Auto Guider");
    EXPECT_EQ(window->ToolWindows[kAutoguiderWindow], reinterpret_cast<WindowHandle>(dialog));
    EXPECT_EQ(TabTexts(GetDlgItem(dialog, 6000)), (std::vector<std::string>{"Setup", "Star", "Guide"}));
    EXPECT_EQ(Text(6012), "0.10");
    EXPECT_EQ(Text(6111), "Guider");
    EXPECT_EQ(Text(6113), "320 x 256");
    EXPECT_EQ(Text(6115), "5.00");
    EXPECT_EQ(Text(6121), "200");
    EXPECT_EQ(Text(6123), "2000");
    EXPECT_EQ(Text(6125), "f/10");
    EXPECT_EQ(Text(6127), "0.515");
    EXPECT_EQ(Text(6131), "1");
    EXPECT_EQ(Text(6134), "0.7");
    EXPECT_EQ(Text(6137), "0.1");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6131)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6241)));
    Shoot("autoguider-setup.png");

    // A spin steps its list and the new gain is stored at once; at the top
    // of the list it stays.
    HWND spin = GetDlgItem(dialog, 6135);
    for (int i = 0; i < 20; i++) SendMessageA(dialog, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(spin));
    EXPECT_EQ(Text(6134), "2.0");
    EXPECT_FLOAT_EQ(state->RaIntegralGain, 2.0f);
    char line[256] = {};
    ASSERT_GE(GetSetting("AutoGuider Control", line, sizeof line), 0);
    EXPECT_STREQ(line, "1 2,0.1 0.7,0.1,0 0.1,1 0");
    PressButton(dialog, 6160);   // "Invert Right Accession"
    GetSetting("AutoGuider Control", line, sizeof line);
    EXPECT_STREQ(line, "1 2,0.1 0.7,0.1,0 0.1,1 1");

    SelectTab(1);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 6241)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 6131)));
    Shoot("autoguider-star.png");

    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    PumpFor(100);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(window->ToolWindows[kAutoguiderWindow], nullptr);
    EXPECT_FALSE(state->GuideExposureWorker.joinable());
    EXPECT_FALSE(state->GuidingWorker.joinable());
}

TEST_F(AutoGuiderTest, CalibratesGuidesAndClosesWithTheRelaysOpen) {
    ASSERT_NE(Open(), nullptr);
    SelectTab(1);
    // Calibrating without a guide star asks for one.
    std::string refusal;
    DriveDialogWhenUp("Autoguider Calibration", [&](HWND box) {
        refusal = TextOf(box);
        PressButton(box, IDOK);
    });
    PressButton(dialog, 6241);
    EXPECT_TRUE(DrivenDialogActed);

    PressButton(dialog, 6242);   // "Select Guide &Star"
    ASSERT_NE(FindTargetMarker(state->Slots[0]), nullptr);
    PressButton(dialog, 6298);   // "Autoexpose"
    ASSERT_TRUE(PumpUntil([&] { return Text(6223) != ""; }, 5000)) << "no guide frame was measured";
    EXPECT_NE(Text(6294), "");   // "Z max:"
    Shoot("autoguider-star-selected.png");

    DriveDialogWhenUp("Calibration Warning", [](HWND box) { PressButton(box, IDYES); });
    PressButton(dialog, 6241);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(Text(6241), "Abort");
    std::vector<std::string> statuses;
    bool calibrated = PumpUntil(
        [&] {
            std::string s = Text(6290);
            if (statuses.empty() || statuses.back() != s) statuses.push_back(s);
            return s == "Auto-guiding in progress" || s == "Auto-Exposing";
        },
        120000);
    std::string seen;
    for (const std::string& s : statuses) seen += s + " | ";
    ASSERT_TRUE(calibrated) << seen;
    EXPECT_EQ(Text(6290), "Auto-guiding in progress") << seen;
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Calibration complete"), statuses.end()) << seen;
    EXPECT_EQ(Text(6241), "Calibrate");
    // The mode boxes follow the thread's word on the next tick.
    PumpUntil([&] { return IsDlgButtonChecked(dialog, 6399) == BST_CHECKED; }, 1000);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 6299), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 6399), BST_CHECKED);
    double angle = state->Slots[0].CameraAngle * 360;
    std::printf("calibrated: angle %.2f deg, rate %.3f, backlash %.2f\"\n", angle, state->GuideRate, state->DecBacklash);
    EXPECT_NEAR(angle, 30, 1.5);
    // The relays run real time here: a pulse lasts a little longer than
    // asked (the sleep's granularity), so the rate may read a little high.
    EXPECT_NEAR(state->GuideRate, 0.75, 0.1);

    // Guiding against a drift of about 1 pixel a second in RA, half that in Dec.
    SelectTab(2);
    {
        std::lock_guard<std::mutex> hold(fake->guard);
        AdvanceSimMount(fake->mount, DeviceTicks());
        fake->mount.driftRa = 1.0 * fake->mount.scale / 1000;
        fake->mount.driftDec = 0.5 * fake->mount.scale / 1000;
    }
    double sum = 0, worst = 0;
    int samples = 0;
    const DWORD from = GetTickCount();
    while (GetTickCount() - from < 15000) {
        PumpFor(100);
        double d = StarDistance();
        sum += d * d, samples++;
        worst = std::max(worst, d);
    }
    double rms = std::sqrt(sum / samples);
    std::printf("guided 15 s: star RMS %.2f px from home, worst %.2f px; Average RA %s, Dec %s\n", rms, worst,
                Text(6327).c_str(), Text(6329).c_str());
    EXPECT_LT(rms, 2.0);
    EXPECT_LT(std::atof(Text(6327).c_str()), fake->mount.scale * 2);
    EXPECT_LT(std::atof(Text(6329).c_str()), fake->mount.scale * 2);
    Shoot("autoguider-guide-charts.png");
    // The Dec chart shows the errors as bars off its axis.
    HWND decChart = GetDlgItem(dialog, 6312);
    RECT area;
    GetClientRect(decChart, &area);
    std::vector<uint32_t> chart = Screenshot(decChart, area.right, area.bottom);
    int bars = 0;
    for (int y = 0; y < area.bottom; y++)
        for (int x = 0; x < area.right; x++)
            bars += y != area.bottom / 2 && chart[size_t(y) * area.right + x] == 0xAAAAAA;
    EXPECT_GT(bars, 20);
    // The guide view shows the frame: its middle is not the page's white.
    HWND view = GetDlgItem(dialog, 6310);
    GetClientRect(view, &area);
    std::vector<uint32_t> shown = Screenshot(view, area.right, area.bottom);
    int white = 0;
    for (uint32_t p : shown) white += p == 0xFFFFFF;
    EXPECT_LT(white, int(shown.size()) / 2);

    // West held for a second: the relay closes, then opens at the button-up.
    size_t before = Messages().size();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(6233, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 6233)));
    PumpFor(1000);
    SendMessageA(dialog, WM_LBUTTONUP, 0, 0);
    std::vector<std::pair<int64_t, int>> held = Messages();
    int64_t westAt = -1, offAt = -1;
    for (size_t i = before; i < held.size(); i++) {
        if (held[i].second == kArtemisWest && westAt < 0) westAt = held[i].first;
        if (held[i].second == kArtemisStop && westAt >= 0) offAt = held[i].first;
    }
    ASSERT_GE(westAt, 0);
    ASSERT_GE(offAt, 0);
    EXPECT_GE(offAt - westAt, 900);

    // Closing while guiding: the threads end and the last relay command is
    // all-off.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(state->GuideExposureWorker.joinable());
    EXPECT_FALSE(state->GuidingWorker.joinable());
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().second, kArtemisStop);
    EXPECT_EQ(state->Guider.FrameStatus, nullptr);
    EXPECT_EQ(state->Guider.Dialog, nullptr);
}

TEST_F(AutoGuiderTest, AManualMoveThatLosesTheMouseOpensTheRelay) {
    ASSERT_NE(Open(), nullptr);
    SelectTab(1);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(6230, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 6230)));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().second, 10);   // North
    // Another window takes the mouse without a button-up reaching the dialog.
    HWND other = Hwnd(window->Frame);
    SetCapture(other);
    PumpFor(100);
    EXPECT_EQ(Messages().back().second, kArtemisStop);
    EXPECT_EQ(state->PressedGuideButton, nullptr);
    ReleaseCapture();
}

}  // namespace
