// The preview, import filter and geometry shared by the file dialogs.
#include "shell/win32/filedialogsshared.h"

#include <commctrl.h>
#include <commdlg.h>

#include <map>
#include <string>

#include "core/cell.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "format/savefile.h"
#include "platform/messagebox.h"
#include "resources/filedialogs.rh"
#include "shell/fileboxlayout.h"
#include "shell/filedialogs.h"
#include "shell/fileopenlist.h"
#include "shell/subwindow.h"
#include "shell/win32/filedialogs.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

// Holds what the program's file dialogs have in common: the preview window over a panel, the
// import filter box, the list view and the remembered geometry. The geometry is a vector of ints
// in which 0 to 3 are the left, top, width and height, 4 the panel's x and 6 the sort word; the
// callers say where column widths start. RestoreBoxGeometry comes first and sets up the dialog's
// Layouts entry, then TrackBoxGeometry keeps vector, controls and preview in step with moves and
// resizes, and SaveBoxGeometry writes the vector to the settings.
const char kTooManyNamesCaption[] = "File Open Error";
const char kTooManyNamesText[] =
    "The selected files do not fit into the list of names.\n\nPlease select fewer files at a time.";

namespace {

constexpr uint8_t kPartLoaded = 0x10;        // DataFile flag: the preview read the file in part
constexpr int kMinimumPanelX = 120;
constexpr int kMinimumWidth = 240, kMinimumHeight = 180;

// The edge a resize in progress drags, for the layout.
struct Layout {
    int sizingEdge = 0;          // -1 left edge, 1 another, 0 none
};
// Kept per dialog window; RestoreBoxGeometry resets the entry because Windows can reuse a handle.
std::map<HWND, Layout> Layouts;

RECT ChildRect(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // A null source window means screen coordinates, and the RECT is converted as its two corner
    // points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void PlacePreview(HWND dialog, EditingWindow* preview) {
    if (!preview || !preview->Frame) return;
    RECT panel;   // the preview is a pop-up: screen coordinates
    GetWindowRect(GetDlgItem(dialog, FILEBOX_PREVIEW_PANEL), &panel);
    // Leaves a two-pixel border on each side: a panel from 100 to 500 gives a preview at 102 that
    // is 396 wide.
    MoveWindow(Hwnd(preview->Frame), panel.left + 2, panel.top + 2, panel.right - panel.left - 4,
               panel.bottom - panel.top - 4, TRUE);
}

}  // namespace

static void LayoutBoxControls(HWND dialog, std::vector<int>& state);

EditingWindow* CreatePreviewOverPanel(HWND dialog) {
    HWND panel = GetDlgItem(dialog, FILEBOX_PREVIEW_PANEL);
    // The panel only marks the place of the preview, so it is disabled and takes no mouse or
    // keyboard input.
    EnableWindow(panel, FALSE);
    RECT r;   // the preview is a pop-up over the panel: screen coordinates
    GetWindowRect(panel, &r);
    EditingWindow* preview =
        CreateSubWindow(HandleOf(dialog), r.left + 2, r.top + 2, r.right - r.left - 4, r.bottom - r.top - 4, 1);
    if (preview) preview->SubWindowMark = kFileDialogPreviewMark;
    return preview;
}

// Fills the four info fields from the preview's document and answers 1 if there is one. The size
// stays 0 when there is no document or its file attributes cannot be read.
int ShowPreviewFileInfo(EditingWindow* preview, HWND dialog) {
    Cell* head = preview ? preview->ActiveDataFile : nullptr;
    uint64_t size = 0;
    if (head) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (GetFileAttributesExA(DocumentPath(head).c_str(), GetFileExInfoStandard, &data))
            size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    PreviewInfo info = PreviewInfoOf(head, size);
    SetDlgItemTextA(dialog, FILEBOX_NAME, info.name.c_str());
    SetDlgItemTextA(dialog, FILEBOX_SIZE, info.size.c_str());
    SetDlgItemTextA(dialog, FILEBOX_DATE, info.date.c_str());
    SetDlgItemTextA(dialog, FILEBOX_TYPE, info.type.c_str());
    return head ? 1 : 0;
}

