// The GenCAD importer: a CAD-to-CAM exchange file of "$" sections. The pad,
// padstack, shape and track definitions are kept in indexes for the import
// and used by the components and routes that follow; the document gets the
// board outline, the components with their outlines and pads, and the
// routed tracks, arcs and vias with their signals.
//
// A ROUND pad's CIRCLE gives its radius: the pad's size is twice it. A pin
// whose padstack names no known pad gets a round pad of kDefaultPadSize.
//
// Every SHAPE line of a component copies the whole shape, so a few lines
// can ask for millions of items. A first pass over the file counts the
// copies its components ask for, and a file that would pass the import's
// item limit is refused before any is made; the copies count against the
// limit again as they are made.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "filters/boardimport.h"
#include "filters/importparts.h"

namespace {

constexpr double kMillimetre = 1 / 25.4;
constexpr double kDefaultPadSize = 0.06;   // inch: a pin whose padstack names no pad we know
constexpr double kOutlineWidth = 0.01;
constexpr double kViaSize = 0.03;

const uint8_t kSize2 = ValueSubType(2, 0);
const uint8_t kSize4 = ValueSubType(4, 0);
const uint8_t kSize6 = ValueSubType(6, 0);

constexpr const char* kGenCadOptions[] = {
    "-gu1.00000\",25.4mm", "-gs0.01,1,0.001,0.01,0.10", "-gm7,6,3,0", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00",
};

struct LayerDefinition {
    const char* name;
    uint8_t type;
    uint32_t screen, print;
};
constexpr LayerDefinition kGenCadLayers[] = {
    {"Pad Master", 0, 0xAA00AA, 0x55FF55},        {"Symbols", 0, 0xFFFF00, 0x0000FF},
    {"Board", 0, 0x005500, 0xFFAAFF},             {"SilkScreen_Top", 0, 0x000000, 0xFFFFFF},
    {"SilkScreen_Bottom", 0, 0x555555, 0xAAAAAA}, {"SolderMask_Top", 1, 0x55AA55, 0xAA55AA},
    {"SolderMask_Bottom", 9, 0xAAAA55, 0xAA5555}, {"SolderPaste_Top", 5, 0x55AA55, 0xAA55AA},
    {"SolderPaste_Bottom", 13, 0xAAAA55, 0xAA5555}, {"Top", 2, 0xAA0000, 0x55FFFF},
    {"Bottom", 10, 0x0000AA, 0xFFFF55},           {"Power", 11, 0xFF5555, 0x00AAAA},
    {"Ground", 3, 0x5555FF, 0xAAAA00},            {"Inner1", 2, 0xAA5555, 0x55AAAA},
    {"Inner2", 2, 0x5555AA, 0xAAAA55},            {"Inner3", 2, 0xFF5555, 0x00AAAA},
    {"Inner4", 2, 0x5555FF, 0xAAAA00},            {"Inner5", 2, 0x5555FF, 0xAAAA00},
    {"Inner6", 2, 0x5555FF, 0xAAAA00},            {"Inner7", 2, 0x5555FF, 0xAAAA00},
    {"Inner8", 2, 0x5555FF, 0xAAAA00},            {"Layer0", 7, 0xFF00FF, 0x00FF00},
    {"Layer1", 7, 0xAAAA00, 0x5555FF},            {"Layer2", 7, 0x00AAAA, 0xFF5555},
    {"Layer3", 7, 0xAA00AA, 0x55FF55},            {"Layer4", 7, 0x555500, 0xAAAAFF},
    {"Layer5", 7, 0x005555, 0xFFAAAA},
};
constexpr int kDrawingLayersFrom = 6, kDrawingLayersTo = 35;   // Layer6 .. Layer35

constexpr uint32_t kDefineColours[16] = {0x555555, 0xAA0000, 0x00AA00, 0x0000AA, 0x00AAAA, 0xAA00AA,
                                         0xAAAA00, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0x5555FF,
                                         0x55FFFF, 0xFF55FF, 0xFFFF00, 0xFFFFFF};

struct PadShape {
    bool rectangle;
    double values[4];   // x, y, width, height; or x, y, radius (as read, unscaled)
};
struct PadStack {
    double drill;                      // unscaled
    std::vector<std::string> pads;     // pad names, upper case
};
struct ShapeElement {
    char kind;                         // 'L' line, 'C' circle, 'P' pin
    double values[4];                  // unscaled
    std::string pin, padStack;         // a pin's name and padstack
};

struct GenCadParseState {
    Cell* head;
    BufferedFile* file;
    double scale = 1;
    std::unordered_map<std::string, PadShape> pads;                     // first definition of each name
    std::unordered_map<std::string, PadStack> padStacks;
    std::unordered_map<std::string, std::vector<ShapeElement>> shapes;
    std::unordered_map<std::string, double> trackWidths;                // scaled
    int defines = 0;
    // The component being read.
    Cell* component = nullptr;
    double x = 0, y = 0, rotation = 0, sine = 0, cosine = 1;
    bool placed = false, turned = false;
    std::string name;
    uint16_t layer = 0;
    TableCursors cursors{};
    ImportTally tally{};
};

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

bool StartsWithNoCase(const char* text, const char* word) {
    for (; *word; word++, text++)
        if (std::toupper(uint8_t(*text)) != std::toupper(uint8_t(*word))) return false;
    return true;
}

// The words of a text, split at blanks and tabs.
std::vector<std::string> Words(const char* p) {
    std::vector<std::string> words;
    while (*p) {
        while (*p == ' ' || *p == '\t') p++;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') p++;
        if (p > start) words.emplace_back(start, size_t(p - start));
    }
    return words;
}

double Real(const std::string& word) {
    double v = ParseReal(word.c_str());
    return std::isfinite(v) ? v : 0;
}

// The numbers of the words from `first` on (0 for those missing).
void Numbers(const std::vector<std::string>& words, size_t first, double* out, size_t count) {
    for (size_t i = 0; i < count; i++) out[i] = first + i < words.size() ? Real(words[first + i]) : 0;
}

// The next line of a section, stripped of leading blanks; false at the
// section's end line or the file's end.
bool SectionLine(GenCadParseState& s, const char*& line) {
    if (s.tally.failed || ReadFileLine(s.file) <= 0) return false;
    line = s.file->line;
    while (*line == ' ' || *line == '\t') line++;
    return !StartsWithNoCase(line, "$END");
}

// The rest of the line after a keyword (which carries its blank), or null
// when the line does not begin with it.
const char* After(const char* line, const char* keyword) {
    return StartsWithNoCase(line, keyword) ? line + std::strlen(keyword) : nullptr;
}

std::string Trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

Cell* SignalNamed(GenCadParseState& s, const char* rest) {
    std::string name = Trimmed(rest);
    std::vector<char> text(name.begin(), name.end());
    text.push_back(0);
    return GetSignalName(s.head, text.data(), &s.cursors);
}

uint16_t HiddenLayerNamed(GenCadParseState& s, const char* rest) {
    return ImportLayerByName(s.head, kLayerDrawing, 0xFFFFFFFF, 0, Trimmed(rest).c_str(), &s.cursors);
}

// ---- Sections

int ReadGenCadUnits(GenCadParseState& s) {
    const char* line;
    while (SectionLine(s, line))
        if (const char* rest = After(line, "UNITS ")) s.scale = Upper(Trimmed(rest)) == "MM" ? kMillimetre : 1;
    return 1;
}

int ReadGenCadBoard(GenCadParseState& s) {
    const char* line;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest = After(line, "LINE ");
        if (!rest) continue;
        double v[4];
        Numbers(Words(rest), 0, v, 4);
        ImportMade(&s.tally, NewLineItem(s.head, 2, 0, kSize2, kOutlineWidth, v[0] * s.scale, v[1] * s.scale,
                                         v[2] * s.scale, v[3] * s.scale, nullptr));
        n++;
    }
    return n;
}

