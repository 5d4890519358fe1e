// The modeless Image Processing dialog ("ZodAriv") of an editing window.
#pragma once

#include <windows.h>

#include "core/editwindow.h"
#include "zodariv/zodariv.h"

// Creates the dialog on the window's frame for the PixelArray item; it keeps
// its handle in the window's ZodAriv tool slot until it closes or is
// destroyed. 1 when it opened.
int OpenZodAriv(EditingWindow* window, Cell* item);

// The procedure; WM_INITDIALOG's parameter is a ZodArivState made with new,
// its window and the PixelArray item filled in; the dialog owns it from then
// on and deletes it when it closes.
INT_PTR CALLBACK ZodArivProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
