// Header records in the native text format: the field table of every
// record, the writer of one record line and the reader of one, which most
// records run from their table (headerfields.cpp) and the default records
// from their own writers (headerdefaults.cpp); and the layer renumbering a
// file is written with.
#include "format/headerrecords.h"

#include <algorithm>
#include <string>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/headerparts.h"
#include "format/values.h"

namespace {

// A Units record holds its units as cells of tag 3, each followed by its name in a cell of tag 15.
// Only the order in the chain ties a name to its factor, so the two must be added and moved
// together.
constexpr uint8_t kUnitFactorTag = 3;
constexpr uint8_t kUnitNameTag = 15;

// ---- Field tables. Names and aliases are the data format's; a field
// flagged read-only is never written, one flagged write-only never read.
constexpr uint8_t RO = kFieldReadOnly;
constexpr uint8_t WO = kFieldWriteOnly;

// Both rows are read-only because WriteUnits writes these fields itself, from the factor and name
// cells.
const HeaderField kUnitsFields[] = {
    {"Default", 0, kValueUnitDefault, {}, RO},
    {"Table", 0, kValueUnitTable, {}, RO},
};

const HeaderField kZeroPointFields[] = {
    {"X", 0, kValueCoordinate, {4}, 0},
    {"Y", 0, kValueCoordinate, {8}, 0},
};

// WriteGridsnaps writes these by hand: the first cell is Current, the cells behind it are Table,
// and Index is the record's own 16-bit value.
const HeaderField kGridsnapsFields[] = {
    {"Current", 0, kValueGridCurrent, {}, RO},
    {"Index", 0, kValueRecordWhole, {}, RO},
    {"Table", 0, kValueGridTable, {}, RO},
};

// The current layer lives in the record's 16-bit value and not in a cell, so a walk over the chain
// cannot find it; WriteRecordLine puts it in front of the other fields.
const HeaderField kDisplayFields[] = {
    {"Layer", 0, kValueRecordLayer, {}, RO},
    {"DrawModes", 0, kValueHex8, {33}, 0},
    {"DotSpacing", 0, kValueCoordinate, {34}, 0},
    {"DotColor", 0, kValueHex6, {35}, 0},
    {"BackgroundColor", 0, kValueHex6, {36}, 0},
    {"HighlightColor", 0, kValueHex6, {37}, 0},
    {"AttentionColor", 0, kValueHex6, {38}, 0},
    {"RatnestColor", 0, kValueHex6, {39}, RO},
};

// Flags and Color share cell 33. Flags writes the bytes of the whole word, which includes the byte
// Color reads, so Color must stay read-only or that byte would be written twice.
const HeaderField kPrintFields[] = {
    {"Flags", 0, kValuePrintFlags, {33}, 0},
    {"Color", 0, kValuePrintColor, {33}, RO},
    {"Scaling", 0, kValueScale, {34}, 0},
    {"Bounds", 0, kValueBox, {35, 36, 37, 38}, 0},
    {"TransparencyColor", 0, kValueHex6, {39}, 0},
};

// Collected in a scratch cell until the name makes (or finds) the layer.
const HeaderField kLayerFields[] = {
    {"Type", 0, kValueLayerType, {}, RO},
    {"Screen", 0, kValueLayerColour, {0}, RO},
    {"Print", 0, kValueLayerColour, {1}, RO},
    {"Name", 0, kValueLayerName, {}, RO},
};

const HeaderField kFontFields[] = {
    {"Name", 0, kValueFontName, {}, RO},
};

// The tags of Bounds are in the order x1, y1, x2, y2: cells 5 and 9 are the first corner, 6 and 10
// the second. Vertices are appended as further pairs of cells 7 and 11, so these tags may occur
// many times in one record.
const HeaderField kBlockRegionFields[] = {
    {"InsertionPoint", 'P', kValuePoint, {4, 8}, 0},
    {"Bounds", 'B', kValueBox, {5, 9, 6, 10}, 0},
    {"Vertices", 'V', kValueVertices, {7, 11}, 0},
    {"Layers", 'L', kValueLayerValues, {1}, 0},
};

const HeaderField kNetScanFields[] = {
    {"LineToLine", 0, kValueLength, {1}, 0},
    {"LineToPad", 0, kValueLength, {2}, 0},
    {"PadToPad", 0, kValueLength, {3}, 0},
    {"RatLine", 0, kValueLength, {4}, 0},
};

const HeaderField kFloodFillFields[] = {
    {"FloodToLine", 0, kValueLength, {1}, 0},
    {"FloodToPad", 0, kValueLength, {2}, 0},
    {"FloodLine", 0, kValueLength, {3}, 0},
    {"HatchGrid", 0, kValueLength, {4}, 0},
    {"HotSignal", 0, kValueSignal, {5}, 0},
    {"ColdSignal", 0, kValueSignal, {6}, 0},
    {"TargetLayer", 0, kValueLayer, {7}, 0},
    {"SourceLayers", 0, kValueLayerList, {8}, 0},
};

// All five isolation records are written by this table; the top and bottom
// set-ups are read by it, which leaves Zero out.
const HeaderField kIsolationFields[] = {
    {"Name", 0, kValueName, {}, 0},
    {"PassCount", 0, kValueWhole, {33}, 0},
    {"IsoTool", 0, kValueLength, {34}, 0},
    {"IsoOverlap", 0, kValueLength, {35}, 0},
    {"IsoClearance", 0, kValueLength, {36}, 0},
    {"FloodTool", 0, kValueLength, {37}, 0},
    {"FloodAngle", 0, kValueAngle, {38}, 0},
    {"FloodOverlap", 0, kValueLength, {39}, 0},
    {"FloodClearance", 0, kValueLength, {40}, 0},
    {"Signal", 0, kValueSignal, {41}, 0},
    {"TargetLayer", 0, kValueLayer, {41}, 0},
    {"SourceLayers", 0, kValueLayerList, {42}, 0},
    {"Mirror", 0, kValueYes, {43}, 0},
    {"Zero", 0, kValueYes, {44}, WO},
};

// Reads both the drill and the route set-up. Their lines are written by the larger isolation
// table, so whatever else such a line carries is skipped here as an unknown field.
const HeaderField kDrillIsolationFields[] = {
    {"Name", 0, kValueName, {}, 0},
    {"TargetLayer", 0, kValueLayer, {41}, 0},
    {"Mirror", 0, kValueYes, {43}, 0},
};

// Here Zero is read as well as written, unlike in the isolation table, where the write-only flag
// keeps it out of the top and bottom set-ups.
const HeaderField kPathIsolationFields[] = {
    {"Name", 0, kValueName, {}, 0},
    {"Zero", 0, kValueYes, {44}, 0},
};

const HeaderField kBomOutFields[] = {
    {"TVFile", 0, kValueBomFile, {32}, 0},
    {"TVColumns", 0, kValueColumns, {33}, 0},
    {"RNFile", 0, kValueBomFile, {34}, 0},
    {"RNColumns", 0, kValueColumns, {35}, 0},
};

const HeaderField kAutoRouteFields[] = {
    {"Algorithms", 0, kValueHex4, {32}, 0},
    {"Layers", 0, kValueLayerList, {33}, 0},
};

const HeaderField kLibraryFields[] = {
    {"Name", 0, kValueRestText, {}, RO},
};

// Flags goes into the record's 16-bit value, not into a cell. Freeing the chain does not clear
// that value, so ParseHeaderRecord sets it to 0 before a new line is read.
const HeaderField kGerberOutFields[] = {
    {"MaskPadSwell", 0, kValueLength, {1}, 0},
    {"StencilPadShrink", 0, kValueLength, {2}, 0},
    {"PlanePadSwell", 0, kValueLength, {3}, 0},
    {"PlaneHoleSwell", 0, kValueLength, {4}, 0},
    {"FloodLineWidth", 0, kValueLength, {5}, 0},
    {"Flags", 0, kValueRecordWhole, {}, RO},
};

// Type and Suffix share cell 1 without clashing: the type is the cell's sub-type, the suffix fills
// words A and B.
const HeaderField kGerberFileFields[] = {
    {"Type", 0, kValueSubType, {1}, 0},
    {"Suffix", 0, kValueGerberSuffix, {1}, 0},
    {"Layers", 0, kValueLayerList, {2}, 0},
};

const HeaderField kPlaceXYDimensionFields[] = {
    {"Size", 'Z', kValueLength, {3}, 0},
};

const HeaderField kPlaceComponentFields[] = {
    {"BgLayer", 0, kValueLayer, {1}, 0},
};

// The default records are written by headerdefaults.cpp; these read them.
// Their Layer fields (but those of pads and vias) are read and dropped.
const HeaderField kDefaultLineFields[] = {
    {"Layer", 'L', kValueIgnored, {}, 0},
    {"Width", 'W', kValueLength, {3}, 0},
};

const HeaderField kDefaultArcFields[] = {
    {"Layer", 'L', kValueIgnored, {}, 0},
    {"Width", 'W', kValueLength, {3}, 0},
    {"Radius", 'D', kValueLength, {5}, 0},
    {"Angle", 'A', kValueAngle, {6}, 0},
    {"Sweep", 'S', kValueAngle, {7}, 0},
    {"Rotation", 'R', kValueAngle, {11}, 0},
    {"Eccentricity", 'E', kValuePlain, {9}, 0},
};

const HeaderField kDefaultSpiralFields[] = {
    {"Layer", 'L', kValueIgnored, {}, 0},
    {"Width", 'W', kValueLength, {3}, 0},
    {"Radii", 'R', kValuePair, {7, 11}, 0},
    {"Angles", 'A', kValueAnglePair, {12, 13}, 0},
};

// Layer is kept here, in the record's 16-bit value, where the other default records drop it. The
// via table below is the same but for Pin.
const HeaderField kDefaultPadFields[] = {
    {"Layer", 'L', kValueRecordLayer, {}, 0},
    {"Type", 'T', kValuePadType, {3}, 0},
    {"Size", 'Z', kValuePair, {5, 9}, 0},
    {"Hole", 'H', kValueLength, {6}, 0},
    {"Rotation", 'R', kValueAngle, {10}, 0},
    {"Pin", 'I', kValuePin, {11}, 0},
};

const HeaderField kDefaultViaFields[] = {
    {"Layer", 'L', kValueRecordLayer, {}, 0},
    {"Type", 'T', kValuePadType, {3}, 0},
    {"Size", 'Z', kValuePair, {5, 9}, 0},
    {"Hole", 'H', kValueLength, {6}, 0},
    {"Rotation", 'R', kValueAngle, {10}, 0},
};

// Anchor, Font and Style are three parts of cell 6: word A, the low half of word B and the high
// half of word B. Setting one must leave the other two parts alone.
const HeaderField kDefaultTextFields[] = {
    {"Layer", 0, kValueIgnored, {}, 0},
    {"Height", 'Y', kValueLength, {3}, 0},
    {"Rotation", 'R', kValueAngle, {10}, 0},
    {"Anchor", 'A', kValueAnchor, {6}, 0},
    {"Font", 'F', kValueFont, {6}, 0},
    {"Style", 'T', kValueTextStyle, {6}, 0},
};

// ---- The cells a record read from a line starts with, in chain order:
// tag, sub-type, and word A as bits or (when not 0) as a double.
struct MadeCell {
    uint8_t tag;
    uint8_t subType = 0;
    // Used only while number is 0; a number other than 0 replaces these bits in MakeCells.
    uint64_t bits = 0;
    double number = 0.0;
};

const MadeCell kUnitsMade[] = {{kUnitFactorTag, 6, 0, 1.0}, {kUnitNameTag, 0, '"', 0}};   // the inch, 1.000000
const MadeCell kZeroPointMade[] = {{4, 6, 0, 0}, {8, 6, 0, 0}};
// Only the current grid is made. Table values are appended behind it, which is what makes the
// first cell the current one.
const MadeCell kGridsnapsMade[] = {{4, 3, 0, 0.025}};
const MadeCell kDisplayMade[] = {{33, 0, 0x00030607, 0}, {34, 0, 0, 0}, {35, 0, 0xFFFFFF, 0}, {36, 0, 0x909090, 0},
                                 {37, 0, 0xFFFFFF, 0},   {38, 0, 0xFFFF00, 0}, {39, 0, 0xFFFF00, 0}};
// Cell 39, the transparency colour, is not made here, so a record whose line lacks that field has
// no such cell and writes none.
const MadeCell kPrintMade[] = {{33}, {34}, {35}, {36}, {37}, {38}};
// PutChainFields writes in chain order, not table order, so this order puts Bounds (5, 9, 6, 10)
// before InsertionPoint (4, 8) in the line, although the table lists them the other way round.
const MadeCell kBlockRegionMade[] = {{5}, {9}, {6}, {10}, {4}, {8}};
const MadeCell kOneToFour[] = {{1}, {2}, {3}, {4}};
const MadeCell kOneToFive[] = {{1}, {2}, {3}, {4}, {5}};
const MadeCell kOneToSeven[] = {{1}, {2}, {3}, {4}, {5}, {6}, {7}};
// Mirror (43) is made first and so is written first among these. Cells 42 and 44 are left out:
// SourceLayers is a list that may be absent, and Zero is not read for the records that start with
// these cells.
const MadeCell kIsolationMade[] = {{43}, {33}, {34}, {35}, {36}, {37}, {38}, {39}, {40}, {41}};
const MadeCell kDrillIsolationMade[] = {{43}, {41}};
const MadeCell kPathIsolationMade[] = {{44}};
const MadeCell kGerberFileMade[] = {{1}};
const MadeCell kTag3Made[] = {{3}};
const MadeCell kDefaultArcMade[] = {{3}, {5}, {6}, {7}, {9}, {11}};
const MadeCell kDefaultSpiralMade[] = {{3}, {7}, {11}, {12}, {13}};
const MadeCell kDefaultPadMade[] = {{3}, {5}, {9}, {6}, {10}, {11}};
const MadeCell kDefaultViaMade[] = {{3}, {5}, {9}, {6}, {10}};
const MadeCell kDefaultTextMade[] = {{3}, {10}, {6}};

// How a record is read: emptied and given its initial cells (the usual
// way), added as a new numbered record, or updated in place.
enum ReadWay { kReadReplaced, kReadNumbered, kReadUpdated, kReadCollected };

// Everything ParseHeaderRecord needs to read one kind of record. It holds only pointers to the
// field table and the initial cells, so both must be arrays that live as long as the program.
struct HeaderForm {
    uint16_t key;
    ReadWay way;
    HeaderFields fields;
    const MadeCell* made;
    int madeCount;
};

// Taking the arrays by reference lets the compiler count them, so a row added to a table or a cell
// added to a list needs no count changed elsewhere.
template <size_t F, size_t M>
constexpr HeaderForm Form(uint16_t key, ReadWay way, const HeaderField (&fields)[F], const MadeCell (&made)[M]) {
    return HeaderForm{key, way, FieldsOf(fields), made, int(M)};
}
// For records that start without cells: with a count of 0 MakeCells appends nothing and still
// answers true.
template <size_t F>
constexpr HeaderForm Form(uint16_t key, ReadWay way, const HeaderField (&fields)[F]) {
    return HeaderForm{key, way, FieldsOf(fields), nullptr, 0};
}

// One row for each key that can be read; ParseHeaderRecord answers 0 for a key without one, such
// as Signal or Pin. A new record needs a row here to be read and a case in WriteRecordLine to be
// written.
const HeaderForm kReadForms[] = {
    Form(kHeaderKeyUnits, kReadReplaced, kUnitsFields, kUnitsMade),
    Form(kHeaderKeyZeroPoint, kReadReplaced, kZeroPointFields, kZeroPointMade),
    Form(kHeaderKeyGridsnaps, kReadReplaced, kGridsnapsFields, kGridsnapsMade),
    Form(kHeaderKeyDisplay, kReadReplaced, kDisplayFields, kDisplayMade),
    Form(kHeaderKeyPrint, kReadReplaced, kPrintFields, kPrintMade),
    Form(kHeaderKeyLayer, kReadCollected, kLayerFields),
    Form(kHeaderKeyFont, kReadCollected, kFontFields),
    Form(kHeaderKeyBlockRegion, kReadReplaced, kBlockRegionFields, kBlockRegionMade),
    Form(kHeaderKeyNetScan, kReadReplaced, kNetScanFields, kOneToFour),
    Form(kHeaderKeyFloodFill, kReadReplaced, kFloodFillFields, kOneToSeven),
    Form(kHeaderKeyDrillIsolation, kReadReplaced, kDrillIsolationFields, kDrillIsolationMade),
    Form(kHeaderKeyTopIsolation, kReadReplaced, kIsolationFields, kIsolationMade),
    Form(kHeaderKeyBottomIsolation, kReadReplaced, kIsolationFields, kIsolationMade),
    Form(kHeaderKeyRouteIsolation, kReadReplaced, kDrillIsolationFields, kDrillIsolationMade),
    Form(kHeaderKeyPathIsolation, kReadReplaced, kPathIsolationFields, kPathIsolationMade),
    Form(kHeaderKeyBomOut, kReadReplaced, kBomOutFields),
    Form(kHeaderKeyAutoRoute, kReadReplaced, kAutoRouteFields),
    Form(kHeaderKeyLibrary, kReadNumbered, kLibraryFields),
    Form(kHeaderKeyGerberOut, kReadReplaced, kGerberOutFields, kOneToFive),
    Form(kHeaderKeyGerberFile, kReadNumbered, kGerberFileFields, kGerberFileMade),
    Form(kHeaderKeyPlaceXYDimension, kReadReplaced, kPlaceXYDimensionFields, kTag3Made),
    Form(kHeaderKeyPlaceComponent, kReadUpdated, kPlaceComponentFields),
    Form(kHeaderKeyDefaultLine, kReadReplaced, kDefaultLineFields, kTag3Made),
    Form(kHeaderKeyDefaultArc, kReadReplaced, kDefaultArcFields, kDefaultArcMade),
    Form(kHeaderKeyDefaultSpiral, kReadReplaced, kDefaultSpiralFields, kDefaultSpiralMade),
    Form(kHeaderKeyDefaultPad, kReadReplaced, kDefaultPadFields, kDefaultPadMade),
    Form(kHeaderKeyDefaultVia, kReadReplaced, kDefaultViaFields, kDefaultViaMade),
    Form(kHeaderKeyDefaultText, kReadReplaced, kDefaultTextFields, kDefaultTextMade),
};

// Null means that the key is not read from text. The first matching row wins, so a key should
// stand only once in the table.
const HeaderForm* ReadFormOf(uint16_t key) {
    for (const HeaderForm& form : kReadForms)
        if (form.key == key) return &form;
    return nullptr;
}

enum MadeCellsWanted { kAllMadeCells, kMissingMadeCells };

// Appends the initial cells (all, or only those whose tag the record lacks);
// false when the pool gave out.
bool MakeCells(Cell* record, const HeaderForm& form, MadeCellsWanted wanted = kAllMadeCells) {
    // Walks to the end of the chain first, so that new cells go behind whatever the record already
    // holds and keep the order of the list.
    Cell* last = record;
    while (last->link) last = last->link;
    for (int i = 0; i < form.madeCount; i++) {
        const MadeCell& m = form.made[i];
        // Only the tag is compared: a cell that is already there keeps its value and sub-type,
        // whatever the list says.
        if (wanted == kMissingMadeCells && FindSubCell(record, m.tag)) continue;
        // The tag goes into the low byte and the sub-type into the next one: tag 4 with sub-type 3
        // gives 0x0304.
        Cell* cell = ChainAppend(last, m.tag | (uint32_t(m.subType) << 8));
        // Cells appended before the pool gave out stay on the record; a later call for missing
        // cells only adds the rest.
        if (!cell) return false;
        cell->a.u = m.bits;
        if (m.number != 0.0) cell->a = WordOf(m.number);
        last = cell;
    }
    return true;
}

}  // namespace

