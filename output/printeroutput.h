// What the Printer Output dialog decides, apart from its window: the form
// it opens with from the document's Print record and layer print colours,
// the Scaling field as the output type switches between a factor and dots
// per inch, the layer colour edits with their baselines, the Flags word its
// controls compose, and the record it writes with the code it ends with.
// The dialog procedure (win32/) only moves these values into its controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/windowtypes.h"
#include "output/printer.h"

struct EditingWindow;

// The output buttons, in the order of the dialog.
enum PrinterOutputButton {
    kOutputDibToPrinter = 0,
    kOutputPostScriptToPrinter = 1,
    kOutputPostScriptFile = 2,
    kOutputPdfFile = 3,
    kOutputPixelFile = 4,
};

// The colour depth list: its texts and the code of each entry.
constexpr int kDepthListSize = 8;
extern const char* const kDepthListTexts[kDepthListSize];
extern const uint8_t kDepthListCodes[kDepthListSize];

// One row of the layer list: the Layer record and its print colours (CMY,
// bit 24 not printed), the screen colour (RGB, bit 24 hidden) and the
// baseline an Escape restores.
struct PrinterLayerRow {
    Cell* record;
    uint16_t number;
    std::string name;
    uint32_t print, screen, baseline;
};

struct PrinterOutputForm {
    uint32_t region = 0;          // the checked region button (SourceRegion)
    uint32_t scaleMode = 0;       // the checked scale button (ScaleMode)
    uint32_t options = 0;         // screen background, centre, mirror, negative (their Flags bits)
    uint32_t excluded = 0;        // ExcludedDataTypes: the unchecked data-type boxes
    int depthIndex = 6;           // into kDepthListTexts; -1 none selected
    PrinterOutputButton output = kOutputDibToPrinter;
    double bounds[4] = {};        // x min, y min, x max, y max (world units)
    std::string scaling;          // the Scaling field's text
    std::string scalingLabel;     // "Scaling Factor", "X Size", "Y Size", "Dots Per Inch" or empty
    std::string transparency;     // the transparency field's text
    bool blockDefined = false;    // the window has a block
    std::vector<PrinterLayerRow> layers;
};

// The form as the dialog opens on the window's active document: an invalid
// manual rectangle falls back to the block, then to the visible area. Reads
// without changing the document.
PrinterOutputForm OpenPrinterOutputForm(EditingWindow* window);

// The Flags word the controls stand for.
uint32_t ComposePrinterOutputFlags(const PrinterOutputForm& form);
// What the dialog ends with on Confirm: the OutputType, 128 for the bitmap
// to the printer.
int PrinterOutputCode(const PrinterOutputForm& form);

// Checks an output button: the Scaling field becomes dots per inch (times
// 300, no decimals) for the pixel file, and a factor again (divided by 300,
// four decimals) when leaving it; the label follows.
void ChoosePrinterOutput(PrinterOutputForm& form, PrinterOutputButton output);
// Checks a scale button: "Print to scale" sets the factor 1.0000; "Scale to
// X" and "Scale to Y" the printable width or height in inches (the
// printer's measures, 0 without one); "Scale to page" empties the label.
void ChooseScaleMode(PrinterOutputForm& form, uint32_t mode, double printableWidth, double printableHeight);
// Whether the depth list is enabled: the bitmap to the printer or the pixel file.
bool DepthListEnabled(const PrinterOutputForm& form);

// The layer edits: each writes the row's print colour into the Layer
// record at once and marks the document modified.
void SetLayerPrinted(Cell* document, PrinterLayerRow& row, bool printed);   // "&Enable", "&Disable"
void ToggleLayerPrinted(Cell* document, PrinterLayerRow& row);             // a double click
void SetLayerColour(Cell* document, PrinterLayerRow& row, uint32_t rgb);    // "&New CMY Color"
void FascLayerColours(Cell* document, PrinterOutputForm& form);            // "&FASC"

// Writes the Print record from the form (sub-cells 33, 35 to 38, 34, then 39
// when the transparency field starts with a character above blank) and
// marks the document modified. `apply` first makes each row's colour its
// baseline. 1, or 0 when the pool gives out.
int WritePrinterOutputRecord(Cell* document, PrinterOutputForm& form, bool apply);
// Escape: every layer's print colour back to its baseline.
void EscapePrinterOutput(Cell* document, PrinterOutputForm& form);

// ---- The Printer Setup tab and the preview's frames.

// What the printer set-up tells of its page.
struct PrinterPageFacts {
    bool known = false;       // a device context and a device mode are held
    PrinterCaps caps;
    std::string device;       // the device mode's name
    int copies = 1;
    bool colour = false;      // the device mode's colour setting is colour
    int bitsPerPixel = 1;
};
// The fourteen texts of the Printer Setup tab, Device to Bottom margin;
// "Unknown" each without a printer.
std::array<std::string, 14> PrintPageInfoTexts(const PrinterPageFacts& facts);

// The paper and the printable area within a preview frame of w by h pixels
// (frame coordinates): the page fitted and centred, the printable area at
// its offsets; without a printer the page fills the frame with the area 8
// pixels inside; for a file output the page is empty and the area fills
// the frame.
struct PreviewFrames {
    int pageX = 0, pageY = 0, pageWidth = 0, pageHeight = 0;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
};
PreviewFrames LayOutPreview(const PrinterPageFacts& facts, bool fileOutput, int w, int h);

// ---- Where the dialog lies on the screen and how its pieces follow a resize.

// The rectangle the dialog opens in (screen pixels, right and bottom
// exclusive): the setting's "left,top,width,height;" when it holds text,
// else the view's client rectangle moved in by an eighth of its width and
// height on each side. `move` is false when the width or the height is 255
// pixels or less: the dialog then stays where its template puts it.
ScreenRect PlotterOutputBoxRect(const char* setting, const ScreenRect& view, bool* move);
// The text "&Save" stores under "Plotter Output Box".
std::string FormatPlotterOutputBox(const ScreenRect& window);
extern const char kPlotterOutputBoxKey[];
extern const char kSaveSetupWarning[];
extern const char kSaveSetupWarningCaption[];
extern const char kSavePrinterSetupQuestion[];
extern const char kSavePrinterSetupCaption[];

// The pieces that move when the dialog is resized.
enum PlotterOutputPiece {
    kPieceEscape, kPieceSetup, kPieceSave, kPieceFasc, kPieceApply, kPieceConfirm,
    kPieceHelpTips,   // "&Hide Help Tips"
    kPieceTabs, kPieceLayerList,
    kPiecePreview,    // the placeholder whose rectangle bounds the preview
    kPieceTitle,      // "Plot Preview"
    kPlotterOutputPieces
};
// The dialog's base units and border width in pixels.
struct DialogUnits {
    int x, y, border;
};
// Moves the pieces (client coordinates, each given as it lies now) for a
// client area of width by height: the buttons into one row above the bottom
// edge, "&Escape" at the right, "&Save", "&Apply" and "&Confirm" leftwards
// from it with room for "&Hide Help Tips" centred between "&Save" and
// "&Escape"; "&FASC" and "&Setup" keep their place across. The tab control,
// the layer list and the preview grow down to the row, the preview also to
// the right edge, and the title stays centred over the preview. Sizes of
// buttons and check box are kept.
void LayOutPlotterOutput(ScreenRect pieces[kPlotterOutputPieces], int width, int height, const DialogUnits& units);
// While the frame is dragged: the smallest right and bottom edges (screen
// pixels) for the "Output Formatting" group at `group`.
ScreenPoint PlotterOutputLeastCorner(const ScreenRect& group, const DialogUnits& units);
