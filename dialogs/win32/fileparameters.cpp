// FileParametersProc: the "Setup Parameters" tabs on real controls. The
// values come from and go to fileparameters.h through a FileParamFields
// record; the procedure shows and hides the tabs' controls, applies the
// unit presets, fills each colour field with the colour its text holds and
// runs the colour chooser on a click, opens the layer table and the
// library files dialog, and reports a refused field by showing its tab.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "core/win32/handles.h"
#include "dialogs/fileparameters.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/setupdialogs.rh"

namespace {

// Runs a tabbed dialog on one heap record, kept in DWLP_USER from WM_INITDIALOG to WM_DESTROY.
// Values pass from ReadFileParameters through WriteControls into the controls and return through
// ReadControls only on confirmation, when ConfirmFileParameters accepts or refuses them; escaping
// reads nothing back. Tables of member pointers pair values with control ids, so that writing and
// reading walk the same rows. A tab is no window of its own but a block of control ids, and the
// block shown must be hidden before another appears. Handlers that need the record test it first,
// since messages can arrive before it exists.
struct FileParamsDialog {
    FileParamFields fields;
    // An entry's position here is its index in the tab control, while its t is the number of its
    // block of controls. The two may differ, so code that goes from one to the other has to look
    // it up in this list.
    std::vector<FileParamTab> tabs;
    int shown = 0;   // the tab number t shown
};

// The selected entry of a combo box, by the index in its ListFill that
// each entry carries; -1 for none.
void ReadSelection(HWND dialog, int id, ListFill* fill) {
    LRESULT s = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_ERR is turned into -1 data, which the range test below then reads as no selection. The
    // entries must still be those the combo box was filled from, or the index would name another
    // one.
    LRESULT data = s == CB_ERR ? -1 : SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, WPARAM(s), 0);
    fill->selection = data >= 0 && size_t(data) < fill->entries.size() ? int(data) : -1;
}

// ---- Draw Modes: each radio group's first button (value 0), and the check boxes
struct RadioGroup {
    // Names a field without tying the row to one record, so the same table serves for writing and
    // for reading.
    int DrawModeFields::*group;
    // The group's other three buttons must have the next three ids, because the loops address them
    // as first + k.
    int first;
};
const RadioGroup kDrawRadios[] = {{&DrawModeFields::lines, FILEPARAM_LINES_CENTERLINE},
                                  {&DrawModeFields::fills, FILEPARAM_FILLS_DEFAULT},
                                  {&DrawModeFields::pads, FILEPARAM_PADS_OUTLINE},
                                  {&DrawModeFields::text, FILEPARAM_TEXT_DISABLED}};
struct DrawCheck {
    bool DrawModeFields::*box;
    int id;
};
const DrawCheck kDrawChecks[] = {
    {&DrawModeFields::trackSignalNames, FILEPARAM_TRACK_SIGNAL_NAMES},
    {&DrawModeFields::trackEndpoints, FILEPARAM_TRACK_ENDPOINTS},
    {&DrawModeFields::arcCenterPoints, FILEPARAM_ARC_CENTER_POINTS},
    {&DrawModeFields::padPinNumbers, FILEPARAM_PAD_PIN_NUMBERS},
    {&DrawModeFields::padSignalNames, FILEPARAM_PAD_SIGNAL_NAMES},
    {&DrawModeFields::textReferencePoints, FILEPARAM_TEXT_REFERENCE_POINTS},
    {&DrawModeFields::componentReferencePoints, FILEPARAM_COMPONENT_REFERENCE_POINTS},
    {&DrawModeFields::topDownDraw, FILEPARAM_TOP_DOWN_DRAW},
    {&DrawModeFields::angleDistanceReadout, FILEPARAM_ANGLE_DISTANCE_READOUT},
};

