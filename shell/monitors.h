// The monitors and the back buffer that covers them: BuildMonitorTable
// measures the monitors into MonitorTable (programstate.h) and has the back
// buffer allocated for their union, at start-up and after every change of
// the display settings; FindMonitorAt tells on which monitor a screen point
// lies. Asking the system about its monitors is the window system's part,
// declared at the end of this file.
#pragma once

#include "core/programstate.h"

// The union of the monitors' rectangles (right and bottom exclusive); all
// zeros when there is no monitor.
ScreenRect MonitorUnion(const MonitorList& table);

// Measures the monitors into MonitorTable (at most kMonitorLimit, in the
// order the system enumerates them; a system that reports none gives one
// entry "Display" of the screen's resolution at 0,0), reallocates the back
// buffer for their union (RebuildBackBuffer) and moves the hidden
// quick-launch window to the middle of monitor 0. Answers 1 when the back
// buffer was built, 0 when it could not be (nothing draws then).
int BuildMonitorTable();

// The index of the first monitor whose rectangle holds the point (left and
// top edges inclusive, right and bottom exclusive), or -1.
int FindMonitorAt(int32_t x, int32_t y);

// ---- What the monitors ask of the window system (shell/win32/ on Windows,
// a scripted fake natively).

// Fills up to `limit` entries with the monitors the system enumerates
// (device name and rectangle in virtual-screen coordinates) and answers how
// many it filled; 0 when the system has no multi-monitor support.
int EnumerateMonitors(MonitorEntry* entries, int limit);

// The screen's resolution as the display reports it, for a system that
// enumerates no monitors; 0 when even that is unknown.
int GetDisplayResolution(int32_t* width, int32_t* height);
