// What the graphic window and its commands ask of the dialogs, which sit
// above them: a modal parameter or set-up dialog opened by its template
// name, and a modeless tool window opened beside the view. The dialogs
// define them (dialogs/win32/commanddialogs.cpp; natively
// dialogs/posix/commanddialogs.cpp, a scriptable stand-in for tests), so
// that graphic/ and commands/ include nothing of dialogs/.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

struct EditingWindow;

// The init value "SelectLayer" is opened with ('L' 'S'); it fills its list
// only for this value.
constexpr int kSelectLayerInit = 19539;

// The answer of OpenCommandDialog for a template this build has no dialog for.
constexpr intptr_t kNoSuchDialog = INTPTR_MIN;

// Opens the dialog `templateName` modally on the window's frame with the
// init value `init` (the command it serves). A confirmed dialog leaves its
// values where it stores them (the window's Zoom, ParameterBuffer or
// EntryText; a set-up dialog in the document). Answers the dialog's result:
// the parameter and set-up dialogs 0 when escaped and not 0 when
// confirmed; "SelectLayer" the layer chosen, -1 when escaped.
intptr_t OpenCommandDialog(EditingWindow* window, const char* templateName, int init);

// The Query Sequence window, opened by this number, lives in the
// kQueryWindow slot: at most one of the two is open.
constexpr int kToolQuerySequence = kToolWindowCount;
// The ToolWindows slot of a tool window.
constexpr int ToolWindowSlot(int tool) { return tool == kToolQuerySequence ? kQueryWindow : tool; }

// Opens the modeless tool window of the ToolWindows index beside the view
// (it stores its handle in ToolWindows when it opens). 1 when it opened, 0
// when it could not or this build has none of that kind.
int OpenToolWindow(EditingWindow* window, int tool);

// A tool window's menu item: closes the window when it is open (IDCANCEL
// posted to it: it closes itself and clears its handle), else opens it.
// 1 when it was closed or opened, 0 (with ErrorBeep) when it could not be
// opened.
int ToggleToolWindow(EditingWindow* window, int tool);

// Runs the modal "PointPlot" dialog over the window's frame: a text
// window's block, or the profile line from FirstPoint to SecondPoint over a
// graphic window's current image (the dialog needs the shared colour
// chooser, which neither editor can reach; the shell defines it). 0.
// Natively it is only counted (dialogs/posix/commanddialogs_fake.h).
int RunPointPlotDialog(EditingWindow* window);

// Runs the modal "NetImage" dialog over the window's frame: the file at
// `path` shown in a preview pane with the window's SignalNameText beside it,
// until Escape. 0. Natively it is only recorded
// (dialogs/posix/commanddialogs_fake.h).
int RunNetImageDialog(EditingWindow* window, const char* path);
