// The stacking wizard's dialog ("AstOpen"): the folder's image files in a
// list view, the preview window over frame STACK_PREVIEW_FRAME, the log, the options and
// "&Next", which hands each step to the preview's worker. The steps, texts
// and pixel work are portable (astro/stackwizard.h, astro/stackthread.h);
// this file moves values between them and the controls. While it waits for
// the worker it keeps pumping messages, so the worker's questions and
// repaints never wait for a dialog that waits for them.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "astro/astrofiles.h"
#include "astro/stackcalls.h"
#include "astro/stacksettings.h"
#include "astro/stackthread.h"
#include "astro/win32/stackparameters.h"
#include "astro/win32/waitpumping.h"
#include "commands/astrocommands.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "platform/messagebox.h"
#include "resources/dialogbuttons.rh"
#include "resources/astro.rh"

namespace {

// Ties a check box to its option bit. The option values are used as a mask: a box is checked when
// (options & option) is not 0.
struct OptionBox {
    int id;
    int option;
    const char* parameters;   // the parameter dialog a check opens, or null
};
// Read in both directions: Open sets the check boxes from the saved flags through it, and
// WM_COMMAND looks up the clicked box in it. Each id must belong to a check box of the dialog
// template.
const OptionBox kOptionBoxes[] = {
    {STACK_USE_FLAT_FIELD, kStackUseFlatField, nullptr},
    {STACK_REMOVE_DEVIANTS, kStackRemoveDeviants, "AstOpenDeviation"},
    {STACK_DEROTATION, kStackDerotation, nullptr},
    {STACK_SKEW_ALIGNMENT, kStackSkewAlignment, "AstOpenSkew"},
    {STACK_STAR_TRAILS, kStackStarTrails, nullptr},
    {STACK_COLOR_MATRIX, kStackColorMatrix, "AstOpenColor"},
};

// The dialog's state for its lifetime.
struct StackDialog {
    HWND dialog = nullptr;
    // The window the wizard was opened from, which may be null. EndWizard passes it to
    // AcceptStackDocument when the wizard finishes.
    EditingWindow* caller = nullptr;
    EditingWindow* preview = nullptr;
    // Shared with the worker. The dialog reads and changes stack.wizard under stack.lock;
    // stack.running is polled without it.
    AstroStack stack;
    std::string folder;                   // current folder, without a trailing backslash unless a root
    std::vector<AstroFileRow> rows;       // the list's rows by running number
    // Kept in the combo's order, so a combo index is also an index here. Entry 1 is the one chosen
    // when the stack asks to switch to the library.
    std::vector<std::string> folders;     // the combo's entries
    int sort = 0;                         // sort state
    // 0 until the first fill, which then moves the focus to Escape; 1 in normal use; 2 after an
    // arrow key, until the selection change that follows it is handled.
    int refill = 0;                       // AstOpenRefill
    // Lets a second click on the same file pass without a reload. It is emptied when several files
    // are picked or a step runs, so the next single pick loads again.
    std::string loaded;                   // path of the single pick in the preview
};

// Null before Open has stored the pointer and after WM_DESTROY has cleared it, so message handlers
// must test it.
StackDialog* DialogOf(HWND dialog) { return reinterpret_cast<StackDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// A root keeps its own backslash: "C:\" and "a.fit" give "C:\a.fit", while "C:\sky" and "a.fit"
// give "C:\sky\a.fit".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

// "C:\sky\m31" is cut at index 6 and gives "C:\sky". "C:\sky" is cut at index 2, where the
// backslash is kept, and gives "C:\". A root gives itself, and so does a name without a backslash.
std::string ParentFolder(const std::string& folder) {
    size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos) return folder;
    if (cut <= 2) return folder.substr(0, cut + 1);   // "C:\"
    return folder.substr(0, cut);
}

// ---- Waiting for the worker

// Tells the worker to quit and waits until it has.
void QuitWorker(StackDialog* d) {
    if (!d->preview || !HasStackWorker(d->preview)) return;
    SetStackCommand(d->preview, kStackCommandQuit);
    // Both buttons go off before the wait, because the pump below still dispatches clicks, and one
    // of them could enter Next or EndWizard a second time.
    EnableWindow(GetDlgItem(d->dialog, STACK_NEXT), FALSE);
    EnableWindow(GetDlgItem(d->dialog, DLG_ESCAPE), FALSE);
    WaitPumping([d] { return d->stack.running.load() == 0; });
    StopStackWorker(d->preview);
}

// ---- Showing the wizard

void ShowWizard(StackDialog* d) {
    StackWizard w;
    {
        // The wizard is copied under the lock and shown from the copy, so the worker is not held
        // up while the controls are updated.
        std::lock_guard<std::mutex> hold(d->stack.lock);
        w = d->stack.wizard;
    }
    HWND log = GetDlgItem(d->dialog, STACK_LOG_LIST);
    SendMessageA(log, WM_SETREDRAW, FALSE, 0);
    SendMessageA(log, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : w.log) SendMessageA(log, LB_ADDSTRING, 0, LPARAM(line.c_str()));
    // Scrolls to the newest line. The empty log is a case of its own because size() - 1 would wrap
    // around.
    SendMessageA(log, LB_SETTOPINDEX, WPARAM(w.log.empty() ? 0 : w.log.size() - 1), 0);
    SendMessageA(log, WM_SETREDRAW, TRUE, 0);
    // What changed while redrawing was off has not been painted, so the whole list box is
    // invalidated once.
    InvalidateRect(log, nullptr, TRUE);
    SetDlgItemTextA(d->dialog, STACK_STEP_TEXT, w.stepText.c_str());
    SetDlgItemTextA(d->dialog, STACK_NEXT, w.nextText.c_str());
    // "Finish" waits until the worker has ended its step; "Abort" is for a
    // busy worker.
    const bool busy = d->preview && HasStackWorker(d->preview) && StackCommand(d->preview) != kStackCommandIdle;
    EnableWindow(GetDlgItem(d->dialog, STACK_NEXT), w.nextEnabled && !(busy && w.nextText == kStackFinishText));
}

// ---- The file list

void FillList(StackDialog* d) {
    HWND list = GetDlgItem(d->dialog, STACK_FILE_LIST);
    // The items go before the rows do, since each item's lParam is an index into rows.
    ListView_DeleteAllItems(list);
    SetWindowTextA(d->dialog, d->folder.c_str());
    d->rows.clear();
    // A folder that can't be listed gives a beep; the dialog stays open with that folder as the
    // current one.
    if (!ListAstroFolder(d->folder.c_str(), d->rows)) PlayBeop();
    for (const AstroFileRow& row : d->rows) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row.number;
        item.pszText = const_cast<char*>(row.columns[0].c_str());
        // The item's index changes with sorting but its lParam does not, so RowAt and the sort
        // find the row by lParam. The number must therefore equal the row's position in rows.
        item.lParam = row.number;
        // The column texts go to the index the list answers, which need not be the one asked for.
        int at = int(SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item)));
        for (int column = 1; column < 5; column++) {
            LVITEMA sub{};
            sub.iSubItem = column;
            sub.pszText = const_cast<char*>(row.columns[column].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), LPARAM(&sub));
        }
    }
    EnableWindow(GetDlgItem(d->dialog, STACK_SAVE), FALSE);
    // The list hands the comparison the items' lParam values, not their indexes. The lambda
    // captures nothing so that it can serve as a plain callback; the dialog comes in through the
    // last argument.
    ListView_SortItems(list, [](LPARAM a, LPARAM b, LPARAM data) -> int {
        StackDialog* d = reinterpret_cast<StackDialog*>(data);
        return AstOpenSortCompare(d->rows[size_t(a)], d->rows[size_t(b)], d->sort);
    }, LPARAM(d));
    if (d->refill == 0) SetFocus(GetDlgItem(d->dialog, DLG_ESCAPE));
    // This also drops a pending arrow key (2), so selection changes after a refill are not taken
    // for keyboard moves.
    d->refill = 1;
}

