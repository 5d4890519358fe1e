// The fields of header record lines: writing one field's value from a
// record's sub-cells and reading one back, by the kind of value its table
// row names, plus the cell helpers the header record modules share. Which
// records have which fields is headerrecords.cpp's.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/headerparts.h"
#include "format/recordparts.h"
#include "format/values.h"
#include "core/editwindow.h"

namespace {

using uchar = unsigned char;

constexpr int kCellNameLimit = 7;       // names kept in words A and B
constexpr int kWordNameLimit = 64;      // isolation set-up names
constexpr int kPathNameLimit = 240;     // the path isolation's output name
constexpr int kUnitLimit = 15;          // the highest unit index
constexpr uint8_t kUnitFactorTag = 3;
constexpr uint8_t kUnitNameTag = 15;
constexpr uint8_t kGridDecimalTag = 4;

std::string FieldPrefix(const HeaderField& f) { return std::string(" ") + f.name + ":"; }

// A Layer line read from a data file makes a layer of its own at the number
// after the last one (before the ratsnest layer), with the cells a layer
// GetLayerByName makes has, whether another layer has its name or it has
// none (`name` comes trimmed); nothing when that number is the ratsnest layer's.
void AddLayerOfLine(Cell* head, uint8_t type, uint32_t screen, uint32_t print, const std::string& name) {
    uint32_t next = 0;
    for (const Cell* layer : LayerRecords(head))
        if (layer->value != kRatnestLayer) next = uint32_t(layer->value) + 1;
    if (next >= kRatnestLayer) return;
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, uint16_t(next));
    if (!record) return;
    Cell* cell = ChainAppendFields(record, kLayerCodeScreen, type, 0, WordOfInt(screen), WordOfInt(-1));
    if (cell) cell = ChainAppendValue(cell, kLayerCodePrint, 0, WordOfInt(print), WordOfInt(0));
    if (cell && !name.empty()) StoreCellText(cell, name.c_str());
}

const Cell* SubCellOr0(Cell* record, uint8_t tag) {
    const Cell* cell = FindSubCell(record, tag);
    return cell ? cell : &ZeroCell;
}

void PutCoordinate(HeaderOut& w, const char* prefix, const Cell* cell) {
    FormatCoordinate(w.context, w.out, GetCellValue(cell), prefix);
}

const HeaderField* LookUpField(HeaderFields fields, const char* name, size_t length) {
    for (int i = 0; i < fields.count; i++) {
        const HeaderField& row = fields.rows[i];
        if (row.flags & kFieldWriteOnly) continue;
        if (WordEqualsNoCase(name, length, row.name)) return &row;
        if (length == 1 && row.alias && FoldCase(uchar(name[0])) == row.alias) return &row;
    }
    return nullptr;
}



int ReadLength(HeaderIn& r, Cell* cell, const char*& p) {
    const char* before = p;
    ReadUnitValue(r.head, cell, p);
    return DelimiterBefore(before, p);
}

int ReadAngle(Cell* cell, const char*& p) {
    const char* before = p;
    ReadAngleValue(cell, p);
    return DelimiterBefore(before, p);
}

int ReadWhole(const char*& p, int32_t& n) {
    const char* before = p;
    n = ReadInt(p);
    return DelimiterBefore(before, p);
}

// A word up to a blank or control character; at most `limit` characters
// are kept, the rest is passed over.
std::string BareWord(const char*& p, size_t limit) {
    const char* start = p;
    while (uchar(*p) > ' ') p++;
    return std::string(start, std::min(size_t(p - start), limit));
}

std::string RestOfLine(const char*& p) {
    const char* start = p;
    while (*p && *p != '\r' && *p != '\n') p++;
    return std::string(start, size_t(p - start));
}

bool AllDigits(const std::string& word) {
    for (char c : word)
        if (!IsDigit(uchar(c))) return false;
    return true;
}

