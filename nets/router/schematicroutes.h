// The schematic routes pass: each rat line of a schematic becomes wires on
// layer 2. Ends aligned and close get one straight wire; every other rat
// line is routed by a best-first search from both ends at once on a 0.1
// grid, which may cross other wires but not touch their ends, turns as
// little as it can and never revisits a point of its own chain.
#pragma once

#include "core/cell.h"
#include "nets/router/routerstate.h"

// Directions of a search step.
constexpr uint8_t kSearchNone = 0;
constexpr uint8_t kSearchPlusX = 1;
constexpr uint8_t kSearchPlusY = 2;
constexpr uint8_t kSearchMinusX = 4;
constexpr uint8_t kSearchMinusY = 8;

// A search node: a Cell of tag 1 (0x81 once expanded) with the sub-cells
// 14 (sub-type the direction byte: the step that reached it in the low
// nibble, the step before in the high one; word B the cost as a float),
// 4 x, 8 y and 2 (word B the parent node, null at a start node).
constexpr uint8_t kSearchNodeTag = 1;
constexpr uint8_t kSearchNodeExpanded = 0x80;
constexpr uint8_t kSearchCostCode = 14;
constexpr uint8_t kSearchXCode = 4;
constexpr uint8_t kSearchYCode = 8;
constexpr uint8_t kSearchParentCode = 2;
// The search gives up after this many rounds.
constexpr int kSearchRounds = 255;

PassCounts RouteSchematicPass(RouterState* state);

// The multiple of step nearest to v.
double SnapToGrid(double v, double step);
// Both frontiers with a start node at each end of the rat line, each
// leaving its pin by the side of its Component's box the pin lies on.
void StartSchematicSearch(RouterState* state, Cell* ratLine);
// Expands the frontier's current node; answers the nodes added.
int ExpandSearchNode(RouterState* state, Cell* frontier);
// Makes the best unexpanded node current; answers its distance to the
// other frontier's current node, -1 when there is none.
double PickBestFrontierNode(RouterState* state, Cell* frontier);
// Appends a node unless its point lies on the parent's chain: 1, else 0.
int AddSearchNode(Cell* frontier, Cell* parent, uint8_t directions, double x, double y, float cost);
// The wires of the path the two frontiers found; answers their number.
int BuildPathTracks(RouterState* state);
// Draws the chain of a node as an XOR preview (drawn twice it is gone);
// answers its number of nodes. The caller holds the screen output.
int DrawSearchChain(RouterState* state, Cell* node);
// Releases both frontiers.
void FreeSearchLists(RouterState* state);
