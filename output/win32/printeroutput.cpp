// PlotterOutProc: the "Printer Output" dialog on real controls. What it
// opens with, what its controls compose and what it writes are
// output/printeroutput.h's; the procedure moves those values into the
// controls and back, shows and hides the tabs, paints the layer rows and the
// preview (RenderDrawingToDib) and fills the Printer Setup tab.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "core/win32/handles.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "output/printeroutput.h"
#include "output/printsetup.h"
#include "output/rasterprint.h"
#include "output/win32/printeroutput.h"
#include "platform/messagebox.h"
#include "resources/dialogbuttons.rh"
#include "resources/layermenus.rh"
#include "resources/output.rh"

// Runs a modal dialog around one PlotterOutDialog record, which WM_INITDIALOG creates, DWLP_USER
// holds and WM_DESTROY hands to FreeDialogState. Edits in the controls reach Changed, which
// empties the cached preview bitmap and enables Apply; the next paint of the preview reads the
// controls back into the form and renders it again. Apply and Confirm read the controls once more
// and write the form to the data file's record, and Confirm then closes with the output's code.
// Layer colour edits go to the data file at once. The printer facts come from PrintDialogState,
// which PrinterSetup maintains, so they are read again after it runs.
extern PRINTDLGA PrintDialogState;

namespace {

constexpr int kBoundsFields[4] = {PLOTTER_XMIN, PLOTTER_YMIN, PLOTTER_XMAX, PLOTTER_YMAX};   // x min, y min, x max, y max
// The position in this table is the value of form.region: FillControls looks the button up by it
// and ReadControls stores the index of the ticked one.
constexpr int kRegionButtons[4] = {PLOTTER_REGION_MANUAL, PLOTTER_REGION_BLOCK, PLOTTER_REGION_SCREEN,
                                   PLOTTER_REGION_FILE};
// The data-type boxes and the ExcludedDataTypes bit each clears.
constexpr struct {
    int id;
    uint32_t bit;
} kDataTypeBoxes[] = {{PLOTTER_LINES_ARCS, 0x10}, {PLOTTER_TEXTS, 0x20}, {PLOTTER_PIXEL_ARRAYS, 0x08},
                      {PLOTTER_VIAS, 0x02},       {PLOTTER_PADS, 0x04},  {PLOTTER_HOLES, 0x01}};
// FillControls indexes this by form.output without a mask, so output must stay within 0 to 4. The
// click handler subtracts PLOTTER_OUTPUT_DIB from the button's id, so the five ids must also run
// consecutively in this order.
constexpr int kOutputButtons[5] = {PLOTTER_OUTPUT_DIB, PLOTTER_OUTPUT_PS_STREAM, PLOTTER_OUTPUT_PS_FILE,
                                   PLOTTER_OUTPUT_PDF, PLOTTER_OUTPUT_PIXEL_FILE};
// The option boxes and their Flags bits.
constexpr struct {
    int id;
    uint32_t bit;
} kOptionBoxes[] = {{PLOTTER_NEGATIVE, 0x80},
                    {PLOTTER_MIRROR, 0x40},
                    {PLOTTER_SCREEN_BACKGROUND, kUseScreenBackground},
                    {PLOTTER_CENTRE, kCentreOnPage}};
constexpr int kScaleButtons[4] = {PLOTTER_PRINT_TO_SCALE, PLOTTER_SCALE_TO_X, PLOTTER_SCALE_TO_Y,
                                  PLOTTER_SCALE_TO_PAGE};   // by ScaleMode
// These are usable just while the output goes to a printer whose facts are known; PrintPageInfo
// greys them for the file outputs.
constexpr int kFormattingControls[] = {PLOTTER_PORTRAIT,       PLOTTER_LANDSCAPE,  PLOTTER_CENTRE,    PLOTTER_SCALE_TO_PAGE,
                                       PLOTTER_PRINT_TO_SCALE, PLOTTER_SCALE_TO_X, PLOTTER_SCALE_TO_Y};
// The controls that follow a resize, in the order of PlotterOutputPiece.
constexpr int kPieceIds[kPlotterOutputPieces] = {DLG_ESCAPE,   PLOTTER_SETUP,      PLOTTER_SAVE,
                                                 PLOTTER_FASC, PLOTTER_APPLY,      PLOTTER_CONFIRM,
                                                 DLG_HIDE_HELP_TIPS, PLOTTER_TABS, PLOTTER_LAYER_LIST,
                                                 PLOTTER_PREVIEW_AREA, PLOTTER_PREVIEW_TITLE};
// A layer row's name takes this share of its width; the print colour
// column (the swatch and the CMY digits) the rest.
constexpr int kNameColumnPercent = 55;

// Lives from InitPlotterOutput to WM_DESTROY. Finish merely ends the dialog, so the record is
// still valid for messages that arrive in between.
struct PlotterOutDialog {
    EditingWindow* window;
    PrinterOutputForm form;
    PrinterPageFacts facts;
    // Empty means the preview must be rendered at the next paint. Otherwise it holds a 40-byte
    // header, a 1024-byte colour table and then the pixels.
    std::vector<uint8_t> previewDib;
    // Index of the visible tab, needed because the tab page has to be hidden before the tab
    // control reports the new selection.
    int shown = 0;
    bool filling = false;   // controls are being set: their notices are no changes
    bool opening = true;    // the first layout is no resize by the user
    int clickedRow = -1;    // the layer row last clicked in the print colour column
};

// Starts from cleared facts and sets known last, so a missing device context or a failed
// capability query leaves known false and PrintPageInfo greys the formatting controls.
void ReadPrinterFacts(PrinterPageFacts* f) {
    *f = PrinterPageFacts{};
    HDC dc = PrintDialogState.hDC;
    if (!dc || !PrinterDeviceCaps(&f->caps)) return;
    // The depth is the product of both values: a device with 8 bits per pixel on 3 planes counts
    // as 24.
    f->bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    if (HGLOBAL handle = PrintDialogState.hDevMode) {
        // The device mode is a global memory handle: it has to be locked for a pointer and
        // unlocked after reading. Its block size goes to DeviceNameOf along with the pointer.
        if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(handle))) {
            f->device = DeviceNameOf(mode, GlobalSize(handle));
            // A device mode without a positive copy count is taken as one copy.
            f->copies = mode->dmCopies > 0 ? mode->dmCopies : 1;
            f->colour = mode->dmColor == DMCOLOR_COLOR;
            GlobalUnlock(handle);
        }
    }
    f->known = true;
}

