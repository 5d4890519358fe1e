// Angles in turns and point geometry. Every angle of an Item is stored in
// turns (1 turn = 360 degrees = 2 pi radians = 400 grads, counter-clockwise
// with y up). Here are the operations that change angle and coordinate cells
// in place, keeping a ratio a ratio, and the small point functions that
// decoding, extents, picking, drawing and output build on. Degenerate input
// (equal points, a whole turn, a zero-length segment, a non-finite angle)
// gives a defined answer, never a NaN.
#pragma once

#include "core/cell.h"

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInverseTwoPi = 0.1591549430918953;

// Display units of an angle (the high nibble of its ValueCell); they change
// only how the value is shown: shown = turns * kAnglePerTurn[unit].
constexpr int kAngleUnitTurns = 0;
constexpr int kAngleUnitDegrees = 1;
constexpr int kAngleUnitRadians = 2;
constexpr int kAngleUnitGrads = 3;
constexpr double kAnglePerTurn[4] = {1.0, 360.0, kTwoPi, 400.0};

// ---- Value operations on one ValueCell: a double, or a ratio whose
// numerator is changed in 32-bit floats with the denominator as the value of
// one turn (a denominator of 0: the numerator counts in turns). The sub-type
// is never changed. Each wraps at most once, so an argument outside (-1, 2)
// can leave the value outside [0, 1); a value that a wrap would round up to
// a whole turn is stored as 0. A null cell or the ZeroCell is refused: the
// answer is 0 and nothing changes.

// Stores the angle, wrapped into one turn.
int SetTurns(Cell* cell, double turns);
// Adds the angle; subtracts one turn once when the sum reaches a whole turn.
// A negative sum stays negative.
int AddTurns(Cell* cell, double turns);
// Replaces the angle a by axis - a, adding one turn once when below 0.
int ReflectTurns(Cell* cell, double axis);
// Replaces the plain double v by 2 * centre - v (by -v when the centre is 0)
// and answers it; 0.0 when refused.
double ReflectCoordinate(Cell* cell, double centre);
// Turns the point held in two plain-double cells about the centre by the
// angle of the given sine and cosine; 0 when either cell is refused.
int RotatePointCells(Cell* xCell, Cell* yCell, double centreX, double centreY, double sine, double cosine);

// ---- Point geometry. All doubles, angles in turns.

// The angle brought into [0, 1); a non-finite angle gives 0.
double NormalizeTurns(double turns);
// sin(2 pi angle) and cos(2 pi angle) into the outputs that are not null;
// exact at the quarter turns; a non-finite angle counts as 0.
void TurnSinCos(double* sine, double* cosine, double turns);
// x' = x c - y s, y' = x s + y c.
inline void RotateBySinCos(double& x, double& y, double sine, double cosine) {
    double rx = x * cosine - y * sine;
    double ry = x * sine + y * cosine;
    x = rx;
    y = ry;
}
// Turns the point about the origin; nothing when the angle is exactly 0.
void RotatePointTurns(double& x, double& y, double turns);
// The direction from the first point to the second, in [0, 1); 0 for equal
// points.
double DirectionTurns(double x0, double y0, double x1, double y1);
// The point at the radius in the direction of the angle (normalised first).
void PolarTurns(double& x, double& y, double radius, double turns);
// PolarTurns; then y scaled by the aspect when it is not 0; then turned by
// the rotation when it is not 0.
void EllipsePoint(double& x, double& y, double radius, double turns, double aspect, double rotation);
double PointDistance(double x0, double y0, double x1, double y1);
// The squared distance from P to the segment A-B (to A when A = B); never
// negative.
double SegmentDistanceSquared(double x0, double y0, double x1, double y1, double px, double py);
