// The build-component wizards on Windows: "BuildPcbComponent" (a footprint
// from a package tab's counts and lengths, beside a dimension drawing of the
// package kind) and "BuildSchComponent" (a symbol from a pin table), with
// the pin table's cell editors and the two thread hooks that move between
// cells from the keyboard and the mouse. The procedures move control values
// into the WizardState and back; the rules, checks, drawings and generators
// are components/wizard.h, dimensiondrawings.h, footprint.h, symbol.h and
// pintable.h.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/dimensiondrawings.h"
#include "components/footprint.h"
#include "components/generate.h"
#include "components/libtext.h"
#include "components/parameternames.h"
#include "components/pintable.h"
#include "components/previewpanes.h"
#include "components/symbol.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/units.h"
#include "dialogs/fieldtext.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "format/opensequence.h"
#include "platform/clock.h"
#include "resources/dialogbuttons.rh"
#include "resources/components.rh"
#include "resources/pinmenus.rh"

namespace {

constexpr uint16_t kFileTypeBuild = ('B' << 8) | 'C';
constexpr uint32_t kAdminNoSourceChanges = 1;
// The pin table's menus: the pop-up menus' third context menu (the graphic
// editors' "GrfPop") holds them as its sub-menus 11 to 14.
constexpr int kGraphicPopup = 2;
constexpr int kFirstPinMenu = 11;
enum PinMenu { kMenuPinType, kMenuPinSide, kMenuPinVertical, kMenuPinHorizontal, kPinMenus };
// A click this near the right edge of a drop-down list is on its scroll bar
// or, with the list closed, on the combo's arrow.
constexpr int kComboEdge = 24;

// The field ids of the parameters by component field: name, Ref ID,
// Type/value .. Price, Description, cross-reference lie in that order.
int ParameterId(bool schematic, int field) {
    return (schematic ? BUILD_SCH_FIELD_FIRST : BUILD_PCB_FIELD_FIRST) + field;
}

struct Wizard {
    WizardState s;
    bool schematic;
    int row, column;        // the current pin-table cell (Enter's target)
    int clickedRow, clickedColumn;
    bool movePointer;       // the pointer goes onto the current cell at the table's next paint
    RECT cell;              // the current cell on the screen
    HMENU popups;           // the loaded pop-up menus, or null
    HMENU pinMenus[kPinMenus];
    HWND pinTable;          // the pin table while its hooks are installed
    HWND cellEdit;          // the control of an open cell editor: its edit field
    HWND cellCombo;         // or its drop-down list
    HHOOK keyboardHook, mouseHook;   // the pin table's hooks
};

// Hook procedures are called without a parameter of ours, so they find the
// wizard whose pin table hooked them here; one wizard is open at a time.
Wizard* TheHookedWizard = nullptr;

Wizard* WizardOf(HWND dialog) { return reinterpret_cast<Wizard*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

int TabBaseOf(int tab) { return BUILD_TAB_FIRST(tab); }
int LabelId(int tab, int slot) { return TabBaseOf(tab) + 32 + 16 * slot; }
int CountId(int tab, int which) { return TabBaseOf(tab) + 17 + 4 * which; }
bool HasSlot(int tab, int slot) {
    static const int kSlots[kPackageKinds] = {4, 5, 7, 7, 7, 4};
    return slot < kSlots[tab];
}
bool HasSecondCount(int tab) { return tab >= kPackagePlcc; }
bool IsCheckSlot(int tab, int slot) {
    if (tab == kPackageBga) return slot == kSlotMask || slot == kSlotPaste;
    return tab != kPackageThroughDip && slot >= kSlotPadLength && HasSlot(tab, slot);
}

// The lengths take the units of the logical preview (the footprint wizard's
// dimension drawing), as the generator names them.
EditingWindow* UnitsOf(Wizard* w) {
    if (w->s.logicalPreview) return w->s.logicalPreview;
    return w->s.preview ? w->s.preview : w->s.document;
}

Cell LengthCell(const WizardLength& l) {
    Cell cell{};
    cell.subType = ValueSubType(l.decimals, l.unit & 0x0F);
    cell.a.d = l.inches;
    return cell;
}

void ShowLength(HWND dialog, Wizard* w, int tab, int slot, bool withCombo) {
    Cell cell = LengthCell(w->s.package[tab].length[slot]);
    const int label = LabelId(tab, slot);
    SetLengthFieldWithUnitCombo(UnitsOf(w), dialog, label + 1, withCombo ? label + 3 : 0, &cell);
}

void ReadLength(HWND dialog, Wizard* w, int tab, int slot) {
    Cell cell{};
    const int label = LabelId(tab, slot);
    ReadLengthFieldUnitCombo(UnitsOf(w), dialog, label + 1, label + 3, &cell);
    w->s.package[tab].length[slot] = {cell.a.d, ValueUnit(&cell), ValuePrecision(&cell) > 14 ? 6 : ValuePrecision(&cell)};
}

void EnableSlot(HWND dialog, int tab, int slot, bool enabled) {
    for (int n = 1; n <= 3; n++) EnableWindow(GetDlgItem(dialog, LabelId(tab, slot) + n), enabled);
}

void ShowBoxes(HWND dialog, Wizard* w, int tab, const bool enabled[kPackageSlots]) {
    for (int slot = 0; slot < kPackageSlots; slot++) {
        if (!HasSlot(tab, slot)) continue;
        if (IsCheckSlot(tab, slot))
            CheckDlgButton(dialog, LabelId(tab, slot), w->s.package[tab].given[slot] ? BST_CHECKED : BST_UNCHECKED);
        EnableSlot(dialog, tab, slot, enabled[slot]);
    }
}

void ShowPackage(HWND dialog, Wizard* w, int tab) {
    for (int which = 0; which < (HasSecondCount(tab) ? 2 : 1); which++)
        SetIntField(dialog, CountId(tab, which), w->s.package[tab].count[which]);
    for (int slot = 0; slot < kPackageSlots; slot++)
        if (HasSlot(tab, slot)) ShowLength(dialog, w, tab, slot, true);
    bool enabled[kPackageSlots];
    PackageEnabledFields(w->s, tab, enabled);
    ShowBoxes(dialog, w, tab, enabled);
}

void ReadPackage(HWND dialog, Wizard* w, int tab) {
    PackageTab& t = w->s.package[tab];
    for (int which = 0; which < (HasSecondCount(tab) ? 2 : 1); which++)
        t.count[which] = ClampPackageCount(tab, which, ReadIntField(dialog, CountId(tab, which)));
    for (int slot = 0; slot < kPackageSlots; slot++) {
        if (!HasSlot(tab, slot)) continue;
        ReadLength(dialog, w, tab, slot);
        if (IsCheckSlot(tab, slot)) t.given[slot] = IsDlgButtonChecked(dialog, LabelId(tab, slot)) == BST_CHECKED;
    }
}

void ReadParameters(HWND dialog, Wizard* w) {
    for (int n = 0; n < kParameterCount; n++) {
        std::string text = GetFieldText(dialog, ParameterId(w->schematic, n));
        w->s.parameter[n] = text.substr(0, n <= 1 ? kNameLimit : kParameterLimit);
    }
}

void ReadShape(HWND dialog, Wizard* w) {
    w->s.tabHeight = ReadIntField(dialog, BUILD_TAB_HEIGHT);
    w->s.bodyHeight = ReadIntField(dialog, BUILD_BODY_HEIGHT);
    w->s.width = ReadIntField(dialog, BUILD_WIDTH);
}

void Repaint(EditingWindow* pane) {
    if (!pane || !pane->View) return;
    pane->RedrawRequest = kRepaintAll;
    InvalidateRect(reinterpret_cast<HWND>(pane->View), nullptr, TRUE);
}

void Regenerate(HWND dialog, Wizard* w) {
    ReadParameters(dialog, w);
    if (w->schematic) {
        ReadShape(dialog, w);
        BuildSymbolText(&w->s);
    } else {
        ReadPackage(dialog, w, w->s.tab);
        BuildFootprintText(&w->s);
    }
    Repaint(w->s.preview);
}

void ShowTabControls(HWND dialog, int tab, bool show) {
    for (int id = TabBaseOf(tab); id < TabBaseOf(tab) + BUILD_TAB_SPAN; id++)
        if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void WritePatternName(HWND dialog, Wizard* w) {
    w->s.parameter[0] = PackagePatternName(w->s, w->s.tab);
    SetFieldText(dialog, ParameterId(false, 0), w->s.parameter[0].c_str());
}

// ---- Pin table

void SetTableCell(HWND table, int row, int column, const std::string& text) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(table, LVM_SETITEMTEXTA, WPARAM(row), LPARAM(&item));
}

void ShowRows(HWND dialog, Wizard* w) {
    HWND table = GetDlgItem(dialog, BUILD_PIN_TABLE);
    int shown = int(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0));
    const int wanted = int(w->s.rows.size());
    while (shown > wanted) SendMessageA(table, LVM_DELETEITEM, WPARAM(--shown), 0);
    for (int r = 0; r < wanted; r++) {
        if (r >= shown) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.pszText = const_cast<char*>(w->s.rows[size_t(r)].cell[kPinNumber].c_str());
            SendMessageA(table, LVM_INSERTITEMA, 0, LPARAM(&item));
        }
        for (int c = 0; c < 5; c++) SetTableCell(table, r, c, w->s.rows[size_t(r)].cell[c]);
    }
}

