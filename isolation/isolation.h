// The flood and isolation engine: a flood fill or a track isolation pass runs
// over one private work record. Its steps collect the copper items that the
// tool must keep clear of, inset the block outline into the flood boundary,
// draw the tool-centre outline around every item, cut those outlines where
// they cross and keep only the parts that stay inside the boundary and clear
// of every item, tie thermal pads to the flood and hatch the area. Every
// survivor becomes a Line or Arc of the document on the target layer, drawn
// as it is made; the whole run is one undo step.
//
// Outline pieces and source entries are plain records in vectors, not pool
// Cells: their source index and fill edge number are full ints, so a board
// of more than 65,535 copper items or a fill of more than 254 edges cannot
// make two unrelated items share a number (a wrapped number would let a
// piece skip its tests against the other item and mill through its copper).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/boxgrid.h"
#include "core/cell.h"
#include "core/editwindow.h"
#include "graphic/hittest.h"
#include "isolation/rundrawing.h"

// Source-list entry kinds.
constexpr uint8_t kSourceLine = 1;
constexpr uint8_t kSourceFill = 2;
constexpr uint8_t kSourceArc = 3;
constexpr uint8_t kSourceSpiral = 4;
constexpr uint8_t kSourcePad = 5;

// Source indexes: 0 a hatch stroke, 1 the boundary pieces, items from 2 on.
constexpr int kHatchIndex = 0;
constexpr int kBoundaryIndex = 1;
constexpr int kFirstSourceIndex = 2;

// Interval marks of the cut lists.
constexpr int kIntervalOpen = 0;
constexpr int kIntervalOutside = 4;

// The steps poll the cancel flag once in this many pieces or strokes.
constexpr int kIsolationPollSteps = 128;

// Items the engine makes: origin "Flood Fill" in the sub-type's high nibble.
constexpr uint8_t kFloodItemStyle = 0x10;

struct SourceEntry {
    uint8_t tag;       // kSource*
    uint8_t subType;   // the item's own sub-type for pads, spirals and arcs; 0 for lines and fills
    int index;         // kFirstSourceIndex, then one more each
    Cell* item;        // the document's own item
    // The box outside which the clipping's hit tests can only miss, before
    // it grows by the clearance: end points (a fill's bounds), centre and
    // radius, or a pad's half sizes; `half` is half the item's width.
    double x1, y1, x2, y2, half;
    int outline = -1;   // a fill's outline in IsolationWork::fillOutlines
};

// A piece of an item's outline, or of the inset block outline.
struct OutlinePiece {
    uint8_t tag;       // kItemLine or kItemArc
    int index;         // source index of the item it belongs to
    int edge;          // 0; a fill edge's number; 1 for the end caps of an arc
    double width;
    double x1, y1, x2, y2;               // a line's end points
    double cx, cy, radius, start, sweep; // an arc: turns, sweep 0 a full circle
};

constexpr int kSourceLayerBytes = 65536 / 8;

// Where the steps look for the pieces and obstacles near a piece or stroke.
// A step over a fixed ring and list (emitting, thermal spokes, hatching)
// builds one for its length; without it every piece and entry is walked.
// Either way the same pieces and entries are tested in the same order (the
// grids answer in ring and list order), so the cuts and items come out the
// same; the walk only takes time in proportion to the board squared.
struct IsolationIndex {
    BoxGrid pieces;    // outline ring boxes: a line's ends, an arc's whole circle
    BoxGrid sources;   // source entry boxes grown as the obstacle test grows them
    std::vector<uint32_t> nearPieces, nearSources;
};

// The end cap arcs of the ring by their centre, in squares of the cap
// tolerance, while BuildItemOutlines adds them.
struct CapArcIndex {
    double cell = 0;
    size_t filed = 0;   // ring pieces filed so far
    std::unordered_map<uint64_t, std::vector<uint32_t>> arcs;
};

