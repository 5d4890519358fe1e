// The file parameters dialog's values, the units table and the document's
// conversion to new units (fileparameters.h).
#include "dialogs/fileparameters.h"

#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "core/units.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "dialogs/setupgrid.h"
#include "format/values.h"
#include "graphic/view.h"
#include "render/viewhooks.h"
#include "resources/setupdialogs.rh"

namespace {

// The Units record is a chain of cell pairs: a factor cell with this tag, then a name cell tagged
// 15. The first pair is the basic unit and the following pairs are the table in index order.
// UnitsRecordTexts stops at the first cell that breaks this pairing, so StoreUnits has to append
// in the same order.
constexpr uint8_t kUnitFactorTag = 3;
constexpr uint8_t kUnitNameTag = 15;
constexpr size_t kUnitNameLimit = 7;
// A unit index sits in the upper four bits of a cell's sub-type, as ConvertRing writes it for the
// current grid, so 15 is the highest that fits. The 16-entry maps rest on the same limit.
constexpr int kMostUnitEntries = 15;   // indexes 1 to 15 besides the basic unit
constexpr const char* kInchMark = "\"";

// ---- DrawModes fields
struct RadioGroup {
    int DrawModeFields::*group;
    int shift;   // of the 2-bit field
};
const RadioGroup kDrawRadios[] = {{&DrawModeFields::lines, 0},
                                  {&DrawModeFields::fills, 24},
                                  {&DrawModeFields::pads, 8},
                                  {&DrawModeFields::text, 16}};
// The DrawModes bits of the nine check boxes.
struct DrawCheck {
    bool DrawModeFields::*box;
    int bit;
};
// These bits must stay clear of the two-bit radio fields at 0-1, 8-9, 16-17 and 24-25, because
// both tables are packed into one word. Bit 31 is also tested by ConfirmFileParameters, which asks
// for a resize when it changes.
const DrawCheck kDrawChecks[9] = {
    {&DrawModeFields::trackSignalNames, 2},          {&DrawModeFields::trackEndpoints, 3},
    {&DrawModeFields::arcCenterPoints, 4},           {&DrawModeFields::padPinNumbers, 10},
    {&DrawModeFields::padSignalNames, 11},           {&DrawModeFields::textReferencePoints, 18},
    {&DrawModeFields::componentReferencePoints, 19}, {&DrawModeFields::topDownDraw, 30},
    {&DrawModeFields::angleDistanceReadout, 31},
};

// ---- Clearances: field, its control (named when refused) and the record's sub-cell
struct LengthField {
    // A pointer to member lets one table drive filling, checking and storing of the clearances, so
    // a new row is picked up by the three loops without further code.
    std::string ClearanceFields::*text;
    int field;
    uint16_t key;
    uint8_t code;
};
const LengthField kClearanceFields[] = {
    {&ClearanceFields::floodLineSize, FILEPARAM_FLOOD_LINE_SIZE, kHeaderKeyFloodFill, 3},
    {&ClearanceFields::floodToLineClearance, FILEPARAM_FLOOD_TO_LINE_CLEARANCE, kHeaderKeyFloodFill, 1},
    {&ClearanceFields::floodToPadClearance, FILEPARAM_FLOOD_TO_PAD_CLEARANCE, kHeaderKeyFloodFill, 2},
    {&ClearanceFields::crossHatchGridSpacing, FILEPARAM_CROSS_HATCH_GRID_SPACING, kHeaderKeyFloodFill, 4},
    {&ClearanceFields::ratnestLineSize, FILEPARAM_RATNEST_LINE_SIZE, kHeaderKeyNetScan, 4},
    {&ClearanceFields::lineToLineClearance, FILEPARAM_LINE_TO_LINE_CLEARANCE, kHeaderKeyNetScan, 1},
    {&ClearanceFields::lineToPadClearance, FILEPARAM_LINE_TO_PAD_CLEARANCE, kHeaderKeyNetScan, 2},
    {&ClearanceFields::padToPadClearance, FILEPARAM_PAD_TO_PAD_CLEARANCE, kHeaderKeyNetScan, 3},
    {&ClearanceFields::maskPadSwell, FILEPARAM_MASK_PAD_SWELL, kHeaderKeyGerberOut, 1},
    {&ClearanceFields::pastePadShrink, FILEPARAM_PASTE_PAD_SHRINK, kHeaderKeyGerberOut, 2},
    {&ClearanceFields::planePadSwell, FILEPARAM_PLANE_PAD_SWELL, kHeaderKeyGerberOut, 3},
    {&ClearanceFields::planeHoleSwell, FILEPARAM_PLANE_HOLE_SWELL, kHeaderKeyGerberOut, 4},
    {&ClearanceFields::solidFillLineSize, FILEPARAM_SOLID_FILL_LINE_SIZE, kHeaderKeyGerberOut, 5},
};
// The display colours, in the order of the Display record's colour sub-cells.
std::string GeneralFields::*const kColourTexts[4] = {&GeneralFields::gridDotColor, &GeneralFields::backgroundColor,
                                                     &GeneralFields::hilightColor, &GeneralFields::attentionColor};
// The four colour cells have consecutive codes, 35 to 38, and are reached as the first code plus
// the index into kColourTexts, so that array's order is part of the file format.
constexpr uint8_t kDisplayDrawModes = 33, kDisplayDotSpacing = 34, kDisplayFirstColour = 35;
constexpr uint8_t kPlaceComponentBgLayer = 1;
constexpr uint8_t kXYDimensionSize = 3;

const char* const kFileTypeNames[7] = {"Circuit Board", "Schematic", "Drawing", "Embroidery", "GIS Map", "Pixel Array",
                                       "Astro Image"};

// ---- Conversion: what each member holds
struct MemberCodes {
    // A length cell carries its own unit index and precision, so its sub-type is remapped and its
    // decimals are kept. A coordinate has no unit index of its own and takes the document's new
    // precision as its whole sub-type. Putting a code in the wrong list would overwrite one kind
    // of sub-type with the other.
    std::vector<uint8_t> lengths, coordinates;
};
const MemberCodes kLineCodes{{3}, {4, 5, 6, 7, 8, 9, 10, 11}};
const MemberCodes kArcCodes{{3, 5}, {4, 8}};
const MemberCodes kSpiralCodes{{3, 7, 11}, {4, 5, 6, 8, 9, 10}};
const MemberCodes kPadCodes{{5, 6, 9}, {4, 8}};
const MemberCodes kTextCodes{{3}, {4, 5, 8}};
const MemberCodes kPixelCodes{{3}, {4, 8}};
const MemberCodes kComponentHeaderCodes{{}, {4, 5, 6, 8, 9, 10}};
const MemberCodes kZeroPointCodes{{}, {4, 8}};
const MemberCodes kDisplayCodes{{34}, {}};
const MemberCodes kClearanceCodes{{1, 2, 3, 4}, {}};
const MemberCodes kGerberOutCodes{{1, 2, 3, 4, 5}, {}};
const MemberCodes kIsolationCodes{{34, 35, 36, 37, 39, 40}, {}};
// Bounds the recursion into nested components: rings deeper than this are left unconverted rather
// than running the stack out on a damaged or circular document.
constexpr int kMaxDepth = 64;

std::string LengthText(EditingWindow* window, const Cell* cell) {
    if (!cell) return "";
    char buffer[96];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatLengthText(window, out, cell, 1, nullptr);
    return buffer;
}

std::string Hex8(uint32_t value) {
    char text[16];
    FormatHex(text, sizeof text, value, 8);
    return text;
}

// The unit name cell's words from a name of at most 7 characters.
void StoreNameWords(Cell* cell, const std::string& name) {
    // The words start zeroed and at most 7 bytes are copied, so a short name such as "mm" is
    // padded with zeros and NameOfWords finds its end.
    CellWord words[2] = {};
    std::memcpy(words, name.data(), std::min(name.size(), kUnitNameLimit));
    cell->a = words[0];
    cell->b = words[1];
}

std::string NameOfWords(const Cell* cell) {
    // The buffer is one byte longer than the two words and zeroed, so the string ends even if a
    // record read from disk fills both words completely. The copy runs from a on into b, which
    // relies on the two lying next to each other in Cell.
    char name[sizeof(CellWord) * 2 + 1] = {};
    std::memcpy(name, &cell->a, sizeof(CellWord) * 2);
    return name;
}

// One entry's number as the fields write it.
void AppendEntryNumber(OutCursor& out, const Cell* factor) {
    // A ratio is written as numerator/denominator with trimmed decimals, so 1 over 8 comes out in
    // the form 1/8 that ParseUnitsFields reads back as a ratio. With a denominator of 0 just the
    // numerator is written, since the parser would refuse a division by zero.
    if (IsRatioCell(factor)) {
        float d = RatioDenominator(factor);
        if (d == 0.0f) {
            AppendReal(out, RatioNumerator(factor), 5);
        } else {
            AppendRealTrimmed(out, RatioNumerator(factor), 5);
            AppendText(out, "/");
            AppendRealTrimmed(out, d, 5);
        }
    } else {
        AppendReal(out, CellDouble(factor), ValuePrecision(factor));
    }
}

void ConvertCodes(Cell* member, const MemberCodes& codes, const int map[16], double scale, int precision) {
    // The sub-cells of a member end at a null link or at a cell with tag 0, so both have to be
    // tested.
    for (Cell* c = member->link; c && c->tag != 0; c = c->link) {
        bool length = false, coordinate = false;
        for (uint8_t code : codes.lengths) length |= c->tag == code;
        for (uint8_t code : codes.coordinates) coordinate |= c->tag == code;
        if (length) {
            // The map is applied even when the scale is 0, because units can change places in the
            // table while the basic unit stays. An old unit without a place in the new table maps
            // to 0, the basic unit.
            c->subType = ValueSubType(ValuePrecision(c), map[ValueUnit(c)]);
            if (scale == 0.0) continue;
            // Scaling the numerator alone scales the whole ratio and keeps its denominator as
            // typed: 1/8 inch at a scale of 25.4 becomes 25.4/8. The product is clamped because a
            // ratio's parts are floats.
            if (IsRatioCell(c)) SetRatioNumerator(c, ClampToFloat(double(RatioNumerator(c)) * scale));
            else SetCellDouble(c, CellDouble(c) * scale);
        } else if (coordinate) {
            c->subType = uint8_t(precision);
            if (scale != 0.0) SetCellDouble(c, CellDouble(c) * scale);
        }
    }
}

// Gives the sub-cells to convert for a header record of the document. Null means that ConvertRing
// leaves the record untouched, so a new record that holds lengths or coordinates must be added
// here.
const MemberCodes* HeaderCodes(uint16_t key) {
    switch (key) {
    case kHeaderKeyDefaultLine:
    case kHeaderKeyDefaultFill: return &kLineCodes;
    case kHeaderKeyDefaultArc: return &kArcCodes;
    case kHeaderKeyDefaultPad:
    case kHeaderKeyDefaultVia: return &kPadCodes;
    case kHeaderKeyDefaultText:
    case kHeaderKeyPlaceXYDimension: return &kTextCodes;
    case kHeaderKeyZeroPoint: return &kZeroPointCodes;
    case kHeaderKeyDisplay: return &kDisplayCodes;
    case kHeaderKeyNetScan:
    case kHeaderKeyFloodFill: return &kClearanceCodes;
    case kHeaderKeyGerberOut: return &kGerberOutCodes;
    case kHeaderKeyDrillIsolation:
    case kHeaderKeyTopIsolation:
    case kHeaderKeyBottomIsolation:
    case kHeaderKeyRouteIsolation: return &kIsolationCodes;
    default: return nullptr;
    }
}

const MemberCodes* ItemCodes(uint8_t kind) {
    switch (kind) {
    case kItemLine: return &kLineCodes;          // Line or Fill
    case kItemArc: return &kArcCodes;
    case kItemSpiral: return &kSpiralCodes;
    case kItemPad: return &kPadCodes;
    case kItemText: return &kTextCodes;
    case kItemPixelArray: return &kPixelCodes;
    default: return nullptr;                     // nothing in document units
    }
}

void ConvertRing(Cell* ring, bool inner, const int map[16], double scale, int precision, int depth) {
    if (depth > kMaxDepth) return;
    // The members form a ring, so the walk ends on coming back to its start; the null test covers
    // a ring that is not closed.
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) {
            // Inside a component a header record is taken as the component's own header, whatever
            // its key. The lookup by key is for records of the document's top level.
            if (inner) {
                ConvertCodes(m, kComponentHeaderCodes, map, scale, precision);
            } else if (CellKey(m) == kHeaderKeyGridsnaps) {
                // The current grid keeps its own number; only its unit index follows.
                if (Cell* current = m->link) current->subType = uint8_t((current->subType & 0x0F) | map[ValueUnit(current)] << 4);
            } else if (const MemberCodes* codes = HeaderCodes(CellKey(m))) {
                ConvertCodes(m, *codes, map, scale, precision);
            }
            continue;
        }
        if (ItemKind(m) == kItemComponent) {
            // A component's link leads to its own ring of members. They are converted by the same
            // map and scale as the outer ones, with the depth raised by one.
            if (m->link) ConvertRing(m->link, true, map, scale, precision, depth + 1);
            continue;
        }
        if (const MemberCodes* codes = ItemCodes(ItemKind(m))) ConvertCodes(m, *codes, map, scale, precision);
    }
}

