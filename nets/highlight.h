// Highlight marks of a board or schematic: a net, a component, a pin or one
// item shown in the highlight colour (mark 0x10) or the attention colour
// (0x20), and cleared again. An operation on a window draws what it changes
// there, with the cross-hair taken off and put back; HighlightSignalItems,
// which no window makes, announces the changed area (DocumentAreaChanged)
// to every window showing the document, and they repaint it.
#pragma once

#include <string>

#include "core/cell.h"

struct EditingWindow;

// Clears the marks of every Line, Fill, Arc, Spiral, Pad and Text of the
// document (inside Components too), drawing them again when it is the
// window's current one. 0 when either is null, else 1.
int ClearItemHighlights(EditingWindow* window, Cell* dataFile);

// Clears every mark of the document's items, then with a signal marks 0x10
// every item naming it and every Text on a conductive layer whose text is
// its name (letter case aside); when a mark changed, every window showing
// the document is told the area of the changed items. Answers 1.
int HighlightSignalItems(Cell* dataFile, Cell* signal);

// As HighlightSignalItems on the window's current document only, matching
// items by their signal sub-cell alone, and shows the signal's name in the
// status bar. Answers 1.
int HighlightSignalInWindow(EditingWindow* window, Cell* signal);

// Shows the name in the status bar and highlights the signal of that name
// (letter case aside) in the window's current document and in every board
// or schematic of its ring with the same name but for the extension; where
// no such signal exists the highlights are cleared. Answers 1.
int SelectSignalByName(EditingWindow* window, const char* name);

// Bits of HighlightPinByText's answer.
constexpr int kPinTextComponentMatched = 1;
constexpr int kPinTextPinMatched = 2;

// Marks the items of every Component whose reference is REF (a gate letter
// a-t at the end dropped on both sides) of a text REF, REF-PIN or REF,PIN:
// the pin's pad 0x10, the other items 0x20. Unless `keep` is set every mark
// is cleared first. Answers the kPinText bits.
int HighlightPinByText(EditingWindow* window, const char* text, int keep);

// Marks 0x20 every Line, Arc, Spiral, Pad and Text of the Component, after
// clearing every mark unless `keep` is set; answers the number marked.
int HighlightComponentItems(EditingWindow* window, Cell* component, int keep);

// Clears every mark, then marks the n-th unmarked top-level Component
// (from 0) as HighlightComponentItems; 0 when there is none such.
int HighlightComponentByIndex(EditingWindow* window, int n);

// Sets 0x20 on a Line, Arc or Pad keeping its other marks (MarkItemAttention),
// or clears every mark unless `keep` is set and sets 0x10 (HighlightItem).
// 1; 0 for a null window or item or another kind.
int MarkItemAttention(EditingWindow* window, Cell* item);
int HighlightItem(EditingWindow* window, Cell* item, int keep);

// The pin label of a pad: its pin name, else its number in decimal; empty
// for a pad without pin.
std::string PadPinLabel(Cell* pad);