// An empty folder is ignored. Otherwise the rows are rebuilt, so a row pointer obtained before the
// call must not be used after it.
void ChangeFolder(StackDialog* d, const std::string& folder) {
    if (folder.empty()) return;
    d->folder = folder;
    FillList(d);
}

// Null when the index is not in the list (-1 from a search without a hit, for example) or its
// number lies outside rows. The pointer holds until the next FillList.
const AstroFileRow* RowAt(StackDialog* d, int index) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageA(GetDlgItem(d->dialog, STACK_FILE_LIST), LVM_GETITEMA, 0, LPARAM(&item))) return nullptr;
    if (item.lParam < 0 || size_t(item.lParam) >= d->rows.size()) return nullptr;
    return &d->rows[size_t(item.lParam)];
}

// The selected files' paths in list order.
std::vector<std::string> PickedPaths(StackDialog* d) {
    std::vector<std::string> paths;
    HWND list = GetDlgItem(d->dialog, STACK_FILE_LIST);
    // Starting at -1 includes the first item. Folders and the parent entry are left out by the
    // icon test, which relies on file icons being numbered above kAstroIconFolder.
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        if (const AstroFileRow* row = RowAt(d, i); row && row->icon > kAstroIconFolder)
            paths.push_back(JoinPath(d->folder, row->columns[0]));
    return paths;
}

