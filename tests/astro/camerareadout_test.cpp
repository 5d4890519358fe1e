// Read-out layouts: a sensor whose every sample is unique goes through the
// simulated camera in each read-out kind, depth and binning, and the frame
// and subframes that come out must hold each sensor pixel at its own place.
#include "tests/astro/camera_fixture.h"

#include "astro/cameraexposure.h"
#include "astro/cameraprobe.h"
#include "astro/camerareadout.h"

namespace {

// One row of the table that both table-driven tests walk. The camera is simulated from product,
// kind, bits and size; binned is not passed to the simulation but set as a flag on the slot after
// the probe.
struct LayoutCase {
    const char* name;
    uint16_t product;
    int kind;
    int bits;
    bool guideHead;   // the frame is the guide head's (slot 1), 16 or `bits` deep
    // Adds kCameraBin2x2 to the slot, after which the expected values are 2 x 2 block means
    // instead of single samples.
    bool binned;
    int width, height;
};

// All rows use 96 x 80. Both sizes are even, so 2 x 2 blocks tile the frame without a leftover row
// or column, and the 64 x 64 window taken at (10, 6) ends at column 73 and row 69, inside the
// sensor. A smaller size here would push that window over the edge.
const LayoutCase kLayouts[] = {
    {"H9 16-bit", 0x0119, 1, 16, false, false, 96, 80},
    {"H9 16-bit binned", 0x0119, 1, 16, false, true, 96, 80},
    {"H9 8-bit", 0x0119, 1, 8, false, false, 96, 80},
    {"H9 8-bit binned", 0x0119, 1, 8, false, true, 96, 80},
    {"M7 interlaced", 0x0107, 2, 16, false, false, 96, 80},
    {"M7 interlaced binned", 0x0107, 2, 16, false, true, 96, 80},
    {"M8c interlaced", 0x0308, 3, 16, false, false, 96, 80},
    {"M8c interlaced binned", 0x0308, 3, 16, false, true, 96, 80},
    {"M25 double width", 0x0125, 4, 16, false, false, 96, 80},
    {"M25 double width binned", 0x0125, 4, 16, false, true, 96, 80},
    {"guide head 16-bit", 0x0119, 1, 16, true, false, 96, 80},
    {"guide head 16-bit binned", 0x0119, 1, 16, true, true, 96, 80},
    {"guide head 8-bit", 0x0119, 1, 8, true, false, 96, 80},
};

// Adds the four samples before dividing, so the mean is truncated just once: 1, 2, 3 and 4 give 10
// / 4 = 2. (x, y) is the block's top left pixel, and the callers do the alignment.
int Mean2x2(int head, int x, int y) {
    return (SimSkySample(kSimSkyUnique, head, x, y) + SimSkySample(kSimSkyUnique, head, x + 1, y) +
            SimSkySample(kSimSkyUnique, head, x, y + 1) + SimSkySample(kSimSkyUnique, head, x + 1, y + 1)) / 4;
}

// What the sensor pixel (x, y) must read as in the frame.
uint16_t Expected(const LayoutCase& c, int head, int x, int y) {
    // Clearing the lowest bit finds the top left pixel of the block, so pixel (5, 3) belongs to
    // block (4, 2), and the four pixels of a block share one expected value.
    int v = c.binned ? Mean2x2(head, x & ~1, y & ~1) : SimSkySample(kSimSkyUnique, head, x, y);
    // An 8-bit read-out keeps only the high byte, and the frame holds it in the high half of the
    // sample: 0x1234 is expected as 0x1200. When binned, the low byte is dropped after the mean is
    // taken, not before.
    return uint16_t(c.bits == 8 ? (v >> 8) << 8 : v);
}

// Shares the camera set-up between the table-driven tests; state and status come from CameraTest.
class CameraLayoutTest : public CameraTest {
protected:
    // Adds the case's camera and probes it; answers the slot of the frame.
    int Probe(const LayoutCase& c) {
        int device;
        // For a guide head the main sensor is added at a fixed depth of 16 and the row's bits go
        // to the head alone, so the 8-bit guide row mixes two depths on one device.
        if (c.guideHead) {
            device = AddSimSxCamera(c.product, c.kind, c.width, c.height, 16, kSimSkyUnique);
            AddSimSxGuideHead(device, c.width, c.height, c.bits);
        } else {
            device = AddSimSxCamera(c.product, c.kind, c.width, c.height, c.bits, kSimSkyUnique);
        }
        ProbeSxUsbCameras(state);
        // The slot number is also used by the tests as the head number for SimSkySample, which is
        // how the expected samples of the guide head differ from those of the main sensor.
        int slot = c.guideHead ? 1 : 0;
        // Or-ed in so that the other flag bits of the slot stay as the probe left them.
        if (c.binned) state->Slots[slot].FlagBits |= kCameraBin2x2;
        return slot;
    }
};

TEST_F(CameraLayoutTest, FramesHoldEverySensorPixelAtItsPlace) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // Runs the fixture again for each row, so that the cameras of the row before do not count.
        // The calls stay paired: this TearDown matches the framework's SetUp, and the last SetUp
        // here is matched by the framework's TearDown.
        TearDown();
        SetUp();
        int slot = Probe(c);
        // A guide head is counted as a camera of its own beside the main sensor, hence two.
        ASSERT_EQ(state->CameraCount, c.guideHead ? 2 : 1);
        CameraSlot& s = state->Slots[slot];
        ASSERT_EQ(s.Width, c.width);
        ASSERT_EQ(s.Height, c.height);
        ASSERT_EQ(ShortExposure(state, slot, kCaptureImage, 100, status), 0);
        // Both loops stop at the third mismatch; a shifted layout would otherwise report up to 96
        // x 80 = 7,680 pixels for one row.
        int wrong = 0;
        for (int y = 0; y < c.height && wrong < 3; y++)
            for (int x = 0; x < c.width && wrong < 3; x++)
                if (SampleOf(s.RawFrame, x, y) != Expected(c, slot, x, y)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") reads " << SampleOf(s.RawFrame, x, y)
                                  << ", expected " << Expected(c, slot, x, y);
                    wrong++;
                }
    }
}