int ReadGenCadPads(GenCadParseState& s) {
    const char* line;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest = After(line, "PAD ");
        if (!rest) continue;
        std::vector<std::string> words = Words(rest);
        if (words.size() < 2) continue;
        const char* shape = words[1].c_str();
        bool rectangle = StartsWithNoCase(shape, "RECT");
        if (!rectangle && !StartsWithNoCase(shape, "ROUND")) continue;
        // The geometry stands on the next line, after its keyword.
        if (!SectionLine(s, line)) break;
        std::vector<std::string> geometry = Words(line);
        PadShape pad{rectangle, {}};
        Numbers(geometry, 1, pad.values, 4);
        s.pads.emplace(Upper(words[0]), pad);
        n++;
    }
    return n;
}

int ReadGenCadPadStacks(GenCadParseState& s) {
    const char* line;
    PadStack* current = nullptr;
    int n = 0;
    while (SectionLine(s, line)) {
        if (const char* rest = After(line, "PADSTACK ")) {
            std::vector<std::string> words = Words(rest);
            if (words.empty()) continue;
            auto [at, added] = s.padStacks.emplace(Upper(words[0]), PadStack{});
            // A name defined twice: the first definition is the one used.
            current = added ? &at->second : nullptr;
            if (current) current->drill = words.size() > 1 ? Real(words[1]) : 0;
            n++;
        } else if (const char* rest = After(line, "PAD ")) {
            std::vector<std::string> words = Words(rest);
            if (current && !words.empty()) current->pads.push_back(Upper(words[0]));
        }
    }
    return n;
}

