// The stacking worker on small synthetic FITS frames: darks and flats
// averaged and normalised, a light frame calibrated, star fields with known
// shifts registered and stacked, bypasses, the skewed re-stack and the
// deviant-pixel purge that read the log back, an abort that keeps the
// partial stack (the worker thread idling between steps: tests/shell).
#include "astro/stackthread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "astro/stacklog.h"
#include "commands/arraycommand.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "format/chains.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/pause_fake.h"
#include "platform/posix/sound_fake.h"
#include "tests/astro/stackfixture.h"
#include "tests/testfiles.h"

extern int AstroStackWizardOpenings;   // the native stand-in's count (astro/posix)

namespace {

using stackfixture::At;

struct Star {
    double x, y, peak;   // column, row from the top, peak above the background
};

// A field of stars well inside the edges, spread over the image.
std::vector<Star> StarField(int columns, int rows, int count, unsigned seed) {
    // A fixed seed gives the same field on each call, so frames built from it differ just by what
    // the test changes.
    std::mt19937 random(seed);
    // The 40 pixel margin leaves room for the shifts used below, at most 3.6 pixels, and for the 8
    // pixels drawn around a star. In a 200 pixel row the centres lie between 40 and 159.
    std::uniform_real_distribution<double> x(40, columns - 41), y(40, rows - 41), peak(800, 3000);
    std::vector<Star> stars;
    // Candidates are drawn until enough of them fit. There is no limit on attempts, so the count
    // must suit the area and the spacing.
    while (int(stars.size()) < count) {
        Star s{x(random), y(random), peak(random)};
        bool apart = true;
        // 14 pixels are almost nine times the star's width parameter of 1.6, so neighbouring stars
        // stay separate peaks.
        for (const Star& o : stars) apart = apart && std::hypot(o.x - s.x, o.y - s.y) > 14;
        if (apart) stars.push_back(s);
    }
    return stars;
}

// A grey float frame: background, the stars moved by (dx, dy) pixels, noise.
PixelBuffer* StarFrame(int columns, int rows, const std::vector<Star>& stars, double dx, double dy, double noise,
                       unsigned seed) {
    // One channel of 32-bit floats; -32 is the FITS code for that sample type. The caller owns the
    // buffer.
    PixelBuffer* image = NewPixelBuffer(columns, rows, 1, -32);
    std::mt19937 random(seed);
    // A normal distribution needs a positive deviation, hence the 1 for a noise-free frame. It is
    // not drawn from in that case, so the seed then has no effect.
    std::normal_distribution<double> gauss(0, noise > 0 ? noise : 1);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) At(image, c, r) = float(100 + (noise > 0 ? gauss(random) : 0));
    for (const Star& s : stars) {
        const double x = s.x + dx, y = s.y + dy;
        // A star is drawn in a square reaching 8 pixels, five times its width parameter. Beyond
        // that a peak of 3000 would add about 0.01, too little to matter.
        for (int r = int(y) - 8; r <= int(y) + 8; r++)
            for (int c = int(x) - 8; c <= int(x) + 8; c++) {
                // Parts of the square outside the image are skipped, so a star near an edge cannot
                // write past the rows.
                if (r < 0 || c < 0 || r >= rows || c >= columns) continue;
                const double d2 = (c - x) * (c - x) + (r - y) * (r - y);
                // The samples are added, so the tails of two close stars sum up on top of the
                // background.
                At(image, c, r) += float(s.peak * std::exp(-d2 / (2 * 1.6 * 1.6)));
            }
    }
    return image;
}

using stackfixture::StackThreadTest;

// ---- Darks, flats and the calibration of one light frame

TEST_F(StackThreadTest, ThreeDarksAverageToTheMeanOfTheirFloatFrames) {
    // The mean of 100, 200 and 600 is 300 while their median is 200, so the check below tells the
    // two apart.
    std::vector<std::string> darks = {Constant("dark-001.fit", 8, 6, 16, 100), Constant("dark-002.fit", 8, 6, 16, 200),
                                      Constant("dark-003.fit", 8, 6, 16, 600)};
    Run(darks);
    EXPECT_EQ(stack.wizard.log.back(), "The average of three Dark-frames has been computed.");
    EXPECT_EQ(stack.wizard.StackStep, kStackStepLight);   // no flats wanted
    EXPECT_EQ(stack.wizard.nextText, "Next");
    PixelBuffer* dark = Image(stack.DarkFrameItem);
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->channels, 1);
    EXPECT_EQ(dark->bits, -32);
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 8; c++) EXPECT_FLOAT_EQ(At(dark, c, r), float(300 + r + c)) << c << "," << r;
    // The result is named after the stem the picked files share, with the running number dropped.
    EXPECT_EQ(DocumentName(), Path("dark.fit"));
    EXPECT_EQ(stack.picked.size(), 3u);
}

