// SetupLayersProc: the layer table in an owner-drawn report list view. The
// rows live in the procedure's state (layersetup.h decides every change);
// the list view only shows them, the colours as swatches beside their
// digits. Right clicks open the column's pop-up, double clicks rename, flip
// the side or show and hide a colour, a row dragged lands below the row it
// is dropped on; Confirm checks the names and applies the rows with
// PlotLayerSetup.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "dialogs/itemdialog.h"
#include "dialogs/layersetup.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/dragmarks.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "resources/dialogbuttons.rh"
#include "resources/layermenus.rh"
#include "resources/setupdialogs.rh"

namespace {

// Lets the user edit a copy of the layer table and writes it back on confirmation. Changes go into
// LayerDialog::rows first, and ShowRows then rebuilds the list from them, so the list view is
// never the source of a value. A right click stores the cell and opens a menu, whose command
// arrives later as WM_COMMAND and acts on that stored cell. Window size, column widths and scroll
// position pass through Placement, which outlives the dialog. The column numbers used throughout
// are the indices of these headers.
const char* const kHeaders[6] = {"Seq", "Layer Name", "Type", "T/B", "Screen   RGB", "Printer   CMY"};
// Multiples of the horizontal dialog base unit, used when no usable widths are stored. With a unit
// of 8 pixels the name column is 14 * 8 = 112 pixels wide. Column 0 is hidden by its width of 0.
const int kDefaultWidthUnits[6] = {0, 14, 7, 7, 11, 11};

// The placement lives until the program ends.
LayerTablePlacement Placement{};
// Set at the first opening, so the stored setting is read once in a run. Later openings use the
// placement kept in memory, which also remembers changes the user did not save.
bool PlacementRead = false;

// LayerSwatchColour's result goes straight to DrawColourSwatchLeft, and each side has its own
// constant for a hidden colour, so the two must stay equal.
static_assert(kLayerSwatchHidden == kSwatchHidden, "a hidden colour draws its swatch as a triangle");

constexpr int kMarkerHalf = 8;     // the drop marker: 16 pixels high
constexpr int kDragScroll = 16;    // pixels the list scrolls by while a drag is above or below it

// One per open dialog, created in WM_INITDIALOG and released in WM_DESTROY. The value 0 can mean
// "no drag" because row 0 can never be dragged.
struct LayerDialog {
    std::vector<LayerRow> rows;
    int row = 0, column = 1;   // the cell last clicked
    int dragRow = 0;           // the row being dragged; 0: no drag
    int markerRow = -1;        // the row the drop marker lies on; -1: none yet
    RECT marker{};             // the drop marker, in the list's client coordinates
};

// Returns a reference into the row, so assigning to the result edits the table. Any column other
// than 0 to 4 gives the printer colour, so callers must pass a valid column.
std::string& CellOf(LayerRow& row, int column) {
    switch (column) {
    case 0: return row.seq;
    case 1: return row.name;
    case 2: return row.type;
    case 3: return row.side;
    case 4: return row.screen;
    default: return row.print;
    }
}

// Rebuilds the whole list instead of updating single cells, which keeps it in step with the rows
// after any change. The selection is lost with the old items, so a caller that wants one must call
// SelectRow afterwards.
void ShowRows(HWND dialog, const LayerDialog& s) {
    HWND list = GetDlgItem(dialog, LAYERS_LIST);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < s.rows.size(); i++) {
        // A copy, because CellOf needs a row it may change and the state is const here. The texts
        // stay valid through the messages below, and the list view keeps its own copies.
        LayerRow row = s.rows[i];
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(row.seq.c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // Inserting an item sets only the text of column 0; the other columns have to be filled
        // one by one.
        for (int c = 1; c < 6; c++) {
            item.iSubItem = c;
            item.pszText = const_cast<char*>(CellOf(row, c).c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
        }
    }
}

// The mask limits the change to the selected and focused bits. The FALSE asks for the row to be
// entirely visible, so a row that is partly cut off is scrolled into view.
void SelectRow(HWND dialog, int index) {
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageA(dialog, LAYERS_LIST, LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&state));
    SendDlgItemMessageA(dialog, LAYERS_LIST, LVM_ENSUREVISIBLE, WPARAM(index), FALSE);
}

// One row: white, the texts in black from one average character width into
// their columns (the number right-aligned in its hidden column), each colour
// as a swatch followed by its last six digits in pairs. A selected row is
// inverted but for the swatches.
void DrawRow(const LayerDialog& s, const DRAWITEMSTRUCT* draw) {
    // Draws only when the whole row is asked for; actions for focus or selection alone are passed
    // over. The itemID is unsigned, so -1 becomes a huge number and fails the size test.
    if (!(draw->itemAction & ODA_DRAWENTIRE) || draw->itemID >= s.rows.size()) return;
    const LayerRow& row = s.rows[draw->itemID];
    HDC dc = draw->hDC;
    const RECT& r = draw->rcItem;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    int c = metrics.tmAveCharWidth;
    // Centres the text vertically: in a row from 10 to 30 with a text height of 16 it starts at
    // (40 - 16) / 2 = 12.
    int y = (r.top + r.bottom - metrics.tmHeight) / 2;
    // Seven edges for six columns, so that column n lies between lefts[n] and lefts[n + 1]. With
    // r.left at 0 and widths of 0, 112 and 56, the first edges are 0, 0, 112 and 168.
    int lefts[7];
    lefts[0] = r.left;
    for (int col = 0; col < 6; col++)
        lefts[col + 1] = lefts[col] + int(SendMessageA(draw->hwndItem, LVM_GETCOLUMNWIDTH, col, 0));
    // The device context is only lent for this message, so the colours and mode replaced here are
    // put back before the function ends.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    int oldMode = SetBkMode(dc, OPAQUE);
    auto text = [&](int col, int x, const std::string& t) {
        // Clipping to the column keeps a long name from running into the next one.
        RECT clip = {lefts[col], r.top, lefts[col + 1], r.bottom};
        ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, t.c_str(), UINT(t.size()), nullptr);
    };
    // Column 0 normally has no width; its number is drawn only once the column has been widened.
    if (lefts[1] > lefts[0]) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, row.seq.c_str(), int(row.seq.size()), &size);
        text(0, lefts[1] - c - size.cx, row.seq);
    }
    text(1, lefts[1] + c, row.name);
    text(2, lefts[2] + c, row.type);
    text(3, lefts[3] + c, row.side);
    for (int col : {4, 5}) {
        const std::string& cell = col == 4 ? row.screen : row.print;
        RECT swatch = {lefts[col] + c, r.top, lefts[col] + c + 25, r.bottom};
        DrawColourSwatchLeft(draw->hwndItem, dc, &swatch, LayerSwatchColour(cell, col == 5));
        std::string digits = LayerColourDigits(cell);
        // The digits are drawn one at a time, each centred on its own position, so they line up
        // from row to row whatever the width of the single characters.
        for (size_t k = 0; k < digits.size(); k++) {
            SIZE size = {};
            GetTextExtentPoint32A(dc, &digits[k], 1, &size);
            text(col, lefts[col] + LayerColourDigitCentre(c, int(k)) - size.cx / 2, std::string(1, digits[k]));
        }
    }
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (draw->itemState & ODS_SELECTED) {
        // Three spans leave out the swatches, whose colours would be wrong if inverted. With c at
        // 7 and lefts[4] at 200, the swatch covers 207 to 232, the first span stops at 200 and the
        // second starts at 239. A column too narrow for its swatch gives an empty or negative
        // span, which is skipped.
        int spans[3][2] = {{r.left, lefts[4]}, {lefts[4] + c + 32, lefts[5]}, {lefts[5] + c + 32, r.right}};
        for (auto& span : spans)
            if (span[1] > span[0]) PatBlt(dc, span[0], r.top, span[1] - span[0], r.bottom - r.top, DSTINVERT);
    }
}

