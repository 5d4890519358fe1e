// What the header record modules share: the field tables that drive both
// the writer and the reader of most header records, and the helpers that
// write one field or read one into a record's sub-cells. Private to
// headerrecords.cpp, headerfields.cpp and headerdefaults.cpp; other
// modules use headerrecords.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/tables.h"
#include "core/textcursor.h"
#include "format/headerrecords.h"
#include "format/recordparts.h"   // ContextDataFile and the field writers items share

// What every header field writer needs.
struct HeaderOut {
    Cell* context;       // unit context: an EditingWindow's header or a DataFileNode
    OutCursor& out;
    int mode;            // 0 everything, else only what a file needs
    const LayerRenumbering* renumbering;   // null: layers keep their numbers
};

// What every header field reader needs.
struct HeaderIn {
    Cell* head;
    uint16_t key;        // the record being read
    TableCursors* cursors;
    bool layerPerLine;   // each Layer line makes a layer of its own (ParseHeaderRecord)
};

// How a field's value is written and read. "Cell" is the sub-cell of the
// field's first tag; "word A" and "word B" are its data words.
enum HeaderValue : uint8_t {
    kValueLength,       // FormatLength / ReadUnitValue
    kValueCoordinate,   // FormatCoordinate / ReadUnitValue
    kValueScale,        // FormatCoordinate / ReadDecimalField (a plain number)
    kValueAngle,        // FormatAngleValue / ReadAngleValue
    kValuePlain,        // Compact(6) / ReadDecimalField
    kValueHex4,         // word A, four hexadecimal digits
    kValueHex6,         // word A, six hexadecimal digits (a colour)
    kValueHex8,         // word A, eight hexadecimal digits
    kValueWhole,        // word A, a whole number
    kValueLayer,        // word A, a layer number (renumbered when written)
    kValueSignal,       // word B, a SignalRecord; written when set
    kValueYes,          // word A; " Name:Yes" when not 0; "Yes" or "1" read as 1
    kValueLayerList,    // word A of every cell of the tag, "," between (renumbered)
    kValueLayerValues,  // the 16-bit value of every cell of the tag, "," between (renumbered)
    kValueColumns,      // BomOut columns: position in the 16-bit value, column in word A
    kValueBomFile,      // kind in the sub-type, "," and a name of 7 characters in words A and B
    kValuePoint,        // tags 0 and 1: x "," y
    kValueBox,          // tags 0 to 3: x1 "," y1 ";" x2 "," y2
    kValueVertices,     // pairs of tags 0 and 1 appended, ";" between points
    kValuePair,         // lengths in tags 0 and 1; one value sets both
    kValueAnglePair,    // angles in tags 0 and 1; one value sets both
    kValueRecordWhole,  // the record's 16-bit value as a whole number (read only)
    kValueRecordLayer,  // the record's 16-bit value as a layer reference (read only)
    kValueIgnored,      // read and dropped
    kValueName,         // the record's text, one word or a quoted string
    kValueRestText,     // the record's text, to the end of the line
    kValuePrintFlags,   // word A: its bytes from the lowest, "," between
    kValuePrintColor,   // byte 2 of word A (read only)
    kValuePadType,      // the sub-type of the cell: "S" or "T" and the shape
    kValuePin,          // a pin number (word A) or a PinRecord (word B)
    kValueAnchor,       // word A of the cell: an anchor name or number (read only)
    kValueFont,         // the low half of word B: a quoted font name or a number (read only)
    kValueTextStyle,    // the high half of word B (read only)
    kValueUnitDefault,  // Units: the default unit's precision and name (read only)
    kValueUnitTable,    // Units: the further units (read only)
    kValueGridCurrent,  // Gridsnaps: the first cell (read only)
    kValueGridTable,    // Gridsnaps: further cells appended (read only)
    kValueLayerType,    // Layer: the collected type (read only)
    kValueLayerColour,  // Layer: a signed colour collected in word A or B (read only)
    kValueLayerName,    // Layer: the name, which makes the layer (read only)
    kValueFontName,     // Font: the name, which makes the font (read only)
    kValueGerberSuffix, // GerberFile: 7 characters in words A and B of the cell
    kValueSubType,      // GerberFile: the cell's sub-type as a whole number
};

constexpr uint8_t kFieldReadOnly = 1;    // read, never written
constexpr uint8_t kFieldWriteOnly = 2;   // written, never read

struct HeaderField {
    const char* name;
    char alias;          // upper-case one-letter alias, 0 for none
    HeaderValue value;
    uint8_t tags[4];     // the cells it uses
    uint8_t flags;
};

struct HeaderFields {
    const HeaderField* rows;
    int count;
};

template <size_t N>
constexpr HeaderFields FieldsOf(const HeaderField (&rows)[N]) {
    return HeaderFields{rows, int(N)};
}

// ---- Cells of header records (headerfields.cpp)

// The first sub-cell of the tag, or a new one holding 0 appended behind the
// attribute cells, in front of the text. Null when the pool gives out.
Cell* AttributeOf(Cell* record, uint8_t tag);
// A new sub-cell of the tag behind the attribute cells, in front of the text.
Cell* AppendAttribute(Cell* record, uint8_t tag);
// Frees every sub-cell of the tag (a list of layers, say), keeping the
// others in their order. Answers how many went; 0 for null.
int DropAttributes(Cell* record, uint8_t tag);
// Replaces the record's text (its tag-0 cells) by this one.
void SetRecordText(Cell* record, const std::string& text);
// A name kept in words A and B: at most 7 characters, the rest zero.
void SetCellName(Cell* cell, const char* text, size_t length);
std::string CellName(const Cell* cell);

// ---- Writing (headerfields.cpp)

void PutText(HeaderOut& w, const char* text);
void PutWholeNumber(HeaderOut& w, const char* prefix, int32_t n);
// A layer number, renumbered.
void PutLayerNumber(HeaderOut& w, const char* prefix, int32_t layer);
// The record's 16-bit value as a layer reference: the quoted name of its
// LayerRecord, or the number (renumbered) when the layer has no name.
void PutLayerRef(HeaderOut& w, const char* prefix, const Cell* record);
// A text that runs to the end of the line: a line break in it is written as
// the line-break character 255, so it cannot end the record early.
void PutRestOfLine(HeaderOut& w, const char* prefix, const Cell* firstText);
// A text read back as one word: bare when it is a single word (and, with
// `quoteDigits`, not all digits), else quoted with backslash escapes.
void PutWord(HeaderOut& w, const Cell* firstText, bool quoteDigits);
// A name read back up to a blank: characters that would end it early are
// written as "_".
void PutBareName(HeaderOut& w, const std::string& name);
// Every sub-cell of the record in chain order, by the rows of the table for
// its tag (the text by the Name row); a list is written whole where its
// first cell stands.
void PutChainFields(HeaderOut& w, Cell* record, HeaderFields fields);

// ---- Reading (headerfields.cpp)

// Reads the fields of a line into the record by the rows of the table,
// until the end of the line or a field that runs to its end. Unknown fields
// are skipped with their values.
void ReadHeaderFields(HeaderIn& r, Cell* record, HeaderFields fields, const char* text);

// ---- Default records (headerdefaults.cpp)

void WriteDefaultLine(HeaderOut& w, Cell* record, const char* keyword);
void WriteDefaultArc(HeaderOut& w, Cell* record);
void WriteDefaultSpiral(HeaderOut& w, Cell* record);
void WriteDefaultPad(HeaderOut& w, Cell* record, const char* keyword);
void WriteDefaultText(HeaderOut& w, Cell* record);
