// The lists and the pending component of the place dialog: the library
// list of a document, the component list of a library (or of every library
// matching a pattern), the search by name, the generation of the chosen
// entry into the document's DefaultComponent text, keeping that text in
// step with the dialog's ten fields, and the numbering of reference ids and
// gates. The dialog's procedure (components/win32/) moves these values into
// its controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// The dialog's ten parameter fields: P0 (the name, field COMPONENT_FIELD(0)) to P9.
struct PlaceFields {
    std::string text[10];
};

// A row of the library list: its text and item data (row + 1, or 127 for
// "<current file>", 0 for "<no library files>").
struct LibraryRow {
    std::string text;
    int data;
};
constexpr int kCurrentFileRow = 127;

// A row of the component list: its item data (an entry's selection code,
// or the row's position for separators, titles, groups and comments) and
// columns 0 to 10 (column 0 the row's position).
struct ComponentRow {
    uint32_t data;
    std::string column[11];
};

constexpr uint32_t kLibraryRowShift = 24;
inline int SelectionRow(uint32_t code) { return int(code >> kLibraryRowShift) - 1; }
inline uint32_t SelectionCodeOf(int row, uint32_t entry) { return (uint32_t(row + 1) << kLibraryRowShift) + entry; }

// The library list of a document: its Library records in order, then
// "<no library files>" when there is none, then "<current file>".
std::vector<LibraryRow> LibraryListRows(Cell* document);

// The library of a library list row: the owner's own document for
// "<current file>", else the file of the row (its text up to a "/", in the
// library folder) opened into the preview window. Null when the row is out
// of range or the file does not open.
Cell* OpenListedLibrary(EditingWindow* owner, EditingWindow* preview, int row);
// The EditorKind of the library of a selection code's row (1 a library
// text); 0 when it does not open.
int LibraryKindAt(EditingWindow* owner, EditingWindow* preview, uint32_t code);

// The cell of an entry: the TextLine numbered `entry` (the banner is 1) of a
// text library, or its entry-th Component (from 1) of a native one.
Cell* LibraryEntryCell(Cell* library, uint32_t entry);

// Fills the component list from the library of `code`'s row, or with a
// non-empty pattern from every library whose text has (crossReference 1) or
// lacks (0) a "/", "<current file>" always; entries whose names do not
// match the pattern are left out. `selected` receives the index of the
// row whose code equals `code` (-1 when none). Answers the number of entry
// rows; 0 when a text library has no banner (the listing stops there).
// Listing a native library marks nothing in it: highlights and carried
// marks of the document stay as they were.
int FillLibraryComponents(EditingWindow* owner, EditingWindow* preview, uint32_t code, const char* pattern,
                          int crossReference, std::vector<ComponentRow>& rows, int* selected);

// Generates the entry of `code` into the target window's DefaultComponent
// text (gate and options as for GenerateComponentText, the body layer when
// above 0) and marks the text with the code as its "P@" field. 0 when the
// row is out of range or the library does not open.
int PreviewLibraryComponent(EditingWindow* target, EditingWindow* owner, EditingWindow* preview, uint32_t code,
                            uint32_t gateAndOptions, int bodyLayer);

// Writes the fields into the first line of the target's DefaultComponent
// text from its "Name:" on, each a quoted word with backslash and double
// quote escaped and "ohms" written as the ohm sign, then " P@:" and the code
// when it is not 0; parses the text into the preview's document in place
// of the Components it held. 0 without a DefaultComponent text.
int UpdatePendingComponent(EditingWindow* target, EditingWindow* preview, const PlaceFields& fields, uint32_t code);

// Appends a field's text as a quoted word of a Component line: backslash
// and double quote escaped, "ohms" (any case) as the ohm sign, at most 255
// characters of the text.
void AppendPlaceFieldText(std::string& line, const std::string& text);

// Reads the fields of the first line of a document's DefaultComponent text
// when it is a Component line and the text has at least two lines: "Name"
// (or P0) and P1 to P9 as quoted words or words, P2 shown with the ohm sign
// as "ohms" and line breaks and tabs escaped; "P@" gives the selection code.
// Answers 1 when read (the fields replaced; the code only when
// the line has a "P@"), 0 when it is no component text (nothing
// changes).
int ReadPendingComponentFields(Cell* document, PlaceFields* fields, int32_t* code);
// Rewrites the first line of the DefaultComponent text from its first "P0:"
// or "Name:" field (its end when none): the name and P1 to P9, each a quoted
// word (AppendPlaceFieldText); the fields that stood after them, "P@"
// included, are dropped. 0 when there is no component text.
int WritePendingComponentFields(Cell* document, const PlaceFields& fields);

// Numbers the reference id (field 1) and gate of the fields against the
// owner's Components: `highestGate` the number of gates less one (-1 none),
// `gate` the chosen one (-1 a free one; -2 with highestGate -2: keep the
// gate of the reference id), `step` 0 first free, +1 next, -1 previous.
// 0 when the reference id is empty (nothing changes), else 1.
int AssignComponentReference(Cell* owner, PlaceFields* fields, int highestGate, int gate, int step);

// The selection code of the first entry of that name in the libraries
// without "/" (a trailing gate letter "a" to "o" after a digit dropped);
// 0 when none.
uint32_t SelectLibraryComponent(EditingWindow* owner, EditingWindow* preview, const char* name);

// 1 when the text, up to its first blank or control character, holds a
// "?" or "*": a pattern to search the libraries with, not a name.
int HasWildCards(const char* text);
// The pattern a search dialog's text stands for: the text itself when it
// holds a "?" or "*" anywhere, else the text with "*" appended (a name's
// beginning).
std::string SearchPatternOf(const std::string& text);

// 1 when the reference id may be confirmed: no blank, tab or control
// character before its end.
int IsValidReferenceId(const char* text);

// Order of two rows by the sort column: column 0 as integers, column 3 as
// reference ids (letters, number, rest), others naturally; `descending`
// negates.
int ComparePlaceRows(const ComponentRow& a, const ComponentRow& b, int column, int descending);
