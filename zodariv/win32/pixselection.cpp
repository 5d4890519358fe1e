// "Select Pixel Array": a report list of every pixel array of the window's
// documents after the none row, the rows and texts of zodariv/pixellists.h;
// Confirm or a double click ends with the row's item (-1 for the none row).
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "zodariv/pixellists.h"
#include "zodariv/win32/pixoperationdialog.h"

namespace {

constexpr int kList = 1410, kConfirm = 1498;

struct PixSelectionState {
    std::vector<PixListRow> rows;
};

EditingWindow* pendingSelectionWindow;

void FillList(HWND dialog, PixSelectionState* s) {
    HWND list = GetDlgItem(dialog, kList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    static const char* const kHeads[kPixListColumns] = {"Seq", "Path", "Name", "Color Depth", "Pixel Size", "XY Position"};
    static const int kWidths[kPixListColumns] = {4, 28, 16, 13, 9, 8};
    const int w = LOWORD(GetDialogBaseUnits());
    for (int c = 0; c < kPixListColumns; c++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(kHeads[c]);
        column.cx = kWidths[c] * w;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, LPARAM(&column));
    }
    for (size_t r = 0; r < s->rows.size(); r++) {
        LVITEMA row = {};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = int(r);
        row.lParam = LPARAM(r);
        row.pszText = const_cast<char*>(s->rows[r].texts[0].c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&row));
        for (int c = 1; c < kPixListColumns; c++) {
            LVITEMA cell = {};
            cell.iSubItem = c;
            cell.pszText = const_cast<char*>(s->rows[r].texts[c].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, r, LPARAM(&cell));
        }
    }
}

void Confirm(HWND dialog, PixSelectionState* s) {
    const int at = int(SendDlgItemMessageA(dialog, kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (at < 0 || size_t(at) >= s->rows.size()) return;
    Cell* item = s->rows[size_t(at)].item;
    EndDialog(dialog, item ? reinterpret_cast<INT_PTR>(item) : -1);
}

INT_PTR CALLBACK PixSelectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<PixSelectionState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetDialogIcon(dialog);
        s = new PixSelectionState{PixSelectionRows(pendingSelectionWindow)};
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
        FillList(dialog, s);
        return TRUE;
    case WM_COMMAND:
        if (!s) return FALSE;
        if (IsEscapeCommand(LOWORD(wParam))) EndDialog(dialog, 0);
        else if (LOWORD(wParam) == kConfirm) Confirm(dialog, s);
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (s && header->idFrom == kList && header->code == NM_DBLCLK) Confirm(dialog, s);
        return FALSE;
    }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY: return FreeDialogState(dialog, s);
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunPixSelection(HWND parent, EditingWindow* window) {
    pendingSelectionWindow = window;
    const INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "PixSelection", parent, PixSelectionProc, 0);
    pendingSelectionWindow = nullptr;
    return answer;
}
