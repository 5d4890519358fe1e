// ItemPropertiesProc: the dialog procedure of the place and edit templates
// of the item property dialogs. It moves the ItemDialog's fields into the
// controls and back; what is shown, checked and stored is itemdialog.cpp's.
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textscan.h"
#include "core/win32/handles.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "dialogs/itemdialog.h"
#include "dialogs/pixeldialogs.h"
#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "resources/commandcodes.rh"
#include "resources/components.rh"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"

namespace {

// Shared by every dialog of the procedure: the step grows by one every four
// repeats while a spin arrow is held.
int SpinRepeatCount = 0;
// The sign carries the direction: Spin recomputes the size from the repeat count on each scroll
// message and negates it for a downward arrow, so nothing is carried over here from one message to
// the next.
int SpinStep = 1;

// Null until WM_INITDIALOG has stored the state, and null again once WM_DESTROY has cleared the
// slot. Windows sends messages outside that span, so handlers that need the state must test for
// it.
ItemDialog* DialogOf(HWND dialog) { return reinterpret_cast<ItemDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The rows' controls: the field's id; its spin bar, scrutinize and modify
// boxes and unit combo follow it at fixed offsets (ITEM_SPIN, ...).
struct RowControl {
    // A pointer to member, not to a row: `fields.*c.row` picks the row out of whichever ItemDialog
    // is at hand, so one constant table serves every dialog.
    ItemRowMember row;
    int id;
    bool combo;   // the field is a combo box
};
using F = ItemFields;
// WriteControls and ReadControls walk this table, and so do the lookups by id below, so a row
// missing here is neither shown nor read back. The flag must match the template's control, because
// it decides between the list calls and the plain text calls.
const RowControl kRowControls[] = {
    {&F::layer, LAYER_COMBO, true},
    {&F::lineWidth, ITEM_LINE_WIDTH, false},
    {&F::lineStyle, ITEM_LINE_STYLE, true},
    {&F::bulge, ITEM_LINE_BULGE, false},
    {&F::arcWidth, ITEM_ARC_WIDTH, false},
    {&F::arcRadius, ITEM_ARC_RADIUS, false},
    {&F::arcStart, ITEM_ARC_START, false},
    {&F::arcSweep, ITEM_ARC_SWEEP, false},
    {&F::eccentricity, ITEM_ARC_ECCENTRICITY, false},
    {&F::arcRotation, ITEM_ARC_ROTATION, false},
    {&F::spiralEndRadius, ITEM_SPIRAL_END_RADIUS, false},
    {&F::padType, ITEM_PAD_TYPE_COMBO, true},
    {&F::padSizeX, ITEM_PAD_SIZE_X, false},
    {&F::padSizeY, ITEM_PAD_SIZE_Y, false},
    {&F::padDrill, ITEM_PAD_DRILL, false},
    {&F::padRotation, ITEM_PAD_ROTATION, false},
    {&F::pin, ITEM_PAD_PIN_NAME, false},
    {&F::textSize, ITEM_TEXT_SIZE, false},
    {&F::textRotation, ITEM_TEXT_ROTATION, false},
    {&F::textArcRadius, ITEM_TEXT_ARC_RADIUS, false},
    {&F::aspect, ITEM_TEXT_ASPECT, false},
    {&F::anchor, ITEM_TEXT_ANCHOR_COMBO, true},
    {&F::mirror, ITEM_TEXT_MIRROR_COMBO, true},
    {&F::font, ITEM_FONT_COMBO, true},
    {&F::textStyle, ITEM_TEXT_STYLE_COMBO, true},
    {&F::dataString, ITEM_DATA_STRING, false},
    {&F::colour, ITEM_COLOUR_FIELD, false},
    {&F::signal, ITEM_SIGNAL_FIELD, false},
    {&F::origin, ITEM_ORIGIN_COMBO, true},
};

// The shown row whose field is `id`, or null.
ItemRow* RowOfField(ItemDialog* d, int id) {
    // A hidden row does not count even when its id matches, and neither do the crop and
    // rectangularization fields, which are not rows. Callers must therefore accept null.
    for (const RowControl& c : kRowControls)
        if (c.id == id && (d->fields.*c.row).shown) return &(d->fields.*c.row);
    return nullptr;
}
// The control of the shown row whose unit combo is `id`, or null.
const RowControl* RowOfUnit(ItemDialog* d, int id) {
    // Returns the table entry and not the row, because the caller also needs the field's id to
    // rewrite its text after a conversion. A row whose unit is fixed text has no entries and does
    // not match.
    for (const RowControl& c : kRowControls) {
        ItemRow& row = d->fields.*c.row;
        if (ITEM_UNIT(c.id) == id && row.shown && !row.unit.entries.empty()) return &c;
    }
    return nullptr;
}
// The shown row whose spin bar is `id`, or null.
ItemRow* RowOfSpin(ItemDialog* d, int id) {
    // The inverse of ITEM_SPIN: each table id is turned into its bar's id and compared, so no bar
    // needs an entry of its own.
    for (const RowControl& c : kRowControls)
        if (ITEM_SPIN(c.id) == id && (d->fields.*c.row).shown) return &(d->fields.*c.row);
    return nullptr;
}

// Two commands share the size constraint controls. The target rings and the remember box belong to
// CMD_EDIT_CROP alone, and the freeform and rectangular choices to CMD_PLACE_FILL alone, so
// callers test the command itself for those.
bool HasCrop(const ItemDialog* d) { return d->form->command == CMD_EDIT_CROP || d->form->command == CMD_PLACE_FILL; }
bool HasQuad(const ItemDialog* d) { return d->form->command == CMD_EDIT_RECTANGULARIZE; }

// The string behind an edit field, or null.
std::string* TextOf(ItemDialog* d, int id) {
    // The result points into the dialog's own fields, so writing through it changes the stored
    // state directly. Combo rows are left out here, since their contents are a ListFill and come
    // from ListOf.
    CropFields& c = d->fields.crop;
    QuadFields& q = d->fields.quad;
    for (const RowControl& r : kRowControls)
        if (r.id == id && !r.combo && (d->fields.*r.row).shown) return &(d->fields.*r.row).text;
    if (HasCrop(d)) {
        if (id == CROP_SIZE_X) return &c.sizeX;
        if (id == CROP_SIZE_Y) return &c.sizeY;
        if (id == CROP_RING_RADIUS) return &c.ringRadius;
    }
    if (HasQuad(d)) {
        if (id == QDOR_RESOLUTION) return &q.resolution;
        if (id == QDOR_WIDTH) return &q.width;
        if (id == QDOR_HEIGHT) return &q.height;
        if (id == QDOR_MARGIN) return &q.margin;
    }
    return nullptr;
}

// The entries behind a combo box: a row's field or unit, or a constraint's unit.
ListFill* ListOf(ItemDialog* d, int id) {
    // One row can own two lists, the field's entries when it is a combo and the entries of its
    // unit, told apart by the id. The address returned matters as well: the procedure compares it
    // with the constraint lists to recognise their unit combos.
    for (const RowControl& r : kRowControls) {
        ItemRow& row = d->fields.*r.row;
        if (!row.shown) continue;
        if (r.id == id && r.combo) return &row.list;
        if (ITEM_UNIT(r.id) == id && !row.unit.entries.empty()) return &row.unit;
    }
    if (HasCrop(d) && id == CROP_SIZE_UNIT) return &d->fields.crop.sizeUnit;
    if (HasQuad(d) && id == QDOR_UNIT) return &d->fields.quad.unit;
    return nullptr;
}

// Reads an edit field into `text`; a control the template lacks leaves it.
void ReadText(HWND dialog, int id, std::string& text) {
    if (GetDlgItem(dialog, id)) text = GetFieldText(dialog, id, 1099);
}

// Gives the id of the first of four filter boxes, or 0 when the form has none; callers use that 0
// to skip their loop. An edit form of kind 3 gives ITEM_ARC_FILTERS, while a place form of the
// same kind gives 0.
int FilterBase(const ItemDialog* d) {
    if (!d->form->edit) return 0;
    return d->form->kind == 1 ? ITEM_LINE_FILTERS : d->form->kind == 3 ? ITEM_ARC_FILTERS : 0;
}

// Kept apart from WriteControls because it runs after every change the user makes. It touches
// boxes and no texts, so the field being typed in keeps its caret and its contents.
void WriteChecks(HWND dialog, const ItemDialog* d) {
    const ItemFields& f = d->fields;
    for (const RowControl& c : kRowControls) {
        const ItemRow& row = f.*c.row;
        if (!row.shown || !row.boxes) continue;
        Check(dialog, ITEM_SCRUTINIZE(c.id), row.scrutinize);
        Check(dialog, ITEM_MODIFY(c.id), row.modify);
    }
    if (int base = FilterBase(d))
        for (int i = 0; i < 4; i++) Check(dialog, ITEM_FILTER(base, i), f.filters[i].checked);
    // ReadControls has the same condition for this box. The two must stay alike, or a state would
    // be read from a control that was never set.
    if (d->form->kind != 0) Check(dialog, DLG_HIDE_HELP_TIPS, f.hideHelpTips);
    if (d->form->command == CMD_PLACE_FILL) {
        Check(dialog, FILL_FREEFORM, f.crop.freeform);
        Check(dialog, FILL_RECTANGULAR, f.crop.rectangular);
    }
    if (HasCrop(d)) {
        Check(dialog, CROP_UNCONSTRAINED, f.crop.unconstrained);
        Check(dialog, CROP_FIXED_SIZE, f.crop.fixedSize);
        Check(dialog, CROP_FIXED_ASPECT, f.crop.fixedAspect);
    }
    if (d->form->command == CMD_EDIT_CROP) {
        Check(dialog, CROP_TARGET_RINGS, f.crop.targetRings);
        Check(dialog, CROP_REMEMBER, f.crop.remember);
    }
    if (HasQuad(d)) {
        Check(dialog, QDOR_CROP, f.quad.crop);
        Check(dialog, QDOR_ABSOLUTE, f.quad.absolute);
    }
}

// Which of the constraint and rectangularization controls are enabled.
void ShowEnabled(HWND dialog, const ItemDialog* d) {
    // Decides nothing itself: the flags in the fields say what is disabled, and they are negated
    // here because Enable takes the opposite sense. Code that changes a choice must update the
    // flags first and call this afterwards.
    const CropFields& c = d->fields.crop;
    const QuadFields& q = d->fields.quad;
    if (d->form->command == CMD_PLACE_FILL)
        for (int id : {CROP_UNCONSTRAINED, CROP_FIXED_SIZE, CROP_FIXED_ASPECT}) Enable(dialog, id, !c.choiceDisabled);
    if (HasCrop(d)) {
        // The two sizes share one flag and the unit has its own, so the unit can be in a different
        // state from the sizes.
        Enable(dialog, CROP_SIZE_X, !c.sizeDisabled);
        Enable(dialog, CROP_SIZE_Y, !c.sizeDisabled);
        Enable(dialog, CROP_SIZE_UNIT, !c.unitDisabled);
    }
    if (d->form->command == CMD_EDIT_CROP) {
        Enable(dialog, CROP_TARGET_RINGS, !c.ringsDisabled);
        Enable(dialog, CROP_RING_RADIUS, !c.ringsDisabled);
    }
    if (HasQuad(d)) {
        for (int id : {QDOR_RESOLUTION, QDOR_WIDTH, QDOR_HEIGHT, QDOR_UNIT}) Enable(dialog, id, !q.targetDisabled);
        Enable(dialog, QDOR_MARGIN, !q.marginDisabled);
    }
}

// The texts a constraint's unit combo converts.
void WriteConstraintTexts(HWND dialog, const ItemDialog* d) {
    // Called when the dialog is first filled and again after a unit change. The margin of the
    // rectangularization is not among these texts; WriteControls writes it once, and a unit change
    // leaves the control as it is.
    if (HasCrop(d)) {
        SetFieldText(dialog, CROP_SIZE_X, d->fields.crop.sizeX.c_str());
        SetFieldText(dialog, CROP_SIZE_Y, d->fields.crop.sizeY.c_str());
        if (d->form->command == CMD_EDIT_CROP) SetFieldText(dialog, CROP_RING_RADIUS, d->fields.crop.ringRadius.c_str());
    }
    if (HasQuad(d)) {
        SetFieldText(dialog, QDOR_RESOLUTION, d->fields.quad.resolution.c_str());
        SetFieldText(dialog, QDOR_WIDTH, d->fields.quad.width.c_str());
        SetFieldText(dialog, QDOR_HEIGHT, d->fields.quad.height.c_str());
    }
}

// Brings the whole state to the screen, once, while the dialog is being set up. Lists and texts go
// first, then the boxes, then the enabling of the constraint controls. Later changes use the
// smaller functions above, so that fields the user has edited are not rewritten needlessly.
void WriteControls(HWND dialog, const ItemDialog* d) {
    const ItemFields& f = d->fields;
    for (const RowControl& c : kRowControls) {
        const ItemRow& row = f.*c.row;
        if (!row.shown) continue;
        if (c.combo) FillListControl(dialog, c.id, row.list);
        else SetFieldText(dialog, c.id, row.text.c_str());
        Enable(dialog, c.id, !row.disabled);
        // The spin bar is only ever turned off here; for an enabled row it keeps the state the
        // template gave it.
        if (row.disabled) Enable(dialog, ITEM_SPIN(c.id), false);
        // The place for the unit holds either a combo or a fixed text, and entries win when both
        // are present. With neither, the control is not touched.
        if (!row.unit.entries.empty() || !row.unitText.empty()) {
            if (!row.unit.entries.empty()) FillListControl(dialog, ITEM_UNIT(c.id), row.unit);
            else SetFieldText(dialog, ITEM_UNIT(c.id), row.unitText.c_str());
            Enable(dialog, ITEM_UNIT(c.id), !row.disabled);
        }
        // A disabled row locks its scrutinize and modify boxes too, though WriteChecks still shows
        // their ticks.
        if (row.boxes) {
            Enable(dialog, ITEM_SCRUTINIZE(c.id), !row.disabled);
            Enable(dialog, ITEM_MODIFY(c.id), !row.disabled);
        }
    }
    // The swatch is not a row of the table, so it is handled beside the colour row. Its text is
    // the colour in hex digits, which DrawItem parses to paint it.
    if (f.colour.shown) SetFieldText(dialog, ITEM_COLOUR_SWATCH, f.colourSwatch.c_str());
    if (int base = FilterBase(d))
        for (int i = 0; i < 4; i++) {
            SetFieldText(dialog, ITEM_FILTER(base, i), f.filters[i].text.c_str());
            Enable(dialog, ITEM_FILTER(base, i), !f.filters[i].disabled);
        }
    // A zero in scopeButtons marks a slot without a button. Buttons are only disabled here, never
    // enabled.
    if (d->form->edit)
        for (int i = 0; i < 4; i++)
            if (d->form->scopeButtons[i] && f.scopeDisabled[i]) Enable(dialog, d->form->scopeButtons[i], false);
    if (HasCrop(d)) FillListControl(dialog, CROP_SIZE_UNIT, f.crop.sizeUnit);
    if (HasQuad(d)) {
        FillListControl(dialog, QDOR_UNIT, f.quad.unit);
        SetFieldText(dialog, QDOR_MARGIN, f.quad.margin.c_str());
    }
    WriteConstraintTexts(dialog, d);
    WriteChecks(dialog, d);
    ShowEnabled(dialog, d);
}

// The counterpart of WriteControls, under the same conditions, so that only controls the form uses
// are read. It also overwrites the selection of the unit lists, and a caller that still needs the
// former unit must save it first. Fixed unit texts are not read back, as the user cannot change
// them.
void ReadControls(HWND dialog, ItemDialog* d) {
    ItemFields& f = d->fields;
    for (const RowControl& c : kRowControls) {
        ItemRow& row = f.*c.row;
        if (!row.shown) continue;
        if (c.combo) ReadListControl(dialog, c.id, row.list);
        else ReadText(dialog, c.id, row.text);
        if (!row.unit.entries.empty()) ReadListControl(dialog, ITEM_UNIT(c.id), row.unit);
        if (row.boxes) {
            ReadBox(dialog, ITEM_SCRUTINIZE(c.id), row.scrutinize);
            ReadBox(dialog, ITEM_MODIFY(c.id), row.modify);
        }
    }
    if (f.colour.shown) ReadText(dialog, ITEM_COLOUR_SWATCH, f.colourSwatch);
    if (int base = FilterBase(d))
        for (int i = 0; i < 4; i++) ReadBox(dialog, ITEM_FILTER(base, i), f.filters[i].checked);
    if (d->form->kind != 0) ReadBox(dialog, DLG_HIDE_HELP_TIPS, f.hideHelpTips);
    if (d->form->command == CMD_PLACE_FILL) {
        ReadBox(dialog, FILL_FREEFORM, f.crop.freeform);
        ReadBox(dialog, FILL_RECTANGULAR, f.crop.rectangular);
    }
    if (HasCrop(d)) {
        ReadText(dialog, CROP_SIZE_X, f.crop.sizeX);
        ReadText(dialog, CROP_SIZE_Y, f.crop.sizeY);
        ReadListControl(dialog, CROP_SIZE_UNIT, f.crop.sizeUnit);
        ReadBox(dialog, CROP_UNCONSTRAINED, f.crop.unconstrained);
        ReadBox(dialog, CROP_FIXED_SIZE, f.crop.fixedSize);
        ReadBox(dialog, CROP_FIXED_ASPECT, f.crop.fixedAspect);
    }
    if (d->form->command == CMD_EDIT_CROP) {
        ReadText(dialog, CROP_RING_RADIUS, f.crop.ringRadius);
        ReadBox(dialog, CROP_TARGET_RINGS, f.crop.targetRings);
        ReadBox(dialog, CROP_REMEMBER, f.crop.remember);
    }
    if (HasQuad(d)) {
        ReadText(dialog, QDOR_RESOLUTION, f.quad.resolution);
        ReadText(dialog, QDOR_WIDTH, f.quad.width);
        ReadText(dialog, QDOR_HEIGHT, f.quad.height);
        ReadText(dialog, QDOR_MARGIN, f.quad.margin);
        ReadListControl(dialog, QDOR_UNIT, f.quad.unit);
        ReadBox(dialog, QDOR_CROP, f.quad.crop);
        ReadBox(dialog, QDOR_ABSOLUTE, f.quad.absolute);
    }
}

// The main button counts in every form, the scope buttons only in an edit form. The test for zero
// skips empty slots, so a command with id 0 does not match one of them.
bool IsConfirmButton(const ItemDialog* d, int id) {
    if (id == d->mainConfirm) return true;
    if (!d->form->edit) return false;
    for (int b : d->form->scopeButtons)
        if (b && b == id) return true;
    return false;
}

// Ends the hover help before the dialog closes. EndDialog only marks the dialog for closing, so
// the ItemDialog stays valid until WM_DESTROY deletes it. The TRUE lets WM_COMMAND return this
// call directly; a result of 0 is what cancelling gives.
INT_PTR Finish(HWND dialog, INT_PTR result) {
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, result);
    return TRUE;
}

// ConfirmItemDialog works on the ItemDialog and not on the controls, so they are read first. When
// it refuses, the dialog stays open with everything the user typed.
void Confirm(HWND dialog, ItemDialog* d, int button) {
    ReadControls(dialog, d);
    uint32_t result = 0;
    if (ConfirmItemDialog(d, button, &result)) {
        Finish(dialog, INT_PTR(result));
        return;
    }
    ErrorBeep();
    if (d->message) MessageBoxA(dialog, d->message, d->caption, MB_OK);
    // This follows the message box because closing the box hands the focus back to the dialog.
    // Selecting from 0 to -1 marks the whole text, so that typing replaces it. A badField of 0
    // leaves the focus alone.
    if (d->badField) {
        SetFocus(GetDlgItem(dialog, d->badField));
        SendDlgItemMessageA(dialog, d->badField, EM_SETSEL, 0, -1);
    }
}

// The row is null when the change was in a crop or rectangularization field, which then cannot
// equal the colour row either. The boxes are written last, to show whatever state
// NoteItemDialogChange leaves.
void Changed(HWND dialog, ItemDialog* d, ItemRow* row) {
    NoteItemDialogChange(d, row);
    if (row == &d->fields.colour) {
        SetDlgItemTextA(dialog, ITEM_COLOUR_SWATCH, d->fields.colourSwatch.c_str());
        // The swatch is painted by DrawItem from its own text, so a repaint has to be asked for
        // after the text changes.
        InvalidateRect(GetDlgItem(dialog, ITEM_COLOUR_SWATCH), nullptr, TRUE);
    }
    WriteChecks(dialog, d);
}

void PickColour(HWND dialog, ItemDialog* d) {
    // The mask keeps the low six hex digits and drops anything above them: 01FF8000 gives FF8000.
    uint32_t colour = ReadHexField(dialog, ITEM_COLOUR_SWATCH) & 0xFFFFFF;
    POINT mouse;
    // The pointer's place is saved here and restored after the chooser closes, whether or not a
    // colour was picked.
    GetCursorPos(&mouse);
    INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
    SetCursorPos(mouse.x, mouse.y);
    // A negative result leaves the swatch, the field and the stored text as they were.
    if (chosen < 0) return;
    SetHexField(dialog, ITEM_COLOUR_SWATCH, uint32_t(chosen), 8);
    SetHexField(dialog, ITEM_COLOUR_FIELD, uint32_t(chosen), 6);
    // The stored text is copied here by hand, because the EN_UPDATE handler ignores text that the
    // program sets and would not do it.
    d->fields.colour.text = GetFieldText(dialog, ITEM_COLOUR_FIELD);
    InvalidateRect(GetDlgItem(dialog, ITEM_COLOUR_SWATCH), nullptr, TRUE);
    NoteItemDialogChange(d, &d->fields.colour);
    WriteChecks(dialog, d);
}

void Spin(HWND dialog, ItemDialog* d, HWND bar, int code) {
    // Windows sends SB_ENDSCROLL when the arrow is released, which starts the next press at the
    // smallest step. With the division below, repeats 1 to 3 move by 1, repeats 4 to 7 by 2, and
    // repeat 8 by 3.
    if (code == SB_ENDSCROLL) SpinRepeatCount = 0;
    else SpinRepeatCount++;
    SpinStep = SpinRepeatCount / 4 + 1;
    if (code == SB_LINEDOWN) SpinStep = -SpinStep;
    // Only the two arrow codes move a value. The others leave here, after the count above has been
    // brought up to date.
    if (code != SB_LINEUP && code != SB_LINEDOWN) return;
    int barId = GetDlgCtrlID(bar);
    ItemRow* row = RowOfSpin(d, barId);
    bool padSize = row == &d->fields.padSizeX || row == &d->fields.padSizeY;
    // StepSquarePadSize steps the texts held in the ItemDialog, so these must first match what is
    // on the screen. When it returns true it has done the step itself and both size fields are
    // rewritten; otherwise the one field is spun in its control.
    if (padSize) ReadControls(dialog, d);
    if (StepSquarePadSize(d, row, SpinStep)) {
        SetFieldText(dialog, ITEM_PAD_SIZE_X, d->fields.padSizeX.text.c_str());
        SetFieldText(dialog, ITEM_PAD_SIZE_Y, d->fields.padSizeY.text.c_str());
    } else {
        // The bar spins the field just before it.
        SpinFieldByUnit(dialog, GetDlgItem(dialog, barId - 1), SpinStep);
        NoteItemDialogChange(d, row);
    }
    WriteChecks(dialog, d);
}

// "<select new font>": the system's font dialog, opened at the text size
// typed; a chosen face becomes the selected font.
void ChooseNewFont(HWND dialog, ItemDialog* d) {
    // The size is taken as inches: the factor 72 turns it into points and 720 into the tenths of a
    // point that iPointSize uses. A size of 0.125 gives a height of -9 and an iPointSize of 90.
    // The negative height asks for the character height without the internal leading.
    double size = ReadLengthFieldUnitCombo(d->window, dialog, ITEM_TEXT_SIZE, ITEM_UNIT(ITEM_TEXT_SIZE), nullptr);
    LOGFONTA font = {};
    font.lfHeight = -LONG(size * 72);
    font.lfWeight = FW_NORMAL;
    font.lfOutPrecision = OUT_STROKE_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = DRAFT_QUALITY;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynA(font.lfFaceName, "Lucida Console", LF_FACESIZE);
    char style[64] = {};
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    // The font dialog belongs to the editing window's view when there is one, and to this dialog
    // otherwise.
    choice.hwndOwner = d->window->View ? reinterpret_cast<HWND>(d->window->View) : dialog;
    choice.lpLogFont = &font;
    choice.iPointSize = INT(size * 720);
    // CF_INITTOLOGFONTSTRUCT opens the dialog on the font filled in above. CF_USESTYLE makes it
    // use the style buffer, which must outlive the call, and the last two flags limit the list to
    // scalable TrueType fonts.
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_USESTYLE | CF_SCALABLEONLY | CF_TTONLY;
    choice.lpszStyle = style;
    if (!ChooseFontA(&choice)) return;   // cancelled: "<select new font>" stays chosen
    // Bold means a weight of 700 or more, so a face of weight 600 is added as not bold. A negative
    // result means there is nothing new to show, and the combo is left alone.
    if (AddChosenFont(d, font.lfFaceName, font.lfWeight >= FW_BOLD, font.lfItalic != 0) < 0) return;
    FillListControl(dialog, ITEM_FONT_COMBO, d->fields.font.list);
}

void DrawItem(HWND dialog, ItemDialog* d, const DRAWITEMSTRUCT* draw) {
    if (draw->CtlID == ITEM_COLOUR_SWATCH) {
        std::string text = GetFieldText(dialog, ITEM_COLOUR_SWATCH);
        // An empty string gives a zero character here, so an empty or blank swatch is not painted.
        // The cast keeps characters above 127 from counting as negative.
        if (uint8_t(text[0]) > ' ') FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ParseHex(text.c_str()));
        return;
    }
    const ListFill* fill = ListOf(d, int(draw->CtlID));
    // Windows passes an itemID of -1 when the combo has no item to draw, for instance for an empty
    // list.
    if (!fill || int(draw->itemID) < 0) return;
    // The item data is the entry's index in the ListFill, which is why it is used in place of
    // itemID. It is checked against the size, and an index out of range is drawn like an entry
    // without a record, with colour 0.
    size_t index = size_t(draw->itemData);
    const ListEntry* entry = index < fill->entries.size() ? &fill->entries[index] : nullptr;
    bool hasRecord = entry && entry->record;
    DrawLayerEntry(draw, hasRecord, hasRecord ? LayerScreenColour(entry->record) : 0);
}

}  // namespace

