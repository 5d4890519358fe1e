// Angles in turns and point geometry: setting, adding and reflecting angles
// in double and ratio cells (a ratio stays a ratio), refusals of the null
// cell and the ZeroCell, coordinates mirrored and turned in place, and the
// point functions with their degenerate cases (equal points, whole turns,
// zero-length segments, non-finite angles), which must never give a NaN.
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/items.h"

namespace geometry_test {

// Zero-initialising first leaves the link and word B empty, so the cell stands alone. Any
// precision other than kRatioPrecision makes word A a double, which is how the tests read it back.
Cell DoubleCell(double v, int precision = 6, int unit = 1) {
    Cell c = {};
    c.tag = 6;
    c.subType = ValueSubType(precision, unit);
    c.a = WordOf(v);
    return c;
}

// The precision field alone marks the cell as a ratio. Word A then holds the numerator and word B
// the denominator, both as floats, so expected numerators are compared at float accuracy.
Cell RatioCell(float numerator, float denominator) {
    Cell c = {};
    c.tag = 6;
    c.subType = ValueSubType(kRatioPrecision, 1);
    c.a = WordOfFloat(numerator);
    c.b = WordOfFloat(denominator);
    return c;
}

enum Op { kSet, kAdd, kReflect };

// Lets one table drive the three angle functions. An operation outside the enum would give 0 and
// fail the row, because each row expects 1.
int Apply(Op op, Cell* cell, double argument) {
    switch (op) {
    case kSet: return SetTurns(cell, argument);
    case kAdd: return AddTurns(cell, argument);
    case kReflect: return ReflectTurns(cell, argument);
    }
    return 0;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();


// ---- Angle cells

TEST(TurnCells, DoublesWrapOnce) {
    // Setting and adding take off at most one turn: 2.5 becomes 1.5, and 0.9 + 1.3 = 2.2 becomes
    // 1.2. Setting lifts a negative angle by one turn, but adding leaves 0.1 - 0.25 at -0.15. For
    // -1e-20 the lift rounds to exactly 1.0, which must come out as 0. Reflecting gives argument
    // minus stored angle, so the argument is twice the axis direction: 0.5 - 0.25 = 0.25, and 0 -
    // 0.75 is lifted to 0.25.
    struct Case {
        const char* name;
        Op op;
        double stored;
        double argument;
        double expected;
    } cases[] = {
        {"set -0.25", kSet, 0.3, -0.25, 0.75},
        {"set a whole turn", kSet, 0.3, 1.0, 0.0},
        {"set 2.5 wraps only once", kSet, 0.3, 2.5, 1.5},
        {"set -1e-20 is not a whole turn", kSet, 0.3, -1e-20, 0.0},
        {"add 0.2 to 0.9", kAdd, 0.9, 0.2, 0.1},
        {"add -0.25 to 0.1 stays negative", kAdd, 0.1, -0.25, -0.15},
        {"add 1.3 to 0.9 wraps only once", kAdd, 0.9, 1.3, 1.2},
        {"add up to exactly one turn", kAdd, 0.75, 0.25, 0.0},
        {"reflect 0.75 about 0", kReflect, 0.75, 0.0, 0.25},
        {"reflect 0.25 about 0.5", kReflect, 0.25, 0.5, 0.25},
        {"reflect onto the axis", kReflect, 0.5, 0.5, 0.0},
        {"reflect just past the axis", kReflect, 0.5 + 1e-17, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell cell = DoubleCell(c.stored);
        EXPECT_EQ(Apply(c.op, &cell, c.argument), 1);
        EXPECT_NEAR(CellDouble(&cell), c.expected, 1e-12);
        // Precision and unit must survive the change of value, or the number would be read or
        // shown differently afterwards.
        EXPECT_EQ(cell.subType, ValueSubType(6, 1));
    }
}

TEST(TurnCells, RatiosChangeTheirNumerator) {
    // The new numerator is the wrapped angle times the old denominator: 3/4 + 0.5 = 1.25 wraps to
    // 0.25, and 0.25 * 4 = 1. With denominator 0 the numerator itself is the angle in turns. With
    // a negative denominator the wrap must look at the quotient, not at the numerator's sign:
    // -3/-4 + 0.5 wraps to 0.25, stored as -1 over -4.
    struct Case {
        const char* name;
        Op op;
        float numerator, denominator;
        double argument;
        float expectedNumerator;
    } cases[] = {
        {"add 0.5 to 3/4", kAdd, 3, 4, 0.5, 1},
        {"add -0.5 to 1/4 stays negative", kAdd, 1, 4, -0.5, -1},
        {"set 0.5 in eighths", kSet, 1, 8, 0.5, 4},
        {"set -0.25 in quarters", kSet, 1, 4, -0.25, 3},
        {"set a whole turn", kSet, 1, 3, 1.0, 0},
        {"reflect 1/4 about 0", kReflect, 1, 4, 0.0, 3},
        {"reflect 3/8 about 0.25", kReflect, 3, 8, 0.25, 7},
        {"denominator 0: set in turns", kSet, 5, 0, -0.25, 0.75f},
        {"denominator 0: add in turns", kAdd, 0.5f, 0, 0.75, 0.25f},
        {"denominator 0: reflect in turns", kReflect, 0.25f, 0, 0.0, 0.75f},
        {"negative denominator: set wraps by the value", kSet, 1, -4, -0.25, -3},
        {"negative denominator: add wraps by the value", kAdd, -3, -4, 0.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell cell = RatioCell(c.numerator, c.denominator);
        // Taken before the call, so the check below compares with what the cell really held.
        uint8_t subType = cell.subType;
        EXPECT_EQ(Apply(c.op, &cell, c.argument), 1);
        EXPECT_FLOAT_EQ(RatioNumerator(&cell), c.expectedNumerator);
        EXPECT_EQ(RatioDenominator(&cell), c.denominator);   // kept, and still a ratio
        EXPECT_EQ(cell.subType, subType);
    }
    // The wrapped value reads back through the ValueCell reader.
    Cell quarters = RatioCell(1, 4);
    SetTurns(&quarters, -0.25);
    EXPECT_DOUBLE_EQ(GetCellValue(&quarters), 0.75);
}

TEST(TurnCells, RefuseTheNullCellAndTheZeroCell) {
    // The cast is needed because the elements of a braced list in a range-for must share one type,
    // and a bare nullptr is not a Cell*.
    for (Cell* refused : {static_cast<Cell*>(nullptr), &ZeroCell}) {
        EXPECT_EQ(SetTurns(refused, 0.5), 0);
        EXPECT_EQ(AddTurns(refused, 0.5), 0);
        EXPECT_EQ(ReflectTurns(refused, 0.5), 0);
        // This function returns the new coordinate instead of a success flag, so a refusal shows
        // as 0.0 and cannot be told from a coordinate that lands on 0.
        EXPECT_EQ(ReflectCoordinate(refused, 2.0), 0.0);
    }
    Cell x = DoubleCell(1), y = DoubleCell(2);
    // Sine 1 and cosine 0 would take (1, 2) to (-2, 1), so a half-done turn would show in the
    // cells checked below.
    EXPECT_EQ(RotatePointCells(&ZeroCell, &y, 0, 0, 1, 0), 0);
    EXPECT_EQ(RotatePointCells(&x, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(CellDouble(&x), 1.0);   // nothing turned when either is refused
    EXPECT_EQ(CellDouble(&y), 2.0);
    // ZeroCell is shared as the default for missing attributes. A single byte written to it would
    // change what other items read, hence the comparison of the whole cell.
    Cell zero = {};
    EXPECT_EQ(std::memcmp(&ZeroCell, &zero, sizeof zero), 0);
}

// ---- Coordinate cells

TEST(CoordinateCells, MirrorAndTurnInPlace) {
    Cell v = DoubleCell(3);
    // Here the argument is the axis itself and the result is 2 * 1 - 3 = -1, unlike ReflectTurns,
    // which subtracts the stored angle from its argument once.
    EXPECT_EQ(ReflectCoordinate(&v, 1.0), -1.0);
    EXPECT_EQ(CellDouble(&v), -1.0);
    Cell w = DoubleCell(3);
    EXPECT_EQ(ReflectCoordinate(&w, 0.0), -3.0);

    // A quarter turn about (1, 1) takes (3, 1) to (1, 3) exactly.
    Cell x = DoubleCell(3), y = DoubleCell(1);
    double s, c;
    TurnSinCos(&s, &c, 0.25);
    EXPECT_EQ(RotatePointCells(&x, &y, 1, 1, s, c), 1);
    EXPECT_EQ(CellDouble(&x), 1.0);
    EXPECT_EQ(CellDouble(&y), 3.0);
    // The cells now hold (1, 3), which lies 2 away from the centre in direction 0.25. A third of a
    // turn has no exact sine, so distance and direction are checked within a tolerance instead of
    // the coordinates.
    TurnSinCos(&s, &c, 1.0 / 3.0);
    RotatePointCells(&x, &y, 1, 1, s, c);
    EXPECT_NEAR(PointDistance(1, 1, CellDouble(&x), CellDouble(&y)), 2.0, 1e-12);
    EXPECT_NEAR(DirectionTurns(1, 1, CellDouble(&x), CellDouble(&y)), 0.25 + 1.0 / 3.0, 1e-12);
}

// ---- Point geometry

TEST(PointGeometry, DirectionsInOneTurn) {
    // Results lie from 0 up to but not including 1. The direction to (1, -1e-300) is a tiny
    // negative angle that rounds to 1.0 when lifted by a turn, so it has to fold back to 0.
    struct Case {
        const char* name;
        double x1, y1;
        double expected;
    } cases[] = {
        {"east", 1, 0, 0.0},  {"north", 0, 1, 0.25}, {"west", -1, 0, 0.5},
        {"south", 0, -1, 0.75}, {"equal points", 0, 0, 0.0}, {"south-east", 1, -1, 0.875},
        {"just below east", 1, -1e-300, 0.0}, {"NaN", kNaN, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d = DirectionTurns(0, 0, c.x1, c.y1);
        EXPECT_EQ(d, c.expected);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit needs a check of its own.
        EXPECT_FALSE(std::signbit(d));
    }
}

TEST(PointGeometry, PolarAndEllipsePoints) {
    // The order of steps matters: radius 2 at a quarter turn is (0, 2), aspect 0.5 squeezes it to
    // (0, 1), and only then does the quarter rotation give (-1, 0). At 1e300 subtracting 1 changes
    // nothing, so a wrap that took off turns one by one would never end.
    struct Case {
        const char* name;
        double radius, turns, aspect, rotation;
        double x, y;
    } cases[] = {
        {"angle -1.25 is 0.75", 2, -1.25, 0, 0, 0, -2},
        {"a whole turn", 2, 1.0, 0, 0, 2, 0},
        {"a huge angle ends", 2, 1e300, 0, 0, 2, 0},
        {"an infinite angle counts as 0", 2, kInf, 0, 0, 2, 0},
        {"a NaN angle counts as 0", 2, kNaN, 0, 0, 2, 0},
        {"one eighth", std::sqrt(2.0), 0.125, 0, 0, 1, 1},
        {"aspect 0 is the circle", 1, 0.25, 0, 0, 0, 1},
        {"aspect squeezes y", 2, 0.25, 0.5, 0, 0, 1},
        {"then the rotation turns it", 2, 0.25, 0.5, 0.25, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects -99, so an output left unwritten fails.
        double x = -99, y = -99;
        EllipsePoint(x, y, c.radius, c.turns, c.aspect, c.rotation);
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
        // Without squeeze and rotation both functions must agree exactly, not just within the
        // tolerance.
        if (c.aspect == 0 && c.rotation == 0) {
            double px, py;
            PolarTurns(px, py, c.radius, c.turns);
            EXPECT_EQ(px, x);
            EXPECT_EQ(py, y);
        }
    }
}

TEST(PointGeometry, SinCosAndRotation) {
    double s = 7, c = 7;
    TurnSinCos(&s, &c, 0.5);
    // The library sine of pi is about 1.2e-16, so quarter turns need exact results for
    // axis-aligned points to stay on their axis.
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, -1.0);
    TurnSinCos(&s, &c, -0.25);
    EXPECT_EQ(s, -1.0);
    EXPECT_EQ(c, 0.0);
    // Either output may be null when only the other is wanted. One twelfth of a turn is 30
    // degrees, with sine 0.5.
    TurnSinCos(&s, nullptr, 1.0 / 12.0);
    EXPECT_NEAR(s, 0.5, 1e-15);
    TurnSinCos(nullptr, &c, 1.0 / 6.0);
    EXPECT_NEAR(c, 0.5, 1e-15);
    TurnSinCos(nullptr, nullptr, 0.3);   // no outputs, no harm

    double x = 1, y = 2;
    // The new x is 1 * 0 - 2 * 1 = -2 and the new y is 1 * 1 + 2 * 0 = 1. Using the new x for y
    // would give -2 instead.
    RotateBySinCos(x, y, 1, 0);   // both read before either is written
    EXPECT_EQ(x, -2.0);
    EXPECT_EQ(y, 1.0);
    RotatePointTurns(x, y, 0.0);
    EXPECT_EQ(x, -2.0);
    // Three quarters complete the quarter turn made above, so the point returns to (1, 2) exactly.
    RotatePointTurns(x, y, 0.75);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    RotatePointTurns(x, y, 1.0);   // a whole turn is the identity
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);

    EXPECT_EQ(NormalizeTurns(-1e-20), 0.0);
    // Drops as many whole turns as there are, where SetTurns takes off just one.
    EXPECT_EQ(NormalizeTurns(3.25), 0.25);
    EXPECT_EQ(NormalizeTurns(-kInf), 0.0);
}

TEST(PointGeometry, SegmentDistances) {
    // The projection is clamped to the segment: (6, 0) is measured from B, giving 2 * 2 = 4. For
    // the tiny segment the squared length 1e-400 underflows to 0, so dividing by it must be
    // avoided and the distance to the end point taken. On the skew line the point lies 0.3 of the
    // way along.
    struct Case {
        const char* name;
        double x0, y0, x1, y1, px, py;
        double expected;
    } cases[] = {
        {"beside the middle", 0, 0, 4, 0, 2, 3, 9},
        {"before A", 0, 0, 4, 0, -1, 1, 2},
        {"beyond B", 0, 0, 4, 0, 6, 0, 4},
        {"on the segment", 0, 0, 4, 4, 1, 1, 0},
        {"ends coincide", 1, 1, 1, 1, 4, 5, 25},
        {"tiny segment underflows", 0, 0, 1e-200, 0, 1, 0, 1},
        {"on a long skew line", 0.1, 0.7, 1e8 + 0.1, 3e8 + 0.7, 0.1 + 3e7, 0.7 + 9e7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d = SegmentDistanceSquared(c.x0, c.y0, c.x1, c.y1, c.px, c.py);
        // A result slightly below 0 from rounding would turn into NaN under a square root.
        EXPECT_GE(d, 0.0);
        // The tolerance grows with the result: 1e-9 for an expected 0, 2.6e-8 for 25.
        EXPECT_NEAR(d, c.expected, 1e-9 * (1 + c.expected));
    }
    EXPECT_EQ(PointDistance(1, 1, 4, 5), 5.0);
    EXPECT_EQ(PointDistance(2, 2, 2, 2), 0.0);
}

}  // namespace geometry_test
