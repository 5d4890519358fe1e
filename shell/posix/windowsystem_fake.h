// The native build's answers to what the shell asks of the window system:
// scripted monitors and display, and a record of every tick posted,
// quit, clock drawn and key sent. Only native tests
// include this; the program itself sees the shell's headers alone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/editwindow.h"
#include "shell/quicklaunch.h"

struct WindowSystemFake {
    std::vector<MonitorEntry> monitors;                  // what EnumerateMonitors reports
    int32_t displayWidth = 1024, displayHeight = 768;    // GetDisplayResolution
    std::vector<WindowHandle> ticksPosted;               // PostTickMessage, in order
    int quits = 0;                                       // PostProgramQuit calls
    std::vector<EditingWindow*> clocksUpdated;           // UpdateClock, in order
    int cursorLoads = 0;                                 // LoadProgramCursors calls
    ScreenPoint hiddenWindowAt = {};                     // last MoveQuickLaunchWindow
    int hiddenWindowMoves = 0;
    std::vector<std::pair<uint32_t, uint32_t>> keysSent; // SendMacroKeyEvent: key, data
    int pixelsPerInchY = 96;                             // ScreenPixelsPerInchY
    std::vector<std::string> startupCalls;               // the start-up's window-system calls, in order
    EditingWindow* focused = nullptr;                    // FocusEditingWindow
};

// The one fake; ResetWindowSystemFake brings it back to its defaults.
WindowSystemFake& TheWindowSystemFake();
void ResetWindowSystemFake();
