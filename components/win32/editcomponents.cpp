// The Edit Components dialog: every Component of the document in a row of
// a list view, a cell changed in the edit field laid over it, and the
// changed rows written back on Confirm as one undo step. The rows, their
// icons and order, the cell cursor's walk and the confirmation are the
// portable editcomponents.h's; this procedure moves their texts, keeps the
// edit field on its cell, turns Tab and the arrows into cell moves through
// a keyboard hook, and highlights the selected Component in the drawing.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/editcomponents.h"
#include "components/listgeometry.h"
#include "components/parameternames.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "nets/highlight.h"
#include "resources/dialogbuttons.rh"
#include "resources/components.rh"

namespace {

const char kGeometryKey[] = "Edit Components Box";
constexpr UINT kMsgShowCellCursor = WM_APP + 1;   // the pointer onto the keyboard cell, once the list has moved

// A cell of the list: row << 16 | column; 0 for none.
inline int CellOf(int row, int column) { return row << 16 | column; }
inline int RowOfCell(int cell) { return cell >> 16; }
inline int ColumnOfCell(int cell) { return cell & 0xFFFF; }

struct EditComponentsState {
    EditingWindow* owner;
    int initialRow;
    std::vector<EditComponentRow> rows;
    HWND dialog = nullptr;
    int editCell = 0;      // the cell whose edit field is open
    int keyCell = 0;       // the cell the keyboard points at
    int lastCell = 0;      // the cell edited last
    int highlighted = 0;   // the highlighted Component's index + 1
    int shownHighlight = 0;
    HIMAGELIST icons = nullptr;
    HWND list = nullptr;   // the list view, from the start to the end of the dialog
    HWND edit = nullptr;   // the edit field laid over a cell
    HHOOK hook = nullptr;  // the keyboard hook turning Tab and the arrows into cell moves
};

// A keyboard hook procedure is called without a parameter of ours, so it
// finds the open dialog's record here. One dialog at a time: set from the
// dialog's start to its end, and a second opening is refused meanwhile.
EditComponentsState* TheHookedDialog = nullptr;

// The geometry for the program run, not for one dialog: the first opening
// reads the setting, later openings start where the last one ended.
ListGeometry TheGeometry;
bool TheGeometryRead = false;

void BaseUnits(HWND dialog, int* b, int* v) {
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    *b = units.right;
    *v = units.bottom;
}

std::vector<int> DefaultWidths(HWND dialog) {
    int b, v;
    BaseUnits(dialog, &b, &v);
    const int u = b;   // the horizontal dialog base unit in pixels
    std::vector<int> w = {GetSystemMetrics(SM_CXSMICON) + 4, 8 * u, 6 * u};
    for (int c = 3; c <= 9; c++) w.push_back(12 * u);
    w.push_back(10 * u);
    w.push_back(7 * u);
    w.push_back(5 * u);
    return w;
}

std::vector<int> ColumnWidths(HWND list) {
    std::vector<int> widths;
    for (int c = 0; c < kEditComponentColumns; c++) widths.push_back(ListView_GetColumnWidth(list, c));
    return widths;
}

// The list's horizontal scroll in pixels.
int ListScroll(HWND list) { return GetScrollPos(list, SB_HORZ); }

EditComponentRow* RowAt(EditComponentsState* s, int item) {
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    if (!ListView_GetItem(s->list, &it) || it.lParam < 0 || size_t(it.lParam) >= s->rows.size()) return nullptr;
    return &s->rows[size_t(it.lParam)];
}

int ItemOfIndex(HWND list, int index) {
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = index;
    return int(SendMessageA(list, LVM_FINDITEMA, WPARAM(-1), LPARAM(&find)));
}

void SetCell(HWND list, int item, int column, const std::string& text) {
    LVITEMA sub{};
    sub.iSubItem = column;
    sub.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(item), LPARAM(&sub));
}

// The cell's rectangle in the list's client coordinates.
RECT CellRect(HWND list, int cell) {
    RECT r{};
    r.top = ColumnOfCell(cell);
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETSUBITEMRECT, WPARAM(RowOfCell(cell)), LPARAM(&r));
    return r;
}

