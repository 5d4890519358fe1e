// What the cameras are told and when: the request blocks and reports the
// recording simulated devices received, with the simulated clock's ticks,
// for probes, long, short and subframe exposures; and the frames dropped
// when a transfer or the lock fails.
#include "tests/astro/camera_fixture.h"

#include <cmath>

#include "astro/cameraexposure.h"
#include "astro/cameraprobe.h"
#include "astro/camerawire.h"
#include "platform/deviceclock.h"
#include "render/backbuffer.h"

namespace {

using CameraWireTest = CameraTest;

// The probe returns the number of cameras it found, not of slots it filled: three cameras give 3
// while CameraCount reaches 4, because each guide head takes a slot of its own right after its
// main camera.
TEST_F(CameraWireTest, ThreeSxCamerasWithGuideHeadsFillFourSlots) {
    AddSimSxCamera(0x0119, 1, 96, 80, 16);
    int second = AddSimSxCamera(0x0125, 4, 96, 80, 16);
    AddSimSxGuideHead(second, 64, 64, 16);
    int third = AddSimSxCamera(0x0308, 3, 96, 80, 16);
    AddSimSxGuideHead(third, 64, 64, 8);
    EXPECT_EQ(ProbeSxUsbCameras(state), 3);
    ASSERT_EQ(state->CameraCount, 4);
    EXPECT_STREQ(state->Slots[0].Name, "SXV-H9");
    EXPECT_STREQ(state->Slots[1].Name, "SXV-M25");
    EXPECT_STREQ(state->Slots[2].Name, "SXV-M25-OAG");
    EXPECT_EQ(state->Slots[2].HeadIndex, 1);
    // A guide head has no handle of its own. It shares the main camera's and is told apart by
    // HeadIndex, so code that closes handles slot by slot has to allow for the pair.
    EXPECT_EQ(state->Slots[2].DeviceHandle, state->Slots[1].DeviceHandle);
    EXPECT_STREQ(state->Slots[3].Name, "SXV-M8c");
    EXPECT_EQ(state->Slots[3].CfaCode, 0x10101u);
    // The third camera's guide head found no free slot; nothing probes on.
    EXPECT_EQ(ProbeSxUsbCameras(state), 0);
    EXPECT_EQ(ProbeMx7cCamera(state), 0);
}

TEST_F(CameraWireTest, InterlacedReplyHeightIsDoubled) {
    AddSimSxCamera(0x0107, 2, 100, 580, 16);   // replies 290 rows a field
    ProbeSxUsbCameras(state);
    const CameraSlot& s = state->Slots[0];
    EXPECT_EQ(s.Height, 580);
    // A field holds half the doubled height at two bytes a sample: 290 rows of 100 columns make
    // 58,000 bytes.
    EXPECT_EQ(s.FieldBytes, size_t(290) * 100 * 2);
    // This is the delay the probe starts an interlaced camera with; a long exposure later replaces
    // it with one that follows the measured field time.
    EXPECT_EQ(s.InterlaceDelay, 1000);
    // The probe resets, then asks for the main head's parameters.
    std::vector<SxBlockView> blocks = SxBlocks();
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].request, kSxReset);
    EXPECT_EQ(blocks[1].request, kSxReadCcdParameters);
    EXPECT_EQ(blocks[1].index, 0);
    EXPECT_FLOAT_EQ(s.PixelHeight, 3.13f);   // 6.25 µm a field row, halved, two decimals
}

// The size limit has to be applied after an interlaced height is doubled. The second camera
// replies 20,000 rows a field and is refused only for the 40,000 they become. Refused cameras
// still count in the probe's return value, hence 3 with a single slot filled.
TEST_F(CameraWireTest, SensorsBeyondTheImageLimitsAreNotAdded) {
    AddSimSxCamera(0x0119, 1, 40000, 80, 16);
    AddSimSxCamera(0x0107, 2, 100, 2 * 20000, 16);   // 40,000 rows once doubled
    AddSimSxCamera(0x0119, 1, 96, 80, 16);
    EXPECT_EQ(ProbeSxUsbCameras(state), 3);
    ASSERT_EQ(state->CameraCount, 1);
    EXPECT_EQ(state->Slots[0].Width, 96);
    EXPECT_EQ(TheSimUsbBus().openCount[0], 0);   // closed again
}

