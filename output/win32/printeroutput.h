// The Printer Output dialog's procedure and the printer set-up it offers.
// Only Win32 code includes this.
#pragma once

#include <windows.h>

// The "PlotterOut" template's procedure: ends with 0 when escaped, 1 to 4
// the output type chosen, 128 the bitmap to the printer.
INT_PTR CALLBACK PlotterOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The program's one printer, held in the shell's print dialog record: its
// device mode (restored from the settings blob "Printer Setup" when none is
// held) and its device context. Modes:
enum PrinterSetupMode {
    kPrinterSetupDialog = 1,          // always the system's print set-up dialog
    kPrinterSetupStoredOrDialog = 0,  // the stored printer when a context can be made for it, else the dialog
    kPrinterSetupStored = -1,         // the stored printer only, never a dialog
    kPrinterSetupLandscape = -2,      // the stored printer only, turned to landscape
    kPrinterSetupPortrait = -3,       // the stored printer only, turned to portrait
};
// Non-zero when a printer device context is ready. A dialog that fails with
// an error drops the stored set-up, so the next call starts from the
// default printer; a cancelled one keeps the previous context. The caller
// stores a newly chosen device mode.
int PrinterSetup(HWND owner, int mode);
