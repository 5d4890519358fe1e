// The Tango importers: the PCB and schematic text exports, read line by line
// into a new board or schematic document. Net and component numbers named by
// the lines are looked up in indexes kept for the import, and net names
// through the table cursors. A polygon left
// with fewer than three vertices is removed at the end: its bounds would
// still be the "nothing yet" values of plus and minus the largest double.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "filters/boardimport.h"
#include "filters/importparts.h"

namespace {

// SetUpDocument applies the settings shared by the two Tango formats in a fixed order: this head,
// the draw modes, the middle part, the layer table of the format, then the tail.
constexpr const char* kTangoCommonHead[] = {
    "-gu1.000\",25.4mm", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gc.011,.013,.008,.008,.01,.002,.011",
};
constexpr const char* kTangoCommonMiddle[] = {"-gp1,0,1.0,0,0,0,0,24", "-gs0.025\",2,1,5,25,100,0.1mm", "-y0"};
constexpr const char* kTangoDrawModes = "-gm3,6,3,0";
constexpr const char* kTangoCommonTail[] = {"-dp.01,.005,.03,.03,.002", "-dy", "-b", "-bTHD.LIB", "-bSMD.LIB"};

// kTangoLayerMap and the literal layer numbers in ReadPcbPad point into this table, so an entry
// that is renumbered here must be renumbered there as well.
constexpr const char* kPcbLayerSet[] = {
    "-y0:00AA00AA,00FFFF00,0,Pad Master",    "-y1:00FFFF00,000000FF,4,Symbols",
    "-y2:0000AA00,00FF00FF,7,CAM Control",   "-y3:00000000,00FF00FF,0,Top Silk",
    "-y4:01000000,01000000,8,Bottom Silk",   "-y5:01000000,01000000,1,Top Mask",
    "-y6:01000000,01000000,9,Bottom Mask",   "-y7:00AA0000,01000000,2,Top Copper",
    "-y8:000000AA,01000000,10,Bottom Copper", "-y9:00FF5555,01000000,3,Vcc",
    "-y10:005555FF,01000000,3,Gnd",          "-y11:005555FF,01000000,2,Mid Layer 1",
    "-y12:0055FF55,01000000,2,Mid Layer 2",  "-y13:0055FFFF,01000000,2,Mid Layer 3",
    "-y14:00FF5555,01000000,2,Mid Layer 4",  "-y15:0055FFFF,01000000,7,Keep Out",
    "-y16:00FFFFFF,01000000,7,Top Assembly", "-y17:00AAAAAA,01000000,7,Bottom Assembly",
    "-y18:00FFFF55,01000000,7,Connections",  "-y19:00555555,01000000,7,Drill drawing",
    "-y255:00FFFF00,01000000,7,Ratnest",
};
// ReadSchematicLine and ReadAttribute use these numbers as literals: 1 for shapes and texts, 2 for
// wires and junctions, 3 for busses, 4 and 5 for pin names and numbers.
constexpr const char* kSchematicLayers[] = {
    "-y0:00AA00AA,00FFFF00,0,Master",        "-y1:00000000,00FFFFFF,4,Symbols",
    "-y2:000000AA,00FFFF55,6,Signals",       "-y3:00AA0000,0055FFFF,7,Busses",
    "-y4:00555555,00AAAAAA,4,Pin names",     "-y5:00000000,00FFFFFF,4,Pin numbers",
    "-y6:00555555,00AAAAAA,4,Pin dots",
};

// Indexed by the file's layer number, giving a layer of kPcbLayerSet: 0 becomes 7 (Top Copper), 2
// becomes 10 (Gnd), 17 becomes 15 (Keep Out). The 19 values listed cover 0 to 18; the language
// fills entries 19 to 31 with 0, so those numbers land on Pad Master.
constexpr uint16_t kTangoLayerMap[32] = {7, 8, 10, 9, 11, 12, 13, 14, 3, 4, 5, 6, 16, 17, 0, 18, 19, 15, 1};

const uint8_t kSize3 = ValueSubType(3, 0);

void SetUpDocument(Cell* head, const char* drawModes, const char* const* layers, size_t layerCount) {
    ApplyImportOptions(head, kTangoCommonHead, std::size(kTangoCommonHead));
    ApplyImportOptions(head, &drawModes, 1);
    ApplyImportOptions(head, kTangoCommonMiddle, std::size(kTangoCommonMiddle));
    ApplyImportOptions(head, layers, layerCount);
    ApplyImportOptions(head, kTangoCommonTail, std::size(kTangoCommonTail));
}

// A line shorter than the word simply fails to match, since strncmp stops at its terminator. Most
// words passed in end with a blank, so "PART " does not match a PARTEND line.
bool StartsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// ReadInt wants a const cursor, so a copy is advanced and then written back. The caller's cursor
// stays on the writable line buffer, which ReadQuotedToken needs in order to unescape in place.
int32_t NextInt(char*& cursor) {
    const char* c = cursor;
    int32_t v = ReadInt(c);
    cursor = const_cast<char*>(c);
    return v;
}
double NextReal(char*& cursor) {
    const char* c = cursor;
    double v = ReadReal(c);
    cursor = const_cast<char*>(c);
    return v;
}
// Lengths and positions in the file are whole thousandths of the document's unit: 1250 reads as
// 1.25.
double ReadThousandths(char*& cursor) { return NextInt(cursor) / 1000.0; }
// The mask keeps any number inside the 32 entries, negative ones included: 33 is taken as 1, and
// -1 as 31, which maps to layer 0.
uint16_t MapTangoLayer(char*& cursor) { return kTangoLayerMap[NextInt(cursor) & 31]; }

// The token's text: a quoted token as unescaped, any other to the line's end.
std::string NextToken(char*& cursor) {
    // The start is kept because ReadQuotedToken writes the unescaped text from there and ends it
    // with a null. An unquoted token gets no terminator, so the result runs on through the later
    // fields; callers that may meet one test only its first letters.
    char* start = cursor;
    ReadQuotedToken(cursor);
    return start;
}

// A Fill under construction: its bounds cells, the end of its chain and the
// vertices it holds.
struct Polygon {
    Cell* item;
    // Kept so that each vertex is appended without walking the chain again. It must stay the
    // chain's last cell, so nothing else may be appended to the item while vertices still arrive.
    Cell* tail;
    int vertices;
};

Polygon OpenPolygon(ImportTally& tally, Cell* list, uint16_t layer, Cell* signal) {
    // The bounds start inside out, so the first vertex replaces all four: after (1.5, 2) both
    // corners are (1.5, 2), and each later vertex can only widen them.
    Cell* item = ImportMade(&tally, NewLineItem(list, layer, 0, kSize3, 0, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, signal));
    Cell* tail = item;
    while (tail && tail->link) tail = tail->link;
    return {item, tail, 0};
}

// Widens the bounds to take in the point and appends the vertex pair.
void AddVertex(ImportTally& tally, Polygon& p, double x, double y) {
    LineCells c;
    if (!p.item || !p.tail || !IndexLineCells(&c, p.item)) return;
    if (x < CellDouble(c.x1)) SetCellDouble(c.x1, x);
    if (y < CellDouble(c.y1)) SetCellDouble(c.y1, y);
    if (x > CellDouble(c.x2)) SetCellDouble(c.x2, x);
    if (y > CellDouble(c.y2)) SetCellDouble(c.y2, y);
    // A vertex is an X cell directly followed by its Y cell. The tail moves and the count rises
    // only once both exist; if either is missing the tally is marked failed, which stops the
    // reading loop.
    Cell* vx = ChainAppendValue(p.tail, kLineVertexX, kCoordinateSubType, WordOf(x), WordOfInt(0));
    Cell* vy = vx ? ChainAppendValue(vx, kLineVertexY, kCoordinateSubType, WordOf(y), WordOfInt(0)) : nullptr;
    if (vy) p.tail = vy, p.vertices++;
    else tally.failed = true;
}

// Runs once all lines are read, because a polygon may still gain vertices until then, and before
// FinishComponents, so that inverted bounds do not reach a component's extents. The released items
// leave stale pointers in the vector, which must not be used afterwards.
void DropThinPolygons(const std::vector<Polygon>& polygons) {
    for (const Polygon& p : polygons)
        if (p.item && p.vertices < 3) ReleaseCellTree(p.item);
}

// Has to wait for the last line, since items can be added to a component long after the line that
// made it. Clearing the numbers is for the PCB import, where the value held the file's component
// number just for the import.
void FinishComponents(Cell* head, bool clearNumbers) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        if (clearNumbers) m->value = 0;
        ComponentExtents(m, nullptr, 0);
    }
}

