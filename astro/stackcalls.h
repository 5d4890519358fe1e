// What the stacking wizard and its worker ask of the shell, which sits above
// astro/: reading a picked file as a PixelArray item, the preview's
// document, the worker thread and the message that tells the dialog its
// log changed. shell/astrostack.cpp defines them.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

// Posted to the dialog when the worker changed what the wizard shows (the
// log, the step text, the button) or asks it to browse another folder.
constexpr unsigned kAstroStackChangedMessage = 4110;

// Reads the image file as a new PixelArray item of the window's document in
// front of `before` (null: the default place); null when no reader takes it.
Cell* ReadStackFrame(EditingWindow* window, Cell* before, const char* path);
// A new empty astro document "Star-Veil" shown in the window; null when it
// cannot be made.
Cell* NewStackDocument(EditingWindow* window);
// Posts kAstroStackChangedMessage to the dialog (any thread).
void NotifyStackDialog(void* dialog);
// 1 once the shell asked the window's worker to stop (closing it).
int StackWorkerCancelled(EditingWindow* window);

// ---- The dialog's preview window and its worker

// A sub-window over the screen rectangle inside the dialog, showing a new
// "Star-Veil" astro document. Null, with nothing kept, when it cannot be made.
EditingWindow* OpenStackPreview(WindowHandle dialog, int left, int top, int width, int height);
// Stops its worker and destroys it with what it still shows. Nothing for null.
void CloseStackPreview(EditingWindow* preview);
// Starts AstroStackThread as the preview's worker with the command word
// `command`. 0 when it has one already or no thread could be made.
int StartStackWorker(EditingWindow* preview, uint32_t command);
// 1 while the preview has a worker that was not yet stopped.
int HasStackWorker(EditingWindow* preview);
// Joins the preview's worker (which has ended or been told to quit).
void StopStackWorker(EditingWindow* preview);
// Moves the preview's document into the caller's window as a FITS document
// ("FT" in node and head) and shows it there. 0 when either window or the
// document is missing.
int AcceptStackDocument(EditingWindow* caller, EditingWindow* preview);
