// The net scan engine. The queue of reached items grows as needed, so every
// reached item is scanned however large the net; candidates of a source come
// from the box index in walk order and then pass the layer rules, the
// Component box rule and the contact test of their kinds.
#include "nets/netscan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/hittest.h"
#include "graphic/view.h"
#include "nets/contact.h"
#include "nets/netscanlog.h"
#include "nets/ratnest.h"
#include "platform/messagebox.h"
#include "platform/threadend.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/screenhold.h"

namespace {

// Tells whether the window still has the scanned document active. Marks are set either way; this
// only decides whether an item is also redrawn, so a scan of a document that is not on view
// changes tags without touching the screen.
bool IsCurrent(const NetScanState* state) {
    return state->window && state->dataFile == state->window->ActiveDataFile;
}

bool IsSurfacePad(const Cell* pad) { return pad->subType & kPadSurface; }

// Line, Fill and Arc candidates: on a conductive layer, and on the source's
// layer unless that is 0.
bool TrackLayerMatches(const NetScanState* state, uint16_t sourceLayer, uint16_t layer) {
    // Source layer 0 lifts only the same-layer test, not the conductive one. With layers 1 and 2
    // conductive, a source on 1 reaches tracks on 1, a source on 0 reaches tracks on 1 and 2, and
    // a track on a non-conductive layer is refused in both cases.
    return state->layerSet.test(layer) && (sourceLayer == 0 || layer == sourceLayer);
}

// Pad candidates: a surface pad only on the source's layer (unless it is 0).
bool PadLayerMatches(uint16_t sourceLayer, const Cell* pad) {
    // The conductive set is not asked here, unlike for tracks: a pad without the surface bit
    // passes whatever its own layer value is.
    return !IsSurfacePad(pad) || sourceLayer == 0 || pad->value == sourceLayer;
}

// A candidate of a contact scan decoded for its touch test; kind says which
// of the records holds it.
struct ContactCandidate {
    int kind;
    LineData line;   // a line or an outline
    ArcData arc;
    PadData pad;
};

// Decodes the entry when it is a track on a layer the scan follows or a pad
// that a source on sourceLayer (0: every layer) reaches; false for anything
// else, the candidate then unused. A straight track comes from the shape it
// was indexed with (no text, colour or signal: the contact tests need none).
bool DecodeContactCandidate(const NetScanState* state, uint16_t sourceLayer, const ScanEntry& e,
                            ContactCandidate* o) {
    o->kind = e.kind;
    switch (e.kind) {
    case kItemLine:
        // The layer is tested on the index entry before anything is decoded, so a track on another
        // layer costs no walk through its cells.
        if (!TrackLayerMatches(state, sourceLayer, e.layer)) return false;
        if (e.shapeFlags & kScanShapeStraight) {   // what the contact tests read, as indexed
            const ScanLineShape& shape = e.shape.line;
            // The record is reset first because the callers read firstVertex to tell an outline
            // from a plain track; a value left there would send a straight track to the outline
            // tests.
            o->line = LineData{};
            o->line.kind = kItemLine;
            o->line.layer = e.layer;
            o->line.x1 = shape.x1, o->line.y1 = shape.y1, o->line.x2 = shape.x2, o->line.y2 = shape.y2;
            o->line.width = shape.width;
            return true;
        }
        DecodeLine(&o->line, e.item);
        return true;
    case kItemArc:
        if (!TrackLayerMatches(state, sourceLayer, e.layer)) return false;
        DecodeArc(&o->arc, e.item);
        return true;
    case kItemPad:
        if (!PadLayerMatches(sourceLayer, e.item)) return false;
        DecodePad(&o->pad, e.item);
        return true;
    // Texts and Spirals end here. ScanLineContacts therefore has to deal with net labels before it
    // calls this function.
    default:
        return false;
    }
}

// The text of a Text item as a signal name (at most 255 characters).
Cell* TextSignal(Cell* dataFile, Cell* text) {
    char name[256];
    Cell* chain = FindSubCell(text, kCodeText);
    if (!chain) return nullptr;
    CopyCellText(name, sizeof name, chain);
    // An empty text gives null, which leaves the net without a signal, so an item reached later
    // can still supply one.
    return name[0] ? GetSignalName(dataFile, name) : nullptr;
}

// Marks, draws and queues the item (no signal, no pull-in).
void MarkAndQueue(NetScanState* state, Cell* item) {
    // The highlight mark is three things at once: the sign that the item has been reached, what
    // the user sees, and what AssignSignalToItem later selects by. It is set before the item is
    // queued, so the ItemMarks tests keep the item from being queued a second time.
    item->tag = uint8_t((item->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
    if (IsCurrent(state)) RedrawItem(state->window, item);
    state->queue.push_back(item);
}

// The pads of the layer that pass `take`, marked and queued in walk order.
template <typename Take>
void PullInPads(NetScanState* state, uint16_t layer, Take take) {
    auto it = state->index.padsByLayer.find(layer);
    if (it == state->index.padsByLayer.end()) return;
    for (uint32_t k : it->second) {
        Cell* pad = state->index.entries[k].item;
        // MarkAndQueue is used instead of QueueNetItem so that a pulled-in pad does not start the
        // same layer lookup again. Its signal is therefore not read here but when RunNetScan takes
        // it from the queue.
        if (ItemMarks(pad) == 0 && take(pad)) MarkAndQueue(state, pad);
    }
}

// The candidates a box query found, kept per thread between sources
// (platform/threadend.h).
struct FoundCandidates {
    std::vector<uint32_t> list;
};

// Runs fn(entry) for the unreached candidates whose boxes meet the box, in
// walk order, where a candidate inside a Component counts only when the
// Component's bounds meet `enterBox` grown by `enterMargin`.
template <typename Fn>
void ForEachCandidate(NetScanState* state, const double box[4], double margin, const double enterBox[4],
                      double enterMargin, Fn fn) {
    // The list belongs to the thread, so fn must not start another candidate query while the loop
    // below runs over it. The callbacks keep to this by only queueing what they find; the contacts
    // of a queued item are searched later from RunNetScan's loop.
    std::vector<uint32_t>& found = ThreadScratch<FoundCandidates>().list;   // kept between sources: no allocation per item
    QueryNetScanIndex(&state->index, box[0], box[1], box[2], box[3], margin, &found, &state->knownMarked);
    // Records in the bit set that an entry's item is marked, one bit per entry: entry 130 is bit 2
    // of word 2. The item's own tag remains the authority, and the bits merely catch up with it as
    // entries are looked at.
    auto known = [&](uint32_t k) {
        if (ItemMarks(state->index.entries[k].item) == 0) return false;
        state->knownMarked[k / 64] |= uint64_t(1) << (k % 64);
        return true;
    };
    for (uint32_t k : found) {
        const ScanEntry& e = state->index.entries[k];
        // The mark is tested again although the query was given the bits: an earlier candidate of
        // this same list may have been a pad that pulled in others, and items marked by other
        // routes have no bit yet.
        if (known(k)) continue;
        if (const ScanComponentBox* c = EntryComponentBox(&state->index, e)) {
            // An item of a Component is dropped when the Component's bounds stay clear of the
            // source, even if the item's own box met the query box. Items outside Components skip
            // this test.
            if (!BoxesOverlap(enterBox[0], enterBox[1], enterBox[2], enterBox[3], enterMargin, c->x1, c->y1, c->x2,
                              c->y2, 0.0))
                continue;
        }
        fn(e);
        // If fn reached the item its bit is set at once, ready for the query of the next source.
        known(k);
    }
}

bool EnsureIndex(NetScanState* state) {
    // The index is built on the first scan and then kept for later scans of the same document.
    // Only the document pointer is compared, so after a change to the items the caller has to drop
    // the index with ForgetNetScanIndex.
    if (state->index.dataFile != state->dataFile) BuildNetScanIndex(&state->index, state->dataFile);
    return state->index.dataFile == state->dataFile;
}

}  // namespace

// Gives the signal's own cell, not its name. Signals are compared by this pointer throughout the
// scan, and null stands both for an item without a signal cell and for a cell that holds none.
Cell* ItemSignal(Cell* item) {
    Cell* cell = FindSubCell(item, kLineSignal);
    return cell ? cell->b.cell : nullptr;
}

// Prepares the state for scans of one document and returns 0 when the window, the document or the
// rat line width cell is absent. In the last case the clearances and the layer set have not been
// filled yet, so the state must not be used after a 0.
int FillNetScanState(NetScanState* state, EditingWindow* window, Cell* dataFile, int inThread) {
    if (!window || !dataFile) return 0;
    state->window = window;
    state->dataFile = dataFile;
    state->inThread = inThread;
    state->schematic = IsSchematicDocument(dataFile);
    state->undoCounter = 0;
    state->currentSignal = state->crosslinkedPad = state->unknownPinPad = nullptr;
    state->queue.clear();
    state->readIndex = 0;
    // The index is dropped even when the document is the same as before, so the next scan sees its
    // present items.
    ForgetNetScanIndex(state);
    Cell* width = RatLineWidthCell(dataFile);
    if (!width) return 0;
    state->ratLineWidth = width;
    // A clearance the document's header does not hold counts as 0.0.
    auto clearance = [&](uint8_t code) {
        Cell* cell = FindHeaderSubCell(dataFile, kHeaderKeyNetScan, code);
        return cell ? CellDouble(cell) : 0.0;
    };
    state->lineToLine = clearance(kNetScanLineToLine);
    state->lineToPad = clearance(kNetScanLineToPad);
    state->padToPad = clearance(kNetScanPadToPad);
    FillConductiveLayerSet(dataFile, &state->layerSet);
    return 1;
}

void FillConductiveLayerSet(Cell* dataFile, std::bitset<65536>* layers) {
    layers->reset();
    // The header records stand at the front of the document, so the walk ends at the first member
    // of another kind instead of going through all the items.
    for (Cell* m = NextMember(dataFile); m != dataFile && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        // The key is put together from two bytes, the tag as the low one and the subtype as the
        // high one, to compare with the header key constant.
        if (uint16_t(m->tag | m->subType << 8) != kHeaderKeyLayer) continue;
        Cell* type = m->link;
        // Only the two lowest bits of the subtype decide: 6 (binary 110) gives 2 and the layer is
        // conductive, 5 (binary 101) gives 1 and it is not. Higher bits are ignored.
        if (type && type->tag == kLayerCodeScreen && (type->subType & 3) == 2) layers->set(m->value);
    }
}

void ForgetNetScanIndex(NetScanState* state) {
    state->index = NetScanIndex();
    // The bits are numbered by position in the index's entries, so they mean nothing once those
    // entries are gone.
    state->knownMarked.clear();
}

// Queues an item as part of the net. The first item that has a signal, or a text that names one,
// settles the net's signal; later ones do not replace it. That happens before the pads are pulled
// in, because in a schematic the pull-in compares with this signal.
int QueueNetItem(NetScanState* state, Cell* item) {
    MarkAndQueue(state, item);
    if (!state->currentSignal) {
        if (ItemKind(item) == kItemText) state->currentSignal = TextSignal(state->dataFile, item);
        else state->currentSignal = ItemSignal(item);
    }
    // A through pad on a layer of its own pulls in that layer's pads.
    if (ItemKind(item) == kItemPad && item->subType < 4 && item->value != 0) {
        uint16_t layer = item->value;
        if (state->schematic) {
            // In a schematic, pins on one conductive layer join without a wire only when they
            // carry the net's signal. While no signal is known nothing is pulled in.
            if (item->subType == kPadSchematicPin && state->layerSet.test(layer) && state->currentSignal)
                PullInPads(state, layer, [&](Cell* pad) {
                    return pad->subType == kPadSchematicPin && ItemSignal(pad) == state->currentSignal;
                });
        } else if (!state->layerSet.test(layer)) {
            // On a board a non-conductive layer value acts as a group: reaching one pad of it
            // reaches every unmarked pad indexed under that layer, whatever signals they carry.
            PullInPads(state, layer, [](Cell*) { return true; });
        }
    }
    return 1;
}

// Starts a net from a point: every unmarked track, arc, spiral or pad under it becomes a starting
// item, so several may be queued at once. Texts are not starting items. The whole document is
// walked here and the index is used only for what follows.
void ScanFromPoint(NetScanState* state, uint16_t layer, double x, double y, double tolerance) {
    std::vector<Cell*> hits;
    WalkDocumentItems(state->dataFile, [&](Cell* item, Cell*) {
        if (ItemMarks(item) != 0) return;
        switch (ItemKind(item)) {
        case kItemLine:
            if (!TrackLayerMatches(state, layer, item->value)) return;
            if (FirstFillVertex(item) ? HitFill(item, x, y, tolerance) : HitLine(item, x, y, tolerance, nullptr))
                hits.push_back(item);
            return;
        case kItemArc:
            if (TrackLayerMatches(state, layer, item->value) && HitArc(item, x, y, tolerance, nullptr))
                hits.push_back(item);
            return;
        // The contact scans do not take Spirals as candidates, so a Spiral joins a net only as a
        // hit here or as the seed itself.
        case kItemSpiral:
            if (TrackLayerMatches(state, layer, item->value) && HitSpiral(item, x, y, tolerance, nullptr))
                hits.push_back(item);
            return;
        case kItemPad:
            if (layer != 0 && IsSurfacePad(item) && item->value != layer) return;
            if (HitPad(item, x, y, tolerance, nullptr)) hits.push_back(item);
            return;
        default:
            return;
        }
    });
    // The mark is tested once more because queueing one hit may already have pulled in another pad
    // of the list.
    for (Cell* item : hits)
        if (ItemMarks(item) == 0) QueueNetItem(state, item);
}

// Finds what touches a straight track. The query box is the line's own, grown by half the width
// plus the label tolerance, so that a label slightly off the wire is still among the candidates.
void ScanLineContacts(NetScanState* state, Cell* source) {
    LineData s;
    DecodeLine(&s, source);
    double w = s.width;
    double box[4] = {s.x1, s.y1, s.x2, s.y2};
    ForEachCandidate(state, box, w / 2.0 + kNetLabelTolerance, box, w, [&](const ScanEntry& e) {
        Cell* c = e.item;
        if (e.kind == kItemText) {   // a net label on a schematic wire
            if (!state->schematic || (s.layer != 0 && e.layer != s.layer)) return;
            // A label joins the wire by its one stored point; the extent of its lettering does not
            // count.
            if (HitLine(source, e.x1, e.y1, kNetLabelTolerance, nullptr)) QueueNetItem(state, c);
            return;
        }
        ContactCandidate o;
        if (!DecodeContactCandidate(state, s.layer, e, &o)) return;
        bool touches = false;
        switch (o.kind) {
        case kItemLine:
            // Schematic wires join only where an end of one lies on the other. A wire from (0,0)
            // to (10,0) and one from (5,-5) to (5,5) merely cross and stay apart; if the second
            // starts at (5,0), the third test finds that end on the source. Fills do not connect
            // wires.
            if (state->schematic)
                touches = !o.line.firstVertex &&
                          (HitLine(c, s.x1, s.y1, w / 2.0, nullptr) || HitLine(c, s.x2, s.y2, w / 2.0, nullptr) ||
                           HitLine(source, o.line.x1, o.line.y1, o.line.width / 2.0, nullptr) ||
                           HitLine(source, o.line.x2, o.line.y2, o.line.width / 2.0, nullptr));
            else if (o.line.firstVertex)
                touches = LineTouchesOutline(&s, &o.line, EntryOutline(&state->index, e), 0.0);
            else
                touches = LinesTouch(&s, &o.line, 0.0);
            break;
        case kItemArc:
            // In a schematic only the wire's ends count, each with half the wire's width as
            // tolerance. ScanArcContacts applies the same rule from the arc's side, so the two
            // find each other whichever is reached first.
            if (state->schematic)
                touches = HitArc(c, s.x1, s.y1, w / 2.0, nullptr) || HitArc(c, s.x2, s.y2, w / 2.0, nullptr);
            else
                touches = LineTouchesArc(&s, &o.arc, 0.0);
            break;
        case kItemPad:
            touches = LineTouchesPad(&s, &o.pad, 0.0);
            break;
        }
        if (touches) QueueNetItem(state, c);
    });
}

void ScanPolylineContacts(NetScanState* state, Cell* source) {
    // A Fill connects nothing in a schematic; the line and arc scans likewise refuse outlines
    // there.
    if (state->schematic) return;
    LineData s;
    DecodeLine(&s, source);
    double box[4] = {s.x1, s.y1, s.x2, s.y2};
    // The outline's own box: the stored bounds may lag behind its vertices.
    if (Cell* v = s.firstVertex) {
        // Each vertex is a pair of cells, x in the vertex and y in the one linked after it. The
        // box starts at the first vertex and grows: (2,1), (5,4), (3,7) give 2, 1, 5, 7 as left,
        // low, right, high.
        box[0] = box[2] = CellDouble(v);
        box[1] = box[3] = CellDouble(v->link);
        for (v = NextFillVertex(v); v; v = NextFillVertex(v)) {
            box[0] = std::min(box[0], CellDouble(v));
            box[2] = std::max(box[2], CellDouble(v));
            box[1] = std::min(box[1], CellDouble(v->link));
            box[3] = std::max(box[3], CellDouble(v->link));
        }
    }
    const FillOutline* outline = ItemOutline(&state->index, source);
    ForEachCandidate(state, box, s.width / 2.0, box, 0.0, [&](const ScanEntry& e) {
        ContactCandidate o;
        if (!DecodeContactCandidate(state, s.layer, e, &o)) return;
        bool touches = false;
        switch (o.kind) {
        case kItemLine:
            touches = o.line.firstVertex ? OutlinesTouch(&s, outline, &o.line, EntryOutline(&state->index, e), 0.0)
                                         : LineTouchesOutline(&o.line, &s, outline, 0.0);
            break;
        case kItemArc: {
            const ArcData& a = o.arc;
            double sx, sy, ex, ey;
            // EllipsePoint gives offsets from the centre, hence the additions below. The two end
            // points are tried against the filled area, so an arc that ends within the Fill counts
            // as well as what the outline test finds.
            EllipsePoint(sx, sy, a.radius, a.start, a.eccentricity, a.rotation);
            EllipsePoint(ex, ey, a.radius, a.start + a.sweep, a.eccentricity, a.rotation);
            touches = HitFill(source, a.centerX + sx, a.centerY + sy, a.width / 2.0) ||
                      HitFill(source, a.centerX + ex, a.centerY + ey, a.width / 2.0) ||
                      OutlineTouchesArc(&s, outline, &a, 0.0);
            break;
        }
        case kItemPad:
            touches = OutlineTouchesPad(&s, outline, &o.pad, 0.0);
            break;
        }
        if (touches) QueueNetItem(state, e.item);
    });
}

void ScanArcContacts(NetScanState* state, Cell* source) {
    ArcData s;
    if (ItemKind(source) == kItemLine) {
        LineData line;
        DecodeLine(&line, source);
        // A bulged track is handled as the arc it describes. When no arc can be made of it, it is
        // scanned as a straight line between its ends.
        if (!BulgeToArc(&line, &s)) return ScanLineContacts(state, source);
    } else {
        DecodeArc(&s, source);
    }
    // The box reaches a full width beyond the radius, more than the arc's outer edge needs: radius
    // 5 and width 1 give 6, while the edge lies at 5.5. That is why the query below adds no
    // margin.
    double reach = s.radius + s.width;
    double box[4] = {s.centerX - reach, s.centerY - reach, s.centerX + reach, s.centerY + reach};
    ForEachCandidate(state, box, 0.0, box, 0.0, [&](const ScanEntry& e) {
        ContactCandidate o;
        if (!DecodeContactCandidate(state, s.layer, e, &o)) return;
        bool touches = false;
        switch (o.kind) {
        case kItemLine:
            if (state->schematic)
                touches = !o.line.firstVertex && (HitArcData(&s, o.line.x1, o.line.y1, o.line.width / 2.0, nullptr) ||
                                                  HitArcData(&s, o.line.x2, o.line.y2, o.line.width / 2.0, nullptr));
            else if (o.line.firstVertex)
                touches = OutlineTouchesArc(&o.line, EntryOutline(&state->index, e), &s, 0.0);
            else
                touches = LineTouchesArc(&o.line, &s, 0.0);
            break;
        case kItemArc:
            touches = ArcsTouch(&s, &o.arc, 0.0);
            break;
        case kItemPad:
            touches = ArcTouchesPad(&s, &o.pad, 0.0);
            break;
        }
        if (touches) QueueNetItem(state, e.item);
    });
}

void ScanPadContacts(NetScanState* state, Cell* source) {
    PadData s;
    DecodePad(&s, source);
    uint16_t layer = IsSurfacePad(source) ? s.layer : 0;   // a through pad reaches every layer
    // The larger side is used whole as the margin around the centre, which covers the pad at any
    // rotation: a 3 by 4 pad has its corners 2.5 from the centre and the margin is 4.
    double size = std::max(s.sizeX, s.sizeY);
    double box[4] = {s.centerX, s.centerY, s.centerX, s.centerY};
    ForEachCandidate(state, box, size, box, size, [&](const ScanEntry& e) {
        ContactCandidate o;
        if (!DecodeContactCandidate(state, layer, e, &o)) return;
        bool touches = false;
        switch (o.kind) {
        case kItemLine:
            touches = o.line.firstVertex ? OutlineTouchesPad(&o.line, EntryOutline(&state->index, e), &s, 0.0)
                                         : LineTouchesPad(&o.line, &s, 0.0);
            break;
        case kItemArc:
            touches = ArcTouchesPad(&o.arc, &s, 0.0);
            break;
        case kItemPad:
            touches = PadsTouch(&s, &o.pad, 0.0);
            break;
        }
        if (touches) QueueNetItem(state, e.item);
    });
}

// Scans one net, from the seed or, without one, from the point. The marks are left standing on
// every return, because AssignScannedSignal works from them. Items already marked count as reached
// and are passed over, so marks of an earlier net must be dealt with before the next scan.
int RunNetScan(NetScanState* state, Cell* seed, uint16_t layer, double x, double y, double tolerance) {
    EditingWindow* window = state->window;
    state->queue.clear();
    state->readIndex = 0;
    // The results are cleared before the first possible return, so a caller does not find an
    // earlier net's faults after kNetScanNothing.
    state->currentSignal = state->crosslinkedPad = state->unknownPinPad = nullptr;
    if (!window || !state->dataFile || !EnsureIndex(state)) return kNetScanNothing;
    // One bit per entry, rounded up to whole words: 130 entries need 3. All bits start at 0
    // because marks may have been taken off since the last run.
    state->knownMarked.assign((state->index.entries.size() + 63) / 64, 0);

    // The net scan log's worker marks a document its window may be drawing:
    // it holds the document for the scan (the output opens inside the hold).
    std::optional<ScreenHold> hold;
    if (state->inThread) hold.emplace();
    BeginScreenOutput(window->View);
    bool shown = EraseCrossHair(window);
    // Every return after this point must restore the cross-hair and close the screen output. The
    // variable shown is captured by reference, since it is set anew after the interruption
    // message.
    auto finish = [&](int answer) {
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
        return answer;
    };
    if (seed) QueueNetItem(state, seed);
    else ScanFromPoint(state, layer, x, y, tolerance);
    if (state->queue.empty()) return finish(kNetScanNothing);

    size_t steps = 0;
    // The contact scans append to the queue while it is being read, so the loop goes by index; the
    // net is complete when the index catches up with the end.
    while (state->readIndex < state->queue.size()) {
        // A worker asks at each item whether it has been stopped. Otherwise the keyboard is
        // polled, at the first item and then once every kNetScanPollSteps items.
        if (state->inThread) {
            if (NetScanLogStopped(window)) return finish(kNetScanStopped);
        } else if (steps % kNetScanPollSteps == 0 && NetScanKeyWaiting(window)) {
            RemoveWaitingKeys(window);
            // The cross-hair goes back and the output is closed before the message box opens; both
            // are taken up again when the user continues.
            if (shown) DrawCrossHair(window);
            EndScreenOutput();
            SuspendCursor(window, 1);
            PlayBeop();
            int answer = ShowMessageBox(window->Frame,
                                        "An in-depth net scan is in\nprogress.  This operation\ncould take several "
                                        "minutes\nto complete.\n\nDo you wish to continue?",
                                        "Net Scan Interruption", kMessageBoxOkCancel);
            RemoveWaitingKeys(window);
            // This return does not go through finish, which would draw the cross-hair and close
            // the output a second time.
            if (answer == kMessageAnswerCancel) return kNetScanStopped;
            SuspendCursor(window, 0);
            BeginScreenOutput(window->View);
            shown = EraseCrossHair(window);
        }
        steps++;
        Cell* item = state->queue[state->readIndex++];
        switch (ItemKind(item)) {
        case kItemLine: {   // a Fill, a bulged track or a straight one
            LineData line;
            DecodeLine(&line, item);
            if (line.firstVertex) ScanPolylineContacts(state, item);
            else if (line.bulge != 0.0) ScanArcContacts(state, item);
            else ScanLineContacts(state, item);
            break;
        }
        case kItemArc:
            ScanArcContacts(state, item);
            break;
        case kItemPad: {   // its signal or pin decides the net's signal and its faults
            Cell* signal = ItemSignal(item);
            Cell* pin = FindSubCell(item, kPadPin);
            // A pin cell with both words zero counts as no pin.
            bool hasPin = pin && (pin->a.u != 0 || pin->b.u != 0);
            // Reached mainly by pads that PullInPads queued, whose signal was not read at that
            // time.
            if (!state->currentSignal && signal) {
                state->currentSignal = signal;
                char name[256];
                CopyRecordText(name, sizeof name, signal);
                ShowStatusText(window, name);
            } else if (state->currentSignal) {
                // A pad with another signal is recorded, not refused: the scan goes on through it,
                // and a later such pad replaces the earlier one. Both fault pointers are set only
                // while the net has a signal to compare with.
                if (signal && signal != state->currentSignal) state->crosslinkedPad = item;
                else if (!signal && hasPin && ((item->subType & kPadShapeMask) == kPadShapeOval || (item->subType & kPadShapeMask) == kPadShapeRectangle))
                    state->unknownPinPad = item;
            }
            ScanPadContacts(state, item);
            break;
        }
        case kItemText:
            if (!state->currentSignal) {
                state->currentSignal = TextSignal(state->dataFile, item);
                if (state->currentSignal) {
                    char name[256];
                    CopyRecordText(name, sizeof name, state->currentSignal);
                    ShowStatusText(window, name);
                }
            }
            break;
        default:   // a Spiral reached from the seed point stays marked
            break;
        }
    }
    // Done means only that the queue ran out. A crosslinked pad or an unknown pin does not change
    // the answer, so the caller has to look at those pointers itself.
    return finish(kNetScanDone);
}

int AssignScannedSignal(Cell* dataFile, Cell* signal, int* undoCounter) {
    int changed = 0;
    if (!dataFile || !signal) return 0;
    // The whole document is walked, not the scan's queue, so every highlighted item gets the
    // signal, whichever scan marked it. The result counts the items that really changed.
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) { changed += AssignSignalToItem(dataFile, item, signal, undoCounter); });
    return changed;
}

