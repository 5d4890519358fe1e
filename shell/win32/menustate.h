// The Win32 share of the menu state: applying the rules of shell/menustate.h
// to a real pop-up menu when it is about to open.
#pragma once

#include <windows.h>

struct EditingWindow;

// Recomputes the enabled, greyed and radio-marked state of `popup`, opened
// at `position` of its parent, for the window; rebuilds the File menu's
// Re-Open and Select lists and its Quit and Shut Down items. The menu bar is
// the frame's menu, or the window's own menu while the frame shows none.
// 1 when the pop-up is a menu of the bar, 0 for a submenu or another pop-up.
int UpdateMenuState(EditingWindow* window, HMENU popup, int position);
