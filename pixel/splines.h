// Interpolation kernels on four equally spaced samples p0 to p3: the value
// at t between p1 (t = 0) and p2 (t = 1). Shared by the image corrections
// and the point plot's curves.
#pragma once

// The Catmull-Rom cubic; p1 for t <= 0, p2 for t >= 1.
double CubicSpline4(double t, double p0, double p1, double p2, double p3);
// As CubicSpline4, but between the ends raised to at least the smaller of
// p1 and p2 (an overshoot above both stays).
double CubicSpline4Clamped(double t, double p0, double p1, double p2, double p3);
// A quintic through p1 and p2 with the Catmull-Rom slopes there and its
// second derivative matched at both ends; p1 for t <= 0, p2 for t >= 1.
double QuinticSpline4(double t, double p0, double p1, double p2, double p3);