void MovePointerToCell(HWND list, int cell) {
    RECT r = CellRect(list, cell);
    POINT p = {r.left + 16, r.bottom - 1};
    ClientToScreen(list, &p);
    SetCursorPos(p.x, p.y);
}

// Lays the edit field over its cell; false when the cell is no longer
// inside the list's view.
bool PlaceEditField(HWND dialog, EditComponentsState* s, int cell) {
    RECT r = CellRect(s->list, cell), client, field;
    GetClientRect(s->list, &client);
    GetWindowRect(s->edit, &field);
    const int height = field.bottom - field.top;
    POINT at = {r.left, (r.top + r.bottom - height) / 2};
    ClientToScreen(s->list, &at);
    ScreenToClient(dialog, &at);
    SetWindowPos(s->edit, HWND_TOP, at.x, at.y, r.right - r.left, height, SWP_NOACTIVATE);
    return r.left >= client.left && r.right <= client.right + 4 && r.top >= client.top && r.bottom <= client.bottom;
}

void OpenCell(HWND dialog, EditComponentsState* s, int cell, bool fromKeyboard) {
    EditComponentRow* row = RowAt(s, RowOfCell(cell));
    const int column = ColumnOfCell(cell);
    if (!row || column <= 0 || column >= kEditComponentColumns) return;
    ListView_EnsureVisible(s->list, RowOfCell(cell), FALSE);
    PlaceEditField(dialog, s, cell);
    SetWindowTextA(s->edit, row->cell[column].substr(0, 255).c_str());
    SendMessageA(s->edit, EM_SETSEL, 0, -1);
    SendMessageA(s->edit, EM_SETMODIFY, FALSE, 0);
    s->editCell = cell;
    ShowWindow(s->edit, SW_SHOW);
    SetFocus(s->edit);
    if (fromKeyboard) {
        RECT f;
        GetWindowRect(s->edit, &f);
        SetCursorPos(f.left + 16, f.bottom - 4);
    }
}

// The edit field lost the focus: its text goes into the cell.
void CommitCell(EditComponentsState* s) {
    const int cell = s->editCell;
    if (!cell) return;
    s->editCell = 0;
    char text[256];
    GetWindowTextA(s->edit, text, sizeof text);
    ShowWindow(s->edit, SW_HIDE);
    s->lastCell = cell;
    EditComponentRow* row = RowAt(s, RowOfCell(cell));
    if (!row || !SetEditComponentCell(row, ColumnOfCell(cell), text)) return;
    SetCell(s->list, RowOfCell(cell), ColumnOfCell(cell), row->cell[ColumnOfCell(cell)]);
    SetCell(s->list, RowOfCell(cell), 0, row->cell[0]);
}

// Escape in the field: its text back from the cell, then committed
// unchanged as the list takes the focus.
void CancelCell(EditComponentsState* s) {
    EditComponentRow* row = RowAt(s, RowOfCell(s->editCell));
    if (row) SetWindowTextA(s->edit, row->cell[ColumnOfCell(s->editCell)].c_str());
    SendMessageA(s->edit, EM_SETSEL, 0, -1);
    SendMessageA(s->edit, EM_SETMODIFY, FALSE, 0);
    RECT f;
    POINT p;
    GetWindowRect(s->edit, &f);
    if (GetCursorPos(&p) && p.y >= f.top && p.y < f.bottom) SetCursorPos(f.left + 16, (f.top + f.bottom) / 2);
    SetFocus(s->list);
}

// A header click or the dialog's end: the open edit is dropped unstored.
void DropCell(EditComponentsState* s) {
    s->editCell = 0;
    ShowWindow(s->edit, SW_HIDE);
}