// Reads the name after a unit's number: up to a delimiter, cut to 7.
std::string ReadUnitNameText(const char*& c, const char* stops) {
    // The cursor is the caller's and moves past the whole word even when the name is cut to 7
    // characters; otherwise the cut-off tail would be read as the next table entry. The stop
    // character itself is not consumed.
    std::string name;
    while (*c && uint8_t(*c) > ' ' && !std::strchr(stops, *c)) name += *c++;
    if (name.size() > kUnitNameLimit) name.resize(kUnitNameLimit);
    return TrimRight(name);
}

// Every grid value of the snap table text, read into scratch cells; 0 when
// one is not above zero.
int SnapTableUsable(Cell* head, const std::string& text) {
    const char* c = text.c_str();
    for (;;) {
        while (*c && uint8_t(*c) <= ' ') c++;
        if (!*c) return 1;
        // The values go into a scratch cell, since this runs during checking, when nothing of the
        // document may change yet. An empty table text passes.
        Cell scratch = {};
        const char* start = c;
        ReadGridSnapValue(head, &scratch, c);
        // Tag 8 marks a grid value kept as a ratio. With a denominator of 0 its numerator stands
        // alone, which avoids a division by zero.
        double v = scratch.tag == 8 ? (RatioDenominator(&scratch) != 0.0f ? double(RatioNumerator(&scratch)) / RatioDenominator(&scratch)
                                                                          : double(RatioNumerator(&scratch)))
                                    : CellDouble(&scratch);
        // Written as a negated comparison so that a value that is not a number is refused together
        // with zero and negative ones.
        if (!(v > 0.0)) return 0;
        // If the reader took nothing, one character is skipped so that the loop is sure to end.
        if (c == start) c++;
    }
}

}  // namespace

