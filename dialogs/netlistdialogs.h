// The option dialogs of net list input ("NetListIn"), net list output
// ("NetListOut") and BOM import ("BomImport"), templates of the shared
// parameter dialog: what each shows when it opens (the proposed file name
// from ParameterBuffer, the boxes from the saved defaults), how a click on
// a box changes the others, "&Save" of the defaults and the confirmed
// result.
#pragma once

#include <cstdint>

#include "core/editwindow.h"
#include "dialogs/dialogvalues.h"

// Whether the command is one of the three.
bool IsNetlistDialogCommand(int command);

// The values on opening. 0 for another command.
int InitNetlistDialogValues(EditingWindow* window, int command, DialogValues* values);

// A click on `control`: the box rules applied to the values and "&Save"
// enabled. 1 when the values changed (the caller shows them), else 0.
int NetlistDialogClicked(EditingWindow* window, int command, int control, DialogValues* values);

// The "&Save" button of the template (0 for none), which the values enable
// and disable.
int NetlistDialogSaveButton(int command);

// Confirm: the file name into ParameterBuffer (at most 255 characters) and
// the result (import: 16 + the three bits; output: 32768 + format * 256 +
// flags). 0 for another command.
int ConfirmNetlistDialogValues(EditingWindow* window, int command, const DialogValues& values, intptr_t* result);
