// What the File Open and File Recall dialogs share on Windows: the preview
// window over the panel and its information fields, the import filter
// combo, the answer a previewed document gives, and the remembered
// geometry with the resizing. Only the two dialogs include this.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <vector>

#include "core/editwindow.h"
#include "resources/dialogbuttons.rh"
#include "resources/filedialogs.rh"

extern const char kTooManyNamesCaption[];
extern const char kTooManyNamesText[];

// A preview sub-window (marked as a file dialog's) over the panel.
EditingWindow* CreatePreviewOverPanel(HWND dialog);
// The information fields for the preview's document (PreviewInfoOf): 1; with
// no document shown the fields are emptied and the answer is 0.
int ShowPreviewFileInfo(EditingWindow* preview, HWND dialog);
// The fields as a dialog opens: "NoFile.xxx", "0.0 Kb", "xx/xx/xx", "Unknown file type".
void ShowEmptyPreviewInfo(HWND dialog);
// The import filters into combo 1460, the first selected.
void FillImportCombo(HWND dialog, bool forHook);
// The value of the import filter chosen.
uint32_t SelectedImportValue(HWND dialog);
// After a new import filter: the previewed document is read again with it
// when its type differs, and the request's lCustData takes it.
void ReloadWithImportFilter(HWND dialog, EditingWindow* preview);
// The answer of a confirmed preview: 1 for a document loaded only in part
// (its flags cleared; the caller reads the file again), else its
// DataFileNode taken out of the preview's ring as a ring of one.
INT_PTR AnswerOfPreview(EditingWindow* preview);

// Column widths and the rest of the geometry: defaults when all are 0.
void DefaultFileOpenColumns(std::vector<int>& state, int from, const int* widths, int count);
// Reads the setting into the state when its size is 0 (defaults from the
// caller's view without one), then applies the stored panel x and rectangle
// when they are large enough. `panel` is the place of the
// panel x in the state.
void RestoreBoxGeometry(HWND dialog, EditingWindow* caller, EditingWindow* preview, std::vector<int>& state,
                        const char* key, int panel);
// "&Save": asks, then writes the state to the setting and disables the button.
void SaveBoxGeometry(HWND dialog, const std::vector<int>& state, const char* key, const char* question,
                     const char* caption, int saveButton);
// The list's columns: names[i] with the width state[from + i], for count columns.
void InsertBoxColumns(HWND list, const char* const* names, const std::vector<int>& state, int from, int count);
// Keeps the widths of the count columns from state[from] on and the list's
// horizontal scroll in state[scroll].
void StoreBoxColumns(HWND dialog, std::vector<int>& state, int from, int count, int scroll);
// Inserts a row with its first text, icon (-1 for none) and index kept as
// lParam, then the texts of columns 1 to count - 1.
void InsertBoxRow(HWND list, int index, int image, const char* const* texts, int count);
// True when an LVN_ITEMCHANGED notice selects a row that was not selected.
bool RowNewlySelected(LPARAM lParam);
// The row of the list under the mouse pointer, wherever across it the
// pointer is; -1 for none.
int RowUnderPointer(HWND list);
// LVN_COLUMNCLICK: the sort word state[6] takes the clicked column (again:
// the other direction) and the list is sorted by `compare`.
void SortOnColumnClick(HWND list, LPARAM lParam, std::vector<int>& state, PFNLVCOMPARE compare);
// Moves the pointer onto "&Escape".
void FocusOnEscape(HWND dialog);
// WM_SIZING, WM_SIZE, WM_MOVE and WM_EXITSIZEMOVE: the rectangle kept in the
// state, the controls right of the list and below it following the edges,
// the list widening, the preview following its panel.
void TrackBoxGeometry(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, EditingWindow* preview,
                      std::vector<int>& state, int saveButton);
