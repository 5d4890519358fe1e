// UserPreferencesProc: moves the setting rows into the list view and the
// two fields and back; userpreferences.cpp decides what is listed and what
// Confirm writes.
#include "shell/win32/userpreferences.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/sound.h"
#include "dialogs/win32/fields.h"
#include "resources/dialogbuttons.rh"
#include "resources/generaldialogs.rh"
#include "shell/userpreferences.h"
#include "shell/win32/frame.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

namespace {


// Fills a list view with the preference rows, lets the selected row be edited through a name and a
// value field, and hands the rows on at Confirm. The list itself holds the working copy.
// LVN_ITEMCHANGED moves the text: the row losing the selection takes the fields, then the row
// gaining it fills them, so the loss has to be handled first. Escape ends the dialog without
// storing anything.
std::string RowText(HWND list, int row, int column) {
    std::string text(kPreferenceValueLimit + 1, '\0');
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = int(text.size());
    int n = int(SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item)));
    // The message answers the number of characters copied; cutting to it drops the terminator and
    // the unused padding of the buffer.
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

// The control only reads the text here, which is why the const_cast does no harm to the caller's
// string.
void SetRowText(HWND list, int row, int column, const std::string& text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

void AddRow(HWND list, const PreferenceRow& row) {
    int at = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    // The shown number is the index plus one: the first row goes in at index 0 and reads "1".
    std::string seq = std::to_string(at + 1);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = seq.data();
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SetRowText(list, at, 1, row.name);
    SetRowText(list, at, 2, row.value);
}

void SetNameEditable(HWND dialog, bool editable) {
    SendDlgItemMessageA(dialog, PREFS_NAME, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
}

// A row that loses the selection takes the fields, when the name field
// holds a name.
void TakeFields(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, PREFS_LIST);
    std::string name = GetFieldText(dialog, PREFS_NAME, kPreferenceValueLimit);
    // The cast matters for letters above 127: as a signed char 0xE4 is -28 and would count as
    // blank, as uint8_t it is 228. A name that is empty or starts with a space or control
    // character leaves the row as it was.
    if (!name.empty() && uint8_t(name[0]) > ' ') {
        SetRowText(list, row, 1, name.substr(0, kPreferenceNameLimit));
        SetRowText(list, row, 2, GetFieldText(dialog, PREFS_VALUE, kPreferenceValueLimit));
    }
    SetNameEditable(dialog, false);
}

// Also locks the name field, so for a listed row only the value can be edited; NewRow is what
// unlocks the name.
void ShowRow(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, PREFS_LIST);
    SetDlgItemTextA(dialog, PREFS_NAME, RowText(list, row, 1).c_str());
    SetDlgItemTextA(dialog, PREFS_VALUE, RowText(list, row, 2).c_str());
    SetNameEditable(dialog, false);
}

// The list view sends LVN_ITEMCHANGED before the state call returns, so the fields are already
// exchanged when this function ends. Selecting a row that is already selected changes no state and
// leaves a pending edit in the fields.
void Select(HWND list, int row) {
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
}

void NewRow(HWND dialog) {
    HWND list = GetDlgItem(dialog, PREFS_LIST);
    int selected = int(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (selected >= 0) ListView_SetItemState(list, selected, 0, LVIS_SELECTED);   // takes the fields
    AddRow(list, {kNewPreferenceName, ""});
    int row = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) - 1;
    Select(list, row);
    // Select has just run ShowRow, which fills the fields from the row and makes the name
    // read-only. The unlocking below therefore has to come after it.
    SetDlgItemTextA(dialog, PREFS_NAME, kNewPreferenceName);
    SetDlgItemTextA(dialog, PREFS_VALUE, "");
    SetNameEditable(dialog, true);
    HWND name = GetDlgItem(dialog, PREFS_NAME);
    SetFocus(name);
    // Selects the whole placeholder name, so the first key typed replaces it.
    SendMessageA(name, EM_SETSEL, 0, -1);
}

