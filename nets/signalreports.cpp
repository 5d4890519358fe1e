// The signal wire list and the IPC-D signal list. Each collects the items of
// every signal in one walk of the document; the wire list then traces each
// signal's unvisited tracks, the visited ones dropping out by their mark.
#include "nets/signalreports.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "nets/highlight.h"
#include "nets/scanindex.h"

namespace {

// Both reports share this width. Finish cuts a wire line to it, and the test records are built at
// this length from the start.
constexpr int kRecordWidth = 80;

std::string Real3(double v) {
    char text[64];
    FormatReal(text, sizeof text, v, 3);
    return text;
}

// Writes the text into the line from the column on, cut at the line's end.
void PutAt(std::string& line, int column, const std::string& text) {
    for (size_t i = 0; i < text.size() && column + i < line.size(); i++) line[column + i] = text[i];
}

void Blank(std::string& line, int from, int to) {
    for (int i = from; i < to && i < int(line.size()); i++) line[size_t(i)] = ' ';
}

std::string Reference(Cell* component, int width) {
    char text[256] = "";
    GetComponentField(component, text, sizeof text, 1, width);
    return text;
}

// The walk stops at the first member that is not a header record, so signal records are expected
// ahead of the items. Their order here is the order of the signals in both reports.
std::vector<Cell*> SignalRecords(Cell* dataFile) {
    std::vector<Cell*> signals;
    for (Cell* m = NextMember(dataFile); m != dataFile && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeySignal) signals.push_back(m);
    return signals;
}

// ---- The wire list

// A pad of the trace: a component pin or a via, with its contact radius.
struct TracePad {
    // The cell itself is kept because its tag tells whether the pad was visited. The numbers
    // beside it are decoded once and not refreshed.
    Cell* item;
    Cell* component;   // null for a via
    double x, y, r;
    uint16_t layer;
    bool surface;
};

// A straight track reduced to what the trace needs. Index 0 or 1 picks an end, so `1 - e` is the
// opposite one, and `r` is a quarter of the track's width.
struct TraceWire {
    Cell* item;
    double x[2], y[2];
    double r, length;
    uint16_t layer;
};

struct SignalItems {
    std::vector<TracePad> pins, vias;
    std::vector<TraceWire> wires;
};

TracePad MakeTracePad(Cell* pad, Cell* component) {
    PadData d;
    DecodePad(&d, pad);
    // The contact radius is a quarter of the pad's smaller side: a pad of 0.08 by 0.2 is reached
    // only by track ends closer than 0.02 to its centre.
    return {pad, component, d.centerX, d.centerY, std::min(d.sizeX, d.sizeY) / 4, d.layer,
            (d.flags & kPadSurface) != 0};
}

// Sorts the items by signal in one walk, so each trace looks only at its own signal's items. Pads
// inside Components become pins, top-level pads that are not surface pads become vias, and items
// without a signal are dropped.
std::map<Cell*, SignalItems> CollectTraceItems(Cell* dataFile) {
    std::map<Cell*, SignalItems> bySignal;
    for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
        if (m->tag == kItemComponent && m->link) {
            Cell* inner = m->link;
            for (Cell* i = NextMember(inner); i && i != inner; i = NextMember(i)) {
                if (ItemKind(i) != kItemPad) continue;
                PadData d;
                DecodePad(&d, i);
                if (d.signal) bySignal[d.signal].pins.push_back(MakeTracePad(i, m));
            }
        } else if (m->tag == kItemPad && !(ItemStyle(m) & kPadSurface)) {
            PadData d;
            DecodePad(&d, m);
            if (d.signal) bySignal[d.signal].vias.push_back(MakeTracePad(m, nullptr));
        } else if (m->tag == kItemLine) {
            LineData d;
            DecodeLine(&d, m);
            if (!d.signal) continue;
            bySignal[d.signal].wires.push_back({m, {d.x1, d.x2}, {d.y1, d.y2}, d.width / 4,
                                                PointDistance(d.x1, d.y1, d.x2, d.y2), d.layer});
        }
    }
    return bySignal;
}

// Visited state lives in the item's tag, not in the trace structures: MarkItemAttention changes
// the tag, so it no longer equals the plain kind. The trace depends on this to end, since a marked
// wire cannot be taken twice.
bool Unvisited(const TracePad& p) { return p.item->tag == kItemPad; }
bool Unvisited(const TraceWire& w) { return w.item->tag == kItemLine; }
bool Usable(const TraceWire& w, int J) { return Unvisited(w) && (J == 0 || w.layer == J); }

