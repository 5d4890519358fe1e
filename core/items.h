// Items: the drawing elements of graphic documents. An Item is one Cell in a
// DataFile's ring (or a Component's inner ring) whose attributes hang on its
// link word as a chain of sub-cells tagged with attribute codes. Here are the
// kinds, marks and attribute codes, the ValueCell number format and the shared
// ZeroCell, the four constructors and the seven cell indexes. Decoding items
// into working records and geometry on attribute cells live elsewhere.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/datafile.h"

// ---- The item's tag word. Tag byte: kind in the low nibble, marks that the
// editing window sets while it works on the item in the high nibble. Sub-type
// byte: Style (Line, Fill) or Type (Arc, Spiral, Pad) in the low nibble,
// Origin in the high nibble. 16-bit value: the layer (a Component: Flags).
// All 32 bits are the item's own: CellTagWord / SetCellTagWord (cell.h) take
// and give back the whole of it, which is what an undo record keeps.

constexpr uint8_t kItemListHead = 0;       // ComponentListHead (tag 0, sub-type 0)
constexpr uint8_t kItemLine = 1;           // Line, or Fill when it carries vertices
constexpr uint8_t kItemDefaultFill = 2;    // only as the kind of the DefaultFill record
constexpr uint8_t kItemArc = 3;
constexpr uint8_t kItemSpiral = 4;
constexpr uint8_t kItemPad = 5;
constexpr uint8_t kItemText = 6;
constexpr uint8_t kItemPixelArray = kTagPixelArray;   // 7
constexpr uint8_t kItemDefaultVia = 8;     // only as the kind of the DefaultVia record
constexpr uint8_t kItemHeaderRecord = kTagHeaderRecord;   // 14
constexpr uint8_t kItemComponent = 15;
static_assert(kItemPixelArray == 7 && kItemHeaderRecord == 14, "kinds shared with datafile.h");

constexpr uint8_t kItemKindMask = 0x0F;
constexpr uint8_t kItemMarkMask = 0xF0;
constexpr uint8_t kItemMarkHighlight = 0x30;   // two highlight bits (net, component, pin)
constexpr uint8_t kItemMarkHighlighted = 0x10; // drawn in the window's HighlightColor
constexpr uint8_t kItemMarkAttention = 0x20;   // drawn in the window's AttentionColor
constexpr uint8_t kItemMarkNew = 0x40;         // a preview or new working copy
constexpr uint8_t kItemMarkGrabbed = 0x80;     // a copy of the item is carried on the cursor

constexpr uint8_t kItemStyleMask = 0x0F;   // sub-type: Style or Type
constexpr uint8_t kItemOriginShift = 4;    // sub-type: Origin in the high nibble

constexpr uint16_t kRatnestLayer = 0xFFFF;

inline uint8_t ItemKind(const Cell* item) { return item->tag & kItemKindMask; }
inline uint8_t ItemMarks(const Cell* item) { return item->tag & kItemMarkMask; }
inline uint8_t ItemStyle(const Cell* item) { return item->subType & kItemStyleMask; }
inline uint8_t ItemOrigin(const Cell* item) { return item->subType >> kItemOriginShift; }
inline uint16_t ItemLayer(const Cell* item) { return item->value; }
// The tag word of an item: kind and marks, sub-type, layer (or Flags).
inline uint32_t MakeItemTagWord(uint8_t tag, uint8_t subType, uint16_t layer) {
    return tag | (uint32_t(subType) << 8) | (uint32_t(layer) << 16);
}

// Origin values that have a name; others are kept and written as numbers.
constexpr uint8_t kOriginManual = 0;
constexpr uint8_t kOriginFloodFill = 1;
constexpr uint8_t kOriginAutoRoute = 2;

// ---- Attribute codes: the tag byte of a sub-cell. "length" and "angle" are
// ValueCells (a ratio is allowed), "double" a plain double, "text" the text
// chain that closes every chain. Code 0 is the text of every kind.
constexpr uint8_t kCodeText = 0;      // Data, or Name of a PixelArray / ComponentHeader

