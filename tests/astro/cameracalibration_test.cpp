// Calibration frames: their names in the library, the cache that lets
// exposures of the same whole second share a dark frame, the failures the
// user is told of, the frames of another size or type, and the calibrated
// frame checked against numpy's arithmetic.
#include "tests/astro/camera_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "astro/cameracalibration.h"
#include "astro/cameraexposure.h"
#include "astro/cameraprobe.h"
#include "format/chains.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;

// Runs dark frames and flat fields through a library folder on disk: a test sets the slot's name,
// exposure, temperature and flag bits, writes a file under the name these lead to, and loads it.
// The loaders hand out shared pointers to float frames and report trouble through the message box
// fake and the slot's flag bits. CalibrateCameraFrame then combines a raw frame with both. The
// slot's fields must be set before a load, since they decide the file name and the size that is
// accepted.
class CameraCalibrationTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("qv-cameracal-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder from an earlier run with the same process id would bring in stale
        // frames, so it goes first.
        testfiles::RemoveTestFolder(folder);
        fs::create_directories(folder);
        CopyCameraText(state->LibraryPath, testfiles::ProgramPath(folder).c_str());
        CopyCameraText(state->DarkPrefix, "Dark");
        CopyCameraText(state->FlatPrefix, "Flat");
        CameraSlot& s = state->Slots[0];
        s.VendorId = kVendorSimulated;
        // The blank and the slash are there to be dropped: in file names this camera is SimCam1.
        CopyCameraText(s.Name, "Sim Cam/1");
        CopyCameraText(s.Telescope, "Scope 8");
        CopyCameraText(s.TemperatureText, "N/A");
        s.Width = 8;
        s.Height = 6;
        // One second makes Dark_SimCam1_1.fit the dark that image loads look for unless a test
        // changes the exposure.
        s.ImageExposure = 1.0f;
        s.FocusExposure = 0.1f;
        state->CameraCount = 1;
    }
    void TearDown() override {
        CameraTest::TearDown();
        testfiles::RemoveTestFolder(folder);
    }

    // Writes a (1,-32) image of the size, sample (x, y) from the function.
    template <class F> void WriteFloatImage(const std::string& path, int w, int h, F value) {
        // One channel at -32 bits means float samples, which is why each row can be written
        // through a float pointer.
        PixelBuffer* b = NewPixelBuffer(w, h, 1, -32);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) reinterpret_cast<float*>(b->rowTable[y])[x] = value(x, y);
        ASSERT_NE(WritePixelBuffer(nullptr, b, nullptr, path.c_str(), kFileTypeFits), 0u) << path;
        FreePixelBuffer(b);
    }
    std::string Library(const char* name) const { return testfiles::ProgramPath(folder / name); }

    fs::path folder;
};

TEST_F(CameraCalibrationTest, NamesOfDarkFramesAndFlatFields) {
    CameraSlot& s = state->Slots[0];
    std::string base = testfiles::ProgramPath(folder) + "\\";
    EXPECT_EQ(DarkFrameName(state, 0, 30), base + "Dark_SimCam1_30.fit");
    EXPECT_EQ(DarkFrameName(state, 0, 0.2), base + "Dark_SimCam1_0.fit");
    // The literal is split because a hex escape takes in every hex digit that follows, and C is
    // one; joined, it would no longer be a degree sign and a letter.
    CopyCameraText(s.TemperatureText, "-10.0\xB0" "C");
    EXPECT_EQ(DarkFrameName(state, 0, 30), base + "Dark_SimCam1_-10_30.fit");
    // With the cooler text OFF the name carries temperature 0, so in _0_2 the 0 is the temperature
    // and the 2 is the exposure. N/A above leaves the temperature part out altogether.
    CopyCameraText(s.TemperatureText, "OFF");
    EXPECT_EQ(DarkFrameName(state, 0, 2.4), base + "Dark_SimCam1_0_2.fit");
    struct Row { float reducer; const char* name; };
    // A reducer of 0 or 1 adds nothing to the name. Otherwise the decimal point becomes a hyphen,
    // so 0.63 ends the name in _0-63 and the only point is the one before the extension.
    const Row rows[] = {{0, "Flat_SimCam1_Scope8.fit"}, {1.0f, "Flat_SimCam1_Scope8.fit"},
                        {0.8f, "Flat_SimCam1_Scope8_0-8.fit"}, {0.63f, "Flat_SimCam1_Scope8_0-63.fit"}};
    for (const Row& r : rows) {
        s.FocalReducer = r.reducer;
        EXPECT_EQ(FlatFieldName(state, 0), base + r.name) << r.reducer;
    }
    // A library path that already ends in a backslash gets no second one.
    CopyCameraText(s.TemperatureText, "N/A");
    CopyCameraText(state->LibraryPath, (testfiles::ProgramPath(folder) + "\\").c_str());
    EXPECT_EQ(DarkFrameName(state, 0, 30), base + "Dark_SimCam1_30.fit");
}

