// The read-only view of the isolation output set-up ("IsoOut"), which the
// Block menu opens for CMD_BLOCK_ISOLATION_FILE.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

INT_PTR CALLBACK IsoOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs it modally over the window's view; always 0, as it stores nothing.
int RunIsoOutDialog(EditingWindow* window);
