// SystemParametersProc: moves the "Setup Options" values into the four tab
// pages and back; systemparameters.cpp reads and stores them. The file types
// go to the registry only after the user agreed to it.
#include "core/win32/handles.h"
#include "shell/win32/systemparameters.h"

#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "core/associations.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/win32/associations.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "resources/dialogbuttons.rh"
#include "resources/generaldialogs.rh"
#include "shell/systemparameters.h"
#include "shell/trayicon.h"
#include "shell/win32/frame.h"
#include "shell/win32/initialise.h"

namespace {

// Runs the options dialog, whose four tab pages are groups of controls in one dialog, shown and
// hidden in turn. FillDialog loads the stored values when it opens; after that, clicks change only
// controls and the two path flags. Confirm gathers everything through ReadDialog, stores it,
// adjusts the tray icon and the file types, and ends with 1, while cancelling ends with 0 and
// stores nothing. List entries are exchanged as indexes, so the order of the tables here is part
// of the stored values' meaning.
constexpr int kPageCount = 4;
// Same order as SystemParameters::normal and the values captured from the owner: left, top, width,
// height.
constexpr int kNormalFields[4] = {OPTIONS_LEFT, OPTIONS_TOP, OPTIONS_WIDTH, OPTIONS_HEIGHT};
// Three groups of three in the order of SystemParameters::zoom. Indexes 6 to 8 must remain the
// wheel, because the invert box changes the sign of just those.
constexpr int kZoomCombos[9] = {OPTIONS_ZOOM_KEYS_NORMAL,    OPTIONS_ZOOM_KEYS_SHIFT,    OPTIONS_ZOOM_KEYS_CONTROL,
                                OPTIONS_ZOOM_BUTTONS_NORMAL, OPTIONS_ZOOM_BUTTONS_SHIFT, OPTIONS_ZOOM_BUTTONS_CONTROL,
                                OPTIONS_ZOOM_WHEEL_NORMAL,   OPTIONS_ZOOM_WHEEL_SHIFT,   OPTIONS_ZOOM_WHEEL_CONTROL};
// Unticks the capture box half a second after a click, so that it behaves like a push button.
constexpr UINT_PTR kCaptureTimer = 1;
constexpr UINT kCaptureMilliseconds = 500;

// The file-type boxes in bit order.
constexpr int kFileTypeBoxes[kFileTypeBoxCount] = {
    OPTIONS_TYPE_TXT, OPTIONS_TYPE_LST, OPTIONS_TYPE_LOG, OPTIONS_TYPE_INI, OPTIONS_TYPE_NET, OPTIONS_TYPE_BOM,
    OPTIONS_TYPE_TEX, OPTIONS_TYPE_VHD, OPTIONS_TYPE_ASM, OPTIONS_TYPE_CPP, OPTIONS_TYPE_DBF, OPTIONS_TYPE_PCB,
    OPTIONS_TYPE_SCH, OPTIONS_TYPE_SHT, OPTIONS_TYPE_DWG, OPTIONS_TYPE_GERBER, OPTIONS_TYPE_SHP, OPTIONS_TYPE_PIX,
    OPTIONS_TYPE_BMP, OPTIONS_TYPE_JPG, OPTIONS_TYPE_GIF, OPTIONS_TYPE_TIF, OPTIONS_TYPE_PCX, OPTIONS_TYPE_FIT,
    OPTIONS_TYPE_PNG};
// The index in this list is the editorEntry value, so reordering the names would change what a
// stored value selects.
const char* const kEditorEntries[8] = {"ASCII Text", "PCB CAD",     "Schematic",   "Drawing",
                                       "Embroidery", "GIS Mapping", "Pixel Array", "Astro Imaging"};
const char* const kScreenEntries[4] = {"Primary Display", "Secondary Display", "Tertiary Display", "Quaternary Display"};

// The state of the open dialog: only one is open at a time.
bool BackupPathChanged = false, AutosavePathChanged = false;

// Appends to the list, so it is meant for a combo box that is still empty. The selection is an
// array index, which holds as long as the box does not sort its entries.
void Fill(HWND dialog, int id, const char* const* entries, int count, int selected) {
    for (int i = 0; i < count; i++) SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i]));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, WPARAM(selected), 0);
}

