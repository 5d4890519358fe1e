// What the readers of the old digit-line files (versions 2, 3 and 4) share:
// building an item cell by cell, the signal and pin words at the end of a
// line, outline vertices added to the Line before the insertion point,
// components opened and closed by their digit lines, and the checks of the
// binary image blocks after the text. Private to those readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "format/version4.h"

struct PixelBuffer;

// An item built sub-cell by sub-cell before it is linked: when the pool
// gives out on the way, Link frees what was built and links nothing.
struct ItemBuilder {
    Cell* item;   // null when the first cell could not be had
    Cell* last;   // the last sub-cell appended (the item while it has none)
    bool whole;   // every append so far succeeded
};

ItemBuilder StartItem(uint32_t tagWord);
// A ValueCell holding the double; 0 for one that is not finite, which a
// save writes as a word that reads back as 0.
void AddValue(ItemBuilder& b, uint8_t tag, uint8_t subType, double value);
// A ratio numerator / denominator (precision 15, the unit in `unit`).
void AddRatio(ItemBuilder& b, uint8_t tag, uint8_t unit, float numerator, float denominator);
// A sub-cell with its two words.
void AddWords(ItemBuilder& b, uint8_t tag, uint8_t subType, CellWord a, CellWord b2);
// True when the text has a character other than the blank and the tab: a
// save drops a text's trailing blanks and tabs, and so writes such a text
// as none.
bool HasOldText(const char* text);
// Stores the text after the last sub-cell, the old DOS signs translated;
// nothing for a text of blanks.
void AddOldText(ItemBuilder& b, const char* text);
// Links the item before `insertion` and answers it; when a step failed the
// item is freed and the answer is null.
Cell* LinkItem(ItemBuilder& b, Cell* insertion);
// Frees the item built so far without linking it.
void DropItem(ItemBuilder& b);

// One ValueCell a digit line gives an item: its tag, sub-type and value.
struct OldValue {
    uint8_t tag;
    uint8_t subType;
    double value;
};
// Appends a ValueCell for each value, in order.
void AddOldValues(ItemBuilder& b, const OldValue* values, size_t count);

// The signal at the end of a digit line: the rest of the line when its first
// character is above the blank, trailing blanks dropped, found or made in
// the DataFile. Null when there is none.
Cell* ReadOldSignal(Cell* head, const char* cursor);
// The pin word: the characters above the blank, the one character that ends
// it passed over. A word of digits only is a pin number (word A), any other
// a PinRecord found or made (word B). Adds the cell as code 11.
void AddOldPin(ItemBuilder& b, Cell* head, const char*& cursor);
// A tag-2 cell holding the signal in word B, when there is one.
void AddOldSignal(ItemBuilder& b, Cell* signal);
// An item of the values in order and the signal named at `signal` (as
// ReadOldSignal reads it; null for none), linked before the insertion point
// when the pool gave every cell. Answers the insertion point.
Cell* LinkOldItem(Cell* head, uint32_t tagWord, const OldValue* values, size_t count, const char* signal,
                  Cell* insertion);

// Adds the point as one more outline vertex (codes 7 and 11) to the member
// before the insertion point, when that is a Line (tag byte 1) on this layer
// whose first sub-cell is a width holding 0; with `bounds` set the Line's
// cells 5, 9, 6 and 10 become the box of its vertices. False, and nothing
// changed, when there is no such Line.
bool AddOldVertex(Cell* insertion, uint16_t layer, double x, double y, uint8_t subType, bool bounds,
                  ObjectLineRun* run);

// The Components right after the header records of a DataFile (the run
// that InsertComponentSorted keeps in key order), as a reader that appends
// at the end of the DataFile needs them to place each finished component
// where InsertComponentSorted would, without walking the run: the first
// Component of the run whose key is greater than a given key is always one
// whose key is greater than the keys of all before it, so only those
// ("maxima", in list order and so in key order) are searched.
struct ComponentOrder {
    bool built;
    bool closed;     // a member that is no Component follows the run
    Cell* last;      // the run's last Component; null while the run is empty
    std::map<std::string, Cell*> maxima;   // key -> Component
};
// Forgets the run; it is taken again from the list when next needed. Call it
// after anything else changed the DataFile's top-level members.
void ResetComponentOrder(ComponentOrder* order);

// An angle in turns brought into 0 (included) to 1: a component's rotation
// is written back as whole degrees, which only round-trips for angles in
// that range. 0 for an angle that is no number.
double TurnsInCircle(double turns);