// Takes stack.lock itself, so it must not be called with the lock held.
int32_t CurrentStep(StackDialog* d) {
    std::lock_guard<std::mutex> hold(d->stack.lock);
    return d->stack.wizard.StackStep;
}

// A click or a keyboard move in the list.
void PickFromList(StackDialog* d) {
    HWND list = GetDlgItem(d->dialog, STACK_FILE_LIST);
    const int count = int(ListView_GetSelectedCount(list));
    // Picks are ignored while the worker has a command, so a click can't change the preview's
    // frame in the middle of a step.
    if (count <= 0 || (d->preview && HasStackWorker(d->preview) && StackCommand(d->preview) != kStackCommandIdle)) return;
    if (count == 1) {
        const AstroFileRow* row = RowAt(d, ListView_GetNextItem(list, -1, LVNI_SELECTED));
        if (!row) return;
        // Both folder cases return at once, because ChangeFolder clears the rows that row points
        // into.
        if (row->icon == kAstroIconParent) return ChangeFolder(d, ParentFolder(d->folder));
        if (row->icon == kAstroIconFolder) return ChangeFolder(d, JoinPath(d->folder, row->columns[0]));
        const std::string path = JoinPath(d->folder, row->columns[0]);
        if (path == d->loaded) return;
        d->loaded = path;
        SetWindowTextA(d->dialog, path.c_str());
        d->stack.openFileName = path;
        LoadAstroCalibrationFrame(d->preview, path.c_str(), CurrentStep(d));
    } else {
        d->loaded.clear();
        LoadAstroCalibrationFrame(d->preview, nullptr, CurrentStep(d));
    }
    {
        // The lock covers this change alone. ShowWizard takes the same mutex, which is not
        // recursive, so calling it inside this block would deadlock.
        std::lock_guard<std::mutex> hold(d->stack.lock);
        PickStackFiles(d->stack.wizard, count);
    }
    ShowWizard(d);
}

// ---- Next, Escape and the options

void EndWizard(StackDialog* d, INT_PTR result) {
    // The order matters: the worker has to be gone before the preview's document is handed over,
    // and the handover has to come before the preview is closed. Only then is the stack detached
    // and the pointer cleared.
    QuitWorker(d);
    // Escape passes 0 and skips the handover. Otherwise the dialog's result is whatever
    // AcceptStackDocument answers.
    if (result) result = AcceptStackDocument(d->caller, d->preview);
    CloseStackPreview(d->preview);
    DetachAstroStack(d->preview);
    d->preview = nullptr;
    EndDialog(d->dialog, result);
}

