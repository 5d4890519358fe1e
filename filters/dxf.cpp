// The DXF importer's sections, layer table and entities; blocks and
// references are dxfblocks.cpp's. Coordinates are taken as they stand in
// the document's unit; a value that is not a finite number makes no item.
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/casefold.h"
#include "core/cellprepare.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textscan.h"
#include "filters/dxfimport.h"
#include "filters/importparts.h"

namespace {

const char* const kDxfSetup[] = {
    "-gu1.00000\",25.4mm", "-gd1,FFFFFF,000000,FFFFFF,FFFF00", "-gm3,6,3,0", "-gc0,0,0,0,0,0",
    "-gp7,0,1.0,0,0,0,0", "-gs0.025,0,0.001,0.005,0.025,0.100", "-gx0,0,0,0", "-gz", "-y0",
    "-iv0,.05,.028", "-ip1,0,.1,.1,.048", "-it.048", "-dp.01,.005,.025,.025", "-dy",
};

const uint32_t kDxfColours[16] = {
    0x000000, 0xAA0000, 0xFFFF00, 0x00AA00, 0x00AAAA, 0x0000AA, 0xAA00AA, 0xFFFFFF,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xAAAA00, 0xAAAAAA,
};

// A dense drawing (short groups, few passed over) makes a Cell for about
// every 5 bytes of its file; most files, with handles and class names,
// fewer. The pool is readied for a Cell per this many bytes, so that little
// of it waits unused.
constexpr int64_t kDxfFileBytesPerCell = 8;

constexpr double kDxfWidth = 0.001;
constexpr size_t kDxfTextLimit = 1020;

bool Is(const DxfImportState& s, const char* name) { return s.value.starts_with(name); }
bool IsExactly(const DxfImportState& s, const char* name) { return s.value == name; }

bool Finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Reads groups up to the next code-0 group (or the end of the file).
void SkipToNextEntity(DxfImportState& s) {
    while (ReadDxfGroup(s) > 0) {
    }
}

// Blanks, an optional CR, a required LF.
bool LineEnd(const unsigned char* b, int n, int& i) {
    while (i < n && b[i] == ' ') i++;
    if (i < n && b[i] == '\r') i++;
    if (i < n && b[i] == '\n') {
        i++;
        return true;
    }
    return false;
}

bool Word(const unsigned char* b, int n, int& i, const char* word) {
    size_t length = std::strlen(word);
    if (i + int(length) > n || std::memcmp(b + i, word, length) != 0) return false;
    i += int(length);
    return true;
}

// The content test on the first bytes: comment groups, then "0", "SECTION",
// "2" and "HEADER" or "ENTITIES".
bool LooksLikeDxf(const unsigned char* b, int n) {
    int i = 0;
    for (;;) {
        while (i < n && b[i] == ' ') i++;
        if (!Word(b, n, i, "999")) break;
        if (!LineEnd(b, n, i)) return false;
        while (i < n && b[i] != '\r' && b[i] != '\n') i++;
        if (!(i + 1 < n && b[i] == '\r' && b[i + 1] == '\n')) return false;
        i += 2;
    }
    if (!Word(b, n, i, "0")) return false;
    while (i < n && b[i] == ' ') i++;
    if (i < n && b[i] == '\r') i++;
    if (i < n && b[i] == '\n') i++;
    if (!Word(b, n, i, "SECTION")) return false;
    if (i < n && b[i] == '\r') i++;
    if (i < n && b[i] == '\n') i++;
    while (i < n && b[i] == ' ') i++;
    if (!Word(b, n, i, "2")) return false;
    while (i < n && b[i] == ' ') i++;
    if (i < n && b[i] == '\r') i++;
    if (i < n && b[i] == '\n') i++;
    return Word(b, n, i, "HEADER") || Word(b, n, i, "ENTITIES");
}

void SkipDxfSection(DxfImportState& s) {
    for (int code; (code = ReadDxfGroup(s)) >= 0;)
        if (code == 0 && IsExactly(s, "ENDSEC")) return;
}

void SetLayerColours(Cell* layer, uint32_t screen, uint32_t print) {
    if (Cell* c = FindSubCell(layer, kLayerCodeScreen)) {
        c->a.u = screen;
        c->b.i = -1;
    }
    if (Cell* c = FindSubCell(layer, kLayerCodePrint)) c->a.u = print;
}

void ReadDxfLayer(DxfImportState& s) {
    int counted = 0;
    int code;
    while ((code = ReadDxfGroup(s)) != 2 && code >= 0) {
        if (++counted >= 6) break;
    }
    if (s.value.empty() || code < 0) return;
    Cell* layer =
        GetImportLayerByName(s.dataFile, kLayerDrawing, 0xFFFFFFFFu, 0, std::string(s.value).c_str(), &s.cursors);
    int flags = 0;
    while ((code = ReadDxfGroup(s)) != 62 && code >= 0) {
        if (code == 70) flags = DxfGroupInteger(s) & 15;
        if (counted >= 8) break;
        counted++;
    }
    uint32_t colour = kDxfColours[DxfGroupInteger(s) & 15];
    if (layer) SetLayerColours(layer, colour | (flags ? 0x1000000u : 0), colour ^ 0xFFFFFF);
    ReadDxfGroup(s);
}

void ReadDxfTables(DxfImportState& s) {
    int code = ReadDxfGroup(s);
    while (code >= 0) {
        if (code == 0 && IsExactly(s, "LAYER")) {
            ReadDxfLayer(s);
            code = s.code;
            continue;
        }
        if (code == 0 && IsExactly(s, "ENDSEC")) return;
        code = ReadDxfGroup(s);
    }
}

void ReadDxfLine(DxfImportState& s) {
    uint16_t layer = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        switch (code) {
        case 8: layer = DxfLayerNumber(s); break;
        case 10: x1 = DxfGroupReal(s); break;
        case 20: y1 = DxfGroupReal(s); break;
        case 11: x2 = DxfGroupReal(s); break;
        case 21: y2 = DxfGroupReal(s); break;
        default: break;
        }
    }
    if (Finite({x1, y1, x2, y2}))
        ImportMade(&s.tally, NewLineItem(s.target, layer, 0, ValueSubType(4, 0), kDxfWidth, x1, y1, x2, y2, nullptr));
}

