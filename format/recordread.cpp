// The field readers of the record lines: the field names and aliases of
// each record, and how each field's value is read into the cells of an
// item, a Component or its header. A field name that a record does not
// know is skipped with its value.
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/recordparts.h"
#include "format/records.h"

namespace {

using uchar = unsigned char;


// The attribute cell of this code: the first in the chain, or a new one
// holding 0 behind the attribute cells, in front of a fill's outline and of
// the text. So the cells keep the order in which they were read, and
// finding them again never walks a long outline or text.
Cell* AttributeCell(Cell* owner, uint8_t code) {
    if (Cell* found = FindSubCell(owner, code)) return found;
    uint8_t kind = owner->tag & 0x0F;
    bool outline = kind == kItemLine || kind == kItemDefaultFill;
    Cell* after = owner;
    for (Cell* c = owner->link; c && c->tag != 0; c = c->link) {
        if (outline && (c->tag & 0x0F) == kLineVertexX && c->link && (c->link->tag & 0x0F) == kLineVertexY) break;
        after = c;
    }
    return ChainAppend(after, code);
}

// Replaces the owner's text (its tag-0 cells) by this one, at the end of
// the chain.
void SetOwnerText(Cell* owner, const std::string& text) {
    Cell* last = DropChainText(owner);
    if (!text.empty()) StoreCellText(last, text.c_str());
}

// A coordinate as the reader keeps it: a plain double, which is what the
// measures and the drawing read and what a save writes, so a ratio the
// file gave becomes its number before the offset is added.
void SettleCoordinate(Cell* cell, double offset) {
    if (!cell) return;
    if (IsRatioCell(cell)) StorePlainDouble(cell, GetCellValue(cell));
    if (offset != 0.0) cell->a.d += offset;
}

// The fields of the records.
enum Field : uint8_t {
    kFieldNone,
    kFieldLayer, kFieldOrigin, kFieldStyle, kFieldColor, kFieldWidth, kFieldBulge,
    kFieldLineVertices, kFieldFillVertices, kFieldBounds, kFieldSignal, kFieldData,
    kFieldCenter, kFieldRadius, kFieldStart, kFieldSweep, kFieldEccentricity, kFieldArcRotation,
    kFieldSpiralVertices, kFieldRadii, kFieldAngles,
    kFieldPadType, kFieldSize, kFieldHole, kFieldRotation, kFieldPin,
    kFieldInsertionPoint, kFieldHeight, kFieldLength, kFieldAnchor, kFieldFont, kFieldTextStyle,
    kFieldAspect, kFieldTextArc,
    kFieldResolution, kFieldPixAnchor, kFieldPixWidth, kFieldPixHeight, kFieldPixName,
    kFieldFlags, kFieldCompBounds, kFieldCompRotation, kFieldCompName, kFieldParameter, kFieldCompLayer,
    kFieldEndInsertionPoint,
};

struct FieldName {
    constexpr FieldName(const char* n, char a, Field f)
        : name(n), length(std::char_traits<char>::length(n)), first(FoldCase(uchar(n[0]))), alias(a), field(f) {}
    const char* name;
    size_t length;   // of the name, so most rows are passed over by it
    int first;       //   and its first letter, folded, alone
    char alias;
    Field field;
};

constexpr int kFieldRowLimit = 16;   // rows of the longest table

// Every field of every line is looked up: the rows of a table are chained
// in buckets by length and first letter, and one-letter aliases indexed by
// letter, so a look-up compares only rows that can match. Within a bucket
// the rows keep their table order, so the first matching row still wins.
struct FieldTable {
    const FieldName* rows;
    int count;
    int8_t bucket[32];                 // first row of a bucket, -1 for none
    int8_t next[kFieldRowLimit];       // next row of the same bucket
    int8_t alias[26];                  // first row of an alias letter A-Z
    int8_t byLetter[26];               // first row whose name starts with the capital A-Z
    int8_t nextByLetter[kFieldRowLimit];   // next row of the same first letter
};

int FieldBucket(size_t length, int first) { return int((length * 5 + size_t(first)) & 31); }

template <size_t N>
FieldTable Fields(const FieldName (&rows)[N]) {
    static_assert(N <= kFieldRowLimit, "a field table has too many rows for its index");
    FieldTable table{rows, int(N), {}, {}, {}, {}, {}};
    for (int8_t& b : table.bucket) b = -1;
    for (int8_t& a : table.alias) a = -1;
    for (int8_t& l : table.byLetter) l = -1;
    for (int i = int(N) - 1; i >= 0; i--) {   // backwards: table order within a bucket
        int b = FieldBucket(rows[i].length, rows[i].first);
        table.next[i] = table.bucket[b];
        table.bucket[b] = int8_t(i);
        if (IsUpper(rows[i].alias)) table.alias[rows[i].alias - 'A'] = int8_t(i);
        if (IsUpper(uchar(rows[i].name[0]))) {
            table.nextByLetter[i] = table.byLetter[rows[i].name[0] - 'A'];
            table.byLetter[rows[i].name[0] - 'A'] = int8_t(i);
        }
    }
    return table;
}

const FieldName kLineFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Style", 'T', kFieldStyle},
    {"Color", 'C', kFieldColor}, {"Width", 'W', kFieldWidth}, {"Bulge", 'B', kFieldBulge},
    {"Vertices", 'V', kFieldLineVertices}, {"Signal", 'N', kFieldSignal}, {"Data", 'D', kFieldData},
};

