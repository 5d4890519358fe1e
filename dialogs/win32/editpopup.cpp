// EditPopupProc: the one-line editor that list dialogs open over a cell to
// edit it in place.
#include <windows.h>

#include <cstring>

#include "dialogs/win32/dialogs.h"
#include "resources/dialogbuttons.rh"
#include "resources/generaldialogs.rh"

namespace {


// Lays a single edit field over a cell and edits the text in the caller's buffer. The request's
// address comes with WM_INITDIALOG and stays in the dialog's user slot, from which each message
// fetches it, so the request must outlive the dialog. Confirming overwrites the buffer; Escape and
// a right click leave it as it was.
EditPopupRequest* RequestOf(HWND dialog) {
    return reinterpret_cast<EditPopupRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Sizes the field to the cell and the dialog around it, so that the field's
// client area starts at the cell's corner.
void PlaceOverCell(HWND dialog, const EditPopupRequest& r) {
    HWND edit = GetDlgItem(dialog, CELLEDIT_FIELD);
    RECT field;
    GetWindowRect(edit, &field);
    // The width follows the cell, but the height stays the field's own.
    int height = field.bottom - field.top, width = r.right - r.left;
    SetWindowPos(edit, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    RECT window;
    GetWindowRect(dialog, &window);
    POINT origin = {0, 0};
    ClientToScreen(edit, &origin);
    // dx and dy are the distance from the dialog's corner to the field's client area. With both 3,
    // a cell at (100, 50), 80 wide, and a field 16 high, the dialog goes to (97, 47) and measures
    // 86 by 22.
    int dx = origin.x - window.left, dy = origin.y - window.top;
    SetWindowPos(dialog, nullptr, r.left - dx, r.top - dy, width + 2 * dx, height + 2 * dy, SWP_NOZORDER);
}

}  // namespace

INT_PTR CALLBACK EditPopupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    EditPopupRequest* request = RequestOf(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        auto* r = reinterpret_cast<EditPopupRequest*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (!r) return TRUE;
        PlaceOverCell(dialog, *r);
        SetDlgItemTextA(dialog, CELLEDIT_FIELD, r->text ? r->text : "");
        SetFocus(GetDlgItem(dialog, CELLEDIT_FIELD));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case DLG_CONFIRM:
            if (request && request->text && request->size > 0) {
                // The length is taken after the copy, so it counts the cut text: with size 5,
                // "ABCDEFG" is stored as "ABCD" and ends the dialog with 4.
                GetDlgItemTextA(dialog, CELLEDIT_FIELD, request->text, request->size);
                EndDialog(dialog, INT_PTR(std::strlen(request->text)));
            } else {
                EndDialog(dialog, 0);
            }
            return TRUE;
        case IDCANCEL:
        case DLG_ESCAPE:
            EndDialog(dialog, -1);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_SETCURSOR:
        // A right click on the edit field goes to the field, not the dialog, but the WM_SETCURSOR
        // before it is passed up to the parent with the mouse message in its high word.
        if (HIWORD(lParam) != WM_RBUTTONDOWN) return FALSE;
        PostMessageA(dialog, WM_COMMAND, DLG_ESCAPE, 0);
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        PostMessageA(dialog, WM_COMMAND, DLG_ESCAPE, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