std::vector<FileParamTab> FileParameterTabs(bool pcb) {
    // The second value is a fixed page number, not the position in the row: without the Clearances
    // tab the pages are 0, 2, 3 and 4. Code that handles a selected tab has to use this number
    // rather than the tab's place.
    std::vector<FileParamTab> tabs = {{"Draw Modes", 0}};
    if (pcb) tabs.push_back({"Clearances", 1});
    for (FileParamTab t : {FileParamTab{"Defaults", 2}, FileParamTab{"Units", 3}, FileParamTab{"General", 4}}) tabs.push_back(t);
    return tabs;
}

void SetDrawModeControls(uint32_t modes, DrawModeFields* f) {
    // Unpacks the word by the two tables. For example, 0x80000401 sets the lines group to 1 and
    // checks padPinNumbers (bit 10) and angleDistanceReadout (bit 31), leaving the other groups at
    // 0.
    for (const RadioGroup& g : kDrawRadios) f->*g.group = int((modes >> g.shift) & 3);
    for (const DrawCheck& c : kDrawChecks) f->*c.box = (modes >> c.bit) & 1;
}

uint32_t ReadDrawModeControls(const DrawModeFields& f) {
    uint32_t modes = 0;
    // A group without a valid choice, such as -1, adds no bits and so reads as choice 0. Without
    // the range test a negative value would spill into the bits of other fields.
    for (const RadioGroup& g : kDrawRadios)
        if (f.*g.group >= 0 && f.*g.group <= 3) modes |= uint32_t(f.*g.group) << g.shift;
    for (const DrawCheck& c : kDrawChecks)
        if (f.*c.box) modes |= 1u << c.bit;
    return modes;
}

