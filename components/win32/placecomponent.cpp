// The Place Component dialog: library list, component list, the ten
// parameter fields with the reference spin, the flip box, the body layer of
// a schematic symbol and a live preview of the part. Every value comes from
// the portable place lists (components/placelists.h); this procedure moves
// them into the controls and back, lays the controls out when the dialog is
// resized and keeps its geometry. The component being prepared stays in the
// document's DefaultComponent text, which the Place command then carries.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/listgeometry.h"
#include "components/parameternames.h"
#include "components/placelists.h"
#include "components/previewpanes.h"
#include "components/wizard.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "dialogs/fillers.h"
#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "dialogs/win32/swatches.h"
#include "graphic/commanddispatch.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/components.rh"

namespace {

// The row texts, headers and stored widths all run over this count. DefaultWidths lists exactly
// eleven numbers and ReadGeometry discards stored widths of another length, so a new column has to
// be added in each of these places.
constexpr int kColumns = 11;
const char kGeometryKey[] = "Place Component Box";
// Two characters packed into one word: 'P' is 0x50 and 'C' is 0x43, which gives 0x5043.
constexpr uint16_t kFileTypePlaceComponent = ('P' << 8) | 'C';

// The state of one opened dialog. It lives on the stack of OpenPlaceComponentDialog, and the
// dialog procedure finds it again through DWLP_USER, so it is null for messages that arrive before
// WM_INITDIALOG.
struct PlaceDialog {
    // Its ActiveDataFile is the document the component is prepared in; OpenPlaceComponentDialog
    // checks that both exist before the dialog opens.
    EditingWindow* owner;
    // Null until OpenPreview has succeeded and again after EndPlaceDialog; the size and move
    // messages use this to skip the layout at both ends of the dialog's life.
    EditingWindow* preview = nullptr;   // the preview pane; it holds the opened libraries too
    uint32_t code = 0;                  // PlaceSelectionCode
    // Each list item carries its index into this vector as lParam. Sorting moves the items but
    // never these rows, so an index stays good until ListComponents fills the vector again.
    std::vector<ComponentRow> rows;
    bool filling = false;               // the dialog writes its own fields: no update from their change notices
    int sizingEdge = 0;                 // -1 while a left edge is dragged, +1 another, 0 none
};

// The geometry for the program run: left, top, width, height, list x; the
// first opening reads the setting.
ListGeometry TheGeometry;
// Set before the setting is read, so a missing setting is still marked as tried. ReadGeometry also
// reads again while the width or height in TheGeometry is 0.
bool TheGeometryRead = false;



// Field n of the dialog is always text[n]: 0 is the name combo, 1 the reference id, 9 the pattern
// or symbol on the other side.
PlaceFields ReadFields(HWND dialog) {
    PlaceFields f;
    for (int n = 0; n < 10; n++) f.text[n] = GetFieldText(dialog, COMPONENT_FIELD(n), 255);
    return f;
}

// Writing an edit control sends EN_CHANGE at once, inside SetDlgItemTextA. The flag is up for the
// whole loop, otherwise the pending component would be updated from a half written set of fields.
void ShowFields(HWND dialog, PlaceDialog* s, const PlaceFields& f) {
    s->filling = true;
    for (int n = 0; n < 10; n++) SetDlgItemTextA(dialog, COMPONENT_FIELD(n), f.text[n].c_str());
    s->filling = false;
}

// Without an active document the answer is false, so the dialog then takes the board side of every
// choice.
bool Schematic(PlaceDialog* s) { return s->owner->ActiveDataFile && DataFileKind(s->owner->ActiveDataFile) == kEditorSchematic; }

// Pixels of 4 horizontal and 8 vertical dialog units, which is one average character's width and
// height in the dialog's font. Layout measures its gaps in these, so they scale with the font.
void BaseUnits(HWND dialog, int* b, int* v) {
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    *b = units.right;
    *v = units.bottom;
}

// Coordinates are client coordinates of the dialog, as ControlRect gives them to the layout code.
void MoveChild(HWND dialog, int id, int x, int y, int w, int h) { MoveWindow(GetDlgItem(dialog, id), x, y, w, h, TRUE); }

// ---- The preview

void RepaintPreview(PlaceDialog* s) {
    EditingWindow* p = s->preview;
    if (!p || !p->View) return;
    // Zoom 0 marks a view that has not been fitted yet. A zoom set by the wheel is above 0, so the
    // extents and the user's view survive a mere change of a field.
    if (p->Zoom == 0)   // a new part: fitted afresh at the next paint
        for (double& e : p->Extents) e = 0;
    p->RedrawRequest = kRepaintAll;
    InvalidateRect(Hwnd(p->View), nullptr, TRUE);
}

// The pane over the frame's rectangle on the screen.
void FollowFrame(HWND dialog, PlaceDialog* s, bool resize) {
    // The pane may be missing because it could not be opened or is already closed; the rest of the
    // dialog goes on without it.
    if (!s->preview || !s->preview->Frame) return;
    RECT r;
    // The frame control is hidden once the pane is open, but its rectangle still says where the
    // pane belongs. GetWindowRect gives it in screen coordinates, which the pane needs as a window
    // of its own.
    GetWindowRect(GetDlgItem(dialog, PLACE_PREVIEW_FRAME), &r);
    SetWindowPos(Hwnd(s->preview->Frame), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (resize ? 0 : SWP_NOSIZE));
    // A new size makes the old zoom meaningless, so the part is fitted again; a plain move keeps
    // the zoom and needs no repaint request.
    if (resize) {
        s->preview->Zoom = 0;
        RepaintPreview(s);
    }
}

void OpenPreview(HWND dialog, PlaceDialog* s) {
    HWND frame = GetDlgItem(dialog, PLACE_PREVIEW_FRAME);
    RECT r;
    GetWindowRect(frame, &r);
    s->preview = OpenPreviewPane(reinterpret_cast<WindowHandle>(dialog), r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, KindAndCode(kEditorDrawing, kFileTypePlaceComponent), "Place Component");
    // On failure the frame control stays visible as an empty placeholder and preview stays null.
    if (!s->preview) return;
    // The symbol and board layers a part may use, then the document's own by name.
    MakeSymbolPreviewLayers(s->preview->ActiveDataFile);
    CopyFootprintPreviewLayers(s->owner->ActiveDataFile, s->preview->ActiveDataFile);
    ShowWindow(frame, SW_HIDE);
}

void WheelPreview(PlaceDialog* s, WPARAM wParam) {
    EditingWindow* p = s->preview;
    // With Zoom still 0 the view has not been fitted, so there is no scale to step from and the
    // wheel does nothing.
    if (!p || !p->View || !(p->Zoom > 0)) return;
    RECT client;
    GetClientRect(Hwnd(p->View), &client);
    // The zoom functions work about CursorPoint. It is set to the middle of the pane, so the part
    // stays centred wherever the mouse is.
    p->CursorPoint = ClientToWorld(p, client.right / 2.0, client.bottom / 2.0);
    // The high word holds the wheel movement as a signed 16 bit number; without the cast a
    // backward turn would look like a large positive one.
    if (int16_t(HIWORD(wParam)) > 0) ZoomInAtCursor(p, 4);
    else ZoomOutAtCursor(p, 4);
    RepaintPreview(s);
}

// ---- The lists

int BodyLayer(HWND dialog, PlaceDialog* s) { return Schematic(s) ? GetLayerComboSelection(dialog, PLACE_BG_LAYER) : 0; }

// The bits lie above the gate letter, which fits in the low byte, so Regenerate can join both in
// one word: gate 'b' (0x62) with the box checked in a schematic gives 0x162.
uint32_t OptionBits(HWND dialog, PlaceDialog* s) {
    if (IsDlgButtonChecked(dialog, PLACE_FLIP) != BST_CHECKED) return 0;
    return Schematic(s) ? 0x100 : 0x200;
}

// Gives the present position of a row in the list, which differs from its index as soon as the
// list is sorted. Row 0 may well be item 7; the search goes by lParam, and -1 starts it at the
// first item.
int ItemOfRow(HWND list, size_t row) {
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = LPARAM(row);
    return int(SendMessageA(list, LVM_FINDITEMA, WPARAM(-1), LPARAM(&find)));
}

// The list passes the lParam of two items, which are indexes into rows, and the dialog handle as
// the third value. An index outside the vector compares as equal, so a stale item cannot read past
// its end.
int CALLBACK PlaceComponentSortCompare(LPARAM first, LPARAM second, LPARAM dialog) {
    PlaceDialog* s = DialogState<PlaceDialog>(reinterpret_cast<HWND>(dialog));
    if (!s || size_t(first) >= s->rows.size() || size_t(second) >= s->rows.size()) return 0;
    return ComparePlaceRows(s->rows[size_t(first)], s->rows[size_t(second)], TheGeometry.sort & kSortColumnMask,
                            (TheGeometry.sort & kSortDescending) != 0);
}

void SortList(HWND dialog) {
    // A sort word of 0 leaves the items in the order in which the rows were filled.
    if (TheGeometry.sort)
        ListView_SortItems(GetDlgItem(dialog, PLACE_COMPONENT_LIST), PlaceComponentSortCompare, LPARAM(dialog));
}

// Fills the component list (the library of the code, or the libraries
// matching a pattern); the row of the code is chosen, which generates it.
int ListComponents(HWND dialog, PlaceDialog* s, const char* pattern, int crossReference) {
    HWND list = GetDlgItem(dialog, PLACE_COMPONENT_LIST);
    int selected = -1;
    // This replaces the rows before the old items are deleted. In between, old items hold indexes
    // into the new rows, so nothing here may select an item until the list is filled again.
    int found = FillLibraryComponents(s->owner, s->preview, s->code, pattern, crossReference, s->rows, &selected);
    // Redrawing is off while the list is emptied, filled and sorted, so that long libraries do not
    // flicker; every path has to reach the matching TRUE below.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < s->rows.size(); i++) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(s->rows[i].column[0].c_str());
        item.lParam = LPARAM(i);
        // The insertion returns the item's real position, and the other columns are written there.
        int at = int(SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item)));
        for (int c = 1; c < kColumns; c++) {
            LVITEMA sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<char*>(s->rows[i].column[c].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(at), LPARAM(&sub));
        }
    }
    SortList(dialog);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    if (selected >= 0) {
        // Looked up only after the sort, because sorting changes the positions.
        const int item = ItemOfRow(list, size_t(selected));
        // Selecting sends LVN_ITEMCHANGED at once, so ChooseRow has already run, and has set the
        // code and the fields, when this call returns.
        ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, item, FALSE);
    }
    return found;
}