void WriteDrawModes(HWND dialog, const DrawModeFields& f) {
    // A value of 2 checks the button first + 2 and unchecks the other three. A value outside 0 to
    // 3 leaves the whole group unchecked.
    for (const RadioGroup& g : kDrawRadios)
        for (int k = 0; k < 4; k++) Check(dialog, g.first + k, f.*g.group == k);
    for (const DrawCheck& c : kDrawChecks) Check(dialog, c.id, f.*c.box);
}

void ReadDrawModes(HWND dialog, DrawModeFields* f) {
    for (const RadioGroup& g : kDrawRadios) {
        // 0 stands unless a later button is checked, so the first button needs no test and a group
        // with none checked also reads as 0.
        f->*g.group = 0;
        for (int k = 1; k < 4; k++)
            if (Checked(dialog, g.first + k)) f->*g.group = k;
    }
    for (const DrawCheck& c : kDrawChecks) f->*c.box = Checked(dialog, c.id);
}

// ---- Clearances
struct ClearanceControl {
    std::string ClearanceFields::*text;
    int id;
};
// A new row is enough to carry a clearance both ways, since WriteControls and ReadControls both
// loop over this table. The texts move as they are and reach ConfirmFileParameters unparsed.
const ClearanceControl kClearanceControls[] = {
    {&ClearanceFields::floodLineSize, FILEPARAM_FLOOD_LINE_SIZE},
    {&ClearanceFields::floodToLineClearance, FILEPARAM_FLOOD_TO_LINE_CLEARANCE},
    {&ClearanceFields::floodToPadClearance, FILEPARAM_FLOOD_TO_PAD_CLEARANCE},
    {&ClearanceFields::crossHatchGridSpacing, FILEPARAM_CROSS_HATCH_GRID_SPACING},
    {&ClearanceFields::ratnestLineSize, FILEPARAM_RATNEST_LINE_SIZE},
    {&ClearanceFields::lineToLineClearance, FILEPARAM_LINE_TO_LINE_CLEARANCE},
    {&ClearanceFields::lineToPadClearance, FILEPARAM_LINE_TO_PAD_CLEARANCE},
    {&ClearanceFields::padToPadClearance, FILEPARAM_PAD_TO_PAD_CLEARANCE},
    {&ClearanceFields::maskPadSwell, FILEPARAM_MASK_PAD_SWELL},
    {&ClearanceFields::pastePadShrink, FILEPARAM_PASTE_PAD_SHRINK},
    {&ClearanceFields::planePadSwell, FILEPARAM_PLANE_PAD_SWELL},
    {&ClearanceFields::planeHoleSwell, FILEPARAM_PLANE_HOLE_SWELL},
    {&ClearanceFields::solidFillLineSize, FILEPARAM_SOLID_FILL_LINE_SIZE},
};

// ---- General: the colour fields, static texts that hold eight hex digits
struct ColourControl {
    std::string GeneralFields::*text;
    int id;
};
// The same four ids also stand in IsColourField and in the WM_COMMAND cases of the dialog
// procedure. A further colour field has to be added in all three places to be filled, drawn and
// clickable.
const ColourControl kColourControls[] = {
    {&GeneralFields::gridDotColor, FILEPARAM_GRID_DOT_COLOR},
    {&GeneralFields::backgroundColor, FILEPARAM_BACKGROUND_COLOR},
    {&GeneralFields::hilightColor, FILEPARAM_HILIGHT_COLOR},
    {&GeneralFields::attentionColor, FILEPARAM_ATTENTION_COLOR},
};

// The units fields and their presets' radio buttons.
void WriteUnitFields(HWND dialog, const UnitsFields& u) {
    SetFieldText(dialog, FILEPARAM_BASIC_UNIT, u.basicUnit.c_str());
    SetFieldText(dialog, FILEPARAM_UNITS_TABLE, u.unitsTable.c_str());
    // One flag opens or locks both fields together. Choosing a preset can change it, so it is
    // applied here on every write and not just when the dialog opens.
    Enable(dialog, FILEPARAM_BASIC_UNIT, u.unitFieldsEnabled);
    Enable(dialog, FILEPARAM_UNITS_TABLE, u.unitFieldsEnabled);
}

