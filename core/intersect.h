// Exact intersection points of lines and circles, and the distance of a
// point from an infinite line: what the clipping of outline pieces and the
// copper contact tests need to find where a straight or round edge is cut.
// Plain doubles in document units, no allocation, no state.
#pragma once

// The two points where the infinite line through (x1, y1)-(x2, y2) meets the
// circle about (cx, cy) of radius r: the first ahead along the line's
// direction, the second behind. A tangent gives the touching point twice,
// and a line that misses the circle gives the foot of the perpendicular from
// the centre twice, so a caller that needs a real crossing compares the
// line's distance from the centre with r first. Answers 1 with both points
// written; 0 with nothing written when the two line points coincide.
int IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                        double* ax, double* ay, double* bx, double* by);

// The common points of the circle about (ax, ay) of radius ra and the circle
// about (bx, by) of radius rb. Answers 0 when they have none (apart, or one
// inside the other), 2 when they are the same circle (nothing written), else
// 1 with two points written: in the frame from the larger circle's centre
// towards the other's, the one to the left first. Touching circles give the
// touching point twice.
int IntersectCircles(double ax, double ay, double ra, double bx, double by, double rb,
                     double* x1, double* y1, double* x2, double* y2);

// The squared distance of (px, py) from the infinite line through (x1, y1)
// and (x2, y2); from (x1, y1) when the two line points coincide. Never
// negative.
double LineDistanceSquared(double x1, double y1, double x2, double y2, double px, double py);
