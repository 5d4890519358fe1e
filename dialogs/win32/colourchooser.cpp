// ChooseColorProc: the colour chooser dialog "ChooseColor". Its colour
// controls keep their colour as their window text in hexadecimal and draw
// themselves from it; the picture and the rules are colourchooser.cpp's.
#include <windows.h>

#include <string>

#include "core/textscan.h"
#include "dialogs/colourchooser.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"

namespace {

// The colour under a point of the dialog's client area, or -1 off the swatches
// and the picture.
int32_t ColourUnder(HWND dialog, POINT point) {
    // The swatches and the picture are disabled, yet ChildWindowFromPoint still finds them, so the
    // hit test can run on the dialog's own mouse messages. For a point between the controls it
    // answers the dialog itself.
    HWND child = ChildWindowFromPoint(dialog, point);
    if (!child || child == dialog) return -1;
    int id = GetDlgCtrlID(child);
    if (id != CHOOSER_PICTURE) return SwatchColour(id);
    RECT client;
    GetClientRect(child, &client);
    POINT origin = {0, 0};
    MapWindowPoints(child, dialog, &origin, 1);
    // The origin is the picture's corner in dialog coordinates, so the subtraction makes the point
    // relative to the picture: with the corner at (100, 40), the point (130, 55) becomes (30, 15).
    return int32_t(PictureColourAt(ColourChooserPicture, point.x - origin.x, point.y - origin.y, client.right, client.bottom));
}

// Shows v for component i (0 red, 1 green, 2 blue) in its number field, scroll bar and sample. The
// bar has 255 at the top, so v = 200 stands at position 55. The sample gets v in its own byte:
// 0x80 for i = 1 becomes 0x008000. Pass selection as false when the selection field already holds
// the text and must not be rewritten.
void ShowComponent(HWND dialog, int i, int v, bool selection) {
    SetIntField(dialog, kChoiceIds[i], v);
    if (selection) SetIntField(dialog, kSelectionIds[i], v);
    SetScrollPos(GetDlgItem(dialog, kScrollIds[i]), SB_CTL, 255 - v, TRUE);
    SetHexField(dialog, kViewIds[i], uint32_t(v) << (16 - 8 * i), 8);
    InvalidateRect(GetDlgItem(dialog, kViewIds[i]), nullptr, TRUE);
}

// The chosen colour is kept in no variable: the selection fields are read afresh on each call, so
// a change to them must be written before this is called.
uint32_t SelectedColour(HWND dialog) {
    int c[3];
    for (int i = 0; i < 3; i++) c[i] = TypedComponent(GetFieldText(dialog, kSelectionIds[i]).c_str());
    return ColourOfComponents(c[0], c[1], c[2]);
}

void ShowWhole(HWND dialog, uint32_t colour) {
    SetHexField(dialog, CHOOSER_WHOLE_SAMPLE, colour, 8);
    InvalidateRect(GetDlgItem(dialog, CHOOSER_WHOLE_SAMPLE), nullptr, TRUE);
}

// Makes the previewed colour the selected one by copying the choice fields' text to the selection
// fields. The copy comes before SelectedColour, which reads those fields back for the whole
// sample.
void Choose(HWND dialog) {
    for (int i = 0; i < 3; i++) {
        std::string choice = GetFieldText(dialog, kChoiceIds[i]);
        SetFieldText(dialog, kSelectionIds[i], choice.c_str());
        ShowComponent(dialog, i, TypedComponent(choice.c_str()), false);
    }
    ShowWhole(dialog, SelectedColour(dialog));
}

}  // namespace