int ReadGenCadShapes(GenCadParseState& s) {
    const char* line;
    std::vector<ShapeElement>* current = nullptr;
    int n = 0;
    while (SectionLine(s, line)) {
        if (const char* rest = After(line, "SHAPE ")) {
            auto [at, added] = s.shapes.emplace(Upper(Trimmed(rest)), std::vector<ShapeElement>{});
            current = added ? &at->second : nullptr;
            n++;
            continue;
        }
        if (!current) continue;
        ShapeElement e{};
        const char* rest;
        if ((rest = After(line, "LINE "))) {
            e.kind = 'L';
            Numbers(Words(rest), 0, e.values, 4);
        } else if ((rest = After(line, "CIRCLE "))) {
            e.kind = 'C';
            Numbers(Words(rest), 0, e.values, 3);
        } else if ((rest = After(line, "PIN "))) {
            std::vector<std::string> words = Words(rest);
            e.kind = 'P';
            if (words.size() > 0) e.pin = words[0];
            if (words.size() > 1) e.padStack = Upper(words[1]);
            Numbers(words, 2, e.values, 2);
        } else {
            continue;
        }
        current->push_back(e);
    }
    return n;
}

// The header's chain from the component's state: placement, bounds at it
// and rotation when given, then the name.
void WriteComponentHeader(GenCadParseState& s) {
    Cell* header = NextMember(s.component->link);
    FreeChain(header);
    Cell* last = header;
    if (s.placed) {
        const uint8_t codes[] = {kCompX, kCompY, kCompX1, kCompY1, kCompX2, kCompY2};
        const double values[] = {s.x, s.y, s.x, s.y, s.x, s.y};
        for (int i = 0; i < 6 && last; i++)
            last = ChainAppendValue(last, codes[i], kSize6, WordOf(values[i]), WordOfInt(0));
    }
    if (s.turned && last) last = ChainAppendValue(last, kCompRotation, kSize6, WordOf(s.rotation), WordOfInt(0));
    if (ImportMade(&s.tally, last) && !s.name.empty()) ImportMade(&s.tally, StoreCellText(last, s.name.c_str()));
}

void CloseGenCadComponent(GenCadParseState& s) {
    if (s.component) ComponentExtents(s.component, nullptr, 0);
    s.component = nullptr;
}

// Mirror, rotate and move a point of the shape by the component.
void Place(const GenCadParseState& s, int flags, double& x, double& y) {
    x *= s.scale;
    y *= s.scale;
    if (flags & 1) x = -x;
    if (flags & 2) y = -y;
    if (s.rotation != 0) RotateBySinCos(x, y, s.sine, s.cosine);
    x += s.x;
    y += s.y;
}

void AddShapePin(GenCadParseState& s, const ShapeElement& e, double x, double y) {
    auto stack = s.padStacks.find(e.padStack);
    if (stack == s.padStacks.end()) return;
    uint8_t type = 1;
    double sizeX = kDefaultPadSize, sizeY = kDefaultPadSize;
    for (const std::string& padName : stack->second.pads) {
        auto pad = s.pads.find(padName);
        if (pad == s.pads.end()) continue;
        const double* v = pad->second.values;
        if (pad->second.rectangle) type = 2, sizeX = v[2] * s.scale, sizeY = v[3] * s.scale;
        else type = 1, sizeX = sizeY = 2 * v[2] * s.scale;
    }
    double drill = stack->second.drill * s.scale;
    uint16_t layer = 0;
    if (drill == 0) type |= kPadSurface, layer = s.layer;
    int32_t number;
    Cell* record;
    if (!ImportPinOf(s.head, e.pin, &number, &record)) s.tally.failed = true;
    ImportMade(&s.tally, NewPadItem(s.component->link, layer, type, kSize4, sizeX, sizeY, drill, x, y, s.rotation,
                                    number, record, nullptr));
}

