// The capture thread's passes on the simulated clock: sequence pacing, the
// hand-off to a processing thread that a test plays, the frame swapped at
// the hand-off, and the texts it writes.
#include "tests/astro/camera_fixture.h"

#include <algorithm>
#include <cstring>

#include "astro/cameracapture.h"
#include "astro/cameraprobe.h"
#include "astro/camerawire.h"
#include "platform/deviceclock.h"
#include "render/backbuffer.h"

#include <atomic>
#include <thread>

namespace {

class CameraCaptureTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        AddSimSxCamera(0x0119, 1, 96, 80, 16);
        ProbeSxUsbCameras(state);
        state->ImageStatusText = status;
        state->ExposureProgressText = progress;
        state->SequenceProgressText = sequence;
        state->Slots[0].ImageExposure = 0.5f;
    }

    // Runs passes until the request is served; the processing thread takes
    // `busy` ms per frame. Answers the ticks of the frames' first clears.
    std::vector<int64_t> RunSequence(int frames, const char* interval, bool starField, int busy) {
        state->SequenceTotal = frames;
        CopyCameraText(state->SequenceIntervalText, interval);
        state->StarFieldProcessing = starField;
        state->CaptureRequest = kCaptureSequence;
        int64_t handedAt = -1;
        SetDeviceSleepAction([this, busy, &handedAt](int64_t now) {
            uint32_t p = state->ActiveProcessing.load();
            if (p == 0) return;
            if (handedAt < 0) handedAt = now;
            if ((p & 0xFFFF) == uint32_t(kProcessSequenceEnd) || now - handedAt >= busy) {
                handed.push_back(handedAt);
                state->ActiveProcessing = 0;
                handedAt = -1;
            }
        });
        for (int pass = 0; pass < 100 && state->CaptureRequest.load() != 0; pass++) CapturePass(state);
        SetDeviceSleepAction(nullptr);
        std::vector<int64_t> starts;
        const SimUsbBus& bus = TheSimUsbBus();
        for (size_t i = 0; i < bus.blocks.size(); i++) {
            SxBlockView v = ViewSxBlock(bus.blocks[i]);
            if (v.request == 1 && v.value == 8 && i + 1 < bus.blocks.size() && ViewSxBlock(bus.blocks[i + 1]).request == 1)
                starts.push_back(bus.blocks[i].tick);
        }
        return starts;
    }

    WindowHandle sequence = reinterpret_cast<WindowHandle>(0x300);
    std::vector<int64_t> handed;
};

TEST_F(CameraCaptureTest, SequenceFramesStartOnTheIntervalFromTheFirst) {
    std::vector<int64_t> starts = RunSequence(3, "10 seconds", false, 100);
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 10000, 20000}));
    EXPECT_EQ(state->CaptureRequest.load(), 0u);
    EXPECT_EQ(TextsOf(sequence), (std::vector<std::string>{"1 of", "2 of", "3 of", ""}));
    std::vector<std::string> texts = TextsOf(status);
    EXPECT_EQ(texts.back(), "Complete");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "T-9"), texts.end());
}

TEST_F(CameraCaptureTest, StarFieldSequenceWaitsTheIntervalAfterEachHandOff) {
    std::vector<int64_t> starts = RunSequence(3, "10 seconds", true, 100);
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_GE(handed.size(), 2u);
    // The processing fake sees the hand-off one clock step after it.
    EXPECT_NEAR(double(starts[1] - handed[0]), 10000, 1);
    EXPECT_NEAR(double(starts[2] - handed[1]), 10000, 1);
}

TEST_F(CameraCaptureTest, BusyProcessingMakesTheNextFrameWait) {
    // Processing takes 15 s, longer than the interval: "Waiting", and the
    // third frame starts only after the second was handed on.
    std::vector<int64_t> starts = RunSequence(3, "Continuous", false, 15000);
    ASSERT_EQ(starts.size(), 3u);
    std::vector<std::string> texts = TextsOf(status);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Waiting"), texts.end());
    EXPECT_GE(starts[2], handed[0] + 15000);
}

