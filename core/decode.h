// Item decoders: an Item's attribute chain turned into a flat working record
// of doubles and references, every missing attribute given its default and
// every angle brought into its range. Drawing, picking, output, net scans and
// the property dialogs work on these records; changing an item goes through
// the cell indexes of items.h instead.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// Every record starts with the same head: the kind (the item's kind nibble;
// a default record's is the low nibble of its sub-type), flags (style or
// type and Origin, see each decoder), the layer (the item's 16-bit value)
// and the colour (0xRRGGBB, or -1 when the item has none of its own).
// References into the document (texts, signals, pins, buffers) stay valid
// only while the item is neither changed nor released.

struct LineData {
    uint8_t kind;
    uint8_t flags;         // the item's sub-type; a DefaultLine's or DefaultFill's Style
    uint16_t layer;
    int32_t colour;
    Cell* text;            // the first text cell, or null
    Cell* signal;          // SignalRecord, or null
    Cell* firstVertex;     // a Fill's first outline vertex (code 7), null for a Line
    double x1, y1, x2, y2; // end points, or a Fill's Bounds
    double width;
    double bulge;          // turns: sweep of the arc segment, 0 straight
};

struct ArcData {
    uint8_t kind;
    uint8_t flags;         // the item's sub-type
    uint16_t layer;
    int32_t colour;
    Cell* text;
    Cell* signal;
    double centerX, centerY;
    double start;          // turns, in [0, 1)
    double sweep;          // turns, in (0, 1] (1 a full circle) unless stored beyond a turn outside it
    double radius;
    double width;
    double eccentricity;   // 0 (a circle) to 1
    double rotation;       // turns, in [0, 1] unless stored beyond a turn outside it
};

struct SpiralData {
    uint8_t kind;
    uint8_t flags;         // the item's sub-type
    uint16_t layer;
    int32_t colour;
    Cell* text;
    Cell* signal;
    double x1, y1, x2, y2; // start and end point
    double centerX, centerY;
    double radius1, radius2;
    double angle1, angle2; // turns: directions of the start and end point
    double width;
};

struct PadData {
    uint8_t kind;
    uint8_t flags;         // the pad type (item sub-type, or a default's code-3 sub-type)
    uint16_t layer;
    int32_t colour;
    Cell* text;
    Cell* signal;
    Cell* pinRecord;       // PinRecord of the pin name, or null
    int32_t pinNumber;     // the pin number when there is no PinRecord
    double centerX, centerY;
    double sizeX, sizeY;   // exchanged when the rotation passed a quarter turn
    double hole;
    double rotation;       // turns: [0, 0.25) when not negative
};

struct TextData {
    uint8_t kind;
    uint8_t flags;         // the format cell's sub-type: 0 normal, 1 mirrored
    uint16_t layer;
    int32_t colour;
    Cell* text;            // the text to show: the item's own, or a component's label
    Cell* signal;          // for "&@": the SignalRecord whose name is shown
    double x, y;           // InsertionPoint
    double length;         // widest line, negative when mirrored
    double height;
    double rotation;       // turns
    double arc;
    double aspect;         // 0 counts as 1
    uint32_t anchor;       // AnchorCode
    uint8_t font;
    uint8_t style;
    uint16_t lines;        // line breaks in the text
};

struct PixelArrayData {
    uint8_t kind;          // 7
    uint8_t flags;         // AnchorCode of the current image
    uint16_t layer;
    int32_t colour;        // always -1
    Cell* name;            // the first text cell
    PixelBuffer* selectionMask;
    PixelBuffer* image;    // the current image, or null
    double x1, y1;         // world position of the lower-left pixel
    double x2, y2;         // and of the upper-right pixel
    double resolution;     // world size of one pixel; 0.01 when not above 0
    double rotation;       // still pending (turns); 0 once applied
    int32_t rows, columns;
};

struct ComponentData {
    uint8_t kind;          // 15
    uint8_t flags;         // 0
    uint16_t layer;        // the Component's Flags word
    int32_t colour;        // always -1
    Cell* name;            // the ComponentHeader's first text cell
    Cell* firstParameter;  // PinLabel 1 when it directly follows the header
    double x, y;           // InsertionPoint
    double x1, y1, x2, y2; // Bounds
    double rotation;       // turns
};

// One buffer for any decoded record: DecodeItem fills the member of the
// item's kind.
union DecodedItem {
    LineData line;
    ArcData arc;
    SpiralData spiral;
    PadData pad;
    TextData text;
    PixelArrayData pixelArray;
    ComponentData component;
};