TEST_F(CameraCalibrationTest, ExposuresOfTheSameWholeSecondShareADark) {
    CameraSlot& s = state->Slots[0];
    s.FlagBits |= kCameraDarkSubtract;
    // The two darks hold different values, 10 and 20, so a sample tells which file a frame came
    // from.
    WriteFloatImage(Library("Dark_SimCam1_0.fit"), 8, 6, [](int, int) { return 10.0f; });
    WriteFloatImage(Library("Dark_SimCam1_1.fit"), 8, 6, [](int, int) { return 20.0f; });
    s.ImageExposure = 0.2f;
    auto first = LoadDarkFrame(state, 0, kDarkForImage);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bits, -32);
    fs::remove(folder / "Dark_SimCam1_0.fit");   // the cache must not need it again
    s.ImageExposure = 0.5f;
    auto second = LoadDarkFrame(state, 0, kDarkForImage);
    // The same pointer, not merely equal samples, proves that 0.5 s was served from the cache: its
    // name ends in _0 just as that of 0.2 s does.
    EXPECT_EQ(second.get(), first.get());
    // One second leads to another name, so the cached frame no longer fits and the second file is
    // read.
    s.ImageExposure = 1.0f;
    auto third = LoadDarkFrame(state, 0, kDarkForImage);
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), first.get());
    EXPECT_FLOAT_EQ(reinterpret_cast<float*>(third->rowTable[0])[0], 20.0f);
    // The frame handed out earlier is still whole: its user keeps it.
    EXPECT_FLOAT_EQ(reinterpret_cast<float*>(first->rowTable[5])[7], 10.0f);
    // Subtraction off: the cache is dropped without a look at the disk.
    s.FlagBits &= ~kCameraDarkSubtract;
    EXPECT_FALSE(LoadDarkFrame(state, 0, kDarkForImage));
    EXPECT_FALSE(s.DarkFrame);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(CameraCalibrationTest, FailuresAreShownForImagesOnly) {
    CameraSlot& s = state->Slots[0];
    // Both bits are set here, but the dark checks come first; the flat bit is needed only when
    // LoadFlatField is called further down.
    s.FlagBits |= kCameraDarkSubtract | kCameraFlatField;
    // A focus frame's missing dark: nothing shown, the bit stays.
    EXPECT_FALSE(LoadDarkFrame(state, 0, kDarkForFocus));
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    EXPECT_TRUE(s.FlagBits & kCameraDarkSubtract);
    // An image's: the box, and the bit cleared so the next call is silent.
    EXPECT_FALSE(LoadDarkFrame(state, 0, kDarkForImage));
    // The fake keeps every box shown so far, so the counts in this test run 1, 2, 3 and a silent
    // call leaves them unchanged.
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Dark-frame File Error");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "The dark-frame file named:\n\"" + DarkFrameName(state, 0, 1) + "\"\n cannot be located.");
    EXPECT_FALSE(s.FlagBits & kCameraDarkSubtract);
    // A dark of another size is not used: "cannot be processed".
    s.FlagBits |= kCameraDarkSubtract;
    // The file now has the name that was missing before but is 16 wide against the slot's 8, so it
    // is found and then refused for its size.
    WriteFloatImage(Library("Dark_SimCam1_1.fit"), 16, 6, [](int, int) { return 1.0f; });
    EXPECT_FALSE(LoadDarkFrame(state, 0, kDarkForImage));
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 2u);
    EXPECT_NE(TheMessageBoxFake().shown[1].text.find("\n cannot be processed."), std::string::npos);
    // No flat prefix.
    state->FlatPrefix[0] = 0;
    EXPECT_FALSE(LoadFlatField(state, 0));
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 3u);
    EXPECT_EQ(TheMessageBoxFake().shown[2].text, "No flat-field file has been specified.");
    EXPECT_EQ(TheMessageBoxFake().shown[2].caption, "Flat-field File Error");
    EXPECT_FALSE(s.FlagBits & kCameraFlatField);
    // The bit was cleared by the failure above, so this second call returns nothing and the count
    // stays at three.
    EXPECT_FALSE(LoadFlatField(state, 0));
    EXPECT_EQ(TheMessageBoxFake().shown.size(), 3u);
}

