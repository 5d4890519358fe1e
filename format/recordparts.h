// What the record writer, the record parser and the field readers share:
// the two working records and the writers and readers of each record kind.
// Private to the record and header-record sources and to the pixel rows
// that follow a PixelArray record; other modules use records.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/cell.h"
#include "core/textcursor.h"
#include "format/values.h"

struct ArcCells;
struct LayerRenumbering;
struct PadCells;
struct SpiralCells;
struct TableCursors;

// ---- Cells of records (records.cpp)

// A Component's inner-list head: tag 0, sub-type 0, linked to a Component
// that links back. (A DataFile head has its EditorKind in the sub-type.)
bool IsComponentListHead(const Cell* cell);
// The ComponentHeader of a Component (the first member of its inner list),
// or null.
Cell* ComponentHeaderOf(Cell* component);
// The head of the ring the member belongs to: the first cell with tag 0 from
// the member onwards; null for a ring without one.
Cell* RingHead(const Cell* member);
// A new Component of the item tag word with its inner list and a
// ComponentHeader holding zeroed cells of the codes in order, a ring of its
// own until it is linked (ReleaseCellTree takes it back whole). Null, with
// nothing allocated, when the insertion point already lies as deep in
// Components as records may nest them, or the pool gives out.
Cell* NewEmptyComponent(const Cell* dataFile, const Cell* insertion, uint32_t tagWord,
                        std::initializer_list<uint8_t> headerCodes);
// The text of a chain of text cells, trailing blanks and tabs dropped.
std::string ChainText(const Cell* first);

// The longest field name that counts: a longer one is compared by its first
// 31 characters.
constexpr size_t kFieldNameLimit = 31;

// The next field name: blanks skipped, then up to the next ":", which is
// passed over. The name is left in the line; `length` counts at most
// kFieldNameLimit of its characters. False when no ":" is left.
inline bool NextFieldName(const char*& p, const char*& name, size_t& length) {
    while (*p == ' ') p++;
    // Names are a few characters: a loop costs less than a call.
    const char* colon = p;
    while (*colon && *colon != ':') colon++;
    if (!*p || !*colon) return false;
    name = p;
    length = size_t(colon - p);
    if (length > kFieldNameLimit) length = kFieldNameLimit;
    p = colon + 1;
    return true;
}

// Passes over an unknown field's value: a quoted part whole (it may hold
// blanks and escaped quotes), then up to the next blank.
inline void SkipValue(const char*& p) {
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++)
            if (*p == '\\' && p[1]) p++;
        if (*p) p++;
    }
    while (*p && *p != ' ') p++;
}

// The delimiter a value reader passed over, or 0 at the end of the text.
inline int DelimiterBefore(const char* before, const char* after) {
    if (after > before && (after[-1] == ',' || after[-1] == ';' || after[-1] == ' ')) return after[-1];
    return 0;
}

// ---- Writing (recordwrite.cpp)

// What every field writer needs.
struct RecordOut {
    Cell* context;
    OutCursor& out;
    double dx, dy;     // subtracted from every coordinate
    int mode;          // 0 everything, else only what a file needs
    LayerRefCache* cache;
    const LayerRenumbering* renumbering;   // a file's layer numbers, or null
};

void PutWhole(RecordOut& w, const char* prefix, int32_t n);