void SelectItem(HWND list, int item) {
    ListView_SetItemState(list, item, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A click on the list: the row under the pointer is selected, and the cell
// under it opened (none right of the last column).
void ClickList(HWND dialog, EditComponentsState* s) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(s->list, &p);
    const int top = ListView_GetTopIndex(s->list);
    const int last = top + ListView_GetCountPerPage(s->list) + 1;
    int item = -1;
    RECT bounds{};
    for (int i = top; i <= last && i < ListView_GetItemCount(s->list); i++) {
        RECT r;
        if (ListView_GetItemRect(s->list, i, &r, LVIR_BOUNDS) && p.y >= r.top && p.y < r.bottom) {
            item = i;
            bounds = r;
            break;
        }
    }
    if (item < 0) {
        ErrorBeep();
        return;
    }
    SelectItem(s->list, item);
    s->keyCell = 0;
    std::vector<int> widths = ColumnWidths(s->list);
    const int column = EditColumnAt(widths.data(), kEditComponentColumns, p.x - bounds.left);
    if (column > 0) OpenCell(dialog, s, CellOf(item, column), false);
}

// Up, Down, Backspace and Space in the list: the cell cursor moves, shown
// by the mouse pointer.
void WalkCell(EditComponentsState* s, WORD key) {
    int cell = s->keyCell ? s->keyCell : s->lastCell;
    int row = RowOfCell(cell), column = ColumnOfCell(cell);
    std::vector<int> widths = ColumnWidths(s->list);
    RECT client;
    GetClientRect(s->list, &client);
    int first, lastColumn;
    VisibleEditColumns(widths.data(), kEditComponentColumns, ListScroll(s->list), client.right, &first, &lastColumn);
    EditCellKey move = key == VK_UP ? kCellUp : key == VK_DOWN ? kCellDown : key == VK_BACK ? kCellLeft : kCellRight;
    if (!MoveEditCell(move, ListView_GetItemCount(s->list), first, lastColumn, &row, &column)) {
        ErrorBeep();
        return;
    }
    s->keyCell = CellOf(row, column);
    // The list moves its selection on Up and Down itself, after this notice;
    // a wrap of Space or Backspace selects the row here.
    if (row != RowOfCell(cell) && move != kCellUp && move != kCellDown) {
        ListView_EnsureVisible(s->list, row, FALSE);
        SelectItem(s->list, row);
    }
    PostMessageA(s->dialog, kMsgShowCellCursor, 0, 0);
}

void InjectKey(WORD key, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

void PressKey(WORD key) {
    InjectKey(key, false);
    InjectKey(key, true);
}

LRESULT CALLBACK EditComponentsKeyHook(int code, WPARAM wParam, LPARAM lParam) {
    const EditComponentsState* s = TheHookedDialog;
    const bool keyUp = (lParam & 0x80000000) != 0;
    if (!s || code != HC_ACTION || keyUp) return CallNextHookEx(s ? s->hook : nullptr, code, wParam, lParam);
    HWND focus = GetFocus();
    if (focus && focus == s->edit) {
        if (wParam == VK_TAB) {
            if (GetAsyncKeyState(VK_TAB) & 0x8000) InjectKey(VK_TAB, true);
            PressKey(VK_RETURN);
            PressKey(GetKeyState(VK_SHIFT) & 0x8000 ? VK_BACK : VK_SPACE);
            PressKey(VK_RETURN);
            return 1;
        }
        if (wParam == VK_UP || wParam == VK_DOWN) {
            PressKey(VK_RETURN);
            PressKey(WORD(wParam));
            PressKey(VK_RETURN);
            return 1;
        }
    } else if (focus && focus == s->list) {
        if (wParam == VK_RIGHT || wParam == VK_LEFT) {
            PressKey(wParam == VK_RIGHT ? VK_SPACE : VK_BACK);
            return 1;
        }
    }
    return CallNextHookEx(s->hook, code, wParam, lParam);
}

// ---- Order

int CALLBACK EditComponentsSortCompare(LPARAM first, LPARAM second, LPARAM dialog) {
    EditComponentsState* s = DialogState<EditComponentsState>(reinterpret_cast<HWND>(dialog));
    if (!s || size_t(first) >= s->rows.size() || size_t(second) >= s->rows.size()) return 0;
    const int sort = TheGeometry.sort;
    return CompareEditComponentRows(s->rows[size_t(first)], s->rows[size_t(second)], sort & kSortColumnMask,
                                    (sort & kSortDescending) != 0);
}

void SortRows(EditComponentsState* s) { ListView_SortItems(s->list, EditComponentsSortCompare, LPARAM(s->dialog)); }

// ---- Highlight

void ShowHighlight(EditComponentsState* s) {
    if (s->highlighted == s->shownHighlight) return;
    s->shownHighlight = s->highlighted;
    HighlightComponentByIndex(s->owner, s->highlighted - 1);
}

void ClearHighlight(EditComponentsState* s) {
    if (!s->shownHighlight) return;
    s->highlighted = 0;
    ShowHighlight(s);
}

void OnItemChanged(EditComponentsState* s, const NMLISTVIEW* change) {
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
        const int previous = s->highlighted ? ItemOfIndex(s->list, s->highlighted - 1) : -1;
        if (previous >= 0 && previous != change->iItem) {
            s->highlighted = 0;
            ListView_SetItemState(s->list, previous, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
        if (s->keyCell) s->keyCell = CellOf(change->iItem, ColumnOfCell(s->keyCell));
        s->highlighted = int(change->lParam) + 1;
    }
    ShowHighlight(s);
}

// ---- Opening, layout, saving

void Fill(EditComponentsState* s) {
    ListView_SetExtendedListViewStyle(s->list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    Cell* document = s->owner->ActiveDataFile;
    const int kind = document ? DataFileKind(document) : 0;
    const bool schematic = kind == kEditorSchematic;
    ParameterNameFields names = ComponentParametersValues(kind);
    std::string headers[kEditComponentColumns] = {"", schematic ? "Symbol" : "Pattern"};
    for (int f = 1; f <= 8; f++) headers[1 + f] = names.text[f];
    headers[10] = schematic ? "Pattern" : "Symbol";
    headers[kEditColumnRotation] = "Rotation";
    headers[kEditColumnFlags] = "Flags";
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    s->icons = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, kEditComponentIconCount, 0);
    for (const char* code : kEditComponentIconCodes) {
        const std::string name = std::string("C") + code;
        HICON icon = HICON(LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_ICON, cx, cy, 0));
        ImageList_AddIcon(s->icons, icon);
        if (icon) DestroyIcon(icon);
    }
    ListView_SetImageList(s->list, s->icons, LVSIL_SMALL);
    for (int c = 0; c < kEditComponentColumns; c++) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(headers[c].c_str());
        column.cx = TheGeometry.widths[size_t(c)];
        column.iSubItem = c;
        SendMessageA(s->list, LVM_INSERTCOLUMNA, WPARAM(c), LPARAM(&column));
    }
    s->rows = EditComponentRows(document);
    for (size_t i = 0; i < s->rows.size(); i++) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(s->rows[i].cell[0].c_str());
        item.iImage = EditComponentIconIndex(s->rows[i]);
        item.lParam = LPARAM(i);
        const int at = int(SendMessageA(s->list, LVM_INSERTITEMA, 0, LPARAM(&item)));
        for (int c = 1; c < kEditComponentColumns; c++) SetCell(s->list, at, c, s->rows[i].cell[c]);
    }
    if (TheGeometry.scroll) ListView_Scroll(s->list, TheGeometry.scroll, 0);
    if (TheGeometry.sort) SortRows(s);
    const int n = s->initialRow;
    if (n > 0 && n <= int(s->rows.size())) {
        const int item = ItemOfIndex(s->list, n - 1);
        const int below = item + ListView_GetCountPerPage(s->list) / 2;
        ListView_EnsureVisible(s->list, below < int(s->rows.size()) ? below : int(s->rows.size()) - 1, FALSE);
        ListView_EnsureVisible(s->list, item, FALSE);
        SelectItem(s->list, item);
        s->lastCell = CellOf(item, kEditColumnName + 1);
    }
}

