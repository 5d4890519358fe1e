// The pick browser's values: the tabs of a document's libraries, a library
// loaded as a column of generated components, the scroll range of that
// column, the hover countdown and pop-up placement, and the numbering of a
// picked component. The window procedures (components/win32/) move these
// into the tab control, the preview and the pop-up.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// One tab per Library record not ending in "/p": its name up to the last
// "." (a name beginning with "." whole); "<no libraries>" when none.
std::vector<std::string> LibraryTabNames(Cell* document);

// The library of tab `tab` (the tab-th Library record without "/p") opened
// into the preview window, every component generated, parsed into the
// preview's document and stacked in a column centred on x = 0 with its top
// at 0, a gap of 0.1 below each. The preview's items and TextLines are
// released first. Answers the number of components; `columnEnd` receives
// the y below the last gap. -1 when the library does not open.
int LoadLibraryColumn(EditingWindow* owner, EditingWindow* preview, int tab, double* columnEnd);

// The scroll range of a column ending at `columnEnd`, in tenths of an inch:
// the ceiling of -10 y, a rounding error off a tenth not counting as a step.
int PickScrollRange(double columnEnd);

// The hover countdown: a move of more than 3 pixels (|dx| + |dy|) restarts
// it at 4 ticks; the pop-up opens on the tick that brings it to 0.
struct PickHover {
    int x = 0, y = 0;     // the pointer's last position that counted, pixels
    int countdown = 0;    // ticks left; 0 idle
};
// 1 when the move counted (the pop-up is then hidden and the count restarts).
int PickHoverMove(PickHover* hover, int x, int y);
// 1 on the tick when the pop-up is due.
int PickHoverTick(PickHover* hover);

// The pop-up's top in screen pixels: 10 below the component's lower edge,
// or, when it would pass the monitor's bottom, its bottom 10 above the
// component's upper edge (screen y grows downwards).
int PickPopupTop(int componentTop, int componentBottom, int popupHeight, int monitorBottom);

// Numbers the component of the document's DefaultComponent text as a picked
// one: a new number one above the highest of its reference prefix, no gate
// letter, and the P2 to P9 of the last Component of the same name taken
// over. 0 when the text holds no Component line with a Name and a P1.
int NumberPickedComponent(Cell* document, int highestGate, int gate, int step);

// The view that shows the top of the column across the preview's width:
// the view scale cleared and the fitting rectangle set to the document's
// extents in x, from 0 down to -(its width x height / width of the pane).
void FitPickColumn(EditingWindow* preview, int widthPixels, int heightPixels);

// The hover's marks: every item of the document (inside Components too)
// loses its marks 0x30; then, when `over`, the top-level Component whose
// bounds come within `t` of (x, y) and its items get the highlight 0x20.
// Answers that Component, null when none.
Cell* MarkHoveredComponent(Cell* document, bool over, double x, double y, double t);

// The Component a click picks: the last top-level Component of the
// document carrying the highlight 0x20; null when none.
Cell* HighlightedComponent(Cell* document);

// How far a carried Component must move so that one of its through-hole
// pads (pad types with bit 2 clear) lands on one of the target's: of all
// pairs, the first with the smallest |dx| + |dy| between their centres.
// The carried copy stands (shiftX, shiftY) from where its cells say (the
// cursor's way from its anchor). 1 with (dx, dy) set; 0 when either has no
// such pad.
int ThroughPadSnap(Cell* carried, double shiftX, double shiftY, Cell* target, double* dx, double* dy);