// A search of the libraries with a pattern: the list focused with what was
// found, or the box.
void SearchLibraries(HWND dialog, PlaceDialog* s, const std::string& pattern, int crossReference) {
    // The result counts what was found and decides between focus and message; the component list
    // has been refilled in both cases.
    if (ListComponents(dialog, s, pattern.c_str(), crossReference) > 0) {
        SetFocus(GetDlgItem(dialog, PLACE_COMPONENT_LIST));
        return;
    }
    PlayBeop();
    MessageBoxA(dialog, "No matching components could not be found.", "Place Component Error", MB_OK);
}

// The gate letters of the name combo: one entry per gate of the part.
void FillGates(HWND dialog, PlaceDialog* s, int highestGate) {
    HWND combo = GetDlgItem(dialog, COMPONENT_FIELD(0));
    // The name is read before the reset because emptying the combo also clears its edit part; it
    // is written back at the end.
    std::string name = GetFieldText(dialog, COMPONENT_FIELD(0), 255);
    s->filling = true;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // The last character of the name is replaced by each gate letter. "7400a" with a highest gate
    // of 1 gives "7400a" and "7400b"; with -1 the list stays empty and only the name is restored.
    for (int g = 0; g <= highestGate && !name.empty(); g++) {
        std::string entry = name.substr(0, name.size() - 1) + char('a' + g);
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(entry.c_str()));
    }
    SetDlgItemTextA(dialog, COMPONENT_FIELD(0), name.c_str());
    s->filling = false;
}

