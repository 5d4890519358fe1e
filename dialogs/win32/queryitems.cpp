// The Query Items tool window: the type buttons with their tooltips, the
// groups stacked for the types shown, and the texts of dialogs/queryitems.h
// moved into the value controls on every update the view asks for.
#include <windows.h>

#include <commctrl.h>

#include "core/editwindow.h"
#include "dialogs/queryitems.h"
#include "dialogs/win32/dialogs.h"
#include "resources/commandcodes.rh"
#include "dialogs/win32/fields.h"
#include "resources/toolwindows.rh"

namespace {

// The snap check boxes by group (0: none).
constexpr int kSnapBox[kQueryGroupCount] = {QUERY_SNAP_LINE, 0, QUERY_SNAP_PAD, QUERY_SNAP_TEXT, 0, 0, QUERY_SNAP_COMPONENT};

// One per open window, created in WM_INITDIALOG and deleted in WM_DESTROY. `tips` stays null if
// the tooltip control could not be created, and its users test for that.
struct QueryWindow {
    QueryItemsState state;
    HWND tips;
};

// Null before WM_INITDIALOG has stored the state and again after WM_DESTROY.
QueryWindow* Of(HWND dialog) { return reinterpret_cast<QueryWindow*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Adds or updates the tip of one type button. The dialog handle and the button handle in uId
// together identify the tool, so an update must pass the same pair as the add. `text` need only
// outlive the call, for the tooltip control keeps its own copy.
void SetTooltip(QueryWindow* q, HWND dialog, int group, bool add) {
    std::string text = QueryTooltip(q->state, group);
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, ITEM_TYPE_BUTTON(group)));
    tool.lpszText = const_cast<char*>(text.c_str());
    SendMessageA(q->tips, add ? TTM_ADDTOOLA : TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void SetLetter(QueryWindow* q, HWND dialog, int group) {
    char text[2] = {q->state.letters[group], 0};
    SetDlgItemTextA(dialog, ITEM_TYPE_BUTTON(group), text);
}

// Stacks the shown groups from the top and fits the window's height.
void LayoutQueryRows(QueryWindow* q, HWND dialog) {
    // Eight vertical dialog units make one character height, so `b` is that height in pixels and
    // the gaps below scale with the font.
    RECT unit = {0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    const int b = unit.bottom;
    // Used only if the first type button is missing; otherwise the stack starts a quarter of `b`
    // below it. With b = 16 that is 24, or the button's bottom plus 4.
    int y = b * 3 / 2;
    RECT buttons;
    if (HWND first = GetDlgItem(dialog, ITEM_TYPE_BUTTON(0))) {
        GetWindowRect(first, &buttons);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&buttons), 2);
        y = buttons.bottom + b / 4;
    }
    for (int k = 0; k < kQueryGroupCount; k++) {
        HWND box = GetDlgItem(dialog, QUERY_GROUP(k));
        if (!box) continue;
        RECT r;
        GetWindowRect(box, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const bool shown = QueryGroupShown(q->state, k);
        // Measured on the group box and applied to all its controls, which keeps their
        // arrangement. A box at 200 that belongs at 120 gives -80, so a control at 215 goes to
        // 135. As positions are read afresh on each call, repeated layouts do not drift.
        const int dy = y - r.top;
        // A group owns the 50 ids from its box onwards, the box included; gaps in the range are
        // skipped.
        for (int id = QUERY_GROUP(k); id < QUERY_GROUP(k) + 50; id++) {
            HWND control = GetDlgItem(dialog, id);
            if (!control) continue;
            RECT c;
            GetWindowRect(control, &c);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c), 2);
            if (shown) SetWindowPos(control, nullptr, c.left, c.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
        }
        // Hidden groups do not advance `y`, so the next shown group closes up the space.
        if (shown) y += (r.bottom - r.top) + b / 4;
    }
    RECT window;
    GetWindowRect(dialog, &window);
    // `y` is a client height, while SetWindowPos expects the outer one, so the caption and both
    // borders are added.
    int height = y + b / 2 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXBORDER) * 2;
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(dialog, nullptr, TRUE);
}