// True also for a null record or a key that is not read from text, since nothing is missing then;
// false means only that the pool gave out.
bool AddMissingReadCells(Cell* record, uint16_t key) {
    const HeaderForm* form = ReadFormOf(key);
    return !record || !form || MakeCells(record, *form, kMissingMadeCells);
}

namespace {

// ---- Writers of the records that are not written by their table alone

// "+" and six digits for a shown layer; "-" and six digits for a hidden one
// (0x1000000 or more) whose high byte is just the hidden bit. Any other high
// byte (every bit set, as a layer made by name gets) is written as eight
// digits, which the reader takes whole, so that the colour comes back as it
// was; six-digit colours read as they always did.
void PutLayerColour(HeaderOut& w, const char* prefix, uint32_t colour) {
    PutText(w, prefix);
    bool hidden = colour > kLayerColourHidden;
    PutChar(w.out, hidden ? '-' : '+');
    // The condition covers the whole "hidden and high byte not 1". So 0x01FF8000 is written with
    // six digits, its hidden bit being carried by the "-", while 0xFFFFFF00 needs all eight, or
    // its high byte would come back as 1.
    AppendHex(w.out, colour, hidden && (colour >> 24) != 1 ? 8 : 6);
}

// A unit's factor: Fixed(p), or a ratio of two floats.
void PutUnitFactor(HeaderOut& w, const Cell* factor) {
    if (!IsRatioCell(factor)) {
        AppendReal(w.out, CellDouble(factor), ValuePrecision(factor));
    } else if (RatioDenominator(factor) == 0.0f) {
        // A ratio with a denominator of 0 is written as its numerator alone, so no "/0" reaches
        // the file.
        AppendReal(w.out, RatioNumerator(factor), 5);
    } else {
        AppendRealTrimmed(w.out, RatioNumerator(factor), 4);
        PutChar(w.out, '/');
        AppendRealTrimmed(w.out, RatioDenominator(factor), 4);
    }
}

// A unit's name, written right behind its factor so that it reads back whole.
void PutUnitName(HeaderOut& w, const std::string& name) { PutBareName(w, UnitNameOf(name.data(), name.size())); }

void WriteUnits(HeaderOut& w, Cell* record, const Cell* dataFile) {
    PutText(w, "Units::");
    int count = 0;
    // Attribute cells stand in front of the text, so the first tag-0 cell ends the units.
    for (const Cell* c = record->link; c && c->tag != 0; c = c->link) {
        if (c->tag != kUnitFactorTag) continue;
        // The first unit is the default, the second opens the table and later ones follow a comma:
        // units a, b and c give " Default:a Table:b,c".
        PutText(w, count == 0 ? " Default:" : count == 1 ? " Table:" : ",");
        count++;
        PutUnitFactor(w, c);
        // Takes the next name cell in the chain, passing over other cells on the way. It does not
        // stop at another factor, so each factor needs its own name in front of the next factor.
        const Cell* name = c->link;
        while (name && name->tag != 0 && name->tag != kUnitNameTag) name = name->link;
        if (name && name->tag == kUnitNameTag) PutUnitName(w, CellName(name));
    }
    // The file type is added only in copies within the program; in a file the line ends with the
    // units.
    if (w.mode != 0) return;
    int kind = dataFile ? DataFileKind(dataFile) : 0;
    uint16_t code = dataFile ? dataFile->value : 0;
    PutWholeNumber(w, " FileType:", kind);
    PutChar(w.out, '-');
    // The two characters of the code are packed in the DataFile's 16-bit value, high byte first:
    // 0x5043 gives "PC".
    PutBareName(w, std::string{char(code >> 8), char(code & 0xFF)});
}

// A grid value in its own unit, named from the window's units table, or
// through a node from its DataFile's Units record.
void PutGridValue(HeaderOut& w, const Cell* cell) {
    // A context with tag 0 is a member of a window's ring; from it the window and its units table
    // can be found. A node has no window, so its unit name is looked up below.
    bool window = w.context && w.context->tag == 0;
    FormatGridSnapValue(window ? WindowOfRingMember(w.context) : nullptr, w.out, cell);
    if (window || !w.context || w.context->tag != kTagDataFileNode) return;
    Cell* units = w.context->link ? FindHeaderRecord(w.context->link, kHeaderKeyUnits) : nullptr;
    for (const Cell* c = units ? units->link : nullptr; c; c = c->link) {
        // The name cell's 16-bit value holds the unit number that grid values refer to. When no
        // name matches, the value is written without a unit.
        if (c->tag == kUnitNameTag && c->value == ValueUnit(cell)) {
            PutBareName(w, CellName(c));
            return;
        }
    }
}

void WriteGridsnaps(HeaderOut& w, Cell* record) {
    PutText(w, "Gridsnaps::");
    // A record with no cells, or with nothing but text, has no current grid; Index and an empty
    // Table are still written.
    const Cell* first = record->link && record->link->tag != 0 ? record->link : nullptr;
    if (first) {
        PutText(w, " Current:");
        PutGridValue(w, first);
    }
    PutWholeNumber(w, " Index:", record->value);
    PutText(w, " Table:");
    // The table starts at the second cell, as the first was written as Current. Cells A, B and C
    // give Current:A and Table:B,C.
    for (const Cell* c = first ? first->link : nullptr; c && c->tag != 0; c = c->link) {
        if (c != first->link) PutChar(w.out, ',');
        PutGridValue(w, c);
    }
}

void WriteLayer(HeaderOut& w, Cell* record) {
    PutText(w, "Layer::");
    if (w.mode == 0) PutLayerNumber(w, " Sequence:", record->value);
    for (const Cell* c = record->link; c && c->tag != 0; c = c->link) {
        if (c->tag == kLayerCodeScreen) {
            // The layer's type is the sub-type of its screen colour cell, so Type is written only
            // when that cell exists.
            PutWholeNumber(w, " Type:", c->subType);
            PutLayerColour(w, " Screen:", uint32_t(c->a.u));
        } else if (c->tag == kLayerCodePrint) {
            PutLayerColour(w, " Print:", uint32_t(c->a.u));
        }
    }
    // The name has to come last: it runs to the end of the line, and on reading it is the field
    // that makes the layer from the type and colours collected before it.
    PutRestOfLine(w, " Name:", FirstTextCell(record));
}

// "Sequence:" (only with mode 0) and the record's number.
void PutSequence(HeaderOut& w, const Cell* record) {
    if (w.mode == 0) PutWholeNumber(w, " Sequence:", record->value);
}

// The fields come out in the order of the record's cells; the table only says how each cell is
// written.
void WriteChainRecord(HeaderOut& w, Cell* record, const char* keyword, HeaderFields fields) {
    PutText(w, keyword);
    PutChainFields(w, record, fields);
}

void WriteRecordLine(HeaderOut& w, Cell* record) {
    // Rebuilds the key with the record tag in the low byte and the sub-type in the high byte. The
    // default case below gets the sub-type back with a shift by 8.
    uint16_t key = uint16_t(kTagHeaderRecord | (record->subType << 8));
    const Cell* dataFile = ContextDataFile(w.context);
    int kind = dataFile ? DataFileKind(dataFile) : 0;
    bool copy = w.mode == 0;   // a copy within the program: everything
    // Copies count as a board whatever the DataFile is, so board records are not lost when they
    // are copied inside the program. In a file of another kind those cases write nothing, and
    // WriteHeaderRecord then answers 0.
    bool pcb = copy || kind == kEditorPcb;
    switch (key) {
    case kHeaderKeyUnits: WriteUnits(w, record, dataFile); break;
    case kHeaderKeyZeroPoint: WriteChainRecord(w, record, "ZeroPoint::", FieldsOf(kZeroPointFields)); break;
    case kHeaderKeyGridsnaps: WriteGridsnaps(w, record); break;
    case kHeaderKeyDisplay:
        // The Display record sorts before the layers, so its current layer
        // is always written as a number.
        PutLayerNumber(w, "Display:: Layer:", record->value);
        PutChainFields(w, record, FieldsOf(kDisplayFields));
        break;
    case kHeaderKeyPrint: WriteChainRecord(w, record, "Print::", FieldsOf(kPrintFields)); break;
    case kHeaderKeyLayer: WriteLayer(w, record); break;
    case kHeaderKeyFont:
        // Fonts are written for copies only; in a file the record yields no text at all.
        if (!copy) break;
        PutText(w, "Font::");
        PutSequence(w, record);
        PutRestOfLine(w, " Name:", FirstTextCell(record));
        break;
    case kHeaderKeyBlockRegion: WriteChainRecord(w, record, "BlockRegion::", FieldsOf(kBlockRegionFields)); break;
    case kHeaderKeyNetScan:
        if (pcb) WriteChainRecord(w, record, "NetScan::", FieldsOf(kNetScanFields));
        break;
    case kHeaderKeyFloodFill:
        if (pcb) WriteChainRecord(w, record, "FloodFill::", FieldsOf(kFloodFillFields));
        break;
    case kHeaderKeyDrillIsolation:
        if (pcb) WriteChainRecord(w, record, "DrillIsolation::", FieldsOf(kIsolationFields));
        break;
    case kHeaderKeyTopIsolation:
        if (pcb) WriteChainRecord(w, record, "TopIsolation::", FieldsOf(kIsolationFields));
        break;
    case kHeaderKeyBottomIsolation:
        if (pcb) WriteChainRecord(w, record, "BottomIsolation::", FieldsOf(kIsolationFields));
        break;
    case kHeaderKeyRouteIsolation:
        if (pcb) WriteChainRecord(w, record, "RouteIsolation::", FieldsOf(kIsolationFields));
        break;
    case kHeaderKeyPathIsolation:
        if (pcb) WriteChainRecord(w, record, "PathIsolation::", FieldsOf(kIsolationFields));
        break;
    case kHeaderKeyBomOut: WriteChainRecord(w, record, "BomOut::", FieldsOf(kBomOutFields)); break;
    case kHeaderKeyAutoRoute:
        if (pcb || kind == kEditorSchematic) WriteChainRecord(w, record, "AutoRoute::", FieldsOf(kAutoRouteFields));
        break;
    case kHeaderKeyLibrary:
        PutText(w, "Library::");
        PutSequence(w, record);
        PutRestOfLine(w, " Name:", FirstTextCell(record));
        break;
    case kHeaderKeyGerberOut:
        if (pcb) WriteChainRecord(w, record, "GerberOut::", FieldsOf(kGerberOutFields));
        break;
    case kHeaderKeyGerberFile:
        if (!pcb) break;
        PutText(w, "GerberFile::");
        PutSequence(w, record);
        PutChainFields(w, record, FieldsOf(kGerberFileFields));
        break;
    case kHeaderKeyPlaceXYDimension:
        WriteChainRecord(w, record, "PlaceXYDimension::", FieldsOf(kPlaceXYDimensionFields));
        break;
    case kHeaderKeyPlaceComponent:
        WriteChainRecord(w, record, "PlaceComponent::", FieldsOf(kPlaceComponentFields));
        break;
    case kHeaderKeyDefaultLine: WriteDefaultLine(w, record, "DefaultLine::"); break;
    case kHeaderKeyDefaultFill: WriteDefaultLine(w, record, "DefaultFill::"); break;
    case kHeaderKeyDefaultArc: WriteDefaultArc(w, record); break;
    case kHeaderKeyDefaultSpiral: WriteDefaultSpiral(w, record); break;
    case kHeaderKeyDefaultPad: WriteDefaultPad(w, record, "DefaultPad::"); break;
    case kHeaderKeyDefaultVia: WriteDefaultPad(w, record, "DefaultVia::"); break;
    case kHeaderKeyDefaultText: WriteDefaultText(w, record); break;
    case kHeaderKeyDefaultPix: PutWholeNumber(w, "DefaultPix:: Current:", record->value); break;
    case kHeaderKeyDefaultComponent: PutText(w, "DefaultComponent:: <omitted>"); break;
    case kHeaderKeySignal:   // written for copies, never read back
    case kHeaderKeyPin:
        if (!copy) break;
        PutWholeNumber(w, key == kHeaderKeySignal ? "Signal:: Count:" : "Pin:: Count:", record->value);
        PutRestOfLine(w, " Name:", FirstTextCell(record));
        break;
    // A record of an unknown kind still gets a line, holding its sub-type, instead of vanishing
    // silently.
    default: PutWholeNumber(w, "Unknown:: CtlCode:", key >> 8); break;
    }
}

}  // namespace

