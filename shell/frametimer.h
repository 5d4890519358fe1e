// The program tick's duties of one editing window.
#pragma once

#include <cstdint>

#include "core/editwindow.h"
#include "core/programstate.h"

// What the window system has to do after RunFrameTimerDuties.
enum FrameTickAction : uint32_t {
    kTickInvalidateStatus = 0x1,   // the grid hold ran out: repaint the status bar
    kTickCloseFunctionPopup = 0x2, // the function pop-up ran out: close it, repaint under it
    kTickInvalidateView = 0x4,     // the view overlay ran out, or a document came in: repaint the view
    kTickOpenMenuLetter = 0x8,     // the pending menu letter's time ran out: open that menu
    kTickDocumentOpened = 0x10,    // a queued file was opened: title and tabs follow
    kTickCloseWindow = 0x20,       // none of the files the window was made for opened: it goes
};
// The frame's countdowns for one tick, in their order: CursorHoldTicks,
// auto-save (only with
// an active document), one queued file from program tick 12 on, the grid
// hold, the function pop-up (decreased by 1 + the view's hover countdown
// `hoverCountdown`), the view overlay and the pending menu letter (cleared
// when its time runs out). A window made for named files (OpenedForNames)
// whose queue ran out before any of them opened is to close: the user was
// told about each name, and an empty window is no answer to them. Answers
// the FrameTickAction bits to carry out.
uint32_t RunFrameTimerDuties(EditingWindow* window, int hoverCountdown);

// Opens the next queued file of the window as a new document and shows it:
// the frame's way in to the open sequence. 1 when a document came in; 0
// when the queue was empty or the file could not be read (the open
// sequence told the user; nothing of it is kept).
int OpenQueuedFileOfWindow(EditingWindow* window);
