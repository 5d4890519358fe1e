// The "EditComponent" dialog: the rules are dialogs/componentdialog.h's;
// this procedure moves the ComponentFields record handed in as its init
// parameter to and from the controls.
#include <windows.h>

#include "core/datafile.h"
#include "core/sound.h"
#include "dialogs/componentdialog.h"
#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "resources/components.rh"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"

namespace {

// Carries a component's fields, labels and rotation between the caller's record and the dialog.
// WM_INITDIALOG fills the record from the active document, keeps its address in the dialog's user
// slot and writes the controls. Confirm reads the controls back, and the answer of
// ConfirmComponentFields ends the dialog. While the slot is zero, Escape is the one command that
// acts.
void WriteControls(HWND dialog, const ComponentFields& f) {
    for (int n = 0; n < kComponentFieldCount; n++) {
        SetFieldText(dialog, COMPONENT_FIELD(n), f.fields[n].c_str());
        // An empty label leaves the control with the text it already has.
        if (!f.labels[n].empty()) SetFieldText(dialog, COMPONENT_LABEL(n), f.labels[n].c_str());
    }
    SetFieldText(dialog, EDIT_COMPONENT_ROTATION, f.rotation.c_str());
}

void ReadControls(HWND dialog, ComponentFields* f) {
    for (int n = 0; n < kComponentFieldCount; n++) f->fields[n] = GetWholeFieldText(dialog, COMPONENT_FIELD(n));
    f->rotation = GetWholeFieldText(dialog, EDIT_COMPONENT_ROTATION);
}

// Confirm and Escape both end here, so that the hover help registered at the start is unregistered
// either way.
INT_PTR Finish(HWND dialog, INT_PTR result) {
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, result);
    return TRUE;
}

// A read-only document keeps the dialog open, with a beep.
void Confirm(HWND dialog, ComponentFields* f) {
    EditingWindow* window = DialogEditingWindow(dialog);
    Cell* head = window ? window->ActiveDataFile : nullptr;
    // The record is filled before the read-only check, so it holds the typed text even when the
    // dialog stays open.
    ReadControls(dialog, f);
    if (head && CheckReadOnly(head, kReadOnlySilently)) {
        ErrorBeep();
        return;
    }
    Finish(dialog, ConfirmComponentFields(head, f));
}

}  // namespace

INT_PTR CALLBACK EditComponentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* f = reinterpret_cast<ComponentFields*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        f = reinterpret_cast<ComponentFields*>(lParam);
        // Leaving here keeps the user slot zero, which makes WM_COMMAND drop a confirm.
        if (!f || !window || !window->ActiveDataFile) return TRUE;   // nothing to edit: only Escape works
        const char* names[kComponentFieldCount];
        for (int n = 0; n < kComponentFieldCount; n++) names[n] = ComponentParameterName(n);
        InitComponentFields(window->ActiveDataFile, names, f);
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(f));
        WriteControls(dialog, *f);
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        // FALSE tells the dialog manager to leave the focus where it was just put.
        return FALSE;
    }
    case WM_DESTROY:
        SetWindowLongPtrA(dialog, DWLP_USER, 0);   // the record is the caller's
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Escape is tested before the record, so a dialog that has none can still be closed.
        if (IsEscapeCommand(id)) return Finish(dialog, 0);
        if (!f) return FALSE;
        if (id == COMPONENT_FIELDS_CONFIRM || id == DLG_CONFIRM) Confirm(dialog, f);   // Enter confirms
        return TRUE;
    }
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        PostEscape(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}