// ---- Layer renumbering

int BuildLayerRenumbering(Cell* head, LayerRenumbering* map) {
    // Walks the Layer records in ring order and gives them the numbers 0, 1, 2 and so on. Layers
    // 0, 2 and 5 become 0, 1 and 2, and the answer is 2, the count of numbers that changed. A null
    // head gives an empty map and 0.
    if (!map) return 0;
    map->changed = 0;
    map->layers.clear();
    uint16_t next = 0;
    // The walk ends when the ring comes back to the head, at the first record of another kind, or
    // at the ratnest layer, which keeps its fixed number and so gets no entry.
    for (Cell* m = head ? FindHeaderRecord(head, kHeaderKeyLayer) : nullptr;
         m && m != head && m->tag == kTagHeaderRecord && CellKey(m) == kHeaderKeyLayer && m->value != kRatnestLayer;
         m = NextMember(m), next++) {
        map->layers.push_back(LayerNumberChange{m->value, next});
        map->changed += m->value != next;
    }
    // Records stand in number order, so this sort finds nothing to do;
    // should a number stand twice, its last record decides, as it would
    // in a table written record by record.
    std::stable_sort(map->layers.begin(), map->layers.end(),
                     [](const LayerNumberChange& a, const LayerNumberChange& b) { return a.old < b.old; });
    // Run backwards, unique keeps the last entry of each number and packs the kept ones at the end
    // of the vector, so the front is what gets erased. Layers 3, 3 and 5 are first given 0, 1 and
    // 2; what remains is 3 to 1 and 5 to 2. The sort must be stable for this to pick the last
    // record.
    auto last = std::unique(map->layers.rbegin(), map->layers.rend(),
                            [](const LayerNumberChange& a, const LayerNumberChange& b) { return a.old == b.old; });
    map->layers.erase(map->layers.begin(), last.base());
    return map->changed;
}