// Takes a 64 x 64 window of each layout through GuideFrameExposure, which fills the caller's
// buffer instead of the slot's RawFrame.
TEST_F(CameraLayoutTest, SubframesHoldTheirWindowOfTheSensor) {
    const int x0 = 10, y0 = 6;
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        int slot = Probe(c);
        // Allocated anew for each row and freed at the end of the loop body.
        PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
        ASSERT_EQ(GuideFrameExposure(state, slot, 50, x0, y0, target, status), 0);
        int wrong = 0;
        for (int y = 0; y < 64 && wrong < 3; y++)
            for (int x = 0; x < 64 && wrong < 3; x++) {
                uint16_t want;
                if (c.binned) {
                    // Blocks are aligned on the window, not on the sensor.
                    int v = Mean2x2(slot, x0 + (x & ~1), y0 + (y & ~1));
                    // In a binned subframe of kind 4 the first three blocks of every row come out
                    // lower by 7000, 750 and 75: columns 0-1, 2-3 and 4-5. The whole-frame test
                    // expects no such change, and the guide head is left out because it does not
                    // take the camera's kind 4 path. Kind4BinnedSubframeLowersItsLeadingBlocks
                    // checks the same three amounts alone.
                    if (c.kind == 4 && !c.guideHead && x < 6) v -= (x < 2 ? 7000 : x < 4 ? 750 : 75);
                    want = uint16_t(c.bits == 8 ? (v >> 8) << 8 : v);
                } else {
                    // Without binning, window pixel (x, y) is simply sensor pixel (10 + x, 6 + y),
                    // so the whole-frame rule applies.
                    want = Expected(c, slot, x0 + x, y0 + y);
                }
                if (SampleOf(target, x, y) != want) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") reads " << SampleOf(target, x, y)
                                  << ", expected " << want;
                    wrong++;
                }
            }
        FreePixelBuffer(target);
    }
}

// Of 31 rows, 15 block rows cover rows 0 to 29; row 30 has no partner to be averaged with.
TEST_F(CameraLayoutTest, BinnedFrameOfOddHeightLeavesItsLastRow) {
    AddSimSxCamera(0x0119, 1, 40, 31, 16, kSimSkyUnique);
    ProbeSxUsbCameras(state);
    CameraSlot& s = state->Slots[0];
    s.FlagBits |= kCameraBin2x2;
    // The marker has to be laid down before the exposure: if it is still in row 30 afterwards, the
    // read-out did not write there.
    FillFrame(s.RawFrame, 0xABCD);
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    for (int x = 0; x < 40; x++) EXPECT_EQ(SampleOf(s.RawFrame, x, 30), 0xABCD) << x;
    // Row 29 is the lower half of the last block, which starts at row 28. This shows that the
    // binning did run down to the last complete pair.
    EXPECT_EQ(SampleOf(s.RawFrame, 0, 29), Mean2x2(0, 0, 28));
}

