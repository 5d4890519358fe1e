/*
 * Runs a dialog whose tabs share one set of controls per tab kind. The set-up in GerberOutState
 * holds the data of the tabs, while the controls hold the edits of the tab being shown. SaveTab
 * reads the controls into the set-up and LoadTab fills and shows them, so a save must come before
 * the shown tab or the tab list changes. Edits only switch Apply on; Apply and Confirm first save,
 * then hand the set-up to the functions that store it. The state is made at WM_INITDIALOG and
 * given up at WM_DESTROY.
 */
#include "core/win32/handles.h"
#include "output/win32/gerberout.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "core/editwindow.h"
#include "dialogs/fillers.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "dialogs/win32/swatches.h"
#include "output/gerbersetup.h"
#include "resources/dialogbuttons.rh"
#include "resources/gerberout.rh"

namespace {

// The loops over the kinds and the id range in OnCommand cover kinds 0 to 6, so another tab kind
// needs this raised.
constexpr int kKinds = 7;

struct GerberOutState {
    EditingWindow* window;
    GerberDialogState dialog;
    int shown = -1;        // the tab whose controls show
    bool loading = false;  // controls being filled: their notices are no changes
};

// Ids are spaced 16 per file and 256 per kind, with file -1 as the start of a kind's block.
// OnCommand divides an id by the same numbers to get the parts back.
int Control(int kind, int file, int role) { return GERBER_CONTROL(kind, file, role); }

// The files a tab kind has controls for.
int FilesOf(int kind) { return kind == kGerberBoard ? 3 : kind >= kGerberMidLayer ? 1 : 2; }

// The controls outside the tab kinds' scheme whose ids fall into Board's range.
bool IsWindowControl(int id) {
    return id == GERBER_ADD_COPPER || id == GERBER_ADD_NON_COPPER || id == GERBER_INCHES || id == GERBER_MILLIMETERS ||
           id == GERBER_STAMP;
}

// Finds the controls by id among the dialog's children, so a control added within a kind's range
// follows its tab without a change here. The range runs from the kind's file 0 up to the start of
// the next kind's block.
void ShowKind(HWND dialog, int kind, bool show) {
    const int first = Control(kind, 0, 0), last = Control(kind + 1, -1, 0);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        if (id >= first && id < last && !IsWindowControl(id)) ShowWindow(c, show ? SW_SHOW : SW_HIDE);
    }
}

// Rebuilds the strip from the set-up, so that strip position i stands for tabs[i]; WM_NOTIFY uses
// the strip's selection as that index. The callers follow with LoadTab, which sets the selection.
void InsertTabs(HWND dialog, const GerberOutState& s) {
    HWND tabs = GetDlgItem(dialog, GERBER_TABS);
    SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
    const std::vector<GerberTab>& all = s.dialog.setup.tabs;
    for (size_t i = 0; i < all.size(); i++) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(all[i].name.c_str());
        SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
}

// The option bit of a tab's file and the control that shows it (0: none).
int OptionControl(const GerberTab& tab, int file) {
    switch (tab.kind) {
    case kGerberBoard: return file == 0 ? GERBER_LEGEND_TAVREL : file == 1 ? GERBER_DRILL_NO_SUPPRESS : 0;
    case kGerberMask: return Control(kGerberMask, file, GERBER_ROLE_OPTION_ON);
    case kGerberMidLayer: return file == 0 ? GERBER_EXCLUDE_PADS : 0;
    default: return 0;
    }
}

