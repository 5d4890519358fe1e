// The keyboard hook of the user-interface thread that feeds the keystroke
// macros, and the replay's key events. What a key does to a macro is
// decided in shell/keystrokemacro.cpp.
#include "shell/keystrokemacro.h"

#include <windows.h>

#include "shell/win32/startup.h"

HHOOK KeyboardHookHandle = nullptr;

LRESULT CALLBACK KeystrokeMacroHook(int code, WPARAM virtualKey, LPARAM keyData) {
    if (code == HC_ACTION) KeystrokeMacroKey(uint32_t(virtualKey), uint32_t(keyData));
    return CallNextHookEx(KeyboardHookHandle, code, virtualKey, keyData);
}

int InstallKeystrokeMacroHook() {
    KeyboardHookHandle = SetWindowsHookExA(WH_KEYBOARD, KeystrokeMacroHook, nullptr, GetCurrentThreadId());
    return KeyboardHookHandle ? 1 : 0;
}

void RemoveKeystrokeMacroHook() {
    if (KeyboardHookHandle) UnhookWindowsHookEx(KeyboardHookHandle);
    KeyboardHookHandle = nullptr;
}

void SendMacroKeyEvent(uint32_t virtualKey, uint32_t keyData) {
    DWORD flags = 0;
    if (keyData & kKeyDataReleased) flags |= KEYEVENTF_KEYUP;
    if (keyData & kKeyDataExtended) flags |= KEYEVENTF_EXTENDEDKEY;
    keybd_event(BYTE(virtualKey), BYTE(keyData >> 16), flags, 0);
}
