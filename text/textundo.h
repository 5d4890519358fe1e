// Undo and redo of text documents: short runs of UndoRecords (core/undo.h)
// that describe caret positions, block states, inserted and deleted lines and
// replaced line texts, so that one step gives back text, caret and block
// together. The records sit on the document's shared stacks; the modified
// flag follows the journal's saved state, so undoing back to a save shows
// the document unchanged and undoing or redoing past it shows it changed.
//
// Callers push the first record of a change with kUndoNewStep and the rest
// with kUndoJoinStep (joined to it). A caret or block record opening a step changes
// nothing by itself; the step counts as a change once a line record joins it.
#pragma once

#include "core/cell.h"
#include "core/undo.h"

struct EditingWindow;

// Caret records of quick caret moves (closer than this many timer ticks)
// after a caret record are folded into one.
constexpr uint32_t kCaretUndoJoinTicks = 10;

// The caret position; 0 without a window or active DataFile, and while a
// keystroke macro is replayed (no record then).
int PushCaretUndo(EditingWindow* window, UndoJoin join);
// The block's corners and flags; 0 without an active DataFile.
int PushBlockUndo(EditingWindow* window, UndoJoin join);
// A TextLine that the caller has just linked into the document.
int PushLineInsertedUndo(EditingWindow* window, Cell* line, UndoJoin join);
// Unlinks the TextLine from the document and keeps it with its successor.
int PushLineDeletedUndo(EditingWindow* window, Cell* line, UndoJoin join);
// Keeps the line's text chain and width in a record and gives the line the
// new text and its display width.
int ReplaceLineText(EditingWindow* window, Cell* line, const char* text, UndoJoin join);

// One step (all = 0) or the whole stack; 1 when something was done, 0 when
// the stack is empty or missing (callers beep).
int UndoTextEvent(EditingWindow* window, int all);
int RedoTextEvent(EditingWindow* window, int all);

// After a command put new text into lines first .. end - 1: repaints them
// in this window (with `linesChanged` setting its scroll ranges first) and
// announces the change (DocumentLinesChanged), which the other windows
// showing the document follow. Answers 1 when this window had something to
// repaint, else 0.
int InvalidateTextLines(EditingWindow* window, int first, int end, int linesChanged);

// The last timer tick of PushCaretUndo.
extern uint32_t LastCaretUndoTick;