void ReadDxfSpline(DxfImportState& s) {
    uint16_t layer = 0;
    double x = 0, px = 0, py = 0;
    int points = 0;
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        if (code == 8) layer = DxfLayerNumber(s);
        if (code == 11) x = DxfGroupReal(s);
        if (code != 21) continue;
        double y = DxfGroupReal(s);
        if (points++ > 0 && Finite({px, py, x, y}))
            ImportMade(&s.tally, NewLineItem(s.target, layer, 0, ValueSubType(4, 0), kDxfWidth, px, py, x, y, nullptr));
        px = x;
        py = y;
    }
}

void AddVertex(Cell*& last, double x, double y) {
    if (!last) return;
    last = ChainAppendValue(last, 7, kCoordinateSubType, WordOf(x), WordOfInt(0));
    if (last) last = ChainAppendValue(last, 11, kCoordinateSubType, WordOf(y), WordOfInt(0));
}

void ReadDxfSolid(DxfImportState& s) {
    uint16_t layer = 0;
    double x[4] = {}, y[4] = {};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        if (code == 8) layer = DxfLayerNumber(s);
        if (code >= 10 && code <= 13) {
            x[code - 10] = DxfGroupReal(s);
            minX = std::fmin(minX, x[code - 10]);
            maxX = std::fmax(maxX, x[code - 10]);
        }
        if (code >= 20 && code <= 23) {
            y[code - 20] = DxfGroupReal(s);
            minY = std::fmin(minY, y[code - 20]);
            maxY = std::fmax(maxY, y[code - 20]);
        }
    }
    if (!std::isfinite(minX)) minX = maxX = 0;
    if (!std::isfinite(minY)) minY = maxY = 0;
    if (!Finite({x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3], minX, minY, maxX, maxY})) return;
    Cell* fill = ImportMade(&s.tally, NewLineItem(s.target, layer, 0, ValueSubType(3, 0), 0, minX, minY, maxX, maxY, nullptr));
    if (!fill) return;
    Cell* last = fill;
    while (last->link) last = last->link;
    const int order[] = {1, 0, 2};
    for (int k : order) AddVertex(last, x[k], y[k]);
    if (x[3] != x[2] || y[3] != y[2]) AddVertex(last, x[3], y[3]);
    if (!ImportMade(&s.tally, last)) return;
    UpdateVertexBounds(fill, nullptr);
}

