// The painters of Line, Arc and Spiral items: they map an item's decoded
// record through the window's view to screen pixels, reject it when its
// pixel box misses the client rectangle, and call the raster primitives once
// for each visible rectangle of the output. Also the X marks on end and
// centre points and the centring of a stroke text, which the pad and fill
// painters share. They draw only between BeginScreenOutput and
// EndScreenOutput; the caller has already put the colour to draw into the
// record. Pads are in drawpads.h, fills in drawfills.h.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/cell.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "render/backbuffer.h"
#include "render/strokefont.h"

// ---- The draw-flags byte of lines, tracks, arcs and spirals.
constexpr uint8_t kDrawWidthMask = 0x03;    // width mode:
constexpr uint8_t kWidthCentreLine = 0;     //   one-pixel centre line
constexpr uint8_t kWidthOutline = 1;        //   both edges of the pen and round caps, one pixel wide
constexpr uint8_t kWidthConcentric = 2;     //   filled by outlines 2 pixels apart
constexpr uint8_t kWidthSolid = 3;          //   the pen of the full width
constexpr uint8_t kDrawNameMode = 0x04;     // the signal name along a track instead of the own text
constexpr uint8_t kDrawEndMarks = 0x08;     // an X on each end point
constexpr uint8_t kDrawCentreMark = 0x10;   // an X on the centre of an arc or spiral
constexpr uint8_t kDrawNoStartCap = 0x40;
constexpr uint8_t kDrawNoEndCap = 0x80;

// Line styles (the low nibble of a Line's flags).
constexpr uint8_t kLineContinuous = 0;
constexpr uint8_t kLineDotted = 1;
constexpr uint8_t kLineDashed = 2;
constexpr uint8_t kLineCentre = 3;

// A pixel box of a painter in screen pixels (doubles, as mapped).
struct PixelBox {
    double left, top, right, bottom;
};

// The part of the segment from (x1, y1) to (x2, y2) that lies in the box, as
// the parameters t0 <= t1 along it (0 the first point, 1 the second), each
// side of the box cutting in turn (Liang-Barsky). false when nothing of the
// segment lies inside; t0 and t1 are then not to be used. Inline: the
// painters call it for every segment and outline edge they draw.
inline bool SegmentSpanInBox(double x1, double y1, double x2, double y2, const PixelBox& box, double* t0,
                             double* t1) {
    double from = 0, to = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) from = std::max(from, r);
        else to = std::min(to, r);
    }
    if (from > to) return false;
    *t0 = from;
    *t1 = to;
    return true;
}

// 1 when the box lies wholly outside OutputClientRect or is not a finite
// box: the painter then draws nothing.
int PixelBoxOutside(const PixelBox& box);

// The limiting rectangle of a box for NextVisibleRect: truncated left and
// top, truncated right and bottom plus 1, each held within +-2^30.
PixelRect PixelBoxLimit(const PixelBox& box);

// Rounds a screen coordinate as the painters do (add 0.5, truncate toward
// zero), held within +-2^30.
inline int32_t RoundPixel(double v) { return TruncPixel(v + 0.5); }

// An X of two diagonal strokes in the window's AttentionColor on a world
// point: pen trunc(0.01 zoom), half size trunc(0.025 zoom) pixels. 0 when
// rejected, else 1.
int DrawPointMark(EditingWindow* window, double x, double y);

// One straight segment with the pen of the record's width in the flags'
// width mode, and the signal name (name mode) or own text along it. 0 when
// rejected, else 1.
int DrawTrackSegment(EditingWindow* window, const LineData* line, uint8_t flags);

// DrawTrackSegment of a record holding only the colour, width and the two
// ends.
int DrawSegmentBetween(EditingWindow* window, uint32_t colour, double width, double x1, double y1, double x2,
                       double y2, uint8_t flags);

// A Line item: its bulge (drawn as an arc), its style (dotted, dashed and
// centre lines cut into pieces), then the end marks. Always 1.
int DrawLineItem(EditingWindow* window, const LineData* line, uint8_t flags);

// An Arc item: circles and circular arcs with the integer primitives,
// ellipses and huge arcs as polylines. 0 when rejected, else 1.
int DrawArcItem(EditingWindow* window, const ArcData* arc, uint8_t flags);

// A Spiral item as a chain of pieces (or, in outline mode, as the Lines and
// Arcs of its outline). 0 when rejected or when both radii are 0, else 1.
int DrawSpiralItem(EditingWindow* window, const SpiralData* spiral, uint8_t flags);

// Appends to the empty ring `ring` the Line and Arc items (width 0, layer 0)
// whose drawing is the outline of the spiral's pen. 1; 0 when the pool gave
// out (what was appended stays, for the caller to release) or the spiral
// has nothing to outline.
int BuildSpiralOutline(EditingWindow* window, const SpiralData* spiral, Cell* ring);

// Hands a label (a signal name, own text, pin or fill name) whose record
// the caller has filled and centred to the text painter. 1 when drawn.
int DrawLabelText(EditingWindow* window, TextDrawRecord* record, const char* text);

// Measures the text with the record's font and height, sets the record's
// length to the advance, its pen start so that the text is centred on its
// position, and answers the advance in world units. Draws nothing.
double MeasureCentredText(EditingWindow* window, TextDrawRecord* record, const char* text);
