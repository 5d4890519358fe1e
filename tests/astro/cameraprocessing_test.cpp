// The processing side of a sequence: file names, log texts, and the raw
// frames of an "Individual FITS Files" sequence written while the capture
// thread goes on, checked by fitsverify and read back.
#include "tests/astro/camera_fixture.h"

#include <filesystem>

#include "astro/cameracapture.h"
#include "astro/cameraprobe.h"
#include "astro/cameraprocessing.h"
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

}  // namespace