// ---- Tango PCB

struct TangoPcb {
    Cell* head;
    std::unordered_map<uint16_t, Cell*> nets;         // net number -> first SignalRecord holding it
    std::unordered_map<uint16_t, Cell*> components;   // component number -> first inner ring
    std::vector<Polygon> polygons;                    // the last one is the open one
    TableCursors cursors;                             // net names
    ImportTally tally;
};

// True when record `a` comes before record `b` in the DataFile's order.
bool ComesBefore(Cell* head, Cell* a, Cell* b) {
    // The walk starts after `a` and stops at the head, so a record does not come before itself. It
    // costs a pass over the list, which is why ReadNet calls it only when two records claim one
    // number.
    for (Cell* m = NextMember(a); m != head; m = NextMember(m))
        if (m == b) return true;
    return false;
}

// The first SignalRecord (in record order) whose value is the number.
Cell* ScanSignalNumber(Cell* head, uint16_t number) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && CellKey(m) == kHeaderKeySignal && m->value == number) return m;
    return nullptr;
}

// The number is consumed whatever the outcome, so the fields after it stay in step. Zero, negative
// and unknown numbers mean no net. Without the upper limit, 65537 would be cut to 16 bits and
// wrongly find net 1.
Cell* FindSignalRecord(TangoPcb& s, char*& cursor) {
    int32_t n = NextInt(cursor);
    if (n <= 0 || n > 0xFFFF) return nullptr;
    auto found = s.nets.find(uint16_t(n));
    return found == s.nets.end() ? nullptr : found->second;
}

