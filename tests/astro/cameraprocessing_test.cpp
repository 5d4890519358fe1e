// The processing side of a sequence: file names, log texts, and the raw
// frames of an "Individual FITS Files" sequence written while the capture
// thread goes on, checked by fitsverify and read back.
#include "tests/astro/camera_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "astro/cameracalibration.h"
#include "astro/cameracapture.h"
#include "astro/cameraprobe.h"
#include "astro/cameradisplay.h"
#include "astro/cameraprocessing.h"
#include "astro/posix/cameraview_fake.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "platform/deviceclock.h"
#include "platform/messagebox.h"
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

// The calibrated image and a dark-frame sequence checked from outside: the
// dark and flat in the library are written by astropy, the raw frame goes to
// disk as the sequence's own FITS file, and numpy does the arithmetic on the
// same files. A second run takes three different raw frames as a dark
// sequence; the dark it stores in the library is numpy's mean of them.
class CalibrationNumpyTest : public FrameProcessingTest {
protected:
    void SetUp() override {
        FrameProcessingTest::SetUp();
        folder = fs::temp_directory_path() / ("qv-cameranumpy-" + std::to_string(getpid()));
        testfiles::RemoveTestFolder(folder);
        fs::create_directories(folder);
        CopyCameraText(state->LibraryPath, testfiles::ProgramPath(folder).c_str());
        CopyCameraText(state->AutosavePath, testfiles::ProgramPath(folder).c_str());
        CopyCameraText(state->AutosaveFile, "Sky");
        CopyCameraText(state->DarkPrefix, "Dark");
        CopyCameraText(state->FlatPrefix, "Flat");
        CopyCameraText(state->SequenceIntervalText, "Continuous");
        CopyCameraText(state->Slots[0].Telescope, "Scope 8");
    }
    void TearDown() override {
        SetDeviceSleepAction(nullptr);
        testfiles::RemoveTestFolder(folder);
        FrameProcessingTest::TearDown();
    }
    // The file part of a library name the program builds.
    static std::string FilePart(const std::string& name) { return name.substr(name.find_last_of("\\/") + 1); }
    std::string Python(const std::string& script) {
        std::ofstream(folder / "check.py") << script;
        std::string output;
        int status = imagetest::RunCommand("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" +
                                               folder.string() + "' 2>&1",
                                           &output);
        return status == 0 ? output : "failed: " + output;
    }
    // Runs a whole sequence of `total` frames, the processing thread played
    // in the capture thread's waits; each raw frame handed on is appended to
    // raw.bin before it is served. `between` runs after each frame served.
    void RunSequence(int total, const std::function<void(int)>& between) {
        state->SequenceTotal = total;
        state->SequenceCount = 0;   // as the Sequence tab's start button leaves it
        state->CaptureRequest = kCaptureSequence;
        int served = 0;
        bool inside = false;
        SetDeviceSleepAction([&](int64_t) {
            const uint32_t p = state->ActiveProcessing.load();
            if (inside || p == 0 || (p & 0xFFFF) != uint32_t(kCaptureSequence)) return;
            inside = true;
            const PixelBuffer* raw = state->Slots[0].HandedFrame;
            std::ofstream out(folder / "raw.bin", std::ios::binary | std::ios::app);
            for (int y = 0; y < raw->rows; y++) out.write(reinterpret_cast<const char*>(raw->rowTable[y]), raw->columns * 2);
            out.close();
            FrameProcessingPass(state);
            between(++served);
            inside = false;
        });
        for (int pass = 0; pass < 40 && state->CaptureRequest.load() != 0; pass++) CapturePass(state);
        SetDeviceSleepAction(nullptr);
        EXPECT_EQ(served, total);
        // The end of the run, as the processing thread takes it.
        if (state->ActiveProcessing.load() != 0) FrameProcessingPass(state);
    }
    fs::path folder;
};

