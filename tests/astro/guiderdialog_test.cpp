// The autoguider dialog's decisions: its settings line in both forms, the
// list entries chosen for stored values, the mode checks, the "Calibrate"
// button and the timer's frame request.
#include "astro/guiderdialog.h"

#include <gtest/gtest.h>

#include "astro/guidestar.h"
#include "core/settings.h"
#include "platform/messagebox.h"
#include "tests/astro/guide_fixture.h"
#include "tests/core/test_items.h"

using namespace testitems;

// Calls the dialog's functions directly and reads back the shared guider state, the texts sent to
// its window handles and the message boxes that a fake records. Settings lines are parsed into the
// state and written out again, while the list and camera text cases need no guider state. The
// GuiderDialogTest cases add a document with an image, in which a target marker must exist before
// calibration or a timer request goes ahead. Their steps run in order on one state, so each press
// or tick depends on the modes left by the one before.
TEST_F(GuideTest, SettingsLinesOfNineAndEightFields) {
    ReadGuiderSettings(state, "4 0.5,0.2 0.4,0.1,2.5 0.3,0.75 3");
    EXPECT_EQ(state->IntegrationCount, 4);
    EXPECT_FLOAT_EQ(state->RaIntegralGain, 0.5f);
    EXPECT_FLOAT_EQ(state->RaDerivativeGain, 0.2f);
    EXPECT_FLOAT_EQ(state->DecIntegralGain, 0.4f);
    EXPECT_FLOAT_EQ(state->DecDerivativeGain, 0.1f);
    EXPECT_FLOAT_EQ(state->DecBacklash, 2.5f);
    EXPECT_FLOAT_EQ(state->NullZone, 0.3f);
    EXPECT_FLOAT_EQ(state->GuideRate, 0.75f);
    EXPECT_EQ(state->GuiderFlags, kGuiderInvertRa | kGuiderInvertDec);
    EXPECT_EQ(GuiderSettingsLine(state), "4 0.5,0.2 0.4,0.1,2.5 0.3,0.75 3");

    // The last of eight fields is still the flags, so 3 must land in GuiderFlags and not in
    // GuideRate. The rate falls back to 1.0 instead of keeping the 0.75 read above.
    ReadGuiderSettings(state, "4 0.5,0.2 0.4,0.1,2.5 0.3,3");   // no guide rate
    EXPECT_EQ(state->GuiderFlags, 3u);
    EXPECT_FLOAT_EQ(state->GuideRate, 1.0f);
    EXPECT_FLOAT_EQ(state->NullZone, 0.3f);

    ReadGuiderSettings(state, nullptr);   // a missing key
    // A null line resets the fields: the count of 4 goes back to 1 and the RA gain of 0.5 to 0.
    EXPECT_EQ(state->IntegrationCount, 1);
    EXPECT_EQ(state->RaIntegralGain, 0);
    EXPECT_FLOAT_EQ(state->GuideRate, 1.0f);
    EXPECT_EQ(state->GuiderFlags, 0u);

    struct Count { const char* line; int count; };
    // The count is held to 1 through 16: 0 and -3 are raised to 1, 17 is lowered to 16, and 16
    // itself passes unchanged.
    for (Count c : {Count{"0 0,0 0,0,0 0,1 0", 1}, Count{"-3 0,0 0,0,0 0,1 0", 1}, Count{"17 0,0 0,0,0 0,1 0", 16},
                    Count{"16 0,0 0,0,0 0,1 0", 16}}) {
        ReadGuiderSettings(state, c.line);
        EXPECT_EQ(state->IntegrationCount, c.count) << c.line;
    }

    // Stored and read back through the settings.
    ReadGuiderSettings(state, "7 1.25,0 0.4,0.1,2.125 0.3,0.6 128");
    SaveGuiderSettings(state);
    // Wipes the saved values from the state first, so that the checks below pass only if
    // LoadGuiderSettings brings them back.
    ReadGuiderSettings(state, nullptr);
    LoadGuiderSettings(state);
    EXPECT_EQ(state->IntegrationCount, 7);
    EXPECT_FLOAT_EQ(state->RaIntegralGain, 1.25f);
    EXPECT_FLOAT_EQ(state->DecBacklash, 2.125f);
    EXPECT_FLOAT_EQ(state->GuideRate, 0.6f);
    EXPECT_EQ(state->GuiderFlags, kGuiderDither);
}