// The tab's controls read into its data.
void SaveTab(HWND dialog, GerberOutState* s) {
    // While shown is -1 no tab is in the controls, and there is nothing to read.
    if (s->shown < 0 || s->shown >= int(s->dialog.setup.tabs.size())) return;
    GerberTab& tab = s->dialog.setup.tabs[size_t(s->shown)];
    const int kind = tab.kind;
    for (int file = 0; file < FilesOf(kind); file++) {
        uint32_t& flags = tab.flags[size_t(file)];
        const uint32_t old = flags;
        // The flags are rebuilt from the controls, so a bit with no control here is lost unless it
        // is carried over from old, as the option is below.
        flags = Checked(dialog, Control(kind, file, GERBER_ROLE_ENABLED)) ? kGerberFileEnabled : 0;
        // A file without option buttons carries its option unchanged.
        if (const int option = OptionControl(tab, file)) flags |= Checked(dialog, option) ? kGerberFileOption : 0;
        else flags |= old & kGerberFileOption;
        // A mid layer has one file, so this lands in flags[0], where LoadTab looks for it.
        if (kind == kGerberMidLayer && Checked(dialog, GERBER_PLANE_NEGATIVE)) flags |= kGerberAutoNegative;
        if (HWND list = GetDlgItem(dialog, Control(kind, file, GERBER_ROLE_LAYERS)); list && file < 2) {
            std::vector<uint16_t> layers;
            const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 1; i < count; i++) {   // the first entry is never a source layer
                // LB_GETSEL answers a positive number for a selected entry, 0 for an unselected
                // one and -1 on failure; the last two are skipped alike.
                if (SendMessageA(list, LB_GETSEL, WPARAM(i), 0) <= 0) continue;
                auto* record = reinterpret_cast<Cell*>(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
                // LB_GETITEMDATA reports failure as -1, which must not be followed as a pointer.
                if (record && LRESULT(record) != LB_ERR) layers.push_back(record->value);
            }
            SetGerberLayers(tab, file, layers);
        }
        if (GetDlgItem(dialog, Control(kind, file, GERBER_ROLE_SUFFIX))) {
            char text[16] = "";
            GetDlgItemTextA(dialog, Control(kind, file, GERBER_ROLE_SUFFIX), text, sizeof text);
            tab.suffix[size_t(file)] = std::string(text).substr(0, kGerberSuffixLength);
        }
    }
}

// A mid layer shows the pad pair of its kind.
void ShowPadPair(HWND dialog, bool negative, bool visible) {
    ShowWindow(GetDlgItem(dialog, GERBER_INCLUDE_ALL_PADS), visible && !negative ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, GERBER_EXCLUDE_PADS), visible && !negative ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, GERBER_CLEAR_HOLES), visible && negative ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, GERBER_CLEAR_PADS), visible && negative ? SW_SHOW : SW_HIDE);
}