void PlaceShape(GenCadParseState& s, const std::vector<std::string>& words) {
    if (!s.component || words.empty()) return;
    int flags = 0;
    if (words.size() > 1) {
        std::string mirror = Upper(words[1]);
        if (mirror == "MIRRORX") flags |= 2;
        else if (mirror == "MIRRORY") flags |= 1;
    }
    if (words.size() > 2 && Upper(words[2]) == "FLIP") flags |= 4;
    auto shape = s.shapes.find(Upper(words[0]));
    if (shape == s.shapes.end()) return;
    // Counted as if every pin found its padstack: a file is refused before
    // its copies fill the memory, never after.
    if (!ImportRoomFor(&s.tally, shape->second.size())) return;
    Cell* inner = s.component->link;
    uint16_t outline = flags & 4 ? 4 : 3;
    for (const ShapeElement& e : shape->second) {
        double x = e.values[0], y = e.values[1];
        Place(s, flags, x, y);
        if (e.kind == 'L') {
            double x2 = e.values[2], y2 = e.values[3];
            Place(s, flags, x2, y2);
            ImportMade(&s.tally, NewLineItem(inner, outline, 0, kSize2, kOutlineWidth, x, y, x2, y2, nullptr));
        } else if (e.kind == 'C') {
            ImportMade(&s.tally, NewArcItem(inner, outline, 0, kSize2, kOutlineWidth, x, y, kSize6,
                                            e.values[2] * s.scale, 0, 0, 0, 0, nullptr));
        } else {
            AddShapePin(s, e, x, y);
        }
    }
}

int ReadGenCadComponents(GenCadParseState& s) {
    const char* line;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest;
        if ((rest = After(line, "COMPONENT "))) {
            CloseGenCadComponent(s);
            s.name = Trimmed(rest);
            const int labelNumbers[] = {1};
            const std::string labels[] = {s.name};
            Cell* inner = ImportMade(
                &s.tally, NewImportComponent(s.head, s.name.c_str(), 0, 0, 0, 0, 0, 0, labelNumbers, labels, 1, 0, 0));
            if (!inner) continue;
            s.component = inner->link;
            s.x = s.y = s.rotation = s.sine = 0;
            s.cosine = 1;
            s.placed = s.turned = false;
            s.layer = 0;
            WriteComponentHeader(s);
            n++;
        } else if (!s.component) {
            continue;
        } else if ((rest = After(line, "DEVICE "))) {
            // The device names the component; values given before it go.
            s.name = Trimmed(rest);
            s.placed = s.turned = false;
            WriteComponentHeader(s);
        } else if ((rest = After(line, "PLACE "))) {
            double v[2];
            Numbers(Words(rest), 0, v, 2);
            s.x = v[0] * s.scale, s.y = v[1] * s.scale;
            s.placed = true;
            WriteComponentHeader(s);
        } else if ((rest = After(line, "ROTATION "))) {
            double degrees[1];
            Numbers(Words(rest), 0, degrees, 1);
            s.rotation = degrees[0] / 360;
            TurnSinCos(&s.sine, &s.cosine, s.rotation);
            s.turned = true;
            WriteComponentHeader(s);
        } else if ((rest = After(line, "LAYER "))) {
            s.layer = HiddenLayerNamed(s, rest);
        } else if ((rest = After(line, "SHAPE "))) {
            PlaceShape(s, Words(rest));
        }
    }
    CloseGenCadComponent(s);
    return n;
}

int ReadGenCadDevices(GenCadParseState&) { return 0; }

int ReadGenCadSignals(GenCadParseState& s) {
    const char* line;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest = After(line, "SIGNAL ");
        if (!rest) continue;
        if (!SignalNamed(s, rest) && !Trimmed(rest).empty()) s.tally.failed = true;
        n++;
    }
    return n;
}

int ReadGenCadTracks(GenCadParseState& s) {
    const char* line;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest = After(line, "TRACK ");
        if (!rest) continue;
        std::vector<std::string> words = Words(rest);
        if (words.empty()) continue;
        s.trackWidths.emplace(Upper(words[0]), words.size() > 1 ? Real(words[1]) * s.scale : 0);
        n++;
    }
    return n;
}

