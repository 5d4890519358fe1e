// The flood fill and track isolation runs as their worker threads carry
// them out: set-up, the steps in order with their progress rows, release.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "isolation/isolation.h"
#include "isolation/isolationcalls.h"
#include "platform/pause.h"
#include "resources/filedialogs.rh"

namespace {

// Pauses in short steps so that closing the window is not held up.
void EndPause(EditingWindow* window, int milliseconds) {
    // A wait of 2500 ms is at most 50 pauses, and a stop is noticed after the pause under way. A
    // length that is no multiple of 50 is rounded up.
    for (int waited = 0; waited < milliseconds && !IsolationStopped(window); waited += 50)
        PauseMilliseconds(50);
}

// Call this before the step it announces: it points the run's counter at the row, shows 0 there
// and restarts the step's clock, so the counts and times of the step before do not carry over.
void BeginRow(IsolationWork* work, int row, const char* label) {
    work->counterId = PROGRESS_VALUE(row);
    IsolationProgressRow(work->window, row, label, "0");
    work->stepStart = IsolationTicks();
}

// The block's outline vertices, a repeat of the one before passed over.
int DistinctBlockVertices(const Cell* region) {
    int n = 0;
    double px = 0, py = 0, fx = 0, fy = 0;
    // (px, py) is the last vertex counted and (fx, fy) the first. The test on n keeps a first
    // vertex at 0, 0 from being taken for a repeat.
    for (Cell* x = region ? FirstFillVertex(const_cast<Cell*>(region)) : nullptr; x; x = NextFillVertex(x)) {
        double vx = CellDouble(x), vy = CellDouble(x->link);
        if (n && vx == px && vy == py) continue;
        if (!n) fx = vx, fy = vy;
        px = vx, py = vy;
        n++;
    }
    // An outline closed by repeating its first vertex counts that vertex once: A, A, B, C, A
    // leaves the loop with 4 and ends as 3.
    if (n > 1 && px == fx && py == fy) n--;
    return n;
}

struct Extent {
    double width, height;
};

// Reads the box cells in front of the first vertex. A missing region gives 0 by 0, and the
// absolute differences make the order of the two corners irrelevant.
Extent BlockExtent(const Cell* region) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (const Cell* c = region ? region->link : nullptr; c && c->tag != kLineVertexX; c = c->link) {
        if (c->tag == kLineX1) x1 = CellDouble(c);
        else if (c->tag == kLineY1) y1 = CellDouble(c);
        else if (c->tag == kLineX2) x2 = CellDouble(c);
        else if (c->tag == kLineY2) y2 = CellDouble(c);
    }
    return {std::fabs(x2 - x1), std::fabs(y2 - y1)};
}

// A missing sub-cell reads as 0.0, the same as a stored 0, which the checks below treat as not
// set.
double RecordValue(Cell* record, uint8_t tag) {
    Cell* c = FindSubCell(record, tag);
    return c ? GetCellValue(c) : 0.0;
}

// A step of strokes across the extent that ends: above 0, and not finer than
// the stroke limit.
bool StrokesEnd(double step, double extent) { return step > 0 && extent / step <= kMaxHatchStrokes; }

// A missing block counts 0 vertices and is refused here as well, so the callers need no null test
// before BlockExtent. The reason is written only on refusal.
int RefuseBlock(const EditingWindow* window, std::string* reason) {
    if (DistinctBlockVertices(window->DefinedBlock) >= 3) return 0;
    *reason = "The block needs at least three distinct vertices.";
    return 1;
}

}  // namespace

int FloodFillSetupError(EditingWindow* window, uint32_t command, std::string* reason) {
    // The assignment binds tighter than the comma, so the reason is set first and the value
    // returned is 1. The other refusals use the same form.
    if (!window || !window->ActiveDataFile) return *reason = "No document.", 1;
    if (RefuseBlock(window, reason)) return 1;
    Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFloodFill);
    double tool = RecordValue(record, kFloodLine);
    // An unset width is checked as 0.002 and an unset grid as four widths, 0.008 then, so a record
    // with neither is judged by usable numbers.
    if (tool == 0.0) tool = 0.002;
    double grid = RecordValue(record, kFloodHatchGrid);
    if (grid == 0.0) grid = 4.0 * tool;
    Extent e = BlockExtent(window->DefinedBlock);
    // Only an exact 0 was replaced above, so a negative width arrives here. Written as a negation,
    // the test refuses NaN too.
    if (!(tool > 0)) return *reason = "The flood line width must be above 0.", 1;
    // The step tested is ten elevenths of the width, 0.010 for a line of 0.011, counted over the
    // block's height.
    if ((command & kFloodHorizontal) && !StrokesEnd(tool - tool / 11.0, e.height))
        return *reason = "The flood line width is too fine for the block.", 1;
    // Over a box, x + y spans width plus height, so a block of 3 by 2 is tested as 5 units of
    // diagonal strokes.
    if ((command & kFloodDiagonal) && !StrokesEnd(grid, e.width + e.height))
        return *reason = "The hatch grid must be above 0 and not too fine for the block.", 1;
    return 0;
}

