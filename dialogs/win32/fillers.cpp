// The named list and combo fillers. See fillers.h.
#include "dialogs/win32/fillers.h"

#include "core/datafile.h"
#include "core/items.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "resources/dialogs.rh"
#include "resources/layercombo.rh"

namespace {

// Fills dialog combo boxes and list boxes, and reads or sets the layer choice in a combo. Most
// fillers build a ListFill on the stack and pass it to Put, which empties the control, adds the
// strings with their item data and then selects. The combo readers cast that item data back to a
// record pointer, so they fit only combos filled with records. The file and key lists go straight
// to a list box and set no item data.
bool IsCombo(HWND control) {
    char name[32] = {};
    GetClassNameA(control, name, sizeof name);
    // If the class name can't be read, the buffer stays empty and the control is treated as a list
    // box.
    return lstrcmpiA(name, "ComboBox") == 0;
}

// Puts the entries into the control with what each stands for as its data.
int Put(HWND dialog, int id, const ListFill& fill, int ok) {
    // Messages are sent only when the entries were built and the control exists; otherwise the old
    // contents stay and the answer is 0.
    HWND control = dialog ? GetDlgItem(dialog, id) : nullptr;
    if (!ok || !control) return 0;
    bool combo = IsCombo(control);
    SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const ListEntry& e : fill.entries) {
        // The control answers with the index it gave the string, which in a sorted control need
        // not be the last one, so the data below lands on the right entry.
        LRESULT at = SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
        // A record takes precedence over the number. Only its address is stored, so the record
        // must outlive the entry in the control.
        LPARAM data = e.record ? reinterpret_cast<LPARAM>(e.record) : LPARAM(e.data);
        SendMessageA(control, combo ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(at), data);
    }
    if (combo) {
        SendMessageA(control, CB_SETCURSEL, WPARAM(fill.selection), 0);
    } else if (GetWindowLongA(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        // LB_SETCURSEL works only on single-selection list boxes, so here each chosen index is
        // switched on by itself.
        for (int index : fill.selected) SendMessageA(control, LB_SETSEL, TRUE, LPARAM(index));
    } else {
        SendMessageA(control, LB_SETCURSEL, WPARAM(fill.selection), 0);
    }
    return 1;
}

int PutFixed(HWND dialog, int id, const char* const* names, int count, int selection) {
    ListFill fill;
    // Put takes the fill by reference, and the argument that fills it is evaluated before Put's
    // body runs, so Put sees the finished entries. The other fillers rely on this too.
    return Put(dialog, id, fill, FixedListEntries(names, count, selection, &fill));
}

}  // namespace

int FillLayerList(HWND dialog, int id, Cell* head) { return FillLayerNumberList(dialog, id, head, 0); }

int FillLayerNumberList(HWND dialog, int id, Cell* head, int withNumbers) {
    ListFill fill;
    return Put(dialog, id, fill, LayerListEntries(head, withNumbers, &fill));
}

int FillLayerListSelected(HWND dialog, int id, Cell* head, Cell* record, uint8_t tag) {
    ListFill fill;
    return Put(dialog, id, fill, LayerListSelectedEntries(head, record, tag, &fill));
}

int FillBlockLayerList(HWND dialog, int id, Cell* head) {
    ListFill fill;
    return Put(dialog, id, fill, BlockLayerEntries(head, &fill));
}

int FillRouteLayerList(HWND dialog, int id, Cell* head) {
    ListFill fill;
    return Put(dialog, id, fill, RouteLayerEntries(head, &fill));
}

int FillLayerCombo(HWND dialog, int id, Cell* head, int layer) {
    ListFill fill;
    return Put(dialog, id, fill, LayerComboEntries(head, layer, &fill));
}

int FillItemLayerCombo(HWND dialog, Cell* head, int layer) { return FillLayerCombo(dialog, LAYER_COMBO, head, layer); }

int GetLayerComboSelection(HWND dialog, int id) {
    if (!dialog) return 0;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return -1;
    LRESULT s = SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (s == CB_ERR) return -1;
    // The item data is trusted to be a Cell pointer or null. A combo filled by index, such as the
    // unit combo, must not be read this way.
    auto* record = reinterpret_cast<Cell*>(SendMessageA(control, CB_GETITEMDATA, WPARAM(s), 0));
    return record ? record->value : 0;
}

