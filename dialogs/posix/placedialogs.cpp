// The native stand-in for the Place commands' dialogs (placedialogs_fake.h).
#include "dialogs/posix/placedialogs_fake.h"

#include "commands/placedialogs.h"
#include "resources/commandcodes.rh"

// Replaces the Place dialogs with preset answers: each call is noted in one static record, an
// optional edit callback can change the window as a user would, and the answer follows from the
// preset.
PlaceDialogFake& ThePlaceDialogFake() {
    static PlaceDialogFake fake;
    return fake;
}

void ResetPlaceDialogFake() { ThePlaceDialogFake() = PlaceDialogFake{}; }

int OpenPlaceDialog(EditingWindow* window, uint32_t code, int32_t source) {
    PlaceDialogFake& fake = ThePlaceDialogFake();
    fake.placeCodes.push_back(code);
    if (fake.edit) fake.edit(window, code);
    return fake.placeAnswer;
}

int AskSignalName(EditingWindow* window, int withLayer) {
    PlaceDialogFake& fake = ThePlaceDialogFake();
    fake.signalQuestions.push_back(withLayer);
    if (fake.edit) fake.edit(window, CMD_PLACE_SIGNAL_NAME);
    if (fake.signalAnswer == 0) return 0;
    // A name left empty or starting with a blank counts as no answer.
    return uint8_t(window->SignalNameText[0]) > ' ';
}