// The result is the letter itself, not its number: "7400b" gives 'b', and a name ending in a digit
// or capital gives 0 for no gate.
uint32_t GateOf(const std::string& name) {
    return !name.empty() && name.back() >= 'a' && name.back() <= 'z' ? uint32_t(name.back()) : 0;
}

// The gate of a reference id ending in a letter after "?" or a digit; -1
// for none.
int ReferenceGate(const std::string& reference) {
    const size_t n = reference.size();
    // "U?b" and "U12b" give 1, while "R12" gives -1. "Ub" also gives -1, since the letter must
    // follow "?" or a digit to count as a gate.
    if (n >= 2 && reference[n - 1] >= 'a' && reference[n - 1] <= 'z' &&
        (reference[n - 2] == '?' || IsDigit(reference[n - 2])))
        return reference[n - 1] - 'a';
    return -1;
}

// A library is taken for a cross-reference when its line in the library list contains a slash.
bool CrossReferenceRow(HWND dialog, uint32_t data) {
    const int row = SelectionRow(data);
    char text[512] = {};
    // The text must fit with its terminating zero, so 511 characters is the longest accepted; a
    // longer line counts as no cross-reference. The buffer starts zeroed, so a failed read ends as
    // an empty text and the answer false.
    if (row < 0 || SendDlgItemMessageA(dialog, PLACE_LIBRARY_LIST, LB_GETTEXTLEN, WPARAM(row), 0) >= LRESULT(sizeof text))
        return false;
    SendDlgItemMessageA(dialog, PLACE_LIBRARY_LIST, LB_GETTEXT, WPARAM(row), LPARAM(text));
    return std::string(text).find('/') != std::string::npos;
}

// A row of the component list chosen: its fields, a free reference and
// gate, and the pending component generated from it; a row of a
// cross-reference library only names the other side and is previewed.
void ChooseRow(HWND dialog, PlaceDialog* s, size_t index) {
    if (index >= s->rows.size()) return;
    const ComponentRow& row = s->rows[index];
    if (row.data < 0x8000) return;   // a title, group or comment row
    if (CrossReferenceRow(dialog, row.data)) {
        // Only field 9 changes and s->code keeps its value, so the component being placed stays
        // the same part with another name for its other side.
        s->filling = true;
        SetDlgItemTextA(dialog, COMPONENT_FIELD(9), row.column[1].c_str());
        s->filling = false;
        PlaceFields f = ReadFields(dialog);
        UpdatePendingComponent(s->owner, s->preview, f, s->code);
        PreviewLibraryComponent(s->preview, s->owner, s->preview, row.data, 0, BodyLayer(dialog, s));
        // The same fields go to the preview's own window with the code of the row, whereas the
        // update before it went to the owner with s->code. The pane can thus show the other side
        // while the document keeps its part.
        UpdatePendingComponent(s->preview, s->preview, f, row.data);
        RepaintPreview(s);
        return;
    }
    PlaceFields f;
    f.text[0] = row.column[1];
    f.text[8] = row.column[2];
    // The columns are "#", name, field 8, fields 1 to 7, then field 9. Field n therefore sits in
    // column 2 + n: field 1 in column 3, field 7 in column 9. InsertColumns sets the headers by
    // the same rule.
    for (int n = 1; n <= 7; n++) f.text[n] = row.column[2 + n];
    f.text[9] = row.column[10];
    const bool text = LibraryKindAt(s->owner, s->preview, row.data) == kEditorText;
    const int gate = ReferenceGate(row.column[3]);
    // For a text library the letter in the row's reference names the highest gate, and no gate is
    // asked for. For the others it names the gate itself: "U?b" passes 2 and 1, a reference
    // without a gate -1 and -2. StepReference keeps to the same pairs.
    if (text) AssignComponentReference(s->owner->ActiveDataFile, &f, gate, -1, 0);
    else AssignComponentReference(s->owner->ActiveDataFile, &f, gate < 0 ? -1 : gate + 1, gate < 0 ? -2 : gate, 0);
    s->filling = true;
    // Drops the gate entries of the part chosen before; an empty combo is how the flip box later
    // knows that there are no gates to keep.
    SendDlgItemMessageA(dialog, COMPONENT_FIELD(0), CB_RESETCONTENT, 0, 0);
    s->filling = false;
    ShowFields(dialog, s, f);
    // Must follow ShowFields, because the entries are built from the name now standing in the
    // combo.
    if (text) FillGates(dialog, s, gate);
    s->code = row.data;
    // A newly chosen part starts unflipped, which is why the call below passes the gate alone
    // without OptionBits.
    CheckDlgButton(dialog, PLACE_FLIP, BST_UNCHECKED);
    // The part is generated first and the fields are applied to it afterwards; the update relies
    // on the new s->code set above.
    PreviewLibraryComponent(s->owner, s->owner, s->preview, s->code, text ? GateOf(f.text[0]) : 0, BodyLayer(dialog, s));
    UpdatePendingComponent(s->owner, s->preview, f, s->code);
    RepaintPreview(s);
}

// The pending component generated again with the fields, gate and option
// bit as they stand.
void Regenerate(HWND dialog, PlaceDialog* s, uint32_t gate) {
    // The gate is the letter as GateOf returns it, or 0 for none. The fields come from the
    // controls, so callers that changed them must call ShowFields first.
    PlaceFields f = ReadFields(dialog);
    PreviewLibraryComponent(s->owner, s->owner, s->preview, s->code, gate | OptionBits(dialog, s), BodyLayer(dialog, s));
    UpdatePendingComponent(s->owner, s->preview, f, s->code);
    RepaintPreview(s);
}

void ListLibraryRow(HWND dialog, PlaceDialog* s, int row) {
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the component list has to be filled here. It goes by
    // s->code, which the caller sets beforehand.
    SendDlgItemMessageA(dialog, PLACE_LIBRARY_LIST, LB_SETCURSEL, WPARAM(row), 0);
    ListComponents(dialog, s, nullptr, 0);
}