// The tab's data put into the controls, which are then shown.
void LoadTab(HWND dialog, GerberOutState* s, int index) {
    if (index < 0 || index >= int(s->dialog.setup.tabs.size())) return;
    // Setting a suffix field's text sends EN_CHANGE at once. With loading set, Changed ignores it,
    // so showing a tab does not count as an edit.
    s->loading = true;
    // The old controls are found through the tab at shown, so that index must still mean the same
    // tab. Code that inserts or erases tabs hides the controls itself and sets shown to -1 first.
    if (s->shown >= 0 && s->shown < int(s->dialog.setup.tabs.size()))
        ShowKind(dialog, s->dialog.setup.tabs[size_t(s->shown)].kind, false);
    s->shown = index;
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back into LoadTab.
    SendDlgItemMessageA(dialog, GERBER_TABS, TCM_SETCURSEL, WPARAM(index), 0);
    const GerberTab& tab = s->dialog.setup.tabs[size_t(index)];
    const int kind = tab.kind;
    for (int file = 0; file < FilesOf(kind); file++) {
        const bool enabled = tab.flags[size_t(file)] & kGerberFileEnabled;
        Check(dialog, Control(kind, file, GERBER_ROLE_ENABLED), enabled);
        Check(dialog, Control(kind, file, GERBER_ROLE_DISABLED), !enabled);
        if (HWND list = GetDlgItem(dialog, Control(kind, file, GERBER_ROLE_LAYERS)); list && file < 2) {
            // A disabled list is still filled here and still read by SaveTab, so switching a file
            // off and on again keeps its layers.
            EnableWindow(list, enabled);
            // Index -1 stands for every entry of a multiple-selection list. This clears what
            // another tab of the same kind left selected.
            SendMessageA(list, LB_SETSEL, FALSE, -1);
            const std::vector<uint16_t>& layers = tab.layers[size_t(file)];
            LRESULT first = -1;
            const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 1; i < count; i++) {
                auto* record = reinterpret_cast<Cell*>(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
                if (!record || LRESULT(record) == LB_ERR) continue;
                if (std::find(layers.begin(), layers.end(), record->value) == layers.end()) continue;
                SendMessageA(list, LB_SETSEL, TRUE, i);
                if (first < 0) first = i;
            }
            // Scrolls to the first selected layer, or to the top when there is none: with entries
            // 4 and 9 selected, first is 4.
            SendMessageA(list, LB_SETTOPINDEX, WPARAM(first < 0 ? 0 : first), 0);
        }
        if (GetDlgItem(dialog, Control(kind, file, GERBER_ROLE_SUFFIX)))
            SetDlgItemTextA(dialog, Control(kind, file, GERBER_ROLE_SUFFIX), tab.suffix[size_t(file)].c_str());
        const bool option = tab.flags[size_t(file)] & kGerberFileOption;
        switch (kind) {
        case kGerberBoard:
            if (file == 0) Check(dialog, GERBER_LEGEND_TAVREL, option), Check(dialog, GERBER_LEGEND_GERBER, !option);
            if (file == 1) Check(dialog, GERBER_DRILL_NO_SUPPRESS, option);
            break;
        case kGerberMask:
            Check(dialog, Control(kind, file, GERBER_ROLE_OPTION_ON), option);
            Check(dialog, Control(kind, file, GERBER_ROLE_OPTION_OFF), !option);
            break;
        case kGerberMidLayer: {
            const bool negative = tab.flags[0] & kGerberAutoNegative;
            Check(dialog, GERBER_PLANE_NEGATIVE, negative);
            Check(dialog, GERBER_PLANE_NORMAL, !negative);
            // Both pairs get the option although one of them is hidden, so SaveTab can read it
            // from GERBER_EXCLUDE_PADS whatever the polarity.
            Check(dialog, GERBER_EXCLUDE_PADS, option);
            Check(dialog, GERBER_CLEAR_PADS, option);
            Check(dialog, GERBER_INCLUDE_ALL_PADS, !option);
            Check(dialog, GERBER_CLEAR_HOLES, !option);
            break;
        }
        default: break;
        }
    }
    ShowKind(dialog, kind, true);
    // ShowKind has just shown all four pad buttons, so the pair of the other polarity has to be
    // hidden after it.
    if (kind == kGerberMidLayer) ShowPadPair(dialog, tab.flags[0] & kGerberAutoNegative, true);
    RepaintTabPage(dialog);
    s->loading = false;
}

// Keeps applyEnabled and the button in step; after an Apply, OnCommand sets the button from the
// field.
void Changed(HWND dialog, GerberOutState* s) {
    if (s->loading) return;
    s->dialog.applyEnabled = true;
    EnableWindow(GetDlgItem(dialog, GERBER_APPLY), TRUE);
}

// The controls of the selected tab and the window's units and stamp read
// into the set-up, and the tab shown again.
void SaveAll(HWND dialog, GerberOutState* s) {
    SaveTab(dialog, s);
    // These flags are built from zero as well. The stamp bit is inverted: a checked GERBER_STAMP
    // leaves it clear.
    uint16_t flags = 0;
    if (Checked(dialog, GERBER_MILLIMETERS)) flags |= kGerberOutMillimetres;
    if (!Checked(dialog, GERBER_STAMP)) flags |= kGerberOutNoStamp;
    s->dialog.setup.flags = flags;
    LoadTab(dialog, s, s->shown);
}