// Returns the list an item is to be added to: the component's inner ring, or the document itself
// when the number is 0, out of range or not yet introduced by a COMP line.
Cell* FindComponentByNumber(TangoPcb& s, char*& cursor) {
    int32_t n = NextInt(cursor);
    if (n <= 0 || n > 0xFFFF) return s.head;
    auto found = s.components.find(uint16_t(n));
    return found == s.components.end() ? s.head : found->second;
}

// Gives a net name its number and keeps s.nets pointing at the first record, in list order, that
// holds each number. A name may come again with another number: after GND 5 and then GND 7, entry
// 7 leads to GND, and entry 5 passes to the next record holding 5 or disappears.
void ReadNet(TangoPcb& s, char* p) {
    std::string name = NextToken(p);
    int32_t number = NextInt(p);
    std::vector<char> text(name.begin(), name.end());
    text.push_back(0);
    Cell* record = GetSignalName(s.head, text.data(), &s.cursors);
    // Only a net with a name counts as a failure when no record comes back; a nameless NET line is
    // passed over.
    if (!name.empty()) ImportMade(&s.tally, record);
    if (!record) return;
    uint16_t old = record->value;
    auto was = s.nets.find(old);
    // The new number must be stored before the scan below, or the scan would find this same record
    // still under its old number.
    record->value = uint16_t(number);
    if (was != s.nets.end() && was->second == record) {
        // The record leaves its old number: the next holder of it takes over.
        Cell* next = ScanSignalNumber(s.head, old);
        if (next) was->second = next;
        else s.nets.erase(was);
    }
    // emplace leaves an existing entry alone. If another record already holds the number, this one
    // replaces it only when it stands earlier in the list, which is the answer ScanSignalNumber
    // would give.
    auto [at, added] = s.nets.emplace(record->value, record);
    if (!added && at->second != record && ComesBefore(s.head, record, at->second)) at->second = record;
}

void ReadPcbText(TangoPcb& s, char* p) {
    std::string text = NextToken(p);
    double height = ReadThousandths(p);
    int32_t flags = NextInt(p);
    NextInt(p);
    uint16_t layer = MapTangoLayer(p);
    double x = ReadThousandths(p), y = ReadThousandths(p);
    // Four fields that are not used are stepped over to reach the component number.
    for (int i = 0; i < 4; i++) ReadQuotedToken(p);
    Cell* list = FindComponentByNumber(s, p);
    if (text.empty() || height == 0) return;
    // These names match only when quoted or last on the line, as an unquoted token includes the
    // rest of it. The replacements refer to labels 1 and 2, which the COMP branch of ReadPcbLine
    // fills from its first two tokens.
    if (text == ".REFDES") text = "&1";
    else if (text == ".TYPE") text = "&2";
    // Bit 2 of the flags turns the length negative and the low two bits count quarter turns: flags
    // 5 gives a negative length and a rotation of 0.25.
    double length = flags & 4 ? -height : height;
    ImportMade(&s.tally, NewTextItem(list, layer, 0, kSize3, length, height, 0, x, y, (flags & 3) * 0.25, text.c_str()));
}

void ReadPcbPad(TangoPcb& s, char* p) {
    std::string shape = NextToken(p);
    double sizeX = ReadThousandths(p), sizeY = ReadThousandths(p), hole = ReadThousandths(p);
    std::string side = NextToken(p);
    std::string plane = NextToken(p);
    // The pin ends at a blank, control character or quote, quoted or not.
    const char* pinStart = *p == '"' ? p + 1 : p;
    std::string pin;
    while (uint8_t(*pinStart) > ' ' && *pinStart != '"') pin += *pinStart++;
    // Called only after the pin has been copied, because it rewrites a quoted token in place, from
    // the opening quote on.
    ReadQuotedToken(p);
    double x = ReadThousandths(p), y = ReadThousandths(p);
    Cell* signal = FindSignalRecord(s, p);
    Cell* list = FindComponentByNumber(s, p);
    // Tested by prefix because an unquoted shape carries the rest of the line with it.
    uint8_t type = StartsWith(shape.c_str(), "SQ") ? 2 : 1;
    uint16_t layer = 0;
    // A pad with neither side keeps layer 0. The plane test that follows may replace the layer but
    // leaves the surface bit: side T with plane P gives a surface pad on layer 9. An empty token
    // is no problem, as its element 0 is the null character.
    if (side[0] == 'T') type |= kPadSurface, layer = 7;
    else if (side[0] == 'B') type |= kPadSurface, layer = 8;
    if (plane[0] == 'P') layer = 9;
    else if (plane[0] == 'G') layer = 10;
    int32_t number;
    Cell* record;
    if (!ImportPinOf(s.head, pin, &number, &record)) s.tally.failed = true;
    ImportMade(&s.tally, NewPadItem(list, layer, type, kSize3, sizeX, sizeY, hole, x, y, 0, number, record, signal));
}

