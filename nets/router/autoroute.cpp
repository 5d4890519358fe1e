// The autorouter run: parameters, the passes in order and the statistics.
#include "nets/router/autoroute.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "graphic/crosshair.h"
#include "nets/autoroutechoice.h"
#include "nets/netscan.h"
#include "nets/ratnest.h"
#include "nets/router/inlineroutes.h"
#include "nets/router/offsetroutes.h"
#include "nets/router/schematicroutes.h"
#include "nets/router/schpowerground.h"
#include "nets/router/smtfanout.h"
#include "core/docevents.h"
#include "render/backbuffer.h"
#include "render/screenhold.h"

namespace {

// ReadRouterParameters gives a schematic these two clearances in place of the NetScan cells, so a
// schematic run neither reads nor creates those cells.
constexpr double kSchematicLineToLine = 0.01;
constexpr double kSchematicLineToPad = 0.04;

// The record's sub-cell, made when missing; a 0 becomes the default with
// three decimals, written into the document within the run's undo step.
Cell* DefaultedCell(RouterState* state, Cell* head, uint16_t key, uint8_t code, double value) {
    return DefaultHeaderValue(head, key, code, ValueSubType(3, 0), value, &state->undoCounter);
}

// The record's sub-cell as it is, made (within the run's step) when missing.
Cell* RecordCell(RouterState* state, Cell* head, uint16_t key, uint8_t code) {
    return DefaultHeaderValue(head, key, code, 0, 0.0, &state->undoCounter);
}

// Keeps the columns aligned even when a number is too long: "1234567890" in a width of 9 loses its
// first digit. n still holds the old length then, so no spaces are put, and the shortened text is
// measured again for the output.
void RightAligned(OutCursor& out, const char* text, int width) {
    size_t n = std::strlen(text);
    if (n > size_t(width)) text += n - size_t(width);
    for (size_t i = n; i < size_t(width); i++) PutChar(out, ' ');
    PutWhole(out, text, std::strlen(text));
}

// Saturates instead of wrapping: the largest 16.16 value is just under 32768, so a larger number
// stays at that limit and never turns negative.
int32_t Fixed16(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Needs editorKind and undoCounter already set in the state, since the clearances depend on the
// one and every cell made here is entered under the other.
int ReadRouterParameters(RouterState* state, EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    ScreenHold hold;   // missing records join the shown document
    Cell* passes = RecordCell(state, head, kHeaderKeyAutoRoute, kAutoRoutePassCell);
    // The low half holds the pass bits, the high half the display flags: 0x80000030 selects the
    // inline and offset passes and sets kRouteLiveDisplay.
    uint32_t word = passes ? uint32_t(passes->a.u) : 0;
    state->passBits = uint16_t(word & 0xFFFF);
    // Every bit includes kRouteDeleteAll, so a record with no passes chosen also deletes the
    // existing routes before routing.
    if (state->passBits == 0) state->passBits = 0xFFFF;
    state->displayFlags = uint16_t(word >> 16);
    state->routingLayers.reset();
    // Looked up only after RecordCell, which may just have made the record.
    Cell* record = FindHeaderRecord(head, kHeaderKeyAutoRoute);
    Cell* c = record ? record->link : nullptr;
    while (c && c->tag != kAutoRouteLayerCell) c = c->link;
    // The tag is not tested again: from the first layer cell on, each remaining cell of the record
    // is taken as a layer.
    for (; c; c = c->link) {
        uint64_t layer = c->a.u & 0xFFFFFFFF;
        if (layer < kRatnestLayer) state->routingLayers.set(size_t(layer));
        else state->displayFlags |= kRouteLiveDisplay;
    }
    if (state->editorKind == kEditorSchematic) {
        state->queries.lineToLine = kSchematicLineToLine;
        state->queries.lineToPad = kSchematicLineToPad;
    } else {
        // A clearance of 0 is kept as 0, unlike the width and via sizes below, where 0 is replaced
        // by the default.
        state->queries.lineToLine = GetCellValue(RecordCell(state, head, kHeaderKeyNetScan, kNetScanLineToLine));
        state->queries.lineToPad = GetCellValue(RecordCell(state, head, kHeaderKeyNetScan, kNetScanLineToPad));
    }
    RatLineWidthCell(head, &state->undoCounter);
    // The state keeps pointers to the document's cells, not copies of their values.
    state->lineWidthCell = DefaultedCell(state, head, kHeaderKeyDefaultLine, kLineWidth, kDefaultTrackWidth);
    state->viaSizeCell = DefaultedCell(state, head, kHeaderKeyDefaultVia, kPadSizeX, kDefaultViaSize);
    state->viaHoleCell = DefaultedCell(state, head, kHeaderKeyDefaultVia, kPadHole, kDefaultViaHole);
    return 1;
}

// The number is formed in a local buffer first because its length must be known before the
// padding: 98304 is 1.5.
int AppendFixedField(OutCursor& out, int64_t value, int decimals, int width) {
    char digits[64];
    OutCursor d = OutCursorOf(digits, sizeof digits);
    AppendFixed16(d, Fixed16(value), decimals);
    RightAligned(out, digits, width);
    return 1;
}

// Both forms fill 80 columns, the width of the heading's rule: 28 + 9 + 9 + 10 + 10 + 1 + 13 with
// `full`, and 28 + 9 + 30 + 13 without.
std::string RouteStatLine(const char* label, PassCounts counts, int64_t total, int64_t milliseconds, bool full) {
    char buffer[256];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    char name[29];
    std::snprintf(name, sizeof name, "%-28.28s", label);
    PutWhole(out, name, 28);
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(counts.processed));
    RightAligned(out, number, 9);
    if (full) {
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(counts.routed));
        RightAligned(out, number, 9);
        // Multiplied before the integer division, which would otherwise drop the fraction: 3
        // routed of 4 give 49152, which is 0.75. Nothing processed gives 0.
        int64_t ratio = counts.processed ? counts.routed * 65536 / counts.processed : 0;
        AppendFixedField(out, ratio, 3, 10);
        // The division truncates before the factor 100, so the result can be up to about 0.0015
        // low: 2 of 3 give 43690 * 100, about 66.6656.
        int64_t percentage = total ? counts.routed * 65536 / total * 100 : 0;
        AppendFixedField(out, percentage, 2, 10);
        PutChar(out, '%');
    } else {
        // Blanks for the routed, ratio and percentage columns, the last with its "%", keep the
        // time in its place.
        for (int i = 0; i < 9 + 10 + 11; i++) PutChar(out, ' ');
    }
    // Milliseconds to 16.16 seconds: 1500 becomes 98304, or 1.5.
    AppendFixedField(out, milliseconds * 65536 / 1000, 3, 13);
    return buffer;
}

