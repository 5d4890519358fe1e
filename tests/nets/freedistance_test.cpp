// Tests of obstacle spans and free distances: spans against the distance of
// points to the grown shapes, which items block which scans, schematic
// wires that may be crossed but not touched at their ends, and free
// distances on random boards against a search with the contact tests.
#include "tests/nets/netfixture.h"

#include <cmath>
#include <functional>
#include <random>

#include "nets/contact.h"
#include "nets/router/freedistance.h"
#include "nets/router/routerstate.h"

using namespace netfixture;

namespace {

constexpr double kTwoPi = 6.283185307179586;

double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - x1 - t * dx, py - y1 - t * dy);
}

// Distance of a point to a rectangle of sizes sx, sy about (cx, cy) turned
// by the rotation (turns); 0 inside.
double RectDistance(double px, double py, double cx, double cy, double sx, double sy, double rotation) {
    double c = std::cos(kTwoPi * rotation), s = std::sin(kTwoPi * rotation);
    double u = (px - cx) * c + (py - cy) * s, v = -(px - cx) * s + (py - cy) * c;
    double du = std::max(std::fabs(u) - sx / 2, 0.0), dv = std::max(std::fabs(v) - sy / 2, 0.0);
    return std::hypot(du, dv);
}

double OvalDistance(double px, double py, double cx, double cy, double sx, double sy, double rotation) {
    double half = std::fabs(sx - sy) / 2, r = std::min(sx, sy) / 2;
    double ox = sx > sy ? half : 0, oy = sx > sy ? 0 : half;
    double c = std::cos(kTwoPi * rotation), s = std::sin(kTwoPi * rotation);
    double tx = ox * c - oy * s, ty = ox * s + oy * c;
    return SegmentDistance(px, py, cx - tx, cy - ty, cx + tx, cy + ty) - r;
}

// The span's ends lie on the grown outline: just inside they are within g
// of the shape, just outside beyond it; a missed line has nothing within g.
void ExpectSpanFits(const std::function<double(double, double)>& distance, double g, double y, int result,
                    double low, double high, const std::string& what) {
    const double e = 1e-7;
    if (!result) {
        for (double x = -2; x <= 2; x += 0.001) ASSERT_GT(distance(x, y), g - 1e-9) << what << " x " << x;
        return;
    }
    ASSERT_LE(low, high + 1e-12) << what;
    EXPECT_LE(distance(low + e, y), g + 1e-6) << what;
    EXPECT_LE(distance(high - e, y), g + 1e-6) << what;
    EXPECT_GT(distance(low - e * 100, y), g) << what;
    EXPECT_GT(distance(high + e * 100, y), g) << what;
}

TEST(ObstacleSpans, OvalReachesItsEndsExactly) {
    double low, high;
    // 0.03 wide, 0.06 tall, about (1, 0): its core runs 0.015 each way along y.
    EXPECT_EQ(PadSpanAtY(&low, &high, 0, 0.03, 1, 0, 0.03, 0.06, false, 0), 1);
    EXPECT_NEAR(low, 1, 1e-7);
    EXPECT_NEAR(high, 1, 1e-7);
    EXPECT_EQ(PadSpanAtY(&low, &high, 0, -0.03, 1, 0, 0.03, 0.06, false, 0), 1);
    EXPECT_EQ(PadSpanAtY(&low, &high, 0, 0.031, 1, 0, 0.03, 0.06, false, 0), 0);
    EXPECT_EQ(low, kNoObstacle);
    EXPECT_EQ(high, -kNoObstacle);
    EXPECT_EQ(PadSpanAtY(&low, &high, 0, -0.031, 1, 0, 0.03, 0.06, false, 0), 0);
    EXPECT_EQ(PadSpanAtY(&low, &high, 0, 0.0, 1, 0, 0.03, 0.06, false, 0), 1);
    EXPECT_NEAR(high - low, 0.03, 1e-12);
}

