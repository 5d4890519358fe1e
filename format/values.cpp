// The value encoding of the native text format: ValueCells written in their
// units and precisions, typed or stored values read back with their units,
// and layer references. Unit tables are read from the document on every
// call rather than kept in a process-wide copy, so documents on different
// threads, and a Units record that has just changed, can never be read with
// the wrong units.
#include "format/values.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/headerrecords.h"
#include "format/recordparts.h"

namespace {

using uchar = unsigned char;

constexpr uint8_t kTagUnitFactor = 3;    // Units record: a ValueCell, units per inch
constexpr uint8_t kTagUnitName = 15;     // Units record: the name in words A and B
constexpr uint8_t kTagGridDecimal = 4;   // Gridsnaps: a decimal value
constexpr uint8_t kTagGridRatio = 8;     // Gridsnaps: a ratio of two floats
constexpr int kMaxPrecision = 14;
constexpr int kUnitWordLength = 7;
constexpr int kGridUnitLength = 8;
constexpr int kLayerRefExits = 16;       // Components a layer look-up may leave

constexpr uchar kDegreeSign = 0xB0;
const char* const kAngleSuffix[4] = {nullptr, "\xB0", "R", "G"};

// ---- Units

// A unit name as a name cell holds it: up to 16 bytes in words A and B.
struct UnitName {
    char text[2 * sizeof(CellWord) + 1];
};

UnitName NameOfCell(const Cell* cell) {
    UnitName name;
    std::memcpy(name.text, &cell->a, sizeof(CellWord));
    std::memcpy(name.text + sizeof(CellWord), &cell->b, sizeof(CellWord));
    name.text[sizeof name.text - 1] = 0;
    return name;
}

bool IsWindowContext(const Cell* context) { return context && context->tag == 0; }
bool IsNodeContext(const Cell* context) { return context && context->tag == kTagDataFileNode; }

Cell* UnitsRecordOfNode(const Cell* node) {
    return node->link ? FindHeaderRecord(node->link, kHeaderKeyUnits) : nullptr;
}

// Factor and name of a unit index in a context: the window's table, or the
// first factor cell and the first name cell of that index in the node's
// Units record; factor 1 and no name when there is none.
struct UnitLook {
    double factor;
    UnitName name;
};

// A factor of 0 (or worse) would turn every length into 0 or an infinity:
// such a unit counts as inches, for writing as for reading.
double UsableFactor(double factor) { return std::isfinite(factor) && factor != 0.0 ? factor : 1.0; }

// A document without its own entry for an index has the units a length is
// read with: millimetres at index 1, inches elsewhere.
UnitLook LookUpUnit(Cell* context, int index) {
    UnitLook look = {1.0, {}};
    if (IsWindowContext(context)) {
        const UnitEntry& entry = WindowOfRingMember(context)->UnitsTable[index & 0x0F];
        look.factor = UsableFactor(entry.factor);
        size_t length = strnlen(entry.name, sizeof entry.name);
        std::memcpy(look.name.text, entry.name, length);
        look.name.text[length] = 0;
    } else if (IsNodeContext(context)) {
        if (index == 1) {
            look.factor = 25.4;
            std::memcpy(look.name.text, "mm", 3);
        }
        bool haveFactor = false;
        bool haveName = false;
        Cell* record = UnitsRecordOfNode(context);
        for (const Cell* c = record ? record->link : nullptr; c; c = c->link) {
            if (c->value != index) continue;
            if (c->tag == kTagUnitFactor && !haveFactor) {
                look.factor = UsableFactor(GetCellValue(c));
                haveFactor = true;
            } else if (c->tag == kTagUnitName && !haveName) {
                look.name = NameOfCell(c);
                haveName = true;
            }
        }
    }
    return look;
}

// Unit words are a few characters: compared in place, not by a call.
bool SameWord(const char* a, const char* b) {
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

// Whether the name a name cell holds, cut to kUnitWordLength characters, is
// the word; compared where the cell holds it (words A and B are one run of
// bytes), as every length with a unit word asks it.
bool NameCellIsWord(const Cell* cell, const char* word) {
    static_assert(offsetof(Cell, b) == offsetof(Cell, a) + sizeof(CellWord), "words A and B are one run");
    const char* stored = reinterpret_cast<const char*>(&cell->a);
    for (int i = 0; i < kUnitWordLength; i++) {
        if (stored[i] != word[i]) return false;
        if (!word[i]) return true;
    }
    return !word[kUnitWordLength];
}

// Which of the 16 units a length is read with (the inch mark at index 0 and
// "mm" at 25.4 at index 1, then what the DataFile's Units record sets, a
// later cell replacing an earlier one) is the first named by the word (cut
// to 7 characters, not empty); 0 when none is. `factor` receives its
// factor. Looked up per call: a record holds at most 32 cells.
int FindReadUnit(Cell* head, const char* word, double* factor) {
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyUnits) : nullptr;
    // Bit i of `named`: index i has a name cell; of `matching`: index i's
    // name is the word.
    uint32_t named = 0, matching = 0;
    for (const Cell* c = record ? record->link : nullptr; c; c = c->link) {
        if (c->tag != kTagUnitName) continue;
        uint32_t bit = 1u << (c->value & 0x0F);
        named |= bit;
        if (NameCellIsWord(c, word)) matching |= bit;
        else matching &= ~bit;
    }
    if (!(named & 1) && SameWord(word, "\"")) matching |= 1;
    if (!(named & 2) && SameWord(word, "mm")) matching |= 2;
    if (!*word) matching |= ~named & 0xFFFCu;   // the other unnamed units have an empty name
    if (!matching) {
        *factor = 1.0;
        return 0;
    }
    int index = std::countr_zero(matching);
    const Cell* last = nullptr;   // the factor cell that counts: the last of the index
    for (const Cell* c = record ? record->link : nullptr; c; c = c->link)
        if (c->tag == kTagUnitFactor && (c->value & 0x0F) == index) last = c;
    *factor = last ? UsableFactor(GetCellValue(last)) : index == 1 ? 25.4 : 1.0;
    return index;
}

// A cache serves one document: asked about another, it starts over.
void FollowUnitDocument(UnitWordCache* cache, const Cell* head) {
    if (cache->dataFile != head) *cache = UnitWordCache{head, 0, {}, {}, {}, false, 0};
}

// FindReadUnit through the run's cache of unit words, when there is one.
// The word (zero behind its end) is compared as one 8-byte number.
int FindReadUnitCached(Cell* head, const char (&word)[kUnitWordLength + 1], double* factor, UnitWordCache* cache) {
    if (!cache) return FindReadUnit(head, word, factor);
    FollowUnitDocument(cache, head);
    static_assert(sizeof word == sizeof(uint64_t), "a unit word and its end fit one number");
    uint64_t key;
    std::memcpy(&key, word, sizeof key);
    unsigned kept = std::min(cache->count, unsigned(kUnitWordCacheSize));
    for (unsigned i = 0; i < kept; i++) {
        if (cache->words[i] != key) continue;
        *factor = cache->factors[i];
        return cache->indexes[i];
    }
    int index = FindReadUnit(head, word, factor);
    unsigned slot = cache->count++ % kUnitWordCacheSize;
    cache->words[slot] = key;
    cache->indexes[slot] = index;
    cache->factors[slot] = *factor;
    return index;
}

// The unit a length of this index is written in: the one its written unit
// word reads back as. A document may hold an index that its Units record no
// longer names, or names as an earlier index does (Units read after the
// lengths that used the old table, a table edited since): written in that
// index's own unit, the length would reopen in another unit, or with its
// number taken in the default unit.
int WrittenUnit(Cell* context, int index) {
    if (index == 0) return 0;
    Cell* head = IsWindowContext(context) ? WindowOfRingMember(context)->ActiveDataFile
                 : IsNodeContext(context) ? context->link
                                          : nullptr;
    if (!head) return index;
    UnitName name = LookUpUnit(context, index).name;
    if (!name.text[0]) return 0;
    name.text[kUnitWordLength] = 0;   // the reader keeps this much of a unit word
    double factor;
    return FindReadUnit(head, name.text, &factor);
}

// ---- Number writing

int AppendPiece(OutCursor& out, const char* text) { return text && *text ? AppendText(out, text) : 0; }

// Makes a writer's whole text all or nothing: a value written in part (a
// prefix without its number, a number without its unit) reads back as
// another value, so what did not fit is taken back.
struct WholeValue {
    OutCursor& out;
    char* start;
    bool wasTruncated;
    explicit WholeValue(OutCursor& o) : out(o), start(o.at), wasTruncated(o.truncated) { out.truncated = false; }
    int Finish(int written) {
        bool cut = out.truncated;
        out.truncated = wasTruncated || cut;
        if (!cut) return written;
        out.at = start;
        if (out.at && out.at < out.end) *out.at = 0;
        return 0;
    }
};

// A ratio cell scaled by f: "a/b" trimmed to 4 decimals, or the compact
// numerator when the denominator is 0.
int AppendRatio(OutCursor& out, const Cell* cell, double f) {
    double numerator = double(RatioNumerator(cell)) * f;
    float denominator = RatioDenominator(cell);
    if (denominator == 0.0f) return AppendRealCompact(out, numerator, 6);
    int n = AppendRealTrimmed(out, numerator, 4);
    n += PutChar(out, '/');
    return n + AppendRealTrimmed(out, denominator, 4);
}

// ---- Number reading

// "-", digits, "." and digits. The value is what ReadReal makes of the same
// characters, so every reader of the format gets the same doubles.
struct Decimal {
    double value;
    int decimals;     // digits after the point, not clamped
    bool hasDigits;
};

// The counts come back through locals, not the fields of the answer: a
// field written through a reference and then read with its neighbour as one
// word stalls every number on the store.
Decimal ScanDecimal(const char*& cursor) {
    const char* p = cursor;
    bool minus = *p == '-';
    if (minus) p++;
    int digits = 0, decimals = 0;
    double value = ReadRealDigits(p, digits, decimals);
    cursor = p;
    if (digits <= 0) return Decimal{0.0, decimals, false};
    // A run beyond the largest double is kept as that, which a save writes
    // in digits that read back the same; infinity would be written as a
    // word that reads back as something else.
    if (value > DBL_MAX) value = DBL_MAX;
    return Decimal{minus ? -value : value, decimals, true};
}

// The number syntax shared by lengths and angles: numerator, an optional
// "/" and denominator, then a unit word (kept up to 7 characters) up to ";",
// ",", a blank or the end, whose delimiter is consumed.
struct ValueText {
    Decimal numerator;
    bool slash;
    Decimal denominator;
    char unit[kUnitWordLength + 1];
};

// The unit word after a number, up to ";", ",", a blank or the end; the
// delimiter is passed over. Keeps up to kUnitWordLength characters in
// `unit` and answers how many.
int ScanUnitWord(const char*& cursor, char (&unit)[kUnitWordLength + 1]) {
    const char* p = cursor;
    int length = 0;
    while (*p && *p != ';' && *p != ',' && *p != ' ') {
        if (length < kUnitWordLength) unit[length++] = *p;
        p++;
    }
    unit[length] = 0;
    if (*p) p++;
    cursor = p;
    return length;
}

ValueText ScanValueText(const char*& cursor) {
    const char* p = cursor;
    while (*p == ' ') p++;
    ValueText v;
    v.numerator = ScanDecimal(p);
    v.slash = *p == '/';
    if (v.slash) {
        p++;
        v.denominator = ScanDecimal(p);
    } else {
        v.denominator = Decimal{0.0, 0, false};
    }
    ScanUnitWord(p, v.unit);
    cursor = p;
    return v;
}

int ClampPrecision(int decimals) { return decimals > kMaxPrecision ? kMaxPrecision : decimals; }

void StoreDouble(Cell* cell, double value) {
    cell->a = WordOf(value);
    cell->b.u = 0;
}

// ---- Layer look-ups

// A Component's inner-list head: tag 0, sub-type 0, linked to a Component
// that links back. A DataFile head has its EditorKind in the sub-type.
bool IsInnerListHead(const Cell* c) {
    return c->tag == 0 && c->subType == 0 && c->link && (c->link->tag & 0x0F) == kItemComponent &&
           c->link->link == c;
}

// The LayerRecord of this number met first when walking backwards from the
// cell; null when the walk reaches a list head it may not leave. A ring
// without a head ends the walk where it started.
const Cell* FindLayerRecordBefore(const Cell* cell, uint16_t layer) {
    const Cell* start = cell;
    const Cell* member = PrevMember(cell);
    int exits = 0;
    while (member && member != start) {
        if (member->tag == 0) {
            if (!IsInnerListHead(member) || exits >= kLayerRefExits) return nullptr;
            exits++;
            start = member->link;
            member = PrevMember(start);
            continue;
        }
        if (member->tag == kTagHeaderRecord && CellKey(member) == kHeaderKeyLayer && member->value == layer)
            return member;
        member = PrevMember(member);
    }
    return nullptr;
}

// A layer name trimmed of trailing blanks, as the layer table compares it.
std::string TrimmedLayerName(const Cell* record) {
    std::string name = ChainText(FirstTextCell(record));
    name.erase(name.find_last_not_of(" \t") + 1);
    return name;
}

// A name a save writes: a save drops the blanks and tabs a name ends with,
// so a name of nothing else is written as none.
bool HasName(const Cell* record) { return !TrimmedLayerName(record).empty(); }

// Another LayerRecord before this one has its name (case aside): a reader
// finds that one by the name.
bool NameTakenBefore(const Cell* record) {
    std::string name = TrimmedLayerName(record);
    for (const Cell* m = PrevMember(record); m != record && m->tag == kTagHeaderRecord &&
                                             CellKey(m) == kHeaderKeyLayer;
         m = PrevMember(m))
        if (EqualNoCase(TrimmedLayerName(m), name)) return true;
    return false;
}

// A bare word: up to a blank, a control character or the end.
std::string ReadBareWord(const char*& cursor) {
    const char* start = cursor;
    while (uchar(*cursor) > ' ') cursor++;
    return std::string(start, size_t(cursor - start));
}

bool AllDigits(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if (!IsDigit(uchar(c))) return false;
    return true;
}

int LayerByName(Cell* head, const std::string& name, int defaultLayer, TableCursors* cursors) {
    Cell* record = GetLayerByName(head, kLayerDrawing, 0xFFFFFFFFu, 0, name.c_str(), cursors);
    return record ? record->value : defaultLayer;
}

// The layer type of a LayerRecord (its screen cell's sub-type).
int LayerTypeOf(const Cell* record) {
    const Cell* screen = FindSubCell(const_cast<Cell*>(record), kLayerCodeScreen);
    return screen ? screen->subType & 0x07 : 0;
}

int LayerByLetterCode(Cell* head, const std::string& code) {
    int type;
    switch (code[0]) {
    case 'D': type = kLayerDrawing; break;
    case 'P': type = kLayerPaste; break;
    case 'C': type = kLayerCopper; break;
    case 'M': type = kLayerMask; break;
    default: type = kLayerSilk; break;
    }
    char initial = code.size() > 1 ? code[1] : 0;
    if (!head) return 0;
    for (Cell* m = FindHeaderRecord(head, kHeaderKeyLayer); m && m != head && m->tag == kTagHeaderRecord &&
                                                           CellKey(m) == kHeaderKeyLayer;
         m = NextMember(m)) {
        if (LayerTypeOf(m) != type) continue;
        const Cell* text = FirstTextCell(m);
        if (!initial || (text && CellChars(text)[0] == initial)) return m->value;
    }
    return 0;
}

}  // namespace