struct IsolationWork {
    EditingWindow* window = nullptr;
    Cell* dataFile = nullptr;
    std::vector<SourceEntry> sourceList;
    std::vector<OutlinePiece> outlineRing;
    Cell* boundary = nullptr;          // Fill-like chain: box cells 5, 9, 6, 10, then vertex pairs
    FillOutline boundaryOutline;       // the boundary's, read once it is built
    std::vector<FillOutline> fillOutlines;   // of the fill entries, read once: the clipping tests them often
    Cell* hotSignal = nullptr;
    Cell* coldSignal = nullptr;
    Cell* outputSignal = nullptr;
    uint32_t widthPrecision = 0;
    int32_t unitPrecision = 0;
    double tool = 0.0;
    double floodAngle = 0.0;
    double lineClearance = 0.0;
    double padClearance = 0.0;
    double overlap = 0.0;
    double hatchGrid = 0.0;
    int32_t journalIndex = 0;
    bool progressDialog = false;       // the run shows a Progress window
    int32_t counterId = 0;             // control id of the current row's counter
    uint32_t stepStart = 0;
    int32_t targetLayer = 0;
    std::array<uint8_t, kSourceLayerBytes> sourceLayers{};
    bool plainLoops = false;           // the steps build no index: every piece and entry is walked,
                                       // and fills are tested through their cells
    IsolationIndex* index = nullptr;   // the running step's index
    CapArcIndex* capArcs = nullptr;    // BuildItemOutlines' cap index
    RunDrawing drawing;                // items made, drawn in batches
};

// Builds the index of the ring and list as they are now, for one step, and
// hands it to the work record until the scope ends (none with plainLoops).
class IsolationIndexScope {
public:
    explicit IsolationIndexScope(IsolationWork* work);
    ~IsolationIndexScope();
    IsolationIndexScope(const IsolationIndexScope&) = delete;
    IsolationIndexScope& operator=(const IsolationIndexScope&) = delete;

private:
    IsolationWork* work_;
    IsolationIndex index_;
    IsolationIndex* before_;
};

// HitFill on a fill entry's outline (kSourceFill), and on the boundary.
int HitSourceFill(const IsolationWork* work, const SourceEntry& e, double x, double y, double t);
int HitBoundary(const IsolationWork* work, double x, double y);

// The source entry's box grown as the obstacle test grows it.
GridBox SourceReach(const IsolationWork* work, const SourceEntry& e);

// Calls fn(piece) for the ring pieces whose boxes may meet the box, in ring
// order, until fn answers false.
template <typename Fn>
void ForNearPieces(IsolationWork* work, double x1, double y1, double x2, double y2, Fn fn) {
    if (!work->index) {
        for (const OutlinePiece& q : work->outlineRing)
            if (!fn(q)) return;
        return;
    }
    std::vector<uint32_t>& found = work->index->nearPieces;
    QueryBoxGrid(&work->index->pieces, x1, y1, x2, y2, 0.0, &found);
    for (uint32_t k : found)
        if (!fn(work->outlineRing[k])) return;
}

// Calls fn(entry) for the source entries whose grown boxes may come within
// the margin of the box, in list order, until fn answers false.
template <typename Fn>
void ForNearSources(IsolationWork* work, double x1, double y1, double x2, double y2, double margin, Fn fn) {
    if (!work->index) {
        for (const SourceEntry& e : work->sourceList)
            if (!fn(e)) return;
        return;
    }
    std::vector<uint32_t>& found = work->index->nearSources;
    QueryBoxGrid(&work->index->sources, x1, y1, x2, y2, margin, &found);
    for (uint32_t k : found)
        if (!fn(work->sourceList[k])) return;
}

inline bool IsSourceLayer(const IsolationWork* work, uint16_t layer) {
    return work->sourceLayers[layer >> 3] & (1u << (layer & 7));
}
inline void SetSourceLayer(IsolationWork* work, uint16_t layer) { work->sourceLayers[layer >> 3] |= uint8_t(1u << (layer & 7)); }

// ---- Set-up

// Command word bits: the settings dialog's answer in the high 16 bits.
constexpr uint32_t kFloodHorizontal = 0x10000;   // "&Flood Fill"
constexpr uint32_t kFloodDiagonal = 0x20000;     // "&Hatch Fill"
constexpr uint32_t kIsolateTop = 0x10000;        // "&Top"
constexpr uint32_t kIsolateBottom = 0x20000;     // "&Bottom"

// Sub-cells of the FloodFill record.
constexpr uint8_t kFloodToLine = 1;
constexpr uint8_t kFloodToPad = 2;
constexpr uint8_t kFloodLine = 3;
constexpr uint8_t kFloodHatchGrid = 4;
constexpr uint8_t kFloodHotSignal = 5;
constexpr uint8_t kFloodColdSignal = 6;
constexpr uint8_t kFloodTargetLayer = 7;
constexpr uint8_t kFloodSourceLayer = 8;
// Sub-cells of the TopIsolation and BottomIsolation records.
constexpr uint8_t kIsoPassCount = 33;
constexpr uint8_t kIsoTool = 34;
constexpr uint8_t kIsoOverlap = 35;
constexpr uint8_t kIsoClearance = 36;
constexpr uint8_t kIsoFloodTool = 37;
constexpr uint8_t kIsoFloodAngle = 38;
constexpr uint8_t kIsoFloodOverlap = 39;
constexpr uint8_t kIsoFloodClearance = 40;
constexpr uint8_t kIsoTargetLayer = 41;   // word A the layer, word B the signal
constexpr uint8_t kIsoSourceLayer = 42;
// Sub-cells of the output records (PathIsolation, DrillIsolation and the
// side and route records), word A.
constexpr uint8_t kIsoMirror = 43;
constexpr uint8_t kIsoZero = 44;

