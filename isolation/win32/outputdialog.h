// The "IsolationOutput" template's part of the block dialog procedure
// (isolation/win32/blockdialog.cpp).
#pragma once

#include <windows.h>

#include "core/editwindow.h"
#include "isolation/outputfields.h"

struct IsolationOutputDialog {
    EditingWindow* window;
    IsolationOutputFields fields;
};

// Fills the controls from the document's records and the settings.
void OpenIsolationOutputDialog(HWND dialog, IsolationOutputDialog* s);

// A WM_COMMAND of the template: confirm (checked and stored, the dialog may
// end with 1), the format radios, the rows' combos.
constexpr int kIsolationOutputNotMine = -1;
constexpr int kIsolationOutputHandled = 0;
constexpr int kIsolationOutputConfirmed = 1;
int IsolationOutputCommand(HWND dialog, IsolationOutputDialog* s, int id, int code);
