/*
 * Keeps the state and arithmetic of the printer output dialog apart from its window.
 * OpenPrinterOutputForm reads the Print and Layer records into a form, the Choose functions change
 * it, and WritePrinterOutputRecord packs it back into the Print record. Layer colours take another
 * path: an edit goes to the document at once, and each row's baseline is what EscapePrinterOutput
 * puts back. The remaining functions produce the page facts, the preview frames and the positions
 * of the dialog and its pieces.
 */
#include "output/printeroutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "dialogs/fillers.h"
#include "output/printsetup.h"

const char* const kDepthListTexts[kDepthListSize] = {"1-bit B/W",   "1-bit gray",  "3-bit RGB",    "4-bit EGA",
                                                     "8-bit color", "8-bit gray",  "24-bit color", "32-bit color"};
// Runs parallel to kDepthListTexts: the list index picks the text shown and the code stored, so
// both tables must change together.
const uint8_t kDepthListCodes[kDepthListSize] = {1, 2, 3, 4, 6, 8, 24, 32};

namespace {

constexpr uint32_t kPrintOptionBits = kUseScreenBackground | kCentreOnPage | kMirrorImage | kNegativeImage;
// Bit 24 lies just above the colour, so a hidden layer keeps its colour: 0x0100FF00 is 0x00FF00,
// not printed.
constexpr uint32_t kNotPrinted = 0x01000000;
// Dots per inch that stand for a scaling factor of 1, so a factor of 0.5 becomes 150.
constexpr double kDotsPerFactor = 300;

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The Scaling field as it opens: the stored value without trailing zeros.
std::string Plain(double value) {
    // Six decimals ensure a decimal point, which stops the stripping before the whole part:
    // 2.500000 becomes 2.5, and 100.000000 becomes 100, not 1.
    std::string text = Fixed(value, 6);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

const char* LabelOf(uint32_t scaleMode) {
    switch (scaleMode) {
    case kScaleToX: return "X Size";
    case kScaleToY: return "Y Size";
    case kScaleToPage: return "";
    default: return "Scaling Factor";
    }
}

uint32_t OutputTypeOfButton(PrinterOutputButton output) {
    switch (output) {
    case kOutputPixelFile: return kPixelFile;
    case kOutputPostScriptToPrinter: return kPostScriptToPrinter;
    case kOutputPostScriptFile: return kPostScriptFile;
    case kOutputPdfFile: return kPdfFile;
    default: return kDibToPrinter;
    }
}

// Changes the row and the layer's record together, so an edit is in the document before the dialog
// is confirmed.
void StoreLayerColour(Cell* document, PrinterLayerRow& row, uint32_t colour) {
    row.print = colour;
    if (Cell* cell = GetSubCell(row.record, kLayerCodePrint)) cell->a.u32[0] = colour;
    SetModified(document, 1);
}

bool IsFileOutput(PrinterOutputButton output) {
    return output == kOutputPostScriptFile || output == kOutputPdfFile || output == kOutputPixelFile;
}

}  // namespace

// The window must not be null, but its document may be; the form then opens with defaults and no
// layers. The rows keep pointers to the Layer records, so the form must not be used after those
// records are gone.
PrinterOutputForm OpenPrinterOutputForm(EditingWindow* window) {
    PrinterOutputForm form;
    Cell* document = window->ActiveDataFile;
    const PrintSetup setup = ReadPrintSetup(document);
    Cell* record = document ? FindHeaderRecord(document, kHeaderKeyPrint) : nullptr;
    Cell* scalingCell = record ? FindSubCell(record, kPrintScalingTag) : nullptr;
    // Without a flags cell the default is depth code 24 (0x18 in the byte that
    // ComposePrinterOutputFlags shifts by 16), with every other field 0.
    const uint32_t flags = record && FindSubCell(record, kPrintFlagsTag) ? setup.Flags : 0x00180000;
    form.scaleMode = ScaleModeOf(flags);
    form.options = flags & kPrintOptionBits;
    form.excluded = ExcludedDataTypesOf(flags);
    form.depthIndex = 6;   // any other code shows as 24-bit colour
    for (int i = 0; i < kDepthListSize; i++)
        if (kDepthListCodes[i] == ColourDepthCodeOf(flags) && ColourDepthCodeOf(flags)) form.depthIndex = i;
    for (int i = 0; i < 4; i++) form.bounds[i] = setup.Bounds[i];
    // Read from the cell itself, so a record without a scaling cell opens with "0".
    form.scaling = Plain(scalingCell ? GetCellValue(scalingCell) : 0);
    // A negative value means no transparent colour and leaves the field empty;
    // WritePrinterOutputRecord in turn writes no cell for an empty field.
    if (setup.TransparencyColour >= 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%06X", unsigned(setup.TransparencyColour));
        form.transparency = hex;
    }
    form.blockDefined = window->DefinedBlock != nullptr;
    // The region with its fallbacks: an empty manual rectangle, then a
    // missing block.
    uint32_t region = SourceRegionOf(flags);
    // A rectangle counts as empty when either side is zero or reversed. This test must precede the
    // block test, so that a bad rectangle without a block ends at the visible area.
    if (region == kManualRectangle && !(form.bounds[0] < form.bounds[2] && form.bounds[1] < form.bounds[3]))
        region = kBlockRectangle;
    if (region == kBlockRectangle && !form.blockDefined) region = kVisibleArea;
    form.region = region;
    form.scalingLabel = LabelOf(form.scaleMode);
    switch (OutputTypeOf(flags)) {
    case kPixelFile: form.output = kOutputPixelFile; break;
    case kPostScriptToPrinter: form.output = kOutputPostScriptToPrinter; break;
    case kPostScriptFile: form.output = kOutputPostScriptFile; break;
    case kPdfFile: form.output = kOutputPdfFile; break;
    default: form.output = kOutputDibToPrinter; break;
    }
    // File outputs know only printing to scale, so this replaces the stored mode and the label set
    // from it above.
    if (IsFileOutput(form.output)) {
        form.scaleMode = kPrintToScale;
        form.scalingLabel = form.output == kOutputPixelFile ? "Dots Per Inch" : "Scaling Factor";
    }
    for (Cell* m = document ? NextMember(document) : nullptr; m && m != document && m->tag == kTagHeaderRecord;
         m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer) continue;
        PrinterLayerRow row{m, m->value, "", 0, 0, 0};
        LayerNameOf(m, row.name);
        Cell* screen = FindSubCell(m, kLayerCodeScreen);
        Cell* print = FindSubCell(m, kLayerCodePrint);
        row.screen = screen ? screen->a.u32[0] : 0;
        // A layer that has no print colour yet shows its screen colour; the document is not
        // changed by this.
        row.print = print ? print->a.u32[0] : row.screen;
        row.baseline = row.print;
        form.layers.push_back(row);
    }
    return form;
}

