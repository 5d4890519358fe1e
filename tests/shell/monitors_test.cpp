// Measuring the monitors against the scripted window system: the table, the
// union the back buffer covers, the fall-back for a system without monitor
// enumeration, the limit of six, and which monitor holds a point.
#include "shell/monitors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/backbuffer.h"
#include "shell/posix/windowsystem_fake.h"

namespace {

// Scripted monitor lists go into the window system fake, BuildMonitorTable turns them into the
// global table, the back buffer and the hidden window's position, and the tests read those globals
// back. The fake must be filled before the build, and FindMonitorAt is asked only after it, since
// it answers for the table last built. Monitor rectangles given here are half-open, with right and
// bottom one past the last pixel, while BackBufferBounds is inclusive. The table, the current
// monitor and the buffer outlive a test, so the fixture saves and restores or frees them.
MonitorEntry Monitor(const char* name, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    MonitorEntry entry = {};
    std::strcpy(entry.deviceName, name);
    entry.rect = {left, top, right, bottom};
    return entry;
}

class Monitors : public ::testing::Test {
protected:
    // The fake is reset first, so each test starts with no monitors listed and the fake's default
    // display size. The globals are copied by value because BuildMonitorTable overwrites them.
    void SetUp() override {
        ResetWindowSystemFake();
        savedTable = MonitorTable;
        savedMonitor = CurrentMonitor;
    }
    // Frees the buffer the builds made, then puts the saved table and index back together, so that
    // the index fits the table it was saved with.
    void TearDown() override {
        FreeBackBuffer();
        MonitorTable = savedTable;
        CurrentMonitor = savedMonitor;
        ResetWindowSystemFake();
    }
    MonitorList savedTable = {};
    int savedMonitor = 0;
};

}  // namespace

TEST_F(Monitors, TheBackBufferCoversTheUnionOfTheMonitors) {
    struct Case {
        const char* name;
        std::vector<MonitorEntry> monitors;
        int expectedCount;
        PixelRect bounds;             // inclusive
        ScreenPoint hiddenWindow;     // middle of monitor 0
    };
    // The second case traced: the monitors span -1920 to 1920, so the inclusive right edge is
    // 1919, the width 3840 and the stride 15360 bytes. The hidden window sits at 960, half of
    // monitor 0, not at the middle of the union, which would be 0. In the last case the seventh
    // screen would stretch the right edge to 4999 if it counted.
    const Case cases[] = {
        {"one screen", {Monitor("\\\\.\\DISPLAY1", 0, 0, 1280, 1024)}, 1, {0, 0, 1279, 1023}, {640, 512}},
        {"second screen left of the primary",
         {Monitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080), Monitor("\\\\.\\DISPLAY2", -1920, 0, 0, 1080)},
         2, {-1920, 0, 1919, 1079}, {960, 540}},
        {"screens of different sizes, one above",
         {Monitor("A", 0, 0, 800, 600), Monitor("B", 100, -1024, 1380, 0)}, 2, {0, -1024, 1379, 599}, {400, 300}},
        {"no monitor reported: the display's resolution", {}, 1, {0, 0, 1023, 767}, {512, 384}},
        {"seven monitors: the first six count",
         {Monitor("1", 0, 0, 100, 100), Monitor("2", 100, 0, 200, 100), Monitor("3", 200, 0, 300, 100),
          Monitor("4", 300, 0, 400, 100), Monitor("5", 400, 0, 500, 100), Monitor("6", 500, 0, 600, 100),
          Monitor("7", 600, 0, 5000, 100)},
         6, {0, 0, 599, 99}, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture without a reset between them, so each build must also
        // replace what the previous case left, the empty list included.
        TheWindowSystemFake().monitors = c.monitors;
        EXPECT_EQ(BuildMonitorTable(), 1);
        EXPECT_EQ(MonitorTable.count, c.expectedCount);
        EXPECT_EQ(BackBufferBounds.left, c.bounds.left);
        EXPECT_EQ(BackBufferBounds.top, c.bounds.top);
        EXPECT_EQ(BackBufferBounds.right, c.bounds.right);
        EXPECT_EQ(BackBufferBounds.bottom, c.bounds.bottom);
        // Inclusive edges need the 1 added: 0 to 1279 is 1280 pixels.
        int32_t width = c.bounds.right - c.bounds.left + 1, height = c.bounds.bottom - c.bounds.top + 1;
        EXPECT_EQ(BackBufferSize.width, width);
        EXPECT_EQ(BackBufferSize.height, height);
        EXPECT_EQ(BackBufferStride, width * 4);
        // A negative height in a bitmap header means the first row in memory is the top one.
        EXPECT_EQ(BackBufferInfo.height, -height);
        EXPECT_NE(BackBufferPixels, nullptr);
        EXPECT_EQ(TheWindowSystemFake().hiddenWindowAt.x, c.hiddenWindow.x);
        EXPECT_EQ(TheWindowSystemFake().hiddenWindowAt.y, c.hiddenWindow.y);
    }
}