const FieldName kFillFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Style", 'T', kFieldStyle},
    {"Color", 'C', kFieldColor}, {"Width", 'W', kFieldWidth}, {"Bounds", 'B', kFieldBounds},
    {"Vertices", 'V', kFieldFillVertices}, {"Signal", 'N', kFieldSignal}, {"Data", 'D', kFieldData},
};

const FieldName kArcFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Color", 'C', kFieldColor},
    {"Center", 'P', kFieldCenter}, {"Radius", 'D', kFieldRadius}, {"Width", 'W', kFieldWidth},
    {"Angle", 'A', kFieldStart}, {"Sweep", 'S', kFieldSweep}, {"Eccentricity", 'E', kFieldEccentricity},
    {"Rotation", 'R', kFieldArcRotation}, {"Signal", 'N', kFieldSignal}, {"Data", 0, kFieldData},
};

const FieldName kSpiralFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Color", 'C', kFieldColor},
    {"Width", 'W', kFieldWidth}, {"Center", 'P', kFieldCenter}, {"Vertices", 'V', kFieldSpiralVertices},
    {"Radii", 'R', kFieldRadii}, {"Angles", 'A', kFieldAngles}, {"Signal", 'N', kFieldSignal},
    {"Data", 'D', kFieldData},
};

const FieldName kPadFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Color", 'C', kFieldColor},
    {"Type", 'T', kFieldPadType}, {"Center", 'P', kFieldCenter}, {"Size", 'Z', kFieldSize},
    {"Hole", 'H', kFieldHole}, {"Rotation", 'R', kFieldRotation}, {"Pin", 'I', kFieldPin},
    {"Signal", 'N', kFieldSignal}, {"Data", 'D', kFieldData},
};

const FieldName kTextFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Color", 'C', kFieldColor},
    {"InsertionPoint", 'P', kFieldInsertionPoint}, {"Height", 'Y', kFieldHeight},
    {"Length", 'X', kFieldLength}, {"Anchor", 'A', kFieldAnchor}, {"Font", 'F', kFieldFont},
    {"Style", 'T', kFieldTextStyle}, {"Aspect", 'E', kFieldAspect}, {"Arc", 'U', kFieldTextArc},
    {"Rotation", 'R', kFieldRotation}, {"Data", 'N', kFieldData},
};

