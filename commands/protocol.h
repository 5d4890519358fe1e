// What every graphic menu handler shares: the handlers' common head (each
// takes the window, the CommandCode and its source and answers 1 handled, 0
// refused), taking up the cross-hair for a command, the view and status-bar
// invalidation that ends a step, and the pick tolerance. The dispatcher that
// chooses a handler by the menu letter is graphic/commanddispatch.h's
// DispatchGraphicCommand, defined in commands/dispatch.cpp.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// The menu handlers, one per menu letter.
int OnDeleteCommand(EditingWindow* window, uint32_t code, int32_t source);
int OnEditCommand(EditingWindow* window, uint32_t code, int32_t source);
int OnGrabCommand(EditingWindow* window, uint32_t code, int32_t source);
int OnPlaceCommand(EditingWindow* window, uint32_t code, int32_t source);
int OnSetupCommand(EditingWindow* window, uint32_t code, int32_t source);
int OnUndoCommand(EditingWindow* window, uint32_t code, int32_t source);
int OnZoomCommand(EditingWindow* window, uint32_t code, int32_t source);

// Takes up the cross-hair when it is off: at the cursor point for a source
// below 3, under the mouse pointer otherwise. 1 when it had to be started.
int StartCommandCrossHair(EditingWindow* window, int32_t source);
// Marks the status bar (its function and coordinate panes) for a redraw.
void InvalidateStatusBar(EditingWindow* window);
// Marks the whole view for a redraw.
void InvalidateView(EditingWindow* window);
// The handlers' first check: the window's document when there is one and it
// may be changed; null after a beep (no document) or after the read-only
// notice.
Cell* EditableDocument(EditingWindow* window);
// The window whose run holds the window's document: the window itself while
// its own worker runs the autorouter or the net scan log, else the window
// DocumentRunWindow finds for its document (a run in another window of the
// same document, or a flood fill or isolation run here); null when none.
EditingWindow* HoldingRunWindow(EditingWindow* window);
// The status text of a command refused while `runner`'s run holds the
// document: the autorouter's or the net scan log's own text, else the
// notice every run gives (kRunOwnsDocumentNotice).
const char* RunBusyText(const EditingWindow* runner);
// 1 when `runner`'s run takes the document whole, so that only views and
// help go on: the autorouter and the net scan log read every item while
// they work. A flood fill or isolation run refuses only changes.
int RunTakesWholeDocument(const EditingWindow* runner);
// One pixel in world units; 0 while the view has no zoom.
double PickTolerance(const EditingWindow* window);
// Copies the text into one of the window's 256-byte prompts, cut to fit.
void SetPrompt(char* prompt, const char* text);
// The ordinary steps of a multi-click command installed: the step and
// cancel handlers and the step's status text.
void InstallClickStep(EditingWindow* window, int (*step)(EditingWindow*), int (*cancel)(EditingWindow*),
                      const char* statusText);
// The same for the priority steps (Zoom Window and Zoom Center), which leave
// the ordinary steps of another command waiting.
void InstallPriorityClickStep(EditingWindow* window, int (*step)(EditingWindow*), int (*cancel)(EditingWindow*),
                              const char* statusText);
// The client area's width and height in pixels.
double ClientWidth(const EditingWindow* window);
double ClientHeight(const EditingWindow* window);
