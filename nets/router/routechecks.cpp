// The router's clearance tests and track and pad lookups over the scan
// index. Each query asks the index for the entries whose boxes its
// candidate's copper and clearance can reach, then decides by the contact
// tests.
#include "nets/router/routechecks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "nets/contact.h"
#include "nets/netscan.h"

namespace {

Cell* RoutedDocument(const RouterQueries* queries) {
    return queries->window ? queries->window->ActiveDataFile : nullptr;
}

bool EnsureIndex(RouterQueries* queries) {
    Cell* dataFile = RoutedDocument(queries);
    if (!dataFile) return false;
    if (queries->index.dataFile != dataFile) BuildNetScanIndex(&queries->index, dataFile, ScanBuckets::kBucketsForStrips);
    return true;
}

// A candidate excuses another item for its signal only when both carry the
// same signal record; copper without a signal never excuses.
bool SameSignal(Cell* item, Cell* signal) { return signal && ItemSignal(item) == signal; }

// The Component's stored bounds meet the box grown by the margin (true for
// a top-level entry).
bool ComponentEntered(const NetScanIndex* index, const ScanEntry& e, double x1, double y1, double x2, double y2,
                      double margin) {
    const ScanComponentBox* c = EntryComponentBox(index, e);
    return !c || BoxesOverlap(x1, y1, x2, y2, margin, c->x1, c->y1, c->x2, c->y2, 0.0);
}

bool StrictlyNear(double ax, double ay, double bx, double by, double t) {
    return std::fabs(ax - bx) < t && std::fabs(ay - by) < t;
}

}  // namespace

int FillRouterQueries(RouterQueries* queries, EditingWindow* window) {
    queries->window = window;
    ForgetRouterIndex(queries);
    queries->copperLayers.reset();
    Cell* dataFile = RoutedDocument(queries);
    if (!dataFile) return 0;
    FillConductiveLayerSet(dataFile, &queries->copperLayers);
    return 1;
}

NetScanIndex* RouterIndex(RouterQueries* queries) { return EnsureIndex(queries) ? &queries->index : nullptr; }

void ForgetRouterIndex(RouterQueries* queries) { queries->index = NetScanIndex(); }

int SegmentIsClear(RouterQueries* queries, uint16_t layer, double width, double x1, double y1, double x2, double y2,
                   Cell* signal, Cell* excluded) {
    if (!EnsureIndex(queries)) return 1;
    LineData track = {};
    track.kind = kItemLine;
    track.layer = layer;
    track.colour = -1;
    track.signal = signal;
    track.x1 = x1;
    track.y1 = y1;
    track.x2 = x2;
    track.y2 = y2;
    track.width = width;
    double reach = width + std::max(queries->lineToLine, queries->lineToPad);
    std::vector<uint32_t> found;
    QueryNetScanIndex(&queries->index, x1, y1, x2, y2, reach, &found);
    for (uint32_t k : found) {
        const ScanEntry& e = queries->index.entries[k];
        if (e.item == excluded) continue;
        if (!ComponentEntered(&queries->index, e, x1, y1, x2, y2, width)) continue;
        switch (e.kind) {
        case kItemLine: {   // a track, bulged track or Fill of the same layer and another signal
            if (e.layer != layer || SameSignal(e.item, signal)) break;
            LineData other;
            DecodeLine(&other, e.item);
            if (LinesTouch(&track, &other, queries->lineToLine)) return 0;
            break;
        }
        case kItemArc: {   // any Arc of the same layer, its own signal's too
            if (e.layer != layer) break;
            ArcData arc;
            DecodeArc(&arc, e.item);
            if (LineTouchesArc(&track, &arc, queries->lineToLine)) return 0;
            break;
        }
        case kItemPad: {   // a pad of another signal; a surface pad only on the track's layer
            if (SameSignal(e.item, signal)) break;
            if ((e.item->subType & kPadSurface) && e.layer != layer) break;
            PadData pad;
            DecodePad(&pad, e.item);
            if (LineTouchesPad(&track, &pad, queries->lineToPad)) return 0;
            break;
        }
        default:   // Texts are no obstacle
            break;
        }
    }
    return 1;
}