void WriteRouteStatLine(EditingWindow* window, const char* label, PassCounts counts, int64_t total,
                        int64_t milliseconds, bool full) {
    AutorouteLogLine(window, RouteStatLine(label, counts, total, milliseconds, full).c_str());
}

std::vector<std::string> RouteStatHeader() {
    std::string rule(80, '-');
    return {rule,
            "ALGORITHM                       TRACKS   TRACKS     HIT    PERCENTAGE    ELAPSED",
            "DESCRIPTION                   PROCESSED  ROUTED    RATIO    OF TOTAL       TIME",
            rule, ""};
}

int64_t AutorouteRun(EditingWindow* window, std::vector<std::string>* lines) {
    RouterState state;
    // The order matters, as the parameters are read into a state already started. On failure the
    // run ends before a single line is emitted.
    if (!StartRouterState(&state, window) || !ReadRouterParameters(&state, window)) return 0;
    auto emit = [&](const std::string& line) {
        if (lines) lines->push_back(line);
        else AutorouteLogLine(window, line.c_str());
    };
    auto stat = [&](const char* label, PassCounts counts, int64_t total, int64_t milliseconds, bool full) {
        if (lines) lines->push_back(RouteStatLine(label, counts, total, milliseconds, full));
        else WriteRouteStatLine(window, label, counts, total, milliseconds, full);
    };
    for (const std::string& line : RouteStatHeader()) emit(line);
    // The cross-hair is drawn over the picture the run changes: it is taken
    // off for the run and put back at its end.
    auto crossHair = [&](int (*step)(EditingWindow*)) {
        if (!window->View || !BeginScreenOutput(window->View)) return false;
        bool done = step(window) != 0;
        EndScreenOutput();
        std::this_thread::yield();
        return done;
    };
    // Remembered so that the end of the run redraws the cross-hair only if it was really taken off
    // here.
    bool crossHairErased = crossHair(EraseCrossHair);
    using Clock = std::chrono::steady_clock;
    int64_t totalMs = 0, total = 0;
    PassCounts sum;
    Clock::time_point started;
    auto start = [&] { started = Clock::now(); };
    auto elapsed = [&] {
        // Each call also adds to totalMs, so it must be called exactly once per start(). The
        // totals line thus shows the sum of the timed passes, without repaint requests and log
        // output between them.
        int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        totalMs += ms;
        return ms;
    };
    auto repaintAll = [&] {
        Extents area;
        if (ListExtents(state.document, &area.minX, &area.minY, &area.maxX, &area.maxY))
            DocumentAreaChanged(window, state.document, &area);
    };
    bool schematic = state.editorKind == kEditorSchematic;
    uint16_t bits = state.passBits;

    // When both bits are set, deleting all routes wins. This step runs without asking for a stop
    // first.
    if (bits & (kRouteDeleteAll | kRouteDeleteAuto)) {
        bool all = bits & kRouteDeleteAll;
        // Reported before the deletion, while the extents still include the routes about to go.
        repaintAll();
        start();
        PassCounts deleted;
        deleted.processed = DeleteRoutes(&state, all ? DeleteRoutesMode::kAllRoutes : DeleteRoutesMode::kAutoRoutes);
        stat(all ? "Deleting pre-routes:" : "Deleting auto-routes:", deleted, 0, elapsed(), false);
    }
    if ((bits & kRoutePowerGround) && !RouterStopRequested(&state)) {
        start();
        PassCounts counts = schematic ? RouteSchPowerGround(&state) : RouteSmtPowerGround(&state);
        int64_t ms = elapsed();
        // These connections count as routed and also enter the total. With 20 routed here and 80
        // rat lines built later, the total is 100, and a later pass routing 60 shows 60%.
        total += counts.routed;
        sum.processed += counts.processed;
        sum.routed += counts.routed;
        stat(schematic ? "SCH Power & Ground Pins:" : "SMT Power & Ground Pins:", counts, total, ms, true);
    }
    if ((bits & kRouteRatNest) && !RouterStopRequested(&state)) {
        start();
        RemoveRatLines(window, nullptr, &state.undoCounter);
        PassCounts joins;
        joins.processed = BuildRatNest(window, kRatNestAllSignals, &state.undoCounter);
        // Only the joins enlarge the total; none of the three counts here enters `sum`. Without
        // this step the total stays at the power and ground count, and at 0 the percentages print
        // as 0.
        total += joins.processed;
        stat("Creating ratnest lines:", joins, total, elapsed(), false);
        start();
        PassCounts costed;
        costed.processed = AssignRatLineCosts(&state);
        stat("Assigning estimated costs:", costed, total, elapsed(), false);
        start();
        PassCounts steps;
        steps.processed = SortRatLines(&state);
        stat("Sorting ratnest lines:", steps, total, elapsed(), false);
        repaintAll();
    }
    auto routingPass = [&](const char* label, PassCounts (*pass)(RouterState*)) {
        // A stop skips the pass and its line, but the totals line is still written.
        if (RouterStopRequested(&state)) return;
        start();
        // A null pass yields zero counts, so its line still appears in the table.
        PassCounts counts = pass ? pass(&state) : PassCounts();
        int64_t ms = elapsed();
        sum.processed += counts.processed;
        sum.routed += counts.routed;
        stat(label, counts, total, ms, true);
    };
    // A schematic has one routing pass; its offset and via bits are ignored.
    if (schematic) {
        if (bits & kRouteInline) routingPass("Schematic routes:", RouteSchematicPass);
    } else {
        if (bits & kRouteInline) routingPass("Inline routes:", RouteInlinePass);
        if (bits & kRouteOffset) routingPass("Offset routes:", RouteOffsetPass);
        // The via routes have no pass behind their lines.
        if (bits & kRouteL) routingPass("One-via \"L\" routes:", nullptr);
        if (bits & kRouteZ) routingPass("Two-via \"Z\" routes:", nullptr);
        if (bits & kRouteC) routingPass("Two-via \"C\" routes:", nullptr);
        if (bits & kRouteS) routingPass("Multi-via \"S\" routes:", nullptr);
    }
    emit("");
    // Processed counts are added up over the passes, so a connection tried by two passes counts
    // twice and lowers the overall hit ratio.
    stat("Totals:", sum, total, totalMs, true);
    if (crossHairErased) crossHair(DrawCrossHair);
    return sum.routed;
}
