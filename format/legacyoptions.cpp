// The option lines of version 2 and 3 files. They set the same header
// records as the option strings of options.h, but with letters, argument
// orders and colour indexes of their own; the library and Gerber-file
// options are the same and go to ApplySettingsOption.
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textscan.h"
#include "format/headerrecords.h"
#include "format/legacyparts.h"
#include "format/values.h"
#include "format/options.h"

namespace {

using uchar = unsigned char;

constexpr uint8_t kConstantSub = 3;   // the fixed clearances written as they stand

// The screen colours of the sixteen colour indexes; index 0 is hidden.
const uint32_t kIndexColours[16] = {
    0x1000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAAAA00, 0x000000,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF00, 0xFFFFFF,
};

// A number, and whether the character it consumed was a comma.
double Next(const char*& p, bool* comma = nullptr) {
    const char* before = p;
    double value = ReadReal(p);
    if (comma) *comma = p > before && p[-1] == ',';
    return value;
}

// The record with its sub-cells freed; null when the pool gives out.
Cell* Rebuilt(Cell* head, uint16_t key) {
    Cell* record = GetHeaderRecord(head, key);
    if (record) FreeChain(record);
    return record;
}

// Appends a ValueCell after `last` and answers it (the owner when the pool
// gave out, so that later appends still go somewhere sensible). A value
// beyond a double is kept as the 0 a save of it reads back as.
Cell* Put(Cell* last, uint8_t tag, uint8_t subType, double value) {
    Cell* cell = ChainAppendValue(last, tag, subType, WordOf(AsReadBack(value)), WordOfInt(0));
    return cell ? cell : last;
}

bool BeginsWith(const std::string& text, const char* prefix, bool foldCase) {
    return foldCase ? StartsWithNoCase(text.c_str(), prefix) : text.compare(0, std::strlen(prefix), prefix) == 0;
}

void ApplyGridOption(Cell* head, const char*& p, const OldOptionForm& f) {
    bool comma = false;
    Next(p, &comma);   // the count is not used
    if (!comma) return;
    Cell* record = Rebuilt(head, kHeaderKeyGridsnaps);
    if (!record) return;
    double scale = f.version2 ? f.scale : f.gridScale;
    double current = Next(p, &comma) * scale;
    Cell* last = Put(record, 4, f.sizeSub, current);
    if (f.version2) {
        if (comma) {
            const char* before = p;
            record->value = uint16_t(ReadInt(p));
            comma = p > before && p[-1] == ',';
        }
    } else {
        record->value = 0;
    }
    // Each value passes over its delimiter, so the list ends with the line.
    for (int position = 1; comma && *p; position++) {
        double value = Next(p, &comma) * scale;
        last = Put(last, 4, f.sizeSub, value);
        if (!f.version2 && value == current) record->value = uint16_t(position);
    }
}

void ApplyClearances(Cell* head, const char*& p, const OldOptionForm& f) {
    double v[6];
    for (double& value : v) value = Next(p) * f.scale;
    // New cells go in front of whatever the records held. The FloodFill
    // record then gets the cells a FloodFill line read from a file has (its
    // signals and target layer), so that its saved line reads back as the
    // same record.
    if (Cell* flood = GetHeaderRecord(head, kHeaderKeyFloodFill)) {
        ChainAppendValue(flood, 4, kConstantSub, WordOf(0.05), WordOfInt(0));
        Put(flood, 3, f.sizeSub, v[5]);
        Put(flood, 2, f.sizeSub, v[1]);
        Put(flood, 1, f.sizeSub, v[0]);
        AddMissingReadCells(flood, kHeaderKeyFloodFill);
    }
    if (Cell* scan = GetHeaderRecord(head, kHeaderKeyNetScan)) {
        ChainAppendValue(scan, 4, kConstantSub, WordOf(0.011), WordOfInt(0));
        Put(scan, 3, f.sizeSub, v[4]);
        Put(scan, 2, f.sizeSub, v[3]);
        Put(scan, 1, f.sizeSub, v[2]);
    }
}

void ApplyPadOption(Cell* head, const char*& p, const OldOptionForm& f) {
    double size = Next(p) * f.scale;
    int letter = p[-1];
    letter = FoldCase(letter);
    double hole = Next(p) * f.scale;
    uint16_t layer = uint16_t(ReadInt(p));
    uint8_t type;
    Cell* record;
    if (letter == 'V') {
        record = Rebuilt(head, kHeaderKeyDefaultVia);
        type = layer != 0 ? kPadSchematicDot : kPadVia;
    } else {
        record = Rebuilt(head, kHeaderKeyDefaultPad);
        type = letter == 'R' ? 1 : letter == 'S' ? 2 : 0;
    }
    if (!record) return;
    record->value = layer;
    Cell* last = ChainAppendValue(record, kPadType, type, WordOfInt(0), WordOfInt(0));
    if (!last) return;
    last = Put(last, kPadSizeX, f.sizeSub, size);
    last = Put(last, kPadSizeY, f.sizeSub, size);
    Put(last, kPadHole, f.sizeSub, hole);
}

void ApplyLayerOption(Cell* head, const char*& p, const OldOptionForm& f) {
    const char* before = p;
    int number = ReadInt(p) & 0xFF;
    if (!(p > before && p[-1] == ':')) {   // the layer alone: it becomes the current one
        if (Cell* display = GetHeaderRecord(head, kHeaderKeyDisplay)) display->value = uint16_t(number);
        return;
    }
    before = p;
    int index = ReadInt(p) & 15;
    if (!(p > before && p[-1] == ',')) return;
    before = p;
    int type = ReadInt(p);
    if (!(p > before && p[-1] == ',')) return;
    std::string name(p);
    if (!f.version2 && (name.empty() || name == "-")) return;

    uint32_t screen = kIndexColours[index];
    uint16_t layer = uint16_t(number);
    if (number == 15) {
        bool ratnest = BeginsWith(name, "Ratsnest", false) || BeginsWith(name, "Special", false);
        if (f.version2) {
            ratnest = screen == 0xFFFF00 && (ratnest || BeginsWith(name, "Ratnest", false));
        } else if (ratnest || BeginsWith(name, "Ratnest", true)) {
            ratnest = true;
            type = 8;
            screen = 0xFFFF00;
        }
        if (ratnest) {
            layer = 0xFFFF;
            name = "Ratnest";
        }
    }
    layer = OldLayerByRatnestRule(layer, name);
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, layer);
    if (!record) return;
    FreeChain(record);
    Cell* colour = ChainAppendValue(record, 16, uint8_t(type), WordOfInt(screen), WordOfInt(-1));
    Cell* print = colour ? ChainAppendValue(colour, 17, 0, WordOfInt(screen ^ 0xFFFFFF), WordOfInt(0)) : nullptr;
    if (print) StoreTextChunks(print, name.c_str());
}

}  // namespace