// ---- Reordering by dragging. The marker is drawn inverted into the list,
// so it is taken off before the list scrolls or redraws.

void ToggleMarker(HWND list, const RECT& marker) { XorDrawDragMarks(list, &marker, nullptr); }

// A new drag has no target row until the pointer has moved over one, so releasing the button at
// once drops nothing. The marker rectangle is kept in the state because the same rectangle is
// needed to remove the mark.
void BeginRowDrag(HWND dialog, LayerDialog* s, int row) {
    if (row <= 0 || row >= int(s->rows.size())) return;   // row 0 stays first
    s->dragRow = row;
    s->markerRow = -1;
    s->marker = BeginListDragMarks(dialog, GetDlgItem(dialog, LAYERS_LIST), kMarkerHalf);
}

// The pointer moved to `p` (list client coordinates): above or below the
// rows the list scrolls; over a row the marker moves onto it.
void MoveRowDrag(HWND dialog, LayerDialog* s, POINT p) {
    // The marker and its row are passed by address and change together, so EndRowDrag finds the
    // mark where it was last drawn.
    MoveListDragMarks(GetDlgItem(dialog, LAYERS_LIST), p, kDragScroll, kMarkerHalf, kMarkerHalf, &s->marker, &s->markerRow);
}

// Ends the drag: the marker goes, and with `drop` the dragged row lands
// below the row the marker lies on.
void EndRowDrag(HWND dialog, LayerDialog* s, bool drop) {
    if (!s->dragRow) return;
    int from = s->dragRow, target = s->markerRow;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED back
    // to the procedure at once. That handler tests dragRow and so does not end the same drag a
    // second time.
    s->dragRow = 0;
    s->markerRow = -1;
    // Drawing the inverted marker a second time removes it. This must happen before ShowRows,
    // while the pixels under it are still the ones it was drawn on.
    ToggleMarker(GetDlgItem(dialog, LAYERS_LIST), s->marker);
    if (GetCapture() == dialog) ReleaseCapture();
    if (!drop || target < 0 || !DropLayerRow(s->rows, from, target)) return;
    ShowRows(dialog, *s);
    // The row lands below the target, but taking it out first moves the rows after it up by one.
    // Row 5 dropped on row 2 becomes row 3; row 2 dropped on row 5 becomes row 5.
    SelectRow(dialog, target < from ? target + 1 : target);
}

