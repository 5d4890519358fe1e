// The "IsoOut" view: shows what ReadIsoOutView reads of the board's
// isolation records and the settings on tabbed pages, and stores nothing.
#include "isolation/win32/isoout.h"

#include <commctrl.h>

#include <vector>

#include "dialogs/fillers.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "dialogs/win32/swatches.h"
#include "isolation/outputfields.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/isolation.rh"

namespace {

// Presents one dialog as tabbed pages by showing and hiding groups of controls that all exist from
// the start. IsoOutProc creates the state, InsertTabs copies its tab list into the tab control,
// ShowView fills the fields once from the document, and Select swaps the visible group. Adding or
// deleting a mill tab changes the list first, then rebuilds the strip and selects again, in that
// order. Nothing is read back from the fields, so edits are lost on closing.
const int kValueDecimals[kIsoOutValues] = {0, 4, 4, 4, 4, 4};
// Speed and feeds, then heights.
int ValueControl(int kind, int k) {
    // The values lie in two runs of ids: k from 0 to 2 counts from ISOOUT_SPEED_VALUE, and k = 4
    // gives ISOOUT_HEIGHT_VALUE + 1.
    return IsoOutControl(kind, k < 3 ? ISOOUT_SPEED_VALUE + k : ISOOUT_HEIGHT_VALUE + k - 3);
}

struct IsoOutState {
    // A tab's place here is its index in the tab control, which Select and deletion rely on.
    // InsertTabs must therefore follow each change.
    std::vector<IsoOutTab> tabs;
    int shown = 0;   // the kind whose controls show
};

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void ShowKind(HWND dialog, int kind, bool show) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(c);
        // A kind owns the ids from its own base up to the base of the next kind. Controls outside
        // these ranges, such as the tab strip, are left alone.
        if (id >= IsoOutControl(kind, 0) && id < IsoOutControl(kind + 1, 0)) ShowWindow(c, show ? SW_SHOW : SW_HIDE);
    }
}

void InsertTabs(HWND dialog, const IsoOutState& s) {
    HWND tabs = GetDlgItem(dialog, ISOOUT_TABS);
    // The strip is rebuilt from nothing, which also drops its selection, so the callers go on to
    // Select.
    SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < s.tabs.size(); i++) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(s.tabs[i].name.c_str());
        item.lParam = s.tabs[i].kind;
        SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
}

void Select(HWND dialog, IsoOutState* s, int index) {
    // Also takes in the -1 that the tab control gives when no tab is selected; the page then stays
    // as it is.
    if (index < 0 || index >= int(s->tabs.size())) return;
    // Hiding comes before showing because two tabs can be of the same kind; the other way round
    // would leave that page blank.
    ShowKind(dialog, s->shown, false);
    // Setting the selection by message sends no TCN_SELCHANGE, so this does not call itself again.
    SendDlgItemMessageA(dialog, ISOOUT_TABS, TCM_SETCURSEL, WPARAM(index), 0);
    s->shown = s->tabs[size_t(index)].kind;
    ShowKind(dialog, s->shown, true);
    RepaintTabPage(dialog);
}