void ShowValues(QueryWindow* q, HWND dialog) {
    for (int k = 0; k < kQueryGroupCount; k++) {
        // Hidden groups keep their old texts until an update finds them shown.
        if (!QueryGroupShown(q->state, k)) continue;
        for (int j = 0; j < kQueryRowCount[k]; j++)
            SetDlgItemTextA(dialog, QUERY_VALUE(k, j), q->state.values[k][j].c_str());
    }
}

// The window is modeless, so it ends with DestroyWindow and not EndDialog. That call runs
// WM_DESTROY, which deletes the state, so `q` must not be used after it.
void Close(HWND dialog) {
    QueryWindow* q = Of(dialog);
    // The slot is cleared only if it still names this window; another window's entry is left
    // alone.
    if (EditingWindow* w = DialogEditingWindow(dialog))
        if (w->ToolWindows[kQueryWindow] == reinterpret_cast<WindowHandle>(dialog)) w->ToolWindows[kQueryWindow] = nullptr;
    if (q && q->tips) DestroyWindow(q->tips);
    DestroyWindow(dialog);
}

INT_PTR CALLBACK QueryItemsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    QueryWindow* q = Of(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        EditingWindow* w = DialogEditingWindow(dialog);
        q = new QueryWindow{OpenQueryItems(w), nullptr};
        // Stored before the layout, whose moves and size changes send messages back to this
        // procedure.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(q));
        if (w) w->ToolWindows[kQueryWindow] = reinterpret_cast<WindowHandle>(dialog);
        SetDialogIcon(dialog);
        q->tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
        for (int k = 0; k < kQueryGroupCount; k++) {
            SetLetter(q, dialog, k);
            if (q->tips) SetTooltip(q, dialog, k, true);
        }
        LayoutQueryRows(q, dialog);
        RECT frame, self;
        // Placed after the layout at the frame's top right corner, 2 pixels inside; without a
        // frame the template's position stands.
        if (w && w->Frame && GetWindowRect(reinterpret_cast<HWND>(w->Frame), &frame) && GetWindowRect(dialog, &self))
            SetWindowPos(dialog, nullptr, frame.right - (self.right - self.left) - 2, frame.top + 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!q) return FALSE;
        const int id = LOWORD(wParam);
        if (id >= ITEM_TYPE_BUTTON(0) && id < ITEM_TYPE_BUTTON(kQueryGroupCount)) {
            int group = id - ITEM_TYPE_BUTTON(0);
            // The state changes first, since the letter, the layout and the tooltip are all
            // derived from it.
            ToggleQueryGroup(q->state, group);
            SetLetter(q, dialog, group);
            LayoutQueryRows(q, dialog);
            if (q->tips) SetTooltip(q, dialog, group, false);
            return TRUE;
        }
        // This command is the refresh request. The snap boxes are read first because
        // UpdateQueryItems works from the state; a group whose kSnapBox entry is 0 gets false
        // without asking a control.
        if (id == CMD_EDIT_QUERY_ITEMS) {
            for (int k = 0; k < kQueryGroupCount; k++)
                q->state.snap[k] = kSnapBox[k] && IsDlgButtonChecked(dialog, kSnapBox[k]) == BST_CHECKED;
            UpdateQueryItems(DialogEditingWindow(dialog), q->state);
            ShowValues(q, dialog);
            return TRUE;
        }
        if (IsEscapeCommand(id)) {
            Close(dialog);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE: {
        EditingWindow* w = DialogEditingWindow(dialog);
        // Moving the mouse over the window activates it, but only when the editing frame is in the
        // foreground, so it does not take the focus from another program.
        if (w && w->Frame && GetForegroundWindow() == reinterpret_cast<HWND>(w->Frame)) SetForegroundWindow(dialog);
        return FALSE;
    }
    case WM_NCMOUSEMOVE:
        return TRUE;
    case WM_DESTROY:
        delete q;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// Returns 1 once the window exists and 0 without a frame or when creation fails. It is shown
// without activation, so the frame keeps the keyboard, and the posted refresh fills in the first
// values when the message loop reaches it.
int OpenQueryItemsWindow(EditingWindow* window) {
    if (!window || !window->Frame) return 0;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "QueryItems", reinterpret_cast<HWND>(window->Frame),
                                     QueryItemsProc, 0);
    if (!dialog) return 0;
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    PostMessageA(dialog, WM_COMMAND, CMD_EDIT_QUERY_ITEMS, 0);
    return 1;
}
