// Tests of the rat-nest: supply nets left out, pads on each other joined
// without a line, pads joined already by a track or a plane, one undo step a
// command, signals with more pads than any fixed list, removal by signal,
// and on random boards the same tree as the search over all pairs.
#include "tests/nets/netfixture.h"

#include <random>

#include "core/decode.h"
#include "core/undo.h"
#include "nets/ratnest.h"

using namespace netfixture;

namespace {

using RatNestTest = NetTest;

struct RatEnd {
    double x1, y1, x2, y2;
    Cell* signal;
};

std::vector<RatEnd> RatLines(Cell* head) {
    std::vector<RatEnd> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && ItemKind(m) == kItemLine && m->value == kRatnestLayer) {
            LineData d;
            DecodeLine(&d, m);
            lines.push_back({d.x1, d.y1, d.x2, d.y2, d.signal});
        }
    return lines;
}

TEST(RatNestNames, SupplyNets) {
    for (const char* name : {"GND", "gnd", "PWR", "Vcc", "VDD", "vss", "+5V", "-12V", "+3.3V", "-5v", "+15V"})
        EXPECT_EQ(IsSupplySignalName(name), 1) << name;
    for (const char* name : {"VCC1", "GND2", "+5", "5V", "+123V", "+3.30V", "DATA"})
        EXPECT_EQ(IsSupplySignalName(name), 0) << name;
}

TEST_F(RatNestTest, SignalsModeLeavesSupplyNetsOut) {
    const char* names[] = {"GND", "+5V", "-12V", "+3.3V", "VCC1"};
    for (int i = 0; i < 5; i++) {
        Cell* s = Signal(names[i]);
        Part("U", 0, 2.0 * i, {{{0, 0}, s}, {{1, 0}, s}});
    }
    int counter = 0;
    EXPECT_EQ(BuildRatNest(window, kRatNestNoSupplySignals, &counter), 1);
    std::vector<RatEnd> lines = RatLines(head);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].signal, Signal("VCC1"));
    EXPECT_EQ(counter, 3) << "the line, the Ratnest layer and the rat-line width";
    EXPECT_EQ(RemoveRatLines(window, nullptr, nullptr), 1);
    EXPECT_EQ(BuildRatNest(window, kRatNestAllSignals, nullptr), 5);
    EXPECT_EQ(RatLines(head).size(), 5u);
    EXPECT_EQ(ReachedCount(), 0);   // the working marks are gone again
}

TEST_F(RatNestTest, PadsOnEachOtherJoinWithoutALine) {
    Cell* s = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, s}, {{3, 0}, s}});
    Part("U2", 0, 0, {{{0, 0}, s}});   // right on U1's first pad
    EXPECT_EQ(BuildRatNest(window, s, nullptr), 2);
    std::vector<RatEnd> lines = RatLines(head);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::abs(lines[0].x1 - lines[0].x2), 3);
}

TEST_F(RatNestTest, TracksAndPlanesJoinPadsAlready) {
    Cell* gnd = Signal("GND");
    Cell* a = Signal("A");
    // GND is the name of the plane layer 3: its thru pads there are joined.
    Component u1 = Part("U1", 0, 0, {{{0, 0}, gnd}, {{5, 0}, gnd}, {{9, 9}, gnd}});
    for (Cell* m = NextMember(u1.head); m != u1.head; m = NextMember(m))
        if (ItemKind(m) == kItemPad && FindSubCell(m, kPadCenterY) && CellDouble(FindSubCell(m, kPadCenterY)) == 0)
            m->value = 3;
    // A track ends on both pads of A: nothing left to join.
    Part("U2", 0, 20, {{{0, 0}, a}, {{4, 0}, a}});
    Line(0, 20, 4, 20, 1);
    EXPECT_EQ(BuildRatNest(window, kRatNestAllSignals, nullptr), 1);
    std::vector<RatEnd> lines = RatLines(head);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 9);   // from the lone pad to the nearer plane pad
    EXPECT_EQ(lines[0].x2, 5);
}

