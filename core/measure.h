// Small measures on Items that picking, grabbing, drawing, output and the
// query window share: the length and width of a two-point item, the run
// length of a text (kept in its Length cell), the perimeter and area of a
// Fill, and the arc that a bulged line stands for. Degenerate input (a
// zero-length segment, a whole-turn bulge, an empty outline) gives a
// defined answer, never a NaN.
#pragma once

#include "core/cell.h"
#include "core/decode.h"

// The distance between the two points (codes 5, 9 and 6, 10, read raw; a
// missing coordinate is 0).
double LineLength(Cell* item);

// The width: the first code-3 sub-cell read as a value; 0 when there is none.
double LineWidth(Cell* item);

// Measures the text the item shows with the advances of font 15 (its own
// text, or inside a Component the label or signal name that "&n" or "&@"
// names, as DecodeText resolves it): the widest line, less the space after
// its last character. Stores the result in the Length cell (negative again
// when it was negative: a mirrored text) with the line-break count in the
// cell's value, adding the cell behind the height, x and y cells when it is
// missing, and answers it. When the pool gives out the cell is not added
// and the length is only answered.
double MeasureTextLength(Cell* item);

// Measures a text held in memory as MeasureTextLength measures an item's:
// the widest line answered, the last line (less the space after its last
// character) into *lastLine and the line breaks into *breaks (each when not
// null). A zero aspect counts as 1.
double MeasureTextRun(const char* text, double height, double aspect, bool monoSpaced, double* lastLine,
                      int* breaks);

// The Fill's outline vertex count; its perimeter (closed) and area into the
// outputs that are not null (0 without an outline).
int PolygonPerimeterArea(Cell* item, double* perimeter, double* area);

// The arc that a bulged line stands for: counter-clockwise from the first
// point through the bulge's sweep to the second (a negative bulge runs from
// the second point), with the line's kind fields, colour, signal and width;
// no text. 1 with the arc written; 0 with nothing written when the bulge has
// no arc: 0, a whole number of turns, or not finite. `out` may alias `in`.
int BulgeToArc(const LineData* in, ArcData* out);
