// The offset routes pass: short rat lines whose ends are not aligned get a
// route of straight runs joined by 45 degree bevels: one jog between two
// runs along x or y, a chamfered elbow, a diagonal leg out of or into a
// square pad, legs out of both pads, a step with a middle segment, or a
// diagonal exit from a square pad followed by a jog. Every track a shape
// adds has passed the clearance test first; a shape that fails adds
// nothing.
#pragma once

#include "core/cell.h"
#include "nets/router/routerstate.h"

// Rat lines cheaper than this are taken.
constexpr float kOffsetCostLimit = 2.5f;

PassCounts RouteOffsetPass(RouterState* state);

// The shapes, each tried on one layer with the rat line's ends and the
// half-sizes of the pads there (0 without a pad); the tracks go in front of
// the rat line. 1 when the tracks were added, else 0 with nothing added.
// The jogs and steps take the half-sizes along their own axis only.
int TryOffsetJogX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double a1, double a2);
int TryOffsetJogY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double a1, double a2);
int TryDiagonalExitThenJog(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2,
                           double y2, double hx1, double hy1, double hx2, double hy2);
int TryChamferedElbow(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                      double hx1, double hy1, double hx2, double hy2);
int TryDiagonalLegRoute(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2,
                        double y2, double hx1, double hy1, double hx2, double hy2);
int TryDoubleDiagonalRoute(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2,
                           double y2, double hx1, double hy1, double hx2, double hy2);
int TryStepRouteX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double hx1, double hx2);
int TryStepRouteY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double hy1, double hy2);

// A pad whose half-sizes are both non-zero and differ by less than
// 0.7071 × the track width: a 45 degree leg may leave it at its corner.
bool PadIsNearlySquare(double hx, double hy, double width);