// The number of the record's value sub-cell (a ratio read as A / B), the
// sub-cell appended with 0 when missing.
double SetupValue(Cell* record, uint8_t tag);
// Fills the work record from the document's FloodFill record (made when
// missing), writing the defaults of a missing tool width (0.002) and hatch
// grid (4 x tool) back into it. 1, or 0 when the record cannot be made.
int ReadFloodFillSetup(IsolationWork* work);
// The target layer, the record's signal and the source layers of a
// TopIsolation or BottomIsolation record.
void ReadIsolationLayers(IsolationWork* work, Cell* record);
// The precision a track isolation gives the width of its items: the tool
// value's decimals, 6 for a ratio.
uint32_t IsolationWidthPrecision(Cell* record, uint8_t tag);

// ---- Progress

// A millisecond count for the time form of the bar.
uint32_t IsolationTicks();

// The counter of the current row and the bar. 0 without a Progress window.
int ShowIsolationProgress(IsolationWork* work, int64_t value, int64_t total);
// What the bar shows: "37%" for 37 of 100 (clamped 0 to 100), or with a
// total of 0 or less the elapsed seconds with three decimals ("1.250").
std::string ProgressBarText(int64_t value, int64_t total, uint32_t elapsedMs);
// The black part of a bar of the given width; 0 for a total of 0 or less.
int ProgressBarFilled(int64_t value, int64_t total, int width);

// ---- The steps (each answers 1 unless said otherwise)

int BuildSourceItemList(IsolationWork* work);
int BuildClearanceVectors(IsolationWork* work);
int BuildItemOutlines(IsolationWork* work);
// A half circle cap unless the ring already has an arc piece of the same
// centre and radius (within 0.01 x tool); 1 when added.
int AddEndCapArc(IsolationWork* work, int index, int type, double x, double y, double r, double start);
// mode 0: every piece; mode 1: not the boundary pieces.
constexpr int kEmitAll = 0;
constexpr int kEmitItemsOnly = 1;
int EmitOutlineItems(IsolationWork* work, int mode);
int ClipOutlineLine(IsolationWork* work, const OutlinePiece& line);
int ClipOutlineArc(IsolationWork* work, const OutlinePiece& arc);
// -1 when the user chose Cancel at a pad that cannot be connected.
int ConnectThermalPads(IsolationWork* work);
int HatchHorizontal(IsolationWork* work);
int HatchVertical(IsolationWork* work);
int HatchDiagonal(IsolationWork* work);

// Adds an item the run made to its one undo step and queues it for drawing
// (QueueRunDrawing). Nothing for a null item.
void AddRunItem(IsolationWork* work, Cell* item);
// Draws what the run queued, when the window shows the run's document
// (FlushRunDrawing); the queue is emptied either way.
void DrawRunItems(IsolationWork* work);

// Releases the boundary chain and empties both lists.
void ReleaseIsolationLists(IsolationWork* work);

// ---- The runs, as their worker threads call them

// Whether a run may start on the window: a BlockRegion with three vertices,
// and set-up values that let every loop end (a hatch step above 0, a grid
// that gives at most kMaxHatchStrokes strokes). The reason when refused.
constexpr double kMaxHatchStrokes = 1.0e6;
int FloodFillSetupError(EditingWindow* window, uint32_t command, std::string* reason);
int TrackIsolationSetupError(EditingWindow* window, uint32_t command, std::string* reason);

uint32_t FloodFillThread(EditingWindow* window);
uint32_t TrackIsolationThread(EditingWindow* window);
// The runs as the threads carry them out, with the steps' index or with
// plain walks over every piece and entry (which must give the same items).
enum class IsolationSearch { kIndexed, kPlainLoops };
uint32_t FloodFillRun(EditingWindow* window, IsolationSearch search);
uint32_t TrackIsolationRun(EditingWindow* window, IsolationSearch search);