// The type 6 line: a new Component (16-bit value `flags`) whose header holds
// the values in order, then the name and the fields at `fields`, each ended
// by the byte 0x7F or the end of the line: the name goes after the header's
// last cell, field n into a PinLabel record with key 0x0E | n << 8. A
// document keeps nine parameters and a save writes no more (P1 to P9), so
// the fields after the ninth are passed over: kept, they would be lost on
// the first reopening. With `fourthIsNinth` a component with exactly four
// fields keeps the fourth under key 0x090E. The Component is linked
// before the insertion point; answers its inner-list head, the insertion
// point for its items. Answers the insertion point, with nothing linked,
// when the insertion point lies as deep in components as text may nest
// them, or the pool gives out.
Cell* OpenOldComponent(Cell* dataFile, Cell* insertion, uint16_t flags, const OldValue* header, size_t count,
                       const char* fields, bool fourthIsNinth);
// The type 0 line, after its digit: two numbers passed over, then the
// insertion point (x, y) in file numbers, times `scale`. Closes the
// component whose inner list the insertion point lies in (nothing when none
// is open): the insertion point goes in front of its header's cells, its
// pads into pin order, its bounds are measured; an empty component is
// released; one whose key sorts below the Component just before it moves
// among the components. Answers the member after the Component, where the
// next items go.
Cell* EndOldComponent(Cell* dataFile, const char* cursor, Cell* insertion, double scale, uint8_t subType,
                      ObjectLineRun* run);

// Every Line of the document (inside components too) without outline
// vertices whose width is 0 becomes the filled rectangle of its two corners.
void FillZeroWidthRectangles(Cell* head, uint8_t subType);

// The member before which a PixelArray read from an image block goes:
// behind the header records and behind the PixelArrays at the head of the
// item list.
Cell* ImagePlace(Cell* head);
// Links a PixelArray item holding the image (cells 4, 8, an empty 10, 3 and
// the ImageSlot 14, then the name) at its place; false, with the image
// freed, when the pool gives out.
bool LinkImageItem(Cell* head, PixelBuffer* image, uint8_t subType, const char* name);

// Bytes of the file not yet taken.
int64_t FileBytesLeft(const BufferedFile* file);
// True when the file's first bytes are the text.
bool FileBeginsWith(const BufferedFile* file, const char* text);
// True when a reader of `fileType` may take the file: the caller asked for
// that type or for any (`requested`'s low 16 bits 0), the DataFile and an
// open file for reading are there, and the file begins with the signature.
bool IsOldFileAsked(const Cell* dataFile, const BufferedFile* file, uint32_t requested, uint16_t fileType,
                    const char* signature);

// What a reader of digit lines carries from line to line: where the next
// item goes, the run of Fill vertices and finished components, and the
// file's error when reading began. `run.order` points into the record, so
// it stays where StartDigitLines filled it in.
struct DigitLineState {
    Cell* insertion;
    ComponentOrder order;
    ObjectLineRun run;
    int errorBefore;
};
// Starts at the end of the DataFile with an empty run.
void StartDigitLines(DigitLineState* state, Cell* dataFile, const BufferedFile* file);
// Forgets the run, as after anything else changed the document's items.
void ForgetDigitLineRun(DigitLineState* state);
// True when a read error came up while the lines were read.
bool DigitLinesCutShort(const DigitLineState* state, const BufferedFile* file);
// Ends the components the file left open at its end, innermost first, as
// end lines at (0, 0) would: measured, pads in pin order, placed among the
// components. A saved file writes an end for each, and reading that end
// measures them, so one left unmeasured would change on reopening.
void EndOpenComponents(DigitLineState* state, Cell* dataFile, uint8_t pointSub);
// A digit line: "0" to "7" and a blank.
bool IsDigitLine(const char* line);