// ---- Units

int UnitsPresetOf(const EditingWindow* window) {
    const UnitEntry* t = window->UnitsTable;
    // Factors are compared with a tolerance because they come from decimal text; it is wider for
    // the large factors, 1e-9 for 25400 against 1e-15 for 0.0254.
    auto near = [](double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; };
    // A preset is recognised when the decimals, the names with their case and order, the factors
    // and the table's end (an empty sixth name) match. One extra entry or another number of
    // decimals makes the table custom.
    bool inch = window->UnitDecimals == 5 && !std::strcmp(t[0].name, kInchMark) && !std::strcmp(t[1].name, "\xB5m") &&
                !std::strcmp(t[2].name, "mm") && !std::strcmp(t[3].name, "cm") && !std::strcmp(t[4].name, "m") && !t[5].name[0] &&
                near(t[1].factor, 25400, 1e-9) && near(t[2].factor, 25.4, 1e-12) && near(t[3].factor, 2.54, 1e-13) &&
                near(t[4].factor, 0.0254, 1e-15);
    if (inch) return kUnitsPresetInches;
    bool mm = window->UnitDecimals == 4 && !std::strcmp(t[0].name, "mm") && !std::strcmp(t[1].name, "\xB5m") &&
              !std::strcmp(t[2].name, "cm") && !std::strcmp(t[3].name, "m") && !std::strcmp(t[4].name, kInchMark) &&
              !t[5].name[0] && near(t[1].factor, 1000, 1e-10) && near(t[2].factor, 0.1, 1e-13) &&
              near(t[3].factor, 0.001, 1e-13) && near(t[4].factor, 0.03937007874, 1e-13);
    return mm ? kUnitsPresetMillimeters : kUnitsPresetCustom;
}

void UnitsPresetTexts(int preset, std::string* basic, std::string* table) {
    // A table number tells how many of that unit make one basic unit, so 25.4mm stands under the
    // inch. These texts must agree with the names, factors and decimals tested in UnitsPresetOf,
    // or a chosen preset would show as custom on reopening. A custom preset leaves both strings as
    // they are.
    if (preset == kUnitsPresetInches) {
        *basic = "1.00000\"";
        *table = "25400.\xB5m\r\n25.4mm\r\n2.54cm\r\n0.0254m";
    } else if (preset == kUnitsPresetMillimeters) {
        *basic = "1.0000mm";
        *table = "1000.0\xB5m\r\n0.1cm\r\n0.001m\r\n0.03937007874\"";
    }
}

void UnitsRecordTexts(Cell* head, std::string* basic, std::string* table) {
    // Both texts are cleared first, so a document without a Units record gives empty fields.
    basic->clear();
    table->clear();
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyUnits) : nullptr;
    bool first = true;
    for (Cell* c = record ? record->link : nullptr; c && c->tag == kUnitFactorTag && c->link && c->link->tag == kUnitNameTag;
         c = c->link->link) {
        char buffer[128];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        // The basic unit is written as 1 whatever its cell holds; the cell supplies just the
        // decimals. A precision of 5 gives 1.00000, and the ratio precision gives no decimals.
        if (first) AppendReal(out, 1.0, ValuePrecision(c) == kRatioPrecision ? 0 : ValuePrecision(c));
        else AppendEntryNumber(out, c);
        AppendText(out, NameOfWords(c->link).c_str());
        if (first) *basic = TrimRight(buffer);
        else *table += TrimRight(buffer) + "\r\n";
        first = false;
    }
}

int ChooseUnitsPreset(int preset, UnitsFields* f) {
    f->preset = preset;
    f->unitFieldsEnabled = preset == kUnitsPresetCustom;
    // Answers 0 for the custom choice, whose texts stay as the user left them, and 1 when both
    // texts were replaced and the controls need filling again.
    if (preset == kUnitsPresetCustom) return 0;
    UnitsPresetTexts(preset, &f->basicUnit, &f->unitsTable);
    return 1;
}

