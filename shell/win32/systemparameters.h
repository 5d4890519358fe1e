// "Setup Options" (SystemParametersProc): the program-wide options on four
// tab pages. Init parameter the page shown first (0 to 3); ends with 1 on
// Confirm, 0 on Escape.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SystemParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The shell's folder browser's callback: selects the start folder passed as
// its data and shows the chosen folder's path as the browser's caption.
int CALLBACK FolderBrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);
