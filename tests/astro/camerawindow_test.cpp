// The camera window's decisions without a window: spin steps over typed
// values, tabs refused while a capture runs, the plate scale, the display
// stretch (levels, sliders, their range) and the mouse adjustment.
#include "astro/camerawindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "astro/cameracalibration.h"
#include "astro/cameraprocessing.h"
#include "core/settings.h"
#include "core/textscan.h"
#include "tests/testfiles.h"

namespace {

// Passed to SpinListIndex in the cases below, which name entries by index: 9 is "1.0" and 22 is
// the last, "480".
const std::vector<std::string> kImageExposures = {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "0.2",
                                                  "0.5",   "1.0",   "2.0",   "5.0",  "10",   "15",   "20",  "30",
                                                  "60",    "90",    "120",   "180",  "240",  "360",  "480"};

// A selection of -1 means that the typed text decides; otherwise the selected index moves by one
// and typed is null. Typed text is compared by value, so "5" matches the entry "5.0". Below the
// list a step up gives the second entry, as if the first had been selected, while above it either
// direction gives the last.
TEST(CameraSpin, StepsFromTheSelectionOrFromATypedValue) {
    struct Case {
        int selection;
        const char* typed;
        int step;
        const char* expected;
    } cases[] = {
        {-1, "7", +1, "10"},     {-1, "7", -1, "5.0"},      // between two entries
        {-1, "5", +1, "10"},     {-1, "5", -1, "2.0"},      // on an entry
        {-1, "0.0001", +1, "0.002"}, {-1, "0.0001", -1, "0.001"},   // below the list
        {-1, "9999", +1, "480"}, {-1, "9999", -1, "480"},   // above it
        {-1, "", +1, "0.002"},
        {9, nullptr, +1, "2.0"}, {9, nullptr, -1, "0.5"},
        {0, nullptr, -1, "0.001"}, {22, nullptr, +1, "480"},   // clamped
    };
    for (const Case& c : cases) {
        int index = SpinListIndex(kImageExposures, c.selection, c.typed, c.step);
        // Must stop the test here, since -1 converted to size_t would index far outside the list.
        ASSERT_GE(index, 0);
        EXPECT_EQ(kImageExposures[size_t(index)], c.expected) << (c.typed ? c.typed : "") << " " << c.step;
    }
    // An empty list has no entry to offer and answers -1.
    EXPECT_EQ(SpinListIndex({}, -1, "1", 1), -1);
    EXPECT_EQ(SpinListIndex(kImageExposures, 3, nullptr, 0), -1);   // other scroll codes
}

TEST(CameraTabs, ActionsKeepTheirTab) {
    // The action word carries the slot in its upper 16 bits and the action in the lower ones. The
    // slot is put in here to show that the tab decisions look at the action alone.
    const uint32_t slot2 = 2u << 16;
    // Leaving the Image tab while a single image is taken snaps back.
    CameraTabChange c = LeaveCameraTab(kCameraTabImage, slot2 | kCaptureImage);
    EXPECT_TRUE(c.refused);
    EXPECT_EQ(c.selectTab, kCameraTabImage);
    EXPECT_FALSE(c.stopCapture);
    // A paused sequence holds its tab just like a running one.
    EXPECT_EQ(LeaveCameraTab(kCameraTabSequence, kCapturePaused).selectTab, kCameraTabSequence);
    EXPECT_TRUE(LeaveCameraTab(kCameraTabSequence, kCaptureSequence).refused);
    // Leaving the Focus tab stops its frames and clears its graphs.
    c = LeaveCameraTab(kCameraTabFocus, kCaptureFocusFrames);
    EXPECT_FALSE(c.refused);
    EXPECT_TRUE(c.stopCapture);
    EXPECT_TRUE(c.clearFocusHistory);
    c = LeaveCameraTab(kCameraTabSetup, kCaptureIdle);
    EXPECT_FALSE(c.refused);
    // Leaving Setup asks for a stop even when nothing runs.
    EXPECT_TRUE(c.stopCapture);

    // Each row tries to enter Setup. A refusal names the tab that owns the running action; focus
    // subframes are the one action besides idle that lets the change through.
    struct Case {
        uint32_t action;
        bool refused;
        int tab;
    } entering[] = {{kCaptureIdle, false, kCameraTabSetup},        {kCaptureFocusSubframes, false, kCameraTabSetup},
                    {kCaptureFocusFrames, true, kCameraTabFocus},  {kCaptureFocusSingle, true, kCameraTabFocus},
                    {kCaptureImage, true, kCameraTabImage},        {kCaptureSequence, true, kCameraTabSequence},
                    {kCapturePaused, true, kCameraTabSequence}};
    for (const Case& e : entering) {
        c = EnterCameraTab(kCameraTabSetup, slot2 | e.action);
        EXPECT_EQ(c.refused, e.refused) << e.action;
        EXPECT_EQ(c.selectTab, e.tab) << e.action;
    }
}

TEST(CameraPlateScale, ReducerAndPixelsGiveArcSeconds) {
    CameraSlot slot{};
    slot.PixelWidth = slot.PixelHeight = 9;
    slot.Width = 752;
    slot.Height = 580;
    // The reducer multiplies the focal length: 2032 x 0.63 = 1280.16. A reducer of 0 means none is
    // fitted and leaves 2032, as checked further down.
    const double f = EffectiveFocalLength(2032, 0.63);
    EXPECT_DOUBLE_EQ(f, 2032 * 0.63);
    PlateScale s = PlateScaleOf(slot, f);
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.pixelSize, "1.448");
    // The image size is in arc minutes, the pixel size in arc seconds: 752 x 1.4477 / 60 = 18.1.
    EXPECT_EQ(s.imageSize, "18.1 x 14.0");   // 752 and 580 pixels of 1.4477"
    EXPECT_EQ(EffectiveFocalLength(2032, 0), 2032);

