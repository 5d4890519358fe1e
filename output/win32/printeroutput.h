// The Printer Output dialog's procedure and the printer set-up it offers.
// Only Win32 code includes this.
#pragma once

#include <windows.h>

// The "PlotterOut" template's procedure: ends with 0 when escaped, 1 to 4
// the output type chosen, 128 the bitmap to the printer.
INT_PTR CALLBACK PlotterOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The system's print set-up dialog over the held printer: 1 when a printer
// was chosen and its device context is held.
int AcquirePrinterDialog(HWND owner);
