// Component generation from library entries and placed Components: see
// generate.h. A generated box draws the whole symbol from the reference box
// and the PinLines; other entries get their pins drawn and their ShapeLines
// translated into record lines, optionally mirrored onto the bottom side.
#include "components/generate.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "components/libtext.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "dialogs/fillers.h"
#include "format/records.h"
#include "graphic/view.h"

namespace {

// The usual pin stub in WritePin runs 0.05 inward from the reference box, which is just this
// inset. Changing one without the other leaves stubs short of the outline or crossing it.
constexpr double kInset = 0.05;   // a generated outline lies this far inside the reference box

// ---- Writing values

std::string Distance(double value) { return RealCompact(value, 4) + "\""; }
std::string Point(double x, double y) { return Distance(x) + "," + Distance(y); }
// Backslashes and quotes get a backslash in front, so a quote inside a name does not end the
// quoted value early: 5" is written as "5\"".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// What one generation writes to and reads from.
struct Generation {
    // Receives the lines in the order they are emitted; FillMore lines depend on that order, as
    // they continue the Fill written before them.
    Cell* ring;
    std::string bodyLayer;   // empty: none
    bool flip;
    int gate;                // 0 for gate a or none; n: pass n pin numbers over
    bool hasGate;
    LibraryReference reference;
    // Must be set before the body lines are read, because WritePin looks at it to decide whether
    // to write pin names.
    bool generatedBox;
};

void Emit(Generation& g, const std::string& line) { AppendTextLine(g.ring, line.c_str()); }

void Segment(Generation& g, double ax, double ay, double bx, double by) {
    Emit(g, "Line:: Layer:1 Width:.01\" Vertices:" + Point(ax, ay) + ";" + Point(bx, by));
}

void Label(Generation& g, int layer, double x, double y, const char* anchor, const std::string& data) {
    Emit(g, "Text:: Layer:" + std::to_string(layer) + " Height:.06\" InsertionPoint:" + Point(x, y) +
                " Length:.06\" Anchor:" + anchor + " Data:" + data);
}

// ---- D. The generated box: outline, title tab, labels, body fill.
void WriteBox(Generation& g) {
    const LibraryReference& r = g.reference;
    const double d = kInset, h = r.h;
    // Top of the main body, below the title tab. With y2 = 1 and h = 0.2 it is 0.75; the tab then
    // runs from 0.8 to 0.95, joined to the body by a neck from 0.75 to 0.8. With h = 0 it is
    // simply the inset top edge and no tab is drawn.
    const double t = r.y2 - h - d;
    Segment(g, r.x1 + d, r.y1 + d, r.x2 - d, r.y1 + d);
    Segment(g, r.x2 - d, r.y1 + d, r.x2 - d, t);
    Segment(g, r.x2 - d, t, r.x1 + d, t);
    Segment(g, r.x1 + d, t, r.x1 + d, r.y1 + d);
    if (h != 0) {
        // Seven segments trace neck, tab and neck again from left to right. The neck stands 0.1
        // inside the reference box, while the tab is as wide as the body.
        Segment(g, r.x1 + 0.1, t, r.x1 + 0.1, r.y2 - h);
        Segment(g, r.x1 + 0.1, r.y2 - h, r.x1 + d, r.y2 - h);
        Segment(g, r.x1 + d, r.y2 - h, r.x1 + d, r.y2 - d);
        Segment(g, r.x1 + d, r.y2 - d, r.x2 - d, r.y2 - d);
        Segment(g, r.x2 - d, r.y2 - d, r.x2 - d, r.y2 - h);
        Segment(g, r.x2 - d, r.y2 - h, r.x2 - 0.1, r.y2 - h);
        Segment(g, r.x2 - 0.1, r.y2 - h, r.x2 - 0.1, t);
    }
    Label(g, 1, r.x2, r.y2, "0", "&1");
    Label(g, 1, r.x2, r.y1, "TL", "&2");
    if (g.bodyLayer.empty()) return;
    // The bounds cover body and tab together; the actual shape comes from the vertices that
    // follow.
    Emit(g, "Fill:: Layer:" + Quoted(g.bodyLayer) + " Bounds:" + Point(r.x1 + d, r.y1 + d) + ";" +
                Point(r.x2 - d, r.y2 - d));
    // These four vertices go from the body's top left down, across and up to its top right. The
    // tab's eight continue from there, up the right neck, round the tab and down the left neck, so
    // the two lists form one outline and must stay in this order.
    Emit(g, "FillMore:: Vertices:" + Point(r.x1 + d, t) + ";" + Point(r.x1 + d, r.y1 + d) + ";" +
                Point(r.x2 - d, r.y1 + d) + ";" + Point(r.x2 - d, t));
    if (h != 0)
        Emit(g, "FillMore:: Vertices:" + Point(r.x2 - 0.1, t) + ";" + Point(r.x2 - 0.1, r.y2 - h) + ";" +
                    Point(r.x2 - d, r.y2 - h) + ";" + Point(r.x2 - d, r.y2 - d) + ";" + Point(r.x1 + d, r.y2 - d) +
                    ";" + Point(r.x1 + d, r.y2 - h) + ";" + Point(r.x1 + 0.1, r.y2 - h) + ";" + Point(r.x1 + 0.1, t));
}

// ---- E. A PinLine.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Moves p past the token it returns. At the end of the line it returns an empty string and p stays
// on the terminator, so further calls are harmless.
std::string NextToken(const char*& p) {
    while (IsBlank(*p)) p++;
    const char* start = p;
    while (*p && !IsBlank(*p)) p++;
    return std::string(start, size_t(p - start));
}

// Reads the side letter, a signed offset along that side, flag characters, the name and then one
// pin number per gate. "L-0.2' CLK 3 7" is an inverted left pin at y = -0.2 named CLK, with pin 3
// for gate a and pin 7 for gate b.
void WritePin(Generation& g, const char* line) {
    const LibraryReference& r = g.reference;
    const char side = line[0];
    const char* p = line + 1;
    bool minus = *p == '-';
    if (*p == '-' || *p == '+') p++;
    int digits = 0, decimals = 0;
    double offset = ReadRealDigits(p, digits, decimals);
    if (minus) offset = -offset;
    bool clock = false, inverted = false, noLine = false, power = false, deep = false, longPin = false,
         shortPin = false;
    // Each flag is tested once, in this fixed order, so "~'" sets both clock and inverted, but
    // "'~" sets inverted alone. Whatever is left before the next blank is skipped.
    if (*p == '~') clock = true, p++;
    if (*p == '\'') inverted = true, p++;
    if (*p == '@') noLine = true, p++;
    if (*p == '$') power = true, p++;
    if (*p == 'x') deep = true, p++;
    if (*p == 'o') longPin = true, p++;
    if (*p == 's') shortPin = true, p++;
    while (*p && !IsBlank(*p)) p++;
    std::string name = NextToken(p);
    if (name.empty()) return;
    std::string pin;
    // Reads gate + 1 numbers and keeps the last: gate c has index 2 and takes the third. If the
    // line has fewer, the token comes back empty and the pin is left out for this gate.
    for (int n = 0; n <= g.gate; n++) pin = NextToken(p);
    if (pin.empty()) return;

    // (ex, ey) is the pin's point on the edge of the reference box and (ux, uy) the unit step
    // outward, so one set of formulas below serves all four sides.
    double ex = 0, ey = 0, ux = 0, uy = 0;
    switch (side) {
    case 'L': ex = r.x1, ey = offset, ux = -1; break;
    case 'R': ex = r.x2, ey = offset, ux = 1; break;
    case 'T': ex = offset, ey = r.y2, uy = 1; break;
    default: ex = offset, ey = r.y1, uy = -1; break;   // 'B'
    }
    const bool vertical = side == 'T' || side == 'B';
    // How far outside the reference box the pad lies; "o" wins when "s" is given too.
    const double k = longPin ? 0.25 : shortPin ? 0.05 : 0.0;
    // How far the stub reaches inward from the box edge. The deeper 0.125 applies to top and
    // bottom pins marked "x" that have neither "o" nor "s".
    const double m = vertical && deep && !longPin && !shortPin ? 0.125 : 0.05;
    // A wedge with its tip 0.1 inside the box and its two ends on the outline at 0.05. The name
    // label below starts at 0.12 instead of 0.07 to clear the tip.
    if (clock && side == 'L') {
        Segment(g, r.x1 + 0.1, offset, r.x1 + 0.05, offset + 0.025);
        Segment(g, r.x1 + 0.1, offset, r.x1 + 0.05, offset - 0.025);
    }
    // "@" drops the stub or bubble, but the pad and the labels are still written, so the pin can
    // still be connected.
    if (!noLine) {
        if (inverted) {
            // The bubble fills the gap between box edge and outline: for a left pin at x1 = 0 its
            // centre is 0.025 and it spans 0 to 0.05. A stub is needed only when the pad lies
            // further out.
            Emit(g, "Arc:: Layer:1 Width:.01\" Center:" + Point(ex - 0.025 * ux, ey - 0.025 * uy) + " Radius:.025\"");
            if (k != 0) Segment(g, ex, ey, ex + k * ux, ey + k * uy);
        } else {
            Segment(g, ex - m * ux, ey - m * uy, ex + k * ux, ey + k * uy);
        }
    }
    // The pad sits at the outer end of the stub and carries the pin number chosen for the gate.
    Emit(g, "Pad:: Type:T0 Center:" + Point(ex + k * ux, ey + k * uy) + " Size:.01\",.01\" Hole:0 Pin:" + pin);
    // Label offsets that make room for the bubble. Left and right numbers move from 0.02 inside
    // the box edge to 0.01 outside it; top and bottom numbers move from 0.02 to 0.04 left of the
    // pin.
    const double a = inverted ? 0.04 : 0.02, b = inverted ? -0.01 : 0.02;
    switch (side) {
    case 'L': Label(g, 5, r.x1 + b, offset, "OR", pin); break;
    case 'R': Label(g, 5, r.x2 - b, offset, "OL", pin); break;
    case 'T': Label(g, 5, offset - a, r.y2 - 0.03, "BR", pin); break;
    default: Label(g, 5, offset - a, r.y1 + 0.03, "TR", pin); break;
    }
    // Entries with another kind get the pin number but no name label.
    if (!g.generatedBox) return;
    switch (side) {
    case 'L': Label(g, 4, r.x1 + (clock ? 0.12 : 0.07), offset, "L", name); break;
    case 'R': Label(g, 4, r.x2 - 0.07, offset, "R", name); break;
    // A "$" pin shows "P" on top and "G" at the bottom in place of its name; on the left and right
    // sides the flag changes nothing.
    case 'T': Label(g, 4, offset, r.y2 - 0.07, "T", power ? "P" : name); break;
    default: Label(g, 4, offset, r.y1 + 0.07, "B", power ? "G" : name); break;
    }
}

// ---- F and G. A ShapeLine, optionally flipped.

// Fields separated by exactly one blank after the kind digit; `limit` fields
// at most, the last one taking the rest of the line.
std::vector<std::string> ShapeFields(const char* line, size_t limit) {
    // Two blanks in a row give an empty field, which keeps the later fields in their places. The
    // line must have at least two characters, which WriteBody checks before it calls WriteShape.
    std::vector<std::string> fields;
    const char* p = line + 2;
    while (fields.size() + 1 < limit && *p) {
        const char* blank = std::strchr(p, ' ');
        if (!blank) break;
        fields.emplace_back(p, size_t(blank - p));
        p = blank + 1;
    }
    // When the limit is reached the remainder is added even if empty, blanks included, so a Text
    // without data still has its ninth field.
    if (*p || fields.size() + 1 == limit) fields.emplace_back(p);
    return fields;
}

// Word i of a split row, at most `limit` characters; empty past the end.
std::string RowWord(const std::vector<std::string>& f, size_t i, size_t limit = 15) {
    if (i >= f.size()) return std::string();
    return f[i].substr(0, limit);
}

// Works on the written digits, so no precision is lost: "-.05" becomes ".05". The field must not
// be empty, which X checks first.
std::string Negated(const std::string& field) { return field[0] == '-' ? field.substr(1) : "-" + field; }

std::string X(Generation& g, const std::string& field) { return g.flip && !field.empty() ? Negated(field) : field; }

// Lifts negative angles into range; 180 - 270 = -90 comes out as 270.
std::string FlipAngle(double value) {
    while (value < 0) value += 360;
    return RealCompact(value, 3);
}

// The layer field as written, or empty when the shape is to be left out.
bool LayerText(Generation& g, std::string layer, std::string& out) {
    // "BL" stands for the body layer the caller chose. Without one the shape is dropped, and a
    // flip does not change the layer.
    if (layer == "BL") {
        if (g.bodyLayer.empty()) return false;
        out = Quoted(g.bodyLayer);
        return true;
    }
    // On a flip, "CT", "ST" and "MT" become "CB", "SB" and "MB"; other names are kept.
    if (g.flip && layer.size() == 2 && layer[1] == 'T' && std::strchr("CSM", layer[0])) layer[1] = 'B';
    out = layer;
    return true;
}

void WriteShape(Generation& g, const char* line) {
    const char kind = line[0];
    // A Text has eight fields before its data, so the ninth takes the rest of the line with its
    // blanks.
    std::vector<std::string> f = ShapeFields(line, kind == '4' ? 9 : 64);
    std::string layer;
    if (f.empty() || !LayerText(g, f[0].substr(0, 31), layer)) return;
    switch (kind) {
    case '1': {   // a Line, a new Fill or one more vertex of the Fill
        std::string width = RowWord(f, 1);
        // The width is compared as text: exactly "0" means a filled shape. With a second point the
        // row opens a Fill with those bounds; with one point it adds a vertex to the Fill before
        // it.
        if (width != "0") {
            Emit(g, "Line:: Layer:" + layer + " Width:" + width + "\" Vertices:" + X(g, RowWord(f, 2)) + "\"," +
                        RowWord(f, 3) + "\";" + X(g, RowWord(f, 4)) + "\"," + RowWord(f, 5) + "\"");
        } else if (!RowWord(f, 4).empty()) {
            Emit(g, "Fill:: Layer:" + layer + " Bounds:" + X(g, RowWord(f, 2)) + "\"," + RowWord(f, 3) + "\";" +
                        X(g, RowWord(f, 4)) + "\"," + RowWord(f, 5) + "\"");
        } else {
            Emit(g, "FillMore:: Vertices:" + X(g, RowWord(f, 2)) + "\"," + RowWord(f, 3) + "\"");
        }
        break;
    }
    case '2': {   // an Arc
        std::string angle = RowWord(f, 5), rotation = RowWord(f, 8);
        if (g.flip) {
            // Mirrors the arc about the vertical axis, using start angle and rotation together.
            // Start 30, sweep 90, rotation 0 becomes start 240, rotation 180: the arc runs from
            // 420 to 510, that is 60 to 150, the mirror image of 30 to 120.
            angle = FlipAngle(360 - (ParseReal(angle.c_str()) + ParseReal(RowWord(f, 6).c_str())));
            rotation = FlipAngle(180 - ParseReal(rotation.c_str()));
        }
        Emit(g, "Arc:: Layer:" + layer + " Width:" + RowWord(f, 1) + "\" Center:" + X(g, RowWord(f, 2)) + "\"," +
                    RowWord(f, 3) + "\" Radius:" + RowWord(f, 4) + "\", Angle:" + angle + "\xB0 Sweep:" + RowWord(f, 6) +
                    "\xB0 Eccentricity:" + RowWord(f, 7) + " Rotation:" + rotation + "\xB0");
        break;
    }
    case '3': {   // a Pad
        int type = ParseInt(RowWord(f, 1).c_str());
        // Bit 4 marks a surface pad and the low two bits give the digit: 6 is written "S2" and 1
        // is written "T1". Surface pads get no Hole value.
        bool surface = (type & 4) != 0;
        std::string rotation = RowWord(f, 7);
        if (g.flip) rotation = FlipAngle(180 - ParseReal(rotation.c_str()));
        std::string text = "Pad:: Layer:" + layer + " Type:" + (surface ? "S" : "T") + std::to_string(type & 3) +
                           " Center:" + X(g, RowWord(f, 2)) + "\"," + RowWord(f, 3) + "\" Size:" + RowWord(f, 4) + "\"," +
                           RowWord(f, 5) + "\"";
        if (!surface) text += " Hole:" + RowWord(f, 6) + "\"";
        text += " Rotation:" + rotation + "\xB0";
        if (f.size() > 8) text += " Pin:" + RowWord(f, 8, 31);
        Emit(g, text);
        break;
    }
    case '4': {   // a Text: its data is the rest of the line
        std::string rotation = RowWord(f, 5), anchor = RowWord(f, 6);
        if (g.flip) {
            double turned = ParseReal(rotation.c_str());
            // A rotation of 30 becomes 330; zero keeps its written form rather than turning into
            // 360.
            if (turned != 0) rotation = RealCompact(360 - turned, 3);
            int number = ParseInt(anchor.c_str());
            // Even numeric anchors swap in pairs, 0 with 2 and 4 with 6. Odd numbers and anchors
            // given as letters stay.
            if (!anchor.empty() && anchor[0] >= '0' && anchor[0] <= '9' && number % 2 == 0)
                anchor = std::to_string(number ^ 2);
        }
        // The length changes sign together with the x coordinate when flipped.
        Emit(g, "Text:: Layer:" + layer + " Height:" + RowWord(f, 1) + "\" InsertionPoint:" + X(g, RowWord(f, 2)) +
                    "\"," + RowWord(f, 3) + "\" Length:" + X(g, RowWord(f, 4)) + "\" Rotation:" + rotation +
                    "\xB0 Anchor:" + anchor + " Font:" + RowWord(f, 7) + " Data:" + (f.size() > 8 ? f[8] : ""));
        break;
    }
    default: break;
    }
}

// Lines already in record form are passed on as they stand, without the layer and coordinate
// changes WriteShape makes.
bool IsCopiedRecord(const std::string& line) {
    for (const char* keyword : {"Line:: ", "Fill:: ", "FillMore:: ", "Arc:: ", "Pad:: ", "Text:: "})
        if (StartsWithNoCase(line, keyword)) return true;
    return false;
}

// The second character must be neither a blank nor a letter, so a line of words such as "Top view"
// is not taken for a pin.
bool IsPinLine(const std::string& line) {
    if (line.size() < 2 || !std::strchr("BLRT", line[0])) return false;
    unsigned char c = static_cast<unsigned char>(line[1]);
    return c >= '!' && !std::isalpha(c);
}

// Step 9: the body lines after `line`, up to an empty line, one beginning
// with a character of code 36 ("$") or below, or the end of the text.
void WriteBody(Generation& g, Cell* head, Cell* line) {
    for (Cell* m = NextMember(line); m != head; m = NextMember(m)) {
        std::string text = LibraryLineText(m);
        // Stopping at "$" also keeps the body of one ReferenceLine from running into the next one
        // that starts with "$$".
        if (text.empty() || static_cast<unsigned char>(text[0]) <= '$') return;
        if (IsCopiedRecord(text)) Emit(g, text);
        else if (text.size() > 1 && text[0] >= '1' && text[0] <= '4' && text[1] == ' ') WriteShape(g, text.c_str());
        else if (IsPinLine(text)) WritePin(g, text.c_str());
    }
}

// The line of a library text equal to the symbol header, letter case ignored.
Cell* FindSymbolBlock(Cell* head, const std::string& kind) {
    for (Cell* m = FirstTextLineOf(head); m && m != head; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        std::string text = LibraryLineText(m);
        if (EqualNoCase(text, kind)) return m;
    }
    return nullptr;
}

// The gate letter is appended to the name, so 7400 with gate b is written as "7400b". Empty
// parameters are left out.
std::string ComponentLine(const LibraryReference& r, const LibraryParameters& p, char gate) {
    std::string name = p.p[0];
    if (gate) name += gate;
    // The two corners apart by ";", as the record parser reads a box.
    std::string line = "Component:: Bounds:" + RealCompact(r.x1, 6) + "," + RealCompact(r.y1, 6) + ";" + RealCompact(r.x2, 6) + "," +
                       RealCompact(r.y2, 6) + " Name:" + Quoted(name);
    for (int n = 1; n <= 9; n++)
        if (!p.p[n].empty()) line += " P" + std::to_string(n) + ":" + Quoted(p.p[n]);
    return line;
}

// The text library that holds a TextLine: its DataFile head, found by
// walking the ring to the cell whose tag marks a document head.
Cell* TextHeadOf(Cell* line) {
    for (Cell* m = NextMember(line); m && m != line; m = NextMember(m))
        if (m->tag != kTagTextLine && m->tag != kTagHeaderRecord) return m;
    return nullptr;
}

// ---- B. A Component written as text, relative to its insertion point.
void WriteComponentRing(Cell* context, Cell* ring, Cell* lines, double ox, double oy, int depth) {
    // Stops the recursion for components nested too deeply; their contents are then left out.
    if (depth > kComponentNestingLimit) return;
    std::string text;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        if (WriteElementString(context, m, text, ox, oy, 0) > 0) AppendTextLine(lines, text.c_str());
        // The nested component's own line was written just above; its contents follow at once,
        // measured from the same outer origin.
        if (m->tag == kItemComponent && m->link) WriteComponentRing(context, m->link, lines, ox, oy, depth + 1);
    }
    // The ring cell goes after its members, so that its record closes the list.
    if (WriteElementString(context, ring, text, ox, oy, 0) > 0) AppendTextLine(lines, text.c_str());
}