namespace {

// The map's entry of a document layer number; null when it has none.
const LayerNumberChange* ChangeOf(const LayerRenumbering* map, uint16_t layer) {
    // The binary search relies on the entries being sorted by old number, with each number once,
    // as BuildLayerRenumbering leaves them.
    auto at = std::lower_bound(map->layers.begin(), map->layers.end(), layer,
                               [](const LayerNumberChange& a, uint16_t old) { return a.old < old; });
    return at != map->layers.end() && at->old == layer ? &*at : nullptr;
}

}  // namespace

// With layers 0, 2 and 5 in the map, layer 2 is written as 1, while layer 4, which has no record,
// is written as 0. If no number changed, every layer passes through as it is, even one without a
// record.
uint16_t RenumberedLayer(const LayerRenumbering* map, uint16_t layer) {
    if (!map || !map->changed || layer == kRatnestLayer) return layer;
    const LayerNumberChange* change = ChangeOf(map, layer);
    return change ? change->written : 0;
}

// Tells which document layer an item ends up sharing when RenumberedLayer sends its unlisted layer
// to 0: the old number of the layer written as 0. The answer is -1 when the layer keeps a place of
// its own or nothing was renumbered.
int JoinedLayer(const LayerRenumbering* map, uint16_t layer) {
    if (!map || !map->changed || layer == kRatnestLayer || ChangeOf(map, layer)) return -1;
    for (const LayerNumberChange& change : map->layers)
        if (change.written == 0) return change.old;
    return -1;
}