// The type goes from bit 24 up, the depth code in bits 16 to 23, the excluded kinds in 8 to 15,
// the scale mode in 2 and 3 and the region in 0 and 1, with the option bits in their own places.
// Type 0 with list index 6 and the rest 0 gives 0x00180000. An index outside the list counts as 7,
// code 32.
uint32_t ComposePrinterOutputFlags(const PrinterOutputForm& form) {
    const int index = form.depthIndex >= 0 && form.depthIndex < kDepthListSize ? form.depthIndex : 7;
    return OutputTypeOfButton(form.output) << 24 | uint32_t(kDepthListCodes[index]) << 16 |
           (form.excluded & 0xFF) << 8 | (form.options & kPrintOptionBits) | (form.scaleMode & 3) << 2 |
           (form.region & 3);
}

int PrinterOutputCode(const PrinterOutputForm& form) {
    const uint32_t type = OutputTypeOfButton(form.output);
    // Type 0 is answered as 128, so the result is never 0.
    return type ? int(type) : 128;
}

// The label tells which unit the scaling text is in, so it is read before it is replaced. Going to
// a pixel file turns 1.0000 into 300 and leaving turns it back; choosing the pixel file twice does
// not multiply twice. Whole dots lose precision: 0.3349 becomes 100 and returns as 0.3333.
void ChoosePrinterOutput(PrinterOutputForm& form, PrinterOutputButton output) {
    const double value = std::atof(form.scaling.c_str());
    const bool dotsPerInch = form.scalingLabel == "Dots Per Inch";
    form.output = output;
    if (output == kOutputPixelFile) {
        if (!dotsPerInch) form.scaling = Fixed(value * kDotsPerFactor, 0);
        form.scaleMode = kPrintToScale;
        form.scalingLabel = "Dots Per Inch";
        return;
    }
    if (dotsPerInch) form.scaling = Fixed(value / kDotsPerFactor, 4);
    // The scale mode is not restored when a printer is chosen again; it stays at printing to
    // scale.
    if (IsFileOutput(output)) form.scaleMode = kPrintToScale;
    form.scalingLabel = LabelOf(form.scaleMode);
}