void ShowView(HWND dialog, EditingWindow* w) {
    IsoOutView v;
    ReadIsoOutView(w->ActiveDataFile, &v);
    for (int r = 0; r < kIsolationFileRows; r++) {
        // Row 0 fills the controls of kind 1, row 1 those of kind 2; kind 0 has no file row.
        const int kind = r + 1;
        const IsoOutFile& f = v.files[r];
        SetFieldText(dialog, IsoOutControl(kind, ISOOUT_NAME), f.name.c_str());
        FillLayerCombo(dialog, IsoOutControl(kind, ISOOUT_LAYER), w->ActiveDataFile, f.layer);
        Check(dialog, IsoOutControl(kind, ISOOUT_ENABLED), f.enabled);
        Check(dialog, IsoOutControl(kind, ISOOUT_MIRROR_Y), f.mirrorY);
        Check(dialog, IsoOutControl(kind, ISOOUT_MIRROR_X), f.mirrorX);
        for (int k = 0; k < kIsoOutValues; k++) SetRealField(dialog, ValueControl(kind, k), f.values[k], kValueDecimals[k]);
    }
    EnableWindow(GetDlgItem(dialog, IsoOutControl(1, ISOOUT_LAYER)), FALSE);
    const IsolationFormat& format = v.format;
    // Only the chosen button of each group is checked and none is cleared, which works because a
    // new dialog starts with them unchecked.
    Check(dialog, format.mode != 0 ? ISOOUT_HPGL : ISOOUT_CNC, true);
    Check(dialog, v.lpkfUnits ? ISOOUT_LPKF_UNITS : ISOOUT_TTECH_UNITS, true);
    SetIntField(dialog, ISOOUT_DIGITS, format.digits);
    Check(dialog, ISOOUT_ZERO_SUPPRESS, format.zeroSuppress != 0);
    // The absolute flag wins when both flags are set; with neither set, relative arcs are shown.
    Check(dialog, (format.formatFlags & kCncAbsoluteArcs) ? ISOOUT_ABSOLUTE_ARCS : (format.formatFlags & kCncResolvedArcs) ? ISOOUT_RESOLVED_ARCS : ISOOUT_RELATIVE_ARCS, true);
    Check(dialog, (format.formatFlags & kCncG01Travel) ? ISOOUT_G01_UPFEED : ISOOUT_G00_UPFEED, true);
    Check(dialog, (format.formatFlags & kCncPlainDrilling) ? ISOOUT_G01_DRILL : ISOOUT_G81_DRILL, true);
    Check(dialog, (format.formatFlags & kCncSizeInParentheses) ? ISOOUT_PARENTHESES : ISOOUT_SLASH, true);
    Check(dialog, ISOOUT_TEXT_MILL, v.textMill);
    SetRealField(dialog, ISOOUT_TEXT_TOOL, v.textTool, 4);
    Check(dialog, ISOOUT_ZERO_ORIGIN, v.zero);
    SetFieldText(dialog, ISOOUT_PATH, v.folder.c_str());
}

void DrawLayerItem(const DRAWITEMSTRUCT* draw) {
    // Windows passes -1 as the item when the combo is empty or has no selection, and there is no
    // entry to draw.
    if (int(draw->itemID) < 0) return;
    auto* record = reinterpret_cast<Cell*>(SendMessageA(draw->hwndItem, CB_GETITEMDATA, draw->itemID, 0));
    // The item data is the layer's record. CB_ERR must become null before the record is used as a
    // pointer; a null record is drawn without a layer colour.
    if (reinterpret_cast<LRESULT>(record) == CB_ERR) record = nullptr;
    DrawLayerEntry(draw, record != nullptr, record ? LayerScreenColour(record) : 0);
}

}  // namespace

INT_PTR CALLBACK IsoOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<IsoOutState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* w = DialogEditingWindow(dialog);
        s = new IsoOutState{};
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        s->tabs = IsoOutOpeningTabs();
        InsertTabs(dialog, *s);
        // Without a document the pages still open and switch, but their fields stay unfilled.
        if (w && w->ActiveDataFile) ShowView(dialog, w);
        // All groups are hidden first, so that only the page picked by Select shows.
        for (int kind = 0; kind < kIsoOutKinds; kind++) ShowKind(dialog, kind, false);
        Select(dialog, s, 0);
        EnableWindow(GetDlgItem(dialog, ISOOUT_APPLY), FALSE);
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        // The tab control can send notifications before the state exists, so a null state is
        // turned away.
        if (!s || note->idFrom != ISOOUT_TABS) return FALSE;
        if (note->code == TCN_SELCHANGE) Select(dialog, s, int(SendDlgItemMessageA(dialog, ISOOUT_TABS, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (IsEscapeCommand(id)) {
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s || HIWORD(wParam) != BN_CLICKED) return TRUE;
        // Must be read before InsertTabs, which empties the strip and loses the selection.
        int selected = int(SendDlgItemMessageA(dialog, ISOOUT_TABS, TCM_GETCURSEL, 0, 0));
        if (id == ISOOUT_ADD_MILL) {
            AddIsoOutMillTab(&s->tabs);
            InsertTabs(dialog, *s);
            // The page that was in front stays in front; the added tab is not selected.
            Select(dialog, s, selected);
        } else if (id == IsoOutControl(kIsoOutMillKind, ISOOUT_DELETE)) {
            // The call answers with the index to select next, since the old one may now be past
            // the end.
            int now = DeleteIsoOutTab(&s->tabs, selected);
            InsertTabs(dialog, *s);
            Select(dialog, s, now);
        }
        return TRUE;   // "&Confirm", "&Apply" and the rest change nothing
    }
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        DrawLayerItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return FALSE;
}

// The answer is 0 in every case, so RunBlockDialog's caller sees the same as for a cancelled
// dialog.
int RunIsoOutDialog(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    DialogBoxParamA(GetModuleHandleA(nullptr), "IsoOut", frame, IsoOutProc, CMD_BLOCK_ISOLATION_OUTPUT);
    return 0;
}
