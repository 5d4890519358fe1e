// The File Recall dialog: the files of "Re-Call List" with their last
// access, the one chosen previewed as in the File Open dialog, and the
// document the preview loaded as the answer.
#include "shell/win32/filedialogs.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "format/savefile.h"
#include "resources/filedialogs.rh"
#include "shell/filedialogs.h"
#include "shell/fileopenlist.h"
#include "core/searchtext.h"
#include "shell/subwindow.h"
#include "shell/win32/filedialogsshared.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"

namespace {

constexpr int kRecallValueSize = 257;   // a value is read up to 256 characters
constexpr int kBoxStateCount = 9;        // left, top, width, height, panel x, scroll, sort, three widths
const char kSaveSetupCaption[] = "Save Setup Warning";
const char kSaveSetupQuestion[] =
    "You have selected the option to save the File Recall\ndialog box setup parameters.\n\nSelecting [YES] will set "
    "as default the current overall\nsize, position on the screen, widths of the columns,\nscroll position, and "
    "sorting order.\n\nARE YOU SURE?";
const char* const kColumnNames[] = {"Last Access", "File Name", "Drive:\\Path"};
const int kDefaultWidths[] = {13, 12, 64};

// The state of one showing, replaced whole by OnInit. Each list row's lParam is an index into
// rows, so rows must keep its order while the list is shown.
struct RecallBox {
    EditingWindow* preview = nullptr;
    EditingWindow* caller = nullptr;
    std::vector<RecallRow> rows;
};
RecallBox Box;
std::vector<int> FileRecallBoxState(kBoxStateCount, 0);

// Any column but 1 and 2 gives the last access. The reference points into the row and is good only
// as long as the row is.
const std::string& ColumnText(const RecallRow& row, int column) {
    return column == 1 ? row.fileName : column == 2 ? row.folder : row.lastAccess;
}

int CALLBACK FileRecallSortCompare(LPARAM first, LPARAM second, LPARAM) {
    const RecallRow& a = Box.rows[size_t(first)];
    const RecallRow& b = Box.rows[size_t(second)];
    int word = FileRecallBoxState[6];
    int column = word & kOpenSortColumnMask;
    // Only the first 31 characters count: two folders that differ from the 32nd character on
    // compare as equal.
    std::string x = ColumnText(a, column).substr(0, 31), y = ColumnText(b, column).substr(0, 31);
    // No groups here: every row is a file; the date order is the Open list's.
    if (column == 0) return FileOpenCompareEntries(kIconPad, x.c_str(), kIconPad, y.c_str(), kOpenColumnModified | (word & kOpenSortDescending));
    return FileOpenCompareEntries(kIconPad, x.c_str(), kIconPad, y.c_str(), kOpenColumnName | (word & kOpenSortDescending));
}

void StoreColumns(HWND dialog) { StoreBoxColumns(dialog, FileRecallBoxState, 7, 3, 5); }

// The preview goes first, so an answer taken from it must be ready before the call. Clearing the
// pointer keeps later messages from using a destroyed window.
void EndWith(HWND dialog, INT_PTR answer) {
    DestroySubWindow(Box.preview);
    Box.preview = nullptr;
    EndDialog(dialog, answer);
}

// Finds the row's data through its lParam, since sorting changes row numbers but not the order of
// Box.rows. A failed query or an index out of range leaves the preview as it is.
void PreviewRow(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || size_t(item.lParam) >= Box.rows.size())
        return;
    std::string path = RecallRowPath(Box.rows[size_t(item.lParam)]);
    Cell* shown = Box.preview ? Box.preview->ActiveDataFile : nullptr;
    // Selecting the same file again, as the second click of a double click does, must not load it
    // a second time.
    if (shown && DocumentPath(shown) == path) return;
    LoadPreviewFile(Box.preview, path.c_str(), SelectedImportValue(dialog));
    ShowPreviewFileInfo(Box.preview, dialog);
}

// Without a loaded document the dialog stays open, so a file that could not be previewed cannot be
// the answer. The selected rows are not consulted: the preview alone decides.
void Confirm(HWND dialog) {
    if (!Box.preview || !Box.preview->ActiveDataFile) return;   // nothing chosen yet
    SearchTextGiven = 0;
    if (Box.caller) Box.caller->ProjectOpen = IsDlgButtonChecked(dialog, FILEBOX_PROJECT) == BST_CHECKED ? 1 : -1;
    // AnswerOfPreview is evaluated before EndWith destroys the preview, so a complete document is
    // out of its ring by then.
    EndWith(dialog, AnswerOfPreview(Box.preview));
}