void WriteControls(HWND dialog, const FileParamFields& f) {
    WriteDrawModes(dialog, f.drawModes);
    for (const ClearanceControl& c : kClearanceControls) SetFieldText(dialog, c.id, (f.clearances.*c.text).c_str());
    const DefaultsFields& d = f.defaults;
    // The combo box items hold only indexes into viaLayer, and drawing looks the entries up later,
    // so the record has to live as long as the controls do. The same goes for the background
    // layer.
    FillListControl(dialog, FILEPARAM_LAYER_NAME, d.viaLayer);
    SetFieldText(dialog, FILEPARAM_VIA_PAD_SIZE, d.viaPadSize.c_str());
    SetFieldText(dialog, FILEPARAM_VIA_HOLE_SIZE, d.viaHoleSize.c_str());
    SetFieldText(dialog, FILEPARAM_BODY_SIZE, d.bodySize.c_str());
    FillListControl(dialog, FILEPARAM_BACKGROUND_LAYER, d.backgroundLayer);
    Enable(dialog, FILEPARAM_BACKGROUND_LAYER_LABEL, d.backgroundLayerEnabled);
    Enable(dialog, FILEPARAM_BACKGROUND_LAYER, d.backgroundLayerEnabled);
    const UnitsFields& u = f.units;
    WriteUnitFields(dialog, u);
    // Each button is set on its own, so exactly the one matching the preset ends up checked.
    Check(dialog, FILEPARAM_CUSTOM, u.preset == kUnitsPresetCustom);
    Check(dialog, FILEPARAM_INCHES, u.preset == kUnitsPresetInches);
    Check(dialog, FILEPARAM_MILLIMETERS, u.preset == kUnitsPresetMillimeters);
    SetFieldText(dialog, FILEPARAM_UNITS_NAMES, u.unitsNames.c_str());
    SetFieldText(dialog, FILEPARAM_SNAP_TABLE, u.snapTable.c_str());
    const GeneralFields& g = f.general;
    SetFieldText(dialog, FILEPARAM_GRID_DOT_SPACING, g.gridDotSpacing.c_str());
    for (const ColourControl& c : kColourControls) SetFieldText(dialog, c.id, (g.*c.text).c_str());
    FillListControl(dialog, FILEPARAM_FILE_TYPE, g.fileType);
    SetFieldText(dialog, FILEPARAM_FILTER_CODE, g.filterCode.c_str());
    Enable(dialog, FILEPARAM_CONFIRM, f.confirmEnabled);
}

void ReadControls(HWND dialog, FileParamFields* f) {
    ReadDrawModes(dialog, &f->drawModes);
    // The whole text is read, since the plain GetFieldText would cut a long one, such as a units
    // table, at its limit.
    for (const ClearanceControl& c : kClearanceControls) f->clearances.*c.text = GetWholeFieldText(dialog, c.id);
    DefaultsFields& d = f->defaults;
    ReadSelection(dialog, FILEPARAM_LAYER_NAME, &d.viaLayer);
    d.viaPadSize = GetWholeFieldText(dialog, FILEPARAM_VIA_PAD_SIZE);
    d.viaHoleSize = GetWholeFieldText(dialog, FILEPARAM_VIA_HOLE_SIZE);
    d.bodySize = GetWholeFieldText(dialog, FILEPARAM_BODY_SIZE);
    ReadSelection(dialog, FILEPARAM_BACKGROUND_LAYER, &d.backgroundLayer);
    UnitsFields& u = f->units;
    u.basicUnit = GetWholeFieldText(dialog, FILEPARAM_BASIC_UNIT);
    u.unitsTable = GetWholeFieldText(dialog, FILEPARAM_UNITS_TABLE);
    // Custom is what remains when neither of the other two is checked, so a group with no button
    // set reads as custom too.
    u.preset = Checked(dialog, FILEPARAM_INCHES)        ? kUnitsPresetInches
               : Checked(dialog, FILEPARAM_MILLIMETERS) ? kUnitsPresetMillimeters
                                                        : kUnitsPresetCustom;
    // The units names are written to their control but not read back; the record keeps the value
    // it was loaded with.
    u.snapTable = GetWholeFieldText(dialog, FILEPARAM_SNAP_TABLE);
    GeneralFields& g = f->general;
    g.gridDotSpacing = GetWholeFieldText(dialog, FILEPARAM_GRID_DOT_SPACING);
    for (const ColourControl& c : kColourControls) g.*c.text = GetWholeFieldText(dialog, c.id);
    ReadSelection(dialog, FILEPARAM_FILE_TYPE, &g.fileType);
    g.filterCode = GetWholeFieldText(dialog, FILEPARAM_FILTER_CODE);
}