// Line and Fill (kind 1), and the DefaultLine and DefaultFill records.
constexpr uint8_t kLineColor = 1;     // word A = 0xRRGGBB
constexpr uint8_t kLineSignal = 2;    // word B = SignalRecord
constexpr uint8_t kLineWidth = 3;     // length; a default's Style in the value's low byte
constexpr uint8_t kLineX1 = 5;        // double; a Fill's Bounds minimum x
constexpr uint8_t kLineY1 = 9;        // double; a Fill's Bounds minimum y
constexpr uint8_t kLineX2 = 6;        // double; a Fill's Bounds maximum x
constexpr uint8_t kLineY2 = 10;       // double; a Fill's Bounds maximum y
constexpr uint8_t kLineVertexX = 7;   // double, followed by its kLineVertexY cell
constexpr uint8_t kLineVertexY = 11;  // double
constexpr uint8_t kLineRingRadius = 12;   // DefaultFill: word A = ring radius R (float)
constexpr uint8_t kLineBulge = 13;    // angle: sweep of the arc segment, 0 straight
constexpr uint8_t kLineCost = 14;     // word B = cost of a rat line (float)
constexpr uint8_t kLineConstraint = 15;   // DefaultFill: rectangle constraint

// Arc (kind 3).
constexpr uint8_t kArcColor = 1;
constexpr uint8_t kArcSignal = 2;
constexpr uint8_t kArcWidth = 3;      // length
constexpr uint8_t kArcCenterX = 4;    // double
constexpr uint8_t kArcCenterY = 8;    // double
constexpr uint8_t kArcRadius = 5;     // length
constexpr uint8_t kArcStart = 6;      // angle: start direction
constexpr uint8_t kArcSweep = 7;      // angle: counter-clockwise extent, 0 a full circle
constexpr uint8_t kArcEccentricity = 9;   // double 0..1, 0 a circle
constexpr uint8_t kArcRotation = 11;  // angle: of the ellipse about its centre

// Spiral (kind 4). Complete with the centre and either both points or both
// radii and both angles.
constexpr uint8_t kSpiralColor = 1;
constexpr uint8_t kSpiralSignal = 2;
constexpr uint8_t kSpiralWidth = 3;   // length
constexpr uint8_t kSpiralCenterX = 4; // double
constexpr uint8_t kSpiralCenterY = 8; // double
constexpr uint8_t kSpiralX1 = 5;      // double: start point
constexpr uint8_t kSpiralY1 = 9;
constexpr uint8_t kSpiralX2 = 6;      // double: end point
constexpr uint8_t kSpiralY2 = 10;
constexpr uint8_t kSpiralRadius1 = 7;     // length: radius at the start
constexpr uint8_t kSpiralRadius2 = 11;    // length: radius at the end
constexpr uint8_t kSpiralAngle1 = 12;     // angle: direction of the start point
constexpr uint8_t kSpiralAngle2 = 13;     // angle: direction of the end point

// Pad (kind 5), and the DefaultPad and DefaultVia records.
constexpr uint8_t kPadColor = 1;
constexpr uint8_t kPadSignal = 2;
constexpr uint8_t kPadType = 3;       // defaults only: the sub-type is the pad type
constexpr uint8_t kPadCenterX = 4;    // double
constexpr uint8_t kPadCenterY = 8;    // double
constexpr uint8_t kPadSizeX = 5;      // length
constexpr uint8_t kPadSizeY = 9;      // length
constexpr uint8_t kPadHole = 6;       // length: drill diameter
constexpr uint8_t kPadRotation = 10;  // angle
constexpr uint8_t kPadPin = 11;       // word B = PinRecord, or when 0, word A = pin number

// Text (kind 6); a Text has no Signal.
constexpr uint8_t kTextColor = 1;
constexpr uint8_t kTextHeight = 3;    // length: character height
constexpr uint8_t kTextX = 4;         // double: InsertionPoint
constexpr uint8_t kTextY = 8;         // double
constexpr uint8_t kTextLength = 5;    // double: widest line, negative when mirrored; value = Lines
constexpr uint8_t kTextFormat = 6;    // word A = Anchor; word B = Font | Style << 16; sub-type = mirror
constexpr uint8_t kTextArc = 9;       // length
constexpr uint8_t kTextRotation = 10; // angle
constexpr uint8_t kTextAspect = 12;   // plain ValueCell: width-to-height factor, 0 counts as 1

// PixelArray (kind 7). The ImageSlot codes are kSlot* of datafile.h: 14
// current image, 13 alternate image, 12 selection mask, 15 feathered mask;
// a slot's sub-type is its AnchorCode, word A width | height << 16 (signed
// 16-bit each), word B the PixelBuffer, owned by the item.
constexpr uint8_t kPixCode2 = 2;      // indexed, neither written nor decoded
constexpr uint8_t kPixResolution = 3; // double: pixel size in world units, <= 0 counts as 0.01
constexpr uint8_t kPixX = 4;          // double: InsertionPoint
constexpr uint8_t kPixY = 8;          // double
constexpr uint8_t kPixTransform = 10; // double: rotation still to apply (turns); sub-type bits below
constexpr uint8_t kPixMirrorXPending = 1;   // sub-type of kPixTransform: left-right mirror pending
constexpr uint8_t kPixMirrorYPending = 2;   // top-bottom mirror pending