TEST(GuiderListsTest, EntriesChosenForStoredValues) {
    struct Case { double value; const char* text; };
    // A value without an entry of its own still gets one: 0.007 lands on 0.008. But 20, beyond the
    // 10.0 entry, gives 0.5 and not the largest entry. 0.1f widens to about 0.1000000015, so an
    // exact comparison with 0.10 would miss it.
    for (Case c : {Case{0.007, "0.008"}, Case{20, "0.5"}, Case{0.1f, "0.10"}, Case{0.001, "0.001"}, Case{10, "10.0"},
                   Case{0.5f, "0.5"}})
        EXPECT_STREQ(kGuideExposureTexts[GuideExposureIndex(c.value)], c.text) << c.value;
    // The gains follow the same pattern: 0.65 gives 0.7, while 2.5, above the 2.0 entry, falls
    // back to 0.6.
    for (Case c : {Case{0.65, "0.7"}, Case{2.5, "0.6"}, Case{0.1f, "0.1"}, Case{0, "0.0"}, Case{2.0f, "2.0"}})
        EXPECT_EQ(GuideGainText(GuideGainIndex(c.value)), c.text) << c.value;
}

TEST(GuiderCameraTextsTest, SetupTabShowsTheGuidersOptics) {
    struct Case {
        const char* name;
        float pixelWidth, pixelHeight, diameter, focal, reducer;
        const char *size, *aperture, *focalLength, *ratio, *resolution;
    };
    // Resolution is about 206 * pixel size / focal length: 206 * 5 / 2000 = 0.515. A reducer of 0
    // means none, while 0.63 turns 2032 into 1280.16 before the resolution is worked out. A
    // missing aperture blanks only the diameter and the ratio; a missing focal length blanks the
    // resolution too.
    const Case cases[] = {
        {"square pixels", 5, 5, 200, 2000, 0, "5.00", "200", "2000", "f/10", "0.515"},
        {"oblong pixels", 8.6f, 8.3f, 80, 480, 0, "8.60 x 8.30", "80", "480", "f/6", "3.7 x 3.6"},
        {"reducer counts", 9, 9, 203.2f, 2032, 0.63f, "9.00", "203.2", "1280.16", "f/10", "1.448"},
        {"no telescope", 7.4f, 7.4f, 0, 0, 0, "7.40", "N/A", "N/A", "N/A", "N/A"},
        {"no aperture", 7.4f, 7.4f, 0, 600, 0, "7.40", "N/A", "600", "N/A", "2.540"},
    };
    for (const Case& c : cases) {
        CameraSlot slot{};
        slot.Width = 752, slot.Height = 580;
        slot.PixelWidth = c.pixelWidth, slot.PixelHeight = c.pixelHeight;
        slot.ApertureDiameter = c.diameter, slot.FocalLength = c.focal, slot.FocalReducer = c.reducer;
        GuiderCameraTexts t = GuiderCameraTextsOf(slot);
        EXPECT_EQ(t.pixelCount, "752 x 580") << c.name;
        EXPECT_EQ(t.pixelSize, c.size) << c.name;
        EXPECT_EQ(t.diameter, c.aperture) << c.name;
        EXPECT_EQ(t.focalLength, c.focalLength) << c.name;
        EXPECT_EQ(t.focalRatio, c.ratio) << c.name;
        EXPECT_EQ(t.resolution, c.resolution) << c.name;
    }
}

class GuiderDialogTest : public GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        doc = NewDocument();
        CameraSlot& s = state->Slots[0];
        s.ImageDataFile = doc;
        s.ImageItem = AddPixelArray(doc, 100, 100, 0, 0, 0, 0.01);
        s.ImageBuffer = NewPixelBuffer(1, 1, 1, 8);
        state->Guider.CalibrateButton = button;
        state->Guider.CalibrationStatus = status;
    }
    void TearDown() override {
        // The buffer is reached through state, so it is released before the base class tears down.
        FreePixelBuffer(state->Slots[0].ImageBuffer);
        CloseDocument(doc);
        GuideTest::TearDown();
    }
    Cell* doc = nullptr;
    // No window stands behind this number; it only serves as the key under which TextsOf finds the
    // button's texts.
    WindowHandle button = reinterpret_cast<WindowHandle>(0x400);
};