// The library of the code's row listed and scrolled into view, its row
// left selected.
void ShowLibraryOf(HWND dialog, PlaceDialog* s, uint32_t code, bool fromOpening) {
    // One past the wanted row, so the last selection below, p - 1, is the row itself.
    const int p = SelectionRow(code) + 1;
    HWND libraries = GetDlgItem(dialog, PLACE_LIBRARY_LIST);
    const int count = int(SendMessageA(libraries, LB_GETCOUNT, 0, 0));
    // Selecting a row scrolls it into view. Rows outside the list are skipped, so the neighbours
    // can be tried at either end without a check by the caller.
    auto select = [&](int row) {
        if (row >= 0 && row < count) SendMessageA(libraries, LB_SETCURSEL, WPARAM(row), 0);
    };
    // The neighbours are selected first to bring them into view around the row. For row 5, p is 6:
    // on opening the order is 7, 6, 5, after a search 6, 4, 5.
    if (fromOpening) {
        select(p + 1);
        select(p);
    } else {
        select(p);
        if (p > 1) select(p - 2);
    }
    select(p - 1);
    // Set before the list is filled, since the filling finds the library and the row to select by
    // this code.
    s->code = code;
    ListComponents(dialog, s, nullptr, 0);
}

void SearchByName(HWND dialog, PlaceDialog* s) {
    // The name is cut to 63 characters before it is used as a pattern or looked up.
    std::string name = GetFieldText(dialog, COMPONENT_FIELD(0), 255).substr(0, 63);
    if (HasWildCards(name.c_str())) {
        SearchLibraries(dialog, s, name, 0);
        return;
    }
    uint32_t code = SelectLibraryComponent(s->owner, s->preview, name.c_str());
    // The code is unsigned, so this tests for 0, which means that no component has that name.
    if (code < 1) {
        PlayBeop();
        MessageBoxA(dialog, "The specified component could not be found.", "Place Component Error", MB_OK);
        return;
    }
    s->code = code;
    // A code that belongs to no listed library is kept, but there is no list to show for it, so
    // the fields stay as they are.
    if (SelectionRow(code) >= 0) ShowLibraryOf(dialog, s, code, false);
    PressTabKey(1);
}

// "Pattern:" and "SCH Symbol:": the search dialog with the field's text,
// then the libraries searched with its pattern.
void PatternSearch(HWND dialog, PlaceDialog* s, int crossReference) {
    const std::string text = GetFieldText(dialog, crossReference ? COMPONENT_FIELD(9) : COMPONENT_FIELD(0), 255);
    // EntryText carries the text into the search dialog and the pattern back out. lstrcpynA cuts a
    // long text to the buffer and always ends it with a zero.
    lstrcpynA(s->owner->EntryText, text.c_str(), sizeof s->owner->EntryText);
    POINT pointer;
    GetCursorPos(&pointer);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "PatternSearch", dialog, ParameterDialogProc,
                                     LPARAM(CMD_PLACE_COMPONENT));
    if (!crossReference) SetCursorPos(pointer.x, pointer.y);
    // The length is bounded by the buffer, so the text need not end in a zero for the copy to
    // stop.
    const std::string pattern(s->owner->EntryText, strnlen(s->owner->EntryText, sizeof s->owner->EntryText));
    // A cancelled or failed dialog and an empty pattern both leave the lists as they are.
    if (answer <= 0 || pattern.empty()) return;
    SearchLibraries(dialog, s, SearchPatternOf(pattern), crossReference);
}

// The reference spin: +1 up, -1 down, then the part generated again with
// the gate the step chose, so that the preview and the pending component
// show the gate the name and reference id now carry.
void StepReference(HWND dialog, PlaceDialog* s, int step) {
    PlaceFields f = ReadFields(dialog);
    const uint32_t gate = GateOf(f.text[0]);
    if (LibraryKindAt(s->owner, s->preview, s->code) == kEditorText) {
        // The combo holds one entry per gate, so four entries give a highest gate of 3, the same
        // number ChooseRow passes for a text library.
        const int entries = int(SendDlgItemMessageA(dialog, COMPONENT_FIELD(0), CB_GETCOUNT, 0, 0));
        AssignComponentReference(s->owner->ActiveDataFile, &f, entries - 1, -1, step);
    } else {
        // 'b' becomes 1 and passes 2 and 1. Without a gate, -2 leads to the pair -1 and -2, as in
        // ChooseRow.
        const int g = gate ? int(gate) - 'a' : -2;
        AssignComponentReference(s->owner->ActiveDataFile, &f, g + 1, g, step);
    }
    ShowFields(dialog, s, f);
    // The gate is read again from f, since the step may have changed the letter in the name.
    Regenerate(dialog, s, GateOf(f.text[0]));
}

// Fills the library list box `id` with the owner document's library rows.
int FillLibraryList(EditingWindow* owner, HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, LB_RESETCONTENT, 0, 0);
    for (const LibraryRow& row : LibraryListRows(owner->ActiveDataFile)) {
        // The data is attached at the index the box returns, so it stays with its text wherever
        // the box puts the line.
        int at = int(SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, LPARAM(row.text.c_str())));
        SendDlgItemMessageA(dialog, id, LB_SETITEMDATA, WPARAM(at), LPARAM(row.data));
    }
    return 1;
}

// ---- Layout

