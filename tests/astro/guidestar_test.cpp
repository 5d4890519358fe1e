// Guide star measurement on planted and rendered stars, the target marker
// and the selection of guide stars in falling brightness.
#include "astro/guidestar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/decode.h"
#include "core/items.h"
#include "pixel/demosaic.h"
#include "tests/astro/guide_fixture.h"
#include "tests/core/test_items.h"

using namespace testitems;

// Measures stars whose places are known beforehand and checks the pixel offsets, their conversion
// to arc-seconds and the choice of the next guide star. Offsets count from the middle of a 64 x 64
// frame with y upwards: px is column - 32 and py is 31 - row. Rendered tests put a raw frame in
// state->GuideFrameB, and MeasureGuideStar hands back an image in m.image that the test must free.
// The selection tests use a larger image shared by a document and the camera slot, where each
// SelectGuideStar call moves the target marker on.
TEST_F(GuideTest, MeasurementCasesOfPlantedStars) {
    struct Case {
        const char* name;
        float low, high;             // luminance levels of the frame
        double x, y, peak;           // planted star (pixels); peak 0: none
        float reducer, angle;        // FocalReducer, CameraAngle (turns)
        // star is the expected return value; centroided is 0 when the position is only that of the
        // brightest pixel.
        int star, centroided;
        double px, py;               // expected position in pixels
        double raScale, decScale;    // expected arc-seconds per pixel on each axis (0: turned case)
    };
    // Arc-seconds per pixel, from a pixel size of 10 over a focal length of 1000. A reducer of
    // 0.63 shortens the focal length, which divides this scale by 0.63.
    const double s = 10 * kArcsecPerMicronMm / 1000;
    // A star at (32, 32) gives (32 - 32, 31 - 32) = (0, -1). At row 8 a window of radius 9 would
    // start above the image, so the centroid is refused but the star still counts, at (-2, 23).
    // The 239.9 and 240.0 cases pin the smallest gap between the levels at which a star is looked
    // for.
    const Case cases[] = {
        {"symmetric star on (32, 32)", 0, 3000, 32, 32, 3000, 0, 0, 1, 1, 0, -1, s, s},
        {"levels 239.9 apart: no star", 0, 239.9f, 32, 32, 3000, 0, 0, 0, 0, 0, 0, 0, 0},
        {"levels 240.0 apart: measured", 0, 240.0f, 32, 32, 3000, 0, 0, 1, 1, 0, -1, s, s},
        {"row 8 with radius 9: the brightest pixel", 0, 3000, 30, 8, 50000, 0, 0, 1, 0, 30 - 32, 31 - 8, s, s},
        {"reducer 0.63 scales by 1/0.63", 0, 3000, 32, 32, 3000, 0.63f, 0, 1, 1, 0, -1, s / 0.63, s / 0.63},
        {"peak below the low level: radius 2, no NaN", 5000, 6000, 32, 32, 3000, 0, 0, 1, 0, 0, -1, s, s},
        {"a quarter turn moves Dec onto RA", 0, 3000, 32, 32, 3000, 0, 0.25f, 1, 1, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* image = NewGuideImage(c.low, c.high);
        if (c.peak > 0) PlantStar(image, c.x, c.y, c.peak);
        CameraSlot& slot = state->Slots[0];
        slot.FocalReducer = c.reducer;
        slot.CameraAngle = c.angle;
        GuideMeasurement m{};
        EXPECT_EQ(MeasureGuideImage(state, slot, image, &m), c.star);
        if (c.star) {
            EXPECT_EQ(m.centroided, c.centroided);
            EXPECT_NEAR(m.px, c.px, 1e-6);
            EXPECT_NEAR(m.py, c.py, 1e-6);
            EXPECT_TRUE(std::isfinite(m.ra) && std::isfinite(m.dec));
            // A raScale of 0 marks the turned case, where one factor for each axis cannot describe
            // the result.
            if (c.raScale > 0) {
                EXPECT_NEAR(m.ra, c.px * c.raScale, 1e-6);
                EXPECT_NEAR(m.dec, c.py * c.decScale, 1e-6);
            } else {   // turned by -90 degrees: (0, -1) goes to (-1, 0)
                EXPECT_NEAR(m.ra, c.py * s, 1e-4);
                EXPECT_NEAR(m.dec, 0, 1e-4);
            }
        }
        FreePixelBuffer(image);
    }
}

TEST_F(GuideTest, CentroidRefusesWindowsThatLeaveTheImage) {
    PixelBuffer* image = NewGuideImage(0, 3000);
    PlantStar(image, 32, 32, 3000);
    double x = 99, y = 99;
    EXPECT_EQ(StarCentroid(state, image, 32, 32, 2, &x, &y), 0);    // radius below 3
    // Column 8 is less than radius 9, and row 56 + 9 = 65 passes the 64 rows. Column and row 9
    // with radius 9 are the first that fit, as the last call shows.
    EXPECT_EQ(StarCentroid(state, image, 8, 32, 9, &x, &y), 0);     // column < radius
    EXPECT_EQ(StarCentroid(state, image, 32, 56, 9, &x, &y), 0);    // row + radius > height
    EXPECT_EQ(StarCentroid(nullptr, image, 32, 32, 5, &x, &y), 0);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 99);   // nothing written on refusal
    EXPECT_EQ(StarCentroid(state, image, 9, 9, 9, &x, &y), 1);      // fits exactly
    FreePixelBuffer(image);
}

