// Schematic annotations: signal names placed as texts, and the built-in
// symbols (ports, grounds, arrowhead, XY dimension) parsed from templates in
// the native format onto the cursor, carrying the signal name typed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/editwindow.h"

// 1 when a signal name was placed; 0 without a document, when the name was
// not given, or when carried items were committed instead.
int PlaceSignalNameClick(EditingWindow* window);
// Name mode 0: no name; 1: ask for it; 2: step its number, then ask. 1 when
// the symbol hangs on the cursor; 0 without a document, when refused (a
// name that cannot step within its buffer, with ErrorBeep), when the name
// was not given, for a code without a template, or when carried items were
// committed instead.
int PlaceSchematicSymbol(EditingWindow* window, uint32_t code, int nameMode);
// Steps the last number in the text (D7 to D8, A9 to A10, X99Y to X100Y).
// 1 when stepped; 0 when the text has no number to step (it stays); -1,
// the text unchanged, when the step would not fit the buffer of `size`
// bytes with its terminating zero.
int IncrementNameNumber(char* text, size_t size);