// The list follows the right edge; the buttons sit on the bottom line; the
// left panel's preview and the fields take the height and width left over.
void Layout(HWND dialog, PlaceDialog* s) {
    RECT client;
    GetClientRect(dialog, &client);
    int b, v;
    BaseUnits(dialog, &b, &v);
    HWND list = GetDlgItem(dialog, PLACE_COMPONENT_LIST);
    RECT l = ControlRect(dialog, PLACE_COMPONENT_LIST);
    const int right = client.right - b;
    // While a left edge is dragged the list keeps its width and the left panel takes the change;
    // otherwise the list keeps its left edge and its width changes.
    int left = s->sizingEdge < 0 ? right - (l.right - l.left) : l.left;
    // The left panel never gets narrower than 20 character widths, whatever the window size or the
    // stored geometry asks for.
    if (left < b * 20) left = b * 20;
    RECT e = ControlRect(dialog, DLG_ESCAPE);
    const int bw = e.right - e.left, bh = e.bottom - e.top;
    const int y = client.bottom - v / 2 - bh;
    // The right limit of the left panel, one character width before the list. The buttons, fields
    // and preview below are measured from it.
    const int panel = left - b;
    MoveChild(dialog, DLG_ESCAPE, right - bw, y, bw, bh);
    RECT c = ControlRect(dialog, PLACE_CONFIRM), m = ControlRect(dialog, PLACE_MODIFY_LIBRARIES), h = ControlRect(dialog, DLG_HIDE_HELP_TIPS),
         sv = ControlRect(dialog, PLACE_SAVE);
    MoveChild(dialog, PLACE_CONFIRM, c.left, y, c.right - c.left, bh);
    MoveChild(dialog, PLACE_MODIFY_LIBRARIES, panel - (m.right - m.left), y, m.right - m.left, bh);
    const int hw = h.right - h.left;
    MoveChild(dialog, DLG_HIDE_HELP_TIPS, left, y + v / 4, hw, h.bottom - h.top);
    const int sw = sv.right - sv.left;
    // Centred in the gap between the help box, which ends at left + hw, and the escape button,
    // which starts at right - bw.
    MoveChild(dialog, PLACE_SAVE, (left + hw + right - bw - sw) / 2, y, sw, bh);
    const int bottom = y - v / 2;
    MoveWindow(list, left, l.top, right - left, bottom - l.top, TRUE);
    // The vector may still be empty on a first run without a setting. The added zeros make
    // ReadGeometry treat it as unread until RecordGeometry has filled it.
    TheGeometry.rect.resize(5);
    TheGeometry.rect[4] = left;
    // The left panel, from the bottom up.
    RECT lib = ControlRect(dialog, PLACE_LIBRARY_LIST), flip = ControlRect(dialog, PLACE_FLIP), frame = ControlRect(dialog, PLACE_PREVIEW_FRAME);
    // Each control takes its place from the one below it: the library list stands on the bottom
    // line, the flip box on the list, and the preview frame takes what is left between its own top
    // and the flip box.
    const int libTop = bottom - (lib.bottom - lib.top);
    MoveChild(dialog, PLACE_LIBRARY_LIST, lib.left, libTop, panel - lib.left, lib.bottom - lib.top);
    const int flipTop = libTop - v / 4 - (flip.bottom - flip.top);
    MoveChild(dialog, PLACE_FLIP, flip.left, flipTop, panel - flip.left, flip.bottom - flip.top);
    MoveChild(dialog, PLACE_PREVIEW_FRAME, frame.left, frame.top, panel - frame.left, flipTop - v / 4 - frame.top);
    RECT spin = ControlRect(dialog, PLACE_REFERENCE_SPIN);
    const int spinWidth = spin.right - spin.left;
    MoveChild(dialog, PLACE_REFERENCE_SPIN, panel - spinWidth, spin.top, spinWidth, spin.bottom - spin.top);
    for (int id = COMPONENT_FIELD(0); id <= COMPONENT_FIELD(9); id++) {
        RECT f = ControlRect(dialog, id);
        // The reference field stops short of the spin beside it; the other fields reach the
        // panel's edge.
        const int edge = id == COMPONENT_FIELD(1) ? panel - spinWidth - b / 4 : panel;
        // 100 vertical units in pixels: with v at 16 this is 200.
        const int height = id == COMPONENT_FIELD(0) ? 100 * v / 8 : f.bottom - f.top;   // a combo's height is its drop-down's
        MoveChild(dialog, id, f.left, f.top, edge - f.left, height);
    }
    RECT bg = ControlRect(dialog, PLACE_BG_LAYER);
    MoveChild(dialog, PLACE_BG_LAYER, bg.left, bg.top, panel - bg.left, 100 * v / 8);
    // Comes after the frame control has been moved, since the pane copies the frame's rectangle.
    FollowFrame(dialog, s, true);
    InvalidateRect(dialog, nullptr, TRUE);
}

// ---- Opening and ending

std::vector<int> DefaultWidths(HWND dialog) {
    int u, v;
    BaseUnits(dialog, &u, &v);
    // With u at 8 the first widths are 26, 64 and 176 pixels. The count must equal kColumns.
    return {3 * u + 2, 8 * u, 22 * u, 6 * u, 12 * u, 12 * u, 12 * u, 12 * u, 12 * u, 12 * u, 8 * u};
}

void ReadGeometry(HWND dialog) {
    if (!TheGeometryRead || TheGeometry.rect.size() != 5 || TheGeometry.rect[2] == 0 || TheGeometry.rect[3] == 0) {
        TheGeometryRead = true;
        ListGeometry stored;
        // Read into a local copy, so a missing or unreadable setting leaves TheGeometry as it was.
        if (ReadListGeometry(kGeometryKey, 5, kColumns, &stored)) TheGeometry = stored;
    }
    // Scroll, sort and widths all zero count as nothing stored. Scroll and sort are reset together
    // with the widths, because both refer to the columns.
    bool any = TheGeometry.scroll || TheGeometry.sort;
    for (int w : TheGeometry.widths) any = any || w;
    if (!any || TheGeometry.widths.size() != size_t(kColumns)) {
        TheGeometry.scroll = 0;
        TheGeometry.sort = 0;
        TheGeometry.widths = DefaultWidths(dialog);
    }
}

