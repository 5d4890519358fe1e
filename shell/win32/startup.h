// The Win32 parts of the program's start and run: finding a running
// instance and handing it the command line, moving the old registry
// settings, the keystroke-macro hook and the message loop. WinMain
// (shell/win32/main.cpp) calls them in order. Only Win32 code includes this.
#pragma once

#include <windows.h>

// The running instance's hidden window, or null.
HWND FindRunningInstance();

// Sends the forwarding record of the command line (with this process's
// current folder) to the running instance by WM_COPYDATA until it echoes the
// tag: at most 16 sends, 333 ms apart. 1 when it was echoed, else 0.
int ForwardCommandLine(HWND running, const char* commandLine);

// Moves every value of the old registry key HKEY_CURRENT_USER
// "Software\Quorvanta" into the settings (MoveOldSettingValue), deleting
// each value once taken, then deletes the key. A name or data too long for
// its buffer ends the moving, and the key is deleted all the same. Answers
// the number of values taken; 0 when there is no such key.
int MoveOldRegistrySettings();

// The operating-system version for other parts (its size field is 148).
extern OSVERSIONINFOA OsVersionInfo;

// The WH_KEYBOARD hook of this thread that drives the keystroke macros.
extern HHOOK KeyboardHookHandle;
LRESULT CALLBACK KeystrokeMacroHook(int code, WPARAM virtualKey, LPARAM keyData);
int InstallKeystrokeMacroHook();
void RemoveKeystrokeMacroHook();

// Runs the message loop of the user-interface thread until WM_QUIT and
// answers its wParam. The wheel goes to the window under the pointer; the
// modeless dialogs of every editing window and the calculator see each
// message first; only the lock keys and Alt+Space are translated.
int RunMessageLoop();
