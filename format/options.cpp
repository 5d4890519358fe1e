// Settings option strings: one selector and its arguments set one or two
// header records of a DataFile. A record said to be replaced is emptied and
// given new cells in a fixed order; one said to be updated keeps the cells
// the option does not name. Lengths are in inches, with the precision each
// option gives its values.
#include "format/options.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/units.h"
#include "format/headerrecords.h"
#include "format/recordparts.h"
#include "format/values.h"

namespace {

using uchar = unsigned char;

constexpr int kMaxPrecision = 14;        // 15 would make a ratio
constexpr int kUnitLimit = 15;           // the highest unit index
constexpr int kCellNameLimit = 7;        // unit names and Gerber suffixes
constexpr double kLeastFloodLine = 0.002;

// The end of a record's chain, where an option appends its cells in order.
// `last` is null when there is no record or the pool gave out; appending
// then does nothing.
struct ChainTail {
    Cell* last;
};

Cell* Append(ChainTail& tail, uint8_t tag, uint8_t subType = 0) {
    if (tail.last) tail.last = ChainAppend(tail.last, tag | (uint32_t(subType) << 8));
    return tail.last;
}

// A value beyond a double is kept as the 0 a save of it reads back as.
void AppendValue(ChainTail& tail, uint8_t tag, int precision, double value) {
    if (Cell* cell = Append(tail, tag, uint8_t(precision))) cell->a = WordOf(AsReadBack(value));
}

void AppendWord(ChainTail& tail, uint8_t tag, int64_t value) {
    if (Cell* cell = Append(tail, tag)) cell->a.i = value;
}

// The record of the key with its sub-cells freed, ready for new ones.
ChainTail ReplacedRecord(Cell* head, uint16_t key) {
    Cell* record = GetHeaderRecord(head, key);
    FreeChain(record);
    return ChainTail{record};
}

// A cell of an updated record, found or appended.
Cell* UpdatedCell(Cell* head, uint16_t key, uint8_t tag) {
    return GetSubCell(GetHeaderRecord(head, key), tag);
}

// A value beyond a double is kept as the 0 a save of it reads back as.
void SetValue(Cell* cell, int precision, double value) {
    if (!cell) return;
    cell->subType = uint8_t(precision);
    cell->a = WordOf(AsReadBack(value));
    cell->b.u = 0;
}

void SetName(Cell* cell, const char* text, size_t length) {
    if (!cell) return;
    char name[2 * sizeof(CellWord)] = {};
    std::memcpy(name, text, length < size_t(kCellNameLimit) ? length : size_t(kCellNameLimit));
    std::memcpy(&cell->a, name, sizeof(CellWord));
    std::memcpy(&cell->b, name + sizeof(CellWord), sizeof(CellWord));
}

// Whether the number reader that moved the cursor from `before` passed over
// a "," behind its number.
bool PassedComma(const char* before, const char* after) { return after > before && after[-1] == ','; }

// A decimal number at the cursor (blanks, a sign, digits, "." and digits),
// read as ReadReal reads it; the cursor is left right behind its last digit,
// so that a unit name written there is not lost.
struct Number {
    double value;
    int decimals;
};

Number ScanNumber(const char*& p) {
    while (*p == ' ') p++;
    const char* start = p;
    if (*p == '-' || *p == '+') p++;
    while (IsDigit(uchar(*p))) p++;
    int decimals = 0;
    if (*p == '.')
        for (p++; IsDigit(uchar(*p)); p++) decimals++;
    std::string text(start, size_t(p - start));
    return Number{ParseReal(text.c_str()), decimals < kMaxPrecision ? decimals : kMaxPrecision};
}

// A name or grid value: the text up to the next blank, control character or
// ",". The "," or blank that ends it is passed over.
std::string ReadOptionWord(const char*& p) {
    const char* start = p;
    while (uchar(*p) > ' ' && *p != ',') p++;
    std::string word(start, size_t(p - start));
    if (*p == ' ' || *p == ',') p++;
    return word;
}

// Cut as a record's signal field is, so that a save reads back the same.
Cell* SignalOf(Cell* head, std::string name) {
    if (name.size() > size_t(kSignalNameLimit)) name.resize(size_t(kSignalNameLimit));
    return GetSignalName(head, name.data());
}

// "-b" name: a new Library record holding the rest of the text; "-b" alone
// removes them all.
void OptionLibrary(Cell* head, const char* p) {
    if (uchar(*p) > ' ') {
        if (Cell* record = AddNumberedHeaderRecord(head, kHeaderKeyLibrary)) StoreCellText(record, p);
        return;
    }
    while (Cell* record = FindHeaderRecord(head, kHeaderKeyLibrary)) ReleaseCellTree(record);
}

// "-dp": the five GerberOut values; its flags stay.
void OptionGerberOut(Cell* head, const char* p) {
    ChainTail tail = ReplacedRecord(head, kHeaderKeyGerberOut);
    for (uint8_t tag = 1; tag <= 5; tag++) {
        double value = ReadReal(p);
        if (tag == 5 && value < kLeastFloodLine) value = kLeastFloodLine;
        AppendValue(tail, tag, 3, value);
    }
}

// "-dy" suffix ":" type, layers: a new GerberFile record; "-dy" alone
// removes them all.
void OptionGerberFile(Cell* head, const char* p) {
    if (uchar(*p) <= ' ') {
        while (Cell* record = FindHeaderRecord(head, kHeaderKeyGerberFile)) ReleaseCellTree(record);
        return;
    }
    const char* suffix = p;
    while (*p && *p != ':') p++;
    size_t suffixLength = size_t(p - suffix);
    if (*p) p++;
    int type = ReadInt(p);
    ChainTail tail = {AddNumberedHeaderRecord(head, kHeaderKeyGerberFile)};
    if (Cell* file = Append(tail, 1, uint8_t(type))) SetName(file, suffix, suffixLength);
    while (uchar(*p) > ' ') AppendWord(tail, 2, ReadInt(p));
}

// "-gc": the net-scan and flood-fill clearances, the hot and cold signals,
// the flood target layer and its source layers.
void OptionClearances(Cell* head, const char* p) {
    double real[7];
    for (double& value : real) value = ReadReal(p);
    std::string hot = ReadOptionWord(p);
    std::string cold = ReadOptionWord(p);

    ChainTail scan = ReplacedRecord(head, kHeaderKeyNetScan);
    AppendValue(scan, 1, 3, real[2]);   // LineToLine
    AppendValue(scan, 2, 3, real[3]);   // LineToPad
    AppendValue(scan, 3, 3, real[4]);   // PadToPad
    AppendValue(scan, 4, 3, real[6]);   // RatLine

    ChainTail fill = ReplacedRecord(head, kHeaderKeyFloodFill);
    AppendValue(fill, 1, 3, real[0]);   // FloodToLine
    AppendValue(fill, 2, 3, real[1]);   // FloodToPad
    AppendValue(fill, 3, 3, real[5]);   // FloodLine
    AppendValue(fill, 4, 3, 0.05);      // HatchGrid
    if (Cell* cell = Append(fill, 5)) cell->b.cell = SignalOf(head, hot);
    if (Cell* cell = Append(fill, 6)) cell->b.cell = SignalOf(head, cold);
    const char* before = p;
    AppendWord(fill, 7, ReadInt(p));    // TargetLayer
    while (PassedComma(before, p)) {    // SourceLayers
        before = p;
        AppendWord(fill, 8, ReadInt(p));
    }
}

// A Display record an option is about to update. One made here starts with
// the cells a Display record read from a file starts with (draw modes and
// colours at their defaults): an option that names only some of them must
// not leave a new document whose saved Display line changes when it is read
// and saved again.
void PrepareDisplayRecord(Cell* head) {
    if (!FindHeaderRecord(head, kHeaderKeyDisplay)) ParseHeaderRecord(head, kHeaderKeyDisplay, "");
}

// "-gd": dot spacing and the four display colours.
void OptionDisplay(Cell* head, const char* p) {
    PrepareDisplayRecord(head);
    SetValue(UpdatedCell(head, kHeaderKeyDisplay, 34), 6, ReadReal(p));
    for (uint8_t tag = 35; tag <= 38; tag++) {
        uint32_t colour = ReadHex(p);
        if (Cell* cell = UpdatedCell(head, kHeaderKeyDisplay, tag)) cell->a.u = colour;
    }
}

// "-gm": the draw modes from four numbers.
void OptionDrawModes(Cell* head, const char* p) {
    uint32_t modes = 0;
    const int shifts[4] = {0, 8, 16, 28};
    for (int shift : shifts) modes |= uint32_t(ReadInt(p)) << shift;
    PrepareDisplayRecord(head);
    if (Cell* cell = UpdatedCell(head, kHeaderKeyDisplay, 33)) cell->a.u = modes;
}

// "-gp": print flags (old flag bits translated), scaling, bounds and the
// colour byte.
void OptionPrint(Cell* head, const char* p) {
    static const struct { uint32_t old, now; } kFlagBits[] = {
        {0x01, 0x03}, {0x02, 0x0C}, {0x04, 0x20}, {0x40, 0x40}, {0x80, 0x80},
    };
    Cell* flagsCell = UpdatedCell(head, kHeaderKeyPrint, 33);
    int32_t oldFlags = ReadInt(p);
    int32_t g = ReadInt(p);
    uint32_t flags = uint32_t(g & 0xFF) << 8;
    for (const auto& bit : kFlagBits)
        if (oldFlags & bit.old) flags |= bit.now;
    SetValue(UpdatedCell(head, kHeaderKeyPrint, 34), 4, ReadReal(p));
    for (uint8_t tag = 35; tag <= 38; tag++) SetValue(UpdatedCell(head, kHeaderKeyPrint, tag), 6, ReadReal(p));
    flags += uint32_t(ReadInt(p) & 0xFF) << 16;
    if (flagsCell) flagsCell->a.u = flags;
}

// One grid value of "-gs": a ratio with "/", a decimal with ".", else
// thousandths of an inch; a unit name may follow the number.
void AppendGridValue(Cell* head, ChainTail& tail, const std::string& word) {
    const char* p = word.c_str();
    Number first = ScanNumber(p);
    Cell* cell;
    if (*p == '/') {
        p++;
        Number second = ScanNumber(p);
        double ratio = second.value != 0.0 ? first.value / second.value : first.value;
        double size = std::fabs(ratio);
        if (!(cell = Append(tail, 8, uint8_t(size < 0.001 ? 4 : size < 0.01 ? 3 : 2)))) return;
        StoreGridRatio(cell, first.value, second.value);
    } else if (word.find('.') != std::string::npos) {
        if (!(cell = Append(tail, 4, uint8_t(first.decimals)))) return;
        cell->a = WordOf(AsReadBack(first.value));
    } else {
        AppendValue(tail, 4, 3, first.value / 1000.0);
        return;
    }
    cell->subType = uint8_t(cell->subType | (GetUnitIndex(head, p) << 4));
}

// "-gs": the current grid, the index of the table entry in use, the table.
void OptionGrids(Cell* head, const char* p) {
    ChainTail tail = ReplacedRecord(head, kHeaderKeyGridsnaps);
    Cell* record = tail.last;
    for (int n = 0;; n++) {
        std::string word = ReadOptionWord(p);
        if (n == 1 && record) record->value = uint16_t(uint32_t(ParseInt(word.c_str())) + 1);
        else AppendGridValue(head, tail, word);
        if (uchar(*p) <= ' ') return;
    }
}

// "-gtT" and "-gtB": the top or bottom isolation set-up. The token after
// the clearances is the target layer, or a signal name followed by it.
void OptionIsolation(Cell* head, uint16_t key, const char* p) {
    ChainTail tail = ReplacedRecord(head, key);
    AppendWord(tail, 33, ReadInt(p));                           // PassCount
    for (uint8_t tag = 34; tag <= 37; tag++) AppendValue(tail, tag, 3, ReadReal(p));
    Append(tail, 38);                                           // FloodAngle
    for (uint8_t tag = 39; tag <= 40; tag++) AppendValue(tail, tag, 3, ReadReal(p));
    const char* start = p;
    while (*p && *p != ',') p++;
    std::string token(start, size_t(p - start));
    bool more = *p == ',';
    if (more) p++;
    const char* digits = token.c_str() + (token[0] == '-' || token[0] == '+');
    bool number = *digits && std::strspn(digits, "0123456789") == std::strlen(digits);
    Cell* target = Append(tail, 41);
    int32_t layer;
    if (number) {
        layer = ParseInt(token.c_str());
    } else {
        if (target) target->b.cell = SignalOf(head, token);
        const char* before = p;
        layer = ReadInt(p);
        more = PassedComma(before, p);
    }
    if (target) target->a.i = layer;
    while (more) {                                              // SourceLayers
        const char* before = p;
        AppendWord(tail, 42, ReadInt(p));
        more = PassedComma(before, p);
    }
}

// "-gu": the units, the first the default one; a factor with its decimals
// as its precision, or a ratio, right followed by its name. The default
// unit's factor is 1 and its name is kept as the Units record keeps names,
// as the native reader would have them, so that a save reads back the same.
// A factor beyond a double is none, as its save reads back, and a ratio's
// part beyond a float the largest float; a ratio's parts are kept as their
// saved text reads back (StoreUnitRatio).
void ReplaceUnits(Cell* head, const char* p) {
    ChainTail tail = ReplacedRecord(head, kHeaderKeyUnits);
    for (int index = 0;; index++) {
        Number factor = ScanNumber(p);
        factor.value = AsReadBack(factor.value);
        if (!(factor.value > 0)) factor.value = 1.0;
        bool ratio = *p == '/';
        double denominator = 1.0;
        if (ratio) {
            p++;
            denominator = ScanNumber(p).value;
            if (!(denominator > 0)) denominator = 1.0;
        }
        const char* name = p;
        while (*p && *p != ',') p++;
        if (index <= kUnitLimit) {
            if (Cell* cell = Append(tail, 3, uint8_t(ratio ? kRatioPrecision : factor.decimals))) {
                cell->value = uint16_t(index);
                if (ratio) StoreUnitRatio(cell, factor.value, denominator);
                else cell->a = WordOf(factor.value);
                if (index == 0) SettleDefaultUnitFactor(cell);
            }
            if (Cell* cell = Append(tail, 15)) {
                cell->value = uint16_t(index);
                std::string kept = UnitNameOf(name, size_t(p - name));
                SetName(cell, kept.data(), kept.size());
            }
        }
        if (*p != ',') return;
        p++;
    }
}

// The grid values keep the units they name (RenameGridUnits).
void OptionUnits(Cell* head, const char* p) {
    GridUnitNames gridUnits = NamesOfGridUnits(head);
    ReplaceUnits(head, p);
    RenameGridUnits(head, gridUnits);
}

// "-gz": the zero point.
void OptionZeroPoint(Cell* head, const char* p) {
    ChainTail tail = ReplacedRecord(head, kHeaderKeyZeroPoint);
    AppendValue(tail, 4, 6, ReadReal(p));
    AppendValue(tail, 8, 6, ReadReal(p));
}

// "-il", "-it", "-ix": the one length of a default record.
void OptionDefaultSize(Cell* head, uint16_t key, const char* p) {
    ChainTail tail = ReplacedRecord(head, key);
    AppendValue(tail, 3, 3, ReadReal(p));
}

// "-ip": the default pad's type, layer, sizes, hole and rotation.
void OptionDefaultPad(Cell* head, const char* p) {
    ChainTail tail = ReplacedRecord(head, kHeaderKeyDefaultPad);
    Cell* record = tail.last;
    Append(tail, kPadType, uint8_t(ReadInt(p)));
    int32_t layer = ReadInt(p);
    if (record) record->value = uint16_t(layer);
    AppendValue(tail, kPadSizeX, 3, ReadReal(p));
    AppendValue(tail, kPadSizeY, 3, ReadReal(p));
    AppendValue(tail, kPadHole, 3, ReadReal(p));
    AppendValue(tail, kPadRotation, 3, ReadReal(p));
}

// "-iv": the default via's layer, size and hole; a via on layer 0 or with
// a hole is a through-hole one.
void OptionDefaultVia(Cell* head, const char* p) {
    ChainTail tail = ReplacedRecord(head, kHeaderKeyDefaultVia);
    Cell* record = tail.last;
    int32_t layer = ReadInt(p);
    double size = ReadReal(p);
    double hole = ReadReal(p);
    if (record) record->value = uint16_t(layer);
    Append(tail, kPadType, layer == 0 || hole != 0.0 ? 3 : 7);
    AppendValue(tail, kPadSizeX, 3, size);
    AppendValue(tail, kPadSizeY, 3, size);
    AppendValue(tail, kPadHole, 3, hole);
}

// "-y" n: the current layer (answers 0); "-y" n ":" screen "," print ","
// type [",", a number that is ignored] name: layer n.
int OptionLayer(Cell* head, const char* p) {
    int number = ReadInt(p) & 0xFF;
    uint16_t layer = number == 0xFF ? kRatnestLayer : uint16_t(number);
    if (uchar(*p) <= ' ') {
        if (Cell* display = GetHeaderRecord(head, kHeaderKeyDisplay)) display->value = layer;
        return 0;
    }
    uint32_t screen = ReadHex(p);
    uint32_t print = ReadHex(p);
    int type = ReadInt(p) & 0x7F;
    if (IsDigit(uchar(*p))) ReadInt(p);
    std::string name = p;
    layer = OldLayerByRatnestRule(layer, name);
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, layer);
    FreeChain(record);
    ChainTail tail = {record};
    if (Cell* cell = Append(tail, kLayerCodeScreen, uint8_t(type))) {
        cell->a.u = screen;
        cell->b.i = -1;
    }
    if (Cell* cell = Append(tail, kLayerCodePrint)) {
        cell->a.u = print;
        StoreTextChunks(cell, name.c_str());
    }
    return 1;
}

}  // namespace

