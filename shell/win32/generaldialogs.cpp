// The small dialogs of the frame's commands: choosing one of a window's
// documents ("SelectFile"), the kind of a new graphic document
// ("FileNewGraphics"), About, the overviews and features, the mouse wheel
// step and the shell functions. The procedure only moves values; the frame
// acts on the answer, shellfunctions.cpp decides what is stored.
#include "shell/win32/generaldialogs.h"

#include "core/cell.h"
#include "core/datafile.h"
#include "core/sound.h"
#include "format/savefile.h"
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/options.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/dialogs.h"
#include "resources/dialogbuttons.rh"
#include "resources/filedialogs.rh"
#include "resources/generaldialogs.rh"
#include "shell/commandcodes.h"
#include "shell/filetabs.h"
#include "shell/framecommands.h"
#include "shell/helptexts.h"
#include "shell/optionsettings.h"
#include "shell/shellfunctions.h"
#include "shell/win32/frame.h"
#include "shell/win32/initialise.h"

namespace {

// Serves several dialog templates with one dialog procedure. The creation parameter picks what
// WM_INITDIALOG fills in and whether GeneralConfirmCommand is set, which turns the shared
// DLG_CONFIRM into the open dialog's own command. The shell function dialog keeps its entries as
// the strings of its list box: they are read into a vector, changed there and shown again, and
// reach StoreShellEntries only on confirming. EndDialog carries the answer: 0 for cancel, IDOK, a
// document's pointer or the number of a kind.
constexpr int kKindCount = 16;
constexpr int kSuffixCharacters = 7;   // of the File Suffix field

// What Enter stands for in the open template (0: nothing).
int GeneralConfirmCommand = 0;

std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        int n = int(SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0));
        // A failed length (LB_ERR is -1) gives an empty string, so the vector's indexes stay equal
        // to the list box positions. LB_GETTEXT writes a closing zero too, which falls on the
        // terminator that std::string keeps behind its n characters.
        std::string text(size_t(n > 0 ? n : 0), '\0');
        if (n > 0) SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        entries.push_back(text);
    }
    return entries;
}

void ShowListEntries(HWND list, const std::vector<std::string>& entries, int selected) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // Position -1 appends without sorting, so the list shows the vector's order and an index into
    // the vector can be selected directly.
    for (const std::string& e : entries) SendMessageA(list, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(e.c_str()));
    if (selected >= 0) SendMessageA(list, LB_SETCURSEL, WPARAM(selected), 0);
}

void ClearShellFields(HWND dialog) {
    for (int id : {SHELLFN_SUFFIX, SHELLFN_APPLICATION, SHELLFN_COMMAND_LINE}) SetDlgItemTextA(dialog, id, "");
    EnableWindow(GetDlgItem(dialog, SHELLFN_DELETE), FALSE);
}

// The fields, when they hold a suffix, become an entry of the list: in place
// of the suffix's entry or before "<new>". `asTyped` keeps the suffix's
// letter case as typed. Answers the list with it.
std::vector<std::string> CommitShellFields(HWND dialog, bool asTyped) {
    HWND list = GetDlgItem(dialog, SHELLFN_LIST);
    std::vector<std::string> entries = ListEntries(list);
    // The suffix is cut to its first seven characters: "abcdefghi" becomes "abcdefg".
    std::string typed = GetFieldText(dialog, SHELLFN_SUFFIX, 511).substr(0, kSuffixCharacters);
    std::string suffix = asTyped ? TypedShellSuffix(typed) : CommittedShellSuffix(typed);
    // Text that begins with a blank or control character commits nothing. The cast matters for
    // characters from 128 up, which would be negative as signed char and fail the comparison.
    if (!suffix.empty() && uint8_t(typed[0]) > ' ')
        CommitShellEntry(entries, ShellEntryOf(suffix, GetFieldText(dialog, SHELLFN_APPLICATION, 511), GetFieldText(dialog, SHELLFN_COMMAND_LINE, 511)));
    return entries;
}