void OnInit(HWND dialog, GerberOutState* s) {
    SetDialogIcon(dialog);
    s->dialog = OpenGerberDialog(s->window);
    Cell* document = s->window ? s->window->ActiveDataFile : nullptr;
    const uint16_t flags = s->dialog.setup.flags;
    Check(dialog, (flags & kGerberOutMillimetres) ? GERBER_MILLIMETERS : GERBER_INCHES, true);
    Check(dialog, GERBER_STAMP, !(flags & kGerberOutNoStamp));
    // The controls of all kinds exist from the start, so lists and length limits are set once,
    // here. GetDlgItem tells which files have a list or a suffix field.
    for (int kind = 0; kind < kKinds; kind++)
        for (int file = 0; file < FilesOf(kind); file++) {
            const int list = Control(kind, file, GERBER_ROLE_LAYERS);
            if (GetDlgItem(dialog, list) && document) FillLayerList(dialog, list, document);
            const int suffix = Control(kind, file, GERBER_ROLE_SUFFIX);
            if (GetDlgItem(dialog, suffix)) SendDlgItemMessageA(dialog, suffix, EM_LIMITTEXT, kGerberSuffixLength, 0);
        }
    InsertTabs(dialog, *s);
    // With shown still -1, LoadTab has no old tab to hide, so every kind is hidden first.
    for (int kind = 0; kind < kKinds; kind++) ShowKind(dialog, kind, false);
    LoadTab(dialog, s, 0);
    EnableWindow(GetDlgItem(dialog, GERBER_APPLY), FALSE);
    FocusControl(dialog, DLG_ESCAPE);
    RegisterHoverHelp(dialog, 1);
}

void Close(HWND dialog, INT_PTR answer) {
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, answer);
}

INT_PTR OnCommand(HWND dialog, GerberOutState* s, int id, int notice) {
    if (IsEscapeCommand(id)) {
        Close(dialog, 0);
        return TRUE;
    }
    Cell* document = s->window ? s->window->ActiveDataFile : nullptr;
    std::vector<GerberTab>& tabs = s->dialog.setup.tabs;
    switch (id) {
    case GERBER_APPLY:
        SaveAll(dialog, s);
        ApplyGerberDialog(document, s->dialog);
        EnableWindow(GetDlgItem(dialog, GERBER_APPLY), s->dialog.applyEnabled);
        return TRUE;
    case GERBER_CONFIRM:
        SaveAll(dialog, s);
        // A zero answer leaves the dialog open, with the saved values still in its controls.
        if (ConfirmGerberDialog(dialog, document, s->dialog)) Close(dialog, 1);
        return TRUE;
    case GERBER_ADD_COPPER:
    case GERBER_ADD_NON_COPPER: {
        // The controls must be read while shown still matches the tab list, which the insertion
        // may shift.
        SaveTab(dialog, s);
        const size_t at = AddGerberTab(s->dialog.setup, id == GERBER_ADD_COPPER ? kGerberMidLayer : kGerberNonCopper);
        int selected = s->shown;
        // A tab inserted at or before the shown one pushes it up by one: inserted at 5 with 6
        // shown, the same tab is now 7. Inserted at 7, it stays 6.
        if (int(at) <= selected) selected++;
        InsertTabs(dialog, *s);
        s->shown = -1;
        for (int kind = 0; kind < kKinds; kind++) ShowKind(dialog, kind, false);
        LoadTab(dialog, s, selected);
        Changed(dialog, s);
        return TRUE;
    }
    case GERBER_CONTROL(kGerberMidLayer, 0, GERBER_ROLE_DELETE):
    case GERBER_CONTROL(kGerberNonCopper, 0, GERBER_ROLE_DELETE): {
        SaveTab(dialog, s);
        const int index = s->shown;
        // The first five tabs cannot be deleted: index 4 returns here, index 5 goes on.
        if (index < 5 || index >= int(tabs.size())) return TRUE;
        // Hidden before the erase, while index still leads to the right kind.
        ShowKind(dialog, tabs[size_t(index)].kind, false);
        tabs.erase(tabs.begin() + index);
        InsertTabs(dialog, *s);
        s->shown = -1;
        // The following tab takes the deleted one's place, or the one before it when the last was
        // deleted: of 7 tabs, deleting index 6 leaves 6, and min(6, 5) shows tab 5. Five tabs or
        // more remain, so the index is never -1.
        LoadTab(dialog, s, std::min(index, int(tabs.size()) - 1));
        Changed(dialog, s);
        return TRUE;
    }
    case GERBER_PLANE_NORMAL:
    case GERBER_PLANE_NEGATIVE:
        ShowPadPair(dialog, id == GERBER_PLANE_NEGATIVE, true);
        Changed(dialog, s);
        return TRUE;
    case GERBER_INCLUDE_ALL_PADS:
    case GERBER_CLEAR_HOLES:
    case GERBER_EXCLUDE_PADS:
    case GERBER_CLEAR_PADS: {
        // The two pairs mirror each other.
        const bool exclude = id == GERBER_EXCLUDE_PADS || id == GERBER_CLEAR_PADS;
        Check(dialog, GERBER_EXCLUDE_PADS, exclude);
        Check(dialog, GERBER_CLEAR_PADS, exclude);
        Check(dialog, GERBER_INCLUDE_ALL_PADS, !exclude);
        Check(dialog, GERBER_CLEAR_HOLES, !exclude);
        Changed(dialog, s);
        return TRUE;
    }
    default: break;
    }
    if ((id >= Control(0, 0, 0) && id < Control(kKinds, -1, 0)) || IsWindowControl(id)) {
        // An id 531 above Control(0, -1, 0) has role 531 % 16 = 3 and kind 531 / 256 = 2. It lies
        // 19 above the start of its kind, so its file is 19 / 16 - 1 = 0.
        const int role = (id - Control(0, -1, 0)) % 16;
        const int kind = (id - Control(0, -1, 0)) / 256;
        const int file = (id - Control(kind, -1, 0)) / 16 - 1;
        // The window-wide controls have ids that also decode to some role, so each role test rules
        // them out first. They end in the plain BN_CLICKED case.
        if (!IsWindowControl(id) && (role == GERBER_ROLE_ENABLED || role == GERBER_ROLE_DISABLED)) {
            if (notice != BN_CLICKED) return TRUE;
            if (HWND list = GetDlgItem(dialog, Control(kind, file, GERBER_ROLE_LAYERS)))
                EnableWindow(list, role == GERBER_ROLE_ENABLED);
            Changed(dialog, s);
        } else if (!IsWindowControl(id) && role == GERBER_ROLE_LAYERS) {
            if (notice == LBN_SELCHANGE) Changed(dialog, s);
        } else if (!IsWindowControl(id) && role == GERBER_ROLE_SUFFIX) {
            if (notice == EN_CHANGE) Changed(dialog, s);
        } else if (notice == BN_CLICKED) {
            Changed(dialog, s);
        }
    }
    return TRUE;
}