void AddColumns(HWND dialog) {
    HWND list = GetDlgItem(dialog, LAYERS_LIST);
    int unit = LOWORD(GetDialogBaseUnits());
    int total = 0;
    // Column 0 is left out of the sum. A total under 20 pixels counts as no usable widths, as when
    // nothing was stored, and all the defaults apply together.
    for (int c = 1; c < 6; c++) total += Placement.widths[c];
    for (int c = 0; c < 6; c++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(kHeaders[c]);
        column.cx = c == 0 ? 0 : total < 20 ? kDefaultWidthUnits[c] * unit : Placement.widths[c];
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Updates the placement in memory only; the save button is what writes it to the settings. It
// reads the live window and list, so it must run before EndDialog.
void RememberPlacement(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    Placement.rect[0] = r.left, Placement.rect[1] = r.top, Placement.rect[2] = r.right, Placement.rect[3] = r.bottom;
    HWND list = GetDlgItem(dialog, LAYERS_LIST);
    for (int c = 0; c < 6; c++) Placement.widths[c] = int(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
    Placement.scroll = GetScrollPos(list, SB_HORZ);
}

// Edits the remembered cell in a small pop-up dialog laid over it. The cell changes only when the
// pop-up returns a result of 0 or more, and the caller redraws the list.
void Rename(HWND dialog, LayerDialog* s) {
    if (s->row < 0 || s->row >= int(s->rows.size())) return;
    RECT r = {};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the column in top and the
    // wanted part in left.
    r.top = s->column;
    r.left = LVIR_LABEL;
    SendDlgItemMessageA(dialog, LAYERS_LIST, LVM_GETSUBITEMRECT, s->row, reinterpret_cast<LPARAM>(&r));
    // The pop-up is given screen coordinates, so both corners are converted from the list's client
    // area.
    MapWindowPoints(GetDlgItem(dialog, LAYERS_LIST), nullptr, reinterpret_cast<POINT*>(&r), 2);
    char text[256] = {};
    // Copies at most 255 characters and the closing zero, so a longer text is cut.
    lstrcpynA(text, CellOf(s->rows[size_t(s->row)], s->column).c_str(), sizeof text);
    EditPopupRequest request{r.left, r.top, r.right, r.bottom, text, int(sizeof text)};
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "Edit", dialog, EditPopupProc, LPARAM(&request)) >= 0)
        CellOf(s->rows[size_t(s->row)], s->column) = text;
}

void NewColour(HWND dialog, LayerDialog* s, bool print) {
    std::string& cell = CellOf(s->rows[size_t(s->row)], print ? 5 : 4);
    uint32_t colour = ParseHex(cell.c_str()) & 0xFFFFFF;
    // Printer cells hold CMY, the complement of RGB. A cell of 0000FFFF is shown as FF0000, and
    // the same operation turns the chosen colour back below.
    if (print) colour ^= 0xFFFFFF;   // the chooser shows the RGB colour
    INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
    // A negative result, or a value that does not fit in 24 bits, leaves the cell as it was.
    if (chosen < 0 || uint32_t(chosen) > 0xFFFFFF) return;
    uint32_t value = uint32_t(chosen);
    if (print) value ^= 0xFFFFFF;
    char hex[16];
    // Eight digits for a 24-bit value put "00" in front, the same prefix the enable command
    // writes, so a newly chosen colour is also an enabled one.
    wsprintfA(hex, "%08X", value);
    cell = hex;
}

// The menu does not carry out anything itself. The choice comes back to the dialog as WM_COMMAND,
// and RunCellCommand applies it to the cell stored before this call.
void PopUpColumnMenu(HWND dialog, int column) {
    HMENU menu = CreatePopupMenu();
    switch (column) {
    case 0:
        for (auto [id, text] : {std::pair{20820, "Cu&t"}, {20816, "&Paste"}, {20803, "&Copy"}, {20804, "&Delete"}, {20809, "&Insert"}})
            AppendMenuA(menu, MF_STRING, id, text);
        break;
    case 1:
        AppendMenuA(menu, MF_STRING, LAYERMENU_RENAME, "&Rename");
        AppendMenuA(menu, MF_STRING, LAYERMENU_INSERT, "&Insert Layer");
        AppendMenuA(menu, MF_STRING, LAYERMENU_DELETE, "&Delete Layer");
        break;
    case 2:
        // The ids run on from LAYERMENU_TYPE_FIRST in the order of kLayerTypeNames, and
        // RunCellCommand subtracts the first id to find the name again. Both places count eight
        // types and must change together.
        for (int t = 0; t < 8; t++) {
            std::string text = "&" + std::to_string(t) + ": " + kLayerTypeNames[t];
            AppendMenuA(menu, MF_STRING, LAYERMENU_TYPE_FIRST + t, text.c_str());
        }
        break;
    case 3:
        AppendMenuA(menu, MF_STRING, LAYERMENU_SIDE_TOP, "&0: Top");
        AppendMenuA(menu, MF_STRING, LAYERMENU_SIDE_BOTTOM, "&1: Bottom");
        break;
    case 4:
        AppendMenuA(menu, MF_STRING, LAYERMENU_SCREEN_NEW, "&New RGB Color");
        AppendMenuA(menu, MF_STRING, LAYERMENU_SCREEN_ENABLE, "&Enable");
        AppendMenuA(menu, MF_STRING, LAYERMENU_SCREEN_DISABLE, "&Disable");
        break;
    default:
        AppendMenuA(menu, MF_STRING, LAYERMENU_PRINT_NEW, "&New CMY Color");
        AppendMenuA(menu, MF_STRING, LAYERMENU_PRINT_ENABLE, "&Enable");
        AppendMenuA(menu, MF_STRING, LAYERMENU_PRINT_DISABLE, "&Disable");
        break;
    }
    if (column <= 1) AppendMenuA(menu, MF_STRING, LAYERMENU_ESCAPE, "<E&scape>");
    POINT p;
    GetCursorPos(&p);
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, p.x, p.y + 20, 0, dialog, nullptr);
    // The menu belongs to no window, so Windows would not free it with the dialog. By now
    // TrackPopupMenu has returned and the menu is closed.
    DestroyMenu(menu);
}