// Handles one line by its leading word; a line with an unknown word is ignored. Each branch must
// read its fields in file order, used or not, because the cursor is the only record of position.
void ReadPcbLine(TangoPcb& s, char* line) {
    char* p = line;
    if (StartsWith(line, "LINE ") || StartsWith(line, "TR ")) {
        ReadQuotedToken(p);
        double width = ReadThousandths(p);
        uint16_t layer = MapTangoLayer(p);
        // Declarations like these are evaluated from left to right. The same reads written as call
        // arguments could run in any order and mix up the coordinates.
        double x1 = ReadThousandths(p), y1 = ReadThousandths(p), x2 = ReadThousandths(p), y2 = ReadThousandths(p);
        Cell* signal = FindSignalRecord(s, p);
        Cell* list = FindComponentByNumber(s, p);
        ImportMade(&s.tally, NewLineItem(list, layer, 0, kSize3, width == 0 ? 0.001 : width, x1, y1, x2, y2, signal));
    } else if (StartsWith(line, "FILL ")) {
        ReadQuotedToken(p);
        uint16_t layer = MapTangoLayer(p);
        double x1 = ReadThousandths(p), y1 = ReadThousandths(p), x2 = ReadThousandths(p), y2 = ReadThousandths(p);
        Cell* signal = FindSignalRecord(s, p);
        Cell* list = FindComponentByNumber(s, p);
        Cell* item = ImportMade(&s.tally, NewLineItem(list, layer, 0, kSize3, 0, x1, y1, x2, y2, signal));
        Cell* tail = item;
        while (tail && tail->link) tail = tail->link;
        // The corners go round the rectangle without repeating the first: 0,0 to 2,1 gives (0,0),
        // (2,0), (2,1), (0,1). The item is not entered in s.polygons, so later PNT lines still go
        // to the last POLY.
        const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (int i = 0; i < 4 && tail; i++) {
            tail = ChainAppendValue(tail, kLineVertexX, kCoordinateSubType, WordOf(corners[i][0]), WordOfInt(0));
            if (tail) tail = ChainAppendValue(tail, kLineVertexY, kCoordinateSubType, WordOf(corners[i][1]), WordOfInt(0));
            if (!tail) s.tally.failed = true;
        }
    } else if (StartsWith(line, "POLY ")) {
        ReadQuotedToken(p);
        uint16_t layer = MapTangoLayer(p);
        NextInt(p);
        Cell* signal = FindSignalRecord(s, p);
        Cell* list = FindComponentByNumber(s, p);
        Polygon polygon = OpenPolygon(s.tally, list, layer, signal);
        if (polygon.item) s.polygons.push_back(polygon);
    } else if (StartsWith(line, "PNT ")) {
        ReadQuotedToken(p);
        double x = ReadThousandths(p), y = ReadThousandths(p);
        // Points belong to the most recent POLY, even when other lines came between; a point
        // before any POLY is dropped.
        if (!s.polygons.empty()) AddVertex(s.tally, s.polygons.back(), x, y);
    } else if (StartsWith(line, "ARC ")) {
        ReadQuotedToken(p);
        double radius = ReadThousandths(p);
        double start = NextReal(p), sweep = NextReal(p);
        double width = ReadThousandths(p);
        uint16_t layer = MapTangoLayer(p);
        double x = ReadThousandths(p), y = ReadThousandths(p);
        Cell* signal = FindSignalRecord(s, p);
        Cell* list = FindComponentByNumber(s, p);
        // An angle that is not a finite number costs just this arc and does not fail the import.
        if (!std::isfinite(start) || !std::isfinite(sweep)) return;
        // Angles are divided by 360 to become fractions of a turn, so a sweep of 90 is stored as
        // 0.25. A zero width becomes 0.001.
        ImportMade(&s.tally, NewArcItem(list, layer, 0, kSize3, width == 0 ? 0.001 : width, x, y, kSize3, radius,
                                        start / 360, sweep / 360, 0, 0, signal));
    } else if (StartsWith(line, "VIA ")) {
        ReadQuotedToken(p);
        ReadQuotedToken(p);
        double size = ReadThousandths(p), hole = ReadThousandths(p);
        std::string plane = NextToken(p);
        double x = ReadThousandths(p), y = ReadThousandths(p);
        Cell* signal = FindSignalRecord(s, p);
        Cell* list = FindComponentByNumber(s, p);
        uint16_t layer = plane[0] == 'P' ? 4 : plane[0] == 'G' ? 8 : 0;
        ImportMade(&s.tally, NewPadItem(list, layer, kPadVia, kSize3, size, size, hole, x, y, 0, 0, nullptr, signal));
    } else if (StartsWith(line, "PAD ")) {
        ReadQuotedToken(p);
        ReadPcbPad(s, p);
    } else if (StartsWith(line, "TEXT ") || StartsWith(line, "STR ")) {
        ReadQuotedToken(p);
        ReadPcbText(s, p);
    } else if (StartsWith(line, "NET ")) {
        ReadQuotedToken(p);
        ReadNet(s, p);
    } else if (StartsWith(line, "COMP ")) {
        ReadQuotedToken(p);
        std::string t[5];
        for (std::string& token : t) token = NextToken(p);
        double x = ReadThousandths(p), y = ReadThousandths(p);
        double x1 = ReadThousandths(p), y1 = ReadThousandths(p), x2 = ReadThousandths(p), y2 = ReadThousandths(p);
        int32_t number = NextInt(p);
        const int numbers[] = {1, 2, 3, 9};
        // Paired by index with the numbers above: tokens 0, 1, 2 and 4 become labels 1, 2, 3 and
        // 9, while token 3 is the component's name.
        const std::string labels[] = {t[0], t[1], t[2], t[4]};
        Cell* inner = ImportMade(&s.tally, NewImportComponent(s.head, t[3].c_str(), x, y, x1, y1, x2, y2, numbers, labels,
                                                              4, uint16_t(number), 0));
        // When a number is used twice the first component keeps it, and later items naming it go
        // there. Number 0 may be stored too, but FindComponentByNumber does not look it up.
        if (inner) s.components.emplace(uint16_t(number), inner);
    }
}

