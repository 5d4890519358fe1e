// The Edit Components dialog: every Component of the document in a row of
// a list view, a cell changed through the one-line cell editor opened over
// it, and the changed rows written back on Confirm as one undo step. The
// rows and the confirmation are the portable editcomponents.h's; this
// procedure only moves their texts.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/editcomponents.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "dialogs/win32/dialogs.h"

namespace {

constexpr int kList = 2870;
constexpr int kConfirm = 2981;
constexpr int kEscape = 39320;

struct EditComponentsState {
    EditingWindow* owner;
    int initialRow;
    std::vector<EditComponentRow> rows;
};

EditComponentsState* StateOf(HWND dialog) {
    return reinterpret_cast<EditComponentsState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void SetCell(HWND list, int item, int column, const std::string& text) {
    LVITEMA sub{};
    sub.iSubItem = column;
    sub.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(item), LPARAM(&sub));
}

void Fill(HWND dialog, EditComponentsState* s) {
    HWND list = GetDlgItem(dialog, kList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const bool schematic = s->owner->ActiveDataFile && DataFileKind(s->owner->ActiveDataFile) == kEditorSchematic;
    const char* headers[kEditComponentColumns] = {"", schematic ? "Symbol" : "Pattern", "Reference ID", "Type/Value",
                                                   "Modifier", "Part number", "Manufacturer", "Vendor", "Price",
                                                   "Description", schematic ? "Pattern" : "Symbol", "Rotation", "Flags"};
    const int widths[kEditComponentColumns] = {36, 64, 56, 80, 64, 64, 64, 64, 48, 120, 64, 52, 40};
    for (int c = 0; c < kEditComponentColumns; c++) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(headers[c]);
        column.cx = widths[c];
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), LPARAM(&column));
    }
    s->rows = EditComponentRows(s->owner->ActiveDataFile);
    for (size_t i = 0; i < s->rows.size(); i++) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(s->rows[i].cell[0].c_str());
        item.lParam = LPARAM(i);
        int at = int(SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item)));
        for (int c = 1; c < kEditComponentColumns; c++) SetCell(list, at, c, s->rows[i].cell[c]);
    }
    if (s->initialRow > 0 && s->initialRow <= int(s->rows.size())) {
        ListView_SetItemState(list, s->initialRow - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, s->initialRow - 1, FALSE);
    }
    if (CheckReadOnly(s->owner->ActiveDataFile, kReadOnlySilently)) EnableWindow(GetDlgItem(dialog, kConfirm), FALSE);
}

// A click on a cell opens the one-line editor over it.
void EditCellAt(HWND dialog, EditComponentsState* s) {
    HWND list = GetDlgItem(dialog, kList);
    LVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(list, &hit.pt);
    int item = int(SendMessageA(list, LVM_SUBITEMHITTEST, 0, LPARAM(&hit)));
    if (item < 0 || hit.iSubItem <= 0 || item >= int(s->rows.size())) {
        ErrorBeep();
        return;
    }
    RECT cell{};
    cell.top = hit.iSubItem;
    cell.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETSUBITEMRECT, WPARAM(item), LPARAM(&cell));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    char text[256];
    EditComponentRow& row = s->rows[size_t(item)];
    lstrcpynA(text, row.cell[hit.iSubItem].c_str(), sizeof text);
    EditPopupRequest request{cell.left, cell.top, cell.right, cell.bottom, text, int(sizeof text)};
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "Edit", dialog, EditPopupProc, LPARAM(&request)) < 0) return;
    if (SetEditComponentCell(&row, hit.iSubItem, text)) {
        SetCell(list, item, hit.iSubItem, row.cell[hit.iSubItem]);
        SetCell(list, item, 0, row.cell[0]);
    }
}

INT_PTR CALLBACK EditComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    EditComponentsState* s = StateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDialogIcon(dialog);
        Fill(dialog, reinterpret_cast<EditComponentsState*>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (s && header->idFrom == kList && header->code == NM_CLICK) {
            EditCellAt(dialog, s);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        if (!s) break;
        switch (LOWORD(wParam)) {
        case kConfirm: EndDialog(dialog, ConfirmEditComponents(s->owner->ActiveDataFile, s->rows)); return TRUE;
        case kEscape:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default:
            if (LOWORD(wParam) >= 10000 && LOWORD(wParam) <= 19999) PlayPeep();
            break;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

int OpenEditComponentsDialog(EditingWindow* window, int initialRow) {
    if (!window || !window->ActiveDataFile) return 0;
    EditComponentsState state{window, initialRow, {}};
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "EditComponents", frame, EditComponentsProc,
                                     LPARAM(&state));
    return answer > 0 ? int(answer) : 0;
}
