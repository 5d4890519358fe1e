// The Block menu of the graphic editors: the block (a rectangle or polygon
// with a reference point and a set of layers, kept in the document as its
// BlockRegion record), the click steps that define it, what decides whether
// an item lies inside it, and the operations on its items: move, copy,
// delete inside or outside, build or nest a component. The block clipboard
// is commands/blockclip.h; the target step that places carried items is
// declared there too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

// ---- The menu and its click steps

// The Block menu handler: 1 when the command was carried out or started, 0
// when refused (no document, no block, read-only, unknown code).
int OnBlockCommand(EditingWindow* window, uint32_t code, int32_t source);

int BlockFirstCornerStep(EditingWindow* window);
int BlockSecondCornerStep(EditingWindow* window);
int BlockReferenceStep(EditingWindow* window);
int BlockPolylinePointStep(EditingWindow* window);
// Esc or a right click while drawing a polyline: three or more points make
// the block, fewer abandon it.
int BlockPolylineEndStep(EditingWindow* window);
// Releases the block (and ends a definition under way).
int CancelBlockDefine(EditingWindow* window);

// Sub-cells of the BlockRegion record.
constexpr uint8_t kBlockLayerEntry = 1;   // value = a layer of the block, word B its LayerRecord
constexpr uint8_t kBlockReferenceX = 4;   // reference point, 6 decimals
constexpr uint8_t kBlockReferenceY = 8;
constexpr uint16_t kBlockOutlineFilled = 0x80;   // region value: drawn filled, not dashed
constexpr int kReferenceDecimals = 6;

// ---- Inside the block

constexpr int kLayerSetBytes = 65536 / 8;

// One bit per layer number.
struct BlockLayerSet {
    uint8_t bits[kLayerSetBytes];
};
inline bool HasBlockLayer(const BlockLayerSet& set, uint16_t layer) { return set.bits[layer >> 3] & (1u << (layer & 7)); }

// What the inside test reads: a private copy of the BlockRegion's outline
// and its layer set. Work that runs beside the user-interface thread takes
// a copy before it starts, so that it never reads a region that Release or
// undo is taking out of the document meanwhile.
struct BlockShape {
    Cell* outline;          // detached copy of the region's sub-cells; null: no block
    BlockLayerSet layers;
    // Read from the copy once, as every inside test needs them.
    double minX, minY, maxX, maxY;   // the outline's bounds corners
    Cell* firstVertex;               // the outline's first vertex; null: none
};

// Copies the region (null: no block) into the shape; the layer set is that
// of its layer entries, every layer when it has none. 1, or 0 without a
// region or when the pool gives out (the shape is then empty).
int CaptureBlockShape(BlockShape* shape, const Cell* blockRegion);
void ReleaseBlockShape(BlockShape* shape);

// 1 when the point lies inside the outline (on its edge counts).
int PointInBlockShape(const BlockShape* shape, double x, double y);
// Bits: 1 the item's first point is inside, 2 its second, 4 it is wholly
// inside. With `layers` an item on a layer outside the set is 0. Keeps no
// state: any thread may call it on a shape of its own.
constexpr int kInsideFirst = 1;
constexpr int kInsideSecond = 2;
constexpr int kInsideWhole = 4;
int ClassifyItemInBlock(const BlockShape* shape, Cell* item, const BlockLayerSet* layers);

// A shape of the window's block for one operation, released with it.
struct WindowShape {
    BlockShape shape = {};
    explicit WindowShape(EditingWindow* w) { CaptureBlockShape(&shape, w->DefinedBlock); }
    ~WindowShape() { ReleaseBlockShape(&shape); }
    WindowShape(const WindowShape&) = delete;
    WindowShape& operator=(const WindowShape&) = delete;
};

// The same tests on the window's defined block.
int PointInBlock(EditingWindow* window, double x, double y);

// ---- Operations (each 1 when done)

// Block Move: the region and the items inside on the GrabList; a line with
// one end inside moves by that end only.
int GrabBlockForMove(EditingWindow* window);
// Block Copy: copies of the wholly inside items on the GrabList, named
// components renumbered by the increment the user gives.
int GrabBlockCopy(EditingWindow* window);
// A copy of one wholly inside item on the GrabList (0 for any other).
int CopyItemToGrab(EditingWindow* window, Cell* item, int classification, int increment);
// The text of a Component record with the number after "P1:" raised by
// the increment (U12 + 10 = U22, R3A + 10 = R13A); unchanged without one.
std::string IncrementReferenceId(const std::string& record, int increment);
// Delete Inside (outside 0) and Delete Outside (1), as one undo step.
int DeleteBlockItems(EditingWindow* window, int outside);
// Build Component (nest 0) or Nest Component (1) from the wholly inside
// items; consumes the block. 1 when a component was built.
int BuildBlockComponent(EditingWindow* window, int nest);

// Tear Drop: a triangular Fill where each copper track leaves a pad of the
// block along one of its axes, as one undo step; consumes the block.
int AddTeardrops(EditingWindow* window);

// ---- The block dialogs, defined above commands/ (isolation/win32/). Each
// answers the dialog's result (0 escape); BlockComponent leaves its fields
// in the window's ParameterBuffer as text separated by "|", BlockCopy
// answers the renumbering increment, Flood Fill 1 or 2 (hatch), Track
// Isolation 1 top, 2 bottom or 3 both. `init` is the command that opens it:
// CMD_BLOCK_BUILD_COMPONENT, _COPY, _LAYERS, _ROTATE, _FLOOD_FILL,
// _TRACK_ISOLATION, _ISOLATION_OUTPUT, _ISOLATION_SEQUENCE, or
// _ISOLATION_FILE for the read-only view of the isolation set-up (always 0).
int RunBlockDialog(EditingWindow* window, uint32_t init);