// ---- Tango schematic

struct TangoSchematic {
    Cell* head;
    // New items go here. A PART line switches it to the part's inner ring and PARTEND switches it
    // back to the document.
    Cell* list;                      // the document or the part's inner ring
    std::vector<Polygon> polygons;   // every POLY made, for the final check
    ImportTally tally;
};

// The ring's head is followed round to its last member, so the member before the head is the
// newest one. In a fresh part that can be the header record, so callers check the tag before
// treating it as an item.
Cell* LastItem(Cell* list) {
    Cell* last = PrevMember(list);
    return last == list ? nullptr : last;
}

// Placement of a schematic text from its flags byte; null when not shown
// (or not made: the import is then marked failed).
Cell* NewSchematicText(TangoSchematic& s, Cell* list, uint16_t layer, double height, const std::string& text,
                       double x, double y, int32_t flags, int32_t visibility) {
    // Only the low three bits matter: 0 and 1 mean hidden, 2 to 7 shown.
    if (text.empty() || (visibility & 7) <= 1) return nullptr;
    uint8_t f = uint8_t(flags);
    // Bits 4-5 count fours and bits 6-7 ones: flags 0x91 gives 1 * 4 + 2 = anchor 6, and its low
    // two bits give a rotation of 0.25.
    uint32_t anchor = ((f >> 4) & 3) * 4 + ((f >> 6) & 3);
    return ImportMade(&s.tally,
                      NewTextItem(list, layer, 0, kSize3, height, height, anchor, x, y, (f & 3) * 0.25, text.c_str()));
}

// Unlike the PCB import, a vertex goes to the last item of the current list, and only if that is a
// Line or Fill; after any other item the point is dropped.
void AddSchematicVertex(TangoSchematic& s, double x, double y) {
    Cell* last = LastItem(s.list);
    if (!last || last->tag != kItemLine) return;
    // Searched from the back, where the polygon being drawn normally stands. The stored entry must
    // be the one updated, or its vertex count would stay low and DropThinPolygons would remove it.
    for (auto it = s.polygons.rbegin(); it != s.polygons.rend(); ++it)
        if (it->item == last) return AddVertex(s.tally, *it, x, y);
    // A plain Line takes the vertex too; it is not a polygon of ours.
    Polygon other = {last, last, 0};
    while (other.tail->link) other.tail = other.tail->link;
    AddVertex(s.tally, other, x, y);
}

void FourLines(TangoSchematic& s, double x1, double y1, double x2, double y2) {
    // The first corner is repeated as the fifth, so that side i can run from corner i to i + 1 and
    // the last side closes the outline.
    const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int i = 0; i < 4; i++)
        ImportMade(&s.tally, NewLineItem(s.list, 1, 0, kSize3, 0.01, corners[i][0], corners[i][1], corners[i + 1][0],
                                         corners[i + 1][1], nullptr));
}

// The label cell of that number after `after`, inserted there when missing.
Cell* LabelAfter(Cell* inner, Cell* after, uint8_t number) {
    // Reaching the inner head means the ring has ended, and the label is then added at its end.
    // The result is null when no cell could be made; SetLabelText deals with that.
    Cell* next = NextMember(after);
    if (next != inner && next->tag == kTagHeaderRecord && next->subType == number) return next;
    return ListAppendTagged(next, MakeItemTagWord(kTagHeaderRecord, number, 0));
}

