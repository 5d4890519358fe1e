// The Query Sequence tool window's portable side: the lines, fills and arcs
// of one layer numbered in document order (layer 0: of every layer), a
// step to the previous or next one, which the cross-hair jumps to and which
// is highlighted, and the item under the resting cursor found with Ctrl
// (the current layer) or Alt (any layer). The window procedure
// (dialogs/win32/querysequence.cpp) moves these into its controls.
#pragma once

#include <string>

#include "core/cell.h"
#include "core/editwindow.h"

struct QuerySequenceState {
    int layer = -1;        // the layer chosen in the combo; -1 none, matching nothing
    int number = 0;        // the "Item Sequence Number:" field
    bool numberShown = false;   // an empty field after a layer was chosen
    int count = 0;         // "Layer Count:"
    std::string type;      // "Item Type:": "Line", "Arc" or empty
};

// The number of members of the layer's sequence; 0 for layer -1.
int QuerySequenceCount(Cell* head, int layer);
// Its n-th member (from 1), or null.
Cell* QuerySequenceItem(Cell* head, int layer, int n);

// The spin button: `delta` +1 or -1 from the number (never below 0). The
// item reached is highlighted (other highlights kept) and the cross-hair
// jumps to its middle; past either end ErrorBeep, and the number steps
// back. Nothing without a document.
void StepQuerySequence(EditingWindow* window, QuerySequenceState& state, int delta);
// The update after the cursor rested: only with Ctrl or Alt held (the
// view's ModifierKeyState), and only when an item is found there.
void UpdateQuerySequence(EditingWindow* window, QuerySequenceState& state);
// A layer chosen in the combo: it becomes the current layer, the number is
// emptied, the count shown, and every highlight of the document cleared.
void ChooseQuerySequenceLayer(EditingWindow* window, QuerySequenceState& state, int layer);
// The window closes: the highlights it left are cleared.
void CloseQuerySequence(EditingWindow* window);