int ParseUnitsFields(const std::string& basicText, const std::string& tableText, ParsedUnits* units, int* badField) {
    *units = ParsedUnits{};
    *badField = 0;
    const char* c = basicText.c_str();
    Cell scratch = {};
    ReadDecimalValue(&scratch, c);
    // The typed number counts for its decimals alone: the value is set to 1.0, because the table's
    // factors are relative to one basic unit.
    units->basic = {ValuePrecision(&scratch), 1.0, 0.0, ""};
    // The name has to follow where the number ends. If the text stops there or a blank comes next,
    // the inch mark is taken.
    if (!*c || uint8_t(*c) <= ' ') units->basic.name = kInchMark;
    else units->basic.name = ReadUnitNameText(c, ",");

    c = tableText.c_str();
    for (;;) {
        while (*c && uint8_t(*c) <= ' ') c++;
        if (!*c) break;
        // Looks ahead without moving the cursor: digits and points followed by a slash mean a
        // ratio, as in 1/8mm; anything else is read as a decimal number with its own precision.
        const char* p = c;
        while ((*p >= '0' && *p <= '9') || *p == '.') p++;
        UnitEntryText entry{};
        const char* start = c;
        if (*p == '/') {
            entry.precision = kRatioPrecision;
            entry.value = ReadReal(c);
            entry.denominator = ReadReal(c);
            // If the read of the denominator ended past a character that is no digit, the cursor
            // steps back onto it. That character is the first of the unit name, and without this
            // 1/8mm would lose an m.
            if (c > start && !(c[-1] >= '0' && c[-1] <= '9')) c--;
            // Comparing both ways refuses a denominator that is not a number as well as 0, and the
            // quotient itself must be above zero because UnitsConversionScale later takes its
            // reciprocal.
            if (!(entry.denominator > 0.0 || entry.denominator < 0.0) || !(entry.value / entry.denominator > 0.0)) {
                *badField = FILEPARAM_UNITS_TABLE;   // divided by zero, zero or below
                return 0;
            }
        } else {
            scratch = Cell{};
            ReadDecimalValue(&scratch, c);
            entry.precision = ValuePrecision(&scratch);
            entry.value = CellDouble(&scratch);
            if (!(entry.value > 0.0) || !std::isfinite(entry.value)) {
                *badField = FILEPARAM_UNITS_TABLE;
                return 0;
            }
        }
        entry.name = ReadUnitNameText(c, "-");
        units->table.push_back(entry);
        // Tested after the entry was added, so 15 entries pass and the sixteenth is refused. On a
        // refusal the parsed units are left half filled and must not be stored.
        if (int(units->table.size()) > kMostUnitEntries) {
            *badField = FILEPARAM_UNITS_TABLE;
            return 0;
        }
        // Guarantees progress: an entry that consumed no characters would otherwise be read
        // forever.
        if (c == start) c++;
    }
    return 1;
}

void MapUnits(const EditingWindow* window, const ParsedUnits& units, int map[16]) {
    // map[old index] becomes the new index, and 0 stands both for the new basic unit and for a
    // unit that is gone. Going from the inch preset to the millimetre preset, the inch moves from
    // 0 to 4, the micrometre stays at 1, mm goes from 2 to 0, cm from 3 to 2 and m from 4 to 3.
    for (int i = 0; i < 16; i++) map[i] = 0;
    for (size_t j = 0; j < units.table.size(); j++)
        for (int old = 0; old < kUnitCount; old++) {
            if (!EqualNoCase(window->UnitsTable[old].name, units.table[j].name.c_str())) continue;
            // Table position j is index j + 1, since index 0 belongs to the basic unit. An empty
            // name also matches an unused old entry, and this test keeps it from being mapped.
            if (window->UnitsTable[old].name[0]) map[old] = int(j) + 1;
            break;
        }
}

double UnitsConversionScale(const EditingWindow* window, const ParsedUnits& units, const int map[16], bool* convert) {
    *convert = false;
    // A unit counts as moved when it has a new non-zero index that differs from the old one. The
    // old basic unit appearing in the new table is such a move, from 0 to its new index.
    for (int i = 0; i < 16; i++) *convert |= map[i] != 0 && map[i] != i;
    // A scale of 0.0 tells the conversion to renumber the units but leave the values alone; this
    // is the answer when the old basic unit has no place in the new table.
    if (!*convert || map[0] == 0) return 0.0;
    const UnitEntryText& e = units.table[size_t(map[0] - 1)];
    double factor = e.precision == kRatioPrecision ? e.value / e.denominator : e.value;
    // The factor says how many old basic units make one new one, so values are multiplied by its
    // reciprocal. From inches to millimetres the entry 0.03937007874 gives about 25.4, and a
    // stored 2 becomes about 50.8.
    return factor > 0.0 ? 1.0 / factor : 0.0;
}

void ConvertDocumentUnits(Cell* head, const int map[16], double scale, int precision) {
    if (head) ConvertRing(head, false, map, scale, precision, 0);
}

// ---- Opening