TEST_F(CameraWireTest, LongExposureOfASecondIsTimedFor1200WithTheClearAtOnce) {
    AddSimSxCamera(0x0119, 1, 96, 80, 16);
    ProbeSxUsbCameras(state);
    state->CaptureRequest = kCaptureImage;
    // The probe has already written blocks, so the exposure's own are counted from here.
    size_t from = TheSimUsbBus().blocks.size();
    ASSERT_EQ(LongExposure(state, 0, kCaptureImage, 1000, status, progress), 0);
    const SimUsbBus& bus = TheSimUsbBus();
    std::vector<std::pair<int, int64_t>> seen;   // request/value, tick
    for (size_t i = from; i < bus.blocks.size(); i++) {
        // Request and value are folded into one number to compare them together: request 1 with
        // value 8 becomes 1008. This stays unambiguous while values are below 1000.
        SxBlockView v = ViewSxBlock(bus.blocks[i]);
        seen.push_back({v.request * 1000 + v.value, bus.blocks[i].tick});
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], std::make_pair(1008, int64_t(0)));   // clear 8
    EXPECT_EQ(seen[1], std::make_pair(1000, int64_t(0)));   // clear 0
    EXPECT_EQ(seen[2].first, 1008);                          // the pre-read clear ...
    EXPECT_LE(seen[2].second, 20);                           // ... at once: less than 2.5 s remain
    // The last clear and the read-out fall on the same tick, 200 ms after the 1000 asked for, with
    // nothing waiting between them.
    EXPECT_EQ(seen[3], std::make_pair(1008, int64_t(1200)));
    EXPECT_EQ(seen[4].first, kSxRead * 1000 + kSxFieldBoth);
    EXPECT_EQ(seen[4].second, 1200);
    EXPECT_EQ(state->ExposureRemaining.load(), 0);
    EXPECT_EQ(TextsOf(progress).back(), "1 of");
}

TEST_F(CameraWireTest, InterlaceDelayFollowsTheFieldTime) {
    AddSimSxCamera(0x0107, 2, 96, 80, 16);
    ProbeSxUsbCameras(state);
    state->CaptureRequest = kCaptureImage;
    // A field takes 700 ms to arrive.
    TheSimUsbBus().onRead = [](int, int bytes) {
        // One field is 40 rows of 96 columns at two bytes, 7,680 bytes, which equals 96 * 80. Only
        // transfers of that size move the clock, so the probe's replies and other short reads cost
        // no time.
        if (bytes == 96 * 80) AdvanceDeviceClock(700);
    };
    ASSERT_EQ(LongExposure(state, 0, kCaptureImage, 3000, status, progress), 0);
    // The slot keeps the new delay, down from the 1000 set by the probe, so it applies to the
    // exposures that follow.
    EXPECT_EQ(state->Slots[0].InterlaceDelay, 900);
    // The second field was read early, once, during the exposure.
    int early = 0;
    for (const SxBlockView& v : SxBlocks())
        if (v.request == kSxRead && v.value == kSxFieldSecond) early++;
    EXPECT_EQ(early, 2);   // early, and again at the read-out
}

// A short exposure is timed by the camera itself: the block carries the milliseconds and the
// program merely sleeps through most of them. At 250 ms it goes straight to the read; at 251 it
// first sleeps 231, which is 20 ms less than the exposure.
TEST_F(CameraWireTest, ShortExposureNapsOnlyAbove250) {
    AddSimSxCamera(0x0119, 1, 96, 80, 16);
    ProbeSxUsbCameras(state);
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 250, status), 0);
    EXPECT_TRUE(DeviceSleeps().empty());
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 251, status), 0);
    EXPECT_EQ(DeviceSleeps(), std::vector<int>{231});
    std::vector<SxBlockView> blocks = SxBlocks();
    EXPECT_EQ(blocks.back().request, kSxTimedRead);
    EXPECT_EQ(blocks.back().milliseconds, 251);
    // Both exposures report to the same window, so the texts of the 250 ms one come first.
    EXPECT_EQ(TextsOf(status), (std::vector<std::string>{"Exposing", "Reading", "Exposing", "Reading"}));
}