int ViaIsClear(RouterQueries* queries, double diameter, double x, double y, Cell* signal, Cell* excluded) {
    if (!EnsureIndex(queries)) return 1;
    PadData via = {};
    via.kind = kItemPad;
    via.flags = 3;   // a round through via
    via.colour = -1;
    via.signal = signal;
    via.centerX = x;
    via.centerY = y;
    via.sizeX = via.sizeY = diameter;
    via.hole = diameter / 2.0;
    double c = queries->lineToPad;
    std::vector<uint32_t> found;
    QueryNetScanIndex(&queries->index, x, y, x, y, diameter + c, &found);
    for (uint32_t k : found) {
        const ScanEntry& e = queries->index.entries[k];
        if (e.item == excluded) continue;
        if (!ComponentEntered(&queries->index, e, x, y, x, y, diameter)) continue;
        switch (e.kind) {
        case kItemLine: {   // lines and Fills of every copper layer
            if (!queries->copperLayers.test(e.layer)) break;
            LineData line;
            DecodeLine(&line, e.item);
            if (LineTouchesPad(&line, &via, c)) return 0;
            break;
        }
        case kItemArc: {
            if (!queries->copperLayers.test(e.layer)) break;
            ArcData arc;
            DecodeArc(&arc, e.item);
            if (ArcTouchesPad(&arc, &via, c)) return 0;
            break;
        }
        case kItemPad: {   // a via passes every layer: any pad, kept at the line-to-pad clearance
            PadData pad;
            DecodePad(&pad, e.item);
            if (PadsTouch(&via, &pad, c)) return 0;
            break;
        }
        default:
            break;
        }
    }
    return 1;
}

namespace {

// The track ends near (x, y) in walk order; stops after the first when `first`.
void TrackEndsAt(RouterQueries* queries, uint16_t layer, double tolerance, double x, double y, bool first,
                 std::vector<Cell*>* lines) {
    if (!EnsureIndex(queries)) return;
    std::vector<uint32_t> found;
    QueryNetScanIndex(&queries->index, x, y, x, y, std::fabs(tolerance), &found);
    for (uint32_t k : found) {
        const ScanEntry& e = queries->index.entries[k];
        if (e.component || e.kind != kItemLine) continue;
        if (layer != 0 ? e.layer != layer : !queries->copperLayers.test(e.layer)) continue;
        LineData line;
        DecodeLine(&line, e.item);
        if (line.firstVertex) continue;   // a Fill's corners are no track ends
        if (StrictlyNear(line.x1, line.y1, x, y, tolerance) || StrictlyNear(line.x2, line.y2, x, y, tolerance)) {
            lines->push_back(e.item);
            if (first) return;
        }
    }
}

}  // namespace

Cell* FindTrackEndAt(RouterQueries* queries, uint16_t layer, double tolerance, double x, double y) {
    std::vector<Cell*> lines;
    TrackEndsAt(queries, layer, tolerance, x, y, true, &lines);
    return lines.empty() ? nullptr : lines.front();
}

void FindTrackEndsAt(RouterQueries* queries, uint16_t layer, double tolerance, double x, double y,
                     std::vector<Cell*>* lines) {
    lines->clear();
    TrackEndsAt(queries, layer, tolerance, x, y, false, lines);
}

int FindRatLineEndPads(RouterQueries* queries, Cell* line, Cell** startPad, Cell** endPad, Cell** startComponent,
                       Cell** endComponent) {
    for (Cell** out : {startPad, endPad, startComponent, endComponent})
        if (out) *out = nullptr;
    if (!line || ItemKind(line) != kItemLine || !EnsureIndex(queries)) return 0;
    LineData rat;
    DecodeLine(&rat, line);
    Cell* signal = ItemSignal(line);
    // The first pad of the signal near the point. A pad's index box reaches
    // half its diagonal from the centre, never less than its tolerance.
    auto padAt = [&](double x, double y, Cell** pad, Cell** component) {
        std::vector<uint32_t> found;
        QueryNetScanIndex(&queries->index, x, y, x, y, 0.0, &found);
        for (uint32_t k : found) {
            const ScanEntry& e = queries->index.entries[k];
            if (e.kind != kItemPad || ItemSignal(e.item) != signal) continue;
            if (e.component && ItemMarks(e.component) != 0) continue;
            PadData d;
            DecodePad(&d, e.item);
            if (!StrictlyNear(d.centerX, d.centerY, x, y, (d.sizeX + d.sizeY) / 4.0)) continue;
            if (pad) *pad = e.item;
            if (component) *component = e.component;
            return 1;
        }
        return 0;
    };
    int result = 0;
    if (padAt(rat.x1, rat.y1, startPad, startComponent)) result |= kRatLineStartFound;
    if (padAt(rat.x2, rat.y2, endPad, endComponent)) result |= kRatLineEndFound;
    return result;
}
