// The "Resequencing" dialog (template "ResequenceComponents"): the rules
// are dialogs/resequencedialog.h's; this procedure moves the values and
// steps the number fields by the spin arrows.
#include <windows.h>

#include "core/datafile.h"
#include "core/textchain.h"
#include "dialogs/itemdialog.h"
#include "dialogs/resequencedialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "resources/dialogbuttons.rh"
#include "resources/reports.rh"

namespace {

// The spin arrows' repeat count outlives the dialog: the next end of
// scroll clears it.
int SpinRepeatCount = 0;

// The controls that are neither fields nor boxes, enabled as the values say.
void ApplyEnabled(HWND dialog, const DialogValues& v) {
    for (int id : {RESEQ_SHEET_START_STEP, RESEQ_SHEET_LABEL, RESEQ_SHEET_STEP, RESEQ_SHEET_SPIN, RESEQ_MULTI_SHEET,
                   RESEQ_ANNOTATE})
        EnableWindow(GetDlgItem(dialog, id), !v.disabled.count(id));
}

}  // namespace

INT_PTR CALLBACK ResequenceComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* v = reinterpret_cast<DialogValues*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        v = new DialogValues;
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(v));
        EditingWindow* window = DialogEditingWindow(dialog);
        char name[1024] = "";
        if (window && window->ActiveDataFile)
            if (Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName))
                CopyRecordText(name, sizeof name, record);
        InitResequenceDialog(name, &TheResequenceParams, v);
        ApplyDialogValues(dialog, *v);
        ApplyEnabled(dialog, *v);
        FocusControl(dialog, DLG_ESCAPE);
        return TRUE;   // the first control that takes the focus gets it
    }
    case WM_COMMAND: {
        if (!v) break;
        int id = LOWORD(wParam);
        if (id == RESEQ_CONFIRM) {
            ReadDialogValues(dialog, *v);
            ConfirmResequenceDialog(*v, &TheResequenceParams);
            EndDialog(dialog, 1);
        } else if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
        } else if (HIWORD(wParam) == BN_CLICKED && ResequenceDialogClicked(id, v)) {
            for (int box : {RESEQ_ANNOTATE, RESEQ_MULTI_SHEET, RESEQ_SHEET_START_STEP})
                CheckDlgButton(dialog, box, IsChecked(*v, box) ? BST_CHECKED : BST_UNCHECKED);
            ApplyEnabled(dialog, *v);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        int limit = 0;
        int field = ResequenceSpinField(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), &limit);
        int step = ResequenceSpinStep(&SpinRepeatCount, LOWORD(wParam));
        if (field && step) StepIntField(dialog, field, step, limit);
        return TRUE;
    }
    case WM_DESTROY:
        delete v;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    default: break;
    }
    return FALSE;
}
