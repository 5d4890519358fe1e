// The native build has no lunar sequencer window: the command's call is
// counted so that the image menu's routing can be tested, and nothing opens.
#include "commands/astrocommands.h"

int MoonSequenceDialogOpenings = 0;

int OpenMoonSequenceDialog(EditingWindow*) {
    MoonSequenceDialogOpenings++;
    return 0;
}