std::string PinText(const TracePad& p) { return Reference(p.component, -1) + "-" + PadPinLabel(p.item); }
std::string PointText(double x, double y) { return "[" + Real3(x) + "," + Real3(y) + "]"; }

// The trace of one signal: its lines go to `log`.
struct WireTrace {
    EditingWindow* window;
    SignalItems& items;
    // One output line under construction, with fixed columns: signal name at 0, start at 16, end
    // at 32, length at 48 and vias at 60. It is wider than a record, and Finish cuts it.
    std::string line = std::string(128, ' ');
    double x = 0, y = 0, r = 0;   // the current point and its contact radius
    int J = 0;                    // the layer the trace keeps to, 0 any
    double S = 0;                 // length since the line's start
    int V = 0;                    // vias passed
    int written = 0;

    template <typename Log>
    void Finish(Log& log) {
        PutAt(line, 48, Real3(S));
        if (V) PutAt(line, 60, std::to_string(V) + " via" + (V > 1 ? "s" : " "));
        std::string out = line.substr(0, kRecordWidth);
        out = TrimRight(out);
        log(out);
        written++;
    }
    void SetTo(const std::string& text) {
        // The field is blanked first because PutAt overwrites only as many characters as the new
        // text has, so the tail of a longer earlier text would remain.
        Blank(line, 32, 48);
        PutAt(line, 32, text);
    }
    void SetFrom(const std::string& text) {
        Blank(line, 16, 32);
        PutAt(line, 16, text);
    }
    void AtPad(const TracePad& p) {
        x = p.x, y = p.y, r = p.r;
        // A surface pad can be left only on its own layer. Any other pad sets 0, which lets the
        // next wire be on any layer.
        J = p.surface ? p.layer : 0;
    }

    // Counts wires, not ends, so a short wire with both ends inside the radius counts once. With
    // `exactLayer` the wire must be on precisely that layer, whereas otherwise layer 0 accepts
    // every layer. The comparison is strict, so a radius of 0 touches nothing.
    int WiresTouching(double px, double py, double pr, int layer, bool exactLayer) const {
        int n = 0;
        for (const TraceWire& w : items.wires) {
            if (exactLayer ? !(Unvisited(w) && w.layer == layer) : !Usable(w, layer)) continue;
            if (PointDistance(w.x[0], w.y[0], px, py) < pr || PointDistance(w.x[1], w.y[1], px, py) < pr) n++;
        }
        return n;
    }

    // A pin or a wire end to start from; false when the signal is finished.
    bool Start() {
        const TracePad* pin = nullptr;
        int best = 0;
        for (const TracePad& p : items.pins) {
            if (!Unvisited(p)) continue;
            int n = WiresTouching(p.x, p.y, p.r, p.surface ? p.layer : 0, false);
            // The pin with the fewest touching wires wins, but at least one is needed. For pins
            // with 0, 3, 1 and 1 wires the third is chosen, as a tie keeps the earlier one. Chains
            // are thus entered at their ends where possible.
            if (n && (!best || n < best)) best = n, pin = &p;
        }
        if (pin) {
            SetFrom(PinText(*pin));
            MarkItemAttention(window, pin->item);
            AtPad(*pin);
            return true;
        }
        const TraceWire* wire = nullptr;
        int end = 0;
        // Reached only when no pin qualified, so `best` is still 0 here. A wire of some width also
        // counts itself, so a loose end scores 1 and a joint of two wires 2, which favours loose
        // ends. A wire of zero width scores 0 at both ends and never starts a trace, so the
        // caller's loop still ends.
        for (const TraceWire& w : items.wires) {
            if (!Unvisited(w)) continue;
            for (int e = 0; e < 2; e++) {
                int n = WiresTouching(w.x[e], w.y[e], w.r, w.layer, true);
                if (n && (!best || n < best)) best = n, wire = &w, end = e;
            }
        }
        if (!wire) return false;
        SetFrom(PointText(wire->x[end], wire->y[end]));
        x = wire->x[end], y = wire->y[end], r = wire->r;
        J = wire->layer;
        return true;
    }

