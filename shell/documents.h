// The documents an editing window shows: making a new document of an editor
// kind with its default records, storing and restoring the view of a
// document in its ViewState record, switching the shown document, making a
// name unique in a window, and bringing files in (the next queued file, a
// load or reload by name). Reading a file is the open sequence's job
// (format/opensequence.h); the tabs are shell/filetabs.h's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/textview.h"
#include "shell/menustate.h"
#include "shell/statuspanes.h"

constexpr int kViewStateCells = 10;

// The name of the document a picture pasted into a text view opens in.
constexpr char kClipboardImageName[] = "Clipboard Image";

// The frame's title when no document name is shown, by editor kind.
const char* EditorTitle(int editorKind);

// Adds the default HeaderRecords of a new document of the editor kind
// (units, grid snaps, layers, display colours; one empty TextLine for text)
// to an empty DataFile. 0 when the pool gave out.
int AddDefaultRecords(Cell* dataFile, int editorKind);

// The records of the "Clipboard Image" document that a pasted picture opens
// in: inch and mm, the grid 0.01 of 0.001, 0.01 and 0.1, the eight colour
// layers with their print colours, the display colours. 0 when the pool
// gave out.
int AddClipboardImageRecords(Cell* dataFile);

// A new, empty document named `name` in the window, with its default
// records, its tab in the window and in every window sharing its ring, made
// the shown one. Null, with nothing made, for an empty name, a null window,
// a name open already in the window, or when the pool gives out.
Cell* NewDataFile(EditingWindow* window, const char* name, uint32_t kindAndCode);

// Stores the view of the shown document in its ViewState record (auto-saving
// it first when its countdown is running and it has unsaved changes) and
// clears those fields in the window. Nothing without a shown document.
void SaveViewState(EditingWindow* window);
// Makes the document (when not null) the shown one and shows the shown one:
// editor kind, title, view restored from its ViewState record, text size,
// graphic settings, its tab selected.
void ShowDataFile(EditingWindow* window, Cell* dataFile);
// The view switch of a text view ("HTML Image Map", "Return to Graphics
// View"): the view state is stored, an HTML text document is first built
// into an image-map document, then the window shows the document in its own
// kind (a graphic document viewed as text returns to its graphic view).
void SwitchEditorView(EditingWindow* window);
// Leaves the shown document (cross-hair released, grab dropped, view state
// stored) and shows the given one.
void ActivateDataFile(EditingWindow* window, Cell* dataFile);
// A right click on file tab `tab` (-1 for none): a tab that is not the selected
// one has its document shown. 1 when the pop-up is to open, 0 for no tab.
int RightClickFileTab(EditingWindow* window, int tab);
// NextDataFile and PreviousDataFile, which the views call too, are declared
// in core/framehooks.h.

// Changes the name (a buffer of `size` bytes) until no document of the
// window's ring has it: "_1" before the extension, "_n" counted up. Answers
// the number of changes; 0 when it was unique, or when a change would not
// fit the buffer (the name is then left as it was last made).
int MakeUniqueFileName(EditingWindow* window, char* name, size_t size);

// ---- Opening and loading

// The path of the file last opened by OpenNextQueuedFile or LoadDataFile.
extern char FileNameBuffer[256];

// Opens the next queued file of the window into a new document and shows
// it. 1 when a file was taken (opened, found open already, or refused by
// the readers, in which case nothing of it is kept); 0 when the queue is
// empty.
int OpenNextQueuedFile(EditingWindow* window);

// Brings the file into the window's ring and answers its document. Without
// reload an open document of that name is answered unchanged. With reload
// the file is read into a new document first; only when that succeeded does
// it take the old document's place in the ring (and the old one is
// released), go on the recall list and become the shown one. A failed
// reload answers null and leaves the old document as it was. A new file
// that no reader takes is not kept: null.
Cell* LoadDataFile(EditingWindow* window, const char* path, uint32_t kindAndCode, int reload);

// ---- What showing asks of the window system (shell/win32/documents.cpp;
// a recording fake natively).

// The frame's title is `title`; with `kindChanged` the view is made anew for
// the window's editor kind; the frame is laid out again (`relayout`), and
// the view and status bar are repainted.
void ShowDocumentInFrame(EditingWindow* window, const char* title, int kindChanged, int relayout);
