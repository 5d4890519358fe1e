// EmbroideryBoxProc: the thread colours window "EmbroideryBox", modeless on
// an embroidery document's frame. Its rows carry layer numbers (the layer is
// looked up at each use); the numbers, the picture click and writing the
// colour are threadcolours.cpp's.
#include <windows.h>

#include <commctrl.h>

#include "core/datafile.h"
#include "core/tables.h"
#include "core/win32/handles.h"
#include "dialogs/colourchooser.h"
#include "dialogs/threadcolours.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "dialogs/win32/swatches.h"
#include "resources/dialogbuttons.rh"
#include "resources/setupdialogs.rh"

namespace {

// Lets the user recolour the layers of an embroidery document from a list, six sliders or a colour
// picture. Selecting a row loads its layer's colour into the fields; a slider or picture click
// computes all six numbers, shows them and writes the colour to the selected layer, then repaints
// the view and the row. The dialog keeps no state of its own: the list holds the selection, the
// number fields hold the colour, and the editing window is found again through the owner. Open
// enters the dialog in the window's ToolWindows and Close takes it out.
constexpr int kSwatchMargin = 40;   // the right end of a row keeps its colours when selected

// Slider and number field of each of the six numbers: R, G, B, H, S, V.
constexpr int kSliders[6] = {EMBROIDERY_RED_SLIDER, EMBROIDERY_GREEN_SLIDER,      EMBROIDERY_BLUE_SLIDER,
                             EMBROIDERY_HUE_SLIDER, EMBROIDERY_SATURATION_SLIDER, EMBROIDERY_LIGHTNESS_SLIDER};
// Same order as kSliders, since one index serves both. Entries 0 to 2 are RGB and 3 to 5 HSV,
// which the tests for i < 3 and index < 3 rely on.
constexpr int kFields[6] = {EMBROIDERY_RED, EMBROIDERY_GREEN,      EMBROIDERY_BLUE,
                            EMBROIDERY_HUE, EMBROIDERY_SATURATION, EMBROIDERY_LIGHTNESS};


Cell* Document(HWND dialog) {
    EditingWindow* w = DialogEditingWindow(dialog);
    return w ? w->ActiveDataFile : nullptr;
}

// The selected row's layer number, or -1.
int SelectedLayer(HWND dialog) {
    LRESULT row = SendDlgItemMessageA(dialog, EMBROIDERY_LAYER_TABLE, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) return -1;
    return int(SendDlgItemMessageA(dialog, EMBROIDERY_LAYER_TABLE, LB_GETITEMDATA, WPARAM(row), 0));
}

// Writes all six numbers and sliders together so that the RGB and HSV halves agree. TBM_SETPOS
// sends no WM_HSCROLL, so this does not lead back into SliderMoved.
void ShowFields(HWND dialog, const ThreadColourFields& f) {
    const int values[6] = {f.red, f.green, f.blue, f.hue, f.saturation, f.value};
    for (int i = 0; i < 6; i++) {
        SetIntField(dialog, kFields[i], values[i]);
        SendDlgItemMessageA(dialog, kSliders[i], TBM_SETPOS, TRUE, values[i]);
    }
}

void InvalidateView(EditingWindow* w) {
    if (w && w->View) InvalidateRect(Hwnd(w->View), nullptr, FALSE);
}

void WriteColour(HWND dialog, const ThreadColourFields& f) {
    int layer = SelectedLayer(dialog);
    EditingWindow* w = DialogEditingWindow(dialog);
    if (layer < 0 || !w) return;
    // When WriteThreadColour answers false, neither the view nor the row is repainted.
    if (!WriteThreadColour(w, w->ActiveDataFile, uint16_t(layer), ColourOfFields(f))) return;
    InvalidateView(w);
    // The row's swatch shows the layer's colour too: it follows the change.
    RECT row;
    // The row is invalidated without erasing because DrawRow fills its whole background itself.
    HWND list = GetDlgItem(dialog, EMBROIDERY_LAYER_TABLE);
    LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (index >= 0 && SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&row)) != LB_ERR)
        InvalidateRect(list, &row, FALSE);
}