INT_PTR CALLBACK ChooseColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        // The loop relies on the swatch ids being consecutive, with the picture's id directly
        // after the last of them.
        for (int id = kFirstSwatchId; id <= CHOOSER_PICTURE; id++) {
            if (id < CHOOSER_PICTURE) SetHexField(dialog, id, uint32_t(SwatchColour(id)), 8);
            EnableWindow(GetDlgItem(dialog, id), FALSE);   // their mouse messages reach the dialog
        }
        if (!ColourChooserPicture) ColourChooserPicture = BuildColourChooserPicture();
        uint32_t colour = uint32_t(lParam) & 0xFFFFFF;
        for (int i = 0; i < 3; i++) {
            SetScrollRange(GetDlgItem(dialog, kScrollIds[i]), SB_CTL, 0, 272, FALSE);
            // SIF_PAGE makes this call set the page size alone; the range set just before and the
            // position stay as they are.
            SCROLLINFO info = {sizeof info, SIF_PAGE, 0, 0, 16, 0, 0};
            SetScrollInfo(GetDlgItem(dialog, kScrollIds[i]), SB_CTL, &info, FALSE);
            ShowComponent(dialog, i, int(colour >> (16 - 8 * i)) & 0xFF, true);
        }
        ShowWhole(dialog, colour);
        FocusControl(dialog, CHOOSER_PICTURE);
        return TRUE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
        POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        int32_t colour = ColourUnder(dialog, point);
        // Off the colours a move ends the preview by putting the selected numbers back in the
        // choice fields; a click there changes nothing.
        if (colour < 0) {
            if (message == WM_MOUSEMOVE)
                for (int i = 0; i < 3; i++) SetFieldText(dialog, kChoiceIds[i], GetFieldText(dialog, kSelectionIds[i]).c_str());
            return TRUE;
        }
        // Each shift brings one byte down: 0x3366CC gives 51, 102 and 204.
        for (int i = 0; i < 3; i++) SetIntField(dialog, kChoiceIds[i], (colour >> (16 - 8 * i)) & 0xFF);
        ShowWhole(dialog, uint32_t(colour));
        // Hovering only previews. A click, or a move with the left button held, also selects, and
        // Choose needs the choice fields filled by the loop above.
        if (message == WM_LBUTTONDOWN || (wParam & MK_LBUTTON)) Choose(dialog);
        return TRUE;
    }
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        PostEscape(dialog);
        return TRUE;
    case WM_VSCROLL: {
        HWND bar = reinterpret_cast<HWND>(lParam);
        for (int i = 0; i < 3; i++) {
            if (bar != GetDlgItem(dialog, kScrollIds[i])) continue;
            int code = LOWORD(wParam);
            int request = code == SB_LINEUP ? 0 : code == SB_LINEDOWN ? 1 : code == SB_PAGEUP ? 2
                        : code == SB_PAGEDOWN ? 3 : code == SB_THUMBTRACK ? 4 : -1;
            // The high word of wParam carries a position only for thumb messages; request 4 is the
            // one case here made from such a message. Codes outside the list go in as -1.
            int position = ScrollComponentPosition(GetScrollPos(bar, SB_CTL), request, short(HIWORD(wParam)));
            SetScrollPos(bar, SB_CTL, position, TRUE);
            ShowComponent(dialog, i, 255 - position, true);
            ShowWhole(dialog, SelectedColour(dialog));
        }
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == CHOOSER_CONFIRM) {
            // A 24-bit colour is never negative, so the caller can tell it from the -1 of Escape.
            EndDialog(dialog, INT_PTR(SelectedColour(dialog)));
            return TRUE;
        }
        if (id == DLG_ESCAPE || id == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        // Setting a field's text from the program raises EN_CHANGE too. The modify flag picks out
        // what the user typed, and is cleared once that change has been handled.
        if (HIWORD(wParam) == EN_CHANGE)
            for (int i = 0; i < 3; i++)
                if (id == kSelectionIds[i] && SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) {
                    int v = TypedComponent(GetFieldText(dialog, id).c_str());
                    // The selection field is left alone here, since rewriting it would disturb the
                    // text and caret under the user's typing.
                    ShowComponent(dialog, i, v, false);
                    SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0);
                    ShowWhole(dialog, SelectedColour(dialog));
                }
        return FALSE;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlID == CHOOSER_PICTURE && ColourChooserPicture) {
            const RECT& r = draw->rcItem;
            // COLORONCOLOR drops surplus lines when shrinking instead of combining their pixels,
            // which would falsify the colours.
            int oldMode = SetStretchBltMode(draw->hDC, COLORONCOLOR);
            StretchDIBits(draw->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, kPictureWidth,
                          kPictureHeight, ColourChooserPicture->pixels.data(),
                          reinterpret_cast<const BITMAPINFO*>(&ColourChooserPicture->header), DIB_RGB_COLORS, SRCCOPY);
            SetStretchBltMode(draw->hDC, oldMode);
        } else {
            // A sample is painted from its own window text, so the text must be set before the
            // control is invalidated, as ShowComponent and ShowWhole do.
            char text[16] = {};
            GetWindowTextA(draw->hwndItem, text, sizeof text);
            FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ParseHex(text));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}
