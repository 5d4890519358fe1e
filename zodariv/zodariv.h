// The Image Processing dialog's portable side: its state record, the tab
// groups, the undo pair of each editing tab, the cursor's image pixel, the level trackbars' window, and the
// General tab's proportional sizes, Apply and Export. The dialog procedure
// (win32/zodarivdialog.cpp) moves values between these and its controls.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "resources/pixeldialogs.rh"

// The state of an editing tab's undo pair, which its Un-Do button shows as
// its caption: nothing to take back ("..."), the tab's last change can be
// taken back ("Un-Do"), or it was taken back and can be made again ("Re-Do").
enum UndoPairState : uint8_t { kUndoPairIdle, kUndoPairArmed, kUndoPairUndone };
const char* UndoPairCaption(UndoPairState state);

// A trackbar's or scroll bar's range and position.
struct TrackbarValue {
    int32_t lo = 0, hi = 0, position = 0;
};

// The Cloning tab's edits: the brush's radius (pixels) and feather
// (percent), and where the source lies from the brush (pixels, x right, y up).
// The radius and feather trackbars keep theirs in ZodArivControls.trackbars.
struct CloningTabFields {
    std::string radius, feather;     // ZODARIV_CLONE_RADIUS, ZODARIV_CLONE_FEATHER
    std::string offsetX, offsetY;    // ZODARIV_CLONE_OFFSET_X, ZODARIV_CLONE_OFFSET_Y
};

// The Colors tab's boxes and percent edits. The boxes choose the RGB or the
// HSL adjustment; each enables its rows (captions, trackbars, edits). The
// trackbars beside the edits keep their ranges in ZodArivControls.trackbars.
struct ColorsTabFields {
    bool rgbActive = false, hslActive = false;     // ZODARIV_RGB_ACTIVATE, ZODARIV_HSL_ACTIVATE
    bool rgbEnabled = false, hslEnabled = false;   // the rows the boxes enable
    std::string rgb[6];   // percent: offsets red, green, blue, then scalings red, green, blue
    std::string hsl[3];   // percent: hue, saturation, lightness
};

// A level channel's low and high edits: its display levels as whole numbers.
struct LevelEdits {
    std::string low, high;
};

// The Histogram tab's edits and Apply: the colour group's levels and
// curves, and the grey group's levels, curve and cursor read-out. The level
// and curve trackbars keep theirs in ZodArivControls.trackbars.
struct HistogramTabFields {
    LevelEdits levels[4];         // red, green, blue (the colour group), grey (the grey group)
    std::string curves[3];        // gammas of the red, green and blue curves
    std::string luminanceCurve;   // ZODARIV_LUM_CURVE: their mean
    std::string greyCurve;        // ZODARIV_GREY_CURVE
    std::string readout[3];       // the cursor pixel's column, row and value (ZODARIV_READOUT_X, _Y, _Z)
    bool flatten = false;         // ZODARIV_FLATTEN: Apply also flattens the display curve
    bool applyEnabled = false;    // ZODARIV_HISTOGRAM_APPLY
};

// The Filters tab: the luminance levels and region boxes the diffusion
// filters work between, the filter and its radius and effect, and the
// arithmetic row. The radius and effect trackbars keep theirs in
// ZodArivControls.trackbars.
struct FiltersTabFields {
    LevelEdits levels;                                 // ZODARIV_FILTER_LOW, ZODARIV_FILTER_HIGH
    bool dim = false, medium = false, bright = false;  // the region boxes
    std::string radius, effect;                        // pixels, percent
    bool luminance = false, chrominance = false, saturation = false;   // the filter boxes
    bool radiusEnabled = false;    // the radius row (caption, trackbar, edit); saturation has none
    bool computeEnabled = false;   // ZODARIV_FILTER_COMPUTE
    bool add = false, multiply = false, clipBelow = false, clipAbove = false;   // the arithmetic boxes
    std::string operand;           // ZODARIV_ARITHMETIC_OPERAND
    bool operandEnabled = false;
    bool arithmeticComputeEnabled = false;   // ZODARIV_ARITHMETIC_COMPUTE
};

// The cursor pixel as the Editor and Mask tabs show it.
struct CursorPixelFields {
    std::string column, row;         // columns from the left, rows from the top; empty off the image
    std::string red, green, blue;    // the samples' texts
    std::string value;               // the swatch's text: its colour and value text
};

// The Editor tab: the cursor pixel, the captured colours, the tools (one
// at a time) and their tolerance, brush radius and feather.
struct EditorTabFields {
    CursorPixelFields pixel;                          // ZODARIV_EDITOR_COLUMN to ZODARIV_EDITOR_SWATCH
    std::string leftColour, rightColour;              // ZODARIV_LEFT_SWATCH, ZODARIV_RIGHT_SWATCH
    bool captureLeft = false, captureRight = false;   // the next left or right press captures the pixel
    bool setPixels = false, quadFlood = false, octoFlood = false, matching = false;
    bool roundBrush = false, squareBrush = false;
    std::string tolerance, radius, feather;           // percent, pixels, percent
};