// The image description fields of a PixelArray follow its record on the
// same line and are read with the pixel rows; until then they are skipped.
const FieldName kPixelArrayFields[] = {
    {"Layer", 'L', kFieldLayer}, {"Origin", 'O', kFieldOrigin}, {"Color", 'C', kFieldColor},
    {"InsertionPoint", 'P', kFieldInsertionPoint}, {"Resolution", 'Z', kFieldResolution},
    {"Anchor", 'A', kFieldPixAnchor}, {"Width", 'X', kFieldPixWidth}, {"Height", 'Y', kFieldPixHeight},
    {"Rotation", 'R', kFieldRotation}, {"Name", 0, kFieldPixName}, {"Data", 'D', kFieldData},
};

const FieldName kComponentFields[] = {
    {"Flags", 'F', kFieldFlags}, {"Bounds", 'B', kFieldCompBounds}, {"Rotation", 'R', kFieldCompRotation},
    {"Name", 'N', kFieldCompName}, {"Layer", 'L', kFieldCompLayer},
    {"P1", 0, kFieldParameter}, {"P2", 0, kFieldParameter}, {"P3", 0, kFieldParameter},
    {"P4", 0, kFieldParameter}, {"P5", 0, kFieldParameter}, {"P6", 0, kFieldParameter},
    {"P7", 0, kFieldParameter}, {"P8", 0, kFieldParameter}, {"P9", 0, kFieldParameter},
};

const FieldName kEndCompFields[] = {
    {"InsertionPoint", 'P', kFieldEndInsertionPoint},
};

Field LookUpField(const FieldTable& table, const char* name, size_t length) {
    int first = FoldCase(uchar(name[0]));
    if (length == 1 && first >= 'A' && first <= 'Z' && table.alias[first - 'A'] >= 0)
        return table.rows[table.alias[first - 'A']].field;
    for (int i = table.bucket[FieldBucket(length, first)]; i >= 0; i = table.next[i]) {
        const FieldName& row = table.rows[i];
        if (row.length != length || row.first != first) continue;
        // Names are nearly always written as the table spells them: their
        // few bytes are compared in place, cheaper than a call.
        size_t same = 0;
        while (same < length && name[same] == row.name[same]) same++;
        if (same == length || WordEqualsNoCase(name, length, row.name)) return row.field;
    }
    return kFieldNone;
}

// A field name as a save writes it, the row's name spelt exactly and its
// ":": the row's field, with `p` moved past the ":". kFieldNone, with `p`
// unchanged, for any other text, which LookUpField then reads. Names and
// their colon are found in one pass, as nearly every name is written so.
// The same field LookUpField gives: the names of a table differ in more
// than case, and none is one letter long.
Field WrittenField(const FieldTable& table, const char*& p) {
    int c = uchar(*p);
    if (!IsUpper(c)) return kFieldNone;
    for (int i = table.byLetter[c - 'A']; i >= 0; i = table.nextByLetter[i]) {
        const char* name = table.rows[i].name;
        size_t n = 1;
        while (name[n] && p[n] == name[n]) n++;
        if (!name[n] && p[n] == ':') {
            p += n + 1;
            return table.rows[i].field;
        }
    }
    return kFieldNone;
}

enum ValueKind { kValueLength, kValueAngle, kValueX, kValueY };

// Reads one value into the cell (none: read and dropped) and answers the
// delimiter after it.
int ReadValue(RecordIn& r, Cell* cell, const char*& p, ValueKind kind) {
    const char* before = p;
    switch (kind) {
    case kValueLength: ReadUnitValue(r.head, cell, p, r.units); break;
    case kValueAngle: ReadAngleValue(cell, p); break;
    case kValueX:
        ReadUnitValue(r.head, cell, p, r.units);
        SettleCoordinate(cell, r.dx);
        break;
    case kValueY:
        ReadUnitValue(r.head, cell, p, r.units);
        SettleCoordinate(cell, r.dy);
        break;
    }
    return DelimiterBefore(before, p);
}

