// The "BOM Output Files" dialog without its window: the two tabs (the bill
// of material and the parts list) with their file names, formats and
// columns, what opening shows (the defaults, then the document's BomOut
// record), the format buttons' renaming, the preview's lines, "&Confirm"
// writing the files and the record, and the saved box geometry. The Win32
// procedure (dialogs/win32/bomout.cpp) only moves these values.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"
#include "nets/bomlayout.h"
#include "resources/reports.rh"

struct EditingWindow;

// Control ids (resources/reports.rh): tab t owns BomOutControl(t, n), n one
// of the BOMOUT_ROLE_... numbers.
inline int BomOutControl(int tab, int n) { return BOMOUT_CONTROL(tab, n); }
inline int BomOutColumnCheck(int tab, int k) { return BOMOUT_COLUMN_CHECK(tab, k); }
inline int BomOutColumnStart(int tab, int k) { return BOMOUT_COLUMN_START(tab, k); }
inline int BomOutColumnWidth(int tab, int k) { return BOMOUT_COLUMN_WIDTH(tab, k); }

constexpr const char kBomOutBoxKey[] = "Bom Output Box";
constexpr const char kBomOutSaveQuestion[] =
    "You have selected the option to save the Bom Output\ndialog box parameters.\n\nSelecting [YES] will set as "
    "default the current overall\nsize and position on the screen.\n\nARE YOU SURE?";

struct BomOutDialogState {
    BomOutSettings settings;   // formats and columns of both tabs
    std::string fileName[2];   // the file name edits
    ReportSource source;
};

// The state on opening for the document: column defaults with the
// parameter names (names[n] for Pn), the file names from the document's
// name with ".bom" and ".lst", then what its BomOut record holds (a CSV
// tab's name ending in "csv"). `date` is MM/DD/YY for the reports.
void OpenBomOutDialog(Cell* document, const char* const* names, const std::string& date, BomOutDialogState* state);

// A format button of a tab: the text format renames the file to ".bom" or
// ".lst", CSV to ".csv"; no output only switches the tab off.
void SetBomOutFormat(BomOutDialogState* state, int tab, int format);

// The preview of a tab: its report as CSV when the tab's format is CSV,
// else as text (also when the tab is off).
std::vector<std::string> BomOutPreview(const BomOutDialogState& state, int tab);

// "&Confirm": each tab that is not off writes its report to its file name
// (relative names against the document's folder), the bill first; then the
// document's BomOut record is rebuilt. Answers 1; 0 when a file could not
// be written (its name goes to `failed`; the record is then left alone).
int ConfirmBomOutDialog(BomOutDialogState* state, std::string* failed);

// The saved rectangle of "Bom Output Box" ("left,top,width,height"); 1 when
// one is saved and both sizes exceed 255.
int LoadBomOutBox(int* left, int* top, int* width, int* height);
void SaveBomOutBox(int left, int top, int width, int height);