// ---- Writers

int FormatAngleValue(OutCursor& out, const Cell* cell, const char* prefix) {
    WholeValue whole(out);
    int n = AppendPiece(out, prefix);
    if (!cell) cell = &ZeroCell;
    int unitClass = ValueUnit(cell);
    if (unitClass > 3) unitClass = 0;
    // A bare number above 1 reads back as degrees, so more than a whole turn
    // is written in degrees to come back as the same angle.
    if (unitClass == kAngleUnitTurns && !IsRatioCell(cell) && CellDouble(cell) > 1.0) unitClass = kAngleUnitDegrees;
    double factor = kAnglePerTurn[unitClass];
    int precision = ValuePrecision(cell);
    if (IsRatioCell(cell)) {
        n += AppendRatio(out, cell, factor);
    } else {
        n += AppendRealCompact(out, CellDouble(cell) * factor, precision < 6 ? 6 : precision);
    }
    return whole.Finish(n + AppendPiece(out, kAngleSuffix[unitClass]));
}

int FormatCoordinate(Cell* context, OutCursor& out, double value, const char* prefix) {
    int precision = 4;
    UnitName name = {};
    if (IsWindowContext(context)) {
        precision = WindowOfRingMember(context)->UnitDecimals;
    } else if (IsNodeContext(context)) {
        // The default unit: the cells up to the first of another index.
        Cell* record = UnitsRecordOfNode(context);
        for (const Cell* c = record ? record->link : nullptr; c && c->value == 0; c = c->link) {
            if (c->tag == kTagUnitFactor) precision = ValuePrecision(c);
            else if (c->tag == kTagUnitName) name = NameOfCell(c);
        }
    }
    // A ratio default unit's precision marks the ratio and is no count of
    // decimals: 15 decimals are more than a read of them gives back alike,
    // and each save and reopen would move the last one.
    WholeValue whole(out);
    int n = AppendPiece(out, prefix);
    n += AppendRealCompact(out, value, ClampPrecision(precision));
    return whole.Finish(n + AppendPiece(out, name.text));
}