// Reads values into new cells of the tag, one after the other behind the
// attribute cells, while each is followed by ",".
void ReadWholeList(Cell* record, HeaderValue value, uint8_t tag, const char*& p) {
    Cell* after = LastAttribute(record);
    uint16_t position = 0;
    for (const Cell* c = record->link; c; c = c->link) position += c->tag == tag;
    int delimiter;
    do {
        int32_t n;
        delimiter = ReadWhole(p, n);
        Cell* cell = ChainAppend(after, tag);
        if (!cell) continue;
        after = cell;
        if (value == kValueLayerValues) {
            cell->value = uint16_t(n);
        } else {
            cell->a.i = n;
            if (value == kValueColumns) cell->value = position++;
        }
    } while (delimiter == ',');
}

// Points x "," y appended as pairs of cells while a point is followed by ";"
// and more text: a list may end in ";" before a blank or the end of the line,
// as a fill's may, and the field after it is not read as another point.
void ReadVertices(HeaderIn& r, Cell* record, const HeaderField& f, const char*& p) {
    Cell* after = LastAttribute(record);
    int delimiter;
    do {
        Cell* x = ChainAppend(after, f.tags[0]);
        Cell* y = x ? ChainAppend(x, f.tags[1]) : nullptr;
        if (y) after = y;
        ReadLength(r, y ? x : nullptr, p);
        delimiter = ReadLength(r, y, p);
        if (!y && x) {   // the pool gave out: no half pair stays
            after->link = x->link;
            FreeCell(x);
        }
    } while (delimiter == ';' && uchar(*p) > ' ');
}

// Up to four values x1,y1;x2,y2, stopping where the text holds fewer.
void ReadBox(HeaderIn& r, Cell* record, const HeaderField& f, const char*& p, int count) {
    static const int kExpected[3] = {',', ';', ','};
    for (int i = 0; i < count; i++) {
        int delimiter = ReadLength(r, AttributeOf(record, f.tags[i]), p);
        if (i + 1 < count && delimiter != kExpected[i]) return;
    }
}

void ReadPair(HeaderIn& r, Cell* record, const HeaderField& f, const char*& p) {
    Cell* first = AttributeOf(record, f.tags[0]);
    Cell* second = AttributeOf(record, f.tags[1]);
    int delimiter = f.value == kValueAnglePair ? ReadAngle(first, p) : ReadLength(r, first, p);
    if (delimiter == ',') {
        if (f.value == kValueAnglePair) ReadAngle(second, p);
        else ReadLength(r, second, p);
    } else if (first && second) {
        second->subType = first->subType;
        second->a = first->a;
        second->b = first->b;
    }
}

void ReadPin(HeaderIn& r, Cell* pin, const char*& p) {
    std::string word;
    bool quoted = *p == '"';
    if (quoted) ReadWordText(word, p);
    else word = BareWord(p, std::string::npos);
    if (!pin) return;
    pin->a.u = 0;
    pin->b.u = 0;
    if (!quoted && AllDigits(word)) pin->a.i = ParseInt(word.c_str());
    else pin->b.cell = GetPinName(r.head, word.c_str(), r.cursors);
}

int ReadAnchor(const char*& p) {
    if (IsDigit(uchar(*p))) return ReadInt(p) & 0x0F;
    std::string word = BareWord(p, std::string::npos);
    for (int code = kAnchorCodeCount - 1; code >= 1; code--)
        if (WordEqualsNoCase(word.c_str(), word.size(), kAnchorCodeWords[code])) return code;
    return 0;
}

// A font by name: a FontTable slot, or a document font found or made.
int FontByName(HeaderIn& r, const std::string& name) {
    const char* slotNames[kFontTableSlots];
    for (int i = 0; i < kFontTableSlots; i++) slotNames[i] = FontTable[i].name;
    return FindFont(r.head, name.c_str(), 1, slotNames);
}