TEST_F(GuiderDialogTest, CalibrateNeedsAStarAndAYes) {
    EXPECT_EQ(PressCalibrate(state), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Autoguider Calibration");
    BuildTargetMarker(doc, 0.5, 0.5, 0);
    // The answers are used in order, one for each press: No leaves calibration off, Yes on the
    // next press starts it.
    TheMessageBoxFake().answers = {kMessageAnswerNo, kMessageAnswerYes};
    EXPECT_EQ(PressCalibrate(state), 0);
    EXPECT_EQ(state->Guider.Calibrating, 0);
    // Angle, rate and Autoguide get values other than those a calibration starts from, so that the
    // checks below can see them being reset.
    state->Slots[0].CameraAngle = 0.2f;
    state->GuideRate = 0.5f;
    state->Guider.Autoguide = 1;
    EXPECT_EQ(PressCalibrate(state), 1);
    EXPECT_EQ(TheMessageBoxFake().shown.back().caption, "Calibration Warning");
    EXPECT_EQ(state->Guider.Calibrating, 1);
    EXPECT_EQ(state->Guider.Autoexpose, 1);
    EXPECT_EQ(state->Guider.Autoguide, 0);
    EXPECT_EQ(state->Slots[0].CameraAngle, 0);
    EXPECT_EQ(state->GuideRate, 1.0f);
    EXPECT_EQ(TextsOf(button).back(), "Abort");
    EXPECT_EQ(TextsOf(status).back(), "Sampling Home position");

    // Unchecking "Autoexpose" ends the calibration.
    SetGuiderAutoexpose(state, 0);
    EXPECT_EQ(state->Guider.Calibrating, 0);
    EXPECT_EQ(TextsOf(button).back(), "Calibrate");
    EXPECT_EQ(TextsOf(status).back(), "");

    // "Abort" while it runs.
    TheMessageBoxFake().answers = {kMessageAnswerYes};
    ASSERT_EQ(PressCalibrate(state), 1);
    // Stands in for a calibration under way with a frame requested; the abort must clear both,
    // along with the Autoexpose that the start switched on.
    state->CalibrationStep = 4;
    state->GuideRequest = 1;
    EXPECT_EQ(PressCalibrate(state), 0);
    EXPECT_EQ(state->CalibrationStep, 0);
    EXPECT_EQ(state->GuideRequest, 0);
    EXPECT_EQ(state->Guider.Autoexpose, 0);
}

TEST_F(GuiderDialogTest, ModesAndTheTimersRequest) {
    // Guiding needs frames, so checking Autoguide checks Autoexpose too. Unchecking it leaves
    // Autoexpose on, as the next status text shows.
    SetGuiderAutoguide(state, 1);
    EXPECT_EQ(state->Guider.Autoexpose, 1);
    EXPECT_EQ(TextsOf(status).back(), "Auto-guiding in progress");
    SetGuiderAutoguide(state, 0);
    EXPECT_EQ(TextsOf(status).back(), "Auto-Exposing");
    EXPECT_EQ(GuiderTimerTick(state), 0);   // no guide star yet
    BuildTargetMarker(doc, 0.5, 0.5, 0);
    state->GuideFrameReady = 1;
    EXPECT_EQ(GuiderTimerTick(state), 0);   // a frame in hand
    state->GuideFrameReady = 0;
    EXPECT_EQ(GuiderTimerTick(state), 1);
    EXPECT_EQ(state->GuideRequest, 1);
    // The request made by the tick before is still pending, so no second one is made.
    EXPECT_EQ(GuiderTimerTick(state), 0);
    SetGuiderAutoexpose(state, 0);
    // With the old request cleared, the marker in place and no frame in hand, only the unchecked
    // Autoexpose can explain the 0.
    state->GuideRequest = 0;
    EXPECT_EQ(GuiderTimerTick(state), 0);
}