TEST_F(CameraCalibrationTest, IntegerFlatIsConvertedAndNormalised) {
    CameraSlot& s = state->Slots[0];
    s.FlagBits |= kCameraFlatField;
    // Each row is the same ramp from 1000 to 1700. Normalising divides by the largest sample, so
    // the last column becomes 1 and the first 1000 / 1700, about 0.588.
    PixelBuffer* b = NewPixelBuffer(8, 6, 1, 16);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) reinterpret_cast<uint16_t*>(b->rowTable[y])[x] = uint16_t(1000 + 100 * x);
    ASSERT_NE(WritePixelBuffer(nullptr, b, nullptr, Library("Flat_SimCam1_Scope8.fit").c_str(), kFileTypeFits), 0u);
    FreePixelBuffer(b);
    auto flat = LoadFlatField(state, 0);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bits, -32);
    EXPECT_FLOAT_EQ(reinterpret_cast<float*>(flat->rowTable[2])[7], 1.0f);
    EXPECT_NEAR(reinterpret_cast<float*>(flat->rowTable[2])[0], 1000.0 / 1700.0, 1e-6);
    // The display level has to follow the samples into the new range; the old white point would
    // leave a frame of values up to 1 black.
    EXPECT_FLOAT_EQ(flat->levels[0].high, 1.0f);
}

