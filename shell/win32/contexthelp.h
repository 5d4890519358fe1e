// The hover-help window ("ContextHelp") and the menu-help window
// ("MenuHelp"): modeless, hidden until a tip is due, driven by the program
// tick. What they show is decided by shell/contexthelp.cpp.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "dialogs/win32/dialogs.h"

// WM_COMMAND 39321 / 39316 with lParam a dialog: register / unregister it
// for hover help; 2 closes the window.
INT_PTR CALLBACK ContextHelpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Message 4009: wParam the item's left, top, width and height, lParam the
// item's CommandCode (0 hides); WM_COMMAND 39321 / 39316 at the start and
// end of a menu loop; 2 closes the window.
INT_PTR CALLBACK MenuHelpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ShowContextHelp, which the dialogs' tooltips ask for a control's help
// text, is declared with them (dialogs/win32/dialogs.h).