void ApplyGeometry(HWND dialog) {
    const std::vector<int>& r = TheGeometry.rect;
    if (r.size() != 5) return;
    // Only the left edge moves and the right edge stays. Layout runs later and starts from this
    // left edge, so the stored split is taken over through the control itself.
    if (r[4] >= 120) {
        RECT l = ControlRect(dialog, PLACE_COMPONENT_LIST);
        MoveWindow(GetDlgItem(dialog, PLACE_COMPONENT_LIST), r[4], l.top, l.right - r[4], l.bottom - l.top, TRUE);
    }
    // Stored sizes below 240 by 180 are ignored and the dialog keeps the size and place it has.
    // The WM_SIZE sent here causes no layout, as the preview is not open yet.
    if (r[2] >= 240 && r[3] >= 180) SetWindowPos(dialog, nullptr, r[0], r[1], r[2], r[3], SWP_NOZORDER | SWP_NOACTIVATE);
}

void InsertColumns(HWND dialog, PlaceDialog* s) {
    HWND list = GetDlgItem(dialog, PLACE_COMPONENT_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ParameterNameFields names = ComponentParametersValues(Schematic(s) ? kEditorSchematic : kEditorPcb);
    // The headers follow the column order that ChooseRow reads; the last one names the other side,
    // a pattern for a schematic and a symbol for a board.
    std::string headers[kColumns] = {"#", Schematic(s) ? "Symbol" : "Pattern", names.text[8], names.text[1]};
    for (int n = 2; n <= 7; n++) headers[2 + n] = names.text[n];
    headers[10] = Schematic(s) ? "Pattern" : "Symbol";
    for (int c = 0; c < kColumns; c++) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(headers[c].c_str());
        column.cx = TheGeometry.widths[size_t(c)];
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(c), LPARAM(&column));
    }
    // The scroll can be applied only once the columns exist and give the list its width.
    if (TheGeometry.scroll) ListView_Scroll(list, TheGeometry.scroll, 0);
}

void FillBodyLayers(HWND dialog, PlaceDialog* s) {
    Cell* document = s->owner->ActiveDataFile;
    FillLayerCombo(dialog, PLACE_BG_LAYER, document, ~6);
    // A stored body layer is chosen by its number among the listed layers.
    Cell* place = FindHeaderRecord(document, kHeaderKeyPlaceComponent);
    Cell* bg = place ? FindSubCell(place, 1) : nullptr;
    // Without a stored layer the selection FillLayerCombo made stays.
    if (!bg) return;
    HWND combo = GetDlgItem(dialog, PLACE_BG_LAYER);
    const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        auto* record = reinterpret_cast<Cell*>(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0));
        if (record && int(record->value) == int(bg->a.i)) SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
    }
}

void InitDialog(HWND dialog, PlaceDialog* s) {
    SetDialogIcon(dialog);
    // The owner's record as the window data: the search and library
    // dialogs, and the preview's mouse, find the document through it.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s->owner));
    Cell* document = s->owner->ActiveDataFile;
    ParameterNameFields names = ComponentParametersValues(Schematic(s) ? kEditorSchematic : kEditorPcb);
    for (int n = 3; n <= 8; n++) SetDlgItemTextA(dialog, COMPONENT_LABEL(n), names.text[n].c_str());
    if (Schematic(s)) {
        SetDlgItemTextA(dialog, COMPONENT_LABEL(0), "Symbol:");
        SetDlgItemTextA(dialog, COMPONENT_LABEL(9), "PCB Pattern:");
        SetDlgItemTextA(dialog, PLACE_FLIP, "Use alternate schematic symbol type");
        FillBodyLayers(dialog, s);
    } else {   // no body layer: the preview takes its row
        EnableWindow(GetDlgItem(dialog, PLACE_BG_LAYER), FALSE);
        RECT bg = ControlRect(dialog, PLACE_BG_LAYER), frame = ControlRect(dialog, PLACE_PREVIEW_FRAME);
        MoveChild(dialog, PLACE_PREVIEW_FRAME, frame.left, bg.top, frame.right - frame.left, frame.bottom - bg.top);
    }
    // The order matters from here: the geometry gives the widths for the columns and the split for
    // the layout, and the preview pane is opened over the frame before Layout fits both together.
    ReadGeometry(dialog);
    ApplyGeometry(dialog);
    InsertColumns(dialog, s);
    FillLibraryList(s->owner, dialog, PLACE_LIBRARY_LIST);
    OpenPreview(dialog, s);
    Layout(dialog, s);
    PlaceFields f;
    int32_t code = -1;
    if (ReadPendingComponentFields(document, &f, &code)) {
        // A pending component with a negative code counts as code 0, so that a negative code below
        // means that none was read.
        if (code < 0) code = 0;
        // The stored reference is stepped on by one, so that opening the dialog again offers the
        // next one.
        AssignComponentReference(document, &f, -2, -2, 1);
        ShowFields(dialog, s, f);
    }
    if (code < 0) {
        // With nothing pending the first library is listed.
        s->code = SelectionCodeOf(0, 0);
        ListLibraryRow(dialog, s, 0);
    } else if (SelectionRow(uint32_t(code)) < 0) {
        s->code = 0;   // not from a listed library: the pending component alone
        UpdatePendingComponent(s->owner, s->preview, ReadFields(dialog), 0);
        RepaintPreview(s);
    } else {
        ShowLibraryOf(dialog, s, uint32_t(code), true);
    }
    // The box says "hide", while the bit 0x8000 means that the tips are shown, so the two are
    // opposites; each click on the box flips the bit.
    if (!(s->owner->OptionFlags & 0x8000)) CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, BST_CHECKED);
    RegisterHoverHelp(dialog, 1);
    // Nothing has been moved yet; the end of a move or resize enables it.
    EnableWindow(GetDlgItem(dialog, PLACE_SAVE), FALSE);
    FocusControl(dialog, PLACE_CONFIRM);
    SetFocus(GetDlgItem(dialog, COMPONENT_FIELD(0)));
    // In a read only document parts can be looked at but not placed.
    if (CheckReadOnly(document, kReadOnlySilently)) EnableWindow(GetDlgItem(dialog, PLACE_CONFIRM), FALSE);
}