    template <typename Log>
    void Trace(Log& log) {
        // Follows wires from the point Start chose until no unvisited one continues or a plane is
        // reached. A pin on the way finishes a line but not the trace: wires running A to B to C
        // give two lines, the second starting at B.
        S = 0, V = 0;
        for (;;) {
            const TraceWire* next = nullptr;
            int near = 0;
            double limit = r;
            for (const TraceWire& w : items.wires) {
                if (!Usable(w, J)) continue;
                for (int e = 0; e < 2; e++) {
                    double d = PointDistance(x, y, w.x[e], w.y[e]);
                    // The limit shrinks with each closer end, so the nearest end wins and `limit`
                    // finishes as the gap to it.
                    if (d < limit) limit = d, next = &w, near = e;
                }
            }
            if (!next) {
                // Nothing was travelled since the line began, typically because the trace has just
                // finished a line at a pin with no further wire. No line is written, and the start
                // text left behind is replaced by the next Start.
                if (S == 0) return;
                SetTo(PointText(x, y));
                Finish(log);
                line.assign(128, ' ');
                return;
            }
            // The gap is part of the length: an end 0.01 away on a track 1.5 long adds 1.51. The
            // point then moves to the far end, and the contact radius becomes that of the wire.
            S += limit + next->length;
            x = next->x[1 - near], y = next->y[1 - near], r = next->r;
            // After a via or a through pin the first wire taken fixes the layer, and the trace
            // keeps to it until the next via or pin.
            if (J == 0) J = next->layer;
            MarkItemAttention(window, next->item);
            const TracePad* via = nullptr;
            for (const TracePad& v : items.vias)
                if (Unvisited(v) && PointDistance(x, y, v.x, v.y) < r) {
                    via = &v;
                    break;
                }
            if (via) {
                S += PointDistance(x, y, via->x, via->y);
                // A via with a layer of its own ends the wire. It is neither counted nor marked,
                // so other wires of the signal can end at the same via.
                if (via->layer != 0) {
                    SetTo("[via to plane]");
                    Finish(log);
                    line.assign(128, ' ');
                    return;
                }
                V++;
                x = via->x, y = via->y, r = via->r;
                // The trace goes on from the via's centre with its radius and may change layer.
                // Marking the via keeps it from being entered again, and pins are looked at only
                // after another wire has been followed.
                J = 0;
                MarkItemAttention(window, via->item);
                continue;
            }
            for (const TracePad& p : items.pins) {
                // A surface pin is met only from its own layer, while a through pin is met from
                // any.
                if (!Unvisited(p) || (p.surface && p.layer != J)) continue;
                double d = PointDistance(x, y, p.x, p.y);
                if (d >= r) continue;
                S += d;
                AtPad(p);
                SetTo(PinText(p));
                MarkItemAttention(window, p.item);
                Finish(log);
                // The next wire starts at this pin.
                Blank(line, 0, 16);
                // The end just written becomes the start of the next line. The name column was
                // blanked above, so the signal's name stands only on its first line.
                std::string to = line.substr(32, 16);
                PutAt(line, 16, to);
                Blank(line, 32, 128);
                S = 0, V = 0;
                break;
            }
        }
    }
};

// ---- The IPC-D list

// Digits of a field, or false when the value needs more than the field has.
bool Scaled(double value, double scale, int digits, int32_t* out) {
    double v = std::trunc(value * scale);
    // A minus sign takes one of the field's places. With 4 digits 9999 and -999 fit, but 10000 and
    // -1000 do not. The negated comparison also turns away a value that is not a number.
    double limit = std::pow(10.0, v < 0 ? digits - 1 : digits);
    if (!(std::fabs(v) < limit)) return false;
    *out = int32_t(v);
    return true;
}

std::string Digits(int32_t value, int digits) {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendIntDigits(out, value, digits);
    return text;
}

// Leading zeros of a field become blanks, after a minus sign, up to but not
// including its last digit.
void BlankLeadingZeros(std::string& record, int from, int length) {
    // The last digit is kept even when it is zero: "0001250" becomes "   1250", "-000125" becomes
    // "-   125" and "0000000" becomes "      0".
    int i = from, last = from + length - 1;
    if (record[size_t(i)] == '-') i++;
    for (; i < last && record[size_t(i)] == '0'; i++) record[size_t(i)] = ' ';
}

std::string PadToRecord(std::string text) {
    // The resize also cuts, so a text longer than a record loses its end.
    text.resize(kRecordWidth, ' ');
    return text;
}

