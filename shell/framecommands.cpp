// The commands a frame keeps.
#include "shell/framecommands.h"

#include "shell/commandcodes.h"
#include "shell/statuspanes.h"

int IsFrameCommand(uint32_t id) {
    if (id == CMD_FILE_PRINT) return 0;                // print: the view's
    if (id >= CommandCodeOf('F', 0) && id <= CommandCodeOf('F', char(0xFF))) return 1;   // the File menu
    switch (id) {
    case CMD_SETUP_ADMIN: case CMD_SETUP_COMPONENTS: case CMD_SETUP_KEYSTROKE_MACROS:   // set-up dialogs
    case CMD_SETUP_OPTIONS: case CMD_SETUP_USER_PREFERENCES:
        return 1;
    default:
        break;
    }
    if (id >= CMD_PLACEMENT_CENTRAL_QUARTER && id <= CMD_PLACEMENT_THIRDS) return 1;   // window placement
    if (id >= CMD_TAB_CLOSE_ALL && id <= CMD_TAB_ESCAPE) return 1;                     // the file tab pop-up
    if (id >= CMD_FILE_SELECT_FIRST && id <= CMD_FILE_SELECT_LAST) return 1;           // the document list
    if (id >= kGridSnapMenuFirst && id <= kLayerMenuLast) return 1;                    // grid-snap and layer pop-ups
    return 0;
}