// A command on the remembered cell; 1 when the rows changed.
int RunCellCommand(HWND dialog, LayerDialog* s, int id) {
    // The remembered row can lie past the end once rows have been deleted, so it is checked for
    // every command.
    if (s->row < 0 || s->row >= int(s->rows.size())) return 0;
    // Inserting or deleting can move the vector's elements, which would leave this reference
    // dangling. Those branches work on s->rows and must not use `row` afterwards.
    LayerRow& row = s->rows[size_t(s->row)];
    // One command matches one branch. Enabling and disabling replace just the first two digits, so
    // a hidden colour keeps its value: 00FF8000 becomes 01FF8000 and can be turned back.
    if (id >= LAYERMENU_TYPE_FIRST && id < LAYERMENU_TYPE_FIRST + 8) row.type = kLayerTypeNames[id - LAYERMENU_TYPE_FIRST];
    else if (id == LAYERMENU_SIDE_TOP) row.side = "Top";
    else if (id == LAYERMENU_SIDE_BOTTOM) row.side = "Bottom";
    else if (id == LAYERMENU_SCREEN_NEW) NewColour(dialog, s, false);
    else if (id == LAYERMENU_PRINT_NEW) NewColour(dialog, s, true);
    else if (id == LAYERMENU_SCREEN_ENABLE || id == LAYERMENU_PRINT_ENABLE)
        CellOf(row, id == LAYERMENU_SCREEN_ENABLE ? 4 : 5).replace(0, 2, "00");
    else if (id == LAYERMENU_SCREEN_DISABLE || id == LAYERMENU_PRINT_DISABLE)
        CellOf(row, id == LAYERMENU_SCREEN_DISABLE ? 4 : 5).replace(0, 2, "01");
    else if (id == LAYERMENU_DELETE) return DeleteLayerRow(s->rows, s->row, dialog);
    else if (id == LAYERMENU_INSERT) {
        EditingWindow* window = DialogEditingWindow(dialog);
        // The remembered row moves to the inserted one, which the procedure then selects. Without
        // a window the data file is passed as null.
        s->row = InsertLayerRow(window ? window->ActiveDataFile : nullptr, s->rows, s->row);
    } else if (id == LAYERMENU_RENAME) Rename(dialog, s);
    else return 0;
    return 1;
}

}  // namespace

