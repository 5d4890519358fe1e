// The hooks of the system's open and save dialogs, and the frame's commands
// that show the file dialogs and act on their answers.
#include "shell/win32/filedialogs.h"

#include <cderr.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/sound.h"
#include "format/savefile.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "resources/filedialogs.rh"
#include "shell/documents.h"
#include "shell/filecommands.h"
#include "shell/filedialogs.h"
#include "shell/import.h"
#include "shell/quitexitsave.h"
#include "core/searchtext.h"
#include "shell/win32/frame.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

// Connects the Open, Load, Save As and Total Re-Call commands with their dialogs. Each Run
// function prepares a request, shows the dialog and passes the chosen names or an already loaded
// Cell on to the document code. The hooks run while a system dialog is open and report through
// shared state: the open hook through the request's lCustData and the caller's ProjectOpen, the
// save hook through SaveFileTypeCode and RenameCurrentFile. That state must therefore be set
// before the dialog is shown and read after it closes.
OPENFILENAMEA OpenFileDialogState;
uint32_t SaveFileTypeCode;
int RenameCurrentFile;

namespace {

constexpr int kFileTypeLabel = 1089;   // the common dialog's "Files of type" label
constexpr int kFileNameField = 1152;   // the common dialog's file name field
constexpr int kFileNameCombo = 1148;   // the same in the explorer style
constexpr int kTypedNameSize = 257;    // a typed name is read up to 256 characters
// All names of a multiple selection share this one buffer; when the system dialog cannot fit them,
// RunOpenCommand reports it and opens none.
constexpr size_t kOpenAnswerSize = 4096;
const char kSuffixCaption[] = "File Suffix Warning";
const char kSuffixQuestion[] =
    "The specified file name does not contain a suffix string\nto identify its data type or content.  Although you may\n"
    "continue, it is highly recommended that an appropriate\nsuffix be appended to the existing file name.\n\nARE YOU SURE?";
const char kReplaceCaption[] = "File Save Warning";
const char kReplaceQuestion[] = " already exixts.\n\nDo you want to replace this file?";
const char kTooManyCaption[] = "File Open Error";
const char kTooManyText[] =
    "The selected files do not fit into the list of names.\n\nPlease select fewer files at a time.";

char OpenAnswer[kOpenAnswerSize];
// Built at first use and kept, because the request holds a bare pointer into the text while a
// dialog is open.
std::string OpenFilterText, LoadFilterText, SaveAsFilterText;
// The type last selected in the open and the load dialog, remembered separately so that each
// reopens with its own.
DWORD OpenFilterIndex, LoadFilterIndex;

// The calling EditingWindow of a hook: the owner of the common dialog.
EditingWindow* CallerOfHook(HWND child) {
    // An explorer-style hook gets a child of the common dialog, so the owning frame is two steps
    // up: child, common dialog, frame.
    HWND common = GetParent(child);
    return common ? RecordOf(GetParent(common)) : nullptr;
}

void CentreOverOwner(HWND common) {
    HWND owner = GetParent(common);
    if (!owner) return;
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(common, &d);
    // With an owner from 100 to 900 and a dialog 400 wide, x is 500 - 200 = 300.
    int x = (o.left + o.right) / 2 - (d.right - d.left) / 2;
    int y = (o.top + o.bottom) / 2 - (d.bottom - d.top) / 2;
    SetWindowPos(common, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

void PrepareHookChild(HWND child) {
    HWND common = GetParent(child);
    if (FrameIcons[0]) SetClassLongPtrA(child, GCLP_HICON, reinterpret_cast<LONG_PTR>(FrameIcons[0]));
    SetDlgItemTextA(common, kFileTypeLabel, "Files of &type");
}

// The folder of the active document (up to, not including, its last "\").
std::string ActiveFolder(EditingWindow* window) {
    if (!window->ActiveDataFile) return std::string();
    std::string path = DocumentPath(window->ActiveDataFile);
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Fills the shared request as the open and load commands do.
void FillOpenRequest(EditingWindow* window, const std::string& filters, DWORD index, const char* title,
                     std::string* folder) {
    // Clearing the whole structure also drops lCustData, so an import type picked in an earlier
    // dialog does not carry over to this one.
    ZeroMemory(&OpenFileDialogState, sizeof OpenFileDialogState);
    // The dialog takes the buffer's content as the initial file name, so it has to be an empty
    // string and not the last answer.
    OpenAnswer[0] = 0;
    *folder = ActiveFolder(window);
    OPENFILENAMEA& r = OpenFileDialogState;
    r.lStructSize = sizeof r;
    r.hwndOwner = Hwnd(window->Frame);
    r.hInstance = ProgramInstance();
    r.lpstrFilter = filters.c_str();
    r.nFilterIndex = index;
    r.lpstrFile = OpenAnswer;
    r.nMaxFile = kOpenAnswerSize;
    r.lpstrTitle = title;
    // The request keeps only pointers to the filters, the title and the folder. The folder string
    // belongs to the caller for that reason and must stay alive until the dialog has returned.
    r.lpstrInitialDir = folder->c_str();
    r.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    SearchTextGiven = 0;
}

}  // namespace

// ---- The hooks

UINT_PTR CALLBACK OpenDialogHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // For this hook lParam is the OPENFILENAMEA of the dialog; it is kept here so that the
        // later WM_COMMAND can write its choice into the request.
        SetWindowLongPtrA(child, DWLP_USER, lParam);
        PrepareHookChild(child);
        EditingWindow* caller = CallerOfHook(child);
        CheckDlgButton(child, FILEBOX_PROJECT,
                       caller && (caller->OptionFlags & kOptionAutoOpenProject) ? BST_CHECKED : BST_UNCHECKED);
        HWND combo = GetDlgItem(child, FILEBOX_FILTER);
        for (const ImportFilter& filter : ImportFilters(true)) {
            LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.text));
            // The value is stored with the position the combo box returned, so text and value stay
            // together whatever order the box keeps.
            SendMessageA(combo, CB_SETITEMDATA, at, filter.value);
        }
        // Selecting by message sends no notification, so lCustData remains 0 until the user
        // touches the filter box.
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_NOTIFY:
        // By CDN_INITDONE the system has finished arranging the controls, so the dialog has its
        // final size and can be centred.
        if (reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) CentreOverOwner(GetParent(child));
        return 0;
    case WM_COMMAND: {
        auto* request = reinterpret_cast<OPENFILENAMEA*>(GetWindowLongPtrA(child, DWLP_USER));
        if (LOWORD(wParam) == FILEBOX_FILTER) {
            HWND combo = GetDlgItem(child, FILEBOX_FILTER);
            LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
            if (request && at >= 0) request->lCustData = SendMessageA(combo, CB_GETITEMDATA, at, 0);
            return 1;
        }
        if (LOWORD(wParam) == FILEBOX_PROJECT && HIWORD(wParam) == BN_CLICKED) {
            // ProjectOpen is written on a click only: 1 when ticked, -1 when cleared. If the box
            // is left alone, the caller keeps its earlier value.
            if (EditingWindow* caller = CallerOfHook(child))
                caller->ProjectOpen = IsDlgButtonChecked(child, FILEBOX_PROJECT) == BST_CHECKED ? 1 : -1;
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

UINT_PTR CALLBACK SaveDialogHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND common = GetParent(child);
    switch (message) {
    case WM_INITDIALOG: {
        PrepareHookChild(child);
        HWND combo = GetDlgItem(child, FILEBOX_FILTER);
        // SaveFileTypeCode must already hold the document's type, which RunSaveAsCommand sets
        // before the dialog opens; it decides both the list and the selected entry.
        for (const ExportFilter& filter : ExportFilters(SaveFileTypeCode)) {
            LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description));
            SendMessageA(combo, CB_SETITEMDATA, at, filter.value);
        }
        SendMessageA(combo, CB_SETCURSEL, ExportFilterIndex(SaveFileTypeCode), 0);
        CheckDlgButton(child, FILEBOX_RENAME, BST_CHECKED);
        // Ticking the box from code raises no BN_CLICKED, so the flag is set by hand to agree with
        // it.
        RenameCurrentFile = 1;
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == FILEBOX_FILTER) {
            HWND combo = GetDlgItem(child, FILEBOX_FILTER);
            LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
            if (at < 0) return 1;
            SaveFileTypeCode = uint32_t(SendMessageA(combo, CB_GETITEMDATA, at, 0));
            std::vector<ExportFilter> list = ExportFilters(SaveFileTypeCode);
            // The combo position indexes a list rebuilt for the new code, so that list must have
            // the order the box was filled in. A position past its end gives an empty suffix,
            // which leaves the typed name alone.
            const char* suffix = size_t(at) < list.size() ? list[size_t(at)].suffix : "";
            char typed[kTypedNameSize] = "";
            if (suffix[0] && CommDlg_OpenSave_GetSpec(common, typed, sizeof typed) > 0) {
                std::string name = ApplyExportSuffix(typed, suffix);
                CommDlg_OpenSave_SetControlText(common, kFileNameField, name.c_str());
                // Explorer-style dialogs keep the name in a combo box instead.
                CommDlg_OpenSave_SetControlText(common, kFileNameCombo, name.c_str());
            }
            return 1;
        }
        if (LOWORD(wParam) == FILEBOX_RENAME && HIWORD(wParam) == BN_CLICKED) {
            RenameCurrentFile = IsDlgButtonChecked(child, FILEBOX_RENAME) == BST_CHECKED;
            if (!RenameCurrentFile) PlayPeep();
            return 1;
        }
        return 0;
    case WM_NOTIFY: {
        UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
        if (code == CDN_INITDONE) {
            CentreOverOwner(common);
            return 0;
        }
        // CDN_FILEOK arrives after the user confirms but before the dialog closes, the last point
        // at which the name can be refused.
        if (code != CDN_FILEOK) return 0;
        char typed[kTypedNameSize] = "", path[kTypedNameSize] = "";
        CommDlg_OpenSave_GetSpec(common, typed, sizeof typed);
        CommDlg_OpenSave_GetFilePath(common, path, sizeof path);
        bool refuse = false;
        if (!HasFileSuffix(typed))
            refuse = ShowMessageBox(HandleOf(common), kSuffixQuestion, kSuffixCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxDefaultSecond) != kMessageAnswerYes;
        // RunSaveAsCommand does not ask the system for an overwrite prompt, so this is the
        // question that guards an existing file. It is skipped when the suffix question was
        // already refused; in both, an answer other than Yes refuses.
        if (!refuse && GetPathKind(path) == kPathFile) {
            std::string text = std::string(path) + kReplaceQuestion;
            refuse = ShowMessageBox(HandleOf(common), text.c_str(), kReplaceCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning | kMessageBoxDefaultSecond) !=
                     kMessageAnswerYes;
        }
        if (refuse) {
            // Both steps are needed to keep the dialog open: a non-zero DWLP_MSGRESULT and a
            // non-zero return from the hook.
            SetWindowLongPtrA(child, DWLP_MSGRESULT, 1);
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// ---- The frame's commands

void RunOpenCommand(EditingWindow* window) {
    if (OpenFilterText.empty()) OpenFilterText = FrameFilterText(kOpenFilters);
    // Declared outside the call because the request points into this string until the dialog is
    // done.
    std::string folder;
    FillOpenRequest(window, OpenFilterText, OpenFilterIndex, "Select File to be Opened", &folder);
    INT_PTR answer = 0;
    if (window->OptionFlags & kOptionExplorerFileOpen) {
        OpenFileDialogState.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        OpenFileDialogState.lpfnHook = OpenDialogHook;
        OpenFileDialogState.lpTemplateName = "ImportFiltersChild";
        answer = GetOpenFileNameA(&OpenFileDialogState) ? 1 : 0;
        if (!answer && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
            // Never open a list of names that was cut short.
            ShowMessageBox(window->Frame, kTooManyText, kTooManyCaption, kMessageBoxOk);
            return;
        }
    } else {
        answer = DialogBoxParamA(ProgramInstance(), "FileOpen", Hwnd(window->Frame), FileOpenProc, CMD_FILE_OPEN);
    }
    // Stored before the answer is tested, so the selected type is remembered even when the user
    // cancels.
    OpenFilterIndex = OpenFileDialogState.nFilterIndex;
    uint32_t code = uint32_t(OpenFileDialogState.lCustData);
    if (answer <= 0) return;
    // The answer has three meanings: 0 or less is cancelled or failed, 1 means the names are in
    // OpenAnswer, and a greater value is the pointer to a document FileOpenProc has already
    // loaded.
    if (answer == 1) {
        QueueChosenFiles(window, SelectedPaths(OpenAnswer, sizeof OpenAnswer, OpenFileDialogState.nFileOffset), code);
        return;
    }
    TakeLoadedDocument(window, reinterpret_cast<Cell*>(answer), OpenAnswer, code, 1);
}

void RunLoadCommand(EditingWindow* window) {
    // Loading adds files to the active document, so without one there is nothing to load into.
    if (!window->ActiveDataFile) {
        PlayBeop();
        return;
    }
    if (LoadFilterText.empty()) LoadFilterText = FrameFilterText(kLoadFilters);
    std::string folder;
    FillOpenRequest(window, LoadFilterText, LoadFilterIndex, "Select File to be Loaded", &folder);
    // Load uses the program's own dialog whatever kOptionExplorerFileOpen says; only Open looks at
    // that option.
    INT_PTR answer = DialogBoxParamA(ProgramInstance(), "FileOpen", Hwnd(window->Frame), FileOpenProc, CMD_FILE_OPEN);
    LoadFilterIndex = OpenFileDialogState.nFilterIndex;
    if (answer <= 0) return;
    if (answer > 1) ReleaseCellTree(reinterpret_cast<Cell*>(answer));   // read again by name below
    for (const std::string& path : SelectedPaths(OpenAnswer, sizeof OpenAnswer, OpenFileDialogState.nFileOffset))
        ImportFileIntoDataFile(window, path.c_str(), 0);
    if (window->View) InvalidateRect(Hwnd(window->View), nullptr, FALSE);
    if (window->StatusBar) InvalidateRect(Hwnd(window->StatusBar), nullptr, TRUE);
}

void RunSaveAsCommand(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    if (!head || !BeginsWithFileName(head)) return;
    if (SaveAsFilterText.empty()) SaveAsFilterText = FrameFilterText(kSaveAsFilters);
    std::string path = DocumentPath(head);
    size_t slash = path.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    char name[1024];
    // The buffer serves both ways: it offers the bare name and receives the full path. For
    // "C:\a\b.txt" the folder is "C:\a" and the name "b.txt"; a longer name is cut to 1023
    // characters.
    lstrcpynA(name, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1, sizeof name);
    // Set before the dialog opens because SaveDialogHook fills its type list from it, and read
    // again below as the type the user chose.
    SaveFileTypeCode = KindAndCode(DataFileKind(head), head->value);
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = Hwnd(window->Frame);
    request.hInstance = ProgramInstance();
    request.lpstrFilter = SaveAsFilterText.c_str();
    // The type list starts at the document's own kind, not at the filter a
    // save of another document chose.
    request.nFilterIndex = DWORD(SaveAsFilterIndexOf(path.c_str(), DataFileKind(head)));
    request.lpstrFile = name;
    request.nMaxFile = sizeof name;
    request.lpstrInitialDir = folder.c_str();
    request.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
    request.lpfnHook = SaveDialogHook;
    request.lpTemplateName = "ExportFiltersChild";
    if (!GetSaveFileNameA(&request)) return;
    SaveActiveDocumentAs(window, name, SaveFileTypeCode, RenameCurrentFile);
}

void RunTotalRecallCommand(EditingWindow* window) {
    INT_PTR answer = DialogBoxParamA(ProgramInstance(), "FileRecall", Hwnd(window->Frame), FileRecallProc, CMD_FILE_TOTAL_RECALL);
    if (answer <= 0) return;
    SearchTextGiven = 0;
    std::string path = FileNameBuffer;
    // As with Open, 1 means only a name was chosen and a greater value is a loaded Cell that this
    // function now has to pass on or release.
    Cell* node = answer > 1 ? reinterpret_cast<Cell*>(answer) : nullptr;
    if (FindDataFile(window, path.c_str())) {
        // The document is already open, so nobody takes over the loaded copy and it is released
        // here.
        if (node) ReleaseCellTree(node);
        ShowFileOpenAlready(window);
        return;
    }
    if (node) TakeLoadedDocument(window, node, path.c_str(), 0, 0);
    else QueueFilesByPattern(window, path.c_str(), 0, window->ProjectOpen);
}
