// The work record's set-up from the document's records, the progress
// counters and bar, and the release of the run's lists.
#include <chrono>
#include <cstdio>

#include "core/datafile.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "isolation/isolationcalls.h"
#include "resources/filedialogs.rh"

// Turns set-up records of the document into the values of an IsolationWork, formats the progress
// shown while it runs, and empties its lists afterwards. Set-up is not purely reading: a zero line
// width or hatch grid is replaced by a default in the document's own record. The progress text and
// bar length are plain calculations on a value and a total, where a total of 0 or less means that
// the end is not known.
double SetupValue(Cell* record, uint8_t tag) { return GetCellValue(GetSubCell(record, tag)); }

namespace {

// A value written into the record as a default: a double with 3 decimals,
// the unit nibble kept.
void StoreDefault(Cell* cell, double value) {
    cell->subType = uint8_t((cell->subType & 0xF0) | 3);
    cell->a.u = 0;
    cell->b.u = 0;
    SetCellDouble(cell, value);
}

}  // namespace

// Answers 0 when the record, its line cell or its grid cell is missing; the clearances may already
// have been written to work by then.
int ReadFloodFillSetup(IsolationWork* work) {
    Cell* record = GetHeaderRecord(work->dataFile, kHeaderKeyFloodFill);
    if (!record) return 0;
    work->lineClearance = SetupValue(record, kFloodToLine);
    work->padClearance = SetupValue(record, kFloodToPad);
    Cell* line = GetSubCell(record, kFloodLine);
    Cell* grid = GetSubCell(record, kFloodHatchGrid);
    if (!line || !grid) return 0;
    // The line default has to come before the grid default, which is four times the tool: with
    // both at 0 the record ends up with 0.002 and 0.008.
    if (GetCellValue(line) == 0.0) StoreDefault(line, 0.002);
    work->tool = GetCellValue(line);
    if (GetCellValue(grid) == 0.0) StoreDefault(grid, 4.0 * work->tool);
    work->hatchGrid = GetCellValue(grid);
    work->widthPrecision = line->subType;
    Cell* hot = FindSubCell(record, kFloodHotSignal);
    Cell* cold = FindSubCell(record, kFloodColdSignal);
    work->hotSignal = hot ? hot->b.cell : nullptr;
    work->coldSignal = cold ? cold->b.cell : nullptr;
    // The hot signal wins when both are set; with neither, outputSignal is null.
    work->outputSignal = work->hotSignal ? work->hotSignal : work->coldSignal;
    Cell* target = FindSubCell(record, kFloodTargetLayer);
    work->targetLayer = target ? int32_t(target->a.i) : 0;
    for (Cell* c = record->link; c; c = c->link)
        if (c->tag == kFloodSourceLayer) SetSourceLayer(work, uint16_t(c->a.i));
    // A tool of 0.011 gives an overlap of 0.001.
    work->overlap = work->tool / 11.0;
    work->unitPrecision = work->window ? work->window->UnitDecimals : 0;
    return 1;
}

// One target cell carries both the layer in word A and the signal in word B, so without it the
// layer is 0 and the signal null.
void ReadIsolationLayers(IsolationWork* work, Cell* record) {
    Cell* target = FindSubCell(record, kIsoTargetLayer);
    work->targetLayer = target ? int32_t(target->a.i) : 0;
    work->coldSignal = target ? target->b.cell : nullptr;
    for (Cell* c = record->link; c; c = c->link)
        if (c->tag == kIsoSourceLayer) SetSourceLayer(work, uint16_t(c->a.i));
}

uint32_t IsolationWidthPrecision(Cell* record, uint8_t tag) {
    Cell* cell = GetSubCell(record, tag);
    if (!cell) return 0;
    int precision = ValuePrecision(cell);
    // A ratio has no number of decimals of its own, so 6 stands in for it.
    return uint32_t(precision == kRatioPrecision ? 6 : precision);
}

// ---- Progress

uint32_t IsolationTicks() {
    using namespace std::chrono;
    // The cut to 32 bits wraps after about 49.7 days; an unsigned difference of two readings stays
    // right across one wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string ProgressBarText(int64_t value, int64_t total, uint32_t elapsedMs) {
    char text[32];
    // Without a total the elapsed seconds are shown instead of a percentage: 1500 ms gives 1.500.
    if (total <= 0) {
        std::snprintf(text, sizeof text, "%.3f", elapsedMs / 1000.0);
    } else {
        int64_t percent = value * 100 / total;
        percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
        std::snprintf(text, sizeof text, "%lld%%", static_cast<long long>(percent));
    }
    return text;
}

int ProgressBarFilled(int64_t value, int64_t total, int width) {
    if (total <= 0) return 0;
    // Multiplying before dividing keeps the fraction: 1 of 4 in a width of 200 fills 50, where 1 /
    // 4 first would give 0.
    int64_t filled = int64_t(width) * value / total;
    return int(filled < 0 ? 0 : filled > width ? width : filled);
}

int ShowIsolationProgress(IsolationWork* work, int64_t value, int64_t total) {
    if (!work->progressDialog) return 0;
    char counter[24];
    std::snprintf(counter, sizeof counter, "%u", uint32_t(value));
    IsolationProgressRow(work->window, work->counterId - PROGRESS_VALUE(0), nullptr, counter);
    IsolationProgressBar(work->window, value, total);
    return 1;
}

void ReleaseIsolationLists(IsolationWork* work) {
    work->outlineRing.clear();
    work->sourceList.clear();
    work->fillOutlines.clear();
    work->boundaryOutline = FillOutline{};
    // The chain goes before the cell that leads to it, and the null pointer makes a second call
    // harmless.
    if (work->boundary) {
        FreeChain(work->boundary);
        FreeCell(work->boundary);
        work->boundary = nullptr;
    }
}
