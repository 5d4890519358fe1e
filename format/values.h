// Numbers of the native text format: how a ValueCell is written into a
// record line in the unit and precision it was typed with, and how a typed
// or stored value is read back into a ValueCell. Also the layer references
// of records, written as a quoted name or a number and read in their three
// forms. Record lines themselves (keywords, fields) are records.h's job.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/textcursor.h"

struct EditingWindow;
struct LayerRenumbering;
struct TableCursors;

// ---- Unit context. The formatters that need units take either an
// EditingWindow's header cell (WindowRing: tag byte 0; its units table and
// default precision are used) or a DataFileNode (tag 15; its DataFile's
// Units record is searched). A DataFile head also has tag byte 0 and must
// not be passed: give its node. A null context means no units at all.

// Every writer appends at the cursor and answers the characters it
// appended. A prefix (or suffix) is appended before (after) the value when
// it is neither null nor empty. A number is written whole or not at all; a
// cursor that ran out of room is marked truncated (textcursor.h), so the
// caller of a run of writers tests the cursor once at the end.

// The angle in its unit class (0 turns, 1 degrees followed by the byte
// 0xB0, 2 radians "R", 3 grads "G"; a class above 3 counts as turns) with
// at least 6 decimals, compact: a quarter turn of class 1 is 90 and the
// degree byte, of class 0 .25. A ratio is written as its two numbers with
// the numerator in the unit. The ZeroCell writes 0.
int FormatAngleValue(OutCursor& out, const Cell* cell, const char* prefix);

// A coordinate (inches), compact, without a unit factor. With a window the
// precision is the window's default precision and no unit follows; with a
// node the default unit's precision and name (4 decimals and no name when
// the document has no Units record).
int FormatCoordinate(Cell* context, OutCursor& out, double value, const char* prefix);

// The number with all its decimals and no zero before the point (.500), or
// a ratio as numerator "/" denominator. No unit. 0 without a cell.
int FormatPlainValue(OutCursor& out, const Cell* cell, const char* prefix);

// A length (held in inches) in the unit of its cell's unit index: the value
// times the unit's factor with the cell's decimals and no zero before the
// point, or a ratio, then the unit's name: 0.05 in written in "mm" with 2
// decimals is 1.27mm. Through a node, an index the Units record lacks is
// written as ReadUnitValue would read it: index 1 in "mm", any other in
// inches with no name. A factor of 0 counts as 1. 0 and nothing written
// without a cell.
int FormatLengthValue(Cell* context, OutCursor& out, const Cell* cell, const char* prefix, const char* suffix);
int FormatLength(Cell* context, OutCursor& out, const Cell* cell, const char* prefix);

// As FormatLengthValue, but the scaled value written as "1/n" when it is
// close to the reciprocal of a whole number (a resolution of 0.01 in is
// 1/100 and the inch mark). 0 without a cell.
int FormatScaledValue(Cell* context, OutCursor& out, const Cell* cell, const char* prefix, const char* suffix);

// A grid-snap cell (held in its own unit, no factor applied): tag 8 a ratio
// of two floats, any other tag a decimal with the cell's decimals; then the
// name of the window's units-table entry of the cell's unit index (none
// without a window).
int FormatGridSnapValue(EditingWindow* window, OutCursor& out, const Cell* cell);

// ---- Layer references

// What FormatLayerRef remembers between the calls of one run over one
// document (a save, a block copy). Zero it to start; a cache never serves
// two documents. Without a cache every call looks the layer up again.
// A run over a whole DataFile (a save) sets `dataFile`: every item of it
// then finds its layer among the DataFile's LayerRecords directly, rather
// than by walking back through the items before it, which would make a
// save take a time that grows with the square of the items.
// A few layers are kept, as items of neighbouring layers often alternate.
// The name of each is kept as it is written when it is short, as nearly
// every item writes one of a few names.
constexpr int kLayerRefCacheSize = 4;
constexpr int kLayerRefNameSize = 32;
struct LayerRefCache {
    Cell* dataFile;        // the DataFile head whose items the run writes, or null
    int count;             // layers kept, up to kLayerRefCacheSize
    int next;              // the entry a new layer replaces once all are taken
    uint16_t layers[kLayerRefCacheSize];         // layers looked up for items
    const Cell* records[kLayerRefCacheSize];     // their LayerRecords, null for one written as its number
    uint8_t nameLengths[kLayerRefCacheSize] = {};   // 0: the name is not kept (yet)
    char names[kLayerRefCacheSize][kLayerRefNameSize] = {};   // escaped, without quotes
};

