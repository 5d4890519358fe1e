// The native build's stand-in for the dialogs of the Place commands: it
// records what was asked and answers from a script, so that tests of the
// commands can confirm or escape a dialog and change what it edits.
// Only native tests include this.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editwindow.h"

struct PlaceDialogFake {
    std::vector<uint32_t> placeCodes;        // OpenPlaceDialog's codes, in order
    std::vector<int> signalQuestions;        // AskSignalName's withLayer, in order
    std::vector<int> editComponentsRows;     // OpenEditComponentsDialog's initial rows, in order
    int placeAnswer = 1;                     // what OpenPlaceDialog answers
    // AskSignalName: -1 answers from the entry as it stands (a name there is
    // confirmed), 0 escapes, 1 confirms.
    int signalAnswer = -1;
    // Run inside the dialog, as a user's typing would be; null for none.
    void (*edit)(EditingWindow* window, uint32_t code) = nullptr;
};

PlaceDialogFake& ThePlaceDialogFake();
void ResetPlaceDialogFake();
