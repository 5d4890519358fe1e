// The "Resequencing" dialog (template "ResequenceComponents"): the rules
// are dialogs/resequencedialog.h's; this procedure moves its fields to and
// from the controls and steps the number fields by the spin arrows.
#include <windows.h>

#include "core/datafile.h"
#include "core/textchain.h"
#include "core/win32/handles.h"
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

// The radio buttons of the start corners, by corner number.
const int kCornerButtons[4] = {RESEQ_UPPER_LEFT, RESEQ_LOWER_LEFT, RESEQ_UPPER_RIGHT, RESEQ_LOWER_RIGHT};

// The three check boxes and the controls whose enabled state follows them.
void WriteBoxes(HWND dialog, const ResequenceFields& f) {
    // Writes no text field, which lets it run after each handled click without disturbing numbers
    // being typed. The label, field and spin arrows of the sheet step share one enabled flag and
    // go grey together.
    Check(dialog, RESEQ_ANNOTATE, f.annotate);
    Check(dialog, RESEQ_MULTI_SHEET, f.multiSheet);
    Check(dialog, RESEQ_SHEET_START_STEP, f.sheetStartStep);
    EnableWindow(GetDlgItem(dialog, RESEQ_ANNOTATE), f.annotateEnabled);
    EnableWindow(GetDlgItem(dialog, RESEQ_MULTI_SHEET), f.multiSheetEnabled);
    EnableWindow(GetDlgItem(dialog, RESEQ_SHEET_START_STEP), f.sheetStartStepEnabled);
    for (int id : {RESEQ_SHEET_LABEL, RESEQ_SHEET_STEP, RESEQ_SHEET_SPIN})
        EnableWindow(GetDlgItem(dialog, id), f.sheetStepEnabled);
}

// Used once, when the dialog opens. The text fields are replaced by the strings in f, so calling
// it later would discard whatever was typed since the last ReadControls.
void WriteControls(HWND dialog, const ResequenceFields& f) {
    Check(dialog, RESEQ_CENTROID, f.locateBy == 0);
    Check(dialog, RESEQ_INSERTION, f.locateBy == 1);
    Check(dialog, RESEQ_ROWS, f.pattern == 0);
    Check(dialog, RESEQ_COLUMNS, f.pattern == 1);
    for (int k = 0; k < 4; k++) Check(dialog, kCornerButtons[k], f.startCorner == k);
    SetFieldText(dialog, RESEQ_START, f.start.c_str());
    SetFieldText(dialog, RESEQ_STEP, f.step.c_str());
    SetFieldText(dialog, RESEQ_SHEET_STEP, f.sheetStep.c_str());
    // Here the text set is the caption of the check box itself, which InitResequenceDialog
    // supplies through the fields.
    SetFieldText(dialog, RESEQ_ANNOTATE, f.annotateCaption.c_str());
    WriteBoxes(dialog, f);
}

// Copies the controls back without checking them; the numbers stay as text for
// ConfirmResequenceDialog. The enabled flags and the caption are not read, as the user cannot edit
// them.
void ReadControls(HWND dialog, ResequenceFields* f) {
    f->locateBy = Checked(dialog, RESEQ_INSERTION) ? 1 : 0;
    f->pattern = Checked(dialog, RESEQ_COLUMNS) ? 1 : 0;
    // Corner 0 is the default, so the loop need only look at 1 to 3: with RESEQ_UPPER_RIGHT
    // checked, k = 2 is stored, and with none of the three checked the result stays 0.
    f->startCorner = 0;
    for (int k = 1; k < 4; k++)
        if (Checked(dialog, kCornerButtons[k])) f->startCorner = k;
    f->start = GetWholeFieldText(dialog, RESEQ_START);
    f->step = GetWholeFieldText(dialog, RESEQ_STEP);
    f->sheetStep = GetWholeFieldText(dialog, RESEQ_SHEET_STEP);
    f->annotate = Checked(dialog, RESEQ_ANNOTATE);
    f->multiSheet = Checked(dialog, RESEQ_MULTI_SHEET);
    f->sheetStartStep = Checked(dialog, RESEQ_SHEET_START_STEP);
}

}  // namespace

INT_PTR CALLBACK ResequenceComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* f = reinterpret_cast<ResequenceFields*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        f = new ResequenceFields;
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(f));
        EditingWindow* window = DialogEditingWindow(dialog);
        // The name stays empty when there is no window, no data file or no file name record, and
        // the dialog opens all the same.
        char name[1024] = "";
        if (window && window->ActiveDataFile)
            if (Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName))
                CopyRecordText(name, sizeof name, record);
        InitResequenceDialog(name, &TheResequenceParams, f);
        WriteControls(dialog, *f);
        FocusControl(dialog, DLG_ESCAPE);
        return TRUE;   // the first control that takes the focus gets it
    }
    case WM_COMMAND: {
        if (!f) break;
        int id = LOWORD(wParam);
        if (id == RESEQ_CONFIRM) {
            // The typed text reaches f only here, so it has to be read before the confirm call.
            // Escape skips both calls and ends the dialog with 0.
            ReadControls(dialog, f);
            ConfirmResequenceDialog(*f, &TheResequenceParams);
            EndDialog(dialog, 1);
        } else if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
        } else if (HIWORD(wParam) == BN_CLICKED && ResequenceDialogClicked(id, f)) {
            // Only the boxes are written back: f still holds the old number texts at this point,
            // and WriteControls would put them over what was typed.
            WriteBoxes(dialog, *f);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        int limit = 0;
        // The spin control that sent the message decides which field is stepped and up to what
        // limit; a field of 0 means that nothing is stepped.
        int field = ResequenceSpinField(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), &limit);
        // This call comes before the test of field because it also keeps the repeat count, which
        // has to see the end of scroll even when no step results.
        int step = ResequenceSpinStep(&SpinRepeatCount, LOWORD(wParam));
        if (field && step) StepIntField(dialog, field, step, limit);
        return TRUE;
    }
    case WM_DESTROY:
        // Both ways out end in WM_DESTROY, so this is the one place that frees the fields.
        // Clearing the pointer makes later messages find null.
        delete f;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    default: break;
    }
    return FALSE;
}
