// Intersection points: both routines turn the problem into a frame where the
// line, or the line of centres, runs along the x axis, so the answer is two
// points mirrored about that axis, turned back and moved into place.
#include "core/intersect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/geometry.h"

int IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                        double* ax, double* ay, double* bx, double* by) {
    double length = std::hypot(x2 - x1, y2 - y1);
    if (length == 0.0) return 0;
    double s = (y2 - y1) / length, c = (x2 - x1) / length;
    double u = x1 - cx, v = y1 - cy;
    RotateBySinCos(u, v, -s, c);                 // the line now runs along y = v
    double d = r * r - v * v;
    double h = d > 0.0 ? std::sqrt(d) : 0.0;
    double px = h, py = v, qx = -h, qy = v;
    RotateBySinCos(px, py, s, c);
    RotateBySinCos(qx, qy, s, c);
    *ax = px + cx;
    *ay = py + cy;
    *bx = qx + cx;
    *by = qy + cy;
    return 1;
}

int IntersectCircles(double ax, double ay, double ra, double bx, double by, double rb,
                     double* x1, double* y1, double* x2, double* y2) {
    double distance = std::hypot(bx - ax, by - ay);
    if (distance == 0.0) return ra == rb ? 2 : 0;
    if (ra + rb < distance) return 0;            // apart
    if (std::fabs(ra - rb) > distance) return 0; // one inside the other
    // With the larger circle first the chord's foot lies beyond its centre
    // towards the other, so f below is never negative.
    if (distance < std::max(ra, rb) && ra < rb) {
        std::swap(ax, bx);
        std::swap(ay, by);
        std::swap(ra, rb);
    }
    double s = (by - ay) / distance, c = (bx - ax) / distance;
    double p = (distance + ra + rb) / 2.0;
    double q = p * (p - distance) * (p - ra) * (p - rb);
    double area = q > 0.0 ? std::sqrt(q) : 0.0;  // Heron: the triangle of both centres and a point
    double h = 2.0 * area / distance;
    double footSquared = ra * ra - h * h;
    double f = footSquared > 0.0 ? std::sqrt(footSquared) : 0.0;
    double px = f, py = h, qx = f, qy = -h;
    RotateBySinCos(px, py, s, c);
    RotateBySinCos(qx, qy, s, c);
    *x1 = px + ax;
    *y1 = py + ay;
    *x2 = qx + ax;
    *y2 = qy + ay;
    return 1;
}

double LineDistanceSquared(double x1, double y1, double x2, double y2, double px, double py) {
    double dx = x2 - x1, dy = y2 - y1, ex = px - x1, ey = py - y1;
    double n = dx * dx + dy * dy;
    double e2 = ex * ex + ey * ey;
    if (n == 0.0) return e2;
    double t = dx * ex + dy * ey;
    double d = e2 - t * t / n;
    return d > 0.0 ? d : 0.0;
}