int ReadFontNumber(HeaderIn& r, const char*& p) {
    if (*p != '"') return ReadInt(p);
    std::string name;
    ReadWordText(name, p);
    return FontByName(r, name);
}

// A unit's number into `value`: a ratio of two floats (precision 15, each
// part as its save reads back) when "/" follows its leading digits and
// points, else a decimal with its own precision, as the writer writes them.
void ReadUnitFactor(Cell* value, const char*& p) {
    const char* q = p;
    while (*q == ' ') q++;
    while (IsDigit(uchar(*q)) || *q == '.') q++;
    if (*q != '/') {
        ReadDecimalValue(value, p);
        return;
    }
    double numerator = ReadDecimalValue(nullptr, p);
    p++;
    double denominator = ReadDecimalValue(nullptr, p);
    value->subType = kRatioPrecision;
    StoreUnitRatio(value, numerator, denominator);
}

// The default unit: its number (a ratio kept as it is; a decimal gives its
// precision, the value itself is always 1) and its name from the word right
// after it.
void ReadUnitDefault(Cell* record, const char*& p) {
    Cell* factor = AttributeOf(record, kUnitFactorTag);
    Cell* name = AttributeOf(record, kUnitNameTag);
    Cell value = {};
    ReadUnitFactor(&value, p);
    std::string word = BareWord(p, std::string::npos);
    SettleDefaultUnitFactor(&value);
    if (factor) {
        factor->subType = value.subType;
        factor->a = value.a;
        factor->b = value.b;
    }
    if (name) {
        std::string kept = UnitNameOf(word.data(), word.size());
        SetCellName(name, kept.data(), kept.size());
    }
}

// The further units: each a number with its name right after it, "," between
// units. They take the indexes after those the record has; what would go
// beyond index 15 is passed over.
void ReadUnitTable(Cell* record, const char*& p) {
    int index = 0;
    for (const Cell* c = record->link; c; c = c->link) index += c->tag == kUnitFactorTag;
    while (true) {
        Cell value = {};
        ReadUnitFactor(&value, p);
        const char* start = p;
        while (uchar(*p) > ' ' && *p != ',') p++;
        if (index <= kUnitLimit) {
            Cell* factor = AppendAttribute(record, kUnitFactorTag);
            Cell* name = factor ? AppendAttribute(record, kUnitNameTag) : nullptr;
            if (name) {
                factor->subType = value.subType;
                factor->a = value.a;
                factor->b = value.b;
                factor->value = name->value = uint16_t(index);
                std::string kept = UnitNameOf(start, size_t(p - start));
                SetCellName(name, kept.data(), kept.size());
            }
        }
        index++;
        if (*p != ',') return;
        p++;
    }
}

void ReadGridTable(HeaderIn& r, Cell* record, const char*& p) {
    Cell* after = LastAttribute(record);
    while (*p == ' ') p++;
    while (uchar(*p) > ' ') {
        Cell* cell = ChainAppend(after, kGridDecimalTag);
        if (cell) after = cell;
        if (ReadGridSnapValue(r.head, cell, p) != ',') return;
    }
}

// A layer colour: "+" or nothing for a shown layer, "-" adds 0x1000000 to
// six digits. More digits than six hold the whole colour word (the writer
// uses eight for a high byte other than the hidden bit): taken as they are.
uint32_t ReadLayerColour(const char*& p) {
    while (*p == ' ') p++;
    uint32_t hidden = 0;
    if (*p == '+') {
        p++;
    } else if (*p == '-') {
        p++;
        hidden = 0x1000000;
    }
    uint32_t colour = ReadHex(p);
    return colour > kLayerColourHidden ? colour : colour + hidden;
}