int NextOptionLetter(const char*& cursor) {
    uchar c = uchar(*cursor);
    if (!c) return 0;
    cursor++;
    return FoldCase(c);
}

int StoreTextChunks(Cell* cell, const char* text) {
    static const uchar kDosSigns[][2] = {
        {0xAB, 0xBD}, {0xAC, 0xBC}, {0xAD, 0xBE}, {0xE6, 0xB5}, {0xEA, 0x80}, {0xF1, 0xB1}, {0xF8, 0xB0},
    };
    if (!cell || !text || !*text) return 0;
    std::string ansi(text);
    for (char& c : ansi)
        for (const auto& sign : kDosSigns)
            if (uchar(c) == sign[0]) c = char(sign[1]);
    return StoreCellText(cell, ansi.c_str()) ? 1 : 0;
}

int ApplySettingsOption(Cell* head, const char* option) {
    if (!head || !option || !*option) return 0;
    const char* p = option + 1;   // conventionally "-"
    int second;
    switch (NextOptionLetter(p)) {
    case 'B': OptionLibrary(head, p); return 1;
    case 'D':
        second = NextOptionLetter(p);
        if (second == 'P') OptionGerberOut(head, p);
        else if (second == 'Y') OptionGerberFile(head, p);
        return 1;
    case 'G':
        switch (NextOptionLetter(p)) {
        case 'C': OptionClearances(head, p); break;
        case 'D': OptionDisplay(head, p); break;
        case 'M': OptionDrawModes(head, p); break;
        case 'P': OptionPrint(head, p); break;
        case 'S': OptionGrids(head, p); break;
        case 'T':
            second = NextOptionLetter(p);
            if (second == 'T') OptionIsolation(head, kHeaderKeyTopIsolation, p);
            else if (second == 'B') OptionIsolation(head, kHeaderKeyBottomIsolation, p);
            break;
        case 'U': OptionUnits(head, p); break;
        case 'Z': OptionZeroPoint(head, p); break;
        default: break;
        }
        return 1;
    case 'I':
        switch (NextOptionLetter(p)) {
        case 'L': OptionDefaultSize(head, kHeaderKeyDefaultLine, p); break;
        case 'P': OptionDefaultPad(head, p); break;
        case 'T': OptionDefaultSize(head, kHeaderKeyDefaultText, p); break;
        case 'V': OptionDefaultVia(head, p); break;
        case 'X': OptionDefaultSize(head, kHeaderKeyPlaceXYDimension, p); break;
        default: break;
        }
        return 1;
    case 'Y': return OptionLayer(head, p);
    default: return 0;
    }
}
