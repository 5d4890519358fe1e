// What the dialogs need of the shell, which sits above them: the dialogs
// call these and the shell defines them (shell/dialogcalls.cpp), so the
// dialogs include nothing of the shell.
#pragma once

#include <string>
#include <vector>

#include "core/editwindow.h"

// The name the settings give component parameter n (0 to 9), or null when
// it has none.
const char* ComponentParameterName(int n);
// Gives component parameter n (0 to 9) the name for the rest of the run
// (cut to 63 characters; an empty one leaves it without a name). 1, or 0
// for a number out of range.
int SetComponentParameterName(int n, const char* name);

// The Quick Zoom window's overview: a sub-window over the dialog's client
// area (left, top, width, height, screen pixels) that frames the main
// window's view. Its LinkedWindow is the main window's frame, so that its
// repaint draws the locator rectangle and its mouse goes to the dialog. It
// shows the main window's document without owning it (see Attach). Null,
// with nothing kept, when the sub-window could not be made.
EditingWindow* OpenQuickZoomOverview(WindowHandle dialog, EditingWindow* main, int left, int top, int width,
                                     int height);
// Lets go of the document shown and shows the main window's active one when
// it is a graphic document (a text document leaves the overview empty): the
// view fitted at the next repaint, the main cross-hair's screen point taken
// over, no locator rectangle yet.
void AttachQuickZoomOverview(EditingWindow* overview, EditingWindow* main);
// Lets go of the document (it stays the main window's) and destroys the
// overview. Nothing for null.
void CloseQuickZoomOverview(EditingWindow* overview);

// A text sub-window over the rectangle (screen pixels) of `dialog`, showing
// a new text document of that name; null when it cannot be made. Its lines
// are replaced by ShowTextPreviewLines; CloseTextPreview destroys it.
EditingWindow* OpenTextPreview(WindowHandle dialog, int left, int top, int width, int height, const char* name);
void ShowTextPreviewLines(EditingWindow* preview, const std::vector<std::string>& lines);
void CloseTextPreview(EditingWindow* preview);

// A file preview pane (the Net Image dialog's, the GIS data window's
// picture): a sub-window over the rectangle (left, top, width, height,
// screen pixels) owned by the dialog, shown at once when `show` is 1, marked
// as a file preview. Null when it could not be made.
EditingWindow* OpenFilePreview(WindowHandle dialog, int left, int top, int width, int height, int show);
// Closes what the pane shows and opens the file at `path` in it, as any file
// is opened; a path whose first byte is not above the blank (or null)
// leaves it empty. Nothing for a null pane.
void ShowFilePreview(EditingWindow* pane, const char* path);
// Closes the pane's file and destroys it. Nothing for null.
void CloseFilePreview(EditingWindow* pane);

struct GisSwapView;
// The GIS data window's caption double click: in each window the view
// (Zoom, ViewOrigin) is exchanged with its kept one, both views are stored
// with their documents, the two documents change windows (each node takes
// the other's place in its ring) and are shown, and the kept views are
// exchanged. A second exchange brings both back as they were. 0, with
// nothing done, unless both windows show a document.
int SwapDocumentViews(EditingWindow* a, EditingWindow* b, GisSwapView* aKept, GisSwapView* bKept);
