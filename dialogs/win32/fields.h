// Dialog field helpers on real controls: each moves a text made or read by
// fieldtext.h into or out of an edit control or combo box addressed by the
// dialog and the control's id, and clears the control's modified flag so
// that a dialog can tell typed changes from its own. Also the moves of a
// ListFill into a list or combo box and back.
#pragma once

#include <windows.h>

#include "core/cell.h"
#include "dialogs/fillers.h"
#include "dialogs/itemdialog.h"
#include "core/editwindow.h"
#include "resources/dialogbuttons.rh"

// Frees the dialog's state record (kept in DWLP_USER) on WM_DESTROY and
// clears the pointer, so a late message finds none; answers FALSE, as a
// procedure does for that message.
template <typename State>
INT_PTR FreeDialogState(HWND dialog, State* state) {
    delete state;
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    return FALSE;
}

// Whether a command leaves the dialog keeping nothing: its Escape button or
// the Escape key.
inline bool IsEscapeCommand(int id) { return id == DLG_ESCAPE || id == IDCANCEL; }

void FocusControl(HWND dialog, int id);
// Gives a trackbar a new range and sets its position. The common controls
// of Wine place the thumb only when the position changes, so a new range
// with an unchanged position would leave the thumb drawn (and hit) where the
// old range had it: the position is moved off and back.
void SetTrackbarRange(HWND trackbar, int32_t low, int32_t high, int32_t position);
// Repaints a dialog whose tab page changed. The controls a tab hides lie over
// the tab control, which Wine does not repaint where they were, so the old
// page's pixels stayed on the new one.
void RepaintTabPage(HWND dialog);
// Inserts a tab with the caption at `index` of the tab control.
void AddTab(HWND tabs, int index, const char* caption);
// Shows or hides the dialog's controls whose ids lie in [first, end): the
// controls of one tab page, numbered in a block of their own.
void ShowControlRange(HWND dialog, int first, int end, bool show);
// A control's rectangle in the dialog's client coordinates.
RECT ControlRect(HWND dialog, int id);
void SetFieldText(HWND dialog, int id, const char* text);
void SetFieldTextNotify(HWND dialog, int id, const char* text);
void SetFieldTextChanged(HWND dialog, int id, const char* text);
void SetHexField(HWND dialog, int id, uint32_t value, int digits);
void SetIntField(HWND dialog, int id, int32_t value);
void SetRealField(HWND dialog, int id, double value, int decimals);
void SetValueCellField(void*, HWND dialog, int id, const Cell* cell);
void SetScaleFactorField(void*, HWND dialog, int id, const Cell* cell, int defaultDecimals);
void SetLengthField(EditingWindow* window, HWND dialog, int id, const Cell* cell);
void SetLengthFieldWithUnitCombo(EditingWindow* window, HWND dialog, int editId, int comboId, const Cell* cell);
void SetFractionLengthField(EditingWindow* window, HWND dialog, int id, const Cell* cell);
void SetTurnsAsDegreesField(void*, HWND dialog, int id, const Cell* cell);
void SetAngleFieldWithUnitCombo(void*, HWND dialog, int editId, int comboId, const Cell* cell, int defaultOne);
void SetLayerNameField(EditingWindow* window, HWND dialog, int id, int layer);
void SetCellTextField(void*, HWND dialog, int id, const Cell* record);
void SetChainTextField(void*, HWND dialog, int id, const Cell* first);

// The control's text, at most 239 characters, or at most `limit`.
std::string GetFieldText(HWND dialog, int id);
std::string GetFieldText(HWND dialog, int id, size_t limit);
// The control's whole text, however long; empty when the dialog lacks it.
std::string GetWholeFieldText(HWND dialog, int id);
uint32_t ReadHexField(HWND dialog, int id);
int32_t ReadIntField(HWND dialog, int id);
double ReadRealField(HWND dialog, int id);
double ReadLengthField(EditingWindow* window, HWND dialog, int id, Cell* cell);
double ReadLengthFieldUnitCombo(EditingWindow* window, HWND dialog, int editId, int comboId, Cell* cell);
double ReadAngleField(void*, HWND dialog, int editId, int comboId, Cell* cell, int signedRange);

int StepNumericField(HWND edit, int step);
int StepIntField(HWND dialog, int id, int step, int maximum);
void SpinFieldByUnit(HWND dialog, HWND edit, int step);
void PressTabKey(int count);

// Fills one list or combo box (by its window class) from a ListFill.
void FillListControl(HWND dialog, int id, const ListFill& fill);
// Reads back the selection of a list or combo box filled by FillListControl:
// `selected` of a multi-select list, else `selection` (-1 for none).
void ReadListControl(HWND dialog, int id, ListFill& fill);

// WM_DRAWITEM of an owner-drawn layer list or combo filled from `fill`
// (its item data the entry's index; null: the control has none): the entry
// with its layer's colour swatch. Nothing for an empty item.
void DrawListFillEntry(const ListFill* fill, const DRAWITEMSTRUCT* draw);
