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
#include "format/headerrecords.h"
#include "format/recordparts.h"
#include "format/values.h"

namespace {

void PutColor(HeaderOut& w, const Cell* color) { PutColorField(w.out, color); }

}  // namespace

void WriteDefaultLine(HeaderOut& w, Cell* record, const char* keyword) {
    PutText(w, keyword);
    PutLayerRef(w, " Layer:", record);
    PutColor(w, FindSubCell(record, kLineColor));
    // The style of a default line or fill rides in its width cell.
    const Cell* width = FindSubCell(record, kLineWidth);
    PutNonZeroLength(w.context, w.out, width, " Width:");
    if (width && (width->value & 0x0F)) PutWholeNumber(w, " Style:", width->value & 0x0F);
}

void WriteDefaultArc(HeaderOut& w, Cell* record) {
    ArcCells c;
    IndexArcCells(&c, record);
    PutText(w, "DefaultArc::");
    PutLayerRef(w, " Layer:", record);
    PutColor(w, c.color);
    PutArcFields(w.context, w.out, c);
}

void WriteDefaultSpiral(HeaderOut& w, Cell* record) {
    SpiralCells c;
    IndexSpiralCells(&c, record);
    PutText(w, "DefaultSpiral::");
    PutLayerRef(w, " Layer:", record);
    PutColor(w, c.color);
    FormatLength(w.context, w.out, c.width, " Width:");
    PutSpiralFields(w.context, w.out, c);
}

void WriteDefaultPad(HeaderOut& w, Cell* record, const char* keyword) {
    PadCells c;
    IndexPadCells(&c, record);
    const Cell* typeCell = FindSubCell(record, kPadType);
    PutText(w, keyword);
    // Layer 0 is left out as the file numbers it: the first layer is 0
    // there whatever its number in the document.
    if (RenumberedLayer(w.renumbering, record->value) != 0) PutLayerRef(w, " Layer:", record);
    PutColor(w, c.color);
    PutPadShape(w.context, w.out, c, typeCell ? typeCell->subType & (kPadSurface | kPadShapeMask) : 0, 0, 0);
    if (const Cell* pin = c.pin->b.cell) {
        PutText(w, " Pin:");
        PutWord(w, pin->link, true);
    } else if (int32_t(c.pin->a.i) != 0) {
        PutWholeNumber(w, " Pin:", int32_t(c.pin->a.i));
    }
    PutSignalAndData(w.out, c.signal, c.text);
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