    // Non-square pixels show both sizes; the field's decimals follow its width.
    slot.PixelHeight = 7.4f;
    slot.Width = 100;
    s = PlateScaleOf(slot, 1000);
    EXPECT_EQ(s.pixelSize, "1.9 x 1.5");
    // 100 pixels of about 1.853 arc seconds make 3.09 arc minutes, and the narrow width gives both
    // numbers two decimals.
    EXPECT_EQ(s.imageSize, "3.09 x 14.73");
    slot.Width = 10000;
    // Now 309 wide, so both numbers lose their decimals and the unchanged height of 14.73 is shown
    // as 15.
    EXPECT_EQ(PlateScaleOf(slot, 1000).imageSize, "309 x 15");

    // A focal length this short gives no scale, and neither does a pixel width of zero.
    EXPECT_FALSE(PlateScaleOf(slot, 9.99).shown);
    slot.PixelWidth = 0;
    EXPECT_FALSE(PlateScaleOf(slot, 1000).shown);
}

// Builds a small four-channel float image whose levels alone matter to the slider tests. The
// caller frees it.
PixelBuffer* Levelled(double lo, double hi, double gamma) {
    PixelBuffer* b = NewPixelBuffer(8, 8, 4, -32);
    SetCameraBlackPoint(b, lo);
    SetCameraWhitePoint(b, hi);
    SetCameraGamma(b, gamma);
    return b;
}

// The range starts at the black point rounded down to a multiple of 256, and its width is the span
// raised to a power of two. For 1000..3000 the start is 768 and the span of 2000 becomes 2048,
// which gives 2816. Rounding goes downwards for negative levels too: -700 becomes -768, not -512.
// Gamma is shown with at most four decimals.
TEST(CameraStretch, SlidersFollowTheImageLevels) {
    struct Case {
        double lo, hi, gamma;
        int32_t rmin, rmax;
        const char* text;
        int zlog;
    } cases[] = {
        {0, 255, 0, 0, 256, "0", 0},                  // 8-bit levels
        {0, 65535, -1.5, 0, 65536, "-1.5", 15},
        {1000, 3000, -0.25, 768, 2816, "-0.25", 2},   // base rounded down to 256
        {5000, 5100, -4, 4992, 4992 + 256, "-4", 40}, // a narrow span counts as 255
        {-700, 300, -0.12345, -768, -768 + 1024, "-0.1235", 1},
    };
    for (const Case& c : cases) {
        PixelBuffer* b = Levelled(c.lo, c.hi, c.gamma);
        StretchSliders s = StretchSlidersOf(b);
        EXPECT_EQ(s.lo, int32_t(c.lo));
        EXPECT_EQ(s.hi, int32_t(c.hi));
        EXPECT_EQ(s.range.min, c.rmin) << c.lo << ".." << c.hi;
        EXPECT_EQ(s.range.max, c.rmax) << c.lo << ".." << c.hi;
        EXPECT_EQ(s.gamma, c.text);
        EXPECT_EQ(s.zlog, c.zlog);
        FreePixelBuffer(b);
    }
    // The black point read back is the mean of B, G and R.
    PixelBuffer* b = Levelled(0, 100, 0);
    b->levels[kLevelsBlue].low = 30;
    b->levels[kLevelsRed].low = 60;
    // Blue is 30, green still 0 and red 60, so the mean is 90 / 3 = 30.
    EXPECT_DOUBLE_EQ(CameraBlackPoint(b), 30);
    EXPECT_DOUBLE_EQ(CameraWhitePoint(b), 100);
    FreePixelBuffer(b);
}

