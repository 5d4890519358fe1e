// The set-up templates of the shared parameter dialog that keep more than
// one value: "SetupLibraryFiles", "SetupHelpPath", "SetupGridSnaps" and
// "AutoRoute". Each procedure only moves values between its controls and
// the portable state of setupfiles.h and setupgrid.h, and runs the folder
// browser, the table's pop-up menu and the one-line edit pop-up.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/setupfiles.h"
#include "dialogs/setupgrid.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "dialogs/fillers.h"
#include "resources/dialogbuttons.rh"
#include "resources/setupdialogs.rh"

namespace {

// The ids of the table's pop-up menu. They come back as WM_COMMAND, in the same switch of ids as
// the controls, so they must differ from every control id of the dialog.
constexpr int kModifyEntry = 26477, kInsertEntry = 26473, kDeleteEntry = 26468, kEscapeEntry = 26469;

// Centres on the root window of the owner, and leaves the dialog where it is when there is no
// owner. The shift is half the difference of the edge sums: for an owner from 100 to 900 and a
// dialog from 0 to 300, dx = (1000 - 300) / 2 = 350, which puts the dialog at 350 to 650, about
// the same middle of 500.
void CentreOnOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (!top) return;
    RECT t, d;
    GetWindowRect(top, &t);
    GetWindowRect(dialog, &d);
    int dx = (t.left + t.right - d.left - d.right) / 2, dy = (t.top + t.bottom - d.top - d.bottom) / 2;
    SetWindowPos(dialog, nullptr, d.left + dx, d.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The shell's folder browser; the chosen folder's path, or "" when cancelled.
std::string BrowseFolder(HWND owner, const char* title) {
    // The buffer serves twice: the browser puts the folder's display name in it, and
    // SHGetPathFromIDListA then replaces that with the full path. Only the second is returned.
    char path[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = path;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return "";
    bool ok = SHGetPathFromIDListA(chosen, path);
    // The item list belongs to the caller and has to be freed even when no path could be got from
    // it. A failed conversion gives "", which callers treat like a cancel.
    CoTaskMemFree(chosen);
    return ok ? path : "";
}

// ---- Library files

void ShowLibraryState(HWND dialog, const LibraryFilesState& s) {
    // Brings the check box, the enabled and shown states and the browse caption in line with the
    // state. The text of the files and path fields is left alone, so a handler that changes
    // s.files must write that field itself.
    CheckDlgButton(dialog, SETUPLIB_DEFAULT_PATH, s.useDefault ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {SETUPLIB_FILES_LABEL, SETUPLIB_FILES, SETUPLIB_DEFAULT_PATH, SETUPLIB_PATH_BROWSE, SETUPLIB_PATH_LABEL, SETUPLIB_PATH, SETUPLIB_CONFIRM,
                   SETUPLIB_FILES_BROWSE})
        EnableWindow(GetDlgItem(dialog, id), LibraryControlEnabled(s, id));
    // The list and the files field are each shown or hidden by the state, so a change of s.listing
    // takes effect on screen only after this function has run.
    ShowWindow(GetDlgItem(dialog, SETUPLIB_FILES_LIST), LibraryControlShown(s, SETUPLIB_FILES_LIST) ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, SETUPLIB_FILES), LibraryControlShown(s, SETUPLIB_FILES) ? SW_SHOW : SW_HIDE);
    SetDlgItemTextA(dialog, SETUPLIB_FILES_BROWSE, LibraryBrowseCaption(s));
}

}  // namespace

INT_PTR CALLBACK SetupLibraryFilesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = DialogState<LibraryFilesState>(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        CentreOnOwner(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        s = new LibraryFilesState{};
        ReadLibraryFiles(window ? window->ActiveDataFile : nullptr, s);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        SetDlgItemTextA(dialog, SETUPLIB_FILES, s->files.c_str());
        SetDlgItemTextA(dialog, SETUPLIB_PATH, s->path.c_str());
        ShowLibraryState(dialog, *s);
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Escape is handled before the test of s, so the dialog can be closed even when it has no
        // state.
        if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        // The fields are read at the start of each command, so every case below works on the text
        // as typed and none has to fetch it again.
        s->files = GetWholeFieldText(dialog, SETUPLIB_FILES);
        s->path = GetWholeFieldText(dialog, SETUPLIB_PATH);
        switch (id) {
        case SETUPLIB_DEFAULT_PATH: ToggleLibraryDefault(s); break;
        case SETUPLIB_PATH_BROWSE: {
            std::string folder = BrowseFolder(dialog, "Select Directory for Library Files.");
            // Only the control is written; the next command reads the folder into s->path through
            // the lines above. A cancelled browse leaves the field as it was.
            if (!folder.empty()) SetDlgItemTextA(dialog, SETUPLIB_PATH, folder.c_str());
            return TRUE;
        }
        case SETUPLIB_FILES_BROWSE:
            // The folder is read only when the list is about to open, so each opening shows its
            // present contents; the click that closes the list goes straight to the toggle. The
            // old rows are removed first, or each opening would add the names again.
            if (!s->listing) {
                std::vector<std::string> names;
                // substr clips a longer path to kFolderFieldLimit characters for the search only;
                // s->path keeps its full length.
                FilesInFolder(s->path.substr(0, kFolderFieldLimit).c_str(), "*.lib", &names);
                SendDlgItemMessageA(dialog, SETUPLIB_FILES_LIST, LB_RESETCONTENT, 0, 0);
                for (const std::string& name : names)
                    SendDlgItemMessageA(dialog, SETUPLIB_FILES_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            }
            ToggleLibraryListing(s);
            break;
        case SETUPLIB_FILES_LIST: {
            LRESULT at = SendDlgItemMessageA(dialog, SETUPLIB_FILES_LIST, LB_GETCURSEL, 0, 0);
            // Other notifications of the list box arrive here too, and without a selected row
            // there is no name to take.
            if (at == LB_ERR) return TRUE;
            char name[MAX_PATH] = {};
            SendDlgItemMessageA(dialog, SETUPLIB_FILES_LIST, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(name));
            // Clearing the selection lets the same name be picked again, and makes a later
            // notification from the list end at the LB_ERR test instead of choosing the library a
            // second time.
            SendDlgItemMessageA(dialog, SETUPLIB_FILES_LIST, LB_SETCURSEL, WPARAM(-1), 0);
            ChooseListedLibrary(s, name);
            SetDlgItemTextA(dialog, SETUPLIB_FILES, s->files.c_str());
            break;
        }
        case SETUPLIB_CONFIRM: {
            EditingWindow* window = DialogEditingWindow(dialog);
            // A refused confirm beeps and leaves the dialog open with the typed text in place.
            if (ConfirmLibraryFiles(window ? window->ActiveDataFile : nullptr, *s)) EndDialog(dialog, 1);
            else ErrorBeep();
            return TRUE;
        }
        default: return FALSE;
        }
        // Reached by the cases that changed the state: the default box, the opening or closing of
        // the list, and a chosen library. The browse of the path and the confirm return before it.
        ShowLibraryState(dialog, *s);
        return TRUE;
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK SetupHelpPathProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = DialogState<HelpPathState>(dialog);
    // The lambda captures s by reference, so it sees the state that WM_INITDIALOG assigns later.
    // It must not be called while s is null.
    auto show = [&]() {
        CheckDlgButton(dialog, HELPPATH_DEFAULT_PATH, s->useDefault ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, HELPPATH_PATH), !s->useDefault);
        EnableWindow(GetDlgItem(dialog, HELPPATH_BROWSE), !s->useDefault);
    };
    switch (message) {
    case WM_INITDIALOG:
        SetDialogIcon(dialog);
        CentreOnOwner(dialog);
        s = new HelpPathState{};
        ReadHelpPath(s);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        SetDlgItemTextA(dialog, HELPPATH_PATH, s->path.c_str());
        show();
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        // Read on each command, so that the confirm below passes on the path as it stands in the
        // field, whether typed or browsed.
        s->path = GetWholeFieldText(dialog, HELPPATH_PATH);
        if (id == HELPPATH_DEFAULT_PATH) {
            s->useDefault = !s->useDefault;
            show();
        } else if (id == HELPPATH_BROWSE) {
            std::string folder = BrowseFolder(dialog, "Select Directory for Help Files.");
            if (!folder.empty()) SetDlgItemTextA(dialog, HELPPATH_PATH, folder.c_str());
        } else if (id == HELPPATH_CONFIRM) {
            // The dialog closes whatever ConfirmHelpPath returns; the value becomes the dialog's
            // result.
            EndDialog(dialog, ConfirmHelpPath(*s));
        } else {
            return FALSE;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- Grid snaps

namespace {

void ShowGridSnaps(HWND dialog, const GridSnapsState& s) {
    SendDlgItemMessageA(dialog, SNAPS_TABLE, LB_RESETCONTENT, 0, 0);
    for (const std::string& e : s.entries)
        SendDlgItemMessageA(dialog, SNAPS_TABLE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
    SendDlgItemMessageA(dialog, SNAPS_TABLE, LB_SETCURSEL, WPARAM(s.selection), 0);
    SetDlgItemTextA(dialog, SNAPS_CURRENT_SNAP, s.current.c_str());
}

// The one-line edit pop-up over the selected entry; -1 when escaped.
int EditGridEntry(HWND dialog, const GridSnapsState& s, std::string* text) {
    // The row's rectangle comes in the list's client coordinates and is mapped to the screen for
    // the pop-up. The row must already be in the list, which is why an insert shows its blank row
    // first.
    RECT r = {};
    SendDlgItemMessageA(dialog, SNAPS_TABLE, LB_GETITEMRECT, WPARAM(s.selection), reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(GetDlgItem(dialog, SNAPS_TABLE), nullptr, reinterpret_cast<POINT*>(&r), 2);
    char buffer[256] = {};
    // Copies at most 255 characters and always ends the text with a zero. The request points at
    // this local buffer, which is sound because DialogBoxParamA returns only when the pop-up has
    // closed.
    lstrcpynA(buffer, text->c_str(), sizeof buffer);
    EditPopupRequest request{r.left, r.top, r.right, r.bottom, buffer, int(sizeof buffer)};
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "Edit", dialog, EditPopupProc, LPARAM(&request));
    // A negative answer covers both an escape and a pop-up that could not be created; in either
    // case *text keeps its old value.
    if (answer < 0) return -1;
    *text = buffer;
    return 1;
}

// Runs one menu command on the selected row and redraws the table from the state. A refused
// command beeps and returns without redrawing.
void RunGridTableCommand(HWND dialog, GridSnapsState* s, int command) {
    // The typed snap is saved first because ShowGridSnaps at the end writes the field from the
    // state and would otherwise put back the older text.
    s->current = GetWholeFieldText(dialog, SNAPS_CURRENT_SNAP);
    switch (command) {
    case kDeleteEntry: DeleteGridSnapEntry(s); break;
    case kInsertEntry: {
        if (s->selection < 0) {
            ErrorBeep();
            return;
        }
        std::string text;
        GridSnapsState shown = *s;   // the temporary empty entry the pop-up lies over
        // The blank row goes in front of the selected one, in the copy only: entries a, b, c with
        // selection 1 are shown as a, blank, b, c, and the pop-up lies over row 1. After an
        // escape, s is unchanged and the redraw at the end removes the blank row.
        shown.entries.insert(shown.entries.begin() + s->selection, "");
        ShowGridSnaps(dialog, shown);
        if (EditGridEntry(dialog, shown, &text) > 0) InsertGridSnapEntry(s, text);
        break;
    }
    case kModifyEntry: {
        // The last row cannot be modified, only inserted before: with five entries, selection 4
        // beeps here but passes the test of the insert case.
        if (s->selection < 0 || s->selection == int(s->entries.size()) - 1) {
            ErrorBeep();
            return;
        }
        std::string text = s->entries[size_t(s->selection)];
        if (EditGridEntry(dialog, *s, &text) > 0) ModifyGridSnapEntry(s, text);
        break;
    }
    default: return;
    }
    ShowGridSnaps(dialog, *s);
}

}  // namespace

INT_PTR CALLBACK SetupGridSnapsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = DialogState<GridSnapsState>(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        CentreOnOwner(dialog);
        s = new GridSnapsState{};
        ReadGridSnaps(DialogEditingWindow(dialog), s);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        ShowGridSnaps(dialog, *s);
        // A read-only state can be looked at but not confirmed; the table and its menu stay
        // usable.
        if (s->readOnly) EnableWindow(GetDlgItem(dialog, SNAPS_CONFIRM), FALSE);
        // Switched on here and off again before EndDialog on both the escape and the confirm path;
        // a further way out would have to do the same.
        RegisterHoverHelp(dialog, 1);
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_CONTEXTMENU: {
        // Only a right click in the table opens the menu; for other controls FALSE leaves the
        // message to the default handling.
        if (!s || reinterpret_cast<HWND>(wParam) != GetDlgItem(dialog, SNAPS_TABLE)) return FALSE;
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, kModifyEntry, "&Modify");
        AppendMenuA(menu, MF_STRING, kInsertEntry, "&Insert");
        AppendMenuA(menu, MF_STRING, kDeleteEntry, "&Delete");
        AppendMenuA(menu, MF_STRING, kEscapeEntry, "<E&scape>");
        // The dialog must be in the foreground, or the menu would not close when the user clicks
        // outside it. The WM_NULL posted after TrackPopupMenu belongs to the same known practice.
        SetForegroundWindow(dialog);
        POINT p;
        GetCursorPos(&p);
        // The menu is centred on the pointer, 20 pixels below it. Without TPM_RETURNCMD the choice
        // arrives as a WM_COMMAND, so the menu can be destroyed here before the command is
        // handled.
        TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, p.x, p.y + 20, 0, dialog, nullptr);
        PostMessageA(dialog, WM_NULL, 0, 0);
        DestroyMenu(menu);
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
        if (id == SNAPS_TABLE && HIWORD(wParam) == LBN_SELCHANGE) {
            // LB_ERR is turned into -1, the state's value for no selection, which insert and
            // modify test for. Selecting may change s->current, so the field is written again.
            LRESULT at = SendDlgItemMessageA(dialog, SNAPS_TABLE, LB_GETCURSEL, 0, 0);
            SelectGridSnapEntry(s, at == LB_ERR ? -1 : int(at));
            SetDlgItemTextA(dialog, SNAPS_CURRENT_SNAP, s->current.c_str());
            return TRUE;
        }
        if (id == kModifyEntry || id == kInsertEntry || id == kDeleteEntry) {
            RunGridTableCommand(dialog, s, id);
            return TRUE;
        }
        if (id == SNAPS_CONFIRM) {
            s->current = GetWholeFieldText(dialog, SNAPS_CURRENT_SNAP);
            // The two start values mean that nothing is at fault: rows count from 0, so -1 stands
            // for no bad row, while 0 stands for no bad field.
            int badField = 0, badEntry = -1;
            if (!ConfirmGridSnaps(DialogEditingWindow(dialog), *s, &badField, &badEntry)) {
                ErrorBeep();
                if (badEntry >= 0) SendDlgItemMessageA(dialog, SNAPS_TABLE, LB_SETCURSEL, WPARAM(badEntry), 0);
                if (badField) FocusControl(dialog, badField);
                return TRUE;
            }
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// ---- Auto-router

namespace {

// Each id is paired with the control whose id is one higher, which is enabled by its own rule when
// the dialog opens. A field added here needs such a partner in the resource ids.
const int kRouteFields[6] = {AUTOROUTE_TRACK_LINE_SIZE,        AUTOROUTE_VIA_PAD_SIZE,
                             AUTOROUTE_VIA_HOLE_SIZE,          AUTOROUTE_LINE_TO_LINE_CLEARANCE,
                             AUTOROUTE_LINE_TO_PAD_CLEARANCE,  AUTOROUTE_PAD_TO_PAD_CLEARANCE};

// Collects the selected rows in ascending order: rows 0 and 2 selected out of four give {0, 2}.
// LB_GETSEL is negative on error, hence the test for more than 0, and a count of LB_ERR (-1) skips
// the loop.
std::vector<int> SelectedItems(HWND dialog, int id) {
    std::vector<int> selected;
    LRESULT count = SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; i++)
        if (SendDlgItemMessageA(dialog, id, LB_GETSEL, WPARAM(i), 0) > 0) selected.push_back(i);
    return selected;
}

void ReadRouteControls(HWND dialog, AutoRouteState* s) {
    for (int id : kRouteFields) s->fields[id] = GetWholeFieldText(dialog, id);
    s->algorithms.selected = SelectedItems(dialog, AUTOROUTE_ALGORITHMS);
    s->layers.selected = SelectedItems(dialog, AUTOROUTE_LAYERS);
}

// Shared by the apply and confirm buttons. It reads the controls first, so the state takes in the
// edits even when the store is refused; a refusal beeps, moves the focus to the bad field if one
// is named, and returns 0.
int StoreRoute(HWND dialog, AutoRouteState* s) {
    ReadRouteControls(dialog, s);
    int badField = 0;
    if (StoreAutoRoute(DialogEditingWindow(dialog), s, &badField)) return 1;
    ErrorBeep();
    if (badField) FocusControl(dialog, badField);
    return 0;
}

}  // namespace

INT_PTR CALLBACK AutoRouteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = DialogState<AutoRouteState>(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        CentreOnOwner(dialog);
        s = new AutoRouteState{};
        ReadAutoRoute(DialogEditingWindow(dialog), s);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        FillListControl(dialog, AUTOROUTE_ALGORITHMS, s->algorithms);
        FillListControl(dialog, AUTOROUTE_LAYERS, s->layers);
        for (int id : kRouteFields) {
            SetFieldText(dialog, id, s->fields[id].c_str());
            EnableWindow(GetDlgItem(dialog, id), AutoRouteControlEnabled(*s, id));
            EnableWindow(GetDlgItem(dialog, id + 1), AutoRouteControlEnabled(*s, id + 1));
        }
        EnableWindow(GetDlgItem(dialog, AUTOROUTE_APPLY), AutoRouteControlEnabled(*s, AUTOROUTE_APPLY));
        EnableWindow(GetDlgItem(dialog, AUTOROUTE_CONFIRM), AutoRouteControlEnabled(*s, AUTOROUTE_CONFIRM));
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        // Only a change of text counts as an edit. Other notifications of these fields, such as
        // gaining the focus, fall through to the last branch and return FALSE.
        bool field = false;
        for (int f : kRouteFields) field |= id == f;
        if (field && HIWORD(wParam) == EN_CHANGE) {
            NoteAutoRouteChange(s);
        } else if ((id == AUTOROUTE_ALGORITHMS || id == AUTOROUTE_LAYERS) && HIWORD(wParam) == LBN_SELCHANGE) {
            NoteAutoRouteChange(s);
        } else if (id == AUTOROUTE_APPLY) {
            StoreRoute(dialog, s);
        } else if (id == AUTOROUTE_CONFIRM) {
            // Confirm closes the dialog only after a successful store; otherwise it stays open for
            // correction.
            if (StoreRoute(dialog, s)) EndDialog(dialog, 1);
            return TRUE;
        } else {
            return FALSE;
        }
        // An edit or an apply can change whether there is something to apply, so the button is set
        // again after either.
        EnableWindow(GetDlgItem(dialog, AUTOROUTE_APPLY), AutoRouteControlEnabled(*s, AUTOROUTE_APPLY));
        return TRUE;
    }
    case WM_VSCROLL: {
        // The field to step is the window just before the spin control in the z-order, which
        // follows the order of the dialog template: each spin control must come directly after its
        // field there. A null lParam means that no control sent the scroll.
        HWND edit = lParam ? GetWindow(reinterpret_cast<HWND>(lParam), GW_HWNDPREV) : nullptr;
        // Up adds 1 and down takes 1 away; every other code, SB_ENDSCROLL included, gives 0 and is
        // ignored.
        int step = LOWORD(wParam) == SB_LINEUP ? 1 : LOWORD(wParam) == SB_LINEDOWN ? -1 : 0;
        if (edit && step) StepNumericField(edit, step);
        return TRUE;
    }
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        // A list item can need drawing while there is no state, so a null list is passed on
        // instead of reading through s.
        DrawListFillEntry(s ? &s->layers : nullptr, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}
