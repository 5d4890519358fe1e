// The window procedure of text views ("QuorTxt").
#pragma once

#include <windows.h>

LRESULT CALLBACK TextWindowProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