TEST_F(StackThreadTest, AfterTheLastCalibrationStepTheWizardBrowsesTheLibrary) {
    struct Case {
        const char* name;
        int options;
        bool firstEntry, librarySet, expected;
    } cases[] = {
        {"darks without flats, first entry, library set", 0, true, true, true},
        {"flats follow: not yet", kStackUseFlatField, true, true, false},
        {"another folder shown", 0, false, true, false},
        {"no library path", 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts the wizard afresh, since the run of the case before has moved it to a
        // later step.
        StartStackWizard(stack.wizard);
        stack.wizard.options = c.options;
        // The switch needs all three together: no flat step still to come, the first folder entry
        // shown and a library path set. The last three cases each break one of them.
        stack.comboOnFirstEntry = c.firstEntry;
        stack.libraryPathSet = c.librarySet;
        // Cleared by hand so that a true left by an earlier case cannot pass for this one's
        // result.
        stack.switchToLibrary = false;
        // The first four letters of the case name give the file name, such as "dark.fit", so the
        // cases do not share a file.
        Run({Constant(std::string(c.name).substr(0, 4) + ".fit", 4, 4, -32, 1)});
        EXPECT_EQ(stack.switchToLibrary, c.expected);
    }
}

TEST_F(StackThreadTest, FlatsAverageAndScaleToABrightestSampleOfOne) {
    stack.wizard.options = kStackUseFlatField;
    SkipDarks();
    // Skipping the darks with flats wanted leads to the flat step.
    PixelBuffer* a = NewPixelBuffer(6, 4, 1, -32);
    PixelBuffer* b = NewPixelBuffer(6, 4, 1, -32);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++) At(a, c, r) = At(b, c, r) = float(10000 + 1000 * c);
    // The ramp ends at 15000, so this sample is the brightest in both frames. Dividing by it gives
    // 1 here and 10000 / 40000 = 0.25 in the first column.
    At(a, 5, 3) = 40000, At(b, 5, 3) = 40000;
    Run({Write("flat1.fit", a), Write("flat2.fit", b)});
    EXPECT_EQ(stack.wizard.log.back(), "The average of two flat-fields has been computed.");
    EXPECT_EQ(stack.wizard.StackStep, kStackStepLight);
    PixelBuffer* flat = Image(stack.FlatFieldItem);
    ASSERT_NE(flat, nullptr);
    EXPECT_FLOAT_EQ(At(flat, 5, 3), 1.0f);
    EXPECT_FLOAT_EQ(At(flat, 0, 0), 0.25f);
    // The stored display level must follow the scaling; left at 40000 it would no longer fit
    // samples of at most 1.
    EXPECT_FLOAT_EQ(flat->levels[0].high, 1.0f);
}