void InitDialog(HWND dialog, EditComponentsState* s) {
    SetDialogIcon(dialog);
    s->dialog = dialog;
    s->list = GetDlgItem(dialog, EDIT_COMPONENTS_LIST);
    s->edit = GetDlgItem(dialog, EDIT_COMPONENTS_EDIT);
    TheHookedDialog = s;
    s->hook = SetWindowsHookExA(WH_KEYBOARD, EditComponentsKeyHook, nullptr, GetCurrentThreadId());
    ShowWindow(s->edit, SW_HIDE);
    if (!TheGeometryRead) {
        TheGeometryRead = true;
        ReadListGeometry(kGeometryKey, 4, kEditComponentColumns, &TheGeometry);
    }
    const std::vector<int>& r = TheGeometry.rect;
    if (r.size() == 4 && r[2] > r[0] && r[3] > r[1])
        SetWindowPos(dialog, nullptr, r[0], r[1], r[2] - r[0], r[3] - r[1], SWP_NOZORDER | SWP_NOACTIVATE);
    bool any = TheGeometry.scroll || TheGeometry.sort;
    for (int w : TheGeometry.widths) any = any || w;
    if (!any || TheGeometry.widths.size() != size_t(kEditComponentColumns)) {
        TheGeometry.scroll = 0;
        TheGeometry.sort = 0;
        TheGeometry.widths = DefaultWidths(dialog);
    }
    Fill(s);
    if (CheckReadOnly(s->owner->ActiveDataFile, kReadOnlySilently)) EnableWindow(GetDlgItem(dialog, EDIT_COMPONENTS_CONFIRM), FALSE);
    EnableWindow(GetDlgItem(dialog, EDIT_COMPONENTS_SAVE), FALSE);
    FocusControl(dialog, DLG_ESCAPE);
}

