// The Net Image dialog: the file that belongs to a net, shown in a preview
// pane over the area NETIMAGE_PREVIEW_AREA with the signal name below it, until Escape. The
// Net menu finds the net and its file (nets/netimage.h); this only shows it.
#include <windows.h>

#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "graphic/dialogcalls.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/toolwindows.rh"

namespace {

// The dialog's inputs for its one modal run.
struct NetImageFields {
    EditingWindow* window;
    const char* path;
};
NetImageFields Fields = {};

EditingWindow* PreviewOf(HWND dialog) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

RECT AreaOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, NETIMAGE_PREVIEW_AREA), &r);
    return r;
}

void Init(HWND dialog) {
    SetDialogIcon(dialog);
    // The top-right corner of the frame, the dialog's size kept.
    RECT frame, self;
    GetWindowRect(reinterpret_cast<HWND>(Fields.window->Frame), &frame);
    GetWindowRect(dialog, &self);
    SetWindowPos(dialog, nullptr, frame.right - (self.right - self.left) - 2, frame.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    EnableWindow(GetDlgItem(dialog, NETIMAGE_PREVIEW_AREA), FALSE);
    RECT r = AreaOnScreen(dialog);
    EditingWindow* preview = OpenFilePreview(reinterpret_cast<WindowHandle>(dialog), r.left, r.top,
                                             r.right - r.left, r.bottom - r.top, 1);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(preview));
    ShowFilePreview(preview, Fields.path);
    SetDlgItemTextA(dialog, NETIMAGE_SIGNAL_NAME, Fields.window->SignalNameText);
}

// The pane follows the area when the dialog moves.
void FollowArea(HWND dialog) {
    EditingWindow* preview = PreviewOf(dialog);
    if (!preview || !preview->Frame) return;
    RECT r = AreaOnScreen(dialog);
    SetWindowPos(reinterpret_cast<HWND>(preview->Frame), nullptr, r.left, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Close(HWND dialog) {
    EditingWindow* preview = PreviewOf(dialog);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    CloseFilePreview(preview);
    EndDialog(dialog, 0);
}

INT_PTR CALLBACK NetImageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: Init(dialog); return FALSE;
    case WM_MOVE: FollowArea(dialog); return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case DLG_ESCAPE: Close(dialog); return TRUE;
        default: return TRUE;   // Enter (DLG_CONFIRM) does nothing
        }
    default: return FALSE;
    }
}

}  // namespace

int RunNetImageDialog(EditingWindow* window, const char* path) {
    if (!window || !window->Frame || !path) return 0;
    Fields = {window, path};
    DialogBoxParamA(GetModuleHandleA(nullptr), "NetImage", reinterpret_cast<HWND>(window->Frame), NetImageProc,
                    LPARAM(CMD_NET_IMAGE));
    Fields = {};
    return 0;
}