// An arc's eccentricity as a save writes it and the native reader reads it
// back. It reaches the arc's ends through the radius: on a long arc the
// digits a save cuts would move its measured bounds on reopening.
double EccentricityAsWritten(double eccentricity);
// Appends an angle in turns as a save writes it with the sub-type and the
// native reader reads it back (value and sub-type), for the same reason: a
// digit a save cuts from an arc's angles moves its ends by the radius, and
// an angle of many turns in degrees has more digits than a double keeps.
void AddAngleAsWritten(ItemBuilder& b, uint8_t tag, uint8_t subType, double turns);
// The same for a cell's two words as given (a ratio's among them).
void AddAngleAsWritten(ItemBuilder& b, uint8_t tag, uint8_t subType, CellWord a, CellWord w);
// An item's lengths that a save writes to their own decimals (a Line's
// width, an Arc's width and radius, a Pad's sizes and hole, a Text's
// height) as the native reader reads them back, so that the document read
// is the one its save reopens as. They reach what is measured over the
// item: a component's bounds (half a width, the radius, half the pad's
// diagonal) are written with the default unit's decimals, 14 in a ratio
// unit, where a digit the save cut would show on reopening. Another item
// is left as it is.
void KeepLengthsAsWritten(Cell* item);

// A Line whose ends meet draws nothing, and a data file's reader drops such
// a Line record; one a digit line made is dropped too, so that a document
// read from digit lines saves and reopens the same. A Line of width 0 may
// still become a Fill by the vertex lines right after it, so it waits in
// the run until an item or a line other than a vertex line comes.
// DropWaitingPointLine drops the waiting Line unless vertices made it a
// Fill, and forgets it; SettleNewLine takes the member a type 1 line made
// (null for none): it ends the wait of the one before, and drops the new
// one or lets it wait (without a run, a Line of width 0 is kept).
// IsPointLine: a Line item without outline vertices whose ends a save of
// the DataFile `head` writes as one point, as its reader drops what reads
// as one; with a null `head`, whose ends are exactly one point (false for
// anything else). `head` is the DataFile the digit lines are read into.
bool IsPointLine(Cell* item, Cell* head);
void DropWaitingPointLine(ObjectLineRun* run, Cell* head);
void SettleNewLine(ObjectLineRun* run, Cell* made, Cell* head);

// Hands a digit line to the reader of its object among the version's
// `objects` and answers the insertion point for the next line: a
// Component's inner-list head after its type 6 line, the member after the
// Component after its type 0 line (whose insertion point is read with
// `scale` and `pointSub`), otherwise the one given. A line that is no digit
// line, or one whose object the version does not read, changes nothing.
// `Objects` is a version's record of readers, each (DataFile, the fields
// behind the digit and its blank, insertion point) -> insertion point:
// Line (1, which also takes the run), Arc (2), Pad (3), Text (4),
// PixelArray (5) and Component (6).
template <typename Objects>
Cell* ParseDigitLine(const Objects& objects, Cell* dataFile, const char* line, Cell* insertion, double scale,
                     uint8_t pointSub, ObjectLineRun* run) {
    if (!dataFile || !line || !insertion || !IsDigitLine(line)) return insertion;
    if (line[0] != '1') DropWaitingPointLine(run, dataFile);   // only a vertex line may extend it
    const char* p = line + 2;
    Cell* before = PrevMember(insertion);
    Cell* next = insertion;
    switch (line[0]) {
    case '0': return EndOldComponent(dataFile, p, insertion, scale, pointSub, run);   // the open component's end
    case '1': next = objects.Line(dataFile, p, insertion, run); break;   // a Line, or a vertex of the Fill before it
    case '2': next = objects.Arc(dataFile, p, insertion); break;
    case '3': next = objects.Pad(dataFile, p, insertion); break;
    case '4': next = objects.Text(dataFile, p, insertion); break;
    case '5': return objects.PixelArray(dataFile, p, insertion);
    case '6': return objects.Component(dataFile, p, insertion);
    default: return insertion;   // 7: nothing the system reads
    }
    // An item the line made stands last before the insertion point.
    Cell* made = PrevMember(insertion);
    if (made == before) made = nullptr;
    if (made) KeepLengthsAsWritten(made);
    if (line[0] == '1') SettleNewLine(run, made, dataFile);
    return next;
}

// How the option lines of version 2 and 3 files read their numbers.
struct OldOptionForm {
    double scale;        // file number to document length
    uint8_t sizeSub;     // ValueCell sub-type of lengths
    uint8_t pointSub;    // of the dot spacing and the zero point
    double gridScale;    // grid value to document unit
    bool version2;       // "-gr" carries its index; "-y" keeps a ratsnest's own colours
};

// The option lines of version 2 and 3 files ("-b", "-dp", "-dy", "-gd",
// "-gr", "-gz", "-h", "-l", "-nc", "-p", "-t", "-y"). Answers 1, or 0 for
// an unknown first letter (nothing changed).
int ApplyOldSettingsOption(Cell* dataFile, const char* option, const OldOptionForm& form);