TEST(ObstacleSpans, QuarterTurnedRectangleIsTheExchangedOne) {
    for (double y = -0.1; y <= 0.1; y += 0.0037) {
        for (double g : {0.0, 0.01}) {
            double l1, h1, l2, h2;
            int r1 = PadSpanAtY(&l1, &h1, g, y, 0.2, 0.01, 0.08, 0.03, true, 0.25);
            int r2 = PadSpanAtY(&l2, &h2, g, y, 0.2, 0.01, 0.03, 0.08, true, 0.0);
            EXPECT_EQ(r1, r2) << y;
            if (r1 && r2) {
                EXPECT_NEAR(l1, l2, 1e-12) << y;
                EXPECT_NEAR(h1, h2, 1e-12) << y;
            }
        }
    }
}

// Random capsules, ovals and turned rectangles: every span's ends lie on the
// grown outline.
TEST(ObstacleSpans, SpansLieOnTheGrownOutline) {
    std::mt19937 rng(113);
    std::uniform_real_distribution<double> u(-0.5, 0.5), size(0.005, 0.3), grow(0.0, 0.05), turn(-1.0, 1.0);
    for (int i = 0; i < 300; i++) {
        double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng), g = grow(rng), y = u(rng);
        if (i % 7 == 0) y2 = y1;   // horizontal
        if (i % 7 == 1) x2 = x1;   // vertical
        double low, high;
        int r = CapsuleSpanAtY(&low, &high, g, y, x1, y1, x2, y2);
        ExpectSpanFits([&](double px, double py) { return SegmentDistance(px, py, x1, y1, x2, y2); }, g, y, r, low,
                       high, "capsule " + std::to_string(i));

        double cx = u(rng) * 0.2, cy = u(rng) * 0.2, sx = size(rng), sy = i % 5 == 0 ? sx : size(rng);
        double rot = i % 4 == 0 ? 0.0 : turn(rng);
        r = PadSpanAtY(&low, &high, g, y * 0.5, cx, cy, sx, sy, true, rot);
        ExpectSpanFits([&](double px, double py) { return RectDistance(px, py, cx, cy, sx, sy, rot); }, g, y * 0.5, r,
                       low, high, "rectangle " + std::to_string(i));
        r = PadSpanAtY(&low, &high, g, y * 0.5, cx, cy, sx, sy, false, rot);
        ExpectSpanFits([&](double px, double py) { return OvalDistance(px, py, cx, cy, sx, sy, rot); }, g, y * 0.5, r,
                       low, high, "oval " + std::to_string(i));
    }
}

class FreeDistanceTest : public NetTest {
protected:
    RouterState& State(double lineToLine = 0, double lineToPad = 0) {
        state = std::make_unique<RouterState>();
        EXPECT_EQ(StartRouterState(state.get(), window), 1);
        state->queries.lineToLine = lineToLine;
        state->queries.lineToPad = lineToPad;
        return *state;
    }
    std::unique_ptr<RouterState> state;
};