// Fields that an item record and the default record of its kind write alike
// (headerdefaults.cpp writes the defaults). `context` is the unit context.
// The DataFile of a unit context, or null.
Cell* ContextDataFile(Cell* context);
bool IsZeroValue(const Cell* cell);
// A field left out for a value of 0 is left out as well when its written
// number reads back as 0 (a value below its written digits, or none a
// number can say): written, it would read as 0 and be left out by the next
// save. TakeBackZeroField takes back what was written from `from` on when
// the number at `number` (behind the field's name) reads as 0, and answers
// true then. PutNonZeroLength and PutNonZeroAngle write the field with
// FormatLength or FormatAngleValue unless so.
bool TakeBackZeroField(OutCursor& out, char* from, const char* number);
void PutNonZeroLength(Cell* context, OutCursor& out, const Cell* cell, const char* prefix);
void PutNonZeroAngle(OutCursor& out, const Cell* cell, const char* prefix);
// Two ValueCells hold the same value written the same way.
bool SameValue(const Cell* a, const Cell* b);
// The characters of a signal name a record keeps; a longer one is cut.
constexpr int kSignalNameLimit = 254;
// Two lengths FormatLength writes as the same text.
bool SameLengthText(Cell* context, const Cell* a, const Cell* b);
// " Color:" and six hexadecimal digits; nothing for a null cell.
void PutColorField(OutCursor& out, const Cell* color);
// Font 15 and unnamed fonts by number; document fonts (16-31) and loaded
// fonts (1-14) by their quoted names.
void PutFontField(Cell* context, OutCursor& out, int font);
// " Data:" and the rest of the line; nothing for a null text. A line break
// in the text would end the record, so CR and LF are written as the
// line-break character 255.
void PutDataField(OutCursor& out, const Cell* firstText);
// The prefix and the name of a SignalRecord, cleaned again as written so
// that no name can shift the fields behind it.
void PutSignalName(OutCursor& out, const char* prefix, const Cell* signalRecord);
// " Signal:" and the name when the signal cell (word B) names a SignalRecord,
// then the Data field of the text.
void PutSignalAndData(OutCursor& out, const Cell* signal, const Cell* firstText);
// An Arc's fields behind its centre: radius, width, angles, eccentricity and
// rotation, then its signal and data.
void PutArcFields(Cell* context, OutCursor& out, const ArcCells& c);
// A Spiral's radii and angles, then its signal and data.
void PutSpiralFields(Cell* context, OutCursor& out, const SpiralCells& c);
// A Pad's fields from its type (surface bit and shape) to its rotation: the
// centre less (dx, dy) unless it is 0,0, the sizes (one when they are the
// same), a through-hole pad's hole, and the rotation when it shows.
void PutPadShape(Cell* context, OutCursor& out, const PadCells& c, int type, double dx, double dy);
// The fields of a Text record behind its layer, in chain order, the
// insertion point (its x cell and `y`) less (dx, dy); Height and Length
// together once both are met, each under its own name when only one is there.
void PutTextFields(Cell* context, OutCursor& out, const Cell* record, const Cell* y, double dx, double dy);
// One writer per kind of record; each appends its whole record.
void WriteLineRecord(RecordOut& w, Cell* item);        // a Line, or a Fill when it has vertices
void WriteArcRecord(RecordOut& w, Cell* item);
void WriteSpiralRecord(RecordOut& w, Cell* item);
void WritePadRecord(RecordOut& w, Cell* item);
void WriteTextRecord(RecordOut& w, Cell* item);
void WritePixelArrayRecord(RecordOut& w, Cell* item);
void WriteComponentRecord(RecordOut& w, Cell* item);   // "Unknown::" when it is no proper Component
void WriteEndComp(RecordOut& w, Cell* inner);          // from the component's inner-list head
// Signs of blanks and tabs in a window that shows them.
constexpr unsigned char kVisibleBlank = 0xB7;
constexpr unsigned char kVisibleTab = 0xBB;
void WriteTextLine(RecordOut& w, const Cell* line);

// ---- Reading (recordread.cpp)

// What every field reader needs.
struct RecordIn {
    Cell* head;
    double dx, dy;
    int defaultLayer;
    TableCursors* cursors;
    UnitWordCache* units;   // the run's unit words, or null
    Cell* outlineEnd;   // the last vertex cell of the outline being read, or null when not known
    int form;           // kRecordFormText or kRecordFormFile (records.h)
};

// The field sets of the records.
enum RecordFieldSet {
    kLineFieldSet,
    kFillFieldSet,       // also FillMore
    kArcFieldSet,
    kSpiralFieldSet,
    kPadFieldSet,
    kTextFieldSet,
    kPixelArrayFieldSet,
    kComponentFieldSet,  // read into the Component and its header
    kEndCompFieldSet,    // read into the ComponentHeader
};

// Reads the fields of one record line (the text after "::") into the cells
// of `owner`, up to the end of the line or a field that ends the record.
// Unknown fields are skipped with their values.
void ReadRecordFields(RecordIn& r, Cell* owner, RecordFieldSet set, const char* fields);