// No selection counts as the first entry, so callers get a usable index.
int Selected(HWND dialog, int id) {
    LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? 0 : int(at);
}

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// CheckDlgButton sends no click notification, so filling the dialog does not run the WM_COMMAND
// cases that set the path flags.
void Tick(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Shows (or hides) every control of the page; answers the lowest bottom edge
// among them in screen pixels, 0 when the page has none.
int ShowPage(HWND dialog, int page, bool show) {
    int lowest = 0;
    // A page owns the ids from its own base up to the next page's base; ids without a control are
    // skipped, so gaps are harmless.
    for (int id = OPTIONS_PAGE_CONTROLS(page); id < OPTIONS_PAGE_CONTROLS(page + 1); id++) {
        HWND control = GetDlgItem(dialog, id);
        if (!control) continue;
        ShowWindow(control, show ? SW_SHOW : SW_HIDE);
        RECT r;
        GetWindowRect(control, &r);
        if (r.bottom > lowest) lowest = r.bottom;
    }
    return lowest;
}

// The chosen page shown; the tab control ends below its lowest control and
// the buttons and the dialog follow it.
void ChoosePage(HWND dialog, int page) {
    // Only shows: the page shown before must already be hidden, which TCN_SELCHANGING or the loop
    // in FillDialog does.
    int lowest = ShowPage(dialog, page, true);
    // b is the average character width of the system font and serves as the spacing unit; c is the
    // width of a window border.
    int b = LOWORD(GetDialogBaseUnits()), c = GetSystemMetrics(SM_CXBORDER);
    HWND tabs = GetDlgItem(dialog, OPTIONS_TABS);
    RECT t;
    GetWindowRect(tabs, &t);
    // Treats the rectangle as two points and turns them from screen into dialog client pixels,
    // which MoveWindow expects for a child.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&t), 2);
    POINT low = {0, lowest};
    ScreenToClient(dialog, &low);
    // With b = 8, c = 1 and the lowest control ending at 300, the tabs end at 310. A page without
    // controls gets a fixed height of 24 * b, here 192 pixels.
    int bottom = lowest ? low.y + b + 2 * c : t.top + 24 * b;
    MoveWindow(tabs, t.left, t.top, t.right - t.left, bottom - t.top, TRUE);
    // Three quarters of b separate the tabs from the button row: 310 gives y = 316.
    int y = bottom + 6 * b / 8;
    RECT button = {};
    for (int id : {OPTIONS_CONFIRM, DLG_ESCAPE, DLG_HIDE_HELP_TIPS}) {
        HWND control = GetDlgItem(dialog, id);
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        // Each control keeps its left edge and size and only moves vertically; the help-tips box
        // sits 4 pixels lower than the buttons.
        MoveWindow(control, r.left, id == DLG_HIDE_HELP_TIPS ? y + 4 : y, r.right - r.left, r.bottom - r.top, TRUE);
        if (id == OPTIONS_CONFIRM) button = r;
    }
    RECT d, client;
    GetWindowRect(dialog, &d);
    GetClientRect(dialog, &client);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    // The first difference is the height of the title bar and top frame. With 30 for that, y =
    // 316, a button 23 high and b = 8, the dialog becomes 377 pixels high.
    int height = origin.y - d.top + y + (button.bottom - button.top) + b;
    SetWindowPos(dialog, nullptr, 0, 0, d.right - d.left, height, SWP_NOMOVE | SWP_NOZORDER);
    RepaintTabPage(dialog);
}

// The recycle bin replaces backup files, so ticking it disables levels, default box and path
// alike; the path also needs the default box unticked. The autosave path depends on its own box
// alone. Disabled fields keep their contents, and ReadDialog still reads them.
void UpdateBackupControls(HWND dialog) {
    bool recycle = Ticked(dialog, OPTIONS_RECYCLE_BIN);
    for (int id : {OPTIONS_LEVELS_LABEL, OPTIONS_LEVELS, OPTIONS_DEFAULT_BACKUP}) Enable(dialog, id, !recycle);
    bool path = !recycle && !Ticked(dialog, OPTIONS_DEFAULT_BACKUP);
    for (int id : {OPTIONS_BACKUP_PATH_LABEL, OPTIONS_BACKUP_PATH, OPTIONS_BACKUP_BROWSE}) Enable(dialog, id, path);
    bool autosavePath = !Ticked(dialog, OPTIONS_DEFAULT_AUTOSAVE);
    for (int id : {OPTIONS_AUTOSAVE_PATH_LABEL, OPTIONS_AUTOSAVE_PATH, OPTIONS_AUTOSAVE_BROWSE}) Enable(dialog, id, autosavePath);
}

void BrowseFolder(HWND dialog, int field, const char* title, bool* changed) {
    char start[MAX_PATH] = {};
    GetDlgItemTextA(dialog, field, start, sizeof start);
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = FolderBrowseCallback;
    // Hands the field's present path to FolderBrowseCallback as its data. The local buffer lasts
    // long enough because the browse call returns only after its dialog closes.
    info.lParam = reinterpret_cast<LPARAM>(start);
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    // Null means the user cancelled: the field and its changed flag stay as they were.
    if (!chosen) return;
    char folder[MAX_PATH];
    // Fails for a shell item that has no file-system path, and then nothing is changed.
    if (SHGetPathFromIDListA(chosen, folder)) {
        SetDlgItemTextA(dialog, field, folder);
        *changed = true;
    }
    // The item list belongs to the caller and is freed whether or not it gave a path.
    CoTaskMemFree(chosen);
}

void FillDialog(HWND dialog, int firstPage) {
    SystemParameters p;
    // With 0 as second argument the call is used to ask which types are registered now;
    // StoreFileTypes passes 1 to write.
    ReadSystemParameters(&p, RegisterFileAssociations(0, 0), MonitorTable.count);
    Fill(dialog, OPTIONS_EDITOR, kEditorEntries, 8, p.editorEntry);
    Fill(dialog, OPTIONS_POSITION, kPositionEntryNames, kPositionEntryCount, p.positionEntry);
    // For other positions the four fields are left unfilled. Signed output matters, since a window
    // left of or above the primary display has negative coordinates.
    if (p.positionEntry == kNormalPositionEntry)
        for (int i = 0; i < 4; i++) SetDlgItemInt(dialog, kNormalFields[i], UINT(p.normal[i]), TRUE);
    // At least one and at most four entries: a count of 0 gives 1, a count of 6 gives 4.
    int screens = MonitorTable.count < 1 ? 1 : MonitorTable.count > 4 ? 4 : MonitorTable.count;
    // A stored screen that is no longer connected falls back to the first.
    Fill(dialog, OPTIONS_SCREEN, kScreenEntries, screens, p.screenEntry < screens ? p.screenEntry : 0);
    Tick(dialog, OPTIONS_QUICKLAUNCH, p.quickLaunch);
    // The preference boxes follow OPTIONS_OPEN_PROJECT in option bit order.
    for (int i = 0; i < kPreferenceBoxCount; i++) Tick(dialog, OPTIONS_OPEN_PROJECT + i, p.options & kPreferenceBoxBits[i]);
    // Bit i belongs to kFileTypeBoxes[i], so bit 2 ticks OPTIONS_TYPE_LOG; ReadDialog uses the
    // same pairing.
    for (int i = 0; i < kFileTypeBoxCount; i++) Tick(dialog, kFileTypeBoxes[i], p.fileTypes & (1u << i));
    static const char* const kSteps[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    for (int i = 0; i < 9; i++) {
        // The list shows the size of the step without its sign: -3 selects index 2, the text "3".
        // Values outside 1 to 12 select the first entry.
        int steps = p.zoom[i] < 0 ? -p.zoom[i] : p.zoom[i];
        Fill(dialog, kZoomCombos[i], kSteps, 12, steps >= 1 && steps <= 12 ? steps - 1 : 0);
    }
    // The sign of the unshifted wheel factor stands for all three; ReadDialog gives the three the
    // same sign again.
    Tick(dialog, OPTIONS_INVERT_WHEEL, p.zoom[6] < 0);
    static const char* const kLevels[10] = {"None", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // "None" at index 0 makes the index equal to the number of levels; the delay list below does
    // the same with minutes.
    Fill(dialog, OPTIONS_LEVELS, kLevels, 10, p.backupLevels);
    static const char* const kDelays[11] = {"Never",     "1 minute",  "2 minutes", "3 minutes",
                                            "4 minutes", "5 minutes", "6 minutes", "7 minutes",
                                            "8 minutes", "9 minutes", "10 minutes"};
    Fill(dialog, OPTIONS_DELAY, kDelays, 11, p.autosaveMinutes);
    Tick(dialog, OPTIONS_RECYCLE_BIN, p.recycleBin);
    Tick(dialog, OPTIONS_DEFAULT_BACKUP, p.defaultBackupPath);
    Tick(dialog, OPTIONS_DEFAULT_AUTOSAVE, p.defaultAutosavePath);
    SetDlgItemTextA(dialog, OPTIONS_BACKUP_PATH, p.backupPath.c_str());
    SetDlgItemTextA(dialog, OPTIONS_AUTOSAVE_PATH, p.autosavePath.c_str());
    // The flags outlive the dialog, so what an earlier opening left in them must be cleared.
    BackupPathChanged = AutosavePathChanged = false;
    // Reads the boxes, so it has to come after they are ticked.
    UpdateBackupControls(dialog);
    Tick(dialog, DLG_HIDE_HELP_TIPS, !(OptionFlags & kOptionPopupDialogHelp));

    static const char* const kPageNames[kPageCount] = {"General", "File Types", "Zoom Factors", "File Backup"};
    HWND tabs = GetDlgItem(dialog, OPTIONS_TABS);
    for (int i = 0; i < kPageCount; i++) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kPageNames[i]);
        SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    // Every page is hidden first, since ChoosePage shows one page and hides none.
    for (int page = 0; page < kPageCount; page++) ShowPage(dialog, page, false);
    // A page number out of range opens the first page.
    int page = firstPage >= 0 && firstPage < kPageCount ? firstPage : 0;
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be chosen by the direct call below.
    SendMessageA(tabs, TCM_SETCURSEL, WPARAM(page), 0);
    ChoosePage(dialog, page);
}

SystemParameters ReadDialog(HWND dialog) {
    SystemParameters p;
    // File types are passed as 0 here because the boxes replace them further down.
    ReadSystemParameters(&p, 0, MonitorTable.count);   // the values no control holds
    p.editorEntry = Selected(dialog, OPTIONS_EDITOR);
    p.positionEntry = Selected(dialog, OPTIONS_POSITION);
    // An empty or unreadable field gives 0, as no success flag is asked for.
    for (int i = 0; i < 4; i++) p.normal[i] = int(GetDlgItemInt(dialog, kNormalFields[i], nullptr, TRUE));
    p.screenEntry = Selected(dialog, OPTIONS_SCREEN);
    p.quickLaunch = Ticked(dialog, OPTIONS_QUICKLAUNCH);
    // Rebuilt from nothing, so an unticked box clears its bit and p.options carries only bits of
    // the preference boxes.
    p.options = 0;
    for (int i = 0; i < kPreferenceBoxCount; i++)
        if (Ticked(dialog, OPTIONS_OPEN_PROJECT + i)) p.options |= kPreferenceBoxBits[i];
    p.fileTypes = 0;
    for (int i = 0; i < kFileTypeBoxCount; i++)
        if (Ticked(dialog, kFileTypeBoxes[i])) p.fileTypes |= 1u << i;
    // The reverse of FillDialog: index 2 becomes 3 steps, and for a wheel factor with the invert
    // box ticked -3.
    for (int i = 0; i < 9; i++) p.zoom[i] = Selected(dialog, kZoomCombos[i]) + 1;
    if (Ticked(dialog, OPTIONS_INVERT_WHEEL))
        for (int i = 6; i < 9; i++) p.zoom[i] = -p.zoom[i];
    p.recycleBin = Ticked(dialog, OPTIONS_RECYCLE_BIN);
    p.backupLevels = Selected(dialog, OPTIONS_LEVELS);
    p.defaultBackupPath = Ticked(dialog, OPTIONS_DEFAULT_BACKUP);
    p.defaultAutosavePath = Ticked(dialog, OPTIONS_DEFAULT_AUTOSAVE);
    char path[MAX_PATH] = {};
    // The buffer limits a path to MAX_PATH - 1 characters; it is copied into the string before the
    // next field reuses it.
    GetDlgItemTextA(dialog, OPTIONS_BACKUP_PATH, path, sizeof path);
    p.backupPath = path;
    GetDlgItemTextA(dialog, OPTIONS_AUTOSAVE_PATH, path, sizeof path);
    p.autosavePath = path;
    p.backupPathChanged = BackupPathChanged;
    p.autosavePathChanged = AutosavePathChanged;
    p.autosaveMinutes = Selected(dialog, OPTIONS_DELAY);
    return p;
}

// The file types chosen go to the registry; registering new ones needs the
// user's yes, since other programs lose them.
void StoreFileTypes(HWND dialog, uint32_t chosen) {
    // The mask drops bits that have no box, which would otherwise make an untouched choice look
    // changed.
    uint32_t now = RegisterFileAssociations(0, 0) & ((1u << kFileTypeBoxCount) - 1);
    if (chosen == now) return;
    // Only added types raise the question. With now = 0101, choosing 0110 adds bit 1 and asks,
    // while 0100 merely removes one and does not. Answering no leaves the registry as it is,
    // removals included.
    if ((chosen & ~now) && MessageBoxA(dialog, kRegisterQuestion, kRegisterCaption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    RegisterFileAssociations(chosen, 1);
}

void Confirm(HWND dialog) {
    SystemParameters p = ReadDialog(dialog);
    // Without an owner the window stays null; the values are still stored, and the tray icon is
    // not touched.
    HWND owner = GetWindow(dialog, GW_OWNER);
    EditingWindow* window = owner ? RecordOf(owner) : nullptr;
    StoreSystemParameters(p, window);
    // Opened from an editing window, the tray icon follows the box; opened
    // from the tray, the icon is left alone.
    if (window && p.quickLaunch && !TrayIconShown) ShowTrayIcon(kTrayIconAdd);
    if (window && !p.quickLaunch && TrayIconShown) ShowTrayIcon(kTrayIconDelete);
    // Asked while the dialog is still open, since it owns the question box. A no here affects the
    // file types alone: the other values are already stored and the dialog closes all the same.
    StoreFileTypes(dialog, p.fileTypes);
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, 1);
}

}  // namespace

// Serves BrowseFolder: `data` is the starting path it put into lParam. The starting folder is
// selected once the browse window is ready, and the title then follows the selection.
int CALLBACK FolderBrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        // TRUE says that `data` is a path string; FALSE would mean an item list.
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
        SetWindowTextA(window, reinterpret_cast<const char*>(data));
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        // An item without a file-system path leaves the title unchanged.
        if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) SetWindowTextA(window, path);
    }
    return 0;
}

