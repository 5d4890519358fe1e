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

constexpr int kTemplateDefault = ADMIN_DEFAULT_TEMPLATE_PATH, kTemplateBrowse = ADMIN_TEMPLATE_BROWSE, kTemplatePathField = ADMIN_TEMPLATE_PATH;
constexpr int kLibraryDefault = ADMIN_DEFAULT_LIBRARY_PATH, kLibraryBrowse = ADMIN_LIBRARY_BROWSE, kLibraryPathField = ADMIN_LIBRARY_PATH;
constexpr int kSetPassword = ADMIN_NEW_PASSWORD, kNewPassword = ADMIN_PASSWORD, kConfirmPassword = ADMIN_PASSWORD_AGAIN;
constexpr int kPromptField = PASSWORD_FIELD;
constexpr int kConfirmId = DLG_CONFIRM, kHideTipsId = DLG_HIDE_HELP_TIPS;
const int kFlagBoxes[4] = {ADMIN_INHIBIT_COMPONENTS, ADMIN_INHIBIT_LIBRARY_PATH, ADMIN_INHIBIT_LIBRARY_SET, ADMIN_LOCK_DATA_FILES};
const uint32_t kFlagBits[4] = {kAdminFlagSourceComponents, kAdminFlagLibraryPath, kAdminFlagLibraryFiles,
                               kAdminFlagLockFiles};

// A password field's text, the field emptied at once.
std::string TakePassword(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, kAdministratorPasswordLimit + 1);
    std::string typed = text;
    WipePasswordText(text, sizeof text);
    SetDlgItemTextA(dialog, id, "");
    return typed;
}

// The three controls after a "Use Default" box follow it.
void FollowBox(HWND dialog, int box, bool ticked) {
    CheckDlgButton(dialog, box, ticked ? BST_CHECKED : BST_UNCHECKED);
    for (int id = box + 1; id <= box + 3; id++) EnableWindow(GetDlgItem(dialog, id), !ticked);
}

void FollowPasswordBox(HWND dialog, bool ticked) {
    CheckDlgButton(dialog, kSetPassword, ticked ? BST_CHECKED : BST_UNCHECKED);
    for (int id = ADMIN_PASSWORD_LABEL; id <= ADMIN_PASSWORD_AGAIN; id++) EnableWindow(GetDlgItem(dialog, id), ticked);
}

void BrowseInto(HWND dialog, int field, const char* title) {
    std::string start = GetFieldText(dialog, field, kAdminPathLimit);
    char path[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = path;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = FolderBrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return;
    bool ok = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);
    if (!ok) return;
    std::string folder = FolderFieldValue(path);
    SetFieldTextChanged(dialog, field, folder.c_str());
}

}  // namespace