TEST_F(CameraLayoutTest, Mx7cFieldsAndWindowsInterleave) {
    AddSimMx7cCamera(kSimSkyUnique);
    ASSERT_EQ(ProbeMx7cCamera(state), 1);
    CameraSlot& s = state->Slots[0];
    ASSERT_EQ(s.Width, 752);
    ASSERT_EQ(s.Height, 580);
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 30, status), 0);
    // Neighbouring rows 0, 1 and 2 tell interleaved fields from stacked ones: with stacked fields,
    // frame row 1 would hold sensor row 2. Rows 578 and 579 are the last pair, and columns 0 and
    // 751 the two edges.
    for (int y : {0, 1, 2, 289, 578, 579})
        for (int x : {0, 1, 300, 751}) EXPECT_EQ(SampleOf(s.RawFrame, x, y), SimSkySample(kSimSkyUnique, 0, x, y)) << x << "," << y;
    // A window's first column is addressed in steps of three sensor columns.
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    // The window starts at column 30, which is ten whole steps of three, so window column x is
    // exactly sensor column 30 + x.
    ASSERT_EQ(GuideFrameExposure(state, 0, 30, 30, 100, target, status), 0);
    for (int y : {0, 1, 63})
        for (int x : {0, 63})
            EXPECT_EQ(SampleOf(target, x, y), SimSkySample(kSimSkyUnique, 0, 30 + x, 100 + y)) << x << "," << y;
    FreePixelBuffer(target);
}

// SumBinned adds the block where the camera read-outs above average it, so a bright block can
// exceed 16 bits: 4 x 20000 = 80000 is held at 65535, while 4 x 100 = 400 passes unchanged.
TEST(CameraConversions, SumBinnedCapsTheBlockSum) {
    PixelBuffer* source = NewPixelBuffer(4, 2, 1, 16);
    PixelBuffer* target = NewPixelBuffer(4, 2, 1, 16);
    uint16_t* top = reinterpret_cast<uint16_t*>(source->rowTable[0]);
    uint16_t* bottom = reinterpret_cast<uint16_t*>(source->rowTable[1]);
    for (int x = 0; x < 2; x++) top[x] = bottom[x] = 20000;
    for (int x = 2; x < 4; x++) top[x] = bottom[x] = 100;
    ASSERT_EQ(SumBinned(source, 0, 0, target), 1);
    // The target keeps the source's size, and each sum is repeated over the four pixels of its
    // block, so both rows must read the same.
    for (int y = 0; y < 2; y++) {
        EXPECT_EQ(SampleOf(target, 0, y), 65535);
        EXPECT_EQ(SampleOf(target, 1, y), 65535);
        EXPECT_EQ(SampleOf(target, 2, y), 400);
        EXPECT_EQ(SampleOf(target, 3, y), 400);
    }
    // A source smaller than the window is refused, the target untouched.
    PixelBuffer* big = NewPixelBuffer(6, 2, 1, 16);
    // The target is six columns wide and the source only four. The 7 is a marker that shows
    // whether the refused call wrote anything.
    FillFrame(big, 7);
    EXPECT_EQ(SumBinned(source, 0, 0, big), 0);
    EXPECT_EQ(SampleOf(big, 0, 0), 7);
    FreePixelBuffer(big);
    FreePixelBuffer(source);
    FreePixelBuffer(target);
}

TEST(CameraConversions, Kind4BinnedSubframeLowersItsLeadingBlocks) {
    // One block row of 32 blocks: 8,000, 1,000, 100, then 5,000s.
    uint8_t blocks[32 * 32 * 2] = {};
    // Chosen so that each of the first three blocks stays above zero after its own amount is taken
    // off, with a distinct result for each.
    uint16_t firsts[4] = {8000, 1000, 100, 5000};
    for (int n = 0; n < 32; n++)
        for (int c = 0; c < 32; c++) {
            // Columns 3 to 31 share the last value, so block 3 stands for the blocks that must
            // stay as they are.
            uint16_t v = firsts[c < 3 ? c : 3];
            // Samples are stored low byte first: 8000 is 0x1F40 and becomes 0x40, 0x1F.
            blocks[2 * (n * 32 + c)] = uint8_t(v);
            blocks[2 * (n * 32 + c) + 1] = uint8_t(v >> 8);
        }
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    // 32 blocks a row become 64 pixels, block c filling columns 2c and 2c + 1. The lowering works
    // in place on this expanded frame, so it has to come second.
    ASSERT_EQ(ExpandBinned(blocks, sizeof blocks, 32, target), 1);
    LowerKind4LeadingBlocks(target);
    // Column 0 lies in block 0: 8000 - 7000 = 1000. Column 3 lies in block 1: 1000 - 750 = 250.
    // Column 5 lies in block 2: 100 - 75 = 25. Column 6 opens block 3 and keeps its 5000.
    EXPECT_EQ(SampleOf(target, 0, 5), 1000);
    EXPECT_EQ(SampleOf(target, 3, 5), 250);
    EXPECT_EQ(SampleOf(target, 5, 5), 25);
    EXPECT_EQ(SampleOf(target, 6, 5), 5000);
    FreePixelBuffer(target);
}

