// The Edit menu of the graphic views: single items edited through their
// property dialogs and applied to the item or to every matching one, texts
// typed in place or exploded into strokes, items snapped to, the pixel
// arrays mirrored and turned, and the view switched to a text view.
// The appliers are editapply.h and edittext.h; the explosion editexplode.h;
// the handler itself, OnEditCommand, is declared with the other menus in
// protocol.h.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// ---- What the shell provides: the modal property dialog of an edit
// template (init parameter `dialogCode`) on the window's frame. Answers
// what the dialog ended with: the edit word, or 0 or less when it was
// escaped. The shell defines it (the dialog procedure on Windows, a
// scripted answer on the native build).
int32_t RunItemEditDialog(EditingWindow* window, uint32_t dialogCode);

// Edits the item as the item-editing commands do once it is picked: sets
// EditPickFlags, copies it into its working record, runs its dialog and,
// on a positive answer, its applier. `dialogCode` chooses the dialog (and
// so the applier) for an item of Edit Arc/spiral. 0 for an item no dialog
// edits.
int EditPickedItem(EditingWindow* window, Cell* item, Cell* component);

// Writes the component's record line into the DefaultComponent text, where
// the component dialog and its applier read its name, fields and rotation.
// 0 without a component or when the pool gives out.
int LoadComponentWorkingText(EditingWindow* window, Cell* component);
