// The status bar of a frame on Windows: made with its tool-tip control,
// laid out for its width.
#pragma once

#include "core/editwindow.h"
#include "shell/statuspanes.h"

// The status bar with five owner-drawn parts and its tool-tip control.
// Nothing when it exists.
void CreateStatusBar(EditingWindow* window);
// Destroys the status bar's tool-tip control and the status bar, clearing
// both fields; DestroyStatusBar is the same, under the name the views use.
void DestroySubWindowChildren(EditingWindow* window);
void DestroyStatusBar(EditingWindow* window);
// LayoutStatusBar is declared with the panes (shell/statuspanes.h).
