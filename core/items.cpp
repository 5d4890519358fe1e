// Items: the names of their numbered choices, the ZeroCell and ValueCell
// reader, the four constructors and the seven cell indexes. Constructors build
// the whole item off the ring and link it in only when every sub-cell was
// had, so a pool that gives out never leaves a half-built item in a document.
#include "core/items.h"


#include "core/textchain.h"

// Builds items as chains of attribute sub-cells and reads such chains back into records of
// pointers. On the building side a ChainBuilder goes from StartItem through the Add functions to
// FinishItem, the one step that touches the caller's list. On the reading side an index function
// resets its record, puts the addresses of the record's fields into a SlotMap and lets ScanChain
// point those fields at the cells it meets. Numeric fields start at the shared ZeroCell, so
// GetCellValue can read them whether or not the attribute was there. Fill outlines have their own
// walk, because a slot holds one cell and an outline has many.
const char* const kOriginNames[3] = {"Manually Created", "Flood Fill", "Auto Route"};
// ItemStyle can give 0 to 15, but there are four names here and eight for fills, so an index taken
// from an item needs a range check.
const char* const kLineStyleNames[4] = {"Continuous (normal)", "Dotted Line", "Dashed Line", "Center Line"};
const char* const kLineStyleWords[4] = {nullptr, "Dotted", "Dashed", "Center"};
const char* const kFillStyleNames[8] = {
    "Solid Fill",     "Sparse Fill",    "Very Sparse Fill", "Solid Outline",
    "Dotted Outline", "Dashed Outline", "Thin Outline",     "No Outlines",
};
// Indexed by the sub-type under kPadTypeMask: bit 2 picks the S half, bits 0-1 the shape. Type 6
// is 4 + 2, hence "S2", a rectangular surface pad.
const char* const kPadTypeWords[8] = {"T0", "T1", "T2", "T3", "S0", "S1", "S2", "S3"};
const char* const kPadTypeNames[8] = {
    "T0 = Schematic Pin",    "T1 = Oval thru Pad",
    "T2 = Rectangular thru Pad", "T3 = Round thru Via",
    "S0 = Padstack special", "S1 = Oval SMT Pad",
    "S2 = Rectangular SMT Pad",  "S3 = Schematic Dot",
};
// The index is vertical * 4 + horizontal: top (2) and centre (1) give 9, "T".
const char* const kAnchorCodeWords[kAnchorCodeCount] = {
    "BL", "B", "BR", "BO", "L", "C", "R", "CO", "TL", "T", "TR", "TO", "OL", "OC", "OR", "O",
};
const char* const kAnchorCodeNames[kAnchorCodeCount] = {
    "0 = Bottom Left",  "1 = Bottom Center",  "2 = Bottom Right",  "3 = Bottom Offset",
    "4 = Center Left",  "5 = Center",         "6 = Center Right",  "7 = Center Offset",
    "8 = Top Left",     "9 = Top Center",     "10 = Top Right",    "11 = Top Offset",
    "12 = Base Left",   "13 = Base Center",   "14 = Base Right",   "15 = Base Offset",
};
// Bit 0 is enhanced, bit 1 mono-spaced and bits 2-3 the line, so 6 = 4 + 2 is under-scored and
// mono-spaced.
const char* const kTextStyleNames[16] = {
    "Normal",        "Enhanced",     "Mono-Spaced",    "Enhanced Mono-Space",
    "Under-scored",  "US Enhanced",  "US Mono-Spaced", "US Enhanced MS",
    "Over-scored",   "OS Enhanced",  "OS Mono-Spaced", "OS Enhanced MS",
    "Strike-Through", "ST Enhanced", "ST Mono-Spaced", "ST Enhanced MS",
};
const char* const kTextMirrorNames[2] = {"Normal (not mirrored)", "Mirrored (for bottom)"};

// IsZeroCell knows this cell by its address, so a copy of it does not count as one. A write
// through a record's field would change what CellDouble reads for all missing attributes that
// share it.
Cell ZeroCell = {};