void ShellSelectionChanged(HWND dialog) {
    HWND list = GetDlgItem(dialog, SHELLFN_LIST);
    int at = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
    if (at < 0) return;
    // The chosen text is copied before the fields are committed, since the commit can add an entry
    // and shift the positions behind it.
    std::string chosen = ListEntries(list)[size_t(at)];
    if (chosen == kNewShellEntry) {
        ClearShellFields(dialog);
        return;
    }
    // The fields still show what was edited before this selection; they are saved into the list
    // before the chosen entry overwrites them.
    std::vector<std::string> entries = CommitShellFields(dialog, false);
    int selected = 0;
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i] == chosen) selected = int(i);
    ShowListEntries(list, entries, selected);
    ShellFields f = SplitShellEntry(chosen);
    SetDlgItemTextA(dialog, SHELLFN_SUFFIX, f.suffix.c_str());
    SetDlgItemTextA(dialog, SHELLFN_APPLICATION, f.application.c_str());
    SetDlgItemTextA(dialog, SHELLFN_COMMAND_LINE, f.commandLine.c_str());
    EnableWindow(GetDlgItem(dialog, SHELLFN_DELETE), TRUE);
}

void FillShellDialog(HWND dialog) {
    HWND list = GetDlgItem(dialog, SHELLFN_LIST);
    for (const std::string& e : ShellSettingEntries())
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));   // sorted while filled
    SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) & ~LBS_SORT);
    // LB_ADDSTRING files an entry by sort order in a sorted list; inserting at -1 puts "<new>"
    // last whatever its text.
    SendMessageA(list, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(kNewShellEntry));
    EnableWindow(GetDlgItem(dialog, SHELLFN_DELETE), FALSE);
    EditingWindow* window = RecordOf(GetParent(dialog));
    // The check box says the opposite of the option: it is ticked when the help flag is clear.
    if (window && !(window->OptionFlags & kOptionPopupDialogHelp)) CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, BST_CHECKED);
    RegisterHoverHelp(dialog, 1);
}

void BrowseForApplication(HWND dialog) {
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.lpszTitle = "Select Target Application";
    info.ulFlags = BIF_BROWSEINCLUDEFILES;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return;
    char path[MAX_PATH];
    // An item without a file system path, such as a virtual folder, leaves the field as it was.
    if (SHGetPathFromIDListA(chosen, path)) SetDlgItemTextA(dialog, SHELLFN_APPLICATION, path);
    // The shell allocated the item list and the caller has to free it, also when no path came of
    // it.
    CoTaskMemFree(chosen);
}

void CentreOnParent(HWND dialog) {
    HWND parent = GetParent(dialog);
    if (!parent) return;
    RECT p, d;
    GetWindowRect(parent, &p);
    GetWindowRect(dialog, &d);
    int w = d.right - d.left, h = d.bottom - d.top;
    // Half the sum of the parent's edges is its centre: a parent from 100 to 900 and a dialog 300
    // wide give (1000 - 300) / 2 = 350, which leaves 250 on both sides.
    MoveWindow(dialog, (p.left + p.right - w) / 2, (p.top + p.bottom - h) / 2, w, h, FALSE);
}

void FillDocumentList(HWND dialog) {
    EditingWindow* window = RecordOf(GetParent(dialog));
    if (!window) return;
    HWND list = GetDlgItem(dialog, SELECTFILE_LIST);
    Cell* self = WindowRing(window);
    // The members form a ring, so the walk ends on coming back to the window's own cell; members
    // that are not document nodes, or have no document, are passed over.
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link) continue;
        std::string path = DocumentPath(member->link);
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FileTabText(path.c_str())));
        // The document's pointer travels with the entry, so the answer depends neither on the
        // position, which sorting may change, nor on the caption, which two documents may share.
        SendMessageA(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(member->link));
        if (member->link == window->ActiveDataFile) SendMessageA(list, LB_SETCURSEL, at, 0);
    }
    RECT client;
    GetClientRect(list, &client);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, 4 * client.right, 0);
}

}  // namespace