// The list's rows, each holding its layer's number rather than its record.
void FillRows(HWND dialog, Cell* head) {
    FillLayerNumberList(dialog, EMBROIDERY_LAYER_TABLE, head, 1);
    LRESULT count = SendDlgItemMessageA(dialog, EMBROIDERY_LAYER_TABLE, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; row++) {
        auto* record = reinterpret_cast<Cell*>(SendDlgItemMessageA(dialog, EMBROIDERY_LAYER_TABLE, LB_GETITEMDATA, row, 0));
        // At first the item data is a pointer to the layer's record. Replacing it with the number
        // means that a row holds no pointer that could outlive its record; a null record becomes
        // 0.
        SendDlgItemMessageA(dialog, EMBROIDERY_LAYER_TABLE, LB_SETITEMDATA, row, LPARAM(record ? record->value : 0));
    }
}

void Open(HWND dialog, EditingWindow* w) {
    SetDialogIcon(dialog);
    FillRows(dialog, w->ActiveDataFile);
    w->ToolWindows[kEmbroideryWindow] = reinterpret_cast<WindowHandle>(dialog);
    // The picture is shared with the colour chooser dialog: whichever opens first builds it, and
    // the other finds it ready.
    if (!ColourChooserPicture) ColourChooserPicture = BuildColourChooserPicture();
    RECT frame, box;
    GetWindowRect(Hwnd(w->Frame), &frame);
    GetWindowRect(dialog, &box);
    // Puts the box 2 pixels inside the frame's top-right corner: with the frame's right edge at
    // 1000 and a box 200 wide, it spans 798 to 998.
    SetWindowPos(dialog, nullptr, frame.right - (box.right - box.left + 2), frame.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    for (int i = 0; i < 6; i++) {
        // Red, green and blue run from 0 to 255; hue, saturation and value, hue included, run from
        // 0 to 100.
        SendDlgItemMessageA(dialog, kSliders[i], TBM_SETRANGE, FALSE, MAKELPARAM(0, i < 3 ? 255 : 100));
        SendDlgItemMessageA(dialog, kSliders[i], TBM_SETPAGESIZE, 0, 1);
        SendDlgItemMessageA(dialog, kSliders[i], TBM_SETPOS, TRUE, 0);
    }
    ShowWindow(dialog, SW_SHOWNORMAL);
}

void Close(HWND dialog) {
    // The window is looked up before DestroyWindow, as the search needs the dialog's owner.
    EditingWindow* w = DialogEditingWindow(dialog);
    InvalidateView(w);
    // The entry is cleared only if it still names this dialog, so the handle of another box is not
    // lost.
    if (w && Hwnd(w->ToolWindows[kEmbroideryWindow]) == dialog) w->ToolWindows[kEmbroideryWindow] = nullptr;
    DestroyWindow(dialog);
}

void SelectRow(HWND dialog) {
    int layer = SelectedLayer(dialog);
    EditingWindow* w = DialogEditingWindow(dialog);
    if (layer < 0 || !w) return;
    // The colour is shown before the selection is tried, so the fields follow the row even when
    // SelectThreadLayer answers false and the repainting is skipped.
    ShowFields(dialog, FieldsOfColour(ThreadLayerColour(w->ActiveDataFile, uint16_t(layer))));
    if (!SelectThreadLayer(w, w->ActiveDataFile, uint16_t(layer))) return;
    InvalidateView(w);
    if (w->StatusBar) InvalidateRect(Hwnd(w->StatusBar), nullptr, TRUE);
}

void SliderMoved(HWND dialog, HWND slider) {
    int id = GetDlgCtrlID(slider), index = -1;
    for (int i = 0; i < 6; i++)
        if (kSliders[i] == id) index = i;
    if (index < 0) return;
    // The slider's new value must be in its field first, because the loop below takes all six
    // numbers from the fields.
    SetIntField(dialog, kFields[index], int32_t(SendMessageA(slider, TBM_GETPOS, 0, 0)));
    int n[6];
    for (int i = 0; i < 6; i++) n[i] = ReadIntField(dialog, kFields[i]);
    // The half that the moved slider belongs to is the source and the other is recomputed: moving
    // green (index 1) uses n[0] to n[2], moving saturation (index 4) uses n[3] to n[5].
    ThreadColourFields f = index < 3 ? FieldsFromRgb(n[0], n[1], n[2]) : FieldsFromHsv(n[3], n[4], n[5]);
    ShowFields(dialog, f);
    WriteColour(dialog, f);
}

void PictureClicked(HWND dialog, POINT point) {
    HWND child = ChildWindowFromPoint(dialog, point);
    if (!child || GetDlgCtrlID(child) != EMBROIDERY_PICTURE || !ColourChooserPicture) return;
    RECT client;
    GetClientRect(child, &client);
    POINT origin = {0, 0};
    MapWindowPoints(child, dialog, &origin, 1);
    // The picture is stretched to its control, so the point is passed relative to the control
    // together with the control's size.
    ThreadColourFields f = FieldsOfColour(ThreadPictureColour(ColourChooserPicture, point.x - origin.x,
                                                              point.y - origin.y, client.right, client.bottom));
    ShowFields(dialog, f);
    WriteColour(dialog, f);
}

void DrawRow(HWND dialog, const DRAWITEMSTRUCT* draw) {
    // An item id of -1 comes when the list is empty and there is no row to draw.
    if (draw->itemID == UINT(-1)) return;
    RECT r = draw->rcItem;
    FillRect(draw->hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Cell* head = Document(dialog);
    DrawColourSwatchRight(draw->hwndItem, draw->hDC, &r, ThreadLayerColour(head, uint16_t(draw->itemData)));
    char text[300] = "";
    // The length excludes the terminating zero, so at most 299 characters fit; a longer text is
    // left out and the row shows its swatch alone.
    if (SendMessageA(draw->hwndItem, LB_GETTEXTLEN, draw->itemID, 0) < LRESULT(sizeof text))
        SendMessageA(draw->hwndItem, LB_GETTEXT, draw->itemID, LPARAM(text));
    TEXTMETRICA metrics;
    GetTextMetricsA(draw->hDC, &metrics);
    SetBkMode(draw->hDC, TRANSPARENT);
    SetTextColor(draw->hDC, RGB(0, 0, 0));
    // Centres the text vertically: in a row from 36 to 54 with text 14 high, it starts at (36 + 54
    // - 14) / 2 = 38.
    TextOutA(draw->hDC, 0, (r.top + r.bottom - metrics.tmHeight) / 2, text, lstrlenA(text));
    if (draw->itemState & ODS_SELECTED) {
        RECT inverted = r;
        // Inverting comes last, over background and text, and stops short of the swatch: a row
        // from 0 to 200 is inverted up to 160, so the thread colour stays true.
        inverted.right -= kSwatchMargin;
        InvertRect(draw->hDC, &inverted);
    }
}

}  // namespace

INT_PTR CALLBACK EmbroideryBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Open(dialog, reinterpret_cast<EditingWindow*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case EMBROIDERY_LAYER_TABLE:
            if (HIWORD(wParam) == LBN_SELCHANGE) SelectRow(dialog);
            return TRUE;
        case DLG_CONFIRM:   // "Restore"
            return TRUE;   // no earlier colours are kept to restore
        case DLG_ESCAPE:
        case IDCANCEL:
            Close(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_HSCROLL:
        // A trackbar sends its window handle in lParam; zero would mean the dialog's own scroll
        // bar.
        if (lParam) SliderMoved(dialog, reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        PictureClicked(dialog, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        return TRUE;
    case WM_MOUSEMOVE:
        // Moves the focus from a control to the dialog itself, but only while the dialog is in the
        // foreground, so passing over it does not take the focus from another window.
        if (GetFocus() != dialog && GetForegroundWindow() == dialog) SetFocus(dialog);
        return FALSE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlID != EMBROIDERY_LAYER_TABLE) return FALSE;
        // This message arrives while the list is being created, before WM_INITDIALOG, so it cannot
        // use anything that Open sets up. Multiplying first keeps the precision: a base height of
        // 16 gives 288 / 20 = 14.
        measure->itemHeight = UINT(HIWORD(GetDialogBaseUnits()) * 18 / 20);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlID == EMBROIDERY_PICTURE && ColourChooserPicture) {
            const RECT& r = draw->rcItem;
            StretchDIBits(draw->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, kPictureWidth,
                          kPictureHeight, ColourChooserPicture->pixels.data(),
                          reinterpret_cast<const BITMAPINFO*>(&ColourChooserPicture->header), DIB_RGB_COLORS,
                          SRCCOPY);
        } else if (draw->CtlID == EMBROIDERY_LAYER_TABLE) {
            DrawRow(dialog, draw);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}