TEST_F(CameraCaptureTest, HandedFrameIsNotOverwrittenByTheNextReadOut) {
    state->SequenceTotal = 2;
    CopyCameraText(state->SequenceIntervalText, "Continuous");
    state->CaptureRequest = kCaptureSequence;
    ASSERT_EQ(CapturePass(state), 1);   // frame 1, handed on; processing holds it
    ASSERT_NE(state->ActiveProcessing.load(), 0u);
    const PixelBuffer* handedFrame = state->Slots[0].HandedFrame;
    ASSERT_NE(handedFrame, nullptr);
    uint16_t before = SampleOf(handedFrame, 40, 30);
    // The sky changes; frame 2 is read while frame 1 is being processed.
    TheSimUsbBus().devices[0].sky = kSimSkyUnique;
    SetDeviceSleepAction([this](int64_t) {
        if (TheSimUsbBus().reads.size() >= 3) state->ActiveProcessing = 0;   // after frame 2's read-out
    });
    CapturePass(state);
    SetDeviceSleepAction(nullptr);
    EXPECT_EQ(SampleOf(handedFrame, 40, 30), before);
    EXPECT_EQ(SampleOf(state->Slots[0].HandedFrame, 40, 30), SimSkySample(kSimSkyUnique, 0, 40, 30));
}

TEST_F(CameraCaptureTest, SingleImageIsStampedAndEndsIdle) {
    CameraSlot& s = state->Slots[0];
    CopyCameraText(s.Telescope, "Refractor");
    s.FocalLength = 2032;
    s.FocalReducer = 0.63f;
    s.FlagBits |= kCameraMirrorY;
    state->CaptureRequest = kCaptureImage;
    CapturePass(state);
    EXPECT_EQ(state->CaptureRequest.load(), 0u);
    EXPECT_EQ(state->ActiveCapture.load(), 0u);
    EXPECT_EQ(state->ActiveProcessing.load(), uint32_t(kCaptureImage));
    EXPECT_EQ(TextsOf(status).back(), "Idle");
    const PixelBuffer* f = s.HandedFrame;
    EXPECT_STREQ(f->instrument, "SXV-H9");
    EXPECT_STREQ(f->telescope, "Refractor");
    EXPECT_NEAR(f->focalLength, 2032 * 0.63, 1e-3);
    EXPECT_FLOAT_EQ(f->exposure, 0.5f);
    EXPECT_EQ(f->flags, 0x20u);
    EXPECT_EQ(std::strlen(f->observationDate), 10u);
    EXPECT_EQ(f->observationDate[4], '-');
}

TEST(CameraCaptureTexts, CoolerTextAndIntervals) {
    EXPECT_EQ(SbigCoolerText(2048, 128), "(-6.9\xB0" "C) 50%");
    EXPECT_EQ(SbigCoolerText(0, 128), "");
    EXPECT_EQ(SbigCoolerText(4096, 128), "");
    struct Row { const char* text; int ms; };
    const Row rows[] = {{"30 seconds", 30000}, {"2 minutes", 120000}, {"1 Hour", 3600000}, {"Continuous", 0}, {"", 0}};
    for (const Row& r : rows) EXPECT_EQ(SequenceIntervalMilliseconds(r.text), r.ms) << r.text;
}

}  // namespace

namespace {

TEST_F(CameraCaptureTest, ClosingInALongExposureAbortsJoinsAndCloses) {
    state->Slots[0].ImageExposure = 60.0f;
    std::atomic<bool> reached{false};
    // Five simulated seconds into the exposure the thread holds still until
    // the window has begun to close.
    SetDeviceSleepAction([this, &reached](int64_t now) {
        if (now < 5000 || reached) return;
        reached = true;
        while (!state->StopThreads.load()) std::this_thread::yield();
    });
    // Asked for before the thread starts: idle passes also advance the
    // simulated clock, and one that passed the five seconds would be held
    // instead of the exposure.
    state->CaptureRequest = kCaptureImage;
    ASSERT_EQ(StartCameraThreads(state), 1);
    EXPECT_EQ(StartCameraThreads(state), 0);   // one capture thread a window
    while (!reached) std::this_thread::yield();
    StopCameraThreads(state);
    SetDeviceSleepAction(nullptr);
    EXPECT_FALSE(state->CaptureWorker.joinable());
    EXPECT_EQ(SxBlocks().back().request, kSxReset);   // the abort
    EXPECT_EQ(TheSimUsbBus().openCount[0], 0);        // the device file closed
    EXPECT_EQ(state->Slots[0].DeviceHandle, 0);
    EXPECT_EQ(HoldsSpinLock(&CameraIoLock), 0);
    EXPECT_EQ(AcquireSpinLock(&CameraIoLock, 10), 0);   // nobody holds it
    AcquireSpinLock(&CameraIoLock, 0);
    EXPECT_LT(DeviceTicks(), 6000);
}

}  // namespace
