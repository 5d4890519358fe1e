// The keyboard of a text view: a key code (scan code in the high byte,
// character in the low byte, as shell/keys.h makes them) turned into caret
// moves, block marking, deletion, typing, undo, and menu commands posted to
// the view or the frame.
#pragma once

#include <cstdint>

#include "core/programstate.h"

struct EditingWindow;

// Handles one key code; 0 (a release or a bare modifier) does nothing.
// Always answers 0.
int TextKeyCommand(EditingWindow* window, int keyCode);

// Ctrl+R asks for a second repaint this many timer ticks later, for a view
// that another program drew over meanwhile.
constexpr int kRepaintLaterTicks = 96;
// One timer tick of the view: when the repaint countdown runs out, the
// whole view is repainted.
void CountDownTextRepaint(EditingWindow* window);

// Whether a caret move first trims the blanks off the end of the caret line
// (a move to another line does; one along the line keeps them).
enum class CaretLineTrim : uint8_t { kCaretLineKept, kCaretLineTrimmed };
using enum CaretLineTrim;
// Which ends of a block being extended follow the caret after a move.
enum class BlockEndFollows : uint8_t {
    kBlockEndColumn = 1,
    kBlockEndLine = 2,
    kBlockEndColumnAndLine = 3,
};
using enum BlockEndFollows;

// The caret move prologue and epilogue shared by the keys and the menu
// commands: the caret line is trimmed (when cached and kCaretLineTrimmed),
// the caret recorded, a block being dragged dropped; afterwards a block being
// extended follows the caret (its end column and/or line), else it is no
// longer marked, and the caret is placed.
void CaretMovePrologue(EditingWindow* window, CaretLineTrim trim);
void CaretMoveEpilogue(EditingWindow* window, BlockEndFollows follows);