void SetLabelText(TangoSchematic& s, Cell* label, const std::string& text) {
    if (!ImportMade(&s.tally, label)) return;
    // The old text goes first, so a repeated attribute replaces the label instead of adding to it.
    // An empty value leaves the label without text.
    FreeChain(label);
    if (!text.empty()) ImportMade(&s.tally, StoreCellText(label, text.c_str()));
}

void ReadAttribute(TangoSchematic& s, char* p) {
    std::string name = NextToken(p);
    ReadQuotedToken(p);
    std::string value = NextToken(p);
    double x = ReadThousandths(p), y = ReadThousandths(p);
    int32_t flags = NextInt(p);
    NextInt(p);
    int32_t visibility = NextInt(p);
    if (name == "NAME") {
        Cell* pad = LastItem(s.list);
        if (pad && pad->tag == kItemPad) NewSchematicText(s, pad, 4, 0.076, value, x, y, flags, visibility);
        return;
    }
    if (name != "TYPE" && name != "VALUE" && name != "DESIGNATOR") return;
    Cell* inner = s.list;
    // TYPE, VALUE and DESIGNATOR describe a part, so they are ignored outside one.
    if (inner == s.head) return;
    Cell* header = NextMember(inner);
    if (header == inner || header->tag != kTagHeaderRecord || header->subType != 0) return;
    const char* shown;
    if (name == "TYPE") {
        // Replaces the name given when the part was made, and keeps the cells in front of it,
        // which hold the position and bounds.
        Cell* last = DropChainText(header);
        if (last && !value.empty()) ImportMade(&s.tally, StoreCellText(last, value.c_str()));
        shown = "&0";
    } else if (name == "DESIGNATOR") {
        SetLabelText(s, LabelAfter(inner, header, 1), value);
        shown = "&1";
    } else {
        // Label 2 belongs after label 1 if there is one, else straight after the header. If
        // DESIGNATOR comes later, LabelAfter inserts label 1 between the two, so the order of the
        // lines does not matter.
        Cell* after = NextMember(header);
        if (after == inner || after->tag != kTagHeaderRecord || after->subType != 1) after = header;
        SetLabelText(s, LabelAfter(inner, after, 2), value);
        shown = "&2";
    }
    // The drawn text is the reference, such as "&1", and not the value, so it follows the label.
    NewSchematicText(s, inner, 1, 0.11, shown, x, y, flags, visibility);
}

