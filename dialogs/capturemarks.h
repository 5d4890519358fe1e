// The Capture tool window's marks: the item under the cross-hair of the
// first enabled type is marked for attention (0x20), a picked line together
// with the whole track it belongs to, a component with everything in it.
// The window procedure copies the marked items and closes; this is the
// portable part it calls on every pause of the cursor.
#pragma once

#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/editwindow.h"

// The types enabled when the setting "Capture Item Flags" is empty: lines,
// pads and components.
constexpr uint32_t kDefaultCaptureFlags = 69;
// The flags of the setting, or the default.
uint32_t ReadCaptureItemFlags();

// Clears every highlight and attention mark of the document (inside
// Components too), then marks what lies under the cursor for the first
// enabled type (bit 0 lines, 1 arcs, 2 pads, 3 texts, 4 pixel arrays, 5
// fills, 6 components). The view repaints what changed. The number of
// items marked.
int UpdateCaptureMarks(EditingWindow* window, uint32_t flags);

// Marks the track of a line: from each end, further unmarked lines of the
// same layer with a width whose end lies there, until a pad that is not a
// via or a schematic dot; a via leads on to lines of every layer, a dot to
// the same layer only. At most 1024 ends wait to be followed. The number of
// items marked (lines, and the vias and dots passed).
int TraceCaptureTrack(EditingWindow* window, Cell* line, struct Extents* changed);

// Clears every highlight and attention mark of the document and repaints
// what carried one: the window closes.
void ClearCaptureMarks(EditingWindow* window);

// The clipboard text of the marked items: the ClipboardData heading, an
// empty line and their records relative to the reference point (a single
// marked pad's centre, a text's position, a component's insertion point...;
// the cursor point for a track or anything else). Empty when nothing is
// marked.
std::string CaptureClipboardText(EditingWindow* window);
// The copy of a click: the text onto the clipboard and the Peep, answering
// 1 (the window then closes). Nothing marked, or a clipboard that cannot be
// opened or filled: ErrorBeep, 0, and the window and its marks stay.
int CopyCaptureMarks(EditingWindow* window);
