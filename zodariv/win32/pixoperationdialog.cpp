// The pixel operation parameter dialog: sets each template up by its init
// parameter, couples the locked pin/barrel amounts, fills and draws the
// LRGB frame buttons, and on Confirm stores what the template asks for.
// The rules are zodariv/pixoperation.h's; this file moves values.
#include "zodariv/win32/pixoperationdialog.h"

#include <string>

#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "resources/pixeldialogs.rh"
#include "format/savefile.h"
#include "zodariv/pixoperation.h"

namespace {

// The LRGB buttons and labels by slot (red, green, blue, luminance, colour).
struct FrameButton {
    int button, label;
    const char* caption;   // the button's text when no frame is chosen
    // Serves both the text drawn on the button and, for the first four slots, the label beside it.
    COLORREF colour;
};
// The index is the LrgbSlot value and is used for the frames, the bitmaps and the selection flags
// alike, so the order of these rows must not change.
const FrameButton kFrameButtons[5] = {
    {PIX_LRGB_RED, PIX_LRGB_RED_LABEL, "Select Red Frame", RGB(170, 0, 0)},
    {PIX_LRGB_GREEN, PIX_LRGB_GREEN_LABEL, "Select Green Frame", RGB(0, 170, 0)},
    {PIX_LRGB_BLUE, PIX_LRGB_BLUE_LABEL, "Select Blue Frame", RGB(0, 0, 170)},
    {PIX_LRGB_LUMINANCE, PIX_LRGB_LUMINANCE_LABEL, "Select Luminance Frame", RGB(255, 255, 255)},
    {PIX_LRGB_COLOUR, PIX_LRGB_COLOUR_LABEL, "Select Color Image", RGB(0, 0, 0)},
};
// A dialog opened by DialogBoxParam with a bare init code (which, below
// 0x10000, cannot be the address of a record) makes a record of its own on
// the parent's EditingWindow, whose values start as zeros.
constexpr LPARAM kLowestRecordAddress = 0x10000;

// One procedure serves several templates, and the controls present tell which one is open.
bool Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

void CentreOverParent(HWND dialog) {
    HWND parent = GetParent(dialog);
    RECT p, d;
    if (!parent || !GetWindowRect(parent, &p) || !GetWindowRect(dialog, &d)) return;
    const int w = d.right - d.left, h = d.bottom - d.top;
    // Works in screen coordinates. For a parent from 100 to 500 and a dialog 200 wide, (600 - 200)
    // / 2 puts the left edge at 200, which leaves 100 on either side.
    SetWindowPos(dialog, nullptr, (p.left + p.right - w) / 2, (p.top + p.bottom - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowLock(HWND dialog, bool locked) {
    SetDlgItemTextA(dialog, PIX_PIN_LOCK, locked ? "Locked" : "Unlocked");
    // Icons from LoadIcon are shared by the system and are not destroyed here.
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), locked ? "bLock" : "bUnlk");
    SendDlgItemMessageA(dialog, PIX_PIN_LOCK, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon));
}

std::string WithoutFolder(const std::string& path) {
    // Takes the last separator of either kind; a text without one comes back whole, and one that
    // ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Draws the button's text without folder, centred in its frame's colour on
// the button face, into its bitmap.
void DrawFrameButton(HWND dialog, PixOperationState* s, int slot) {
    HWND button = GetDlgItem(dialog, kFrameButtons[slot].button);
    // The colour image button has no bitmap slot and keeps its plain window text.
    if (!button || slot > 3) return;
    RECT r;
    GetClientRect(button, &r);
    HDC screen = GetDC(button);
    // A reference, so that a bitmap created here stays in the state and is drawn over next time.
    // FreeFrameBitmaps deletes it at the end.
    HBITMAP& bitmap = s->frameBitmaps[slot];
    // Made from the button's own context, because a fresh memory context holds a one-pixel
    // monochrome bitmap and would give a monochrome result.
    if (!bitmap) bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    char text[512] = "";
    // The text is read back from the button, so it has to be set before this is called, as
    // ShowFrame does.
    GetWindowTextA(button, text, sizeof text);
    const std::string shown = WithoutFolder(text);
    // A new memory context starts with the system font; the dialog's font makes the text match the
    // other controls.
    HGDIOBJ oldFont = SelectObject(dc, HGDIOBJ(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kFrameButtons[slot].colour);
    DrawTextA(dc, shown.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    // A bitmap can be selected into only one context at a time, so it is released here before the
    // button gets it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(button, screen);
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
    // On a later drawing the button already holds this same handle, so the repaint is asked for
    // explicitly.
    InvalidateRect(button, nullptr, TRUE);
}

// Keeps the state, the button text, the button's user data and the drawing in step. A null
// document empties the slot and brings back the caption. The values record is not touched until
// Confirm.
void ShowFrame(HWND dialog, PixOperationState* s, int slot, Cell* document) {
    s->frames[slot] = document;
    const std::string text = document ? WithoutFolder(DocumentPath(document)) : kFrameButtons[slot].caption;
    SetDlgItemTextA(dialog, kFrameButtons[slot].button, text.c_str());
    SetWindowLongPtrA(GetDlgItem(dialog, kFrameButtons[slot].button), GWLP_USERDATA, LONG_PTR(document));
    DrawFrameButton(dialog, s, slot);
}

// The buttons let go of the bitmaps before they are deleted.
void FreeFrameBitmaps(HWND dialog, PixOperationState* s) {
    for (int slot = 0; slot < 4; slot++) {
        if (!s->frameBitmaps[slot]) continue;
        SendDlgItemMessageA(dialog, kFrameButtons[slot].button, BM_SETIMAGE, IMAGE_BITMAP, 0);
        DeleteObject(s->frameBitmaps[slot]);
        s->frameBitmaps[slot] = nullptr;
    }
}

// Runs once from WM_INITDIALOG and picks its branch by the init code, so code and template must
// belong together.
void SetUp(HWND dialog, PixOperationState* s) {
    PixOperationValues* v = s->values;
    switch (s->code) {
    case CMD_EDIT_COLOR_ALIGN:
        // Relies on nine consecutive control ids starting at PIX_ALIGN_RED_H; Confirm reads them
        // back in the same order.
        for (int i = 0; i < 9; i++) SetDlgItemTextA(dialog, PIX_ALIGN_RED_H + i, "0.000");
        break;
    case CMD_EDIT_TRAPEZOID:
        SetIntField(dialog, PIX_TRAPEZOID_H, 0);
        SetIntField(dialog, PIX_TRAPEZOID_V, 0);
        break;
    case CMD_ARRAY_PIN_BARREL:
        s->locked = true;
        ShowLock(dialog, true);
        SetIntField(dialog, PIX_PIN_H, 0);
        SetIntField(dialog, PIX_PIN_V, 0);
        break;
    case CMD_ARRAY_SUBTRACTION: {
        int selected = -1;
        for (const PixImageEntry& e : PixSubtractionEntries(s->window)) {
            // The list box answers with the index of the new row, or a negative value on failure,
            // in which case the entry is left out.
            const LRESULT at = SendDlgItemMessageA(dialog, PIX_IMAGE_LIST, LB_ADDSTRING, 0, LPARAM(e.name.c_str()));
            if (at < 0) continue;
            // The item pointer travels with the row and becomes the dialog's result when that row
            // is confirmed.
            SendDlgItemMessageA(dialog, PIX_IMAGE_LIST, LB_SETITEMDATA, WPARAM(at), LPARAM(e.item));
            if (e.item == v->referenceArray) selected = int(at);
        }
        // Stays -1 when the earlier reference array is not among the entries, which leaves the
        // list without a selection.
        SendDlgItemMessageA(dialog, PIX_IMAGE_LIST, LB_SETCURSEL, WPARAM(selected), 0);
        break;
    }
    case CMD_ARRAY_STACK_IMAGES:
        // Several stacking templates share this code, so each group is filled only where its
        // controls exist.
        if (Has(dialog, PIX_STACK_DEVIATION)) SetRealField(dialog, PIX_STACK_DEVIATION, v->deviationLimit, 3);
        if (Has(dialog, PIX_STACK_SKEW_H)) {
            SetIntField(dialog, PIX_STACK_SKEW_H, v->horizontalSkew);
            SetIntField(dialog, PIX_STACK_SKEW_V, v->verticalSkew);
            SetIntField(dialog, PIX_STACK_SKEW_COUNT, v->skewFileCount);
        }
        if (Has(dialog, PIX_STACK_COLOUR_TYPE)) {
            SetIntField(dialog, PIX_STACK_COLOUR_TYPE, v->colourType);
            SetIntField(dialog, PIX_STACK_COLOUR_X, v->colourXOffset);
            SetIntField(dialog, PIX_STACK_COLOUR_Y, v->colourYOffset);
        }
        break;
    case CMD_ARRAY_COMBINE_LRGB: {
        Cell* frames[5];
        // Works on a copy, so leaving by Escape keeps the caller's frames as they were. Frames
        // chosen earlier are kept, since only empty slots are filled.
        for (int i = 0; i < 5; i++) frames[i] = v->frames[i];
        AutoFillLrgbFrames(s->window, frames);
        for (int i = 0; i < 5; i++) ShowFrame(dialog, s, i, frames[i]);
        break;
    }
    default: break;
    }
}

// A frame button: the chosen pixel array's document, the none row clears.
void ChooseFrame(HWND dialog, PixOperationState* s, int slot) {
    HWND frame = s->window ? reinterpret_cast<HWND>(s->window->Frame) : GetParent(dialog);
    // Three kinds of answer come back: 0 changes nothing, -1 empties the slot, and anything else
    // is taken as the pointer of the chosen item.
    const INT_PTR chosen = RunPixSelection(frame, s->window);
    if (chosen == 0) return;
    // The slot holds the document and not the item. If no document in the window's ring holds the
    // item, the slot keeps its frame.
    if (chosen == -1) ShowFrame(dialog, s, slot, nullptr);
    else if (Cell* document = DocumentOfItem(s->window, reinterpret_cast<Cell*>(chosen)))
        ShowFrame(dialog, s, slot, document);
}

// The other amount follows a typed one while the lock is on.
void CoupleAmounts(HWND dialog, PixOperationState* s, int typedId) {
    // The modified flag is set by typing but cleared when the program sets the text. It therefore
    // tells a user's edit from the change notice caused by filling the other field, which would
    // otherwise bounce back and forth.
    if (!s->locked || !SendDlgItemMessageA(dialog, typedId, EM_GETMODIFY, 0, 0)) return;
    Cell* item = s->window ? s->window->CurrentPixelArray : nullptr;
    const PixelBuffer* image = item ? GetCurrentImage(item) : nullptr;
    int32_t other;
    // On an image of 4000 columns by 2000 rows a typed horizontal 10 gives a vertical 20, and a
    // typed vertical 10 gives a horizontal 5. Without an image the other field keeps its text.
    if (!image ||
        !CoupledPixAmount(ReadIntField(dialog, typedId), typedId == PIX_PIN_H, image->columns, image->rows, &other))
        return;
    SetIntField(dialog, typedId == PIX_PIN_H ? PIX_PIN_V : PIX_PIN_H, other);   // clears the modified flag: no echo
    // The next keystroke sets the flag again, so later edits still carry over.
    SendDlgItemMessageA(dialog, typedId, EM_SETMODIFY, FALSE, 0);
}

void ConfirmLrgb(HWND dialog, PixOperationState* s) {
    // Red, green, blue and luminance together give 1 + 2 + 4 + 8 = 15. The same number becomes the
    // dialog's result.
    const int flags = LrgbSelectionFlags(s->frames);
    const LrgbCheck check = CheckLrgbSelection(flags);
    if (check.answer == kLrgbRefused) {
        PlayBeop();
        ShowMessageBox(dialog, check.text, check.caption, kMessageBoxOk);
        return;
    }
    if (check.answer == kLrgbAsk) {
        ErrorBeep();
        // No and Cancel both return to the open dialog with the chosen frames intact.
        if (ShowMessageBox(dialog, check.text, check.caption, kMessageBoxYesNoCancel) != kMessageAnswerYes) return;
    }
    // Copied only once the combination is accepted, so a refused choice never reaches the caller's
    // record.
    for (int i = 0; i < 5; i++) s->values->frames[i] = s->frames[i];
    EndDialog(dialog, flags);
}

void ConfirmAstro(HWND dialog, PixOperationValues* v) {
    // Reads the first group found, in the order colour, deviation, skew. A template carrying more
    // than one group would have only the first of them stored.
    if (Has(dialog, PIX_STACK_COLOUR_TYPE)) {
        v->colourType = ReadIntField(dialog, PIX_STACK_COLOUR_TYPE);
        v->colourXOffset = ReadIntField(dialog, PIX_STACK_COLOUR_X);
        v->colourYOffset = ReadIntField(dialog, PIX_STACK_COLOUR_Y);
    } else if (Has(dialog, PIX_STACK_DEVIATION)) {
        v->deviationLimit = ReadRealField(dialog, PIX_STACK_DEVIATION);
    } else if (Has(dialog, PIX_STACK_SKEW_COUNT)) {
        v->horizontalSkew = ReadIntField(dialog, PIX_STACK_SKEW_H);
        v->verticalSkew = ReadIntField(dialog, PIX_STACK_SKEW_V);
        v->skewFileCount = ReadIntField(dialog, PIX_STACK_SKEW_COUNT);
    }
    EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, PixOperationState* s, int id, int notice) {
    // Tested before the template's own commands; it ends with 0 and stores nothing.
    if (IsEscapeCommand(id)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    PixOperationValues* v = s->values;
    switch (id) {
    case PIX_IMAGE_LIST:
        // A double click confirms like the button, while selection changes and other notices are
        // passed over.
        if (notice != LBN_DBLCLK) return FALSE;
        [[fallthrough]];
    case PIX_LIST_CONFIRM: {
        const LRESULT at = SendDlgItemMessageA(dialog, PIX_IMAGE_LIST, LB_GETCURSEL, 0, 0);
        // Without a selected row the result is 0, the same as Escape; otherwise it is the item
        // pointer stored by SetUp.
        EndDialog(dialog, at < 0 ? 0 : SendDlgItemMessageA(dialog, PIX_IMAGE_LIST, LB_GETITEMDATA, WPARAM(at), 0));
        return TRUE;
    }
    case PIX_TRAPEZOID_CONFIRM:
        // Horizontal 5 and vertical 3 end the dialog with 0x00030005. Nothing is written to the
        // values record.
        EndDialog(dialog, PackPixAmounts(ReadIntField(dialog, PIX_TRAPEZOID_H), ReadIntField(dialog, PIX_TRAPEZOID_V)));
        return TRUE;
    case PIX_PIN_CONFIRM:
        EndDialog(dialog, PackPixAmounts(ReadIntField(dialog, PIX_PIN_H), ReadIntField(dialog, PIX_PIN_V)));
        return TRUE;
    case PIX_PIN_H:
    case PIX_PIN_V:
        if (notice == EN_CHANGE) CoupleAmounts(dialog, s, id);
        return TRUE;
    case PIX_PIN_LOCK:
        // Locking does not adjust the present amounts; the other field follows from the next typed
        // change on.
        s->locked = !s->locked;
        ShowLock(dialog, s->locked);
        return TRUE;
    case PIX_ALIGN_CONFIRM:
        // The fields are stored in control order, so the index here is the offset from
        // PIX_ALIGN_RED_H.
        for (int i = 0; i < 9; i++) v->colourAlign[i] = float(ReadRealField(dialog, PIX_ALIGN_RED_H + i));
        EndDialog(dialog, 1);
        return TRUE;
    case PIX_STACK_CONFIRM: ConfirmAstro(dialog, v); return TRUE;
    case PIX_LRGB_CONFIRM: ConfirmLrgb(dialog, s); return TRUE;
    default: break;
    }
    for (int slot = 0; slot < 5; slot++)
        if (id == kFrameButtons[slot].button && Has(dialog, PIX_LRGB_CONFIRM)) {
            ChooseFrame(dialog, s, slot);
            return TRUE;
        }
    return FALSE;
}

// Labels on a transparent background; the four frame labels of the LRGB
// template in their frames' colours, every other label black.
INT_PTR ColourLabel(HWND dialog, HDC dc, HWND label) {
    SetBkMode(dc, TRANSPARENT);
    COLORREF colour = RGB(0, 0, 0);
    const int id = GetDlgCtrlID(label);
    if (Has(dialog, PIX_LRGB_CONFIRM))
        for (int slot = 0; slot < 4; slot++)
            if (id == kFrameButtons[slot].label) colour = kFrameButtons[slot].colour;
    SetTextColor(dc, colour);
    // The brush paints the label's background to match the dialog face. It is owned by the system
    // and must not be deleted.
    return INT_PTR(GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace

INT_PTR CALLBACK PixOperationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages arrive before WM_INITDIALOG has stored a record, which is why the cases that use
    // the state test it for null.
    PixOperationState* s = DialogState<PixOperationState>(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        CentreOverParent(dialog);
        // The test for negative values matters in a 32-bit process, where an address in the upper
        // half turns negative as LPARAM and must still be taken as a record.
        if (lParam >= 0 && lParam < kLowestRecordAddress) {
            s = new PixOperationState{};
            s->window = DialogEditingWindow(dialog);
            s->values = new PixOperationValues{};
            s->code = uint32_t(lParam);
            s->ownedByDialog = true;
        } else {
            s = reinterpret_cast<PixOperationState*>(lParam);
        }
        // Stored before SetUp, because filling the edit fields sends change notices back here as
        // WM_COMMAND, and these look the record up.
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
        SetUp(dialog, s);
        return TRUE;
    }
    case WM_COMMAND: return s ? OnCommand(dialog, s, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_CTLCOLORSTATIC: return ColourLabel(dialog, HDC(wParam), HWND(lParam));
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY:
        // A dialog gets WM_DESTROY while its child windows still exist, so the buttons can still
        // be told to let go of their bitmaps.
        if (s) FreeFrameBitmaps(dialog, s);
        // The record is the opener's unless the dialog made it.
        if (s && s->ownedByDialog) {
            // Reached through the state, so it has to go before the state is freed.
            delete s->values;
            return FreeDialogState(dialog, s);
        }
        // The opener's record lives on the stack of RunPixOperation; clearing the pointer keeps
        // late messages from reaching it.
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return FALSE;
    default: return FALSE;
    }
}

// The meaning of the answer depends on the template: an item pointer, packed amounts, LRGB flags
// or plain 1, with 0 for Escape. The values must not be null for the templates that read or store
// through them, and they remain the caller's.
INT_PTR RunPixOperation(HWND parent, const char* templateName, uint32_t code, EditingWindow* window,
                        PixOperationValues* values) {
    // May live on the stack because DialogBoxParam returns only after the dialog has closed.
    // Zeroed members leave ownedByDialog false, so the dialog does not free this record.
    PixOperationState state{};
    state.window = window;
    state.values = values;
    state.code = code;
    const INT_PTR answer =
        DialogBoxParamA(GetModuleHandleA(nullptr), templateName, parent, PixOperationProc, LPARAM(&state));
    return answer < 0 ? 0 : answer;
}