void InsertPinColumns(HWND dialog) {
    HWND table = GetDlgItem(dialog, BUILD_PIN_TABLE);
    SendMessageA(table, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    const struct {
        const char* title;
        int factor;   // tenths of a horizontal dialog base unit
    } columns[] = {{"Pin", 36}, {"Name", 86}, {"Type", 92}, {"Location", 68}, {"Position", 82}};
    const int unit = LOWORD(GetDialogBaseUnits());
    for (int c = 0; c < 5; c++) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        column.pszText = const_cast<char*>(columns[c].title);
        column.cx = unit * columns[c].factor / 10;
        column.iSubItem = c;
        SendMessageA(table, LVM_INSERTCOLUMNA, WPARAM(c), LPARAM(&column));
    }
}

// What a cell editor opens with and hands back.
struct CellEditor {
    Wizard* wizard;                     // the wizard whose pin table the cell is in
    RECT cell;                          // screen coordinates
    std::string text;                   // in: the cell's text; out: the value taken
    std::vector<std::string> choices;   // the drop-down's items; empty for the edit field
    int column;
};

INT_PTR CALLBACK BCedittextProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* e = reinterpret_cast<CellEditor*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        e = reinterpret_cast<CellEditor*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(e));
        RECT edit;
        GetWindowRect(GetDlgItem(dialog, BUILD_CELL_CONTROL), &edit);
        const int width = e->cell.right - e->cell.left, height = edit.bottom - edit.top;
        MoveWindow(dialog, e->cell.left, e->cell.top - 4, width + 6, height + 6, FALSE);
        MoveWindow(GetDlgItem(dialog, BUILD_CELL_CONTROL), 0, 0, width, height, FALSE);
        e->wizard->cellEdit = GetDlgItem(dialog, BUILD_CELL_CONTROL);
        SetDlgItemTextA(dialog, BUILD_CELL_CONTROL, e->text.c_str());
        SetFocus(GetDlgItem(dialog, BUILD_CELL_CONTROL));
        SendDlgItemMessageA(dialog, BUILD_CELL_CONTROL, EM_SETSEL, 0, -1);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == DLG_CONFIRM || LOWORD(wParam) == IDOK) {
            e->text = GetFieldText(dialog, BUILD_CELL_CONTROL).substr(0, kParameterLimit);
            e->wizard->cellEdit = nullptr;
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (IsEscapeCommand(LOWORD(wParam))) {
            e->wizard->cellEdit = nullptr;
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

INT_PTR CALLBACK BCcomboboxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* e = reinterpret_cast<CellEditor*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        e = reinterpret_cast<CellEditor*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(e));
        HWND combo = GetDlgItem(dialog, BUILD_CELL_CONTROL);
        e->wizard->cellCombo = combo;
        for (const std::string& choice : e->choices) SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(choice.c_str()));
        SendMessageA(combo, CB_SETCURSEL, WPARAM(PinCellChoice(e->choices, e->text, e->column)), 0);
        const int width = e->cell.right - e->cell.left;
        const int item = int(SendMessageA(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
        MoveWindow(dialog, e->cell.left - 1, e->cell.top - 7, width + 30, item + 12, FALSE);
        MoveWindow(combo, 0, 0, width + 24, 128, FALSE);
        SetFocus(combo);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == DLG_CONFIRM || LOWORD(wParam) == IDOK) {
            int index = int(SendDlgItemMessageA(dialog, BUILD_CELL_CONTROL, CB_GETCURSEL, 0, 0));
            if (index >= 0 && size_t(index) < e->choices.size()) e->text = e->choices[size_t(index)];
            e->wizard->cellCombo = nullptr;
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (IsEscapeCommand(LOWORD(wParam))) {
            e->wizard->cellCombo = nullptr;
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

// Opens the editor of a cell (columns 1 to 4); answers 1 when a value was
// taken into the row (the caller regenerates).
int EditPinCell(HWND dialog, Wizard* w, int row, int column) {
    if (row < 0 || size_t(row) >= w->s.rows.size() || column < kPinName || column > kPinPosition) return 0;
    HWND table = GetDlgItem(dialog, BUILD_PIN_TABLE);
    SendMessageA(table, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    CellEditor e{};
    e.wizard = w;
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    SendMessageA(table, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&r));
    MapWindowPoints(table, nullptr, reinterpret_cast<POINT*>(&r), 2);
    e.cell = r;
    e.column = column;
    e.text = w->s.rows[size_t(row)].cell[column];
    if (column != kPinName) {
        e.choices = PinCellChoices(w->s, row, column);
        if (column == kPinPosition && e.text.empty() && !w->s.rows[size_t(row)].cell[kPinLocation].empty() &&
            (w->s.rows[size_t(row)].cell[kPinLocation][0] == 'T' || w->s.rows[size_t(row)].cell[kPinLocation][0] == 'B'))
            e.text = "0";
    }
    const char* name = column == kPinName ? "BCedittext" : "BCcombobox";
    DLGPROC proc = column == kPinName ? BCedittextProc : BCcomboboxProc;
    const INT_PTR taken = DialogBoxParamA(GetModuleHandleA(nullptr), name, dialog, proc, LPARAM(&e));
    // The table keeps the focus while its cells are edited, so that the keys
    // an editor's hook queues reach it.
    SetFocus(table);
    if (taken != 1) return 0;
    w->s.rows[size_t(row)].cell[column] = e.text.substr(0, column == kPinName ? kParameterLimit : 31);
    SetTableCell(table, row, column, w->s.rows[size_t(row)].cell[column]);
    return 1;
}

// ---- The current cell, keys and the pointer

// The row the table shows as current: the first selected row, else the
// focused one, else row 0.
int CurrentPinRow(HWND table) {
    int row = int(SendMessageA(table, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row < 0) row = int(SendMessageA(table, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    return row < 0 ? 0 : row;
}

// Makes the row the table's only selected and focused row.
void SelectPinRow(HWND table, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(table, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(table, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
    SendMessageA(table, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

// A cell's rectangle on the screen (column 0 and beyond: the label part).
RECT PinCellRect(HWND table, int row, int column) {
    RECT r{};
    if (column >= kPinName && column <= kPinPosition) {
        r.top = column;
        r.left = LVIR_BOUNDS;
        SendMessageA(table, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&r));
    } else {
        r.left = LVIR_LABEL;
        SendMessageA(table, LVM_GETITEMRECT, WPARAM(row), LPARAM(&r));
    }
    MapWindowPoints(table, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The table's current row becomes the wizard's, and the pointer goes onto
// the current cell, whose rectangle is kept for the next editor.
void MovePointerToCell(HWND table, Wizard* w) {
    w->movePointer = false;
    w->row = CurrentPinRow(table);
    w->cell = PinCellRect(table, w->row, w->column);
    SetCursorPos(w->cell.left + 8, w->cell.bottom - 4);
}

// Back and Space step the current column through the row, wrapping into
// the row above or below; the moving keys leave the moving to the table
// and the pointer follows at its next paint. The row changes are made here
// rather than by a synthesized arrow key: such a key would arrive after the
// Enter that a Tab in an editor queues with its Back or Space, and open the
// editor on the old row.
void OnPinTableKey(HWND table, Wizard* w, WORD key) {
    const int row = CurrentPinRow(table);
    const int rows = int(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0));
    switch (key) {
    case VK_BACK:
        if (w->column > kPinName) {
            w->column--;
        } else if (row == 0) {
            ErrorBeep();
            return;
        } else {
            w->column = kPinPosition;
            SelectPinRow(table, row - 1);
        }
        MovePointerToCell(table, w);
        return;
    case VK_SPACE:
        if (w->column < kPinPosition) {
            w->column = std::max(w->column + 1, int(kPinName));
        } else if (row + 1 < rows) {
            w->column = kPinName;
            SelectPinRow(table, row + 1);
        } else {
            ErrorBeep();
            return;
        }
        MovePointerToCell(table, w);
        return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: w->movePointer = true; return;
    default: return;
    }
}

// ---- The thread hooks: Tab, arrows and clicks beside an open editor

void SendKeyInput(WORD key, bool release) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.wScan = WORD(MapVirtualKeyA(key, 0));
    in.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

void PressKey(WORD key) {
    SendKeyInput(key, false);
    SendKeyInput(key, true);
}

// A left-button press at the pointer, so that a click taken by an editor
// reaches what lies under it once the editor has closed.
void PressLeftButton() {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof in);
}

bool FocusInCellEditor(const Wizard* w) {
    HWND focus = GetFocus();
    if (!focus) return false;
    for (HWND editor : {w->cellEdit, w->cellCombo})
        if (editor && (focus == editor || IsChild(editor, focus))) return true;
    return false;
}

// Keys are acted on when taken from the queue (HC_ACTION), not when a
// repaint only peeks at them, so that no key is synthesized twice.
LRESULT CALLBACK PinTableKeyboardHook(int code, WPARAM key, LPARAM data) {
    const Wizard* w = TheHookedWizard;
    if (!w || code != HC_ACTION || (data & 0x80000000))
        return CallNextHookEx(w ? w->keyboardHook : nullptr, code, key, data);
    if (FocusInCellEditor(w)) {
        if (key != VK_UP && key != VK_DOWN && key != VK_TAB) return CallNextHookEx(w->keyboardHook, code, key, data);
        // Confirm the editor, move, and open the editor of the new cell.
        if (GetAsyncKeyState(int(key)) & 0x8000) SendKeyInput(WORD(key), true);
        PressKey(VK_RETURN);
        if (key == VK_TAB) PressKey((GetKeyState(VK_SHIFT) & 0x8000) ? VK_BACK : VK_SPACE);
        else PressKey(WORD(key));
        PressKey(VK_RETURN);
        return 1;
    }
    if (w->pinTable && GetFocus() == w->pinTable && (key == VK_RIGHT || key == VK_LEFT)) {
        PressKey(key == VK_RIGHT ? VK_SPACE : VK_BACK);
        return 1;
    }
    return CallNextHookEx(w->keyboardHook, code, key, data);
}

LRESULT CALLBACK PinTableMouseHook(int code, WPARAM message, LPARAM data) {
    const Wizard* w = TheHookedWizard;
    HWND control = !w ? nullptr : w->cellEdit ? w->cellEdit : w->cellCombo;
    if (code != HC_ACTION || !control) return CallNextHookEx(w ? w->mouseHook : nullptr, code, message, data);
    const POINT at = reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)->pt;
    HWND editor = GetParent(control);
    auto confirm = [editor] { SendMessageA(editor, WM_COMMAND, MAKEWPARAM(DLG_CONFIRM, 0), 0); };
    auto cancel = [editor] { SendMessageA(editor, WM_COMMAND, MAKEWPARAM(DLG_ESCAPE, 0), 0); };
    RECT own;
    GetWindowRect(control, &own);
    switch (message) {
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: cancel(); return 1;
    case WM_LBUTTONDOWN:
        if (control == w->cellCombo) {
            if (SendMessageA(control, CB_GETDROPPEDSTATE, 0, 0)) {
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                RECT list{};
                if (GetComboBoxInfo(control, &info) && info.hwndList) GetWindowRect(info.hwndList, &list);
                if (PtInRect(&own, at)) break;
                if (!PtInRect(&list, at)) {
                    cancel();
                    PressLeftButton();
                    return 1;
                }
                if (at.x >= list.right - kComboEdge) break;   // the list's scroll bar
                confirm();
                return 1;
            }
            if (PtInRect(&own, at) && at.x >= own.right - kComboEdge) break;   // the arrow drops the list
            confirm();
            return 1;
        }
        confirm();
        if (!PtInRect(&own, at)) PressLeftButton();
        return 1;
    case WM_NCLBUTTONDOWN:
        confirm();
        PressLeftButton();
        return 1;
    default: break;
    }
    return CallNextHookEx(w->mouseHook, code, message, data);
}

void InstallPinTableHooks(Wizard* w, HWND table) {
    w->pinTable = table;
    TheHookedWizard = w;
    w->keyboardHook = SetWindowsHookExA(WH_KEYBOARD, PinTableKeyboardHook, nullptr, GetCurrentThreadId());
    w->mouseHook = SetWindowsHookExA(WH_MOUSE, PinTableMouseHook, nullptr, GetCurrentThreadId());
}

void RemovePinTableHooks(Wizard* w) {
    if (w->keyboardHook) UnhookWindowsHookEx(w->keyboardHook);
    if (w->mouseHook) UnhookWindowsHookEx(w->mouseHook);
    w->keyboardHook = w->mouseHook = nullptr;
    w->pinTable = w->cellEdit = w->cellCombo = nullptr;
    if (TheHookedWizard == w) TheHookedWizard = nullptr;
}

// ---- The pin table's pop-up menus

// A position menu refilled from the list, then "Blank" and "<Escape>".
void FillPositionMenu(HMENU menu, const std::vector<PositionItem>& items) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (const PositionItem& item : items) AppendMenuA(menu, MF_STRING, UINT_PTR(item.command), item.text.c_str());
    AppendMenuA(menu, MF_STRING, UINT_PTR(CMD_PIN_BLANK), "Blan&k (no pin)");
    AppendMenuA(menu, MF_STRING, 0, "<E&scape>");
}

// The pop-up menu of a cell by its column, at the pointer. Answers the
// command chosen, 0 for none.
int TrackPinMenu(HWND dialog, Wizard* w, int row, int column) {
    const std::string& location = w->s.rows[size_t(row)].cell[kPinLocation];
    const char side = location.empty() ? 0 : location[0];
    HMENU menu = nullptr;
    switch (column) {
    case kPinType: menu = w->pinMenus[kMenuPinType]; break;
    case kPinLocation: menu = w->pinMenus[kMenuPinSide]; break;
    case kPinPosition:
        if (side == 'T' || side == 'B') {
            menu = w->pinMenus[kMenuPinHorizontal];
            if (menu) FillPositionMenu(menu, HorizontalPositions(w->s));
        } else if (side == 'L' || side == 'R') {
            menu = w->pinMenus[kMenuPinVertical];
            if (menu) FillPositionMenu(menu, VerticalPositions(w->s));
        }
        break;
    default: break;
    }
    if (!menu) return 0;
    POINT at;
    GetCursorPos(&at);
    return int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr));
}

void LoadPinMenus(Wizard* w) {
    w->popups = LoadMenuA(GetModuleHandleA(nullptr), "MenuPop");
    HMENU graphic = w->popups ? GetSubMenu(w->popups, kGraphicPopup) : nullptr;
    for (int n = 0; n < kPinMenus; n++) w->pinMenus[n] = graphic ? GetSubMenu(graphic, kFirstPinMenu + n) : nullptr;
}

void OnPinTableNotice(HWND dialog, Wizard* w, const NMHDR* header) {
    HWND table = GetDlgItem(dialog, BUILD_PIN_TABLE);
    if (header->code == LVN_KEYDOWN) {
        OnPinTableKey(table, w, reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey);
        return;
    }
    if (header->code == NM_CUSTOMDRAW) {
        if (w->movePointer && reinterpret_cast<const NMCUSTOMDRAW*>(header)->dwDrawStage == CDDS_PREPAINT)
            MovePointerToCell(table, w);
        return;
    }
    if (header->code != NM_CLICK && header->code != NM_RCLICK && header->code != NM_DBLCLK) return;
    LVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(table, &hit.pt);
    if (SendMessageA(table, LVM_SUBITEMHITTEST, 0, LPARAM(&hit)) < 0 || hit.iItem < 0) return;
    w->clickedRow = hit.iItem, w->clickedColumn = hit.iSubItem;
    w->cell = PinCellRect(table, hit.iItem, hit.iSubItem);
    SelectPinRow(table, hit.iItem);
    if (header->code == NM_DBLCLK) return;
    if (header->code == NM_CLICK) {
        w->row = hit.iItem, w->column = hit.iSubItem;
        if (EditPinCell(dialog, w, hit.iItem, hit.iSubItem)) Regenerate(dialog, w);
        InvalidateRect(table, nullptr, TRUE);
        return;
    }
    int command = TrackPinMenu(dialog, w, hit.iItem, hit.iSubItem);
    int applied = command ? ApplyPinMenuCommand(&w->s, hit.iItem, hit.iSubItem, command) : 0;
    if (!applied) return;
    for (int c = kPinName; c <= kPinPosition; c++) SetTableCell(table, hit.iItem, c, w->s.rows[size_t(hit.iItem)].cell[c]);
    Regenerate(dialog, w);
    if (applied == 1) w->s.editCount++;
}

// ---- Opening and ending

EditingWindow* OpenPane(HWND dialog, int frameId, int kind, const char* name) {
    HWND frame = GetDlgItem(dialog, frameId);
    RECT r;
    GetWindowRect(frame, &r);
    ShowWindow(frame, SW_HIDE);
    return OpenPreviewPane(reinterpret_cast<WindowHandle>(dialog), r.left, r.top, r.right - r.left, r.bottom - r.top,
                           KindAndCode(uint32_t(kind), kFileTypeBuild), name);
}

uint32_t AdministratorFlagsSetting() {
    char value[33] = {};
    GetSetting(kAdministratorFlagsKey, value, sizeof value);
    return uint32_t(std::strtoul(value, nullptr, 16));
}

// The tab control fitted to the controls of its open tab: its bottom just
// below the lowest of them, or 24 base units below its top when the tab has
// none; its position and width stay.
void FitTabControl(HWND dialog, int tab) {
    HWND tabs = GetDlgItem(dialog, BUILD_TABS);
    RECT frame;
    GetWindowRect(tabs, &frame);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    const int unit = LOWORD(GetDialogBaseUnits());
    int lowest = -1;
    for (int id = TabBaseOf(tab); id < TabBaseOf(tab) + BUILD_TAB_SPAN; id++) {
        HWND control = GetDlgItem(dialog, id);
        if (!control) continue;
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        lowest = std::max(lowest, int(r.bottom));
    }
    const int bottom = lowest >= 0 ? lowest + unit + 2 * GetSystemMetrics(SM_CXBORDER) : frame.top + 24 * unit;
    SetWindowPos(tabs, nullptr, 0, 0, frame.right - frame.left, bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnTabChange(HWND dialog, Wizard* w, bool before);

void Open(HWND dialog, Wizard* w) {
    SetDialogIcon(dialog);
    w->s.dialog = dialog;
    w->s.openedMs = MillisecondClock();
    // The configured names of P1 to P8 on the labels.
    ParameterNameFields names = ComponentParametersValues(w->schematic ? kEditorSchematic : kEditorPcb);
    const int firstLabel = w->schematic ? BUILD_SCH_LABEL_FIRST : BUILD_PCB_LABEL_FIRST;
    for (int n = 1; n <= 8; n++)
        if (!names.text[n].empty()) SetDlgItemTextA(dialog, firstLabel + n, (names.text[n] + ":").c_str());
    // Centred over the document's view.
    RECT owner, self;
    GetWindowRect(GetParent(dialog), &owner);
    GetWindowRect(dialog, &self);
    int dx = (owner.left + owner.right - self.left - self.right) / 2;
    int dy = (owner.top + owner.bottom - self.top - self.bottom) / 2;
    SetWindowPos(dialog, nullptr, self.left + dx, self.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    HWND tabs = GetDlgItem(dialog, BUILD_TABS);
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 32);
    Cell* document = w->s.document->ActiveDataFile;
    if (w->schematic) {
        InstallPinTableHooks(w, GetDlgItem(dialog, BUILD_PIN_TABLE));
        LoadPinMenus(w);
        w->s.preview = OpenPane(dialog, BUILD_SYMBOL_FRAME, kEditorSchematic, "Build Component");
        if (w->s.preview) MakeSymbolPreviewLayers(w->s.preview->ActiveDataFile);
        const char* titles[] = {"Parameters", "Pinout"};
        for (int t = 0; t < 2; t++) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(titles[t]);
            SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(t), LPARAM(&item));
        }
        ShowTabControls(dialog, 1, false);
        SetIntField(dialog, BUILD_TAB_HEIGHT, 0);
        SetIntField(dialog, BUILD_BODY_HEIGHT, 6);
        SetIntField(dialog, BUILD_WIDTH, 1);
        InsertPinColumns(dialog);
        SetIntField(dialog, BUILD_PIN_COUNT, 16);
        SetPinRowCount(&w->s, 16);
        ShowRows(dialog, w);
        Regenerate(dialog, w);
    } else {
        w->s.logicalPreview = OpenPane(dialog, BUILD_SYMBOL_FRAME, kEditorPcb, "Build Component");
        if (w->s.logicalPreview) MakeLogicalPreviewLayers(w->s.logicalPreview->ActiveDataFile);
        w->s.preview = OpenPane(dialog, BUILD_FOOTPRINT_FRAME, kEditorPcb, "Current File");
        if (w->s.preview) CopyFootprintPreviewLayers(document, w->s.preview->ActiveDataFile);
        const char* titles[] = {"T.H. DIP", "S.O. DIP", "PLCC", "PQFP", "MLF", "BGA"};
        for (int t = 0; t < kPackageKinds; t++) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(titles[t]);
            SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(t), LPARAM(&item));
        }
        for (int t = 0; t < kPackageKinds; t++) ShowTabControls(dialog, t, false);
        SetFieldText(dialog, ParameterId(false, 1), "U?");
        double factor = 1;
        int mm = GetUnitFactor(WindowRing(UnitsOf(w)), "mm", &factor);
        SetPackageDefaults(&w->s, mm > 0 ? mm : 1);
        for (int t = 0; t < kPackageKinds; t++) ShowPackage(dialog, w, t);
        w->s.tab = kPackagePlcc;
        SendMessageA(tabs, TCM_SETCURSEL, WPARAM(kPackagePlcc), 0);
        OnTabChange(dialog, w, false);
    }
    if (AdministratorFlagsSetting() & kAdminNoSourceChanges) EnableWindow(GetDlgItem(dialog, BUILD_ADD_TO_LIBRARY), FALSE);
    if (!(w->s.document->OptionFlags & 0x8000)) CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, BST_CHECKED);
    RegisterHoverHelp(dialog, 1);
    FocusControl(dialog, DLG_ESCAPE);
}

// Everything the wizard holds beyond its dialog: the previews, the hooks,
// the pop-up menus and its hover-help registration. Safe to call twice.
void ReleaseWizard(HWND dialog, Wizard* w) {
    ClosePreviewPane(w->s.preview);
    ClosePreviewPane(w->s.logicalPreview);
    w->s.preview = w->s.logicalPreview = nullptr;
    w->s.previewLayers.clear();
    if (w->schematic && w->pinTable) RemovePinTableHooks(w);
    if (w->popups) DestroyMenu(w->popups);
    w->popups = nullptr;
    for (HMENU& menu : w->pinMenus) menu = nullptr;
    if (dialog) RegisterHoverHelp(dialog, 0);
}

void Close(HWND dialog, Wizard* w, INT_PTR result) {
    ReleaseWizard(dialog, w);
    EndDialog(dialog, result);
}

// The checks of "&Place in File" and "&Add to Library": 1 when they pass,
// else the refusal shown and its field focused.
int CheckWizard(HWND dialog, Wizard* w) {
    Regenerate(dialog, w);
    WizardRefusal refusal{};
    int passed = w->schematic ? CheckSymbolWizard(w->s, &refusal) : CheckFootprintWizard(w->s, &refusal);
    if (passed) return 1;
    MessageBoxA(dialog, refusal.message.c_str(), "Build Component Error", MB_OK);
    int id = refusal.field >= kRefusedLength ? LabelId(w->s.tab, refusal.field - kRefusedLength) + 1
                                             : ParameterId(w->schematic, refusal.field);
    if (w->schematic || refusal.field < kRefusedLength || HasSlot(w->s.tab, refusal.field - kRefusedLength))
        FocusControl(dialog, id);
    return 0;
}

void PlaceInFile(HWND dialog, Wizard* w) {
    if (!CheckWizard(dialog, w)) return;
    Cell* line = w->s.preview ? FirstTextLineOf(w->s.preview->ActiveDataFile) : nullptr;
    if (!line) {
        PlayBeop();
        return;
    }
    GenerateComponentText(w->s.document, line, 0, 0);
    Close(dialog, w, 1);
}

void Escape(HWND dialog, Wizard* w) {
    std::string warning = EscapeWarningText(w->s, MillisecondClock());
    if (!warning.empty() && MessageBoxA(dialog, warning.c_str(), "Build Component Warning",
                                        MB_YESNOCANCEL | MB_DEFBUTTON2) != IDYES)
        return;
    Close(dialog, w, 0);
}

// ---- Field changes

// A package field of the open tab changed by the user.
void OnPackageField(HWND dialog, Wizard* w, int id) {
    const int tab = w->s.tab, base = TabBaseOf(tab);
    const int n = id - base;
    ReadPackage(dialog, w, tab);
    if (n == 17 || n == 21) {   // a count; one beyond its limit shows the limit
        const int which = n == 21 ? 1 : 0;
        if (ReadIntField(dialog, id) != w->s.package[tab].count[which]) SetIntField(dialog, id, w->s.package[tab].count[which]);
        WritePatternName(dialog, w);
    } else if (n >= 33 && (n - 33) % 16 == 0 && HasSlot(tab, (n - 33) / 16)) {
        int written = UpdateDependentLengths(&w->s, tab);
        for (int slot = 0; slot < kPackageSlots; slot++)
            if (written & (1 << slot)) ShowLength(dialog, w, tab, slot, false);
    } else {
        return;
    }
    Regenerate(dialog, w);
    w->s.editCount++;
}

// A unit combo (label + 3) of the open tab: a new unit converts the number
// as typed; any notice regenerates and counts.
void OnUnitCombo(HWND dialog, Wizard* w, int tab, int slot, int notice) {
    const int label = LabelId(tab, slot);
    if (notice == CBN_SELCHANGE) {
        const int from = w->s.package[tab].length[slot].unit;
        const int to = int(SendDlgItemMessageA(dialog, label + 3, CB_GETCURSEL, 0, 0));
        if (to >= 0) SetRealField(dialog, label + 1, ConvertUnitNumber(UnitsOf(w), ReadRealField(dialog, label + 1), from, to), -6);
    }
    Regenerate(dialog, w);
    w->s.editCount++;
}

void OnPackageBox(HWND dialog, Wizard* w, int tab, int slot) {
    ReadPackage(dialog, w, tab);
    bool enabled[kPackageSlots];
    ClickPackageBox(&w->s, tab, slot, enabled);
    ShowBoxes(dialog, w, tab, enabled);
}

// Line up (+1) or down (-1) on a spin bar: the field before it steps, and
// its change is handled as if typed.
void OnSpin(HWND dialog, Wizard* w, HWND bar, int code) {
    if (code != SB_LINEUP && code != SB_LINEDOWN) return;
    const int step = code == SB_LINEUP ? 1 : -1;
    HWND edit = GetWindow(bar, GW_HWNDPREV);
    if (!edit) return;
    const int id = GetDlgCtrlID(edit);
    const int n = id - TabBaseOf(w->s.tab);
    if (!w->schematic && (n == 17 || n == 21)) {
        StepIntField(dialog, id, step, PackageCountLimit(w->s.tab, n == 21));
    } else if (w->schematic && id >= BUILD_PIN_COUNT && id <= BUILD_WIDTH) {
        static const int kLimits[] = {kMaxSymbolPins, kMaxTabHeight, kMaxBodyHeight, kMaxSymbolWidth};
        StepIntField(dialog, id, step, kLimits[id - BUILD_PIN_COUNT]);
    } else {
        StepNumericField(edit, step);
    }
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_UPDATE), LPARAM(edit));
}

