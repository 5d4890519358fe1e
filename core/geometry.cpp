// Angles in turns and point geometry: the in-place operations on angle and
// coordinate cells that rotating and mirroring grabbed items use, and the
// point functions beneath the decoders, extents, picking and drawing. A ratio
// cell is changed on its numerator only, so what the user typed as a
// fraction stays a fraction.
#include "core/geometry.h"

#include <cmath>

#include "core/items.h"

namespace {

bool Refused(const Cell* cell) { return !cell || IsZeroCell(cell); }

// The numerator per turn of a ratio cell: its denominator, or 1 when that is
// 0. `sign` orders a negative denominator like a positive one, so "a whole
// turn or more" means n / turn >= 1 either way.
struct RatioTurn {
    float turn;
    float sign;
};

RatioTurn RatioTurnOf(const Cell* cell) {
    float d = RatioDenominator(cell);
    if (d == 0.0f) return RatioTurn{1.0f, 1.0f};
    return RatioTurn{d, d < 0.0f ? -1.0f : 1.0f};
}

bool AtLeastOneTurn(float n, RatioTurn t) { return n * t.sign >= t.turn * t.sign; }
bool BelowZero(float n, RatioTurn t) { return n * t.sign < 0.0f; }

// Adds one turn to a value below 0. A tiny negative value would round up to
// exactly one turn, which is the same direction as 0.
double LiftBelowZero(double v) {
    if (v < 0.0) {
        v += 1.0;
        if (v >= 1.0) v = 0.0;
    }
    return v;
}

float LiftBelowZero(float n, RatioTurn t) {
    if (BelowZero(n, t)) {
        n += t.turn;
        if (AtLeastOneTurn(n, t)) n = 0.0f;
    }
    return n;
}

}  // namespace

int SetTurns(Cell* cell, double turns) {
    if (Refused(cell)) return 0;
    if (!IsRatioCell(cell)) {
        double v = turns;
        if (v >= 1.0) v -= 1.0;
        SetCellDouble(cell, LiftBelowZero(v));
        return 1;
    }
    RatioTurn t = RatioTurnOf(cell);
    float n = float(double(t.turn) * turns);
    if (AtLeastOneTurn(n, t)) n -= t.turn;
    SetRatioNumerator(cell, LiftBelowZero(n, t));
    return 1;
}

int AddTurns(Cell* cell, double turns) {
    if (Refused(cell)) return 0;
    if (!IsRatioCell(cell)) {
        double v = CellDouble(cell) + turns;
        if (v >= 1.0) v -= 1.0;
        SetCellDouble(cell, v);
        return 1;
    }
    RatioTurn t = RatioTurnOf(cell);
    float n = float(double(RatioNumerator(cell)) + double(t.turn) * turns);
    if (AtLeastOneTurn(n, t)) n -= t.turn;
    SetRatioNumerator(cell, n);
    return 1;
}

int ReflectTurns(Cell* cell, double axis) {
    if (Refused(cell)) return 0;
    if (!IsRatioCell(cell)) {
        SetCellDouble(cell, LiftBelowZero(axis - CellDouble(cell)));
        return 1;
    }
    RatioTurn t = RatioTurnOf(cell);
    float n = float(double(t.turn) * axis - double(RatioNumerator(cell)));
    SetRatioNumerator(cell, LiftBelowZero(n, t));
    return 1;
}

double ReflectCoordinate(Cell* cell, double centre) {
    if (Refused(cell)) return 0.0;
    double v = CellDouble(cell);
    v = centre == 0.0 ? -v : 2.0 * centre - v;
    SetCellDouble(cell, v);
    return v;
}

int RotatePointCells(Cell* xCell, Cell* yCell, double centreX, double centreY, double sine, double cosine) {
    if (Refused(xCell) || Refused(yCell)) return 0;
    double dx = CellDouble(xCell) - centreX;
    double dy = CellDouble(yCell) - centreY;
    RotateBySinCos(dx, dy, sine, cosine);
    SetCellDouble(xCell, centreX + dx);
    SetCellDouble(yCell, centreY + dy);
    return 1;
}

// ---- Point geometry

double NormalizeTurns(double turns) {
    if (!std::isfinite(turns)) return 0.0;
    // The same as adding or subtracting whole turns one at a time, without a
    // loop that a huge angle would never finish.
    double v = turns - std::floor(turns);
    return v >= 1.0 ? 0.0 : v;
}

void TurnSinCos(double* sine, double* cosine, double turns) {
    double a = NormalizeTurns(turns);
    double quarters = a * 4.0;
    double s, c;
    if (quarters == std::floor(quarters)) {
        // Quarter turns exactly, so that turning an item by 90 degrees leaves
        // its coordinates free of rounding noise.
        static const double kQuarterSin[4] = {0.0, 1.0, 0.0, -1.0};
        static const double kQuarterCos[4] = {1.0, 0.0, -1.0, 0.0};
        int q = int(quarters);
        s = kQuarterSin[q];
        c = kQuarterCos[q];
    } else {
        s = std::sin(kTwoPi * a);
        c = std::cos(kTwoPi * a);
    }
    if (sine) *sine = s;
    if (cosine) *cosine = c;
}

void RotatePointTurns(double& x, double& y, double turns) {
    if (turns == 0.0) return;
    double s, c;
    TurnSinCos(&s, &c, turns);
    RotateBySinCos(x, y, s, c);
}

double DirectionTurns(double x0, double y0, double x1, double y1) {
    if (x0 == x1 && y0 == y1) return 0.0;
    double d = std::atan2(y1 - y0, x1 - x0) / kTwoPi;
    if (d < 0.0) d += 1.0;
    // Rounding can lift a tiny negative direction to a whole turn; NaN
    // coordinates have no direction.
    return d >= 0.0 && d < 1.0 ? d + 0.0 : 0.0;
}

void PolarTurns(double& x, double& y, double radius, double turns) {
    double s, c;
    TurnSinCos(&s, &c, turns);
    x = radius * c;
    y = radius * s;
}

void EllipsePoint(double& x, double& y, double radius, double turns, double aspect, double rotation) {
    PolarTurns(x, y, radius, turns);
    if (aspect != 0.0) y *= aspect;
    if (rotation != 0.0) RotatePointTurns(x, y, rotation);
}

double PointDistance(double x0, double y0, double x1, double y1) {
    double dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

double SegmentDistanceSquared(double x0, double y0, double x1, double y1, double px, double py) {
    double ux = x1 - x0, uy = y1 - y0;
    double wx = px - x0, wy = py - y0;
    double g = ux * wx + uy * wy;
    double w2 = wx * wx + wy * wy;
    if (g <= 0.0) return w2;               // before A, or A = B
    double h = ux * ux + uy * uy;
    if (g >= h) {                          // beyond B; also h = 0 after underflow
        double bx = px - x1, by = py - y1;
        return bx * bx + by * by;
    }
    double d = w2 - g * g / h;
    return d > 0.0 ? d : 0.0;              // rounding near the line can go below 0
}