// The buttons on one line at the bottom, "&Escape" at the right and
// "&Save" between the two; the list fills the rest.
void Layout(HWND dialog, EditComponentsState* s) {
    RECT client;
    GetClientRect(dialog, &client);
    int b, v;
    BaseUnits(dialog, &b, &v);
    RECT escape = ControlRect(dialog, DLG_ESCAPE), confirm = ControlRect(dialog, EDIT_COMPONENTS_CONFIRM), save = ControlRect(dialog, EDIT_COMPONENTS_SAVE);
    const int bw = escape.right - escape.left, bh = escape.bottom - escape.top;
    const int y = client.bottom - v / 2 - bh;
    MoveWindow(GetDlgItem(dialog, DLG_ESCAPE), client.right - b - bw, y, bw, bh, TRUE);
    MoveWindow(GetDlgItem(dialog, EDIT_COMPONENTS_CONFIRM), confirm.left, y, confirm.right - confirm.left, bh, TRUE);
    const int sw = save.right - save.left;
    MoveWindow(GetDlgItem(dialog, EDIT_COMPONENTS_SAVE), (confirm.right + client.right - b - bw - sw) / 2, y, sw, bh, TRUE);
    RECT list = ControlRect(dialog, EDIT_COMPONENTS_LIST);
    MoveWindow(s->list, list.left, list.top, client.right - b - list.left, y - v / 2 - list.top, TRUE);
}

void RecordGeometry(HWND dialog, EditComponentsState* s) {
    RECT r;
    GetWindowRect(dialog, &r);
    TheGeometry.rect = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
    TheGeometry.widths = ColumnWidths(s->list);
    TheGeometry.scroll = ListScroll(s->list);
}

void Save(HWND dialog, EditComponentsState* s) {
    const int answer = MessageBoxA(dialog, SaveSetupQuestion("Edit Components").c_str(), "Save Setup Warning", MB_YESNOCANCEL);
    if (answer != IDYES) return;
    RecordGeometry(dialog, s);
    SaveListGeometry(kGeometryKey, TheGeometry);
    EnableWindow(GetDlgItem(dialog, EDIT_COMPONENTS_SAVE), FALSE);
}

void EndEditComponents(HWND dialog, EditComponentsState* s, INT_PTR answer) {
    DropCell(s);
    RecordGeometry(dialog, s);
    if (s->hook) UnhookWindowsHookEx(s->hook);
    s->hook = nullptr;
    TheHookedDialog = nullptr;
    ListView_SetImageList(s->list, nullptr, LVSIL_SMALL);
    if (s->icons) ImageList_Destroy(s->icons);
    s->icons = nullptr;
    s->list = s->edit = nullptr;
    EndDialog(dialog, answer);
}

