// The Win32 side of status texts and panes: the function-message pop-up's
// dialog procedure, menu help from WM_MENUSELECT, the grid-snap and layer
// pop-up menus of the message pane with their owner-drawn layer items. The
// frame calls these; the portable decisions are in shell/statustexts.h and
// shell/statuspanes.h. Only Win32 code includes this.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// Dialog procedure of the "TIP" pop-up; made by OpenFunctionPopup with the
// text as parameter and the frame (whose user data is its EditingWindow)
// as owner.
INT_PTR CALLBACK FunctionMessageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// WM_MENUSELECT of the frame. With "Display Pop-up Menu Help" on, tells the
// menu-help window (MenuHelpWindow of quicklaunch.h, message 4009) which item to explain and
// where it is on the screen; otherwise shows the item's help in the status
// bar. 0 for the system menu, else 1.
int ShowMenuItemHelp(EditingWindow* window, WPARAM wParam, LPARAM lParam);

// A right click on the status bar at `point` (status-bar client pixels):
// inside the grid pane the grid-snap menu, inside the layer pane the layer
// menu, filled afresh into `gridTool` or `layerTool` (a temporary menu when
// null) and tracked with the frame as owner. 1 when a menu was shown.
int ShowStatusPaneMenu(EditingWindow* window, POINT point, HMENU gridTool, HMENU layerTool);

// WM_MEASUREITEM and WM_DRAWITEM of the owner-drawn layer items (ids 30976
// to 31007); FALSE for anything else, which is not theirs.
BOOL MeasureLayerMenuItem(MEASUREITEMSTRUCT* item);
BOOL DrawLayerMenuItem(const DRAWITEMSTRUCT* item);

// Registers a dialog with the hover-help window (flag 1, when it opens) or
// unregisters it (flag 0, when it closes): WM_COMMAND 39321 or 39316 with the
// dialog as lParam, sent to ContextHelpWindow when it exists. Answers 1.
int RegisterHoverHelp(HWND dialog, int flag);
