// The guide exposure thread's decisions, the guiding loop's arithmetic, the
// calibration's failures, and closed-loop guiding of the simulated mount
// through each guide output.
#include "astro/guiding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "astro/cameracapture.h"
#include "tests/astro/guide_fixture.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"
#include "tests/threads/repaintloop.h"

TEST(GuidingNumbersTest, ExposureRoomSmoothingLimitsAndRates) {
    EXPECT_EQ(GuideExposureBlocked(400, 500), 1);
    EXPECT_EQ(GuideExposureBlocked(1300, 500), 0);
    EXPECT_EQ(GuideExposureBlocked(-1, 500), 1);
    EXPECT_EQ(GuideExposureBlocked(0, 500), 0);

    const double h1[16] = {6}, h2[16] = {0, 6}, h3[16] = {0, 0, 6}, h4[16] = {0, 0, 0, 6};
    EXPECT_DOUBLE_EQ(SmoothedError(h1, 3), 3);   // weights 3, 2, 1 over 6
    EXPECT_DOUBLE_EQ(SmoothedError(h2, 3), 2);
    EXPECT_DOUBLE_EQ(SmoothedError(h3, 3), 1);
    EXPECT_DOUBLE_EQ(SmoothedError(h4, 3), 0);

    struct Limit { int in, out; };
    for (Limit l : {Limit{1000, 755}, Limit{-2, -7}, Limit{0, 0}, Limit{750, 755}, Limit{-1000, -755}, Limit{1, 6}})
        EXPECT_EQ(LimitGuidePulse(l.in), l.out) << l.in;

    struct Rate { double in, out; };
    for (Rate r : {Rate{0, 1.0}, Rate{1.5, 1.0}, Rate{0.2, 0.333}, Rate{0.75, 0.75}, Rate{NAN, 1.0}, Rate{-1, 1.0}})
        EXPECT_DOUBLE_EQ(EffectiveGuideRate(r.in), r.out) << r.in;

    EXPECT_NE(GuideAxisPulse(0.5, 0, 1, 0, 0.5, 1), 0);   // equal to the null zone: a pulse
    EXPECT_EQ(GuideAxisPulse(0.49, 0, 1, 0, 0.5, 1), 0);
    EXPECT_EQ(GuideAxisPulse(-0.3, -0.3, 1, 0, 0, 1), -20);
    EXPECT_EQ(GuideAxisPulse(NAN, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(GuideAxisPulse(1, 0, 1, 0, 0, 0), 0);   // a rate of 0 gives no wild pulse

    double r1, r2;
    ASSERT_EQ(ParseResolution("1.5 x 2.5", &r1, &r2), 1);
    EXPECT_EQ(r1, 1.5);
    EXPECT_EQ(r2, 2.5);
    ASSERT_EQ(ParseResolution("2.06", &r1, &r2), 1);
    EXPECT_EQ(r2, 2.06);
    EXPECT_EQ(ParseResolution("N/A", &r1, &r2), 0);
}

TEST(GuidingNumbersTest, EastWestEvaluation) {
    struct Case { const char* name; double rate, degrees; int ok; double stored, angle; };
    const Case cases[] = {
        {"0.4 stored as 0.5", 0.4, 10, 1, 0.5, 10},
        {"1.2 stored as 1.0", 1.2, 10, 1, 1.0, 10},
        {"1.4 fails", 1.4, 10, 0, 0, 0},
        {"0.3 fails", 0.3, 10, 0, 0, 0},
        {"359.8 degrees is 0", 0.8, 359.8, 1, 0.8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double avg = 2;
        double dist = c.rate * avg * 48, a = c.degrees * M_PI / 180;
        double w0[2] = {0, 0}, w4[2] = {0, 0};
        double w1[2] = {-dist / 2 * std::cos(a), -dist / 2 * std::sin(a)};
        double w3[2] = {dist / 2 * std::cos(a), dist / 2 * std::sin(a)};
        EastWestResult r = EvaluateEastWest(w0, w1, w3, w4, avg);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_NEAR(r.rate, c.stored, 1e-9);
            EXPECT_NEAR(r.angle * 360, c.angle, 1e-6);
        }
    }
    // A linear drift over the four moves is taken out.
    double w0[2] = {0, 0}, w1[2] = {-48 + 1, 0.25}, w3[2] = {48 + 3, 0.75}, w4[2] = {4, 1};
    EastWestResult r = EvaluateEastWest(w0, w1, w3, w4, 2);
    EXPECT_EQ(r.ok, 1);
    EXPECT_NEAR(r.rate, 1.0, 1e-9);
    EXPECT_NEAR(r.angle, 0, 1e-9);
}

TEST_F(GuideTest, GuideFrameOrigins) {
    struct Case { const char* name; int marker, mx, my; uint32_t flags, cfa; int x, y; };
    const Case cases[] = {
        {"marker (10, 10): held on the sensor", 1, 10, 10, 0, 0, 0, 416},
        {"no marker: centred", 0, 0, 0, 0, 0, 288, 208},
        {"colour sensor: even origin", 1, 133, 391, 0, 1, 100, 56},
        {"mirrored on X", 1, 100, 240, kCameraMirrorX, 0, 640 - 100 - 32, 208},
        {"mirrored on Y: rows as world y", 1, 100, 100, kCameraMirrorY, 0, 68, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraSlot& s = state->Slots[0];
        s.FlagBits = c.flags;
        s.CfaCode = c.cfa;
        int x, y;
        GuideFrameOrigin(s, c.marker, c.mx, c.my, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The simulated camera's source, a star at sensor (300, 240).
class GuideExposureTest : public GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        state->SimulatedSource = NewPixelBuffer(640, 480, 1, 16);
        state->CameraCount = 1;
        state->Slots[0].RawFrame = NewPixelBuffer(640, 480, 1, 16);
        sky.homeX = 300, sky.homeY = 240, sky.noise = 5;
        RenderSimMountFrame(sky, state->SimulatedSource, 0, 0);
        state->Slots[0].GuideExposure = 0.5f;
    }
    SimMount sky;
};

TEST_F(GuideExposureTest, ARequestHandsOneFrameOver) {
    state->GuideExposureActive = 1;
    EXPECT_EQ(ServeGuideRequest(state), 1);
    EXPECT_EQ(state->GuideFrameReady, 1);
    EXPECT_EQ(state->GuideExposureActive, 0);
    EXPECT_EQ(state->GuideOriginX, 288);   // no marker: the sensor's middle
    EXPECT_EQ(state->GuideOriginY, 208);
    EXPECT_FLOAT_EQ(state->GuideFrameB->exposure, 0.5f);

    // A frame still in hand: "Waiting" until the guiding thread lets go.
    state->Guider.FrameStatus = status;
    state->GuideExposureActive = 1;
    SetDeviceSleepAction([this](int64_t now) {
        if (now > 5000) state->GuideFrameReady = 0;
    });
    EXPECT_EQ(ServeGuideRequest(state), 1);
    EXPECT_GE(DeviceTicks(), 5000);
    std::vector<std::string> texts = TextsOf(status);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Waiting"), texts.end());
    SetDeviceSleepAction(nullptr);

    // The main camera's long exposure ends too soon: no frame.
    state->GuideFrameReady = 0;
    state->ExposureRemaining = 400;
    state->GuideExposureActive = 1;
    EXPECT_EQ(ServeGuideRequest(state), 0);
    EXPECT_EQ(state->GuideFrameReady, 0);
    state->ExposureRemaining = 1300;
    state->GuideExposureActive = 1;
    EXPECT_EQ(ServeGuideRequest(state), 1);
}

TEST_F(GuideExposureTest, FramesWithoutAStarBlastAndPulseNothing) {
    UseOutput(kVendorSx);
    FillFrame(state->GuideFrameB, 1000);
    state->Guider.Autoguide = 1;
    state->Guider.FrameStatus = status;
    state->GuideFrameReady = 1;
    GuidingContext context{};
    EXPECT_EQ(ProcessGuideFrame(state, &context), 0);
    EXPECT_EQ(state->GuideFrameReady, 0);
    EXPECT_TRUE(SxRelays().empty());
    EXPECT_EQ(TheSoundFake().played, std::vector<std::string>{SoundResourceName(kSoundBlast)});
    EXPECT_EQ(TextsOf(status), (std::vector<std::string>{"Computing", "Idle"}));
}

TEST_F(GuideExposureTest, AutoexposeOffMeasuresEveryFrameAlone) {
    state->IntegrationCount = 4;
    state->RaErrorHistory[5] = 7;
    sky.homeX = 36, sky.homeY = 31, sky.noise = 0;
    RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
    GuidingContext context{};
    context.raPositions[1] = 100;   // an old measurement that n = 1 ignores
    state->GuideFrameReady = 1;
    ASSERT_EQ(ProcessGuideFrame(state, &context), 1);
    EXPECT_NEAR(context.curRa, 4 * PixelArcsec(), 0.2);
    EXPECT_EQ(state->RaErrorHistory[5], 0);   // the charts restart
    EXPECT_FLOAT_EQ(state->RaErrorHistory[0], float(context.curRa));
}

// ---- Closed loop on the simulated mount.

class GuidedMountTest : public GuideTest {
protected:
    // Camera turned 30 degrees, mirrored on X; guide rate 0.75, 3" of Dec play.
    void SetUpMount() {
        CameraSlot& s = state->Slots[0];
        s.FlagBits = kCameraMirrorX;
        mount.scale = PixelArcsec();
        mount.angle = 30.0 / 360;
        mount.mirrorX = true;
        mount.homeX = 31, mount.homeY = 31;
        mount.guideRate = 0.75;
        mount.decPlay = 3 / (0.015 * 0.75);
        mount.noise = 20;
        mount.peak = 4000;
        mount.seeing = 0.3;
        mount.lastTick = DeviceTicks();
        std::snprintf(state->Guider.Resolution, sizeof state->Guider.Resolution, "%.2f", PixelArcsec());
        state->IntegrationCount = 2;
        state->RaIntegralGain = state->DecIntegralGain = 0.7f;
        state->RaDerivativeGain = state->DecDerivativeGain = 0.1f;
        state->NullZone = 0.1f;
        state->Guider.CalibrationStatus = calibration;
    }
    // One frame: the exposure, the mount's move, the rendered frame, the loop.
    void Frame(int exposureMs = 1000) {
        DeviceSleep(exposureMs);
        AdvanceSimMount(mount, DeviceTicks());
        RenderSimMountFrame(mount, state->GuideFrameB, 0, 0);
        state->GuideFrameReady = 1;
        ProcessGuideFrame(state, &context);
    }
    // Calibrates as the "Calibrate" button and Yes start it; the frames it took.
    int Calibrate() {
        state->CalibrationStep = 0;
        state->CalibrationCounter = 0;
        state->Slots[0].CameraAngle = 0;
        state->GuideRate = 1.0f;
        state->Guider.Autoguide = 0;
        state->Guider.Autoexpose = 1;
        state->Guider.Calibrating = 1;
        int frames = 0;
        while (state->Guider.Calibrating && frames < 400) Frame(), frames++;
        return frames;
    }
    // The true star's distance from home in pixels, RMS per axis over frames.
    void Guide(int frames, double* rmsX, double* rmsY) {
        double sx = 0, sy = 0;
        for (int i = 0; i < frames; i++) {
            Frame();
            double x, y;
            AdvanceSimMount(mount, DeviceTicks());
            SimMountStarPixel(mount, &x, &y);
            sx += (x - mount.homeX) * (x - mount.homeX);
            sy += (y - mount.homeY) * (y - mount.homeY);
        }
        *rmsX = std::sqrt(sx / frames);
        *rmsY = std::sqrt(sy / frames);
    }
    void Drift() {   // 0.2 pixel per frame second in RA, 0.1 in Dec
        mount.driftRa = 0.2 * mount.scale / 1000;
        mount.driftDec = 0.1 * mount.scale / 1000;
    }
    SimMount mount;
    GuidingContext context{};
    WindowHandle calibration = reinterpret_cast<WindowHandle>(0x300);
};

TEST_F(GuidedMountTest, CalibratesAndHoldsTheStarThroughEachOutput) {
    for (uint32_t vendor : {kVendorSx, kVendorArtemis, kVendorSbig}) {
        SCOPED_TRACE(testing::Message() << "vendor " << std::hex << vendor);
        mount = SimMount();
        context = GuidingContext{};
        UseOutput(vendor, &mount);
        SetUpMount();
        int frames = Calibrate();
        std::vector<std::string> texts = TextsOf(calibration);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Auto-guiding in progress") << texts[texts.size() > 2 ? texts.size() - 2 : 0];
        EXPECT_NEAR(state->Slots[0].CameraAngle * 360, 30, 1.0);
        EXPECT_NEAR(state->GuideRate, 0.75, 0.05);
        EXPECT_EQ(state->Guider.Autoguide, 1);
        Drift();
        double rx, ry;
        Guide(300, &rx, &ry);
        std::printf("vendor %04x: calibration %d frames, angle %.2f deg, rate %.3f, backlash %.2f\"; "
                    "guided RMS %.3f / %.3f px\n",
                    vendor, frames, state->Slots[0].CameraAngle * 360, state->GuideRate, state->DecBacklash, rx, ry);
        EXPECT_LT(rx, 1.0);
        EXPECT_LT(ry, 1.0);
        CameraTextLog().clear();
    }
}

TEST_F(GuidedMountTest, UnguidedDriftRunsAway) {
    UseOutput(kVendorSx, &mount);
    SetUpMount();
    Drift();
    double rx, ry;
    Guide(300, &rx, &ry);   // Autoguide off
    double x, y;
    SimMountStarPixel(mount, &x, &y);
    std::printf("unguided: %.1f px from home after 300 frames\n", std::hypot(x - mount.homeX, y - mount.homeY));
    EXPECT_GT(std::hypot(x - mount.homeX, y - mount.homeY), 40);
}

TEST_F(GuidedMountTest, InvertedRaWiringConverges) {
    UseOutput(kVendorSx, &mount);
    SetUpMount();
    mount.raReversed = true;
    state->GuiderFlags = kGuiderInvertRa;
    Calibrate();
    EXPECT_NEAR(state->Slots[0].CameraAngle * 360, 30, 1.0);
    Drift();
    double rx, ry;
    Guide(300, &rx, &ry);
    EXPECT_LT(rx, 1.0);
    EXPECT_LT(ry, 1.0);
}

TEST_F(GuidedMountTest, CalibrationFailures) {
    // The Dec gear never engages: the 63rd frame after the North move fails.
    UseOutput(kVendorSx, &mount);
    SetUpMount();
    mount.decPlay = 1e12;
    Calibrate();
    std::vector<std::string> texts = TextsOf(calibration);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Failure to achieve North point"), texts.end());
    EXPECT_EQ(texts.back(), "Auto-Exposing");
    EXPECT_EQ(state->CalibrationStep, 0);
    EXPECT_EQ(TheSoundFake().played.back(), SoundResourceName(kSoundScreech));

    // No plate scale: no move at all, and no rate of 0/0.
    CameraTextLog().clear();
    TheSimUsbBus().blocks.clear();
    std::snprintf(state->Guider.Resolution, sizeof state->Guider.Resolution, "N/A");
    Calibrate();
    texts = TextsOf(calibration);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "East-West Guidance Failure");
    EXPECT_TRUE(SxRelays().empty());
    EXPECT_TRUE(std::isfinite(state->GuideRate));
}

TEST_F(GuidedMountTest, NorthNudgesEndAtTheSixtyThirdFrame) {
    UseOutput(kVendorSx, &mount);
    SetUpMount();
    mount.decPlay = 1e12;
    state->CalibrationStep = 0;
    state->CalibrationCounter = 0;
    state->GuideRate = 1.0f;
    state->Guider.Autoexpose = 1;
    state->Guider.Calibrating = 1;
    int after = -1;
    for (int i = 0; i < 400 && state->Guider.Calibrating; i++) {
        Frame();
        if (after >= 0) after++;
        if (after < 0 && state->CalibrationStep == 6) after = 0;
    }
    EXPECT_EQ(after, 63);
}

// The two threads run cooperatively on the fake clock and are joined.
TEST_F(GuideExposureTest, ThreadsTakeFramesAndStopWhenAsked) {
    state->Guider.Autoexpose = 1;
    std::atomic<int> requests{0};
    std::mutex timer;
    SetDeviceSleepAction([this, &requests, &timer](int64_t) {
        // The dialog's timer: a request only when nothing is in hand. Both
        // threads sleep through here: one tick at a time, or both could
        // pass the count's check at once.
        std::lock_guard<std::mutex> hold(timer);
        if (state->GuideRequest == 0 && state->GuideExposureActive == 0 && state->GuideFrameReady == 0 &&
            requests < 20) {
            requests++;
            state->GuideRequest = 1;
        }
    });
    ASSERT_EQ(StartGuiderThreads(state), 1);
    EXPECT_EQ(StartGuiderThreads(state), 0);   // a second start is refused
    // Real time only bounds a hang; the threads run on the fake clock.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit && !(requests == 20 && state->GuideFrameReady == 0 &&
                                                         state->GuideExposureActive == 0 && state->GuideRequest == 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StopGuiderThreads(state);
    SetDeviceSleepAction(nullptr);
    EXPECT_EQ(requests, 20);
    EXPECT_FALSE(state->GuideExposureWorker.joinable());
    EXPECT_FALSE(state->GuidingWorker.joinable());
    EXPECT_EQ(state->RaErrorHistory[19] != 0 || state->RaErrorHistory[0] != 0, true);
}

// The simulated camera moves the marker in place of a telescope: the
// guide frames are cut from its fixed source around the marker, so guiding
// walks the marker onto the source's star, calibration first.
TEST_F(GuideExposureTest, TheSimulatedCamerasMarkerSettlesOnTheStar) {
    Cell* doc = testitems::NewDocument();
    CameraSlot& s = state->Slots[0];
    s.ImageDataFile = doc;
    // The star is at sensor column 300, row 240 from the top; the marker
    // (world units, rows counted from the bottom) starts 6 and 5 pixels off.
    ASSERT_NE(BuildTargetMarker(doc, 3.06, (479 - 245) * 0.01, 0), nullptr);
    std::snprintf(state->Guider.Resolution, sizeof state->Guider.Resolution, "%.2f", PixelArcsec());
    state->IntegrationCount = 2;
    state->RaIntegralGain = state->DecIntegralGain = 0.7f;
    state->NullZone = 0.1f;
    GuidingContext context{};
    auto frame = [&]() {
        state->GuideExposureActive = 1;
        ASSERT_EQ(ServeGuideRequest(state), 1);
        ProcessGuideFrame(state, &context);
    };
    state->Guider.Autoexpose = 1;
    state->Guider.Calibrating = 1;
    for (int i = 0; i < 400 && state->Guider.Calibrating; i++) ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_EQ(state->Guider.Calibrating, 0) << "calibration did not end";
    EXPECT_NEAR(s.CameraAngle * 360, 0, 2.0);
    EXPECT_TRUE(std::isfinite(state->GuideRate));

    // Calibration left the marker somewhere: guiding brings it back.
    state->Guider.Autoguide = 1;
    for (int i = 0; i < 60; i++) ASSERT_NO_FATAL_FAILURE(frame());
    int x = 0, y = 0;
    ASSERT_EQ(TargetMarkerCentre(s, &x, &y), 1);
    EXPECT_NEAR(x, 300, 1);
    EXPECT_NEAR(479 - y, 240, 1);
    s.ImageDataFile = nullptr;
    testitems::CloseDocument(doc);
}

// The same guiding while the camera window's view is repainted again and
// again on another thread: the marker moves in the document the view draws,
// and it still settles on the star.
TEST_F(GuideExposureTest, TheMarkerSettlesOnTheStarWhileTheViewIsRepainted) {
    Cell* doc = testitems::NewDocument();
    CameraSlot& s = state->Slots[0];
    s.ImageDataFile = doc;
    ASSERT_NE(BuildTargetMarker(doc, 3.06, (479 - 245) * 0.01, 0), nullptr);
    testfiles::AddLayer(doc, 1, kLayerDrawing, "Marker");   // so that the view draws it
    EditingWindow* shown = NewEditingWindowRecord(kEditorAstro, 0);
    shown->ActiveDataFile = doc;
    shown->WindowRect = {0, 0, 320, 240};
    EditingWindow* savedOwner = state->Owner;
    state->Owner = shown;
    std::snprintf(state->Guider.Resolution, sizeof state->Guider.Resolution, "%.2f", PixelArcsec());
    state->IntegrationCount = 2;
    state->RaIntegralGain = state->DecIntegralGain = 0.7f;
    state->NullZone = 0.1f;
    GuidingContext context{};
    auto frame = [&]() {
        state->GuideExposureActive = 1;
        ASSERT_EQ(ServeGuideRequest(state), 1);
        ProcessGuideFrame(state, &context);
    };
    threadtests::RepaintLoop repaints;
    repaints.Start(shown);
    state->Guider.Autoexpose = 1;
    state->Guider.Calibrating = 1;
    for (int i = 0; i < 400 && state->Guider.Calibrating; i++) ASSERT_NO_FATAL_FAILURE(frame());
    state->Guider.Autoguide = 1;
    for (int i = 0; i < 60; i++) ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_GT(repaints.Stop(), 0);
    state->Owner = savedOwner;
    EXPECT_EQ(state->Guider.Calibrating, 0);
    int x = 0, y = 0;
    ASSERT_EQ(TargetMarkerCentre(s, &x, &y), 1);
    EXPECT_NEAR(x, 300, 1);
    EXPECT_NEAR(479 - y, 240, 1);
    s.ImageDataFile = nullptr;
    shown->ActiveDataFile = nullptr;
    FreeEditingWindowRecord(shown);
    testitems::CloseDocument(doc);
}

// Closing the camera window ends the guider's threads and opens a relay
// that a held direction button closed.
TEST_F(GuideExposureTest, ClosingTheCameraWindowOpensTheRelays) {
    UseOutput(kVendorSx);
    ASSERT_EQ(StartGuiderThreads(state), 1);
    GuideRelay(state, 0, kGuideWest);
    StopCameraThreads(state);
    EXPECT_FALSE(state->GuidingWorker.joinable());
    EXPECT_FALSE(state->GuideExposureWorker.joinable());
    std::vector<std::pair<int64_t, int>> relays = SxRelays();
    ASSERT_EQ(relays.size(), 2u);
    EXPECT_EQ(relays[0].second, 8);
    EXPECT_EQ(relays[1].second, 0);
}
