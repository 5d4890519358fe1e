// The record writers of the item kinds, components, component ends and
// text lines: each field as its table gives it, with values encoded by
// values.h. Texts that could end a field or the line early are escaped or
// cleaned as they are written.
#include <cmath>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/charclass.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/headerrecords.h"
#include "format/recordparts.h"
#include "format/records.h"
#include "core/editwindow.h"

void PutWhole(RecordOut& w, const char* prefix, int32_t n) {
    AppendText(w.out, prefix);
    AppendInt(w.out, n);
}

namespace {

using uchar = unsigned char;

constexpr uchar kDegreeSign = 0xB0;

void Put(RecordOut& w, const char* text) { AppendText(w.out, text); }

void PutX(RecordOut& w, const char* prefix, const Cell* cell) {
    FormatCoordinate(w.context, w.out, GetCellValue(cell) - w.dx, prefix);
}

void PutY(RecordOut& w, const char* prefix, const Cell* cell) {
    FormatCoordinate(w.context, w.out, GetCellValue(cell) - w.dy, prefix);
}

void PutPoint(RecordOut& w, const char* prefix, const Cell* x, const Cell* y) {
    PutX(w, prefix, x);
    PutY(w, ",", y);
}

void PutBox(RecordOut& w, const char* prefix, const Cell* x1, const Cell* y1, const Cell* x2, const Cell* y2) {
    PutPoint(w, prefix, x1, y1);
    PutPoint(w, ";", x2, y2);
}

void PutLayer(RecordOut& w, const Cell* item) {
    Put(w, " Layer:");
    FormatLayerRef(&w.out, item, 1, w.cache, w.renumbering);
}

// Pads and images leave out layer 0, which the reader gives them: what
// counts is the number the file gives the layer, since the first layer is
// 0 there whatever its number in the document.
void PutLayerUnlessFirst(RecordOut& w, const Cell* item) {
    if (RenumberedLayer(w.renumbering, ItemLayer(item)) != 0) PutLayer(w, item);
}

void PutOrigin(RecordOut& w, const Cell* item) {
    if (ItemOrigin(item)) PutWhole(w, " Origin:", ItemOrigin(item));
}

void PutColor(RecordOut& w, const Cell* color) { PutColorField(w.out, color); }

// The keyword and the fields an Arc or a Spiral record starts with.
void PutCurveHead(RecordOut& w, const char* keyword, Cell* item, const Cell* color) {
    Put(w, keyword);
    PutLayer(w, item);
    PutOrigin(w, item);
    if (ItemStyle(item)) PutWhole(w, " Type:", ItemStyle(item));
    PutColor(w, color);
}

// A word that must read back whole: bare when it is one word that cannot
// be taken for a number, else quoted with backslash escapes.
void PutWord(RecordOut& w, Cell* first) {
    std::string text = ChainText(first);
    bool quote = text.empty() || text[0] == '"';
    bool digits = true;
    for (char c : text) {
        if (uchar(c) <= ' ' || c == '"') quote = true;
        if (!IsDigit(uchar(c))) digits = false;
    }
    if (!quote && !digits) {
        Put(w, text.c_str());
        return;
    }
    PutChar(w.out, '"');
    ReadCellTextEscaped(w.out, first);
    PutChar(w.out, '"');
}

// A quoted text that is read back up to its closing quote without escapes
// (a path): the characters that would end it or the line are replaced.
void PutQuotedRaw(RecordOut& w, Cell* first) {
    PutChar(w.out, '"');
    char* start = w.out.at;
    ReadCellText(w.out, first);
    for (char* c = start; c && c < w.out.at; c++)
        if (*c == '"' || *c == '\r' || *c == '\n') *c = '_';
    PutChar(w.out, '"');
}

void PutQuotedEscaped(RecordOut& w, Cell* first) {
    PutChar(w.out, '"');
    ReadCellTextEscaped(w.out, first);
    PutChar(w.out, '"');
}

void PutPixelArraySlot(RecordOut& w, const Cell* slot) {
    uint32_t size = uint32_t(slot->a.u);
    Put(w, " Anchor:");
    Put(w, kAnchorCodeWords[slot->subType & 0x0F]);
    PutWhole(w, " Width:", int16_t(size & 0xFFFF));
    PutWhole(w, " Height:", int16_t(size >> 16));
}

}  // namespace

