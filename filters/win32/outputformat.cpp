// OutputFormatProc: the one dialog procedure of the four Gerber and Excellon
// prompts. It only moves a CamPromptFields record into the controls and
// back; what the values mean is camprompt.cpp's.
#include <windows.h>

#include <cstdio>

#include "core/win32/handles.h"
#include "filters/camimport.h"
#include "resources/camimport.rh"
#include "resources/dialogbuttons.rh"

namespace {

// What one prompt's dialog procedure works on.
struct CamPromptCall {
    // Both pointers are borrowed. The record lives on ShowCamPrompt's stack, which is enough
    // because the dialog is modal and ends before that function returns.
    CamImportState* state;
    CamPromptFields* fields;
};

// A null name makes ShowCamPrompt answer 0 without opening a dialog.
const char* TemplateOf(uint32_t command) {
    switch (command) {
    case kCamGerberFormat: return "GerberFormat";
    case kCamGerberAperture: return "GerberAperture";
    case kCamExcellonFormat: return "ExcellonFormat";
    case kCamExcellonTool: return "ExcellonTool";
    default: return nullptr;
    }
}

// The default stands for the tool prompt; ShowCamPrompt has turned unknown commands away through
// TemplateOf before a dialog exists.
int ConfirmIdOf(uint32_t command) {
    switch (command) {
    case kCamGerberFormat: return CAM_GERBER_FORMAT_CONFIRM;
    case kCamGerberAperture: return CAM_APERTURE_CONFIRM;
    case kCamExcellonFormat: return CAM_EXCELLON_FORMAT_CONFIRM;
    default: return CAM_TOOL_CONFIRM;
    }
}

void GetText(HWND dialog, int id, char* buffer, int size) {
    // Leaves an empty string if the call copies nothing. Text longer than the buffer is cut to fit
    // with its terminator.
    buffer[0] = 0;
    GetDlgItemTextA(dialog, id, buffer, size);
}

void FieldsToControls(HWND dialog, uint32_t command, const CamPromptFields* f) {
    switch (command) {
    case kCamGerberFormat:
        SetDlgItemTextA(dialog, CAM_FRACTION_DIGITS, f->digits);
        // CheckRadioButton clears every button whose id lies between the first and last given, so
        // each group's ids must be contiguous in the resource header.
        CheckRadioButton(dialog, CAM_ABSOLUTE, CAM_INCREMENTAL, f->incremental ? CAM_INCREMENTAL : CAM_ABSOLUTE);
        CheckRadioButton(dialog, CAM_LEADING_ZEROS, CAM_TRAILING_ZEROS, f->trailing ? CAM_TRAILING_ZEROS : CAM_LEADING_ZEROS);
        CheckDlgButton(dialog, CAM_GERBER_DEFAULTS, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    case kCamGerberAperture:
        SetDlgItemTextA(dialog, CAM_APERTURE_TEXT, f->shownText);
        SetDlgItemTextA(dialog, CAM_APERTURE_X_MILS, f->xMils);
        SetDlgItemTextA(dialog, CAM_APERTURE_Y_MILS, f->yMils);
        // The choice is added to the first id, so the round, square and rectangle ids must follow
        // one another in the order of the choice values.
        CheckRadioButton(dialog, CAM_APERTURE_ROUND, CAM_APERTURE_RECTANGLE, CAM_APERTURE_ROUND + f->apertureChoice);
        // The y size is open for editing only for a rectangle. Disabling the box keeps its text,
        // and ControlsToFields reads it whatever the shape.
        EnableWindow(GetDlgItem(dialog, CAM_APERTURE_Y_MILS), f->apertureChoice == kCamChoiceRectangle);
        CheckDlgButton(dialog, CAM_GERBER_DEFAULTS, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    case kCamExcellonFormat:
        CheckDlgButton(dialog, CAM_DRILL_DEFAULTS, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    case kCamExcellonTool:
        SetDlgItemTextA(dialog, CAM_TOOL_TEXT, f->shownText);
        SetDlgItemTextA(dialog, CAM_TOOL_DIAMETER_MILS, f->diameterMils);
        CheckDlgButton(dialog, CAM_DRILL_DEFAULTS, f->defaultsForAll ? BST_CHECKED : BST_UNCHECKED);
        break;
    }
}

// Runs only on confirmation, so a cancelled prompt leaves the record as it was. The shown text is
// display only and is not read back.
void ControlsToFields(HWND dialog, uint32_t command, CamPromptFields* f) {
    switch (command) {
    case kCamGerberFormat:
        GetText(dialog, CAM_FRACTION_DIGITS, f->digits, sizeof f->digits);
        f->incremental = Checked(dialog, CAM_INCREMENTAL);
        f->trailing = Checked(dialog, CAM_TRAILING_ZEROS);
        f->defaultsForAll = Checked(dialog, CAM_GERBER_DEFAULTS);
        break;
    case kCamGerberAperture:
        GetText(dialog, CAM_APERTURE_X_MILS, f->xMils, sizeof f->xMils);
        GetText(dialog, CAM_APERTURE_Y_MILS, f->yMils, sizeof f->yMils);
        // Round is also the answer when no button is checked.
        f->apertureChoice = Checked(dialog, CAM_APERTURE_RECTANGLE) ? kCamChoiceRectangle
                            : Checked(dialog, CAM_APERTURE_SQUARE) ? kCamChoiceSquare
                                                    : kCamChoiceRound;
        f->defaultsForAll = Checked(dialog, CAM_GERBER_DEFAULTS);
        break;
    case kCamExcellonFormat:
        f->defaultsForAll = Checked(dialog, CAM_DRILL_DEFAULTS);
        break;
    case kCamExcellonTool:
        GetText(dialog, CAM_TOOL_DIAMETER_MILS, f->diameterMils, sizeof f->diameterMils);
        f->defaultsForAll = Checked(dialog, CAM_DRILL_DEFAULTS);
        break;
    }
}

}  // namespace

INT_PTR CALLBACK OutputFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Stored before the controls are filled, since setting their text can already send
        // WM_COMMAND messages, which look the record up here.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* call = reinterpret_cast<CamPromptCall*>(lParam);
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), "a00");
        // This sets the icon of the window class, not of this dialog alone. If the icon cannot be
        // loaded, the class keeps what it has.
        if (icon) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
        FieldsToControls(dialog, call->state->dialogCommand, call->fields);
        SetFocus(GetDlgItem(dialog, ConfirmIdOf(call->state->dialogCommand)));
        // FALSE tells Windows that the focus has been set here; TRUE would let it move the focus
        // to its own choice of control.
        return FALSE;
    }
    case WM_COMMAND: {
        auto* call = reinterpret_cast<CamPromptCall*>(GetWindowLongPtrA(dialog, DWLP_USER));
        // Commands that arrive before WM_INITDIALOG has stored the record find null.
        if (!call) return FALSE;
        int id = LOWORD(wParam);
        if (id == IDCANCEL || id == DLG_ESCAPE) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id == CAM_APERTURE_ROUND || id == CAM_APERTURE_SQUARE || id == CAM_APERTURE_RECTANGLE) {
            // Keeps the y box in step with the shape as the user changes it, by the same rule as
            // FieldsToControls.
            EnableWindow(GetDlgItem(dialog, CAM_APERTURE_Y_MILS), id == CAM_APERTURE_RECTANGLE);
            return TRUE;
        }
        // Besides the prompt's own button, IDOK is accepted: Windows sends it for the Enter key
        // when the dialog has no default button.
        if (id == ConfirmIdOf(call->state->dialogCommand) || id == IDOK) {
            // The controls must be read while the dialog still exists, so this comes before
            // EndDialog.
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
    // Only the 1 from confirming counts. Cancelling gives 0, and a dialog that could not be
    // created gives 0 or -1, so both are answered with 0.
    return answer == 1;
}