// The component context meaning "find the enclosing Component yourself",
// by walking back through the item's ring.
Cell* const kFindComponent = reinterpret_cast<Cell*>(~uintptr_t(0));

// ---- Decoders. Each clears its record, sets the colour to -1, then reads
// the chain by whole tag byte (a sub-cell with marks is ignored); a later
// cell of a code replaces an earlier one, except the text (the first). They
// expect an item of their kind; given another they read whatever codes they
// find.

// A Line or Fill, or a DefaultLine or DefaultFill record.
void DecodeLine(LineData* out, Cell* item);
// An Arc or DefaultArc. The start is brought into [0, 1); the sweep gets one
// turn added when 0 or less (a missing sweep is so a full circle) or taken
// off when above 1, the rotation one added when negative or taken off when
// above 1, once each (a sweep of -1.5 becomes -0.5); the eccentricity is
// clamped into [0, 1].
void DecodeArc(ArcData* out, Cell* item);
// A Spiral or DefaultSpiral. One that has its centre and both points but no
// radius or angle gets the radii and angles from the points; one with its
// centre, radii and angles but no point gets the points. Any other mix stays
// as read.
void DecodeSpiral(SpiralData* out, Cell* item);
// A Pad, DefaultPad or DefaultVia. A rotation of a half turn or more drops
// the half turns (a pad looks the same); then one of a quarter turn or more
// drops the quarter and exchanges the sizes.
void DecodePad(PadData* out, Cell* item);
// A Text or DefaultText. A text of "&" and one more character inside a
// Component shows what it names: "&n" (n a digit) the text of PinLabel n,
// "&0" the component's Name, "&@" the signal of the first Pad among the 15
// members after the component's list head. `component` is null (show the
// text as it stands), the ComponentListHead of the enclosing component, or
// kFindComponent. Answers the record whose text or signal is shown (the
// label, the header or the Pad), or null when the item shows its own text.
Cell* DecodeText(TextData* out, Cell* item, Cell* component);
// A PixelArray. Carries out first what is pending on the item: the mirrors
// its code-10 cell's sub-type asks for and its rotation (the cell is then
// cleared), and writes the item's position, AnchorCode and resolution into
// the current image's header. A PixelArray without a current image is only
// read. On a marked PixelArray (tag byte not 7) the pending transforms stay
// pending: its buffers may be shared with a working copy.
void DecodePixelArray(PixelArrayData* out, Cell* item);
// A Component item or its ComponentListHead; reads the ComponentHeader.
// Without a header the record holds only the kind and Flags.
void DecodeComponent(ComponentData* out, Cell* item);

// Decodes by the item's kind (a default record's: the low nibble of its
// sub-type): 1 line, 3 arc, 4 spiral, 5 pad, 6 text (with the context),
// 7 PixelArray (items only); answers 1. Any other kind, and any other
// HeaderRecord, clears the buffer and answers 0; a null buffer or item
// answers 0 and touches nothing.
int DecodeItem(DecodedItem* out, Cell* item, Cell* component);

// ---- The same in a display unit of the window: lengths and coordinates are
// multiplied by the factor of the unit named (exact name; an empty or
// unknown name is the base unit). Angles, counts and references are not.
// The PixelArray's image header keeps base units.
void DecodeLineInUnit(EditingWindow* window, LineData* out, Cell* item, const char* unit);
void DecodeArcInUnit(EditingWindow* window, ArcData* out, Cell* item, const char* unit);
void DecodeSpiralInUnit(EditingWindow* window, SpiralData* out, Cell* item, const char* unit);
void DecodePadInUnit(EditingWindow* window, PadData* out, Cell* item, const char* unit);
Cell* DecodeTextInUnit(EditingWindow* window, TextData* out, Cell* item, Cell* component, const char* unit);
void DecodePixelArrayInUnit(EditingWindow* window, PixelArrayData* out, Cell* item, const char* unit);
void DecodeComponentInUnit(EditingWindow* window, ComponentData* out, Cell* item, const char* unit);

// The ComponentListHead of the component enclosing a ring member: the first
// tag-0 cell met walking back (words A) at most 1024 steps, when it is a
// list head linked both ways with its Component; null otherwise (a DataFile
// head, a window's list, a detached item).
Cell* FindEnclosingComponent(Cell* item);