// The slider counts tenths of gamma with the sign reversed: 15 stands for -1.5. Fractions are cut
// off, so -0.19 gives 1.9 and then 1, and the way back cannot restore them.
TEST(CameraStretch, GammaAndZlogConvert) {
    EXPECT_EQ(ZlogOfGamma(ParseReal("-1.5")), 15);
    EXPECT_EQ(ZlogOfGamma(-0.19), 1);   // truncated
    EXPECT_EQ(ZlogOfGamma(0), 0);
    EXPECT_DOUBLE_EQ(GammaOfZlog(15), -1.5);
    EXPECT_DOUBLE_EQ(GammaOfZlog(kZlogMax), -4.0);
}

// Scaling doubles or halves the range's width, and shifting moves both ends by an eighth of it.
// The functions answer false and leave the range alone when the step is not allowed.
TEST(CameraStretch, RangeScrollBarsAndTheirLimits) {
    StretchRange r{0, 65535};
    EXPECT_TRUE(ScaleStretchRange(&r, +1));   // accepted once
    EXPECT_EQ(r.max, 131070);
    // The range is already 131070 wide, so another doubling is refused.
    EXPECT_FALSE(ScaleStretchRange(&r, +1));
    EXPECT_EQ(r.max, 131070);

    r = {0, 1024};
    EXPECT_TRUE(ScaleStretchRange(&r, -1));
    EXPECT_EQ(r.max, 512);
    EXPECT_TRUE(ScaleStretchRange(&r, -1));
    EXPECT_EQ(r.max, 256);
    // 256 is the narrowest range that halving reaches.
    EXPECT_FALSE(ScaleStretchRange(&r, -1));

    r = {0, 800};
    EXPECT_TRUE(ShiftStretchRange(&r, -1));
    // 800 / 8 = 100, taken off both ends.
    EXPECT_EQ(r.min, -100);
    EXPECT_EQ(r.max, 700);
    r = {-32768, 0};
    // The minimum already stands at the lower limit of -32768; upwards is still allowed, by 32768
    // / 8 = 4096, which gives -28672. The upper limit is a maximum of 65536.
    EXPECT_FALSE(ShiftStretchRange(&r, -1));
    EXPECT_TRUE(ShiftStretchRange(&r, +1));
    EXPECT_EQ(r.min, -28672);
    r = {32768, 65536};
    EXPECT_FALSE(ShiftStretchRange(&r, +1));
    EXPECT_FALSE(ShiftStretchRange(&r, 0));
}