// ComponentHeader (the first member of a Component's inner ring: a
// HeaderRecord with key 0x000E); its sub-cells.
constexpr uint8_t kCompRotation = 3;  // double, turns
constexpr uint8_t kCompX = 4;         // double: InsertionPoint
constexpr uint8_t kCompY = 8;
constexpr uint8_t kCompX1 = 5;        // double: Bounds minimum
constexpr uint8_t kCompY1 = 9;
constexpr uint8_t kCompX2 = 6;        // double: Bounds maximum
constexpr uint8_t kCompY2 = 10;
// PinLabel cells follow the header: tag 14, sub-type 1 to 9, text = Pn.
constexpr int kPinLabelCount = 9;

// Pad types (the Pad item's sub-type, low three bits): 0 to 3 through-hole,
// 4 to 7 surface-mount; bit 2 a surface pad, bits 0-1 the shape.
constexpr uint8_t kPadTypeMask = 0x07;
constexpr uint8_t kPadSurface = 0x04;
constexpr uint8_t kPadShapeMask = 0x03;
// The shapes (bits 0-1): T0 a schematic pin or S0 a padstack special, T1 and
// S1 oval, T2 and S2 rectangular, T3 a round via or S3 a schematic dot.
constexpr uint8_t kPadShapePin = 0;
constexpr uint8_t kPadShapeOval = 1;
constexpr uint8_t kPadShapeRectangle = 2;
constexpr uint8_t kPadShapeRound = 3;
constexpr uint8_t kPadSchematicPin = 0;     // T0
constexpr uint8_t kPadVia = 3;              // T3, a round through-hole via
constexpr uint8_t kPadSpecial = 4;          // S0, a padstack special
constexpr uint8_t kPadSchematicDot = 7;     // S3

// Text format cell: the parts of word B, and the Style bits.
constexpr uint8_t kTextMirrored = 1;          // sub-type of the format cell
constexpr int kTextStyleShift = 16;           // Style in bits 16-31 of word B
constexpr uint32_t kTextFontMask = 0xFFFF;    // Font in bits 0-15
constexpr uint16_t kTextStyleEnhanced = 0x1;
constexpr uint16_t kTextStyleMonoSpaced = 0x2;
constexpr uint16_t kTextStyleLineMask = 0xC;  // 0 plain, 4 under-, 8 over-scored, 12 struck

// AnchorCode: bits 0-1 horizontal (0 left, 1 centre, 2 right, 3 offset),
// bits 2-3 vertical (0 bottom, 1 centre, 2 top, 3 base).
constexpr int kAnchorCodeCount = 16;

// DefaultFill's rectangle constraint: the code-15 cell's 16-bit value.
constexpr uint16_t kConstraintUnconstrained = 1;
constexpr uint16_t kConstraintFixedAspect = 2;
constexpr uint16_t kConstraintFixedSize = 3;
constexpr uint16_t kConstraintTargetRings = 7;

// ---- Names of the numbered choices, in code order, as the program shows
// and writes them.
extern const char* const kOriginNames[3];
extern const char* const kLineStyleNames[4];
extern const char* const kLineStyleWords[4];   // data-format words; null for 0
extern const char* const kFillStyleNames[8];
extern const char* const kPadTypeWords[8];     // "T0" .. "S3"
extern const char* const kPadTypeNames[8];
extern const char* const kAnchorCodeWords[kAnchorCodeCount];   // "BL" .. "O"
extern const char* const kAnchorCodeNames[kAnchorCodeCount];
extern const char* const kTextStyleNames[16];
extern const char* const kTextMirrorNames[2];

// ---- ValueCells. Sub-type low nibble: 0-14 the number's decimals, the number
// a double; 15 a ratio of two floats, numerator in word A, denominator in
// word B (the numerator alone when the denominator is 0). High nibble: the
// display unit (a Units entry for lengths; 0 turns, 1 degrees, 2 radians,
// 3 grads for angles). A double sits whole in word A.

constexpr uint8_t kRatioPrecision = 15;
constexpr uint8_t kCoordinateSubType = 6;    // constructors: coordinates and angles
constexpr uint8_t kEccentricitySubType = 4;