// Each mode gives the field another meaning, so the text is replaced by a fitting start value:
// factor 1, or the full printable width or height. Fitting to the page keeps the old text.
void ChooseScaleMode(PrinterOutputForm& form, uint32_t mode, double printableWidth, double printableHeight) {
    form.scaleMode = mode & 3;
    form.scalingLabel = LabelOf(form.scaleMode);
    switch (form.scaleMode) {
    case kPrintToScale: form.scaling = Fixed(1.0, 4); break;
    case kScaleToX: form.scaling = Fixed(printableWidth, 4); break;
    case kScaleToY: form.scaling = Fixed(printableHeight, 4); break;
    default: break;
    }
}

// The depth is still packed into the flags for the other outputs; only the choice is closed to
// them.
bool DepthListEnabled(const PrinterOutputForm& form) {
    return form.output == kOutputDibToPrinter || form.output == kOutputPixelFile;
}

void SetLayerPrinted(Cell* document, PrinterLayerRow& row, bool printed) {
    // Only bit 24 changes, so a layer switched off and on again has its old colour.
    StoreLayerColour(document, row, printed ? row.print & ~kNotPrinted : row.print | kNotPrinted);
}

void ToggleLayerPrinted(Cell* document, PrinterLayerRow& row) {
    StoreLayerColour(document, row, row.print ^ kNotPrinted);
}

void SetLayerColour(Cell* document, PrinterLayerRow& row, uint32_t rgb) {
    if (rgb > 0xFFFFFF) return;   // the colour dialog was cancelled
    // Print colours are stored as complements: a chosen 0x0000FF is kept as 0xFFFF00. The result
    // has no bit 24, so picking a colour also makes a hidden layer print again.
    StoreLayerColour(document, row, rgb ^ 0xFFFFFF);
}

// Gives every layer its screen colour for printing: white, 0xFFFFFF, is stored as 0 and
// complemented back to white by the PostScript writer.
void FascLayerColours(Cell* document, PrinterOutputForm& form) {
    // The screen colour's bit 24 carries over: a layer hidden on screen is
    // not printed either.
    for (PrinterLayerRow& row : form.layers) StoreLayerColour(document, row, row.screen ^ 0xFFFFFF);
}

// Rebuilds the Print record from the form. The old chain is freed first, so cells are not doubled;
// on 0 from a failed append the record holds just the cells added so far. With apply the present
// layer colours become the new baseline, and a later Escape no longer undoes them.
int WritePrinterOutputRecord(Cell* document, PrinterOutputForm& form, bool apply) {
    if (apply)
        for (PrinterLayerRow& row : form.layers) row.baseline = row.print;
    Cell* record = GetHeaderRecord(document, kHeaderKeyPrint);
    if (!record) return 0;
    FreeChain(record);
    // Each sub-cell goes behind the one before, so the chain keeps the order
    // in which the record's text lists them.
    Cell* last = record;
    auto append = [&](uint8_t tag, uint8_t subType, CellWord a) {
        Cell* cell = ChainAppendValue(last, tag, subType, a, CellWord{});
        if (cell) last = cell;
        return cell != nullptr;
    };
    CellWord flags{};
    flags.u32[0] = ComposePrinterOutputFlags(form);
    if (!append(kPrintFlagsTag, 0, flags)) return 0;
    auto appendValue = [&](uint8_t tag, double value) {
        CellWord a{};
        a.d = value;
        return append(tag, ValueSubType(6, 0), a);
    };
    for (int i = 0; i < 4; i++)
        if (!appendValue(uint8_t(kPrintBoundsTag + i), form.bounds[i])) return 0;
    if (!appendValue(kPrintScalingTag, std::atof(form.scaling.c_str()))) return 0;
    // A field that is empty or starts with a blank or control character writes no cell.
    if (!form.transparency.empty() && uint8_t(form.transparency[0]) > ' ') {
        CellWord colour{};
        colour.u32[0] = ParseHex(form.transparency.substr(0, 7).c_str()) & 0xFFFFFF;
        if (!append(kPrintTransparencyTag, 0, colour)) return 0;
    }
    SetModified(document, 1);
    return 1;
}

