// The inline routes pass: rat lines whose two ends lie on one horizontal or
// one vertical line get one straight track, or a detour of five tracks
// squeezed between two pins of a pad column or bridged over the pads in the
// way. Every track is added only after it passed the clearance test.
#pragma once

#include "core/cell.h"
#include "nets/router/routerstate.h"

// Rat lines cheaper than this are taken.
constexpr float kInlineCostLimit = 3.5f;

PassCounts RouteInlinePass(RouterState* state);

// Start (x1, y1) and end (x2, y2) with x1 <= x2 (Y: y1 <= y2); 1 when the
// tracks were added, else 0 with nothing added.
int TryStraightTrackX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2);
int TryStraightTrackY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2);
int TryInlineDetourX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2);
int TryInlineDetourY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2);
