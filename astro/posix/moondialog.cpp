// The native build has no lunar sequencer windows: the commands' calls are
// counted (the centre dialog's with its PixelArray) so that the image menu's
// routing can be tested, and nothing opens.
#include "commands/astrocommands.h"

int MoonSequenceDialogOpenings = 0;

int OpenMoonSequenceDialog(EditingWindow*) {
    MoonSequenceDialogOpenings++;
    return 0;
}

int MoonCenterDialogOpenings = 0;
Cell* MoonCenterDialogArray = nullptr;

int OpenMoonCenterDialog(EditingWindow*, Cell* pixelArray) {
    MoonCenterDialogOpenings++;
    MoonCenterDialogArray = pixelArray;
    return 0;
}