void OnTabChange(HWND dialog, Wizard* w, bool before) {
    int tab = int(SendDlgItemMessageA(dialog, BUILD_TABS, TCM_GETCURSEL, 0, 0));
    if (tab < 0) return;
    if (before) {
        if (!w->schematic) ReadPackage(dialog, w, tab);
        ShowTabControls(dialog, tab, false);
        return;
    }
    ShowTabControls(dialog, tab, true);
    RepaintTabPage(dialog);
    if (w->schematic) return;
    w->s.tab = tab;
    FitTabControl(dialog, tab);
    WritePatternName(dialog, w);
    if (LoadDimensionDrawing(w->s.logicalPreview, tab)) Repaint(w->s.logicalPreview);
    Regenerate(dialog, w);
}

void OnCommand(HWND dialog, Wizard* w, int id, int notice, HWND control) {
    if (notice == EN_UPDATE) {
        if (!SendMessageA(control, EM_GETMODIFY, 0, 0)) return;
        SendMessageA(control, EM_SETMODIFY, FALSE, 0);
        const int first = ParameterId(w->schematic, 0);
        if (id >= first && id < first + kParameterCount) {
            Regenerate(dialog, w);
            w->s.editCount++;
        } else if (w->schematic && id == BUILD_PIN_COUNT) {
            SetPinRowCount(&w->s, ReadIntField(dialog, BUILD_PIN_COUNT));
            if (ReadIntField(dialog, BUILD_PIN_COUNT) != int(w->s.rows.size())) SetIntField(dialog, BUILD_PIN_COUNT, int(w->s.rows.size()));
            ShowRows(dialog, w);
        } else if (w->schematic && id >= BUILD_TAB_HEIGHT && id <= BUILD_WIDTH) {
            Regenerate(dialog, w);
            w->s.editCount++;
        } else if (!w->schematic) {
            OnPackageField(dialog, w, id);
        }
        return;
    }
    if (!w->schematic && id >= TabBaseOf(w->s.tab) + 32 && id < TabBaseOf(w->s.tab) + 32 + 16 * kPackageSlots) {
        const int slot = (id - TabBaseOf(w->s.tab) - 32) / 16, part = (id - TabBaseOf(w->s.tab) - 32) % 16;
        if (HasSlot(w->s.tab, slot)) {
            if (part == 3) return OnUnitCombo(dialog, w, w->s.tab, slot, notice);
            if (part == 0 && IsCheckSlot(w->s.tab, slot) && (notice == BN_CLICKED || w->s.tab == kPackageBga))
                return OnPackageBox(dialog, w, w->s.tab, slot);
        }
    }
    switch (id) {
    case BUILD_PLACE_IN_FILE: PlaceInFile(dialog, w); return;
    case BUILD_ADD_TO_LIBRARY:
        // The library manager stores the entry the preview holds; the
        // wizard ends (placing nothing) once a library was saved.
        if (!CheckWizard(dialog, w)) return;
        if (OpenLibraryManagerDialog(w->s.document, reinterpret_cast<WindowHandle>(dialog),
                                     w->s.preview ? w->s.preview->ActiveDataFile : nullptr) > 0)
            Close(dialog, w, 0);
        return;
    case BUILD_EDIT_PINLIST:
        if (w->schematic) return;
        PlayBeop();
        MessageBoxA(dialog, "This function is not yet fully implemented\n\nPlease try again at a later date.",
                    "Build Component Error", MB_OK);
        return;
    case DLG_CONFIRM: {
        HWND table = GetDlgItem(dialog, BUILD_PIN_TABLE);
        if (!w->schematic || GetFocus() != table) {
            ErrorBeep();
            return;
        }
        w->row = CurrentPinRow(table);
        if (w->column < kPinName) w->column = kPinName;
        if (EditPinCell(dialog, w, w->row, w->column)) {
            Regenerate(dialog, w);
            w->s.editCount++;
        }
        return;
    }
    case DLG_ESCAPE:
    case IDCANCEL: Escape(dialog, w); return;
    default: return;
    }
}

