// ItemPropertiesProc: the dialog procedure of the place and edit templates
// of the item property dialogs. It moves the ItemDialog's values into the
// controls and back; what is shown, checked and stored is itemdialog.cpp's.
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "core/items.h"
#include "core/tables.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "dialogs/itemdialog.h"
#include "dialogs/pixeldialogs.h"
#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "core/sound.h"
#include "resources/commandcodes.rh"
#include "resources/components.rh"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"

namespace {

// Shared by every dialog of the procedure: the step grows by one every four
// repeats while a spin arrow is held.
int SpinRepeatCount = 0;
int SpinStep = 1;

ItemDialog* DialogOf(HWND dialog) { return reinterpret_cast<ItemDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void ShowChecks(HWND dialog, const ItemDialog* d) {
    for (const auto& [id, on] : d->values.checks) CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void ShowEnabled(HWND dialog, const ItemDialog* d, std::initializer_list<int> ids) {
    for (int id : ids) EnableWindow(GetDlgItem(dialog, id), !d->values.disabled.count(id));
}

bool IsConfirmButton(const ItemDialog* d, int id) {
    if (id == d->mainConfirm) return true;
    if (!d->form->edit) return false;
    for (int b : d->form->scopeButtons)
        if (b && b == id) return true;
    return false;
}

INT_PTR Finish(HWND dialog, INT_PTR result) {
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, result);
    return TRUE;
}

void Confirm(HWND dialog, ItemDialog* d, int button) {
    ReadDialogValues(dialog, d->values);
    uint32_t result = 0;
    if (ConfirmItemDialog(d, button, &result)) {
        Finish(dialog, INT_PTR(result));
        return;
    }
    ErrorBeep();
    if (d->message) MessageBoxA(dialog, d->message, d->caption, MB_OK);
    if (d->badField) {
        SetFocus(GetDlgItem(dialog, d->badField));
        SendDlgItemMessageA(dialog, d->badField, EM_SETSEL, 0, -1);
    }
}

void Changed(HWND dialog, ItemDialog* d, int id) {
    NoteItemDialogChange(d, id);
    if (id == ITEM_COLOUR_FIELD) {
        SetDlgItemTextA(dialog, ITEM_COLOUR_SWATCH, d->values.texts[ITEM_COLOUR_SWATCH].c_str());
        InvalidateRect(GetDlgItem(dialog, ITEM_COLOUR_SWATCH), nullptr, TRUE);
    }
    ShowChecks(dialog, d);
}

void PickColour(HWND dialog, ItemDialog* d) {
    uint32_t colour = ReadHexField(dialog, ITEM_COLOUR_SWATCH) & 0xFFFFFF;
    POINT mouse;
    GetCursorPos(&mouse);
    INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
    SetCursorPos(mouse.x, mouse.y);
    if (chosen < 0) return;
    SetHexField(dialog, ITEM_COLOUR_SWATCH, uint32_t(chosen), 8);
    SetHexField(dialog, ITEM_COLOUR_FIELD, uint32_t(chosen), 6);
    d->values.texts[ITEM_COLOUR_FIELD] = GetFieldText(dialog, ITEM_COLOUR_FIELD);
    InvalidateRect(GetDlgItem(dialog, ITEM_COLOUR_SWATCH), nullptr, TRUE);
    NoteItemDialogChange(d, ITEM_COLOUR_FIELD);
    ShowChecks(dialog, d);
}

void Spin(HWND dialog, ItemDialog* d, HWND bar, int code) {
    if (code == SB_ENDSCROLL) SpinRepeatCount = 0;
    else SpinRepeatCount++;
    SpinStep = SpinRepeatCount / 4 + 1;
    if (code == SB_LINEDOWN) SpinStep = -SpinStep;
    if (code != SB_LINEUP && code != SB_LINEDOWN) return;
    int barId = GetDlgCtrlID(bar);
    int field = barId - 1;
    if (barId == kPadSizeXSpin || barId == kPadSizeYSpin) ReadDialogValues(dialog, d->values);
    if (StepSquarePadSize(d, barId, SpinStep)) {
        SetFieldText(dialog, ITEM_PAD_SIZE_X, d->values.texts[ITEM_PAD_SIZE_X].c_str());
        SetFieldText(dialog, ITEM_PAD_SIZE_Y, d->values.texts[ITEM_PAD_SIZE_Y].c_str());
    } else {
        SpinFieldByUnit(dialog, GetDlgItem(dialog, field), SpinStep);
        NoteItemDialogChange(d, field);
    }
    ShowChecks(dialog, d);
}

// "<select new font>": the system's font dialog, opened at the text size
// typed; a chosen face becomes the selected font.
void ChooseNewFont(HWND dialog, ItemDialog* d) {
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
    choice.hwndOwner = d->window->View ? reinterpret_cast<HWND>(d->window->View) : dialog;
    choice.lpLogFont = &font;
    choice.iPointSize = INT(size * 720);
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_USESTYLE | CF_SCALABLEONLY | CF_TTONLY;
    choice.lpszStyle = style;
    if (!ChooseFontA(&choice)) return;   // cancelled: "<select new font>" stays chosen
    if (AddChosenFont(d, font.lfFaceName, font.lfWeight >= FW_BOLD, font.lfItalic != 0) < 0) return;
    FillListControl(dialog, ITEM_FONT_COMBO, d->values.lists[ITEM_FONT_COMBO]);
}

void DrawItem(HWND dialog, ItemDialog* d, const DRAWITEMSTRUCT* draw) {
    if (draw->CtlID == ITEM_COLOUR_SWATCH) {
        std::string text = GetFieldText(dialog, ITEM_COLOUR_SWATCH);
        if (uint8_t(text[0]) > ' ') FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ParseHex(text.c_str()));
        return;
    }
    auto it = d->values.lists.find(int(draw->CtlID));
    if (it == d->values.lists.end() || int(draw->itemID) < 0) return;
    size_t index = size_t(draw->itemData);
    const ListEntry* entry = index < it->second.entries.size() ? &it->second.entries[index] : nullptr;
    bool hasRecord = entry && entry->record;
    DrawLayerEntry(draw, hasRecord, hasRecord ? LayerScreenColour(entry->record) : 0);
}

}  // namespace