void ReadFileParameters(EditingWindow* window, FileParamFields* f) {
    *f = FileParamFields{};
    Cell* head = window ? window->ActiveDataFile : nullptr;
    // Without a document the fields keep their default values, set by the reset above.
    if (!head) return;
    bool pcb = DataFileKind(head) == kEditorPcb;
    SetDrawModeControls(LoadViewSettings(window), &f->drawModes);
    if (pcb)
        for (const LengthField& c : kClearanceFields)
            f->clearances.*c.text = LengthText(window, FindHeaderSubCell(head, c.key, c.code));
    DefaultsFields& d = f->defaults;
    Cell* via = GetHeaderRecord(head, kHeaderKeyDefaultVia);
    LayerComboEntries(head, via ? via->value : 0, &d.viaLayer);
    d.viaPadSize = LengthText(window, FindSubCell(via, kPadSizeX));
    d.viaHoleSize = LengthText(window, FindSubCell(via, kPadHole));
    d.bodySize = LengthText(window, GetHeaderSubCell(head, kHeaderKeyPlaceXYDimension, kXYDimensionSize));
    if (EditorKindOf(window) == kEditorSchematic) {
        ListFill& fill = d.backgroundLayer;
        LayerComboEntries(head, ~6, &fill);
        Cell* bg = FindHeaderSubCell(head, kHeaderKeyPlaceComponent, kPlaceComponentBgLayer);
        int layer = bg ? int(bg->a.i) : 0;
        // The selection stays on the first entry when the stored layer is 0 or is no longer
        // listed.
        fill.selection = 0;
        for (size_t i = 0; i < fill.entries.size(); i++)
            if (layer && fill.entries[i].record && fill.entries[i].data == layer) fill.selection = int(i);
    } else {
        d.backgroundLayerEnabled = false;
    }
    UnitsFields& u = f->units;
    UnitsRecordTexts(head, &u.basicUnit, &u.unitsTable);
    // The preset is judged from the window's loaded table, while the texts above come from the
    // document's record.
    u.preset = UnitsPresetOf(window);
    u.unitFieldsEnabled = u.preset == kUnitsPresetCustom;
    u.unitsNames =
        "The basic address unit must be numerically equivalent to 1.0. The number of zeros following the decimal point "
        "specifies the precision of XY positional values when the file is saved to disk.  The units designation can be "
        "anything (inches, meters, degrees, etc.) that is logical for the particular data file.\r\n\r\nThe units table "
        "must contain all conversion values to the various other measurements that will be used in the data file.";
    Cell* grid = FindHeaderRecord(head, kHeaderKeyGridsnaps);
    // The record's first cell is the current grid value, so the table starts at the second one.
    // StoreGridSnaps keeps the same layout.
    for (Cell* c = grid && grid->link ? grid->link->link : nullptr; c && c->tag != 0; c = c->link)
        u.snapTable += TrimRight(GridSnapText(window, c)) + "\r\n";
    GeneralFields& g = f->general;
    Cell* display = FindHeaderRecord(head, kHeaderKeyDisplay);
    if (Cell* dot = FindSubCell(display, kDisplayDotSpacing)) g.gridDotSpacing = LengthText(window, dot);
    for (int i = 0; i < 4; i++)
        if (Cell* colour = FindSubCell(display, uint8_t(kDisplayFirstColour + i))) g.*kColourTexts[i] = Hex8(colour->a.u32[0]);
    // Editor kinds start at 2 while list positions start at 0, hence the offset, which
    // StoreFileKind adds back.
    FixedListEntries(kFileTypeNames, 7, DataFileKind(head) - 2, &g.fileType);
    // The code's two characters sit in the high and low byte of the value. The top bit is masked
    // off because it is no part of the character, and StoreFileKind preserves it.
    char code[3] = {char(((head->value >> 8) & 0x7F)), char(head->value & 0xFF), 0};
    g.filterCode = code;
    // A read-only document can still be looked at in the dialog; just Confirm is disabled, and
    // ConfirmFileParameters makes the same test again.
    if (CheckReadOnly(head, kReadOnlySilently)) f->confirmEnabled = false;
}

// ---- Confirm