void ShowEmptyPreviewInfo(HWND dialog) {
    SetDlgItemTextA(dialog, FILEBOX_NAME, "NoFile.xxx");
    SetDlgItemTextA(dialog, FILEBOX_SIZE, "0.0 Kb");
    SetDlgItemTextA(dialog, FILEBOX_DATE, "xx/xx/xx");
    SetDlgItemTextA(dialog, FILEBOX_TYPE, "Unknown file type");
}

void FillImportCombo(HWND dialog, bool forHook) {
    HWND combo = GetDlgItem(dialog, FILEBOX_FILTER);
    for (const ImportFilter& filter : ImportFilters(forHook)) {
        LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.text));
        SendMessageA(combo, CB_SETITEMDATA, at, filter.value);
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

uint32_t SelectedImportValue(HWND dialog) {
    HWND combo = GetDlgItem(dialog, FILEBOX_FILTER);
    LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // Without a selection the answer is 0; otherwise it is the value FillImportCombo stored with
    // the row.
    return at < 0 ? 0 : uint32_t(SendMessageA(combo, CB_GETITEMDATA, at, 0));
}

void ReloadWithImportFilter(HWND dialog, EditingWindow* preview) {
    Cell* head = preview ? preview->ActiveDataFile : nullptr;
    if (!head) return;
    uint32_t value = SelectedImportValue(dialog);
    // The file is already loaded as this type, so reading it again would change nothing.
    if (value == KindAndCode(DataFileKind(head), head->value)) return;
    // The choice goes into the shared request too, where RunOpenCommand picks it up as the import
    // code once the dialog has closed.
    OpenFileDialogState.lCustData = value;
    std::string path = DocumentPath(head);
    LoadPreviewFile(preview, path.c_str(), value);
    ShowPreviewFileInfo(preview, dialog);
}

// Turns the preview into the dialog's answer; the preview must hold a document. A file read only
// in part answers 1, so the caller opens it again by name. A complete one is handed over as a
// pointer.
INT_PTR AnswerOfPreview(EditingWindow* preview) {
    Cell* head = preview->ActiveDataFile;
    if (head->subType & kPartLoaded) {
        head->subType &= kEditorKindMask;
        return 1;
    }
    Cell* node = head->link;
    ListUnlink(node);
    MakeRingOfOne(node);
    // The node now goes to whoever receives the answer, so the preview must stop pointing at it.
    preview->ActiveDataFile = nullptr;
    return reinterpret_cast<INT_PTR>(node);
}

// Sets default column widths only when words 5 and 6 and all the widths are zero; a single
// non-zero value counts as a remembered layout and is kept. Widths are given in average character
// widths: 20 with a base unit of 8 gives 160 pixels.
void DefaultFileOpenColumns(std::vector<int>& state, int from, const int* widths, int count) {
    bool empty = state[5] == 0 && state[6] == 0;
    for (int i = 0; i < count; i++) empty = empty && state[size_t(from + i)] == 0;
    if (!empty) return;
    int cx = LOWORD(GetDialogBaseUnits());
    for (int i = 0; i < count; i++) state[size_t(from + i)] = widths[i] * cx;
}

