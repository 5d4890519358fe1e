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
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "shell/win32/quicklaunch.h"
#include "graphic/dialogcalls.h"
#include "text/pointplot.h"
#include "text/textviewhooks.h"

namespace {

enum : int {
    kImplicitX = 2101, kExplicitX = 2102, kYsPerX = 2111,
    kDomainMin = 2113, kDomainMax = 2114, kRangeMin = 2115, kRangeMax = 2116,
    kPointsOnly = 2121, kStraight = 2122, kCubic = 2123, kQuintic = 2124, kMarkerSize = 2131,
    kGridBox = 2142, kSingleColour = 2143, kProgression = 2144, kRegressionBox = 2145,
    kBackgroundSwatch = 2151, kGridSwatch = 2152, kForegroundSwatch = 2153, kRegressionSwatch = 2155,
    kXMin = 2156, kXMax = 2157, kYMin = 2158, kYMax = 2159,
    kHugXMin = 2162, kHugXMax = 2163, kHugYMin = 2165, kHugYMax = 2166,
    kDerivatives = 2171, kPlot = 2190, kEscape = 39320,
};
constexpr int kFieldDecimals = 9;

struct HugBox {
    int id, flag;
};
constexpr HugBox kHugBoxes[] = {
    {kHugXMin, kPlotHugXMin}, {kHugXMax, kPlotHugXMax}, {kHugYMin, kPlotHugYMin}, {kHugYMax, kPlotHugYMax}};

PointPlotState* StateOf(HWND dialog) {
    return reinterpret_cast<PointPlotState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void RepaintPlot(HWND dialog) { InvalidateRect(GetDlgItem(dialog, kPlot), nullptr, FALSE); }

// The look as the controls show it now.
void ReadLook(HWND dialog, PlotLook& look) {
    look.type = Checked(dialog, kStraight) ? 1 : Checked(dialog, kCubic) ? 3 : Checked(dialog, kQuintic) ? 5 : 0;
    LRESULT size = SendDlgItemMessageA(dialog, kMarkerSize, CB_GETCURSEL, 0, 0);
    look.size = size == CB_ERR ? 0 : int(size);
    look.flags = 0;
    if (Checked(dialog, kGridBox)) look.flags |= kPlotGrid;
    if (Checked(dialog, kSingleColour)) look.flags |= kPlotSingleColour;
    if (Checked(dialog, kRegressionBox)) look.flags |= kPlotRegression;
    for (const HugBox& box : kHugBoxes)
        if (Checked(dialog, box.id)) look.flags |= box.flag;
    look.background = ReadHexField(dialog, kBackgroundSwatch) & 0xFFFFFF;
    look.grid = ReadHexField(dialog, kGridSwatch) & 0xFFFFFF;
    look.foreground = ReadHexField(dialog, kForegroundSwatch) & 0xFFFFFF;
    look.regression = ReadHexField(dialog, kRegressionSwatch) & 0xFFFFFF;
}

void SetNumberField(HWND dialog, int id, double value) {
    // The start values of no data are no numbers a field can show.
    bool shown = value > -DBL_MAX && value < DBL_MAX;
    SetFieldText(dialog, id, shown ? PlotNumberText(value, kFieldDecimals).c_str() : "");
}

void ShowExtents(HWND dialog, const PointPlotState& s) {
    SetNumberField(dialog, kDomainMin, s.measured.minX);
    SetNumberField(dialog, kDomainMax, s.measured.maxX);
    SetNumberField(dialog, kRangeMin, s.measured.minY);
    SetNumberField(dialog, kRangeMax, s.measured.maxY);
    SetNumberField(dialog, kXMin, s.extents.minX);
    SetNumberField(dialog, kXMax, s.extents.maxX);
    SetNumberField(dialog, kYMin, s.extents.minY);
    SetNumberField(dialog, kYMax, s.extents.maxY);
}

void ReadExtents(HWND dialog, Extents& e) {
    e.minX = ReadRealField(dialog, kXMin);
    e.maxX = ReadRealField(dialog, kXMax);
    e.minY = ReadRealField(dialog, kYMin);
    e.maxY = ReadRealField(dialog, kYMax);
}

void ShowGrouping(HWND dialog, const PointPlotState& s) {
    CheckRadioButton(dialog, kImplicitX, kExplicitX, s.explicitX ? kExplicitX : kImplicitX);
    SendDlgItemMessageA(dialog, kYsPerX, CB_SETCURSEL, WPARAM(s.ysPerX - 1), 0);
}

void Refresh(HWND dialog, PointPlotState& s) {
    ReadLook(dialog, s.look);
    UpdatePlotExtents(s);
    ShowExtents(dialog, s);
    RepaintPlot(dialog);
}

void Initialise(HWND dialog, PointPlotState& s) {
    SetDialogIcon(dialog);
    const PlotLook& look = s.look;
    int type = look.type == 1 ? kStraight : look.type == 3 ? kCubic : look.type == 5 ? kQuintic : kPointsOnly;
    CheckRadioButton(dialog, kPointsOnly, kQuintic, type);
    for (const char* size : {"0", "1", "2"}) SendDlgItemMessageA(dialog, kMarkerSize, CB_ADDSTRING, 0, LPARAM(size));
    SendDlgItemMessageA(dialog, kMarkerSize, CB_SETCURSEL, WPARAM(look.size), 0);
    CheckDlgButton(dialog, kGridBox, look.flags & kPlotGrid ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kRegressionBox, look.flags & kPlotRegression ? BST_CHECKED : BST_UNCHECKED);
    for (const HugBox& box : kHugBoxes)
        CheckDlgButton(dialog, box.id, look.flags & box.flag ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, kSingleColour, kProgression, look.flags & kPlotSingleColour ? kSingleColour : kProgression);
    SetHexField(dialog, kBackgroundSwatch, look.background, 6);
    SetHexField(dialog, kGridSwatch, look.grid, 6);
    SetHexField(dialog, kForegroundSwatch, look.foreground, 6);
    SetHexField(dialog, kRegressionSwatch, look.regression, 6);
    for (const char* n : {"1", "2", "3", "4", "5", "6"}) SendDlgItemMessageA(dialog, kYsPerX, CB_ADDSTRING, 0, LPARAM(n));
    ShowGrouping(dialog, s);
    ShowExtents(dialog, s);
}

void DrawPlotControl(HWND dialog, const DRAWITEMSTRUCT* draw, PointPlotState& s) {
    int width = draw->rcItem.right - draw->rcItem.left, height = draw->rcItem.bottom - draw->rcItem.top;
    if (width <= 0 || height <= 0) return;
    ReadLook(dialog, s.look);
    ReadExtents(dialog, s.extents);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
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

void ChooseSwatchColour(HWND dialog, int id) {
    uint32_t colour = ReadHexField(dialog, id) & 0xFFFFFF;
    POINT pointer;
    GetCursorPos(&pointer);
    INT_PTR chosen = DialogBoxParamA(ProgramInstance(), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
    SetCursorPos(pointer.x, pointer.y);
    if (chosen >= 0) {
        SetHexField(dialog, id, uint32_t(chosen) & 0xFFFFFF, 6);
        InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
    }
}

void Close(HWND dialog, PointPlotState& s) {
    ReadLook(dialog, s.look);
    ClosePointPlot(s);
    EndDialog(dialog, 0);
}

void FitPlotToClient(HWND dialog) {
    HWND plot = GetDlgItem(dialog, kPlot);
    if (!plot) return;
    RECT client, at;
    GetClientRect(dialog, &client);
    GetWindowRect(plot, &at);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&at), 2);
    LONG units = GetDialogBaseUnits();
    int right = client.right - LOWORD(units), bottom = client.bottom - HIWORD(units) / 2;
    MoveWindow(plot, at.left, at.top, std::max(0, right - int(at.left)), std::max(0, bottom - int(at.top)), TRUE);
    RepaintPlot(dialog);
}

INT_PTR CALLBACK PointPlotProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PointPlotState* s = StateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        Initialise(dialog, *reinterpret_cast<PointPlotState*>(lParam));
        return TRUE;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s) return FALSE;
        if (draw->CtlID == kPlot) DrawPlotControl(dialog, draw, *s);
        else FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ReadHexField(dialog, int(draw->CtlID)) & 0xFFFFFF);
        return TRUE;
    }
    case WM_SIZE:
        FitPlotToClient(dialog);
        return TRUE;
    case WM_COMMAND: {
        if (!s) return FALSE;
        int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case kImplicitX:
        case kExplicitX:
            if (Checked(dialog, id)) return TRUE;
            ReadLook(dialog, s->look);
            SetPlotXMode(*s, id == kExplicitX);
            ShowGrouping(dialog, *s);
            ShowExtents(dialog, *s);
            RepaintPlot(dialog);
            return TRUE;
        case kYsPerX:
            if (code != CBN_SELCHANGE) return TRUE;
            s->ysPerX = int(SendDlgItemMessageA(dialog, kYsPerX, CB_GETCURSEL, 0, 0)) + 1;
            Refresh(dialog, *s);
            return TRUE;
        case kPointsOnly: case kStraight: case kCubic: case kQuintic:
        case kGridBox: case kSingleColour: case kProgression: case kRegressionBox:
            RepaintPlot(dialog);
            return TRUE;
        case kMarkerSize:
            if (code == CBN_SELCHANGE) RepaintPlot(dialog);
            return TRUE;
        case kBackgroundSwatch: case kGridSwatch: case kForegroundSwatch: case kRegressionSwatch:
            if (code != STN_CLICKED) return TRUE;
            ChooseSwatchColour(dialog, id);
            RepaintPlot(dialog);
            return TRUE;
        case kXMin: case kXMax: case kYMin: case kYMax:
            if (code == EN_UPDATE) RepaintPlot(dialog);
            return TRUE;
        case kHugXMin: case kHugXMax: case kHugYMin: case kHugYMax:
            Refresh(dialog, *s);
            return TRUE;
        case kDerivatives:
            ReadExtents(dialog, s->extents);
            if (PressPlotDerivatives(*s)) {
                SendDlgItemMessageA(dialog, kYsPerX, CB_SETCURSEL, WPARAM(s->ysPerX - 1), 0);
                RepaintPlot(dialog);
            }
            return TRUE;
        case IDCANCEL:
        case kEscape:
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
    PointPlotState state = OpenPointPlot(window);
    DialogBoxParamA(ProgramInstance(), "PointPlot", Hwnd(window->Frame), PointPlotProc, LPARAM(&state));
    return 0;
}