INT_PTR CALLBACK ItemPropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ItemDialog* d = DialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        auto* state = new ItemDialog{};
        if (!InitItemDialog(state, window, int(lParam), window ? window->EditPickFlags : 0)) {
            delete state;
            return TRUE;   // unknown code: nothing set up
        }
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        ApplyDialogValues(dialog, state->values);
        FocusControl(dialog, state->enterTarget);
        SetFocus(GetDlgItem(dialog, state->form->focus));
        SendDlgItemMessageA(dialog, state->form->focus, EM_SETSEL, 0, -1);
        RegisterHoverHelp(dialog, 1);
        return FALSE;
    }
    case WM_DESTROY:
        delete d;
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDCANCEL || id == DLG_ESCAPE) return Finish(dialog, 0);
        if (!d) return FALSE;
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
            if (!SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) return FALSE;
            d->values.texts[id] = GetFieldText(dialog, id);
            Changed(dialog, d, id);
            return TRUE;
        }
        if (code == CBN_SELCHANGE) {
            // Entries carry their index in the dialog's list as item data.
            LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
            int selection = at == CB_ERR ? -1 : int(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, WPARAM(at), 0));
            auto it = d->values.lists.find(id);
            if ((id % 10 == 4 || id == CROP_SIZE_UNIT || id == QDOR_UNIT) && it != d->values.lists.end()) {
                int old = it->second.selection;   // the unit the fields are shown in
                ReadDialogValues(dialog, d->values);
                it->second.selection = old;
                ChangeItemDialogUnit(d, id, selection);
                for (int field :
                     {id - 4, CROP_SIZE_X, CROP_SIZE_Y, CROP_RING_RADIUS, QDOR_RESOLUTION, QDOR_WIDTH, QDOR_HEIGHT})
                    if (d->values.texts.count(field) && GetDlgItem(dialog, field))
                        SetFieldText(dialog, field, d->values.texts[field].c_str());
                ShowChecks(dialog, d);
            } else {
                if (it != d->values.lists.end()) it->second.selection = selection;
                const ListEntry* entry = SelectedEntry(d->values, id);
                if (id == ITEM_FONT_COMBO && entry && entry->data < 0) ChooseNewFont(dialog, d);
                Changed(dialog, d, id);
            }
            return TRUE;
        }
        if (code == BN_CLICKED && d->form->kind == 0) {   // the pixel templates' boxes
            ReadDialogValues(dialog, d->values);
            UpdatePixelDialogControls(d);
            ShowEnabled(dialog, d, {CROP_SIZE_X, CROP_SIZE_Y, CROP_SIZE_UNIT, CROP_TARGET_RINGS, CROP_RING_RADIUS,
                                    QDOR_RESOLUTION, QDOR_WIDTH, QDOR_HEIGHT, QDOR_UNIT, QDOR_MARGIN});
            return TRUE;
        }
        if (code == BN_CLICKED && d->form->kind == 2 && !d->form->edit && id >= FILL_FREEFORM &&
            id <= CROP_FIXED_ASPECT) {
            ReadDialogValues(dialog, d->values);
            if (id == FILL_FREEFORM) {
                d->values.checks[CROP_UNCONSTRAINED] = 1;
                d->values.checks[CROP_FIXED_SIZE] = d->values.checks[CROP_FIXED_ASPECT] = 0;
            }
            UpdateFillConstraintControls(d);
            ShowChecks(dialog, d);
            ShowEnabled(dialog, d,
                        {CROP_UNCONSTRAINED, CROP_FIXED_SIZE, CROP_FIXED_ASPECT, CROP_SIZE_X, CROP_SIZE_Y, CROP_SIZE_UNIT});
            return TRUE;
        }
        return FALSE;
    }
    case WM_VSCROLL:
        if (d && lParam) Spin(dialog, d, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return FALSE;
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
