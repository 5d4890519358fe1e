// The "BOM Output Files" dialog (template "BomOut"): two tabs of file name,
// format and columns over one preview of the chosen report. The rules are
// dialogs/bomoutdialog.h's; this procedure moves values between them and
// the controls and keeps the layout.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "core/datafile.h"
#include "dialogs/bomoutdialog.h"
#include "dialogs/itemdialog.h"
#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "resources/dialogbuttons.rh"
#include "resources/reports.rh"

namespace {

// Runs the report dialog on one heap-allocated state, kept in DWLP_USER from WM_INITDIALOG until
// WM_DESTROY deletes it. Open loads the settings, fills both tabs, creates the preview and lays
// everything out. From then on a control's notice changes the state, and Recompute, ShowFormat and
// RefreshPreview carry the result back to the controls and the preview. Writing to an edit sends
// the same EN_CHANGE as typing, so such writes stand between setting and clearing the filling
// flag. Confirm ends the dialog with 1 once the reports are written, an escape command with 0.
struct BomOutWindow {
    EditingWindow* window = nullptr;
    BomOutDialogState s;
    // Null until Open has created it and again after End; the size and move handlers take null as
    // "not ready".
    EditingWindow* preview = nullptr;
    int tab = 0;
    bool filling = false;   // controls being set: their notices are ours
};

std::string Today() {
    LocalTime now{};
    ReadLocalTime(&now);
    // Month, day and year are cut to two digits each, so 7 March 2031 gives "03/07/31", which fits
    // the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month % 100, now.day % 100, now.year % 100);
    return text;
}

void ShowTabControls(HWND dialog, int tab, bool show) {
    ShowControlRange(dialog, BomOutControl(tab, 0), BomOutControl(tab, 256), show);
}

void RefreshPreview(BomOutWindow* w) {
    // Shows the selected tab whichever tab was edited, so callers first check that the edited tab
    // is the selected one.
    if (w->preview) ShowTextPreviewLines(w->preview, BomOutPreview(w->s, w->tab));
}

// The starts, totals and preview of a tab, as its columns now stand.
void Recompute(HWND dialog, BomOutWindow* w, int tab) {
    // Works from the state alone and never rewrites the column width edits, so an edit being typed
    // in keeps its text and caret. columns.count must not exceed kMaxReportColumns, the size of
    // the starts array.
    ReportColumns& columns = w->s.settings.columns[tab];
    int starts[kMaxReportColumns];
    int width = 0;
    int count = ComputeReportColumns(columns, starts, &width);
    w->filling = true;
    for (int k = 0; k < columns.count; k++) {
        bool on = columns.selected[k];
        EnableWindow(GetDlgItem(dialog, BomOutColumnStart(tab, k)), on);
        // A width can be edited just where the column is selected and the report does not fix its
        // width.
        EnableWindow(GetDlgItem(dialog, BomOutColumnWidth(tab, k)), on && !ReportWidthFixed(tab, k));
        if (on) SetIntField(dialog, BomOutColumnStart(tab, k), starts[k]);
        else SetFieldText(dialog, BomOutColumnStart(tab, k), "---");
    }
    SetIntField(dialog, BomOutControl(tab, BOMOUT_ROLE_COUNT), count);
    SetIntField(dialog, BomOutControl(tab, BOMOUT_ROLE_WIDTH), width);
    // Stored before the refresh below, which builds the preview from the same state.
    columns.reportWidth = width;
    w->filling = false;
    if (tab == w->tab) RefreshPreview(w);
}

void ShowFormat(HWND dialog, BomOutWindow* w, int tab) {
    int format = w->s.settings.format[tab];
    // Any format other than text or CSV checks the no-output button.
    int n = format == kReportText ? BOMOUT_ROLE_TEXT_FORMAT : format == kReportCsv ? BOMOUT_ROLE_CSV_FORMAT : BOMOUT_ROLE_NO_OUTPUT;
    CheckRadioButton(dialog, BomOutControl(tab, BOMOUT_ROLE_TEXT_FORMAT), BomOutControl(tab, BOMOUT_ROLE_NO_OUTPUT),
                     BomOutControl(tab, n));
    // Without the flag OnTabCommand would take this write for typing. It is a plain bool and does
    // not nest: this function leaves it false, so a caller must raise its own flag after the call,
    // as FillTab does.
    w->filling = true;
    SetFieldText(dialog, BomOutControl(tab, BOMOUT_ROLE_FILE_NAME), w->s.fileName[tab].c_str());
    w->filling = false;
}

// Sets what Recompute leaves alone: captions, check marks and widths. The starts and totals appear
// only once Recompute has run for the tab.
void FillTab(HWND dialog, BomOutWindow* w, int tab) {
    const ReportColumns& columns = w->s.settings.columns[tab];
    ShowFormat(dialog, w, tab);
    w->filling = true;
    for (int k = 0; k < columns.count; k++) {
        SetDlgItemTextA(dialog, BomOutColumnCheck(tab, k), columns.text[k].c_str());
        CheckDlgButton(dialog, BomOutColumnCheck(tab, k), columns.selected[k] ? BST_CHECKED : BST_UNCHECKED);
        SetIntField(dialog, BomOutColumnWidth(tab, k), columns.width[k]);
    }
    w->filling = false;
}

void SelectTab(HWND dialog, BomOutWindow* w, int tab) {
    // The old tab must be hidden while w->tab still names it, and w->tab must be changed before
    // Recompute, which refreshes the preview only for the selected tab.
    ShowTabControls(dialog, w->tab, false);
    w->tab = tab;
    ShowTabControls(dialog, tab, true);
    RepaintTabPage(dialog);
    Recompute(dialog, w, tab);
}

// The dialog's parts follow its size: the buttons along the bottom right,
// the tab control and the preview frame down to them.
void Layout(HWND dialog, BomOutWindow* w) {
    RECT client;
    GetClientRect(dialog, &client);
    // MapDialogRect turns 4 horizontal and 8 vertical dialog units into the average character
    // width and the character height of the dialog's font, so the margins below grow with the
    // font.
    RECT units = {4, 8, 0, 0};
    MapDialogRect(dialog, &units);
    int b = units.left, v = units.top;
    auto place = [&](int id, int x, int y, int cx, int cy) {
        if (HWND c = GetDlgItem(dialog, id)) SetWindowPos(c, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    auto rectOf = [&](int id) {
        RECT r = {};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT escape = rectOf(DLG_ESCAPE);
    int bw = escape.right - escape.left, bh = escape.bottom - escape.top;
    // Top of the button row. With a client height of 400, v = 16 and buttons 24 high it is 400 - 8
    // - 24 = 368, and the tabs and the frame end at 360.
    int by = client.bottom - v / 2 - bh;
    place(DLG_ESCAPE, client.right - b - bw, by, bw, bh);
    RECT frame = rectOf(BOMOUT_PREVIEW_FRAME);
    place(BOMOUT_CONFIRM, frame.left, by, bw, bh);
    // Halfway between the left edges of the other two buttons: with the frame at 200 and the
    // escape button at 612, it goes to 406.
    place(BOMOUT_SAVE, (frame.left + client.right - b - bw) / 2, by, bw, bh);
    RECT tabs = rectOf(BOMOUT_TABS);
    // Left, top and width stay; only the bottom follows the dialog. The height stops at 0 when the
    // dialog is too low.
    place(BOMOUT_TABS, tabs.left, tabs.top, tabs.right - tabs.left, std::max(by - v / 2 - tabs.top, 0L));
    int fw = std::max(client.right - b - frame.left, 0L), fh = std::max(by - v / 2 - frame.top, 0L);
    place(BOMOUT_PREVIEW_FRAME, frame.left, frame.top, fw, fh);
    if (w->preview && w->preview->Frame) {
        // Read again because the frame has just been resized. The preview is placed in screen
        // coordinates, 2 pixels inside the frame on each side, hence the 4 taken off its size.
        RECT r = rectOf(BOMOUT_PREVIEW_FRAME);
        MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(reinterpret_cast<HWND>(w->preview->Frame), nullptr, r.left + 2, r.top + 2, fw - 4, fh - 4,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

void Open(HWND dialog, BomOutWindow* w) {
    SetDialogIcon(dialog);
    const char* names[10];
    for (int n = 0; n < 10; n++) names[n] = ComponentParameterName(n);
    // Fills w->s, which FillTab and the preview's name below depend on.
    OpenBomOutDialog(w->window->ActiveDataFile, names, Today(), &w->s);

    int left, top, width, height;
    // A saved box wins. Otherwise the dialog takes the middle three quarters of the view, 900 x
    // 600 in a view of 1200 x 800, unless either side would come to 255 pixels or less; then the
    // template's size stays. The preview is still null here, so the WM_SIZE this causes is
    // ignored.
    if (LoadBomOutBox(&left, &top, &width, &height)) {
        SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER);
    } else if (w->window->View) {
        RECT r;
        GetClientRect(reinterpret_cast<HWND>(w->window->View), &r);
        MapWindowPoints(reinterpret_cast<HWND>(w->window->View), nullptr, reinterpret_cast<POINT*>(&r), 2);
        int dx = (r.right - r.left) / 8, dy = (r.bottom - r.top) / 8;
        if (r.right - r.left - 2 * dx > 255 && r.bottom - r.top - 2 * dy > 255)
            SetWindowPos(dialog, nullptr, r.left + dx, r.top + dy, r.right - r.left - 2 * dx, r.bottom - r.top - 2 * dy,
                         SWP_NOZORDER);
    }

    HWND tabs = GetDlgItem(dialog, BOMOUT_TABS);
    const char* captions[2] = {"Type/Value List", "Reference Number List"};
    for (int t = 0; t < 2; t++) AddTab(tabs, t, captions[t]);
    for (int t = 0; t < 2; t++) FillTab(dialog, w, t);

    RECT r;
    GetWindowRect(GetDlgItem(dialog, BOMOUT_PREVIEW_FRAME), &r);
    std::string name = ReplaceReportExtension(w->s.fileName[0], ".lst");
    w->preview = OpenTextPreview(reinterpret_cast<WindowHandle>(dialog), r.left + 2, r.top + 2, r.right - r.left - 4,
                                 r.bottom - r.top - 4, name.c_str());
    // Needs the preview to exist, since it fits the preview into the frame as well.
    Layout(dialog, w);
    ShowTabControls(dialog, 1, false);
    w->tab = 0;
    SelectTab(dialog, w, 0);
    // Fills the starts and totals of the hidden tab; the preview stays with tab 0.
    Recompute(dialog, w, 1);
    EnableWindow(GetDlgItem(dialog, BOMOUT_SAVE), FALSE);
    FocusControl(dialog, DLG_ESCAPE);
}

void End(HWND dialog, BomOutWindow* w, int result) {
    // Clearing the pointer keeps WM_DESTROY from closing the preview a second time.
    if (w->preview) CloseTextPreview(w->preview);
    w->preview = nullptr;
    EndDialog(dialog, result);
}

void Confirm(HWND dialog, BomOutWindow* w) {
    // Both names are read back, the hidden tab's too. When a file cannot be created the dialog
    // stays open with its state, so the name can be corrected.
    for (int t = 0; t < 2; t++) w->s.fileName[t] = GetWholeFieldText(dialog, BomOutControl(t, BOMOUT_ROLE_FILE_NAME));
    std::string failed;
    if (!ConfirmBomOutDialog(&w->s, &failed)) {
        ShowMessageBox(dialog, ("Unable to create the report file\n\"" + failed + "\".").c_str(), "File Creation Error",
                       kMessageBoxOk | kMessageBoxIconWarning);
        return;
    }
    End(dialog, w, 1);
}

void SaveGeometry(HWND dialog) {
    int answer = ShowMessageBox(dialog, kBomOutSaveQuestion, "Save Setup Warning", kMessageBoxYesNoCancel);
    // No and Cancel act alike: nothing is stored and the button stays enabled. The box is stored
    // as left, top, width and height in screen pixels, the form Open hands to SetWindowPos.
    if (answer != kMessageAnswerYes) return;
    RECT r;
    GetWindowRect(dialog, &r);
    SaveBomOutBox(r.left, r.top, r.right - r.left, r.bottom - r.top);
    EnableWindow(GetDlgItem(dialog, BOMOUT_SAVE), FALSE);
}

// A control of a tab: its format buttons, column boxes and width edits.
void OnTabCommand(HWND dialog, BomOutWindow* w, int id, int notice) {
    // Each tab has a block of 256 ids, and from 16 on each column has 16 of them. Offset 290 is
    // tab 1, n = 34, so k = 1 and part = 2: the width edit of the second column.
    int tab = (id - BOMOUT_CONTROL(0, 0)) / 256, n = (id - BOMOUT_CONTROL(0, 0)) % 256;
    if (tab < 0 || tab > 1) return;
    ReportColumns& columns = w->s.settings.columns[tab];
    if (n == BOMOUT_ROLE_FILE_NAME) {
        if (notice == EN_CHANGE && !w->filling) w->s.fileName[tab] = GetWholeFieldText(dialog, id);
        return;
    }
    if (n >= BOMOUT_ROLE_TEXT_FORMAT && n <= BOMOUT_ROLE_NO_OUTPUT) {
        if (notice != BN_CLICKED) return;
        // The typed name must be in the state first, because ShowFormat writes the state's name
        // back into the edit.
        w->s.fileName[tab] = GetWholeFieldText(dialog, BomOutControl(tab, BOMOUT_ROLE_FILE_NAME));
        SetBomOutFormat(&w->s, tab, n == BOMOUT_ROLE_TEXT_FORMAT ? kReportText : n == BOMOUT_ROLE_CSV_FORMAT ? kReportCsv
                                                                                                 : kReportDisabled);
        ShowFormat(dialog, w, tab);
        if (tab == w->tab) RefreshPreview(w);
        return;
    }
    int k = (n - 16) / 16, part = (n - 16) % 16;
    // The test on n is needed besides the one on k: division rounds towards zero, so n = 5 would
    // pass as column 0, and n = 0 would give k = -1.
    if (n < 16 || k >= columns.count) return;
    if (part == 0 && notice == BN_CLICKED) {
        // A fixed column's box stays checked; an optional one toggles.
        if (!ReportColumnFixed(tab, k)) columns.selected[k] = !columns.selected[k];
        // Set from the state in either case, which restores a fixed column's check whatever the
        // click did to the box.
        CheckDlgButton(dialog, id, columns.selected[k] ? BST_CHECKED : BST_UNCHECKED);
        Recompute(dialog, w, tab);
    } else if (part == 2 && notice == EN_CHANGE && !w->filling) {
        columns.width[k] = std::clamp(int(ReadIntField(dialog, id)), 0, kReportColumnWidthMax);
        Recompute(dialog, w, tab);
    }
}

INT_PTR CALLBACK BomOutProcBody(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = reinterpret_cast<BomOutWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        w = new BomOutWindow;
        w->window = DialogEditingWindow(dialog);
        // Stored before Open runs, because resizing the dialog and filling its fields send
        // messages back into this procedure.
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(w));
        if (!w->window || !w->window->ActiveDataFile) {
            // The state is not deleted here; WM_DESTROY does that on this path too.
            EndDialog(dialog, 0);
            return TRUE;
        }
        Open(dialog, w);
        // FALSE keeps the focus that Open has set.
        return FALSE;
    }
    case WM_COMMAND: {
        if (!w) break;
        int id = LOWORD(wParam), notice = HIWORD(wParam);
        if (id == BOMOUT_CONFIRM) Confirm(dialog, w);
        else if (id == BOMOUT_SAVE) SaveGeometry(dialog);
        else if (IsEscapeCommand(id)) End(dialog, w, 0);
        else if (id >= BOMOUT_CONTROL(0, 0) && id < BOMOUT_CONTROL(2, 0)) OnTabCommand(dialog, w, id, notice);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (w && header->idFrom == BOMOUT_TABS && header->code == TCN_SELCHANGE)
            SelectTab(dialog, w, int(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0)) == 1 ? 1 : 0);
        return FALSE;
    }
    case WM_SIZE:
        if (w && w->preview) {
            Layout(dialog, w);
            EnableWindow(GetDlgItem(dialog, BOMOUT_SAVE), TRUE);
        }
        return FALSE;
    case WM_MOVE:
        // The preview stands at screen coordinates and has to be moved along with the dialog; its
        // size is left alone.
        if (w && w->preview && w->preview->Frame) {
            RECT r;
            GetWindowRect(GetDlgItem(dialog, BOMOUT_PREVIEW_FRAME), &r);
            SetWindowPos(reinterpret_cast<HWND>(w->preview->Frame), nullptr, r.left + 2, r.top + 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return FALSE;
    case WM_DESTROY:
        if (w) {
            if (w->preview) CloseTextPreview(w->preview);
            delete w;
            // Messages that still arrive after WM_DESTROY then find null instead of the deleted
            // state.
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
        }
        return FALSE;
    default: break;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK BomOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return BomOutProcBody(dialog, message, wParam, lParam);
}
