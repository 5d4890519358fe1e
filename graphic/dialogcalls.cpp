// The tool windows' menu items: open or close the window.
#include "graphic/dialogcalls.h"

#include "core/editwindow.h"
#include "core/sound.h"
#include "graphic/windowposts.h"

int ToggleToolWindow(EditingWindow* window, int tool) {
    if (window->ToolWindows[ToolWindowSlot(tool)]) {
        PostToolMessage(window, ToolWindowSlot(tool), kMsgCommand, kCmdCancel, 0);
        return 1;
    }
    if (OpenToolWindow(window, tool)) return 1;
    ErrorBeep();
    return 0;
}