// Serves the button, Enter and a double click alike. ChooseStackNext decides from a copy of the
// wizard and the worker's state whether this aborts the run, ends the wizard or runs the next
// step.
void Next(StackDialog* d) {
    StackWizard w;
    {
        std::lock_guard<std::mutex> hold(d->stack.lock);
        w = d->stack.wizard;
    }
    const bool busy = HasStackWorker(d->preview) && StackCommand(d->preview) != kStackCommandIdle;
    switch (ChooseStackNext(w, busy)) {
    case kStackNextAbortRun:
        SetStackCommand(d->preview, kStackCommandAbort);
        EnableWindow(GetDlgItem(d->dialog, STACK_NEXT), FALSE);
        // The wait ends when the worker has replaced the abort command or is no longer running;
        // the second test covers a worker that ends without answering.
        WaitPumping([d] { return StackCommand(d->preview) != kStackCommandAbort || d->stack.running.load() == 0; });
        return;
    case kStackNextEnd:
        EndWizard(d, 1);
        return;
    case kStackNextRunStep: {
        // The step's inputs are collected from the controls here, before the command is set, so
        // that a worker already waiting finds them complete.
        d->stack.picked = PickedPaths(d);
        d->stack.comboOnFirstEntry = SendDlgItemMessageA(d->dialog, STACK_FOLDER_COMBO, CB_GETCURSEL, 0, 0) == 0;
        char library[256] = "";
        GetSetting("Skylumen Library Path", library, sizeof library);
        // The path counts as set if its first character is '!' or above, so an empty one or one
        // starting with a space does not. The cast matters for bytes above 127: as a signed char,
        // 0xC4 would be negative and fail the test.
        d->stack.libraryPathSet = uint8_t(library[0]) >= '!';
        d->loaded.clear();
        SetStackCommand(d->preview, kStackCommandStep);
        // A worker that exists takes the command set above; otherwise one is started. If that
        // fails, the command goes back to idle, or the dialog would keep a command that nobody
        // carries out.
        if (!HasStackWorker(d->preview) && !StartStackWorker(d->preview, kStackCommandStep)) {
            SetStackCommand(d->preview, kStackCommandIdle);
            ErrorBeep();
        }
        return;
    }
    }
}

void ChangeOption(StackDialog* d, const OptionBox& box) {
    const bool checked = IsDlgButtonChecked(d->dialog, box.id) == BST_CHECKED;
    bool ask = false;
    int dropped;
    {
        std::lock_guard<std::mutex> hold(d->stack.lock);
        // Answers a mask of the roles whose frames the change made void, and sets ask if the
        // option's parameters should be asked for.
        dropped = ChangeStackOption(d->stack.wizard, box.option, checked, &ask);
    }
    for (int role : {kStackRoleFlat, kStackRoleLight})
        if (dropped & role) LoadAstroCalibrationFrame(d->preview, nullptr, role);
    // Runs after the lock is released, since a modal dialog holding it would block the worker for
    // as long as it is open. The parameters are saved only when confirmed.
    if (ask && box.parameters && RunStackParameterDialog(d->dialog, box.parameters, &d->stack.parameters))
        WriteAstroOpenStack(d->stack.parameters);
    ShowWizard(d);
}

void Browse(StackDialog* d) {
    BROWSEINFOA info{};
    char name[MAX_PATH] = "";
    info.hwndOwner = d->dialog;
    info.pszDisplayName = name;
    info.lpszTitle = "Select Directory for Browsing";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    // Null when the user cancels; there is then nothing to free.
    if (!chosen) return;
    char path[MAX_PATH] = "";
    if (SHGetPathFromIDListA(chosen, path)) ChangeFolder(d, path);
    CoTaskMemFree(chosen);
}

// ---- Opening

