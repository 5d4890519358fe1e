// Printing a text document on a printer chosen in the system's print
// dialog, in the printer font, laid out by text/textprint.h.
#pragma once

#include <windows.h>

struct EditingWindow;

// The printer font of the settings, else the screen font's face and height.
void ReadPrinterFont(LOGFONTA* font);

// 1 when a printer was chosen (also when there was nothing to print), 0 when
// the dialog was cancelled or gave no device context (a beop then).
int PrintTextDocument(EditingWindow* window);
