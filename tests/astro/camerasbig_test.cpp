// SBIG cameras through a recording fake of their driver's entry point: the
// probe with its chips and chip temperature, the shutter of dark frames, and
// the quarter-turned sensor's subframe.
#include "tests/astro/camera_fixture.h"

#include <cstring>

#include "astro/cameraexposure.h"
#include "astro/cameraprobe.h"
#include "astro/camerasbig.h"
#include "core/settings.h"

namespace {

// One recorded driver call. The parameter words are copied during the call, so a test can read
// them after the caller's own structure is gone.
struct SbigCall {
    int command;
    std::vector<uint16_t> fields;
};

// What the pretended camera is and what it remembers between commands. Tests change name, size and
// guideChip before the probe, which reads them through command 11.
struct FakeSbig {
    const char* name = "SBIG ST-4K Dual CCD Camera";
    int width = 2048, height = 2048;
    bool guideChip = true;
    uint16_t shutter = 0;   // status bits 9-10: 0 open, 0x200 closed
    // The sensor line that the next command 3 returns: command 2 sets it to 0, command 35 to the
    // window's top, and each command 3 moves it on by one.
    int row = 0;
    std::vector<SbigCall> calls;
};
// Global because the driver's entry point is a plain function with no argument through which a
// test object could be passed. SetUp resets it for each test.
FakeSbig sbig;

// How many 16-bit words of the parameters are recorded for a command. A count greater than what
// the caller passes would read beyond its structure; commands not listed are recorded without
// fields.
int FieldCount(int command) {
    switch (command) {
    case 27: return 4;
    case 11: case 12: case 2: case 25: return 1;
    case 5: return 2;
    case 13: return 3;
    case 1: return 5;
    case 35: return 6;
    case 3: return 4;
    default: return 0;
    }
}

// Writes byte by byte, low byte first, so the offset in the reply needs no alignment.
void PutLe16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Records the call first and then answers it, so refused calls appear in the list too. 0 means
// success; the only failure given is 1, for a chip that is not there.
uint16_t FakeSbigCommand(uint16_t command, void* parameters, void* results) {
    const uint16_t* p = static_cast<const uint16_t*>(parameters);
    SbigCall call{command, {}};
    // A command may come with a null parameter pointer; it is then recorded with no fields.
    for (int i = 0; i < FieldCount(command) && p; i++) call.fields.push_back(p[i]);
    sbig.calls.push_back(call);
    uint8_t* r = static_cast<uint8_t*>(results);
    switch (command) {
    case 11:
        // Chip 0 is present, chip 1 depends on guideChip and chip 2 is refused, so the probe finds
        // one or two chips.
        if (p[0] == 2 || (p[0] == 1 && !sbig.guideChip)) return 1;
        // The caller's reply buffer must hold at least 88 bytes. Clearing it leaves zeros in the
        // fields that are not filled in below.
        std::memset(r, 0, 88);
        std::strcpy(reinterpret_cast<char*>(r) + 4, p[0] == 0 ? sbig.name : "Tracking CCD");
        PutLe16(r + 74, p[0] == 0 ? sbig.width : 657);
        PutLe16(r + 76, p[0] == 0 ? sbig.height : 495);
        r[80] = 0x40;   // BCD 740: 7.40 µm
        r[81] = 0x07;
        r[84] = 0x40;
        r[85] = 0x07;
        return 0;
    case 12:
        // Only query 13 reports the shutter: closed it answers 0x200 | 7 = 0x207, open just 7.
        PutLe16(r, p[0] == 13 ? sbig.shutter | 7 : 0);   // exposures end at once
        return 0;
    case 13:
        // The second word is the shutter order; values other than 1 and 2 leave the shutter as it
        // is.
        if (p[1] == 1) sbig.shutter = 0;
        if (p[1] == 2) sbig.shutter = 0x200;
        return 0;
    case 2:   // the exposure ends: a read-out starts from the top
        sbig.row = 0;
        return 0;
    case 35:
        sbig.row = p[2];
        return 0;
    case 3: {
        uint16_t* out = static_cast<uint16_t*>(results);
        for (int i = 0; i < p[3]; i++) out[i] = uint16_t(sbig.row * 7 + p[2] + i);
        sbig.row++;
        return 0;
    }
    default:
        return 0;
    }
}

// Gives copies in the order of the calls, so front and back are the earliest and latest of that
// command.
std::vector<SbigCall> CallsOf(int command) {
    std::vector<SbigCall> found;
    for (const SbigCall& c : sbig.calls)
        if (c.command == command) found.push_back(c);
    return found;
}

class CameraSbigTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Undoes the name, size, shutter and call list left by the test before; the library and
        // the simulated USB interface must then be in place before a probe.
        sbig = FakeSbig();
        FakeCameraLibrary library;
        library.entries["SBIGUnivDrvCommand"] = reinterpret_cast<void*>(&FakeSbigCommand);
        RegisterFakeCameraLibrary("sbigudrv.dll", library);
        AddSimUsbInterface(0x0D97, 0x0101);
        // A chip temperature setting left behind would make the probe send a cooling command,
        // which the first test expects not to happen.
        DeleteSetting("ST-4000XCM Chip Temperature");
        DeleteSetting("ST-2000XCM Chip Temperature");
    }
};

