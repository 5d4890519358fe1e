// The administration dialog, its password prompt and the keystroke macro
// set-up: the procedures move values between the controls and the portable
// records of shell/adminparameters.h and shell/keystrokesetup.h. Typed
// passwords are wiped from the fields' copies as soon as they are read.
#include "shell/win32/adminparameters.h"

#include <shlobj.h>

#include <string>

#include "core/options.h"
#include "core/sound.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "resources/dialogbuttons.rh"
#include "resources/setupdialogs.rh"
#include "shell/adminparameters.h"
#include "shell/keystrokesetup.h"
#include "shell/optionsettings.h"
#include "shell/win32/systemparameters.h"

namespace {

// Runs three dialogs whose rules live in portable code: administration, its password prompt and
// the keystroke macro set-up. The administration and macro procedures each allocate a record at
// WM_INITDIALOG, keep its pointer in DWLP_USER and give it up at WM_DESTROY; the prompt borrows
// the administration record through its creation parameter. Controls are filled from the record
// when a dialog opens. Administration reads them back on Confirm, while the macro dialog stores
// its text whenever the field is left.
const int kFlagBoxes[4] = {ADMIN_INHIBIT_COMPONENTS, ADMIN_INHIBIT_LIBRARY_PATH, ADMIN_INHIBIT_LIBRARY_SET, ADMIN_LOCK_DATA_FILES};
// Runs in step with kFlagBoxes: the box at an index sets the bit at the same index, so both tables
// must be changed together.
const uint32_t kFlagBits[4] = {kAdminFlagSourceComponents, kAdminFlagLibraryPath, kAdminFlagLibraryFiles,
                               kAdminFlagLockFiles};

// A password field's text, the field emptied at once.
std::string TakePassword(HWND dialog, int id) {
    char text[64] = {};
    // The count includes the ending zero, hence the extra one; the limit must stay below 64 for
    // the text to fit the buffer.
    GetDlgItemTextA(dialog, id, text, kAdministratorPasswordLimit + 1);
    std::string typed = text;
    WipePasswordText(text, sizeof text);
    SetDlgItemTextA(dialog, id, "");
    return typed;
}

// The three controls after a "Use Default" box follow it.
void FollowBox(HWND dialog, int box, bool ticked) {
    CheckDlgButton(dialog, box, ticked ? BST_CHECKED : BST_UNCHECKED);
    // Relies on the three controls having the ids right after the box's own; renumbering them in
    // the resource header would enable or disable the wrong ones.
    for (int id = box + 1; id <= box + 3; id++) EnableWindow(GetDlgItem(dialog, id), !ticked);
}

// Works the opposite way to FollowBox: a tick enables the controls, here the whole id range from
// ADMIN_PASSWORD_LABEL to ADMIN_PASSWORD_AGAIN.
void FollowPasswordBox(HWND dialog, bool ticked) {
    CheckDlgButton(dialog, ADMIN_NEW_PASSWORD, ticked ? BST_CHECKED : BST_UNCHECKED);
    for (int id = ADMIN_PASSWORD_LABEL; id <= ADMIN_PASSWORD_AGAIN; id++) EnableWindow(GetDlgItem(dialog, id), ticked);
}

// Lets the user pick a folder and puts it in the field. A cancelled dialog, or a choice with no
// file system path, leaves the field as it was.
void BrowseInto(HWND dialog, int field, const char* title) {
    std::string start = GetFieldText(dialog, field, kAdminPathLimit);
    char path[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = path;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = FolderBrowseCallback;
    // The callback receives a pointer into start, so that string has to live until
    // SHBrowseForFolderA returns.
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return;
    bool ok = SHGetPathFromIDListA(chosen, path);
    // The shell allocated the item list and the caller must free it; this comes before the check
    // so that a failed path lookup does not leak it.
    CoTaskMemFree(chosen);
    if (!ok) return;
    std::string folder = FolderFieldValue(path);
    SetFieldTextChanged(dialog, field, folder.c_str());
}

}  // namespace

// The prompt for the administrator's password. It works on the caller's AdminParameters and never
// frees it; it ends with 1 only after UnlockAdminParameters accepts the typed text, and a wrong
// password leaves it open for another try.
INT_PTR CALLBACK PassWordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* p = reinterpret_cast<AdminParameters*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetDialogIcon(dialog);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SendDlgItemMessageA(dialog, PASSWORD_FIELD, EM_SETLIMITTEXT, kAdministratorPasswordLimit, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case DLG_CONFIRM: {
            // Taking the text also empties the field, so after a refusal the user starts from a
            // blank one.
            std::string typed = TakePassword(dialog, PASSWORD_FIELD);
            if (p && UnlockAdminParameters(p, typed)) {
                EndDialog(dialog, 1);
            } else {
                MessageBoxA(dialog, kAdminInvalidPassword, "ERROR", MB_OK | MB_ICONERROR);
                SetFocus(GetDlgItem(dialog, PASSWORD_FIELD));
            }
            return TRUE;
        }
        case DLG_ESCAPE:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// The administration dialog. Its record is null until WM_INITDIALOG has run and again after
// WM_DESTROY, so commands that need it are turned away in between.
INT_PTR CALLBACK AdminParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* p = reinterpret_cast<AdminParameters*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        p = new AdminParameters{};
        ReadAdminParameters(p);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
        SetDlgItemTextA(dialog, ADMIN_TEMPLATE_PATH, p->templatePath.c_str());
        SetDlgItemTextA(dialog, ADMIN_LIBRARY_PATH, p->libraryPath.c_str());
        FollowBox(dialog, ADMIN_DEFAULT_TEMPLATE_PATH, p->defaultTemplatePath);
        FollowBox(dialog, ADMIN_DEFAULT_LIBRARY_PATH, p->defaultLibraryPath);
        for (int i = 0; i < 4; i++) CheckDlgButton(dialog, kFlagBoxes[i], (p->flags & kFlagBits[i]) ? BST_CHECKED : BST_UNCHECKED);
        FollowPasswordBox(dialog, false);
        for (int id : {ADMIN_PASSWORD, ADMIN_PASSWORD_AGAIN})
            SendDlgItemMessageA(dialog, id, EM_SETLIMITTEXT, kAdministratorPasswordLimit, 0);
        // The box says "hide" while the option bit says "show", so the tick is the reverse of the
        // bit.
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, (OptionFlags & 0x8000u) ? BST_UNCHECKED : BST_CHECKED);
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        // The dialog is shown and painted before the prompt opens, since a dialog is normally not
        // visible until WM_INITDIALOG returns. If the prompt is cancelled or cannot be created,
        // the cancel command is posted, not sent, so it is handled once this set-up has finished.
        if (!p->unlocked) {
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
            if (DialogBoxParamA(GetModuleHandleA(nullptr), "PassWord", dialog, PassWordProc, reinterpret_cast<LPARAM>(p)) <= 0)
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        // FALSE tells Windows to leave the focus where FocusControl put it.
        return FALSE;
    }
    case WM_DESTROY:
        if (p) {
            // The passwords are wiped before the record is deleted, so their characters do not
            // stay behind in freed memory.
            WipePasswordText(p->newPassword);
            WipePasswordText(p->confirmPassword);
        }
        delete p;
        // Messages can still arrive after WM_DESTROY; with the pointer cleared they find no record
        // instead of a deleted one.
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (IsEscapeCommand(id)) {
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!p) return FALSE;
        switch (id) {
        case ADMIN_DEFAULT_TEMPLATE_PATH:
        // The procedure does the toggling itself by setting the opposite of what the box shows.
        // Boxes with an automatic style would already have changed, and the two changes would
        // cancel out.
        case ADMIN_DEFAULT_LIBRARY_PATH: FollowBox(dialog, id, IsDlgButtonChecked(dialog, id) != BST_CHECKED); return TRUE;
        case ADMIN_NEW_PASSWORD: FollowPasswordBox(dialog, IsDlgButtonChecked(dialog, id) != BST_CHECKED); return TRUE;
        case ADMIN_TEMPLATE_BROWSE: BrowseInto(dialog, ADMIN_TEMPLATE_PATH, "Select Directory for Template files"); return TRUE;
        case ADMIN_LIBRARY_BROWSE: BrowseInto(dialog, ADMIN_LIBRARY_PATH, "Select Directory for Library files"); return TRUE;
        case DLG_CONFIRM: {
            p->defaultTemplatePath = IsDlgButtonChecked(dialog, ADMIN_DEFAULT_TEMPLATE_PATH) == BST_CHECKED;
            p->defaultLibraryPath = IsDlgButtonChecked(dialog, ADMIN_DEFAULT_LIBRARY_PATH) == BST_CHECKED;
            p->templatePath = GetFieldText(dialog, ADMIN_TEMPLATE_PATH, kAdminPathLimit);
            p->libraryPath = GetFieldText(dialog, ADMIN_LIBRARY_PATH, kAdminPathLimit);
            // The flags are rebuilt from nothing, so an unticked box clears its bit and a bit
            // without a box here is dropped.
            p->flags = 0;
            for (int i = 0; i < 4; i++)
                if (IsDlgButtonChecked(dialog, kFlagBoxes[i]) == BST_CHECKED) p->flags |= kFlagBits[i];
            p->setPassword = IsDlgButtonChecked(dialog, ADMIN_NEW_PASSWORD) == BST_CHECKED;
            // The password fields are read only when a change is asked for. Reading empties them,
            // so if the confirmation is turned down both must be typed again.
            if (p->setPassword) {
                p->newPassword = TakePassword(dialog, ADMIN_PASSWORD);
                p->confirmPassword = TakePassword(dialog, ADMIN_PASSWORD_AGAIN);
            }
            // Only the stored and locked answers close the dialog; after anything else it stays
            // open with the other entries in place.
            int answer = ConfirmAdminParameters(p, dialog);
            if (answer == kAdminStored) {
                RegisterHoverHelp(dialog, 0);
                EndDialog(dialog, 1);
            } else if (answer == kAdminLocked) {
                EndDialog(dialog, 0);
            }
            return TRUE;
        }
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// ---- Keystroke macros

namespace {

// Swaps the key list and macro text for the help text, or back. Defaults is disabled while help is
// shown, and the button's caption names what the next press does.
void ShowMacroHelp(HWND dialog, bool help) {
    ShowWindow(GetDlgItem(dialog, MACROS_KEY_LIST), help ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(dialog, MACROS_TEXT), help ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(dialog, MACROS_HELP_TEXT), help ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, MACROS_DEFAULTS), !help);
    SetDlgItemTextA(dialog, MACROS_HELP, help ? "Un-&Help" : "&Help");
}

// This tells users the macro notation, so a change to what the macro parser accepts needs a
// matching change here.
const char kMacroHelp[] =
    "A keystroke macro may be used to assign an individual function or an entire set of functions to any of the "
    "user definable keys.\r\n\r\nPress F11 to start recording the keys typed; press F11 again to end the recording. "
    "F12 runs the recorded macro (F12 while recording ends the recording and runs it).\r\n\r\nWriting a macro by "
    "hand:\r\n1. Keys are separated by blanks or line breaks.\r\n2. \"^\" before a key name means Ctrl, \"#\" means "
    "Alt.\r\n3. A small whole number before a key name repeats it.\r\n4. A quoted string types its characters.\r\n"
    "5. A function code in angle brackets, such as <PL>, runs that function without its opening dialog.\r\n6. A "
    "number in angle brackets, such as <3.25>, waits that many seconds.\r\n7. Key names are those of the keyboard "
    "table (Normal, Shift, Ctl, Alt).";

}  // namespace

// The macro set-up dialog. Macros are saved as the user moves about, so there is no confirm step,
// and every way out ends with 0.
INT_PTR CALLBACK KeystrokeMacrosProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<KeystrokeSetupState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetDialogIcon(dialog);
        s = new KeystrokeSetupState{};
        OpenKeystrokeSetup(s);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        SetDlgItemTextA(dialog, MACROS_HELP_TEXT, kMacroHelp);
        for (const std::string& key : s->keys)
            SendDlgItemMessageA(dialog, MACROS_KEY_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key.c_str()));
        SendDlgItemMessageA(dialog, MACROS_TEXT, EM_SETLIMITTEXT, kMacroTextLimit, 0);
        ShowMacroHelp(dialog, false);
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if (IsEscapeCommand(id)) {
            if (s) {
                // Closing by keyboard need not take the focus from the text first, so the field is
                // stored here as well as on EN_KILLFOCUS.
                s->text = GetWholeFieldText(dialog, MACROS_TEXT);
                StoreKeystrokeField(s);
            }
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        if (id == MACROS_KEY_LIST && code == LBN_SELCHANGE) {
            // Clicking the list takes the focus from the text, so EN_KILLFOCUS has already stored
            // the old key's macro by the time the selection moves. No selection is passed on as
            // -1.
            LRESULT at = SendDlgItemMessageA(dialog, MACROS_KEY_LIST, LB_GETCURSEL, 0, 0);
            SelectKeystrokeKey(s, at == LB_ERR ? -1 : int(at));
            SetDlgItemTextA(dialog, MACROS_TEXT, s->text.c_str());
            // Filling the field may itself raise EN_CHANGE, so the mark is cleared after the text
            // is set; otherwise an untouched macro would count as edited.
            s->changed = false;
            return TRUE;
        }
        if (id == MACROS_TEXT && code == EN_CHANGE) {
            s->changed = true;
            return TRUE;
        }
        if (id == MACROS_TEXT && code == EN_KILLFOCUS) {
            s->text = GetWholeFieldText(dialog, MACROS_TEXT);
            StoreKeystrokeField(s);
            return TRUE;
        }
        if (id == MACROS_HELP) {
            s->help = !s->help;
            ShowMacroHelp(dialog, s->help);
            return TRUE;
        }
        if (id == MACROS_DEFAULTS) {
            RestoreKeystrokeDefaults(dialog);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