// Undoes the colour edits made since the dialog opened or last applied; rows that did not change
// are left alone.
void EscapePrinterOutput(Cell* document, PrinterOutputForm& form) {
    for (PrinterLayerRow& row : form.layers) {
        if (row.print == row.baseline) continue;
        row.print = row.baseline;
        if (Cell* cell = GetSubCell(row.record, kLayerCodePrint)) cell->a.u32[0] = row.baseline;
    }
    (void)document;
}

std::array<std::string, 14> PrintPageInfoTexts(const PrinterPageFacts& f) {
    std::array<std::string, 14> t;
    // The resolutions are divisors below, so a value of zero or less makes all the texts
    // "Unknown".
    if (!f.known || f.caps.LogPixelsX <= 0 || f.caps.LogPixelsY <= 0) {
        t.fill("Unknown");
        return t;
    }
    const PrinterCaps& c = f.caps;
    auto inches = [](int32_t dots, int32_t dpi) { return Fixed(double(dots) / dpi, 3) + "\""; };
    t[0] = f.device;
    t[1] = f.colour ? "Color" : "Monochrome";
    t[2] = std::to_string(f.bitsPerPixel) + " bit" + (f.bitsPerPixel == 1 ? "" : "s") + " per pixel";
    t[3] = c.PhysicalHeight < c.PhysicalWidth ? "Landscape" : "Portrait";
    t[4] = std::to_string(c.LogPixelsX) + "x" + std::to_string(c.LogPixelsY) + " dpi";
    t[5] = std::to_string(f.copies) + " sheet" + (f.copies == 1 ? "" : "s");
    t[6] = std::to_string(c.HorzRes) + " pixels";
    t[7] = std::to_string(c.VertRes) + " pixels";
    t[8] = inches(c.PhysicalWidth, c.LogPixelsX);
    t[9] = inches(c.PhysicalHeight, c.LogPixelsY);
    t[10] = inches(c.PhysicalOffsetX, c.LogPixelsX);
    // The far margin is what the near margin and the printable area leave: 2550 - 75 - 2400 = 75
    // dots, shown as 0.250" at 300 dpi.
    t[11] = inches(c.PhysicalWidth - c.PhysicalOffsetX - c.HorzRes, c.LogPixelsX);
    t[12] = inches(c.PhysicalOffsetY, c.LogPixelsY);
    t[13] = inches(c.PhysicalHeight - c.PhysicalOffsetY - c.VertRes, c.LogPixelsY);
    return t;
}

// Gives the sheet and its printable area inside a w by h frame. File output has no sheet, so the
// area fills the frame. For an unknown printer the sheet fills it, with the area 8 pixels in from
// each side and never negative in size.
PreviewFrames LayOutPreview(const PrinterPageFacts& f, bool fileOutput, int w, int h) {
    PreviewFrames p;
    if (fileOutput) {
        p.areaWidth = w, p.areaHeight = h;
        return p;
    }
    const PrinterCaps& c = f.caps;
    if (!f.known || c.PhysicalWidth <= 0 || c.PhysicalHeight <= 0) {
        p.pageWidth = w, p.pageHeight = h;
        p.areaX = 8, p.areaY = 8, p.areaWidth = std::max(0, w - 16), p.areaHeight = std::max(0, h - 16);
        return p;
    }
    // The smaller ratio keeps the whole sheet inside the frame, and the other direction is
    // centred. A sheet of 2400 by 3200 dots in a 300 by 480 frame gives 0.125, so 300 by 400
    // pixels at (0, 40).
    const double m = std::min(double(w) / c.PhysicalWidth, double(h) / c.PhysicalHeight);
    p.pageWidth = int(c.PhysicalWidth * m), p.pageHeight = int(c.PhysicalHeight * m);
    p.pageX = (w - p.pageWidth) / 2, p.pageY = (h - p.pageHeight) / 2;
    p.areaX = p.pageX + int(c.PhysicalOffsetX * m), p.areaY = p.pageY + int(c.PhysicalOffsetY * m);
    p.areaWidth = int(c.HorzRes * m), p.areaHeight = int(c.VertRes * m);
    return p;
}

const char kPlotterOutputBoxKey[] = "Plotter Output Box";
const char kSaveSetupWarning[] =
    "You have selected the option to save the Plotter Output\ndialog box parameters.\n\nSelecting [YES] will set as "
    "default the current overall\nsize and position on the screen.\n\nARE YOU SURE?";
const char kSaveSetupWarningCaption[] = "Save Setup Warning";
const char kSavePrinterSetupQuestion[] =
    "Do you wish to save the current printer setup\nparameters as the default settings for future\nprint operations "
    "using Quorvanta?\n\nSaving these settings will not affect printing\nfunctions in other applications.";
