// The two pixel array list dialogs: "Select Pixel Array" (every pixel array
// of the window's documents after the none row, sortable by any column;
// Confirm or a double click ends with the row's item, -1 for the none row)
// and "Pixel Array StackUp" (the active document's pixel arrays in drawing
// order, reordered by dragging and stored on Confirm). Rows and texts come
// from zodariv/pixellists.h; both lists are drawn by the dialog and keep a
// layout for the program run that "&Save" writes to the settings.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "core/settings.h"
#include "core/sound.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/dragmarks.h"
#include "dialogs/win32/fields.h"
#include "commands/protocol.h"
#include "resources/pixeldialogs.rh"
#include "zodariv/pixellists.h"
#include "zodariv/win32/pixoperationdialog.h"

namespace {

constexpr int kMarkerHalf = 8;     // the drop marks are 16 pixels high
constexpr int kDragScroll = 16;    // pixels the list scrolls by while a drag is above or below it

// What tells the two dialogs apart.
struct PixListKind {
    bool stackup;
    const char* settingsKey;   // also the name in the Save question
    const char* heads[kPixListColumns];
};
const PixListKind kSelectionKind = {false, "Pix Selection", {"Seq", "Path", "Name", "Color Depth", "Pixel Size", "XY Position"}};
const PixListKind kStackupKind = {true, "Pix Stackup", {"Seq", "Name", "Color Depth", "Pixel Size", "Resolution", "XY Position"}};

// The remembered layouts, for the program run; read from the settings the
// first time a dialog opens.
PixListLayout selectionLayout, stackupLayout;

PixListLayout& LayoutOf(const PixListKind* kind) { return kind->stackup ? stackupLayout : selectionLayout; }

struct PixListDialog {
    const PixListKind* kind;
    EditingWindow* window;
    std::vector<PixListRow> rows;   // the list's item data is the index here
    bool ready = false;             // set once opening is over: moves and sizes count from then
    int dragRow = -1;               // the row being dragged, -1: no drag
    int markerRow = -1;
    RECT marker = {};
};

HWND ListOf(HWND dialog) { return GetDlgItem(dialog, PIX_ARRAY_LIST); }

int CharWidth() { return LOWORD(GetDialogBaseUnits()); }

void RecordRect(HWND dialog, PixListLayout* l) {
    RECT r;
    GetWindowRect(dialog, &r);
    l->rect[0] = r.left, l->rect[1] = r.top, l->rect[2] = r.right, l->rect[3] = r.bottom;
}

// The column widths and the horizontal scroll offset (2 minus row 0's x).
void RecordColumns(HWND dialog, PixListLayout* l) {
    HWND list = ListOf(dialog);
    for (int c = 0; c < kPixListColumns; c++) l->widths[c] = int32_t(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
    POINT origin = {};
    if (SendMessageA(list, LVM_GETITEMPOSITION, 0, LPARAM(&origin))) l->scroll = 2 - origin.x;
}

// The rows in the order of `rows`, each carrying its index.
void ShowRows(HWND dialog, const PixListDialog& s) {
    HWND list = ListOf(dialog);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t r = 0; r < s.rows.size(); r++) {
        LVITEMA row = {};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = int(r);
        row.lParam = LPARAM(r);
        row.pszText = const_cast<char*>(s.rows[r].texts[0].c_str());
        const int at = int(SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&row)));
        // The cells hold their texts as well, for whoever reads the list.
        for (int c = 1; c < kPixListColumns; c++) {
            LVITEMA cell = {};
            cell.iSubItem = c;
            cell.pszText = const_cast<char*>(s.rows[r].texts[c].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), LPARAM(&cell));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

int CALLBACK PixSelectionSortCompare(LPARAM first, LPARAM second, LPARAM dialog) {
    auto* s = reinterpret_cast<PixListDialog*>(GetWindowLongPtrA(HWND(dialog), DWLP_USER));
    if (!s || size_t(first) >= s->rows.size() || size_t(second) >= s->rows.size()) return 0;
    return ComparePixListRows(s->rows[size_t(first)], s->rows[size_t(second)], LayoutOf(s->kind).sort);
}

void SortRows(HWND dialog) { SendMessageA(ListOf(dialog), LVM_SORTITEMS, WPARAM(dialog), LPARAM(PixSelectionSortCompare)); }

void AddColumns(HWND dialog, const PixListDialog& s) {
    HWND list = ListOf(dialog);
    const PixListLayout& l = LayoutOf(s.kind);
    for (int c = 0; c < kPixListColumns; c++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(s.kind->heads[c]);
        column.cx = l.widths[c];
        SendMessageA(list, LVM_INSERTCOLUMNA, c, LPARAM(&column));
    }
}

// The row's item data in list order, -1 for none.
int RowAt(HWND dialog, int listIndex) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = listIndex;
    if (!SendMessageA(ListOf(dialog), LVM_GETITEMA, 0, LPARAM(&item))) return -1;
    return int(item.lParam);
}

