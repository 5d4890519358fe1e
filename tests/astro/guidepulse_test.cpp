// Guide pulses and relays through each output: SX request blocks on the
// simulated bus, the SBIG driver's relay command and Artemis messages from
// the fake libraries, and the simulated camera's marker move.
#include "astro/guidepulse.h"

#include <gtest/gtest.h>

#include "core/decode.h"
#include "tests/astro/guide_fixture.h"
#include "tests/core/test_items.h"

using namespace testitems;

namespace {
using Relays = std::vector<std::pair<int64_t, int>>;
using Icons = std::vector<std::pair<int, int>>;

Icons IconChanges() {
    Icons out;
    for (const GuideIconChange& c : GuideIconLog()) out.push_back({c.button, c.state});
    return out;
}
}  // namespace

TEST_F(GuideTest, SxPulsesCloseOneRelayAfterTheOther) {
    UseOutput(kVendorSx);
    GuidePulse(state, 0, 200, -300);
    EXPECT_EQ(SxRelays(), (Relays{{0, 2}, {200, 0}, {200, 1}, {500, 0}}));
    EXPECT_EQ(IconChanges(), (Icons{{kGuideNorth, 2}, {kGuideNorth, 1}, {kGuideEast, 2}, {kGuideEast, 1}}));

    // Dec inverted: the South relay closes, the North icon lights.
    TheSimUsbBus().blocks.clear();
    GuideIconLog().clear();
    state->GuiderFlags = kGuiderInvertDec;
    int64_t t = DeviceTicks();
    GuidePulse(state, 0, 200, 0);
    EXPECT_EQ(SxRelays(), (Relays{{t, 4}, {t + 200, 0}}));
    EXPECT_EQ(IconChanges(), (Icons{{kGuideNorth, 2}, {kGuideNorth, 1}}));

    // Nothing at all for (0, 0).
    TheSimUsbBus().blocks.clear();
    GuideIconLog().clear();
    GuidePulse(state, 0, 0, 0);
    EXPECT_TRUE(SxRelays().empty());
    EXPECT_TRUE(GuideIconLog().empty());
}

TEST_F(GuideTest, AStopWakesThePulseAndStillOpensTheRelay) {
    UseOutput(kVendorSx);
    SetDeviceSleepAction([this](int64_t now) {
        if (now >= 300) state->GuiderStop = 1;
    });
    GuidePulse(state, 0, 5000, 4000);
    Relays relays = SxRelays();
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays.back().second, 0);          // the last word opens every relay
    EXPECT_LE(relays.back().first, 350);         // long before the 9 s asked for
    SetDeviceSleepAction(nullptr);
}

TEST_F(GuideTest, SbigCommandsCarryTenthsOfTheTimes) {
    UseOutput(kVendorSbig);
    GuidePulse(state, 0, -55, 0);
    ASSERT_EQ(RelayRecords().size(), 1u);
    EXPECT_EQ(std::vector<uint16_t>(RelayRecords()[0].times, RelayRecords()[0].times + 4),
              (std::vector<uint16_t>{0, 0, 0, 5}));
    // Both axes at once; the shorter icon goes out first.
    RelayRecords().clear();
    GuideIconLog().clear();
    int64_t t = DeviceTicks();
    GuidePulse(state, 0, 300, -120);
    ASSERT_EQ(RelayRecords().size(), 1u);
    EXPECT_EQ(std::vector<uint16_t>(RelayRecords()[0].times, RelayRecords()[0].times + 4),
              (std::vector<uint16_t>{0, 12, 30, 0}));
    EXPECT_EQ(DeviceTicks() - t, 300);
    EXPECT_EQ(IconChanges(), (Icons{{kGuideNorth, 2}, {kGuideEast, 2}, {kGuideEast, 1}, {kGuideNorth, 1}}));

    // West held: X+ for 10 s; released: all zeros.
    RelayRecords().clear();
    GuideRelay(state, 0, kGuideWest);
    GuideRelay(state, 0, kGuideAllOff);
    ASSERT_EQ(RelayRecords().size(), 2u);
    EXPECT_EQ(std::vector<uint16_t>(RelayRecords()[0].times, RelayRecords()[0].times + 4),
              (std::vector<uint16_t>{1000, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint16_t>(RelayRecords()[1].times, RelayRecords()[1].times + 4),
              (std::vector<uint16_t>{0, 0, 0, 0}));
}

TEST_F(GuideTest, ArtemisMessagesThroughTheLibraryTable) {
    UseOutput(kVendorArtemis);
    for (int button = kGuideNorth; button <= kGuideWest; button++) GuideRelay(state, 0, button);
    GuideRelay(state, 0, kGuideAllOff);
    std::vector<int> codes;
    for (const RelayRecord& r : RelayRecords()) codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(TheSoundFake().played.size() + size_t(TheSoundFake().beeps), 5u);

    // Inverted RA exchanges East and West at the output.
    RelayRecords().clear();
    state->GuiderFlags = kGuiderInvertRa;
    GuidePulse(state, 0, 100, 50);
    codes.clear();
    for (const RelayRecord& r : RelayRecords()) codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{10, 14, 12, 14}));
}