// The slider that the user moved keeps its place and pushes the other one. Only when the other
// would leave the range does the moved slider give way as well.
TEST(CameraStretch, SlidersStaySixteenApart) {
    const StretchRange range{0, 65535};
    int32_t lo = 1000, hi = 1010;   // Zmax moved below Zmin + 16
    ZmaxMoved(&lo, &hi, range);
    // Zmax stays at 1010 and Zmin is pushed down to 1010 - 16 = 994.
    EXPECT_EQ(lo, 994);
    EXPECT_EQ(hi, 1010);
    lo = 5, hi = 8;   // at the range minimum both stop 16 apart
    ZmaxMoved(&lo, &hi, range);
    // 8 - 16 would be below the range, so Zmin stops at 0 and Zmax is raised to 16.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 16);
    lo = 3000, hi = 9000;   // far apart: nothing moves
    ZmaxMoved(&lo, &hi, range);
    EXPECT_EQ(lo, 3000);
    ZminMoved(&lo, &hi, range);
    EXPECT_EQ(hi, 9000);

    lo = 2000, hi = 2005;
    ZminMoved(&lo, &hi, range);
    EXPECT_EQ(hi, 2016);
    lo = 65530, hi = 65535;
    ZminMoved(&lo, &hi, range);
    // 65530 + 16 is beyond the range, so Zmax stops at 65535 and Zmin is moved back to 65519.
    EXPECT_EQ(lo, 65519);
    EXPECT_EQ(hi, 65535);
}

// Individual files and discarded frames follow the two check values. Raw darks clear both bits
// even when both are ticked, and both kinds of flat take dark subtraction but no flat field,
// whatever is ticked.
TEST(CameraSequence, SaveAsModesSetTheCalibrationBits) {
    const uint32_t other = kCameraMirrorX | kCameraReticle;
    const uint32_t both = kCameraDarkSubtract | kCameraFlatField;
    struct Case {
        int mode;
        bool dark, flat;
        uint32_t expected;
    } cases[] = {
        {kSaveIndividualFits, true, false, kCameraDarkSubtract}, {kSaveIndividualFits, false, true, kCameraFlatField},
        {kSaveRawDark, true, true, 0},                           {kSaveRawFlat, false, true, kCameraDarkSubtract},
        {kSaveRenderedFlat, false, false, kCameraDarkSubtract},  {kSaveNone, true, true, both},
    };
    // Both calibration bits are set on entry, so a bit missing from the result was really cleared,
    // and the two unrelated bits must survive.
    for (const Case& c : cases)
        EXPECT_EQ(SaveAsFlagBits(other | both, c.mode, c.dark, c.flat), other | c.expected) << c.mode;
}

// Only the sequence and paused actions change places; the slot in the upper bits is kept, and
// other actions come back as they were.
TEST(CameraSequence, PauseTogglesOnlyARun) {
    const uint32_t slot = 1u << 16;
    EXPECT_EQ(TogglePausedSequence(slot | kCaptureSequence), slot | kCapturePaused);
    EXPECT_EQ(TogglePausedSequence(TogglePausedSequence(slot | kCaptureSequence)), slot | kCaptureSequence);
    EXPECT_EQ(TogglePausedSequence(slot | kCaptureImage), slot | kCaptureImage);
    EXPECT_EQ(TogglePausedSequence(kCaptureIdle), uint32_t(kCaptureIdle));
}