namespace {

// The decimals a save writes coordinates with: those of the Units record's
// default unit, or of a new window without the record.
int CoordinateDecimals(Cell* head) {
    int decimals = kDefaultUnitDecimals;
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyUnits) : nullptr;
    for (const Cell* c = record ? record->link : nullptr; c; c = c->link)
        if (c->tag == kTagUnitFactor && (c->value & 0x0F) == 0) decimals = ClampPrecision(ValuePrecision(c));
    return decimals;
}

bool SameTextWithDecimals(double a, double b, int decimals) {
    // Two texts of the same decimals are one only for values less than a
    // unit of the last decimal apart, give or take the rounding of the
    // doubles: values further apart are told apart without writing them,
    // which is nearly every pair a load asks about. (A NaN compares false
    // and is written.) The bound has room to spare, so the unit need not be
    // exact.
    static constexpr double kLastDecimal[] = {1e0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                              1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
    double unit = kLastDecimal[std::clamp(decimals, 0, 15)];
    if (std::fabs(a - b) > 2 * unit + (std::fabs(a) + std::fabs(b)) * 1e-12) return false;
    char textA[64], textB[64];
    OutCursor outA = OutCursorOf(textA, sizeof textA), outB = OutCursorOf(textB, sizeof textB);
    AppendRealCompact(outA, a, decimals);
    AppendRealCompact(outB, b, decimals);
    return !outA.truncated && !outB.truncated && std::strcmp(textA, textB) == 0;
}

}  // namespace