// Reads one field; false when it ran to the end of the line.
bool ReadOneField(HeaderIn& r, Cell* record, const HeaderField& f, const char*& p) {
    int32_t n;
    switch (f.value) {
    case kValueLength:
    case kValueCoordinate: ReadUnitValue(r.head, AttributeOf(record, f.tags[0]), p); break;
    case kValueScale:
    case kValuePlain: ReadDecimalField(AttributeOf(record, f.tags[0]), p); break;
    case kValueAngle: ReadAngleValue(AttributeOf(record, f.tags[0]), p); break;
    case kValueHex4:
    case kValueHex6:
    case kValueHex8: {
        uint32_t hex = ReadHex(p);
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->a.u = hex;
        break;
    }
    case kValueWhole:
    case kValueLayer:
        ReadWhole(p, n);
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->a.i = n;
        break;
    case kValueSignal: {
        char name[kSignalNameLimit + 1];
        ReadField(name, p, ' ', int(sizeof name));
        Cell* signal = GetSignalName(r.head, name, r.cursors);
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->b.cell = signal;
        break;
    }
    case kValueYes: {
        std::string word = BareWord(p, std::string::npos);
        bool yes = WordEqualsNoCase(word.c_str(), word.size(), "Yes") || word == "1";
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->a.u = yes;
        break;
    }
    case kValueLayerList:
    case kValueLayerValues:
    case kValueColumns: ReadWholeList(record, f.value, f.tags[0], p); break;
    case kValueBomFile: {
        int kind = ReadInt(p);
        std::string name = BareWord(p, kCellNameLimit);
        if (Cell* cell = AttributeOf(record, f.tags[0])) {
            cell->subType = uint8_t(kind);
            SetCellName(cell, name.data(), name.size());
        }
        break;
    }
    case kValuePoint: ReadBox(r, record, f, p, 2); break;
    case kValueBox: ReadBox(r, record, f, p, 4); break;
    case kValueVertices: ReadVertices(r, record, f, p); break;
    case kValuePair:
    case kValueAnglePair: ReadPair(r, record, f, p); break;
    case kValueRecordWhole: record->value = uint16_t(ReadInt(p)); break;
    case kValueRecordLayer:
        record->value = uint16_t(ReadLayerRef(r.head, p, kLayerRefNamed, record->value, r.cursors));
        break;
    case kValueIgnored: SkipValue(p); break;
    case kValueName: {
        std::string word;
        ReadWordText(word, p);
        word.resize(std::min(word.size(), size_t(r.key == kHeaderKeyPathIsolation ? kPathNameLimit : kWordNameLimit)));
        SetRecordText(record, word);
        break;
    }
    case kValueRestText: SetRecordText(record, RestOfLine(p)); return false;
    case kValuePrintFlags: {
        uint32_t flags = 0;
        int delimiter;
        for (int i = 0;; i++) {
            delimiter = ReadWhole(p, n);
            if (i < 4) flags |= uint32_t(n & 0xFF) << (8 * i);
            if (delimiter != ',') break;
        }
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->a.u = flags;
        break;
    }
    case kValuePrintColor:
        n = ReadInt(p);
        if (Cell* cell = AttributeOf(record, f.tags[0]))
            cell->a.u = (cell->a.u & ~uint64_t(0xFF0000)) | (uint64_t(n & 0xFF) << 16);
        break;
    case kValuePadType: {
        int type = *p == 'S' ? kPadSurface : 0;
        if (*p) p++;
        type |= ReadInt(p) & kPadShapeMask;
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->subType = uint8_t(type);
        break;
    }
    case kValuePin: ReadPin(r, AttributeOf(record, f.tags[0]), p); break;
    case kValueAnchor: {
        int anchor = ReadAnchor(p);
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->a.u = uint64_t(anchor);
        break;
    }
    case kValueFont: {
        int font = ReadFontNumber(r, p);
        if (Cell* cell = AttributeOf(record, f.tags[0]))
            cell->b.u = (cell->b.u & ~uint64_t(kTextFontMask)) | (uint32_t(font) & kTextFontMask);
        break;
    }
    case kValueTextStyle:
        n = ReadInt(p);
        if (Cell* cell = AttributeOf(record, f.tags[0]))
            cell->b.u = (cell->b.u & ~(uint64_t(0xFFFF) << kTextStyleShift)) |
                        (uint64_t(uint32_t(n) & 0xFFFF) << kTextStyleShift);
        break;
    case kValueUnitDefault: ReadUnitDefault(record, p); break;
    case kValueUnitTable: ReadUnitTable(record, p); break;
    case kValueGridCurrent: {
        Cell* first = record->link && record->link->tag != 0 ? record->link : AttributeOf(record, kGridDecimalTag);
        ReadGridSnapValue(r.head, first, p);
        break;
    }
    case kValueGridTable: ReadGridTable(r, record, p); break;
    case kValueLayerType: record->subType = uint8_t(ReadInt(p)); break;
    case kValueLayerColour:
        if (f.tags[0] == 0) record->a.u = ReadLayerColour(p);
        else record->b.u = ReadLayerColour(p);
        break;
    case kValueLayerName: {
        std::string name = RestOfLine(p);
        uint32_t screen = uint32_t(record->a.u), print = uint32_t(record->b.u);
        // The ratsnest layer is layer 0xFFFF whatever its line's place.
        if (r.layerPerLine && !NamesRatnestLayer(name))
            AddLayerOfLine(r.head, record->subType, screen, print, name.substr(0, name.find_last_not_of(" \t") + 1));
        else
            GetLayerByName(r.head, record->subType, screen, print, name.c_str(), r.cursors);
        return false;
    }
    case kValueFontName: {
        FontByName(r, RestOfLine(p));
        return false;
    }
    case kValueGerberSuffix: {
        std::string suffix = BareWord(p, kCellNameLimit);
        if (Cell* cell = AttributeOf(record, f.tags[0])) SetCellName(cell, suffix.data(), suffix.size());
        break;
    }
    case kValueSubType:
        n = ReadInt(p);
        if (Cell* cell = AttributeOf(record, f.tags[0])) cell->subType = uint8_t(n);
        break;
    }
    return true;
}