void ReadDxfCircle(DxfImportState& s, bool arc) {
    uint16_t layer = 0;
    double x = 0, y = 0, radius = 0, a0 = 0, a1 = 0;
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        switch (code) {
        case 8: layer = DxfLayerNumber(s); break;
        case 10: x = DxfGroupReal(s); break;
        case 20: y = DxfGroupReal(s); break;
        case 40: radius = DxfGroupReal(s); break;
        case 50: a0 = DxfGroupReal(s); break;
        case 51: a1 = DxfGroupReal(s); break;
        default: break;
        }
    }
    double start = arc ? a0 / 360 : 0;
    double sweep = arc ? (a1 - a0) / 360 : 0;
    if (sweep < 0) sweep += 1;
    if (!Finite({x, y, radius, start, sweep})) return;
    // Angles beyond a turn (a file may write 720) are brought into one.
    if (start < 0 || start >= 1) start = NormalizeTurns(start);
    if (sweep < 0 || sweep > 1) sweep = NormalizeTurns(sweep);
    ImportMade(&s.tally, NewArcItem(s.target, layer, 0, ValueSubType(4, 0), kDxfWidth, x, y, ValueSubType(4, 0), radius,
                                    start, sweep, 0, 0, nullptr));
}

void ReadDxfText(DxfImportState& s) {
    uint16_t layer = 0;
    std::string text;
    double x = 0, y = 0, height = 0.06, rotation = 0;
    bool backward = false;
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        switch (code) {
        case 1: text.assign(s.value.substr(0, kDxfTextLimit)); break;
        case 8: layer = DxfLayerNumber(s); break;
        case 10: x = DxfGroupReal(s); break;
        case 20: y = DxfGroupReal(s); break;
        case 40: height = DxfGroupReal(s); break;
        case 50: rotation = DxfGroupReal(s) / 360; break;
        case 71: backward = (DxfGroupInteger(s) & 2) != 0; break;   // bit 1: written backwards
        default: break;
        }
    }
    if (text.empty() || !Finite({x, y, height, rotation})) return;
    if (rotation < 0 || rotation > 1) rotation = NormalizeTurns(rotation);
    Cell* item = ImportMade(&s.tally, NewTextItem(s.target, layer, 0, ValueSubType(4, 0), backward ? -0.06 : 0.06,
                                                  height, 0, x, y, rotation, text.c_str()));
    if (item) MeasureTextLength(item);
}

// One segment of a polyline from (x0, y0) to (x1, y1) with the bulge of
// its first vertex: a Line, or an Arc through both points.
Cell* PolylineSegment(DxfImportState& s, uint16_t layer, double width, double x0, double y0, double x1, double y1,
                      double b) {
    if (b == 0)
        return ImportMade(&s.tally, NewLineItem(s.target, layer, 0, ValueSubType(4, 0), width, x0, y0, x1, y1, nullptr));
    double px = x0, py = y0, qx = x1, qy = y1;
    if (b < 0) {
        px = x1, py = y1, qx = x0, qy = y0;
        b = -b;
    }
    double c = PointDistance(px, py, qx, qy);
    double d = DirectionTurns(px, py, qx, qy);
    double sweep = 2 * std::atan(b) / std::numbers::pi;
    double radius = c / (2 * std::sin(2 * std::atan(b)));
    double start = 0.75 - sweep / 2 + d;
    if (start < 0) start += 1;
    if (start > 1) start -= 1;
    double ox, oy;
    PolarTurns(ox, oy, radius, start);
    if (!Finite({radius, start, sweep, px - ox, py - oy}) || c == 0) return nullptr;
    return ImportMade(&s.tally, NewArcItem(s.target, layer, 0, ValueSubType(4, 0), width, px - ox, py - oy,
                                           ValueSubType(4, 0), radius, start, sweep, 0, 0, nullptr));
}