namespace {

// Everything Confirm can refuse, checked before anything is stored: the
// units fields (read into `units`), the snap table, the clearances and a
// via size or hole. 0 and `badField` when refused.
int CheckFileParameters(EditingWindow* window, const FileParamFields& f, ParsedUnits* units, int* badField) {
    Cell* head = window->ActiveDataFile;
    // The order of the checks decides which control is named when several are wrong: the units
    // first, then the snap table, the clearances and the via.
    if (!ParseUnitsFields(f.units.basicUnit, f.units.unitsTable, units, badField)) return 0;
    if (!SnapTableUsable(head, f.units.snapTable)) {
        *badField = FILEPARAM_SNAP_TABLE;
        return 0;
    }
    // The clearance fields are filled for a board alone, so other documents skip their check just
    // as they skip the storing.
    if (DataFileKind(head) == kEditorPcb)
        for (const LengthField& c : kClearanceFields)
            if (!(ReadLengthText(window, (f.clearances.*c.text).c_str(), kNoUnitCombo, nullptr) >= 0.0)) {
                *badField = c.field;
                return 0;
            }
    // A via size or hole, when one is given, must be above zero; but a
    // schematic's default via is the signal dot, which has no hole (Place
    // Signal Dot writes a hole of 0), so there a hole of 0 stands.
    for (int field : {FILEPARAM_VIA_PAD_SIZE, FILEPARAM_VIA_HOLE_SIZE}) {
        const std::string& text = field == FILEPARAM_VIA_HOLE_SIZE ? f.defaults.viaHoleSize : f.defaults.viaPadSize;
        if (text.empty() || uint8_t(text[0]) <= ' ') continue;   // none given
        const double length = ReadLengthText(window, text.c_str(), kNoUnitCombo, nullptr);
        const bool dotHole = field == FILEPARAM_VIA_HOLE_SIZE && IsSchematicDocument(head);
        if (!(dotHole ? length >= 0.0 : length > 0.0)) {
            *badField = field;
            return 0;
        }
    }
    return 1;
}

// The Units record rewritten from the parsed fields, the window's table
// loaded from it, and the document converted when units moved (its undo
// and redo records, which hold the old units, are dropped).
void StoreUnits(EditingWindow* window, const ParsedUnits& units, FileParamsOutcome* outcome) {
    Cell* head = window->ActiveDataFile;
    int map[16];
    // The map and the scale must be worked out before LoadUnitsTable below, because MapUnits
    // compares the new names with the old ones still in the window's table.
    MapUnits(window, units, map);
    bool convert = false;
    double scale = UnitsConversionScale(window, units, map, &convert);
    Cell* record = GetHeaderRecord(head, kHeaderKeyUnits);
    if (record) {
        FreeChain(record);
        Cell* last = ChainAppendFields(record, kUnitFactorTag, uint8_t(units.basic.precision), 0, WordOf(1.0), WordOfInt(0));
        if (last && (last = ChainAppendFields(last, kUnitNameTag, 0, 0, WordOfInt(0), WordOfInt(0)))) StoreNameWords(last, units.basic.name);
        for (size_t i = 0; i < units.table.size() && last; i++) {
            const UnitEntryText& e = units.table[i];
            // The index written here is the number that length cells use for the unit and has to
            // agree with the j + 1 of MapUnits.
            uint16_t index = uint16_t(i + 1);
            // A ratio is stored as two floats, one in each word, and a plain factor as one double
            // in the first word; the precision in the sub-type tells a reader which it is.
            CellWord a = e.precision == kRatioPrecision ? WordOfFloat(ClampToFloat(e.value)) : WordOf(e.value);
            CellWord b = e.precision == kRatioPrecision ? WordOfFloat(ClampToFloat(e.denominator)) : WordOfInt(0);
            last = ChainAppendFields(last, kUnitFactorTag, uint8_t(e.precision), index, a, b);
            if (last && (last = ChainAppendFields(last, kUnitNameTag, 0, index, WordOfInt(0), WordOfInt(0)))) StoreNameWords(last, e.name);
        }
    }
    // Loaded after the record is rewritten and before the conversion, which takes the new
    // UnitDecimals as the precision of the coordinates.
    LoadUnitsTable(window);
    if (convert) {
        ConvertDocumentUnits(head, map, scale, window->UnitDecimals);
        ReadUnitValue();
        // The journal's records hold the old units.
        PurgeUndoStack(head, 0);
        PurgeRedoStack(head, 0);
        DocumentChangeSerial++;
        outcome->converted = true;
    }
}

// The grid-snap table rebuilt from the field's text; the current value
// stays (a record without one gets 0.025).
void StoreGridSnaps(Cell* head, const std::string& snaps) {
    Cell* grid = GetHeaderRecord(head, kHeaderKeyGridsnaps);
    if (!grid) return;
    // Freeing from the first cell drops the table behind it and keeps that cell, the current grid
    // value.
    if (grid->link) FreeChain(grid->link);
    else ChainAppendValue(grid, 4, 3, WordOf(0.025), WordOfInt(0));
    Cell* last = grid->link;
    const char* c = snaps.c_str();
    for (uint16_t position = 1; last;) {
        while (*c && uint8_t(*c) <= ' ') c++;
        if (!*c) break;
        // An empty cell is appended first and then filled in place by the reader. If an append
        // fails, the table ends there.
        last = ChainAppendValue(last, 4, 0, WordOfInt(0), WordOfInt(0));
        if (!last) break;
        const char* start = c;
        ReadGridSnapValue(head, last, c);
        // Entries are numbered from 1 in the order of the text.
        last->value = position++;
        if (c == start) c++;
    }
}

// The default via rewritten: its layer, its type (a schematic's signal dot
// or a via), its size and hole.
void StoreDefaultVia(EditingWindow* window, const DefaultsFields& d) {
    Cell* head = window->ActiveDataFile;
    Cell* via = GetHeaderRecord(head, kHeaderKeyDefaultVia);
    if (!via) return;
    FreeChain(via);
    const ListEntry* layer = SelectedEntry(d.viaLayer);
    via->value = uint16_t(layer ? layer->data : 0);
    uint8_t type = IsSchematicDocument(head) ? 7 : kPadVia;
    Cell* last = ChainAppendValue(via, kPadType, type, WordOfInt(0), WordOfInt(0));
    // The one size text fills both X and Y, so a default via has equal sides. A failed append
    // leaves last null, which skips the remaining cells.
    for (uint8_t code : {kPadSizeX, kPadSizeY, kPadHole})
        if (last && (last = ChainAppendValue(last, code, 0, WordOfInt(0), WordOfInt(0))))
            ReadLengthText(window, (code == kPadHole ? d.viaHoleSize : d.viaPadSize).c_str(), kNoUnitCombo, last);
}

// The FileTypeCode (two characters, or nothing to keep it) and the editor
// kind; a new kind stores the view state and shows the document again in a
// view of that kind.
void StoreFileKind(EditingWindow* window, const GeneralFields& g, FileParamsOutcome* outcome) {
    Cell* head = window->ActiveDataFile;
    const std::string& code = g.filterCode;
    Cell* node = head->link;
    // A code shorter than two characters, or with a zero among the first two, keeps the stored
    // one.
    if (code.size() >= 2 && code[0] && code[1]) {
        // The first character becomes the high byte: "AB" gives 0x4142. It is cut to 7 bits so
        // that the top bit stays free for the flag kept in the head's value below.
        uint16_t typeCode = uint16_t(((code[0] & 0x7F) << 8) | uint8_t(code[1]));
        if (node) node->value = typeCode;
        head->value = uint16_t((head->value & 0x8000) | (typeCode & 0x7FFF));
    }
    // With nothing selected (-1) the sum is 1, which the test for at least 2 below rejects, so the
    // kind stays.
    int kind = g.fileType.selection + 2;
    int nodeKind = node ? node->subType & kEditorKindMask : DataFileKind(head);
    if (kind >= 2 && kind != nodeKind) {
        if (node) node->subType = uint8_t(kind);
        // The kind shares its byte with other bits, which are kept by masking.
        head->subType = uint8_t((head->subType & ~kEditorKindMask) | kind);
        // The view of the old kind cannot draw the new one: its state is
        // stored, and the document is shown again in a view made anew.
        ShowInEditorKind(window, kind);
        outcome->kindChanged = true;
        outcome->resize = true;
    }
}

}  // namespace

