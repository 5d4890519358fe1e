// The entry of the graphic command dispatcher as the window, its keys and
// its mouse reach it: a CommandCode with the source it came from, and the
// zoom about the cursor. The dispatcher itself (the Place, Grab, Delete,
// Zoom, Undo and Setup menus and their click steps) is defined in commands/.
// The window's own tests switch it to recording each call instead.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editwindow.h"

// Where a command came from, kept in the window's CommandSource.
constexpr int32_t kSourceAtCursor = 0;   // a key that acts at the cursor at once
constexpr int32_t kSourceRepeat = 1;     // a click or Enter that runs the pending command again
constexpr int32_t kSourceKey = 2;        // a two-key command
constexpr int32_t kSourceMouse = 3;      // a mouse move with the cross-hair off

// Runs the command. 1 when it was handled, 0 when refused.
int DispatchGraphicCommand(EditingWindow* window, uint32_t commandCode, int32_t source);
// Zooms in or out by 2^(1/step) about the cursor (a negative step the other
// way). 1 when the view changed.
int ZoomInAtCursor(EditingWindow* window, int step);
int ZoomOutAtCursor(EditingWindow* window, int step);

// ---- For the window's tests: with RecordDispatchesOnly set, the three
// entries above only append the call to RecordedDispatches and answer 1.
extern bool RecordDispatchesOnly;
struct DispatchedCall {
    enum Kind { kCommand, kZoomIn, kZoomOut } kind;
    uint32_t code;     // the CommandCode
    int32_t value;     // the source, or the zoom step
};
std::vector<DispatchedCall>& RecordedDispatches();