// Each row puts one item 0.5 right of (0, y) on its own row (ten units
// apart) and scans right from (0, y) on layer 2 with a track of 0.01 for
// signal A, without clearances.
TEST_F(FreeDistanceTest, WhatBlocksAScan) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    const double kNone = kNoObstacle;
    struct Row {
        const char* name;
        std::function<Cell*(double y)> build;
        uint16_t layer;
        double expected;   // kNone: the item does not block
    };
    const Row rows[] = {
        {"surface pad on layer 1, scan on layer 2", [&](double y) { return Pad(0.5, y, 6, 1, 0.04); }, 2, kNone},
        {"surface pad on layer 1, scan on layer 1", [&](double y) { return Pad(0.5, y, 6, 1, 0.04); }, 1, 0.475},
        {"surface pad on layer 1, scan on any layer", [&](double y) { return Pad(0.5, y, 6, 1, 0.04); }, 0, 0.475},
        {"through pad on layer 1, scan on layer 2", [&](double y) { return Pad(0.5, y, 1, 1, 0.04); }, 2, 0.475},
        {"other signal's track", [&](double y) { return WithSignal(Line(0.5, y - 1, 0.5, y + 1, 2), b); }, 2, 0.49},
        {"routed signal's track", [&](double y) { return WithSignal(Line(0.5, y - 1, 0.5, y + 1, 2), a); }, 2, kNone},
        {"routed signal's pad", [&](double y) { return WithSignal(Pad(0.5, y, 1, 1, 0.04), a); }, 2, kNone},
        {"track on layer 0 blocks every layer", [&](double y) { return Line(0.5, y - 1, 0.5, y + 1, 0); }, 2, 0.49},
        {"track on another layer", [&](double y) { return Line(0.5, y - 1, 0.5, y + 1, 1); }, 2, kNone},
        {"copper fill", [&](double y) { return Fill({{0.5, y - 1}, {1, y - 1}, {1, y + 1}, {0.5, y + 1}}, 2); }, 2,
         kNone},
        {"arc", [&](double y) { return Arc(0.6, y, 0.1, 0, 0, 2); }, 2, kNone},
        {"highlighted pad", [&](double y) {
             Cell* p = Pad(0.5, y, 1, 1, 0.04);
             p->tag |= kItemMarkHighlighted;
             return p;
         }, 2, kNone},
        {"pad of a Component", [&](double y) { return PrevMember(Part("U1", 0.5, y, {{{0, 0}, b}}, 0.1).head); }, 2,
         0.465},
        {"pad of a grabbed Component", [&](double y) {
             Component c = Part("U2", 0.5, y, {{{0, 0}, b}}, 0.1);
             c.item->tag |= kItemMarkGrabbed;
             return PrevMember(c.head);
         }, 2, kNone},
        {"track behind the point", [&](double y) { return Line(-0.5, y - 1, -0.5, y + 1, 2); }, 2, kNone},
    };
    std::vector<Cell*> items;
    for (size_t i = 0; i < std::size(rows); i++) items.push_back(rows[i].build(10.0 * i));
    RouterState& s = State();
    for (size_t i = 0; i < std::size(rows); i++) {
        Cell* obstacle = nullptr;
        double d = FreeDistanceRight(&s, rows[i].layer, 0.01, 0, 10.0 * i, &obstacle, a);
        if (rows[i].expected == kNone) {
            EXPECT_EQ(d, kNoObstacle) << rows[i].name;
            EXPECT_EQ(obstacle, nullptr) << rows[i].name;
        } else {
            EXPECT_NEAR(d, rows[i].expected, 1e-9) << rows[i].name;
            EXPECT_EQ(obstacle, items[i]) << rows[i].name;
        }
    }
}

TEST_F(FreeDistanceTest, ClearancesDirectionsAndTies) {
    Cell* b = Signal("B");
    Cell* first = WithSignal(Pad(1, 0, 1, 1, 0.1), b);    // round, radius 0.05
    Cell* second = WithSignal(Pad(1, 0, 1, 1, 0.1), b);   // the same place: the first met wins
    Cell* above = Line(-1, 0.5, 2, 0.5, 1, 0.02);
    RouterState& s = State(0.01, 0.02);
    Cell* obstacle = nullptr;
    // Pad growth: 0.005 + 0.02; line radius 0.01 + 0.005 + 0.01.
    EXPECT_NEAR(FreeDistanceRight(&s, 1, 0.01, 0, 0, &obstacle, nullptr), 1 - 0.075, 1e-9);
    EXPECT_EQ(obstacle, first);
    EXPECT_NEAR(FreeDistanceLeft(&s, 1, 0.01, 2, 0, &obstacle, nullptr), 1 - 0.075, 1e-9);
    EXPECT_EQ(obstacle, first);
    EXPECT_NEAR(FreeDistanceUp(&s, 1, 0.01, 0, 0, &obstacle, nullptr), 0.5 - 0.025, 1e-9);
    EXPECT_EQ(obstacle, above);
    EXPECT_NEAR(FreeDistanceDown(&s, 1, 0.01, 1, 1, &obstacle, nullptr), 0.5 - 0.025, 1e-9);
    EXPECT_EQ(obstacle, above);
    EXPECT_EQ(FreeDistanceDown(&s, 1, 0.01, 0, 0, &obstacle, nullptr), kNoObstacle);
    EXPECT_EQ(obstacle, nullptr);
    // Inside the pad's grown outline: 0 every way; Around has no clearances.
    EXPECT_EQ(FreeDistanceUp(&s, 1, 0.01, 1.06, 0, &obstacle, nullptr), 0);
    EXPECT_EQ(obstacle, first);
    double r, l, u, d;
    EXPECT_EQ(FreeDistancesAround(&s.queries, 1, 0.01, 1.02, 0.01, &r, &l, &u, &d, nullptr), 0);
    EXPECT_EQ(FreeDistancesAround(&s.queries, 1, 0.01, 1.06, 0, &r, &l, &u, &d, nullptr), 1);
    EXPECT_NEAR(l, 0.06 - 0.055, 1e-9);
    EXPECT_EQ(r, kNoObstacle);
    EXPECT_NEAR(u, 0.5 - 0.015, 1e-9);
    (void)second;
}