// Each field gets the full 500 ms, one after the other, so the frame takes twice the time asked
// for. The clear with value 0 is sent only before the first field; the second is preceded by the
// clear with value 8 alone.
TEST_F(CameraWireTest, InterlacedShortExposureIsTwoExposures) {
    AddSimSxCamera(0x0107, 2, 96, 80, 16);
    ProbeSxUsbCameras(state);
    size_t from = TheSimUsbBus().blocks.size();
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 500, status), 0);
    std::vector<SxBlockView> b = SxBlocks(from);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].request * 1000 + b[0].value, 1008);
    EXPECT_EQ(b[1].request * 1000 + b[1].value, 1000);
    EXPECT_EQ(b[2].request, kSxTimedRead);
    EXPECT_EQ(b[2].value, kSxFieldFirst);
    EXPECT_EQ(b[2].milliseconds, 500);
    EXPECT_EQ(b[3].request * 1000 + b[3].value, 1008);
    EXPECT_EQ(b[4].request, kSxTimedRead);
    EXPECT_EQ(b[4].value, kSxFieldSecond);
    EXPECT_EQ(b[4].milliseconds, 500);
    // Two sleeps, one for each field, each 500 - 20 = 480 ms.
    EXPECT_EQ(DeviceSleeps(), (std::vector<int>{480, 480}));
    EXPECT_EQ(TextsOf(status), (std::vector<std::string>{"Exposing", "Reading Odd", "Exposing", "Reading Even"}));
}

TEST_F(CameraWireTest, InterlacedSubframesRefreshOneFieldAfterTheFirst) {
    AddSimSxCamera(0x0107, 2, 96, 80, 16);
    ProbeSxUsbCameras(state);
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    // The first subframe has to read both fields to fill the target. After that each call reads
    // one, in turn, so the slot remembers between calls which field is due and the three passes
    // depend on their order.
    const std::vector<int> expected[3] = {{1, 2}, {1}, {2}};
    for (int n = 0; n < 3; n++) {
        size_t from = TheSimUsbBus().blocks.size();
        ASSERT_EQ(GuideFrameExposure(state, 0, 50, 8, 10, target, status), 0);
        std::vector<int> fields;
        for (const SxBlockView& v : SxBlocks(from)) {
            if (v.request == kSxClear) {
                EXPECT_EQ(v.value, 0x80);
            }
            if (v.request == kSxTimedRead) {
                fields.push_back(v.value);
                // The window is asked for at frame row 10 with 64 rows. A field has every other
                // row, so the block carries 10 / 2 = 5 and 64 / 2 = 32.
                EXPECT_EQ(v.y, 5);        // the window in field rows
                EXPECT_EQ(v.height, 32);
            }
        }
        EXPECT_EQ(fields, expected[n]) << "subframe " << n + 1;
    }
    FreePixelBuffer(target);
}

TEST_F(CameraWireTest, Mx7cWindowNearTheBottomIsSentWithRow255) {
    int hid = AddSimMx7cCamera();
    ASSERT_EQ(ProbeMx7cCamera(state), 1);
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    size_t from = TheSimUsbBus().blocks.size();
    ASSERT_EQ(GuideFrameExposure(state, 0, 20, 30, 510, target, status), 0);
    int windows = 0;
    for (size_t i = from; i < TheSimUsbBus().blocks.size(); i++) {
        const SimUsbBlock& b = TheSimUsbBus().blocks[i];
        ASSERT_EQ(b.device, hid);
        // Byte 1 tells the kinds of block apart; those with 4 there carry the window, and the
        // others are passed over.
        if (b.bytes[1] == 4) {
            windows++;
            EXPECT_EQ(b.bytes[4], 255);
            EXPECT_EQ(b.bytes[5], 1);
            EXPECT_EQ(b.bytes[6], 18);   // 30 / 3 + 8
            EXPECT_EQ(b.bytes[8], 1);
        }
    }
    // One call sends the window twice, with the same bytes checked above both times.
    EXPECT_EQ(windows, 2);
    FreePixelBuffer(target);
}