void DrawLayerItem(const DRAWITEMSTRUCT* draw) {
    // An empty list box can ask for drawing with item -1, which has no data.
    if (int(draw->itemID) < 0) return;
    auto* record = reinterpret_cast<Cell*>(SendMessageA(draw->hwndItem, LB_GETITEMDATA, draw->itemID, 0));
    if (reinterpret_cast<LRESULT>(record) == LB_ERR) record = nullptr;
    DRAWITEMSTRUCT entry = *draw;
    // A disabled list shows its layers without the selection.
    if (!IsWindowEnabled(draw->hwndItem)) entry.itemState &= ~UINT(ODS_SELECTED);
    DrawLayerEntry(&entry, record != nullptr, record ? LayerScreenColour(record) : 0);
}

}  // namespace

INT_PTR CALLBACK GerberOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<GerberOutState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        s = new GerberOutState{};
        s->window = DialogEditingWindow(dialog);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        OnInit(dialog, s);
        // FALSE keeps the system from moving the focus that OnInit has set.
        return FALSE;
    case WM_DESTROY: return FreeDialogState(dialog, s);
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != GERBER_TABS) return FALSE;
        // This notice comes while shown is still the old tab, so its edits are saved now;
        // TCN_SELCHANGE then loads the new one.
        if (note->code == TCN_SELCHANGING) SaveTab(dialog, s);
        if (note->code == TCN_SELCHANGE) LoadTab(dialog, s, int(SendDlgItemMessageA(dialog, GERBER_TABS, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    }
    case WM_COMMAND:
        // Controls can send notices while the dialog is being created, before the state exists.
        if (!s) return FALSE;
        return OnCommand(dialog, s, LOWORD(wParam), HIWORD(wParam));
    case WM_MEASUREITEM:
        // Owner-drawn list boxes ask for this while they are created, before WM_INITDIALOG, so it
        // must not use s.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        DrawLayerItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}
