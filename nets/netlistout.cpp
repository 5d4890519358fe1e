// Net list output: see netlistout.h.
#include "nets/netlistout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/undo.h"
#include "core/bufferedfile.h"
#include "core/charclass.h"
#include "core/framehooks.h"
#include "core/sound.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/view.h"
#include "graphic/dialogcalls.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "graphic/hittest.h"
#include "nets/highlight.h"
#include "nets/netlistin.h"
#include "nets/netscan.h"

namespace {


// The reference id cut before its first "-".
std::string RowReference(const std::string& ref) { return ref.substr(0, ref.find('-')); }

// Whether the component's inner list begins with its name and reference id.
bool HasNameAndReference(Cell* component) {
    // The inner list is a ring whose head has tag 0, so arriving back at the head means it ran
    // out. The record of subType 0 must come first and that of subType 1 directly after it;
    // another order fails the test.
    Cell* inner = component->link;
    if (!inner || inner->tag != 0) return false;
    Cell* header = NextMember(inner);
    if (header == inner || header->tag != kTagHeaderRecord || header->subType != 0) return false;
    Cell* ref = NextMember(header);
    return ref != inner && ref->tag == kTagHeaderRecord && ref->subType == 1;
}

const char* Separator(int format) {
    switch (format) {
    case kNetlistPads: return ".";      // PADS: U3.5
    case kNetlistAllegro: return " ";   // Allegro: U3 5
    default: return "-";                // own and Protel: U3-5
    }
}

// Trailing blanks go before the CR LF is added. The PADS rows rely on this: they pad after their
// last node too, and that padding must not reach the file.
void Line(std::string& out, std::string line) {
    size_t end = line.find_last_not_of(" \t");
    line.resize(end == std::string::npos ? 0 : end + 1);
    out += line;
    out += "\r\n";
}

}  // namespace

// Answers 0 at the first reference id that does not begin with an upper case letter, with its
// place and text in `out`. `sorted` is then still empty, because it is filled after the loop.
// Components without a name or a reference id are passed over without an error.
int CollectNetlistComponents(Cell* document, NetlistComponents* out) {
    out->sorted.clear();
    out->badSequence = 0;
    out->badReference.clear();
    std::vector<std::pair<std::string, Cell*>> keyed;
    int sequence = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (m->tag != kItemComponent) continue;
        // Counted before the skips, so the number is the place among the document's components,
        // not among the listed ones. If the second component has no reference id and the third is
        // "r5", badSequence is 3.
        sequence++;
        if (!HasNameAndReference(m)) continue;
        std::string name = ComponentField(m, 0), ref = ComponentField(m, 1);
        if (name.empty() || ref.empty()) continue;
        if (!IsUpper(ref[0])) {
            out->badSequence = sequence;
            out->badReference = ref;
            return 0;
        }
        keyed.emplace_back(ref, m);
    }
    // The sort is stable, so components that compare equal keep their document order and repeated
    // exports list them alike. The references are read once into the pairs rather than at each
    // comparison.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return NaturalCompare(a.first.c_str(), b.first.c_str()) < 0; });
    for (const auto& [ref, c] : keyed) out->sorted.push_back(c);
    return 1;
}

std::string NetlistReferenceErrorText(int sequence, const std::string& reference) {
    return "A component has been encountered with a Reference ID\nfield that does not begin with a upper case "
           "alphabetic\ncharacter.\n\nComponent sequence number:  " +
           std::to_string(sequence) + "\nComponent Reference ID:  " + reference +
           "\n\nUse the \"Edit Components\" function to correct this\ncondition.";
}

// An extension counts when at most three characters follow the last dot; otherwise ".NET" is
// appended to the whole name. Trailing digits are carried over, so numbered files get separate net
// lists: "A.S01" gives "A.N01", "A.SC1" gives "A.NT1", "A.S1" gives "A.NT1" and "A.PCB" gives
// "A.NET".
std::string NetlistOutputName(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.size() - dot > 4) return fileName + ".NET";
    std::string base = fileName.substr(0, dot + 1), ext = fileName.substr(dot + 1);
    if (ext.size() == 3) {
        if (!IsDigit(ext[2])) return base + "NET";
        if (!IsDigit(ext[1])) return base + "NT" + ext[2];
        return base + "N" + ext.substr(1);
    }
    if (ext.size() == 2) return base + (IsDigit(ext[1]) ? std::string("NT") + ext[1] : std::string("NET"));
    return base + "NET";
}