// ---- Writing and reading

Cell* AddNumberedHeaderRecord(Cell* head, uint16_t key) {
    if (!head) return nullptr;
    // Wider than the 16-bit record number, so that 0xFFFF + 1 stays 0x10000 and is caught below
    // instead of wrapping to 0, which would find the first record again.
    uint32_t next = 0;
    // Each record overwrites the last result, so the new number is one more than that of the last
    // record of the kind; the first record gets 0. Gaps left by deleted records are not filled.
    for (Cell* m = FindHeaderRecord(head, key); m && m != head && m->tag == kTagHeaderRecord && CellKey(m) == key;
         m = NextMember(m))
        next = uint32_t(m->value) + 1;
    return next > 0xFFFF ? nullptr : GetNumberedHeaderRecord(head, key, uint16_t(next));
}

int WriteHeaderRecord(Cell* context, Cell* record, OutCursor& out, int mode, const LayerRenumbering* renumbering) {
    if (!record || !out.at) return 0;
    char* start = out.at;
    bool wasTruncated = out.truncated;
    // The flag is cleared so that it tells about this record alone; text cut off earlier must not
    // make this one look too long.
    out.truncated = false;
    HeaderOut w{context, out, mode, renumbering};
    WriteRecordLine(w, record);
    if (out.truncated) {
        // A record is written whole or not at all: the cursor goes back to the start and the text
        // is ended there. The truncated flag stays set, so the caller can tell this 0 from a
        // record that had nothing to write.
        out.at = start;
        *out.at = 0;
        return 0;
    }
    out.truncated = wasTruncated;
    return int(out.at - start);
}

