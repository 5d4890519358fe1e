// The processing side of a sequence: file names, log texts, and the raw
// frames of an "Individual FITS Files" sequence written while the capture
// thread goes on, checked by fitsverify and read back.
#include "tests/astro/camera_fixture.h"

#include <filesystem>

#include "astro/cameracapture.h"
#include "astro/cameraprobe.h"
#include "astro/cameradisplay.h"
#include "astro/cameraprocessing.h"
#include "astro/posix/cameraview_fake.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "platform/deviceclock.h"
#include "core/editwindow.h"
#include "platform/posix/clock_fake.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;
using CameraProcessingTest = CameraTest;

TEST_F(CameraProcessingTest, SequenceNamesAndLogTexts) {
    CopyCameraText(state->AutosavePath, "C:\\Shots");
    CopyCameraText(state->AutosaveFile, "M42");
    CopyCameraText(state->DarkPrefix, "D");
    CopyCameraText(state->FlatPrefix, "F_");
    CameraSlot& s = state->Slots[0];
    CopyCameraText(s.TemperatureText, "N/A");
    s.ImageExposure = 30;
    EXPECT_EQ(SequenceFileName(state, 7), "C:\\Shots\\M42-007.fit");
    CopyCameraText(state->AutosavePath, "C:\\Shots\\");
    CopyCameraText(state->AutosaveFile, "M42-");
    EXPECT_EQ(SequenceFileName(state, 12), "C:\\Shots\\M42-012.fit");
    struct Row { int mode; const char* text; };
    const Row rows[] = {{kSaveIndividualFits, "\"M42-003\" "}, {kSaveRawDark, "\"D_30-003\" "},
                        {kSaveRawFlat, "\"F_30-003\" "}, {kSaveNone, "Image_3 "}};
    for (const Row& r : rows) EXPECT_EQ(SequenceLogText(state, 0, kCaptureSequence, r.mode, 3), r.text) << r.mode;
    CopyCameraText(s.TemperatureText, "-10.0\xB0" "C");
    EXPECT_EQ(SequenceLogText(state, 0, kCaptureSequence, kSaveRawDark, 3), "\"D_-10_30-003\" ");
    EXPECT_EQ(SequenceLogText(state, 0, kCaptureImage, kSaveRawDark, 3), "");
}

TEST_F(CameraProcessingTest, IndividualFitsFilesAreWholeAndHoldTheFrames) {
    fs::path folder = fs::temp_directory_path() / ("qv-cameraseq-" + std::to_string(getpid()));
    testfiles::RemoveTestFolder(folder);
    fs::create_directories(folder);
    AddSimSxCamera(0x0119, 1, 96, 80, 16, kSimSkyUnique);
    ProbeSxUsbCameras(state);
    state->Slots[0].ImageExposure = 0.5f;
    CopyCameraText(state->AutosavePath, testfiles::ProgramPath(folder).c_str());
    CopyCameraText(state->AutosaveFile, "Sky");
    state->SequenceTotal = 3;
    CopyCameraText(state->SequenceIntervalText, "Continuous");
    state->CaptureRequest = kCaptureSequence;
    FakeLocalTime() = LocalTime{2026, 12, 2, 15, 19, 30, 5, 0};
    // The processing thread, played here: writes each handed frame.
    int written = 0;
    SetDeviceSleepAction([this, &written](int64_t) {
        uint32_t p = state->ActiveProcessing.load();
        if (p == 0) return;
        if ((p & 0xFFFF) == uint32_t(kCaptureSequence)) written += WriteSequenceFrame(state, 0, status);
        state->ActiveProcessing = 0;
    });
    for (int pass = 0; pass < 20 && state->CaptureRequest.load() != 0; pass++) CapturePass(state);
    SetDeviceSleepAction(nullptr);
    EXPECT_EQ(written, 3);
    for (int n = 1; n <= 3; n++) {
        fs::path file = folder / ("Sky-00" + std::to_string(n) + ".fit");
        ASSERT_TRUE(fs::exists(file)) << file;
        std::string output;
        if (fs::exists("/usr/bin/fitsverify")) {
            EXPECT_EQ(imagetest::RunCommand("/usr/bin/fitsverify -q '" + file.string() + "'", &output), 0) << output;
        }
        PixelBuffer* image = ReadCameraFitsFile(nullptr, testfiles::ProgramPath(file).c_str(), nullptr);
        ASSERT_NE(image, nullptr);
        EXPECT_FLOAT_EQ(image->exposure, 0.5f);
        EXPECT_STREQ(image->instrument, "SXV-H9");
        EXPECT_STREQ(image->observationDate, "2026-12-15");
        EXPECT_STREQ(image->observationTime, "19:30:05");
        ASSERT_EQ(image->bits, 16);
        EXPECT_EQ(SampleOf(image, 33, 44), SimSkySample(kSimSkyUnique, 0, 33, 44));
        FreePixelBuffer(image);
    }
    testfiles::RemoveTestFolder(folder);
    ResetFakeLocalTime();
}