// Codes the extension's trailing digits behind a leading 1, which keeps a zero digit from being
// lost. "A.S12" gives 1000000 + 100000 + 20000 = 1120000, "A.SC5" gives 100000 + 50000 = 150000,
// and a name without such digits gives 10000. AutomaticSignalName takes the digits out again.
int AutomaticSignalStart(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos || fileName.size() - dot > 4 ? "" : fileName.substr(dot + 1);
    if (ext.size() == 3 && IsDigit(ext[1]) && IsDigit(ext[2]))
        return 1000000 + 100000 * (ext[1] - '0') + 10000 * (ext[2] - '0');
    if ((ext.size() == 3 || ext.size() == 2) && IsDigit(ext.back())) return 100000 + 10000 * (ext.back() - '0');
    return 10000;
}

std::string AutomaticSignalName(int start, int n) {
    // The leading 1 and the last four digits are cut away. 1120000 has seven digits, so two are
    // kept: "12", and n = 1 gives "$120001". 150000 gives "$50001", and 10000 keeps none and gives
    // "$0001".
    std::string prefix = std::to_string(start);          // 10000, 150000 or 1120000
    prefix = prefix.substr(1, prefix.size() - 5);         // the digits between the first and the count
    char count[16];
    // The width of four is a minimum: a count above 9999 is written in full and makes the name
    // longer.
    std::snprintf(count, sizeof count, "%04d", n);
    return "$" + prefix + count;
}

// Answers the node text, or an empty string when no pin can be told; WriteNetlistText leaves such
// pads out. The pin sub-cell holds either a text record or, when that pointer is null, a plain
// number.
std::string NetlistNode(Cell* component, Cell* pad, int format) {
    std::string ref = ComponentField(component, 1);
    Cell* pin = FindSubCell(pad, kPadPin);
    std::string pinText;
    if (pin && pin->b.cell) {
        pinText = RecordText(pin->b.cell);
        // A pin text that begins with a blank or a control character counts as none. The cast
        // keeps characters above 127 from comparing as negative and being taken for blanks.
        if (pinText.empty() || static_cast<unsigned char>(pinText[0]) <= ' ') pinText.clear();
    } else if (pin) {
        pinText = std::to_string(int32_t(pin->a.u32[0]));
    }
    // Without a pin text the reference id may already name the pin: "J1-4" is answered as it
    // stands, with its dash in whatever format. "J1" or "J1-" gives an empty string.
    if (pinText.empty()) {
        size_t dash = ref.find('-');
        return dash != std::string::npos && dash + 1 < ref.size() ? ref : "";
    }
    size_t n = ref.size();
    // A final letter "a" to "p" is dropped only after a digit, so the gates of one part share a
    // reference: "U3b" with pin 5 becomes "U3-5", while "Ua" stays whole.
    if (n >= 2 && ref[n - 1] >= 'a' && ref[n - 1] <= 'p' && IsDigit(ref[n - 2])) ref.resize(n - 1);   // gate letter
    return ref + Separator(format) + pinText;
}