INT_PTR CALLBACK PassWordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* p = reinterpret_cast<AdminParameters*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetDialogIcon(dialog);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SendDlgItemMessageA(dialog, kPromptField, EM_SETLIMITTEXT, kAdministratorPasswordLimit, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kConfirmId: {
            std::string typed = TakePassword(dialog, kPromptField);
            if (p && UnlockAdminParameters(p, typed)) {
                EndDialog(dialog, 1);
            } else {
                MessageBoxA(dialog, kAdminInvalidPassword, "ERROR", MB_OK | MB_ICONERROR);
                SetFocus(GetDlgItem(dialog, kPromptField));
            }
            return TRUE;
        }
        case kEscapeButtonId:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR CALLBACK AdminParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* p = reinterpret_cast<AdminParameters*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        p = new AdminParameters{};
        ReadAdminParameters(p);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
        SetDlgItemTextA(dialog, kTemplatePathField, p->templatePath.c_str());
        SetDlgItemTextA(dialog, kLibraryPathField, p->libraryPath.c_str());
        FollowBox(dialog, kTemplateDefault, p->defaultTemplatePath);
        FollowBox(dialog, kLibraryDefault, p->defaultLibraryPath);
        for (int i = 0; i < 4; i++) CheckDlgButton(dialog, kFlagBoxes[i], (p->flags & kFlagBits[i]) ? BST_CHECKED : BST_UNCHECKED);
        FollowPasswordBox(dialog, false);
        for (int id : {kNewPassword, kConfirmPassword})
            SendDlgItemMessageA(dialog, id, EM_SETLIMITTEXT, kAdministratorPasswordLimit, 0);
        CheckDlgButton(dialog, kHideTipsId, (OptionFlags & 0x8000u) ? BST_UNCHECKED : BST_CHECKED);
        FocusControl(dialog, kEscapeButtonId);
        RegisterHoverHelp(dialog, 1);
        if (!p->unlocked) {
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
            if (DialogBoxParamA(GetModuleHandleA(nullptr), "PassWord", dialog, PassWordProc, reinterpret_cast<LPARAM>(p)) <= 0)
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        return FALSE;
    }
    case WM_DESTROY:
        if (p) {
            WipePasswordText(p->newPassword);
            WipePasswordText(p->confirmPassword);
        }
        delete p;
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
        case kTemplateDefault:
        case kLibraryDefault: FollowBox(dialog, id, IsDlgButtonChecked(dialog, id) != BST_CHECKED); return TRUE;
        case kSetPassword: FollowPasswordBox(dialog, IsDlgButtonChecked(dialog, id) != BST_CHECKED); return TRUE;
        case kTemplateBrowse: BrowseInto(dialog, kTemplatePathField, "Select Directory for Template files"); return TRUE;
        case kLibraryBrowse: BrowseInto(dialog, kLibraryPathField, "Select Directory for Library files"); return TRUE;
        case kConfirmId: {
            p->defaultTemplatePath = IsDlgButtonChecked(dialog, kTemplateDefault) == BST_CHECKED;
            p->defaultLibraryPath = IsDlgButtonChecked(dialog, kLibraryDefault) == BST_CHECKED;
            p->templatePath = GetFieldText(dialog, kTemplatePathField, kAdminPathLimit);
            p->libraryPath = GetFieldText(dialog, kLibraryPathField, kAdminPathLimit);
            p->flags = 0;
            for (int i = 0; i < 4; i++)
                if (IsDlgButtonChecked(dialog, kFlagBoxes[i]) == BST_CHECKED) p->flags |= kFlagBits[i];
            p->setPassword = IsDlgButtonChecked(dialog, kSetPassword) == BST_CHECKED;
            if (p->setPassword) {
                p->newPassword = TakePassword(dialog, kNewPassword);
                p->confirmPassword = TakePassword(dialog, kConfirmPassword);
            }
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

void ShowMacroHelp(HWND dialog, bool help) {
    ShowWindow(GetDlgItem(dialog, kMacroKeyList), help ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kMacroTextField), help ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kMacroHelpField), help ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, kMacroDefaultsButton), !help);
    SetDlgItemTextA(dialog, kMacroHelpButton, help ? "Un-&Help" : "&Help");
}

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

INT_PTR CALLBACK KeystrokeMacrosProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<KeystrokeSetupState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetDialogIcon(dialog);
        s = new KeystrokeSetupState{};
        OpenKeystrokeSetup(s);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        SetDlgItemTextA(dialog, kMacroHelpField, kMacroHelp);
        for (const std::string& key : s->keys)
            SendDlgItemMessageA(dialog, kMacroKeyList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key.c_str()));
        SendDlgItemMessageA(dialog, kMacroTextField, EM_SETLIMITTEXT, kMacroTextLimit, 0);
        ShowMacroHelp(dialog, false);
        FocusControl(dialog, kEscapeButtonId);
        return FALSE;
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if (IsEscapeCommand(id)) {
            if (s) {
                s->text = GetWholeFieldText(dialog, kMacroTextField);
                StoreKeystrokeField(s);
            }
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        if (id == kMacroKeyList && code == LBN_SELCHANGE) {
            LRESULT at = SendDlgItemMessageA(dialog, kMacroKeyList, LB_GETCURSEL, 0, 0);
            SelectKeystrokeKey(s, at == LB_ERR ? -1 : int(at));
            SetDlgItemTextA(dialog, kMacroTextField, s->text.c_str());
            s->changed = false;
            return TRUE;
        }
        if (id == kMacroTextField && code == EN_CHANGE) {
            s->changed = true;
            return TRUE;
        }
        if (id == kMacroTextField && code == EN_KILLFOCUS) {
            s->text = GetWholeFieldText(dialog, kMacroTextField);
            StoreKeystrokeField(s);
            return TRUE;
        }
        if (id == kMacroHelpButton) {
            s->help = !s->help;
            ShowMacroHelp(dialog, s->help);
            return TRUE;
        }
        if (id == kMacroDefaultsButton) {
            RestoreKeystrokeDefaults(dialog);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