TEST_F(StackThreadTest, ALightFrameIsCalibratedByDarkAndFlatThatFit) {
    PixelBuffer* dark = NewPixelBuffer(4, 3, 1, -32);
    PixelBuffer* flat = NewPixelBuffer(4, 3, 1, -32);
    PixelBuffer* light = NewPixelBuffer(4, 3, 1, -32);
    std::vector<float> expected;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) {
            At(dark, c, r) = float(10 * c);
            // The first three columns hold 0.5, 0.75 and 1 from the top row down. The last column
            // holds zero and negative values, for which the calibrated sample must be 0.
            At(flat, c, r) = c == 3 ? (r == 0 ? 0.0f : -0.5f) : 0.5f + 0.25f * r;
            At(light, c, r) = float(500 + 7 * r + c);
            expected.push_back(c == 3 ? 0.0f : (500 + 7 * r + c - 10.0f * c) / (0.5f + 0.25f * r));
        }
    // The dark and the flat go in first because the light is calibrated while it loads. For row 1,
    // column 2 that means (509 - 20) / 0.75 = 652.
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Write("dark.fit", dark).c_str(), kStackStepDark), 1);
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Write("flat.fit", flat).c_str(), kStackStepFlat), 1);
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Write("light.fit", light).c_str(), kStackStepLight), 1);
    PixelBuffer* calibrated = Image(stack.LightFrameItem);
    ASSERT_NE(calibrated, nullptr);
    // The grey input comes out as a four-channel image, which is why the samples are read through
    // Blue and not through At.
    EXPECT_EQ(calibrated->channels, 4);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(Blue(calibrated, c, r), expected[size_t(r * 4 + c)], 1e-3) << c << "," << r;

    // Picking the role again replaces its item; no path only removes it.
    Cell* old = stack.DarkFrameItem;
    ASSERT_EQ(LoadAstroCalibrationFrame(window, nullptr, kStackStepDarkPicked), 1);
    EXPECT_EQ(stack.DarkFrameItem, nullptr);
    // The pointer is just tested for having been set. The item it named has been removed, so it
    // must not be followed.
    EXPECT_NE(old, nullptr);
    EXPECT_FALSE(stack.wizard.hasDark);
}

TEST_F(StackThreadTest, CalibrationFramesOfAnotherSizeAreNotApplied) {
    // The dark differs from the light in width alone and the flat in height alone, so both
    // dimensions have to be compared. Applied, the dark would lower 700 to 650 and the flat of 0.5
    // would double it.
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Constant("dark.fit", 5, 3, -32, 50).c_str(), kStackStepDark), 1);
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Constant("flat.fit", 4, 9, -32, 0.5).c_str(), kStackStepFlat), 1);
    ASSERT_EQ(LoadAstroCalibrationFrame(window, Constant("light.fit", 4, 3, -32, 700).c_str(), kStackStepLight), 1);
    PixelBuffer* light = Image(stack.LightFrameItem);
    ASSERT_NE(light, nullptr);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(Blue(light, c, r), 700.0f);
    EXPECT_EQ(LinesStarting("Dark-frame of 5 x 3 not applied to the image of 4 x 3.").size(), 1u);
    EXPECT_EQ(LinesStarting("Flat-field of 4 x 9 not applied to the image of 4 x 3.").size(), 1u);
}

TEST_F(StackThreadTest, ADarkOfAnotherSizeIsBypassedInTheAverage) {
    // The first frame sets the size the others are held against. The odd frame's value of a
    // million would show at once if it slipped into the average; without it, (10 + 30) / 2 gives
    // 20.
    Run({Constant("d1.fit", 8, 6, -32, 10), Constant("d2.fit", 9, 6, -32, 1e6), Constant("d3.fit", 8, 6, -32, 30)});
    EXPECT_EQ(stack.wizard.log.back(), "The average of two Dark-frames has been computed.");
    EXPECT_EQ(LinesStarting(("File \"" + Path("d2.fit") + "\"  Bypassed due to size mismatch (9 x 6 against 8 x 6).").c_str()).size(), 1u);
    EXPECT_FLOAT_EQ(At(Image(stack.DarkFrameItem), 7, 5), 20.0f);
}

// ---- Light frames: registration and stacking

constexpr int kColumns = 200, kRows = 160;

struct Shift {
    double dx, dy;
};
// The first shift is zero because the first frame is the one the others are aligned to. The rest
// are mostly fractions of a pixel in both directions, so rounding to whole pixels would miss the
// tolerance of 0.1.
const Shift kShifts[] = {{0, 0}, {1.3, -0.4}, {-2.25, 1.5}, {3.6, 2.2}, {-0.7, -3.1}, {2.05, 0.85}};

// Starts the tests at the light step, with one star field that their frames share.
class StackLightsTest : public StackThreadTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StackThreadTest::SetUp());
        stars = StarField(kColumns, kRows, 20, 7);
        SkipDarks();
    }
    // Writes numbered frames of the common field. The shift follows the position in the series,
    // not the file number: with first = 10, frame 013 is the fourth and gets the fourth shift. The
    // noise seed changes with the position too, so noise does not repeat between frames.
    std::vector<std::string> Frames(const char* stem, int first, int count, double noise) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; i++) {
            const Shift s = kShifts[i % 6];
            char name[64];
            std::snprintf(name, sizeof name, "%s-%03d.fit", stem, first + i);
            paths.push_back(Write(name, StarFrame(kColumns, kRows, stars, s.dx, s.dy, noise, 100 + unsigned(i))));
        }
        return paths;
    }
    std::vector<Star> stars;
};

