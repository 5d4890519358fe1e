// The Place menu.
#include "commands/protocol.h"
#include "core/sound.h"

int OnPlaceCommand(EditingWindow* window, uint32_t code, int32_t source) {
    ErrorBeep();
    return 0;
}