// Enter: with the field open it is committed; in the list the cell of the
// field, the keyboard or the last edit is opened.
void OnEnter(HWND dialog, EditComponentsState* s) {
    HWND focus = GetFocus();
    if (focus == s->edit) {
        RECT f;
        POINT p;
        GetWindowRect(s->edit, &f);
        if (GetCursorPos(&p) && p.y >= f.top && p.y < f.bottom) SetCursorPos(f.left + 16, f.bottom - 4);
        SetFocus(s->list);
        return;
    }
    if (focus != s->list) return;
    const int cell = s->editCell ? s->editCell : s->keyCell ? s->keyCell : s->lastCell;
    s->keyCell = 0;
    if (cell) OpenCell(dialog, s, cell, true);
}

BOOL OnNotify(HWND dialog, EditComponentsState* s, const NMHDR* header) {
    if (header->idFrom != EDIT_COMPONENTS_LIST) return FALSE;
    switch (header->code) {
    case LVN_ITEMCHANGED: OnItemChanged(s, reinterpret_cast<const NMLISTVIEW*>(header)); return TRUE;
    case NM_CLICK: ClickList(dialog, s); return TRUE;
    case LVN_COLUMNCLICK:
        DropCell(s);
        TheGeometry.sort = NextListSortWord(TheGeometry.sort, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        SortRows(s);
        return TRUE;
    case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
        if (key == VK_UP || key == VK_DOWN || key == VK_BACK || key == VK_SPACE) WalkCell(s, key);
        return TRUE;
    }
    case NM_CUSTOMDRAW: {
        const auto* draw = reinterpret_cast<const NMLVCUSTOMDRAW*>(header);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT && s->editCell && !PlaceEditField(dialog, s, s->editCell))
            SetFocus(s->list);   // the cell scrolled away: committed
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, CDRF_DODEFAULT);
        return TRUE;
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK EditComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    EditComponentsState* s = DialogState<EditComponentsState>(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitDialog(dialog, reinterpret_cast<EditComponentsState*>(lParam));
        return FALSE;
    case WM_NOTIFY: return s ? OnNotify(dialog, s, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_SIZE:
        if (s && s->list) {
            Layout(dialog, s);
            EnableWindow(GetDlgItem(dialog, EDIT_COMPONENTS_SAVE), TRUE);
        }
        return TRUE;
    case kMsgShowCellCursor:
        if (s && s->list && s->keyCell) {
            ListView_EnsureVisible(s->list, RowOfCell(s->keyCell), FALSE);
            MovePointerToCell(s->list, s->keyCell);
        }
        return TRUE;
    case WM_MOVE:
        if (s && s->list) {
            RECT r;
            GetWindowRect(dialog, &r);
            TheGeometry.rect = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
        }
        return TRUE;
    case WM_COMMAND: {
        if (!s) break;
        const int id = LOWORD(wParam);
        if (id == EDIT_COMPONENTS_EDIT) {
            if (HIWORD(wParam) == EN_KILLFOCUS) CommitCell(s);
            return TRUE;
        }
        switch (id) {
        case DLG_CONFIRM: OnEnter(dialog, s); return TRUE;
        case EDIT_COMPONENTS_CONFIRM: {
            if (GetFocus() == s->edit) SetFocus(s->list);   // the open cell counts
            ClearHighlight(s);
            EndEditComponents(dialog, s, ConfirmEditComponents(s->owner->ActiveDataFile, s->rows));
            return TRUE;
        }
        case EDIT_COMPONENTS_SAVE: Save(dialog, s); return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL:
            ClearHighlight(s);
            if (s->editCell && GetFocus() == s->edit) {
                CancelCell(s);
                return TRUE;
            }
            EndEditComponents(dialog, s, 0);
            return TRUE;
        default:
            if (id >= 10000 && id <= 19999) PlayPeep();
            break;
        }
        break;
    }
    default: break;
    }
    return FALSE;
}

}  // namespace

int OpenEditComponentsDialog(EditingWindow* window, int initialRow) {
    if (!window || !window->ActiveDataFile || TheHookedDialog) return 0;
    EditComponentsState state{window, initialRow, {}};
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "EditComponents", frame, EditComponentsProc,
                                     LPARAM(&state));
    // A dialog destroyed with its owner ends without EndEditComponents; its
    // hook must not outlive the record it reads.
    if (TheHookedDialog == &state) {
        if (state.hook) UnhookWindowsHookEx(state.hook);
        TheHookedDialog = nullptr;
    }
    return answer > 0 ? int(answer) : 0;
}
