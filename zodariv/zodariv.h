// The Image Processing dialog's portable side: its state record, the tab
// groups, the undo pair that each editing tab keeps in its Un-Do button's
// caption, the cursor's image pixel, the level trackbars' window, and the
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
#include "dialogs/dialogvalues.h"

// A trackbar's or scroll bar's range and position.
struct TrackbarValue {
    int32_t lo = 0, hi = 0, position = 0;
};

// What the tabs' controls hold, by control id; the dialog procedure copies
// it into the controls after each handler and reads typed values back.
struct ZodArivControls {
    DialogValues values;                      // texts, check states, disabled controls
    std::map<int, TrackbarValue> trackbars;   // trackbars and scroll bars
    std::set<int> typed;                      // edits whose text the user typed (their modified flag)
    std::set<int> invalidated;                // owner-drawn statics to redraw
    int tab = 0;                              // the selected tab
    bool refreshWindow = false;               // the skin must refresh the General tab and the Histogram caption
};

// One record per open dialog, owned by the dialog.
struct ZodArivState {
    EditingWindow* window;     // the editing window that owns the dialog
    WindowHandle owner;        // its frame
    WindowHandle view;         // its graphic view
    WindowHandle dialog;
    Cell* item;                // the PixelArray worked on; may be null
    // The Filters tab's cache of the diffusion filter last computed.
    int32_t filterMode;        // 0 none, 1 luminance sharpness, 2 chrominance sharpness, 3 saturation
    int32_t filterRegion;
    int32_t filterLowLevel;
    int32_t filterHighLevel;
    double filterRadius;
    double filterEffect;       // fraction
    float markerValues[3];     // the cursor pixel's values marked in histograms 0-2
    float markerShown;         // 1.0 while the marker values are valid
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

// Tabs by index and their control groups (ids 6100 + 100 g + n).
constexpr int kZodArivTabCount = 7;
constexpr int kTabGeneral = 0, kTabHistogram = 1, kTabFilters = 2, kTabCloning = 3, kTabColors = 4, kTabEditor = 5,
              kTabMask = 6;
extern const char* const kZodArivTabNames[kZodArivTabCount];
// One channel with a bits code other than 8 (palette images count as colour).
bool IsGreyImage(const PixelBuffer* image);
// The group of tab t: t for the first two, t + 1 after them; the Histogram
// tab of a grey image shows group 2.
int TabGroup(int tab, bool grey);
constexpr int GroupFirstId(int group) { return 6100 + 100 * group; }

// The undo pairs: the Un-Do button's caption is the pair's state.
struct UndoPairIds {
    int tab, undo, apply;
};
extern const UndoPairIds kUndoPairs[4];   // Filters, Cloning, Colors, Editor
// The caption after an Un-Do press, which exchanges the current and the
// alternate image (mode 4): "Un-Do" becomes "Re-Do", anything else "Un-Do".
// Null, with nothing exchanged, without an alternate image.
const char* PressUndoPair(Cell* item, const char* caption);
// Reset: a caption not starting with "." drops the alternate image; the
// caption becomes "...". Answers whether anything was reset.
bool ResetUndoPairImage(Cell* item, const char* caption);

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
    std::string name;       // 6121
    int anchorEntry;        // -1 none: the image's anchor stays
    int depthEntry;         // -1 none: the type stays
    int32_t columns, rows;  // 6125, 6126
    bool locked;            // the lock caption begins with "L"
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