TEST_F(CameraWireTest, ProbeClearsTheMx7cTwice) {
    int hid = AddSimMx7cCamera();
    ASSERT_EQ(ProbeMx7cCamera(state), 1);
    ASSERT_EQ(TheSimUsbBus().blocks.size(), 2u);
    for (const SimUsbBlock& b : TheSimUsbBus().blocks) {
        EXPECT_EQ(b.device, hid);
        // Comparing whole vectors checks the length too: a clear is exactly nine bytes.
        EXPECT_EQ(std::vector<uint8_t>(b.bytes), std::vector<uint8_t>(kMx7cClear, kMx7cClear + 9));
    }
    EXPECT_EQ(state->Slots[0].InterlaceDelay, 2000);
    EXPECT_EQ(LongExposureThreshold(state->Slots[0]), 2500);
}

// ---- Artemis through a recording function table.

struct ArtemisCalls {
    std::vector<std::pair<int, int64_t>> amplifier;   // switch, tick
    std::vector<float> starts;
};
// The driver entries are plain function pointers with no room for a test object, so what they
// record has to live at namespace scope and be reset for each test.
ArtemisCalls artemis;
uint16_t artemisImage[8 * 6];

// Keeps the tick with the switch so that a test can check the order of the changes and when they
// came.
int FakeSwitch(intptr_t, int on) { artemis.amplifier.push_back({on, DeviceTicks()}); return 0; }
int FakeSubframe(intptr_t, int, int, int, int) { return 0; }
int FakeStart(intptr_t, float seconds) { artemis.starts.push_back(seconds); return 0; }
// The image is ready at the first question, so the time an exposure takes comes from the caller's
// own waiting.
int FakeReady(intptr_t) { return 1; }
int FakeAbort(intptr_t) { return 0; }
// Reports an 8 x 6 image at the origin, unbinned, which matches the layout of artemisImage.
int FakeImageData(intptr_t, int* x, int* y, int* w, int* h, int* bx, int* by) {
    *x = *y = 0;
    *w = 8;
    *h = 6;
    *bx = *by = 1;
    return 0;
}
void* FakeBuffer(intptr_t) { return artemisImage; }

// Puts an Artemis camera in slot 0 by hand, without a probe, and points the driver table at the
// recording functions above.
class ArtemisWireTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        artemis = ArtemisCalls();
        void** e = state->DriverEntryPoints.Artemis;
        // Every entry is filled first, so that a call to one the tests don't replace below returns
        // 0 instead of going through a null pointer.
        for (int i = 0; i < kArtemisEntryCount; i++) e[i] = reinterpret_cast<void*>(&FakeAbort);
        e[kArtemisSetAmplifierSwitched] = reinterpret_cast<void*>(&FakeSwitch);
        e[kArtemisSubframe] = reinterpret_cast<void*>(&FakeSubframe);
        e[kArtemisStartExposure] = reinterpret_cast<void*>(&FakeStart);
        e[kArtemisImageReady] = reinterpret_cast<void*>(&FakeReady);
        e[kArtemisGetImageData] = reinterpret_cast<void*>(&FakeImageData);
        e[kArtemisImageBuffer] = reinterpret_cast<void*>(&FakeBuffer);
        CameraSlot& s = state->Slots[0];
        s.VendorId = kVendorArtemis;
        s.ArtemisHandle = 7;
        s.Width = 10;   // wider than the image the camera returns, less tall
        s.Height = 4;
        s.Bits = 16;
        s.RawFrame = NewPixelBuffer(10, 4, 1, 16);
        state->CameraCount = 1;
        state->CaptureRequest = kCaptureImage;
        // Each sample holds its own index, so column c of row r reads 8 * r + c and a wrong row
        // stride shows at once.
        for (int i = 0; i < 8 * 6; i++) artemisImage[i] = uint16_t(i);
    }
};

