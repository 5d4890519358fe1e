// OutputFormatProc: the one dialog procedure of the four Gerber and Excellon
// prompts. It only moves a CamPromptFields record into the controls and
// back; what the values mean is camprompt.cpp's.
#include <windows.h>

#include <cstdio>

#include "filters/camimport.h"

namespace {

constexpr int kEscapeId = 39320;

// What one prompt's dialog procedure works on.
struct CamPromptCall {
    CamImportState* state;
    CamPromptFields* fields;
};

const char* TemplateOf(uint32_t command) {
    switch (command) {
    case kCamGerberFormat: return "GerberFormat";
    case kCamGerberAperture: return "GerberAperture";
    case kCamExcellonFormat: return "ExcellonFormat";
    case kCamExcellonTool: return "ExcellonTool";
    default: return nullptr;
    }
}

int ConfirmIdOf(uint32_t command) {
    switch (command) {
    case kCamGerberFormat: return 1985;
    case kCamGerberAperture: return 1989;
    case kCamExcellonFormat: return 1987;
    default: return 1986;
    }
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void GetText(HWND dialog, int id, char* buffer, int size) {
    buffer[0] = 0;
    GetDlgItemTextA(dialog, id, buffer, size);
}

void FieldsToControls(HWND dialog, uint32_t command, const CamPromptFields* f) {
    switch (command) {
    case kCamGerberFormat:
        SetDlgItemTextA(dialog, 1855, f->digits);
        CheckRadioButton(dialog, 1850, 1851, f->incremental ? 1851 : 1850);
        CheckRadioButton(dialog, 1852, 1853, f->trailing ? 1853 : 1852);
        CheckDlgButton(dialog, 1848, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    case kCamGerberAperture:
        SetDlgItemTextA(dialog, 1810, f->shownText);
        SetDlgItemTextA(dialog, 1820, f->xMils);
        SetDlgItemTextA(dialog, 1830, f->yMils);
        CheckRadioButton(dialog, 1840, 1842, 1840 + f->apertureChoice);
        EnableWindow(GetDlgItem(dialog, 1830), f->apertureChoice == kCamChoiceRectangle);
        CheckDlgButton(dialog, 1848, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    case kCamExcellonFormat:
        CheckDlgButton(dialog, 1868, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    case kCamExcellonTool:
        SetDlgItemTextA(dialog, 1860, f->shownText);
        SetDlgItemTextA(dialog, 1861, f->diameterMils);
        CheckDlgButton(dialog, 1868, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    }
}

void ControlsToFields(HWND dialog, uint32_t command, CamPromptFields* f) {
    switch (command) {
    case kCamGerberFormat:
        GetText(dialog, 1855, f->digits, sizeof f->digits);
        f->incremental = Checked(dialog, 1851);
        f->trailing = Checked(dialog, 1853);
        f->defaultsForAll = Checked(dialog, 1848);
        break;
    case kCamGerberAperture:
        GetText(dialog, 1820, f->xMils, sizeof f->xMils);
        GetText(dialog, 1830, f->yMils, sizeof f->yMils);
        f->apertureChoice = Checked(dialog, 1842) ? kCamChoiceRectangle
                            : Checked(dialog, 1841) ? kCamChoiceSquare
                                                    : kCamChoiceRound;
        f->defaultsForAll = Checked(dialog, 1848);
        break;
    case kCamExcellonFormat:
        f->defaultsForAll = Checked(dialog, 1868);
        break;
    case kCamExcellonTool:
        GetText(dialog, 1861, f->diameterMils, sizeof f->diameterMils);
        f->defaultsForAll = Checked(dialog, 1868);
        break;
    }
}

}  // namespace

INT_PTR CALLBACK OutputFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* call = reinterpret_cast<CamPromptCall*>(lParam);
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), "a00");
        if (icon) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
        FieldsToControls(dialog, call->state->dialogCommand, call->fields);
        SetFocus(GetDlgItem(dialog, ConfirmIdOf(call->state->dialogCommand)));
        return FALSE;
    }
    case WM_COMMAND: {
        auto* call = reinterpret_cast<CamPromptCall*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (!call) return FALSE;
        int id = LOWORD(wParam);
        if (id == IDCANCEL || id == kEscapeId) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id == 1840 || id == 1841 || id == 1842) {
            EnableWindow(GetDlgItem(dialog, 1830), id == 1842);
            return TRUE;
        }
        if (id == ConfirmIdOf(call->state->dialogCommand) || id == IDOK) {
            ControlsToFields(dialog, call->state->dialogCommand, call->fields);
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

int ShowCamPrompt(CamImportState* state, CamPromptFields* fields) {
    const char* name = TemplateOf(state->dialogCommand);
    if (!name) return 0;
    CamPromptCall call = {state, fields};
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), name, reinterpret_cast<HWND>(state->owner),
                                     OutputFormatProc, reinterpret_cast<LPARAM>(&call));
    return answer == 1;
}
