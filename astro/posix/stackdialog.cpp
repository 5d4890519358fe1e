// The native build has no stacking wizard window: the command's call is
// counted so that the image menu's routing can be tested, and nothing opens.
#include "commands/astrocommands.h"

int AstroStackWizardOpenings = 0;

int OpenAstroStackWizard(EditingWindow* window) {
    AstroStackWizardOpenings++;
    return 0;
}
