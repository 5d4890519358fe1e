// PlotterOutProc: the "Printer Output" dialog on real controls. What it
// opens with, what its controls compose and what it writes are
// output/printeroutput.h's; the procedure moves those values into the
// controls and back, shows and hides the tabs, paints the layer rows and the
// preview (RenderDrawingToDib) and fills the Printer Setup tab.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "output/printeroutput.h"
#include "output/printsetup.h"
#include "output/rasterprint.h"
#include "output/win32/printeroutput.h"

extern PRINTDLGA PrintDialogState;

namespace {

constexpr int kTabs = 6005;
constexpr int kBoundsFields[4] = {6112, 6116, 6114, 6118};   // x min, y min, x max, y max
constexpr int kRegionButtons[4] = {6121, 6122, 6123, 6124};
// The data-type boxes and the ExcludedDataTypes bit each clears.
constexpr struct {
    int id;
    uint32_t bit;
} kDataTypeBoxes[] = {{6131, 0x10}, {6132, 0x20}, {6133, 0x08}, {6134, 0x02}, {6135, 0x04}, {6136, 0x01}};
constexpr int kOutputButtons[5] = {6311, 6312, 6313, 6314, 6315};
// The option boxes and their Flags bits.
constexpr struct {
    int id;
    uint32_t bit;
} kOptionBoxes[] = {{6321, 0x80}, {6322, 0x40}, {6323, kUseScreenBackground}, {6333, kCentreOnPage}};
constexpr int kScaleButtons[4] = {6335, 6336, 6337, 6334};   // by ScaleMode
constexpr int kFormattingControls[] = {6331, 6332, 6333, 6334, 6335, 6336, 6337};

struct PlotterOutDialog {
    EditingWindow* window;
    PrinterOutputForm form;
    PrinterPageFacts facts;
    std::vector<uint8_t> previewDib;
    int shown = 0;
    bool filling = false;   // controls are being set: their notices are no changes
};

void ReadPrinterFacts(PrinterPageFacts* f) {
    *f = PrinterPageFacts{};
    HDC dc = PrintDialogState.hDC;
    if (!dc || !PrinterDeviceCaps(&f->caps)) return;
    f->bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    if (HGLOBAL handle = PrintDialogState.hDevMode) {
        if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(handle))) {
            f->device = DeviceNameOf(mode, GlobalSize(handle));
            f->copies = mode->dmCopies > 0 ? mode->dmCopies : 1;
            f->colour = mode->dmColor == DMCOLOR_COLOR;
            GlobalUnlock(handle);
        }
    }
    f->known = true;
}