// Gaussian stars of FWHM 2 to 6 pixels at sub-pixel places, rendered raw
// with noise and measured as guide frames. Signal to noise is the peak over
// the noise's standard deviation: from 50 up every star is within a fifth of
// a pixel; at 20 the noise moves single stars further, their RMS stays within.
TEST_F(GuideTest, GaussianStarsAreMeasuredWithinAFifthOfAPixel) {
    // The fixed seed, and the one for each trial's noise below, repeat the same stars on every
    // run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-0.5, 0.5);
    const double noise = 30;
    for (double fwhm : {2.0, 3.0, 4.0, 6.0})
        for (double snr : {20.0, 50.0, 200.0}) {
            double worst = 0, squares = 0;
            const int trials = 20;
            for (int trial = 0; trial < trials; trial++) {
                SimMount sky;
                // A Gaussian's full width at half maximum is 2 * sqrt(2 ln 2), about 2.3548, times
                // its sigma: a FWHM of 4 gives a sigma of about 1.70.
                sky.sigma = fwhm / 2.3548;
                sky.peak = snr * noise;
                sky.noise = noise;
                // Besides the sub-pixel part, whole steps of -2 to 2 columns and -1 to 1 rows move
                // the star, so it does not stay on the middle pixel.
                sky.homeX = 32 + place(random) + trial % 5 - 2;
                sky.homeY = 31 + place(random) - trial % 3 + 1;
                sky.random.seed(unsigned(trial + 1));
                RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
                GuideMeasurement m{};
                ASSERT_EQ(MeasureGuideStar(state, &m), 1) << "FWHM " << fwhm << " SNR " << snr;
                // Rows count downwards and py upwards, hence the swapped order in the y term: a
                // star at row 30.5 should measure as 0.5.
                double ex = m.px - (sky.homeX - 32), ey = m.py - (31 - sky.homeY);
                worst = std::max({worst, std::fabs(ex), std::fabs(ey)});
                squares += ex * ex + ey * ey;
                if (snr >= 50) {
                    EXPECT_LT(std::fabs(ex), 0.2) << "FWHM " << fwhm << " SNR " << snr << " x " << sky.homeX;
                    EXPECT_LT(std::fabs(ey), 0.2) << "FWHM " << fwhm << " SNR " << snr << " y " << sky.homeY;
                }
                // Each measurement allocates an image that belongs to the caller, so it is freed
                // inside the loop.
                FreePixelBuffer(m.image);
            }
            // squares sums both axes, so dividing by twice the trials gives the RMS of a single
            // axis.
            double rms = std::sqrt(squares / (2 * trials));
            EXPECT_LT(rms, 0.2) << "FWHM " << fwhm << " SNR " << snr;
            std::printf("FWHM %.0f SNR %3.0f: RMS %.3f px, worst %.3f px\n", fwhm, snr, rms, worst);
        }
}

