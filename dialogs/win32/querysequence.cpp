// The Query Sequence tool window: the layer combo, the spin bar that steps
// through the layer's lines and arcs, and the fields of
// dialogs/querysequence.h written after every step and update.
#include <windows.h>

#include <string>

#include "core/editwindow.h"
#include "dialogs/fillers.h"
#include "dialogs/querysequence.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fillers.h"
#include "dialogs/win32/swatches.h"
#include "resources/commandcodes.rh"
#include "dialogs/win32/fields.h"
#include "resources/layercombo.rh"
#include "resources/toolwindows.rh"

namespace {

// The result is null before WM_INITDIALOG has stored the state and again after WM_DESTROY has
// cleared it, so handlers that need the state test for null first.
QuerySequenceState* Of(HWND dialog) {
    return reinterpret_cast<QuerySequenceState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void ShowFields(HWND dialog, const QuerySequenceState& s, bool withCount) {
    SetDlgItemTextA(dialog, QUERYSEQ_NUMBER, s.numberShown ? std::to_string(s.number).c_str() : "");
    if (withCount) SetDlgItemTextA(dialog, QUERYSEQ_COUNT, std::to_string(s.count).c_str());
    SetDlgItemTextA(dialog, QUERYSEQ_TYPE, s.type.c_str());
}

// The number as typed: the field counts, not what the last step left.
void ReadNumber(HWND dialog, QuerySequenceState& s) {
    // An empty field leaves ok FALSE and gives 0, so the next step starts from 0 rather than from
    // the number of the step before.
    BOOL ok = FALSE;
    UINT n = GetDlgItemInt(dialog, QUERYSEQ_NUMBER, &ok, FALSE);
    s.number = ok ? int(n) : 0;
}

// The window's slot is cleared only while it still holds this dialog, so another window registered
// there is kept. DestroyWindow sends WM_DESTROY before it returns, which deletes the state: a
// caller must not touch its state pointer after this call.
void Close(HWND dialog) {
    EditingWindow* w = DialogEditingWindow(dialog);
    CloseQuerySequence(w);
    if (w && w->ToolWindows[kQueryWindow] == reinterpret_cast<WindowHandle>(dialog))
        w->ToolWindows[kQueryWindow] = nullptr;
    DestroyWindow(dialog);
}

INT_PTR CALLBACK QuerySequenceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    QuerySequenceState* s = Of(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        EditingWindow* w = DialogEditingWindow(dialog);
        s = new QuerySequenceState;
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        if (w) w->ToolWindows[kQueryWindow] = reinterpret_cast<WindowHandle>(dialog);
        SetDialogIcon(dialog);
        // No "None" entry: the visible layers and layer 0, none selected.
        if (w) FillItemLayerCombo(dialog, w->ActiveDataFile, CurrentLayerOf(w->ActiveDataFile));
        SelectItemLayerCombo(dialog, -1);
        RECT frame, self;
        // Places the window 2 pixels inside the frame's top-right corner: with the frame's right
        // edge at 1000 and a dialog 200 wide, the left edge lands at 798.
        if (w && w->Frame && GetWindowRect(reinterpret_cast<HWND>(w->Frame), &frame) && GetWindowRect(dialog, &self))
            SetWindowPos(dialog, nullptr, frame.right - (self.right - self.left) - 2, frame.top + 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_VSCROLL: {
        EditingWindow* w = DialogEditingWindow(dialog);
        if (!s || !w || !w->ActiveDataFile) return TRUE;
        int code = LOWORD(wParam);
        // The other scroll codes must stop here, because the step below treats everything but
        // SB_LINEUP as a step down; the SB_ENDSCROLL that ends a click would count as one more.
        if (code != SB_LINEUP && code != SB_LINEDOWN) return TRUE;
        ReadNumber(dialog, *s);
        s->layer = GetItemLayerCombo(dialog);
        StepQuerySequence(w, *s, code == SB_LINEUP ? 1 : -1);
        ShowFields(dialog, *s, false);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s) return FALSE;
        EditingWindow* w = DialogEditingWindow(dialog);
        const int id = LOWORD(wParam);
        if (id == CMD_EDIT_QUERY_ITEMS) {
            // The update may change the layer in the state, so the old value is kept to tell
            // whether the combo has to be moved to match.
            int before = s->layer;
            UpdateQuerySequence(w, *s);
            if (s->layer != before) SelectItemLayerCombo(dialog, s->layer);
            ShowFields(dialog, *s, true);
            return TRUE;
        }
        if (id == LAYER_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
            int layer = GetItemLayerCombo(dialog);
            if (layer >= 0) {
                ChooseQuerySequenceLayer(w, *s, layer);
                ShowFields(dialog, *s, true);
            }
            return TRUE;
        }
        if (IsEscapeCommand(id)) {
            Close(dialog);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MEASUREITEM:
        // Windows asks for the height of owner-drawn items while the dialog is still being
        // created, before WM_INITDIALOG, so this must not use s.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // An itemID of -1 means that there is no item to draw, as in an empty combo; its itemData
        // must not be taken for a record.
        if (int(draw->itemID) < 0) return TRUE;
        auto* record = reinterpret_cast<Cell*>(draw->itemData);
        DrawLayerEntry(draw, record != nullptr, record ? LayerScreenColour(record) : 0);
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        EditingWindow* w = DialogEditingWindow(dialog);
        // Hovering activates the tool window only when the main frame is in the foreground, so it
        // does not take the focus from another program.
        if (w && w->Frame && GetForegroundWindow() == reinterpret_cast<HWND>(w->Frame)) SetForegroundWindow(dialog);
        return FALSE;
    }
    // The state is freed here rather than in Close because the dialog is also destroyed along with
    // its owner, the frame, without passing through Close.
    case WM_DESTROY:
        delete s;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// Returns 1 when the window was opened and 0 when there is no frame to own it or the dialog cannot
// be created. It is shown without activation, so the caller's window keeps the focus.
int OpenQuerySequenceWindow(EditingWindow* window) {
    if (!window || !window->Frame) return 0;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "QuerySequence",
                                     reinterpret_cast<HWND>(window->Frame), QuerySequenceProc, 0);
    if (!dialog) return 0;
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return 1;
}