int ConfirmFileParameters(EditingWindow* window, const FileParamFields& f, FileParamsOutcome* outcome, int* badField) {
    *outcome = FileParamsOutcome{};
    *badField = 0;
    Cell* head = window ? window->ActiveDataFile : nullptr;
    // Answers 0 with badField still 0, which lets the caller tell a missing or read-only document
    // from a refused field.
    if (!head || CheckReadOnly(head, kReadOnlySilently)) return 0;
    bool pcb = DataFileKind(head) == kEditorPcb;
    ParsedUnits units;
    // Nothing is stored until this passes. The steps after it depend on their order: the units
    // come first, so that the length texts are matched against the new unit names and the freshly
    // written cells are not scaled by the conversion.
    if (!CheckFileParameters(window, f, &units, badField)) return 0;

    // 1. DrawModes.
    uint32_t modes = ReadDrawModeControls(f.drawModes);
    // Compared before the new modes are loaded into the window; afterwards the change of bit 31
    // could no longer be seen.
    outcome->resize = ((modes ^ window->DrawModes) & 0x80000000u) != 0;
    Cell* drawModes = GetHeaderSubCell(head, kHeaderKeyDisplay, kDisplayDrawModes);
    if (drawModes) drawModes->a.u = modes;
    // 2-4. Units, and the document converted when units moved.
    StoreUnits(window, units, outcome);
    // 5. Grid snaps.
    StoreGridSnaps(head, f.units.snapTable);
    window->GridStep = 0;
    // 6. Clearances.
    if (pcb)
        for (const LengthField& c : kClearanceFields)
            if (Cell* cell = GetHeaderSubCell(head, c.key, c.code))
                ReadLengthText(window, (f.clearances.*c.text).c_str(), kNoUnitCombo, cell);
    // 7. The default via.
    StoreDefaultVia(window, f.defaults);
    // 8. Place XY dimension.
    if (Cell* xy = GetHeaderRecord(head, kHeaderKeyPlaceXYDimension)) {
        FreeChain(xy);
        if (Cell* size = ChainAppendValue(xy, kXYDimensionSize, 0, WordOfInt(0), WordOfInt(0)))
            ReadLengthText(window, f.defaults.bodySize.c_str(), kNoUnitCombo, size);
    }
    // 9. The schematic's background layer.
    if (EditorKindOf(window) == kEditorSchematic)
        if (Cell* bg = GetHeaderSubCell(head, kHeaderKeyPlaceComponent, kPlaceComponentBgLayer)) {
            const ListEntry* e = SelectedEntry(f.defaults.backgroundLayer);
            // An entry without a record is stored as layer 0, which ReadFileParameters shows as
            // the first entry again; no selection at all is stored as -1.
            bg->a.i = e ? (e->record ? e->data : 0) : -1;
        }
    // 10. Display spacing and colours, where the record has them.
    Cell* display = FindHeaderRecord(head, kHeaderKeyDisplay);
    if (Cell* dot = FindSubCell(display, kDisplayDotSpacing))
        ReadLengthText(window, f.general.gridDotSpacing.c_str(), kNoUnitCombo, dot);
    for (int i = 0; i < 4; i++)
        if (Cell* colour = FindSubCell(display, uint8_t(kDisplayFirstColour + i)))
            colour->a.u = ParseHex((f.general.*kColourTexts[i]).c_str());
    // 11-12. The filter code and the editor kind.
    StoreFileKind(window, f.general, outcome);
    // Comes last so that the window takes up the Display record written above, including the draw
    // modes, which were stored in the document alone.
    LoadViewSettings(window);
    return 1;
}