// The ItemDialog is created in WM_INITDIALOG, found again through DWLP_USER on every message and
// deleted in WM_DESTROY. WM_COMMAND goes from the special cases to the general ones, and each
// branch returns, so the order of its tests is part of the logic.
INT_PTR CALLBACK ItemPropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ItemDialog* d = DialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        auto* state = new ItemDialog{};
        // The dialog's creation parameter is the command code that selects the form. Without an
        // editing window the pick flags are taken as 0.
        if (!InitItemDialog(state, window, int(lParam), window ? window->EditPickFlags : 0)) {
            delete state;
            return TRUE;   // unknown code: nothing set up
        }
        // Stored before the controls are filled, because setting texts and lists sends messages
        // back to this procedure, and their handlers look the state up here.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        WriteControls(dialog, state);
        FocusControl(dialog, state->enterTarget);
        SetFocus(GetDlgItem(dialog, state->form->focus));
        // Selects the whole text of the first field, so that typing replaces it. The FALSE
        // returned below tells Windows to keep the focus set here instead of choosing a control
        // itself.
        SendDlgItemMessageA(dialog, state->form->focus, EM_SETSEL, 0, -1);
        RegisterHoverHelp(dialog, 1);
        return FALSE;
    }
    case WM_DESTROY:
        delete d;
        // Clearing the slot keeps messages that still arrive during destruction from reaching the
        // deleted state. Deleting null, when setup had failed, does nothing.
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        // Tested before the state, so a dialog whose setup failed can still be closed.
        if (id == IDCANCEL || id == DLG_ESCAPE) return Finish(dialog, 0);
        if (!d) return FALSE;
        // The Enter key's command stands for whatever enterTarget names. The id is replaced and
        // goes on through the tests below as if that button had been clicked, except that an
        // escape target closes the dialog at once.
        if (id == DLG_CONFIRM) {
            id = d->enterTarget;
            if (id == DLG_ESCAPE) return Finish(dialog, 0);
        }
        if (IsConfirmButton(d, id) && code == BN_CLICKED) {
            Confirm(dialog, d, id);
            return TRUE;
        }
        if (id == ITEM_COLOUR_SWATCH && code == STN_CLICKED) {
            PickColour(dialog, d);
            return TRUE;
        }
        if (code == EN_UPDATE) {
            // An edit control sets its modify flag when the user types and clears it when
            // WM_SETTEXT replaces the text. Updates caused by the program's own writes therefore
            // end here and are not taken for changes by the user.
            if (!SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) return FALSE;
            if (std::string* text = TextOf(d, id)) *text = GetFieldText(dialog, id);
            Changed(dialog, d, RowOfField(d, id));
            return TRUE;
        }
        if (code == CBN_SELCHANGE) {
            // Entries carry their index in the dialog's list as item data.
            LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
            int selection = at == CB_ERR ? -1 : int(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, WPARAM(at), 0));
            const RowControl* unitRow = RowOfUnit(d, id);
            ListFill* list = ListOf(d, id);
            // The addresses tell a constraint's unit combo from other lists. For a unit combo of a
            // row the list cannot be null either, since ListOf accepts whatever RowOfUnit accepts.
            bool constraintUnit = list && (list == &d->fields.crop.sizeUnit || list == &d->fields.quad.unit);
            if (unitRow || constraintUnit) {
                int old = list->selection;   // the unit the fields are shown in
                ReadControls(dialog, d);
                // ReadControls has just stored the new unit, while the texts it read are still in
                // the old one. If entry 0 was in use and the user picks 2, the selection goes back
                // to 0 and the conversion is then called with 2.
                list->selection = old;
                if (unitRow) {
                    ItemRow* row = &(d->fields.*unitRow->row);
                    ChangeItemDialogUnit(d, row, selection);
                    SetFieldText(dialog, unitRow->id, row->text.c_str());
                } else {
                    ChangePixelDialogUnit(d, list, selection);
                }
                WriteConstraintTexts(dialog, d);
                WriteChecks(dialog, d);
            } else {
                if (list) list->selection = selection;
                const ListEntry* entry = list ? SelectedEntry(*list) : nullptr;
                // An entry with negative data is the one that opens the font dialog. This comes
                // before Changed, so that the change is noted with the final choice in the list.
                if (id == ITEM_FONT_COMBO && entry && entry->data < 0) ChooseNewFont(dialog, d);
                Changed(dialog, d, RowOfField(d, id));
            }
            return TRUE;
        }
        if (code == BN_CLICKED && d->form->kind == 0) {   // the pixel templates' boxes
            // The clicked boxes are read first, because the update works out the disabled flags
            // from the fields. ShowEnabled then carries the flags to the controls.
            ReadControls(dialog, d);
            UpdatePixelDialogControls(d);
            ShowEnabled(dialog, d);
            return TRUE;
        }
        // The range test relies on the ids from FILL_FREEFORM to CROP_FIXED_ASPECT being
        // consecutive in the resource header; a new id put between them would be handled here too.
        if (code == BN_CLICKED && d->form->kind == 2 && !d->form->edit && id >= FILL_FREEFORM &&
            id <= CROP_FIXED_ASPECT) {
            ReadControls(dialog, d);
            // Freeform cannot go with a size constraint, so the choice falls back to
            // unconstrained. This changes boxes the user did not click, which is why WriteChecks
            // follows.
            if (id == FILL_FREEFORM) {
                d->fields.crop.unconstrained = true;
                d->fields.crop.fixedSize = d->fields.crop.fixedAspect = false;
            }
            UpdateFillConstraintControls(d);
            WriteChecks(dialog, d);
            ShowEnabled(dialog, d);
            return TRUE;
        }
        return FALSE;
    }
    case WM_VSCROLL:
        // lParam holds the bar's window only when a scroll bar control sends the message; it is
        // null for a window's own scroll bar.
        if (d && lParam) Spin(dialog, d, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return FALSE;
    // Windows can ask for the height while the controls are being created, before WM_INITDIALOG,
    // so this answer must not depend on the state.
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        if (d) DrawItem(dialog, d, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        PostEscape(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}