TEST_F(GuideTest, MirroredSensorsAreMeasuredUnmirrored) {
    SimMount sky;
    sky.noise = 0;
    sky.homeX = 40, sky.homeY = 20;   // right of and above the middle
    RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
    // The flags are set after rendering, so the raw frame holds the star at (40, 20) and the
    // measurement alone has to undo the mirroring.
    state->Slots[0].FlagBits = kCameraMirrorX | kCameraMirrorY;
    GuideMeasurement m{};
    ASSERT_EQ(MeasureGuideStar(state, &m), 1);
    // Column 40 becomes 63 - 40 = 23, so px is -9; row 20 becomes 43, so py is 31 - 43 = -12.
    EXPECT_NEAR(m.px, (63 - 40) - 32, 0.1);
    EXPECT_NEAR(m.py, 31 - (63 - 20), 0.1);
    FreePixelBuffer(m.image);
}

TEST_F(GuideTest, EachFrameShowsItsLevelsViewAndCharts) {
    SimMount sky;
    sky.noise = 0;
    RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
    WindowHandle low[2] = {reinterpret_cast<WindowHandle>(0x601), reinterpret_cast<WindowHandle>(0x602)};
    WindowHandle high[2] = {reinterpret_cast<WindowHandle>(0x603), reinterpret_cast<WindowHandle>(0x604)};
    for (int i = 0; i < 2; i++) state->Guider.LowLevel[i] = low[i], state->Guider.HighLevel[i] = high[i];
    // The log outlives a single test, so it is emptied before views and charts are counted.
    TheGuideViewLog() = GuideViewLog{};
    GuideMeasurement m{};
    ASSERT_EQ(MeasureGuideStar(state, &m), 1);
    const DisplayLevels& l = m.image->levels[kLevelsLuminance];
    for (int i = 0; i < 2; i++) {   // the Star tab's "Z min:"/"Z max:" and the Guide tab's "Bright" pair
        // Comparing the whole list also proves that one measurement sets each text exactly once.
        // The level is cut to a whole number for display.
        EXPECT_EQ(TextsOf(low[i]), std::vector<std::string>{std::to_string(int(l.low))});
        EXPECT_EQ(TextsOf(high[i]), std::vector<std::string>{std::to_string(int(l.high))});
    }
    EXPECT_EQ(TheGuideViewLog().views, 0);   // the Setup tab shows no view
    FreePixelBuffer(m.image);

    state->Guider.FrameView = reinterpret_cast<WindowHandle>(0x605);
    RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
    ASSERT_EQ(MeasureGuideStar(state, &m), 1);
    EXPECT_EQ(TheGuideViewLog().views, 1);
    FreePixelBuffer(m.image);

    // The guiding loop asks the charts shown to repaint with each frame.
    GuidingContext context{};
    RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
    // Set by hand in place of the exposure thread, which raises this flag when it hands over a
    // frame.
    state->GuideFrameReady = 1;
    ProcessGuideFrame(state, &context);
    EXPECT_EQ(TheGuideViewLog().charts, 0);   // none is shown
    // One chart handle is enough for a repaint request; the frame before it, with no chart set,
    // must leave the count at 0.
    state->Guider.RaChart = reinterpret_cast<WindowHandle>(0x606);
    RenderSimMountFrame(sky, state->GuideFrameB, 0, 0);
    state->GuideFrameReady = 1;
    ProcessGuideFrame(state, &context);
    EXPECT_EQ(TheGuideViewLog().charts, 1);
}

TEST(DirectionOffsetTest, EightNeighbours) {
    struct Case { int code, dy, dx; };
    // Codes 1 to 8 go once round the neighbours and 9 repeats 1, which closes the circle; 0 means
    // no step.
    const Case cases[] = {{1, 0, 1}, {2, 1, 1}, {3, 1, 0}, {4, 1, -1}, {5, 0, -1},
                          {6, -1, -1}, {7, -1, 0}, {8, -1, 1}, {9, 0, 1}};
    EXPECT_EQ(DirectionOffset(0), 0);
    for (const Case& c : cases) {
        uint16_t v = DirectionOffset(c.code);
        // The row step sits in the high byte and the column step in the low one, both signed. Code
        // 8 is 0xFF01: the cast turns 0xFF back into -1, and dx is 1.
        EXPECT_EQ(int8_t(v >> 8), c.dy) << c.code;
        EXPECT_EQ(int8_t(v & 0xFF), c.dx) << c.code;
    }
}

// ---- The marker and the selection.