// The answer says whether the key is one that is read, not whether all went well: it is 1 even
// when the pool gave out and the record was left incomplete.
int ParseHeaderRecord(Cell* head, uint16_t key, const char* fields, TableCursors* cursors, bool layerPerLine) {
    const HeaderForm* form = ReadFormOf(key);
    if (!head || !fields || !form) return 0;
    HeaderIn r{head, key, cursors, layerPerLine};
    // Grid values name their units by the Units record this one replaces.
    GridUnitNames gridUnits;
    // Must run before the old Units record is emptied below, as the names are taken from it;
    // RenameGridUnits uses them once the new units are in place.
    if (key == kHeaderKeyUnits) gridUnits = NamesOfGridUnits(head);
    Cell* record = nullptr;
    switch (form->way) {
    case kReadCollected: {   // Layer and Font lines make their record by name
        // The scratch cell only collects the type and colours while the line is read. It is not
        // linked into the header, so a line without a name leaves no layer or font behind.
        Cell scratch = {};
        ReadHeaderFields(r, &scratch, form->fields, fields);
        return 1;
    }
    case kReadNumbered: record = AddNumberedHeaderRecord(head, key); break;
    case kReadUpdated: record = GetHeaderRecord(head, key); break;
    case kReadReplaced:
        record = GetHeaderRecord(head, key);
        // Old cells go first, so a field the line leaves out gets its initial value and not the
        // one from the earlier record.
        if (record) FreeChain(record);
        if (key == kHeaderKeyGerberOut && record) record->value = 0;
        break;
    }
    // A null record, from a full pool or used-up numbers, is passed over. An updated record keeps
    // its cells, so fields missing from the line keep their old values.
    if (record && MakeCells(record, *form)) ReadHeaderFields(r, record, form->fields, fields);
    if (key == kHeaderKeyUnits) RenameGridUnits(head, gridUnits);
    return 1;
}

bool NamesRatnestLayer(const std::string& name) {
    // When nothing but blanks is found, npos + 1 wraps round to 0 and an empty name is compared.
    // For "Ratnest" with two blanks behind it the last kept index is 6, so 7 characters are
    // compared; leading blanks are not dropped.
    size_t kept = name.find_last_not_of(" \t") + 1;   // 0 for none
    return WordEqualsNoCase(name.data(), kept, "Ratnest");
}

// Makes number and name agree. The number is looked at first: the ratnest number replaces any
// name, and only for another number does a ratnest name move the layer to the ratnest number. The
// name is changed in place, the number by the answer.
uint16_t OldLayerByRatnestRule(uint16_t layer, std::string& name) {
    if (layer == kRatnestLayer) name = "Ratnest";
    else if (NamesRatnestLayer(name)) layer = kRatnestLayer;
    return layer;
}