// Builds the whole text in memory in three parts: the format's opening with its component list,
// the signals, the closing line. Every component in `components` needs an inner list, which
// CollectNetlistComponents has checked. An unknown format gives an empty text.
std::string WriteNetlistText(Cell* document, const NetlistComponents& components, int format, int options,
                             const NetlistHeader& header) {
    std::string out;
    switch (format) {
    case kNetlistOwn: {
        Line(out, std::string("Contents: ") + (header.schematic ? "Schematic Net List" : "PCB Net List"));
        Line(out, "Source: " + header.source);
        Line(out, "Date: " + header.date);
        Line(out, "");
        // The second column holds field 9, the cross-reference, and the last one field 0, the
        // component's own name. A schematic's own names are symbols and a board's are patterns, so
        // the two headings change places.
        std::string columns = std::string("|Ref ID") + (header.schematic ? "|Pattern" : "|Symbol");
        for (int n = 2; n <= 8; n++) columns += "|" + header.parameterNames[n];
        columns += header.schematic ? "|Symbol" : "|Pattern";
        Line(out, columns);
        for (Cell* c : components.sorted) {
            std::string cross = ComponentField(c, 9);
            std::string row = "|" + RowReference(ComponentField(c, 1)) + "|" + (cross.empty() ? "?" : cross);
            for (int n = 2; n <= 8; n++) row += "|" + ComponentField(c, n);
            Line(out, row + "|" + ComponentField(c, 0));
        }
        Line(out, "");
        Line(out, "|Signal|Nodes");
        break;
    }
    case kNetlistProtel:
        for (Cell* c : components.sorted) {
            Line(out, "[");
            Line(out, RowReference(ComponentField(c, 1)));
            std::string cross = ComponentField(c, 9);
            Line(out, cross.empty() ? "?" : cross);
            int last = 8;
            while (last >= 2 && ComponentField(c, last).empty()) last--;   // trailing empty fields are dropped
            // An empty field before the last filled one is still written as an empty line, since a
            // field is known by its position. With field 2 "10k", field 3 empty and field 4 "5%",
            // `last` is 4 and three lines follow. With no field filled, `last` ends at 1 and none
            // is written.
            for (int n = 2; n <= last; n++) Line(out, ComponentField(c, n));
            Line(out, "]");
        }
        break;
    case kNetlistPads:
        Line(out, "!PADS-POWERPCB-V5.0-MILS! DESIGN DATABASE ASCII FILE 1.0");
        Line(out, "");
        Line(out, "*NET*");
        break;
    case kNetlistAllegro:
        Line(out, "FILE_TYPE = EXPANDEDNETLIST;");
        Line(out, "{ Using TAVREL V6 }");
        break;
    default: return out;
    }

    // The nodes of every signal, gathered in one pass in component order.
    std::unordered_map<Cell*, std::vector<std::string>> nodesOf;
    // Nodes are keyed by the signal's cell, so the pads are walked once instead of once per
    // signal. Within a signal the nodes follow the sorted components, then the pad order inside
    // each. Pads outside the listed components give no node.
    for (Cell* c : components.sorted) {
        Cell* inner = c->link;
        for (Cell* p = NextMember(inner); p != inner; p = NextMember(p)) {
            Cell* signal = p->tag == kItemPad ? ItemSignal(p) : nullptr;
            if (!signal) continue;
            std::string node = NetlistNode(c, p, format);
            if (!node.empty()) nodesOf[signal].push_back(std::move(node));
        }
    }
    // The header records stand at the front of the document's ring, so the first other member ends
    // the loop. The signals come out in record order, and one that no listed pad carries is left
    // out.
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeySignal) continue;
        auto found = nodesOf.find(m);
        if (found == nodesOf.end()) continue;
        const std::vector<std::string>& nodes = found->second;
        std::string name = RecordText(m);
        if (nodes.empty()) continue;
        // A signal with one node connects nothing. Allegro output drops each such signal when the
        // option is set; the other formats drop just those whose name begins with "$", so a
        // single-node "VCC" stays in them.
        if ((options & kNetlistExcludeUnconnected) && nodes.size() == 1 &&
            (format == kNetlistAllegro || name[0] == '$'))
            continue;
        switch (format) {
        case kNetlistOwn: {
            std::string row = "|" + name;
            for (const std::string& n : nodes) row += "|" + n;
            Line(out, row);
            break;
        }
        case kNetlistProtel:
            Line(out, "(");
            Line(out, name);
            for (const std::string& n : nodes) Line(out, n);
            Line(out, ")");
            break;
        case kNetlistPads: {
            Line(out, "*SIG " + name);
            std::string row;
            for (size_t i = 0; i < nodes.size(); i++) {
                // The full row is written before the fifth node is added, not after the fourth, so
                // the last row cannot be empty: four nodes give one row, six give rows of four and
                // two.
                if (i > 0 && i % 4 == 0) {
                    Line(out, row);
                    row.clear();
                }
                // Padded to 24 columns; a longer node keeps one blank, so
                // it cannot run into the next.
                row += nodes[i] + std::string(nodes[i].size() < 24 ? 24 - nodes[i].size() : 1, ' ');
            }
            Line(out, row);
            break;
        }
        case kNetlistAllegro:
            Line(out, "NET_NAME");
            Line(out, "'" + name + "'");
            for (const std::string& n : nodes) Line(out, "NODE_NAME       " + n);
            break;
        default: break;
        }
    }

    switch (format) {
    case kNetlistOwn:
        Line(out, "");
        Line(out, "END OF FILE");
        break;
    case kNetlistPads:
        Line(out, "");
        Line(out, "*END*");
        break;
    case kNetlistAllegro: Line(out, "END."); break;
    default: break;
    }
    return out;
}