// The owner-drawn layer combo's list, or null.
const ListFill* ListOf(const FileParamFields& f, int id) {
    switch (id) {
    case FILEPARAM_LAYER_NAME: return &f.defaults.viaLayer;
    case FILEPARAM_BACKGROUND_LAYER: return &f.defaults.backgroundLayer;
    // DrawListFillEntry returns at once on a null list, so owner-drawn controls other than the two
    // layer combo boxes draw nothing through it.
    default: return nullptr;
    }
}

// A control belongs to a tab purely by its id: block t runs up to, but not including, the first id
// of block t + 1. An id outside its tab's block would not appear and vanish with that tab.
void ShowTab(HWND dialog, int t, bool show) { ShowControlRange(dialog, FILEPARAM_TAB_CONTROLS(t), FILEPARAM_TAB_CONTROLS(t + 1), show); }

void SelectTabOf(HWND dialog, FileParamsDialog* s, int field) {
    // The distance between two block starts is the block size, so the division gives the tab
    // number. If blocks began at 1000 and were 100 wide, field 1234 would give 234 / 100 = 2.
    int t = (field - FILEPARAM_TAB_CONTROLS(0)) / (FILEPARAM_TAB_CONTROLS(1) - FILEPARAM_TAB_CONTROLS(0));
    for (size_t i = 0; i < s->tabs.size(); i++) {
        // If the field's tab is not among those offered, no entry matches and the shown tab stays.
        if (s->tabs[i].t != t) continue;
        ShowTab(dialog, s->shown, false);
        // TCM_SETCURSEL sends no change notifications, so the pages are swapped by hand around it.
        // It takes the position i, not the number t. Hiding comes before showing, so the page
        // stays visible even when the field is on the tab already shown.
        SendDlgItemMessageA(dialog, FILEPARAM_TABS, TCM_SETCURSEL, i, 0);
        ShowTab(dialog, t, true);
        s->shown = t;
    }
}

bool IsColourField(int id) {
    return id == FILEPARAM_GRID_DOT_COLOR || id == FILEPARAM_BACKGROUND_COLOR || id == FILEPARAM_HILIGHT_COLOR ||
           id == FILEPARAM_ATTENTION_COLOR;
}

void ApplyPreset(HWND dialog, FileParamsDialog* s, int preset) {
    UnitsFields& u = s->fields.units;
    if (ChooseUnitsPreset(preset, &u)) {
        WriteUnitFields(dialog, u);
    } else {   // the custom preset: the fields keep what they hold
        // Only the enabled state is updated. Typed text is not in the record until confirmation,
        // so writing the fields from the record here would discard what the user has entered.
        Enable(dialog, FILEPARAM_BASIC_UNIT, u.unitFieldsEnabled);
        Enable(dialog, FILEPARAM_UNITS_TABLE, u.unitFieldsEnabled);
    }
}

}  // namespace

