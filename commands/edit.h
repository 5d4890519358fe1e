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

// ---- What the shell provides: the Edit menu's modal dialogs on the
// window's frame, by their init parameter: the property dialogs of the edit
// templates, which end with the edit word (0 or less when escaped), and
// Locate Component (CMD_EDIT_LOCATE_COMPONENT), which ends with the chosen
// Component item or 0. The shell defines it (the dialog procedures on
// Windows, a scripted answer on the native build).
intptr_t RunEditMenuDialog(EditingWindow* window, uint32_t dialogCode);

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