void ReadDxfPolyline(DxfImportState& s) {
    uint16_t layer = 0;
    double width = kDxfWidth;
    bool closed = false;
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        if (code == 8) layer = DxfLayerNumber(s);
        if (code == 40 || code == 41) {
            width = DxfGroupReal(s);
            if (width == 0 || !std::isfinite(width)) width = kDxfWidth;
        }
        if (code == 70) closed = (DxfGroupInteger(s) & 1) != 0;   // bit 0: closed
    }
    int vertices = 0;
    double fx = 0, fy = 0, px = 0, py = 0, pb = 0;
    Cell* lastArc = nullptr;
    while (s.code == 0 && IsExactly(s, "VERTEX")) {
        double x = 0, y = 0, bulge = 0;
        for (int code; (code = ReadDxfGroup(s)) > 0;) {
            if (code == 8) layer = DxfLayerNumber(s);
            if (code == 10) x = DxfGroupReal(s);
            if (code == 20) y = DxfGroupReal(s);
            if (code == 42) bulge = DxfGroupReal(s);
        }
        if (!Finite({x, y, bulge})) continue;
        if (vertices++ == 0) {
            fx = x, fy = y;
        } else {
            Cell* made = PolylineSegment(s, layer, width, px, py, x, y, pb);
            if (pb != 0) lastArc = made;
        }
        px = x, py = y, pb = bulge;
    }
    if (s.code != 0 || !IsExactly(s, "SEQEND")) return;
    if (closed && vertices >= 2) {
        if (vertices == 2 && lastArc && pb != 0) {
            ArcCells cells;
            IndexArcCells(&cells, lastArc);
            if (!IsZeroCell(cells.sweep)) SetCellDouble(cells.sweep, 0);
        } else {
            PolylineSegment(s, layer, width, px, py, fx, fy, pb);
        }
    }
    SkipToNextEntity(s);
}

// The sections of the file, from its start.
void ReadDxfSections(DxfImportState& s) {
    for (int code; (code = ReadDxfGroup(s)) >= 0;) {
        if (code != 0 || !IsExactly(s, "SECTION")) continue;
        if (ReadDxfGroup(s) != 2) continue;
        if (Is(s, "HEADER")) SkipDxfSection(s);
        else if (Is(s, "TABLES")) ReadDxfTables(s);
        else if (Is(s, "BLOCKS")) ReadDxfBlocks(s);
        else if (Is(s, "ENTITIES")) ReadDxfEntities(s);
        else SkipDxfSection(s);
    }
}

}  // namespace

int ReadDxfGroup(DxfImportState& s) {
    int length;
    // Once the import has failed nothing more is read: every reader ends
    // as it does at the end of the file.
    const char* p = s.tally.failed ? nullptr : ReadFileLineInPlace(s.file, &length);
    if (!p) {
        s.code = -1;
        s.value = "";   // an empty string, not a null view: its value may still be read
        return -1;
    }
    // The line is followed by a control byte, at which ReadInt stops. Most
    // codes are one to three digits after blanks, read here at once.
    while (*p == ' ') p++;
    int32_t code = 0;
    int digits = 0;
    while (digits < 4 && IsDigit(p[digits])) code = code * 10 + (p[digits++] - '0');
    if (digits == 0 || digits > 3) code = ReadInt(p);
    const char* value = ReadFileLineInPlace(s.file, &length);
    if (!value) value = "";
    while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == '\r')) length--;
    s.value = std::string_view(value, size_t(length));
    // A negative code would read as the end of the file; codes above 0 are
    // passed over where they are not known.
    s.code = code < 0 ? 999 : code;
    return s.code;
}