TEST_F(RatNestTest, OneUndoStepACommand) {
    Cell* s = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, s}, {{1, 0}, s}, {{2, 2}, s}, {{5, 1}, s}});
    std::string before = Text();
    int counter = 0;
    EXPECT_EQ(BuildRatNest(window, kRatNestAllSignals, &counter), 3);
    EXPECT_EQ(counter, 5) << "three lines, the Ratnest layer and the rat-line width";
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_TRUE(RatLines(head).empty());
    EXPECT_EQ(Text(), before) << "the layer and the width made for the lines go with them";
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(RatLines(head).size(), 3u);
    counter = 0;
    EXPECT_EQ(RemoveRatLines(window, nullptr, &counter), 3);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(RatLines(head).size(), 3u);
}

TEST_F(RatNestTest, RemovesBySignalAndLeavesComponentsAlone) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Component u = Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}, {{0, 1}, b}, {{2, 1}, b}});
    AddItem(u.head, MakeItemTagWord(kItemLine, 0, kRatnestLayer),
            {{kLineWidth, 0.01}, {kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 1}});
    EXPECT_EQ(BuildRatNest(window, kRatNestAllSignals, nullptr), 2);
    EXPECT_EQ(RemoveRatLines(window, a, nullptr), 1);
    std::vector<RatEnd> lines = RatLines(head);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].signal, b);
    EXPECT_EQ(RemoveRatLines(window, nullptr, nullptr), 1);
    int inner = 0;
    for (Cell* m = NextMember(u.head); m != u.head; m = NextMember(m)) inner += m->value == kRatnestLayer;
    EXPECT_EQ(inner, 1);
}

TEST_F(RatNestTest, SignalsOfAnySize) {
    Cell* s = Signal("BIG");
    std::vector<std::pair<WorldPoint, Cell*>> pads;
    for (int i = 0; i < 17000; i++) pads.push_back({{double(i % 200), double(i / 200)}, s});
    Part("U1", 0, 0, pads, 300);
    EXPECT_EQ(BuildRatNest(window, s, nullptr), 16999);
    EXPECT_EQ(RatLines(head).size(), 16999u);
}

// The joining loop as written: among pairs (unjoined i, joined j) in list
// order the first strictly closest; with none joined, any two pads.
std::vector<std::pair<int, int>> JoinByAllPairs(const std::vector<WorldPoint>& p) {
    std::vector<std::pair<int, int>> joins;
    std::vector<bool> joined(p.size(), false);
    size_t count = 0;
    while (count < p.size()) {
        double best = 1e300;
        int bi = -1, bj = -1;
        for (size_t i = 0; i < p.size(); i++) {
            if (joined[i]) continue;
            for (size_t j = 0; j < p.size(); j++) {
                if (i == j || (count > 0 && !joined[j])) continue;
                double d = (p[i].x - p[j].x) * (p[i].x - p[j].x) + (p[i].y - p[j].y) * (p[i].y - p[j].y);
                if (d < best) best = d, bi = int(i), bj = int(j);
            }
        }
        joins.push_back({bi, bj});
        if (count == 0) joined[bj] = true, count++;
        joined[bi] = true;
        count++;
    }
    return joins;
}

TEST_F(RatNestTest, SameTreeAsTheSearchOverAllPairs) {
    std::mt19937 random(5);
    for (int board = 0; board < 30; board++) {
        SCOPED_TRACE(board);
        ClearItems();
        Cell* s = Signal("N");
        int n = 2 + int(random() % 40);
        std::vector<WorldPoint> points;
        std::vector<std::pair<WorldPoint, Cell*>> pads;
        for (int i = 0; i < n; i++) {   // a small grid, so that ties are common
            WorldPoint p = {double(random() % 6), double(random() % 6)};
            points.push_back(p);
            pads.push_back({p, s});
        }
        Part("U1", 0, 0, pads, 10);
        std::vector<std::pair<int, int>> expected = JoinByAllPairs(points);
        EXPECT_EQ(BuildRatNest(window, s, nullptr), int(expected.size()));
        std::vector<RatEnd> lines = RatLines(head);
        size_t k = 0;
        for (auto [i, j] : expected) {
            if (points[i].x == points[j].x && points[i].y == points[j].y) continue;   // no line
            ASSERT_LT(k, lines.size());
            EXPECT_EQ(lines[k].x1, points[i].x);
            EXPECT_EQ(lines[k].y1, points[i].y);
            EXPECT_EQ(lines[k].x2, points[j].x);
            EXPECT_EQ(lines[k].y2, points[j].y);
            k++;
        }
        EXPECT_EQ(k, lines.size());
    }
}

}  // namespace