// A tab's controls are found by id range alone, so a new control belongs to a tab through its
// number in resources/output.rh.
void ShowTab(HWND dialog, int t, bool show) { ShowControlRange(dialog, PLOTTER_TAB_CONTROLS(t), PLOTTER_TAB_CONTROLS(t + 1), show); }

// The bitmap and the PostScript stream are the outputs left over; the callers treat those two as
// going to the printer.
bool IsFile(const PrinterOutputForm& form) {
    return form.output == kOutputPostScriptFile || form.output == kOutputPdfFile || form.output == kOutputPixelFile;
}

void ShowScaling(HWND dialog, const PrinterOutputForm& form) {
    SetDlgItemTextA(dialog, PLOTTER_SCALING, form.scaling.c_str());
    SetDlgItemTextA(dialog, PLOTTER_SCALING_LABEL, form.scalingLabel.c_str());
}

// The Printer Setup tab, the preview's frames and the formatting controls'
// enabling, as the output and the printer decide.
void PrintPageInfo(HWND dialog, PlotterOutDialog* s) {
    // Read afresh at each call, since PrinterSetup may have replaced the context or turned the
    // page since the last one.
    ReadPrinterFacts(&s->facts);
    const std::array<std::string, 14> texts = PrintPageInfoTexts(s->facts);
    // The fourteen text controls are addressed by counting up from PLOTTER_DEVICE, so their ids
    // must be consecutive and in the order PrintPageInfoTexts returns.
    for (int i = 0; i < 14; i++) SetDlgItemTextA(dialog, PLOTTER_DEVICE + i, texts[size_t(i)].c_str());
    RECT frame;
    HWND placeholder = GetDlgItem(dialog, PLOTTER_PREVIEW_AREA);
    GetWindowRect(placeholder, &frame);
    // A RECT is two POINTs in memory, hence the count of 2; the frame changes from screen to
    // dialog coordinates, which MoveWindow expects for child controls.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    const bool file = IsFile(s->form);
    // The frames come back relative to the placeholder's corner, which is why its left and top are
    // added in the moves below.
    const PreviewFrames p = LayOutPreview(s->facts, file, frame.right - frame.left, frame.bottom - frame.top);
    ShowWindow(GetDlgItem(dialog, PLOTTER_PREVIEW_PAGE), file ? SW_HIDE : SW_SHOW);
    MoveWindow(GetDlgItem(dialog, PLOTTER_PREVIEW_PAGE), frame.left + p.pageX, frame.top + p.pageY, p.pageWidth, p.pageHeight, TRUE);
    MoveWindow(GetDlgItem(dialog, PLOTTER_PREVIEW), frame.left + p.areaX, frame.top + p.areaY, p.areaWidth, p.areaHeight, TRUE);
    const bool printer = !file;
    const bool usable = printer && s->facts.known;
    for (int id : kFormattingControls) Enable(dialog, id, usable);
    // The scaling text can be edited for a file, or for a known printer unless the drawing is
    // fitted to the page, where the user's number has no part.
    Enable(dialog, PLOTTER_SCALING, file || (usable && s->form.scaleMode != kScaleToPage));
    if (usable) {
        // Orientation is judged from the physical page: 210 wide by 297 high is portrait, and a
        // square page counts as portrait too.
        const bool portrait = s->facts.caps.PhysicalHeight >= s->facts.caps.PhysicalWidth;
        CheckDlgButton(dialog, PLOTTER_PORTRAIT, portrait ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, PLOTTER_LANDSCAPE, portrait ? BST_UNCHECKED : BST_CHECKED);
    } else {
        CheckDlgButton(dialog, PLOTTER_PORTRAIT, BST_UNCHECKED);
        CheckDlgButton(dialog, PLOTTER_LANDSCAPE, BST_UNCHECKED);
    }
    Enable(dialog, PLOTTER_DEPTH, DepthListEnabled(s->form));
    InvalidateRect(dialog, nullptr, TRUE);
}