// Reads up to four coordinates x1,y1;x2,y2 into the cells of those codes,
// stopping where the text holds fewer.
// A new item holds the four cells already: they are found in one walk, as
// FindSubCell finds each (its first cell of the code). Any missing is made
// by AttributeCell only when its value is there.
void ReadBox(RecordIn& r, Cell* owner, const char*& p, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    const uint8_t codes[4] = {x1, y1, x2, y2};
    const int expected[3] = {',', ';', ','};
    Cell* cells[4] = {};
    int found = 0;
    for (Cell* c = owner->link; c && found < 4; c = c->link)
        for (int i = 0; i < 4; i++)
            if (!cells[i] && c->tag == codes[i]) {
                cells[i] = c;
                found++;
                break;
            }
    for (int i = 0; i < 4; i++) {
        Cell* cell = cells[i] ? cells[i] : AttributeCell(owner, codes[i]);
        int delimiter = ReadValue(r, cell, p, i % 2 ? kValueY : kValueX);
        if (i < 3 && delimiter != expected[i]) return;
    }
}

void ReadPoint(RecordIn& r, Cell* owner, const char*& p, uint8_t x, uint8_t y) {
    if (ReadValue(r, AttributeCell(owner, x), p, kValueX) == ',') ReadValue(r, AttributeCell(owner, y), p, kValueY);
}

// A pair of values; one value alone sets both cells.
void ReadPair(RecordIn& r, Cell* first, Cell* second, const char*& p, ValueKind kind) {
    if (ReadValue(r, first, p, kind) == ',') {
        ReadValue(r, second, p, kind);
    } else if (first && second) {
        second->subType = first->subType;
        second->a = first->a;
        second->b = first->b;
    }
}

// Continues a fill's outline after its last vertex pair with the points of
// the text, until a point is followed by a blank, a control character or
// the end of the line (so a line may end in ";"). The end of the outline is
// found once per line; later Vertices fields of the line continue there.
void ReadFillVertices(RecordIn& r, Cell* item, const char*& p) {
    Cell* after = r.outlineEnd;
    if (!after) {
        after = item;
        for (Cell* c = item->link; c && c->tag != 0; c = c->link) after = c;
        for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v)) after = v->link;
    }
    while (true) {
        Cell* x = ChainAppend(after, kLineVertexX);
        Cell* y = x ? ChainAppend(x, kLineVertexY) : nullptr;
        if (!y) {
            if (x) {
                after->link = x->link;
                FreeCell(x);
            }
            break;
        }
        after = y;
        ReadValue(r, x, p, kValueX);
        int delimiter = ReadValue(r, y, p, kValueY);
        if (delimiter == ' ' || uchar(*p) <= ' ') break;
    }
    r.outlineEnd = after;
}

// The rest of the line (up to CR, LF or the end).
std::string RestOfLine(const char*& p) {
    const char* start = p;
    while (*p && *p != '\r' && *p != '\n') p++;
    return std::string(start, size_t(p - start));
}

// A bare word up to a blank or control character.
std::string BareWord(const char*& p) {
    const char* start = p;
    while (uchar(*p) > ' ') p++;
    return std::string(start, size_t(p - start));
}

bool AllDigits(const std::string& word) {
    for (char c : word)
        if (!IsDigit(uchar(c))) return false;
    return true;
}

// A number, or an AnchorCodes word (no match: 0, "BL").
int ReadAnchor(const char*& p) {
    if (IsDigit(uchar(*p))) return ReadInt(p) & 0x0F;
    std::string word = BareWord(p);
    for (int code = kAnchorCodeCount - 1; code >= 1; code--)
        if (WordEqualsNoCase(word.c_str(), word.size(), kAnchorCodeWords[code])) return code;
    return 0;
}

