// Record lines of the native text format: one item, component end or header
// record per line, a keyword and "::" followed by blank-separated fields
// ("Layer:", "Width:" ...). Everything that moves items between documents
// (files, clipboard blocks, templates, libraries) writes them with
// WriteElementRecord and parses them back with ParseNativeRecord. The value
// encodings of the fields are values.h's; file heads and pixel rows are not
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/tables.h"
#include "core/textcursor.h"
#include "format/values.h"

// ---- RecordKeywordTable: the keywords of record lines and their codes.
// Codes of 15 and below are item kinds; codes whose low byte is 14 are
// HeaderRecord keys (datafile.h); the rest are the codes below.
constexpr uint16_t kRecordLine = 0x001;
constexpr uint16_t kRecordFill = 0x101;
constexpr uint16_t kRecordFillMore = 0x201;   // more vertices for the fill just parsed
constexpr uint16_t kRecordArc = 0x003;
constexpr uint16_t kRecordSpiral = 0x004;
constexpr uint16_t kRecordPad = 0x005;
constexpr uint16_t kRecordVia = 0x105;        // accepted and ignored
constexpr uint16_t kRecordText = 0x006;
constexpr uint16_t kRecordPixelArray = 0x007; // "PixelArray" or "Bitmap"
constexpr uint16_t kRecordComponent = 0x00F;
constexpr uint16_t kRecordEndComp = 0x100;

struct RecordKeyword {
    const char* keyword;
    uint16_t code;
};
extern const RecordKeyword kRecordKeywords[];
extern const int kRecordKeywordCount;

// The code of a keyword of `length` characters, compared without case, the
// first match of the table winning; 0 when the table has none.
uint16_t FindRecordKeyword(const char* keyword, size_t length);

// Components read from text nest at most this deep: a Component record
// whose insertion point is already this deep is ignored, so crafted text
// cannot build a nesting that exhausts the stack of the code that walks it.
constexpr int kComponentNestingLimit = 16;

// A Fill's vertices are written 256 to a line, then "FillMore::" lines.
constexpr int kFillVerticesPerLine = 256;

// ---- Writing

// Writes one record at the cursor (NUL-terminated, no final line end) for an
// item, a Component, a component's inner-list head ("EndComp::"), a
// TextLine (its display text, tabs expanded to multiples of 8) or any other
// cell ("Unknown:: Code:" and its tag byte). The unit context is an
// EditingWindow's header or a DataFileNode (values.h); the offsets are
// subtracted from every coordinate. `mode` 0 writes everything, any other
// mode (the file writer's 2) only what a file needs. A Fill of more than 256
// vertices writes CR LF and "FillMore::" continuation lines into the text.
// `cache` serves the layer names of one run over one document (values.h).
// A layer written as its number, in an item record or a header record, is
// written through `renumbering` when it is given (a data file's layer
// numbers, headerrecords.h); the document is not changed.
//
// Answers the characters written; 0 for a record that is left out, and 0
// with the cursor marked truncated and nothing written when the record did
// not fit: a cut line is never passed off as a record.
int WriteElementRecord(Cell* context, Cell* cell, OutCursor& out, double xOffset, double yOffset, int mode,
                       LayerRefCache* cache = nullptr, const LayerRenumbering* renumbering = nullptr);
// WriteElementRecord with both offsets 0.
int WriteElementText(Cell* context, Cell* cell, OutCursor& out, int mode, LayerRefCache* cache = nullptr,
                     const LayerRenumbering* renumbering = nullptr);
// WriteElementRecord into `text` (replacing it), growing it until the record
// fits; answers its length, 0 for a record left out or when memory runs out.
int WriteElementString(Cell* context, Cell* cell, std::string& text, double xOffset, double yOffset, int mode,
                       LayerRefCache* cache = nullptr, const LayerRenumbering* renumbering = nullptr);

// ---- Parsing

// How the lines of a run are read. A data file (format/nativefile.h) reads
// its own records slightly differently from a pasted block or a library:
// an item's Layer field that is a bare word is a layer name (found or made)
// unless it is all digits, which is the number as written; a Component
// record also reads Layer (alias L), a layer reference stored as the 16-bit
// value of its ComponentHeader; and a Text keeps the Length it was written
// with rather than being measured again.
constexpr int kRecordFormText = 0;
constexpr int kRecordFormFile = 1;

// What ParseNativeRecord carries from one line to the next of one text
// read into one document (a file, a pasted block): the look-up positions of
// tables.h, and where the outline of the fill just read ends, so that each
// "FillMore" line continues there rather than walking the whole outline
// again (which would make a text of many short continuation lines take a
// time that grows with its square). Zero it to start. Like TableCursors it
// belongs to the run: clear it before anything but the parser changes or
// releases items of its document.
struct RecordRun {
    TableCursors tables;
    Cell* fill;          // the fill whose vertices the last line read
    Cell* outlineEnd;    // its last vertex cell
    int form;            // kRecordFormText or kRecordFormFile; set before the first line
    UnitWordCache units; // cleared by every header record line, which may change the Units
};

// Parses one record line into the DataFile and answers the cursor for the
// next line of the same text. New items go into the cursor's ring just
// before the cursor (a list head appends at the end of its list); the
// cursor may lie in any list (the DataFile, a component, a GrabList).
// Layers, signals, pins and fonts are found or made in the DataFile. The
// offsets are added to every coordinate read; `defaultLayer` replaces an
// item's layer reference that cannot be read. Header record lines are
// applied only when `headerFlag` is set. The cursor changes only at
// "Component" (the new component's inner-list head) and "EndComp" (the
// member after the component in the enclosing list). A line that is not a
// record, an unknown keyword, "Via", or "FillMore" and "EndComp" out of
// place change nothing and give the cursor back; an unknown field is
// skipped; nothing is reported. The line is not written to. `run` is
// optional; without one the lines are read in the text form.
Cell* ParseNativeRecord(Cell* head, Cell* cursor, const char* line, double xOffset, double yOffset, int defaultLayer,
                        int headerFlag, RecordRun* run = nullptr);
// ParseNativeRecord for a line whose keyword a reader has already looked
// up: `code` is FindRecordKeyword's answer for it and `fields` the text
// after its "::". Same answers; a code of 0 changes nothing.
Cell* ParseKeywordRecord(Cell* head, Cell* cursor, uint16_t code, const char* fields, double xOffset, double yOffset,
                         int defaultLayer, int headerFlag, RecordRun* run = nullptr);

// Puts the Pad items among the direct members of a list in pin order: pads
// with a pin text (the PinRecord's name, or the pin number when it is not 0)
// that does not begin with a blank sorted by NaturalCompare, equal ones
// keeping their order. A member that takes no part stays behind every pad
// that stood before it and every pad sorting below the greatest of those,
// and before all others; so a list already in order is left as it is.
// Answers the number of pads whose place changed, or -1 when the cell is
// not a list head (tag 0).
int SortPadsByPin(Cell* listHead);
