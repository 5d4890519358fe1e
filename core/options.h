// The program-wide option bits: one word of Yes/No settings, read at start-up
// and changed from the preferences. Every EditingWindow keeps its own copy;
// this is the program's. Reading the settings into it (and into the zoom
// steps and the wheel step) is the start-up's job.
#pragma once

#include <cstdint>

extern uint32_t OptionFlags;

// The zoom factors of the "Zoom Factor Values" setting, which the views zoom
// by: menu and keys, mouse buttons, wheel; each plain, Shift, Ctrl.
extern int ZoomStepTable[9];

// Lines a wheel notch scrolls in a text view ("Mouse Wheel Step", 1-255).
constexpr int kDefaultMouseWheelStep = 4;
extern int MouseWheelStep;

// The bits of the option word, each with its settings key.
constexpr uint32_t kOptionAutoOpenProject = 0x1;       // "Auto-open Project Files": one file queues its project
constexpr uint32_t kOptionAnimatedBlockPerimeter = 0x2;   // dashed moving outline of the block
constexpr uint32_t kOptionZoomWithButtons = 0x8;       // "Zoom with Mouse Buttons"
constexpr uint32_t kOptionCenterWhenZooming = 0x10;   // "Center when Zooming": a zoom step centres on the cursor
constexpr uint32_t kOptionSoundblasterTones = 0x20;   // "Use Soundblaster Tones": play the WAVs
constexpr uint32_t kOptionPopupMenus = 0x40;           // "Display Pop-up Menus"
constexpr uint32_t kOptionExplorerFileOpen = 0x80;     // "Explorer File Open": the system's open dialog
constexpr uint32_t kOptionAlwaysEnableMenuItems = 0x100;   // "Always enable Menu Items"
constexpr uint32_t kOptionAlwaysEnableFileSave = 0x200;    // "Always enable File Save"
constexpr uint32_t kOptionAlwaysGridUnits = 0x400;     // "Always use Grid Units": dialogs show lengths in the grid unit
constexpr uint32_t kOptionUndoBeyondSaveToDisk = 0x800;   // "Un-Do Beyond Save to Disk": saving keeps the undo stacks
constexpr uint32_t kOptionWriteLogFiles = 0x1000;      // "Write Log Files to Disk"
constexpr uint32_t kOptionPopupMenuHelp = 0x2000;     // "Display Pop-up Menu Help"
constexpr uint32_t kOptionPopupFileInfo = 0x4000;     // "Display Pop-up File Information"
constexpr uint32_t kOptionPopupDialogHelp = 0x8000;   // "Display Pop-up Dialog Box Help"
constexpr uint32_t kOptionPopupFunctionMessages = 0x10000;   // "Display Pop-up Function Messages"
constexpr uint32_t kOptionTitleBar = 0x20000;         // "Display Title Bar"
constexpr uint32_t kOptionMenuBar = 0x40000;          // "Display Menu Bar"
constexpr uint32_t kOptionFileTabBar = 0x80000;       // "Display File Tab Bar"
constexpr uint32_t kOptionStatusBar = 0x100000;       // "Display Status Bar"

// The bits whose settings keys are on unless their value begins with "N":
// what OptionFlags holds before the settings are read.
constexpr uint32_t kDefaultOptionFlags = 0x1FE06F;
