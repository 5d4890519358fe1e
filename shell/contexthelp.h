// Hover help and menu help, the portable half: finding a help entry in the
// ContextHelpList (shortening a dialog's key word by word), the keys and
// default texts of a control and of a menu item, wrapping a help text into
// lines, where the help windows open on the monitor, and the hover window's
// registrations and countdown. The two windows themselves are
// shell/win32/contexthelp.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/windowtypes.h"

struct HelpEntry {
    std::string title;
    std::string text;      // "\n" (two characters) marks a forced break
    std::string picture;   // empty for none
};

// Looks the key (words, a blank, four upper-case hexadecimal digits) up in
// the help list, letter case ignored. With `shorten` set, a key not found
// loses the word just before its digits and is looked up again, until only
// the digits are left. Answers 1 with the entry's lines, 0 when none matched.
int FindHelpEntry(const Cell* list, const std::string& key, int shorten, HelpEntry* entry);

// The four upper-case hexadecimal digits of the low 16 bits of an id.
std::string HelpIdDigits(int id);
// The key of a control: the caption (with the tab or column text after a
// blank when `extension` is not empty), runs of blanks made one, leading and
// trailing blanks dropped, then a blank and the id's digits.
std::string HoverHelpKey(const std::string& caption, const std::string& extension, int id);
// The title of a control without help: the dialog's caption, its blanks
// collapsed. Control ids are the program's own business and never shown.
std::string DefaultHelpTitle(const std::string& caption);
constexpr const char kNoHelpMessage[] = "There is no help message available for this item.";
constexpr const char kNoHelpText[] = "There is no help available for this item";

// What the hover window shows for the control: the entry's title and text
// where it has them, else the defaults above.
HelpEntry HoverHelpFor(const Cell* list, const std::string& caption, const std::string& extension, int id);

// The tooltip text of a control (`found` set when an entry matched): the
// title, two line ends and the text with each "\n" made a line end; or the
// default title, a line feed and kNoHelpMessage. The key is the caption as
// it stands, a blank and the id's digits; without an entry of its own a
// control gets the one keyed "Dialog" and its digits (the buttons every
// dialog has), as the hover tip does.
std::string ContextHelpTipText(const Cell* list, const std::string& caption, int id, int* found);

// The text the menu-help window shows for the item: the entry "Menu XXXX"
// (never shortened) when it has a title and a text, else "Menu XXXX" itself.
std::string MenuHelpText(const Cell* list, int item);

// Wraps the text to `width` pixels, measuring each character with
// `charWidths` (256 entries): blanks separate words, a word that does not fit
// starts a new line, which loses its trailing blanks and ends with '\n';
// "\n" (two characters) forces a break, the line then ends with '\r'. The
// last line ends with neither. Answers the lines.
std::vector<std::string> WrapHelpText(const std::string& text, int width, const int charWidths[256]);

// Where the hover tip of width w and height h opens for the pointer at p:
// right of and below the pointer, turned to its left or pushed up when it
// would leave the monitor.
ScreenPoint PlaceHoverTip(ScreenPoint p, int w, int h, const ScreenRect& monitor);
// Where the menu-help window opens beside the menu item (left, top, width,
// height): right of it, or left of it when it would leave the monitor,
// pushed up from the monitor's bottom.
ScreenPoint PlaceMenuHelp(const int item[4], int w, int h, const ScreenRect& monitor);

// ---- The hover window's registrations and countdown

constexpr int kHoverSlots = 16;
constexpr int kHoverDelayTicks = 12;       // program ticks the pointer rests before a tip
constexpr int kHoverTicksPerLine = 120;    // how long a tip stays, per line
constexpr int kHoverMoveDistance = 4;      // pixels (x plus y) that count as a movement
constexpr int kMenuHelpTicksPerLine = 100;

struct HoverHelpState {
    const void* dialogs[kHoverSlots];   // registered dialogs, packed from slot 0
    int countdown;                      // <0 waiting to show, >0 shown, 0 idle
    ScreenPoint last;
    bool shown;
};

// Registers the dialog (a dialog already there keeps its slot; with every
// slot taken by others the oldest is dropped) and restarts the wait. A shown
// tip is hidden (`shown` cleared).
void RegisterHoverDialog(HoverHelpState* state, const void* dialog);
// Removes the dialog's slot, the later ones moving down; a shown tip is
// hidden.
void UnregisterHoverDialog(HoverHelpState* state, const void* dialog);

enum HoverAction { kHoverNothing, kHoverHide, kHoverShow };
// One program tick with the pointer at p. `held`: a mouse button or Shift,
// Ctrl or Alt is down. kHoverShow asks the window to look for help at p
// (and, when it shows a tip, to call HoverTipShown).
HoverAction HoverHelpTick(HoverHelpState* state, ScreenPoint p, bool held);
void HoverTipShown(HoverHelpState* state, int lines);