TEST_F(ArtemisWireTest, AmplifierStaysOffUpTo2500AndGoesOff2500BeforeTheEnd) {
    ASSERT_EQ(LongExposure(state, 0, kCaptureImage, 2500, status, progress), 0);
    ASSERT_GE(artemis.amplifier.size(), 1u);
    EXPECT_EQ(artemis.amplifier[0].first, 0);
    // The driver takes seconds as a float, while exposures are given in milliseconds.
    EXPECT_FLOAT_EQ(artemis.starts[0], 2.5f);

    // The record is emptied so that the indices below count from the second exposure.
    artemis = ArtemisCalls();
    ASSERT_EQ(LongExposure(state, 0, kCaptureImage, 2501, status, progress), 0);
    ASSERT_GE(artemis.amplifier.size(), 3u);
    EXPECT_EQ(artemis.amplifier[0].first, 1);
    int64_t startTick = artemis.amplifier[0].second;
    EXPECT_EQ(artemis.amplifier[1].first, 0);
    EXPECT_LE(2501 - (artemis.amplifier[1].second - startTick), 2500 + 20);
    EXPECT_EQ(artemis.amplifier.back().first, 1);   // on again for the read-out
}

TEST_F(ArtemisWireTest, ImageIsCutToTheSlotAndTheRestKept) {
    FillFrame(state->Slots[0].RawFrame, 0xEEEE);
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    const PixelBuffer* f = state->Slots[0].RawFrame;
    // Sample 3 * 8 + 7 = 31 is expected. Stepping through the source by the slot's width of 10
    // would give 3 * 10 + 7 = 37 instead.
    EXPECT_EQ(SampleOf(f, 7, 3), 3 * 8 + 7);   // rows of the returned width
    // The copy covers the overlap of 8 columns by 4 rows; columns 8 and 9 keep the fill value.
    EXPECT_EQ(SampleOf(f, 8, 0), 0xEEEE);      // beyond the returned width
}

// ---- SBIG cooling through a recording command entry.

std::vector<std::pair<int, int>> sbigSetPoints;   // regulation, counts
uint16_t FakeSbig(uint16_t command, void* parameters, void*) {
    // Only command 5 carries a set point, as two 16-bit words: regulation on or off, then the
    // thermistor counts. Other commands succeed without being recorded.
    if (command == 5) {
        const uint16_t* p = static_cast<const uint16_t*>(parameters);
        sbigSetPoints.push_back({p[0], p[1]});
    }
    return 0;
}

TEST_F(CameraWireTest, SbigSetPoints) {
    struct Row { double celsius; int regulation, counts; };
    // Counts fall as the temperature rises. A request below -25 is sent as -25, so -40 gives the
    // same 2722, and 25 degrees switches regulation off while still sending its counts.
    const Row rows[] = {{-40, 1, 2722}, {-25, 1, 2722}, {-10, 1, 2168}, {0, 1, 1783}, {10, 1, 1416}, {25, 0, 945}};
    state->DriverEntryPoints.SbigDriverCommand = &FakeSbig;
    state->Slots[0].VendorId = kVendorSbig;
    state->CameraCount = 1;
    sbigSetPoints.clear();
    for (const Row& r : rows) {
        EXPECT_EQ(SetSbigCooling(state, 0, r.celsius), 0);
        ASSERT_FALSE(sbigSetPoints.empty());
        EXPECT_EQ(sbigSetPoints.back(), std::make_pair(r.regulation, r.counts)) << r.celsius;
        double back = 0;
        ASSERT_TRUE(SbigTemperatureOf(r.counts, &back));
        // The row for -40 can't be converted back to what was asked, since its counts are those of
        // -25.
        if (r.celsius >= -25) {
            EXPECT_NEAR(back, r.celsius, 0.05) << r.celsius;
        }
    }
    // Another camera is never sent a set point.
    state->Slots[0].VendorId = kVendorSx;
    sbigSetPoints.clear();
    SetSbigCooling(state, 0, 0);
    EXPECT_TRUE(sbigSetPoints.empty());
    // Thermistor counts outside 1-4095 give no temperature.
    double t;
    EXPECT_FALSE(SbigTemperatureOf(0, &t));
    EXPECT_FALSE(SbigTemperatureOf(4096, &t));
}

// ---- Dropped frames.

