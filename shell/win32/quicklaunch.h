// The Win32 side of the hidden quick-launch window: creating it, its window
// procedure, the shutdown question and the cursors loaded at the ninth tick.
// Only Win32 code includes this; the tick's duties are in shell/quicklaunch.h.
#pragma once

#include <windows.h>

#include "core/editwindow.h"
#include "core/win32/handles.h"

// Registers the class "Quorvanta-6" (no icon, cursor, brush or menu) and
// creates its one hidden window "Quorvanta Hidden Frame"; the window sets
// QuickLaunchWindowHandle itself. Null when it cannot be made.
HWND CreateQuickLaunchWindow(HINSTANCE instance);

LRESULT CALLBACK QuickLaunchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks whether to close every editing window (without saving) and take the
// tray icon down; the question is owned by the given window's frame, else by
// the hidden window. 1 when the user said Yes and it was done, else 0 and
// nothing changed.
int ConfirmShutdown(EditingWindow* window);

// EnumThreadWindows callback: closes the editing window whose record the
// top-level window carries in its user data; windows without one are left.
BOOL CALLBACK CloseEditingWindowEnum(HWND window, LPARAM unused);

// Brings a frame forward: restored when minimised, shown when it is already
// the foreground window, else made the foreground window; only when the
// system refuses that, minimised and restored so that it comes to the front.
void BringFrameForward(HWND frame);

// Loaded at the ninth tick; null when the resource is missing.
extern HCURSOR HandCursor;
extern HCURSOR DragCursor;
extern HCURSOR NullCursor;
extern HCURSOR CrossCursor;

// The instance handle of the program, for classes, resources and dialogs.
extern HINSTANCE AppInstance;

// The program's module: AppInstance once the entry point has set it, else
// the module of the running executable (as in the tests).
inline HINSTANCE ProgramInstance() { return AppInstance ? AppInstance : GetModuleHandleA(nullptr); }
inline WindowHandle HandleOf(HWND window) { return reinterpret_cast<WindowHandle>(window); }
