// Sub-windows: the small editing windows that dialogs embed as preview panes
// (file dialogs, the GisData window, library and wizard previews). A
// sub-window has an EditingWindow record of its own, but it is in no
// EditingWindowList, so neither the message loop nor the program timer
// reaches it; the dialog that made it keeps the record and destroys it.
// Here is what is plain code: making and freeing the record, closing and
// loading the document it shows, and the horizontal preview sweep. The
// window procedure is SubWindowProc in shell/win32/subwindow.cpp.
#pragma once

#include <cstdint>

#include "core/editwindow.h"
#include "shell/commandcodes.h"

// Makes a sub-window over the rectangle (left, top, width, height, screen
// pixels) inside `dialog`: a window class of its own ("Quorvanta-6" and the
// next three digits of the class counter), a record of editor kind 1 with
// the show flag and sub-window mark 1, and the window made with the record
// as its creation parameter (which makes the view and shows it when the
// show flag is set). The record is not put into the EditingWindowList.
// Answers the record; null, with nothing kept, when no record or window
// could be made.
EditingWindow* CreateSubWindow(WindowHandle dialog, int left, int top, int width, int height, int showFlag);

// Stops the worker, closes the shown document (CMD_FILE_CLOSE, "&Close
// File", to the window), releases every member of the record's document
// ring, destroys the window and frees the record. 1, or 0 for null.
int DestroySubWindow(EditingWindow* record);

// What a sub-window does with CMD_FILE_CLOSE: the shown document's
// DataFileNode is released with the document, and the window shows nothing.
// Nothing without a shown document.
void CloseSubWindowFile(EditingWindow* record);

// Shows one file in a sub-window (or an editing window): closes the shown
// document (CMD_FILE_CLOSE to the frame), then, when the path's first
// byte is above the blank, queues it with `kindAndCode` ((EditorKind << 16)
// | FileTypeCode, 0 to detect) and opens it at once; otherwise the view is
// erased and left empty. The keyboard focus goes back to the window that
// had it. In a sub-window, which no timer reaches to open queued files
// later, files left queued are dropped before and after, and a wildcard
// path shows only its first file: the pane always shows the file asked for.
// 1, or 0 for no record.
int LoadPreviewFile(EditingWindow* record, const char* path, uint32_t kindAndCode);

// One program tick of the horizontal preview sweep, for a view
// `viewWidth` pixels wide, with PanSpeed s (pixels per tick):
//   s > 0: when the view's right edge (view origin x + viewWidth / Zoom) has
//          passed the maximum x of the window's Extents, s becomes -s and
//          nothing scrolls; otherwise the view origin moves right by s / Zoom;
//   s < 0: when the view origin is at or left of the minimum x of Extents,
//          s becomes 0 (the sweep is over); otherwise it moves by s / Zoom;
//   s = 0, or no zoom yet (Zoom not above 0): nothing.
// Answers how far to scroll the view's contents (the ScrollWindow dx):
// -s after a move, 0 when nothing moved.
int StepPreviewSweep(EditingWindow* record, int viewWidth);

// ---- What sub-windows ask of the window system (shell/win32/subwindow.cpp
// on Windows; natively the recording fake of shell/posix/subwindow.cpp).

// Registers the class (a class of that name made before is used again) and
// creates the pop-up window titled "Quorvanta-6" at the rectangle, owned by
// `dialog`, with the record as its creation parameter. 1 when the window
// exists (its handle is then the record's Frame).
int OpenSubWindowFrame(EditingWindow* record, const char* className, WindowHandle dialog, int left, int top,
                       int width, int height);
// Hides and destroys the window; clears the record's window handles.
void DestroySubWindowFrame(EditingWindow* record);
// Sends WM_COMMAND `id` to the record's frame and waits until it is handled.
void SendFrameCommand(EditingWindow* record, uint32_t id);
// Invalidates the whole view with erasing; nothing without a view.
void EraseView(EditingWindow* record);
// The window that has the keyboard focus (null when none), and giving it back.
WindowHandle FocusedWindow();
void FocusWindow(WindowHandle window);