// Row height: the dialog base unit, 18 where it is 20.
int RowHeight() {
    const int unit = HIWORD(GetDialogBaseUnits());
    return unit == 20 ? 18 : unit;
}

// Black on white, one average character in from the column's edge (Seq
// right-aligned); a selected row inverted.
void DrawRow(HWND dialog, const PixListDialog& s, const DRAWITEMSTRUCT* draw) {
    const size_t index = size_t(draw->itemData);
    if (index >= s.rows.size()) return;
    HDC dc = draw->hDC;
    RECT r = draw->rcItem;
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HFONT font = HFONT(SendMessageA(ListOf(dialog), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const int w = CharWidth();
    int left = r.left;
    for (int c = 0; c < kPixListColumns; c++) {
        const int width = int(SendMessageA(ListOf(dialog), LVM_GETCOLUMNWIDTH, c, 0));
        RECT cell = {left + w, r.top, left + width - w, r.bottom};
        const std::string& text = s.rows[index].texts[c];
        DrawTextA(dc, text.c_str(), int(text.size()), &cell,
                  (c == 0 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += width;
    }
    if (oldFont) SelectObject(dc, oldFont);
    if (draw->itemState & ODS_SELECTED) InvertRect(dc, &r);
}

// Escape at the bottom-right corner, Save and Confirm to its left on the
// same line, the list keeping its top-left corner and filling the rest.
void LayOut(HWND dialog, int width, int height) {
    const int unit = CharWidth(), vunit = HIWORD(GetDialogBaseUnits());
    RECT b;
    GetWindowRect(GetDlgItem(dialog, DLG_ESCAPE), &b);
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    const int y = height - vunit / 2 - bh;
    MoveWindow(GetDlgItem(dialog, DLG_ESCAPE), width - unit - bw, y, bw, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, PIX_LIST_SAVE), width - 2 * (unit + bw), y, bw, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, PIX_LIST_CONFIRM), width - 3 * (unit + bw), y, bw, bh, TRUE);
    RECT list;
    GetWindowRect(ListOf(dialog), &list);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
    MoveWindow(ListOf(dialog), list.left, list.top, width - unit - list.left, y - vunit / 2 - list.top, TRUE);
}

void Save(HWND dialog, PixListDialog* s) {
    const std::string question = PixListSaveQuestion(s->kind->settingsKey);
    if (MessageBoxA(dialog, question.c_str(), "Save Setup Warning", MB_YESNOCANCEL) != IDYES) return;
    PixListLayout& l = LayoutOf(s->kind);
    RecordRect(dialog, &l);
    RecordColumns(dialog, &l);
    SetSetting(s->kind->settingsKey, WritePixListLayout(l).c_str());
    EnableWindow(GetDlgItem(dialog, PIX_LIST_SAVE), FALSE);
}

void Finish(HWND dialog, PixListDialog* s, INT_PTR answer) {
    RecordColumns(dialog, &LayoutOf(s->kind));
    EndDialog(dialog, answer);
}

// Select Pixel Array: the first selected row in list order.
void ConfirmSelection(HWND dialog, PixListDialog* s) {
    const int at = int(SendMessageA(ListOf(dialog), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    const int row = at < 0 ? -1 : RowAt(dialog, at);
    if (row < 0 || size_t(row) >= s->rows.size()) {
        MessageBoxA(dialog, "No items have been selected.\n\nPlease make a selection", "Pix Selection", MB_OK);
        return;
    }
    Cell* item = s->rows[size_t(row)].item;
    Finish(dialog, s, item ? reinterpret_cast<INT_PTR>(item) : -1);
}

// ---- Dragging a StackUp row. The marks are drawn inverted into the list,
// so they are taken off before the list scrolls or redraws.

void BeginDrag(HWND dialog, PixListDialog* s, int row) {
    if (row < 0 || row >= int(s->rows.size())) return;
    s->dragRow = row;
    s->markerRow = -1;
    s->marker = BeginListDragMarks(dialog, ListOf(dialog), kMarkerHalf);
}

// The pointer at `p` (list client coordinates): above or below the rows the
// list scrolls; over a row the marks jump to its top + 8.
void MoveDrag(HWND dialog, PixListDialog* s, POINT p) {
    MoveListDragMarks(ListOf(dialog), p, kDragScroll, kMarkerHalf, 0, &s->marker, &s->markerRow);
}

// The marks go; with `drop` the dragged row follows the row under the
// marks' centre. Released outside any row: the order stays.
void EndDrag(HWND dialog, PixListDialog* s, bool drop) {
    if (s->dragRow < 0) return;
    HWND list = ListOf(dialog);
    const int from = s->dragRow;
    s->dragRow = -1;
    XorDrawDragMarks(list, &s->marker, nullptr);
    if (GetCapture() == dialog) ReleaseCapture();
    if (!drop) return;
    LVHITTESTINFO hit = {};
    hit.pt = {2, (s->marker.top + s->marker.bottom) / 2};
    const int target = int(SendMessageA(list, LVM_HITTEST, 0, LPARAM(&hit)));
    if (target < 0 || target == from) return;
    MovePixListRow(&s->rows, from, target);
    ShowRows(dialog, *s);
}

// A right or double click on no visible row: the error beep.
void ClickOnList(HWND dialog, PixListDialog* s, const NMHDR* note) {
    LVHITTESTINFO hit = {};
    GetCursorPos(&hit.pt);
    ScreenToClient(note->hwndFrom, &hit.pt);
    const int at = int(SendMessageA(note->hwndFrom, LVM_HITTEST, 0, LPARAM(&hit)));
    if (s->kind->stackup) {
        if (at < 0) ErrorBeep();
    } else if (note->code == NM_DBLCLK && at >= 0) {
        ConfirmSelection(dialog, s);
    }
}

// `window` comes as the init parameter.
void Open(HWND dialog, const PixListKind* kind, EditingWindow* window) {
    SetDialogIcon(dialog);
    PixListLayout& l = LayoutOf(kind);
    if (l.rect[2] <= l.rect[0]) {
        char text[256] = {};
        GetSetting(kind->settingsKey, text, sizeof text);
        ReadPixListLayout(text, &l);
    }
    if (l.rect[2] > l.rect[0]) MoveWindow(dialog, l.rect[0], l.rect[1], l.rect[2] - l.rect[0], l.rect[3] - l.rect[1], FALSE);
    UsePixListDefaults(&l, kind->stackup, CharWidth());
    auto* s = new PixListDialog{kind, window, kind->stackup ? PixStackupRows(window) : PixSelectionRows(window)};
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
    SendMessageA(ListOf(dialog), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    AddColumns(dialog, *s);
    ShowRows(dialog, *s);
    if (!kind->stackup) SortRows(dialog);
    SendMessageA(ListOf(dialog), LVM_SCROLL, l.scroll, 0);
    EnableWindow(GetDlgItem(dialog, PIX_LIST_SAVE), FALSE);
    FocusControl(dialog, DLG_ESCAPE);
    s->ready = true;
}

INT_PTR PixListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const PixListKind* kind) {
    auto* s = reinterpret_cast<PixListDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: Open(dialog, kind, reinterpret_cast<EditingWindow*>(lParam)); return FALSE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlID != PIX_ARRAY_LIST) return FALSE;
        measure->itemHeight = UINT(RowHeight());
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s || draw->CtlID != PIX_ARRAY_LIST) return FALSE;
        DrawRow(dialog, *s, draw);
        RecordColumns(dialog, &LayoutOf(s->kind));
        return TRUE;
    }
    case WM_MOVE:
        if (s && s->ready) RecordRect(dialog, &LayoutOf(s->kind));
        return FALSE;
    case WM_SIZE:
        if (!s || !s->ready) return FALSE;
        LayOut(dialog, LOWORD(lParam), HIWORD(lParam));
        RecordRect(dialog, &LayoutOf(s->kind));
        EnableWindow(GetDlgItem(dialog, PIX_LIST_SAVE), TRUE);
        return FALSE;
    case WM_MOUSEMOVE:
        if (s && s->dragRow >= 0) {
            POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
            MapWindowPoints(dialog, ListOf(dialog), &p, 1);
            MoveDrag(dialog, s, p);
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (s && s->dragRow >= 0) EndDrag(dialog, s, true);
        return FALSE;
    case WM_CAPTURECHANGED:   // the capture went elsewhere: the drag is off
        if (s && s->dragRow >= 0 && HWND(lParam) != dialog) EndDrag(dialog, s, false);
        return FALSE;
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != PIX_ARRAY_LIST) return FALSE;
        if (note->code == LVN_BEGINDRAG && s->kind->stackup) BeginDrag(dialog, s, RowAt(dialog, reinterpret_cast<NMLISTVIEW*>(lParam)->iItem));
        else if (note->code == LVN_COLUMNCLICK) {
            // StackUp keeps its rows in stacking order; only the state is kept.
            PixListLayout& l = LayoutOf(s->kind);
            l.sort = ClickPixListHeader(l.sort, reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
            if (!s->kind->stackup) SortRows(dialog);
        } else if (note->code == NM_RCLICK || note->code == NM_DBLCLK) ClickOnList(dialog, s, note);
        return FALSE;
    }
    case WM_COMMAND: {
        if (!s) return FALSE;
        const int id = LOWORD(wParam);
        if (IsEscapeCommand(id)) Finish(dialog, s, 0);
        else if (id == PIX_LIST_SAVE) Save(dialog, s);
        else if (id == PIX_LIST_CONFIRM && !s->kind->stackup) ConfirmSelection(dialog, s);
        else if (id == PIX_LIST_CONFIRM) {
            if (ConfirmPixStackup(s->window, s->rows)) InvalidateView(s->window);
            Finish(dialog, s, 1);
        }
        return TRUE;
    }
    case WM_CLOSE:
        if (s) Finish(dialog, s, 0);
        return TRUE;
    case WM_DESTROY: return FreeDialogState(dialog, s);
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK PixSelectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PixListProc(dialog, message, wParam, lParam, &kSelectionKind);
}

INT_PTR CALLBACK PixStackupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PixListProc(dialog, message, wParam, lParam, &kStackupKind);
}

INT_PTR RunPixSelection(HWND parent, EditingWindow* window) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), "PixSelection", parent, PixSelectionProc, LPARAM(window));
}

INT_PTR RunPixStackup(HWND parent, EditingWindow* window) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), "PixStackup", parent, PixStackupProc, LPARAM(window));
}
