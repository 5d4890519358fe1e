// The "PointPlot" dialog over a text or graphic window: the procedure moves
// the plot's state (text/pointplot.h) to and from the controls, draws the
// plot into memory on every WM_DRAWITEM and copies it to the control, and
// opens the shared colour chooser for the swatches. It lives with the shell
// because both the text editor and the dialogs' colour chooser sit below it.
#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "graphic/dialogcalls.h"
#include "resources/dialogbuttons.rh"
#include "resources/pointplot.rh"
#include "shell/win32/quicklaunch.h"
#include "text/pointplot.h"
#include "text/textviewhooks.h"

namespace {

// Runs a modal dialog that plots points and lets the user change the look, the limits and the
// grouping. One PointPlotState, owned by RunPointPlotDialog, is shared by all handlers through the
// dialog's user data. The controls hold the current look and limits: each paint of the plot reads
// them back into the state before drawing, so many commands only need to ask for a repaint. Code
// that changes the limits in the state must therefore write them to the fields before the next
// paint, or the old field values replace them.
constexpr int kFieldDecimals = 9;

struct HugBox {
    int id, flag;
};
constexpr HugBox kHugBoxes[] = {
    {POINTPLOT_HUG_X_MIN, kPlotHugXMin}, {POINTPLOT_HUG_X_MAX, kPlotHugXMax}, {POINTPLOT_HUG_Y_MIN, kPlotHugYMin}, {POINTPLOT_HUG_Y_MAX, kPlotHugYMax}};

// Null until WM_INITDIALOG has stored the pointer, so handlers of messages that can arrive earlier
// must check it.
PointPlotState* StateOf(HWND dialog) {
    return reinterpret_cast<PointPlotState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// Asks for a WM_DRAWITEM without erasing the background; the drawing covers the whole control, so
// erasing would only add flicker.
void RepaintPlot(HWND dialog) { InvalidateRect(GetDlgItem(dialog, POINTPLOT_PLOT), nullptr, FALSE); }

// The look as the controls show it now.
void ReadLook(HWND dialog, PlotLook& look) {
    // The type is the number 1, 3 or 5 of the checked button; 0 stands for points only and also
    // results when none of the three is checked.
    look.type = Checked(dialog, POINTPLOT_STRAIGHT) ? 1 : Checked(dialog, POINTPLOT_CUBIC) ? 3 : Checked(dialog, POINTPLOT_QUINTIC) ? 5 : 0;
    LRESULT size = SendDlgItemMessageA(dialog, POINTPLOT_MARKER_SIZE, CB_GETCURSEL, 0, 0);
    // The list holds "0", "1" and "2" in that order, so the selected index is the size itself. No
    // selection counts as 0.
    look.size = size == CB_ERR ? 0 : int(size);
    // The flags are rebuilt from zero, so that a cleared box also clears its bit.
    look.flags = 0;
    if (Checked(dialog, POINTPLOT_GRID_BOX)) look.flags |= kPlotGrid;
    if (Checked(dialog, POINTPLOT_SINGLE_COLOUR)) look.flags |= kPlotSingleColour;
    if (Checked(dialog, POINTPLOT_REGRESSION_BOX)) look.flags |= kPlotRegression;
    for (const HugBox& box : kHugBoxes)
        if (Checked(dialog, box.id)) look.flags |= box.flag;
    // Colours are kept to 24 bits, matching the six hex digits the swatches show.
    look.background = ReadHexField(dialog, POINTPLOT_BACKGROUND_SWATCH) & 0xFFFFFF;
    look.grid = ReadHexField(dialog, POINTPLOT_GRID_SWATCH) & 0xFFFFFF;
    look.foreground = ReadHexField(dialog, POINTPLOT_FOREGROUND_SWATCH) & 0xFFFFFF;
    look.regression = ReadHexField(dialog, POINTPLOT_REGRESSION_SWATCH) & 0xFFFFFF;
}

// Leaves the field empty for a value at or beyond the ends of the double range. A NaN fails both
// comparisons and is left empty as well.
void SetNumberField(HWND dialog, int id, double value) {
    // The start values of no data are no numbers a field can show.
    bool shown = value > -DBL_MAX && value < DBL_MAX;
    SetFieldText(dialog, id, shown ? PlotNumberText(value, kFieldDecimals).c_str() : "");
}

// The measured limits go to the domain and range fields, the plot's own limits to the X and Y
// fields. Setting an edit field can raise EN_UPDATE, but its handler only invalidates the plot, so
// this does not recurse.
void ShowExtents(HWND dialog, const PointPlotState& s) {
    SetNumberField(dialog, POINTPLOT_DOMAIN_MIN, s.measured.minX);
    SetNumberField(dialog, POINTPLOT_DOMAIN_MAX, s.measured.maxX);
    SetNumberField(dialog, POINTPLOT_RANGE_MIN, s.measured.minY);
    SetNumberField(dialog, POINTPLOT_RANGE_MAX, s.measured.maxY);
    SetNumberField(dialog, POINTPLOT_X_MIN, s.extents.minX);
    SetNumberField(dialog, POINTPLOT_X_MAX, s.extents.maxX);
    SetNumberField(dialog, POINTPLOT_Y_MIN, s.extents.minY);
    SetNumberField(dialog, POINTPLOT_Y_MAX, s.extents.maxY);
}

// Reads only the four plot limits; the measured ones are shown but never read back.
void ReadExtents(HWND dialog, Extents& e) {
    e.minX = ReadRealField(dialog, POINTPLOT_X_MIN);
    e.maxX = ReadRealField(dialog, POINTPLOT_X_MAX);
    e.minY = ReadRealField(dialog, POINTPLOT_Y_MIN);
    e.maxY = ReadRealField(dialog, POINTPLOT_Y_MAX);
}

void ShowGrouping(HWND dialog, const PointPlotState& s) {
    CheckRadioButton(dialog, POINTPLOT_IMPLICIT_X, POINTPLOT_EXPLICIT_X, s.explicitX ? POINTPLOT_EXPLICIT_X : POINTPLOT_IMPLICIT_X);
    // The list counts from 0 and ysPerX from 1, so 3 values per X select index 2, the entry "3".
    SendDlgItemMessageA(dialog, POINTPLOT_YS_PER_X, CB_SETCURSEL, WPARAM(s.ysPerX - 1), 0);
}

// The order matters: the look is read first so that the hug flags are current when the extents are
// updated, and the fields are written before the repaint, which reads the limits back from them.
void Refresh(HWND dialog, PointPlotState& s) {
    ReadLook(dialog, s.look);
    UpdatePlotExtents(s);
    ShowExtents(dialog, s);
    RepaintPlot(dialog);
}

void Initialise(HWND dialog, PointPlotState& s) {
    SetDialogIcon(dialog);
    const PlotLook& look = s.look;
    int type = look.type == 1 ? POINTPLOT_STRAIGHT : look.type == 3 ? POINTPLOT_CUBIC : look.type == 5 ? POINTPLOT_QUINTIC : POINTPLOT_POINTS_ONLY;
    // CheckRadioButton clears every button in the id range from first to last and checks one, so
    // these ids must stay together and in order.
    CheckRadioButton(dialog, POINTPLOT_POINTS_ONLY, POINTPLOT_QUINTIC, type);
    // The entries must be in the list before one can be selected; the same holds for the values
    // per X further down.
    for (const char* size : {"0", "1", "2"}) SendDlgItemMessageA(dialog, POINTPLOT_MARKER_SIZE, CB_ADDSTRING, 0, LPARAM(size));
    SendDlgItemMessageA(dialog, POINTPLOT_MARKER_SIZE, CB_SETCURSEL, WPARAM(look.size), 0);
    CheckDlgButton(dialog, POINTPLOT_GRID_BOX, look.flags & kPlotGrid ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, POINTPLOT_REGRESSION_BOX, look.flags & kPlotRegression ? BST_CHECKED : BST_UNCHECKED);
    for (const HugBox& box : kHugBoxes)
        CheckDlgButton(dialog, box.id, look.flags & box.flag ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, POINTPLOT_SINGLE_COLOUR, POINTPLOT_PROGRESSION, look.flags & kPlotSingleColour ? POINTPLOT_SINGLE_COLOUR : POINTPLOT_PROGRESSION);
    SetHexField(dialog, POINTPLOT_BACKGROUND_SWATCH, look.background, 6);
    SetHexField(dialog, POINTPLOT_GRID_SWATCH, look.grid, 6);
    SetHexField(dialog, POINTPLOT_FOREGROUND_SWATCH, look.foreground, 6);
    SetHexField(dialog, POINTPLOT_REGRESSION_SWATCH, look.regression, 6);
    for (const char* n : {"1", "2", "3", "4", "5", "6"}) SendDlgItemMessageA(dialog, POINTPLOT_YS_PER_X, CB_ADDSTRING, 0, LPARAM(n));
    ShowGrouping(dialog, s);
    ShowExtents(dialog, s);
}

// Draws the plot into a temporary 32-bit pixel buffer and copies it to the control in one step, so
// no half-drawn state appears. An empty control draws nothing and leaves the state as it was.
void DrawPlotControl(HWND dialog, const DRAWITEMSTRUCT* draw, PointPlotState& s) {
    int width = draw->rcItem.right - draw->rcItem.left, height = draw->rcItem.bottom - draw->rcItem.top;
    if (width <= 0 || height <= 0) return;
    ReadLook(dialog, s.look);
    // The limits in the fields win over those in the state, which is how typed values reach the
    // plot.
    ReadExtents(dialog, s.extents);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // The last value is the row length in pixels. It equals the width because 32-bit rows need no
    // padding.
    PlotCanvas canvas{pixels.data(), width, height, width};
    DrawPointPlotState(canvas, s);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(draw->hDC, draw->rcItem.left, draw->rcItem.top, DWORD(width), DWORD(height), 0, 0, 0,
                      UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
}

// The swatch's text holds its colour as hex digits, so the control itself is the store: the colour
// is read from it, offered to the chooser and written back.
void ChooseSwatchColour(HWND dialog, int id) {
    uint32_t colour = ReadHexField(dialog, id) & 0xFFFFFF;
    POINT pointer;
    // The pointer position is saved and put back after the chooser closes, so the pointer returns
    // to the swatch that was clicked.
    GetCursorPos(&pointer);
    INT_PTR chosen = DialogBoxParamA(ProgramInstance(), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
    SetCursorPos(pointer.x, pointer.y);
    // A negative result means no colour was chosen, and the swatch keeps its old one.
    if (chosen >= 0) {
        SetHexField(dialog, id, uint32_t(chosen) & 0xFFFFFF, 6);
        InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
    }
}

void Close(HWND dialog, PointPlotState& s) {
    // The look must be read while the controls still exist and before ClosePointPlot receives the
    // state.
    ReadLook(dialog, s.look);
    ClosePointPlot(s);
    EndDialog(dialog, 0);
}

// Stretches the plot to the right and bottom of the dialog and keeps its top left corner. With
// base units of 8 by 16, a client area of 400 by 300 and the plot at 10,40, the edges fall at 392
// and 292 and the size becomes 382 by 252.
void FitPlotToClient(HWND dialog) {
    HWND plot = GetDlgItem(dialog, POINTPLOT_PLOT);
    if (!plot) return;
    RECT client, at;
    GetClientRect(dialog, &client);
    GetWindowRect(plot, &at);
    // Treats the rectangle as two points and converts both from screen to dialog coordinates,
    // which MoveWindow needs for a child.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&at), 2);
    LONG units = GetDialogBaseUnits();
    int right = client.right - LOWORD(units), bottom = client.bottom - HIWORD(units) / 2;
    // A dialog smaller than the plot's corner would give negative sizes; they become 0, and
    // DrawPlotControl then returns early.
    MoveWindow(plot, at.left, at.top, std::max(0, right - int(at.left)), std::max(0, bottom - int(at.top)), TRUE);
    RepaintPlot(dialog);
}

INT_PTR CALLBACK PointPlotProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PointPlotState* s = StateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        // The pointer must be stored before the controls are filled, because filling them can
        // already send commands that look it up.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        Initialise(dialog, *reinterpret_cast<PointPlotState*>(lParam));
        return TRUE;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s) return FALSE;
        // Every other owner-drawn control is a swatch, filled with the colour its own text spells
        // out.
        if (draw->CtlID == POINTPLOT_PLOT) DrawPlotControl(dialog, draw, *s);
        else FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ReadHexField(dialog, int(draw->CtlID)) & 0xFFFFFF);
        return TRUE;
    }
    case WM_SIZE:
        // Needs no state check, since it touches only the windows.
        FitPlotToClient(dialog);
        return TRUE;
    case WM_COMMAND: {
        if (!s) return FALSE;
        int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case POINTPLOT_IMPLICIT_X:
        case POINTPLOT_EXPLICIT_X:
            // A click on the mode already shown changes nothing. Otherwise the mode is set first
            // and ShowGrouping then moves the check mark to match.
            if (Checked(dialog, id)) return TRUE;
            ReadLook(dialog, s->look);
            SetPlotXMode(*s, id == POINTPLOT_EXPLICIT_X);
            ShowGrouping(dialog, *s);
            ShowExtents(dialog, *s);
            RepaintPlot(dialog);
            return TRUE;
        case POINTPLOT_YS_PER_X:
            if (code != CBN_SELCHANGE) return TRUE;
            s->ysPerX = int(SendDlgItemMessageA(dialog, POINTPLOT_YS_PER_X, CB_GETCURSEL, 0, 0)) + 1;
            Refresh(dialog, *s);
            return TRUE;
        case POINTPLOT_POINTS_ONLY: case POINTPLOT_STRAIGHT: case POINTPLOT_CUBIC: case POINTPLOT_QUINTIC:
        case POINTPLOT_GRID_BOX: case POINTPLOT_SINGLE_COLOUR: case POINTPLOT_PROGRESSION: case POINTPLOT_REGRESSION_BOX:
            // A repaint is enough here, as drawing reads the look from the controls and these
            // choices leave the limits alone.
            RepaintPlot(dialog);
            return TRUE;
        case POINTPLOT_MARKER_SIZE:
            if (code == CBN_SELCHANGE) RepaintPlot(dialog);
            return TRUE;
        case POINTPLOT_BACKGROUND_SWATCH: case POINTPLOT_GRID_SWATCH: case POINTPLOT_FOREGROUND_SWATCH: case POINTPLOT_REGRESSION_SWATCH:
            if (code != STN_CLICKED) return TRUE;
            ChooseSwatchColour(dialog, id);
            RepaintPlot(dialog);
            return TRUE;
        case POINTPLOT_X_MIN: case POINTPLOT_X_MAX: case POINTPLOT_Y_MIN: case POINTPLOT_Y_MAX:
            // Sent on each change of the text, so the plot follows the limits while they are being
            // typed.
            if (code == EN_UPDATE) RepaintPlot(dialog);
            return TRUE;
        case POINTPLOT_HUG_X_MIN: case POINTPLOT_HUG_X_MAX: case POINTPLOT_HUG_Y_MIN: case POINTPLOT_HUG_Y_MAX:
            // The hug boxes affect the limits themselves, so these are computed and shown again
            // before the repaint.
            Refresh(dialog, *s);
            return TRUE;
        case POINTPLOT_DERIVATIVES:
            // Typed limits are taken into the state before the derivatives are worked out.
            ReadExtents(dialog, s->extents);
            if (PressPlotDerivatives(*s)) {
                // The call may have changed the number of values per X, so the list is set to
                // match.
                SendDlgItemMessageA(dialog, POINTPLOT_YS_PER_X, CB_SETCURSEL, WPARAM(s->ysPerX - 1), 0);
                RepaintPlot(dialog);
            }
            return TRUE;
        case IDCANCEL:
        case DLG_ESCAPE:
            Close(dialog, *s);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

}  // namespace

int RunPointPlotDialog(EditingWindow* window) {
    if (!window || !window->Frame) return 0;
    // The state can live on the stack because DialogBoxParamA returns only once the dialog has
    // ended.
    PointPlotState state = OpenPointPlot(window);
    DialogBoxParamA(ProgramInstance(), "PointPlot", Hwnd(window->Frame), PointPlotProc, LPARAM(&state));
    return 0;
}
