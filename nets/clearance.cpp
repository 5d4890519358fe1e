// Clearance checks. The candidates of a reached item come from the scan's
// box index, in document order, so the first violation found is the one a
// walk over the whole document would find first.
#include "nets/clearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "nets/contact.h"
#include "nets/ratnest.h"

namespace {

// Log columns, counted from 0: the tested item's signal name starts the line, the neighbour's
// starts at 24 and the description at 48, unless a long name pushes them right.
constexpr int kSourceColumn = 24;
constexpr int kTargetColumn = 48;

// An item without a signal gives an empty name. Its log column then stays blank, and the padding
// still puts the next field in place.
std::string SignalName(Cell* item) {
    char name[256] = "";
    if (Cell* signal = ItemSignal(item)) CopyRecordText(name, sizeof name, signal);
    return name;
}

std::string Real3(double v) {
    char text[64];
    FormatReal(text, sizeof text, v, 3);
    return text;
}

std::string Point(double x, double y) { return Real3(x) + "," + Real3(y); }

// "line (x1,y1),(x2,y2)", "arc (x,y)" or "pad (x,y)" of an item.
std::string Describe(Cell* item) {
    // The wording follows the stored kind, not the kind tested, so a bulged Line checked as an arc
    // is still logged by its two end points. The default branch takes everything else for a pad,
    // which holds because CheckItem reports only Lines, Arcs and Pads.
    switch (ItemKind(item)) {
    case kItemLine: {
        LineData d;
        DecodeLine(&d, item);
        return "line (" + Point(d.x1, d.y1) + "),(" + Point(d.x2, d.y2) + ")";
    }
    case kItemArc: {
        ArcData d;
        DecodeArc(&d, item);
        return "arc (" + Point(d.centerX, d.centerY) + ")";
    }
    default: {
        PadData d;
        DecodePad(&d, item);
        return "pad (" + Point(d.centerX, d.centerY) + ")";
    }
    }
}

// One tested item, decoded once: its kind as the checks see it (a bulged
// Line is an arc), its pre-test box and margin, and its effective layer.
struct Tested {
    Cell* item;
    int kind;                 // kItemLine, kItemArc or kItemPad
    bool bulged = false;
    LineData line = {};
    ArcData arc = {};
    PadData pad = {};
    // Order x1, y1, x2, y2. For a straight line these are the end points as stored, not sorted; a
    // Fill, arc or pad puts the low corner first.
    double box[4];
    double margin;
    uint16_t layer;           // 0 for a through pad
};

// Tests one item against its neighbours in the index and answers the number of violations, or 1 at
// the first one under kClearanceStop. The index must already be built: CheckNetClearances sees to
// that, a direct caller of the three entry functions has to do it.
int CheckItem(NetScanState* state, Tested& t, int logging, std::vector<std::string>* log) {
    // The neighbours' kinds are unknown before the query, so it uses the larger clearance that
    // could apply. With lineToPad 8 and padToPad 10, a pad searches within 10, yet a line it finds
    // is tested with 8.
    double preClearance = t.kind == kItemPad ? std::max(state->lineToPad, state->padToPad)
                                             : std::max(state->lineToLine, state->lineToPad);
    // A clearance of 0 asks for no gap at all: two items that touch are
    // joined, which the scan has found already.
    if (!(preClearance > 0.0)) return 0;
    // A Fill is tested by the outline the index read once, not by its
    // vertices read again for every neighbour: a ground plane of thousands
    // of vertices is tested against hundreds of items.
    const bool fill = t.line.firstVertex != nullptr;
    const FillOutline* outline = fill ? ItemOutline(&state->index, t.item) : nullptr;
    Cell* signal = ItemSignal(t.item);
    int count = 0;
    std::vector<uint32_t> found;
    QueryNetScanIndex(&state->index, t.box[0], t.box[1], t.box[2], t.box[3], t.margin + preClearance, &found);
    for (uint32_t k : found) {
        const ScanEntry& e = state->index.entries[k];
        Cell* other = e.item;
        // Marked items belong to the reached net and are no obstacle to it. The tested item lies
        // in its own search box and drops out here too, provided it is marked.
        if (ItemMarks(other) != 0) continue;
        // Copper of the tested item's own signal is never too near it: a
        // piece the scan did not reach is a discontinuity, not a clearance.
        if (signal && ItemSignal(other) == signal) continue;
        if (e.component) {
            if (ItemMarks(e.component) != 0) continue;
            // A component's box is a cheap rejection before its members are decoded. Without a box
            // the member goes straight to the exact test.
            const ScanComponentBox* c = EntryComponentBox(&state->index, e);
            if (c && !BoxesOverlap(t.box[0], t.box[1], t.box[2], t.box[3], t.margin, c->x1, c->y1, c->x2, c->y2,
                                   preClearance))
                continue;
        }
        // In the chains below arc is asked before fill, so a bulged item is always tested by
        // t.arc.
        bool arc = t.bulged || t.kind == kItemArc;
        int hit = 0;
        if (e.kind == kItemLine || e.kind == kItemArc) {
            uint16_t m = e.layer;
            // An item on layer 3 meets only lines and arcs on layer 3. With layer 0 it meets those
            // on layer 0 and on every layer in layerSet.
            if (!(t.layer != 0 ? m == t.layer : (m == 0 || state->layerSet.test(m)))) continue;
            double c = t.kind == kItemPad ? state->lineToPad : state->lineToLine;
            // A single pairing can be switched off while the other is not: with lineToLine 0 and
            // lineToPad 8 the query still runs for a line, but its line and arc neighbours are
            // passed over here.
            if (!(c > 0.0)) continue;
            if (e.kind == kItemLine) {
                LineData o;
                DecodeLine(&o, other);
                if (o.firstVertex) {
                    const FillOutline* otherOutline = EntryOutline(&state->index, e);
                    if (t.kind == kItemPad) hit = OutlineTouchesPad(&o, otherOutline, &t.pad, c);
                    else if (arc) hit = OutlineTouchesArc(&o, otherOutline, &t.arc, c);
                    else if (fill) hit = OutlinesTouch(&t.line, outline, &o, otherOutline, c);
                    else hit = LineTouchesOutline(&t.line, &o, otherOutline, c);
                } else if (t.kind == kItemPad) {
                    hit = LineTouchesPad(&o, &t.pad, c);
                } else if (arc) {
                    hit = LineTouchesArc(&o, &t.arc, c);
                } else if (fill) {
                    // The contact functions take their operands in a fixed order, plain line
                    // before outline, so here the neighbour goes first. The swaps in the other
                    // branches have the same reason.
                    hit = LineTouchesOutline(&o, &t.line, outline, c);
                } else {
                    hit = LinesTouch(&t.line, &o, c);
                }
            } else {
                ArcData o;
                DecodeArc(&o, other);
                if (t.kind == kItemPad) hit = ArcTouchesPad(&o, &t.pad, c);
                else if (arc) hit = ArcsTouch(&t.arc, &o, c);
                else if (fill) hit = OutlineTouchesArc(&t.line, outline, &o, c);
                else hit = LineTouchesArc(&t.line, &o, c);
            }
        } else if (e.kind == kItemPad) {
            // Only a surface pad is bound to its layer. Any other pad is tested against items of
            // every layer, and an item with layer 0 is tested against every pad.
            if ((other->subType & kPadSurface) && t.layer != 0 && e.layer != t.layer) continue;
            double c = t.kind == kItemPad ? state->padToPad : state->lineToPad;
            if (!(c > 0.0)) continue;
            PadData o;
            DecodePad(&o, other);
            if (t.kind == kItemPad) hit = PadsTouch(&t.pad, &o, c);
            else if (arc) hit = ArcTouchesPad(&t.arc, &o, c);
            else if (fill) hit = OutlineTouchesPad(&t.line, outline, &o, c);
            else hit = LineTouchesPad(&t.line, &o, c);
        } else {
            continue;   // Texts are no copper here
        }
        if (!hit) continue;
        count++;
        // Stopping marks the offending neighbour and ends the search. In the other modes the count
        // goes on, with or without a log to write to.
        if (logging == kClearanceStop) {
            MarkClearanceItem(state, other);
            return 1;
        }
        if (!log) continue;
        std::string line = SignalName(t.item);
        PadToColumn(&line, kSourceColumn);
        line += SignalName(other);
        PadToColumn(&line, kTargetColumn);
        line += "Clearance from " + Describe(t.item) + " to " + Describe(other);
        log->push_back(line);
    }
    return count;
}

}  // namespace