// Writes the layer of an item or header record (its 16-bit value): the name
// of the LayerRecord of that number, found by walking backwards from the
// cell through its list (leaving at most 16 enclosing Components), or for
// an item among the LayerRecords of the cache's `dataFile`, in
// double quotes when `quote` is set, with a backslash before a backslash or
// a double quote; or the number when the walk meets the DataFile head, the
// record has no name, or the cell is a header record that sorts before the
// layers. A number is written through `renumbering` when it is given (a
// data file's layer numbers, headerrecords.h); a name is not affected.
// Answers 1, or 0 when it did not fit. With no cursor or no cell it clears
// the cache and answers 0.
int FormatLayerRef(OutCursor* out, const Cell* cell, int quote, LayerRefCache* cache = nullptr,
                   const LayerRenumbering* renumbering = nullptr);

// Where a Layer field is read.
enum LayerRefForm {
    kLayerRefShort = 0,   // item records: a bare word goes to ParseLayerRef
    kLayerRefNamed = 1,   // Display, DefaultPad, DefaultVia, PixelArray: digits or a name
};

// The value of a Layer field: a quoted name (escapes as ReadWordText) is
// found or made with GetLayerByName (type 7 Drawing, screen colour
// 0xFFFFFFFF, print colour 0); a bare word is read by its form. Answers the
// layer number, or `defaultLayer` when the reference cannot be read (an
// empty one, a name that cannot be made, a negative short reference).
int ReadLayerRef(Cell* head, const char*& cursor, int form, int defaultLayer,
                 TableCursors* cursors = nullptr);

// A short layer reference, as items and old object lines write them, after
// blanks: a signed number (above 254 gives 0xFFFF, the ratsnest layer; a
// negative number is answered as it is); a double quote and a name up to
// the next blank (a closing quote dropped) that must name a layer exactly
// (0 when none does); or a letter code: its first letter the layer type
// (D Drawing, P Paste, C Copper, M Mask, any other Silk), its second the
// first letter of the layer's name, as "CT" for the first copper layer
// whose name begins with T (0 when none; the first layer of the type when
// the code has one letter). Creates nothing. An empty reference answers -1.
int ParseLayerRef(Cell* head, const char*& cursor);

// ---- Readers. Each reads at the cursor and leaves it after what it
// consumed; bad input reads as 0 and nothing is reported.

// A word as ReadWord reads it (textscan.h) but without a length limit: in
// double quotes it may hold blanks, and a backslash takes the next
// character literally (backslash-n is the line-break character 255); bare,
// it ends at a blank, "," or ";". One blank, "," or ";" behind it is passed
// over. Answers the length of the word.
int ReadWordText(std::string& word, const char*& cursor);

// An angle: "-", digits, "." and digits (their count the precision, at most
// 14), optionally "/" and a denominator (a ratio, precision 15; a missing or
// zero denominator counts as 1), then a unit word up to ";", ",", a blank or
// the end, whose delimiter is consumed. The word's first letter chooses the
// class: D, d or 0xB0 degrees, G or g grads, R or r radians, anything else
// turns; without a word a plain value above 1 counts as degrees. The cell
// (when given) receives the angle in turns, or the ratio with its numerator
// in turns and a positive denominator, as FormatAngleValue's text of it reads
// back (a save writes a ratio's parts with 4 decimals), and the sub-type
// class * 16 + precision. Answers the angle in turns.
double ReadAngleValue(Cell* cell, const char*& cursor);

// A length in the units of the DataFile (its Units record, or the inch and
// "mm" without one; a null head has the defaults): the number syntax of
// ReadAngleValue, then a unit word compared exactly with the unit names,
// no word or no match meaning index 0. The numerator is divided by the
// unit's factor (one of 0 counts as 1). A denominator other than 0 makes a
// ratio (precision 15, numerator and denominator as floats); a zero one a
// plain value of precision 5. The cell (when given) receives the value and
// the sub-type index * 16 + precision. Answers the length in inches.
double ReadUnitValue(Cell* head, Cell* cell, const char*& cursor);
// What a run of record lines over one document keeps of its unit words:
// the last few words met, with the unit index and factor each read as, so
// that the lines of a file, which name one or two units again and again,
// need not search the Units record for every length. Zero it to start, and
// again whenever the document's Units record may have changed (a header
// record line was read, a setting applied); it starts over by itself when
// asked about another document.
constexpr int kUnitWordCacheSize = 4;
struct UnitWordCache {
    const Cell* dataFile;   // the document the words were looked up in
    unsigned count;         // words looked up so far; the entries kept are the last ones
    uint64_t words[kUnitWordCacheSize];   // each word's bytes, zero behind its end
    int indexes[kUnitWordCacheSize];
    double factors[kUnitWordCacheSize];
    bool haveDecimals;      // whether `decimals` has been looked up
    int decimals;           // those a save writes coordinates with (SameCoordinateText)
};
// ReadUnitValue with the run's cache of unit words (none: the Units record
// is searched for every word). Same answers.
double ReadUnitValue(Cell* head, Cell* cell, const char*& cursor, UnitWordCache* cache);
// The reader keeps no copy of a unit table between calls (a run's
// UnitWordCache is its caller's to clear), so it never reads with stale
// units: this form, which callers make after a Units record has changed,
// has nothing to forget and answers 0.
double ReadUnitValue();

