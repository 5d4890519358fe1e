// Writers of the default records: the attributes a newly placed line, fill,
// arc, spiral, pad, via or text takes, written with the fields of the item
// record of their kind (less the position) so that they read like items.
// Reading them is table work in headerrecords.cpp.
#include <cmath>
#include <cstring>

#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/headerparts.h"
#include "format/recordparts.h"
#include "format/values.h"

namespace {

void PutColor(HeaderOut& w, const Cell* color) { PutColorField(w.out, color); }

void PutSignal(HeaderOut& w, const Cell* signal) {
    if (signal && signal->b.cell) PutSignalName(w, " Signal:", signal->b.cell);
}

void PutCoordinate(HeaderOut& w, const char* prefix, const Cell* cell) {
    FormatCoordinate(w.context, w.out, GetCellValue(cell), prefix);
}

}  // namespace

void WriteDefaultLine(HeaderOut& w, Cell* record, const char* keyword) {
    PutText(w, keyword);
    PutLayerRef(w, " Layer:", record);
    PutColor(w, FindSubCell(record, kLineColor));
    // The style of a default line or fill rides in its width cell.
    const Cell* width = FindSubCell(record, kLineWidth);
    if (width && !IsZeroValue(width)) FormatLength(w.context, w.out, width, " Width:");
    if (width && (width->value & 0x0F)) PutWholeNumber(w, " Style:", width->value & 0x0F);
}

void WriteDefaultArc(HeaderOut& w, Cell* record) {
    ArcCells c;
    IndexArcCells(&c, record);
    PutText(w, "DefaultArc::");
    PutLayerRef(w, " Layer:", record);
    PutColor(w, c.color);
    FormatLength(w.context, w.out, c.radius, " Radius:");
    FormatLength(w.context, w.out, c.width, " Width:");
    if (!IsZeroValue(c.sweep)) {
        FormatAngleValue(w.out, c.start, " Angle:");
        FormatAngleValue(w.out, c.sweep, " Sweep:");
    }
    if (!IsZeroValue(c.eccentricity)) {
        PutText(w, " Eccentricity:");
        AppendRealCompact(w.out, GetCellValue(c.eccentricity), 6);
    }
    if (!IsZeroValue(c.rotation)) FormatAngleValue(w.out, c.rotation, " Rotation:");
    PutSignal(w, c.signal);
    PutDataField(w.out, c.text);
}

void WriteDefaultSpiral(HeaderOut& w, Cell* record) {
    SpiralCells c;
    IndexSpiralCells(&c, record);
    PutText(w, "DefaultSpiral::");
    PutLayerRef(w, " Layer:", record);
    PutColor(w, c.color);
    FormatLength(w.context, w.out, c.width, " Width:");
    if (!IsZeroCell(c.radius1) && !IsZeroCell(c.radius2) && !IsZeroCell(c.angle1) && !IsZeroCell(c.angle2)) {
        FormatLength(w.context, w.out, c.radius1, " Radii:");
        FormatLength(w.context, w.out, c.radius2, ",");
        FormatAngleValue(w.out, c.angle1, " Angles:");
        FormatAngleValue(w.out, c.angle2, ",");
    }
    PutSignal(w, c.signal);
    PutDataField(w.out, c.text);
}

void WriteDefaultPad(HeaderOut& w, Cell* record, const char* keyword) {
    PadCells c;
    IndexPadCells(&c, record);
    const Cell* typeCell = FindSubCell(record, kPadType);
    int type = typeCell ? typeCell->subType & (kPadSurface | kPadShapeMask) : 0;
    bool surface = type & kPadSurface;
    bool sameSizes = SameValue(c.sizeX, c.sizeY);
    PutText(w, keyword);
    if (record->value) PutLayerRef(w, " Layer:", record);
    PutColor(w, c.color);
    PutText(w, " Type:");
    PutChar(w.out, surface ? 'S' : 'T');
    AppendInt(w.out, type & kPadShapeMask);
    if (!IsZeroCell(c.centerX) || !IsZeroCell(c.centerY)) {
        PutCoordinate(w, " Center:", c.centerX);
        PutCoordinate(w, ",", c.centerY);
    }
    FormatLength(w.context, w.out, c.sizeX, " Size:");
    if (!sameSizes) FormatLength(w.context, w.out, c.sizeY, ",");
    if (!IsZeroValue(c.hole) && !surface) FormatLength(w.context, w.out, c.hole, " Hole:");
    if (!IsZeroValue(c.rotation) && (!sameSizes || (type & kPadShapeMask) == 2))
        FormatAngleValue(w.out, c.rotation, " Rotation:");
    if (const Cell* pin = c.pin->b.cell) {
        PutText(w, " Pin:");
        PutWord(w, pin->link, true);
    } else if (int32_t(c.pin->a.i) != 0) {
        PutWholeNumber(w, " Pin:", int32_t(c.pin->a.i));
    }
    PutSignal(w, c.signal);
    PutDataField(w.out, c.text);
}

// The fields of a Text record in chain order; Height and Length together
// once both are met, each under its own name when only one is there.
void WriteDefaultText(HeaderOut& w, Cell* record) {
    TextCells c;
    IndexTextCells(&c, record);
    PutText(w, "DefaultText::");
    PutLayerRef(w, " Layer:", record);
    PutTextFields(w.context, w.out, record, c.y, 0, 0);
    PutDataField(w.out, c.text);
}