// Adds at least one blank, so a name that already reaches the column stays apart from the next
// field. "GND" is filled to 24 characters, while a name of 30 becomes 31 and shifts the rest of
// the line.
void PadToColumn(std::string* line, int column) {
    do line->push_back(' ');
    while (int(line->size()) < column);
}

int CheckLineClearance(NetScanState* state, Cell* line, int logging, std::vector<std::string>* log) {
    Tested t;
    t.item = line;
    t.kind = kItemLine;
    DecodeLine(&t.line, line);
    // A bulge that cannot be turned into an arc is tested as a straight line. CheckArcClearance
    // hands a Line back only when that same conversion fails, so the two cannot call each other
    // endlessly.
    if (t.line.bulge != 0.0 && BulgeToArc(&t.line, &t.arc)) return CheckArcClearance(state, line, logging, log);
    if (t.line.firstVertex) {   // a Fill: its outline's box
        // A vertex keeps x in its own cell and y in the linked one. The box starts at the first
        // vertex and grows: (0,0), (10,0), (10,5) give 0, 0, 10, 5.
        Cell* v = t.line.firstVertex;
        t.box[0] = t.box[2] = CellDouble(v);
        t.box[1] = t.box[3] = CellDouble(v->link);
        for (v = NextFillVertex(v); v; v = NextFillVertex(v)) {
            t.box[0] = std::min(t.box[0], CellDouble(v));
            t.box[2] = std::max(t.box[2], CellDouble(v));
            t.box[1] = std::min(t.box[1], CellDouble(v->link));
            t.box[3] = std::max(t.box[3], CellDouble(v->link));
        }
    } else {
        t.box[0] = t.line.x1;
        t.box[1] = t.line.y1;
        t.box[2] = t.line.x2;
        t.box[3] = t.line.y2;
    }
    t.margin = t.line.width;
    t.layer = line->value;
    return CheckItem(state, t, logging, log);
}

