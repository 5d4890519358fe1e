// What every dialog procedure of the folder shares: finding its
// EditingWindow, its icon, the right-click escape. See dialogs.h.
#include "dialogs/win32/dialogs.h"

#include <commctrl.h>

#include <vector>

#include "dialogs/itemdialog.h"
#include "resources/dialogbuttons.rh"

// Links a dialog to the editing window it stands on and gives it an icon, a right-click escape and
// tooltips. The search goes from the owner, or the parent if there is none, up to the root window
// and takes that window's user data as the pointer, so the root must keep an EditingWindow or zero
// there. The tooltip functions work as a pair: tools are added without text, so a dialog that
// creates them must pass its WM_NOTIFY on to have them filled.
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

// Posting lets the mouse message finish before the dialog starts to end.
void PostEscape(HWND dialog) { PostMessageA(dialog, WM_COMMAND, DLG_ESCAPE, 0); }

HWND CreateDialogTooltips(HWND dialog) {
    HWND tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!tips) return nullptr;
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {   // from the last child to the first
        TOOLINFOA tool = {};
        tool.cbSize = sizeof tool;
        // The tool id is the child's window handle, and the tooltip control watches the child's
        // mouse messages itself, so the dialog need not relay them.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(*it);
        tool.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, 420);
    SendMessageA(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
    return tips;
}

INT_PTR AnswerTooltipRequest(HWND dialog, LPARAM notice) {
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(notice);
    if (!request || request->hdr.code != TTN_GETDISPINFOA || !(request->uFlags & TTF_IDISHWND)) return FALSE;
    ShowContextHelp(dialog, request);
    return TRUE;
}