// Writes every cell of a list where its first cell stands.
void PutList(HeaderOut& w, Cell* record, const HeaderField& f) {
    PutText(w, FieldPrefix(f).c_str());
    bool first = true;
    for (const Cell* c = record->link; c && c->tag != 0; c = c->link) {
        if (c->tag != f.tags[0]) continue;
        if (!first) PutChar(w.out, ',');
        first = false;
        switch (f.value) {
        case kValueLayerValues: PutLayerNumber(w, nullptr, c->value); break;
        case kValueLayerList: PutLayerNumber(w, nullptr, int32_t(c->a.i)); break;
        default: AppendInt(w.out, int32_t(c->a.i)); break;
        }
    }
}

void PutVertices(HeaderOut& w, Cell* record, const HeaderField& f) {
    bool first = true;
    for (const Cell* c = record->link; c && c->tag != 0; c = c->link) {
        if (c->tag != f.tags[0] || !c->link || c->link->tag != f.tags[1]) continue;
        PutCoordinate(w, first ? " Vertices:" : ";", c);
        PutCoordinate(w, ",", c->link);
        first = false;
    }
}

void PutField(HeaderOut& w, Cell* record, const Cell* c, const HeaderField& f) {
    std::string prefix = FieldPrefix(f);
    switch (f.value) {
    case kValueLength: FormatLength(w.context, w.out, c, prefix.c_str()); break;
    case kValueCoordinate:
    case kValueScale: PutCoordinate(w, prefix.c_str(), c); break;
    case kValueAngle: FormatAngleValue(w.out, c, prefix.c_str()); break;
    case kValuePlain: FormatPlainValue(w.out, c, prefix.c_str()); break;
    case kValueHex4:
    case kValueHex6:
    case kValueHex8:
        PutText(w, prefix.c_str());
        AppendHex(w.out, uint32_t(c->a.u), f.value == kValueHex4 ? 4 : f.value == kValueHex6 ? 6 : 8);
        break;
    case kValueWhole: PutWholeNumber(w, prefix.c_str(), int32_t(c->a.i)); break;
    case kValueLayer: PutLayerNumber(w, prefix.c_str(), int32_t(c->a.i)); break;
    case kValueSignal:
        if (c->b.cell) PutSignalName(w.out, prefix.c_str(), c->b.cell);
        break;
    case kValueYes:
        if (c->a.u) PutText(w, (prefix + "Yes").c_str());
        break;
    case kValueBomFile:
        PutWholeNumber(w, prefix.c_str(), c->subType);
        PutChar(w.out, ',');
        PutBareName(w, CellName(c));
        break;
    case kValuePoint:
        PutCoordinate(w, prefix.c_str(), c);
        PutCoordinate(w, ",", SubCellOr0(record, f.tags[1]));
        break;
    case kValueBox:
        PutCoordinate(w, prefix.c_str(), c);
        PutCoordinate(w, ",", SubCellOr0(record, f.tags[1]));
        PutCoordinate(w, ";", SubCellOr0(record, f.tags[2]));
        PutCoordinate(w, ",", SubCellOr0(record, f.tags[3]));
        break;
    case kValueSubType: PutWholeNumber(w, prefix.c_str(), c->subType); break;
    case kValueGerberSuffix:
        PutText(w, prefix.c_str());
        PutBareName(w, CellName(c));
        break;
    case kValuePrintFlags: {
        uint32_t flags = uint32_t(c->a.u);
        int highest = 0;
        for (int i = 1; i < 4; i++)
            if ((flags >> (8 * i)) & 0xFF) highest = i;
        PutText(w, prefix.c_str());
        for (int i = 0; i <= highest; i++) {
            if (i) PutChar(w.out, ',');
            AppendInt(w.out, int32_t((flags >> (8 * i)) & 0xFF));
        }
        break;
    }
    default: break;   // the lists, the vertices and the text are written whole elsewhere
    }
}