// Takes the insertion point as origin: with the component at (3,2), a pad at (3.5,2) is written at
// (0.5,0). Nothing is written if the component's cells cannot be indexed.
void WriteComponentCopy(Cell* head, Cell* component, Cell* ring) {
    ComponentCells cells;
    if (!IndexComponentCells(&cells, component)) return;
    double ox = cells.x ? cells.x->a.d : 0.0, oy = cells.y ? cells.y->a.d : 0.0;
    std::string text;
    Cell* context = head->link;
    if (WriteElementString(context, component, text, ox, oy, 0) > 0) AppendTextLine(ring, text.c_str());
    if (component->link) WriteComponentRing(context, component->link, ring, ox, oy, 1);
}

}  // namespace

Cell* GenerateComponentTextIn(Cell* head, Cell* start, uint32_t gateAndOptions, int bodyLayer) {
    Cell* ring = GetDefaultComponentText(head);
    if (!ring) return nullptr;
    // Emptied before the start cell is examined, so no earlier component survives a failed call.
    // The start cell must therefore not belong to this ring.
    ReleaseCellTree(ring);
    if (!start) return nullptr;
    if (start->tag == kItemComponent) {
        WriteComponentCopy(head, start, ring);
        return ring;
    }
    if (start->tag != kTagTextLine) return ring;

    Generation g{ring, {}, (gateAndOptions & kGenerateFlip) != 0, 0, false, {}, false};
    const char letter = char(gateAndOptions & 0xFF);
    // Gate a has index 0, the same pin column as no gate at all; hasGate tells them apart so that
    // the name still receives its "a".
    if (letter >= 'a' && letter <= 'z') g.gate = letter - 'a', g.hasGate = true;
    if (bodyLayer > 5)
        if (Cell* layer = FindLayer(head, uint16_t(bodyLayer))) LayerNameOf(layer, g.bodyLayer);

    Cell* library = TextHeadOf(start);
    Cell* reference = EntryReferenceLine(library, start);
    if (!reference) return ring;
    // The search goes on from the first ReferenceLine; an entry without a second one keeps the
    // first.
    if (gateAndOptions & kGenerateAlternate) {
        Cell* second = EntryReferenceLine(library, reference);
        if (second) reference = second;
    }
    LibraryParameters parameters;
    ReadReferenceLine(LibraryLineText(reference).c_str(), &g.reference, &parameters);
    ReadNameLine(LibraryLineText(start).c_str(), &parameters);
    Emit(g, ComponentLine(g.reference, parameters, g.hasGate ? letter : 0));
    const std::string& kind = g.reference.kind;
    g.generatedBox = kind == "$";
    if (g.generatedBox) WriteBox(g);
    WriteBody(g, library, reference);
    // A kind such as "$NAME" refers to a block elsewhere in the library whose lines are added
    // after the entry's own. "$" is the generated box, and kinds starting with "$$" have no block
    // to look up.
    if (!g.generatedBox && kind.size() > 1 && kind[1] != '$')
        if (Cell* block = FindSymbolBlock(library, kind)) WriteBody(g, library, block);
    // Closes the Component line emitted above; each path after that line reaches this one.
    Emit(g, "EndComp:: InsertionPoint:0,0");
    return ring;
}

Cell* GenerateComponentText(EditingWindow* window, Cell* start, uint32_t gateAndOptions, int bodyLayer) {
    if (!window || !window->ActiveDataFile) return nullptr;
    return GenerateComponentTextIn(window->ActiveDataFile, start, gateAndOptions, bodyLayer);
}

Cell* ParseComponentText(Cell* head, Cell* ring, Cell* position, double dx, double dy, int defaultLayer) {
    if (!head || !ring || !position) return nullptr;
    // One run serves the whole text, so what the parser keeps in it carries over from line to
    // line.
    RecordRun run{};
    run.form = kRecordFormText;
    Cell* made = nullptr;
    // The parser returns where the next record belongs, and that must be passed back in: after a
    // Component line it is the new component's list. Nested components start from a cursor other
    // than `position`, so they do not replace the result.
    Cell* cursor = position;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        std::string text = LibraryLineText(m);
        Cell* was = cursor;
        cursor = ParseNativeRecord(head, cursor, text.c_str(), dx, dy, defaultLayer, 0, &run);
        // At the outer level a Component line moves the cursor into the new
        // component's list: the item just before that list's ring is it.
        if (was == position && cursor != position && StartsWithNoCase(text, "Component::")) made = PrevMember(position);
    }
    return made;
}