// The value is read where it lies: past its end come only blanks, CRs and
// then a control byte (its line end, or the NUL of the file's line), where
// the number readers stop as they would at the end of a string.
double DxfGroupReal(const DxfImportState& s) {
    const char* p = s.value.data();
    while (*p == ' ') p++;
    return ReadRealExponent(p);
}

int32_t DxfGroupInteger(const DxfImportState& s) {
    const char* p = s.value.data();
    return ReadInt(p);
}

uint16_t DxfLayerNumber(DxfImportState& s) {
    std::string_view name = s.value;
    size_t start = name.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    name.remove_prefix(start);
    for (const DxfRecentLayer& recent : s.recentLayers)
        if (recent.name == name) return recent.number;
    // A name keeps its layer for the whole import (the table only grows), so
    // the document's table is searched once per name rather than per entity.
    uint16_t number;
    if (auto known = s.layerNumbers.find(name); known != s.layerNumbers.end()) {
        number = uint16_t(known->second);
    } else {
        std::string key(name);
        number = ImportLayerByName(s.dataFile, kLayerDrawing, 0xFFFFFFFFu, 0, key.c_str(), &s.cursors);
        // The shared layer may stand for a pool that gave out: not kept, so
        // the name is tried again.
        if (number == kImportSharedLayer) return number;
        if (s.layerNumbers.size() < kDxfLayerNamesKept) s.layerNumbers.emplace(std::move(key), number);
    }
    DxfRecentLayer& replaced = s.recentLayers[s.recentLayerNext];
    s.recentLayerNext = (s.recentLayerNext + 1) % kDxfRecentLayers;
    replaced.name.assign(name);
    replaced.number = number;
    return number;
}

void ReadDxfEntity(DxfImportState& s) {
    while (s.code == 0) {
        if (Is(s, "LINE")) ReadDxfLine(s);
        else if (Is(s, "POLYLINE")) ReadDxfPolyline(s);
        else if (Is(s, "TEXT") || Is(s, "ATTR")) ReadDxfText(s);
        else if (Is(s, "SOLID") || Is(s, "TRACE")) ReadDxfSolid(s);
        else if (Is(s, "CIRCLE")) ReadDxfCircle(s, false);
        else if (Is(s, "ARC")) ReadDxfCircle(s, true);
        else if (Is(s, "INSERT")) ReadDxfInsert(s);
        else if (Is(s, "SPLINE")) ReadDxfSpline(s);
        else return;
    }
}

uint32_t ImportDxf(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code) {
    return ImportDxfBounded(window, dataFile, file, fileName, code, kDxfInsertItems);
}

uint32_t ImportDxfBounded(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                          uint16_t code, size_t insertItems) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeDxf, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    bool named = fileName && EndsWithNoCase(fileName, ".dxf");
    if (step == kImportTest && !named && !LooksLikeDxf(file->buffer + file->position, file->count - file->position))
        return 0;
    ApplyImportOptions(dataFile, kDxfSetup, std::size(kDxfSetup));
    // The pool's memory for a large drawing is readied at once, on several
    // threads, rather than a block at a time as the items are made.
    PrepareCellPool(file->size / kDxfFileBytesPerCell);
    DxfImportState s = {};
    s.file = file;
    s.dataFile = dataFile;
    s.target = dataFile;
    s.insertItems = insertItems;
    s.tally = StartImportTally(file, insertItems);
    ReadDxfSections(s);
    ReleaseDxfBlocks(s);
    // A read error, an item not made or INSERTs past the bound: refused
    // rather than taken for the whole drawing.
    if (!ImportWhole(&s.tally, file)) return 0;
    return KindAndCode(kEditorDrawing, kFileTypeDxf);
}
