// What an editing window tells the user while it works: status texts in the
// message pane of the status bar, the four indicator letters, the current
// function with its grid and layer, the function-message pop-up and the
// status-bar help of menu items. The texts and the decisions are here; the
// drawing, the tool tips and the pop-up window are window-system calls
// (statuspanes.h declares them, shell/win32/statusbar.cpp makes them real).
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/textcursor.h"
#include "resources/statustip.rh"

// ---- The built-in text tables (statustexts_data.cpp). Each entry is its
// key, one blank and the message; a list ends with a null entry.

// Keys "C." and the two letters of a CommandCode (short cursor prompts),
// then three upper-case hexadecimal digits (status codes).
extern const char* const CommandStatusTexts[];
// Keys "C." and the two letters of a CommandCode: the function prompts.
extern const char* const FunctionPromptTexts[];
// Keys "T" or "C", ".", then a menu's letter and "." or a CommandCode's two
// bytes: one sentence of help per menu and menu command.
extern const char* const MenuHelpTexts[];

// The message of the first entry whose first `keyLength` characters equal
// the key, past the key and one blank after it (further blanks belong to the
// message); null when no entry matches, for a null table or key.
const char* FindStatusMessage(const char* const* table, const char* key, int keyLength);

// The key of a CommandCode: the letter, ".", the code's high and low byte
// and a blank; 5 characters and a NUL into `key`.
void CommandKey(char key[6], char letter, uint32_t commandCode);

// ---- Countdowns, in ticks of the program timer.
constexpr int32_t kFunctionPopupTicks = 256;   // a function message stays this long
constexpr int32_t kFunctionPopupKeepTicks = 96;  // added when "Hide popup messages" is clicked

// ---- The message pane (status part 3)

// Draws the text (null: an empty one) into the message pane, clears the
// grid hold countdown and validates the status bar. Nothing without a
// status bar.
void ShowStatusText(EditingWindow* window, const char* text);
// ShowCommandStatusText, which shows the message of a status code, is
// declared in core/framehooks.h: the editors' commands call it.

// ---- The indicator pane (status part 2)

constexpr char kIndicatorBullet = char(0x95);
constexpr int kIndicatorToolFirst = 200;

// Four characters at positions 0, 2, 4 and 6 separated by blanks (file
// state, relative zero point, ortho snap, keystroke macro) and the tips of
// the tools 200 to 203. The tips are static texts.
struct IndicatorPane {
    char text[8];
    const char* tips[4];
};
void BuildIndicatorPane(const EditingWindow* window, IndicatorPane* pane);
// Redraws the indicator pane and renews the tips of its four tools.
void UpdateIndicatorPane(EditingWindow* window);

// ---- The function, grid and layer pane (status part 3)

constexpr int kStatusTextLimit = 255;   // a longer composition is cut
constexpr int kMessageToolId = 300;
constexpr int kGridToolId = 301;
constexpr int kLayerToolId = 302;

// What UpdateGridLayerPane draws. The ends are counts of characters of the
// fixed-pitch status font, each the text's length then plus 2; -1 where the
// pane's right edge stands (nothing of that kind was written).
struct GridLayerText {
    char text[kStatusTextLimit + 1];
    int messageEnd;
    int gridEnd;
    int layerEnd;
    int layerBoxAt;         // characters before the layer placeholder; -1 without a layer
    uint32_t layerColour;   // 0xRRGGBB of the layer box
};
// Builds the pane's text for the window's active document: the priority or
// step prompt, or the command prompt with "Grid: " and "Layer: " (the
// Display record is made when missing). Empty for a window without a
// document and for text and image-map windows.
void BuildGridLayerText(EditingWindow* window, GridLayerText* pane);

// The pixel layout of the pane inside part 3's rectangle R, with character
// width cw: the three tools' rectangles, the grid and layer pane rectangles
// (not clipped to R) and the colour box over the placeholder.
struct GridLayerLayout {
    ScreenRect tools[3];    // 300, 301, 302
    const char* messageTip; // "Message area" or "Current Function"
    ScreenRect gridPane;
    ScreenRect layerPane;
    ScreenRect layerBox;    // empty (all 0) without a layer
};
void LayoutGridLayerPane(const GridLayerText& pane, const ScreenRect& part, int cw, GridLayerLayout* layout);

// Redraws part 3 with the current function, grid and layer, moves the tools
// 300 to 302 and records the window's grid and layer pane rectangles.
// Nothing without a status bar.
void UpdateGridLayerPane(EditingWindow* window);

// Appends a grid-snap value: a length (tag 4) with the decimals of its
// sub-type's low nibble, a ratio (tag 8) as two floats of up to 6 decimals
// without trailing zeros joined by "/", any other tag nothing; then, with
// no blank, the name of the units-table entry of the sub-type's high nibble.
int AppendGridSnapText(const EditingWindow* window, OutCursor& out, const Cell* value);

// ---- The current function and its prompts

// SetFunctionMessage, ShowCommandFunctionMessage and ShowFunctionMessage,
// which make a command the current function and show its prompt, are
// declared in core/framehooks.h: the views and the editors' commands call
// them.

// The pop-up's own duties, called by its dialog procedure. Closing (the
// countdown ran out): with "Hide popup messages" ticked this window stops
// showing pop-ups (its option word only); the window forgets the pop-up.
void FunctionPopupClosed(EditingWindow* window, int hideTicked);
// The check box was clicked: the pop-up stays 96 ticks longer.
void FunctionPopupHideClicked(EditingWindow* window);

// ---- Menu help in the status bar

// The letters that name the menus of the menu bar by position, per editor
// kind; null for a kind outside 1 to 9.
const char* MenuBarLetters(int editorKind);
// The MenuHelpTexts key of a selected menu item into `key` (5 characters):
// for a menu of the menu bar (`isMenuBar`) its letter by position `item`;
// for a command (`opensSubmenu` 0) the two bytes of the CommandCode `item`;
// a submenu inside a menu keeps "." in both places and matches nothing.
// Answers 0 when the position has no letter (no key), else 1.
int MenuHelpKey(char key[6], int editorKind, int isMenuBar, uint32_t item, int opensSubmenu);
// Shows the MenuHelpTexts message of the key with ShowStatusText; nothing
// when none matches. 1 when a message was shown.
int ShowMenuHelpStatus(EditingWindow* window, const char* key);