inline uint8_t ValueSubType(int precision, int unit) { return uint8_t((precision & 0x0F) | (unit << 4)); }
inline int ValuePrecision(const Cell* cell) { return cell->subType & 0x0F; }
inline int ValueUnit(const Cell* cell) { return cell->subType >> 4; }
inline bool IsRatioCell(const Cell* cell) { return ValuePrecision(cell) == kRatioPrecision; }

// A 32-bit float in the low half of a data word (the rest zero).
inline CellWord WordOfFloat(float f) { CellWord w; w.u = 0; w.f[0] = f; return w; }

// Plain doubles: coordinates and the other numbers never stored as ratios.
inline double CellDouble(const Cell* cell) { return cell->a.d; }
inline void SetCellDouble(Cell* cell, double v) { cell->a.d = v; }
// A ValueCell made a plain double; one that held a ratio keeps its unit and
// takes the coordinates' decimals.
inline void StorePlainDouble(Cell* cell, double v) {
    if (IsRatioCell(cell)) cell->subType = ValueSubType(kCoordinateSubType, ValueUnit(cell));
    cell->a.d = v;
    cell->b.u = 0;
}
// The two floats of a ratio.
inline float RatioNumerator(const Cell* cell) { return cell->a.f[0]; }
inline float RatioDenominator(const Cell* cell) { return cell->b.f[0]; }
inline void SetRatioNumerator(Cell* cell, float n) { cell->a = WordOfFloat(n); }

// The shared all-zero Cell to which the indexes point for a missing numeric
// attribute, so that a reader gets 0 without a test. Nobody writes into it.
extern Cell ZeroCell;
inline bool IsZeroCell(const Cell* cell) { return cell == &ZeroCell; }

// The number of a ValueCell: the double, or numerator / denominator, or the
// numerator when the denominator is 0. 0 for null and the ZeroCell.
double GetCellValue(const Cell* cell);

// ---- Constructors. Each builds a new Item with its sub-cells in the order
// listed, then links it in front of `list` (a DataFile head or a
// ComponentListHead appends it at the end; any other member puts it before
// that member) and answers it. A `...Sub` argument is a ValueCell sub-type
// (precision | unit << 4); coordinates and angles get kCoordinateSubType.
// A null signal, pin record or text adds nothing. When the pool gives out
// the half-built item is freed and the answer is null; the list is then
// unchanged. The list is expected to be valid.

// width 3, x1 5, y1 9, x2 6, y2 10, then signal 2 (word B).
Cell* NewLineItem(Cell* list, uint16_t layer, uint8_t style, uint8_t widthSub, double width,
                  double x1, double y1, double x2, double y2, Cell* signal);
// width 3, centre 4 and 8, radius 5 (radiusSub), start 6, sweep 7, rotation
// 11, eccentricity 9 (sub-type 4), then signal 2. Angles in turns.
Cell* NewArcItem(Cell* list, uint16_t layer, uint8_t type, uint8_t widthSub, double width,
                 double centerX, double centerY, uint8_t radiusSub, double radius,
                 double start, double sweep, double rotation, double eccentricity, Cell* signal);
// centre 4 and 8, size 5 and 9 and hole 6 (sizeSub), rotation 10 only when
// it is not 0.0, pin 11 only when the number or the record is not 0 (word A
// number, word B record), then signal 2.
Cell* NewPadItem(Cell* list, uint16_t layer, uint8_t padType, uint8_t sizeSub,
                 double sizeX, double sizeY, double hole, double centerX, double centerY,
                 double rotation, int32_t pinNumber, Cell* pinRecord, Cell* signal);
// height 3, x 4, y 8, length 5, rotation 10 (always), format 6 (word A =
// anchor, word B = 0), then the text when it is not empty. `flags` is the
// item's sub-type (Origin in the high nibble). The caller measures the text
// (MeasureTextLength) right after.
Cell* NewTextItem(Cell* list, uint16_t layer, uint8_t flags, uint8_t heightSub, double length,
                  double height, uint32_t anchor, double x, double y, double rotation,
                  const char* text);

// ---- Cell indexes: one pointer per attribute, filled by one scan of the
// chain. Slots marked * point at the ZeroCell when the attribute is missing
// (PadCells' type at the item itself); the others are null. For code 0 (and
// LineCells' first vertex) the first cell counts, for every other code the
// last. Each index answers the set of codes found (bit n for a sub-cell
// whose tag's low nibble is n), or 0 when it refuses; a null record or item
// gives 0.