// Passes one entry more than the list has rows: three rows give four entries. With a row selected,
// its name can occur twice, first with the listed value and last with the value in the field.
void Confirm(HWND dialog) {
    HWND list = GetDlgItem(dialog, PREFS_LIST);
    std::vector<PreferenceRow> rows;
    int count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; i++) rows.push_back({RowText(list, i, 1), RowText(list, i, 2)});
    // The fields last, so that an edit not yet in its row counts too.
    rows.push_back({GetFieldText(dialog, PREFS_NAME, kPreferenceValueLimit), GetFieldText(dialog, PREFS_VALUE, kPreferenceValueLimit)});
    StorePreferenceRows(rows, RecordOf(GetWindow(dialog, GW_OWNER)));
    EndDialog(dialog, 1);
}

// Notices that leave the selected bit alone, such as a change of focus only, find `was` equal to
// `is` and do nothing.
void OnListChange(HWND dialog, const NMLISTVIEW* change) {
    if (!(change->uChanged & LVIF_STATE)) return;
    bool was = change->uOldState & LVIS_SELECTED, is = change->uNewState & LVIS_SELECTED;
    if (was && !is) TakeFields(dialog, change->iItem);
    if (!was && is) ShowRow(dialog, change->iItem);
}

// A click anywhere along a row selects it; below the rows it beeps.
void OnListClick(HWND dialog) {
    HWND list = GetDlgItem(dialog, PREFS_LIST);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(list, &p);
    int top = int(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    // The count per page covers fully visible rows only, so `last` is the row that may be cut off
    // at the bottom. With top 5 and 10 per page, rows 5 to 15 are tried; if the list has 12 rows,
    // the loop ends after row 11.
    int last = top + int(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    int count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = top; row <= last && row < count; row++) {
        // LVM_GETITEMRECT reads from `left` which part of the row is wanted, then overwrites the
        // rectangle; it must be set anew for each row.
        RECT r = {LVIR_BOUNDS, 0, 0, 0};
        SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
        if (p.y >= r.top && p.y < r.bottom) {
            Select(list, row);
            return;
        }
    }
    ErrorBeep();
}

}  // namespace

INT_PTR CALLBACK UserPreferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        if (FrameIcons[0]) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(FrameIcons[0]));
        HWND list = GetDlgItem(dialog, PREFS_LIST);
        const struct {
            const char* title;
            int width;
        } columns[] = {{"Seq", 15}, {"Name", 196}, {"Value", 296}};
        // Column index and subitem index are kept equal; the row functions rely on 1 being the
        // name and 2 the value.
        for (int i = 0; i < 3; i++) {
            LVCOLUMNA column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            column.pszText = const_cast<char*>(columns[i].title);
            column.cx = columns[i].width;
            column.iSubItem = i;
            SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column));
        }
        for (const PreferenceRow& row : PreferenceRows()) AddRow(list, row);
        FocusControl(dialog, DLG_ESCAPE);
        // FALSE tells Windows to leave the focus alone; TRUE would move it to the dialog's default
        // choice.
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (note->idFrom != PREFS_LIST) return FALSE;
        if (note->code == LVN_ITEMCHANGED) OnListChange(dialog, reinterpret_cast<NMLISTVIEW*>(lParam));
        else if (note->code == NM_CLICK) OnListClick(dialog);
        return TRUE;
    }
    case WM_MOUSEWHEEL: {
        // Screen coordinates are negative on a monitor left of or above the primary one. The short
        // cast keeps the sign: 0xFFF6 becomes -10, not 65526.
        POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        HWND under = WindowFromPoint(p);
        EditingWindow* window = RecordOf(GetWindow(dialog, GW_OWNER));
        if (under && (under == GetDlgItem(dialog, PREFS_LIST) || (window && under == Hwnd(window->View))))
            SendMessageA(under, message, wParam, lParam);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case PREFS_CONFIRM:
            Confirm(dialog);
            return TRUE;
        case PREFS_NEW:
            NewRow(dialog);
            return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}