// The processing thread's passes on frames the capture thread handed over:
// the capture side is run until it has handed its frame on, then one
// processing pass serves it.
class FrameProcessingTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        FrameViewCalls().clear();
        CameraRedraws().clear();
        window = NewEditingWindowRecord(kEditorAstro, 0);
        state->Owner = window;
        state->ImageProcessStatus = imageStatus;
        state->FocusProcessStatus = focusStatus;
        state->FocusView = focusView;
        state->FocusGraph = focusGraph;
        state->FocusZMinText = zMin;
        state->FocusZMaxText = zMax;
        AddSimSxCamera(0x0119, 1, 96, 80, 16, kSimSkyUnique);
        ProbeSxUsbCameras(state);
        state->Slots[0].ImageExposure = 0.5f;
        state->Slots[0].FocusExposure = 0.1f;
    }
    void TearDown() override {
        FreeCameraWindowState(state);
        state = nullptr;
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        CameraTest::TearDown();
    }
    // Captures until the frame is handed on, then serves it.
    void CaptureAndProcess(uint32_t request) {
        state->CaptureRequest = request;
        for (int pass = 0; pass < 10 && state->ActiveProcessing.load() == 0; pass++) CapturePass(state);
        ASSERT_NE(state->ActiveProcessing.load(), 0u);
        EXPECT_EQ(FrameProcessingPass(state), 1);
        EXPECT_EQ(state->ActiveProcessing.load(), 0u);
    }
    float Blue(const PixelBuffer* b, int x, int y) { return reinterpret_cast<const float*>(b->rowTable[y])[4 * x]; }

    EditingWindow* window = nullptr;
    WindowHandle imageStatus = reinterpret_cast<WindowHandle>(0x300), focusStatus = reinterpret_cast<WindowHandle>(0x301);
    WindowHandle focusView = reinterpret_cast<WindowHandle>(0x302), focusGraph = reinterpret_cast<WindowHandle>(0x303);
    WindowHandle zMin = reinterpret_cast<WindowHandle>(0x304), zMax = reinterpret_cast<WindowHandle>(0x305);
};

TEST_F(FrameProcessingTest, AnImageIsRenderedAndShownInItsDocument) {
    CaptureAndProcess(kCaptureImage);
    CameraSlot& s = state->Slots[0];
    ASSERT_NE(s.ImageDataFile, nullptr);
    EXPECT_EQ(s.ImageDataFile, FindDataFile(window, "SXV-H9 Image"));
    ASSERT_NE(s.ImageBuffer, nullptr);
    EXPECT_EQ(s.ImageBuffer->columns, 96);
    EXPECT_EQ(s.ImageBuffer->rows, 80);
    EXPECT_EQ(s.ImageBuffer->bits, -32);
    // Grey samples as the sky gave them: brighter down the rows.
    EXPECT_LT(Blue(s.ImageBuffer, 10, 10), Blue(s.ImageBuffer, 10, 70));
    EXPECT_EQ(TextsOf(imageStatus).back(), "Idle");
    EXPECT_EQ(s.WorkFrame, nullptr);

    // A mirrored camera shows the next frame turned over left to right.
    s.FlagBits |= kCameraMirrorX;
    float left = Blue(s.ImageBuffer, 2, 40), right = Blue(s.ImageBuffer, 93, 40);
    CaptureAndProcess(kCaptureImage);
    EXPECT_FLOAT_EQ(Blue(s.ImageBuffer, 93, 40), left);
    EXPECT_FLOAT_EQ(Blue(s.ImageBuffer, 2, 40), right);
}

TEST_F(FrameProcessingTest, FocusSubframesAreDrawnAndMeasuredTenTimesASecondAtMost) {
    state->FocusViewKind = kFrameViewReticle;
    int64_t before = DeviceTicks();
    CaptureAndProcess(kCaptureFocusSubframes);
    ASSERT_EQ(FrameViewCalls().size(), 1u);
    EXPECT_EQ(FrameViewCalls()[0].target, focusView);
    EXPECT_EQ(FrameViewCalls()[0].columns, 64);
    EXPECT_EQ(FrameViewCalls()[0].kind, kFrameViewReticle);
    EXPECT_GT(state->FocusHistory[0], 0.0f);
    EXPECT_EQ(CameraRedraws()[focusGraph], 1);
    EXPECT_EQ(TextsOf(focusStatus).front(), "Computing");
    EXPECT_EQ(TextsOf(focusStatus).back(), "Idle");
    EXPECT_EQ(TextsOf(zMax).size(), 1u);
    EXPECT_GE(DeviceTicks() - before, 100);
    float first = state->FocusHistory[0];
    state->CaptureRequest = 0;
    CaptureAndProcess(kCaptureFocusSubframes);
    EXPECT_FLOAT_EQ(state->FocusHistory[1], first);   // the history moved on by one
    EXPECT_EQ(state->Slots[0].ImageDataFile, nullptr);   // focus subframes make no document
}

TEST_F(FrameProcessingTest, RequestsThatAreNotFramesAreClearedWithoutWork) {
    for (uint32_t request : {uint32_t(9), uint32_t(3) << 16 | kCaptureImage}) {
        state->ActiveProcessing = request;
        EXPECT_EQ(FrameProcessingPass(state), 1) << request;
        EXPECT_EQ(state->ActiveProcessing.load(), 0u);
    }
    EXPECT_EQ(state->Slots[0].ImageDataFile, nullptr);
    EXPECT_EQ(FrameProcessingPass(state), 0);   // idle
}

}  // namespace