void ReadSchematicLine(TangoSchematic& s, char* line) {
    char* p = line;
    ReadQuotedToken(p);
    // Takes the cursor by reference, so each call goes on where the last one ended. At most six
    // values fit in v.
    auto coords = [&p](double* v, int n) {
        for (int i = 0; i < n; i++) v[i] = ReadThousandths(p);
    };
    double v[6];
    if (StartsWith(line, "SHEET ")) {
        coords(v, 4);
        // The border is drawn under the same test as a text's visibility: low three bits above 1.
        if ((NextInt(p) & 7) > 1) FourLines(s, v[0], v[1], v[2], v[3]);
    } else if (StartsWith(line, "LINE ") || StartsWith(line, "WIRE ") || StartsWith(line, "BUS ")) {
        coords(v, 4);
        // The first letter is enough to tell the three words apart; a bus is also drawn wider,
        // 0.05 against 0.01.
        uint16_t layer = line[0] == 'L' ? 1 : line[0] == 'W' ? 2 : 3;
        ImportMade(&s.tally, NewLineItem(s.list, layer, 0, kSize3, layer == 3 ? 0.05 : 0.01, v[0], v[1], v[2], v[3], nullptr));
    } else if (StartsWith(line, "RECTAN ")) {
        coords(v, 4);
        FourLines(s, v[0], v[1], v[2], v[3]);
    } else if (StartsWith(line, "POLY ")) {
        Polygon polygon = OpenPolygon(s.tally, s.list, 1, nullptr);
        if (polygon.item) s.polygons.push_back(polygon);
    } else if (StartsWith(line, "PNT ")) {
        coords(v, 2);
        AddSchematicVertex(s, v[0], v[1]);
    } else if (StartsWith(line, "ARC ")) {
        coords(v, 3);
        double start = NextReal(p), sweep = NextReal(p);
        double width = ReadThousandths(p);
        if (!std::isfinite(start) || !std::isfinite(sweep)) return;
        ImportMade(&s.tally, NewArcItem(s.list, 1, 0, kSize3, width == 0 ? 0.01 : width, v[0], v[1], kSize3, v[2],
                                        start / 360, sweep / 360, 0, 0, nullptr));
    } else if (StartsWith(line, "JUNC ")) {
        coords(v, 2);
        ImportMade(&s.tally, NewPadItem(s.list, 2, kPadVia, kSize3, 0.05, 0.05, 0, v[0], v[1], 0, 0, nullptr, nullptr));
    } else if (StartsWith(line, "PIN ")) {
        coords(v, 4);
        ImportMade(&s.tally, NewLineItem(s.list, 1, 0, kSize3, 0.01, v[0], v[1], v[2], v[3], nullptr));
        // The pad sits on the pin's second end and is made after the line, so that a PINDES or
        // ATTR NAME line coming next finds it as the last item.
        ImportMade(&s.tally, NewPadItem(s.list, 0, 1, kSize3, 0.01, 0.01, 0, v[2], v[3], 0, 0, nullptr, nullptr));
    } else if (StartsWith(line, "PINDES ")) {
        ReadQuotedToken(p);
        std::string designator = NextToken(p);
        coords(v, 2);
        int32_t flags = NextInt(p);
        NextInt(p);
        int32_t visibility = NextInt(p);
        Cell* pad = LastItem(s.list);
        if (!pad || pad->tag != kItemPad) return;
        int32_t number;
        Cell* record;
        if (!ImportPinOf(s.head, designator, &number, &record)) s.tally.failed = true;
        Cell* tail = pad;
        while (tail->link) tail = tail->link;
        // The pin cell holds either a number or a pointer to a name record; the number is set to 0
        // when there is a record.
        CellWord a = WordOfInt(record ? 0 : number);
        if (!ImportMade(&s.tally, ChainAppendValue(tail, kPadPin, 0, a, WordOfPtr(record)))) return;
        NewSchematicText(s, s.list, 5, 0.06, designator, v[0], v[1], flags, visibility);
    } else if (StartsWith(line, "TEXT ")) {
        double height = ReadThousandths(p);
        std::string text = NextToken(p);
        coords(v, 2);
        int32_t flags = NextInt(p);
        NextInt(p);
        int32_t visibility = NextInt(p);
        if (height != 0) NewSchematicText(s, s.list, 1, height, text, v[0], v[1], flags, visibility);
    } else if (StartsWith(line, "ATTR ")) {
        ReadAttribute(s, p);
    } else if (StartsWith(line, "PART ")) {
        coords(v, 6);
        // Parts go into the document even if another part is still open, so they do not nest.
        // "PART" serves as the name until an ATTR TYPE line replaces it.
        Cell* inner = ImportMade(&s.tally, NewImportComponent(s.head, "PART", v[0], v[1], v[2], v[3], v[4], v[5], nullptr,
                                                              nullptr, 0, 0, 0));
        if (inner) s.list = inner;
    } else if (StartsWith(line, "PARTEND")) {
        s.list = s.head;
    }
}

// Looks only at bytes already in the buffer and consumes none, so the reading loop still starts
// with the first line.
bool BeginsWith(BufferedFile* file, const char* text) {
    size_t n = std::strlen(text);
    return file->count - file->position >= int64_t(n) && std::memcmp(file->buffer + file->position, text, n) == 0;
}

// "VERSION " and, at the start of the next line, "BOARD".
bool VersionThenBoard(BufferedFile* file) {
    if (!BeginsWith(file, "VERSION ")) return false;
    const unsigned char* b = file->buffer + file->position;
    int64_t n = file->count - file->position;
    int64_t i = 8;
    while (i < n && b[i] != '\r' && b[i] != '\n') i++;
    // CR, LF or the pair counts as one line end: in "VERSION 5" CR LF "BOARD" the index goes from
    // 9 to 11, where BOARD must stand. An empty line between them makes the test fail.
    if (i < n && b[i] == '\r') i++;
    if (i < n && b[i] == '\n' && (i == 0 || b[i - 1] != '\n')) i++;
    return n - i >= 5 && std::memcmp(b + i, "BOARD", 5) == 0;
}

}  // namespace

// Splits a pin designator: "12" sets the number, "A1" sets the name record, and an empty pin
// leaves both unset. The result is zero only when a name record was needed and could not be had.
int ImportPinOf(Cell* head, const std::string& pin, int32_t* number, Cell** record) {
    *number = 0;
    *record = nullptr;
    if (pin.empty()) return 1;
    if (pin.find_first_not_of("0123456789") == std::string::npos) *number = ParseInt(pin.c_str());
    else *record = GetPinName(head, pin.c_str());
    // The digits test is repeated for pins such as "0", whose number is zero though nothing
    // failed.
    return *number || *record || pin.find_first_not_of("0123456789") == std::string::npos;
}

void SetUpTangoBoard(Cell* head, const char* drawModes) {
    SetUpDocument(head, drawModes, kPcbLayerSet, std::size(kPcbLayerSet));
}

