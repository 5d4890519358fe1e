// The appliers of the Edit menu's Pad/Via, Text parameters and Single
// Component commands: pads and texts are replaced as the line appliers do
// (editapply.h), a text moved so that its letters stay where they were when
// its anchor changed, a schematic pin's number label rewritten with its
// pin; a component is changed in place, its rotation and fields journalled.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Each answers 1; nothing is journalled without a matching candidate.
int ApplyPadEdit(EditingWindow* window, Cell* picked, uint32_t answer);
int ApplyTextEdit(EditingWindow* window, Cell* picked, uint32_t answer);
// 0 when the DefaultComponent record holds no text line (nothing changes),
// else 1. The answer is not read.
int ApplyComponentEdit(EditingWindow* window, Cell* component, uint32_t answer);

// Moves the new text by what its changed anchor would shift its letters,
// turned with the old text: 1 when the anchors differ and it was moved,
// else 0. L and H are the old text's length and height.
int ShiftTextForAnchor(Cell* oldText, Cell* newText);