// ---- Fields shared with the default records

// The DataFile of the unit context (its FontRecords name fonts 16 to 31).
Cell* ContextDataFile(Cell* context) {
    if (!context) return nullptr;
    if (context->tag == 0) return WindowOfRingMember(context)->ActiveDataFile;
    return context->tag == kTagDataFileNode ? context->link : nullptr;
}

// A signal name is cleaned when it is made, so it is one word; it is
// cleaned again as written, so that no name can shift the fields behind it.
void PutSignalName(OutCursor& out, const char* prefix, const Cell* signalRecord) {
    AppendText(out, prefix);
    char* start = out.at;
    AppendRecordText(out, signalRecord);
    if (start) CleanSignalName(start);
}

void PutSignalAndData(OutCursor& out, const Cell* signal, const Cell* firstText) {
    if (signal && signal->b.cell) PutSignalName(out, " Signal:", signal->b.cell);
    PutDataField(out, firstText);
}

bool TakeBackZeroField(OutCursor& out, char* from, const char* number) {
    if (!from || !number || !out.at || number > out.at) return false;
    const char* p = number;
    if (ReadReal(p) != 0.0) return false;
    out.at = from;
    *out.at = 0;
    return true;
}

void PutNonZeroLength(Cell* context, OutCursor& out, const Cell* cell, const char* prefix) {
    if (!cell || IsZeroValue(cell)) return;
    char* from = out.at;
    FormatLength(context, out, cell, prefix);
    TakeBackZeroField(out, from, from + std::strlen(prefix));
}

void PutNonZeroAngle(OutCursor& out, const Cell* cell, const char* prefix) {
    if (!cell || IsZeroValue(cell)) return;
    char* from = out.at;
    FormatAngleValue(out, cell, prefix);
    TakeBackZeroField(out, from, from + std::strlen(prefix));
}

void PutArcFields(Cell* context, OutCursor& out, const ArcCells& c) {
    FormatLength(context, out, c.radius, " Radius:");
    FormatLength(context, out, c.width, " Width:");
    // The start angle goes with the sweep: both are left out when the sweep
    // reads back as none.
    if (!IsZeroValue(c.sweep)) {
        char* from = out.at;
        FormatAngleValue(out, c.start, " Angle:");
        char* sweep = out.at;
        FormatAngleValue(out, c.sweep, " Sweep:");
        TakeBackZeroField(out, from, sweep + std::strlen(" Sweep:"));
    }
    if (!IsZeroValue(c.eccentricity)) {
        char* from = out.at;
        AppendText(out, " Eccentricity:");
        AppendRealCompact(out, GetCellValue(c.eccentricity), 6);
        TakeBackZeroField(out, from, from + std::strlen(" Eccentricity:"));
    }
    PutNonZeroAngle(out, c.rotation, " Rotation:");
    PutSignalAndData(out, c.signal, c.text);
}

namespace {

// A Spiral's radii and angles, only when all four are set.
void PutSpiralRadii(Cell* context, OutCursor& out, const SpiralCells& c) {
    if (!IsZeroCell(c.radius1) && !IsZeroCell(c.radius2) && !IsZeroCell(c.angle1) && !IsZeroCell(c.angle2)) {
        FormatLength(context, out, c.radius1, " Radii:");
        FormatLength(context, out, c.radius2, ",");
        FormatAngleValue(out, c.angle1, " Angles:");
        FormatAngleValue(out, c.angle2, ",");
    }
}

}  // namespace

void PutSpiralFields(Cell* context, OutCursor& out, const SpiralCells& c) {
    PutSpiralRadii(context, out, c);
    PutSignalAndData(out, c.signal, c.text);
}

