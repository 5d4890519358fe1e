// The overview and features texts (helptexts.h).
#include "shell/helptexts.h"

#include "core/framehooks.h"
#include "resources/commandcodes.rh"
#include "resources/generaldialogs.rh"

namespace {

// Holds the fixed help texts and picks one by the dialog's init parameter. Each text is a run of
// adjacent literals that the compiler joins into one string, so a line break exists only where
// \r\n is written out; leaving it off runs two lines together. In the hot key lists a tab parts
// the key from its meaning.
const char kTextOverview[] =
    "The Quorvanta text editor is made for program sources and other plain\r\n"
    "ASCII files: no formatting is stored, and every character you see is in\r\n"
    "the file. Several files open as tabs of one window.\r\n"
    "\r\n"
    "Hot keys\r\n"
    "F2\tSave the file\r\n"
    "F3\tFind the next match\r\n"
    "F4\tReplace\r\n"
    "F5\tGo to line\r\n"
    "F6\tNext file of the window\r\n"
    "F7\tMark a block\r\n"
    "F8\tCopy the block\r\n"
    "F9\tMove the block\r\n"
    "F10\tThe menu bar\r\n"
    "F11/F12\tKeystroke macros\r\n"
    "Shift-F6\tPrevious file of the window\r\n"
    "Ctl-F1 to Ctl-F8\tWindow placements\r\n"
    "Alt-letter\tThe menus\r\n"
    "Num*\tUn-Do\r\n";

// Kept apart from the text editor's overview because the same key can differ: F5 redraws here but
// goes to a line there. A changed key that both share, such as F2 or F6, has to be edited in both
// texts.
const char kGraphicOverview[] =
    "The graphic editors draw into a memory image of the screen and copy it to\r\n"
    "the window, so that large documents pan and zoom without flicker.\r\n"
    "\r\n"
    "They work in two states. In the Windows state the ordinary pointer picks\r\n"
    "menus and dialogs. In the cross-hair state every drawing function works:\r\n"
    "the cross-hair follows the mouse and snaps to the grid. The space bar\r\n"
    "toggles between the two.\r\n"
    "\r\n"
    "Mouse buttons: the left button places and picks, the right button ends\r\n"
    "the current function, the middle button takes up the cross-hair.\r\n"
    "Enter repeats the current function at the cross-hair, Escape ends it.\r\n"
    "The arrow keys move the cross-hair one pixel, or with Shift ten and with\r\n"
    "Ctrl a hundred; in the cross-hair state they move by grid snaps.\r\n"
    "\r\n"
    "Hot keys\r\n"
    "F2\tSave the document\r\n"
    "F5\tRedraw\r\n"
    "F6\tNext document of the window\r\n"
    "Space\tCross-hair on or off\r\n"
    "Ctl-F1 to Ctl-F8\tWindow placements\r\n"
    "Num*\tUn-Do\r\n";

// The numbers and letters are typed by hand, so a section put in the middle means renumbering
// those after it. Sub-entries are indented with three blanks, not a tab.
const char kFeatures[] =
    "1. Text editor\r\n"
    "   a. Program sources with syntax colouring (C, assembler, VHDL, HTML)\r\n"
    "   b. Blocks, find and replace, keystroke macros\r\n"
    "2. PCB and schematic editor\r\n"
    "   a. Tracks, pads, vias, fills, arcs and texts on layers\r\n"
    "   b. Components and libraries, signals and rat-lines\r\n"
    "   c. Files of the predecessor product Tavrel read and written\r\n"
    "3. Drawing and embroidery editors\r\n"
    "4. GIS map editor\r\n"
    "5. Pixel image editor\r\n"
    "   a. BMP, GIF, JPEG, PNG, TIFF, PCX, FITS and DICOM images\r\n"
    "   b. Mirror, rotate, crop, filters and colour tools\r\n"
    "6. Astro image editor: camera control and stacking\r\n"
    "7. HTML image-map editor\r\n";

}  // namespace

// The answer points at constant text that lasts as long as the program, so the caller neither
// frees nor changes it. The three case values must stay distinct, or the switch does not compile.
const char* HelpDialogText(int command) {
    switch (command) {
    case HELP_TEXT_OVERVIEW_INIT: return kTextOverview;
    case CMD_HELP_OVERVIEW: return kGraphicOverview;
    case CMD_HELP_FEATURES: return kFeatures;
    default: return nullptr;
    }
}
