// The program's own File Open dialog: one folder's list with its column
// texts and order (shell/fileopenlist.h), the file chosen previewed in a
// sub-window with its information, and the answer the frame acts on: names,
// or the document the preview has loaded already.
#include "shell/win32/filedialogs.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/datafile.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "format/savefile.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "resources/filedialogs.rh"
#include "shell/filedialogs.h"
#include "shell/fileopenlist.h"
#include "core/searchtext.h"
#include "shell/subwindow.h"
#include "shell/win32/filedialogsshared.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"

namespace {

// The text typed into the folder box is read into a buffer of this size, so at most 255 characters
// of it are taken.
constexpr int kTypedPathSize = 256;
constexpr int kBoxStateCount = 11;   // left, top, width, height, panel x, scroll, sort, five widths
const char kSaveSetupCaption[] = "Save Setup Warning";
const char kSaveSetupQuestion[] =
    "You have selected the option to save the File Open\ndialog box setup parameters.\n\nSelecting [YES] will set as "
    "default the current overall\nsize, position on the screen, widths of the columns,\nscroll position, and sorting "
    "order.\n\nARE YOU SURE?";
const char* const kColumnNames[] = {"Name", "Size", "Type", "Modified", "Attributes"};
const int kDefaultWidths[] = {14, 8, 14, 14, 9};   // average characters

// Each list row carries as its lParam the index of its Entry in Box.entries. Sorting moves the
// rows but not the entries, so the vector must not be reordered or shortened while rows still
// refer to it.
struct Entry {
    std::string name;
    int icon;   // the program's icon index: 0 "..", 1 folder, else a file
    std::string texts[5];
};

// The state of one showing of the dialog. OnInit replaces it whole, so nothing typed, clicked or
// listed in an earlier showing carries over; what should survive lives in FileOpenBoxState.
struct OpenBox {
    EditingWindow* preview = nullptr;
    EditingWindow* caller = nullptr;
    int navigation = 0;   // 0 opening, 1 after a navigation, 2 after a key in the list
    bool pathTyped = false;   // the folder box was typed in since its text was last acted on
    LONG folderClickTime = 0; // message time of the click that entered a folder; 0 none
    std::vector<Entry> entries;
    std::vector<std::string> patterns;   // of the file-type filters, in combo order
};
OpenBox Box;
// Outlives the dialog, so a second opening finds the geometry, scroll and sort order of the first.
// Code here reaches into it by place: 4 is the panel x, 5 the scroll, 6 the sort word, and the
// widths start at 7.
std::vector<int> FileOpenBoxState(kBoxStateCount, 0);

std::string CurrentFolder() {
    char folder[kMaxPathSize];
    return GetCurrentFolder(folder, sizeof folder) ? std::string(folder) : std::string();
}

// True for "C:" and "C:\", false for "C:\a", which has four characters. A network path has no
// colon in second place and so counts as no root; Relist gives it a ".." row.
bool IsRootFolder(const std::string& folder) { return folder.size() <= 3 && folder.size() >= 2 && folder[1] == ':'; }

// A root already ends in a backslash and gets no second one: "C:\" and "a.txt" give "C:\a.txt",
// while "C:\docs" and "a.txt" give "C:\docs\a.txt". An empty folder leaves the name bare.
std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// The data starts zeroed and the result of the query is not tested: an entry whose attributes
// cannot be read still gets its row, with size 0 and no attribute set.
void FillEntryTexts(Entry& entry, const std::string& path, bool folder) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    // Windows gives the size in two 32-bit halves. The high one must be widened before the shift:
    // high 1 and low 0 make 4294967296 bytes.
    uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // A folder called "old.txt" must not be described as a text file, so folders pass an empty
    // extension.
    std::string extension = folder ? std::string() : FileExtension(entry.name);
    entry.texts[0] = entry.name;
    entry.texts[1] = FileSizeText(size, folder);
    entry.texts[2] = FileTypeText(extension, entry.icon, folder);
    uint64_t written = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    LocalTime time = {};
    entry.texts[3] = FileTimeToLocalTime(written, &time) ? DateStampText(time, "  ") : std::string();
    DWORD a = data.dwFileAttributes;
    entry.texts[4] = FileAttributesText(a & FILE_ATTRIBUTE_ARCHIVE, a & FILE_ATTRIBUTE_HIDDEN, a & FILE_ATTRIBUTE_READONLY,
                                        a & FILE_ATTRIBUTE_SYSTEM);
}