bool SameCoordinateText(Cell* head, double a, double b) { return SameCoordinateText(head, a, b, nullptr); }

bool SameCoordinateText(Cell* head, double a, double b, UnitWordCache* cache) {
    if (a == b) return true;
    if (!cache) return SameTextWithDecimals(a, b, CoordinateDecimals(head));
    FollowUnitDocument(cache, head);
    if (!cache->haveDecimals) {
        cache->decimals = CoordinateDecimals(head);
        cache->haveDecimals = true;
    }
    return SameTextWithDecimals(a, b, cache->decimals);
}

int FormatPlainValue(OutCursor& out, const Cell* cell, const char* prefix) {
    if (!cell) return 0;
    WholeValue whole(out);
    int n = AppendPiece(out, prefix);
    if (IsRatioCell(cell)) return whole.Finish(n + AppendRatio(out, cell, 1.0));
    return whole.Finish(n + AppendRealNoLeadingZero(out, CellDouble(cell), ValuePrecision(cell)));
}

int FormatLengthValue(Cell* context, OutCursor& out, const Cell* cell, const char* prefix, const char* suffix) {
    if (!cell) return 0;
    UnitLook unit = LookUpUnit(context, WrittenUnit(context, ValueUnit(cell)));
    WholeValue whole(out);
    int n = AppendPiece(out, prefix);
    if (IsRatioCell(cell)) {
        n += AppendRatio(out, cell, unit.factor);
    } else {
        n += AppendRealNoLeadingZero(out, CellDouble(cell) * unit.factor, ValuePrecision(cell));
    }
    n += AppendPiece(out, unit.name.text);
    return whole.Finish(n + AppendPiece(out, suffix));
}