void ShowTab(HWND dialog, int t, bool show) {
    for (int id = 6100 + 100 * t; id < 6200 + 100 * t; id++)
        if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

bool IsFile(const PrinterOutputForm& form) {
    return form.output == kOutputPostScriptFile || form.output == kOutputPdfFile || form.output == kOutputPixelFile;
}

void ShowScaling(HWND dialog, const PrinterOutputForm& form) {
    SetDlgItemTextA(dialog, 6339, form.scaling.c_str());
    SetDlgItemTextA(dialog, 6338, form.scalingLabel.c_str());
}

// The Printer Setup tab, the preview's frames and the formatting controls'
// enabling, as the output and the printer decide.
void PrintPageInfo(HWND dialog, PlotterOutDialog* s) {
    ReadPrinterFacts(&s->facts);
    const std::array<std::string, 14> texts = PrintPageInfoTexts(s->facts);
    for (int i = 0; i < 14; i++) SetDlgItemTextA(dialog, 6421 + i, texts[size_t(i)].c_str());
    RECT frame;
    HWND placeholder = GetDlgItem(dialog, 6002);
    GetWindowRect(placeholder, &frame);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    const bool file = IsFile(s->form);
    const PreviewFrames p = LayOutPreview(s->facts, file, frame.right - frame.left, frame.bottom - frame.top);
    ShowWindow(GetDlgItem(dialog, 6003), file ? SW_HIDE : SW_SHOW);
    MoveWindow(GetDlgItem(dialog, 6003), frame.left + p.pageX, frame.top + p.pageY, p.pageWidth, p.pageHeight, TRUE);
    MoveWindow(GetDlgItem(dialog, 6004), frame.left + p.areaX, frame.top + p.areaY, p.areaWidth, p.areaHeight, TRUE);
    const bool printer = !file;
    const bool usable = printer && s->facts.known;
    for (int id : kFormattingControls) Enable(dialog, id, usable);
    Enable(dialog, 6339, file || (usable && s->form.scaleMode != kScaleToPage));
    if (usable) {
        const bool portrait = s->facts.caps.PhysicalHeight >= s->facts.caps.PhysicalWidth;
        CheckDlgButton(dialog, 6331, portrait ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, 6332, portrait ? BST_UNCHECKED : BST_CHECKED);
    } else {
        CheckDlgButton(dialog, 6331, BST_UNCHECKED);
        CheckDlgButton(dialog, 6332, BST_UNCHECKED);
    }
    Enable(dialog, 6341, DepthListEnabled(s->form));
    InvalidateRect(dialog, nullptr, TRUE);
}

void FillControls(HWND dialog, PlotterOutDialog* s) {
    s->filling = true;
    const PrinterOutputForm& f = s->form;
    for (int i = 0; i < 4; i++) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6g", f.bounds[i]);
        SetDlgItemTextA(dialog, kBoundsFields[i], text);
        Enable(dialog, kBoundsFields[i], f.region == kManualRectangle);
    }
    if (!f.blockDefined) {
        SetDlgItemTextA(dialog, 6122, "Block rectangle (not defined)");
        Enable(dialog, 6122, false);
    }
    CheckRadioButton(dialog, 6121, 6124, kRegionButtons[f.region & 3]);
    for (const auto& box : kDataTypeBoxes)
        CheckDlgButton(dialog, box.id, (f.excluded & box.bit) ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemTextA(dialog, 6137, f.transparency.c_str());
    for (const auto& box : kOptionBoxes) CheckDlgButton(dialog, box.id, (f.options & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, 6311, 6315, kOutputButtons[f.output]);
    for (int id : kScaleButtons) CheckDlgButton(dialog, id, BST_UNCHECKED);
    CheckDlgButton(dialog, kScaleButtons[f.scaleMode & 3], BST_CHECKED);
    ShowScaling(dialog, f);
    SendDlgItemMessageA(dialog, 6341, CB_SETCURSEL, WPARAM(f.depthIndex), 0);
    s->filling = false;
}

void ReadControls(HWND dialog, PlotterOutDialog* s) {
    PrinterOutputForm& f = s->form;
    char text[256];
    for (int i = 0; i < 4; i++) {
        GetDlgItemTextA(dialog, kBoundsFields[i], text, sizeof text);
        f.bounds[i] = std::atof(text);
    }
    for (int r = 0; r < 4; r++)
        if (IsDlgButtonChecked(dialog, kRegionButtons[r]) == BST_CHECKED) f.region = uint32_t(r);
    f.excluded = 0;
    for (const auto& box : kDataTypeBoxes)
        if (IsDlgButtonChecked(dialog, box.id) != BST_CHECKED) f.excluded |= box.bit;
    f.options = 0;
    for (const auto& box : kOptionBoxes)
        if (IsDlgButtonChecked(dialog, box.id) == BST_CHECKED) f.options |= box.bit;
    GetDlgItemTextA(dialog, 6137, text, sizeof text);
    f.transparency = text;
    GetDlgItemTextA(dialog, 6339, text, sizeof text);
    f.scaling = text;
    const LRESULT depth = SendDlgItemMessageA(dialog, 6341, CB_GETCURSEL, 0, 0);
    f.depthIndex = depth >= 0 ? int(depth) : -1;
}

void Changed(HWND dialog, PlotterOutDialog* s) {
    if (s->filling) return;
    s->previewDib.clear();
    InvalidateRect(GetDlgItem(dialog, 6004), nullptr, TRUE);
    Enable(dialog, 6902, true);
}

void DrawPreview(const DRAWITEMSTRUCT* draw, PlotterOutDialog* s, HWND dialog) {
    const RECT& box = draw->rcItem;
    const int w = box.right - box.left, h = box.bottom - box.top;
    FillRect(draw->hDC, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (s->previewDib.empty()) {
        ReadControls(dialog, s);
        const PrinterOutputForm& f = s->form;
        const uint32_t flags = ComposePrinterOutputFlags(f);
        uint32_t background = 0xFFFFFF;
        if (flags & kUseScreenBackground) {
            Cell* cell = FindHeaderSubCell(s->window->ActiveDataFile, kHeaderKeyDisplay, kDisplayBackgroundTag);
            background = cell ? cell->a.u32[0] & 0xFFFFFF : 0;
        }
        const int32_t transparency =
            f.transparency.empty() || f.transparency[0] == ' ' ? -1 : int32_t(ParseHex(f.transparency.c_str()) & 0xFFFFFF);
        s->previewDib = RenderDrawingToDib(s->window, w, h, flags, f.bounds[0], f.bounds[1], f.bounds[2], f.bounds[3],
                                           std::atof(f.scaling.c_str()), background, transparency);
    }
    if (s->previewDib.size() < 40 + 1024) {
        SetTextColor(draw->hDC, 0);
        SetBkMode(draw->hDC, TRANSPARENT);
        RECT text = box;
        DrawTextA(draw->hDC, "No Printer Setup", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(s->previewDib.data());
    const int dw = info->bmiHeader.biWidth, dh = info->bmiHeader.biHeight;
    const bool centre = IsFile(s->form) || (s->form.options & kCentreOnPage);
    const int x = centre ? box.left + (w - dw) / 2 : box.left, y = centre ? box.top + (h - dh) / 2 : box.top;
    SetDIBitsToDevice(draw->hDC, x, y, DWORD(dw), DWORD(dh), 0, 0, 0, UINT(dh), s->previewDib.data() + 40 + 1024,
                      info, DIB_RGB_COLORS);
}

void DrawLayerRow(const DRAWITEMSTRUCT* draw, PlotterOutDialog* s) {
    if (int(draw->itemID) < 0 || size_t(draw->itemID) >= s->form.layers.size()) return;
    const PrinterLayerRow& row = s->form.layers[draw->itemID];
    const bool selected = draw->itemState & ODS_SELECTED;
    RECT r = draw->rcItem;
    FillRect(draw->hDC, &r, static_cast<HBRUSH>(GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH)));
    SetBkMode(draw->hDC, TRANSPARENT);
    SetTextColor(draw->hDC, selected ? RGB(255, 255, 255) : 0);
    TEXTMETRICA metrics;
    GetTextMetricsA(draw->hDC, &metrics);
    RECT name = r;
    name.left += metrics.tmAveCharWidth;
    name.right = r.left + (r.right - r.left) * 55 / 100;
    DrawTextA(draw->hDC, row.name.c_str(), -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    RECT swatch = {name.right + 2, r.top + 2, name.right + 2 + (r.bottom - r.top) * 2, r.bottom - 2};
    FillColourRect(draw->hwndItem, draw->hDC, &swatch, (row.print ^ 0xFFFFFF) & 0xFFFFFF);
    char cmy[16];
    std::snprintf(cmy, sizeof cmy, "%02X %02X %02X%s", (row.print >> 16) & 0xFF, (row.print >> 8) & 0xFF,
                  row.print & 0xFF, (row.print & 0x01000000) ? " off" : "");
    RECT digits = {swatch.right + 4, r.top, r.right, r.bottom};
    DrawTextA(draw->hDC, cmy, -1, &digits, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void Finish(HWND dialog, PlotterOutDialog* s, INT_PTR code) {
    s->previewDib.clear();
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, code);
}

}  // namespace

INT_PTR CALLBACK PlotterOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<PlotterOutDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* window = DialogEditingWindow(dialog);
        if (!window || !window->ActiveDataFile) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        s = new PlotterOutDialog{window, OpenPrinterOutputForm(window), {}, {}, 0, false};
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        static const char* const kTabNames[] = {"Source", "Layers", "Format", "Printer Setup"};
        for (int i = 0; i < 4; i++) {
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(kTabNames[i]);
            SendDlgItemMessageA(dialog, kTabs, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        }
        for (int t = 1; t < 4; t++) ShowTab(dialog, t, false);
        for (const char* text : kDepthListTexts) SendDlgItemMessageA(dialog, 6341, CB_ADDSTRING, 0, LPARAM(text));
        for (size_t i = 0; i < s->form.layers.size(); i++) SendDlgItemMessageA(dialog, 6211, LB_ADDSTRING, 0, LPARAM(i));
        FillControls(dialog, s);
        PrintPageInfo(dialog, s);
        FocusControl(dialog, kEscapeButtonId);
        RegisterHoverHelp(dialog, 1);
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != kTabs) return FALSE;
        if (note->code == TCN_SELCHANGING) ShowTab(dialog, s->shown, false);
        if (note->code == TCN_SELCHANGE) {
            const LRESULT i = SendDlgItemMessageA(dialog, kTabs, TCM_GETCURSEL, 0, 0);
            s->shown = i >= 0 && i < 4 ? int(i) : 0;
            ShowTab(dialog, s->shown, true);
        }
        return TRUE;
    }
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!s) return TRUE;
        if (draw->CtlID == 6004) DrawPreview(draw, s, dialog);
        if (draw->CtlID == 6211) DrawLayerRow(draw, s);
        if (draw->CtlID == 6138) {
            char text[16] = "";
            GetDlgItemTextA(dialog, 6137, text, sizeof text);
            FillRect(draw->hDC, &draw->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (text[0] > ' ') FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ParseHex(text) & 0xFFFFFF);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s) return FALSE;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        Cell* document = s->window->ActiveDataFile;
        if (IsEscapeCommand(id)) {
            EscapePrinterOutput(document, s->form);
            Finish(dialog, s, 0);
            return TRUE;
        }
        switch (id) {
        case 6901:
        case 39321:
            ReadControls(dialog, s);
            WritePrinterOutputRecord(document, s->form, false);
            Finish(dialog, s, PrinterOutputCode(s->form));
            return TRUE;
        case 6902:
            ReadControls(dialog, s);
            WritePrinterOutputRecord(document, s->form, true);
            Enable(dialog, 6902, false);
            return TRUE;
        case 6291:
            FascLayerColours(document, s->form);
            InvalidateRect(GetDlgItem(dialog, 6211), nullptr, TRUE);
            Changed(dialog, s);
            return TRUE;
        case 6211:
            if (code == LBN_DBLCLK) {
                const LRESULT row = SendDlgItemMessageA(dialog, 6211, LB_GETCURSEL, 0, 0);
                if (row >= 0 && size_t(row) < s->form.layers.size()) {
                    ToggleLayerPrinted(document, s->form.layers[size_t(row)]);
                    InvalidateRect(GetDlgItem(dialog, 6211), nullptr, TRUE);
                    Changed(dialog, s);
                }
            }
            return TRUE;
        case 6491:
            if (AcquirePrinterDialog(dialog)) {
                PrintPageInfo(dialog, s);
                Changed(dialog, s);
            }
            return TRUE;
        case 6121: case 6122: case 6123: case 6124:
            for (int field : kBoundsFields) Enable(dialog, field, id == 6121);
            Changed(dialog, s);
            return TRUE;
        case 6311: case 6312: case 6313: case 6314: case 6315:
            if (code != BN_CLICKED) return TRUE;
            ReadControls(dialog, s);
            ChoosePrinterOutput(s->form, PrinterOutputButton(id - 6311));
            ShowScaling(dialog, s->form);
            if (IsFile(s->form)) {
                for (int b : kScaleButtons) CheckDlgButton(dialog, b, BST_UNCHECKED);
                CheckDlgButton(dialog, 6335, BST_CHECKED);
            }
            PrintPageInfo(dialog, s);
            Changed(dialog, s);
            return TRUE;
        case 6334: case 6335: case 6336: case 6337: {
            if (code != BN_CLICKED) return TRUE;
            const uint32_t mode = id == 6334 ? kScaleToPage : uint32_t(id - 6335);
            const PrinterCaps& c = s->facts.caps;
            ChooseScaleMode(s->form, mode, c.LogPixelsX > 0 ? double(c.HorzRes) / c.LogPixelsX : 0,
                            c.LogPixelsY > 0 ? double(c.VertRes) / c.LogPixelsY : 0);
            ShowScaling(dialog, s->form);
            Enable(dialog, 6339, mode != kScaleToPage);
            Changed(dialog, s);
            return TRUE;
        }
        case 6137:
            if (code == EN_CHANGE) {
                InvalidateRect(GetDlgItem(dialog, 6138), nullptr, TRUE);
                Changed(dialog, s);
            }
            return TRUE;
        default:
            if (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE) Changed(dialog, s);
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}