struct LineCells {
    Cell* item;
    Cell* color;        // 1
    Cell* signal;       // 2
    Cell* width;        // 3 *
    Cell* x1;           // 5 *
    Cell* y1;           // 9 *
    Cell* x2;           // 6 *
    Cell* y2;           // 10 *
    Cell* bulge;        // 13
    Cell* cost;         // 14
    Cell* firstVertex;  // the first 7
    Cell* constraint;   // 15
    Cell* ringRadius;   // 12
    Cell* text;         // the first 0
};

struct ArcCells {
    Cell* item;
    Cell* color;         // 1
    Cell* signal;        // 2
    Cell* width;         // 3 *
    Cell* centerX;       // 4 *
    Cell* centerY;       // 8 *
    Cell* radius;        // 5 *
    Cell* start;         // 6 *
    Cell* sweep;         // 7 *
    Cell* rotation;      // 11 *
    Cell* eccentricity;  // 9 *
    Cell* text;          // the first 0
};

struct SpiralCells {
    Cell* item;
    Cell* color;     // 1
    Cell* signal;    // 2
    Cell* width;     // 3 *
    Cell* x1;        // 5 *
    Cell* y1;        // 9 *
    Cell* x2;        // 6 *
    Cell* y2;        // 10 *
    Cell* centerX;   // 4 *
    Cell* centerY;   // 8 *
    Cell* radius1;   // 7 *
    Cell* radius2;   // 11 *
    Cell* angle1;    // 12 *
    Cell* angle2;    // 13 *
    Cell* text;      // the first 0
};

struct PadCells {
    Cell* item;
    Cell* color;     // 1
    Cell* signal;    // 2
    Cell* centerX;   // 4 *
    Cell* centerY;   // 8 *
    Cell* sizeX;     // 5 *
    Cell* sizeY;     // 9 *
    Cell* hole;      // 6 *
    Cell* rotation;  // 10 *
    Cell* type;      // 3; the item itself when missing
    Cell* pin;       // 11 *
    Cell* text;      // the first 0
};

struct TextCells {
    Cell* item;
    Cell* color;     // 1
    Cell* x;         // 4 *
    Cell* y;         // 8 *
    Cell* length;    // 5 *
    Cell* height;    // 3 *
    Cell* rotation;  // 10 *
    Cell* arc;       // 9 *
    Cell* format;    // 6 *
    Cell* aspect;    // 12 *
    Cell* text;      // the first 0
};

struct PixelArrayCells {
    Cell* item;
    Cell* code2;            // 2
    Cell* transform;        // 10 *
    Cell* x;                // 4 *
    Cell* y;                // 8 *
    Cell* resolution;       // 3 *
    Cell* currentImage;     // 14 *
    Cell* alternateImage;   // 13
    Cell* selectionMask;    // 12
    Cell* featheredMask;    // 15
    Cell* name;             // the first 0 *
};

struct ComponentCells {
    Cell* item;       // the Component item
    Cell* rotation;   // 3 *
    Cell* x;          // 4 *
    Cell* y;          // 8 *
    Cell* x1;         // 5 *
    Cell* y1;         // 9 *
    Cell* x2;         // 6 *
    Cell* y2;         // 10 *
    Cell* name;       // the first 0
};

// Accepts kind 1 or 2, or a HeaderRecord whose sub-type's low nibble is 1 or
// 2 (DefaultLine, DefaultFill); refuses anything else without touching the
// record. Classifies sub-cells by the low nibble of their tag.
int IndexLineCells(LineCells* cells, Cell* item);
// These accept any cell. The spiral index classifies by the low nibble of
// the tag, the others by the whole tag byte.
int IndexArcCells(ArcCells* cells, Cell* item);
int IndexSpiralCells(SpiralCells* cells, Cell* item);
int IndexPadCells(PadCells* cells, Cell* item);
int IndexTextCells(TextCells* cells, Cell* item);
int IndexPixelArrayCells(PixelArrayCells* cells, Cell* item);
// Takes a Component item or its ComponentListHead and scans the chain of the
// ComponentHeader (whole tag byte). Refuses (0) a cell that is neither, or a
// Component whose inner ring does not begin with its header (tag's low
// nibble 14, sub-type 0); the record is still reset to its defaults.
int IndexComponentCells(ComponentCells* cells, Cell* item);

// The first outline vertex of a Fill (a code-7 cell directly followed by a
// code-11 cell), or null for a plain Line. The outline runs on through the
// chain for as long as that pairing holds; NextFillVertex steps to the next
// pair, null at the end of the outline.
Cell* FirstFillVertex(Cell* item);
Cell* NextFillVertex(Cell* vertexX);
