// The Net menu of boards and schematics and the net scan commands behind it:
// scan the net under the cursor and report its first problem in the status
// bar (crosslinked signals, unknown pins, a net in pieces joined by a rat
// line, a clearance violation), step through the signals, highlight, name and
// clear nets, build and remove rat lines.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// Scans the net under the point (layer 0: items of any layer) of the
// window's current document and reports its first problem. Answers the
// number of problems (0 for a sound net and for nothing under the point),
// or -1 when the scan was cancelled. Signal assignments and rat lines of
// the command join one undo step.
int ScanSignalNet(EditingWindow* window, uint16_t layer, double x, double y, double tolerance);

// Net Scan + (direction 1) and Net Scan - (-1): scans the signals after (or
// before) the highlighted one, in name order, until one reports a problem;
// past the last (or first) the highlights are cleared. Answers the last
// ScanSignalNet answer, 0 when the stepping ran out.
int StepNetScan(EditingWindow* window, int direction, double tolerance);

// Delete Iso-islands: removes the unconnected tracks, fills and arcs of the
// copper layers (those that no scan from any pad reaches) and the rat lines,
// all in one undo step. When the user stops a scan nothing is deleted and
// the rat lines are back. Answers 1.
int DeleteIsolatedIslands(EditingWindow* window);

// The handler of the Net menu: 1 when the command was handled, 0 when it
// was refused (no document, read-only, a code the menu does not list:
// ErrorBeep).
int OnNetCommand(EditingWindow* window, uint32_t command, int32_t source);
