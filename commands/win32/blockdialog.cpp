// The block dialogs of the program. Until their templates exist, Build and
// Nest Component go on with an unnamed component and Block Copy copies
// without renumbering.
#include "commands/block.h"
#include "resources/commandcodes.rh"

int RunBlockDialog(EditingWindow* window, uint32_t init) {
    switch (init) {
    case CMD_BLOCK_BUILD_COMPONENT:
        window->ParameterBuffer.text[0] = 0;
        return 1;
    default:
        return 0;
    }
}