INT_PTR CALLBACK SystemParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Sets the icon on the window class, so it is shared by other windows of that class.
        if (FrameIcons[0]) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(FrameIcons[0]));
        // The creation parameter is the number of the page to open on.
        FillDialog(dialog, int(lParam));
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        // FALSE keeps the focus set above; TRUE would let the system move it to the default
        // control.
        return FALSE;
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (note->idFrom != OPTIONS_TABS) return FALSE;
        int page = int(SendDlgItemMessageA(dialog, OPTIONS_TABS, TCM_GETCURSEL, 0, 0));
        // TCN_SELCHANGING arrives while the old page is still selected and TCN_SELCHANGE once the
        // new one is, so the same query gives the page to hide and then the page to show.
        if (note->code == TCN_SELCHANGING) ShowPage(dialog, page, false);
        else if (note->code == TCN_SELCHANGE) ChoosePage(dialog, page);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kCaptureTimer) {
            // A window timer repeats until killed, and one tick is enough.
            KillTimer(dialog, kCaptureTimer);
            Tick(dialog, OPTIONS_CAPTURE_SIZE, false);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // Copies the owner's present place into the fields and selects the normal position;
        // nothing is stored until the dialog is confirmed. An owner from 100 to 900 across gives
        // left 100 and width 800. Without an owner all four values are 0.
        case OPTIONS_CAPTURE_SIZE: {
            HWND owner = GetWindow(dialog, GW_OWNER);
            RECT r = {};
            if (owner) GetWindowRect(owner, &r);
            SendDlgItemMessageA(dialog, OPTIONS_POSITION, CB_SETCURSEL, kNormalPositionEntry, 0);
            const int values[4] = {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
            for (int i = 0; i < 4; i++) SetDlgItemInt(dialog, kNormalFields[i], UINT(values[i]), TRUE);
            SetTimer(dialog, kCaptureTimer, kCaptureMilliseconds, nullptr);
            return TRUE;
        }
        case OPTIONS_RECYCLE_BIN:
        case OPTIONS_DEFAULT_BACKUP:
        case OPTIONS_DEFAULT_AUTOSAVE:
            // A click marks the path as changed even when a second click restores the box;
            // ReadDialog passes the flag on with the values.
            if (LOWORD(wParam) == OPTIONS_DEFAULT_BACKUP) BackupPathChanged = true;
            if (LOWORD(wParam) == OPTIONS_DEFAULT_AUTOSAVE) AutosavePathChanged = true;
            UpdateBackupControls(dialog);
            return TRUE;
        case OPTIONS_BACKUP_BROWSE:
            BrowseFolder(dialog, OPTIONS_BACKUP_PATH, "Select Directory for Backup files", &BackupPathChanged);
            return TRUE;
        case OPTIONS_AUTOSAVE_BROWSE:
            BrowseFolder(dialog, OPTIONS_AUTOSAVE_PATH, "Select Directory for Autosave files", &AutosavePathChanged);
            return TRUE;
        case OPTIONS_CONFIRM:
            Confirm(dialog);
            return TRUE;
        case DLG_ESCAPE:
        // Esc and the title bar's close button arrive as IDCANCEL, so they share the button's
        // path. Hover help is unregistered while the dialog handle is still valid.
        case IDCANCEL:
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}
