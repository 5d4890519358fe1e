// The keyboard of the graphic editors: a key code (scan code x 256 +
// character, as the key converter of the shell makes it) moves the
// cross-hair by grid steps or pans the view, drives the click steps like the
// mouse buttons (Enter, Esc), starts two-key menu commands or runs frequent
// ones, turns, scales and stretches the carried items, undoes and redoes,
// switches documents and runs the keystroke macros of the function keys.
// The Win32 skin converts the key message and calls GraphicKeyCode once per
// repeat; while a text is typed in place every key goes to the KeyHook.
#pragma once

#include <cstdint>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/programstate.h"

constexpr int32_t kMenuLetterTicks = 5;   // ticks the second key of a two-key command may take

// Handles one key code. 0 always (refused keys beep).
int GraphicKeyCode(EditingWindow* window, int keyCode);

// The editor kind ^E goes on to: the next one, after the astro editor (and
// from the image map) back to PCB.
constexpr int NextGraphicEditorKind(int kind) { return kind + 1 > kEditorAstro ? kEditorPcb : kind + 1; }

// The point a typed cursor position names, in the grid's display unit: x,
// then y after the character that ends x. A coordinate that is empty or
// starts with "+", "-" or "," is relative to the cursor; any other is
// absolute, from the zero point ("0-" starts a negative absolute one).
WorldPoint TypedCursorPosition(const EditingWindow* window, const char* text);