// Unlike GetLayerComboSelection, a null dialog also gives -1, so 0 can only come from a record
// whose value is 0.
int GetItemLayerCombo(HWND dialog) {
    HWND control = dialog ? GetDlgItem(dialog, LAYER_COMBO) : nullptr;
    if (!control) return -1;
    LRESULT s = SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (s == CB_ERR) return -1;
    auto* record = reinterpret_cast<Cell*>(SendMessageA(control, CB_GETITEMDATA, WPARAM(s), 0));
    return record ? record->value : -1;
}

int SelectItemLayerCombo(HWND dialog, int layer) {
    HWND control = dialog ? GetDlgItem(dialog, LAYER_COMBO) : nullptr;
    if (!control) return -1;
    LRESULT count = SendMessageA(control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        auto* record = reinterpret_cast<Cell*>(SendMessageA(control, CB_GETITEMDATA, WPARAM(i), 0));
        // Entries without a record are passed over, so asking for layer 0 doesn't pick "None"
        // unless a record really has the value 0.
        if (record && record->value == layer) {
            SendMessageA(control, CB_SETCURSEL, WPARAM(i), 0);
            return int(i);
        }
    }
    // An index of -1 clears the selection, so an earlier choice doesn't stay on show when the
    // layer isn't found.
    SendMessageA(control, CB_SETCURSEL, WPARAM(-1), 0);
    return -1;
}

int FillSignalCombo(HWND dialog, int id, Cell* head, Cell* current) {
    ListFill fill;
    return Put(dialog, id, fill, SignalComboEntries(head, current, &fill));
}

int FillFontCombo(HWND dialog, Cell* head, int font) {
    ListFill fill;
    // The result is held back because the records have to be cleared before Put runs; with a null
    // record Put stores e.data instead.
    int ok = FontComboEntries(head, font, &fill);
    // Document fonts stand for their number, not their record.
    for (ListEntry& e : fill.entries) e.record = nullptr;
    return Put(dialog, ITEM_FONT_COMBO, fill, ok);
}

int FillUnitCombo(EditingWindow* window, HWND dialog, int id, int index) {
    if (!window) return 0;
    ListFill fill;
    // The item data is the unit's index in the window's table, so it identifies the unit wherever
    // the control places the string.
    for (int i = 0; i < UnitTableCount(window); i++) fill.entries.push_back({UnitLongName(window->UnitsTable[i].name, 0), nullptr, i});
    fill.selection = index;
    return Put(dialog, id, fill, 1);
}

int FillOriginCombo(HWND dialog, int index) { return PutFixed(dialog, ITEM_ORIGIN_COMBO, kOriginNames, 3, index); }
int FillMirrorAxisCombo(HWND dialog, int id, int index) { return PutFixed(dialog, id, kMirrorAxisNames, 3, index); }
// The mask keeps the index within the eight names: a style of 10 selects entry 2.
int FillFillStyleCombo(HWND dialog, int id, int style) { return PutFixed(dialog, id, kFillStyleNames, 8, style & 7); }
// Only the low two bits choose among the four names, so a style of 6 selects entry 2.
int FillLineStyleCombo(HWND dialog, int id, int style) { return PutFixed(dialog, id, kLineStyleNames, 4, style & 3); }
int FillPadTypeCombo(HWND dialog, int index) { return PutFixed(dialog, ITEM_PAD_TYPE_COMBO, kPadTypeNames, 8, index); }
int FillTextAnchorCombo(HWND dialog, int anchor) {
    // The low four bits choose among the 16 names; an anchor of 19 selects entry 3.
    return PutFixed(dialog, ITEM_TEXT_ANCHOR_COMBO, kAnchorCodeNames, 16, anchor & 15);
}
int FillTextMirrorCombo(HWND dialog, int flag) { return PutFixed(dialog, ITEM_TEXT_MIRROR_COMBO, kTextMirrorNames, 2, flag ? 1 : 0); }
int FillTextStyleCombo(HWND dialog, int index) { return PutFixed(dialog, ITEM_TEXT_STYLE_COMBO, kTextStyleNames, 16, index); }

int ListFilesInFolder(HWND dialog, int id, const char* folder, const char* pattern) {
    // Clearing comes before the search, so names from an earlier folder don't remain when nothing
    // is found.
    SendDlgItemMessageA(dialog, id, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    int found = FilesInFolder(folder, pattern, &names);
    for (const std::string& name : names)
        SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    return found;
}

// The list isn't cleared first, so a second call on the same control adds the names again.
int FillKeystrokeKeyList(HWND dialog, int id) {
    for (const std::string& name : KeystrokeKeyNames())
        SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    return 1;
}
