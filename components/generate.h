// Component generation: one component of a source library (a NameLine with
// its entry), or a placed Component, written as the data-format text of one
// component (a Component line, its items, an EndComp line) into the
// DefaultComponent ring of a document. Everything that obtains components
// from libraries (the place dialog, the pick browser, the library manager)
// parses that text with the record parser.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// Option bits of the gate-and-options word (bits 8-15; bits 0-7 the gate
// letter "a" to "z", any other value none).
constexpr uint32_t kGenerateAlternate = 0x100;   // the entry's second ReferenceLine
constexpr uint32_t kGenerateFlip = 0x200;        // mirrored onto the bottom side

// Empties the DefaultComponent ring of the window's active document and
// fills it from the start cell: a NameLine of a library text (a TextLine of
// any document; its entry is read from the lines after it), or a Component
// item (copied as text relative to its insertion point). `bodyLayer` counts
// only when above 5 and naming a layer of the document: then that layer's
// name receives the body fill and the "BL" shapes. Answers the ring; null
// without a start cell or document. A start cell of another kind, or a
// NameLine whose entry has no ReferenceLine, leaves the ring empty.
Cell* GenerateComponentText(EditingWindow* window, Cell* start, uint32_t gateAndOptions, int bodyLayer);
// The same for a document given directly.
Cell* GenerateComponentTextIn(Cell* head, Cell* start, uint32_t gateAndOptions, int bodyLayer);

// Parses the lines of the DefaultComponent ring of `source` into the list
// `position` belongs to (before it; a list head appends), offset by (dx, dy).
// Answers the new Component (the last one the text made), or null when the
// text made none.
Cell* ParseComponentText(Cell* head, Cell* ring, Cell* position, double dx, double dy, int defaultLayer);
