// The Grab menu's helpers for schematic pins: the companions that follow a
// grabbed pin. OnGrabCommand itself is declared in commands/protocol.h.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// In a schematic document: the first stub (a Line on the symbol layer with
// an end on the pin, or a full circle there) after the pad in its ring; null
// otherwise.
Cell* FindPinStubItem(EditingWindow* window, Cell* pad);
// In a schematic document: the first unturned pin-name Text after the pad
// that stands beside it; null otherwise.
Cell* FindPinNameText(EditingWindow* window, Cell* pad);
// In a schematic document: the unturned pin-number label (a Text on the
// pin-number layer) whose box holds the pad's centre, or failing that whose
// box has it just above, and whose text is the pad's pin; null otherwise.
Cell* FindPinNumberText(EditingWindow* window, Cell* pad);