// A ratio's two parts into the cell's words as floats (its sub-type is the
// caller's).
void StoreRatio(Cell* cell, double numerator, double denominator);
// A unit factor's ratio as its save (each part with 4 decimals) reads back:
// a part below them is 0 from the start, so that the unit measures the
// same before and after a save. The sub-type is the caller's.
void StoreUnitRatio(Cell* cell, double numerator, double denominator);
// The default unit's factor cell as its save reads back: a decimal's value
// is always 1, and a ratio without a denominator (or with one below the
// decimals a save writes) is written as its numerator alone, with five
// decimals, so it is that plain default.
void SettleDefaultUnitFactor(Cell* cell);

// A grid ratio into the cell as the native reader reads its saved text
// back: tag 8 and the two parts as floats, or tag 4 and the quotient where
// a part lies beyond a float (written as "inf") or the numerator is
// negative (a leading "-" is read as a decimal). The sub-type is the
// caller's.
void StoreGridRatio(Cell* cell, double numerator, double denominator);

// A number beyond a double (a run of more digits than one holds, or one a
// large scale multiplied past it) as 0: a save writes it as "inf", which
// reads back as no number, so the reopened file holds 0 there.
double AsReadBack(double value);
// The number `value` written with up to `decimals` decimals reads back as;
// the value itself when its text would not fit.
double ReadAsWritten(double value, int decimals);

// "-", digits, "." and digits after blanks. The cell (when given) receives
// the double and, as its whole sub-type, the count of decimals (at most 14).
// The cursor stays on the character after the number.
double ReadDecimalValue(Cell* cell, const char*& cursor);
// ReadDecimalValue, then one delimiter passed over unless the text ended.
double ReadDecimalField(Cell* cell, const char*& cursor);

// A grid-snap value into the cell: a ratio (tag 8, two floats; precision 4
// below 0.001, 3 below 0.01, else 2) when "/" follows the leading digits
// and points, else a decimal (tag 4, ReadDecimalValue); then a unit name of
// up to 8 characters above the blank other than "," and ";", compared
// without case with the names of the DataFile's Units record; its index goes
// to the high nibble (0 when none matches). No factor is applied. Answers
// the delimiter consumed after the value, 0 at the end of the text.
int ReadGridSnapValue(Cell* head, Cell* cell, const char*& cursor);
// True when a save of the DataFile writes the two coordinates as one text:
// with the decimals of its Units record's default unit (those of a new
// window without the record), as the window a save loads its units into.
bool SameCoordinateText(Cell* head, double a, double b);
// The same through a run's cache, which keeps the decimals (none: looked up
// on every call).
bool SameCoordinateText(Cell* head, double a, double b, UnitWordCache* cache);
// The unit index ReadGridSnapValue gives a grid value followed by the unit
// name: the first unit of the DataFile's Units record of that name (case
// aside), unit 1 for "mm" where the record names no unit 1, else 0.
int GridUnitIndex(Cell* head, const char* name);

// The names of units 0 to 15 as a save names a grid value's unit: the
// Units record's, else the inch mark and "mm" for 0 and 1, else none.
using GridUnitNames = std::array<std::string, 16>;
GridUnitNames NamesOfGridUnits(Cell* head);
// After the Units record was replaced: each grid value of the Gridsnaps
// record in a unit other than the default one takes the unit the new
// record gives its unit's name in `before` (NamesOfGridUnits of the record
// replaced), as a grid read after the new record would; the default unit
// when the new record has none of that name. So a document whose Units
// come after its Gridsnaps saves a grid that reads back as itself.
void RenameGridUnits(Cell* head, const GridUnitNames& before);
