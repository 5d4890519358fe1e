// The find, replace and go-to-line dialogs of text views and the commands
// that run them.
#pragma once

#include <windows.h>

struct EditingWindow;

INT_PTR CALLBACK TextSearchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Find (17766), Replace (17778), replace again (17764) and Go To Line
// (17767); 1 when the command was one of them.
int RunTextSearchCommand(EditingWindow* window, int command);