TEST_F(CalibrationNumpyTest, CalibratedImageAndDarkSequenceMatchNumpyOnTheSameFiles) {
    if (std::system("/usr/bin/python3 -c 'import numpy, astropy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-numpy and python3-astropy are not installed";
    CameraSlot& s = state->Slots[0];
    const int w = s.Width, h = s.Height;
    ASSERT_EQ(w, 96);
    // Dark and flat in the library, written by astropy: a flat with a dead
    // pixel (0), a negative one and a brightest sample of 41,000.
    const std::string dark = FilePart(DarkFrameName(state, 0, s.ImageExposure));
    const std::string flat = FilePart(FlatFieldName(state, 0));
    std::string made = Python(
        "import sys, warnings\nimport numpy as np\nfrom astropy.io import fits\nwarnings.simplefilter('ignore')\n"
        "d = sys.argv[1]\nrng = np.random.default_rng(11)\n"
        "dark = rng.uniform(50, 400, size=(" + std::to_string(h) + ", " + std::to_string(w) + ")).astype(np.float32)\n"
        "flat = rng.uniform(15000, 40000, size=dark.shape).astype(np.float32)\n"
        "flat[5, 7] = 0; flat[9, 2] = -20; flat[30, 40] = 41000\n"
        "fits.PrimaryHDU(dark).writeto(d + '/" + dark + "', overwrite=True)\n"
        "fits.PrimaryHDU(flat).writeto(d + '/" + flat + "', overwrite=True)\nprint('ok')\n");
    ASSERT_EQ(made, "ok\n") << made;

    // One frame of an "Individual FITS Files" sequence with both applied.
    s.FlagBits |= kCameraDarkSubtract | kCameraFlatField;
    state->SaveAsMode = kSaveIndividualFits;
    RunSequence(1, [](int) {});
    ASSERT_NE(s.ImageBuffer, nullptr);
    ASSERT_TRUE(fs::exists(folder / "Sky-001.fit"));
    {
        std::ofstream out(folder / "shown.bin", std::ios::binary);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) out.write(reinterpret_cast<const char*>(s.ImageBuffer->rowTable[y]) + 16 * x, 4);
    }
    std::string compared = Python(
        "import sys, warnings\nimport numpy as np\nfrom astropy.io import fits\nwarnings.simplefilter('ignore')\n"
        "d = sys.argv[1]\n"
        "raw = fits.getdata(d + '/Sky-001.fit').astype(np.float32)\n"
        "dark = fits.getdata(d + '/" + dark + "').astype(np.float32)\n"
        "flat = fits.getdata(d + '/" + flat + "').astype(np.float32)\n"
        "shown = np.fromfile(d + '/shown.bin', dtype='<f4').reshape(raw.shape)\n"
        "norm = flat / flat.max()\n"
        "with np.errstate(divide='ignore', invalid='ignore'):\n"
        "    want = np.where(norm > 0, (raw - dark) / norm, 0).astype(np.float32)\n"
        "bad = np.abs(shown - want) > 1e-5 * np.maximum(1, np.abs(want))\n"
        "print(int(bad.sum()), float(np.abs(want).max()), float(want[5, 7]), float(want[9, 2]))\n");
    // No pixel off; the frame is not all zero; the dead and negative flat
    // pixels give 0.
    EXPECT_EQ(compared.substr(0, 2), "0 ") << "differences, largest value, flat 0, flat < 0: " << compared;
    std::istringstream words(compared);
    int wrong = -1;
    double largest = 0, dead = -1, negative = -1;
    words >> wrong >> largest >> dead >> negative;
    EXPECT_GT(largest, 100);
    EXPECT_EQ(dead, 0);
    EXPECT_EQ(negative, 0);

    // A raw dark sequence of three different frames: the sky changes
    // between frames, so a wrong count or weight shows.
    fs::remove(folder / "raw.bin");
    fs::remove(folder / dark);
    DropDarkFrame(state, 0);
    s.FlagBits &= ~(kCameraDarkSubtract | kCameraFlatField);
    s.ImageExposure = 2.0f;
    state->SaveAsMode = kSaveRawDark;
    state->StarAlignAccumulate = 1;   // as the window opens: a sequence adds up its frames
    TheMessageBoxFake().answers = {kMessageAnswerYes};   // the sky frames are not dark: keep them
    const int skies[3] = {kSimSkyUnique, kSimSkyStars, kSimSkyUnique};
    TheSimUsbBus().devices[0].sky = skies[0];
    RunSequence(3, [&](int served) { TheSimUsbBus().devices[0].sky = skies[served % 3]; });
    const std::string stored = FilePart(DarkFrameName(state, 0, 2.0));
    std::string boxes;
    for (const ShownMessageBox& b : TheMessageBoxFake().shown) boxes += b.caption + ": " + b.text + "\n";
    ASSERT_TRUE(fs::exists(folder / stored)) << stored << "\n" << boxes;
    std::string mean = Python(
        "import sys, warnings\nimport numpy as np\nfrom astropy.io import fits\nwarnings.simplefilter('ignore')\n"
        "d = sys.argv[1]\n"
        "raws = np.fromfile(d + '/raw.bin', dtype='<u2').astype(np.float32).reshape(3, " + std::to_string(h) + ", " +
        std::to_string(w) + ")\n"
        "want = raws.mean(axis=0)\n"
        "got = fits.getdata(d + '/" + stored + "').astype(np.float32)\n"
        "bad = np.abs(got - want) > 1e-4 * np.maximum(1, np.abs(want))\n"
        "print(int(bad.sum()), int((raws[0] != raws[1]).sum()), got[10, 10:13], want[10, 10:13])\n");
    std::istringstream counts(mean);
    int differ = -1, changed = 0;
    counts >> differ >> changed;
    EXPECT_EQ(differ, 0) << "differences, frames 1 and 2 apart, stored, numpy: " << mean;
    EXPECT_GT(changed, w * h / 2) << "the frames must differ: " << mean;
}

}  // namespace
