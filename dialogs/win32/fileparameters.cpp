// FileParametersProc: the "Setup Parameters" tabs on real controls. The
// values come from and go to fileparameters.h through a DialogValues
// record; the procedure shows and hides the tabs' controls, applies the
// unit presets, fills each colour field with the colour its text holds and
// runs the colour chooser on a click, opens the layer table and the
// library files dialog, and reports a refused field by showing its tab.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "dialogs/fileparameters.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/setupdialogs.rh"

namespace {

struct FileParamsDialog {
    DialogValues values;
    std::vector<FileParamTab> tabs;
    int shown = 0;   // the tab number t shown
};

void ShowTab(HWND dialog, int t, bool show) { ShowControlRange(dialog, FILEPARAM_TAB_CONTROLS(t), FILEPARAM_TAB_CONTROLS(t + 1), show); }

void SelectTabOf(HWND dialog, FileParamsDialog* s, int field) {
    int t = (field - FILEPARAM_TAB_CONTROLS(0)) / (FILEPARAM_TAB_CONTROLS(1) - FILEPARAM_TAB_CONTROLS(0));
    for (size_t i = 0; i < s->tabs.size(); i++) {
        if (s->tabs[i].t != t) continue;
        ShowTab(dialog, s->shown, false);
        SendDlgItemMessageA(dialog, FILEPARAM_TABS, TCM_SETCURSEL, i, 0);
        ShowTab(dialog, t, true);
        s->shown = t;
    }
}

bool IsColourField(int id) {
    return id == FILEPARAM_GRID_DOT_COLOR || id == FILEPARAM_BACKGROUND_COLOR || id == FILEPARAM_HILIGHT_COLOR ||
           id == FILEPARAM_ATTENTION_COLOR;
}

void ApplyPreset(HWND dialog, int preset) {
    std::string basic, table;
    UnitsPresetTexts(preset, &basic, &table);
    if (preset != kUnitsPresetCustom) {
        SetDlgItemTextA(dialog, FILEPARAM_BASIC_UNIT, basic.c_str());
        SetDlgItemTextA(dialog, FILEPARAM_UNITS_TABLE, table.c_str());
    }
    EnableWindow(GetDlgItem(dialog, FILEPARAM_BASIC_UNIT), preset == kUnitsPresetCustom);
    EnableWindow(GetDlgItem(dialog, FILEPARAM_UNITS_TABLE), preset == kUnitsPresetCustom);
}

}  // namespace

INT_PTR CALLBACK FileParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<FileParamsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        Cell* head = window ? window->ActiveDataFile : nullptr;
        s = new FileParamsDialog{};
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        s->tabs = FileParameterTabs(head && DataFileKind(head) == kEditorPcb);
        for (size_t i = 0; i < s->tabs.size(); i++) AddTab(GetDlgItem(dialog, FILEPARAM_TABS), int(i), s->tabs[i].name);
        for (int t = 0; t < 5; t++) ShowTab(dialog, t, false);
        ReadFileParameters(window, &s->values);
        ApplyDialogValues(dialog, s->values);
        ShowTab(dialog, 0, true);
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, window && (window->OptionFlags & 0x8000u) ? BST_UNCHECKED : BST_CHECKED);
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != FILEPARAM_TABS) return FALSE;
        if (note->code == TCN_SELCHANGING) ShowTab(dialog, s->shown, false);
        if (note->code == TCN_SELCHANGE) {
            LRESULT i = SendDlgItemMessageA(dialog, FILEPARAM_TABS, TCM_GETCURSEL, 0, 0);
            if (i >= 0 && size_t(i) < s->tabs.size()) s->shown = s->tabs[size_t(i)].t;
            ShowTab(dialog, s->shown, true);
            RepaintTabPage(dialog);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        HWND edit = lParam ? GetWindow(reinterpret_cast<HWND>(lParam), GW_HWNDPREV) : nullptr;
        int step = LOWORD(wParam) == SB_LINEUP ? 1 : LOWORD(wParam) == SB_LINEDOWN ? -1 : 0;
        if (edit && step) StepNumericField(edit, step);
        return TRUE;
    }
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (IsColourField(int(draw->CtlID))) {   // the colour its text holds; a document without it, none
            if (GetWindowTextLengthA(draw->hwndItem) > 0)
                FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ReadHexField(dialog, int(draw->CtlID)) & 0xFFFFFF);
            else
                FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        } else if (s)
            DrawDialogValuesEntry(s->values, draw);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (IsEscapeCommand(id)) {
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        switch (id) {
        case FILEPARAM_CUSTOM: ApplyPreset(dialog, kUnitsPresetCustom); return TRUE;
        case FILEPARAM_INCHES: ApplyPreset(dialog, kUnitsPresetInches); return TRUE;
        case FILEPARAM_MILLIMETERS: ApplyPreset(dialog, kUnitsPresetMillimeters); return TRUE;
        case FILEPARAM_GRID_DOT_COLOR:
        case FILEPARAM_BACKGROUND_COLOR:
        case FILEPARAM_HILIGHT_COLOR:
        case FILEPARAM_ATTENTION_COLOR: {
            if (HIWORD(wParam) != STN_CLICKED) return FALSE;
            POINT pointer;
            GetCursorPos(&pointer);
            uint32_t colour = ParseHex(GetWholeFieldText(dialog, id).c_str()) & 0xFFFFFF;
            INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
            if (chosen >= 0) {
                SetHexField(dialog, id, uint32_t(chosen), 8);
                InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
            }
            SetCursorPos(pointer.x, pointer.y);
            return TRUE;
        }
        case FILEPARAM_LAYER_TABLE:
        case FILEPARAM_LIBRARY_FILES: {
            POINT pointer;
            GetCursorPos(&pointer);
            HWND frame = GetAncestor(dialog, GA_ROOTOWNER);
            INT_PTR result = id == FILEPARAM_LAYER_TABLE
                                 ? DialogBoxParamA(GetModuleHandleA(nullptr), "SetupLayers", frame, SetupLayersProc, CMD_SETUP_LAYERS)
                                 : DialogBoxParamA(GetModuleHandleA(nullptr), "SetupLibraryFiles", frame, SetupLibraryFilesProc, CMD_SETUP_LIBRARY_FILES);
            SetCursorPos(pointer.x, pointer.y);
            if (id == FILEPARAM_LAYER_TABLE && result && frame) InvalidateRect(frame, nullptr, FALSE);
            return TRUE;
        }
        case FILEPARAM_CONFIRM: {
            ReadDialogValues(dialog, s->values);
            // The multi-line tables may be longer than a field's usual read.
            for (int field : {FILEPARAM_UNITS_TABLE, FILEPARAM_SNAP_TABLE}) s->values.texts[field] = GetWholeFieldText(dialog, field);
            FileParamsOutcome outcome;
            int badField = 0;
            EditingWindow* window = DialogEditingWindow(dialog);
            if (!ConfirmFileParameters(window, s->values, &outcome, &badField)) {
                ErrorBeep();
                if (badField) {
                    SelectTabOf(dialog, s, badField);
                    FocusControl(dialog, badField);
                }
                return TRUE;
            }
            HWND frame = window ? reinterpret_cast<HWND>(window->Frame) : nullptr;
            if (frame) {
                InvalidateRect(frame, nullptr, FALSE);
                if (outcome.resize) SendMessageA(frame, WM_SIZE, SIZE_RESTORED, 0);
            }
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 1);
            return TRUE;
        }
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