void PutPadShape(Cell* context, OutCursor& out, const PadCells& c, int type, double dx, double dy) {
    bool surface = type & kPadSurface;
    // Sizes that are written alike are read back as one: whether the second
    // is written, and the rotation with it, follows the written text.
    bool sameSizes = SameValue(c.sizeX, c.sizeY) || SameLengthText(context, c.sizeX, c.sizeY);
    AppendText(out, " Type:");
    PutChar(out, surface ? 'S' : 'T');
    AppendInt(out, type & kPadShapeMask);
    if (!IsZeroCell(c.centerX) || !IsZeroCell(c.centerY)) {
        FormatCoordinate(context, out, GetCellValue(c.centerX) - dx, " Center:");
        FormatCoordinate(context, out, GetCellValue(c.centerY) - dy, ",");
    }
    FormatLength(context, out, c.sizeX, " Size:");
    if (!sameSizes) FormatLength(context, out, c.sizeY, ",");
    if (!surface) PutNonZeroLength(context, out, c.hole, " Hole:");
    if (!sameSizes || (type & kPadShapeMask) == kPadShapeRectangle) PutNonZeroAngle(out, c.rotation, " Rotation:");
}

bool IsZeroValue(const Cell* cell) { return GetCellValue(cell) == 0.0; }

bool SameLengthText(Cell* context, const Cell* a, const Cell* b) {
    char textA[64], textB[64];
    OutCursor outA = OutCursorOf(textA, sizeof textA), outB = OutCursorOf(textB, sizeof textB);
    FormatLength(context, outA, a, nullptr);
    FormatLength(context, outB, b, nullptr);
    return !outA.truncated && !outB.truncated && std::strcmp(textA, textB) == 0;
}

bool SameValue(const Cell* a, const Cell* b) {
    return a->subType == b->subType && a->a.u == b->a.u && (IsRatioCell(a) ? a->b.u == b->b.u : true);
}

void PutColorField(OutCursor& out, const Cell* color) {
    if (!color) return;
    AppendText(out, " Color:");
    AppendHex(out, uint32_t(color->a.u), 6);
}

void PutFontField(Cell* context, OutCursor& out, int font) {
    AppendText(out, " Font:");
    if (font >= kFirstDocumentFont && font <= kLastDocumentFont) {
        Cell* head = ContextDataFile(context);
        Cell* record = head ? FindFontRecord(head, uint16_t(font)) : nullptr;
        if (record && record->link) {
            PutChar(out, '"');
            ReadCellTextEscaped(out, record->link);
            PutChar(out, '"');
            return;
        }
    } else if (font >= 1 && font < kLegacyFont && FontTable[font].name[0]) {
        char name[kFontNameSize + 1] = {};
        std::memcpy(name, FontTable[font].name, strnlen(FontTable[font].name, kFontNameSize));
        PutChar(out, '"');
        AppendEscaped(out, name);
        PutChar(out, '"');
        return;
    }
    AppendInt(out, font);
}

void PutDataField(OutCursor& out, const Cell* firstText) {
    if (!firstText) return;
    AppendText(out, " Data:");
    char* start = out.at;
    ReadCellText(out, firstText);
    for (char* c = start; c && c < out.at; c++)
        if (*c == '\r' || *c == '\n') *c = char(kLineBreakChar);
}

void PutTextFields(Cell* context, OutCursor& out, const Cell* record, const Cell* y, double dx, double dy) {
    const Cell* height = nullptr;
    const Cell* length = nullptr;
    auto putHeightAndLength = [&]() {
        FormatLength(context, out, height, " Height:");
        FormatCoordinate(context, out, GetCellValue(length), " Length:");
        if (length->value) {
            AppendText(out, " Lines:");
            AppendInt(out, length->value);
        }
    };
    for (const Cell* sub = record->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kTextColor: PutColorField(out, sub); break;
        case kTextX:
            FormatCoordinate(context, out, GetCellValue(sub) - dx, " InsertionPoint:");
            FormatCoordinate(context, out, GetCellValue(y) - dy, ",");
            break;
        case kTextHeight:
            height = sub;
            if (length) putHeightAndLength();
            break;
        case kTextLength:
            length = sub;
            if (height) putHeightAndLength();
            break;
        case kTextFormat: {
            // The reader keeps an anchor's four code bits: a higher number
            // an old file gave is written as the code it reads back as.
            uint32_t anchor = uint32_t(sub->a.u) & 0x0F;
            uint32_t font = uint32_t(sub->b.u) & kTextFontMask;
            uint32_t style = (uint32_t(sub->b.u) >> kTextStyleShift) & 0xFFFF;
            if (anchor) {
                AppendText(out, " Anchor:");
                AppendText(out, kAnchorCodeWords[anchor]);
            }
            if (font) PutFontField(context, out, int(font));
            if (style) {
                AppendText(out, " Style:");
                AppendInt(out, int32_t(style));
            }
            break;
        }
        case kTextAspect:
            if (GetCellValue(sub) != 0.0 && GetCellValue(sub) != 1.0) FormatPlainValue(out, sub, " Aspect:");
            break;
        case kTextArc:
            PutNonZeroLength(context, out, sub, " Arc:");
            break;
        case kTextRotation:
            PutNonZeroAngle(out, sub, " Rotation:");
            break;
        default: break;   // the text cells (tag 0) and what a Text does not write
        }
    }
    // Only one of the two: each under its own name.
    if (height && !length) FormatLength(context, out, height, " Height:");
    if (length && !height) FormatCoordinate(context, out, GetCellValue(length), " Length:");
}

