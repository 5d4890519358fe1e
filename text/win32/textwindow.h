// The window procedure of text views ("QuorTxt").
#pragma once

#include <windows.h>

LRESULT CALLBACK TextWindowProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

struct EditingWindow;

// The shown document counted once (line limit, widest line, the caret's
// cell), the scroll bars set from it and the caret made when the view has
// the focus: when the view takes the focus or is given another document.
void RefreshTextCaret(EditingWindow* window);
