// The surface-mount power and ground pass: every surface pad of a signal
// that has a plane layer (a Copper or Plane layer named exactly like the
// signal) gets a short track on its own layer to a via just beyond its
// edge, the via on the plane layer. Pads in a row or column of a package
// hang on their corner pad's via by tracks. Pads without room stay
// unconnected. Every track and via keeps its clearances.
#pragma once

#include "nets/router/routerstate.h"

// Directions of a fan-out, packed four bits each, first in the lowest bits.
enum FanOutDirection : int {
    kFanOutNone = 0,
    kFanOutUp = 2,
    kFanOutLeft = 4,
    kFanOutDown = 6,
    kFanOutRight = 8,
};

// Edge flags of a pad against the bounds of its Component's pad centres.
constexpr int kEdgeLeft = 1;
constexpr int kEdgeRight = 2;
constexpr int kEdgeBottom = 4;
constexpr int kEdgeTop = 8;

// The directions a pad of the pattern with those edge flags tries, packed
// (0: none), and the direction its chain of neighbours runs (kFanOutNone:
// no chain).
int FanOutDirections(int patternCode, int edgeFlags, int* chain);

// The pass; the counts go to the "SMT Power & Ground Pins:" line.
PassCounts RouteSmtPowerGround(RouterState* state);