void RecordGeometry(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    RECT l = ControlRect(dialog, PLACE_COMPONENT_LIST);
    // The sort word is not gathered here, because a click on a column header writes it to
    // TheGeometry directly.
    TheGeometry.rect = {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), int(l.left)};
    HWND list = GetDlgItem(dialog, PLACE_COMPONENT_LIST);
    TheGeometry.widths.clear();
    for (int c = 0; c < kColumns; c++) TheGeometry.widths.push_back(ListView_GetColumnWidth(list, c));
    TheGeometry.scroll = GetScrollPos(list, SB_HORZ);
}

// The geometry is taken while the window still exists. The preview pointer is cleared after the
// pane is closed, so that later size and move messages do not touch it.
void EndPlaceDialog(HWND dialog, PlaceDialog* s, INT_PTR answer) {
    RecordGeometry(dialog);
    RegisterHoverHelp(dialog, 0);
    ClosePreviewPane(s->preview);
    s->preview = nullptr;
    EndDialog(dialog, answer);
}

void Save(HWND dialog) {
    PlayBeop();
    const int answer = MessageBoxA(dialog, SaveSetupQuestion("Place Component").c_str(), "Save Setup Warning", MB_YESNOCANCEL);
    // No and Cancel both leave the setting unwritten and the button enabled.
    if (answer != IDYES) return;
    RecordGeometry(dialog);
    SaveListGeometry(kGeometryKey, TheGeometry);
    EnableWindow(GetDlgItem(dialog, PLACE_SAVE), FALSE);
}

void Confirm(HWND dialog, PlaceDialog* s) {
    // The check covers the first 23 characters. On an illegal one the dialog stays open with all
    // fields kept.
    std::string reference = GetFieldText(dialog, COMPONENT_FIELD(1), 255).substr(0, 23);
    if (!IsValidReferenceId(reference.c_str())) {
        PlayBeop();
        MessageBoxA(dialog,
                    "The Reference ID field contains an illegal\ncharacter.\n\nOnly alphabetic characters and "
                    "numbers\nare allowed.  Blanks, tabs, and special\ncharacters are not.",
                    "Invalid Reference ID", MB_OK);
        return;
    }
    // Nothing is handed over here: every change of a field has already gone into the document's
    // pending component.
    EndPlaceDialog(dialog, s, 1);
}

// Enter acts by the control that has the focus.
void OnEnter(HWND dialog, PlaceDialog* s) {
    HWND focus = GetFocus();
    HWND combo = GetDlgItem(dialog, COMPONENT_FIELD(0));
    const int id = focus ? GetDlgCtrlID(focus) : 0;
    // The focus is normally in the combo's edit control, a child with an id of its own, so the
    // parent is compared as well.
    if (focus && (focus == combo || GetParent(focus) == combo)) {   // the combo's edit part (1001) too
        SearchByName(dialog, s);
    } else if (id == PLACE_COMPONENT_LIST) {
        PressTabKey(2);
    } else if (id == COMPONENT_FIELD(9)) {
        const std::string text = GetFieldText(dialog, COMPONENT_FIELD(9), 255).substr(0, 63);
        if (HasWildCards(text.c_str())) SearchLibraries(dialog, s, text, 1);
        else PressTabKey(1);
    } else {   // the other fields, the library list, the preview
        PressTabKey(1);
    }
}

void OnCommand(HWND dialog, PlaceDialog* s, int id, int notice) {
    // The name combo is left out: typing a name changes nothing until Enter looks it up.
    if (id > COMPONENT_FIELD(0) && id <= COMPONENT_FIELD(9) && notice == EN_CHANGE) {
        HWND edit = GetDlgItem(dialog, id);
        // The modify flag is set by typing and cleared by SetWindowText, so together with filling
        // it lets only the user's own edits through. It is cleared again to catch the next one.
        if (!s->filling && SendMessageA(edit, EM_GETMODIFY, 0, 0)) {
            SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
            UpdatePendingComponent(s->owner, s->preview, ReadFields(dialog), s->code);
            RepaintPreview(s);
        }
        return;
    }
    switch (id) {
    case PLACE_LIBRARY_LIST:
        if (notice == LBN_SELCHANGE) {
            const int row = int(SendDlgItemMessageA(dialog, PLACE_LIBRARY_LIST, LB_GETCURSEL, 0, 0));
            // Item 0 within the library stands for no particular component, only for the library
            // of the row.
            s->code = SelectionCodeOf(row, 0);
            ListComponents(dialog, s, nullptr, 0);
        }
        return;
    case COMPONENT_FIELD(0):
        if (notice == CBN_SELCHANGE && !s->filling) {
            HWND combo = GetDlgItem(dialog, COMPONENT_FIELD(0));
            const int index = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
            const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
            // With a single entry there is no other gate to change to.
            if (index < 0 || count < 2) return;
            char entry[256];
            // During CBN_SELCHANGE the edit part still shows the old name, so the new one is taken
            // from the list. The entries are built from names of at most 255 characters and fit
            // the buffer.
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(entry));
            PlaceFields f = ReadFields(dialog);
            f.text[0] = entry;
            // Picking the second of four entries passes 3 and 1, with no step, and the part is
            // then generated with gate 'b'.
            AssignComponentReference(s->owner->ActiveDataFile, &f, count - 1, index, 0);
            ShowFields(dialog, s, f);
            Regenerate(dialog, s, uint32_t('a' + index));
        }
        return;
    case PLACE_FLIP: {
        HWND combo = GetDlgItem(dialog, COMPONENT_FIELD(0));
        const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        int index = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        // No selected entry counts as the first gate; an empty combo passes 0 for a part without
        // gates.
        if (index < 0) index = 0;
        Regenerate(dialog, s, count > 0 ? uint32_t('a' + index) : 0);
        return;
    }
    case COMPONENT_LABEL(0): PatternSearch(dialog, s, 0); return;
    case COMPONENT_LABEL(9): PatternSearch(dialog, s, 1); return;
    case PLACE_MODIFY_LIBRARIES: {
        // The preview pane is a window of its own laid over the dialog, which
        // a window manager may keep above the library files dialog: it is
        // hidden while that dialog is up, so that it covers none of it.
        HWND pane = s->preview && s->preview->Frame ? Hwnd(s->preview->Frame) : nullptr;
        if (pane) ShowWindow(pane, SW_HIDE);
        DialogBoxParamA(GetModuleHandleA(nullptr), "SetupLibraryFiles", dialog, SetupLibraryFilesProc,
                        LPARAM(CMD_SETUP_LIBRARY_FILES));
        // Shown again without being activated, so the focus stays in the dialog.
        if (pane) ShowWindow(pane, SW_SHOWNOACTIVATE);
        FillLibraryList(s->owner, dialog, PLACE_LIBRARY_LIST);
        return;
    }
    case DLG_HIDE_HELP_TIPS: s->owner->OptionFlags ^= 0x8000; return;
    case DLG_CONFIRM: OnEnter(dialog, s); return;
    case PLACE_CONFIRM: Confirm(dialog, s); return;
    case PLACE_SAVE: Save(dialog); return;
    case DLG_ESCAPE:
    case IDCANCEL: EndPlaceDialog(dialog, s, 0); return;
    default: return;
    }
}