TEST_F(Monitors, TheFallBackEntryIsNamedDisplay) {
    // The monitor list is still empty after SetUp, which is what leads the build to the display's
    // own size.
    TheWindowSystemFake().displayWidth = 640;
    TheWindowSystemFake().displayHeight = 480;
    BuildMonitorTable();
    ASSERT_EQ(MonitorTable.count, 1);
    EXPECT_STREQ(MonitorTable.entries[0].deviceName, "Display");
    EXPECT_EQ(MonitorTable.entries[0].rect.right, 640);
    EXPECT_EQ(MonitorTable.entries[0].rect.bottom, 480);
}

TEST_F(Monitors, ADisplayChangeRebuildsTableAndBuffer) {
    TheWindowSystemFake().monitors = {Monitor("A", 0, 0, 1920, 1080), Monitor("B", 1920, 0, 3840, 1080)};
    BuildMonitorTable();
    // Index 1 is valid for two monitors but past the end once one is left, so the rebuild has to
    // bring it back to 0.
    CurrentMonitor = 1;
    TheWindowSystemFake().monitors = {Monitor("A", 0, 0, 1280, 1024)};
    BuildMonitorTable();
    EXPECT_EQ(MonitorTable.count, 1);
    EXPECT_EQ(BackBufferSize.width, 1280);
    EXPECT_EQ(BackBufferSize.height, 1024);
    EXPECT_EQ(CurrentMonitor, 0);   // the monitor it named is gone
}

TEST_F(Monitors, ALongDeviceNameIsCut) {
    MonitorEntry entry = Monitor("", 0, 0, 10, 10);
    // Done after Monitor() because its strcpy writes a terminator that must go again. The copy in
    // the table has to spend its last byte on a NUL, hence one character less.
    std::memset(entry.deviceName, 'x', sizeof entry.deviceName);   // no NUL from the system
    TheWindowSystemFake().monitors = {entry};
    BuildMonitorTable();
    EXPECT_EQ(std::strlen(MonitorTable.entries[0].deviceName), sizeof entry.deviceName - 1);
}

TEST_F(Monitors, FindMonitorAtTakesLeftAndTopEdgesOnly) {
    TheWindowSystemFake().monitors = {Monitor("primary", 0, 0, 1920, 1080), Monitor("left", -1920, 0, 0, 1080)};
    BuildMonitorTable();
    struct Case {
        const char* name;
        int32_t x, y;
        int expected;
    };
    // At x = 0 the two rectangles touch: it is the excluded right edge of "left" and the included
    // left edge of "primary", so entry 0 is the one answer. -1 stands for no monitor.
    const Case cases[] = {
        {"shared edge belongs to the primary", 0, 500, 0},
        {"one pixel left of it", -1, 500, 1},
        {"far left corner", -1920, 0, 1},
        {"right edge is outside", 1920, 0, -1},
        {"last pixel of the primary", 1919, 1079, 0},
        {"bottom edge is outside", 100, 1080, -1},
        {"above every monitor", 100, -1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindMonitorAt(c.x, c.y), c.expected) << c.name;
}

TEST_F(Monitors, APointOnASeventhMonitorIsOnNone) {
    std::vector<MonitorEntry> seven;
    // Screens 100 wide in a row: x = 550 lies in the sixth (index 5, 500 to 599), x = 650 in the
    // seventh, which the table dropped.
    for (int i = 0; i < 7; i++) seven.push_back(Monitor("m", i * 100, 0, i * 100 + 100, 100));
    TheWindowSystemFake().monitors = seven;
    BuildMonitorTable();
    EXPECT_EQ(FindMonitorAt(550, 50), 5);
    EXPECT_EQ(FindMonitorAt(650, 50), -1);
}