class GuideStarSelectionTest : public GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        doc = NewDocument();
        item = AddPixelArray(doc, 400, 300, 0, 0, 0, 0.01);
        Cell* slotCell = FindSubCell(item, kSlotCurrentImage);
        // The buffer that came with the new item is released before its cell is pointed at the
        // test's own image, or it would leak.
        FreePixelBuffer(static_cast<PixelBuffer*>(slotCell->b.ptr));
        image = NewPixelBuffer(400, 300, 4, -32);
        for (DisplayLevels& l : image->levels) l = {1, 0, 1000};
        slotCell->b = WordOfPtr(image);
        // The slot and the document's cell share one image, so a star planted through image is
        // seen by both. TearDown closes the document and does not free the buffer separately.
        CameraSlot& s = state->Slots[0];
        s.ImageDataFile = doc;
        s.ImageItem = item;
        s.ImageBuffer = image;
    }
    void TearDown() override {
        CloseDocument(doc);
        GuideTest::TearDown();
    }
    // The marker's centre in pixels (column, row from the top) and its index.
    bool Marker(double* column, double* row, int* index) {
        Cell* m = FindTargetMarker(state->Slots[0]);
        if (!m) return false;
        int x, y;
        // The centre's y counts from the bottom of the 300 rows, while stars are planted by row
        // from the top: y 219 is row 299 - 219 = 80.
        if (!TargetMarkerCentre(state->Slots[0], &x, &y)) return false;
        *column = x;
        *row = 299 - y;
        *index = m->subType;
        return true;
    }
    Cell* doc = nullptr;
    Cell* item = nullptr;
    PixelBuffer* image = nullptr;
};

TEST_F(GuideStarSelectionTest, PressesStepThroughStarsInFallingBrightness) {
    struct Star { int x, y; double peak; };
    const Star stars[] = {{100, 80, 1300}, {250, 200, 3000}, {180, 150, 1800}, {320, 90, 8000}, {60, 220, 1100}};
    // Indices into stars by peak: 8000, 3000, 1800, 1300, 1100.
    const int order[] = {3, 1, 2, 0, 4};   // brightest first
    for (const Star& s : stars) PlantStar(image, s.x, s.y, s.peak);
    // The second round shows that once the marker is gone, the next press starts again at the
    // brightest star.
    for (int round = 0; round < 2; round++) {
        for (int press = 0; press < 5; press++) {
            SCOPED_TRACE(testing::Message() << "round " << round << " press " << press);
            ASSERT_EQ(SelectGuideStar(state), 1);
            double column, row;
            int index;
            ASSERT_TRUE(Marker(&column, &row, &index));
            // The marker carries its star's rank, 0 for the brightest, in its subType.
            EXPECT_EQ(index, press);
            EXPECT_NEAR(column, stars[order[press]].x, 1.0);
            EXPECT_NEAR(row, stars[order[press]].y, 1.0);
        }
        // Stepping past the last star still counts as success: the call returns 1 although it
        // leaves no marker.
        ASSERT_EQ(SelectGuideStar(state), 1);   // after the faintest: none
        EXPECT_EQ(FindTargetMarker(state->Slots[0]), nullptr);
    }
    EXPECT_EQ(state->GuideRequest, 1);   // each press asks for one frame when Autoexpose is off
}

TEST_F(GuideStarSelectionTest, MissingImageBeepsAndMarkerMoves) {
    state->Slots[0].ImageBuffer = nullptr;
    EXPECT_EQ(SelectGuideStar(state), 0);
    EXPECT_EQ(TheSoundFake().played, std::vector<std::string>{SoundResourceName(kSoundBeop)});
    state->Slots[0].ImageBuffer = image;
    EXPECT_EQ(MoveTargetMarker(state, 0, 0.1, 0.1), 0);   // no marker yet
    // At 0.01 world units per pixel, (1.0, 2.0) is pixel (100, 200).
    Cell* marker = BuildTargetMarker(doc, 1.0, 2.0, 0);
    ASSERT_NE(marker, nullptr);
    int x, y;
    ASSERT_EQ(TargetMarkerCentre(state->Slots[0], &x, &y), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    // The arguments are offsets, not a new place: 1.0 + 0.255 is about 125.5 pixels, reported as
    // 125, and 2.0 - 0.5 is 150.
    EXPECT_EQ(MoveTargetMarker(state, 0, 0.255, -0.5), 1);
    ASSERT_EQ(TargetMarkerCentre(state->Slots[0], &x, &y), 1);
    EXPECT_EQ(x, 125);
    EXPECT_EQ(y, 150);
}
