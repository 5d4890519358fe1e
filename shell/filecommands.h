// The frame's document commands that need no file dialog: closing the
// active document, a set of documents or a project, erasing a file, the
// protect and lock toggles of a file and its project, choosing the n-th
// document, the re-open entries and the clearing of the Re-Open list, the
// grid snap and layer picked from the status-bar pop-ups. Open, Save As and
// the other commands with dialogs are in shell/win32/framecommands.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

// The project a document belongs to, compared case-insensitively. A text
// document (editor kind 1): its folder with its last "\" and at most the two
// characters after it (the first three characters of a path without "\"),
// so that io_main.c and io_util.c of one folder are one project. Other
// kinds: the path up to its last "." (the whole path without one), so that
// board.pcb and board.sch are one project.
std::string ProjectKey(const char* path, int editorKind);

// Closes the active document (close file, close this file). One with
// unsaved changes is asked about ("Close Save Warning"): Cancel keeps it;
// Yes saves it first, and a save that fails (or is refused) keeps it open
// and modified; No deletes its auto-save copy. Then the document is
// unlocked, its undo stacks emptied, unlinked and released; the window
// shows the document that followed it (or the one before it) and every
// window of the ring rebuilds its tabs. ErrorBeep without an active
// document. 1 when closed.
int CloseActiveDocument(EditingWindow* window);
// Releases a document of the window's ring without a question (its lock
// and undo records go too; windows that showed it show none). Answers the
// ring member that followed it; null for a null window or document.
Cell* ReleaseWindowDocument(EditingWindow* window, Cell* head);

// Closes a set of documents, by the tab pop-up command: close all files,
// close this project, close other files, close other projects. A modified
// document is shown and asked about ("Exit Save Warning"): Cancel ends the
// command (those closed before stay closed); Yes saves it, and a failed
// save ends the command with it open and modified; No deletes its
// auto-save copy. Answers the number of documents closed.
int CloseDocumentSet(EditingWindow* window, uint32_t command);

// Erases the active document's file: after the questions of "Erase File
// Warning" the file goes to the recycle bin and the document is closed
// without a save question. A file the recycle bin refuses stays on disk and
// its document stays open. ErrorBeep without an active document. 1 when
// erased.
int EraseActiveDocument(EditingWindow* window);

// Toggles the active document's read-only state (protect this file) or its
// lock (lock this file). 1 when changed.
int ToggleActiveReadOnly(EditingWindow* window);
int ToggleActiveLock(EditingWindow* window);
// Gives every document of the active document's project the opposite of
// the active document's read-only state (protect this project) or lock
// (lock this project). Answers the number of documents set.
int SetProjectReadOnly(EditingWindow* window);
int SetProjectLock(EditingWindow* window);

// Shows the n-th document of the ring (the first is 0); ErrorBeep and 0
// when the ring holds n or fewer.
int SelectNthDocument(EditingWindow* window, int n);

// Re-opens entry n of "Re-Open List": a file open in the window already is
// refused with "File Open Error"; otherwise it moves to the top of the list
// and is queued for opening. 1 when queued.
int ReOpenRecentEntry(EditingWindow* window, int n);
// Deletes every value of "Re-Open List"; answers how many.
int RemoveAllReOpenNames();
// "File Open Error": the file is open in the window already.
void ShowFileOpenAlready(EditingWindow* window);

// The grid snap k of the status-bar pop-up becomes the one in use: the
// Gridsnaps record's value is k and its k-th value is copied over the first
// (the snap in use); the window's grid step is cleared. 0 without an active
// document.
int SelectGridSnap(EditingWindow* window, int k);
// The n-th listed layer of the status-bar pop-up (counted from 0) becomes the
// current layer. 0 without an active document or such a layer.
int SelectListedLayer(EditingWindow* window, int n);

// Saves every document of the ring that needs saving under its own name, in
// ring order, each shown while it is saved. ErrorBeep when none was saved.
// Answers the number saved.
int SaveModifiedDocuments(EditingWindow* window);

// ---- What the open and save dialogs' answers lead to

// Takes a document the open or recall dialog loaded already (its detached
// DataFileNode) into the window: refused with "File Open Error" (and the
// node released) when the path is open already; else the path goes on
// "Re-Open List" when `reOpen` is set, the node after the window's last
// document, on "Re-Call List", a tab in the window and in every window
// sharing it, shown; with the project-open flag positive the rest of the
// project is queued with `kindAndCode`. 1 when taken.
int TakeLoadedDocument(EditingWindow* window, Cell* node, const char* path, uint32_t kindAndCode, int reOpen);

// Queues the chosen paths in order; a single one goes on "Re-Open List"
// first. Answers the files queued.
int QueueChosenFiles(EditingWindow* window, const std::vector<std::string>& paths, uint32_t kindAndCode);

// Writes the active document under `path` as `saveTypeCode` ((EditorKind
// << 16) | FileTypeCode). With `rename` the document takes the path and the
// type: it is unlocked, its auto-save copy deleted, its name, tabs and title
// changed. A save that fails told the user; a renamed document then gets
// its old name and type back, and stays modified. Then the undo stacks are
// emptied (unless "Un-Do Beyond Save to Disk") and the indicator panes
// redrawn. 1 when written.
int SaveActiveDocumentAs(EditingWindow* window, const char* path, uint32_t saveTypeCode, int rename);

// A new graphic document from the template of the "FileNewGraphics"
// dialog's answer (1 to 16): from the "Template Path" folder, where the file
// must exist ("New File Template" box otherwise), else the program's
// Template folder or the built-in template. It is named "unnamed" with the
// kind's extension in the folder of the document shown before, gets its tabs
// and is shown; the caller runs Save As on it next. 1 when made.
int NewGraphicsDocument(EditingWindow* window, int answer);
