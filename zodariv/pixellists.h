// What the pixel array list dialogs show and do, apart from the list view
// itself: the rows of "Select Pixel Array" (every pixel array of the
// window's documents) and of "Pixel Array StackUp" (those of the active
// document in drawing order), their column texts and sort order, moving a
// dragged row, storing the stacking order, and the remembered layout's
// settings text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

constexpr int kPixListColumns = 6;

struct PixListRow {
    Cell* item;                                // null for the none row
    std::string texts[kPixListColumns];
};

// The rows of the selection dialog: the none row ("0", "<Null Path>",
// "<Null>"), then every pixel array of the window's documents.
std::vector<PixListRow> PixSelectionRows(EditingWindow* window);
// The rows of the stack-up dialog: the active document's pixel arrays in
// ring order, Seq from 0.
std::vector<PixListRow> PixStackupRows(EditingWindow* window);

// The sort state: low 4 bits the column, 0x10 descending.
constexpr int kPixSortDescending = 0x10;
// -1, 0 or 1 for the rows by the sort column: Seq as numbers, Path, Name
// and Color Depth as text without case, Pixel Size by columns then rows,
// XY Position by y then x; negated when descending.
int ComparePixListRows(const PixListRow& a, const PixListRow& b, int sortState);
// The sort state after a click on a column header.
int ClickPixListHeader(int sortState, int column);

// Moves row `from` so that it follows row `target`; nothing for rows out
// of range or a row dropped on itself.
void MovePixListRow(std::vector<PixListRow>* rows, int from, int target);
// Moves each row's item to the end of the active document in row order
// as one undo step (so the document is modified and Un-Do brings the old
// order back), then chooses the current pixel array afresh and asks for a
// full redraw. 1, or 0 without an active document.
int ConfirmPixStackup(EditingWindow* window, const std::vector<PixListRow>& rows);

// The remembered layout of one list dialog.
struct PixListLayout {
    int32_t rect[4];        // screen left, top, right, bottom
    int32_t scroll;         // horizontal scroll offset, pixels
    int32_t sort;           // sort state
    int32_t widths[kPixListColumns];
};
// "l,t,r,b;scroll,sort:w0,...,w5"; any one separator after a number reads.
// A text that cannot be read gives zeros (answer 0).
int ReadPixListLayout(const char* text, PixListLayout* layout);
std::string WritePixListLayout(const PixListLayout& layout);
// Widths adding up to less than 20 give way to the dialog's defaults in
// multiples of the average character width, and the scroll offset and sort
// state start again from 0. 1 when the defaults were taken.
int UsePixListDefaults(PixListLayout* layout, bool stackup, int charWidth);
// The question "&Save" asks ("Pix Selection", "Pix Stackup").
std::string PixListSaveQuestion(const char* dialogName);
