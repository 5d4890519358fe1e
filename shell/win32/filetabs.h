// The Win32 share of the file tabs: what the frame calls for its tab bar.
// Only Win32 code includes this.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "core/editwindow.h"

// Feeds the tab bar's mouse messages to the tab drag (a subclass of the
// control); call once after the bar is made.
void HookFileTabBar(EditingWindow* window);

// The frame's WM_NOTIFY for its tab bar and the bar's tool tips: a new
// selection shows that tab's document and gives the view the focus; a tip
// asks for the tab's information while "Display Pop-up File Information" is
// on. 1 when the notification was the tab bar's, with *result to answer.
// A right click on a tab shows its document and opens the "TabPop" menu with
// the items named by the document's state; its commands go to the frame.
int HandleFileTabNotify(EditingWindow* window, NMHDR* header, LRESULT* result);

// The dialog procedure of "FileTabButton", the label that follows a dragged
// tab: disabled, light blue-grey, the tab's text in black in the tab font.
INT_PTR CALLBACK FileTabButtonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