// ---- The connection scan

namespace {

// Compared with direction differences in turns, where it is 360 / 64 = 5.625 degrees, and with the
// bulge below which a segment counts as straight.
constexpr double kJunctionTolerance = 1.0 / 64.0;

// The upper four bits of the tag carry the highlight marks. CheckJunctions uses them to tell the
// net just scanned from the rest of the document.
bool Marked(const Cell* item) { return (item->tag & 0xF0) != 0; }

// Removes the item's signal sub-cell, journalled.
void StripSignal(Cell* document, Cell* item, int* undoCounter) {
    // Stops at the cell in front of the signal, because unlinking needs the predecessor. The
    // search also ends at a text cell, so nothing behind that is touched.
    Cell* before = item;
    while (before->link && before->link->tag != kLineSignal && before->link->tag != kCodeText) before = before->link;
    Cell* signal = before->link;
    if (!signal || signal->tag != kLineSignal) return;
    // Journalled before the chain is changed, so that undo can bring the signal back. The counter
    // rises only for items that lose a signal, and ScanNetlistConnections reads zero as nothing to
    // undo.
    JournalModified(document, item, UndoJoinAt((*undoCounter)++));
    before->link = signal->link;
    signal->link = nullptr;
    FreeCell(signal);
}

// Lines, arcs and spirals lose their signal whatever its name, as the scan assigns it anew. A
// board pad keeps a given name such as "CLK" and loses a "$" one. On a schematic just the
// schematic pins off layer 0 keep a given name.
void StripDerivedSignals(Cell* document, bool schematic, int* undoCounter) {
    WalkDocumentItems(document, [&](Cell* item, Cell*) {
        switch (ItemKind(item)) {
        case kItemLine:
        case kItemArc:
        case kItemSpiral: StripSignal(document, item, undoCounter); break;
        case kItemPad: {
            Cell* signal = ItemSignal(item);
            if (!signal) break;
            bool derived = RecordText(signal).rfind('$', 0) == 0;
            bool namedPin = (ItemStyle(item) & kPadTypeMask) == kPadSchematicPin && ItemLayer(item) != 0;
            if (derived || (schematic && !namedPin)) StripSignal(document, item, undoCounter);
            break;
        }
        default: break;
        }
    });
}

// The two ends of a wire in drawing coordinates. `bulge` tells how far it is from straight: the
// sweep of an arc, the absolute bulge of a line.
struct SegmentEnds {
    double x[2], y[2];
    double width, bulge;
};

SegmentEnds EndsOf(Cell* item) {
    SegmentEnds e{};
    if (ItemKind(item) == kItemArc) {
        ArcData arc;
        DecodeArc(&arc, item);
        for (int k = 0; k < 2; k++) {
            double px = 0, py = 0;
            // The point comes back relative to the centre, hence the additions below. End 0 lies
            // at the start angle and end 1 at start plus sweep.
            EllipsePoint(px, py, arc.radius, arc.start + (k ? arc.sweep : 0), 1.0 - arc.eccentricity, arc.rotation);
            e.x[k] = arc.centerX + px;
            e.y[k] = arc.centerY + py;
        }
        e.width = arc.width;
        e.bulge = arc.sweep;
    } else {
        LineData line;
        DecodeLine(&line, item);
        e.x[0] = line.x1, e.y[0] = line.y1, e.x[1] = line.x2, e.y[1] = line.y2;
        e.width = line.width;
        e.bulge = std::fabs(line.bulge);
    }
    return e;
}

// Measured from the first end to the second, in turns. For a curved segment this is the direction
// of its chord, not the one it has at the joint.
double Direction(const SegmentEnds& e) { return DirectionTurns(e.x[0], e.y[0], e.x[1], e.y[1]); }

bool IsWire(Cell* item) {
    uint8_t kind = ItemKind(item);
    if (kind == kItemArc) return true;
    return kind == kItemLine && !FindSubCell(item, kLineVertexX);
}

// The junction checks of the scanned wires; 1 when they pass, else 0 with
// the message and the point set.
int CheckJunctions(Cell* document, int options, NetlistScanResult* result) {
    // Relies on the highlight marks RunNetScan left, so it must run before they are cleared. An
    // end at a pad passes. Elsewhere the other wires touching it decide: none is a naked end, two
    // or more an un-dotted junction, and a single one is judged by its angle. The first fault ends
    // the check.
    std::vector<Cell*> wires, pads;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && Marked(m) && IsWire(m)) wires.push_back(m);
    WalkDocumentItems(document, [&](Cell* item, Cell*) {
        if (ItemKind(item) == kItemPad && Marked(item)) pads.push_back(item);
    });
    for (Cell* wire : wires) {
        SegmentEnds e = EndsOf(wire);
        // The wire's own width is the tolerance for touching pads and other wires alike.
        double t = e.width;
        for (int end = 0; end < 2; end++) {
            double x = e.x[end], y = e.y[end];
            bool onPad = false;
            for (Cell* pad : pads) {
                PadData p;
                DecodePad(&p, pad);
                if (std::fabs(x - p.centerX) < t && std::fabs(y - p.centerY) < t) onPad = true;
            }
            if (onPad) continue;
            int tHits = 0, endHits = 0;
            Cell* last = nullptr;
            for (Cell* other : wires) {
                if (other == wire) continue;
                double distance;
                int hit = ItemKind(other) == kItemArc ? HitArc(other, x, y, t, &distance)
                                                       : HitLine(other, x, y, t, &distance);
                hit &= 0xFFFF;
                // A body hit means the end lands on the middle of the other wire and forms a T; an
                // end hit means the two wires meet end to end.
                if (hit == kHitBody) tHits++;
                else if (hit == kHitFirstEnd || hit == kHitSecondEnd) endHits++;
                else continue;
                last = other;
            }
            const char* error = nullptr;
            if (tHits + endHits == 0) {
                if (!(options & kNetlistPermitNaked)) error = "The highlighted signal contains a naked endpoint.";
            } else if (tHits + endHits >= 2) {
                if (!(options & kNetlistPermitUndotted)) error = "The highlighted signal contains an un-dotted junction.";
            } else {
                // Just one other wire was hit here, so `last` is that wire and cannot be null.
                SegmentEnds o = EndsOf(last);
                double d = std::fabs(Direction(e) - Direction(o));
                if (endHits) {
                    // Wires drawn in opposite directions still lie on one line, so the difference
                    // is folded by half turns to at most 0.25. Opposite wires have 0.5, which
                    // folds to 0 and is an error; a corner of 0.75 folds to 0.25 and passes.
                    // Curved segments are exempt, as their chord says nothing about the joint.
                    if (!(options & kNetlistPermitCollinear) && e.bulge < kJunctionTolerance &&
                        o.bulge < kJunctionTolerance) {
                        while (d > 0.25) d = std::fabs(d - 0.5);
                        if (d < kJunctionTolerance) error = "The highlighted signal contains collinear segments.";
                    }
                } else if (!(options & kNetlistPermitOffAngle)) {
                    // A T must stand at a right angle, from either side: 0.75 folds to 0.25 and
                    // passes, while 0.625 folds to 0.125, which is 0.125 off and an error.
                    if (d >= 0.5) d = std::fabs(d - 0.5);
                    if (std::fabs(d - 0.25) >= kJunctionTolerance)
                        error = "The highlighted signal contains an off-angle junction.";
                }
            }
            if (error) {
                result->message = error;
                result->x = x;
                result->y = y;
                return 0;
            }
        }
    }
    return 1;
}