int CheckArcClearance(NetScanState* state, Cell* arc, int logging, std::vector<std::string>* log) {
    Tested t;
    t.item = arc;
    t.kind = kItemArc;
    if (ItemKind(arc) == kItemLine) {
        DecodeLine(&t.line, arc);
        if (!BulgeToArc(&t.line, &t.arc)) return CheckLineClearance(state, arc, logging, log);
        t.bulged = true;
    } else {
        DecodeArc(&t.arc, arc);
    }
    // The box covers the full circle whatever part the arc sweeps. That can only add candidates,
    // which the exact tests then sort out. A negative radius would swap the corners, hence fabs.
    double r = std::fabs(t.arc.radius);
    t.box[0] = t.arc.centerX - r;
    t.box[1] = t.arc.centerY - r;
    t.box[2] = t.arc.centerX + r;
    t.box[3] = t.arc.centerY + r;
    t.margin = t.arc.width;
    t.layer = arc->value;
    return CheckItem(state, t, logging, log);
}

int CheckPadClearance(NetScanState* state, Cell* pad, int logging, std::vector<std::string>* log) {
    Tested t;
    t.item = pad;
    t.kind = kItemPad;
    DecodePad(&t.pad, pad);
    // The whole size goes on each side of the centre: a pad of 40 by 20 at (100,100) gets the box
    // 60, 80, 140, 120, with no further margin.
    t.box[0] = t.pad.centerX - t.pad.sizeX;
    t.box[1] = t.pad.centerY - t.pad.sizeY;
    t.box[2] = t.pad.centerX + t.pad.sizeX;
    t.box[3] = t.pad.centerY + t.pad.sizeY;
    t.margin = 0.0;
    t.layer = (pad->subType & kPadSurface) ? pad->value : 0;
    return CheckItem(state, t, logging, log);
}

int CheckPadOverlaps(NetScanState*, int) { return 0; }

// Tests every marked Line, Arc and Pad against the unmarked rest. The total counts pairs, so one
// foreign item too near three reached ones counts three times. Under kClearanceStop the answer is
// just 1 or 0.
int CheckNetClearances(NetScanState* state, int logging, std::vector<std::string>* log) {
    // Only a different data file causes a rebuild; changes within the same file are not noticed
    // here.
    if (state->index.dataFile != state->dataFile) BuildNetScanIndex(&state->index, state->dataFile);
    int total = 0;
    std::vector<Cell*> reached;   // in document order: the index holds every Line, Arc and Pad so
    for (const ScanEntry& e : state->index.entries) {
        if (ItemMarks(e.item) == 0) continue;
        if (e.kind == kItemLine || e.kind == kItemArc || e.kind == kItemPad) reached.push_back(e.item);
    }
    for (Cell* item : reached) {
        int n = 0;
        switch (ItemKind(item)) {
        case kItemLine:
            n = CheckLineClearance(state, item, logging, log);
            break;
        case kItemArc:
            n = CheckArcClearance(state, item, logging, log);
            break;
        default:
            n = CheckPadClearance(state, item, logging, log);
            break;
        }
        if (logging == kClearanceStop && n) return 1;
        total += n;
    }
    return logging == kClearanceStop ? 0 : total;
}