void OnInit(HWND dialog) {
    Box = RecallBox();
    Box.caller = RecordOf(GetParent(dialog));
    Box.preview = CreatePreviewOverPanel(dialog);
    ShowEmptyPreviewInfo(dialog);
    // The columns, the scroll and the sort below read the state, so it has to be filled first.
    RestoreBoxGeometry(dialog, Box.caller, Box.preview, FileRecallBoxState, "File Re-Call Box", 4);
    CheckDlgButton(dialog, FILEBOX_PROJECT, (OptionFlags & kOptionAutoOpenProject) ? BST_CHECKED : BST_UNCHECKED);
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    InsertBoxColumns(list, kColumnNames, FileRecallBoxState, 7, 3);
    char value[kRecallValueSize];
    // A negative result ends the list. A value left out does not end it: the number still goes up
    // and the next one is read.
    for (int i = 0; GetSettingN("Re-Call List", value, sizeof value, i) >= 0; i++) {
        RecallRow row;
        // A value cut by the buffer would name another file: left out.
        if (std::string(value).size() >= sizeof value - 1 || !SplitRecallValue(value, &row)) continue;
        Box.rows.push_back(row);
        // These text pointers hold only until the next push_back, which may move the rows, so they
        // are used at once.
        const RecallRow& added = Box.rows.back();
        const char* texts[3] = {added.lastAccess.c_str(), added.fileName.c_str(), added.folder.c_str()};
        InsertBoxRow(list, int(Box.rows.size() - 1), -1, texts, 3);
    }
    ListView_Scroll(list, FileRecallBoxState[5], 0);
    // A sort word of 0 leaves the rows in the order of the settings. Sorting has to wait until all
    // rows are in, because the comparison reads them from Box.rows.
    if (FileRecallBoxState[6]) ListView_SortItems(list, FileRecallSortCompare, 0);
    FillImportCombo(dialog, false);
    EnableWindow(GetDlgItem(dialog, FILEBOX_RECALL_SAVE), FALSE);
    FocusOnEscape(dialog);
    SetFocus(list);
}

}  // namespace

INT_PTR CALLBACK FileRecallProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        DefaultFileOpenColumns(FileRecallBoxState, 7, kDefaultWidths, 3);
        OnInit(dialog);
        // FALSE keeps Windows from moving the focus that OnInit has given to the list.
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case FILEBOX_FILTER:
            if (HIWORD(wParam) == CBN_SELCHANGE) ReloadWithImportFilter(dialog, Box.preview);
            return TRUE;
        case FILEBOX_RECALL_CONFIRM:
        case DLG_CONFIRM:
            Confirm(dialog);
            return TRUE;
        case FILEBOX_RECALL_SAVE:
            // Widths and scroll are collected only here; leaving by Confirm or Escape does not
            // call StoreColumns in this dialog.
            StoreColumns(dialog);
            SaveBoxGeometry(dialog, FileRecallBoxState, "File Re-Call Box", kSaveSetupQuestion, kSaveSetupCaption, FILEBOX_RECALL_SAVE);
            return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL:
            EndWith(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom != UINT_PTR(FILEBOX_LIST)) return FALSE;
        HWND list = header->hwndFrom;
        switch (header->code) {
        case NM_CLICK: {
            int row = RowUnderPointer(list);
            if (row < 0) {
                ErrorBeep();
                return FALSE;
            }
            // Cleared first, so that the row is selected again even when it was.
            ListView_SetItemState(list, row, 0, LVIS_SELECTED | LVIS_FOCUSED);
            // This change sends LVN_ITEMCHANGED, and that notice loads the preview. The click
            // itself loads nothing, so keyboard and mouse share one path through PreviewRow.
            ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            return FALSE;
        }
        case NM_DBLCLK:
            // The clicks have selected and previewed the row by now. If no document is shown,
            // Confirm returns and the dialog stays.
            Confirm(dialog);
            return FALSE;
        case LVN_ITEMCHANGED:
            // Notices that only take a selection away are ignored, such as the one caused by
            // clearing the row in NM_CLICK.
            if (RowNewlySelected(lParam)) PreviewRow(dialog, reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
            return FALSE;
        case LVN_COLUMNCLICK:
            SortOnColumnClick(list, lParam, FileRecallBoxState, FileRecallSortCompare);
            return FALSE;
        default:
            return FALSE;
        }
    }
    case WM_SIZING:
    case WM_SIZE:
    case WM_MOVE:
    case WM_EXITSIZEMOVE:
        TrackBoxGeometry(dialog, message, wParam, lParam, Box.preview, FileRecallBoxState, FILEBOX_RECALL_SAVE);
        return FALSE;
    default:
        return FALSE;
    }
}
