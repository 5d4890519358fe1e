// The values of the Edit Components dialog: one row per top-level Component
// of a document (number, name, P1 to P9, rotation in whole degrees, Flags as
// two digits), cells changed in place, and the confirmation that writes the
// changed rows back as one undo step. The dialog procedure
// (components/win32/) only moves these texts into its list view.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"

constexpr int kEditComponentColumns = 13;
constexpr int kEditColumnName = 1;       // P0; P1 to P9 in columns 2 to 10
constexpr int kEditColumnRotation = 11;
constexpr int kEditColumnFlags = 12;

struct EditComponentRow {
    int index;                                   // the Component's position in document order, from 0
    std::string cell[kEditComponentColumns];     // as shown; column 0 gains "*" when the row changed
    std::string shown[kEditComponentColumns];    // as first shown, to tell which cells changed
};

// Stores field `field` (0 the name, 1 to 9 the parameters) of a Component:
// its header's name, or the parameter's record, made in number order among
// the others when it is missing. Not journalled. 1 when stored; 0 for a
// field out of range or an item that is no Component.
int SetComponentFieldText(Cell* component, int field, const std::string& text);

// The rows of the document's top-level Components in document order.
std::vector<EditComponentRow> EditComponentRows(Cell* document);

// Stores a cell's new text. A text that differs from the cell's (exactly)
// marks the row changed; the same text changes nothing. Answers 1 when the
// cell's text changed. Column 0 is never edited (0).
int SetEditComponentCell(EditComponentRow* row, int column, const std::string& text);

// True when the row carries the changed mark.
bool IsEditComponentRowChanged(const EditComponentRow& row);

// Writes every changed row into its Component as one undo step: the Flags
// digits (bits above those shown kept), the rotation when its cell changed,
// the name and parameters that differ (a missing one made only for a
// non-empty text), the Texts showing a changed field measured again, and
// the Component moved to its sorted place. Answers the number of undo
// records written (0: nothing changed; the document is untouched).
int ConfirmEditComponents(Cell* document, const std::vector<EditComponentRow>& rows);

// ---- What the dialog's list shows and how it is walked

// The row's icon: its index in the table of row codes ("AHD", "BOX", ...
// "Z"), chosen from the reference id's first letter, a transistor's kind
// read from its texts for "Q", or the three letters after a "$$" name
// without reference id; kEditComponentNoIcon when the code has no icon.
constexpr int kEditComponentIconCount = 27;
constexpr int kEditComponentNoIcon = 27;
extern const char* const kEditComponentIconCodes[kEditComponentIconCount];
int EditComponentIconIndex(const EditComponentRow& row);

// Order of two rows by the sort column: the number and the rotation as
// integers, the reference id as reference ids, the others naturally, each
// on the first 31 characters of the texts; `descending` negates.
int CompareEditComponentRows(const EditComponentRow& a, const EditComponentRow& b, int column, int descending);

// The editable columns in view, from the column widths, the list's
// horizontal scroll and its client width (pixels): `first` the first column
// whose left edge is not left of the view (at least 1), `last` the last
// whose right edge, 4 pixels in, is inside it (at least `first`).
void VisibleEditColumns(const int* widths, int count, int scroll, int clientWidth, int* first, int* last);

// The column of a click `x` pixels right of the row's left edge: columns
// from 1 on (column 0 is never edited, a click there opens column 1); -1
// right of the last column.
int EditColumnAt(const int* widths, int count, int x);

// The keys that walk the cell cursor: Up and Down change the row,
// Backspace and Space the column (wrapping to the row above or below).
enum EditCellKey { kCellUp, kCellDown, kCellLeft, kCellRight };

// Moves the cell (row, column) by the key within `rows` rows and the
// visible columns first..last. Answers 0, the cell unchanged, when the
// move would leave the list (the caller beeps), else 1.
int MoveEditCell(EditCellKey key, int rows, int first, int last, int* row, int* column);