void WriteLineRecord(RecordOut& w, Cell* item) {
    LineCells c;
    IndexLineCells(&c, item);
    bool fill = c.firstVertex != nullptr;
    Put(w, fill ? "Fill::" : "Line::");
    PutLayer(w, item);
    PutOrigin(w, item);
    if (ItemStyle(item)) PutWhole(w, " Style:", ItemStyle(item));
    PutColor(w, c.color);
    if (fill) {
        PutNonZeroLength(w.context, w.out, c.width, " Width:");
        PutBox(w, " Bounds:", c.x1, c.y1, c.x2, c.y2);
        int count = 0;
        for (Cell* v = c.firstVertex; v; v = NextFillVertex(v)) {
            if (count > 0 && count % kFillVerticesPerLine == 0) Put(w, ";\r\nFillMore:: Vertices:");
            else Put(w, count ? ";" : " Vertices:");
            PutPoint(w, nullptr, v, v->link);
            count++;
        }
    } else {
        FormatLength(w.context, w.out, c.width, " Width:");
        PutNonZeroAngle(w.out, c.bulge, " Bulge:");
        PutBox(w, " Vertices:", c.x1, c.y1, c.x2, c.y2);
        if (c.cost) FormatCoordinate(w.context, w.out, c.cost->b.f[0], " Cost:");
    }
    PutSignalAndData(w.out, c.signal, c.text);
}

void WriteArcRecord(RecordOut& w, Cell* item) {
    ArcCells c;
    IndexArcCells(&c, item);
    PutCurveHead(w, "Arc::", item, c.color);
    PutPoint(w, " Center:", c.centerX, c.centerY);
    PutArcFields(w.context, w.out, c);
}

void WriteSpiralRecord(RecordOut& w, Cell* item) {
    SpiralCells c;
    IndexSpiralCells(&c, item);
    PutCurveHead(w, "Spiral::", item, c.color);
    FormatLength(w.context, w.out, c.width, " Width:");
    PutPoint(w, " Center:", c.centerX, c.centerY);
    // A Vertices field ends the reading of a spiral's Radii and Angles: a
    // spiral that holds both forms has its end points written after them,
    // or it would reopen without its radii, angles, signal and data.
    PutSpiralRadii(w.context, w.out, c);
    if (!IsZeroCell(c.x1) && !IsZeroCell(c.y1) && !IsZeroCell(c.x2) && !IsZeroCell(c.y2))
        PutBox(w, " Vertices:", c.x1, c.y1, c.x2, c.y2);
    PutSignalAndData(w.out, c.signal, c.text);
}

void WritePadRecord(RecordOut& w, Cell* item) {
    PadCells c;
    IndexPadCells(&c, item);
    Put(w, "Pad::");
    PutLayerUnlessFirst(w, item);
    PutOrigin(w, item);
    PutColor(w, c.color);
    PutPadShape(w.context, w.out, c, c.type->subType & (kPadSurface | kPadShapeMask), w.dx, w.dy);
    if (Cell* pin = c.pin->b.cell) {
        Put(w, " Pin:");
        PutWord(w, pin->link);
    } else if (int32_t(c.pin->a.i) != 0) {
        PutWhole(w, " Pin:", int32_t(c.pin->a.i));
    }
    PutSignalAndData(w.out, c.signal, c.text);
}

