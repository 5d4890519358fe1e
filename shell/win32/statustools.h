// The status bar of a frame on Windows: made with its tool-tip control,
// laid out for its width.
#pragma once

#include "core/editwindow.h"

// The status bar with five owner-drawn parts and its tool-tip control.
// Nothing when it exists.
void CreateStatusBar(EditingWindow* window);
// Destroys the status bar's tool-tip control and the status bar.
void DestroySubWindowChildren(EditingWindow* window);
// Sets the status parts for the bar's present width and moves the tools.
void LayoutStatusBar(EditingWindow* window);