// A ratio of 1 and 4 gives 0.25, and 3 over 0 gives 3. The display unit is not applied: the number
// comes back as stored.
double GetCellValue(const Cell* cell) {
    if (!cell || IsZeroCell(cell)) return 0.0;
    // The precision nibble must be tested before word A is read, since the same bits hold either
    // one double or a float numerator.
    if (!IsRatioCell(cell)) return CellDouble(cell);
    double numerator = RatioNumerator(cell);
    float denominator = RatioDenominator(cell);
    return denominator != 0.0f ? numerator / double(denominator) : numerator;
}

// ---- Constructors

namespace {

// Builds an item's chain one sub-cell after the other. Once an append fails
// the builder remembers it and does nothing more, so a constructor reads as
// its table and checks once at the end.
struct ChainBuilder {
    Cell* item;
    // The tail of the chain. It starts as the item itself, so the first sub-cell hangs directly on
    // the item.
    Cell* last;
    bool failed;
};

ChainBuilder StartItem(uint8_t kind, uint8_t subType, uint16_t layer) {
    Cell* item = AllocTaggedCell(MakeItemTagWord(kind, subType, layer));
    if (item) MakeRingOfOne(item);
    // Without a head cell both pointers are null and `failed` is already set, so the Add functions
    // return before they use `last`.
    return ChainBuilder{item, item, item == nullptr};
}

void AddCell(ChainBuilder& b, uint8_t code, uint8_t subType, CellWord a, CellWord w) {
    if (b.failed) return;
    Cell* cell = ChainAppendValue(b.last, code, subType, a, w);
    if (!cell) {
        b.failed = true;
        return;
    }
    // The tail moves only after a successful append; on failure it still names a cell of the
    // chain.
    b.last = cell;
}

// `subType` must not have 15 in its low nibble, or GetCellValue would take the double's bits for a
// ratio's numerator.
void AddDouble(ChainBuilder& b, uint8_t code, uint8_t subType, double v) {
    AddCell(b, code, subType, WordOf(v), WordOfInt(0));
}

// The text goes onto the current tail and `last` is not moved past it, so this has to be the final
// Add call. Null or empty text is no failure; the item just gets no text.
void AddText(ChainBuilder& b, const char* text) {
    if (b.failed || !text || !*text) return;
    if (!StoreCellText(b.last, text)) b.failed = true;
}

// Links the finished item in front of `list`, or frees all of it.
Cell* FinishItem(ChainBuilder& b, Cell* list) {
    if (b.failed) {
        // The item is null when StartItem itself failed, and then there is nothing to free.
        if (b.item) {
            // The chain goes first: it is reached through the item's link, which is lost once the
            // item's own cell is freed.
            FreeChain(b.item);
            FreeCell(b.item);
        }
        return nullptr;
    }
    ListInsertBefore(b.item, list);
    return b.item;
}

}  // namespace

