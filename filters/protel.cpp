// The Protel importer: board text files in three forms, "PCB File 4" (mils,
// one record over several lines), "PCB FILE 6" (millionths of an inch,
// numbered nets named afterwards) and the "|RECORD=" form (one record a
// line of key=value fields). Every line goes to the form's reader with the
// current list, where new items go: the document, or a component's inner
// ring between COMP and ENDCOMP.
//
// A File 4 net block names its pins by component designator and pin name;
// they are found in an index of components and pads that grows with each
// component and pad read, not by a walk of the document for every pin, so
// net blocks between components cost no more than net blocks after them. Version 6 nets are found by number in an
// ordered index, so the k-th net block names the k-th smallest number
// whatever its digit count.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "filters/boardimport.h"
#include "filters/importparts.h"

namespace {

constexpr const char* kProtelDrawModes = "-gm7,6,3,0";
constexpr double kMil = 0.001;
constexpr double kMicroInch = 0.000001;
constexpr int kNameLimit = 31;

const uint8_t kSize3 = ValueSubType(3, 0);
const uint8_t kSize6 = ValueSubType(6, 0);

constexpr uint16_t kProtelLayerMap[32] = {0, 7, 11, 12, 13, 14, 8, 3, 4, 10, 9, 2, 15, 0, 16, 1,
                                          8, 3, 11, 12, 13, 14, 8, 3, 4, 10, 9, 2, 15, 0, 16, 1};

// Start and sweep (turns) of the File 4 arc's quadrant bits.
constexpr double kQuadrantStart[16] = {0, 0, 0.25, 0, 0.5, 0, 0.25, 0, 0.75, 0.75, 0, 0.75, 0.5, 0.5, 0.25, 0};
constexpr double kQuadrantSweep[16] = {0, 0.25, 0.25, 0.5, 0.25, 0, 0.5, 0.75, 0.25, 0.5, 0, 0.75, 0.5, 0.75, 0.75, 0};

enum ProtelForm { kForm4, kForm6, kFormRecord };

struct PinIndex {
    // Designator (section letter dropped, upper case) -> components.
    std::unordered_map<std::string, std::vector<Cell*>> components;
    // Component and pin name (upper case) -> pads.
    std::map<std::pair<Cell*, std::string>, std::vector<Cell*>> pads;
};

struct ProtelState {
    Cell* head;
    BufferedFile* file;
    Cell* list;        // where new items go
    Cell* component;   // the component whose inner ring is the list, or null
    PinIndex pins;
    std::unordered_map<std::string, uint16_t> planes;   // net name -> plane layer, once looked up
    std::map<int32_t, Cell*> unnamedNets;               // version 6: numbers no net block named yet
    TableCursors cursors;
    ImportTally tally;
};

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

bool StartsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

bool StartsWithNoCase(const char* text, const char* word) {
    for (; *word; word++, text++)
        if (std::toupper(uint8_t(*text)) != std::toupper(uint8_t(*word))) return false;
    return true;
}

double Real(char*& cursor) {
    const char* c = cursor;
    double v = ReadReal(c);
    cursor = const_cast<char*>(c);
    return std::isfinite(v) ? v : 0;
}
int32_t Int(char*& cursor) {
    const char* c = cursor;
    int32_t v = ReadInt(c);
    cursor = const_cast<char*>(c);
    return v;
}

// The characters up to the first blank or control character (and the
// delimiters given), at most `limit`.
std::string NameUpTo(const char*& p, const char* delimiters, size_t limit) {
    std::string name;
    while (uint8_t(*p) > ' ' && !std::strchr(delimiters, *p)) {
        if (name.size() < limit) name += *p;
        p++;
    }
    return name;
}

// The next line of the file into `line`; false at the end.
bool NextLine(ProtelState& s, std::string& line) {
    if (ReadFileLine(s.file) <= 0) return false;
    line = s.file->line;
    return true;
}


std::string PinText(Cell* pad) {
    PadCells c;
    IndexPadCells(&c, pad);
    if (IsZeroCell(c.pin)) return std::string();
    return c.pin->b.cell ? RecordText(c.pin->b.cell) : std::to_string(c.pin->a.i);
}

// The pad's signal sub-cell gets the record; one is added at the chain's
// end when the pad has none. Null when the pool gives out.
Cell* SetPadSignal(Cell* pad, Cell* signal) {
    PadCells c;
    IndexPadCells(&c, pad);
    if (c.signal) {
        c.signal->b.cell = signal;
        return c.signal;
    }
    Cell* tail = pad;
    while (tail->link) tail = tail->link;
    return ChainAppendValue(tail, kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
}

void CloseComponent(ProtelState& s) {
    if (!s.component) return;
    s.component->link->value = 0;
    ComponentExtents(s.component, nullptr, 0);
    s.list = NextMember(s.component);
    s.component = nullptr;
}

void OpenComponent(ProtelState& s, Cell* inner) {
    s.component = inner->link;
    s.list = inner;
}

// ---- Net blocks of File 4

uint16_t MapProtelLayer(char*& cursor) { return kProtelLayerMap[Int(cursor) & 15]; }

// A File 4 component (its inner ring holds the header and label 1 first)
// joins the index under its designator, without a section letter.
void IndexComponent(ProtelState& s, Cell* inner) {
    Cell* header = NextMember(inner);
    Cell* label = NextMember(header);
    if (header == inner || label == inner || label->tag != kTagHeaderRecord || label->subType != 1) return;
    std::string designator = RecordText(label);
    if (!designator.empty() && designator.back() >= 'a' && designator.back() <= 't') designator.pop_back();
    s.pins.components[Upper(designator)].push_back(inner->link);
}

// A pad made in a component's inner ring joins the index under its pin.
void IndexPad(ProtelState& s, Cell* pad) {
    if (s.component) s.pins.pads[{s.component, Upper(PinText(pad))}].push_back(pad);
}

// Bit 1: a component of that designator was found; bit 2: one of its pads
// has the pin. Pads not single-sided move to the plane layer.
int AssignPinSignal(ProtelState& s, Cell* signal, const std::string& component, const std::string& pin,
                    uint16_t plane) {
    auto found = s.pins.components.find(Upper(component));
    if (found == s.pins.components.end()) return 0;
    int result = 1;
    const std::string key = Upper(pin);
    for (Cell* m : found->second) {
        auto pads = s.pins.pads.find({m, key});
        if (pads == s.pins.pads.end()) continue;
        result |= 2;
        for (Cell* pad : pads->second) {
            if (!(pad->subType & kPadSurface)) pad->value = plane;
            ImportMade(&s.tally, SetPadSignal(pad, signal));
        }
    }
    return result;
}

// The first of the consecutive layers from 0 upward named exactly as the net.
uint16_t PlaneLayer(ProtelState& s, const std::string& net) {
    auto known = s.planes.find(net);
    if (known != s.planes.end()) return known->second;
    uint16_t plane = 0;
    for (uint32_t n = 0; n <= 0xFFFF; n++) {
        Cell* layer = FindLayer(s.head, uint16_t(n));
        if (!layer) break;
        Cell* print = FindSubCell(layer, kLayerCodePrint);
        char name[256] = "";
        if (print) CopyCellText(name, sizeof name, print->link);
        if (net == name) {
            plane = uint16_t(n);
            break;
        }
    }
    s.planes.emplace(net, plane);
    return plane;
}

void ReadNetDefinition(ProtelState& s) {
    std::string line;
    if (!NextLine(s, line)) return;
    const char* p = line.c_str();
    std::string net = NameUpTo(p, "", kNameLimit);
    std::vector<char> name(net.begin(), net.end());
    name.push_back(0);
    Cell* signal = GetSignalName(s.head, name.data(), &s.cursors);
    if (!net.empty()) ImportMade(&s.tally, signal);
    uint16_t plane = PlaneLayer(s, net);
    if (!NextLine(s, line) || !NextLine(s, line)) return;
    while (NextLine(s, line) && line[0] != ')') {
        if (!signal) continue;
        const char* q = line.c_str();
        std::string component = NameUpTo(q, "-,", kNameLimit);
        if (*q) q++;
        std::string pin = NameUpTo(q, "", kNameLimit);
        AssignPinSignal(s, signal, component, pin, plane);
    }
}

// ---- File 4 records

void AddV4Text(ProtelState& s, Cell* list, char* p, const std::string& text) {
    double x = Real(p) * kMil, y = Real(p) * kMil, height = Real(p) * kMil;
    int32_t flags = Int(p);
    Int(p);
    uint16_t layer = MapProtelLayer(p);
    ImportMade(&s.tally, NewTextItem(list, layer, 0, kSize3, flags & 0x10 ? -height : height, height, 0, x, y,
                                     (flags & 3) * 0.25, text.c_str()));
}

void ReadV4Component(ProtelState& s) {
    std::string designator, name, comment, comment2, designator2, place;
    if (!NextLine(s, designator) || !NextLine(s, name) || !NextLine(s, comment) || !NextLine(s, comment2) ||
        !NextLine(s, designator2) || !NextLine(s, place))
        return;
    char* p = place.data();
    double x = Real(p) * kMil, y = Real(p) * kMil;
    int32_t a = Int(p), b = Int(p);
    const int numbers[] = {1, 2};
    const std::string labels[] = {designator, comment};
    Cell* inner = ImportMade(&s.tally, NewImportComponent(s.list, name.c_str(), x, y, x, y, x, y, numbers, labels, 2, 0, 0));
    if (!inner) return;
    if (a != 2) AddV4Text(s, inner, designator2.data(), "&1");
    if (b != 2) AddV4Text(s, inner, comment2.data(), "&2");
    OpenComponent(s, inner);
    IndexComponent(s, inner);
}

// `rest`: what follows the record's two letters on its own line. Some
// writers put the values there instead of on the next line.
void ReadV4Item(ProtelState& s, char kind, const char* rest) {
    std::string values = rest;
    if (values.find_first_not_of(' ') == std::string::npos && !NextLine(s, values)) return;
    char* p = values.data();
    switch (kind) {
    case 'T': {
        double v[5];
        for (double& d : v) d = Real(p) * kMil;
        uint16_t layer = MapProtelLayer(p);
        ImportMade(&s.tally, NewLineItem(s.list, layer, 0, kSize3, v[4] == 0 ? 0.001 : v[4], v[0], v[1], v[2], v[3],
                                         nullptr));
        break;
    }
    case 'A': {
        double x = Real(p) * kMil, y = Real(p) * kMil, radius = Real(p) * kMil;
        int q = Int(p) & 15;
        double width = Real(p) * kMil;
        uint16_t layer = MapProtelLayer(p);
        ImportMade(&s.tally, NewArcItem(s.list, layer, 0, kSize3, width, x, y, kSize3, radius, kQuadrantStart[q],
                                        kQuadrantSweep[q], 0, 0, nullptr));
        break;
    }
    case 'P': {
        std::string pinLine;
        bool hasPin = NextLine(s, pinLine);
        double x = Real(p) * kMil, y = Real(p) * kMil, sizeX = Real(p) * kMil, sizeY = Real(p) * kMil;
        int32_t shape = Int(p);
        double hole = Real(p) * kMil;
        Int(p);
        uint16_t layer = MapProtelLayer(p);
        uint8_t type = shape == 2 ? 2 : 1;
        if (shape != 2 && shape != 4) sizeY = sizeX;
        if (layer != 0) type |= kPadSurface, hole = 0;
        const char* q = pinLine.c_str();
        int32_t number;
        Cell* record;
        if (!ImportPinOf(s.head, hasPin ? NameUpTo(q, "", size_t(-1)) : std::string(), &number, &record))
            s.tally.failed = true;
        Cell* pad = ImportMade(&s.tally, NewPadItem(s.list, layer, type, kSize3, sizeX, sizeY, hole, x, y, 0, number,
                                                    record, nullptr));
        if (pad) IndexPad(s, pad);
        break;
    }
    case 'V': {
        double x = Real(p) * kMil, y = Real(p) * kMil, size = Real(p) * kMil, hole = Real(p) * kMil;
        ImportMade(&s.tally, NewPadItem(s.list, 0, kPadVia, kSize3, size, size, hole, x, y, 0, 0, nullptr, nullptr));
        break;
    }
    case 'S': {
        std::string text;
        if (NextLine(s, text)) AddV4Text(s, s.list, p, text);
        break;
    }
    default:
        break;
    }
}

void ReadProtelV4Line(ProtelState& s, const char* line) {
    if (StartsWith(line, "ENDCOMP")) CloseComponent(s);
    else if (StartsWith(line, "COMP")) ReadV4Component(s);
    else if (StartsWith(line, "NETDEF")) ReadNetDefinition(s);
    else if ((line[0] == 'C' || line[0] == 'F') && line[1] > ' ' && (!line[2] || line[2] == ' '))
        ReadV4Item(s, line[1], line + 2);
}

// ---- Version 6 records

uint16_t MapProtelLayerV6(char*& cursor) {
    int32_t n = Int(cursor);
    return n >= 0 && n < 32 ? kProtelLayerMap[n] : 0;
}

// The signal of a version 6 net number: "$$" and the number in four digits
// or more, so that no two numbers share a name.
Cell* NetSignal(ProtelState& s, int32_t number) {
    if (number < 1) return nullptr;
    char name[24];
    std::snprintf(name, sizeof name, "$$%04d", int(number));
    Cell* signal = ImportMade(&s.tally, GetSignalName(s.head, name, &s.cursors));
    if (signal) s.unnamedNets.emplace(number, signal);
    return signal;
}

void NameNextNet(ProtelState& s, std::string name) {
    if (s.unnamedNets.empty()) return;
    auto first = s.unnamedNets.begin();
    std::vector<char> text(name.begin(), name.end());
    text.push_back(0);
    if (RenameSignal(s.head, first->second, text.data(), &s.cursors)) s.unnamedNets.erase(first);
}

void ReadV6Component(ProtelState& s) {
    std::string name, place;
    if (!NextLine(s, name) || !NextLine(s, place)) return;
    char* p = place.data();
    ReadQuotedToken(p);
    ReadQuotedToken(p);
    double x = Real(p) * kMicroInch, y = Real(p) * kMicroInch;
    int32_t a = Int(p) & 1, b = Int(p) & 1, c = Int(p) & 1;
    for (int i = 0; i < 4; i++) ReadQuotedToken(p);
    double rotation = Real(p) / 360;
    Cell* inner =
        ImportMade(&s.tally, NewImportComponent(s.list, name.c_str(), x, y, x, y, x, y, nullptr, nullptr, 0, 0, rotation));
    if (!inner) return;
    ComponentCells cells;
    if (IndexComponentCells(&cells, inner->link) && !IsZeroCell(cells.rotation))
        cells.rotation->subType = kSize3;
    inner->value = uint16_t(2 * a | 4 * b | 8 * c);
    OpenComponent(s, inner);
}

void ReadV6Text(ProtelState& s, bool inComponent, char* p) {
    std::string text;
    if (!NextLine(s, text)) return;
    double x = Real(p) * kMicroInch, y = Real(p) * kMicroInch, height = Real(p) * kMicroInch;
    double rotation = Real(p) / 360;
    int32_t mirror = Int(p);
    ReadQuotedToken(p);
    uint16_t layer = MapProtelLayerV6(p);
    if (inComponent && s.component) {
        // The first three strings of a component are its labels.
        Cell* inner = s.list;
        Cell* after = inner;
        int k = 0;
        while (NextMember(after) != inner && NextMember(after)->tag == kTagHeaderRecord) after = NextMember(after), k++;
        if (k < 4) {
            Cell* label = ImportMade(
                &s.tally, ListAppendTagged(NextMember(after), MakeItemTagWord(kTagHeaderRecord, uint8_t(k), 0)));
            if (label && !text.empty()) ImportMade(&s.tally, StoreCellText(label, text.c_str()));
            text = inner->value >> k & 1 ? "&" + std::to_string(k) : std::string();
        }
    }
    ImportMade(&s.tally,
               NewTextItem(s.list, layer, 0, kSize3, mirror ? -height : height, height, 0, x, y, rotation, text.c_str()));
}

void ReadV6Item(ProtelState& s, char form, char kind) {
    std::string values;
    if (!NextLine(s, values)) return;
    char* p = values.data();
    ReadQuotedToken(p);
    ReadQuotedToken(p);
    switch (kind) {
    case 'T': {
        double v[5];
        for (double& d : v) d = Real(p) * kMicroInch;
        uint16_t layer = MapProtelLayerV6(p);
        Int(p);
        int32_t net = Int(p);
        Cell* signal = form == 'F' ? NetSignal(s, net) : nullptr;
        ImportMade(&s.tally,
                   NewLineItem(s.list, layer, 0, kSize6, v[4] == 0 ? kMicroInch : v[4], v[0], v[1], v[2], v[3], signal));
        break;
    }
    case 'A': {
        double x = Real(p) * kMicroInch, y = Real(p) * kMicroInch, radius = Real(p) * kMicroInch;
        double start = Real(p) / 360, end = Real(p) / 360;
        double width = Real(p) * kMicroInch;
        uint16_t layer = MapProtelLayerV6(p);
        double sweep = end - start;
        if (sweep < 0) sweep += 1;
        ImportMade(&s.tally, NewArcItem(s.list, layer, 0, kSize6, width, x, y, kSize6, radius, start, sweep, 0, 0, nullptr));
        break;
    }
    case 'P': {
        std::string pinLine;
        bool hasPin = NextLine(s, pinLine);
        double x = Real(p) * kMicroInch, y = Real(p) * kMicroInch;
        for (int i = 0; i < 6; i++) ReadQuotedToken(p);
        double sizeX = Real(p) * kMicroInch, sizeY = Real(p) * kMicroInch;
        int32_t shape = Int(p);
        double hole = Real(p) * kMicroInch;
        Int(p);
        uint16_t layer = MapProtelLayerV6(p);
        Cell* signal = NetSignal(s, Int(p));
        uint8_t type = shape == 2 ? 2 : 1;
        if (layer != 0) type |= kPadSurface, hole = 0;
        const char* q = pinLine.c_str();
        int32_t number;
        Cell* record;
        if (!ImportPinOf(s.head, hasPin ? NameUpTo(q, "", size_t(-1)) : std::string(), &number, &record))
            s.tally.failed = true;
        ImportMade(&s.tally, NewPadItem(s.list, layer, type, kSize6, sizeX, sizeY, hole, x, y, 0, number, record, signal));
        break;
    }
    case 'V': {
        double x = Real(p) * kMicroInch, y = Real(p) * kMicroInch, size = Real(p) * kMicroInch;
        double hole = Real(p) * kMicroInch;
        Int(p);
        Int(p);
        Cell* signal = NetSignal(s, Int(p));
        ImportMade(&s.tally, NewPadItem(s.list, 0, kPadVia, kSize6, size, size, hole, x, y, 0, 0, nullptr, signal));
        break;
    }
    case 'S':
        ReadV6Text(s, form == 'C', p);
        break;
    default:
        break;
    }
}

void ReadProtelV6Line(ProtelState& s, const char* line) {
    if (StartsWith(line, "ENDCOMP")) {
        CloseComponent(s);
    } else if (StartsWith(line, "COMP")) {
        ReadV6Component(s);
    } else if (StartsWith(line, "NETDEF")) {
        std::string name;
        if (!NextLine(s, name)) return;
        NameNextNet(s, name);
        std::string next = name;
        while (next[0] != '}')
            if (!NextLine(s, next)) return;
        NextLine(s, next);
    } else if (std::strlen(line) == 2 && (line[0] == 'C' || line[0] == 'F')) {
        ReadV6Item(s, line[0], line[1]);
    }
}

// ---- Record form

// The layer of a record-form layer name. A name of the board's own copper,
// silk and plane layers finds that layer; any other finds or makes a layer
// of that name.
uint16_t ProtelLayerByName(ProtelState& s, const std::string& name) {
    static const struct { const char* protel; const char* ours; } kNamed[] = {
        {"TOP", "Top Copper"}, {"BOTTOM", "Bottom Copper"}, {"TOPOVERLAY", "Top Silk"},
        {"BOTTOMOVERLAY", "Bottom Silk"}, {"PLANE1", "Vcc"}, {"PLANE2", "Gnd"},
    };
    const std::string upper = Upper(name);
    for (const auto& n : kNamed) {
        if (upper != n.protel) continue;
        Cell* layer = FindLayerByExactName(s.head, n.ours);
        return layer ? layer->value : kImportSharedLayer;
    }
    return ImportLayerByName(s.head, kLayerDrawing, 0xFFFF00, 0, name.c_str(), &s.cursors);
}

struct RecordFields {
    std::vector<std::pair<std::string, std::string>> fields;   // key (upper case), value

    const std::string* Find(const char* key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
    double Length(const char* key) const {
        const std::string* v = Find(key);
        double d = v ? ParseReal(v->c_str()) * kMil : 0;
        return std::isfinite(d) ? d : 0;
    }
    double Turns(const char* key) const {
        const std::string* v = Find(key);
        double d = v ? ParseRealExponent(v->c_str()) / 360 : 0;
        return std::isfinite(d) ? d : 0;
    }
};

RecordFields SplitFields(const char* p) {
    RecordFields r;
    while (*p) {
        while (*p == '|') p++;
        const char* start = p;
        while (*p && *p != '|') p++;
        std::string field(start, size_t(p - start));
        size_t equals = field.find('=');
        if (equals == std::string::npos) continue;
        r.fields.emplace_back(Upper(field.substr(0, equals)), field.substr(equals + 1, 256));
    }
    return r;
}

void ReadProtelRecordLine(ProtelState& s, const char* line) {
    if (!StartsWith(line, "|RECORD=")) return;
    const char* p = line + 8;
    std::string record;
    while (*p && *p != '|' && *p != ' ') {
        if (record.size() < 32) record += *p;
        p++;
    }
    record = Upper(record);
    if (record != "TRACK" && record != "ARC" && record != "PAD" && record != "VIA" && record != "TEXT") return;
    RecordFields f = SplitFields(p);
    // Without a layer an item would fall on the Ratnest; it shares the
    // import's spare layer instead.
    const std::string* layerName = f.Find("LAYER");
    uint16_t layer = layerName ? ProtelLayerByName(s, *layerName) : kImportSharedLayer;
    if (record == "TRACK") {
        ImportMade(&s.tally, NewLineItem(s.head, layer, 0, kSize6, f.Length("WIDTH"), f.Length("X1"), f.Length("Y1"),
                                         f.Length("X2"), f.Length("Y2"), nullptr));
    } else if (record == "ARC") {
        double start = f.Turns("STARTANGLE"), sweep = f.Turns("ENDANGLE") - start;
        if (sweep < 0) sweep += 1;
        ImportMade(&s.tally, NewArcItem(s.head, layer, 0, kSize6, f.Length("WIDTH"), f.Length("LOCATION.X"),
                                        f.Length("LOCATION.Y"), kSize6, f.Length("RADIUS"), start, sweep, 0, 0, nullptr));
    } else if (record == "PAD") {
        uint8_t type = kPadSurface;
        if (layerName && StartsWithNoCase(layerName->c_str(), "MULTILAYER")) layer = 0, type = 0;
        double hole = f.Length("HOLESIZE");
        if (hole != 0) type &= kPadShapeMask;
        const std::string* shape = f.Find("SHAPE");
        const char* shapeText = shape ? shape->c_str() : "";
        type |= StartsWithNoCase(shapeText, "RECT") ? 2 : StartsWithNoCase(shapeText, "ROUND") ? 1 : 3;
        const std::string* name = f.Find("NAME");
        int32_t pin = name ? ParseInt(name->c_str()) : 0;
        ImportMade(&s.tally, NewPadItem(s.head, layer, type, kSize6, f.Length("XSIZE"), f.Length("YSIZE"), hole,
                                        f.Length("X"), f.Length("Y"), f.Turns("ROTATION"), pin, nullptr, nullptr));
    } else if (record == "VIA") {
        double size = f.Length("DIAMETER");
        ImportMade(&s.tally, NewPadItem(s.head, 0, kPadVia, kSize6, size, size, f.Length("HOLESIZE"), f.Length("X"),
                                        f.Length("Y"), 0, 0, nullptr, nullptr));
    } else {
        const std::string* value = f.Find("TEXT");
        if (!value) return;
        std::string text = value->substr(0, 240);
        if (Upper(text) == ".DESIGNATOR") text = "&1";
        if (text.empty() || uint8_t(text[0]) <= 31) return;
        const std::string* heightText = f.Find("HEIGHT");
        double height = heightText ? f.Length("HEIGHT") : 0.06;
        Cell* item = ImportMade(&s.tally, NewTextItem(s.head, layer, 0, kSize3, height, height, 0, f.Length("X"),
                                                      f.Length("Y"), f.Turns("ROTATION"), text.c_str()));
        if (item) MeasureTextLength(item);
    }
}

bool BeginsWith(BufferedFile* file, const char* text) {
    size_t n = std::strlen(text);
    return file->count - file->position >= int64_t(n) && std::memcmp(file->buffer + file->position, text, n) == 0;
}

}  // namespace

uint32_t ImportProtelPcb(EditingWindow*, Cell* dataFile, BufferedFile* file, const char*, uint16_t code) {
    if (ImportStepFor(kRuleA, kFileTypeProtel, code) == kImportRefuse || !dataFile || !file) return 0;
    ProtelForm form;
    if (BeginsWith(file, "PCB File 4") || BeginsWith(file, "PCB FILE 4")) form = kForm4;
    else if (BeginsWith(file, "PCB FILE 6")) form = kForm6;
    else if (BeginsWith(file, "|RECORD=Board|")) form = kFormRecord;
    else return 0;
    ProtelState s = {dataFile, file, dataFile, nullptr, {}, {}, {}, {}, StartImportTally(file)};
    SetUpTangoBoard(dataFile, kProtelDrawModes);
    while (!s.tally.failed && ReadFileLine(file) > 0) {
        // The readers may read on; the line is theirs to copy first.
        std::string line = file->line;
        switch (form) {
        case kForm4: ReadProtelV4Line(s, line.c_str()); break;
        case kForm6: ReadProtelV6Line(s, line.c_str()); break;
        case kFormRecord: ReadProtelRecordLine(s, line.c_str()); break;
        }
    }
    // A component still open at the end gets its bounds as ENDCOMP gives them.
    CloseComponent(s);
    // A read error or an item that could not be made leaves a board with
    // parts missing: refused, so it is not taken for the whole file.
    if (!ImportWhole(&s.tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypeProtel);
}
