// Rendering raw camera frames for display: which frame, grey or colour, the
// binned frame's filled lines, and the status words on the way.
#include "astro/cameradisplay.h"

#include <gtest/gtest.h>

#include "pixel/demosaic.h"
#include "tests/astro/camera_fixture.h"

namespace {

class RenderRawFrameTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        CameraSlot& s = state->Slots[0];
        s.RawFrame = NewPixelBuffer(8, 8, 1, 16);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) reinterpret_cast<uint16_t*>(s.RawFrame->rowTable[y])[x] = uint16_t(100 * y + x);
    }
    static float Sample(const PixelBuffer* b, int x, int y, int k) {
        return reinterpret_cast<const float*>(b->rowTable[y])[4 * x + k];
    }
};

TEST_F(RenderRawFrameTest, MonochromeBecomesGrey) {
    PixelBuffer* image = RenderRawFrame(state, 0, kRenderCameraFrame, status);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->channels, 4);
    EXPECT_EQ(image->bits, -32);
    for (int k = 0; k < 3; k++) EXPECT_EQ(Sample(image, 3, 5, k), 503);
    EXPECT_EQ(TextsOf(status), (std::vector<std::string>{"Rendering", "Idle"}));
    FreePixelBuffer(image);
    image = RenderRawFrame(state, 0, kRenderCameraFrame, nullptr);   // no status: silent
    EXPECT_NE(image, nullptr);
    FreePixelBuffer(image);
    EXPECT_EQ(TextsOf(status).size(), 2u);
}

TEST_F(RenderRawFrameTest, TheHandedFrameGoesBeforeTheFrameBeingRead) {
    CameraSlot& s = state->Slots[0];
    s.HandedFrame = NewPixelBuffer(8, 8, 1, 16);
    PixelBuffer* image = RenderRawFrame(state, 0, kRenderCameraFrame, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Sample(image, 3, 5, 0), 0);   // the handed frame's samples, not RawFrame's
    FreePixelBuffer(image);
    // Guide frames by their source numbers; a missing one renders nothing.
    EXPECT_EQ(RenderRawFrame(state, 0, kRenderGuideFrameA, nullptr), nullptr);
    state->GuideFrameB = NewPixelBuffer(4, 4, 1, 16);
    image = RenderRawFrame(state, 0, kRenderGuideFrameB, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->columns, 4);
    FreePixelBuffer(image);
    EXPECT_EQ(RenderRawFrame(nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(RenderRawFrame(state, kCameraSlotLimit, 0, nullptr), nullptr);
}

TEST_F(RenderRawFrameTest, ColourFramesAreDemosaicedUnlessBinned) {
    CameraSlot& s = state->Slots[0];
    s.CfaCode = 1;   // RGGB, phases 0
    PixelBuffer* image = RenderRawFrame(state, 0, kRenderCameraFrame, status);
    ASSERT_NE(image, nullptr);
    PixelBuffer* expected = DemosaicRggb(s.RawFrame, 0, 0, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            for (int k = 0; k < 3; k++) ASSERT_EQ(Sample(image, x, y, k), Sample(expected, x, y, k));
    EXPECT_EQ(TextsOf(status), (std::vector<std::string>{"Coloring", "Idle"}));
    FreePixelBuffer(image);
    FreePixelBuffer(expected);

    // Binned 2x2: grey, with the skipped lines filled in from the known ones.
    s.FlagBits = kCameraBin2x2;
    image = RenderRawFrame(state, 0, kRenderCameraFrame, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Sample(image, 1, 2, 0), Sample(image, 1, 2, 2));
    EXPECT_FLOAT_EQ(Sample(image, 1, 2, 1), (200 + 202) / 2.0f);
    FreePixelBuffer(image);

    s.FlagBits = 0;
    s.CfaCode = 3;   // no such filter
    EXPECT_EQ(RenderRawFrame(state, 0, kRenderCameraFrame, nullptr), nullptr);
}

}  // namespace