TEST_F(CameraCalibrationTest, CalibratedFrameMatchesNumpy) {
    if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) GTEST_SKIP() << "python3-numpy is not installed";
    // The frame from the simulated sky, the dark and flat from files.
    const int w = 48, h = 40;
    CameraSlot& s = state->Slots[0];
    // The slot must take the size of the frames written below, as a dark of another size is
    // refused.
    s.Width = w;
    s.Height = h;
    s.FlagBits |= kCameraDarkSubtract | kCameraFlatField;
    auto darkAt = [](int x, int y) { return float(900 + (x * 7 + y * 13) % 50); };
    // The pixel at (5, 5) is negative and column 6 is zero, to reach the case where dividing makes
    // no sense; the expected result there is 0. The largest value is 34100, at x = 47, y = 0.
    auto flatAt = [](int x, int y) { return x == 5 && y == 5 ? -3.0f : x == 6 ? 0.0f : float(20000 + 300 * x - 100 * y); };
    WriteFloatImage(Library("Dark_SimCam1_1.fit"), w, h, darkAt);
    WriteFloatImage(Library("Flat_SimCam1_Scope8.fit"), w, h, flatAt);
    PixelBuffer* raw = NewPixelBuffer(w, h, 1, 16);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) reinterpret_cast<uint16_t*>(raw->rowTable[y])[x] = SimSkySample(kSimSkyStars, 0, x, y);
    auto dark = LoadDarkFrame(state, 0, kDarkForImage);
    auto flat = LoadFlatField(state, 0);
    ASSERT_TRUE(dark && flat);
    PixelBuffer* out = CalibrateCameraFrame(raw, dark.get(), flat.get());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->bits, -32);
    // Raw, dark and flat as numpy reads them, then numpy's answer.
    {
        // The enclosing braces close the four streams, so their data is on disk before the script
        // reads it.
        std::ofstream r(folder / "raw.bin", std::ios::binary), d(folder / "dark.bin", std::ios::binary),
            f(folder / "flat.bin", std::ios::binary), o(folder / "out.bin", std::ios::binary);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // These values come from the formulas, not from the loaded frames, so the flat
                // goes out unnormalised and the script does its own division by the maximum. That
                // puts the loaders under test as well.
                float dv = darkAt(x, y), fv = flatAt(x, y);
                r.write(reinterpret_cast<const char*>(raw->rowTable[y]) + 2 * x, 2);
                d.write(reinterpret_cast<const char*>(&dv), 4);
                f.write(reinterpret_cast<const char*>(&fv), 4);
                o.write(reinterpret_cast<const char*>(out->rowTable[y]) + 4 * x, 4);
            }
    }
    // The inner where puts 1 in place of a flat that is not positive, so numpy never divides by
    // zero. The tolerance is relative, 1e-4 of the wanted value, but not below 1e-4 for values
    // under 1.
    std::string script =
        "import numpy as np, sys\n"
        "d = sys.argv[1]\n"
        "raw = np.fromfile(d + '/raw.bin', dtype='<u2').astype(np.float32)\n"
        "dark = np.fromfile(d + '/dark.bin', dtype='<f4')\n"
        "flat = np.fromfile(d + '/flat.bin', dtype='<f4')\n"
        "out = np.fromfile(d + '/out.bin', dtype='<f4')\n"
        "norm = flat / flat.max()\n"
        "want = np.where(flat > 0, (raw - dark) / np.where(flat > 0, norm, 1), 0).astype(np.float32)\n"
        "bad = np.abs(out - want) > 1e-4 * np.maximum(1, np.abs(want))\n"
        "print(int(bad.sum()), int(np.argmax(bad)), float(want.flat[np.argmax(bad)]), float(out.flat[np.argmax(bad)]))\n";
    // The unnamed stream is destroyed at the end of this statement, which closes the script before
    // it is run.
    std::ofstream(folder / "check.py") << script;
    std::string output;
    ASSERT_EQ(imagetest::RunCommand("/usr/bin/python3 '" + (folder / "check.py").string() + "' '" + folder.string() + "'", &output), 0)
        << output;
    // The count of bad pixels is printed first, so only a count of exactly zero starts with a 0
    // and a blank; 10 would start with a 1.
    EXPECT_EQ(output.substr(0, 2), "0 ") << "differences, first at index, numpy, ours: " << output;
    FreePixelBuffer(raw);
    FreePixelBuffer(out);
}

TEST_F(CameraCalibrationTest, AFrameInUseOutlivesTheCache) {
    CameraSlot& s = state->Slots[0];
    s.FlagBits |= kCameraDarkSubtract;
    WriteFloatImage(Library("Dark_SimCam1_1.fit"), 8, 6, [](int, int) { return 5.0f; });
    // One thread keeps using the dark while another drops and reloads it.
    auto held = LoadDarkFrame(state, 0, kDarkForImage);
    ASSERT_TRUE(held);
    std::thread dropper([&] {
        // Dropping empties the cache, so each round has to load the dark again while the main
        // thread reads the old one.
        for (int i = 0; i < 50; i++) {
            DropDarkFrame(state, 0);
            LoadDarkFrame(state, 0, kDarkForImage);
        }
    });
    float sum = 0;
    // 2000 samples of 5 add up to 10000, a sum that float holds exactly.
    for (int i = 0; i < 2000; i++) sum += reinterpret_cast<float*>(held->rowTable[i % 6])[i % 8];
    // The join must come before the look at s.DarkFrame, which the other thread writes until then.
    dropper.join();
    EXPECT_FLOAT_EQ(sum, 10000.0f);
    // held keeps the first frame alive, so its address cannot be reused and a differing pointer
    // really means a reloaded frame.
    EXPECT_NE(s.DarkFrame.get(), held.get());
}

}  // namespace