// An item that already has a signal starts no scan, so the items AssignScannedSignal has reached
// do not begin the same net again. Pads without the surface style qualify on any layer; lines and
// surface pads must lie on a layer of the set. Arcs start none.
bool IsSeed(const NetScanState& state, Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine: return state.layerSet.test(ItemLayer(item)) && !ItemSignal(item);
    case kItemPad:
        if (ItemSignal(item)) return false;
        return !(ItemStyle(item) & kPadSurface) || state.layerSet.test(ItemLayer(item));
    default: return false;
    }
}

}  // namespace

// Strips the derived signals, then takes each item still without one as the start of a net: scan,
// name, assign, check, clear the marks. `answer` becomes 1 only when every net passed. A stop
// leaves it 0, with a message and a point where there is something to show.
NetlistScanResult ScanNetlistConnections(EditingWindow* window, Cell* document, int options, int signalStart) {
    NetlistScanResult result;
    auto state = std::make_unique<NetScanState>();
    if (!FillNetScanState(state.get(), window, document, 0)) return result;
    bool schematic = state->schematic != 0;
    ClearItemHighlights(window, document);
    int undoCounter = 0;
    StripDerivedSignals(document, schematic, &undoCounter);
    // The assignments go on counting where the strip stopped, so both belong to the one step that
    // rollBack undoes.
    state->undoCounter = undoCounter;
    const int allPermitted = kNetlistPermitOffAngle | kNetlistPermitUndotted | kNetlistPermitNaked |
                             kNetlistPermitCollinear;
    // Undoes the step of the strip and the assignments and drops it from
    // the redo stack: a stopped export leaves the document as it found it.
    auto rollBack = [&]() {
        // With a count of zero nothing was journalled, and UndoStep would take back the user's
        // previous edit instead. It works on the window, hence the test that this document is the
        // active one.
        if (state->undoCounter > 0 && window && window->ActiveDataFile == document) {
            UndoStep(window, 0);
            PurgeRedoStack(document, 0);
        }
    };
    int named = 0;
    // The walk is finished before any signal is assigned, so the changes cannot disturb it. The
    // list holds plain pointers and relies on the items staying in place during the scans.
    std::vector<Cell*> items;
    WalkDocumentItems(document, [&](Cell* item, Cell*) { items.push_back(item); });
    for (Cell* item : items) {
        if (!IsSeed(*state, item)) continue;
        int answer = RunNetScan(state.get(), item, 0, 0, 0, 0);
        if (answer == kNetScanNothing) continue;
        if (answer < 0) {
            rollBack();
            return result;
        }
        if (state->crosslinkedPad) {
            PadData pad;
            DecodePad(&pad, state->crosslinkedPad);
            result.item = state->crosslinkedPad;
            result.x = pad.centerX;
            result.y = pad.centerY;
            // The message and the point are taken before rollBack, which changes the very signals
            // they are read from.
            result.message = "Signal <" + RecordText(state->currentSignal) + "> is crosslinked to signal <" +
                             RecordText(ItemSignal(state->crosslinkedPad)) + ">.";
            ClearItemHighlights(window, document);
            rollBack();
            return result;
        }
        Cell* signal = state->currentSignal;
        if (!signal) {
            // The number rises only for nets without a name, so automatic names have no gaps: from
            // a start of 150000 the first two are "$50001" and "$50002".
            std::string name = AutomaticSignalName(signalStart, ++named);
            std::vector<char> text(name.begin(), name.end());
            text.push_back(0);
            signal = GetSignalName(document, text.data());
        }
        if (signal) AssignScannedSignal(document, signal, &state->undoCounter);
        result.nets++;
        // Skipped when all four conditions are permitted, since no message could result. On a
        // failure the marks are not cleared here, because the message speaks of the highlighted
        // signal.
        if (schematic && (options & allPermitted) != allPermitted && !CheckJunctions(document, options, &result)) {
            rollBack();
            return result;
        }
        // Without this the next net's junction check would also count the wires of this one.
        ClearItemHighlights(window, document);
    }
    result.answer = 1;
    return result;
}