TEST_F(FreeDistanceTest, SchematicWiresAreCrossedButNotTouchedAtTheirEnds) {
    MakeSchematic();
    Line(0, 0, 1, 0, 2, 0.01);   // a lying wire
    Line(3, 0, 3, 1, 2, 0.01);   // a standing wire
    State();
    double r, l, u, d;
    const double s = 0.02;   // wire width + track width
    // Below the lying wire's middle: it is crossed, nothing stops the way up.
    FreeDistancesSchematic(&state->queries, 2, 0.01, 0.5, -0.3, &r, &l, &u, &d, nullptr);
    EXPECT_EQ(u, kNoObstacle);
    // Below its end (within s): blocked at the band.
    FreeDistancesSchematic(&state->queries, 2, 0.01, 1.0 + s / 2 - 0.005, -0.3, &r, &l, &u, &d, nullptr);
    EXPECT_NEAR(u, 0.3 - s / 2, 1e-9);
    // On the wire: it may not run along it, but may leave it across.
    FreeDistancesSchematic(&state->queries, 2, 0.01, 0.5, 0, &r, &l, &u, &d, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(u, kNoObstacle);
    // In line with it, to its left: blocked at its end.
    FreeDistancesSchematic(&state->queries, 2, 0.01, -0.5, 0, &r, &l, &u, &d, nullptr);
    EXPECT_NEAR(r, 0.5 - s / 2, 1e-9);
    // The standing wire, crossed sideways in its middle, blocked near its top.
    FreeDistancesSchematic(&state->queries, 2, 0.01, 2.5, 0.5, &r, &l, &u, &d, nullptr);
    EXPECT_EQ(r, kNoObstacle);
    FreeDistancesSchematic(&state->queries, 2, 0.01, 2.5, 1.0, &r, &l, &u, &d, nullptr);
    EXPECT_NEAR(r, 0.5 - s / 2, 1e-9);
}

TEST_F(FreeDistanceTest, SchematicComponentsAreWallsUnlessEntered) {
    MakeSchematic();
    Cell* b = Signal("B");
    Part("U1", 1, 0, {{{-0.2, 0}, b}}, 0.25);   // box 0.75..1.25 by -0.25..0.25, pin at (0.8, 0)
    State();
    double r, l, u, d;
    FreeDistancesSchematic(&state->queries, 2, 0.01, 0, 0.1, &r, &l, &u, &d, nullptr);
    EXPECT_NEAR(r, 0.75, 1e-9) << "beside the box: its facing edge";
    FreeDistancesSchematic(&state->queries, 2, 0.01, 1, 1, &r, &l, &u, &d, nullptr);
    EXPECT_NEAR(d, 0.75, 1e-9);
    FreeDistancesSchematic(&state->queries, 2, 0.01, 0, 1, &r, &l, &u, &d, nullptr);
    EXPECT_EQ(r, kNoObstacle) << "diagonal to the box: nothing";
    // Inside the box its pin blocks (radius 0.03 + half the track).
    FreeDistancesSchematic(&state->queries, 2, 0.01, 1.0, 0, &r, &l, &u, &d, nullptr);
    EXPECT_EQ(r, kNoObstacle);
    EXPECT_NEAR(l, 0.2 - 0.035, 1e-9);
}

// Random boards: a track of width w moved from the point along each
// direction by the free distance keeps its clearances to every obstacle,
// and a little farther touches the obstacle named (contact tests).
TEST_F(FreeDistanceTest, RandomBoardsAgreeWithTheContactTests) {
    std::mt19937 rng(10113);
    std::uniform_real_distribution<double> at(0, 2), small(0.01, 0.08), turn(0, 1);
    Cell* signals[3] = {Signal("A"), Signal("B"), Signal("C")};
    for (int board = 0; board < 6; board++) {
        ClearItems();
        for (int i = 0; i < 60; i++) {
            Cell* item;
            Cell* signal = signals[rng() % 3];
            if (rng() % 2) {
                double x = at(rng), y = at(rng), len = small(rng) * 5, dir = turn(rng) * kTwoPi;
                item = Line(x, y, x + len * std::cos(dir), y + len * std::sin(dir), uint16_t(1 + rng() % 2),
                            small(rng) / 2);
            } else {
                static const uint8_t types[] = {1, 2, 3, 5, 6};
                item = SizedPad(head, at(rng), at(rng), types[rng() % 5], uint16_t(1 + rng() % 2), small(rng),
                                small(rng));
                if (rng() % 2) ChainAppendValue(LastNumberCell(item), kPadRotation, 6, WordOf(turn(rng)), WordOfInt(0));
            }
            WithSignal(item, signal);
        }
        RouterState& s = State(0.008, 0.012);
        for (int q = 0; q < 40; q++) {
            double x = at(rng), y = at(rng), w = small(rng) / 3;
            uint16_t layer = uint16_t(1 + rng() % 2);
            Cell* signal = signals[rng() % 3];
            // A candidate track from the point by t along the direction, and
            // whether it comes too close to an obstacle by the table.
            auto touches = [&](double ex, double ey, Cell* only) {
                LineData track = {};
                track.kind = kItemLine;
                track.layer = layer;
                track.x1 = x;
                track.y1 = y;
                track.x2 = ex;
                track.y2 = ey;
                track.width = w;
                for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
                    if (m->tag == kTagHeaderRecord || (only && m != only)) continue;
                    if (ItemSignal(m) == signal) continue;
                    if (m->tag == kItemLine) {
                        if (m->value != layer) continue;
                        LineData line;
                        DecodeLine(&line, m);
                        if (LinesTouch(&track, &line, s.queries.lineToLine)) return m;
                    } else if (m->tag == kItemPad) {
                        if ((m->subType & kPadSurface) && m->value != layer) continue;
                        PadData pad;
                        DecodePad(&pad, m);
                        if (LineTouchesPad(&track, &pad, s.queries.lineToPad)) return m;
                    }
                }
                return static_cast<Cell*>(nullptr);
            };
            using Fn = double (*)(RouterState*, uint16_t, double, double, double, Cell**, Cell*);
            const struct {
                Fn fn;
                double dx, dy;
            } dirs[] = {{FreeDistanceRight, 1, 0}, {FreeDistanceLeft, -1, 0}, {FreeDistanceUp, 0, 1},
                        {FreeDistanceDown, 0, -1}};
            for (const auto& dir : dirs) {
                Cell* obstacle = nullptr;
                double d = dir.fn(&s, layer, w, x, y, &obstacle, signal);
                SCOPED_TRACE(testing::Message() << "board " << board << " query " << q << " d " << d);
                if (d == kNoObstacle) {
                    EXPECT_EQ(obstacle, nullptr);
                    EXPECT_EQ(touches(x + dir.dx * 10, y + dir.dy * 10, nullptr), nullptr);
                    continue;
                }
                ASSERT_NE(obstacle, nullptr);
                if (d > 1e-6) {
                    EXPECT_EQ(touches(x + dir.dx * (d - 1e-6), y + dir.dy * (d - 1e-6), nullptr), nullptr);
                }
                EXPECT_EQ(touches(x + dir.dx * (d + 1e-6), y + dir.dy * (d + 1e-6), obstacle), obstacle);
            }
        }
    }
}

}  // namespace