// A Line's style: a number, or one of the style words.
int ReadLineStyle(const char*& p) {
    if (!IsLetter(*p)) return ReadInt(p);
    std::string word = BareWord(p);
    for (int style = 1; style < 4; style++)
        if (WordEqualsNoCase(word.c_str(), word.size(), kLineStyleWords[style])) return style;
    return 0;
}

int ReadFont(RecordIn& r, const char*& p) {
    if (*p != '"') return ReadInt(p);
    std::string name;
    ReadWordText(name, p);
    const char* slotNames[kFontTableSlots];
    for (int i = 0; i < kFontTableSlots; i++) slotNames[i] = FontTable[i].name;
    return FindFont(r.head, name.c_str(), 1, slotNames);
}

// A PixelArray's name: quoted up to the closing quote, taken as it stands
// (a path keeps its backslashes); unquoted the rest of the line.
bool ReadPixelArrayName(Cell* item, const char*& p) {
    if (*p != '"') {
        SetOwnerText(item, RestOfLine(p));
        return false;
    }
    const char* start = ++p;
    while (*p && *p != '"') p++;
    std::string name(start, size_t(p - start));
    if (*p == '"') p++;
    SetOwnerText(item, name);
    return true;
}

void SetPin(RecordIn& r, Cell* pin, const char*& p) {
    if (!pin) return;
    std::string word;
    bool quoted = *p == '"';
    if (quoted) ReadWordText(word, p);
    else word = BareWord(p);
    pin->a.u = 0;
    pin->b.u = 0;
    if (!quoted && AllDigits(word)) pin->a.i = ParseInt(word.c_str());
    else pin->b.cell = GetPinName(r.head, word.c_str(), r.cursors);
}

// A component parameter: the HeaderRecord of sub-type n in the inner list
// after the ComponentHeader, made at its place by number. A text of blanks
// and tabs alone is none: a save writes a parameter without its trailing
// ones, and an empty one reads as no parameter.
void SetParameter(Cell* header, int number, const std::string& text) {
    if (text.find_first_not_of(" \t") == std::string::npos) return;
    Cell* place = NextMember(header);
    while (place->tag == kTagHeaderRecord && place->subType >= 1 && place->subType < number) place = NextMember(place);
    Cell* record = place;
    if (!(place->tag == kTagHeaderRecord && place->subType == number)) {
        record = AllocTaggedCell(kTagHeaderRecord | (uint32_t(number) << 8));
        if (!record) return;
        ListInsertBefore(record, place);
    }
    FreeChain(record);
    StoreCellText(record, text.c_str());
}