// The copper layers whose names begin with T and B; a later one replaces an
// earlier one.
void FindTestSides(Cell* dataFile, int* top, int* bottom) {
    *top = *bottom = -1;
    for (Cell* m = NextMember(dataFile); m != dataFile && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer) continue;
        Cell* type = FindSubCell(m, kLayerCodeScreen);
        // The low three bits of the subtype hold the layer's type, and layers without such a cell
        // or of another type are passed over.
        if (!type || (type->subType & 7) != kLayerCopper) continue;
        char name[64] = "";
        if (Cell* print = FindSubCell(m, kLayerCodePrint)) CopyCellText(name, sizeof name, print->link);
        char first = char(std::toupper(static_cast<unsigned char>(name[0])));
        if (first == 'T') *top = m->value;
        if (first == 'B') *bottom = m->value;
    }
}

std::string IpcdPadRecord(Cell* pad, Cell* component, const std::string& signalName,
                          const std::vector<Cell*>& tracks, double scale, int top, int bottom) {
    PadData d;
    DecodePad(&d, pad);
    bool surface = d.flags & kPadSurface;
    std::string record(kRecordWidth, ' ');
    PutAt(record, 0, surface ? "327" : "317");
    PutAt(record, 3, signalName);
    std::string where = component ? Reference(component, 6) + "-" + PadPinLabel(pad) : "VIA";
    PutAt(record, 20, where + " ");
    double smaller = std::min(d.sizeX, d.sizeY);
    int ends = 0;
    for (Cell* track : tracks) {
        if (track->tag != kItemLine || (surface && ItemLayer(track) != d.layer)) continue;
        LineData l;
        DecodeLine(&l, track);
        bool one = PointDistance(l.x1, l.y1, d.centerX, d.centerY) < smaller / 4;
        bool two = PointDistance(l.x2, l.y2, d.centerX, d.centerY) < smaller / 4;
        // A track counts only when exactly one of its ends lies in the pad, so a stub with both
        // ends inside adds nothing. Two or more such tracks give the "M".
        ends += one != two;
    }
    if (ends > 1) PutAt(record, 31, "M");
    int32_t hole = 0, x = 0, y = 0, sx = 0, sy = 0;
    // The digit counts must match the fields written below. At a scale of 10000 a pad 1.0 wide
    // gives 10000, five digits for a field of four, and the whole record is replaced by a comment
    // line.
    bool fits = Scaled(d.hole, scale, 4, &hole) && Scaled(d.centerX, scale, 7, &x) &&
                Scaled(d.centerY, scale, 7, &y) && Scaled(d.sizeX, scale, 4, &sx) && Scaled(d.sizeY, scale, 4, &sy);
    if (!fits) {
        // A tester would probe a wrong point: say which pad is missing.
        std::string name = component ? Reference(component, -1) + "-" + PadPinLabel(pad) : "VIA";
        return PadToRecord("C  " + signalName + " " + name + " " + PointText(d.centerX, d.centerY) +
                           " does not fit the record");
    }
    if (d.hole != 0) {
        PutAt(record, 32, "D" + Digits(hole, 4));
        // "U" means the hole is at least as large as the pad's smaller side.
        PutAt(record, 37, d.hole >= smaller ? "U" : "P");
    }
    // The last character of the access code: 0 for a pad that is not a surface pad, 1 for the top
    // layer, 2 for the bottom one and 3 for a surface pad on any other layer.
    char access = !surface ? '0' : d.layer == top ? '1' : d.layer == bottom ? '2' : '3';
    PutAt(record, 38, std::string("A0") + access);
    PutAt(record, 41, "X" + Digits(x, 7) + "Y" + Digits(y, 7));
    PutAt(record, 57, "X" + Digits(sx, 4) + "Y" + Digits(sy, 4));
    // Each start column is one past the field's letter, so moving a field above means moving its
    // number here too.
    BlankLeadingZeros(record, 42, 7);
    BlankLeadingZeros(record, 50, 7);
    BlankLeadingZeros(record, 58, 4);
    BlankLeadingZeros(record, 63, 4);
    if (d.sizeX != d.sizeY && d.rotation != 0) {
        // The rotation is stored in turns: 0.25 gives 90 and is written as "R 90". Square or
        // unrotated pads leave the field blank.
        PutAt(record, 67, "R" + Digits(int32_t(d.rotation * 360), 3));
        BlankLeadingZeros(record, 68, 3);
    }
    return record;
}

}  // namespace

