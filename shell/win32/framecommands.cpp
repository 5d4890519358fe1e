// The commands of a frame: Quit, Exit, Save and the placements act today.
#include "shell/win32/framecommands.h"

#include "shell/commandcodes.h"
#include "shell/framecommands.h"
#include "shell/framekinds.h"
#include "shell/quitexitsave.h"
#include "shell/win32/frame.h"
#include "shell/win32/openclose.h"
#include "shell/win32/placement.h"
#include "shell/win32/quicklaunch.h"

LRESULT OnFrameCommand(HWND frame, EditingWindow* window, WPARAM wParam, LPARAM lParam) {
    // A menu bar shown on demand goes again with the first command.
    if (!MenuBarWanted(window) && GetMenu(frame)) {
        SetMenu(frame, nullptr);
        if (!(window->OptionFlags & kOptionFileTabBar)) DestroyFileTabBar(window);
        SendMessageA(frame, WM_SIZE, 0, 0);
    }
    UINT id = LOWORD(wParam);
    if (!IsFrameCommand(id)) {
        if (window->View) PostMessageA(HwndOf(window->View), WM_COMMAND, wParam, lParam);
        return 0;
    }
    switch (id) {
    case CMD_FILE_QUIT:
        QuitEditingWindow(window);
        return 0;
    case CMD_FILE_EXIT:
        ExitEditingWindow(window);
        return 0;
    case CMD_FILE_SAVE:
    case CMD_TAB_SAVE:
        SaveActiveDocument(window);
        return 0;
    default:
        if (id >= CMD_PLACEMENT_CENTRAL_QUARTER && id <= CMD_PLACEMENT_THIRDS)
            PlaceFrame(window, int(id - CMD_PLACEMENT_CENTRAL_QUARTER));
        // The document, set-up and pop-up commands come with their dialogs.
        return 0;
    }
}
