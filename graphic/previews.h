// The previews that show what the next click would make: the outline of the
// Block menu's region with its crawling dashes, and XOR outlines of a track,
// an arc, a spiral, a pad, a text and a rectangle or pixel array following
// the cursor, plus the lay-out of a dimension dragged by one end. Each
// drawing runs inside the caller's screen output and repeats its raster
// calls for every visible rectangle. The XOR outlines keep no state: drawn a
// second time at the same place they leave the back buffer as it was, which
// is how a caller erases them. Which node of the GrabList uses which preview
// is grabpreview.h's.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "render/strokefont.h"
#include "render/viewhooks.h"
#include "core/editwindow.h"

// The 16-bit value of the BlockRegion header record: below kBlockFilled an
// outline whose low four bits are the dash phase, from it on a filled region.
constexpr uint16_t kBlockFilled = 16;
constexpr uint16_t kBlockFilledNew = 128;   // what a new region gets when its outline is not animated

// DrawBlockOutline, which the repaint calls too, is declared in render/viewhooks.h.
// Moves the dash phase of an outlined region on by 4 pixels and draws it
// (inside the caller's screen output). 1 when drawn.
int StepBlockOutline(EditingWindow* window);

// A track of the width between two world points: a centre line when the
// half pen is below a pixel, else the outline with round ends. 1.
int DrawPreviewSegment(EditingWindow* window, double width, double x1, double y1, double x2, double y2);
// The same with the ends already mapped to their pixels (a of (x1, y1), b of
// (x2, y2), as WorldToScreenPoint maps them), for a caller that draws many
// segments through shared points.
int DrawMappedPreviewSegment(EditingWindow* window, double width, double x1, double y1, double x2, double y2,
                             ScreenPoint a, ScreenPoint b);
// An arc or ellipse arc of the width (angles in turns; a sweep of 0 a full
// circle). 0 when the radius is below one pixel, else 1.
int DrawArcPreview(EditingWindow* window, double width, double cx, double cy, double radius, double start,
                   double sweep, double eccentricity, double rotation);
// A spiral's pen outline. 1.
int DrawSpiralPreview(EditingWindow* window, double width, double cx, double cy, double radius1, double radius2,
                      double angle1, double angle2);
// A pad's outline by its type's shape, with its hole. 1.
int DrawPadPreview(EditingWindow* window, uint8_t padType, double cx, double cy, double sizeX, double sizeY,
                   double hole, double rotation);
// The text in the record's font, height and pen (at most 1024 bytes; 0xFF
// starts a new line 1.5 heights lower at the line-start x). 1.
int DrawTextPreview(EditingWindow* window, TextDrawRecord* record, const char* text);
// A rectangle turned about the pivot by the rotation (turns), cross-hatched
// when `hatch` is not 0 (every 8 to 48 pixels). 1.
int DrawRectanglePreview(EditingWindow* window, double x1, double y1, double x2, double y2, double pivotX,
                         double pivotY, double rotation, int hatch);

// Lays a dimension ("$$DIM" component being placed, dragged by its first
// (mark 0x10) or second (0x20) end) out again for the end moved by (dx, dy):
// its arrowheads, shafts, text (the measured length in the grid's unit) and
// bounds. 1 when the node is such a dimension; 0, with nothing changed,
// otherwise.
int UpdateDimensionPreview(EditingWindow* window, Cell* node, double dx, double dy);