int SignalWireList(EditingWindow* window, std::vector<std::string>* lines) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    auto log = [&](const std::string& line) {
        if (lines) lines->push_back(line);
        else SignalReportLine(window, line.c_str());
    };
    log(std::string(kRecordWidth, '-'));
    log("SIGNAL          FROM-PIN        TO-PIN          LENGTH      REMARKS");
    log(std::string(kRecordWidth, '-'));
    log("");
    std::map<Cell*, SignalItems> bySignal = CollectTraceItems(dataFile);
    int previous = 0;
    for (Cell* signal : SignalRecords(dataFile)) {
        // Marks double as the visited state, so one left on an item would make the trace pass it
        // over. Clearing here also leaves only the current signal marked.
        ClearItemHighlights(window, dataFile);
        if (previous) log("");
        previous = 0;
        auto found = bySignal.find(signal);
        if (found == bySignal.end()) continue;
        // The trace refers to the map's entry and holds pointers into its vectors, so nothing may
        // be added to them while it runs.
        WireTrace trace{window, found->second};
        PutAt(trace.line, 0, RecordText(signal));
        while (trace.Start()) trace.Trace(log);
        previous = trace.written;
    }
    ClearItemHighlights(window, dataFile);
    log("");
    log("END OF FILE");
    log("");
    return 0;
}

double IpcdOutputScale(const EditingWindow* window, int* unitsCode) {
    double scale = 10000;
    int code = 0;
    if (window) {
        // The table's order decides: the first inch, mm, cm or m entry ends the search. With an mm
        // factor of 25.4 the scale is 25400 micrometres per document unit. Without a known unit
        // the scale stays 10000 with code 0.
        for (const UnitEntry& unit : window->UnitsTable) {
            const char* name = unit.name;
            if (std::string(name) == "\"") {
                scale = unit.factor * 10000, code = 0;
                break;
            }
            if (EqualNoCase(name, "mm")) {
                scale = unit.factor * 1000, code = 1;
                break;
            }
            if (EqualNoCase(name, "cm")) {
                scale = unit.factor * 10000, code = 1;
                break;
            }
            if (EqualNoCase(name, "m")) {
                scale = unit.factor * 1000000, code = 1;
                break;
            }
            if (EqualNoCase(name, "\xB5m")) scale = unit.factor, code = 1;   // a later known unit still decides
        }
    }
    if (unitsCode) *unitsCode = code;
    return scale;
}

int IpcdSignalList(EditingWindow* window, std::vector<std::string>* lines) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    auto log = [&](const std::string& line) {
        if (lines) lines->push_back(line);
        else SignalReportLine(window, line.c_str());
    };
    int code = 0;
    double scale = IpcdOutputScale(window, &code);
    const std::string comment = PadToRecord("C");
    log("C  " + std::string(77, '-'));
    log("C  Signal           Ref#   Pin  Hole     X pos   Y pos   X sz Y sz Rot");
    log("C  " + std::string(77, '-'));
    log(PadToRecord("P  UNITS CUST " + std::to_string(code)));
    log(comment);
    // -1 matches no pad's layer, so a side that is not found never yields access code 1 or 2.
    int top = -1, bottom = -1;
    FindTestSides(dataFile, &top, &bottom);
    // Each signal's pads (with their Components) and top-level tracks, in walk order.
    std::map<Cell*, std::vector<std::pair<Cell*, Cell*>>> pads;
    std::map<Cell*, std::vector<Cell*>> tracks;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell* component) {
        if (ItemKind(item) == kItemPad) {
            PadData d;
            DecodePad(&d, item);
            if (d.signal) pads[d.signal].emplace_back(item, component);
        } else if (!component && item->tag == kItemLine) {
            LineData d;
            DecodeLine(&d, item);
            if (d.signal) tracks[d.signal].push_back(item);
        }
    });
    // Used for a signal that has pads but no tracks, whose records then carry no "M".
    const std::vector<Cell*> none;
    bool previous = false;
    for (Cell* signal : SignalRecords(dataFile)) {
        ClearItemHighlights(window, dataFile);
        if (previous) log(comment);
        previous = false;
        auto found = pads.find(signal);
        if (found == pads.end()) continue;
        auto t = tracks.find(signal);
        std::string name = RecordText(signal);
        for (auto [pad, component] : found->second) {
            log(IpcdPadRecord(pad, component, name, t == tracks.end() ? none : t->second, scale, top, bottom));
            // Marking a pad does not disturb later records, because the record builder tests the
            // tags of tracks only.
            MarkItemAttention(window, pad);
            previous = true;
        }
    }
    ClearItemHighlights(window, dataFile);
    log(comment);
    log("C  END OF FILE" + std::string(76, ' '));
    return 0;
}
