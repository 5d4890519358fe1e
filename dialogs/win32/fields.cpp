// Dialog field helpers on real controls. See fields.h.
#include "dialogs/win32/fields.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "dialogs/win32/swatches.h"

// Moves texts and selections between dialog controls and the program's values. Most setters write
// into a stack buffer through SetBuilt and end in SetFieldText; the number readers fetch the text
// with GetFieldText and hand it to a parser. List and combo boxes are filled from a ListFill, and
// each item carries the index of its entry as item data, so that reading back and drawing find the
// entry from the item and not from its position. Nothing is kept here between calls: the state
// lives in the controls and in the caller's ListFill.
std::string GetWholeFieldText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = control ? GetWindowTextLengthA(control) : 0;
    std::string text(size_t(length) + 1, '\0');
    if (length > 0) GetWindowTextA(control, text.data(), length + 1);
    text.resize(size_t(length > 0 ? length : 0));
    return text;
}

RECT ControlRect(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // GetWindowRect answers in screen coordinates. The null source window means the screen, and
    // the RECT is mapped as two points, its top left and bottom right corners, hence the 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void SetTrackbarRange(HWND trackbar, int32_t low, int32_t high, int32_t position) {
    SendMessageA(trackbar, TBM_SETRANGEMIN, FALSE, low);
    SendMessageA(trackbar, TBM_SETRANGEMAX, FALSE, high);
    // The detour must differ from the final position. With low 0, high 10 and position 0 the thumb
    // goes to 10 and then to 0; with position 4 it goes to 0 and then to 4. Only the last message
    // asks for a redraw.
    SendMessageA(trackbar, TBM_SETPOS, FALSE, position == low ? high : low);
    SendMessageA(trackbar, TBM_SETPOS, TRUE, position);
    InvalidateRect(trackbar, nullptr, TRUE);
}