TEST_F(CameraWireTest, ShortOrFailedTransferDropsTheFrame) {
    AddSimSxCamera(0x0119, 1, 96, 80, 16, kSimSkyUnique);
    ProbeSxUsbCameras(state);
    PixelBuffer* frame = state->Slots[0].RawFrame;
    // A known fill shows whether a failed exposure wrote to the frame; the value has to survive
    // all three failures below.
    FillFrame(frame, 0x1234);
    TheSimUsbBus().readCut = 1000;
    EXPECT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), -1);
    EXPECT_EQ(SampleOf(frame, 0, 0), 0x1234);
    TheSimUsbBus().readCut = -1;
    TheSimUsbBus().readsFail = true;
    EXPECT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), -1);
    state->CaptureRequest = kCaptureImage;
    EXPECT_EQ(LongExposure(state, 0, kCaptureImage, 1000, status, progress), -1);
    EXPECT_EQ(SampleOf(frame, 0, 0), 0x1234);
    // A long exposure that fails must also leave the remaining time at zero, as a finished one
    // does.
    EXPECT_EQ(state->ExposureRemaining.load(), 0);
    TheSimUsbBus().readsFail = false;
    // The slot recovers without a new probe once transfers work again.
    EXPECT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    EXPECT_EQ(SampleOf(frame, 0, 0), SimSkySample(kSimSkyUnique, 0, 0, 0));
}

TEST_F(CameraWireTest, NoDeviceIsSpokenToWithoutTheLock) {
    AddSimSxCamera(0x0119, 1, 96, 80, 16);
    ProbeSxUsbCameras(state);
    size_t before = TheSimUsbBus().blocks.size();
    // The test holds the lock itself, so the three exposure calls below can't get it and have to
    // give up with -1.
    ASSERT_EQ(AcquireSpinLock(&CameraIoLock, 100), 0);
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    FillFrame(target, 9);
    state->CaptureRequest = kCaptureImage;
    EXPECT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), -1);
    EXPECT_EQ(LongExposure(state, 0, kCaptureImage, 1000, status, progress), -1);
    EXPECT_EQ(GuideFrameExposure(state, 0, 100, 0, 0, target, status), -1);
    AcquireSpinLock(&CameraIoLock, 0);
    // Giving up comes before anything visible: no block is sent, the target keeps its fill and no
    // status text appears.
    EXPECT_EQ(TheSimUsbBus().blocks.size(), before);
    EXPECT_EQ(SampleOf(target, 0, 0), 9);
    EXPECT_TRUE(TextsOf(status).empty());
    FreePixelBuffer(target);
}

TEST_F(CameraWireTest, PauseAndCancelAbortTheLongExposure) {
    AddSimSxCamera(0x0119, 1, 96, 80, 16);
    ProbeSxUsbCameras(state);
    // The handle is a made-up value that serves only to find the texts recorded for this window.
    WindowHandle sequence = reinterpret_cast<WindowHandle>(0x300);
    state->SequenceProgressText = sequence;
    state->CaptureRequest = kCaptureSequence;
    state->SequenceCount = 3;
    // The action runs during the exposure's simulated sleeps, which lets the request change while
    // LongExposure is still waiting.
    SetDeviceSleepAction([this](int64_t now) {
        if (now >= 500) state->CaptureRequest = kCapturePaused;
    });
    EXPECT_EQ(LongExposure(state, 0, kCaptureSequence, 5000, status, progress), -1);
    // Pausing aborts the frame with -1, yet the sequence count still goes from 3 to 2 and the
    // progress text follows it.
    EXPECT_EQ(state->SequenceCount.load(), 2);
    EXPECT_EQ(TextsOf(sequence).back(), "2 of");
    EXPECT_EQ(SxBlocks().back().request, kSxReset);
    // This replaces the pausing action and cancels at the first sleep. It has to be in place
    // before the next exposure starts.
    SetDeviceSleepAction([this](int64_t) { state->CaptureRequest = kCaptureIdle; });
    // The pause left the request at kCapturePaused, so it is set back to a running sequence first.
    state->CaptureRequest = kCaptureSequence;
    EXPECT_EQ(LongExposure(state, 0, kCaptureSequence, 5000, status, progress), -1);
    // Cancelling, unlike pausing, ends the whole sequence: the count drops from 2 to 0 and the
    // progress text is emptied.
    EXPECT_EQ(state->SequenceCount.load(), 0);
    EXPECT_EQ(TextsOf(sequence).back(), "");
    EXPECT_EQ(state->ExposureRemaining.load(), 0);
}

}  // namespace