// Reads one field of an item record; false when the field ends the record.
bool ReadItemField(RecordIn& r, Cell* item, Field field, const char* name, const char*& p) {
    switch (field) {
    case kFieldNone: break;
    case kFieldLayer: {  // PixelArrays and data files take bare names and numbers
        bool named = ItemKind(item) == kItemPixelArray || r.form == kRecordFormFile;
        item->value = uint16_t(ReadLayerRef(r.head, p, named ? kLayerRefNamed : kLayerRefShort, r.defaultLayer, r.cursors));
        break;
    }
    case kFieldOrigin:
        item->subType = uint8_t((item->subType & 0x0F) | ((ReadInt(p) & 0x0F) << kItemOriginShift));
        break;
    case kFieldStyle:
        item->subType = uint8_t((item->subType & 0xF0) | (ReadLineStyle(p) & 0x0F));
        break;
    case kFieldColor:
        if (Cell* color = AttributeCell(item, kLineColor)) {
            color->a.u = ReadHex(p);
            color->b.i = -1;
        }
        break;
    case kFieldWidth: ReadValue(r, AttributeCell(item, kLineWidth), p, kValueLength); break;
    case kFieldBulge: ReadValue(r, AttributeCell(item, kLineBulge), p, kValueAngle); break;
    case kFieldLineVertices: ReadBox(r, item, p, kLineX1, kLineY1, kLineX2, kLineY2); break;
    case kFieldFillVertices: ReadFillVertices(r, item, p); break;
    case kFieldBounds: ReadBox(r, item, p, kLineX1, kLineY1, kLineX2, kLineY2); break;
    case kFieldSignal: {
        char signal[kSignalNameLimit + 1];
        ReadField(signal, p, ' ', int(sizeof signal));
        if (Cell* record = GetSignalName(r.head, signal, r.cursors))
            if (Cell* cell = AttributeCell(item, kLineSignal)) cell->b.cell = record;
        break;
    }
    case kFieldData: SetOwnerText(item, RestOfLine(p)); return false;
    case kFieldCenter: ReadPoint(r, item, p, kArcCenterX, kArcCenterY); break;
    case kFieldRadius: ReadValue(r, AttributeCell(item, kArcRadius), p, kValueLength); break;
    case kFieldStart: ReadValue(r, AttributeCell(item, kArcStart), p, kValueAngle); break;
    case kFieldSweep: ReadValue(r, AttributeCell(item, kArcSweep), p, kValueAngle); break;
    case kFieldEccentricity: ReadDecimalField(AttributeCell(item, kArcEccentricity), p); break;
    case kFieldArcRotation: ReadValue(r, AttributeCell(item, kArcRotation), p, kValueAngle); break;
    case kFieldSpiralVertices: ReadBox(r, item, p, kSpiralX1, kSpiralY1, kSpiralX2, kSpiralY2); break;
    case kFieldRadii:
    case kFieldAngles: {
        // A spiral given by its end points takes no radii or angles.
        if (FindSubCell(item, kSpiralX1)) return false;
        bool hasRadii = FindSubCell(item, kSpiralAngle1) != nullptr;
        if (field == kFieldRadii) {
            Cell* r1 = AttributeCell(item, kSpiralRadius1);
            Cell* r2 = AttributeCell(item, kSpiralRadius2);
            AttributeCell(item, kSpiralAngle1);
            AttributeCell(item, kSpiralAngle2);
            ReadPair(r, r1, r2, p, kValueLength);
        } else if (hasRadii) {
            ReadPair(r, AttributeCell(item, kSpiralAngle1), AttributeCell(item, kSpiralAngle2), p, kValueAngle);
        } else {
            ReadPair(r, nullptr, nullptr, p, kValueAngle);   // no Radii before them: dropped
        }
        break;
    }
    case kFieldPadType: {
        int type = *p == 'S' ? kPadSurface : 0;
        if (*p) p++;
        type |= ReadInt(p) & kPadShapeMask;
        item->subType = uint8_t((item->subType & 0xF0) | type);
        break;
    }
    case kFieldSize: ReadPair(r, AttributeCell(item, kPadSizeX), AttributeCell(item, kPadSizeY), p, kValueLength); break;
    case kFieldHole: ReadValue(r, AttributeCell(item, kPadHole), p, kValueLength); break;
    case kFieldRotation: ReadValue(r, AttributeCell(item, kPadRotation), p, kValueAngle); break;
    case kFieldPin: SetPin(r, AttributeCell(item, kPadPin), p); break;
    case kFieldInsertionPoint: ReadPoint(r, item, p, kTextX, kTextY); break;
    case kFieldHeight: ReadValue(r, AttributeCell(item, kTextHeight), p, kValueLength); break;
    case kFieldLength: ReadValue(r, AttributeCell(item, kTextLength), p, kValueLength); break;
    case kFieldAnchor:
        if (Cell* format = AttributeCell(item, kTextFormat)) format->a.u = uint64_t(ReadAnchor(p));
        break;
    case kFieldFont:
        if (Cell* format = AttributeCell(item, kTextFormat))
            format->b.u = (format->b.u & ~uint64_t(kTextFontMask)) | (uint32_t(ReadFont(r, p)) & kTextFontMask);
        break;
    case kFieldTextStyle:
        if (Cell* format = AttributeCell(item, kTextFormat))
            format->b.u = (format->b.u & ~(uint64_t(0xFFFF) << kTextStyleShift)) |
                          (uint64_t(uint32_t(ReadInt(p)) & 0xFFFF) << kTextStyleShift);
        break;
    case kFieldAspect: ReadDecimalField(AttributeCell(item, kTextAspect), p); break;
    case kFieldTextArc: ReadValue(r, AttributeCell(item, kTextArc), p, kValueLength); break;
    case kFieldResolution:
        if (Cell* resolution = AttributeCell(item, kPixResolution)) {
            ReadValue(r, resolution, p, kValueLength);
            if (IsRatioCell(resolution)) {
                double value = GetCellValue(resolution);
                resolution->a = WordOf(value);
                resolution->b.u = 0;
                resolution->subType = ValueSubType(6, ValueUnit(resolution));
            }
        }
        break;
    case kFieldPixAnchor:
        if (Cell* slot = AttributeCell(item, kSlotCurrentImage)) slot->subType = uint8_t(ReadAnchor(p));
        break;
    case kFieldPixWidth:
    case kFieldPixHeight:
        if (Cell* slot = AttributeCell(item, kSlotCurrentImage)) {
            uint64_t n = uint16_t(ReadInt(p));
            int shift = field == kFieldPixWidth ? 0 : 16;
            slot->a.u = (slot->a.u & ~(uint64_t(0xFFFF) << shift)) | (n << shift);
        }
        break;
    case kFieldPixName: return ReadPixelArrayName(item, p);
    case kFieldFlags: item->value = uint16_t(ReadInt(p)); break;
    case kFieldCompBounds:
        if (Cell* header = ComponentHeaderOf(item)) ReadBox(r, header, p, kCompX1, kCompY1, kCompX2, kCompY2);
        break;
    case kFieldCompRotation:
        if (Cell* header = ComponentHeaderOf(item)) ReadValue(r, AttributeCell(header, kCompRotation), p, kValueAngle);
        break;
    case kFieldCompName: {
        Cell* header = ComponentHeaderOf(item);
        std::string word;
        ReadWordText(word, p);
        if (header) SetOwnerText(header, word);
        if (*p != '"') break;
        // A quoted word right behind the name: the rest of the line is the
        // parameters in order.
        for (int number = 1; *p && number <= kPinLabelCount; number++) {
            ReadWordText(word, p);
            if (header) SetParameter(header, number, word);
        }
        return false;
    }
    case kFieldParameter: {
        std::string word;
        ReadWordText(word, p);
        if (Cell* header = ComponentHeaderOf(item)) SetParameter(header, name[1] - '0', word);
        break;
    }
    case kFieldCompLayer: {  // read from data files only
        Cell* header = ComponentHeaderOf(item);
        if (r.form != kRecordFormFile || !header) SkipValue(p);
        else header->value = uint16_t(ReadLayerRef(r.head, p, kLayerRefNamed, 0, r.cursors));
        break;
    }
    case kFieldEndInsertionPoint: ReadPoint(r, item, p, kCompX, kCompY); break;
    }
    return true;
}

}  // namespace

void ReadRecordFields(RecordIn& r, Cell* owner, RecordFieldSet set, const char* fields) {
    static const FieldTable kTables[] = {
        Fields(kLineFields),       Fields(kFillFields),      Fields(kArcFields),
        Fields(kSpiralFields),     Fields(kPadFields),       Fields(kTextFields),
        Fields(kPixelArrayFields), Fields(kComponentFields), Fields(kEndCompFields),
    };
    const FieldTable& table = kTables[set];
    const char* p = fields;
    while (true) {
        while (*p == ' ') p++;
        const char* name = p;
        Field field = WrittenField(table, p);
        if (field == kFieldNone) {
            size_t length;
            if (!NextFieldName(p, name, length)) return;
            field = LookUpField(table, name, length);
            if (field == kFieldNone) {
                SkipValue(p);
                continue;
            }
        }
        if (!ReadItemField(r, owner, field, name, p)) return;
    }
}