// ---- The command

namespace {

std::string DocumentFileName(Cell* document) {
    Cell* record = FindHeaderRecord(document, kHeaderKeyFileName);
    return record ? RecordText(record) : "";
}

// The names of P0 to P9 as the net list's column line shows them.
void FillParameterNames(NetlistHeader* header) {
    for (int n = 0; n < 10; n++) {
        // A parameter without a name answers null, which must not be assigned to a string.
        const char* name = NetlistParameterName(n);
        header->parameterNames[n] = name ? name : "";
    }
}

}  // namespace

std::string NetlistDate() {
    LocalTime now{};
    ReadLocalTime(&now);
    char text[16];
    // The remainders hold each part to two digits, so the year 2031 is written as 31.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month % 100, now.day % 100, now.year % 100);
    return text;
}

// Answers 1 once the file is written and closed, else 0. The reference ids are checked before the
// dialog opens, so the user is not asked for a file that cannot be made.
int WriteNetlist(EditingWindow* window) {
    Cell* document = window ? window->ActiveDataFile : nullptr;
    if (!document) return 0;
    ReleaseCursorCapture(window);
    NetlistComponents components;
    if (!CollectNetlistComponents(document, &components)) {
        PlayBeop();
        ShowMessageBox(window->Frame, NetlistReferenceErrorText(components.badSequence, components.badReference).c_str(),
                       "Net List Error", kMessageBoxOk);
        PlayBeop();
        return 0;
    }
    std::string fileName = DocumentFileName(document);
    // At most 255 characters are kept, so the copy with its closing zero takes no more than 256
    // bytes. The same buffer hands the proposal to the dialog and brings the chosen path back.
    std::string proposal = NetlistOutputName(fileName).substr(0, 255);
    std::memcpy(window->ParameterBuffer.text, proposal.c_str(), proposal.size() + 1);
    intptr_t answer = OpenCommandDialog(window, "NetListOut", CMD_NET_NETLIST_OUT);
    if (answer == 0 || answer == kNoSuchDialog) {
        PlayBeop();
        return 0;
    }
    // The low byte of the answer holds the options and the two bits above it the format: 0x0203
    // gives format 2 and options 3.
    int format = int(answer >> 8) & 3, options = int(answer) & 0xFF;
    std::string path(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
    if (options & kNetlistScan) {
        NetlistScanResult r = ScanNetlistConnections(window, document, options, AutomaticSignalStart(fileName));
        if (!r.answer) {
            PlayBeop();
            if (!r.message.empty()) ShowStatusText(window, r.message.c_str());
            return 0;
        }
        // Collected afresh from the document as the scan left it, instead of reusing cell pointers
        // taken before the changes.
        CollectNetlistComponents(document, &components);
    }
    NetlistHeader header;
    header.schematic = IsSchematicDocument(document);
    header.source = fileName;
    header.date = NetlistDate();
    FillParameterNames(&header);
    std::string text = WriteNetlistText(document, components, format, options, header);
    BufferedFile* file = NewBufferedFile();
    bool written = file && OpenWriteFile(file, path.c_str());
    if (written) {
        written = WriteFileBytes(file, text.data(), int64_t(text.size())) && FlushFile(file);
        // CloseFile stands first so that it runs after a failed write too; with the operands
        // exchanged the file would stay open. A failing close also counts as not written.
        written = CloseFile(file) && written;
    }
    if (file) FreeBufferedFile(file);
    if (!written) {
        ShowMessageBox(window->Frame, ("Unable to create netlist output\nfile: \"" + path + "\".").c_str(),
                       "File Creation Error", kMessageBoxOk);
        PlayBeop();
        return 0;
    }
    return 1;
}