void WriteTextRecord(RecordOut& w, Cell* item) {
    TextCells c;
    IndexTextCells(&c, item);
    Put(w, "Text::");
    PutLayer(w, item);
    PutTextFields(w.context, w.out, item, c.y, w.dx, w.dy);
    PutDataField(w.out, c.text);
}

void WritePixelArrayRecord(RecordOut& w, Cell* item) {
    PixelArrayCells c;
    IndexPixelArrayCells(&c, item);
    Put(w, "PixelArray::");
    PutLayerUnlessFirst(w, item);
    bool slotWritten = false;
    for (Cell* sub = item->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kPixX: PutPoint(w, " InsertionPoint:", sub, c.y); break;
        case kPixResolution: FormatScaledValue(w.context, w.out, sub, " Resolution:", nullptr); break;
        case kSlotCurrentImage:
            if (!slotWritten) PutPixelArraySlot(w, sub);
            slotWritten = true;
            break;
        default: break;
        }
    }
    if (!slotWritten) PutPixelArraySlot(w, &ZeroCell);
    Put(w, " Name:");
    PutQuotedRaw(w, IsZeroCell(c.name) ? nullptr : c.name);
}

void WriteComponentRecord(RecordOut& w, Cell* item) {
    ComponentCells c;
    Cell* header = ComponentHeaderOf(item);
    if (!header || !IndexComponentCells(&c, item)) {
        PutWhole(w, "Unknown:: Code:", item->tag);
        return;
    }
    Put(w, "Component::");
    if (item->value) PutWhole(w, " Flags:", item->value);
    PutBox(w, " Bounds:", c.x1, c.y1, c.x2, c.y2);
    // Whole degrees, halves away from zero on either side: adding a half
    // and cutting would turn -90 into -89, one degree more on each save. A
    // rotation that comes to no whole degree is left out, as no rotation
    // is: written as 0 it would be read as none and then left out.
    double degrees = std::round(GetCellValue(c.rotation) * 360.0);
    if (degrees != 0.0) {
        Put(w, " Rotation:");
        AppendReal(w.out, degrees, 0);
        PutChar(w.out, char(kDegreeSign));
    }
    Put(w, " Name:");
    PutQuotedEscaped(w, c.name);
    Cell* inner = item->link;
    for (Cell* m = NextMember(header); m != inner && m->tag == kTagHeaderRecord && m->subType >= 1;
         m = NextMember(m)) {
        if (!m->link || !CellChars(m->link)[0]) continue;
        PutWhole(w, " P", m->subType);
        PutChar(w.out, ':');
        PutQuotedEscaped(w, m->link);
    }
}

void WriteEndComp(RecordOut& w, Cell* inner) {
    Cell* header = ComponentHeaderOf(inner->link);
    Cell* x = header ? FindSubCell(header, kCompX) : nullptr;
    Cell* y = header ? FindSubCell(header, kCompY) : nullptr;
    Put(w, "EndComp::");
    PutPoint(w, " InsertionPoint:", x ? x : &ZeroCell, y ? y : &ZeroCell);
}

// A text document's line as shown: tabs as blanks up to the next multiple
// of 8 columns. A window whose visible-blanks setting is on shows each blank
// as a middle dot and each tab as a right guillemet, then blanks to the stop.
void WriteTextLine(RecordOut& w, const Cell* line) {
    const bool visible = w.context && w.context->tag == 0 && WindowOfRingMember(w.context)->VisibleBlanks;
    const char blank = visible ? char(kVisibleBlank) : ' ';
    int column = 0;
    for (const Cell* c = line->link; c && c->tag == 0 && !w.out.truncated; c = c->link) {
        const char* chars = CellChars(c);
        int i = 0;
        for (; i < kCellTextSize && chars[i] && !w.out.truncated; i++) {
            if (chars[i] != '\t') {
                PutChar(w.out, chars[i] == ' ' ? blank : chars[i]);
                column++;
                continue;
            }
            char sign = visible ? char(kVisibleTab) : ' ';
            do {
                PutChar(w.out, sign);
                sign = ' ';
                column++;
            } while (column % 8 && !w.out.truncated);
        }
        if (i < kCellTextSize) break;
    }
}