int FormatLength(Cell* context, OutCursor& out, const Cell* cell, const char* prefix) {
    return FormatLengthValue(context, out, cell, prefix, nullptr);
}

int FormatScaledValue(Cell* context, OutCursor& out, const Cell* cell, const char* prefix, const char* suffix) {
    if (!cell) return 0;
    UnitLook unit = LookUpUnit(context, WrittenUnit(context, ValueUnit(cell)));
    WholeValue whole(out);
    int n = AppendPiece(out, prefix);
    n += AppendRealOrReciprocal(out, GetCellValue(cell) * unit.factor, kMaxPrecision);
    n += AppendPiece(out, unit.name.text);
    return whole.Finish(n + AppendPiece(out, suffix));
}

int FormatGridSnapValue(EditingWindow* window, OutCursor& out, const Cell* cell) {
    if (!cell) return 0;
    WholeValue whole(out);
    int n;
    if (cell->tag == kTagGridRatio) {
        n = AppendRealTrimmed(out, RatioNumerator(cell), 6);
        n += PutChar(out, '/');
        n += AppendRealTrimmed(out, RatioDenominator(cell), 6);
    } else {
        n = AppendRealNoLeadingZero(out, CellDouble(cell), ValuePrecision(cell));
    }
    if (window) {
        const UnitEntry& entry = window->UnitsTable[ValueUnit(cell)];
        char name[sizeof entry.name + 1] = {};
        std::memcpy(name, entry.name, strnlen(entry.name, sizeof entry.name));
        n += AppendPiece(out, name);
    }
    return whole.Finish(n);
}

int FormatLayerRef(OutCursor* out, const Cell* cell, int quote, LayerRefCache* cache,
                   const LayerRenumbering* renumbering) {
    if (!out || !cell) {
        if (cache) *cache = LayerRefCache{};
        return 0;
    }
    uint16_t layer = cell->value;
    const Cell* record;
    // Header records are looked up afresh: those before the layers must get
    // the number, which must not then be served to an item.
    bool isItem = (cell->tag & 0x0F) != kTagHeaderRecord;
    int kept = -1;
    if (cache && isItem)
        for (int i = 0; i < cache->count && kept < 0; i++)
            if (cache->layers[i] == layer) kept = i;
    if (kept >= 0) {
        record = cache->records[kept];
    } else {
        bool inDataFile = cache && isItem && cache->dataFile;
        auto find = [&](uint16_t number) {
            return inDataFile ? FindLayer(cache->dataFile, number) : FindLayerRecordBefore(cell, number);
        };
        record = find(layer);
        // A layer without a record that the file writes as the first
        // layer's number is that layer when read: it is written as that
        // layer is, so that a save of the reopened file writes the same.
        int joined = record ? -1 : JoinedLayer(renumbering, layer);
        if (joined >= 0) record = find(uint16_t(joined));
        // A name that an earlier layer has too would be read as that one.
        if (record && (!HasName(record) || NameTakenBefore(record))) record = nullptr;
        if (cache && isItem) {
            kept = cache->next;
            cache->next = (kept + 1) % kLayerRefCacheSize;
            if (cache->count < kLayerRefCacheSize) cache->count++;
            cache->layers[kept] = layer;
            cache->records[kept] = record;
            cache->nameLengths[kept] = 0;
        }
    }
    OutCursor& o = *out;
    WholeValue whole(o);
    if (!record) {
        AppendInt(o, RenumberedLayer(renumbering, layer));
    } else {
        if (quote) PutChar(o, '"');
        if (kept >= 0 && cache->nameLengths[kept]) {
            PutWhole(o, cache->names[kept], cache->nameLengths[kept]);
        } else {
            char* from = o.at;
            ReadCellTextEscaped(o, FirstTextCell(record));
            size_t length = from && !o.truncated ? size_t(o.at - from) : 0;
            if (kept >= 0 && length < size_t(kLayerRefNameSize)) {
                std::memcpy(cache->names[kept], from, length);
                cache->nameLengths[kept] = uint8_t(length);
            }
        }
        if (quote) PutChar(o, '"');
    }
    return whole.Finish(1);
}