INT_PTR CALLBACK SetupLayersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<LayerDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        Cell* head = window ? window->ActiveDataFile : nullptr;
        if (!PlacementRead) {
            PlacementRead = true;
            char text[4097] = {};
            GetSetting("Setup Layers", text, sizeof text);
            ParseLayerPlacement(text, &Placement);
        }
        // A placement without a positive width, such as the initial zeros, is ignored, and the
        // dialog stays where the template puts it.
        if (Placement.rect[2] > Placement.rect[0])
            MoveWindow(dialog, Placement.rect[0], Placement.rect[1], Placement.rect[2] - Placement.rect[0],
                       Placement.rect[3] - Placement.rect[1], FALSE);
        // Only the rows are given; the other members take their defaults, with no drag and the
        // name column of row 0 as the current cell.
        s = new LayerDialog{ReadLayerRows(head)};
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        // The columns come first, since the rows' texts go into them, and the scroll position
        // comes last, since an empty list has nothing to scroll.
        AddColumns(dialog);
        ShowRows(dialog, *s);
        SendDlgItemMessageA(dialog, LAYERS_LIST, LVM_SCROLL, Placement.scroll, 0);
        EnableWindow(GetDlgItem(dialog, LAYERS_SAVE), FALSE);
        // Without a data file, or with a read-only one, the table can still be looked at but not
        // applied.
        if (!head || CheckReadOnly(head, kReadOnlySilently)) EnableWindow(GetDlgItem(dialog, LAYERS_CONFIRM), FALSE);
        RegisterHoverHelp(dialog, 1);
        FocusControl(dialog, DLG_ESCAPE);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_SIZE: {
        if (!s) return FALSE;
        int width = LOWORD(lParam), height = HIWORD(lParam);
        // The low word is the horizontal base unit and the high word the vertical one; the
        // distances below are built from them.
        int unit = LOWORD(GetDialogBaseUnits()), vunit = HIWORD(GetDialogBaseUnits());
        RECT b;
        GetWindowRect(GetDlgItem(dialog, DLG_ESCAPE), &b);
        int bw = b.right - b.left, bh = b.bottom - b.top;
        // The buttons sit half a vertical unit above the bottom edge: with a height of 400, a unit
        // of 16 and buttons 25 high, y is 400 - 8 - 25 = 367. The list takes the space above and
        // ends half a unit before them.
        int y = height - vunit / 2 - bh;
        MoveWindow(GetDlgItem(dialog, DLG_ESCAPE), width - unit - bw, y, bw, bh, TRUE);
        // Leaves five horizontal units between this button and the escape button. With a width of
        // 600, a unit of 8 and buttons 80 wide, this one covers 392 to 472 and the other starts at
        // 512.
        MoveWindow(GetDlgItem(dialog, LAYERS_SAVE), width - unit - 2 * bw - 5 * unit, y, bw, bh, TRUE);
        RECT c;
        GetWindowRect(GetDlgItem(dialog, LAYERS_CONFIRM), &c);
        // The confirm button keeps its horizontal place, so its screen rectangle is converted to
        // the dialog's coordinates that MoveWindow expects.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c), 2);
        MoveWindow(GetDlgItem(dialog, LAYERS_CONFIRM), c.left, y, bw, bh, TRUE);
        MoveWindow(GetDlgItem(dialog, DLG_HIDE_HELP_TIPS), c.left + bw + unit, y + vunit / 4, 4 * bw / 3, bh, TRUE);
        MoveWindow(GetDlgItem(dialog, LAYERS_LIST), unit, unit, width - 2 * unit, y - vunit / 2 - unit, TRUE);
        // A new size is something that can be saved, so the button disabled at the start and after
        // a save is turned on.
        EnableWindow(GetDlgItem(dialog, LAYERS_SAVE), TRUE);
        return FALSE;
    }
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlID != LAYERS_LIST) return FALSE;
        // Does not use the state, because the list can ask for its row height while it is being
        // created, before WM_INITDIALOG.
        measure->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s || draw->CtlID != LAYERS_LIST) return FALSE;
        DrawRow(*s, draw);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (s && s->dragRow) {
            // During a drag the pointer may be left of or above the dialog. The casts keep such
            // positions negative: a low word of 65526 becomes -10.
            POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
            MapWindowPoints(dialog, GetDlgItem(dialog, LAYERS_LIST), &p, 1);
            MoveRowDrag(dialog, s, p);
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (s && s->dragRow) EndRowDrag(dialog, s, true);
        return FALSE;
    case WM_CAPTURECHANGED:   // the capture went elsewhere: the drag is off
        // lParam is the window that gains the capture. The row stays where it was, since the drag
        // ends without a drop.
        if (s && s->dragRow && reinterpret_cast<HWND>(lParam) != dialog) EndRowDrag(dialog, s, false);
        return FALSE;
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != LAYERS_LIST) return FALSE;
        if (note->code == LVN_BEGINDRAG) {
            BeginRowDrag(dialog, s, reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
            return TRUE;
        }
        if (note->code == LVN_COLUMNCLICK) {
            // The sort word is part of the placement, so it is saved with the sizes; the rows are
            // not rearranged here.
            Placement.sort = NextLayerSortWord(Placement.sort, reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
            return TRUE;
        }
        if (note->code != NM_RCLICK && note->code != NM_DBLCLK) return FALSE;
        // The cell is found from the pointer's position, which gives the column as well as the
        // row. A click outside the rows only beeps and leaves the remembered cell unchanged.
        LVHITTESTINFO hit = {};
        GetCursorPos(&hit.pt);
        ScreenToClient(note->hwndFrom, &hit.pt);
        if (SendMessageA(note->hwndFrom, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) {
            ErrorBeep();
            return TRUE;
        }
        // Stored before the menu opens, because its command arrives later and carries no position.
        s->row = hit.iItem;
        s->column = hit.iSubItem;
        if (note->code == NM_RCLICK) {
            PopUpColumnMenu(dialog, s->column);
            return TRUE;
        }
        LayerRow& row = s->rows[size_t(s->row)];
        if (s->column == 1) Rename(dialog, s);
        else if (s->column == 3) FlipLayerSide(row);
        else if (s->column == 4 || s->column == 5) FlipLayerColour(CellOf(row, s->column));
        // Reached after every double click, including one in a column that has no action, where
        // the list is rebuilt unchanged.
        ShowRows(dialog, *s);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Handled before the state is tested, so the dialog can be closed without one. The edited
        // rows are dropped, but the placement is remembered for the next opening in this run.
        if (IsEscapeCommand(id)) {
            RememberPlacement(dialog);
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        if (id == LAYERS_SAVE) {
            const char* question =
                "You have selected the option to save the Setup Layers\ndialog box parameters.\n\nSelecting [YES] will set "
                "as default the current overall\nsize, position on the screen, widths of the columns,\nscroll position, "
                "and sorting order.\n\nARE YOU SURE?";
            if (MessageBoxA(dialog, question, "Save Setup Warning", MB_YESNOCANCEL | MB_ICONWARNING) == IDYES) {
                // Takes the current sizes first, so that the setting holds what is on the screen
                // now and not what was there at the opening.
                RememberPlacement(dialog);
                SetSetting("Setup Layers", FormatLayerPlacement(Placement).c_str());
                EnableWindow(GetDlgItem(dialog, LAYERS_SAVE), FALSE);
            }
            return TRUE;
        }
        if (id == LAYERS_CONFIRM) {
            // When a name is refused the dialog stays open with the rows as they are, and nothing
            // is applied.
            if (!CheckLayerRowNames(s->rows, dialog)) return TRUE;
            PlotLayerSetup(DialogEditingWindow(dialog), s->rows, dialog);
            RememberPlacement(dialog);
            RegisterHoverHelp(dialog, 0);
            // The result 1 tells the caller the rows were applied; escape gives 0.
            EndDialog(dialog, 1);
            return TRUE;
        }
        // Commands that are not handled above end up here, and a result of 0 spares the rebuild.
        // Selecting has to follow ShowRows, which discards the selection.
        if (RunCellCommand(dialog, s, id)) {
            ShowRows(dialog, *s);
            if (id == LAYERMENU_INSERT) SelectRow(dialog, s->row);   // the new row, selected and focused
        }
        return TRUE;
    }
    default: return FALSE;
    }
}