TEST_F(StackLightsTest, OffsetsAreFoundAndTheStackIsTheMeanOfTheAlignedFrames) {
    std::vector<std::string> paths = Frames("M42", 1, 6, 0);
    Run(paths);
    std::vector<std::string> lines = LinesStarting("File \"");
    ASSERT_EQ(lines.size(), 6u);
    // The first frame is the reference, so its line reports no offset.
    EXPECT_EQ(lines[0], StackLogFileStart(paths[0]) + "Loaded.");
    for (size_t i = 1; i < 6; i++) {
        StackLogEntry e;
        ASSERT_EQ(ReadStackLogLine(lines[i], e), 1);
        ASSERT_EQ(e.kind, kStackLogOffset) << lines[i];
        // The logged offset is the move that brings the frame back, hence the opposite sign: a
        // field shifted by (1.3, -0.4) is logged as about (-1.3, 0.4).
        EXPECT_NEAR(e.dx, -kShifts[i].dx, 0.1) << lines[i];
        EXPECT_NEAR(e.dy, -kShifts[i].dy, 0.1) << lines[i];
    }
    EXPECT_EQ(stack.wizard.log.back(), "The average of six Astro-images has been computed.");
    EXPECT_EQ(stack.wizard.StackStep, kStackStepStacked);
    EXPECT_EQ(stack.wizard.nextText, "Finish");
    EXPECT_EQ(DocumentName(), Path("M42.fit"));
    EXPECT_EQ(stack.DarkFrameItem, nullptr);
    // The stack against the first frame (noise free, so the aligned frames
    // differ from it only by the interpolation's smoothing).
    PixelBuffer* sum = Image(stack.LightFrameItem);
    ASSERT_NE(sum, nullptr);
    // This frame is never handed to Write, so the test has to free it itself at the end.
    PixelBuffer* reference = StarFrame(kColumns, kRows, stars, 0, 0, 0, 0);
    double worst = 0, peakError = 0;
    // A border of 10 pixels is left out, because shifted frames do not cover the edge completely.
    for (int r = 10; r < kRows - 10; r++)
        for (int c = 10; c < kColumns - 10; c++) {
            const double background = std::fabs(Blue(sum, c, r) - At(reference, c, r));
            // Pixels within 0.5 of the background level of 100 count as background and must agree
            // closely. The other bound also covers the stars, where 180 is allowed.
            if (At(reference, c, r) < 100.5) worst = std::max(worst, background);
            peakError = std::max(peakError, background);
        }
    EXPECT_LT(worst, 1.0) << "background";
    EXPECT_LT(peakError, 0.06 * 3000) << "on the stars";   // the interpolation smooths the peaks
    // Star peaks keep most of their height.
    for (const Star& s : stars)
        EXPECT_GT(Blue(sum, int(std::lround(s.x)), int(std::lround(s.y))), 100 + 0.5 * s.peak * 0.6);
    FreePixelBuffer(reference);
}

TEST_F(StackLightsTest, DerotationLogsTheTurnOfEachFrame) {
    stack.wizard.options |= kStackDerotation;
    // The first frame is not turned and serves as the reference for the other three.
    const double degrees[] = {0, 1.5, -0.8, 2.0};
    std::vector<std::string> paths;
    for (int i = 0; i < 4; i++) {
        // The field turned about the image's centre.
        const double a = degrees[i] * 3.14159265358979323846 / 180, cx = (kColumns - 1) / 2.0, cy = (kRows - 1) / 2.0;
        // Each centre is rotated about the middle of the image. As rows count downwards, a
        // positive angle turns the field clockwise on the screen.
        std::vector<Star> turned;
        for (const Star& s : stars)
            turned.push_back({cx + (s.x - cx) * std::cos(a) - (s.y - cy) * std::sin(a),
                              cy + (s.x - cx) * std::sin(a) + (s.y - cy) * std::cos(a), s.peak});
        paths.push_back(Write("r-00" + std::to_string(i + 1) + ".fit", StarFrame(kColumns, kRows, turned, 0, 0, 0, 0)));
    }
    Run(paths);
    std::vector<std::string> lines = LinesStarting("File \"");
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 1; i < 4; i++) {
        const size_t at = lines[size_t(i)].find("Rotation: ");
        ASSERT_NE(at, std::string::npos) << lines[size_t(i)];
        // The 10 skips the label "Rotation: ". The log is compared with the size of the turn, so
        // -0.8 is expected as 0.8 and the direction is not checked here.
        EXPECT_NEAR(std::atof(lines[size_t(i)].c_str() + at + 10), std::fabs(degrees[i]), 0.05) << lines[size_t(i)];
        EXPECT_EQ(lines[size_t(i)].find("nan"), std::string::npos);
    }
    EXPECT_EQ(stack.wizard.log.back(), "The average of four Astro-images has been computed.");
}

