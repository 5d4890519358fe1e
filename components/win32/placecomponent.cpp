// The Place Component dialog: library list, component list, the ten
// parameter fields and the flip box; every value comes from the portable
// place lists (components/placelists.h), this procedure only moves them into
// the controls and back. The component being prepared stays in the
// document's DefaultComponent text, which the Place command then carries.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/listgeometry.h"
#include "components/placelists.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textmatch.h"

namespace {

constexpr int kPatternButton = 2530;
constexpr int kNameCombo = 2510;
constexpr int kFirstField = 2510;
constexpr int kFlipBox = 2591;
constexpr int kLibraryList = 2580;
constexpr int kComponentList = 2570;
constexpr int kConfirm = 2951;
constexpr int kEscape = 39320;
constexpr int kEnter = 39321;
constexpr int kSave = 2954;
const char kGeometryKey[] = "Place Component Box";
constexpr uint16_t kFileTypePlaceComponent = ('P' << 8) | 'C';

struct PlaceDialog {
    EditingWindow* owner;
    EditingWindow* preview;   // holds the opened libraries and the preview document
    uint32_t code;
    std::vector<ComponentRow> rows;
    bool filling;             // the dialog writes its own fields: no update from their change notices
};

PlaceDialog* StateOf(HWND dialog) { return reinterpret_cast<PlaceDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

std::string ControlText(HWND dialog, int id) {
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

PlaceFields ReadFields(HWND dialog) {
    PlaceFields f;
    for (int n = 0; n < 10; n++) f.text[n] = ControlText(dialog, kFirstField + n);
    return f;
}

void ShowFields(HWND dialog, PlaceDialog* s, const PlaceFields& f) {
    s->filling = true;
    for (int n = 0; n < 10; n++) SetDlgItemTextA(dialog, kFirstField + n, f.text[n].c_str());
    s->filling = false;
}

bool Schematic(PlaceDialog* s) { return s->owner->ActiveDataFile && DataFileKind(s->owner->ActiveDataFile) == kEditorSchematic; }

uint32_t OptionBits(HWND dialog, PlaceDialog* s) {
    if (IsDlgButtonChecked(dialog, kFlipBox) != BST_CHECKED) return 0;
    return Schematic(s) ? 0x100 : 0x200;
}

void ListComponents(HWND dialog, PlaceDialog* s, const char* pattern, int crossReference) {
    HWND list = GetDlgItem(dialog, kComponentList);
    int selected = -1;
    FillLibraryComponents(s->owner, s->preview, s->code, pattern, crossReference, s->rows, &selected);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < s->rows.size(); i++) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(s->rows[i].column[0].c_str());
        item.lParam = LPARAM(i);
        int at = int(SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item)));
        for (int c = 1; c < 11; c++) {
            LVITEMA sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<char*>(s->rows[i].column[c].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), LPARAM(&sub));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    if (selected >= 0) {
        ListView_SetItemState(list, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, selected, FALSE);
    }
}

// The gate letters of the name combo: one entry per gate of the part.
void FillGates(HWND dialog, PlaceDialog* s, int highestGate) {
    HWND combo = GetDlgItem(dialog, kNameCombo);
    std::string name = ControlText(dialog, kNameCombo);
    s->filling = true;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int g = 0; g <= highestGate && !name.empty(); g++) {
        std::string entry = name.substr(0, name.size() - 1) + char('a' + g);
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(entry.c_str()));
    }
    SetDlgItemTextA(dialog, kNameCombo, name.c_str());
    s->filling = false;
}

uint32_t GateOf(const std::string& name) {
    return !name.empty() && name.back() >= 'a' && name.back() <= 'z' ? uint32_t(name.back()) : 0;
}

// A row of the component list chosen: its fields, a free reference and
// gate, and the pending component generated from it.
void ChooseRow(HWND dialog, PlaceDialog* s, int index) {
    if (index < 0 || index >= int(s->rows.size())) return;
    const ComponentRow& row = s->rows[size_t(index)];
    if (row.data < 0x8000) return;   // a title, group or comment row
    PlaceFields f;
    f.text[0] = row.column[1];
    f.text[8] = row.column[2];
    for (int n = 1; n <= 7; n++) f.text[n] = row.column[2 + n];
    f.text[9] = row.column[10];
    const std::string& reference = row.column[3];
    int highest = -1;
    size_t n = reference.size();
    if (n >= 2 && reference[n - 1] >= 'a' && reference[n - 1] <= 'z' &&
        (reference[n - 2] == '?' || (reference[n - 2] >= '0' && reference[n - 2] <= '9')))
        highest = reference[n - 1] - 'a';
    bool text = LibraryKindAt(s->owner, s->preview, row.data) == kEditorText;
    if (text) AssignComponentReference(s->owner->ActiveDataFile, &f, highest, -1, 0);
    else AssignComponentReference(s->owner->ActiveDataFile, &f, highest + 1, highest, 0);
    ShowFields(dialog, s, f);
    if (text) FillGates(dialog, s, highest);
    s->code = row.data;
    CheckDlgButton(dialog, kFlipBox, BST_UNCHECKED);
    uint32_t gate = text ? GateOf(f.text[0]) : 0;
    PreviewLibraryComponent(s->owner, s->owner, s->preview, s->code, gate, 0);
    UpdatePendingComponent(s->owner, s->preview, f, s->code);
}

