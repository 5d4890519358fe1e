// The probes of the library-driven cameras against registered function
// tables, and the order in which all probes fill the slots.
#include "tests/astro/camera_fixture.h"

#include <cstring>

#include "astro/cameraexposure.h"
#include "astro/cameraprobe.h"

namespace {

// The fakes are called through plain function pointers and can hold no state of their own, so what
// they record sits in these file-level variables. The values outlast a test: each test that probes
// a QHY camera clears qhyOpened and sets qhyOpensOn first, since the fake counts attempts by the
// length of the list.
std::vector<std::string> qhyOpened;
// Counted from 1 and matched exactly, so attempts before and after this one both fail.
int qhyOpensOn = 3;   // the attempt that succeeds
int ArtemisZero(intptr_t) { return 0; }
intptr_t ArtemisConnect(int) { return 42; }
// Writes four 4-byte fields at byte offsets 4, 8, 12 and 16 and leaves the rest of the record as
// the caller had it.
int ArtemisProperties(intptr_t, void* record) {
    int32_t w = 0, h = 300;   // a width of 0 counts as 1
    float pw = 7.4f, ph = 7.5f;
    std::memcpy(static_cast<uint8_t*>(record) + 4, &w, 4);
    std::memcpy(static_cast<uint8_t*>(record) + 8, &h, 4);
    std::memcpy(static_cast<uint8_t*>(record) + 12, &pw, 4);
    std::memcpy(static_cast<uint8_t*>(record) + 16, &ph, 4);
    return 0;
}
int QhyOpen(const char* name) {
    qhyOpened.push_back(name);
    return int(qhyOpened.size()) == qhyOpensOn ? 0 : 1;
}
int QhyOther() { return 0; }
int QhyPair(int* a, int* b) {
    *a = *b = 0;
    return 0;
}
// One row per start, in argument order; QhyBuffer takes its line length from element 3 of the last
// row.
std::vector<std::vector<int>> qhyStarts;
int QhyStart(int t, int x, int y, int w, int h, int bx, int by, int binned, int gain, int bias, int shortFlag) {
    qhyStarts.push_back({t, x, y, w, h, bx, by, binned, gain, bias, shortFlag});
    return 0;
}
// The image buffer: lines as long as the last start's width, sample k of
// line n holding n * 5 + k.
int QhyBuffer(void* buffer) {
    // With no start recorded, a line of 1 keeps the division below from dividing by zero.
    int line = qhyStarts.empty() ? 1 : qhyStarts.back()[3];
    uint16_t* samples = static_cast<uint16_t*>(buffer);
    // Fills all 16777216 bytes whatever window was started, so the caller's buffer must hold that
    // many. Values wrap at 65536.
    for (int i = 0; i < 16777216 / 2; i++) samples[i] = uint16_t(i / line * 5 + i % line);
    return 0;
}

FakeCameraLibrary ArtemisLibrary() {
    FakeCameraLibrary library;
    // The general entry goes in under every name first; the assignments after the loop then
    // replace those that need a real answer.
    for (int i = 0; i < kArtemisEntryCount; i++) library.entries[kArtemisEntryNames[i]] = reinterpret_cast<void*>(&ArtemisZero);
    library.entries["ArtemisConnect"] = reinterpret_cast<void*>(&ArtemisConnect);
    library.entries["ArtemisProperties"] = reinterpret_cast<void*>(&ArtemisProperties);
    return library;
}

// Every entry with the type it is called through.
FakeCameraLibrary QhyLibrary() {
    FakeCameraLibrary library;
    for (int i = 0; i < kQhyEntryCount; i++) library.entries[kQhyEntryNames[i]] = reinterpret_cast<void*>(&QhyOther);
    library.entries["OpenCamera"] = reinterpret_cast<void*>(&QhyOpen);
    library.entries["StartExposure"] = reinterpret_cast<void*>(&QhyStart);
    library.entries["TransferImage"] = reinterpret_cast<void*>(&QhyPair);
    library.entries["GetArraySize"] = reinterpret_cast<void*>(&QhyPair);
    library.entries["GetImageBuffer"] = reinterpret_cast<void*>(&QhyBuffer);
    return library;
}

using CameraProbeTest = CameraTest;

TEST_F(CameraProbeTest, ArtemisNeedsItsDeviceAndEveryEntry) {
    FakeCameraLibrary partial = ArtemisLibrary();
    partial.entries.erase("ArtemisFIFO");
    RegisterFakeCameraLibrary("ArtemisCCD.dll", partial);
    EXPECT_EQ(ProbeArtemisCamera(state), 0);   // no device on the bus: no library asked for
    EXPECT_TRUE(FakeCameraLibraryRequests().empty());
    AddSimUsbInterface(0x0403, 0xDF36);
    EXPECT_EQ(ProbeArtemisCamera(state), 0);   // one name missing
    // The library that lacked a name was let go again, exactly once.
    EXPECT_EQ(FindFakeCameraLibrary("ArtemisCCD.dll")->frees, 1);
    // Takes the place of the partial table under the same name. The failed probes used up no slot,
    // so the camera lands in slot 0.
    RegisterFakeCameraLibrary("ArtemisCCD.dll", ArtemisLibrary());
    ASSERT_EQ(ProbeArtemisCamera(state), 1);
    const CameraSlot& s = state->Slots[0];
    EXPECT_STREQ(s.Name, "ATK-16IC");
    EXPECT_EQ(s.Width, 1);
    EXPECT_EQ(s.Height, 300);
    EXPECT_FLOAT_EQ(s.PixelHeight, 7.5f);
    EXPECT_EQ(s.ArtemisHandle, 42);
    EXPECT_STREQ(s.CoolerPowerText, "100%");
}

TEST_F(CameraProbeTest, QhyUnderAnotherVendorTriesItsNamesAndReportsTheFirstIds) {
    RegisterFakeCameraLibrary("Q8ccddll.dll", QhyLibrary());
    AddSimUsbInterface(0x1618, 0x6001);
    qhyOpened.clear();
    qhyOpensOn = 3;
    ASSERT_EQ(ProbeQhy8Camera(state), 1);
    EXPECT_EQ(FakeCameraLibraryRequests(), std::vector<std::string>{"Q8ccddll.dll"});
    // The names are tried in this order and the trying stops at the first success, here the third.
    EXPECT_EQ(qhyOpened, (std::vector<std::string>{"EZUSB-0", "QHY_8-1", "QHY_8-10"}));
    const CameraSlot& s = state->Slots[0];
    // The bus holds 0x1618:0x6001, yet the slot carries these ids.
    EXPECT_EQ(s.VendorId, 0x0547u);
    EXPECT_EQ(s.ProductId, 0x1002u);
    EXPECT_STREQ(s.GainText, "63");
    EXPECT_STREQ(s.BiasText, "116");
    EXPECT_EQ(s.ReadoutBytes, size_t(16777216));
}

TEST_F(CameraProbeTest, QhyExposuresAskTheirWindowsAndUnpackThePaddedLines) {
    RegisterFakeCameraLibrary("QHY8ccddll.dll", QhyLibrary());
    AddSimUsbInterface(0x0547, 0x1002);
    qhyOpened.clear();
    qhyOpensOn = 1;
    qhyStarts.clear();
    ASSERT_EQ(ProbeQhy8Camera(state), 1);
    CameraSlot& s = state->Slots[0];
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    // The time arrives divided by ten, 100 as 10, and the last value marks a short exposure. Gain
    // 63 and bias 116 are the slot's texts as the probe left them.
    EXPECT_EQ(qhyStarts.back(), (std::vector<int>{10, 28, 6, 3042, 2022, 1, 1, 0, 63, 116, 1}));
    EXPECT_EQ(SampleOf(s.RawFrame, 0, 0), 2 * 5);
    EXPECT_EQ(SampleOf(s.RawFrame, 3039, 2019), uint16_t(2021 * 5 + 3039));
    state->CaptureRequest = kCaptureImage;
    // The changed text shows up as gain 20 in the next start, so it is read per exposure and not
    // kept from the probe.
    CopyCameraText(s.GainText, "20");
    ASSERT_EQ(LongExposure(state, 0, kCaptureImage, 6000, status, progress), 0);
    EXPECT_EQ(qhyStarts.back(), (std::vector<int>{600, 28, 6, 3042, 2022, 1, 1, 0, 20, 116, 0}));
    s.FlagBits |= kCameraBin2x2;
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    ASSERT_EQ(GuideFrameExposure(state, 0, 50, 10, 20, target, status), 0);
    // Binned 2x2, the 64 x 64 target needs 32 samples each way plus 2 of padding, hence 34. The
    // origin is halved too: 10 / 2 + 28 / 2 = 19 and 20 / 2 + 6 / 2 = 13.
    EXPECT_EQ(qhyStarts.back(), (std::vector<int>{5, 19, 13, 34, 34, 2, 2, 1, 20, 116, 1}));
    EXPECT_EQ(SampleOf(target, 0, 0), 1 * 5 + 2);
    EXPECT_EQ(SampleOf(target, 63, 63), 32 * 5 + 2 + 31);
    FreePixelBuffer(target);
}

TEST_F(CameraProbeTest, ProbesFillSlotsInTheirOrderAndNoneFindsNothing) {
    EXPECT_EQ(ProbeCameras(state), 0);   // no camera and no SimCam file beside the program
    RegisterFakeCameraLibrary("ArtemisCCD.dll", ArtemisLibrary());
    AddSimUsbInterface(0x0403, 0xDF36);
    AddSimMx7cCamera();
    AddSimSxCamera(0x0319, 1, 64, 64, 16);
    // The cameras were added in the reverse of the slot order expected below, so the order comes
    // from the probes and not from the bus.
    EXPECT_EQ(ProbeCameras(state), 3);
    EXPECT_STREQ(state->Slots[0].Name, "SXV-H9c");
    EXPECT_STREQ(state->Slots[1].Name, "MX7C-1.1");
    EXPECT_STREQ(state->Slots[2].Name, "ATK-16IC");
}

}  // namespace