// Builds a component and returns its inner ring, the list its items are added to, or null with
// nothing left behind. The two label arrays are read only up to labelCount, so they may be null
// when it is 0.
Cell* NewImportComponent(Cell* list, const char* name, double x, double y, double x1, double y1, double x2, double y2,
                   const int* labelNumbers, const std::string* labels, int labelCount, uint16_t number,
                        double rotation) {
    Cell* component = AllocTaggedCell(MakeItemTagWord(kItemComponent, 0, number));
    Cell* inner = AllocCell();
    if (!component || !inner) {
        if (component) FreeCell(component);
        if (inner) FreeCell(inner);
        return nullptr;
    }
    MakeRingOfOne(inner);
    component->link = inner;
    // The ring's head points back to its component, and the component points to the ring.
    inner->link = component;
    // From here the component is part of the list, so a later failure must release it as a tree
    // and not free the two cells singly.
    ListInsertBefore(component, list);
    Cell* header = ListAppendTagged(inner, MakeItemTagWord(kTagHeaderRecord, 0, 0));
    Cell* last = header;
    const uint8_t codes[] = {kCompX, kCompY, kCompX1, kCompY1, kCompX2, kCompY2, kCompRotation};
    const double values[] = {x, y, x1, y1, x2, y2, rotation};
    for (int i = 0; i < 7 && last; i++)
        last = ChainAppendValue(last, codes[i], kCoordinateSubType, WordOf(values[i]), WordOfInt(0));
    // The name is attached after the last of the seven value cells. An empty name counts as
    // success, and so does an empty label below.
    bool whole = last && (!name[0] || StoreCellText(last, name));
    for (int i = 0; i < labelCount && whole; i++) {
        Cell* label = ListAppendTagged(inner, MakeItemTagWord(kTagHeaderRecord, uint8_t(labelNumbers[i]), 0));
        whole = label && (labels[i].empty() || StoreCellText(label, labels[i].c_str()));
    }
    if (!whole) {
        // Half a component would lose its name or labels without a word.
        ReleaseCellTree(component);
        return nullptr;
    }
    return inner;
}

// Moves the cursor past one token and one blank. A quoted token is unescaped over itself:
// "a""b\"c" becomes a"b"c. Writing in place works because dropping the opening quote keeps the
// output behind the input. A missing closing quote ends the token at the end of the line.
int ReadQuotedToken(char*& cursor) {
    char* p = cursor;
    if (*p == '"') {
        char* out = p;
        char* in = p + 1;
        while (*in) {
            if (*in == '\\') {
                if (!in[1]) { in++; break; }
                *out++ = in[1];
                in += 2;
            } else if (*in == '"') {
                if (in[1] != '"') { in++; break; }
                *out++ = '"';
                in += 2;
            } else {
                *out++ = *in++;
            }
        }
        *out = 0;
        p = in;
    } else {
        while (uint8_t(*p) > ' ') p++;
    }
    // Just one blank is skipped, so two in a row enclose an empty token. At the end of the line
    // the cursor stays on the null, and further reads give empty tokens.
    if (*p == ' ') p++;
    cursor = p;
    return 1;
}

uint32_t ImportTangoPcb(EditingWindow*, Cell* dataFile, BufferedFile* file, const char*, uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeTangoPcb, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    // The signature is checked before anything is added, so a refused file leaves the document
    // untouched. It is checked only when the step asks for a test.
    if (step == kImportTest && !BeginsWith(file, ";Tango-PCB") && !VersionThenBoard(file)) return 0;
    TangoPcb s = {dataFile, {}, {}, {}, {}, StartImportTally(file)};
    SetUpTangoBoard(dataFile, kTangoDrawModes);
    while (!s.tally.failed && ReadFileLine(file) > 0) ReadPcbLine(s, file->line);
    DropThinPolygons(s.polygons);
    FinishComponents(dataFile, true);
    // A read error or an item not made: not the whole board, so refused.
    if (!ImportWhole(&s.tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypeTangoPcb);
}

uint32_t ImportTangoSchematic(EditingWindow*, Cell* dataFile, BufferedFile* file, const char*, uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeTangoSchematic, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    if (step == kImportTest && !BeginsWith(file, ";Tango-Schematic") && !BeginsWith(file, "TANGO-SCHEMATIC") &&
        !BeginsWith(file, "TANGO_SCHEMATIC"))
        return 0;
    // The current list starts as the document, so items outside a part go straight into it.
    TangoSchematic s = {dataFile, dataFile, {}, StartImportTally(file)};
    SetUpDocument(dataFile, kTangoDrawModes, kSchematicLayers, std::size(kSchematicLayers));
    while (!s.tally.failed && ReadFileLine(file) > 0) ReadSchematicLine(s, file->line);
    DropThinPolygons(s.polygons);
    // Parts are made with number 0, so there are no numbers to clear here.
    FinishComponents(dataFile, false);
    if (!ImportWhole(&s.tally, file)) return 0;
    return KindAndCode(kEditorSchematic, kFileTypeTangoSchematic);
}