bool IsListValue(HeaderValue value) {
    return value == kValueLayerList || value == kValueLayerValues || value == kValueColumns || value == kValueVertices;
}

}  // namespace

// ---- Cells

Cell* AttributeOf(Cell* record, uint8_t tag) {
    if (Cell* found = FindSubCell(record, tag)) return found;
    return AppendAttribute(record, tag);
}

Cell* AppendAttribute(Cell* record, uint8_t tag) { return ChainAppend(LastAttribute(record), tag); }

int DropAttributes(Cell* record, uint8_t tag) {
    if (!record) return 0;
    int dropped = 0;
    for (Cell* before = record; before->link;) {
        Cell* c = before->link;
        if (c->tag != tag) {
            before = c;
            continue;
        }
        before->link = c->link;
        FreeCell(c);
        dropped++;
    }
    return dropped;
}

void SetRecordText(Cell* record, const std::string& text) {
    Cell* last = DropChainText(record);
    if (!text.empty()) StoreCellText(last, text.c_str());
}

void SetCellName(Cell* cell, const char* text, size_t length) {
    char name[2 * sizeof(CellWord)] = {};
    std::memcpy(name, text, std::min(length, size_t(kCellNameLimit)));
    std::memcpy(&cell->a, name, sizeof(CellWord));
    std::memcpy(&cell->b, name + sizeof(CellWord), sizeof(CellWord));
}

std::string CellName(const Cell* cell) {
    char name[2 * sizeof(CellWord)];
    std::memcpy(name, &cell->a, sizeof(CellWord));
    std::memcpy(name + sizeof(CellWord), &cell->b, sizeof(CellWord));
    return std::string(name, strnlen(name, kCellNameLimit));
}

// ---- Writing