// Finds the closest pair of one highlighted pad and one pad of the current signal that is not
// highlighted, joins them with a rat line and answers the latter. Null means that there is no
// current signal or that either group is empty.
Cell* FindUnscannedNetItem(NetScanState* state) {
    if (!state->currentSignal) return nullptr;
    if (state->index.dataFile != state->dataFile) BuildNetScanIndex(&state->index, state->dataFile);
    std::vector<std::pair<Cell*, PadData>> unreached, reached;
    for (const ScanEntry& e : state->index.entries) {   // the pads in document order
        if (e.kind != kItemPad) continue;
        Cell* item = e.item;
        PadData d;
        if (item->tag & kItemMarkHighlighted) {
            DecodePad(&d, item);
            reached.push_back({item, d});
        } else if (ItemSignal(item) == state->currentSignal) {
            DecodePad(&d, item);
            unreached.push_back({item, d});
        }
    }
    double best = std::numeric_limits<double>::max();
    Cell* from = nullptr;
    Cell* to = nullptr;
    for (const auto& [a, pa] : unreached)
        for (const auto& [b, pb] : reached) {
            double dx = pa.centerX - pb.centerX, dy = pa.centerY - pb.centerY;
            // The squared distance is enough for comparing. From a reached pad at (0,0), (3,4)
            // gives 25 and beats (6,0) with 36. On a tie the pair met first stays.
            double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                from = b;
                to = a;
            }
        }
    if (!to) return nullptr;
    // Pads with the same centre would get a rat line of no length, so none is added, but the
    // unreached pad is still answered.
    if (best != 0.0)
        AddRatLine(state->window, state->dataFile, from, to, state->currentSignal, state->ratLineWidth, false,
                   &state->undoCounter);
    return to;
}

// Writes a label such as "U1-14", "via (x,y)" or "pin (x,y)" and answers 1. For null or an item
// that is no pad it writes nothing and answers 0.
int FormatPinLabel(EditingWindow*, OutCursor& out, Cell* item) {
    if (!item || ItemKind(item) != kItemPad) return 0;
    PadCells cells;
    IndexPadCells(&cells, item);
    uint8_t type = item->subType & kPadTypeMask;
    auto position = [&]() {
        PadData d;
        DecodePad(&d, item);
        AppendText(out, " (");
        AppendReal(out, d.centerX, 3);
        AppendText(out, ",");
        AppendReal(out, d.centerY, 3);
        AppendText(out, ")");
        return 1;
    };
    // Round pads are settled first, so they are labelled by position even when they carry a pin.
    if ((type & kPadShapeMask) == kPadShapeRound) {
        AppendText(out, type & kPadSurface ? "dot" : "via");
        return position();
    }
    Cell* pin = cells.pin;
    if (pin && (pin->a.u || pin->b.u)) {
        Cell* c = item;
        // The step limit ends the walk even if no head turns up. It may therefore stop on an
        // ordinary member or on null, which is why c is checked again below.
        for (int steps = 0; steps < 2047 && c; steps++) {   // back to the Component's inner-list head
            c = PrevMember(c);
            if (c && c->tag == 0 && c->subType == 0) break;
        }
        Cell* first = c ? NextMember(c) : nullptr;
        Cell* second = first ? NextMember(first) : nullptr;
        // In a short ring the second member can be the head itself, so that is ruled out before
        // its key is trusted as the source of the prefix.
        if (c && c->tag == 0 && second && second != c && CellKey(second) == 0x010E) {
            char text[128];
            CopyRecordText(text, sizeof text, second);
            AppendText(out, text);
            AppendText(out, "-");
            // A pin name wins over the pin number, which is written only when there is no name
            // cell.
            if (pin->b.cell) {
                CopyRecordText(text, sizeof text, pin->b.cell);
                AppendText(out, text);
            } else {
                AppendInt(out, int32_t(pin->a.i));
            }
            return 1;
        }
    }
    // Reached when the pad has no usable pin or no component prefix was found; the position then
    // identifies it.
    AppendText(out, type == 0 ? "pin" : "pad");
    return position();
}
