// Tests of the intersection points: lines through, along and beside a
// circle, in both directions; circles crossing, touching, nested and equal;
// the distance from an infinite line.
#include "core/intersect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The line is given by two points and the circle by centre and radius. The points a and b are
// compared in order, so swapped results fail.
struct LineCircleCase {
    const char* name;
    double x1, y1, x2, y2, cx, cy, r;
    int answer;
    double ax, ay, bx, by;
};

TEST(IntersectTest, LineAndCircle) {
    // The first point is the one farther along the direction from point 1 to point 2, which is why
    // reversing the line swaps them. Answer 1 does not mean the line meets the circle: a miss also
    // gives 1, with the foot of the perpendicular in both points, here (0, 5) for a circle of
    // radius 1.
    const LineCircleCase cases[] = {
        {"through the centre", -2, 0, 2, 0, 0, 0, 1, 1, 1, 0, -1, 0},
        {"reversed: the points swap", 2, 0, -2, 0, 0, 0, 1, 1, -1, 0, 1, 0},
        {"tangent gives the point twice", -2, 1, 2, 1, 0, 0, 1, 1, 0, 1, 0, 1},
        {"a miss gives the foot twice", -2, 5, 2, 5, 0, 0, 1, 1, 0, 5, 0, 5},
        {"beyond the segment's ends", 10, 3, 11, 3, 0, 3, 2, 1, 2, 3, -2, 3},
        {"slanted, moved circle", 0, 0, 1, 1, 1, 1, std::sqrt(2.0), 1, 2, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double ax = 99, ay = 99, bx = 99, by = 99;
        ASSERT_EQ(IntersectLineCircle(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r, &ax, &ay, &bx, &by), c.answer);
        EXPECT_NEAR(ax, c.ax, 1e-12);
        EXPECT_NEAR(ay, c.ay, 1e-12);
        EXPECT_NEAR(bx, c.bx, 1e-12);
        EXPECT_NEAR(by, c.by, 1e-12);
    }
    double ax = 99, ay = 99, bx = 99, by = 99;
    // Two equal points give no direction, so the answer is 0 and the outputs keep their 99s, which
    // the sum below confirms.
    EXPECT_EQ(IntersectLineCircle(0, 0, 0, 0, 0, 0, 1, &ax, &ay, &bx, &by), 0);
    EXPECT_EQ(ax + ay + bx + by, 4 * 99.0);
}

// Answer 0 means no common point, 1 means the points are filled in, and 2 means the circles are
// the same. The expected points count only for answer 1.
struct CirclesCase {
    const char* name;
    double ax, ay, ra, bx, by, rb;
    int answer;
    double x1, y1, x2, y2;
};

TEST(IntersectTest, TwoCircles) {
    const double h = std::sqrt(0.75);
    // The first point lies to the left when looking from the first centre to the second. With
    // centres (0, 0) and (0, 8) and radii 5, the chord crosses at height 4 and its half length is
    // sqrt(25 - 16) = 3, so (-3, 4) comes before (3, 4).
    const CirclesCase cases[] = {
        {"equal radii crossing", 0, 0, 1, 1, 0, 1, 1, 0.5, h, 0.5, -h},
        {"touching outside", 0, 0, 1, 2, 0, 1, 1, 1, 0, 1, 0},
        {"touching inside, larger first", 0, 0, 2, 1, 0, 1, 1, 2, 0, 2, 0},
        {"touching inside, larger second", 1, 0, 1, 0, 0, 2, 1, 2, 0, 2, 0},
        {"same circle", 3, 4, 1, 3, 4, 1, 2, 0, 0, 0, 0},
        {"same centre, other radius", 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0},
        {"one inside the other", 0, 0, 3, 1, 0, 1, 0, 0, 0, 0, 0},
        {"apart", 0, 0, 1, 3, 0, 1, 0, 0, 0, 0, 0},
        {"vertical line of centres", 0, 0, 5, 0, 8, 5, 1, -3, 4, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(IntersectCircles(c.ax, c.ay, c.ra, c.bx, c.by, c.rb, &x1, &y1, &x2, &y2), c.answer);
        if (c.answer != 1) continue;
        EXPECT_NEAR(x1, c.x1, 1e-9);
        EXPECT_NEAR(y1, c.y1, 1e-9);
        EXPECT_NEAR(x2, c.x2, 1e-9);
        EXPECT_NEAR(y2, c.y2, 1e-9);
        // Both points lie on both circles.
        EXPECT_NEAR(std::hypot(x1 - c.ax, y1 - c.ay), c.ra, 1e-9);
        EXPECT_NEAR(std::hypot(x2 - c.bx, y2 - c.by), c.rb, 1e-9);
    }
}

// Equal points leave no line, and the squared distance to that point is returned: 3 * 3 + 4 * 4 =
// 25.
TEST(IntersectTest, LineDistance) {
    EXPECT_DOUBLE_EQ(LineDistanceSquared(0, 0, 2, 0, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(LineDistanceSquared(0, 0, 2, 0, 7, -3), 9.0);   // beyond the points: the infinite line
    EXPECT_DOUBLE_EQ(LineDistanceSquared(0, 0, 0, 0, 3, 4), 25.0);
    EXPECT_NEAR(LineDistanceSquared(0, 0, 1, 1, 1, 0), 0.5, 1e-15);
}

}  // namespace
