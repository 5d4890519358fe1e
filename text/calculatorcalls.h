// Opening and closing the calculator dialog, which only the Windows build
// has (text/win32/calculatordialog.cpp); the native build records the calls
// (text/posix/calculatorcalls.cpp).
#pragma once

struct EditingWindow;

// Closes the calculator when it is open; else opens it over the window with
// its first value chosen by `from` (kCalculator* of text/calculator.h).
void ToggleCalculator(EditingWindow* window, int from);
