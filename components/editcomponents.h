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
