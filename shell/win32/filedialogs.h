// The file dialogs on Windows: the hooks of the system's open and save
// dialogs, the program's own File Open and File Recall dialogs, and the
// frame's commands that show them. What they decide is shell/filedialogs.h
// and shell/filecommands.h; only Win32 code includes this.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "core/editwindow.h"

// The one open request shared by the program's own open dialog and the
// system's (the frame fills it before each).
extern OPENFILENAMEA OpenFileDialogState;
// The save dialog's type in and out ((EditorKind << 16) | FileTypeCode),
// and whether the document takes the chosen name (1) or is only exported.
extern uint32_t SaveFileTypeCode;
extern int RenameCurrentFile;

UINT_PTR CALLBACK OpenDialogHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK SaveDialogHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FileOpenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FileRecallProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The frame's commands with these dialogs: Open, Load Image, Save As,
// Total Re-Call and the Save As that follows a new graphic document.
void RunOpenCommand(EditingWindow* window);
void RunLoadCommand(EditingWindow* window);
void RunSaveAsCommand(EditingWindow* window);
void RunTotalRecallCommand(EditingWindow* window);