// Changes only highlighted items of the kinds from Line up to, but not including, Text; labels
// keep their text as it is.
int AssignSignalToItem(Cell* dataFile, Cell* item, Cell* signal, int* undoCounter) {
    uint8_t kind = ItemKind(item);
    if ((item->tag & kItemMarkHighlight) != kItemMarkHighlighted || kind < kItemLine || kind >= kItemText) return 0;
    // An item that already has the signal is neither journalled nor counted, so the undo counter
    // moves only for items about to be changed.
    if (ItemSignal(item) == signal) return 0;
    // The item is journalled before its cells are touched, so that undo gets back the former
    // state. The counter must be carried from call to call, as its value tells how this entry
    // joins the ones before.
    JournalModified(dataFile, item, UndoJoinAt((*undoCounter)++));
    Cell* cell = FindSubCell(item, kLineSignal);
    // A signal cell that is already there is reused and overwritten below. Otherwise the walk
    // stops at the cell before a text cell, or at the chain's end, and the new cell is attached
    // there.
    if (!cell) {
        Cell* last = item;
        while (last->link && last->link->tag != kCodeText) last = last->link;
        cell = ChainAppendValue(last, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
        if (!cell) return 0;
    }
    cell->b.cell = signal;
    return 1;
}

int MarkClearanceItem(NetScanState* state, Cell* item) {
    {
        ScreenHold hold;   // a net scan log's worker marks a shown document
        // The attention bit is added to the tag without clearing the highlight, so an item can
        // carry both marks.
        item->tag |= kItemMarkAttention;
    }
    // The answer tells whether the item was redrawn; with 0 it is marked all the same.
    if (!IsCurrent(state)) return 0;
    BeginScreenOutput(state->window->View);
    bool shown = EraseCrossHair(state->window);
    RedrawItem(state->window, item);
    if (shown) DrawCrossHair(state->window);
    EndScreenOutput();
    return 1;
}
