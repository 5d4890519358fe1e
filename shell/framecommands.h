// Which commands the frame handles itself and which go on to the view, and
// the frame's commands that need no dialog or window-system call.
#pragma once

#include <cstdint>

#include "core/editwindow.h"
#include "core/framehooks.h"

// Who handles a command id that reaches the frame.
enum FrameHandler {
    kFrameToView = 0,          // posted unchanged to the view
    kFrameReOpen,              // a Re-Open entry
    kFramePurgeMissing,        // drop missing files from the recent lists
    kFrameRemoveAllNames,      // empty the Re-Open list
    kFrameSaveAs,
    kFrameClose,               // close the active document
    kFrameLoadImage,           // load files into the active document
    kFrameErase,
    kFrameSaveModified,
    kFrameSelectDialog,        // the "SelectFile" dialog
    kFrameNext,
    kFrameOpen,
    kFrameSave,
    kFrameTotalRecall,
    kFramePrevious,
    kFrameNewGraphics,
    kFrameNewText,
    kFrameSelectNth,           // the document list of the Select submenu
    kFrameQuit,
    kFrameShutDown,
    kFrameExit,
    kFrameSibling,
    kFrameSlave,
    kFrameCousin,
    kFrameSetupDialog,
    kFramePlacement,
    kFrameCloseSet,            // close all, this project, others, other projects
    kFrameProtect,
    kFrameInformation,
    kFrameLock,
    kFramePrintThis,
    kFrameProtectProject,
    kFrameLockProject,
    kFrameTabEscape,
    kFrameGridSnap,
    kFrameLayer,
    kFrameGeneralDialog,       // About, the overviews, features, mouse wheel, shell functions
};

// The handler of a command id.
FrameHandler FrameCommandHandler(uint32_t id);

// What the frame does itself with a command id: 1 for the commands the
// frame keeps (files, windows, placement, set-up, tab, document list and
// the status-bar pop-ups), 0 for those posted on to the view.
int IsFrameCommand(uint32_t id);

// Runs a frame command that needs no dialog and no window of its own (the
// document, list, tab and pop-up commands). Answers 1 when the command was
// one of those (whatever it then did), 0 when the caller must run it.
// While a run (autorouter, net scan log, flood fill, isolation) holds a
// document the command would save, close, protect, change or leave, it is
// refused with the Beep and the run's status text, and answers 1.
int RunFrameCommand(EditingWindow* window, uint32_t id);

// The init parameter of the small dialog a kFrameGeneralDialog command opens
// in a window of the editor kind (the text window has an overview of its
// own), and its template name; 0 and null for another command.
int GeneralDialogParameter(uint32_t id, int editorKind, const char** templateName);

// Whether a new Sibling, Slave or Cousin window may be made from the window:
// never from a slave window (one with an owner), and a second slave never
// from a window that has one. 0 after ErrorBeep when refused.
int NewWindowAllowed(const EditingWindow* window, FrameHandler handler);