TEST(CameraSequence, StartAsksForInputsAndBeforeOverwriting) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder; leftovers under
    // the same name are removed first.
    const fs::path folder = fs::temp_directory_path() / ("qv-camseq-" + std::to_string(getpid()));
    testfiles::RemoveTestFolder(folder);
    fs::create_directories(folder);
    CameraWindowState* state = NewCameraWindowState();
    CameraSlot& s = state->Slots[0];
    CopyCameraText(s.Name, "SXV-H9");
    // The temperature is part of the dark frame's name, and the exposure set next must match the
    // 30 given to DarkFrameName below.
    CopyCameraText(s.TemperatureText, "-10.0");
    s.ImageExposure = 30;
    auto kind = [&](int mode) { return SequenceStartPrompt(state, 0, mode).kind; };
    // Creates the file that a program path names. Backslashes become slashes because the host's
    // file system does not treat them as separators.
    auto touch = [](const std::string& windowsPath) {
        std::string path = windowsPath;
        for (char& c : path)
            if (c == '\\') c = '/';
        std::ofstream(path) << "x";
    };

    // Missing inputs refuse the run, mode by mode.
    CopyCameraText(state->AutosavePath, " ");
    CopyCameraText(state->AutosaveFile, "M42-");
    // A path of one blank counts as missing.
    CameraPrompt p = SequenceStartPrompt(state, 0, kSaveIndividualFits);
    EXPECT_EQ(p.kind, CameraPromptKind::Error);
    EXPECT_STREQ(p.caption, "Image Sequencing Error");
    EXPECT_EQ(kind(kSaveRawDark), CameraPromptKind::Error);
    EXPECT_STREQ(SequenceStartPrompt(state, 0, kSaveRawFlat).caption, "Flat Field Sequencing Error");
    EXPECT_EQ(kind(kSaveRenderedFlat), CameraPromptKind::Error);
    EXPECT_STREQ(SequenceStartPrompt(state, 0, kSaveNone).caption, "Image Discard Warning");

    // With inputs: asked only when the first file would be overwritten
    // (the name's dash not doubled).
    const std::string dir = testfiles::ProgramPath(folder);
    CopyCameraText(state->AutosavePath, dir.c_str());
    CopyCameraText(state->LibraryPath, dir.c_str());
    CopyCameraText(state->DarkPrefix, "Dark");
    CopyCameraText(state->FlatPrefix, "Flat");
    // The folder is still empty, so nothing would be overwritten and nothing is asked.
    for (int mode : {kSaveIndividualFits, kSaveRawDark, kSaveRawFlat}) EXPECT_EQ(kind(mode), CameraPromptKind::None) << mode;
    touch(dir + "\\M42-001.fit");
    // The names come from the program's own naming functions, so the prompt finds these files only
    // if it builds the same names.
    touch(DarkFrameName(state, 0, 30));   // with the temperature part
    touch(FlatFieldName(state, 0));
    p = SequenceStartPrompt(state, 0, kSaveIndividualFits);
    EXPECT_EQ(p.kind, CameraPromptKind::Question);
    EXPECT_STREQ(p.caption, "Image Overwrite Warning");
    EXPECT_EQ(kind(kSaveRawDark), CameraPromptKind::Question);
    // Rendered flats are checked against the same flat field file as raw ones.
    EXPECT_EQ(kind(kSaveRenderedFlat), CameraPromptKind::Question);
    s.ImageExposure = 60;   // another exposure's dark frame is not there yet
    EXPECT_EQ(kind(kSaveRawDark), CameraPromptKind::None);

    FreeCameraWindowState(state);
    testfiles::RemoveTestFolder(folder);
}

// A (4,-32) image of the size with every B, G, R sample `v`, pixel size
// 0.01 and levels 0..65535.
PixelBuffer* Flat(int width, int height, float v) {
    // The fourth float of each pixel is not written. The caller frees the image.
    PixelBuffer* b = NewPixelBuffer(width, height, 4, -32);
    for (int y = 0; y < height; y++) {
        float* p = reinterpret_cast<float*>(b->rowTable[y]);
        for (int x = 0; x < width; x++, p += 4) p[0] = p[1] = p[2] = v;
    }
    SetCameraBlackPoint(b, 0);
    SetCameraWhitePoint(b, 65535);
    return b;
}

// Four floats make a pixel; k is 0 for B, 1 for G and 2 for R.
float At(const PixelBuffer* b, int x, int y, int k) { return reinterpret_cast<const float*>(b->rowTable[y])[4 * x + k]; }

// The left button chooses R, the right one B, both together or the middle one G, and Ctrl all
// three.
TEST(CameraMouse, ButtonsMoveTheChosenChannelsLevels) {
    struct Case {
        int keys;
        bool blue, green, red;
    } cases[] = {{kMouseLeft, false, false, true},  {kMouseRight, true, false, false},
                 {kMouseLeft | kMouseRight, false, true, false}, {kMouseCtrl, true, true, true},
                 {kMouseMiddle, false, true, false}, {kMouseCtrl | kMouseShift | kMouseAlt, false, false, false}};
    for (const Case& c : cases) {
        PixelBuffer* b = Flat(40, 30, 100);
        // 10 pixels right at zoom 1: steps of 65535 x 0.001 / 0.01, so the
        // white point drops to nothing and is raised to black + 16.
        int done = AdjustCameraImage(b, c.keys, 10, 0, 1.0);
        // Holds for the last row as well: Ctrl, Shift and Alt together report the levels bit
        // although no channel moves.
        EXPECT_TRUE(done & kAdjustedLevels) << c.keys;
        const bool chosen[3] = {c.blue, c.green, c.red};
        // Adding k to kLevelsBlue relies on the three level indices being consecutive in the order
        // B, G, R.
        for (int k = 0; k < 3; k++) EXPECT_EQ(b->levels[kLevelsBlue + k].high, chosen[k] ? 16 : 65535) << c.keys << " " << k;
        EXPECT_EQ(At(b, 3, 3, 0), 100);   // samples untouched
        FreePixelBuffer(b);
    }
    // Downward motion raises the black point by at least one per pixel.
    PixelBuffer* b = Flat(40, 30, 100);
    AdjustCameraImage(b, kMouseRight, 0, 5, 1.0);
    EXPECT_EQ(b->levels[kLevelsBlue].low, 5);
    AdjustCameraImage(b, kMouseRight, 0, -50, 1.0);
    // 5 - 50 would be negative; the black point stops at 0.
    EXPECT_EQ(b->levels[kLevelsBlue].low, 0);
    FreePixelBuffer(b);
}