INT_PTR CALLBACK GeneralDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (FrameIcons[0]) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(FrameIcons[0]));
        CentreOnParent(dialog);
        // The variable outlives a dialog; without this reset, Enter in the next one could run the
        // command of the last.
        GeneralConfirmCommand = 0;
        switch (lParam) {
        case CMD_FILE_SELECT: FillDocumentList(dialog); break;
        case HELP_TEXT_OVERVIEW_INIT:
        case CMD_HELP_OVERVIEW:
        case CMD_HELP_FEATURES:
            SetDlgItemTextA(dialog, HELPTEXT_TEXT, HelpDialogText(int(lParam)));
            // The text is to be read, not selected as a focused field is.
            SetFocus(GetDlgItem(dialog, DLG_ESCAPE));
            // FALSE makes the dialog manager keep the focus set here; TRUE would let it move the
            // focus to its default control.
            return FALSE;
        case HELP_ABOUT_INIT: SetDlgItemTextA(dialog, ABOUT_PRODUCT, "Quorvanta"); break;
        case CMD_SETUP_MOUSE_WHEEL:
            SetDlgItemInt(dialog, WHEEL_FIELD, UINT(MouseWheelStep), TRUE);
            GeneralConfirmCommand = WHEEL_CONFIRM;
            break;
        case CMD_SETUP_SHELL_EXECUTE:
            FillShellDialog(dialog);
            GeneralConfirmCommand = SHELLFN_CONFIRM;
            break;
        default: break;
        }
        return TRUE;
    case WM_COMMAND: {
        int command = LOWORD(wParam);
        if (command == DLG_CONFIRM) {
            if (!GeneralConfirmCommand) return TRUE;
            command = GeneralConfirmCommand;
        }
        switch (command) {
        case IDCANCEL:
        case DLG_ESCAPE:
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        case WHEEL_CONFIRM:
            StoreMouseWheelStep(GetFieldText(dialog, WHEEL_FIELD, 511).c_str());
            EndDialog(dialog, IDOK);
            return TRUE;
        case SHELLFN_LIST:
            if (HIWORD(wParam) == LBN_SELCHANGE) ShellSelectionChanged(dialog);
            return TRUE;
        case SHELLFN_DELETE: {
            HWND list = GetDlgItem(dialog, SHELLFN_LIST);
            int at = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
            if (at >= 0 && ListEntries(list)[size_t(at)] != kNewShellEntry) SendMessageA(list, LB_DELETESTRING, WPARAM(at), 0);
            // The fields are emptied as well, or confirming would commit the deleted entry back
            // into the list.
            ClearShellFields(dialog);
            return TRUE;
        }
        case SHELLFN_BROWSE:
            BrowseForApplication(dialog);
            return TRUE;
        case SHELLFN_CONFIRM:
            // What stands in the fields is committed first, so an edit made after the last
            // selection is stored too.
            StoreShellEntries(CommitShellFields(dialog, true));
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, IDOK);
            return TRUE;
        case SELECTFILE_LIST:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                HWND list = GetDlgItem(dialog, SELECTFILE_LIST);
                LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
                EditingWindow* window = RecordOf(GetParent(dialog));
                auto* chosen = reinterpret_cast<Cell*>(SendMessageA(list, LB_GETITEMDATA, at, 0));
                // Without a selection LB_GETITEMDATA answers an error value, not a pointer, so the
                // position is tested before the pointer is used. Clicking the document that is
                // already active leaves the dialog open.
                if (at >= 0 && window && chosen != window->ActiveDataFile) EndDialog(dialog, reinterpret_cast<INT_PTR>(chosen));
            }
            return TRUE;
        case NEWFILE_CONFIRM:
            for (int i = 0; i < kKindCount; i++)   // the radio buttons follow NEWFILE_PCB_A in answer order
                if (IsDlgButtonChecked(dialog, NEWFILE_PCB_A + i) == BST_CHECKED) {
                    // Answers start at 1 because 0 means cancelled: the button NEWFILE_PCB_A + 2
                    // answers 3.
                    EndDialog(dialog, i + 1);
                    return TRUE;
                }
            ErrorBeep();
            return TRUE;
        default:
            return TRUE;
        }
    }
    default:
        return FALSE;
    }
}