const char kSavePrinterSetupCaption[] = "Printer Setup Settings";

ScreenRect PlotterOutputBoxRect(const char* setting, const ScreenRect& view, bool* move) {
    int32_t x, y, w, h;
    if (setting && *setting) {
        const char* p = setting;
        // Each ReadInt moves p on, and the comma operator fixes the order: left, top, width,
        // height, as FormatPlotterOutputBox writes them.
        x = ReadInt(p), y = ReadInt(p), w = ReadInt(p), h = ReadInt(p);
    } else {
        w = view.right - view.left, h = view.bottom - view.top;
        // The offsets need the full size, so they come before it is reduced. A view of 1000 by 800
        // at the origin gives a box of 750 by 600 at (125, 100), which is centred.
        x = view.left + w / 8, y = view.top + h / 8;
        w -= w / 4, h -= h / 4;
    }
    *move = w > 255 && h > 255;
    return {x, y, x + w, y + h};
}

// Stores position and size, not corners: (100, 50, 900, 650) becomes "100,50,800,600;".
std::string FormatPlotterOutputBox(const ScreenRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + ";";
}

namespace {

int WidthOf(const ScreenRect& r) { return r.right - r.left; }
int HeightOf(const ScreenRect& r) { return r.bottom - r.top; }

// Puts a rectangle's right edge at `right` and bottom edge at `bottom`, its size kept.
void PlaceAt(ScreenRect& r, int right, int bottom) {
    const int w = WidthOf(r), h = HeightOf(r);
    r = {right - w, bottom - h, right, bottom};
}

}  // namespace

// Rearranges the pieces in place for a new dialog size. The button row is built from the right,
// each piece set from the one already placed, so the order of calls matters. Buttons keep their
// size; the tabs, layer list and preview stretch down to the row.
void LayOutPlotterOutput(ScreenRect p[kPlotterOutputPieces], int width, int height, const DialogUnits& u) {
    const int rowBottom = height - u.y / 2 - 2 * u.border;
    PlaceAt(p[kPieceEscape], width - u.x - 2 * u.border, rowBottom);
    const int helpWidth = WidthOf(p[kPieceHelpTips]);
    // Leaves room for the help piece plus one unit on each side. With Escape's left at 504, a help
    // width of 40 and u.x of 8, Save ends at 448 and the help piece spans 456 to 496.
    PlaceAt(p[kPieceSave], p[kPieceEscape].left - helpWidth - 2 * u.x, rowBottom);
    PlaceAt(p[kPieceApply], p[kPieceSave].left - u.x, rowBottom);
    PlaceAt(p[kPieceConfirm], p[kPieceApply].left - u.x, rowBottom);
    // These two keep their horizontal place and only follow the row up or down.
    PlaceAt(p[kPieceFasc], p[kPieceFasc].right, rowBottom);
    PlaceAt(p[kPieceSetup], p[kPieceSetup].right, rowBottom);
    const int rowTop = rowBottom - HeightOf(p[kPieceEscape]);
    const int helpLeft = (p[kPieceSave].right + p[kPieceEscape].left - helpWidth) / 2;
    const int helpTop = (rowTop + rowBottom - HeightOf(p[kPieceHelpTips])) / 2 + u.y / 4;
    PlaceAt(p[kPieceHelpTips], helpLeft + helpWidth, helpTop + HeightOf(p[kPieceHelpTips]));
    p[kPieceTabs].bottom = rowTop - u.y / 2;
    p[kPieceLayerList].bottom = rowTop - u.y;
    p[kPiecePreview].right = width - u.x;
    p[kPiecePreview].bottom = rowTop - u.y / 2;
    const int titleWidth = WidthOf(p[kPieceTitle]);
    // Centres the title over the preview, so the preview's new right edge must be set before this.
    p[kPieceTitle].left = (p[kPiecePreview].left + p[kPiecePreview].right - titleWidth) / 2;
    p[kPieceTitle].right = p[kPieceTitle].left + titleWidth;
}

// The least corner lies one group width to the right of the group and three vertical units, less
// two borders, below it. A group from 10 to 110 ending at 300, with u.y 16 and border 4, gives
// (210, 340).
ScreenPoint PlotterOutputLeastCorner(const ScreenRect& group, const DialogUnits& u) {
    return {group.right + WidthOf(group), group.bottom + 3 * u.y - 2 * u.border};
}