// The plane is zero in the middle and its slope follows the motion: row y gains 8 / 2 x (y / h -
// 1/2). That is -2 at row 0 and, as the last row is h - 1 and not h, 2 - 4 / h at the bottom.
TEST(CameraMouse, ShiftAddsATiltedPlane) {
    const int w = 40, h = 30;
    PixelBuffer* b = Flat(w, h, 100);
    EXPECT_EQ(AdjustCameraImage(b, kMouseShift, 0, 8, 1.0), kAdjustedImage);
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(At(b, 0, 0, k), 98);          // the top row loses 2
        EXPECT_FLOAT_EQ(At(b, w - 1, h / 2, k), 100); // the middle row stays
        EXPECT_FLOAT_EQ(At(b, 5, h - 1, k), 100 + 2 - 4.0 / h);   // the bottom gains nearly 2
    }
    EXPECT_EQ(b->levels[kLevelsBlue].high, 65535);   // levels untouched
    // Shift with the left button tilts only R, left to right.
    AdjustCameraImage(b, kMouseShift | kMouseLeft, 4, 0, 1.0);
    // The second tilt adds to the first: 98 from before, less 4 / 2 x 1/2 = 1. At column w / 2 it
    // adds nothing, and B keeps its 98.
    EXPECT_FLOAT_EQ(At(b, 0, 0, 2), 97);
    EXPECT_FLOAT_EQ(At(b, w / 2, 0, 2), 98);
    EXPECT_FLOAT_EQ(At(b, 0, 0, 0), 98);
    FreePixelBuffer(b);
}

TEST(CameraMouse, AltAppliesQuadraticsFromTheCentre) {
    const int w = 40, h = 30;
    PixelBuffer* b = Flat(w, h, 100);
    // Multiplicative: f = -t^2 e + s^2 b, 0 at the centre, largest at the
    // left and right edges for a horizontal motion.
    AdjustCameraImage(b, kMouseAlt, 8, 0, 1.0);
    EXPECT_FLOAT_EQ(At(b, w / 2, h / 2, 1), 100);
    // With 8 pixels of motion on a width of 40 the factor is 1 + 0.1, which gives 110.
    EXPECT_FLOAT_EQ(At(b, 0, h / 2, 1), 100 * (1 + 0.5 * 8 / w));
    FreePixelBuffer(b);
    // Additive (Alt and Shift): + t^2 c - s^2 a; on G alone with the middle button.
    b = Flat(w, h, 100);
    AdjustCameraImage(b, kMouseAlt | kMouseShift | kMouseMiddle, 0, 8, 1.0);
    // At the top edge s is -1/2, so s^2 x 8 = 2 is taken off; B stays at 100 because the middle
    // button chose G.
    EXPECT_FLOAT_EQ(At(b, w / 2, 0, 1), 98);
    EXPECT_FLOAT_EQ(At(b, w / 2, 0, 0), 100);
    FreePixelBuffer(b);
}

