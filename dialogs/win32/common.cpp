// What every dialog procedure of the folder shares: finding its
// EditingWindow, its icon, the right-click escape. See dialogs.h.
#include "dialogs/win32/dialogs.h"

#include "dialogs/itemdialog.h"

EditingWindow* DialogEditingWindow(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) owner = GetParent(dialog);
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    return top ? reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(top, GWLP_USERDATA)) : nullptr;
}

void SetDialogIcon(HWND dialog) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), "a00");
    if (icon) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

void PostEscape(HWND dialog) { PostMessageA(dialog, WM_COMMAND, kEscapeButtonId, 0); }
