// The native stand-in for the Place Component dialog: the Place commands'
// scriptable dialog fake (dialogs/posix/placedialogs_fake.h) answers for it,
// under the command's own code.
#include "commands/placedialogs.h"
#include "dialogs/posix/placedialogs_fake.h"
#include "graphic/dialogcalls.h"
#include "resources/commandcodes.rh"

int OpenPlaceComponentDialog(EditingWindow* window) { return OpenPlaceDialog(window, CMD_PLACE_COMPONENT, 0); }

int OpenBuildComponentDialog(EditingWindow* window) { return OpenPlaceDialog(window, CMD_PLACE_BUILD_COMPONENT, 0); }

// Natively nothing is edited (no records written); the row it would start
// on is recorded for the tests.
int OpenEditComponentsDialog(EditingWindow*, int initialRow) {
    ThePlaceDialogFake().editComponentsRows.push_back(initialRow);
    return 0;
}

// Natively the command dialogs' fake answers for the library manager.
int OpenLibraryManagerDialog(EditingWindow* window, WindowHandle, Cell* built) {
    if (built) return 0;
    intptr_t answer = OpenCommandDialog(window, "SetupLibraryAddDel", int(CMD_SETUP_LIBRARY_ADD_DELETE));
    return answer > 0 ? int(answer) : 0;
}