void RestoreBoxGeometry(HWND dialog, EditingWindow* caller, EditingWindow* preview, std::vector<int>& state,
                        const char* key, int panel) {
    Layouts[dialog] = Layout();
    RECT client;
    // A zero width or height means this vector holds no geometry yet. The saved setting is tried
    // first, then a default derived from the caller's view; if neither is available the zeros stay
    // and the box keeps its template size.
    if (state[2] == 0 || state[3] == 0) {
        char text[256];
        std::vector<int> read;
        // Parsed into a separate vector, so a setting that does not parse leaves the state
        // untouched.
        if (GetSetting(key, text, sizeof text) > 0 && ParseBoxState(text, read, state.size())) {
            state = read;
        } else if (caller && caller->View) {
            RECT view;
            GetClientRect(Hwnd(caller->View), &view);
            MapWindowPoints(Hwnd(caller->View), nullptr, reinterpret_cast<POINT*>(&view), 2);
            RECT made;   // the box as its template makes it
            GetWindowRect(dialog, &made);
            FileBoxGeometry g = DefaultFileBoxGeometry({view.left, view.top, view.right, view.bottom},
                                                       made.right - made.left, made.bottom - made.top);
            state[0] = g.left;
            state[1] = g.top;
            state[2] = g.width;
            state[3] = g.height;
            state[size_t(panel)] = g.panelX;
        }
    }
    if (state[2] >= kMinimumWidth && state[3] >= kMinimumHeight)
        MoveWindow(dialog, state[0], state[1], state[2], state[3], TRUE);
    if (state[size_t(panel)] >= kMinimumPanelX) {
        HWND panelWindow = GetDlgItem(dialog, FILEBOX_PREVIEW_PANEL);
        RECT r = ChildRect(dialog, panelWindow);
        // Read only now because the MoveWindow above may have changed the client size.
        GetClientRect(dialog, &client);
        // A remembered x needs at least 40 pixels to its right, otherwise the present one is kept.
        // In a client width of 600, 300 is used and gives a panel 296 wide, while 580 is rejected.
        int x = state[size_t(panel)] < client.right - 40 ? state[size_t(panel)] : r.left;
        MoveWindow(panelWindow, x, r.top, client.right - 4 - x, r.bottom - r.top, TRUE);
    }
    // The rest of the controls follow the panel, and the preview the panel.
    LayoutBoxControls(dialog, state);
    PlacePreview(dialog, preview);
}

void SaveBoxGeometry(HWND dialog, const std::vector<int>& state, const char* key, const char* question,
                     const char* caption, int saveButton) {
    if (ShowMessageBox(HandleOf(dialog), question, caption, kMessageBoxYesNoCancel) != kMessageAnswerYes) return;
    SetSetting(key, FormatBoxState(state).c_str());
    // Greyed after saving; TrackBoxGeometry enables it again when the next move or resize ends.
    EnableWindow(GetDlgItem(dialog, saveButton), FALSE);
}

void InsertBoxColumns(HWND list, const char* const* names, const std::vector<int>& state, int from, int count) {
    for (int i = 0; i < count; i++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        column.cx = state[size_t(from + i)];
        column.pszText = const_cast<char*>(names[i]);
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
}

void StoreBoxColumns(HWND dialog, std::vector<int>& state, int from, int count, int scroll) {
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    for (int i = 0; i < count; i++) state[size_t(from + i)] = ListView_GetColumnWidth(list, i);
    POINT first = {};
    // Derives the horizontal scroll from the first row, taking x = 2 as unscrolled: a row at -48
    // gives 2 + 48 = 50. An empty list has no such row, and the old value stays.
    if (ListView_GetItemPosition(list, 0, &first)) state[size_t(scroll)] = 2 - first.x;
}

void InsertBoxRow(HWND list, int index, int image, const char* const* texts, int count) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
    // A position beyond the end appends the row, so index 0 in an empty list asks for 1 and lands
    // at 0. The returned position, not this one, is used for the other columns.
    item.iItem = index + 1;
    item.pszText = const_cast<char*>(texts[0]);
    if (image >= 0) item.iImage = image;
    // The caller's index travels with the row, so the entry can still be found after sorting has
    // moved it.
    item.lParam = LPARAM(index);
    int at = int(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (int column = 1; column < count; column++) {
        LVITEMA sub = {};
        sub.iSubItem = column;
        sub.pszText = const_cast<char*>(texts[column]);
        SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&sub));
    }
}