void FillControls(HWND dialog, PlotterOutDialog* s) {
    // Setting text makes the edit controls send EN_CHANGE straight away. The flag makes Changed
    // ignore these, and it must stay up until the last control is set.
    s->filling = true;
    const PrinterOutputForm& f = s->form;
    for (int i = 0; i < 4; i++) {
        char text[64];
        // Six significant digits are shown, and ReadControls takes the text back as the value:
        // 12.3456789 becomes 12.3457 in the form.
        std::snprintf(text, sizeof text, "%.6g", f.bounds[i]);
        SetDlgItemTextA(dialog, kBoundsFields[i], text);
        Enable(dialog, kBoundsFields[i], f.region == kManualRectangle);
    }
    if (!f.blockDefined) {
        SetDlgItemTextA(dialog, PLOTTER_REGION_BLOCK, "Block rectangle (not defined)");
        Enable(dialog, PLOTTER_REGION_BLOCK, false);
    }
    CheckRadioButton(dialog, PLOTTER_REGION_MANUAL, PLOTTER_REGION_FILE, kRegionButtons[f.region & 3]);
    // The boxes show what is included while the form holds what is excluded, so a set bit clears
    // its box.
    for (const auto& box : kDataTypeBoxes)
        CheckDlgButton(dialog, box.id, (f.excluded & box.bit) ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemTextA(dialog, PLOTTER_TRANSPARENCY, f.transparency.c_str());
    for (const auto& box : kOptionBoxes) CheckDlgButton(dialog, box.id, (f.options & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, PLOTTER_OUTPUT_DIB, PLOTTER_OUTPUT_PIXEL_FILE, kOutputButtons[f.output]);
    // These buttons are cleared one by one and then one is ticked, so this step does not depend on
    // their ids forming a range.
    for (int id : kScaleButtons) CheckDlgButton(dialog, id, BST_UNCHECKED);
    CheckDlgButton(dialog, kScaleButtons[f.scaleMode & 3], BST_CHECKED);
    ShowScaling(dialog, f);
    // An index of -1 leaves the depth list without a selection, and ReadControls turns that state
    // back into -1.
    SendDlgItemMessageA(dialog, PLOTTER_DEPTH, CB_SETCURSEL, WPARAM(f.depthIndex), 0);
    s->filling = false;
}

// Brings back what the user types or ticks, except the output and the scale mode, which the click
// handlers set through ChoosePrinterOutput and ChooseScaleMode. The layer rows are not read here
// either, as their edits change the form directly.
void ReadControls(HWND dialog, PlotterOutDialog* s) {
    PrinterOutputForm& f = s->form;
    char text[256];
    for (int i = 0; i < 4; i++) {
        GetDlgItemTextA(dialog, kBoundsFields[i], text, sizeof text);
        // Text that does not start with a number, or an empty field, gives 0.
        f.bounds[i] = std::atof(text);
    }
    for (int r = 0; r < 4; r++)
        if (IsDlgButtonChecked(dialog, kRegionButtons[r]) == BST_CHECKED) f.region = uint32_t(r);
    // Built up again from nothing: with just the text and hole boxes unticked the result is 0x20 |
    // 0x01 = 0x21.
    f.excluded = 0;
    for (const auto& box : kDataTypeBoxes)
        if (IsDlgButtonChecked(dialog, box.id) != BST_CHECKED) f.excluded |= box.bit;
    f.options = 0;
    for (const auto& box : kOptionBoxes)
        if (IsDlgButtonChecked(dialog, box.id) == BST_CHECKED) f.options |= box.bit;
    GetDlgItemTextA(dialog, PLOTTER_TRANSPARENCY, text, sizeof text);
    f.transparency = text;
    GetDlgItemTextA(dialog, PLOTTER_SCALING, text, sizeof text);
    f.scaling = text;
    const LRESULT depth = SendDlgItemMessageA(dialog, PLOTTER_DEPTH, CB_GETCURSEL, 0, 0);
    f.depthIndex = depth >= 0 ? int(depth) : -1;
}

// The common end of an edit. The bitmap is dropped before the repaint is requested, because
// DrawPreview renders only when it finds the bitmap empty.
void Changed(HWND dialog, PlotterOutDialog* s) {
    if (s->filling) return;
    s->previewDib.clear();
    InvalidateRect(GetDlgItem(dialog, PLOTTER_PREVIEW), nullptr, TRUE);
    Enable(dialog, PLOTTER_APPLY, true);
}

void DrawPreview(const DRAWITEMSTRUCT* draw, PlotterOutDialog* s, HWND dialog) {
    const RECT& box = draw->rcItem;
    const int w = box.right - box.left, h = box.bottom - box.top;
    FillRect(draw->hDC, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A repaint with no edit since the last one, such as after another window uncovers the dialog,
    // draws the cached bitmap and skips the rendering.
    if (s->previewDib.empty()) {
        ReadControls(dialog, s);
        const PrinterOutputForm& f = s->form;
        const uint32_t flags = ComposePrinterOutputFlags(f);
        uint32_t background = 0xFFFFFF;
        // The background is the low 24 bits of the data file's display background cell, or black
        // when there is no such cell; without the option it is white.
        if (flags & kUseScreenBackground) {
            Cell* cell = FindHeaderSubCell(s->window->ActiveDataFile, kHeaderKeyDisplay, kDisplayBackgroundTag);
            background = cell ? cell->a.u32[0] & 0xFFFFFF : 0;
        }
        // An empty field or one starting with a space means no transparent colour, passed as -1.
        // Otherwise the hex digits count: "FF8000" gives 0xFF8000.
        const int32_t transparency =
            f.transparency.empty() || f.transparency[0] == ' ' ? -1 : int32_t(ParseHex(f.transparency.c_str()) & 0xFFFFFF);
        s->previewDib = RenderDrawingToDib(s->window, w, h, flags, f.bounds[0], f.bounds[1], f.bounds[2], f.bounds[3],
                                           std::atof(f.scaling.c_str()), background, transparency);
    }
    // Anything shorter than header plus colour table (256 entries of 4 bytes) holds no pixels, so
    // a message takes the picture's place. This test must come before the header is read below.
    if (s->previewDib.size() < 40 + 1024) {
        SetTextColor(draw->hDC, 0);
        SetBkMode(draw->hDC, TRANSPARENT);
        RECT text = box;
        DrawTextA(draw->hDC, "No Printer Setup", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(s->previewDib.data());
    const int dw = info->bmiHeader.biWidth, dh = info->bmiHeader.biHeight;
    // File outputs are centred whatever the option says. A bitmap 150 wide in a box 200 wide
    // starts 25 pixels in; uncentred it starts at the top left corner.
    const bool centre = IsFile(s->form) || (s->form.options & kCentreOnPage);
    const int x = centre ? box.left + (w - dw) / 2 : box.left, y = centre ? box.top + (h - dh) / 2 : box.top;
    SetDIBitsToDevice(draw->hDC, x, y, DWORD(dw), DWORD(dh), 0, 0, 0, UINT(dh), s->previewDib.data() + 40 + 1024,
                      info, DIB_RGB_COLORS);
}

void DrawLayerRow(const DRAWITEMSTRUCT* draw, PlotterOutDialog* s) {
    // Windows asks for item -1 when an empty list has the focus. The list's item number is used
    // directly as the index into form.layers, so both must keep the same order and count.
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
    // In a row 200 pixels wide the name ends at 110. PrintColumnRowAt repeats this share for its
    // hit test, so the two must change together.
    name.right = r.left + (r.right - r.left) * kNameColumnPercent / 100;
    DrawTextA(draw->hDC, row.name.c_str(), -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    RECT swatch = {name.right + 2, r.top + 2, name.right + 2 + (r.bottom - r.top) * 2, r.bottom - 2};
    // The print colour is stored as CMY, the complement of RGB: 0xFF0000 is full cyan and becomes
    // 0x00FFFF for the screen. The mask drops the flag above the 24 colour bits.
    FillColourRect(draw->hwndItem, draw->hDC, &swatch, (row.print ^ 0xFFFFFF) & 0xFFFFFF);
    char cmy[16];
    // Bit 24 marks a layer that is not printed: 0x01FF0000 reads "FF 00 00 off".
    std::snprintf(cmy, sizeof cmy, "%02X %02X %02X%s", (row.print >> 16) & 0xFF, (row.print >> 8) & 0xFF,
                  row.print & 0xFF, (row.print & 0x01000000) ? " off" : "");
    RECT digits = {swatch.right + 4, r.top, r.right, r.bottom};
    DrawTextA(draw->hDC, cmy, -1, &digits, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// The layer row at a screen point when the point lies in the print colour
// column; -1 otherwise.
int PrintColumnRowAt(HWND dialog, POINT p) {
    HWND list = GetDlgItem(dialog, PLOTTER_LAYER_LIST);
    ScreenToClient(list, &p);
    RECT client;
    GetClientRect(list, &client);
    // With a client width of 200 the column covers x from 110 to 199; points left of it, right of
    // it or above the list give no row.
    if (p.x < client.right * kNameColumnPercent / 100 || p.x >= client.right || p.y < 0) return -1;
    const LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    if (HIWORD(hit)) return -1;   // below the last row
    return int(LOWORD(hit));
}

// A layer colour edit took place: the row, the preview and "&Apply" follow.
void LayerChanged(HWND dialog, PlotterOutDialog* s) {
    InvalidateRect(GetDlgItem(dialog, PLOTTER_LAYER_LIST), nullptr, TRUE);
    Changed(dialog, s);
}

// The colour chooser over the dialog, the pointer put back where it was:
// the chosen 0xRRGGBB, or -1 when cancelled.
int64_t AskColour(HWND dialog, uint32_t rgb) {
    // The position is taken before the chooser opens and restored once it has closed, whether or
    // not a colour was picked.
    POINT pointer;
    GetCursorPos(&pointer);
    const INT_PTR chosen =
        DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(rgb & 0xFFFFFF));
    SetCursorPos(pointer.x, pointer.y);
    // Black is 0 and a valid choice, so cancelling is told by the range and not by a zero; the
    // wider return type leaves room for -1.
    return chosen >= 0 && chosen <= 0xFFFFFF ? int64_t(chosen) : -1;
}

// Gives the pointer as it was when the current message was posted, not where it has moved since.
// The halves are taken as signed, since a monitor left of or above the main one has negative
// coordinates: 0xFFF6 is -10.
POINT PointerOfMessage() {
    const DWORD at = GetMessagePos();
    return {short(LOWORD(at)), short(HIWORD(at))};
}

// The "LayerPrint" menu for the row at `at` (screen), centred 20 pixels
// below it; its commands come back as WM_COMMAND.
void ShowLayerMenu(HWND dialog, PlotterOutDialog* s, POINT at) {
    const int row = PrintColumnRowAt(dialog, at);
    if (row < 0 || size_t(row) >= s->form.layers.size()) return;
    // Remembered because the menu's command arrives as a separate message after this function has
    // returned. Selecting the row by LB_SETCURSEL sends no LBN_SELCHANGE, so the value is not
    // overwritten.
    s->clickedRow = row;
    SendDlgItemMessageA(dialog, PLOTTER_LAYER_LIST, LB_SETCURSEL, WPARAM(row), 0);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, LAYERMENU_PRINT_NEW, "&New CMY Color");
    AppendMenuA(menu, MF_STRING, LAYERMENU_PRINT_ENABLE, "&Enable");
    AppendMenuA(menu, MF_STRING, LAYERMENU_PRINT_DISABLE, "&Disable");
    AppendMenuA(menu, MF_STRING, LAYERMENU_ESCAPE, "<E&scape>");
    // TrackPopupMenu needs its owner in the foreground, and the empty message posted afterwards,
    // for the menu to close properly when the user clicks elsewhere.
    SetForegroundWindow(dialog);
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y + 20, 0, dialog, nullptr);
    PostMessageA(dialog, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

// MapDialogRect turns 4 by 8 dialog units into the pixel size of one base unit in this dialog's
// font, so the layout follows the font.
DialogUnits UnitsOf(HWND dialog) {
    RECT unit = {0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    return {int(unit.right), int(unit.bottom), GetSystemMetrics(SM_CXBORDER)};
}

RECT ChildRect(HWND dialog, int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The buttons into their row and the tabs, list and preview down to it;
// then the page frames within the new preview area.
void LayOutControls(HWND dialog, PlotterOutDialog* s) {
    RECT client;
    GetClientRect(dialog, &client);
    ScreenRect pieces[kPlotterOutputPieces];
    for (int i = 0; i < kPlotterOutputPieces; i++) {
        const RECT r = ChildRect(dialog, kPieceIds[i]);
        pieces[i] = {r.left, r.top, r.right, r.bottom};
    }
    // The pieces go in as the controls stand now and are changed in place, so the new layout
    // builds on the current positions.
    LayOutPlotterOutput(pieces, client.right, client.bottom, UnitsOf(dialog));
    for (int i = 0; i < kPlotterOutputPieces; i++) {
        const ScreenRect& r = pieces[i];
        // Moved without repainting; PrintPageInfo at the end invalidates the whole dialog in one
        // go.
        MoveWindow(GetDlgItem(dialog, kPieceIds[i]), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    // The bitmap was rendered for the old box size. It is cleared directly and not through
    // Changed, since a resize is no edit and must not enable Apply.
    s->previewDib.clear();
    // Must follow the moves, because it measures the preview placeholder where it now stands.
    PrintPageInfo(dialog, s);
}

// "&Setup": the system's dialog; a chosen printer that differs from the
// stored one may become the stored one.
void ChooseNewPrinter(HWND dialog, PlotterOutDialog* s) {
    if (!PrinterSetup(dialog, kPrinterSetupDialog)) return;
    std::vector<char> held;
    if (HGLOBAL handle = PrintDialogState.hDevMode) {
        if (const char* data = static_cast<const char*>(GlobalLock(handle))) {
            // The bytes are copied while the block is locked, so the comparison and the question
            // below work without holding the lock.
            held.assign(data, data + GlobalSize(handle));
            GlobalUnlock(handle);
        }
    }
    std::vector<char> stored(kDeviceModeLimit);
    // The buffer is cut to the length actually read. A negative result counts as 0, so with
    // nothing stored any held device mode differs and the question is asked.
    stored.resize(size_t(std::max(0, ReadSettingsBlob("Printer Setup", stored.data(), stored.size()))));
    // A block longer than a stored set-up can hold would come back cut: it
    // stays for this run only.
    if (!held.empty() && held.size() <= kDeviceModeLimit && held != stored &&
        ShowMessageBox(dialog, kSavePrinterSetupQuestion, kSavePrinterSetupCaption,
                       kMessageBoxYesNoCancel | kMessageBoxDefaultSecond) == kMessageAnswerYes)
        WriteSettingsBlob("Printer Setup", held.data(), int(held.size()));
    // Runs whatever the answer was: the new printer is in use for this run even when it is not
    // stored.
    PrintPageInfo(dialog, s);
    Changed(dialog, s);
}

// The code is what the dialog's caller receives. Hover help is unregistered here to match the
// registration at the end of InitPlotterOutput.
void Finish(HWND dialog, PlotterOutDialog* s, INT_PTR code) {
    s->previewDib.clear();
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, code);
}

// Fills the dialog from the window's Printer Output record, in the place
// where the user last saved it.
void InitPlotterOutput(HWND dialog) {
    SetDialogIcon(dialog);
    EditingWindow* window = DialogEditingWindow(dialog);
    // Without a data file the dialog closes with 0, the same as escaping, before any record
    // exists; that is why the procedure tests its pointer.
    if (!window || !window->ActiveDataFile) {
        EndDialog(dialog, 0);
        return;
    }
    auto* s = new PlotterOutDialog{window, OpenPrinterOutputForm(window), {}, {}};
    // Stored before the controls are touched, since moving and filling them sends messages back to
    // the procedure. WM_SIZE from the move below is then turned away by the opening flag.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    // Where the user last saved the dialog, else over the window's view.
    char box[256] = "";
    GetSetting(kPlotterOutputBoxKey, box, sizeof box);
    RECT view = {};
    if (window->View) {
        GetClientRect(reinterpret_cast<HWND>(window->View), &view);
        MapWindowPoints(reinterpret_cast<HWND>(window->View), nullptr, reinterpret_cast<POINT*>(&view), 2);
    }
    bool move = false;
    const ScreenRect place = PlotterOutputBoxRect(box, {view.left, view.top, view.right, view.bottom}, &move);
    if (move) MoveWindow(dialog, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
    static const char* const kTabNames[] = {"Source", "Layers", "Format", "Printer Setup"};
    for (int i = 0; i < 4; i++) AddTab(GetDlgItem(dialog, PLOTTER_TABS), i, kTabNames[i]);
    // Tab 0 stays visible, matching the initial value of shown.
    for (int t = 1; t < 4; t++) ShowTab(dialog, t, false);
    for (const char* text : kDepthListTexts) SendDlgItemMessageA(dialog, PLOTTER_DEPTH, CB_ADDSTRING, 0, LPARAM(text));
    // The rows carry their index as item data, not text; DrawLayerRow fetches the name from the
    // form.
    for (size_t i = 0; i < s->form.layers.size(); i++) SendDlgItemMessageA(dialog, PLOTTER_LAYER_LIST, LB_ADDSTRING, 0, LPARAM(i));
    // Follows the filling of the depth list, as an entry cannot be selected before it has been
    // added.
    FillControls(dialog, s);
    // Tries the stored printer without opening a dialog, and before LayOutControls, which reads
    // the printer's facts for the page frames.
    if (!PrintDialogState.hDC) PrinterSetup(dialog, kPrinterSetupStored);
    LayOutControls(dialog, s);
    // Save and Apply are switched off last, because the steps above may have enabled them without
    // the user having changed anything.
    Enable(dialog, PLOTTER_SAVE, false);
    Enable(dialog, PLOTTER_APPLY, false);
    s->opening = false;
    FocusControl(dialog, DLG_ESCAPE);
    RegisterHoverHelp(dialog, 1);
}

// Keeps a dragged frame no smaller than the "Output Formatting" group needs.
void LimitPlotterOutputDrag(HWND dialog, WPARAM edge, RECT* drag) {
    RECT group;
    GetWindowRect(GetDlgItem(dialog, PLOTTER_FORMATTING_GROUP), &group);
    const ScreenPoint least = PlotterOutputLeastCorner({group.left, group.top, group.right, group.bottom}, UnitsOf(dialog));
    // When a left edge is dragged the shortfall is taken out on that side, so the opposite edge
    // stays put. With a least right edge of 500 and a frame ending at 470, a left drag moves left
    // 30 further out, while a right drag sets right to 500.
    if (drag->right < least.x) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) drag->left -= least.x - drag->right;
        else drag->right = least.x;
    }
    if (drag->bottom < least.y) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) drag->top -= least.y - drag->bottom;
        else drag->bottom = least.y;
    }
}

void DrawPlotterOutputItem(HWND dialog, PlotterOutDialog* s, const DRAWITEMSTRUCT* draw) {
    if (draw->CtlID == PLOTTER_PREVIEW) DrawPreview(draw, s, dialog);
    if (draw->CtlID == PLOTTER_LAYER_LIST) DrawLayerRow(draw, s);
    if (draw->CtlID == PLOTTER_TRANSPARENCY_SWATCH) {
        char text[16] = "";
        GetDlgItemTextA(dialog, PLOTTER_TRANSPARENCY, text, sizeof text);
        FillRect(draw->hDC, &draw->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // A blank field keeps the plain white box, in step with DrawPreview, which takes it as no
        // transparent colour.
        if (text[0] > ' ') FillColourRect(draw->hwndItem, draw->hDC, &draw->rcItem, ParseHex(text) & 0xFFFFFF);
    }
}

// A command of the dialog's controls and of its layer menu; FALSE for one it
// leaves to the system.
INT_PTR PlotterOutCommand(HWND dialog, PlotterOutDialog* s, int id, int code) {
    Cell* document = s->window->ActiveDataFile;
    // Tested before the switch, and the controls are not read first: the edits still standing in
    // them are dropped.
    if (IsEscapeCommand(id)) {
        EscapePrinterOutput(document, s->form);
        Finish(dialog, s, 0);
        return TRUE;
    }
    switch (id) {
    case PLOTTER_CONFIRM:
    case DLG_CONFIRM:
        ReadControls(dialog, s);
        WritePrinterOutputRecord(document, s->form, false);
        // The controls must have been read by now, as the code is worked out from the form.
        Finish(dialog, s, PrinterOutputCode(s->form));
        return TRUE;
    case PLOTTER_APPLY:
        ReadControls(dialog, s);
        WritePrinterOutputRecord(document, s->form, true);
        Enable(dialog, PLOTTER_APPLY, false);
        return TRUE;
    case PLOTTER_FASC:
        FascLayerColours(document, s->form);
        LayerChanged(dialog, s);
        return TRUE;
    case PLOTTER_LAYER_LIST:
        // The list's notice does not say where in the row the click fell, so the message's pointer
        // position decides. A click on the name gives -1, and a double click there toggles
        // nothing.
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) s->clickedRow = PrintColumnRowAt(dialog, PointerOfMessage());
        if (code == LBN_DBLCLK && s->clickedRow >= 0 && size_t(s->clickedRow) < s->form.layers.size()) {
            ToggleLayerPrinted(document, s->form.layers[size_t(s->clickedRow)]);
            LayerChanged(dialog, s);
        }
        return TRUE;
    case LAYERMENU_PRINT_NEW:
    case LAYERMENU_PRINT_ENABLE:
    case LAYERMENU_PRINT_DISABLE: {
        if (s->clickedRow < 0 || size_t(s->clickedRow) >= s->form.layers.size()) return TRUE;
        PrinterLayerRow& row = s->form.layers[size_t(s->clickedRow)];
        if (id == LAYERMENU_PRINT_NEW) {
            // The chooser works in RGB, so the stored CMY value is complemented first; AskColour
            // masks off the not-printed flag.
            const int64_t rgb = AskColour(dialog, row.print ^ 0xFFFFFF);
            if (rgb < 0) return TRUE;
            SetLayerColour(document, row, uint32_t(rgb));
        } else {
            SetLayerPrinted(document, row, id == LAYERMENU_PRINT_ENABLE);
        }
        LayerChanged(dialog, s);
        return TRUE;
    }
    case LAYERMENU_ESCAPE:
        return TRUE;
    case PLOTTER_SETUP:
        ChooseNewPrinter(dialog, s);
        return TRUE;
    case PLOTTER_SAVE: {
        if (ShowMessageBox(dialog, kSaveSetupWarning, kSaveSetupWarningCaption, kMessageBoxYesNoCancel) !=
            kMessageAnswerYes)
            return TRUE;
        RECT r;
        GetWindowRect(dialog, &r);
        SetSetting(kPlotterOutputBoxKey, FormatPlotterOutputBox({r.left, r.top, r.right, r.bottom}).c_str());
        // Greyed until the next resize, which is what enables it again.
        Enable(dialog, PLOTTER_SAVE, false);
        return TRUE;
    }
    case PLOTTER_PORTRAIT:
    case PLOTTER_LANDSCAPE:
        if (code != BN_CLICKED) return TRUE;
        if (PrintDialogState.hDevMode)
            PrinterSetup(dialog, id == PLOTTER_LANDSCAPE ? kPrinterSetupLandscape : kPrinterSetupPortrait);
        // Turning the page changes its width and height, so the facts, the texts and the preview
        // frames are worked out again before the preview is dropped.
        PrintPageInfo(dialog, s);
        Changed(dialog, s);
        return TRUE;
    case PLOTTER_TRANSPARENCY_SWATCH: {
        if (code != STN_CLICKED) return TRUE;
        char text[16] = "";
        GetDlgItemTextA(dialog, PLOTTER_TRANSPARENCY, text, sizeof text);
        const int64_t rgb = AskColour(dialog, text[0] > ' ' ? ParseHex(text) & 0xFFFFFF : 0);
        if (rgb < 0) return TRUE;
        // Six digits with leading zeros, so blue is written "0000FF" and ParseHex reads the same
        // value back.
        std::snprintf(text, sizeof text, "%06X", unsigned(rgb));
        SetDlgItemTextA(dialog, PLOTTER_TRANSPARENCY, text);   // its notice repaints the swatch
        return TRUE;
    }
    case PLOTTER_REGION_MANUAL: case PLOTTER_REGION_BLOCK: case PLOTTER_REGION_SCREEN: case PLOTTER_REGION_FILE:
        for (int field : kBoundsFields) Enable(dialog, field, id == PLOTTER_REGION_MANUAL);
        Changed(dialog, s);
        return TRUE;
    case PLOTTER_OUTPUT_DIB: case PLOTTER_OUTPUT_PS_STREAM: case PLOTTER_OUTPUT_PS_FILE:
    case PLOTTER_OUTPUT_PDF: case PLOTTER_OUTPUT_PIXEL_FILE:
        if (code != BN_CLICKED) return TRUE;
        // Takes in what the user has typed before ChoosePrinterOutput changes the form;
        // ShowScaling then puts the form's scaling back into the controls.
        ReadControls(dialog, s);
        ChoosePrinterOutput(s->form, PrinterOutputButton(id - PLOTTER_OUTPUT_DIB));
        ShowScaling(dialog, s->form);
        if (IsFile(s->form)) {
            for (int b : kScaleButtons) CheckDlgButton(dialog, b, BST_UNCHECKED);
            CheckDlgButton(dialog, PLOTTER_PRINT_TO_SCALE, BST_CHECKED);
        }
        PrintPageInfo(dialog, s);
        Changed(dialog, s);
        return TRUE;
    case PLOTTER_SCALE_TO_PAGE: case PLOTTER_PRINT_TO_SCALE: case PLOTTER_SCALE_TO_X: case PLOTTER_SCALE_TO_Y: {
        if (code != BN_CLICKED) return TRUE;
        // The three ids from PLOTTER_PRINT_TO_SCALE on must be consecutive, giving modes 0, 1 and
        // 2; fit to page has its own id and is matched by name.
        const uint32_t mode = id == PLOTTER_SCALE_TO_PAGE ? kScaleToPage : uint32_t(id - PLOTTER_PRINT_TO_SCALE);
        const PrinterCaps& c = s->facts.caps;
        // The printable size is passed in inches: 4800 pixels at 600 per inch are 8. With no
        // printer known the resolution is not positive and 0 is passed, which also avoids a
        // division by zero.
        ChooseScaleMode(s->form, mode, c.LogPixelsX > 0 ? double(c.HorzRes) / c.LogPixelsX : 0,
                        c.LogPixelsY > 0 ? double(c.VertRes) / c.LogPixelsY : 0);
        ShowScaling(dialog, s->form);
        Enable(dialog, PLOTTER_SCALING, mode != kScaleToPage);
        Changed(dialog, s);
        return TRUE;
    }
    case PLOTTER_TRANSPARENCY:
        if (code == EN_CHANGE) {
            InvalidateRect(GetDlgItem(dialog, PLOTTER_TRANSPARENCY_SWATCH), nullptr, TRUE);
            Changed(dialog, s);
        }
        return TRUE;
    default:
        // Controls without a case of their own, such as the data-type boxes, the bounds and the
        // depth list, count as edits here.
        if (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE) Changed(dialog, s);
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK PlotterOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until InitPlotterOutput has stored the record, so the messages that use its contents
    // check it first.
    auto* s = reinterpret_cast<PlotterOutDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        InitPlotterOutput(dialog);
        // FALSE tells Windows to leave the focus alone, as InitPlotterOutput has already placed
        // it.
        return FALSE;
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<NMHDR*>(lParam);
        if (!s || note->idFrom != PLOTTER_TABS) return FALSE;
        // The tab control sends this before the selection changes and TCN_SELCHANGE after it, so
        // the old page is hidden first and then the new one shown.
        if (note->code == TCN_SELCHANGING) ShowTab(dialog, s->shown, false);
        if (note->code == TCN_SELCHANGE) {
            const LRESULT i = SendDlgItemMessageA(dialog, PLOTTER_TABS, TCM_GETCURSEL, 0, 0);
            s->shown = i >= 0 && i < 4 ? int(i) : 0;
            ShowTab(dialog, s->shown, true);
            RepaintTabPage(dialog);
        }
        return TRUE;
    }
    case WM_SIZE:
        // A minimised dialog has no client area to lay out, and sizes sent while the dialog opens
        // are not the user's.
        if (!s || s->opening || wParam == SIZE_MINIMIZED) return FALSE;
        LayOutControls(dialog, s);
        Enable(dialog, PLOTTER_SAVE, true);
        InvalidateRect(dialog, nullptr, TRUE);
        return TRUE;
    case WM_SIZING:
        LimitPlotterOutputDrag(dialog, wParam, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case WM_CONTEXTMENU: {
        if (!s || reinterpret_cast<HWND>(wParam) != GetDlgItem(dialog, PLOTTER_LAYER_LIST)) return FALSE;
        // From the keyboard the point is -1, -1: the pointer stands for it.
        POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (lParam == -1) GetCursorPos(&at);
        ShowLayerMenu(dialog, s, at);
        return TRUE;
    }
    case WM_MEASUREITEM:
        // Arrives while the list is being created, before WM_INITDIALOG, so it must not depend on
        // the record.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        if (s) DrawPlotterOutputItem(dialog, s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return s ? PlotterOutCommand(dialog, s, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    default:
        return FALSE;
    }
}
