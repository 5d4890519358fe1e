// The native build's stand-in for the Edit menu's modal dialogs:
// every dialog asked for is recorded, and the test's answer function plays
// the user (it may rewrite the working record as the dialog would) and
// gives the dialog's result. Only native tests include this.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "commands/pixeledits.h"
#include "core/editwindow.h"

struct EditDialogFake {
    std::vector<uint32_t> opened;   // the dialog codes, in order
    std::function<intptr_t(EditingWindow*, uint32_t)> answer;   // null: every dialog is escaped (0)
    // The pixel operation dialogs, which also fill the values; null: escaped.
    std::function<intptr_t(EditingWindow*, uint32_t, PixOperationValues*)> operation;
    // "Select Pixel Array" (recorded as code 0); null: escaped.
    std::function<intptr_t(EditingWindow*)> selection;
    // "Pixel Array StackUp" (recorded as its command code); null: escaped.
    std::function<intptr_t(EditingWindow*)> stackup;
    // The items the Image Processing dialog was opened on, and whether it opens.
    std::vector<Cell*> imageProcessing;
    bool imageProcessingOpens = true;
};

EditDialogFake& TheEditDialogFake();
void ResetEditDialogFake();