void Open(HWND dialog, EditingWindow* caller) {
    // Owned by the dialog window from here on and deleted in WM_DESTROY.
    StackDialog* d = new StackDialog;
    d->dialog = dialog;
    d->caller = caller;
    d->stack.dialog = dialog;
    // Stored before the preview is opened, so messages that arrive during the rest of Open find
    // the state.
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(d));
    RECT frame;
    // Screen coordinates, as in PlacePreview: the preview does not move along with the dialog.
    GetWindowRect(GetDlgItem(dialog, STACK_PREVIEW_FRAME), &frame);
    d->preview = OpenStackPreview(reinterpret_cast<WindowHandle>(dialog), frame.left, frame.top,
                                  frame.right - frame.left, frame.bottom - frame.top);
    if (d->preview) AttachAstroStack(d->preview, &d->stack);

    // Folders: the caller's document, the autosave and library paths.
    char name[1024] = "";
    const char* active = nullptr;
    if (caller && caller->ActiveDataFile) {
        CopyRecordText(name, sizeof name, FindHeaderRecord(caller->ActiveDataFile, kHeaderKeyFileName));
        active = name;
    }
    OpenAstroStackList(active, d->folders);
    HWND combo = GetDlgItem(dialog, STACK_FOLDER_COMBO);
    for (const std::string& f : d->folders) SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(f.c_str()));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    if (!d->folders.empty()) {
        d->folder = d->folders[0];
    } else {
        char current[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof current, current);
        // Without a listed folder the program's current directory is used.
        d->folder = current;
    }

    AstroOpenBox box;
    ReadAstroOpenBox(box);
    d->sort = box.sort;
    int options = ReadAstroOpenFlags();
    ReadAstroOpenStack(d->stack.parameters);
    // CheckDlgButton sends no BN_CLICKED, so restoring the boxes does not run ChangeOption or open
    // a parameter dialog.
    for (const OptionBox& b : kOptionBoxes) CheckDlgButton(dialog, b.id, (options & b.option) ? BST_CHECKED : BST_UNCHECKED);
    {
        std::lock_guard<std::mutex> hold(d->stack.lock);
        StartStackWizard(d->stack.wizard);
        // Set after StartStackWizard, so the saved options stand whatever the start puts there.
        d->stack.wizard.options = options;
    }

    HWND list = GetDlgItem(dialog, STACK_FILE_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const char* titles[5] = {"Name", "Size", "Type", "Modified", "Attributes"};
    const int units[5] = {14, 8, 14, 14, 9};
    const int baseUnit = LOWORD(GetDialogBaseUnits());
    for (int i = 0; i < 5; i++) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(titles[i]);
        // A saved width is used if it is above 0. Otherwise the width comes from character units:
        // with a base unit of 8, "Name" gets 14 * 8 = 112 pixels.
        column.cx = box.widths[i] > 0 ? box.widths[i] : units[i] * baseUnit;
        column.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(i), LPARAM(&column));
    }
    // A list box does not work out its own horizontal scroll range, so long log lines need this to
    // be reachable.
    SendDlgItemMessageA(dialog, STACK_LOG_LIST, LB_SETHORIZONTALEXTENT, WPARAM(40 * baseUnit), 0);
    ShowWizard(d);
    // The columns must exist by now, since FillList sets texts in them.
    FillList(d);
}