int ReadGenCadLayers(GenCadParseState& s) {
    const char* line;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest = After(line, "DEFINE ");
        if (!rest) continue;
        std::vector<std::string> words = Words(rest);
        s.defines++;
        if (words.empty()) continue;
        uint32_t colour = kDefineColours[s.defines & 15];
        ImportLayerByName(s.head, kLayerSilk, colour, colour ^ 0xFFFFFF, words[0].c_str(), &s.cursors);
        n++;
    }
    return n;
}

int ReadGenCadRoutes(GenCadParseState& s) {
    const char* line;
    uint16_t layer = s.layer;
    double width = 0;
    Cell* signal = nullptr;
    int n = 0;
    while (SectionLine(s, line)) {
        const char* rest;
        if ((rest = After(line, "ROUTE "))) {
            signal = SignalNamed(s, rest);
        } else if ((rest = After(line, "TRACK "))) {
            std::vector<std::string> words = Words(rest);
            auto found = words.empty() ? s.trackWidths.end() : s.trackWidths.find(Upper(words[0]));
            if (found != s.trackWidths.end()) width = found->second;
        } else if ((rest = After(line, "LAYER "))) {
            layer = HiddenLayerNamed(s, rest);
        } else if ((rest = After(line, "LINE "))) {
            double v[4];
            Numbers(Words(rest), 0, v, 4);
            if (width == 0) width = kOutlineWidth;
            ImportMade(&s.tally, NewLineItem(s.head, layer, 0, kSize4, width, v[0] * s.scale, v[1] * s.scale,
                                             v[2] * s.scale, v[3] * s.scale, signal));
            n++;
        } else if ((rest = After(line, "CIRCLE "))) {
            double v[3];
            Numbers(Words(rest), 0, v, 3);
            ImportMade(&s.tally, NewArcItem(s.head, layer, 0, kSize4, width, v[0] * s.scale, v[1] * s.scale, kSize6,
                                            v[2] * s.scale, 0, 0, 0, 0, signal));
            n++;
        } else if ((rest = After(line, "ARC "))) {
            double v[6];
            Numbers(Words(rest), 0, v, 6);
            for (double& d : v) d *= s.scale;
            double start = DirectionTurns(v[4], v[5], v[0], v[1]);
            double sweep = DirectionTurns(v[4], v[5], v[2], v[3]) - start;
            if (sweep < 0) sweep += 1;
            double radius = (PointDistance(v[4], v[5], v[0], v[1]) + PointDistance(v[4], v[5], v[2], v[3])) / 2;
            ImportMade(&s.tally,
                       NewArcItem(s.head, layer, 0, kSize4, width, v[4], v[5], kSize6, radius, start, sweep, 0, 0, signal));
            n++;
        } else if ((rest = After(line, "VIA "))) {
            double v[4];
            std::vector<std::string> words = Words(rest);
            Numbers(words, 1, v, 4);   // x, y, the layer field (no number), the drill
            ImportMade(&s.tally, NewPadItem(s.head, 0, kPadVia, kSize4, kViaSize, kViaSize, v[3] * s.scale,
                                            v[0] * s.scale, v[1] * s.scale, 0, 0, nullptr, signal));
            n++;
        }
    }
    return n;
}

bool IsSection(const char* line, const char* name) {
    return line[0] == '$' && Upper(line + 1) == name;
}

int ReadSection(GenCadParseState& s, const char* line) {
    static const struct { const char* name; int (*reader)(GenCadParseState&); } kSections[] = {
        {"HEADER", ReadGenCadUnits},       {"BOARD", ReadGenCadBoard},
        {"PADS", ReadGenCadPads},          {"PADSTACKS", ReadGenCadPadStacks},
        {"SHAPES", ReadGenCadShapes},      {"COMPONENTS", ReadGenCadComponents},
        {"DEVICES", ReadGenCadDevices},    {"SIGNALS", ReadGenCadSignals},
        {"TRACKS", ReadGenCadTracks},      {"LAYERS", ReadGenCadLayers},
        {"ROUTES", ReadGenCadRoutes},
    };
    for (const auto& section : kSections)
        if (IsSection(line, section.name)) return section.reader(s);
    return 0;
}

