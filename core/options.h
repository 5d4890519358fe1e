// The program-wide option bits: one word of Yes/No settings, read at start-up
// and changed from the preferences. Every EditingWindow keeps its own copy;
// this is the program's. Reading the settings into it (and into the zoom
// steps) is the start-up's job.
#pragma once

#include <cstdint>

extern uint32_t OptionFlags;

// The zoom factors of the "Zoom Factor Values" setting, which the views zoom
// by: menu and keys, mouse buttons, wheel; each plain, Shift, Ctrl.
extern int ZoomStepTable[9];

constexpr uint32_t kOptionAutoOpenProject = 0x1;       // "Auto-open Project Files": one file queues its project
constexpr uint32_t kOptionCenterWhenZooming = 0x10;   // "Center when Zooming": a zoom step centres on the cursor
constexpr uint32_t kOptionSoundblasterTones = 0x20;   // "Use Soundblaster Tones": play the WAVs
constexpr uint32_t kOptionExplorerFileOpen = 0x80;     // "Explorer File Open": the system's open dialog
constexpr uint32_t kOptionUndoBeyondSaveToDisk = 0x800;   // "Un-Do Beyond Save to Disk": saving keeps the undo stacks
constexpr uint32_t kOptionPopupMenuHelp = 0x2000;     // "Display Pop-up Menu Help"
constexpr uint32_t kOptionAlwaysGridUnits = 0x400;     // "Always use Grid Units": dialogs show lengths in the grid unit
constexpr uint32_t kOptionPopupDialogHelp = 0x8000;   // "Display Pop-up Dialog Box Help"
constexpr uint32_t kOptionPopupFunctionMessages = 0x10000;   // "Display Pop-up Function Messages"

// The bits whose settings keys are on unless their value begins with "N":
// what OptionFlags holds before the settings are read.
constexpr uint32_t kDefaultOptionFlags = 0x1FE06F;