TEST(CameraMouse, OnlyCameraImagesAndKnownKeysChangeAnything) {
    PixelBuffer* grey = NewPixelBuffer(20, 20, 1, -32);
    // Single-channel images and a null image are refused with 0, before a sample is touched.
    EXPECT_EQ(AdjustCameraImage(grey, kMouseShift, 0, 8, 1.0), 0);
    EXPECT_EQ(reinterpret_cast<float*>(grey->rowTable[0])[0], 0);
    EXPECT_EQ(AdjustCameraImage(nullptr, kMouseShift, 0, 8, 1.0), 0);
    FreePixelBuffer(grey);

    PixelBuffer* b = Flat(20, 20, 100);
    EXPECT_EQ(AdjustCameraImage(b, 0, 5, 5, 1.0), 0);
    AdjustCameraImage(b, kMouseShift | kMouseCtrl | kMouseAlt, 5, 5, 1.0);   // no such combination
    EXPECT_EQ(At(b, 0, 0, 0), 100);
    EXPECT_EQ(b->levels[kLevelsRed].high, 65535);
    FreePixelBuffer(b);

    // Either direction counts, whatever its sign, from 8 pixels on; 7 is still taken as a still
    // hand.
    EXPECT_FALSE(MotionClearsFocusGraph(7, -7));
    EXPECT_TRUE(MotionClearsFocusGraph(0, -8));
    EXPECT_TRUE(MotionClearsFocusGraph(8, 0));
}

// Per-camera settings: read at creation, written by the Setup tab for the
// camera and the other chip of an SBIG camera.
class CameraSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings list outlives the window state, so it is cleared both before and after each
        // test.
        ClearSettingsList();
        state = NewCameraWindowState();
        state->CameraCount = 2;
        for (int i = 0; i < 2; i++) {
            // Two SBIG slots with head indices 0 and 1 form one camera with two chips, which makes
            // them partners.
            state->Slots[i].VendorId = kVendorSbig;
            state->Slots[i].HeadIndex = i;
        }
        CopyCameraText(state->Slots[0].Name, "ST-7 (main)");
        CopyCameraText(state->Slots[1].Name, "ST-7 guide");
    }
    void TearDown() override {
        FreeCameraWindowState(state);
        ClearSettingsList();
    }
    std::string Setting(const char* key) {
        char text[256] = "";
        GetSetting(key, text, sizeof text);
        return text;
    }
    CameraWindowState* state = nullptr;
};

// The key prefix is the camera's name without spaces and brackets: "ST-7 (main)" is looked up as
// "ST-7main".
TEST_F(CameraSetup, SettingsAreReadUnderTheCameraName) {
    CameraSlot& s = state->Slots[0];
    // A code other than 0 marks a colour camera; only then is the Color Matrix key taken over, as
    // the second slot shows.
    s.CfaCode = 1;
    s.ImageExposure = 30;
    SetSetting("ST-7main Color Matrix", "1 1,0");
    SetSetting("ST-7main Flag Bits", "37");
    SetSetting("ST-7main Telescope", "Orion 80ED");
    SetSetting("ST-7main Focal Length", "600");
    SetSetting("ST-7main Focal Reducer", "0.63");
    SetSetting("ST-7main Camera Angle", "90");
    ReadCameraSlotSettings(s);
    EXPECT_EQ(s.CfaCode, 0x101u);
    EXPECT_EQ(s.FlagBits, 37u);   // bit 5 kept until the flags are rebuilt
    EXPECT_STREQ(s.Telescope, "Orion 80ED");
    EXPECT_FLOAT_EQ(s.FocalLength, 600);
    EXPECT_FLOAT_EQ(s.FocalReducer, 0.63f);
    // The setting is in degrees and the field in turns: 90 / 360 = 0.25.
    EXPECT_FLOAT_EQ(s.CameraAngle, 0.25f);
    // Reading the settings also puts the exposures back to their defaults, so the 30 set above is
    // gone.
    EXPECT_FLOAT_EQ(s.ImageExposure, 1.0f);
    EXPECT_FLOAT_EQ(s.FocusExposure, 0.1f);
    // A monochrome camera ignores a colour matrix key.
    state->Slots[1].CfaCode = 0;
    SetSetting("ST-7guide Color Matrix", "1 1,1");
    ReadCameraSlotSettings(state->Slots[1]);
    EXPECT_EQ(state->Slots[1].CfaCode, 0u);
}

