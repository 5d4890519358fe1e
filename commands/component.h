// Conversions the Edit menu applies to a grabbed item: a Component back into
// loose items, an item into or out of a Component, a Fill into its outline
// Lines and a chain of Lines into one Fill, with the search for the Line
// that continues a chain at a point. Each change is one undo step.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// A copy of an item with its whole chain (a PixelArray's images
// duplicated), or of a Component with its inner ring, nested ones too;
// detached (a ring of one) and unmarked. Null when memory runs out.
Cell* CopyItemTree(Cell* item, int depth);

// Turns the Component into loose items at the end of the document, after
// the user confirms; nested Components come back as top-level ones, the
// component's name and parameters go. 1 when dissolved, 0 when declined.
int DissolveComponent(EditingWindow* window, Cell* component);

// Moves the item the GrabList node stands for into the Component under the
// cross-hair, or out of its component into the document when there is
// none. The move is journalled (the item leaves, a copy arrives), so undo
// puts the item back where it was. 1 when moved; 0 after a beep when the
// node stands for no item. The GrabList is left for the caller to drop.
int MoveItemIntoComponent(EditingWindow* window, Cell* grabNode);

// A Fill into one Line per outline edge; 1 (0 for null).
int FillToLines(EditingWindow* window, Cell* fill);
// The chain of Lines that meet the Line end to end into one Fill; fewer
// than three Lines are put back after a beep. 1 (0 for null).
int LinesToFill(EditingWindow* window, Cell* line);

// The last unmarked Line of the active document (layer 0: any layer) with
// an end within the radius of the point; `end` 1 or 2 says which, (otherX,
// otherY) is the other end. Null when none.
Cell* FindLineEndAt(EditingWindow* window, uint16_t layer, double x, double y, double radius, int* end,
                    double* otherX, double* otherY);
// The same over the members before `member` in its ring, back to the ring
// head, the layer compared exactly. Null for a null member.
Cell* FindNextLineEndAt(Cell* member, uint16_t layer, double x, double y, double radius, int* end, double* otherX,
                        double* otherY);
