// The five owner-drawn parts of an editing window's status bar: which
// painter fills which part, the texts of the two coordinate panes (line and
// column, or cursor x and y; angle and distance), and the items of the
// grid-snap and layer pop-up menus that a right click on the message pane
// opens. Making the status bar and laying out its parts is the frame's job;
// the window-system calls that draw are declared at the end of this file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/textview.h"

// The status bar's parts.
enum StatusPart {
    kStatusCoordinates = 0,     // line and column, or cursor x and y
    kStatusAngleDistance = 1,   // angle and distance
    kStatusIndicators = 2,      // four indicator letters
    kStatusMessage = 3,         // message, function, grid and layer
    kStatusClock = 4,           // time of day
};

// Bit of the draw modes that asks for the angle/distance readout.
constexpr uint32_t kDrawModeAngleDistance = 0x80000000u;

// Draws the StatusPart with its painter; 0 for a number that is no
// StatusPart (nothing drawn), else 1.
int DrawStatusPane(EditingWindow* window, int part);

// ---- The widths of the panes

// What the panes of fixed content need to show their longest texts in the
// status font: pixels, with the margins the painters keep beside a text and
// the border between two parts. The message pane takes what is left.
struct StatusPaneWidths {
    int numberHalf;   // either half of a coordinate pane: one number
    int indicators;   // the four indicator letters under their four tools
    int clock;        // the time, or the name of a sound shown in its place
};
// Measures them for the window's editor kind; without a status bar with the
// character width of the window-system call.
StatusPaneWidths MeasureStatusPanes(EditingWindow* window);

// ---- The coordinate panes

// The two texts of a coordinate pane, each "\t\t" and a number (the tabs
// right-align it in its half), or both empty.
struct CoordinateTexts {
    char left[64];
    char right[64];
};

// The decimals of a displayed coordinate or distance: `decimals`, held to 2
// from a magnitude of 1000, 1 from 10000 and 0 from 100000 on.
int CoordinateDecimals(double value, int decimals);

// kStatusCoordinates: the caret's line and column + 1 in a text window; in a graphic
// window with a zoom the cursor's offset from the zero point in the display
// unit of the grid format (the grid step is computed first when it is 0);
// both empty while the zoom is 0.
void BuildCoordinateTexts(EditingWindow* window, CoordinateTexts* texts);
// kStatusAngleDistance: the direction (degrees, 2 decimals and the degree sign) and the
// distance of the cursor from the rubber-band origin, or from the zero
// point when the origin is (0, 0); both empty while the zoom is 0 and in a
// text window.
void BuildAngleDistanceTexts(EditingWindow* window, CoordinateTexts* texts);

// UpdateStatusPanes, which draws kStatusCoordinates and then, with the
// angle/distance readout on, kStatusAngleDistance, is declared in core/framehooks.h: the views call it.

// Draws kStatusAngleDistance. Nothing without a status bar.
void UpdateAngleDistancePane(EditingWindow* window);

// ---- The pop-up menus of the message pane

constexpr uint32_t kGridSnapMenuFirst = 30720;   // + the snap's place in the record
constexpr uint32_t kLayerMenuFirst = 30976;      // + the n-th visible layer
constexpr uint32_t kLayerMenuLast = 31007;
constexpr int kPopupMenuLimit = 31;              // snaps or layers listed at most

// One item of a pop-up menu; id 0 is a separator.
struct StatusMenuItem {
    uint32_t id;
    char text[64];
    int checked;        // radio check
    Cell* layer;        // owner-drawn layer items: the LayerRecord
};

// The items of the grid-snap menu "GridTool" of the active document: every
// snap of the Gridsnaps record but the first (the snap in use), at most 31,
// the one in use checked, then a separator and "Edit Table"
// (CMD_SETUP_GRID_SNAPS). The record is
// made when missing. Empty without an active document.
std::vector<StatusMenuItem> BuildGridSnapMenu(EditingWindow* window);
// The items of the layer menu "LayerTool": the visible layers in number
// order, the current layer checked; once 32 would be listed, the single
// item "Select New Layer" (CMD_ZOOM_LAYER) instead. Then a separator and
// "Modify Layer Table" (CMD_SETUP_LAYERS). The Display record is made when missing. Empty without an active
// document.
std::vector<StatusMenuItem> BuildLayerMenu(EditingWindow* window);

// Which pop-up a right click at the status-bar point opens: 1 the grid-snap
// menu, 2 the layer menu, 0 none (by the recorded pane rectangles).
int StatusPaneMenuAt(const EditingWindow* window, ScreenPoint point);

// Geometry of an owner-drawn layer item of height h in the item rectangle.
struct LayerItemGeometry {
    ScreenRect swatch;   // the colour swatch
    ScreenRect dot;      // the check dot of the current layer
};
LayerItemGeometry LayoutLayerMenuItem(const ScreenRect& item);
// The layer's screen colour (0xRRGGBB) and name of a LayerRecord; the name
// is empty when the record has none. 1 when the layer is hidden on screen.
int ReadLayerMenuEntry(const Cell* layer, uint32_t* colour, char* name, int size);

// ---- What the panes ask of the window system (shell/win32/statusbar.cpp
// on Windows, a recording fake natively). Each does nothing without a
// status bar.

// The rectangle of a status part in status-bar client coordinates; 0 when
// there is none.
int GetStatusPartRect(EditingWindow* window, int part, ScreenRect* rect);
// The average character width of the status font, pixels (fixed pitch).
int StatusCharWidth(EditingWindow* window);
// The width of the text drawn in the status font, pixels.
int MeasureStatusText(EditingWindow* window, const char* text);
// Draws the text into the part's rectangle shrunk by 4 pixels on the left,
// 2 at the top and 4 on the right, without borders; with a box (not empty)
// fills it afterwards with the colour (0xRRGGBB).
void DrawStatusPartText(EditingWindow* window, int part, const char* text, const ScreenRect* box,
                        uint32_t colour);
// Draws a coordinate pane: the rectangle's top moved down 2 pixels, the
// first text into the left half, the second into the right half less 4
// pixels, without borders.
void DrawStatusHalves(EditingWindow* window, int part, const char* left, const char* right);
// Sets the status parts for the bar's present width (MeasureStatusPanes)
// and moves the tools.
void LayoutStatusBar(EditingWindow* window);
// Validates the whole status bar (no repaint pending).
void ValidateStatusBar(EditingWindow* window);
// Renews a status tool's tip text.
void SetStatusToolTip(EditingWindow* window, int tool, const char* tip);
// Moves a status tool to the rectangle.
void MoveStatusTool(EditingWindow* window, int tool, const ScreenRect& rect);
// Makes the function pop-up "TIP" showing the text, owned by the frame; it
// stores itself in the window's FunctionPopup. 0 when it cannot be made.
int OpenFunctionPopup(EditingWindow* window, const char* text);
// Gives the existing function pop-up a new text.
void SetFunctionPopupText(EditingWindow* window, const char* text);
