// Menu state: which items of a menu bar's pop-ups are enabled, greyed or
// radio-marked for the editing window that opens them, and what the rebuilt
// entries of the File menu (Select list, Re-Open list, Quit, Shut Down) hold.
// The menus are shared by every window of an editor kind and keep nothing,
// so all of it is recomputed from the window each time a pop-up opens. The
// rules live here as plain functions over a MenuFacts record; applying them
// to a real menu is shell/win32/menustate.cpp (UpdateMenuState).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"
#include "core/textview.h"

struct Cell;
struct EditingWindow;

// What the platform's clipboard holds, read by the Win32 share.
struct ClipboardFacts {
    int nativeText;   // CF_TEXT beginning with the block clipboard tag
    int image;        // CF_DIB present
    int text;         // CF_TEXT with a non-zero first byte
};

// The tag of block copies on the clipboard; compared ignoring case.
extern const char kClipboardTag[];   // "Quorvanta Clipboard Data"
// 1 when `size` bytes of CF_TEXT data begin with the tag (at least 24 bytes).
int IsNativeClipboardText(const char* data, size_t size);

// Everything the rules read, gathered once per opened pop-up.
struct MenuFacts {
    int editorKind;            // 1 text ... 9 HTML image map
    int alwaysEnableItems;     // the window's option 0x100
    int alwaysEnableSave;      // the window's option 0x200
    int hasMaster;             // the window is a slave window
    int hasSlave;              // the window has a slave window
    int hasFile;               // an active DataFile
    int fileModified;          // its head flag 0x80
    int fileOwnKind;           // the active DataFile's own EditorKind
    int modifiedFiles;         // DataFiles of the ring with the modified flag
    int fileCount;             // DataFileNodes in the ring
    int activeFileIndex;       // position of the active file among them, -1 none
    int nextIsFile;            // the ring member after the active node is a DataFileNode
    int previousIsFile;        // ... the one before it
    int ringWindows;           // EditingWindows in the ring, this one included
    int ringWindowsWithSlave;  // of them, those with a slave window
    int otherWindowInRing;     // another EditingWindow shares the ring
    int editingWindows;        // nodes of the EditingWindowList
    int trayIcon;              // TrayIconShown
    int grabbing;              // the GrabList is not empty
    int blockDefined;          // a BlockRegion is defined
    int textBlockFlags;        // text windows: 1 stream, 2 column, 4 line block
    int syntaxKind;            // TextSyntaxKind of the file
    int dbaseText;             // a TextLine begins with "|"
    int shellCommand;          // "Shell for .ext files" names a command for the file
    int hasPixelArray;         // a top-level unmarked PixelArray
    int highlighted;           // an item carries a highlight mark
    int floodLines;            // an item made by the flood fill
    int ratsnest;              // an item on layer 0xFFFF
    int undoStack;             // the undo stack is not empty
    int redoStack;             // the redo stack is not empty
    int depthItem;             // Color Depth item of the current image, -1 none
    ClipboardFacts clipboard;
};

// Reads the facts of the window. Only the window, its ring, its active
// DataFile and the settings are read; nothing is changed.
MenuFacts GatherMenuFacts(EditingWindow* window, const ClipboardFacts& clipboard);

// The rule that a menu of the bar follows, chosen by its position and title.
enum MenuRule {
    kRuleSubmenu,   // A: a submenu or another pop-up
    kRuleFile,      // B
    kRuleGrab,      // C
    kRuleEdit,      // D
    kRuleDelete,    // E
    kRuleUndo,      // F
    kRuleBlock,     // G
    kRuleSetup,     // H
    kRuleNets,      // I
    kRuleZoom,      // J
    kRuleHelp,      // K
    kRuleAstro,     // L
    kRuleOther,     // M: Place and the like
};

// The rule of the pop-up at `position` of the bar whose title is `title`
// (with its "&"); position 0 is the File menu whatever its title.
MenuRule MenuRuleOf(int position, const char* title);

// One entry of a pop-up as the rules see it.
struct MenuEntry {
    uint16_t id;        // command id; 0 for separators and submenus
    std::string text;   // caption with its "&"
    int isPopup;        // opens a submenu
};

// What becomes of an entry: kMenuKeep leaves it as it is.
enum MenuItemState { kMenuKeep = 0, kMenuEnabled = 1, kMenuGreyed = 2 };

// The states of a menu of the bar, entry by entry, under its rule (the same
// count as `entries`). Greying gives way to enabling when the window's
// "Always enable Menu Items" is on.
std::vector<MenuItemState> MenuItemStates(MenuRule rule, const MenuFacts& facts,
                                          const std::vector<MenuEntry>& entries);

// The entry of the Color Depth submenu that carries the radio mark for an
// image of (channels, bits); -1 when no entry matches.
int ColorDepthItem(int channels, int bits);

// Positions in the File menu that the rebuilt entries hang on; -1 when absent.
struct FileMenuPlaces {
    int reportsPopup;   // two after "&BOM Out"
    int pixelImage;     // "Save Pixel I&mage"
    int reOpen;         // after "&Open"
    int quit;           // "&Quit -- Close Window"
    int shutDown;       // the Shut Down item
    int exit;           // "E&xit -- Close Editor"
    int select;         // after "Pre&vious File"
};
FileMenuPlaces FindFileMenuPlaces(const std::vector<MenuEntry>& entries);

// The Select entry: a plain item (greyed or enabled) or a submenu with one
// line per document, the active one marked.
struct SelectPlan {
    int asSubmenu;                    // 1: a submenu of `lines`
    int enabled;                      // the plain item's state
    std::vector<std::string> lines;   // "&0:  name" ... with ids CMD_FILE_SELECT_FIRST + n
    int marked;                       // line with the radio mark, -1 none
};
SelectPlan PlanSelectEntry(EditingWindow* window, const MenuFacts& facts);

// The Re-Open list: "0:  path" ... from the "Re-Open List" setting, at most 10.
std::vector<std::string> ReOpenLines();

// The states of the New submenu's window commands (Slave, Sibling, Cousin
// Window), set by command when the File menu opens; kMenuKeep for any other id.
MenuItemState WindowCommandState(const MenuFacts& facts, uint16_t id);

// Whether the File menu should hold the Quit and Shut Down items.
int WantsQuitItem(const MenuFacts& facts);
int WantsShutDownItem(const MenuFacts& facts);

extern const char kSelectCaption[];     // "Se&lect"
extern const char kReOpenCaption[];     // "&Re-Open"
extern const char kQuitCaption[];       // "&Quit -- Close Window"
extern const char kShutDownCaption[];   // "Sh&ut Down Quorvanta"