BOOL OnNotify(HWND dialog, PlaceDialog* s, const NMHDR* header) {
    if (header->idFrom != PLACE_COMPONENT_LIST) return FALSE;
    HWND list = header->hwndFrom;
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        // Only the change from unselected to selected counts. Focus changes and the row losing its
        // selection arrive here too and would otherwise generate the part again.
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
            ChooseRow(dialog, s, size_t(change->lParam));
        return TRUE;
    }
    case NM_CLICK: {   // anywhere on a row, also right of its first column
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(list, &p);
        // One row more than fit completely, so that a partly visible last row can be clicked too.
        const int top = ListView_GetTopIndex(list), last = top + ListView_GetCountPerPage(list) + 1;
        for (int i = top; i <= last && i < ListView_GetItemCount(list); i++) {
            RECT r;
            if (ListView_GetItemRect(list, i, &r, LVIR_BOUNDS) && p.y >= r.top && p.y < r.bottom) {
                // This only selects; the part is generated through the LVN_ITEMCHANGED it causes.
                // A click on the row already selected therefore does nothing more.
                ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                break;
            }
        }
        return TRUE;
    }
    case LVN_COLUMNCLICK:
        TheGeometry.sort = NextListSortWord(TheGeometry.sort, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        // Sorted directly and not through SortList, which skips a word of 0; here 0 sorts by
        // column 0 ascending.
        ListView_SortItems(list, PlaceComponentSortCompare, LPARAM(dialog));
        return TRUE;
    default: return FALSE;
    }
}

void DrawBodyLayer(const DRAWITEMSTRUCT* draw) {
    // An empty combo asks for its selection field to be drawn with item -1, which has no data to
    // read.
    if (int(draw->itemID) < 0) return;
    auto* record = reinterpret_cast<Cell*>(draw->itemData);
    DrawLayerEntry(draw, record != nullptr, record ? LayerScreenColour(record) : 0);
}

// Messages can arrive before WM_INITDIALOG has stored the state, so each case that needs s checks
// it first.
INT_PTR CALLBACK PlaceComponentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PlaceDialog* s = DialogState<PlaceDialog>(dialog);
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<PlaceDialog*>(lParam);
        // Stored before InitDialog, because filling the lists there sends notifications that come
        // back to this procedure.
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
        InitDialog(dialog, s);
        // FALSE keeps the focus that InitDialog has set; TRUE would let the dialog manager move
        // it.
        return FALSE;
    // For an owner drawn combo this comes before WM_INITDIALOG, so it must work without the state.
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlID != PLACE_BG_LAYER) return FALSE;
        item->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    }
    case WM_DRAWITEM:
        if (wParam != PLACE_BG_LAYER) return FALSE;
        DrawBodyLayer(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_NOTIFY: return s ? OnNotify(dialog, s, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_VSCROLL:
        if (s && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, PLACE_REFERENCE_SPIN)) {
            // The other scroll codes, such as the one that ends a click, are ignored, so one click
            // is one step.
            if (LOWORD(wParam) == SB_LINEUP) StepReference(dialog, s, 1);
            else if (LOWORD(wParam) == SB_LINEDOWN) StepReference(dialog, s, -1);
        }
        return TRUE;
    case kMsgPreviewWheel:
        if (s) WheelPreview(s, wParam);
        return TRUE;
    case WM_SIZING:
        // WM_SIZING names the dragged edge, which WM_SIZE does not, so it is kept for the Layout
        // calls that follow.
        if (s) s->sizingEdge = wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT ? -1 : 1;
        return FALSE;
    case WM_SIZE:
        if (s && s->preview) Layout(dialog, s);
        return TRUE;
    case WM_MOVE:
        if (s && s->preview) {
            // Dragging a left or top edge also moves the window, so a move within a resize needs
            // the full layout; a plain move only takes the pane along.
            if (s->sizingEdge) Layout(dialog, s);
            else FollowFrame(dialog, s, false);
        }
        return TRUE;
    // Sent after a move as well as a resize, so either one makes the geometry worth saving.
    case WM_EXITSIZEMOVE:
        if (s) {
            s->sizingEdge = 0;
            RecordGeometry(dialog);
            EnableWindow(GetDlgItem(dialog, PLACE_SAVE), TRUE);
        }
        return TRUE;
    case WM_COMMAND:
        if (!s) break;
        OnCommand(dialog, s, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default: break;
    }
    return FALSE;
}

}  // namespace

int OpenPlaceComponentDialog(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    // The dialog is modal, so the state on this stack outlives every message that uses it.
    PlaceDialog state{window};
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "PlaceComponent", frame, PlaceComponentProc,
                                     LPARAM(&state));
    // A cancelled dialog answers 0 and one that could not be created -1; both come back as 0, and
    // only a confirmed component gives 1.
    return answer > 0 ? 1 : 0;
}