int ApplyOldSettingsOption(Cell* head, const char* option, const OldOptionForm& f) {
    if (!head || !option || !*option) return 0;
    const char* p = option + 1;
    switch (NextOptionLetter(p)) {
    case 'B':   // a library, or none
        ApplySettingsOption(head, option);
        return 1;
    case 'D':
        switch (NextOptionLetter(p)) {
        case 'P':   // Gerber output clearances
            if (Cell* record = Rebuilt(head, kHeaderKeyGerberOut)) {
                Cell* last = record;
                for (uint8_t tag = 1; tag <= 4; tag++) last = Put(last, tag, f.sizeSub, Next(p) * f.scale);
                Put(last, 5, f.sizeSub, 2.0 * f.scale);
            }
            break;
        case 'Y':   // a Gerber output file, or none
            ApplySettingsOption(head, option);
            break;
        default: break;
        }
        return 1;
    case 'G':
        switch (NextOptionLetter(p)) {
        case 'D':   // dot spacing of the display grid
            if (Cell* cell = GetHeaderSubCell(head, kHeaderKeyDisplay, 34)) {
                cell->subType = f.pointSub;
                cell->a.d = AsReadBack(Next(p) * f.scale);
                cell->b.u = 0;
            }
            break;
        case 'R': ApplyGridOption(head, p, f); break;
        case 'Z':   // zero point
            if (Cell* record = Rebuilt(head, kHeaderKeyZeroPoint)) {
                double x = Next(p) * f.scale;
                double y = Next(p) * f.scale;
                Put(Put(record, 4, f.pointSub, x), 8, f.pointSub, y);
            }
            break;
        default: break;
        }
        return 1;
    case 'H': return 1;   // nothing the system keeps
    case 'L':             // default line width
        if (Cell* record = Rebuilt(head, kHeaderKeyDefaultLine)) Put(record, 3, kConstantSub, Next(p) * f.scale);
        return 1;
    case 'N':
        if (NextOptionLetter(p) == 'C') ApplyClearances(head, p, f);
        return 1;
    case 'P': ApplyPadOption(head, p, f); return 1;
    case 'T':   // default text height
        if (Cell* record = Rebuilt(head, kHeaderKeyDefaultText)) Put(record, 3, f.sizeSub, Next(p) * f.scale);
        return 1;
    case 'Y': ApplyLayerOption(head, p, f); return 1;
    default: return 0;
    }
}