// With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the given attribute and does not
// look for the file, so a bare name without its folder is enough. The result is an index into the
// system image list that OnInit attaches, and is unrelated to Entry::icon.
int SystemIconOf(const std::string& name, bool folder) {
    SHFILEINFOA info = {};
    SHGetFileInfoA(name.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    return info.iIcon;
}

// The list view hands over the lParams of two rows, which are indexes into Box.entries. The column
// comes from the sort word, and one past Attributes falls back to the name. The whole word goes on
// to the comparison, which needs more of it than the column.
int CALLBACK FileOpenSortCompare(LPARAM first, LPARAM second, LPARAM) {
    const Entry& a = Box.entries[size_t(first)];
    const Entry& b = Box.entries[size_t(second)];
    int column = FileOpenBoxState[6] & kOpenSortColumnMask;
    if (column > kOpenColumnAttributes) column = 0;
    return FileOpenCompareEntries(a.icon, a.texts[column].c_str(), b.icon, b.texts[column].c_str(), FileOpenBoxState[6]);
}

// Fills the list from the current folder of the process, so callers change that folder first. They
// also set Box.navigation to 1, so that selection notices are not taken for a key press and
// previewed.
void Relist(HWND dialog) {
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    ListView_DeleteAllItems(list);
    Box.entries.clear();
    // With nothing selected the combo answers CB_ERR, which is negative, and every file name is
    // then matched against "*".
    LRESULT filter = SendDlgItemMessageA(dialog, FILEBOX_SEARCH_COMBO, CB_GETCURSEL, 0, 0);
    const char* patterns = filter >= 0 && size_t(filter) < Box.patterns.size() ? Box.patterns[size_t(filter)].c_str() : "*";
    std::string folder = CurrentFolder();
    SetWindowTextA(dialog, folder.c_str());
    std::vector<FolderEntry> found;
    if (!ListFolder(folder.c_str(), found)) {
        PlayBeop();
        return;
    }
    if (!IsRootFolder(folder)) found.insert(found.begin(), FolderEntry{"..", true});
    for (const FolderEntry& f : found) {
        // The file-type patterns apply to files alone. Folders pass a test of their own, so
        // choosing a narrow filter does not take away the way into subfolders.
        if (f.folder ? !FolderIsListed(f.name.c_str()) : !NameMatchesFilter(f.name.c_str(), patterns)) continue;
        Entry entry;
        entry.name = f.name;
        entry.icon = f.folder ? (f.name == ".." ? kIconParentFolder : kIconFolder) : FileIconOfExtension(FileExtension(f.name));
        if (entry.icon == kIconNone && !f.folder) entry.icon = kIconProgram + 100;   // a file all the same
        FillEntryTexts(entry, JoinPath(folder, f.name), f.folder);
        Box.entries.push_back(entry);
        // The text pointers refer to the stored entry and hold only until the next push_back,
        // which may move the vector's elements. The row inserted below gets the entry's index,
        // size() - 1, as its lParam.
        const Entry& added = Box.entries.back();
        const char* texts[5] = {added.name.c_str(), added.texts[1].c_str(), added.texts[2].c_str(),
                                added.texts[3].c_str(), added.texts[4].c_str()};
        InsertBoxRow(list, int(Box.entries.size() - 1), SystemIconOf(f.name, f.folder), texts, 5);
        EnableWindow(GetDlgItem(dialog, FILEBOX_OPEN_SAVE), FALSE);
    }
    ListView_SortItems(list, FileOpenSortCompare, 0);
}

// The null path leaves the preview without a document. The fields must be refreshed after that,
// since they are emptied only when no document is shown.
void ClosePreview(HWND dialog) {
    LoadPreviewFile(Box.preview, nullptr, 0);
    ShowPreviewFileInfo(Box.preview, dialog);
}

// Loads the path into the preview unless it is shown already; 1 when loaded now.
int Preview(HWND dialog, const std::string& path) {
    // The paths are compared character by character, so the same file written in other letter case
    // is loaded again.
    Cell* shown = Box.preview ? Box.preview->ActiveDataFile : nullptr;
    if (shown && DocumentPath(shown) == path) return 0;
    OPENFILENAMEA& r = OpenFileDialogState;
    // The answer names the previewed file whole, or nothing is previewed.
    if (!r.lpstrFile || r.nMaxFile <= path.size()) return 0;
    // The check above leaves room for the closing zero: with nMaxFile 260 a path of 259 characters
    // still fits.
    std::memcpy(r.lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.rfind('\\');
    // Counts the characters before the file name: in "C:\docs\a.txt" the last backslash is at 7,
    // so the offset is 8.
    r.nFileOffset = WORD(slash == std::string::npos ? 0 : slash + 1);
    LoadPreviewFile(Box.preview, path.c_str(), SelectedImportValue(dialog));
    ShowPreviewFileInfo(Box.preview, dialog);
    return 1;
}

// When the folder cannot be entered, the list and the preview stay as they are. A relative name
// such as ".." will do, because Relist asks for the resulting current folder instead of using this
// argument.
void EnterFolder(HWND dialog, const std::string& folder) {
    if (!SetCurrentFolder(folder.c_str())) return;
    Box.navigation = 1;
    ClosePreview(dialog);
    Relist(dialog);
}

std::vector<int> SelectedRows(HWND list) {
    std::vector<int> rows;
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

// Row numbers change with every sort, so the entry is found through the row's lParam. The cast to
// size_t makes a negative value huge, and one comparison rejects it too. The pointer is good only
// until the next Relist, which clears the entries.
const Entry* EntryOfRow(HWND list, int row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return size_t(item.lParam) < Box.entries.size() ? &Box.entries[size_t(item.lParam)] : nullptr;
}

void StoreColumns(HWND dialog) { StoreBoxColumns(dialog, FileOpenBoxState, 7, 5, 5); }

// Any answer drawn from the preview must be worked out before this call, since the preview is
// destroyed first. The pointer is cleared because messages can still reach the dialog procedure
// before the window is gone.
void EndWith(HWND dialog, INT_PTR answer) {
    DestroySubWindow(Box.preview);
    Box.preview = nullptr;
    Box.navigation = 0;
    EndDialog(dialog, answer);
}

void OnTypedPath(HWND dialog);

// Takes the first case that applies: text typed into the folder box, several selected rows, a
// previewed document, one selected folder, and last a fresh listing. Only the several rows and the
// previewed document end the dialog.
void Confirm(HWND dialog) {
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    // A path typed into the folder box is taken first: Enter in the box
    // enters its folder or previews its file and the dialog stays open;
    // Confirm goes on to open the file it previewed.
    if (Box.pathTyped) {
        Box.pathTyped = false;
        OnTypedPath(dialog);
        // The focus inside an editable combo box lies in its edit child, not in the combo itself,
        // hence IsChild. With the focus there, Enter only acts on the text; from elsewhere the
        // confirmation continues.
        HWND combo = GetDlgItem(dialog, FILEBOX_FOLDER);
        if (IsChild(combo, GetFocus()) || GetFocus() == combo) return;
    }
    StoreColumns(dialog);
    // Drops a search given with an earlier opening. It becomes 2 again only below, for several
    // files with a search text.
    SearchTextGiven = 0;
    if (Box.caller) Box.caller->ProjectOpen = IsDlgButtonChecked(dialog, FILEBOX_PROJECT) == BST_CHECKED ? 1 : -1;
    std::vector<int> rows = SelectedRows(list);
    OPENFILENAMEA& r = OpenFileDialogState;
    if (rows.size() > 1) {
        std::vector<std::string> names;
        // Folders and ".." within a multiple selection are passed over: two files and one folder
        // give two names.
        for (int row : rows)
            if (const Entry* e = EntryOfRow(list, row); e && e->icon != kIconParentFolder && e->icon != kIconFolder)
                names.push_back(e->name);
        size_t offset = 0;
        if (!BuildMultipleSelection(CurrentFolder(), names, r.lpstrFile, r.nMaxFile, &offset)) {
            ShowMessageBox(HandleOf(dialog), kTooManyNamesText, kTooManyNamesCaption, kMessageBoxOk);
            return;   // refused whole; the dialog stays open
        }
        r.nFileOffset = WORD(offset);
        char search[kTextSearchSize] = "";
        if (GetDlgItemTextA(dialog, FILEBOX_SEARCH_TEXT, search, sizeof search) > 0) {
            // Copies the whole zero-filled buffer and not just the text, so TextSearchString must
            // hold at least kTextSearchSize bytes.
            std::memcpy(TextSearchString, search, sizeof search);
            SearchTextGiven = 2;
        }
        EndWith(dialog, 1);
        return;
    }
    Cell* head = Box.preview ? Box.preview->ActiveDataFile : nullptr;
    // Without a document a single folder row is entered, which is how Enter on a folder reached by
    // the arrow keys works. Anything else just lists the folder anew.
    if (!head) {
        if (rows.size() == 1) {
            const Entry* e = EntryOfRow(list, rows[0]);
            if (e && (e->icon == kIconFolder || e->icon == kIconParentFolder)) {
                EnterFolder(dialog, JoinPath(CurrentFolder(), e->name));
                return;
            }
        }
        Box.navigation = 1;
        Relist(dialog);
        return;
    }
    // AnswerOfPreview runs before EndWith destroys the preview, as arguments are evaluated first.
    // A complete document has then left the preview's ring and is not destroyed with it.
    EndWith(dialog, AnswerOfPreview(Box.preview));
}

// The second click of a double click whose first click entered a folder
// lands on the list of that folder: it is no click on what it shows there.
bool FollowsFolderClick() {
    // Zero means no folder was entered by a click. Otherwise, with a double-click time of 500 ms,
    // a message 300 ms after that click still belongs to it, and one 700 ms after does not.
    return Box.folderClickTime && DWORD(GetMessageTime() - Box.folderClickTime) <= GetDoubleClickTime();
}

void OnListClick(HWND dialog) {
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    if (FollowsFolderClick()) return;
    Box.folderClickTime = 0;
    DWORD position = GetMessagePos();   // where the click was, not where the pointer is now
    // Screen coordinates are negative on a monitor left of or above the main one, so each half is
    // read as signed: 65526 stands for -10.
    POINT at = {short(LOWORD(position)), short(HIWORD(position))};
    ScreenToClient(list, &at);
    LVHITTESTINFO hit = {};
    hit.pt = {2, at.y};   // the row under the pointer, wherever across
    int row = ListView_HitTest(list, &hit);
    // Several selected rows mean that Ctrl or Shift is building a choice; OnItemSelected closes
    // the preview for that.
    if (row < 0 || SelectedRows(list).size() > 1) return;
    const Entry* e = EntryOfRow(list, row);
    if (!e) return;
    std::string folder = CurrentFolder();
    if (e->icon == kIconFolder || e->icon == kIconParentFolder) {
        // Set before the folder is entered, from the time of the click message itself, so that
        // FollowsFolderClick compares two message times. After EnterFolder the entry e is no
        // longer valid, as Relist has cleared the vector.
        Box.folderClickTime = GetMessageTime();
        EnterFolder(dialog, JoinPath(folder, e->name));
        return;
    }
    std::string path = JoinPath(folder, e->name);
    if (Preview(dialog, path)) {
        SetDlgItemTextA(dialog, FILEBOX_FOLDER, path.c_str());
        // The box now names the previewed file. Were the flag left set, Confirm would treat that
        // name as typed text.
        Box.pathTyped = false;
    }
    // A plain click chooses this row alone; Ctrl and Shift add to a choice.
    if (GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Previews only after a key in the list, when navigation is 2; a mouse click is previewed by
// OnListClick. Several selected rows close the preview either way, because Confirm then answers
// with names and not with a document.
void OnItemSelected(HWND dialog) {
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    std::vector<int> rows = SelectedRows(list);
    if (rows.size() == 1 && Box.navigation == 2) {
        const Entry* e = EntryOfRow(list, rows[0]);
        std::string path = e ? JoinPath(CurrentFolder(), e->name) : std::string();
        if (e && (e->icon == kIconFolder || e->icon == kIconParentFolder)) {
            // Confirm enters it; the title keeps naming the folder listed.
            ClosePreview(dialog);
        } else if (e) {
            Preview(dialog, path);
        }
    } else if (rows.size() > 1) {
        ClosePreview(dialog);
    }
    // Used up by this one selection: the next needs another LVN_KEYDOWN to be previewed.
    Box.navigation = 1;
}

// A folder is entered and a file is previewed; text that is neither changes nothing, and the
// present preview stays. A folder that cannot be entered goes on to the file test.
void OnTypedPath(HWND dialog) {
    char typed[kTypedPathSize] = "";
    GetDlgItemTextA(dialog, FILEBOX_FOLDER, typed, sizeof typed);
    std::string path = NormaliseTypedPath(typed);
    if (path.empty()) return;
    if (GetPathKind(path.c_str()) == kPathFolder && SetCurrentFolder(path.c_str())) {
        Box.navigation = 1;
        ClosePreview(dialog);
        Relist(dialog);
        return;
    }
    // Opened only to learn whether the file can be read, and closed again before the preview loads
    // it.
    FileHandle file = OpenFileForReading(path.c_str(), kShareRead);
    if (!file) return;
    CloseFileHandle(file);
    char full[kMaxPathSize];
    // Resolves a name against the current folder: "a.txt" typed in C:\docs becomes
    // "C:\docs\a.txt". Preview needs the whole path, both to compare it with the shown document
    // and to put it in the answer.
    if (!GetFullPathNameA(path.c_str(), sizeof full, full, nullptr)) return;
    SetDlgItemTextA(dialog, FILEBOX_FOLDER, full);
    // The typed file need not be in the list. Rows left selected would mislead Confirm, which
    // prefers several selected rows to the preview.
    if (Preview(dialog, full)) ListView_SetItemState(GetDlgItem(dialog, FILEBOX_LIST), -1, 0, LVIS_SELECTED);
}

void Browse(HWND dialog) {
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.lpszTitle = "Select Directory for Browsing";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return;
    char folder[MAX_PATH];
    bool ok = SHGetPathFromIDListA(chosen, folder);
    // The item list belongs to the caller and is freed before the result is tested, so that no way
    // out keeps it.
    CoTaskMemFree(chosen);
    if (!ok || !SetCurrentFolder(folder)) return;
    // The old text may name a file of the folder just left. OnTypedPath ignores an empty box.
    SetDlgItemTextA(dialog, FILEBOX_FOLDER, "");
    ClosePreview(dialog);
    Box.navigation = 1;
    Relist(dialog);
}

void OnInit(HWND dialog) {
    Box = OpenBox();
    Box.caller = RecordOf(GetParent(dialog));
    Box.preview = CreatePreviewOverPanel(dialog);
    ShowEmptyPreviewInfo(dialog);
    OPENFILENAMEA& r = OpenFileDialogState;
    // The cast keeps letters above 127 from counting as negative. A path that is empty or starts
    // with a blank or control character leaves the current folder as it was.
    if (r.lpstrInitialDir && uint8_t(r.lpstrInitialDir[0]) > ' ') SetCurrentFolder(r.lpstrInitialDir);
    char value[kMaxPathSize];
    for (int i = 0, length; (length = GetSettingN("Re-Open List", value, sizeof value, i)) >= 0; i++)
        if (length < int(sizeof value) - 1)   // a name cut by the buffer would be another file's
            SendDlgItemMessageA(dialog, FILEBOX_FOLDER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value));
    // Must come before InsertBoxColumns and ListView_Scroll, which take the widths and the scroll
    // from the state.
    RestoreBoxGeometry(dialog, Box.caller, Box.preview, FileOpenBoxState, "File Open Box", 4);
    CheckDlgButton(dialog, FILEBOX_PROJECT,
                   Box.preview && (Box.preview->OptionFlags & kOptionAutoOpenProject) ? BST_CHECKED : BST_UNCHECKED);
    // The file-type filters, their patterns kept beside the combo.
    int count = 0;
    // The filter string holds pairs, a label and its patterns, each ended by a zero, with an empty
    // string last. The body moves p on to the patterns and the loop step moves past them.
    // Box.patterns[i] belongs to combo row i, so the combo must keep the order of insertion.
    for (const char* p = r.lpstrFilter; p && *p; p += std::strlen(p) + 1) {
        const char* patterns = p + std::strlen(p) + 1;
        SendDlgItemMessageA(dialog, FILEBOX_SEARCH_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
        Box.patterns.push_back(patterns);
        p = patterns;
        count++;
    }
    // nFilterIndex counts from 1 and the combo from 0. With three filters, 0 or 7 becomes 3, which
    // selects row 2.
    if (r.nFilterIndex == 0 || int(r.nFilterIndex) > count) r.nFilterIndex = DWORD(count);
    SendDlgItemMessageA(dialog, FILEBOX_SEARCH_COMBO, CB_SETCURSEL, r.nFilterIndex - 1, 0);
    FillImportCombo(dialog, false);
    HWND list = GetDlgItem(dialog, FILEBOX_LIST);
    SHFILEINFOA info = {};
    auto images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    // The image list belongs to the system. Without this style the list view would destroy it
    // along with itself.
    SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    ListView_SetImageList(list, images, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    InsertBoxColumns(list, kColumnNames, FileOpenBoxState, 7, 5);
    Relist(dialog);
    ListView_Scroll(list, FileOpenBoxState[5], 0);
    FocusOnEscape(dialog);
    SetFocus(list);
}

}  // namespace

INT_PTR CALLBACK FileOpenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Takes effect only while the widths are all 0, so those kept from an earlier opening
        // survive. OnInit needs them for its columns.
        DefaultFileOpenColumns(FileOpenBoxState, 7, kDefaultWidths, 5);
        OnInit(dialog);
        return FALSE;   // the focus is set
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case FILEBOX_UP_DIR:
            EnterFolder(dialog, "..");
            return TRUE;
        case FILEBOX_BROWSE:
            Browse(dialog);
            return TRUE;
        case FILEBOX_FOLDER:
            if (code == CBN_SELCHANGE) {
                LRESULT at = SendDlgItemMessageA(dialog, FILEBOX_FOLDER, CB_GETCURSEL, 0, 0);
                char path[kMaxPathSize] = "";
                // CB_GETLBTEXT takes no buffer size, so the length is asked for first and an entry
                // too long for the buffer is left alone.
                if (at < 0 || SendDlgItemMessageA(dialog, FILEBOX_FOLDER, CB_GETLBTEXTLEN, at, 0) >= LRESULT(sizeof path)) return TRUE;
                SendDlgItemMessageA(dialog, FILEBOX_FOLDER, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(path));
                Box.pathTyped = false;
                Preview(dialog, path);
                std::string folder = path;
                size_t slash = folder.rfind('\\');
                if (slash != std::string::npos && SetCurrentFolder(folder.substr(0, slash).c_str())) {
                    // Unlike EnterFolder this keeps the preview: the file just chosen lies in the
                    // folder now being listed.
                    Box.navigation = 1;
                    Relist(dialog);
                }
            } else if (code == CBN_EDITCHANGE) {
                // Acted on at Enter (or Confirm): taken while it is typed,
                // every folder on the way would be entered and a file's
                // full name would replace the text under the caret.
                Box.pathTyped = true;
            } else if (code == CBN_SELENDOK && Box.pathTyped) {
                // Enter while the box's list is dropped down closes the
                // list and never reaches the dialog: the typed text is
                // taken here. A row chosen from the list came first as
                // CBN_SELCHANGE, which cleared pathTyped.
                Box.pathTyped = false;
                OnTypedPath(dialog);
            }
            return TRUE;
        case FILEBOX_SEARCH_COMBO: {
            LRESULT at = SendDlgItemMessageA(dialog, FILEBOX_SEARCH_COMBO, CB_GETCURSEL, 0, 0);
            // Compares the row with the filter in use, so notices that leave the choice unchanged
            // do not read the folder again.
            if (at >= 0 && DWORD(at) != OpenFileDialogState.nFilterIndex - 1) {
                OpenFileDialogState.nFilterIndex = DWORD(at + 1);
                Box.navigation = 1;
                Relist(dialog);
            }
            return TRUE;
        }
        case FILEBOX_FILTER:
            if (code == CBN_SELCHANGE) ReloadWithImportFilter(dialog, Box.preview);
            return TRUE;
        case FILEBOX_OPEN_CONFIRM:
        case DLG_CONFIRM:
            Confirm(dialog);
            return TRUE;
        case FILEBOX_OPEN_SAVE:
            // Brings the present widths and scroll into the state before it is written to the
            // setting.
            StoreColumns(dialog);
            SaveBoxGeometry(dialog, FileOpenBoxState, "File Open Box", kSaveSetupQuestion, kSaveSetupCaption, FILEBOX_OPEN_SAVE);
            return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL:
            // Widths changed by hand are kept for the next opening even when the dialog is left by
            // Escape; the stored setting is not touched.
            StoreColumns(dialog);
            EndWith(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom != UINT_PTR(FILEBOX_LIST)) return FALSE;
        switch (header->code) {
        case LVN_KEYDOWN:
            // The key notice comes before the selection change it causes, so OnItemSelected finds
            // 2 and previews the row.
            Box.navigation = 2;
            return FALSE;
        case NM_CLICK:
            OnListClick(dialog);
            return FALSE;
        case NM_DBLCLK:
            if (FollowsFolderClick()) return FALSE;   // the folder it was on is entered already
            // The first click of the pair has previewed the file already. If no document came of
            // it, the double click does nothing.
            if (Box.preview && Box.preview->ActiveDataFile) Confirm(dialog);
            return FALSE;
        case LVN_ITEMCHANGED:
            if (RowNewlySelected(lParam)) OnItemSelected(dialog);
            return FALSE;
        case LVN_COLUMNCLICK:
            SortOnColumnClick(GetDlgItem(dialog, FILEBOX_LIST), lParam, FileOpenBoxState, FileOpenSortCompare);
            return FALSE;
        default:
            return FALSE;
        }
    }
    case WM_SIZING:
    case WM_SIZE:
    case WM_MOVE:
    case WM_EXITSIZEMOVE:
        TrackBoxGeometry(dialog, message, wParam, lParam, Box.preview, FileOpenBoxState, FILEBOX_OPEN_SAVE);
        return FALSE;
    default:
        return FALSE;
    }
}
