// The working state of one autorouter run and what every pass shares: the
// constructors of routed tracks and vias (marked with the pass that made
// them and journalled into the run's one undo step), the deletion of
// earlier routes, the cost estimate and order of the rat lines, and the
// choice of the next layer to route on. The run works on a document its
// window may be repainting: every change here links or unlinks cells only
// inside a ScreenHold (render/screenhold.h), one item at a time.
#pragma once

#include <bitset>
#include <cstdint>

#include "core/cell.h"
#include "core/extents.h"
#include "nets/router/routechecks.h"

struct EditingWindow;

// The number a pass writes into the high byte of its items' RouteMark.
enum PassCode : int {
    kPassNone = 0,
    kPassPowerGround = 1,   // SMT and schematic power and ground pins
    kPassInline = 2,
    kPassOffset = 4,
    kPassSchematic = 9,
};

// What a pass reports: connections examined and completed, kept apart so
// that neither wraps the other on a large board.
struct PassCounts {
    int64_t processed = 0;
    int64_t routed = 0;
};

// Origin and sub-types of routed items.
constexpr uint8_t kRoutedTrackSubType = 0x20;   // origin Auto Route, style 0
constexpr uint8_t kRoutedViaSubType = 0x23;     // origin Auto Route, round through via
constexpr uint8_t kRouteMarkCode = 2;           // word A pass code << 24 | routed, word B the signal

// Modes of DeleteRoutes.
enum class DeleteRoutesMode : int {
    kAllRoutes = 0,
    kAutoRoutes = 1,
};

// The state of one run, zeroed (value-initialised) before use. The window,
// the two clearances, the copper layer set and the box index of the routed
// document live in `queries`, which the clearance tests and free-distance
// queries read.
struct RouterState {
    RouterQueries queries;
    Cell* document = nullptr;       // the routed DataFile, for the UndoJournal
    // Items added or deleted so far in this run: the first record opens the
    // undo step, every later one joins it, so the whole run is one step.
    int undoCounter = 0;
    int editorKind = 0;             // 3 schematic; anything else routes as a PCB
    uint16_t passBits = 0;
    uint16_t displayFlags = 0;      // non-zero: the schematic search shows its progress
    int passCode = kPassNone;
    int64_t processed = 0;          // connections the running pass examined
    int64_t routed = 0;             // and completed
    Cell* signal = nullptr;         // of the connection being routed
    Cell* lineWidthCell = nullptr;  // DefaultLine Width: width and precision of new tracks
    Cell* viaSizeCell = nullptr;    // DefaultVia Size
    Cell* viaHoleCell = nullptr;    // DefaultVia Hole
    Cell* frontier1 = nullptr;      // the schematic search's frontiers, null between connections
    Cell* frontier2 = nullptr;
    double gridStep = 0;
    Extents createdExtents = EmptyExtents();   // grown by every item made in this run
    std::bitset<65536> routingLayers;          // the layers the AutoRoute record lists
};

// Fills window, document, editor kind and copper layer set of a zeroed
// state; 0 when the window has no document.
int StartRouterState(RouterState* state, EditingWindow* window);

// A routed track (sub-type 0x20) on the layer, width with the precision of
// the line width cell, end points with 6 decimals, then the RouteMark;
// linked before the list position (the document head: at the end),
// journalled into the run's step and taken into the created extents and the
// index. Not drawn. Null when the pool gives out.
Cell* AddRouteTrack(RouterState* state, Cell* listPosition, uint16_t layer, double width, double x1, double y1,
                    double x2, double y2);
// Routed tracks through the points, from the first to the last, added
// only when every one of them keeps its clearances (SegmentIsClear with the
// current signal); 1, or 0 with nothing added.
int AddRouteTracksIfClear(RouterState* state, Cell* listPosition, uint16_t layer, const double (*points)[2],
                          int count);
// The routes of the inline and offset passes are worked out once, along x:
// a rat line running along y swaps its coordinates through this frame.
struct RouteFrame {
    bool alongY;
    double X(double u, double v) const { return alongY ? v : u; }
    double Y(double u, double v) const { return alongY ? u : v; }
};
// AddRouteTracksIfClear for at most six points (u, v) of a frame.
int AddFramedTracksIfClear(RouterState* state, Cell* listPosition, uint16_t layer, const RouteFrame& f,
                           const double (*points)[2], int count);
// The width of the tracks a run lays.
double RouteTrackWidth(const RouterState* state);
// A routed via (sub-type 0x23) at (x, y): sizes and hole copied from the
// via cells, rotation 0, the RouteMark; as AddRouteTrack otherwise.
Cell* AddRouteVia(RouterState* state, Cell* listPosition, uint16_t layer, double x, double y);

// Deletes unmarked top-level routes, last to first: tracks and arcs on a
// copper layer (never a Fill) and round through vias, in kAutoRoutes mode
// only those of origin Auto Route, and every schematic dot. Each deletion
// is journalled into the run's step, so Undo gives them back with the rest
// of the run. Answers the number deleted.
int DeleteRoutes(RouterState* state, DeleteRoutesMode mode);

// Rat lines: unmarked Lines on the Ratnest layer. A cost cell (code 14,
// first sub-cell) holds the two pads' layers in word A and the cost in
// word B. Gives every rat line a cost cell (1.0 when it had none) and makes
// its cost the number of rat lines of its layer key that properly cross it
// times its cost (0 when it crosses none). Answers the number of rat lines.
int AssignRatLineCosts(RouterState* state);
// Orders the rat lines by cost, lowest first, in place: every rat line
// cheaper than one before it moves to just in front of the first rat line
// dearer than it; equal costs keep their order; other items stay. Answers
// the number of selection steps, one for each rat line.
int SortRatLines(RouterState* state);

// The layer to route the item on after `after` (0 to start): a rat line
// pinned by one pad layer gets that layer first and nothing after; one
// whose pads lie on two different layers gets 0; otherwise the next layer
// of the routing layer set above `after`, or 0 when there is none.
uint16_t NextRouteLayer(const RouterState* state, Cell* item, uint16_t after);

// Takes a routed rat line out of the document into the run's undo step
// and announces the created extents; answers the item that followed it.
Cell* RemoveRoutedRatLine(RouterState* state, Cell* ratLine);

// Whether the inline or offset pass takes the item: a rat line with a cost
// cell, its cost below the pass's limit, whose two end-pad layers are not
// both set and different.
bool RatLineFitsPass(const Cell* item, float costLimit);
// The end of the inline or offset pass's turn on a rat line: a routed one
// is counted and removed (RemoveRoutedRatLine), and the thread yields once
// so that the window can draw the progress; one not routed stays. Answers
// the item the walk goes on with.
Cell* FinishRatLineTurn(RouterState* state, Cell* ratLine, bool routed);
// What the running pass reports: its two counters.
PassCounts RunningPassCounts(const RouterState* state);

// Tells the run's window that the items made so far changed its picture
// (DocumentAreaChanged with the created extents).
void AnnounceRoutedArea(RouterState* state);

// Whether the run must stop after the connection it is routing; asked of
// the shell (shell/autoroute.cpp), which answers the worker's cancel flag.
int AutorouteStopped(EditingWindow* window);
inline bool RouterStopRequested(RouterState* state) {
    return state->queries.window && AutorouteStopped(state->queries.window);
}

// Helpers the passes share.
bool IsRatLine(const Cell* item);
// The cost cell of a rat line (its first sub-cell when that has code 14), or null.
Cell* RatLineCostCell(const Cell* item);
