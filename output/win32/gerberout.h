// The "GerberOut" dialog ("Gerber Output"): the manufacturing output set-up
// of a board on tabs, which File > Gerber Out opens. Its rules (what it
// opens with, the questions of Confirm, what Apply and Confirm store) are
// output/gerbersetup.h's; this procedure moves values between them and the
// controls.
#pragma once

#include <windows.h>

// Run modally with the graphic editing window's frame as parent; the init
// parameter (the command code) is not used. Ends with 1 after Confirm
// stored the set-up, 0 after Escape or Cancel (an earlier Apply stays).
INT_PTR CALLBACK GerberOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