int TrackIsolationSetupError(EditingWindow* window, uint32_t command, std::string* reason) {
    if (!window || !window->ActiveDataFile) return *reason = "No document.", 1;
    if (RefuseBlock(window, reason)) return 1;
    Extent e = BlockExtent(window->DefinedBlock);
    const uint16_t keys[2] = {kHeaderKeyTopIsolation, kHeaderKeyBottomIsolation};
    const uint32_t bits[2] = {kIsolateTop, kIsolateBottom};
    for (int side = 0; side < 2; side++) {
        Cell* record = FindHeaderRecord(window->ActiveDataFile, keys[side]);
        // A side that was not asked for, or has no record, is skipped rather than refused;
        // TrackIsolationRun passes over the same sides.
        if (!(command & bits[side]) || !record) continue;
        double floodTool = RecordValue(record, kIsoFloodTool);
        // The longer side of the block is used because IsolateSide may hatch either way. A tool of
        // 0 means no area flood, so its overlap does not matter then; a tool of 0.5 with an
        // overlap of 0.5 has a step of 0 and is refused.
        if (floodTool > 0 && !StrokesEnd(floodTool - RecordValue(record, kIsoFloodOverlap), std::max(e.width, e.height)))
            return *reason = "The area flood's tool less its overlap must be above 0 and not too fine for the block.", 1;
        Cell* passes = FindSubCell(record, kIsoPassCount);
        // A missing count is accepted, as IsolateSide takes it for 0 passes.
        if (passes && passes->a.i > 1000) return *reason = "At most 1000 isolation passes.", 1;
        // Layer 0 is no target: the isolation output writes no file of it.
        Cell* target = FindSubCell(record, kIsoTargetLayer);
        if (!target || target->a.i == 0)
            return *reason = side ? "Choose a target layer other than layer 0 for the bottom side."
                                  : "Choose a target layer other than layer 0 for the top side.",
                   1;
    }
    return 0;
}

uint32_t FloodFillThread(EditingWindow* window) { return FloodFillRun(window, IsolationSearch::kIndexed); }

uint32_t TrackIsolationThread(EditingWindow* window) { return TrackIsolationRun(window, IsolationSearch::kIndexed); }

// Returns 0 whether the run finished, was stopped or never began, so the result says nothing about
// success.
uint32_t FloodFillRun(EditingWindow* window, IsolationSearch search) {
    IsolationWork work;
    // With plain loops, HitSourceFill and HitBoundary test the cells instead of the outlines read
    // once.
    work.plainLoops = search == IsolationSearch::kPlainLoops;
    work.window = window;
    work.dataFile = window->ActiveDataFile;
    work.progressDialog = window->ProgressWindow != nullptr;
    uint32_t command = window->WorkerCommand;
    if (!work.dataFile || !window->DefinedBlock || !ReadFloodFillSetup(&work)) return 0;
    work.unitPrecision = window->UnitDecimals;

    static const char* const kLabels[5] = {"Creating Source Item List", "Creating Clearance Vectors",
                                           "Drawing Item Outlines", "Constructing Thermal Grounds",
                                           "Drawing Flood Lines"};
    IsolationProgressCaption(window, "Flood Fill");
    // All five rows are labelled before the first step starts, so the whole list of steps stands
    // there from the beginning.
    for (int row = 0; row < 5; row++) IsolationProgressRow(window, row, kLabels[row], "0");

    int row = 0;
    BeginRow(&work, row++, kLabels[0]);
    // The order matters: the obstacles are collected first, then the boundary is put into
    // outlineRing, and the item outlines are built on both.
    BuildSourceItemList(&work);
    BeginRow(&work, row++, kLabels[1]);
    BuildClearanceVectors(&work);
    BuildItemOutlines(&work);
    // From here on a stop skips each remaining step, but control still falls through to the
    // release of the lists below.
    if (!IsolationStopped(window)) {
        BeginRow(&work, row++, kLabels[2]);
        EmitOutlineItems(&work, kEmitAll);
    }
    if (!IsolationStopped(window)) {
        BeginRow(&work, row++, kLabels[3]);
        // A result of -1 clears the local command, which rules out both hatches and the closing
        // pause.
        if (ConnectThermalPads(&work) == -1) command = 0;
    }
    if ((command & kFloodHorizontal) && !IsolationStopped(window)) {
        BeginRow(&work, row, kLabels[4]);
        row++;
        HatchHorizontal(&work);
    }
    if ((command & kFloodDiagonal) && !IsolationStopped(window)) {
        // After a horizontal hatch, row is 5, past the five labelled rows, so no label is passed.
        // A diagonal hatch alone still has row 4 and its label.
        BeginRow(&work, row, row < 5 ? kLabels[4] : nullptr);
        HatchDiagonal(&work);
    }
    ReleaseIsolationLists(&work);
    // The finished rows stay up for 2.5 seconds only if the upper 16 bits of the command hold
    // something.
    if (command & 0xFFFF0000u) EndPause(window, 2500);
    return 0;
}