TEST_F(CameraSbigTest, ProbeNamesTheCameraAndAddsItsGuideChip) {
    ASSERT_EQ(ProbeSbigCamera(state), 1);
    ASSERT_EQ(state->CameraCount, 2);
    EXPECT_STREQ(state->Slots[0].Name, "ST-4000XCM");
    EXPECT_EQ(state->Slots[0].ReadoutKind, 2u);
    EXPECT_FLOAT_EQ(state->Slots[0].PixelWidth, 7.4f);
    EXPECT_STREQ(state->Slots[0].TemperatureText, "OFF");
    EXPECT_TRUE(CallsOf(5).empty());   // no cooling without a set point
    EXPECT_STREQ(state->Slots[1].Name, "ST-4000XCM-OAG");
    EXPECT_EQ(state->Slots[1].HeadIndex, 1);
    EXPECT_EQ(state->Slots[1].Width, 657);
    // Fixes the opening order: command 17 first, then 27, before anything else is asked of the
    // driver.
    EXPECT_EQ(sbig.calls[0].command, 17);
    EXPECT_EQ(sbig.calls[1].command, 27);
    EXPECT_EQ(sbig.calls[1].fields[0], 0x7F00);
}

TEST_F(CameraSbigTest, ChipTemperatureSettingIsBoundedAndRewritten) {
    struct Row { const char* setting; const char* text; const char* stored; int counts; };
    // The degree sign and the C are separate literals because C is a hex digit and would otherwise
    // be read as part of the \xB0 escape. A counts of 0 means that the driver's value is not
    // compared for that row.
    const Row rows[] = {
        {"-30 \xB0" "C", "-25\xB0" "C", "-25\xB0" "C", 2722},
        {"-12.50\xB0" "C", "-12.5\xB0" "C", "-12.50\xB0" "C", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        TearDown();
        SetUp();
        // Has to follow SetUp, which deletes this very setting.
        SetSetting("ST-4000XCM Chip Temperature", r.setting);
        ASSERT_EQ(ProbeSbigCamera(state), 1);
        // The shown text and the stored one may differ: -30 is bounded to -25 in both, while
        // -12.50 is shown as -12.5 but stays stored with two decimals.
        EXPECT_STREQ(state->Slots[0].TemperatureText, r.text);
        char stored[64];
        GetSetting("ST-4000XCM Chip Temperature", stored, sizeof stored);
        EXPECT_STREQ(stored, r.stored);
        ASSERT_EQ(CallsOf(5).size(), 1u);
        if (r.counts) {
            EXPECT_EQ(CallsOf(5)[0].fields[1], r.counts);
        }
    }
    DeleteSetting("ST-4000XCM Chip Temperature");
}

TEST_F(CameraSbigTest, QuarterTurnedSubframeIsAskedInTheSensorsTerms) {
    ASSERT_EQ(ProbeSbigCamera(state), 1);
    PixelBuffer* target = NewPixelBuffer(64, 64, 1, 16);
    ASSERT_EQ(GuideFrameExposure(state, 0, 100, 100, 300, target, status), 0);
    std::vector<SbigCall> windows = CallsOf(35);
    ASSERT_EQ(windows.size(), 1u);
    // The window asked for is at x = 100, y = 300. On the turned sensor its y becomes the first
    // sample, 300, and its x counts lines from the far end: 2048 - 100 - 64 = 1884.
    EXPECT_EQ(windows[0].fields, (std::vector<uint16_t>{0, 0, 1884, 300, 64, 64}));
    EXPECT_EQ(CallsOf(3).size(), 64u);
    // Turned back: the sensor's line k, sample j lands at row j, column 63 - k.
    EXPECT_EQ(SampleOf(target, 63, 0), 1884 * 7 + 300);
    // Line k = 5 of the window, sample 9, lands at column 58, row 9.
    EXPECT_EQ(SampleOf(target, 63 - 5, 9), (1884 + 5) * 7 + 300 + 9);
    FreePixelBuffer(target);
}

TEST_F(CameraSbigTest, DarkSequenceKeepsTheShutterClosed) {
    sbig.name = "SBIG ST-2000";
    sbig.width = 64;
    sbig.height = 48;
    sbig.guideChip = false;
    ASSERT_EQ(ProbeSbigCamera(state), 1);
    // Dark frames need both this flag and a sequence capture; the image exposure at the end leaves
    // the flag set and still opens the shutter.
    state->SaveAsDarkFrames = 1;
    state->CaptureRequest = kCaptureSequence;
    for (int frame = 0; frame < 2; frame++) ASSERT_EQ(LongExposure(state, 0, kCaptureSequence, 1500, status, progress), 0);
    for (const SbigCall& c : CallsOf(13)) EXPECT_NE(c.fields[1], 1) << "the shutter was opened";
    std::vector<SbigCall> starts = CallsOf(1);
    ASSERT_EQ(starts.size(), 2u);
    // The exposure of 1500 ms goes out as 150 hundredths of a second. The last word is the shutter
    // order, 2 for closed here against 1 for the image exposure below.
    EXPECT_EQ(starts[0].fields, (std::vector<uint16_t>{0, 150, 0, 1, 2}));
    EXPECT_EQ(CallsOf(3).size(), 2u * 48);
    EXPECT_EQ(SampleOf(state->Slots[0].RawFrame, 10, 3), 3 * 7 + 10);
    // An image exposure opens it.
    ASSERT_EQ(ShortExposure(state, 0, kCaptureImage, 100, status), 0);
    EXPECT_EQ(CallsOf(1).back().fields[4], 1);
}

}  // namespace