INT_PTR CALLBACK FileParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<FileParamsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        Cell* head = window ? window->ActiveDataFile : nullptr;
        s = new FileParamsDialog{};
        // Stored before the controls are filled: filling can send messages back to this procedure,
        // and each such call fetches the record from DWLP_USER afresh.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        s->tabs = FileParameterTabs(head && DataFileKind(head) == kEditorPcb);
        for (size_t i = 0; i < s->tabs.size(); i++) AddTab(GetDlgItem(dialog, FILEPARAM_TABS), int(i), s->tabs[i].name);
        // All five blocks are hidden, not only those of the offered tabs, so controls of a tab
        // that is left out never show. Block 0 is then shown, matching the initial value of
        // `shown`.
        for (int t = 0; t < 5; t++) ShowTab(dialog, t, false);
        ReadFileParameters(window, &s->fields);
        if (head) WriteControls(dialog, s->fields);   // without a document the template stands as loaded
        ShowTab(dialog, 0, true);
        // The box is the reverse of the option bit: a set bit leaves it unchecked, and a clear bit
        // or a missing window checks it.
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, window && (window->OptionFlags & 0x8000u) ? BST_UNCHECKED : BST_CHECKED);
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        // FALSE keeps the focus where FocusControl put it; on TRUE the dialog manager would set
        // the focus itself.
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != FILEPARAM_TABS) return FALSE;
        // The first notification comes while the old tab is still selected, so `shown` names the
        // page to hide. By the second, the control already reports the new position, which is
        // translated into a tab number.
        if (note->code == TCN_SELCHANGING) ShowTab(dialog, s->shown, false);
        if (note->code == TCN_SELCHANGE) {
            LRESULT i = SendDlgItemMessageA(dialog, FILEPARAM_TABS, TCM_GETCURSEL, 0, 0);
            if (i >= 0 && size_t(i) < s->tabs.size()) s->shown = s->tabs[size_t(i)].t;
            ShowTab(dialog, s->shown, true);
            RepaintTabPage(dialog);
        }
        // The tab control takes its answer from DWLP_MSGRESULT and not from this value, so TRUE
        // does not forbid the change of tab.
        return TRUE;
    }
    case WM_VSCROLL: {
        // lParam is the scroll control, or null for a scroll bar of the dialog itself. The edit
        // control is the one just before it in window order, which starts as the template's order,
        // so the template must list each edit directly ahead of its scroll control.
        HWND edit = lParam ? GetWindow(reinterpret_cast<HWND>(lParam), GW_HWNDPREV) : nullptr;
        // Only the two arrow actions step the number, by +1 or -1. Other codes, including the one
        // that ends a scroll, give 0 and change nothing.
        int step = LOWORD(wParam) == SB_LINEUP ? 1 : LOWORD(wParam) == SB_LINEDOWN ? -1 : 0;
        if (edit && step) StepNumericField(edit, step);
        return TRUE;
    }
    case WM_MEASUREITEM:
        // This message can arrive while the controls are being created, before WM_INITDIALOG, so
        // it must not rely on the record.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The colour is taken from the control's text and not from the record, so a colour just
        // chosen shows before the dialog is confirmed. The mask keeps the low six hex digits:
        // FF102030 is drawn as 102030.
        if (IsColourField(int(draw->CtlID))) {   // the colour its text holds; a document without it, none
            if (GetWindowTextLengthA(draw->hwndItem) > 0)
                FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ReadHexField(dialog, int(draw->CtlID)) & 0xFFFFFF);
            else
                FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        } else if (s)
            DrawListFillEntry(ListOf(s->fields, int(draw->CtlID)), draw);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Tested before the record, so the dialog can be closed even when there is none.
        if (IsEscapeCommand(id)) {
            RegisterHoverHelp(dialog, 0);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (!s) return FALSE;
        switch (id) {
        case FILEPARAM_CUSTOM: ApplyPreset(dialog, s, kUnitsPresetCustom); return TRUE;
        case FILEPARAM_INCHES: ApplyPreset(dialog, s, kUnitsPresetInches); return TRUE;
        case FILEPARAM_MILLIMETERS: ApplyPreset(dialog, s, kUnitsPresetMillimeters); return TRUE;
        case FILEPARAM_GRID_DOT_COLOR:
        case FILEPARAM_BACKGROUND_COLOR:
        case FILEPARAM_HILIGHT_COLOR:
        case FILEPARAM_ATTENTION_COLOR: {
            // Static controls report other events, such as double clicks, under the same id; only
            // a plain click opens the chooser.
            if (HIWORD(wParam) != STN_CLICKED) return FALSE;
            // The nested dialog may move the mouse pointer, as FocusControl does here, so the
            // position is saved and restored afterwards.
            POINT pointer;
            GetCursorPos(&pointer);
            uint32_t colour = ParseHex(GetWholeFieldText(dialog, id).c_str()) & 0xFFFFFF;
            INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
            // 0 is a valid result, black, so only a negative one means that no colour was chosen.
            if (chosen >= 0) {
                SetHexField(dialog, id, uint32_t(chosen), 8);
                // The control is repainted because its WM_DRAWITEM handler derives the swatch from
                // the text just set.
                InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
            }
            SetCursorPos(pointer.x, pointer.y);
            return TRUE;
        }
        case FILEPARAM_LAYER_TABLE:
        case FILEPARAM_LIBRARY_FILES: {
            POINT pointer;
            GetCursorPos(&pointer);
            // Climbs through parents and owners to the topmost window, which then owns the nested
            // dialog in place of this one.
            HWND frame = GetAncestor(dialog, GA_ROOTOWNER);
            INT_PTR result = id == FILEPARAM_LAYER_TABLE
                                 ? DialogBoxParamA(GetModuleHandleA(nullptr), "SetupLayers", frame, SetupLayersProc, CMD_SETUP_LAYERS)
                                 : DialogBoxParamA(GetModuleHandleA(nullptr), "SetupLibraryFiles", frame, SetupLibraryFilesProc, CMD_SETUP_LIBRARY_FILES);
            SetCursorPos(pointer.x, pointer.y);
            // Only a layer dialog that ends with a nonzero result repaints the frame; the library
            // files dialog has no such effect here.
            if (id == FILEPARAM_LAYER_TABLE && result && frame) InvalidateRect(frame, nullptr, FALSE);
            return TRUE;
        }
        case FILEPARAM_CONFIRM: {
            ReadControls(dialog, &s->fields);
            FileParamsOutcome outcome;
            int badField = 0;
            EditingWindow* window = DialogEditingWindow(dialog);
            // A refusal keeps the dialog open with the user's entries still in the controls. A
            // badField of 0 means there is no single field to point at, so only the beep tells of
            // it.
            if (!ConfirmFileParameters(window, s->fields, &outcome, &badField)) {
                ErrorBeep();
                if (badField) {
                    // The tab has to change before the focus does, because a field on another tab
                    // is hidden until then.
                    SelectTabOf(dialog, s, badField);
                    FocusControl(dialog, badField);
                }
                return TRUE;
            }
            HWND frame = window ? reinterpret_cast<HWND>(window->Frame) : nullptr;
            if (frame) {
                InvalidateRect(frame, nullptr, FALSE);
                // Sent with no width or height, to run the frame's own size handling although the
                // window keeps its size. Being sent and not posted, it finishes before this dialog
                // ends.
                if (outcome.resize) SendMessageA(frame, WM_SIZE, SIZE_RESTORED, 0);
            }
            RegisterHoverHelp(dialog, 0);
            // The result 1 lets the caller tell a confirmed dialog from an escaped one, which ends
            // with 0.
            EndDialog(dialog, 1);
            return TRUE;
        }
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