namespace {

std::string OrdinalWord(int n) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendOrdinalWord(out, n, 0);
    return text;
}

// Collects the obstacles once, then builds the boundary and outlines afresh for each pass at a
// growing clearance, and ends with the optional area flood. All steps share row 0.
void IsolateSide(IsolationWork* work, Cell* record, bool top) {
    EditingWindow* window = work->window;
    ReadIsolationLayers(work, record);
    IsolationProgressCaption(window, top ? "Top Side Track Isolation" : "Bottom Side Track Isolation");
    BeginRow(work, 0, "Creating Source Item List");
    work->tool = SetupValue(record, kIsoTool);
    work->widthPrecision = IsolationWidthPrecision(record, kIsoTool);
    int passes = int(GetSubCell(record, kIsoPassCount) ? GetSubCell(record, kIsoPassCount)->a.i : 0);
    // The clearances must stand before the source list is built, because ConsiderItem grows the
    // items by them to decide which are near the block.
    work->lineClearance = work->padClearance = SetupValue(record, kIsoClearance);
    // With a tool of 0.2, an overlap of 0.05 and a clearance of 0.1, the passes run at 0.1, 0.25
    // and 0.4.
    double step = work->tool - SetupValue(record, kIsoOverlap);
    BuildSourceItemList(work);
    for (int n = 1; n <= passes && !IsolationStopped(window); n++) {
        char name[32];
        std::snprintf(name, sizeof name, "$ISO_%d", n);
        // Each pass has its own output signal, $ISO_1, $ISO_2 and so on.
        work->outputSignal = GetSignalName(work->dataFile, name);
        std::string word = OrdinalWord(n);
        BeginRow(work, 0, ("Creating " + word + " set of isolation vectors").c_str());
        // BuildClearanceVectors only appends to the ring, so without this the pieces of the pass
        // before would stay in it.
        work->outlineRing.clear();
        BuildClearanceVectors(work);
        BuildItemOutlines(work);
        BeginRow(work, 0, ("Creating " + word + " set of isolation lines").c_str());
        EmitOutlineItems(work, kEmitItemsOnly);
        work->lineClearance += step;
        work->padClearance += step;
    }
    // The flood's tool replaces the isolation tool before the boundary is rebuilt, since the inset
    // is half of work->tool. A tool of 0 leaves out the area flood.
    work->tool = SetupValue(record, kIsoFloodTool);
    work->widthPrecision = IsolationWidthPrecision(record, kIsoFloodTool);
    if (work->tool > 0 && !IsolationStopped(window)) {
        work->floodAngle = SetupValue(record, kIsoFloodAngle);
        work->lineClearance = work->padClearance = SetupValue(record, kIsoFloodClearance);
        work->overlap = SetupValue(record, kIsoFloodOverlap);
        char name[] = "$FLOOD";
        work->outputSignal = GetSignalName(work->dataFile, name);
        BeginRow(work, 0, "Creating area flood vectors");
        work->outlineRing.clear();
        BuildClearanceVectors(work);
        BuildItemOutlines(work);
        BeginRow(work, 0, "Creating area flood vectors");
        // The angle is in turns, so this rounds to whole quarter turns: 0.25 gives 1 and is
        // vertical, 0.5 gives 2 and is horizontal, 0.1 gives 0 and is horizontal.
        int q = int(work->floodAngle * 4 + 0.5);
        bool vertical = (q & 1) != 0;
        // The bottom side hatches across the top's direction: at angle 0 the top is horizontal and
        // the bottom vertical.
        if (!top) vertical = !vertical;
        if (vertical) HatchVertical(work);
        else HatchHorizontal(work);
    }
}

}  // namespace

uint32_t TrackIsolationRun(EditingWindow* window, IsolationSearch search) {
    IsolationWork work;
    work.plainLoops = search == IsolationSearch::kPlainLoops;
    work.window = window;
    work.dataFile = window->ActiveDataFile;
    work.progressDialog = window->ProgressWindow != nullptr;
    work.unitPrecision = window->UnitDecimals;
    uint32_t command = window->WorkerCommand;
    if (!work.dataFile || !window->DefinedBlock) return 0;
    Cell* top = FindHeaderRecord(work.dataFile, kHeaderKeyTopIsolation);
    // A side that is asked for but has no record is passed over silently. IsolateSide looks for a
    // stop itself, between its passes.
    if ((command & kIsolateTop) && top) IsolateSide(&work, top, true);
    // Between the sides: the lists and the layer set start again; the
    // journal index goes on, so both sides are one undo step.
    ReleaseIsolationLists(&work);
    work.sourceLayers.fill(0);
    Cell* bottom = FindHeaderRecord(work.dataFile, kHeaderKeyBottomIsolation);
    // A stop during the top side also keeps the bottom side from starting.
    if ((command & kIsolateBottom) && bottom && !IsolationStopped(window)) IsolateSide(&work, bottom, false);
    ReleaseIsolationLists(&work);
    EndPause(window, 1000);
    return 0;
}