TEST_F(StackLightsTest, FramesThatDoNotMatchAreBypassed) {
    std::vector<std::string> paths = Frames("f", 1, 2, 2);
    // Too few stars, and a frame of another size.
    std::vector<Star> few(stars.begin(), stars.begin() + 5);
    // Five of the twenty stars remain, at their original places, so the count is what gives this
    // frame away.
    paths.push_back(Write("few.fit", StarFrame(kColumns, kRows, few, 0, 0, 2, 9)));
    // Eight more columns with the same stars: the size is the reason for the bypass, not the
    // field.
    paths.push_back(Write("wide.fit", StarFrame(kColumns + 8, kRows, stars, 0, 0, 2, 10)));
    Run(paths);
    ASSERT_GE(stack.wizard.log.size(), 4u);
    EXPECT_EQ(LinesStarting(("File \"" + Path("few.fit") + "\"  Bypassed due to star count mismatch (").c_str()).size(), 1u);
    EXPECT_EQ(LinesStarting(("File \"" + Path("wide.fit") + "\"  Bypassed due to size mismatch (208 x 160 against 200 x 160).").c_str()).size(), 1u);
    // The bypassed frames must not enter the divisor; four files were picked but two are averaged.
    EXPECT_EQ(stack.wizard.log.back(), "The average of two Astro-images has been computed.");
    // At least one warning sound is expected for each of the two bypassed frames.
    EXPECT_GE(std::count(TheSoundFake().played.begin(), TheSoundFake().played.end(), SoundResourceName(kSoundBeep)), 2);
}

TEST_F(StackLightsTest, StarTrailsAddWithoutAligning) {
    stack.wizard.options |= kStackStarTrails;
    Run(Frames("t", 1, 3, 0));
    // The second line is the one to look at, since the first frame has no offset in an aligned
    // stack either.
    EXPECT_TRUE(LinesStarting("File \"")[1].find("Offset") == std::string::npos);
    EXPECT_EQ(stack.wizard.log.back(), "The average of three Astro-images has been computed.");
}

TEST_F(StackLightsTest, SkewedRestackAddsTheDriftByFrameNumber) {
    stack.wizard.options |= kStackSkewAlignment;
    // 12 pixels spread over 6 files make a drift of 2 pixels for each step in the file number.
    stack.parameters.HorizontalSkew = 12;
    stack.parameters.SkewFileCount = 6;
    // The numbers start at 10 to show that the drift counts from the first frame. Frame 013 drifts
    // by 6 pixels, where its bare number would give 26.
    Run(Frames("s", 10, 6, 0));   // s-010 to s-015
    std::vector<std::string> restacked;
    for (const std::string& l : stack.wizard.log)
        if (l.find("     Restacked: (") != std::string::npos) restacked.push_back(l);
    // The reference frame is stacked again like the others, so it has a line of its own.
    ASSERT_EQ(restacked.size(), 6u);
    StackLogEntry e;
    ASSERT_EQ(ReadStackLogLine(restacked[3], e), 1);   // s-013: offset plus 12 x 3 / 6
    EXPECT_EQ(e.frameNumber, 13);
    EXPECT_NEAR(e.dx, -kShifts[3].dx + 6, 0.1);
    // Just the horizontal skew was set, so the vertical offset stays as registered.
    EXPECT_NEAR(e.dy, -kShifts[3].dy, 0.1);
    ASSERT_EQ(ReadStackLogLine(restacked[0], e), 1);
    EXPECT_NEAR(e.dx, 0, 1e-9);
    EXPECT_EQ(std::count(stack.wizard.log.begin(), stack.wizard.log.end(), "Restacking with skewed alignment."), 1);
}

