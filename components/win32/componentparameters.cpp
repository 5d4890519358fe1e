// The Component Parameters dialog of the Setup menu: the names of the ten
// component parameters, of which P3 to P7 may be renamed. The names, the
// defaults and what a confirmation keeps are components/parameternames.h's.
#include <windows.h>

#include "components/parameternames.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "dialogs/win32/dialogs.h"
#include "graphic/capture.h"
#include "resources/dialogbuttons.rh"
#include "resources/components.rh"

namespace {

// Runs the modal dialog that shows ten parameter names and hands them over when confirmed. The
// window travels as the dialog's start parameter, and its document's kind selects the names shown
// first. After that the edit fields themselves hold the state: both Defaults and Confirm read all
// ten back before acting, and only Confirm passes them on and ends with 1.
void ShowNames(HWND dialog, const ParameterNameFields& f) {
    for (int n = 0; n < 10; n++) SetDlgItemTextA(dialog, COMPONENT_FIELD(n), f.text[n].c_str());
}

INT_PTR CALLBACK ComponentParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        auto* window = reinterpret_cast<EditingWindow*>(lParam);
        int kind = window && window->ActiveDataFile ? DataFileKind(window->ActiveDataFile) : 0;
        ShowNames(dialog, ComponentParametersValues(kind));
        // Leaves just fields 3 to 7 open to typing; the disabled ones can still be read back by
        // the buttons below.
        for (int n : {0, 1, 2, 8, 9}) EnableWindow(GetDlgItem(dialog, COMPONENT_FIELD(n)), FALSE);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case COMPONENT_FIELDS_DEFAULTS: {
            ParameterNameFields f;
            for (int n = 0; n < 10; n++) {
                // A longer text is cut to 63 characters plus the closing null.
                char text[64];
                GetDlgItemTextA(dialog, COMPONENT_FIELD(n), text, sizeof text);
                f.text[n] = text;
            }
            // Works on the texts just read, and the result goes only to the fields, so Escape
            // still discards it.
            DefaultComponentParameters(&f);
            ShowNames(dialog, f);
            return TRUE;
        }
        case COMPONENT_FIELDS_CONFIRM: {
            ParameterNameFields f;
            for (int n = 0; n < 10; n++) {
                char text[64];
                GetDlgItemTextA(dialog, COMPONENT_FIELD(n), text, sizeof text);
                f.text[n] = text;
            }
            ConfirmComponentParameters(f);
            EndDialog(dialog, 1);
            return TRUE;
        }
        case DLG_ESCAPE:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int OpenComponentParametersDialog(EditingWindow* window) {
    if (!window) return 0;
    SuspendCursor(window, 1);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "ComponentParameters",
                                     reinterpret_cast<HWND>(window->Frame), ComponentParametersProc, LPARAM(window));
    SuspendCursor(window, 0);
    // DialogBoxParamA answers -1 when the dialog cannot be made, so a failure counts as a cancel.
    return answer > 0 ? 1 : 0;
}