void Regenerate(HWND dialog, PlaceDialog* s) {
    PlaceFields f = ReadFields(dialog);
    PreviewLibraryComponent(s->owner, s->owner, s->preview, s->code, GateOf(f.text[0]) | OptionBits(dialog, s), 0);
    UpdatePendingComponent(s->owner, s->preview, f, s->code);
}

void SelectLibraryRow(HWND dialog, PlaceDialog* s, int row) {
    SendDlgItemMessageA(dialog, kLibraryList, LB_SETCURSEL, WPARAM(row), 0);
    ListComponents(dialog, s, nullptr, 0);
}

void SearchByName(HWND dialog, PlaceDialog* s) {
    std::string name = ControlText(dialog, kNameCombo);
    if (name.find_first_of("?*") != std::string::npos) {
        ListComponents(dialog, s, name.c_str(), 0);
        if (s->rows.empty()) {
            PlayBeop();
            MessageBoxA(dialog, "No matching components could not be found.", "Place Component Error", MB_OK);
        } else {
            SetFocus(GetDlgItem(dialog, kComponentList));
        }
        return;
    }
    uint32_t code = SelectLibraryComponent(s->owner, s->preview, name.c_str());
    if (!code) {
        PlayBeop();
        MessageBoxA(dialog, "The specified component could not be found.", "Place Component Error", MB_OK);
        return;
    }
    s->code = code;
    SelectLibraryRow(dialog, s, SelectionRow(code));
}

void InitDialog(HWND dialog, PlaceDialog* s) {
    Cell* document = s->owner->ActiveDataFile;
    s->preview = NewEditingWindowRecord(kEditorDrawing, 0);
    s->preview->ActiveDataFile = CreateDataFile(s->preview, "Place Component",
                                                KindAndCode(kEditorDrawing, kFileTypePlaceComponent));
    if (Schematic(s)) {
        SetDlgItemTextA(dialog, kPatternButton, "Symbol:");
        SetDlgItemTextA(dialog, 2539, "PCB Pattern:");
        SetDlgItemTextA(dialog, kFlipBox, "Use alternate schematic symbol type");
    }
    for (const LibraryRow& row : LibraryListRows(document))
        SendDlgItemMessageA(dialog, kLibraryList, LB_ADDSTRING, 0, LPARAM(row.text.c_str()));
    HWND list = GetDlgItem(dialog, kComponentList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const char* headers[11] = {"#", Schematic(s) ? "Symbol" : "Pattern", "Description", "Reference ID", "Type/Value",
                               "Modifier", "Part number", "Manufacturer", "Vendor", "Price",
                               Schematic(s) ? "Pattern" : "Symbol"};
    int widths[11] = {24, 64, 160, 48, 80, 80, 80, 80, 80, 80, 64};
    ListGeometry stored;
    if (ReadListGeometry(kGeometryKey, 5, 11, &stored)) {
        bool any = stored.scroll || stored.sort;
        for (int w : stored.widths) any = any || w;
        if (any)
            for (int c = 0; c < 11; c++) widths[c] = stored.widths[size_t(c)];
        if (stored.rect[2] >= 240 && stored.rect[3] >= 180)
            SetWindowPos(dialog, nullptr, stored.rect[0], stored.rect[1], stored.rect[2], stored.rect[3],
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (int c = 0; c < 11; c++) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(headers[c]);
        column.cx = widths[c];
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), LPARAM(&column));
    }
    PlaceFields f;
    int32_t code = -1;
    if (ReadPendingComponentFields(document, &f, &code)) ShowFields(dialog, s, f);
    if (code < 0 || SelectionRow(uint32_t(code)) < 0) {
        s->code = SelectionCodeOf(0, 0);
        SelectLibraryRow(dialog, s, 0);
    } else {
        s->code = uint32_t(code);
        SelectLibraryRow(dialog, s, SelectionRow(s->code));
    }
    if (CheckReadOnly(document, kReadOnlySilently)) EnableWindow(GetDlgItem(dialog, kConfirm), FALSE);
    SetFocus(GetDlgItem(dialog, kNameCombo));
}