TEST_F(StackLightsTest, DeviantPixelsOfTwoFramesArePurged) {
    // A faint trail (bright enough to leave the star detection alone) through
    // two of twenty frames; with k = 1 it would stay (the deviations of B, G
    // and R add up), 0.5 takes it out.
    stack.wizard.options |= kStackRemoveDeviants;
    stack.parameters.DeviationFactor = 0.5;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; i++) {
        // The field is not shifted here, so the trail falls on the same pixels in both frames.
        // Different seeds keep the noise independent.
        PixelBuffer* image = StarFrame(kColumns, kRows, stars, 0, 0, 3, 50 + unsigned(i));
        if (i == 3 || i == 12)
            for (int c = 60; c < 140; c++) At(image, c, 20) += 400;
        char name[32];
        std::snprintf(name, sizeof name, "d-%03d.fit", i + 1);
        paths.push_back(Write(name, image));
    }
    Run(paths);
    // Other frames may lose a few noisy pixels as well, hence the lower bound instead of an exact
    // count.
    int purgedLines = 0;
    for (const std::string& l : stack.wizard.log) purgedLines += l.find(" deviant pixels purged.") != std::string::npos;
    EXPECT_GE(purgedLines, 2);
    EXPECT_EQ(std::count(stack.wizard.log.begin(), stack.wizard.log.end(), "Removing aberrant pixels."), 1);
    EXPECT_EQ(stack.wizard.log.back(), "The average of 20 Astro-images has been computed.");
    PixelBuffer* sum = Image(stack.LightFrameItem);
    ASSERT_NE(sum, nullptr);
    // Left in, the trail would raise the average by 2 x 400 / 20 = 40, well outside the tolerance
    // of 10. The columns checked stay clear of the trail's two ends.
    for (int c = 62; c < 138; c += 7) EXPECT_NEAR(Blue(sum, c, 20), 100, 10) << c;
}

TEST_F(StackLightsTest, AnAbortFinishesThePartialStack) {
    std::vector<std::string> paths = Frames("a", 1, 5, 0);
    // The third pause (after the third frame's line) brings the abort.
    ThePauseFake().action = [this](int count) {
        if (count == 3) SetStackCommand(window, kStackCommandAbort);
    };
    Run(paths);
    // The third frame was already finished when the abort came in, so it counts; the remaining two
    // are not read.
    EXPECT_EQ(LinesStarting("File \"").size(), 3u);
    EXPECT_EQ(LinesStarting("Astro-image stacking aborted!").size(), 1u);
    EXPECT_EQ(stack.wizard.log.back(), "The average of three Astro-images has been computed.");
    EXPECT_EQ(stack.wizard.StackStep, kStackStepStacked);
    // The abort has to be consumed, or the next step would find it still pending.
    EXPECT_EQ(StackCommand(window), kStackCommandIdle);
}

TEST_F(StackLightsTest, ASingleLightIsAcceptedWithoutStacking) {
    std::vector<std::string> paths = Frames("one", 4, 1, 0);
    // The frame is loaded as the light item before the step runs; the step then accepts what is
    // there instead of averaging.
    ASSERT_EQ(LoadAstroCalibrationFrame(window, paths[0].c_str(), kStackStepLight), 1);
    stack.openFileName = paths[0];
    Run(paths);
    EXPECT_EQ(stack.wizard.StackStep, kStackStepAccepted);
    EXPECT_EQ(stack.wizard.nextText, "Finish");
    EXPECT_EQ(stack.wizard.log.back(), "A single Astro-image has been selected.");
    // A single frame keeps its full name, number included, unlike a stack that is named after the
    // common stem.
    EXPECT_EQ(DocumentName(), paths[0]);
}

// ---- The way in and the worker thread

TEST(StackImagesCommand, OpensTheWizardWithOrWithoutADocument) {
    EditingWindow* window = NewEditingWindowRecord(kEditorAstro, 0);
    // The counter is global and other tests may raise it, so the check uses the difference.
    const int before = AstroStackWizardOpenings;
    EXPECT_EQ(OnArrayCommand(window, CMD_ARRAY_STACK_IMAGES, 0), 1);
    EXPECT_EQ(AstroStackWizardOpenings, before + 1);
    FreeEditingWindowRecord(window);
}

}  // namespace
