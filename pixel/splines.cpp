// The four-sample interpolation kernels.
#include "pixel/splines.h"

// Catmull-Rom cubic: the slopes at p1 and p2 are (p2 - p0) / 2 and (p3 - p1) / 2, so adjoining
// spans join without a kink.
double CubicSpline4(double t, double p0, double p1, double p2, double p3) {
    if (t <= 0) return p1;
    if (t >= 1) return p2;
    double a = (p2 - p0) / 2;
    double b = p0 - (p3 - 4 * p2 + 5 * p1) / 2;
    double c = (p3 - p0 - 3 * p2 + 3 * p1) / 2;
    return ((c * t + b) * t + a) * t + p1;
}

double CubicSpline4Clamped(double t, double p0, double p1, double p2, double p3) {
    double v = CubicSpline4(t, p0, p1, p2, p3);
    if (t <= 0 || t >= 1) return v;
    // Cuts undershoot only: 10, 0, 0, 10 at t = 0.5 gives -1.25, returned as 0; overshoot stays.
    double floor = p1 < p2 ? p1 : p2;
    return v < floor ? floor : v;
}

double QuinticSpline4(double t, double p0, double p1, double p2, double p3) {
    if (t <= 0) return p1;
    if (t >= 1) return p2;
    double h = p0 - 3 * (p1 - p2) - p3;
    double t2 = t * t, t3 = t2 * t;
    // The h term is zero at both ends; it brings the second derivative at p2 to p1 - 2 p2 + p3, so
    // curvature also matches the next span.
    return p1 + t * (p2 - p0) / 2 + t2 * ((p0 + p2) / 2 - p1) + h * (1.5 * t3 - 2.5 * t3 * t + t3 * t2);
}