// Moves the preview window onto its frame after the dialog moved.
void PlacePreview(StackDialog* d) {
    if (!d || !d->preview || !d->preview->Frame) return;
    RECT frame;
    GetWindowRect(GetDlgItem(d->dialog, STACK_PREVIEW_FRAME), &frame);
    // The flags keep the stacking order and leave the activation where it is, so dragging the
    // dialog does not hand the focus to the preview.
    SetWindowPos(reinterpret_cast<HWND>(d->preview->Frame), nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AstOpenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    StackDialog* d = message == WM_INITDIALOG ? nullptr : DialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        Open(dialog, reinterpret_cast<EditingWindow*>(lParam));
        return FALSE;   // the focus went to "&Escape"
    case kAstroStackChangedMessage:
        if (!d) return TRUE;
        ShowWizard(d);
        // The flag is cleared first so that the switch happens once per request. CB_SETCURSEL
        // sends no CBN_SELCHANGE, so the folder is changed explicitly.
        if (d->stack.switchToLibrary && d->folders.size() > 1) {
            d->stack.switchToLibrary = false;
            SendDlgItemMessageA(dialog, STACK_FOLDER_COMBO, CB_SETCURSEL, 1, 0);
            ChangeFolder(d, d->folders[1]);
        }
        return TRUE;
    case WM_MOVE:
        PlacePreview(d);
        return FALSE;
    case WM_NOTIFY: {
        if (!d) return FALSE;
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != STACK_FILE_LIST) return FALSE;
        switch (header->code) {
        case NM_CLICK:
            PickFromList(d);
            return TRUE;
        case NM_DBLCLK:
            if (d->preview && d->preview->ActiveDataFile) Next(d);
            return TRUE;
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
            // The key is reported before the selection moves, so it is only noted here;
            // LVN_ITEMCHANGED then picks the new item.
            if (key == VK_UP || key == VK_DOWN) d->refill = 2;
            return FALSE;
        }
        case LVN_ITEMCHANGED:
            // The deselected item is reported too, hence the test for LVIS_SELECTED. Mouse
            // selections arrive with refill at 1 and are left to NM_CLICK, so a click is not
            // handled twice.
            if (d->refill == 2 && (reinterpret_cast<const NMLISTVIEW*>(lParam)->uNewState & LVIS_SELECTED)) {
                d->refill = 1;
                PickFromList(d);
            }
            return FALSE;
        case LVN_COLUMNCLICK:
            d->sort = ClickAstroSortColumn(d->sort, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
            ListView_SortItems(GetDlgItem(dialog, STACK_FILE_LIST), [](LPARAM a, LPARAM b, LPARAM data) -> int {
                StackDialog* d = reinterpret_cast<StackDialog*>(data);
                return AstOpenSortCompare(d->rows[size_t(a)], d->rows[size_t(b)], d->sort);
            }, LPARAM(d));
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_COMMAND: {
        if (!d) return FALSE;
        const int id = LOWORD(wParam);
        for (const OptionBox& b : kOptionBoxes)
            if (id == b.id && HIWORD(wParam) == BN_CLICKED) {
                ChangeOption(d, b);
                return TRUE;
            }
        switch (id) {
        case STACK_NEXT:
        case DLG_CONFIRM:
        // The dialog manager sends IDOK and IDCANCEL for Enter and Esc when no button takes the
        // key, so both are handled like the buttons.
        case IDOK:
            Next(d);
            return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL:
            d->refill = 0;
            EndWizard(d, 0);
            return TRUE;
        case STACK_UP_DIR:
            ChangeFolder(d, ParentFolder(d->folder));
            return TRUE;
        case STACK_BROWSE:
            Browse(d);
            return TRUE;
        case STACK_FOLDER_COMBO:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const int at = int(SendDlgItemMessageA(dialog, STACK_FOLDER_COMBO, CB_GETCURSEL, 0, 0));
                if (at >= 0 && size_t(at) < d->folders.size()) ChangeFolder(d, d->folders[size_t(at)]);
            }
            return TRUE;
        case STACK_SAVE:
            if (ShowMessageBox(dialog,
                               "You have selected the option to save the Astro Open\ndialog box setup parameters.\n\n"
                               "Selecting [YES] will set as default the current overall\nsize, position on the screen, "
                               "widths of the columns,\nscroll position, and sorting order.\n\nARE YOU SURE?",
                               "Save Setup Warning", kMessageBoxYesNoCancel) == kMessageAnswerYes) {
                AstroOpenBox box;
                RECT r;
                GetWindowRect(dialog, &r);
                box.left = r.left, box.top = r.top, box.width = r.right - r.left, box.height = r.bottom - r.top;
                RECT frame;
                GetWindowRect(GetDlgItem(dialog, STACK_PREVIEW_FRAME), &frame);
                // Kept relative to the dialog: a dialog at 100 with its frame at 420 stores 320.
                box.splitter = frame.left - r.left;
                box.sort = d->sort;
                for (int i = 0; i < 5; i++) box.widths[i] = ListView_GetColumnWidth(GetDlgItem(dialog, STACK_FILE_LIST), i);
                WriteAstroOpenBox(box);
                EnableWindow(GetDlgItem(dialog, STACK_SAVE), FALSE);
            }
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_DESTROY:
        if (d) {
            // Cleared before the delete, because messages still follow WM_DESTROY and must find
            // null rather than a freed pointer.
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
            delete d;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Runs the dialog modally and answers 1 only if the wizard ended with result 1. Escape, a refused
// handover and a dialog that could not be created (-1) all give 0. A null window means no owner.
int OpenAstroStackWizard(EditingWindow* window) {
    HWND owner = window ? reinterpret_cast<HWND>(window->Frame) : nullptr;
    return DialogBoxParamA(GetModuleHandleA(nullptr), "AstOpen", owner, AstOpenProc, LPARAM(window)) == 1 ? 1 : 0;
}
