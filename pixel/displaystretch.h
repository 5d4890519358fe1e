// Display stretch: the table that turns a position between an image's low
// and high display level into a display byte, along a curve chosen by one
// parameter, and the one shared table with the parameter it was built for.
// The pixel-array painters and the image writers are its users.
#pragma once

#include <cstdint>

// The shared table of 65,536 display bytes, and the curve parameter it was
// last built for. The key starts at the smallest positive normal double, so
// the first user builds the table for its own parameter; the start-up of
// the raster primitives builds the linear table without setting the key.
// Users draw on the user-interface thread or under the ScreenLock.
extern uint8_t StretchTable[65536];
extern double StretchTableKey;

// Fills the 65,536 bytes of a table for the curve parameter s: below
// -0.001 a concave (logarithmic) curve that brightens the middle levels,
// above 0.001 a convex (exponential) one that darkens them, else the linear
// table (entry i >> 8). The curves end at 254, the linear table at 255.
void BuildStretchTable(uint8_t* table, double s);
