// The Image Processing dialog's editing tabs without a window: Histogram,
// Filters, Cloning, Colors, Editor and Mask. Each handler takes the event a
// control or the view sent (a click, a change, a trackbar position, a
// cursor move, a button press, a timer tick), works on the dialog's item
// and image, and leaves what the controls must show in the state's
// ZodArivControls record; the dialog procedure (win32/zodarivdialog.cpp)
// copies that record into its controls and back. Tests drive the same
// handlers by scripts of events.
#pragma once

#include <cstdint>
#include <vector>

#include "zodariv/zodariv.h"

// Notifications the handlers tell apart.
constexpr int kNoticeClicked = 0;     // a button or box was clicked
constexpr int kNoticeChanged = 0x300; // an edit's text changed (typed or written)

// Trackbar and scroll bar codes of the handlers.
constexpr int kScrollLineLeft = 0, kScrollLineRight = 1, kScrollOther = 8;

// Keys as the Histogram, Filters and Cloning tabs read them.
constexpr int kKeyLeft = 1, kKeyRight = 2, kKeyShift = 4, kKeyCtrl = 8, kKeyMiddle = 0x10, kKeyAlt = 0x20;

// The outline phases of a shown selection mask, and the state of a hidden one.
constexpr uint8_t kMaskOutlineFirst = 254, kMaskOutlineLast = 247, kMaskOutlineHidden = 246;

// The caption of the Mask tab's Hide and Show button.
inline const char* HideShowCaption(bool outlineHidden) { return outlineHidden ? "Show" : "Hide"; }

// The Colors tab's edits in the order of ColorsTabFields.rgb and .hsl; each
// edit's trackbar has the id before it.
constexpr int kRgbEdits[6] = {
    ZODARIV_RGB_RED_OFFSET,    ZODARIV_RGB_GREEN_OFFSET, ZODARIV_RGB_BLUE_OFFSET, ZODARIV_RGB_RED_SCALING,
    ZODARIV_RGB_GREEN_SCALING, ZODARIV_RGB_BLUE_SCALING};
constexpr int kHslEdits[3] = {ZODARIV_HSL_HUE, ZODARIV_HSL_SATURATION, ZODARIV_HSL_LIGHTNESS};
// The Histogram tab's level edits in the order of HistogramTabFields.levels,
// its curve edits in the order of .curves and its read-out in that of .readout.
constexpr int kLevelLowEdits[4] = {ZODARIV_RED_LOW, ZODARIV_GREEN_LOW, ZODARIV_BLUE_LOW, ZODARIV_GREY_LOW};
constexpr int kLevelHighEdits[4] = {ZODARIV_RED_HIGH, ZODARIV_GREEN_HIGH, ZODARIV_BLUE_HIGH, ZODARIV_GREY_HIGH};
constexpr int kCurveEdits[3] = {ZODARIV_RED_CURVE, ZODARIV_GREEN_CURVE, ZODARIV_BLUE_CURVE};
constexpr int kReadoutFields[3] = {ZODARIV_READOUT_X, ZODARIV_READOUT_Y, ZODARIV_READOUT_Z};
// The cursor pixel's fields of the Editor and Mask tabs, in the order of
// CursorPixelFields.
constexpr int kEditorPixelFields[6] = {ZODARIV_EDITOR_COLUMN, ZODARIV_EDITOR_ROW,  ZODARIV_EDITOR_RED,
                                       ZODARIV_EDITOR_GREEN,  ZODARIV_EDITOR_BLUE, ZODARIV_EDITOR_SWATCH};
constexpr int kMaskPixelFields[6] = {ZODARIV_MASK_COLUMN, ZODARIV_MASK_ROW,  ZODARIV_MASK_RED,
                                     ZODARIV_MASK_GREEN,  ZODARIV_MASK_BLUE, ZODARIV_MASK_SWATCH};
// The Filters tab's radius row, which its filter boxes enable.
constexpr int kFilterRadiusRow[3] = {ZODARIV_FILTER_RADIUS_LABEL, ZODARIV_FILTER_RADIUS_BAR, ZODARIV_FILTER_RADIUS};

// The controls of the Colors tab's RGB rows (rgb) or HSL rows, which the
// rows' box enables.
std::vector<int> ColorRowControls(bool rgb);

// Initial fields, enabled states and trackbar ranges of the tabs.
void InitZodArivControls(ZodArivControls* c);

// The undo pairs by index into kUndoPairs.
constexpr int kPairFilters = 0, kPairCloning = 1, kPairColors = 2, kPairEditor = 3;
// A pair that is not idle becomes idle ("..."), both buttons disabled and
// the alternate image dropped; the Filters pair also clears the filter cache.
void ResetUndoPair(ZodArivState* s, Cell* item, int pair);

// WM_COMMAND of a tab control (Histogram to Mask, the undo pairs). The
// result is the procedure's answer; 0 for an id no tab owns.
int ZodArivTabCommand(ZodArivState* s, int id, int notice);
// WM_HSCROLL and WM_VSCROLL of a trackbar, level window scroll bar or spin
// bar: the code (kScrollLine*) and, for trackbars, the new position.
int ZodArivTabScroll(ZodArivState* s, int id, int code, int position);
// kMsgCursorMoved on the selected tab: wParam's key state, the movement in
// screen pixels (dy downward), and the current keys (kKey*).
int ZodArivTabCursorMoved(ZodArivState* s, int keyState, int dx, int dy, int keys);
// kMsgLeftDown and kMsgRightDown: a button pressed in the view.
int ZodArivTabMouseDown(ZodArivState* s, int keyState);
// kMsgCrossHairShown: the cross-hair tracking started (1) or ended (0).
int ZodArivTabCrossHair(ZodArivState* s, int tracking);
// WM_TIMER: the mask outline crawls on every fourth tick while the owner or
// the dialog is the foreground window.
int ZodArivTabTimer(ZodArivState* s, uint32_t ticks, bool foreground);
// WM_COMMAND CMD_EDIT_QUERY_ITEMS: the cursor read-out of the Histogram tab.
int ZodArivHistogramReadOut(ZodArivState* s);

// Refreshes the Histogram and Filters tabs' level fields from the state's
// item and its current image, recounts the histograms and asks the skin to
// refresh the General tab and the Histogram caption (refreshWindow).
// Answers the image, or null without doing anything when the state has no
// item or the item no image.
PixelBuffer* UpdateZodArivTabs(ZodArivState* s);

// The Filters tab's region mode from its three region boxes.
int FilterRegionMode(const FiltersTabFields& f);
// The Histogram tab's level refresh: edits, curve trackbars, the window of
// the eight level trackbars, the histograms recounted.
void RefreshHistogramLevels(ZodArivState* s, PixelBuffer* image);
// The General-to-Histogram part of the refresh that the Histogram and
// Filters tabs own: their level edits, curve edits and trackbars.
void ShowHistogramFields(ZodArivState* s, PixelBuffer* image);