// "$HEADER", an optional CR and a LF, then "GENCAD 1.", letter case aside.
bool LooksLikeGenCad(BufferedFile* file) {
    const char* b = reinterpret_cast<const char*>(file->buffer + file->position);
    int64_t n = file->count - file->position;
    if (n < 7 || !StartsWithNoCase(std::string(b, 7).c_str(), "$HEADER")) return false;
    int64_t i = 7;
    if (i < n && b[i] == '\r') i++;
    if (i >= n || b[i] != '\n') return false;
    i++;
    return n - i >= 9 && StartsWithNoCase(std::string(b + i, 9).c_str(), "GENCAD 1.");
}

// The items the components' SHAPE lines ask for, as the sections' readers
// would find them: shape elements (first definition of each name) times
// the SHAPE lines naming the shape within components. Read from where the
// reader stands, which is put back; at most SIZE_MAX.
size_t CountShapeCopies(BufferedFile* file) {
    const int64_t start = file->offset - file->count + file->position;
    static const char* const kReaders[] = {"HEADER", "BOARD",  "PADS",   "PADSTACKS", "SHAPES", "COMPONENTS",
                                           "SIGNALS", "TRACKS", "LAYERS", "ROUTES"};
    std::unordered_map<std::string, size_t> elements, placements;
    const char* section = nullptr;   // the section being read, null between sections
    size_t* shape = nullptr;         // the elements of the shape being defined
    bool inComponent = false;
    while (ReadFileLine(file) > 0) {
        const char* line = file->line;
        if (!section) {
            for (const char* name : kReaders)
                if (IsSection(line, name)) section = name;
            shape = nullptr;
            inComponent = false;
            continue;
        }
        while (*line == ' ' || *line == '\t') line++;
        const char* rest;
        if (StartsWithNoCase(line, "$END")) {
            section = nullptr;
        } else if (std::strcmp(section, "SHAPES") == 0) {
            if ((rest = After(line, "SHAPE "))) {
                auto [at, added] = elements.emplace(Upper(Trimmed(rest)), 0);
                shape = added ? &at->second : nullptr;
            } else if (shape && (After(line, "LINE ") || After(line, "CIRCLE ") || After(line, "PIN "))) {
                ++*shape;
            }
        } else if (std::strcmp(section, "COMPONENTS") == 0) {
            if (After(line, "COMPONENT ")) {
                inComponent = true;
            } else if (inComponent && (rest = After(line, "SHAPE "))) {
                std::vector<std::string> words = Words(rest);
                if (!words.empty()) placements[Upper(words[0])]++;
            }
        }
    }
    SeekFile(file, start);
    size_t total = 0;
    for (const auto& [name, count] : placements) {
        auto found = elements.find(name);
        if (found == elements.end() || found->second == 0) continue;
        if (count > (SIZE_MAX - total) / found->second) return SIZE_MAX;
        total += count * found->second;
    }
    return total;
}

}  // namespace

void SetUpGenCadBoard(Cell* head) {
    ApplyImportOptions(head, kGenCadOptions, std::size(kGenCadOptions));
    for (const LayerDefinition& l : kGenCadLayers) ImportLayerByName(head, l.type, l.screen, l.print, l.name);
    for (int n = kDrawingLayersFrom; n <= kDrawingLayersTo; n++)
        ImportLayerByName(head, kLayerDrawing, 0x550055, 0xAAFFAA, ("Layer" + std::to_string(n)).c_str());
}

uint32_t ImportGenCad(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code) {
    return ImportGenCadBounded(window, dataFile, file, fileName, code, kImportItemLimit);
}

uint32_t ImportGenCadBounded(EditingWindow*, Cell* dataFile, BufferedFile* file, const char*, uint16_t code,
                             size_t itemLimit) {
    if (ImportStepFor(kRuleC, kFileTypeGenCadRefused, code) == kImportRefuse || !dataFile || !file) return 0;
    if (!LooksLikeGenCad(file)) return 0;
    GenCadParseState s;
    s.head = dataFile;
    s.file = file;
    s.tally = StartImportTally(file, itemLimit);
    SetUpGenCadBoard(dataFile);
    // A file whose shapes' copies would pass the limit is refused at once.
    if (CountShapeCopies(file) > itemLimit) s.tally.failed = true;
    while (!s.tally.failed && ReadFileLine(file) > 0) {
        std::string line = file->line;
        ReadSection(s, line.c_str());
    }
    // Cut short by a read error, an item not made or the item limit: the
    // board would lack what the file holds, so it is refused.
    if (!ImportWhole(&s.tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypeGenCad);
}
