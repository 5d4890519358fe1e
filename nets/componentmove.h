// Moving and turning a placed Component as a whole (its items, insertion
// point and bounds together, Components nested in it too), and the
// orientation of a two-pin part, by which a replaced footprint keeps the
// way its predecessor was turned.
#pragma once

#include "core/cell.h"

// Adds (dx, dy) to every coordinate of the Component's members and of its
// header (insertion point and bounds); a nested Component moves with it.
// Pin labels stay as they are. Answers 0 when the item's link is not a list
// head (tag 0), else 1.
int TranslateComponent(Cell* item, double dx, double dy);

// Turns the Component's members about its insertion point by the angle (in
// turns, counter-clockwise): points turn, the rotations of arcs, spirals,
// pads, texts and pending picture turns grow by the angle, and the bounds
// become the box of the insertion point and the turned points of lines,
// fills, arcs, spirals and pads (texts and pictures do not count). A nested
// Component turns with it about the same point. The header's rotation grows
// by the angle; missing rotation cells are made. Answers 0 for a null item,
// an angle of 0, or a header without its insertion point or any bound
// (nothing changed), else 1.
int RotateComponent(Cell* item, double turns);

// The direction from the pad named "1" or "K" to the one named "2" or "A"
// (the later of equal names; oval and rectangular pads only) as 4 + the
// quarter it points to: 4 east, 5 north, 6 west, 7 south (within 45
// degrees). 0 when either pad is missing.
int PinPairQuadrant(Cell* component);