// The body both wizards' procedures share: the Wizard record says which one
// it serves.
INT_PTR WizardDialogBody(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Wizard* w = WizardOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        w = reinterpret_cast<Wizard*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(w));
        Open(dialog, w);
        return FALSE;
    case WM_COMMAND:
        if (w) OnCommand(dialog, w, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_VSCROLL:
        if (w && lParam) OnSpin(dialog, w, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!w) break;
        if (header->idFrom == BUILD_TABS && (header->code == TCN_SELCHANGING || header->code == TCN_SELCHANGE))
            OnTabChange(dialog, w, header->code == TCN_SELCHANGING);
        else if (header->idFrom == BUILD_PIN_TABLE && w->schematic)
            OnPinTableNotice(dialog, w, header);
        return FALSE;
    }
    case WM_MOVE:
        if (!w) return FALSE;
        for (auto [pane, frame] : {std::pair{w->s.preview, w->schematic ? BUILD_SYMBOL_FRAME : BUILD_FOOTPRINT_FRAME},
                                   std::pair{w->s.logicalPreview, BUILD_SYMBOL_FRAME}}) {
            if (!pane || !pane->Frame) continue;
            RECT r;
            GetWindowRect(GetDlgItem(dialog, frame), &r);
            SetWindowPos(reinterpret_cast<HWND>(pane->Frame), nullptr, r.left, r.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return FALSE;
    default: break;
    }
    return FALSE;
}

INT_PTR CALLBACK BuildSchComponentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return WizardDialogBody(dialog, message, wParam, lParam);
}

INT_PTR CALLBACK BuildPcbComponentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return WizardDialogBody(dialog, message, wParam, lParam);
}

}  // namespace

int OpenBuildComponentDialog(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    const int kind = DataFileKind(window->ActiveDataFile);
    if (kind != kEditorPcb && kind != kEditorSchematic) return 0;
    auto* w = new Wizard{};
    w->s.document = window;
    w->schematic = kind == kEditorSchematic;
    w->column = kPinName;
    HWND owner = reinterpret_cast<HWND>(window->View ? window->View : window->Frame);
    INT_PTR answer = w->schematic
        ? DialogBoxParamA(GetModuleHandleA(nullptr), "BuildSchComponent", owner, BuildSchComponentProc, LPARAM(w))
        : DialogBoxParamA(GetModuleHandleA(nullptr), "BuildPcbComponent", owner, BuildPcbComponentProc, LPARAM(w));
    ReleaseWizard(nullptr, w);
    delete w;
    return answer > 0 ? 1 : 0;
}
