// Tests of the net scan log: a sound one-net board, a net in two pieces, a
// crosslink, unsignaled pins, clearance lines, and a run stopped by closing
// the log window.
#include "tests/nets/netfixture.h"

#include "nets/netscanlog.h"
#include "nets/ratnest.h"

using namespace netfixture;

namespace {

// The scan takes a null LogWindow as a closed window and stops early, so SetUp gives each test a
// non-null handle; it is a bare number with no window behind it.
class NetScanLogTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
        // The inch mark ends up behind each distance in the clearance lines, as in 0.000".
        strcpy(window->UnitsTable[0].name, "\"");
    }
    // The lines after the head.
    std::vector<std::string> Run(int expected) {
        std::vector<std::string> lines;
        EXPECT_EQ(NetScanLog(window, &lines), expected);
        EXPECT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[1], "SOURCE SIGNAL           TARGET SIGNAL           WARNING/ERROR MESSAGE");
        // Drops the four head lines, so index 0 in the tests is the first line of results.
        return std::vector<std::string>(lines.begin() + 4, lines.end());
    }
    // Pads to column 48, where the message starts. The name may have at most 48 characters: beyond
    // that the unsigned subtraction wraps round.
    static std::string Column48(const std::string& name, const std::string& text) {
        return name + std::string(48 - name.size(), ' ') + text;
    }
};

TEST_F(NetScanLogTest, SoundBoard) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Line(0, 0, 1, 0, 1);
    std::vector<std::string> expected = {"", "Minimum NetScan Clearance Parameters", "Line to Line: 0.000\"",
                                         "Line to Pad: 0.000\"", "Pad to Pad:  0.000\"", "",
                                         "1 net scanned, no errors detected.", "", ""};
    EXPECT_EQ(Run(0), expected);
}

TEST_F(NetScanLogTest, ProblemsOfNets) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Cell* c = Signal("C");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Part("U2", 5, 0, {{{0, 0}, a}});
    // Joins only U1's two pads; U2-1, at x = 5, stays apart and leaves A in two pieces.
    Line(0, 0, 1, 0, 1);
    Part("U3", 0, 5, {{{0, 0}, b}, {{1, 0}, c}});   // B and C crosslinked
    Line(0, 5, 1, 5, 1);
    std::vector<std::string> lines = Run(3);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], Column48("A", "Discontinuity from U1-2 to U2-1"));
    EXPECT_EQ(lines[1], Column48("B" + std::string(23, ' ') + "C", "Crosslinked signals -- DRC aborted"));
    // One track causes two errors, since the crosslink is logged from B and again from C; with A's
    // gap that makes three.
    EXPECT_EQ(lines[2], Column48("C" + std::string(23, ' ') + "B", "Crosslinked signals -- DRC aborted"));
    EXPECT_EQ(lines.back(), "");
    // Two empty lines follow the summary, so it is third from the end.
    EXPECT_EQ(lines[lines.size() - 3], "3 nets scanned, 3 errors detected.");
}

TEST_F(NetScanLogTest, ClosedLogWindowStopsWithoutSummary) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    window->LogWindow = nullptr;
    std::vector<std::string> lines;
    // Called directly because Run would cut off the head, the very lines counted here.
    EXPECT_EQ(NetScanLog(window, &lines), -1);
    EXPECT_EQ(lines.size(), 4u);   // the head only
}

}  // namespace