// `style` fills the whole sub-type byte, so it can carry the origin too: 0x21 is an auto-routed
// (2) dotted (1) line.
Cell* NewLineItem(Cell* list, uint16_t layer, uint8_t style, uint8_t widthSub, double width,
                  double x1, double y1, double x2, double y2, Cell* signal) {
    ChainBuilder b = StartItem(kItemLine, style, layer);
    AddDouble(b, kLineWidth, widthSub, width);
    AddDouble(b, kLineX1, kCoordinateSubType, x1);
    AddDouble(b, kLineY1, kCoordinateSubType, y1);
    AddDouble(b, kLineX2, kCoordinateSubType, x2);
    AddDouble(b, kLineY2, kCoordinateSubType, y2);
    // With no signal cell, IndexLineCells leaves `signal` null and bit 2 of its answer clear.
    if (signal) AddCell(b, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
    return FinishItem(b, list);
}

Cell* NewArcItem(Cell* list, uint16_t layer, uint8_t type, uint8_t widthSub, double width,
                 double centerX, double centerY, uint8_t radiusSub, double radius,
                 double start, double sweep, double rotation, double eccentricity, Cell* signal) {
    ChainBuilder b = StartItem(kItemArc, type, layer);
    AddDouble(b, kArcWidth, widthSub, width);
    AddDouble(b, kArcCenterX, kCoordinateSubType, centerX);
    AddDouble(b, kArcCenterY, kCoordinateSubType, centerY);
    AddDouble(b, kArcRadius, radiusSub, radius);
    // The unit nibble of kCoordinateSubType is 0, which for angles means turns: a quarter circle
    // is passed as 0.25.
    AddDouble(b, kArcStart, kCoordinateSubType, start);
    AddDouble(b, kArcSweep, kCoordinateSubType, sweep);
    AddDouble(b, kArcRotation, kCoordinateSubType, rotation);
    AddDouble(b, kArcEccentricity, kEccentricitySubType, eccentricity);
    if (signal) AddCell(b, kArcSignal, 0, WordOfInt(0), WordOfPtr(signal));
    return FinishItem(b, list);
}

Cell* NewPadItem(Cell* list, uint16_t layer, uint8_t padType, uint8_t sizeSub,
                 double sizeX, double sizeY, double hole, double centerX, double centerY,
                 double rotation, int32_t pinNumber, Cell* pinRecord, Cell* signal) {
    ChainBuilder b = StartItem(kItemPad, padType, layer);
    AddDouble(b, kPadCenterX, kCoordinateSubType, centerX);
    AddDouble(b, kPadCenterY, kCoordinateSubType, centerY);
    AddDouble(b, kPadSizeX, sizeSub, sizeX);
    AddDouble(b, kPadSizeY, sizeSub, sizeY);
    AddDouble(b, kPadHole, sizeSub, hole);
    // Leaving out a zero rotation loses nothing: IndexPadCells then points `rotation` at the
    // ZeroCell, which reads as 0.
    if (rotation != 0.0) AddDouble(b, kPadRotation, kCoordinateSubType, rotation);
    if (pinNumber != 0 || pinRecord) AddCell(b, kPadPin, 0, WordOfInt(pinNumber), WordOfPtr(pinRecord));
    if (signal) AddCell(b, kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
    return FinishItem(b, list);
}

Cell* NewTextItem(Cell* list, uint16_t layer, uint8_t flags, uint8_t heightSub, double length,
                  double height, uint32_t anchor, double x, double y, double rotation,
                  const char* text) {
    ChainBuilder b = StartItem(kItemText, flags, layer);
    AddDouble(b, kTextHeight, heightSub, height);
    AddDouble(b, kTextX, kCoordinateSubType, x);
    AddDouble(b, kTextY, kCoordinateSubType, y);
    AddDouble(b, kTextLength, kCoordinateSubType, length);
    AddDouble(b, kTextRotation, kCoordinateSubType, rotation);
    // The zero second word means font 0 and plain style, and sub-type 0 means not mirrored.
    AddCell(b, kTextFormat, 0, WordOfInt(anchor), WordOfInt(0));
    AddText(b, text);
    return FinishItem(b, list);
}

// ---- Indexes. Each scan walks the chain once: `slot` maps a code (the tag's
// low nibble or the whole tag byte, as the kind demands) to the record's
// field; code 0 keeps the first cell, every other code the last.

namespace {

// Points the record's slots for codes 0-15 into the record; null for codes
// without a slot. A slot listed in `firstOnly` keeps its first cell.
struct SlotMap {
    // These are addresses of fields in the caller's record, so a map must not outlive that record.
    Cell** slot[16];
    uint16_t firstOnly;   // bit n: code n keeps its first cell
};

// Walks the chain of `owner`. `wholeTag`: a cell is filed only when its
// whole tag byte is a code 0-15 (so a tag with high bits only sets its bit).
int ScanChain(const Cell* owner, const SlotMap& map, bool wholeTag) {
    int found = 0;
    for (Cell* sub = owner->link; sub; sub = sub->link) {
        int code = sub->tag & 0x0F;
        // The bit is set before the whole-tag test, so it does not prove that a field was filled.
        // Tag 0x35 sets bit 5 either way, but reaches slot 5 only when `wholeTag` is false.
        found |= 1 << code;
        if (wholeTag && sub->tag > 0x0F) continue;
        Cell** slot = map.slot[code];
        if (!slot) continue;
        if ((map.firstOnly >> code) & 1) {
            // A first-only field counts as empty at null and at the ZeroCell. The second test is
            // needed for a PixelArray's name, which starts at the ZeroCell and would otherwise
            // stay there.
            if (*slot == nullptr || IsZeroCell(*slot)) *slot = sub;
        } else {
            *slot = sub;
        }
    }
    return found;
}

constexpr uint16_t kFirstText = 1u << kCodeText;

// ItemKind strips the mark bits, so a highlighted line with tag 0x11 is still accepted.
bool IsLineKind(const Cell* item) {
    uint8_t kind = ItemKind(item);
    if (kind == kItemLine || kind == kItemDefaultFill) return true;
    if (kind != kItemHeaderRecord) return false;
    uint8_t stands = item->subType & 0x0F;   // the kind a default record stands for
    return stands == kItemLine || stands == kItemDefaultFill;
}

}  // namespace

int IndexLineCells(LineCells* cells, Cell* item) {
    // Refusal comes before the reset, so the record keeps its old contents. An accepted item with
    // no sub-cells also answers 0, so 0 alone does not mean refusal.
    if (!cells || !item || !IsLineKind(item)) return 0;
    *cells = LineCells{};
    LineCells& c = *cells;
    c.item = item;
    c.width = c.x1 = c.y1 = c.x2 = c.y2 = &ZeroCell;
    SlotMap map = {};
    map.slot[kCodeText] = &c.text;
    map.slot[kLineColor] = &c.color;
    map.slot[kLineSignal] = &c.signal;
    map.slot[kLineWidth] = &c.width;
    map.slot[kLineX1] = &c.x1;
    map.slot[kLineY1] = &c.y1;
    map.slot[kLineX2] = &c.x2;
    map.slot[kLineY2] = &c.y2;
    map.slot[kLineBulge] = &c.bulge;
    map.slot[kLineCost] = &c.cost;
    map.slot[kLineVertexX] = &c.firstVertex;
    map.slot[kLineConstraint] = &c.constraint;
    map.slot[kLineRingRadius] = &c.ringRadius;
    // An outline repeats code 7 for each vertex; without this bit the field would end at the last
    // one and a walk with NextFillVertex would miss the rest. The y has no slot, as it is the cell
    // right after the x.
    map.firstOnly = kFirstText | (1u << kLineVertexX);
    return ScanChain(item, map, false);
}

int IndexArcCells(ArcCells* cells, Cell* item) {
    if (!cells) return 0;
    *cells = ArcCells{};
    ArcCells& c = *cells;
    c.width = c.centerX = c.centerY = c.radius = c.start = c.sweep = c.rotation = c.eccentricity = &ZeroCell;
    // The defaults are set before this test, so even a null item leaves a record whose numeric
    // fields can be read.
    if (!item) return 0;
    c.item = item;
    SlotMap map = {};
    map.slot[kCodeText] = &c.text;
    map.slot[kArcColor] = &c.color;
    map.slot[kArcSignal] = &c.signal;
    map.slot[kArcWidth] = &c.width;
    map.slot[kArcCenterX] = &c.centerX;
    map.slot[kArcCenterY] = &c.centerY;
    map.slot[kArcRadius] = &c.radius;
    map.slot[kArcStart] = &c.start;
    map.slot[kArcSweep] = &c.sweep;
    map.slot[kArcRotation] = &c.rotation;
    map.slot[kArcEccentricity] = &c.eccentricity;
    map.firstOnly = kFirstText;
    return ScanChain(item, map, true);
}

int IndexSpiralCells(SpiralCells* cells, Cell* item) {
    if (!cells) return 0;
    *cells = SpiralCells{};
    SpiralCells& c = *cells;
    c.width = c.x1 = c.y1 = c.x2 = c.y2 = c.centerX = c.centerY = &ZeroCell;
    c.radius1 = c.radius2 = c.angle1 = c.angle2 = &ZeroCell;
    if (!item) return 0;
    c.item = item;
    SlotMap map = {};
    map.slot[kCodeText] = &c.text;
    map.slot[kSpiralColor] = &c.color;
    map.slot[kSpiralSignal] = &c.signal;
    map.slot[kSpiralWidth] = &c.width;
    map.slot[kSpiralX1] = &c.x1;
    map.slot[kSpiralY1] = &c.y1;
    map.slot[kSpiralX2] = &c.x2;
    map.slot[kSpiralY2] = &c.y2;
    map.slot[kSpiralCenterX] = &c.centerX;
    map.slot[kSpiralCenterY] = &c.centerY;
    map.slot[kSpiralRadius1] = &c.radius1;
    map.slot[kSpiralRadius2] = &c.radius2;
    map.slot[kSpiralAngle1] = &c.angle1;
    map.slot[kSpiralAngle2] = &c.angle2;
    map.firstOnly = kFirstText;
    // A missing value reads as 0 just like a stored 0, so only the answer's bits tell whether the
    // spiral is complete: 0x110 for the centre, with 0x660 for both points or 0x3880 for both
    // radii and angles.
    return ScanChain(item, map, false);
}

int IndexPadCells(PadCells* cells, Cell* item) {
    if (!cells) return 0;
    *cells = PadCells{};
    PadCells& c = *cells;
    c.centerX = c.centerY = c.sizeX = c.sizeY = c.hole = c.rotation = c.pin = &ZeroCell;
    if (!item) return 0;
    c.item = item;
    // A pad item holds its type in its own sub-type, a default record in a kPadType cell. Starting
    // at the item lets a reader take the type from `type->subType` in both cases.
    c.type = item;
    SlotMap map = {};
    map.slot[kCodeText] = &c.text;
    map.slot[kPadColor] = &c.color;
    map.slot[kPadSignal] = &c.signal;
    map.slot[kPadType] = &c.type;
    map.slot[kPadCenterX] = &c.centerX;
    map.slot[kPadCenterY] = &c.centerY;
    map.slot[kPadSizeX] = &c.sizeX;
    map.slot[kPadSizeY] = &c.sizeY;
    map.slot[kPadHole] = &c.hole;
    map.slot[kPadRotation] = &c.rotation;
    map.slot[kPadPin] = &c.pin;
    map.firstOnly = kFirstText;
    return ScanChain(item, map, true);
}

int IndexTextCells(TextCells* cells, Cell* item) {
    if (!cells) return 0;
    *cells = TextCells{};
    TextCells& c = *cells;
    // A missing format cell therefore reads as anchor 0, bottom left, with font 0 and no
    // mirroring. A missing aspect reads as 0, which the reader must take as 1.
    c.x = c.y = c.length = c.height = c.rotation = c.arc = c.format = c.aspect = &ZeroCell;
    if (!item) return 0;
    c.item = item;
    SlotMap map = {};
    map.slot[kCodeText] = &c.text;
    map.slot[kTextColor] = &c.color;
    map.slot[kTextHeight] = &c.height;
    map.slot[kTextX] = &c.x;
    map.slot[kTextY] = &c.y;
    map.slot[kTextLength] = &c.length;
    map.slot[kTextFormat] = &c.format;
    map.slot[kTextArc] = &c.arc;
    map.slot[kTextRotation] = &c.rotation;
    map.slot[kTextAspect] = &c.aspect;
    map.firstOnly = kFirstText;
    return ScanChain(item, map, true);
}

int IndexPixelArrayCells(PixelArrayCells* cells, Cell* item) {
    if (!cells) return 0;
    *cells = PixelArrayCells{};
    PixelArrayCells& c = *cells;
    // `name` starts at the ZeroCell here, unlike the text fields of the other records, so its
    // absence is tested with IsZeroCell and not against null. The other image and mask slots stay
    // null.
    c.transform = c.x = c.y = c.resolution = c.currentImage = c.name = &ZeroCell;
    if (!item) return 0;
    c.item = item;
    SlotMap map = {};
    map.slot[kCodeText] = &c.name;
    map.slot[kPixCode2] = &c.code2;
    map.slot[kPixResolution] = &c.resolution;
    map.slot[kPixX] = &c.x;
    map.slot[kPixY] = &c.y;
    map.slot[kPixTransform] = &c.transform;
    map.slot[kSlotCurrentImage] = &c.currentImage;
    map.slot[kSlotAlternateImage] = &c.alternateImage;
    map.slot[kSlotSelectionMask] = &c.selectionMask;
    map.slot[kSlotFeatheredMask] = &c.featheredMask;
    map.firstOnly = kFirstText;
    return ScanChain(item, map, true);
}

int IndexComponentCells(ComponentCells* cells, Cell* item) {
    if (!cells) return 0;
    *cells = ComponentCells{};
    ComponentCells& c = *cells;
    c.rotation = c.x = c.y = c.x1 = c.y1 = c.x2 = c.y2 = &ZeroCell;
    if (!item) return 0;
    // From a ComponentListHead its link leads back out to the Component.
    Cell* component = ItemKind(item) == kItemListHead ? item->link : item;
    if (!component || ItemKind(component) != kItemComponent) return 0;
    // A ComponentListHead is tag 0 with sub-type 0; a DataFileNode also has
    // kind 15, but its link leads to a DataFile head, whose sub-type holds
    // the editor kind.
    Cell* listHead = component->link;
    if (!listHead || listHead->tag != 0 || listHead->subType != 0) return 0;
    Cell* header = NextMember(listHead);
    // In an empty ring the member after the head is the head itself, hence the comparison with
    // `listHead`.
    if (!header || header == listHead || ItemKind(header) != kItemHeaderRecord || header->subType != 0) return 0;
    // Set only after all the tests have passed, so a null `item` marks a refusal, while an answer
    // of 0 may also come from a header without sub-cells.
    c.item = component;
    SlotMap map = {};
    map.slot[kCodeText] = &c.name;
    map.slot[kCompRotation] = &c.rotation;
    map.slot[kCompX] = &c.x;
    map.slot[kCompY] = &c.y;
    map.slot[kCompX1] = &c.x1;
    map.slot[kCompY1] = &c.y1;
    map.slot[kCompX2] = &c.x2;
    map.slot[kCompY2] = &c.y2;
    map.firstOnly = kFirstText;
    // The header's chain is scanned, not the component's: the component's own link leads to its
    // inner ring.
    return ScanChain(header, map, true);
}

// ---- Fill outlines

namespace {

// Accepts null and a cell at the end of the chain, so the callers can pass on a link unchecked.
bool StartsVertexPair(const Cell* cell) {
    return cell && (cell->tag & 0x0F) == kLineVertexX && cell->link &&
           (cell->link->tag & 0x0F) == kLineVertexY;
}

}  // namespace

Cell* FirstFillVertex(Cell* item) {
    if (!item) return nullptr;
    // The first code-7 cell decides: if no code-11 cell follows it, the answer is null and later
    // cells are not tried.
    for (Cell* sub = item->link; sub; sub = sub->link)
        if ((sub->tag & 0x0F) == kLineVertexX) return StartsVertexPair(sub) ? sub : nullptr;
    return nullptr;
}

Cell* NextFillVertex(Cell* vertexX) {
    if (!StartsVertexPair(vertexX)) return nullptr;
    // The pair test above guarantees that the y cell exists, so the second link can be followed.
    // With codes 3, 7, 11, 7, 11, 0 the first pair leads to the second, and from there the text
    // cell ends the outline.
    Cell* next = vertexX->link->link;
    return StartsVertexPair(next) ? next : nullptr;
}