void EndPlaceDialog(HWND dialog, PlaceDialog* s, INT_PTR answer) {
    if (s->preview) {
        ReleaseCellTree(WindowRing(s->preview));
        FreeEditingWindowRecord(s->preview);
        s->preview = nullptr;
    }
    EndDialog(dialog, answer);
}

INT_PTR CALLBACK PlaceComponentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PlaceDialog* s = StateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<PlaceDialog*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
        InitDialog(dialog, s);
        return FALSE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!s || header->idFrom != kComponentList || header->code != LVN_ITEMCHANGED) break;
        const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
            ChooseRow(dialog, s, int(change->lParam));
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s) break;
        const int id = LOWORD(wParam), notice = HIWORD(wParam);
        if (id >= kFirstField + 1 && id <= kFirstField + 9 && notice == EN_CHANGE) {
            if (!s->filling) UpdatePendingComponent(s->owner, s->preview, ReadFields(dialog), s->code);
            return TRUE;
        }
        switch (id) {
        case kLibraryList:
            if (notice == LBN_SELCHANGE) {
                int row = int(SendDlgItemMessageA(dialog, kLibraryList, LB_GETCURSEL, 0, 0));
                s->code = SelectionCodeOf(row, 0);
                ListComponents(dialog, s, nullptr, 0);
            }
            return TRUE;
        case kNameCombo:
            if (notice == CBN_SELCHANGE && !s->filling) {
                HWND combo = GetDlgItem(dialog, kNameCombo);
                int index = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
                int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
                if (index < 0 || count < 2) return TRUE;
                char entry[256];
                SendMessageA(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(entry));
                PlaceFields f = ReadFields(dialog);
                f.text[0] = entry;
                AssignComponentReference(s->owner->ActiveDataFile, &f, count - 1, index, 0);
                ShowFields(dialog, s, f);
                PreviewLibraryComponent(s->owner, s->owner, s->preview, s->code,
                                        uint32_t('a' + index) | OptionBits(dialog, s), 0);
                UpdatePendingComponent(s->owner, s->preview, f, s->code);
            }
            return TRUE;
        case kFlipBox: Regenerate(dialog, s); return TRUE;
        case kPatternButton:
        case kEnter: {
            HWND focus = GetFocus();
            HWND combo = GetDlgItem(dialog, kNameCombo);
            if (id == kPatternButton || focus == combo || GetParent(focus) == combo) SearchByName(dialog, s);
            else SendMessageA(dialog, WM_NEXTDLGCTL, 0, 0);
            return TRUE;
        }
        case kConfirm: {
            std::string reference = ControlText(dialog, kFirstField + 1);
            if (!IsValidReferenceId(reference.c_str())) {
                PlayBeop();
                MessageBoxA(dialog,
                            "The Reference ID field contains an illegal\ncharacter.\n\nOnly alphabetic characters and "
                            "numbers\nare allowed.  Blanks, tabs, and special\ncharacters are not.",
                            "Invalid Reference ID", MB_OK);
                return TRUE;
            }
            EndPlaceDialog(dialog, s, 1);
            return TRUE;
        }
        case kSave: {
            PlayBeop();
            int answer = MessageBoxA(dialog,
                                     "You have selected the option to save the Place Component\ndialog box setup "
                                     "parameters.\n\nSelecting [YES] will set as default the current overall\nsize, "
                                     "position on the screen, widths of the columns,\nscroll position, and sorting "
                                     "order.\n\nARE YOU SURE?",
                                     "Save Setup Warning", MB_YESNOCANCEL);
            if (answer != IDYES) return TRUE;
            RECT r, list;
            GetWindowRect(dialog, &r);
            GetWindowRect(GetDlgItem(dialog, kComponentList), &list);
            ListGeometry g;
            g.rect = {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), int(list.left - r.left)};
            for (int c = 0; c < 11; c++) g.widths.push_back(ListView_GetColumnWidth(GetDlgItem(dialog, kComponentList), c));
            SaveListGeometry(kGeometryKey, g);
            EnableWindow(GetDlgItem(dialog, kSave), FALSE);
            return TRUE;
        }
        case kEscape:
        case IDCANCEL: EndPlaceDialog(dialog, s, 0); return TRUE;
        default: break;
        }
        break;
    }
    default: break;
    }
    return FALSE;
}

}  // namespace

int OpenPlaceComponentDialog(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    PlaceDialog state{window, nullptr, 0, {}, false};
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "PlaceComponent", frame, PlaceComponentProc,
                                     LPARAM(&state));
    return answer > 0 ? 1 : 0;
}