void PutText(HeaderOut& w, const char* text) { AppendText(w.out, text); }

void PutWholeNumber(HeaderOut& w, const char* prefix, int32_t n) {
    AppendText(w.out, prefix);
    AppendInt(w.out, n);
}

void PutLayerNumber(HeaderOut& w, const char* prefix, int32_t layer) {
    AppendText(w.out, prefix);
    bool renumbered = w.renumbering && w.renumbering->changed && layer >= 0 && layer <= 0xFFFF;
    AppendInt(w.out, renumbered ? RenumberedLayer(w.renumbering, uint16_t(layer)) : layer);
}

void PutLayerRef(HeaderOut& w, const char* prefix, const Cell* record) {
    AppendText(w.out, prefix);
    // A layer written by its name keeps it; one written by number is renumbered.
    FormatLayerRef(&w.out, record, 1, nullptr, w.renumbering);
}

void PutRestOfLine(HeaderOut& w, const char* prefix, const Cell* firstText) {
    AppendText(w.out, prefix);
    char* start = w.out.at;
    ReadCellText(w.out, firstText);
    for (char* c = start; c && c < w.out.at; c++)
        if (*c == '\r' || *c == '\n') *c = char(kLineBreakChar);
}

void PutWord(HeaderOut& w, const Cell* firstText, bool quoteDigits) {
    std::string text = ChainText(firstText);
    bool quote = text.empty() || text[0] == '"' || (quoteDigits && AllDigits(text));
    for (char c : text)
        if (uchar(c) <= ' ' || c == ',' || c == ';') quote = true;
    if (!quote) {
        AppendText(w.out, text.c_str());
        return;
    }
    PutChar(w.out, '"');
    ReadCellTextEscaped(w.out, firstText);
    PutChar(w.out, '"');
}

std::string UnitNameOf(const char* text, size_t length) {
    std::string name(text, std::min(length, size_t(kCellNameLimit)));
    for (char& c : name)
        if (uchar(c) <= ' ' || c == ',' || c == ';') c = '_';
    if (!name.empty() && (IsDigit(uchar(name[0])) || name[0] == '.' || name[0] == '/')) name[0] = '_';
    return name;
}

void PutBareName(HeaderOut& w, const std::string& name) {
    std::string clean = name;
    for (char& c : clean)
        if (uchar(c) <= ' ' || c == ',' || c == ';') c = '_';
    AppendText(w.out, clean.c_str());
}

void PutChainFields(HeaderOut& w, Cell* record, HeaderFields fields) {
    // Only the first cell of a tag is written: it is the one the program
    // reads (an old file's option puts its new cells in front of the ones a
    // record held), and a list is written whole at its first cell.
    bool written[256] = {};
    for (Cell* c = record->link; c; c = c->link) {
        bool text = c->tag == 0;
        if (!text && written[c->tag]) continue;
        for (int i = 0; i < fields.count; i++) {
            const HeaderField& f = fields.rows[i];
            if ((f.flags & kFieldReadOnly) || (text != (f.value == kValueName)) || (!text && f.tags[0] != c->tag))
                continue;
            if (text) {
                PutText(w, FieldPrefix(f).c_str());
                PutWord(w, c, false);
            } else if (IsListValue(f.value)) {
                if (f.value == kValueVertices) PutVertices(w, record, f);
                else PutList(w, record, f);
            } else {
                PutField(w, record, c, f);
            }
        }
        if (text) return;
        written[c->tag] = true;
    }
}

// ---- Reading

void ReadHeaderFields(HeaderIn& r, Cell* record, HeaderFields fields, const char* text) {
    const char* p = text;
    const char* name;
    size_t length;
    while (NextFieldName(p, name, length)) {
        const HeaderField* f = LookUpField(fields, name, length);
        if (!f) {
            SkipValue(p);
            continue;
        }
        if (!ReadOneField(r, record, *f, p)) return;
    }
}
