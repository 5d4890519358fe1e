// The frame's Quit, Exit and Save commands.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"

// The Quit command: the window's documents close only when no other window
// shares them. For each document that needs saving the question "Exit Save
// Warning" (Yes saves it under its name; a save that fails, or a document
// without a name, keeps the window open); Cancel keeps everything. 1 when
// the window was closed, 0 when it stays.
int QuitEditingWindow(EditingWindow* window);

// The Exit command: closes the window's SiblingWindows, then Quit.
int ExitEditingWindow(EditingWindow* window);

// The Save command (CMD_FILE_SAVE, and "&Save this file" of the tab pop-up): the
// active document, when it begins with its FileNameRecord, is written under
// its own name. One without changes is saved only after Yes to "Save File
// Warning". After a save the undo and redo stacks are emptied (unless "Un-Do
// Beyond Save to Disk"), the indicator panes of the windows showing it are
// redrawn, and the context help is read again when the file is the one
// beside the program. 1 when written; 0 otherwise (a failed save told the
// user and changed nothing).
int SaveActiveDocument(EditingWindow* window);

// True when the document's first member is its FileNameRecord.
bool BeginsWithFileName(Cell* head);

// What follows a document written under the path: the path in the recent
// files, the undo and redo stacks emptied (unless "Un-Do Beyond Save to
// Disk"), and the indicator panes of the windows showing it redrawn.
void AfterDocumentSaved(EditingWindow* window, Cell* head, const char* path);