TEST_F(CameraSetup, FlagBitsAndTelescopeModelsReachThePartnerChip) {
    StoreCameraFlagBits(state, 0, CameraFlagBitsOf(false, true, true, false, false, true));
    // Stored for slot 0 and found in slot 1, both in its flags and under its own settings key:
    // 0x46 is 70.
    EXPECT_EQ(state->Slots[1].FlagBits, 0x46u);
    EXPECT_EQ(Setting("ST-7guide Flag Bits"), "70");
    state->Slots[0].FocalReducer = 0.5f;
    SetSetting("ST-7main Focal Reducer", "0.5");
    // The row is looked up by name, so the table may be reordered; a null name ends it.
    int row = 0;
    while (kTelescopeModels[row].name && std::string(kTelescopeModels[row].name) != "Celestron 8\" SC") row++;
    ASSERT_NE(kTelescopeModels[row].name, nullptr);
    // Choosing a model rewrites the optics of both chips and drops the focal reducer, in the slots
    // and in the settings, where the key is deleted and not set to 0.
    ChooseTelescopeModel(state, 0, row);
    for (int i = 0; i < 2; i++) {
        const CameraSlot& s = state->Slots[i];
        EXPECT_FLOAT_EQ(s.ApertureDiameter, 203.2f);
        EXPECT_FLOAT_EQ(s.FocalLength, 406);
        EXPECT_EQ(s.FlagBits, 0x45u);   // mirror on X instead of Y
        EXPECT_EQ(s.FocalReducer, 0.0f);
        EXPECT_STREQ(s.Telescope, "Celestron 8\" SC");
    }
    EXPECT_EQ(Setting("ST-7main Aperture Diameter"), "203.2");
    EXPECT_EQ(Setting("ST-7main Flag Bits"), "69");
    EXPECT_EQ(CountSetting("ST-7main Focal Reducer"), 0);
    // Cameras of other makers have no partner.
    state->Slots[0].VendorId = kVendorSx;
    StoreCameraFlagBits(state, 0, 0);
    EXPECT_EQ(state->Slots[1].FlagBits, 0x45u);
    // Slot 1 is still an SBIG chip, but with slot 0 now of another maker it has no partner either.
    EXPECT_EQ(PartnerSlot(state, 1), -1);
}

// 25 is the set point that stands for no cooling. An empty text and one with a leading blank count
// as OFF. Numbers are bounded to -25..25, and the text is rounded to one decimal while celsius
// keeps the typed -7.26.
TEST(CameraSetupTemperature, TypedTextsBecomeSetPoints) {
    struct Case {
        const char* typed;
        double celsius;
        const char* text;
    } cases[] = {{"OFF", 25, "OFF"}, {"", 25, "OFF"}, {" -5", 25, "OFF"}, {"30", 25, "25\xB0" "C"},
                 {"-30", -25, "-25\xB0" "C"}, {"-7.26", -7.26, "-7.3\xB0" "C"}, {"0", 0, "0\xB0" "C"}};
    for (const Case& c : cases) {
        ChipTemperature t = ChipTemperatureOf(c.typed);
        EXPECT_DOUBLE_EQ(t.celsius, c.celsius) << c.typed;
        EXPECT_EQ(t.text, c.text) << c.typed;
    }
}

TEST(CameraLists, ExposuresSelectTheFirstEntryAtLeastAsLong) {
    // The defaults are indices into the lists, so an entry inserted before one of them would
    // silently select another text.
    EXPECT_STREQ(kFocusExposureEntries[kFocusExposureDefault], "0.10");
    EXPECT_STREQ(kImageExposureEntries[kImageExposureDefault], "1.0");
    EXPECT_STREQ(kSequenceCountEntries[kSequenceCountDefault], "10");
    // An entry equal to the exposure is chosen itself; one longer than the whole list falls back
    // to the last entry.
    EXPECT_EQ(ExposureEntryIndex(kImageExposureEntries, 1.0), 9);
    EXPECT_EQ(ExposureEntryIndex(kImageExposureEntries, 7), 12);       // "10"
    EXPECT_EQ(ExposureEntryIndex(kImageExposureEntries, 0.00005), 0);
    EXPECT_EQ(ExposureEntryIndex(kImageExposureEntries, 9999), 22);    // the last
    EXPECT_EQ(ExposureEntryIndex(kFocusExposureEntries, 0.1), 17);
}

}  // namespace
