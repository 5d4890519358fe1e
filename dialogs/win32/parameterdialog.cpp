// ParameterDialogProc: the shared parameter dialog for its one-field
// templates, which moves a ParameterFields record to and from the controls,
// and SelectLayerProc, the layer chooser. Both only move values;
// parameterdialog.cpp and fillers.cpp decide them.
#include <windows.h>

#include <iterator>
#include <string>

#include "core/sound.h"
#include "core/tables.h"
#include "core/win32/handles.h"
#include "dialogs/fillers.h"
#include "dialogs/itemdialog.h"
#include "dialogs/netlistdialogs.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "graphic/dialogcalls.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"
#include "resources/layercombo.rh"

namespace {

// Moves the dialog, its size kept, so that it is centred on `top`.
void CentreOn(HWND dialog, HWND top) {
    // With no window to centre on, the dialog stays where its template put it.
    if (!top) return;
    RECT t, d;
    GetWindowRect(top, &t);
    GetWindowRect(dialog, &d);
    // Half the difference between the edge sums is the distance between the two centres. With
    // `top` spanning 0 to 800 and the dialog 100 to 300, dx is (800 - 400) / 2 = 200, so the
    // dialog moves to 300 to 500, centred on 400.
    int dx = (t.left + t.right - d.left - d.right) / 2, dy = (t.top + t.bottom - d.top - d.bottom) / 2;
    SetWindowPos(dialog, nullptr, d.left + dx, d.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The entry of a list or combo box that is selected, by the index in its
// ListFill that each entry carries; -1 for none. `selection` is left as it
// stands when the dialog lacks the control.
void ReadSelection(HWND dialog, int id, bool combo, ListFill* fill) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    // Both messages answer -1 when nothing is selected, so one sign test serves either kind of
    // control.
    LRESULT s = SendMessageA(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // The position in the control need not equal the index in `entries`, so the index is taken
    // from the item data.
    LRESULT data = s < 0 ? -1 : SendMessageA(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(s), 0);
    // An index outside `entries` counts as no selection: with 5 entries, 4 is kept and 5 becomes
    // -1.
    fill->selection = data >= 0 && size_t(data) < fill->entries.size() ? int(data) : -1;
}

// Runs parallel to the `texts` array in WriteControls, which pairs the two by position. A control
// added, removed or moved here needs the same change there, because the loop takes its bound from
// this array alone.
const int kInformationIds[] = {FILE_INFO_PATH, FILE_INFO_FILE, FILE_INFO_LINES, FILE_INFO_VIAS,
                               FILE_INFO_SM_PADS, FILE_INFO_TH_PADS, FILE_INFO_SM_COMPONENTS,
                               FILE_INFO_TH_COMPONENTS, FILE_INFO_PINS, FILE_INFO_UNUSED_PINS,
                               FILE_INFO_MEMORY, FILE_INFO_FORMAT};

// The net list templates' permit boxes, by flag bit 1 to 4.
bool NetListFields::* const kPermits[] = {&NetListFields::offAngleJunctions, &NetListFields::undottedJunctions,
                                          &NetListFields::nakedEndpoints, &NetListFields::collinearSegments};

// The boxes of a net list template and "&Save", which a click changes.
void WriteNetListBoxes(HWND dialog, int command, const NetListFields& f) {
    // A command that has import controls gets the three replace boxes; any other is treated as an
    // output template.
    if (const NetListImportControls* c = FindNetListImportControls(command)) {
        Check(dialog, c->replaceAll, f.replaceAll);
        Check(dialog, c->replaceMismatched, f.replaceMismatched);
        Check(dialog, c->replaceParameters, f.replaceParameters);
    } else {
        Check(dialog, NETLIST_OUT_SCAN, f.scan);
        // The permit controls are numbered from 1 but kPermits from 0, hence k + 1: kPermits[0]
        // goes with NETLIST_OUT_PERMIT(1).
        for (int k = 0; k < 4; k++) {
            Check(dialog, NETLIST_OUT_PERMIT(k + 1), f.*kPermits[k]);
            EnableWindow(GetDlgItem(dialog, NETLIST_OUT_PERMIT(k + 1)), f.permitsEnabled);
        }
        Check(dialog, NETLIST_OUT_EXCLUDE, f.excludeUnconnected);
        // The format boxes act as one choice: a format of 2 checks box 2 and clears 0, 1 and 3.
        for (int k = 0; k < 4; k++) Check(dialog, NETLIST_OUT_FORMAT(k), f.format == k);
    }
    // An id of 0 means that the template has no such button.
    if (int save = NetlistDialogSaveButton(command)) EnableWindow(GetDlgItem(dialog, save), f.saveEnabled);
}

// Takes back only what the user can set. The permitsEnabled, saveEnabled and confirmEnabled flags
// travel the other way, from the record to the controls, and are left as they stand.
void ReadNetListControls(HWND dialog, const ParameterTemplate& t, NetListFields* f) {
    f->file = GetWholeFieldText(dialog, t.field);
    if (const NetListImportControls* c = FindNetListImportControls(t.command)) {
        f->replaceAll = Checked(dialog, c->replaceAll);
        f->replaceMismatched = Checked(dialog, c->replaceMismatched);
        f->replaceParameters = Checked(dialog, c->replaceParameters);
        // The output fields keep their values, for an import template has no controls to read them
        // from.
        return;
    }
    f->scan = Checked(dialog, NETLIST_OUT_SCAN);
    for (int k = 0; k < 4; k++) f->*kPermits[k] = Checked(dialog, NETLIST_OUT_PERMIT(k + 1));
    f->excludeUnconnected = Checked(dialog, NETLIST_OUT_EXCLUDE);
    // Format 0 is the fallback, so its box is not queried: with none of the boxes 1 to 3 checked
    // the result is 0.
    f->format = 0;
    for (int k = 1; k < 4; k++)
        if (Checked(dialog, NETLIST_OUT_FORMAT(k))) f->format = k;
}

// Shows the whole record. Net list and information templates return early; the others break out of
// the switch so that their single entry field, if there is one, is written last.
void WriteControls(HWND dialog, const ParameterTemplate& t, const ParameterFields& f) {
    if (IsNetlistDialogCommand(t.command)) {
        SetFieldText(dialog, t.field, f.netlist.file.c_str());
        EnableWindow(GetDlgItem(dialog, t.confirm), f.netlist.confirmEnabled);
        WriteNetListBoxes(dialog, t.command, f.netlist);
        return;
    }
    switch (t.command) {
    case CMD_TAB_INFORMATION: {
        const FileInformationTexts& i = f.information;
        const std::string* texts[] = {&i.path, &i.file, &i.lines, &i.vias, &i.smPads, &i.thPads, &i.smComponents,
                                      &i.thComponents, &i.pins, &i.unusedPins, &i.memory, &i.format};
        for (size_t k = 0; k < std::size(kInformationIds); k++)
            SetFieldText(dialog, kInformationIds[k], texts[k]->c_str());
        return;
    }
    case CMD_EDIT_LOCATE_COMPONENT: FillListControl(dialog, LOCATE_REFERENCE, f.references); break;
    case CMD_SETUP_SELECT_SIGNAL: FillListControl(dialog, SELECT_SIGNAL_LIST, f.signals); break;
    case CMD_PLACE_SIGNAL_NAME:
        FillListControl(dialog, LAYER_COMBO, f.layers);
        // The confirm button follows the record here, so a refusal decided while the values were
        // prepared shows as a greyed button.
        EnableWindow(GetDlgItem(dialog, t.confirm), f.confirmEnabled);
        break;
    default: break;
    }
    // A field id of 0 marks a template without an entry field.
    if (t.field) SetFieldText(dialog, t.field, f.entry.c_str());
}

// The reverse of WriteControls, run before a confirmation or a selection change is passed on. The
// information template only shows texts, so nothing of it is read into `information`.
void ReadControls(HWND dialog, const ParameterTemplate& t, ParameterFields* f) {
    if (IsNetlistDialogCommand(t.command)) {
        ReadNetListControls(dialog, t, &f->netlist);
        return;
    }
    if (t.field) f->entry = GetWholeFieldText(dialog, t.field);
    switch (t.command) {
    // The third argument picks the message family: the reference and layer lists are combo boxes,
    // the signal list is a plain list box. A wrong flag would send messages that the control does
    // not understand.
    case CMD_EDIT_LOCATE_COMPONENT: ReadSelection(dialog, LOCATE_REFERENCE, true, &f->references); break;
    case CMD_SETUP_SELECT_SIGNAL: ReadSelection(dialog, SELECT_SIGNAL_LIST, false, &f->signals); break;
    case CMD_PLACE_SIGNAL_NAME: ReadSelection(dialog, LAYER_COMBO, true, &f->layers); break;
    default: break;
    }
}

// The list that an owner-drawn list or combo control shows, or null.
const ListFill* ListOf(const ParameterFields& f, int id) {
    switch (id) {
    case LOCATE_REFERENCE: return &f.references;
    case SELECT_SIGNAL_LIST: return &f.signals;
    case LAYER_COMBO: return &f.layers;
    default: return nullptr;
    }
}

}  // namespace

// The ParameterFields record is created in WM_INITDIALOG, kept in DWLP_USER and given up in
// WM_DESTROY. Some messages arrive before the record exists, and it never exists when the template
// is unknown, so each use of `f` outside those two cases depends on a null test. The dialog ends
// with 0 for Escape, otherwise with the result that ConfirmParameterValues sets.
INT_PTR CALLBACK ParameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ParameterFields* f = DialogState<ParameterFields>(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        HWND owner = GetWindow(dialog, GW_OWNER);
        // The owner may itself be a child or a smaller window; GA_ROOT climbs to its top-level
        // window so that the dialog is centred on that.
        CentreOn(dialog, owner ? GetAncestor(owner, GA_ROOT) : nullptr);
        auto* fields = new ParameterFields;
        int focusConfirm = 0;
        const ParameterTemplate* t = FindParameterTemplate(int(lParam));
        if (!t || !InitParameterValues(window, int(lParam), fields, &focusConfirm)) {
            // The record has not been stored yet, so it must be freed here; WM_DESTROY would not
            // find it.
            delete fields;
            return TRUE;   // not a template of ours: as loaded
        }
        // Stored before the controls are filled, because filling them can send messages back into
        // this procedure, which reads the record through `f`.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(fields));
        WriteControls(dialog, *t, *fields);
        // This focus lasts only in templates without an entry field; where there is one, it takes
        // the focus just below.
        FocusControl(dialog, focusConfirm ? t->confirm : DLG_ESCAPE);
        if (t->field) {
            SetFocus(GetDlgItem(dialog, t->field));
            // The typed character of a cursor position stays with the caret after it.
            if (t->command == kParamXYPosition) SendDlgItemMessageA(dialog, t->field, EM_SETSEL, 1, 1);
            else SendDlgItemMessageA(dialog, t->field, EM_SETSEL, 0, -1);
        }
        // FALSE tells Windows that the focus is already set; TRUE would move it to the default
        // control.
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, f);
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Tested before the record is looked up, so that a dialog whose initialisation failed can
        // still be closed.
        if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        const ParameterTemplate* t = f ? FindParameterTemplate(f->command) : nullptr;
        if (!t) return FALSE;
        if (id == SELECT_SIGNAL_LIST && HIWORD(wParam) == LBN_SELCHANGE) {   // browsing the signals highlights them
            // The record must hold the new selection before ParameterSelectionChanged reads it.
            ReadControls(dialog, *t, f);
            ParameterSelectionChanged(DialogEditingWindow(dialog), id, *f);
            return TRUE;
        }
        // The option boxes and "&Save"; only clicks, for the name field
        // sends notifications of its own.
        if (IsNetlistDialogCommand(f->command) && id != t->confirm) {
            // Typing in the file name field also sends WM_COMMAND, with codes such as EN_CHANGE,
            // and those must not count as clicks on a box.
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            // The record is brought up to date with the click first, then NetlistDialogClicked
            // works on it; the boxes are rewritten only when it returns true.
            ReadNetListControls(dialog, *t, &f->netlist);
            if (NetlistDialogClicked(DialogEditingWindow(dialog), f->command, id, &f->netlist))
                WriteNetListBoxes(dialog, f->command, f->netlist);
            return TRUE;
        }
        // A double click in the component or signal list confirms too.
        bool doubleClick = (id == LOCATE_REFERENCE && HIWORD(wParam) == CBN_DBLCLK) ||
                           (id == SELECT_SIGNAL_LIST && HIWORD(wParam) == LBN_DBLCLK);
        // A template whose confirm id is 0 can only be left by Escape.
        if (!t->confirm || (id != t->confirm && !doubleClick)) return FALSE;
        ReadControls(dialog, *t, f);
        intptr_t result = 0;
        // On a refusal the dialog stays open with the user's input. A badField still at 0 leaves
        // the focus where it is.
        int badField = 0;
        if (ConfirmParameterValues(DialogEditingWindow(dialog), *f, &result, &badField)) {
            EndDialog(dialog, result);
        } else {
            ErrorBeep();
            if (badField) FocusControl(dialog, badField);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        int step = ParameterSpinStep(LOWORD(wParam));
        // The number field is found by position: it must stand directly before its scroll control
        // in the template's order. A null lParam means the window's own scroll bar, which has no
        // field to step.
        HWND edit = lParam ? GetWindow(reinterpret_cast<HWND>(lParam), GW_HWNDPREV) : nullptr;
        if (step && edit) {
            // Holds up to 31 characters of the field and the closing null; longer text is cut
            // before it is stepped.
            char text[32] = {};
            GetWindowTextA(edit, text, sizeof text);
            std::string stepped = text;
            StepWholeNumberText(stepped, step);
            SetWindowTextA(edit, stepped.c_str());
        }
        return FALSE;
    }
    // Windows asks for the height while it creates the owner-drawn controls, before WM_INITDIALOG,
    // so the answer must not depend on `f`.
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM: {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (f) DrawListFillEntry(ListOf(*f, int(draw->CtlID)), draw);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ---- Select layer

namespace {

constexpr int kFirstLayerButtonId = SELECT_LAYER_DIGIT(0);    // "&0" to "&f": layers 0 to 15

}  // namespace

// Ends with the chosen layer, or with -1 when the user backs out. The ListFill behind the list
// lives in DWLP_USER from WM_INITDIALOG to WM_DESTROY and may be null in between.
INT_PTR CALLBACK SelectLayerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* fill = reinterpret_cast<ListFill*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        // Any other init value leaves the list unfilled and `fill` null; the digit buttons and
        // Escape still work.
        if (lParam != kSelectLayerInit) return TRUE;
        EditingWindow* window = DialogEditingWindow(dialog);
        auto* f = new ListFill{};
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(f));
        // Without an active data file the list stays empty and a layer can still be picked by
        // button.
        if (window && window->ActiveDataFile) LayerListEntries(window->ActiveDataFile, 1, f);
        FillListControl(dialog, SELECT_LAYER_LIST, *f);
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    }
    case WM_DESTROY:
        // Deleting a null pointer does nothing, so the unfilled case needs no test; clearing the
        // slot keeps later messages from reaching the freed list.
        delete fill;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id >= kFirstLayerButtonId && id < kFirstLayerButtonId + 16) {
            // The distance from the first button is the layer: the button "&a" lies 10 ids after
            // "&0" and gives 10.
            EndDialog(dialog, id - kFirstLayerButtonId);
            return TRUE;
        }
        if (id == DLG_ESCAPE || id == IDCANCEL) {
            // Layer 0 is a valid answer, so backing out needs a value below it.
            EndDialog(dialog, -1);
            return TRUE;
        }
        // A single selection is enough to choose; there is no separate confirm button. An entry
        // without a record is not a choice and leaves the dialog open.
        if (id == SELECT_LAYER_LIST && HIWORD(wParam) == LBN_SELCHANGE && fill) {
            LRESULT s = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
            LRESULT index = s == LB_ERR ? -1 : SendDlgItemMessageA(dialog, id, LB_GETITEMDATA, WPARAM(s), 0);
            if (index >= 0 && size_t(index) < fill->entries.size() && fill->entries[size_t(index)].record) {
                // The layer comes from the entry's data, not from its place in the list.
                EndDialog(dialog, fill->entries[size_t(index)].data);
                return TRUE;
            }
        }
        return FALSE;
    }
    // A right click on the dialog's surface or its frame backs out like Escape; clicks on enabled
    // child controls go to those controls instead.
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