bool RowNewlySelected(LPARAM lParam) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
    // Change notices also come for focus and for deselection; only the step from unselected to
    // selected counts.
    return (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
}

int RowUnderPointer(HWND list) {
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(list, &at);
    LVHITTESTINFO hit = {};
    // Only the pointer's height matters: x is fixed near the left edge, so pointing at any column
    // finds the row. The answer is -1 when no row is there.
    hit.pt = {2, at.y};
    return ListView_HitTest(list, &hit);
}

void SortOnColumnClick(HWND list, LPARAM lParam, std::vector<int>& state, PFNLVCOMPARE compare) {
    // The sort word changes before the sort. The compare function receives 0 as its extra
    // argument, so it has to get the order from elsewhere.
    state[6] = FileOpenSortWordAfterClick(state[6], reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
    ListView_SortItems(list, compare, 0);
}

// Moves the mouse pointer to the middle of the DLG_ESCAPE button; the keyboard focus is not
// changed.
void FocusOnEscape(HWND dialog) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, DLG_ESCAPE), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Places every control for the dialog's client size; the panel's x goes to
// the state. The Recall dialog is the one without the text search field.
static void LayoutBoxControls(HWND dialog, std::vector<int>& state) {
    const int recall = GetDlgItem(dialog, FILEBOX_SEARCH_TEXT) == nullptr;
    RECT client;
    GetClientRect(dialog, &client);
    std::vector<BoxControl> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = ChildRect(dialog, child);
        controls.push_back({GetDlgCtrlID(child), {r.left, r.top, r.right, r.bottom}});
    }
    LONG units = GetDialogBaseUnits();
    LayoutFileBox(controls, client.right, client.bottom, LOWORD(units), HIWORD(units), Layouts[dialog].sizingEdge, recall);
    for (const BoxControl& c : controls) {
        HWND child = GetDlgItem(dialog, c.id);
        // DLG_CONFIRM takes part in the layout calculation but is not moved.
        if (!child || c.id == DLG_CONFIRM) continue;
        // Moved without repainting; the single InvalidateRect after the loop redraws the whole
        // dialog once.
        MoveWindow(child, c.r.left, c.r.top, c.r.right - c.r.left, c.r.bottom - c.r.top, FALSE);
        if (c.id == FILEBOX_PREVIEW_PANEL) state[4] = c.r.left;
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

void TrackBoxGeometry(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, EditingWindow* preview,
                      std::vector<int>& state, int saveButton) {
    Layout& layout = Layouts[dialog];
    switch (message) {
    case WM_SIZING:
        // The three left-hand grips give -1 and the others 1. The value holds until
        // WM_EXITSIZEMOVE, and LayoutFileBox uses it while the drag lasts.
        layout.sizingEdge = (wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT) ? -1 : 1;
        return;
    case WM_EXITSIZEMOVE:
        layout.sizingEdge = 0;
        EnableWindow(GetDlgItem(dialog, saveButton), TRUE);
        return;
    case WM_MOVE:
        // Dragging the left or top edge sends WM_MOVE as well as WM_SIZE; the move is skipped then
        // because WM_SIZE does the work.
        if (layout.sizingEdge || IsZoomed(dialog)) return;
        break;
    case WM_SIZE:
        break;
    default:
        return;
    }
    RECT window;
    GetWindowRect(dialog, &window);
    // A maximised size is not recorded, so the state keeps the normal geometry to save and
    // restore.
    if (!IsZoomed(dialog)) {
        state[0] = window.left;
        state[1] = window.top;
        state[2] = window.right - window.left;
        state[3] = window.bottom - window.top;
    }
    if (message == WM_SIZE) LayoutBoxControls(dialog, state);
    // The preview is a pop-up and does not move with the dialog by itself, so it is placed again
    // after plain moves too, and after the layout because it follows the panel.
    PlacePreview(dialog, preview);
}
