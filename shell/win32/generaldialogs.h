// The procedure of the small dialogs that the frame's commands open: the
// creation parameter is the command (CMD_FILE_SELECT: the chosen DataFile
// head or 0; CMD_FILE_NEW_GRAPHICS: 1 to 16 or 0). Only Win32 code
// includes this.
#pragma once

#include <windows.h>

INT_PTR CALLBACK GeneralDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