TEST_F(GuideTest, SimulatedCameraMovesItsMarkerPastTheGearPlay) {
    Cell* doc = NewDocument();
    state->Slots[0].ImageDataFile = doc;
    ASSERT_NE(BuildTargetMarker(doc, 1.0, 1.0, 0), nullptr);
    auto centre = [&]() {
        Cell* marker = FindTargetMarker(state->Slots[0]);
        Cell* arc = NextMember(NextMember(marker->link));
        ArcData d;
        DecodeArc(&d, arc);
        return std::make_pair(d.centerX, d.centerY);
    };
    const double perMs = 0.0001 / (10 * GuideScale(state->Slots[0]));   // world units per ms
    GuidePulse(state, 0, 900, 0);   // all taken by the play
    EXPECT_NEAR(centre().second, 1.0, 1e-12);
    GuidePulse(state, 0, 300, 0);   // the rest of the play, then 200 ms
    EXPECT_NEAR(centre().second, 1.0 + 200 * perMs, 1e-9);
    GuidePulse(state, 0, 0, -400);  // RA moves by its whole length
    EXPECT_NEAR(centre().first, 1.0 - 400 * perMs, 1e-9);
    GuidePulse(state, 0, -1100, 0); // a new direction takes up the play again
    EXPECT_NEAR(centre().second, 1.0 + 100 * perMs, 1e-9);
    state->Slots[0].ImageDataFile = nullptr;
    CloseDocument(doc);
}

TEST_F(GuideTest, FirstDecPulseOfTheSimulatedCamera) {
    struct Case { int ms; double moved; };
    for (Case c : {Case{900, 0}, Case{1200, 200}, Case{-1200, -200}}) {
        state->SimDecDirection = 0;
        Cell* doc = NewDocument();
        state->Slots[0].ImageDataFile = doc;
        BuildTargetMarker(doc, 0, 0, 0);
        GuidePulse(state, 0, c.ms, 0);
        int x, y;
        ASSERT_EQ(TargetMarkerCentre(state->Slots[0], &x, &y), 1);
        const double perMs = 0.0001 / (10 * GuideScale(state->Slots[0]));
        EXPECT_EQ(y, int(100 * c.moved * perMs)) << c.ms;
        state->Slots[0].ImageDataFile = nullptr;
        CloseDocument(doc);
    }
}

TEST_F(GuideTest, EveryOutputDrivesTheSimulatedMount) {
    for (uint32_t vendor : {kVendorSx, kVendorArtemis, kVendorSbig}) {
        SCOPED_TRACE(vendor);
        SimMount mount;
        mount.guideRate = 0.5;
        mount.decPlay = 100;
        mount.lastTick = DeviceTicks();
        UseOutput(vendor, &mount);
        GuidePulse(state, 0, 400, -600);   // North 400 (100 of it play), East 600
        AdvanceSimMount(mount, DeviceTicks() + 1000);
        EXPECT_NEAR(mount.moved[0], -600 * 0.015 * 0.5, 1e-9);
        EXPECT_NEAR(mount.moved[1], 300 * 0.015 * 0.5, 1e-9);
        EXPECT_EQ(mount.direction[0], 0);
        EXPECT_EQ(mount.direction[1], 0);
    }
}
