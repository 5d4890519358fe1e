// ParameterDialogProc: the shared parameter dialog for its one-field
// templates, and SelectLayerProc, the layer chooser. Both only move values;
// parameterdialog.cpp and fillers.cpp decide them.
#include <windows.h>

#include <string>

#include "core/tables.h"
#include "dialogs/fillers.h"
#include "graphic/dialogcalls.h"
#include "dialogs/itemdialog.h"
#include "dialogs/netlistdialogs.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "core/sound.h"
#include "core/win32/handles.h"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"

namespace {

struct ParameterState {
    int command;
    DialogValues values;
};

// Moves the dialog, its size kept, so that it is centred on `top`.
void CentreOn(HWND dialog, HWND top) {
    if (!top) return;
    RECT t, d;
    GetWindowRect(top, &t);
    GetWindowRect(dialog, &d);
    int dx = (t.left + t.right - d.left - d.right) / 2, dy = (t.top + t.bottom - d.top - d.bottom) / 2;
    SetWindowPos(dialog, nullptr, d.left + dx, d.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawListEntry(const DialogValues& values, const DRAWITEMSTRUCT* draw) {
    auto it = values.lists.find(int(draw->CtlID));
    if (it == values.lists.end() || int(draw->itemID) < 0) return;
    size_t index = size_t(draw->itemData);
    const ListEntry* entry = index < it->second.entries.size() ? &it->second.entries[index] : nullptr;
    bool hasRecord = entry && entry->record;
    DrawLayerEntry(draw, hasRecord, hasRecord ? LayerScreenColour(entry->record) : 0);
}


}  // namespace

INT_PTR CALLBACK ParameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ParameterState* state = DialogState<ParameterState>(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        HWND owner = GetWindow(dialog, GW_OWNER);
        CentreOn(dialog, owner ? GetAncestor(owner, GA_ROOT) : nullptr);
        auto* s = new ParameterState{int(lParam), {}};
        int focusConfirm = 0;
        const ParameterTemplate* t = FindParameterTemplate(s->command);
        if (!t || !InitParameterValues(window, s->command, &s->values, &focusConfirm)) {
            delete s;
            return TRUE;   // not a template of ours: as loaded
        }
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        ApplyDialogValues(dialog, s->values);
        FocusControl(dialog, focusConfirm ? t->confirm : DLG_ESCAPE);
        if (t->field) {
            SetFocus(GetDlgItem(dialog, t->field));
            // The typed character of a cursor position stays with the caret after it.
            if (t->command == kParamXYPosition) SendDlgItemMessageA(dialog, t->field, EM_SETSEL, 1, 1);
            else SendDlgItemMessageA(dialog, t->field, EM_SETSEL, 0, -1);
        }
        return FALSE;
    }
    case WM_DESTROY:
        delete state;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == DLG_ESCAPE || id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        const ParameterTemplate* t = state ? FindParameterTemplate(state->command) : nullptr;
        if (!t) return FALSE;
        if (id == SELECT_SIGNAL_LIST && HIWORD(wParam) == LBN_SELCHANGE) {   // browsing the signals highlights them
            ReadDialogValues(dialog, state->values);
            ParameterSelectionChanged(DialogEditingWindow(dialog), state->command, id, state->values);
            return TRUE;
        }
        // The option boxes and "&Save"; only clicks, for filling the name
        // field sends its own notifications while the values are applied.
        if (IsNetlistDialogCommand(state->command) && id != t->confirm) {
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            ReadDialogValues(dialog, state->values);
            if (NetlistDialogClicked(DialogEditingWindow(dialog), state->command, id, &state->values)) {
                ApplyDialogValues(dialog, state->values);
                if (int save = NetlistDialogSaveButton(state->command))
                    EnableWindow(GetDlgItem(dialog, save), !state->values.disabled.count(save));
            }
            return TRUE;
        }
        // A double click in the component or signal list confirms too.
        bool doubleClick = (id == LOCATE_REFERENCE && HIWORD(wParam) == CBN_DBLCLK) ||
                           (id == SELECT_SIGNAL_LIST && HIWORD(wParam) == LBN_DBLCLK);
        if (!t->confirm || (id != t->confirm && !doubleClick)) return FALSE;
        ReadDialogValues(dialog, state->values);
        intptr_t result = 0;
        int badField = 0;
        if (ConfirmParameterValues(DialogEditingWindow(dialog), state->command, state->values, &result, &badField)) {
            EndDialog(dialog, result);
        } else {
            ErrorBeep();
            if (badField) FocusControl(dialog, badField);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        int step = ParameterSpinStep(LOWORD(wParam));
        HWND edit = lParam ? GetWindow(reinterpret_cast<HWND>(lParam), GW_HWNDPREV) : nullptr;
        if (step && edit) {
            char text[32] = {};
            GetWindowTextA(edit, text, sizeof text);
            std::string stepped = text;
            StepWholeNumberText(stepped, step);
            SetWindowTextA(edit, stepped.c_str());
        }
        return FALSE;
    }
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        if (state) DrawListEntry(state->values, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Select layer

namespace {

constexpr int kFirstLayerButtonId = SELECT_LAYER_DIGIT(0);    // "&0" to "&f": layers 0 to 15

}  // namespace

INT_PTR CALLBACK SelectLayerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* fill = reinterpret_cast<ListFill*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        if (lParam != kSelectLayerInit) return TRUE;
        EditingWindow* window = DialogEditingWindow(dialog);
        auto* f = new ListFill{};
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(f));
        if (window && window->ActiveDataFile) LayerListEntries(window->ActiveDataFile, 1, f);
        FillListControl(dialog, SELECT_LAYER_LIST, *f);
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    }
    case WM_DESTROY:
        delete fill;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id >= kFirstLayerButtonId && id < kFirstLayerButtonId + 16) {
            EndDialog(dialog, id - kFirstLayerButtonId);
            return TRUE;
        }
        if (id == DLG_ESCAPE || id == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        if (id == SELECT_LAYER_LIST && HIWORD(wParam) == LBN_SELCHANGE && fill) {
            LRESULT s = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
            LRESULT index = s == LB_ERR ? -1 : SendDlgItemMessageA(dialog, id, LB_GETITEMDATA, WPARAM(s), 0);
            if (index >= 0 && size_t(index) < fill->entries.size() && fill->entries[size_t(index)].record) {
                EndDialog(dialog, fill->entries[size_t(index)].data);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        PostEscape(dialog);
        return TRUE;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        DrawListFillEntry(fill, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}