TEST(CameraConversions, TurnQuarterUsesTheFramesOwnSize) {
    PixelBuffer* square = NewPixelBuffer(3, 3, 1, 16);
    // The value 10 * y + x names the pixel's origin, so 20 can only have come from row 2, column
    // 0.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) reinterpret_cast<uint16_t*>(square->rowTable[y])[x] = uint16_t(10 * y + x);
    // Exactly 3 x 3 pixels of two bytes, the least that the turn accepts; one byte less is refused
    // below.
    uint8_t scratch[18];
    ASSERT_EQ(TurnQuarter(square, scratch, sizeof scratch), 1);
    // Pixel (y, x) is now at row x, column 2 - y.
    EXPECT_EQ(SampleOf(square, 2, 0), 0);    // was (0, 0)
    EXPECT_EQ(SampleOf(square, 0, 0), 20);   // was (2, 0)
    EXPECT_EQ(SampleOf(square, 2, 1), 1);    // was (0, 1)
    EXPECT_EQ(TurnQuarter(square, scratch, sizeof scratch - 1), 0);   // scratch too small
    PixelBuffer* wide = NewPixelBuffer(4, 3, 1, 16);
    uint8_t room[64];
    // The 4 x 3 frame would need 24 bytes and has 64, so the refusal comes from its shape: an
    // in-place quarter turn needs a square frame.
    EXPECT_EQ(TurnQuarter(wide, room, sizeof room), 0);
    FreePixelBuffer(square);
    FreePixelBuffer(wide);
}

}  // namespace

namespace {

// The slot is filled by hand because this camera is not found by a probe; the exposure takes its
// pixels from state->SimulatedSource.
TEST_F(CameraLayoutTest, SimulatedCameraCopiesOrSumsItsSource) {
    CameraSlot& s = state->Slots[0];
    s.VendorId = kVendorSimulated;
    s.ReadoutKind = kReadoutSimulated;
    s.Width = 8;
    s.Height = 6;
    s.RawFrame = NewPixelBuffer(8, 6, 1, 16);
    state->CameraCount = 1;
    state->SimulatedSource = NewPixelBuffer(8, 6, 1, 16);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) reinterpret_cast<uint16_t*>(state->SimulatedSource->rowTable[y])[x] = uint16_t(100 * y + x);
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    EXPECT_EQ(SampleOf(s.RawFrame, 7, 5), 507);
    // The requested 100 is the first sleep, and a further 1500 follows it.
    EXPECT_EQ(DeviceSleeps(), (std::vector<int>{100, 1500}));
    s.FlagBits |= kCameraBin2x2;
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    // Pixel (1, 1) belongs to the block at (0, 0), whose sum is 202. The mean would be 50, so this
    // tells summing from averaging.
    EXPECT_EQ(SampleOf(s.RawFrame, 1, 1), 0 + 1 + 100 + 101);
    // A source smaller than the sensor is not used: the frame is dropped.
    FreePixelBuffer(state->SimulatedSource);
    // Four columns against the sensor's eight. The 9 written next shows that RawFrame keeps its
    // old contents when the exposure answers -1.
    state->SimulatedSource = NewPixelBuffer(4, 6, 1, 16);
    FillFrame(s.RawFrame, 9);
    EXPECT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), -1);
    EXPECT_EQ(SampleOf(s.RawFrame, 0, 0), 9);
    FreePixelBuffer(state->SimulatedSource);
    // Cleared after freeing so that the next exposure sees no source instead of a dangling
    // pointer; it fails with -1 as well.
    state->SimulatedSource = nullptr;
    EXPECT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), -1);
}

}  // namespace