// ---- Layer readers

int ReadLayerRef(Cell* head, const char*& cursor, int form, int defaultLayer, TableCursors* cursors) {
    if (uchar(*cursor) <= ' ') return defaultLayer;   // an empty value
    if (*cursor == '"') {
        // A name without escapes is looked up where it stands in the line;
        // the cursor then moves as ReadWordText moves it.
        const char* start = cursor + 1;
        const char* end = start;
        while (*end && *end != '"' && *end != '\\') end++;
        if (*end == '"') {
            cursor = end + 1;
            if (*cursor == ' ' || *cursor == ',' || *cursor == ';') cursor++;
            Cell* record = end > start ? GetLayerByName(head, kLayerDrawing, 0xFFFFFFFFu, 0, start,
                                                        size_t(end - start), cursors)
                                       : nullptr;
            return record ? record->value : defaultLayer;
        }
        std::string name;
        ReadWordText(name, cursor);
        return name.empty() ? defaultLayer : LayerByName(head, name, defaultLayer, cursors);
    }
    if (form == kLayerRefNamed) {
        std::string word = ReadBareWord(cursor);
        if (word.empty()) return defaultLayer;
        if (AllDigits(word)) return uint16_t(ParseInt(word.c_str()));
        return LayerByName(head, word, defaultLayer, cursors);
    }
    int layer = ParseLayerRef(head, cursor);
    return layer < 0 ? defaultLayer : layer;
}

int ParseLayerRef(Cell* head, const char*& cursor) {
    while (*cursor == ' ') cursor++;
    uchar first = uchar(cursor[0]);
    if (IsDigit(first) || (first == '-' && IsDigit(uchar(cursor[1])))) {
        int32_t number = ReadInt(cursor);
        return number > 254 ? int(kRatnestLayer) : number;
    }
    if (first == '"' && uchar(cursor[1]) > ' ') {
        cursor++;
        std::string name = ReadBareWord(cursor);
        if (!name.empty() && name.back() == '"') name.pop_back();
        const Cell* record = head ? FindLayerByExactName(head, name.c_str()) : nullptr;
        return record ? record->value : 0;
    }
    std::string code = ReadBareWord(cursor);
    if (code.empty()) return -1;
    return LayerByLetterCode(head, code);
}

// ---- Readers

int ReadWordText(std::string& word, const char*& cursor) {
    word.clear();
    const uchar* p = reinterpret_cast<const uchar*>(cursor);
    if (*p == '"') {
        p++;
        while (*p && *p != '"') {
            // The plain run up to the next quote, backslash or end in one piece.
            const uchar* run = p;
            while (*p && *p != '"' && *p != '\\') p++;
            word.append(reinterpret_cast<const char*>(run), size_t(p - run));
            if (*p != '\\') break;
            p++;
            if (!*p) break;  // a backslash at the very end escapes nothing
            uchar c = *p++;
            if (c == 'n') c = kLineBreakChar;
            word.push_back(char(c));
        }
        if (*p == '"') p++;
    } else {
        const uchar* run = p;
        while (*p && *p != ' ' && *p != ',' && *p != ';') p++;
        word.assign(reinterpret_cast<const char*>(run), size_t(p - run));
    }
    if (*p == ' ' || *p == ',' || *p == ';') p++;
    cursor = reinterpret_cast<const char*>(p);
    return int(word.size());
}

double ReadAsWritten(double value, int decimals) {
    char text[400];   // longer than any number a double writes
    OutCursor out = OutCursorOf(text, sizeof text);
    if (!AppendRealCompact(out, value, decimals) || out.truncated) return value;
    const char* p = text;
    return ScanDecimal(p).value;
}

// A part beyond the largest float is kept as that, which a save writes in
// digits that read back the same, where the infinity it would otherwise
// be is written as a word that reads back as something else.
void StoreRatio(Cell* cell, double numerator, double denominator) {
    cell->a = WordOfFloat(float(std::clamp(numerator, double(-FLT_MAX), double(FLT_MAX))));
    cell->b = WordOfFloat(float(std::clamp(denominator, double(-FLT_MAX), double(FLT_MAX))));
}

