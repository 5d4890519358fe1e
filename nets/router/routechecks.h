// Questions the autorouter's passes ask of the document they route in:
// does a candidate track segment or via keep its clearances, does a track
// already end at a point, which pads sit at a rat line's two ends. None of
// them changes the document. Candidates come from the net scan's box index
// in walk order, so the first item found is the one a walk over the whole
// document would meet first. The pin arrangement of a Component is in
// nets/router/padpattern.h.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "nets/scanindex.h"

struct EditingWindow;

// What the clearance tests read of a routing run. The run's router state
// holds one; FillRouterQueries fills the window and copper layers, the
// caller sets the two clearances.
struct RouterQueries {
    EditingWindow* window = nullptr;   // its current DataFile is routed
    double lineToLine = 0;             // kept between tracks and lines, document units
    double lineToPad = 0;              // kept between tracks or vias and pads, lines and arcs
    std::bitset<65536> copperLayers;   // Copper and Schematic layer numbers
    NetScanIndex index;                // of the window's current DataFile
};

// Takes the window and the copper layers of its current DataFile; the index
// is built on the first query. 0 for a window without a document.
int FillRouterQueries(RouterQueries* queries, EditingWindow* window);

// The index holds cell pointers: after items were added, removed or moved,
// drop it, and the next query builds it again.
void ForgetRouterIndex(RouterQueries* queries);

// The box index of the routed document, built when missing; null for a
// window without a document.
NetScanIndex* RouterIndex(RouterQueries* queries);

// 1 when a track of that width on that layer from (x1, y1) to (x2, y2),
// carrying the signal, keeps the line-to-line clearance from the lines and
// arcs of its layer (lines of its own signal excused, arcs not) and the
// line-to-pad clearance from pads of other signals (a surface pad only on
// its layer); else 0. Items inside a Component count only when the
// Component's bounds meet the segment's box grown by the width. Highlight
// and grab marks hide nothing: the `excluded` item (or null) is the only
// one passed over.
int SegmentIsClear(RouterQueries* queries, uint16_t layer, double width, double x1, double y1, double x2, double y2,
                   Cell* signal, Cell* excluded);

// 1 when a round through via of that diameter at (x, y) keeps the
// line-to-pad clearance from every line and arc on a copper layer and from
// every pad, whatever their signals; else 0. Items inside a Component count
// only when its bounds meet the centre grown by the diameter. Marks hide
// nothing: the `excluded` item (the pad the via serves, or null) is the only
// one passed over.
int ViaIsClear(RouterQueries* queries, double diameter, double x, double y, Cell* signal, Cell* excluded);

// The first top-level two-point Line (marks allowed, never a Fill) on the
// layer (0: on any copper layer) whose start or end point lies strictly
// within the tolerance of (x, y) in both x and y, or null.
Cell* FindTrackEndAt(RouterQueries* queries, uint16_t layer, double tolerance, double x, double y);
// Every such Line, in walk order (cleared first).
void FindTrackEndsAt(RouterQueries* queries, uint16_t layer, double tolerance, double x, double y,
                     std::vector<Cell*>* lines);

// Bits of FindRatLineEndPads.
constexpr int kRatLineStartFound = 1;
constexpr int kRatLineEndFound = 2;

// The first pads of the rat line's signal whose centres lie strictly within
// (size x + size y) / 4 of the line's start and end point in both x and y,
// with the Components holding them (null at top level). Marked pads count;
// a marked Component is not entered. Each out argument may be null and is
// cleared first. Answers kRatLineStartFound | kRatLineEndFound as found; 0
// when the item is not a Line.
int FindRatLineEndPads(RouterQueries* queries, Cell* line, Cell** startPad, Cell** endPad, Cell** startComponent,
                       Cell** endComponent);
