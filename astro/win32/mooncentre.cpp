// The "Center Point" dialog ("AstMoonCenter"): shows the Moon centre of the
// PixelArray the command chose and, when confirmed, moves the window's zero
// point onto the pixel in its two fields. The rules are astro/mooncentre.h's;
// this file only moves the two numbers between them and the controls.
#include <windows.h>

#include "astro/mooncentre.h"
#include "commands/astrocommands.h"
#include "core/framehooks.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "dialogs/win32/fields.h"
#include "resources/dialogbuttons.rh"
#include "resources/astro.rh"

namespace {

struct MoonCentreDialog {
    EditingWindow* window;
    Cell* pixelArray;
};

// Up to three decimals, trailing zeros dropped.
void SetCentreField(HWND dialog, int id, double value) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, value, 3);
    SetDlgItemTextA(dialog, id, text);
}

INT_PTR CALLBACK MoonCenterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<MoonCentreDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<MoonCentreDialog*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        double column = 0, row = 0;
        FindMoonCentre(d->pixelArray, &column, &row);
        SetCentreField(dialog, MOONCENTRE_COLUMN, column);
        SetCentreField(dialog, MOONCENTRE_ROW, row);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (d && id == MOONCENTRE_CONFIRM) {
            const double column = ReadRealField(dialog, MOONCENTRE_COLUMN), row = ReadRealField(dialog, MOONCENTRE_ROW);
            if (!SetMoonZeroPoint(d->window, d->pixelArray, column, row)) {
                ErrorBeep();   // not a number: the dialog stays for a correction
                FocusControl(dialog, MOONCENTRE_COLUMN);
                return TRUE;
            }
            UpdateStatusPanes(d->window);   // positions now count from the new zero point
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (IsEscapeCommand(id)) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

int OpenMoonCenterDialog(EditingWindow* window, Cell* pixelArray) {
    if (!window || !pixelArray) return 0;
    MoonCentreDialog d{window, pixelArray};
    const INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "AstMoonCenter",
                                           reinterpret_cast<HWND>(window->Frame), MoonCenterProc, LPARAM(&d));
    return answer == -1 ? 0 : 1;
}