void StoreUnitRatio(Cell* cell, double numerator, double denominator) {
    StoreRatio(cell, numerator, denominator);
    StoreRatio(cell, ReadAsWritten(RatioNumerator(cell), 4), ReadAsWritten(RatioDenominator(cell), 4));
}

void SettleDefaultUnitFactor(Cell* cell) {
    if (IsRatioCell(cell)) {
        if (RatioDenominator(cell) != 0.0f) return;
        cell->subType = kDefaultUnitDecimals;
    }
    cell->a = WordOf(1.0);
    cell->b = WordOfInt(0);
}

void StoreGridRatio(Cell* cell, double numerator, double denominator) {
    if (numerator < 0.0 || std::fabs(numerator) > FLT_MAX || std::fabs(denominator) > FLT_MAX) {
        cell->tag = kTagGridDecimal;
        StoreDouble(cell, AsReadBack(denominator != 0.0 ? numerator / denominator : numerator));
    } else {
        cell->tag = kTagGridRatio;
        StoreRatio(cell, numerator, denominator);
    }
}

double AsReadBack(double value) { return std::isfinite(value) ? value : 0.0; }

namespace {

// ReadAngleValue as the text gives the angle; see there.
double ReadAngleText(Cell* cell, const char*& cursor) {
    ValueText v = ScanValueText(cursor);
    double numerator = v.numerator.value;
    // Digits beyond those a save writes are not kept: a bulge measures
    // an arc whose centre may lie far off, and a last decimal that the save
    // rounds away would move it there. The number kept is the one the
    // saved digits read back as, which rounding in doubles may miss by a
    // step.
    if (!v.slash && v.numerator.decimals > kMaxPrecision) numerator = ReadAsWritten(numerator, kMaxPrecision);
    double denominator = v.slash && v.denominator.value != 0.0 ? v.denominator.value : 1.0;
    int precision = v.slash ? int(kRatioPrecision) : ClampPrecision(v.numerator.decimals);
    int unitClass = kAngleUnitTurns;
    switch (uchar(v.unit[0])) {
    case 'D':
    case 'd':
    case kDegreeSign: unitClass = kAngleUnitDegrees; break;
    case 'G':
    case 'g': unitClass = kAngleUnitGrads; break;
    case 'R':
    case 'r': unitClass = kAngleUnitRadians; break;
    case 0:
        if (!v.slash && numerator > 1.0) unitClass = kAngleUnitDegrees;
        break;
    default: break;
    }
    numerator /= kAnglePerTurn[unitClass];
    if (cell) {
        if (v.slash) {
            if (denominator < 0) StoreRatio(cell, -numerator, -denominator);
            else StoreRatio(cell, numerator, denominator);
        } else {
            StoreDouble(cell, numerator);
        }
        cell->subType = ValueSubType(precision, unitClass);
    }
    return numerator / denominator;
}

}  // namespace

double ReadAngleValue(Cell* cell, const char*& cursor) {
    Cell value = {};
    double angle = ReadAngleText(&value, cursor);
    // A save writes a ratio's parts with 4 decimals, so a finer numerator
    // would reopen as another angle: a bulge's arc, whose centre may lie far
    // off, would then measure otherwise. The ratio kept is the one its
    // written text reads back as.
    if (IsRatioCell(&value)) {
        char text[400];   // longer than any ratio two floats write
        OutCursor out = OutCursorOf(text, sizeof text);
        if (FormatAngleValue(out, &value, nullptr) && !out.truncated) {
            const char* p = text;
            angle = ReadAngleText(&value, p);
        }
    }
    if (cell) {
        cell->a = value.a;
        cell->b = value.b;
        cell->subType = value.subType;
    }
    return angle;
}

double ReadUnitValue(Cell* head, Cell* cell, const char*& cursor) { return ReadUnitValue(head, cell, cursor, nullptr); }

double ReadUnitValue(Cell* head, Cell* cell, const char*& cursor, UnitWordCache* cache) {
    // Nearly every stored length is a plain number with at most a unit word:
    // read in one pass here, as ScanValueText would read it. A ratio is read
    // again from the start below.
    const char* p = cursor;
    while (*p == ' ') p++;
    const Decimal d = ScanDecimal(p);
    if (*p != '/') {
        double numerator = d.value;
        double factor = 1.0;
        int index = 0;
        if (*p == ',' || *p == ';' || *p == ' ' || !*p) {
            // No unit word: what ScanUnitWord would find, without its copy.
            if (*p) p++;
        } else {
            char unit[kUnitWordLength + 1] = {};
            if (ScanUnitWord(p, unit)) index = FindReadUnitCached(head, unit, &factor, cache);
        }
        cursor = p;
        if (index != 0) numerator /= factor;
        if (cell) {
            StoreDouble(cell, numerator);
            cell->subType = ValueSubType(ClampPrecision(d.decimals), index);
        }
        return numerator;
    }
    ValueText v = ScanValueText(cursor);
    bool ratio = v.slash && v.denominator.value != 0.0;
    double denominator = ratio ? v.denominator.value : 1.0;
    int precision = ratio ? int(kRatioPrecision) : v.slash ? 5 : ClampPrecision(v.numerator.decimals);
    // Without a unit word the value is in the default unit.
    double factor = 1.0;
    int index = v.unit[0] ? FindReadUnit(head, v.unit, &factor) : 0;
    double numerator = v.numerator.value;
    if (index != 0) numerator /= factor;
    if (cell) {
        if (ratio) StoreRatio(cell, numerator, denominator);
        else StoreDouble(cell, numerator);
        cell->subType = ValueSubType(precision, index);
    }
    return ratio ? numerator / denominator : numerator;
}