void RepaintTabPage(HWND dialog) {
    // The dialog is only marked for painting here; the drawing comes with the paint messages that
    // follow. RDW_ALLCHILDREN extends the mark to the controls, which would otherwise keep their
    // old pixels.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void AddTab(HWND tabs, int index, const char* caption) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    // pszText is not const because the same structure also serves for fetching captions; inserting
    // a tab only reads it.
    item.pszText = const_cast<char*>(caption);
    SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

// Ids without a control are skipped, so a block may have gaps.
void ShowControlRange(HWND dialog, int first, int end, bool show) {
    for (int id = first; id < end; id++)
        if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void FocusControl(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    // The mouse pointer is moved to the middle of the control as well: edges at 100 and 180 give x
    // = 140. Both calls use screen coordinates, so nothing has to be mapped.
    RECT r;
    GetWindowRect(control, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SetFocus(control);
}

void SetFieldText(HWND dialog, int id, const char* text) {
    SetDlgItemTextA(dialog, id, text);
    // Cleared after the text is set, so that the flag afterwards speaks only of later changes.
    SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0);
}

void SetFieldTextNotify(HWND dialog, int id, const char* text) {
    SetFieldText(dialog, id, text);
    // Posted and not sent: the dialog handles the command after the current message is done, when
    // the caller has finished its other changes. The notification code is 0.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The counterpart of SetFieldText for a change that should count as typed: the modified flag ends
// up set, and the dialog gets a posted EN_UPDATE as it would after a keystroke.
void SetFieldTextChanged(HWND dialog, int id, const char* text) {
    SetDlgItemTextA(dialog, id, text);
    SendDlgItemMessageA(dialog, id, EM_SETMODIFY, TRUE, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_UPDATE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Builds a text with one of the fieldtext writers and sets it.
template <typename Write>
static void SetBuilt(HWND dialog, int id, Write write) {
    // The buffer need only last until SetFieldText returns, because the control keeps its own
    // copy. It must be a terminated string by then; no line here adds the terminator, so it has to
    // come from the cursor helpers or the writer.
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    write(out);
    SetFieldText(dialog, id, buffer);
}

void SetHexField(HWND dialog, int id, uint32_t value, int digits) {
    // Eight digits cover all 32 bits. A count of 0 or 9 therefore becomes 8, while 6 stays 6.
    if (digits < 1 || digits > 8) digits = 8;
    SetBuilt(dialog, id, [&](OutCursor& out) { AppendHex(out, value, digits); });
}

void SetIntField(HWND dialog, int id, int32_t value) {
    SetBuilt(dialog, id, [&](OutCursor& out) { AppendInt(out, value); });
}

void SetRealField(HWND dialog, int id, double value, int decimals) {
    SetBuilt(dialog, id, [&](OutCursor& out) { FormatRealFieldText(out, value, decimals); });
}

void SetValueCellField(void*, HWND dialog, int id, const Cell* cell) {
    // A null cell or a precision of 15 or more leaves the field's present text alone instead of
    // clearing it. The null test comes first because ValuePrecision is handed the cell.
    if (!cell || ValuePrecision(cell) > 14) return;
    SetBuilt(dialog, id, [&](OutCursor& out) { AppendReal(out, cell->a.d, ValuePrecision(cell)); });
}

void SetScaleFactorField(void*, HWND dialog, int id, const Cell* cell, int defaultDecimals) {
    SetBuilt(dialog, id, [&](OutCursor& out) { FormatScaleFactorText(out, cell, defaultDecimals); });
}

void SetLengthField(EditingWindow* window, HWND dialog, int id, const Cell* cell) {
    SetBuilt(dialog, id, [&](OutCursor& out) { FormatLengthText(window, out, cell, 1, nullptr); });
}

static void FillUnitCombo(EditingWindow* window, HWND dialog, int comboId, int unit) {
    ListFill fill;
    int count = UnitTableCount(window);
    // The count is tested first so that entry 0 of an empty table is not read. The table counts as
    // one of angles when its first unit is named by the single byte B0, the degree sign in the
    // Western Windows code page.
    int angleTable = count > 0 && std::strcmp(window->UnitsTable[0].name, "\xB0") == 0;
    for (int i = 0; i < count; i++) fill.entries.push_back({UnitLongName(window->UnitsTable[i].name, angleTable), nullptr, i});
    // An index past the table falls back to the first unit: with three units, 2 stays 2 and 5
    // becomes 0.
    fill.selection = unit < count ? unit : 0;
    FillListControl(dialog, comboId, fill);
}

void SetLengthFieldWithUnitCombo(EditingWindow* window, HWND dialog, int editId, int comboId, const Cell* cell) {
    int unit = 0;
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    // The text is formatted even when editId is 0, because the same call reports the unit that the
    // combo box is to select. An id of 0 leaves out that control.
    FormatLengthText(window, out, cell, 0, &unit);
    if (editId) SetFieldText(dialog, editId, buffer);
    if (comboId) FillUnitCombo(window, dialog, comboId, unit);
}

void SetFractionLengthField(EditingWindow* window, HWND dialog, int id, const Cell* cell) {
    SetBuilt(dialog, id, [&](OutCursor& out) { FormatFractionLengthText(window, out, cell); });
}

void SetTurnsAsDegreesField(void*, HWND dialog, int id, const Cell* cell) {
    SetBuilt(dialog, id, [&](OutCursor& out) { FormatTurnsAsDegreesText(out, cell); });
}

void SetAngleFieldWithUnitCombo(void*, HWND dialog, int editId, int comboId, const Cell* cell, int defaultOne) {
    SetBuilt(dialog, editId, [&](OutCursor& out) { FormatAngleText(out, cell, defaultOne); });
    if (!comboId) return;
    ListFill fill;
    // Units 0 to 3 select the entry of the same index; a null cell or a higher unit selects entry
    // 0.
    FixedListEntries(kAngleUnitNames, 4, cell && ValueUnit(cell) <= 3 ? ValueUnit(cell) : 0, &fill);
    FillListControl(dialog, comboId, fill);
}

void SetLayerNameField(EditingWindow* window, HWND dialog, int id, int layer) {
    std::string name;
    // The number is cut to 16 bits for the search. Without a window, a document or a matching
    // layer the name stays empty, and the field is cleared.
    Cell* record = window && window->ActiveDataFile ? FindLayer(window->ActiveDataFile, uint16_t(layer)) : nullptr;
    if (record) LayerNameOf(record, name);
    SetFieldText(dialog, id, name.c_str());
}

void SetCellTextField(void*, HWND dialog, int id, const Cell* record) {
    SetBuilt(dialog, id, [&](OutCursor& out) { AppendRecordText(out, record); });
}

void SetChainTextField(void*, HWND dialog, int id, const Cell* first) {
    SetBuilt(dialog, id, [&](OutCursor& out) { ReadCellText(out, first); });
}

std::string GetFieldText(HWND dialog, int id) { return GetFieldText(dialog, id, kFieldTextLimit); }

std::string GetFieldText(HWND dialog, int id, size_t limit) {
    // One byte more than the limit, for the terminator that GetDlgItemTextA writes. Longer text is
    // cut, and the returned count leaves out the terminator, so resize drops it.
    std::string text(limit + 1, '\0');
    int n = GetDlgItemTextA(dialog, id, text.data(), int(text.size()));
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

// The string returned by GetFieldText lives until the end of the full expression, so its c_str()
// stays valid while the parser runs. The same holds for the readers below.
uint32_t ReadHexField(HWND dialog, int id) { return ParseHex(GetFieldText(dialog, id).c_str()); }
int32_t ReadIntField(HWND dialog, int id) { return int32_t(ReadClampedInt(GetFieldText(dialog, id).c_str(), INT32_MIN, INT32_MAX)); }
double ReadRealField(HWND dialog, int id) { return ReadRealText(GetFieldText(dialog, id).c_str()); }

double ReadLengthField(EditingWindow* window, HWND dialog, int id, Cell* cell) {
    // kNoUnitCombo stands where ReadLengthFieldUnitCombo passes the index chosen in its combo box.
    return ReadLengthText(window, GetFieldText(dialog, id).c_str(), kNoUnitCombo, cell);
}

static int ComboSelection(HWND dialog, int comboId) {
    // A control missing from the dialog answers 0 and not CB_ERR, which would look like the first
    // entry; ReadAngleField therefore looks for the control before calling this.
    LRESULT s = SendDlgItemMessageA(dialog, comboId, CB_GETCURSEL, 0, 0);
    return s == CB_ERR ? -1 : int(s);
}

double ReadLengthFieldUnitCombo(EditingWindow* window, HWND dialog, int editId, int comboId, Cell* cell) {
    int unit = ComboSelection(dialog, comboId);
    // A combo box with nothing selected counts as unit 0.
    return ReadLengthText(window, GetFieldText(dialog, editId).c_str(), unit < 0 ? 0 : unit, cell);
}

double ReadAngleField(void*, HWND dialog, int editId, int comboId, Cell* cell, int signedRange) {
    int unit = comboId && GetDlgItem(dialog, comboId) ? ComboSelection(dialog, comboId) : kNoUnitCombo;
    // Only an existing combo box with nothing selected turns into kAngleUnitTurns. The control is
    // tested again so that kNoUnitCombo passes through unchanged, whatever its value.
    if (unit == -1 && comboId && GetDlgItem(dialog, comboId)) unit = kAngleUnitTurns;
    return ReadAngleText(GetFieldText(dialog, editId).c_str(), unit, cell, signedRange);
}

int StepNumericField(HWND edit, int step) {
    char buffer[32] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    std::string text = buffer;
    // The text is changed in place and the number comes back as the result, so the control and the
    // caller receive the same step.
    int v = StepNumericText(text, step);
    SetWindowTextA(edit, text.c_str());
    return v;
}

int StepIntField(HWND dialog, int id, int step, int maximum) {
    std::string text = GetFieldText(dialog, id);
    int v = StepIntText(text, step, maximum);
    SetFieldText(dialog, id, text.c_str());
    return v;
}

void SpinFieldByUnit(HWND dialog, HWND edit, int step) {
    // The unit combo box is found by numbering alone: an edit control with id 100 looks for it at
    // 104. A dialog using this must keep that distance.
    HWND combo = GetDlgItem(dialog, GetDlgCtrlID(edit) + 4);
    char unit[32] = {};
    if (combo) {
        char className[32] = {};
        GetClassNameA(combo, className, sizeof className);
        LRESULT s = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        // The id may belong to another kind of control, so the class is checked before the answers
        // are used. CB_GETLBTEXT takes no buffer size, hence the length test: 31 characters and
        // the terminator fit, 32 do not. Otherwise the unit stays empty and is passed on as null.
        if (lstrcmpiA(className, "ComboBox") == 0 && s != CB_ERR &&
            SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(s), 0) < LRESULT(sizeof unit))
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(s), reinterpret_cast<LPARAM>(unit));
    }
    char buffer[32] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    std::string text = buffer;
    SpinFieldText(text, unit[0] ? unit : nullptr, step);
    SetWindowTextA(edit, text.c_str());
}

void PressTabKey(int count) {
    for (int i = 0; i < count; i++) {
        // The keys enter the system's input and reach whichever window has the keyboard focus when
        // they are handled. Each press needs its release, or the key would count as held down.
        keybd_event(VK_TAB, 0, 0, 0);
        keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
    }
}

// ---- Whole dialogs

static bool IsComboBox(HWND control) {
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    // Window class names do not depend on case, so neither does the comparison. The callers treat
    // a control of another class as a list box.
    return lstrcmpiA(className, "ComboBox") == 0;
}

void FillListControl(HWND dialog, int id, const ListFill& fill) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    bool combo = IsComboBox(control);
    SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < fill.entries.size(); i++) {
        LRESULT at = SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(fill.entries[i].text.c_str()));
        // A sorting control may insert at a position other than i, so the data goes to the
        // position it returned. Entries "b" and "a" both land at 0 in turn, yet "a" carries 1 and
        // "b" keeps 0.
        SendMessageA(control, combo ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    if (combo) {
        SendMessageA(control, CB_SETCURSEL, WPARAM(fill.selection), 0);
        return;
    }
    // LB_SETCURSEL works only on single-selection lists; the multiple kinds need LB_SETSEL for
    // each entry.
    bool multiple = GetWindowLongA(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    if (multiple) {
        for (int index : fill.selected) SendMessageA(control, LB_SETSEL, TRUE, LPARAM(index));
    } else {
        SendMessageA(control, LB_SETCURSEL, WPARAM(fill.selection), 0);
    }
}

void ReadListControl(HWND dialog, int id, ListFill& fill) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    bool combo = IsComboBox(control);
    if (!combo && (GetWindowLongA(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
        // Every selected entry, in list order.
        fill.selected.clear();
        LRESULT count = SendMessageA(control, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; i++) {
            // LB_GETSEL answers a positive number for a selected item, 0 for an unselected one and
            // -1 on an error.
            if (SendMessageA(control, LB_GETSEL, WPARAM(i), 0) <= 0) continue;
            LRESULT data = SendMessageA(control, LB_GETITEMDATA, WPARAM(i), 0);
            if (data >= 0 && size_t(data) < fill.entries.size()) fill.selected.push_back(int(data));
        }
        return;
    }
    LRESULT s = SendMessageA(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (s == (combo ? CB_ERR : LB_ERR)) {
        fill.selection = -1;
        return;
    }
    LRESULT data = SendMessageA(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(s), 0);
    // The item data, not the position, names the entry. Data outside the entries reads as no
    // selection, so the result is either -1 or a valid index.
    fill.selection = data >= 0 && size_t(data) < fill.entries.size() ? int(data) : -1;
}

void DrawListFillEntry(const ListFill* fill, const DRAWITEMSTRUCT* draw) {
    // itemID is unsigned, and an empty list or combo box sends it with all bits set, which becomes
    // -1 as an int.
    if (!fill || int(draw->itemID) < 0) return;
    size_t index = size_t(draw->itemData);
    const ListEntry* entry = index < fill->entries.size() ? &fill->entries[index] : nullptr;
    DrawLayerEntry(draw, entry && entry->record, entry && entry->record ? LayerScreenColour(entry->record) : 0);
}

