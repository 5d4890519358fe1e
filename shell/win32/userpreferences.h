// "Setup Preferences" (UserPreferencesProc): every setting as a row of a
// name and a value, edited in two fields below the list. Ends with 1 on
// Confirm (every row written and applied), 0 on Escape.
#pragma once

#include <windows.h>

INT_PTR CALLBACK UserPreferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