double ReadUnitValue() { return 0.0; }

double ReadDecimalValue(Cell* cell, const char*& cursor) {
    while (*cursor == ' ') cursor++;
    Decimal d = ScanDecimal(cursor);
    if (cell) {
        StoreDouble(cell, d.value);
        cell->subType = uint8_t(ClampPrecision(d.decimals));
    }
    return d.value;
}

double ReadDecimalField(Cell* cell, const char*& cursor) {
    double value = ReadDecimalValue(cell, cursor);
    if (*cursor) cursor++;
    return value;
}

int ReadGridSnapValue(Cell* head, Cell* cell, const char*& cursor) {
    while (*cursor == ' ') cursor++;
    const char* p = cursor;
    while (IsDigit(uchar(*p)) || *p == '.') p++;
    int precision;
    if (*p == '/') {
        const char* start = cursor;
        double a = ReadReal(cursor);
        double b = ReadReal(cursor);
        // ReadReal passed over the character after the denominator; a unit
        // name written right behind it must not lose its first letter.
        if (cursor > start && !IsDigit(uchar(cursor[-1])) && cursor[-1] != '/') cursor--;
        double ratio = b != 0.0 ? a / b : a;
        precision = ratio < 0.001 ? 4 : ratio < 0.01 ? 3 : 2;
        if (cell) {
            cell->tag = kTagGridRatio;
            StoreRatio(cell, a, b);
        }
    } else {
        Cell scratch = {};
        ReadDecimalValue(&scratch, cursor);
        precision = scratch.subType;
        if (cell) {
            cell->tag = kTagGridDecimal;
            StoreDouble(cell, CellDouble(&scratch));
        }
    }
    char name[kGridUnitLength + 1];
    int length = 0;
    while (length < kGridUnitLength && uchar(*cursor) > ' ' && *cursor != ',' && *cursor != ';')
        name[length++] = *cursor++;
    name[length] = 0;
    int delimiter = uchar(*cursor);
    if (*cursor) cursor++;
    int index = GridUnitIndex(head, name);
    if (cell) cell->subType = ValueSubType(precision, index);
    return delimiter;
}

int GridUnitIndex(Cell* head, const char* name) {
    if (!name || !*name) return 0;
    int index = -1;
    uint32_t named = 0;   // bit i: the record names unit i
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyUnits) : nullptr;
    for (const Cell* c = record ? record->link : nullptr; c && index < 0; c = c->link) {
        if (c->tag != kTagUnitName) continue;
        named |= 1u << (c->value & 0x0F);
        UnitName stored = NameOfCell(c);
        bool same = true;
        for (int i = 0; same && (stored.text[i] || name[i]); i++) same = FoldCase(uchar(stored.text[i])) == FoldCase(uchar(name[i]));
        if (same) index = c->value & 0x0F;
    }
    // The units table a save names the unit from has the inch mark and
    // "mm" as units 0 and 1 where the record names none: without them here
    // a grid the file gives in "mm" would come back in another unit.
    if (index < 0) {
        for (const Cell* c = record ? record->link : nullptr; c; c = c->link)
            if (c->tag == kTagUnitName) named |= 1u << (c->value & 0x0F);
        if (!(named & 2) && EqualNoCase(name, "mm")) index = 1;
    }
    return index < 0 ? 0 : index;
}

GridUnitNames NamesOfGridUnits(Cell* head) {
    GridUnitNames names;
    names[0] = "\"";
    names[1] = "mm";
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyUnits) : nullptr;
    for (const Cell* c = record ? record->link : nullptr; c; c = c->link)
        if (c->tag == kTagUnitName) names[c->value & 0x0F] = NameOfCell(c).text;
    return names;
}

void RenameGridUnits(Cell* head, const GridUnitNames& before) {
    Cell* grids = head ? FindHeaderRecord(head, kHeaderKeyGridsnaps) : nullptr;
    for (Cell* c = grids ? grids->link : nullptr; c && c->tag != 0; c = c->link) {
        if (c->tag != kTagGridDecimal && c->tag != kTagGridRatio) continue;
        int unit = ValueUnit(c);
        if (unit == 0) continue;   // the default unit stays the default one
        c->subType = ValueSubType(ValuePrecision(c), GridUnitIndex(head, before[size_t(unit)].c_str()));
    }
}
