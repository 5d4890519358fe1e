// Message boxes on Windows: MessageBoxA with the program's own style bits.
#include "platform/messagebox.h"

#include <windows.h>

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned style) {
    return MessageBoxA(static_cast<HWND>(owner), text ? text : "", caption ? caption : "", style);
}