// The Mask tab: the cursor pixel, the tools, their radius and tolerance,
// the feathering, and the outline's Hide and Show button.
struct MaskTabFields {
    CursorPixelFields pixel;                          // ZODARIV_MASK_COLUMN to ZODARIV_MASK_SWATCH
    bool ellipse = false, rectangle = false, polygon = false;
    bool shapesEnabled = false;                       // the ellipse, rectangle and polygon boxes
    bool roundBrush = false, squareBrush = false;
    bool quadScan = false, octoScan = false, matching = false;
    std::string radius, tolerance;                    // pixels, percent
    bool featherMasked = false, featherUnmasked = false;
    std::string featherRadius;                        // pixels
    bool outlineHidden = false;                       // the Hide button reads "Show"
};

// What the tabs' controls hold, a record per tab; the dialog procedure
// copies it into the controls after each handler and reads typed values
// back.
struct ZodArivControls {
    std::string name;                         // ZODARIV_NAME: the General tab's name, which Normalize reads
    HistogramTabFields histogram;             // the Histogram tab
    FiltersTabFields filters;                 // the Filters tab
    CloningTabFields cloning;                 // the Cloning tab
    ColorsTabFields colors;                   // the Colors tab
    EditorTabFields editor;                   // the Editor tab
    MaskTabFields mask;                       // the Mask tab
    std::map<int, TrackbarValue> trackbars;   // trackbars and scroll bars
    std::set<int> typed;                      // edits whose text the user typed (their modified flag)
    std::set<int> invalidated;                // owner-drawn statics to redraw
    int tab = 0;                              // the selected tab
    UndoPairState undoPairs[4] = {};          // by index into kUndoPairs
    bool undoPairsEnabled[4] = {};            // both buttons of each pair
    bool refreshWindow = false;               // the skin must refresh the General tab and the Histogram caption
};

// Which diffusion filter the Filters tab's cache holds.
enum FilterMode : int32_t {
    kFilterNone,
    kFilterLuminanceSharpness,
    kFilterChrominanceSharpness,
    kFilterSaturation,
};

// What the dialog procedure keeps of its own (win32/zodarivdialog.cpp).
struct ZodArivSkin;

// One record per open dialog: the caller makes it and hands it to the
// dialog, which owns it from then on.
struct ZodArivState {
    EditingWindow* window;     // the editing window that owns the dialog
    WindowHandle owner;        // its frame
    WindowHandle view;         // its graphic view
    WindowHandle dialog;
    ZodArivSkin* skin;         // made and freed by the dialog procedure; null without a dialog
    Cell* item;                // the PixelArray worked on; may be null
    // The Filters tab's cache of the diffusion filter last computed.
    FilterMode filterMode;
    int32_t filterRegion;
    int32_t filterLowLevel;
    int32_t filterHighLevel;
    double filterRadius;
    double filterEffect;       // fraction
    float markerValues[3];     // the cursor pixel's values marked in histograms 0-2
    bool markerShown;          // while the marker values are valid
    bool sizesLocked;          // the General tab keeps the image's proportions ("Locked")
    // Counts of ComputeColourHistograms: 0 blue (or grey), 1 green, 2 red,
    // 3 luminance; a grey image has its histogram in all four.
    int32_t histograms[4][16384];
    ZodArivControls controls;  // the tabs' controls (zodarivtabs.h)
};

void ClearFilterCache(ZodArivState* state);
// The state's item, else the window's choice for this message only.
Cell* ZodArivItem(const ZodArivState* state);
// The current image of that item (null without one); *item receives the item.
PixelBuffer* ZodArivImage(const ZodArivState* state, Cell** item);

// Tabs by index and their control groups (ZODARIV_GROUP_FIRST).
constexpr int kZodArivTabCount = 7;
constexpr int kTabGeneral = 0, kTabHistogram = 1, kTabFilters = 2, kTabCloning = 3, kTabColors = 4, kTabEditor = 5,
              kTabMask = 6;
extern const char* const kZodArivTabNames[kZodArivTabCount];
// One channel with a bits code other than 8 (palette images count as colour).
bool IsGreyImage(const PixelBuffer* image);
// The group of tab t: t for the first two, t + 1 after them; the Histogram
// tab of a grey image shows group 2.
int TabGroup(int tab, bool grey);
constexpr int GroupFirstId(int group) { return ZODARIV_GROUP_FIRST(group); }
constexpr bool InGroup(int id, int group) { return id >= GroupFirstId(group) && id < GroupFirstId(group + 1); }

