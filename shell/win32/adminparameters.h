// "Administration" (AdminParametersProc, creation parameter 0) with its
// "Secret Password" prompt (PassWordProc), and "Setup Keystroke Macros"
// (KeystrokeMacrosProc). Each ends with 1 on Confirm and 0 otherwise
// (the keystroke macros always with 0: each macro is stored as its field is
// left).
#pragma once

#include <windows.h>

INT_PTR CALLBACK AdminParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PassWordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK KeystrokeMacrosProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