// The undo pairs: each tab's Un-Do button and Apply button.
struct UndoPairIds {
    int tab, undo, apply;
};
extern const UndoPairIds kUndoPairs[4];   // Filters, Cloning, Colors, Editor
// An Un-Do press, which exchanges the current and the alternate image (mode
// 4): an armed pair becomes undone, any other armed. False, with nothing
// exchanged and the state unchanged, without an alternate image.
bool PressUndoPair(Cell* item, UndoPairState* state);
// Reset: a pair that is not idle drops the alternate image (the caller
// makes it idle). Answers whether anything was reset.
bool ResetUndoPairImage(Cell* item, UndoPairState state);

// The image pixel under the cursor; columns from the left, rows from the
// top. The placement is the image's: resolution r, anchor point (x, y),
// AnchorCode h + 4 v.
struct CursorPixelAt {
    int column, row;
    bool onImage;
};
CursorPixelAt CursorPixel(const PixelBuffer* image, double x, double y, double cursorX, double cursorY);

// The range of the level trackbars from the red, green and blue display
// levels: a power-of-two span covering them, starting on an eighth of it.
struct LevelWindow {
    int32_t lo, hi;
};
LevelWindow LevelTrackbarWindow(const PixelBuffer* image);

// ---- The General tab

// The General tab's anchor entries (AnchorCode) and colour depth entries
// (channels << 16 | bits as unsigned 16 bits), in list order.
extern const int kAnchorEntries[9];
extern const char* const kAnchorNames[9];
extern const int32_t kDepthEntries[7];
extern const char* const kDepthNames[7];
int AnchorEntryOf(int anchorCode);               // -1 when not listed
int DepthEntryOf(const PixelBuffer* image);      // -1 when not listed

// Locked proportional sizes of W x H pixels at resolution r.
// A typed resolution r' gives W r / r' by H r / r' (truncated); 0 keeps them.
void SizesForResolution(int W, int H, double r, double typed, int32_t* columns, int32_t* rows);
// A typed width W' gives the height (W' H + W div 2) div W and the
// resolution (W / W') r (r for W' = 0); the vertical case exchanges axes.
void SizeForWidth(int W, int H, double r, int32_t typedW, int32_t* rows, double* resolution);

// What Apply reads from the tab.
struct GeneralTabFields {
    std::string name;       // ZODARIV_NAME
    int anchorEntry;        // -1 none: the image's anchor stays
    int depthEntry;         // -1 none: the type stays
    int32_t columns, rows;  // ZODARIV_COLUMNS, ZODARIV_ROWS
    bool locked;            // the sizes keep the image's proportions
};
// What Apply did, as bits.
constexpr int kAppliedName = 1, kAppliedAnchor = 2, kAppliedType = 4, kAppliedSize = 8;
// Whether the item's document (else the window's active one) is read-only
// or busy; the user is told (ErrorBeep and the notice).
bool RefusedReadOnly(EditingWindow* window, Cell* item);
// Steps of Apply that change the item and image, in order: the alternate
// image and both masks dropped, name, anchor, pixel type, size (warped
// through four corner pairs, which replace the window's reference points;
// similarity when locked, else affine). Sizes below 2 or beyond the
// PixelBuffer limits are refused (-1, after the masks were dropped and the
// earlier fields applied). Answers the kApplied* bits; 0 without item or
// image. The resolution field is the skin's (it reads a length).
int ApplyGeneralTab(EditingWindow* window, Cell* item, const GeneralTabFields& fields);

// The resolution field of Apply: the typed length is stored in the item's
// resolution cell, a ratio rewritten as a real of 6 decimals (its unit
// kept). 1 when the value changed, the image then taking it; else 0.
int ApplyGeneralResolution(EditingWindow* window, Cell* item, const char* text);

// Export: the FileTypeCode by the name's extension (".bmp", ".fit",
// ".jpg", ".png", without case; the own pixel text otherwise).
uint16_t ExportFileTypeCode(const std::string& fileName);
// The name field split at its last backslash into folder and file name;
// without one the folder is the active document's (up to its last
// backslash), empty when it has none.
void SplitExportName(const std::string& text, const std::string& activePath, std::string* folder, std::string* file);
// Writes the image to `path` with the code; only after the write succeeded
// is the image marked saved and, when `rename`, the item renamed (the
// file name alone when in the active document's folder) and, for a
// document holding only this PixelArray, the document given the path. A
// failed write changes nothing. Bits: 1 written, 2 the item renamed, 4 the
// document renamed (the caller retitles its window and rebuilds the tabs).
int ExportPixelArray(EditingWindow* window, Cell* item, const std::string& path, uint16_t code, bool rename);
