// Holding a shown document while a worker changes it. The view's repaint
// walks the document under the ScreenLock, so the ScreenLock is the lock of
// every document a window shows: a worker thread (autorouter, net scan log,
// reports, flood fill and isolation, stacking, the lunar sequencer, camera
// and guiding) links, unlinks or rewrites cells of such a document only
// inside a ScreenHold, and keeps each hold short (one item, one record, one
// relinking), so that repaints and the user interface keep moving between
// its steps. What it changed it then announces (core/docevents.h) as any
// edit does. Reading needs no hold: while a worker runs, its window's
// document takes no edits from anyone else.
//
// The hold waits for the lock as long as it takes: a change is never made
// unlocked, as a draw that gives up after the ScreenLock's time-out would.
// A worker that draws what it changed begins its screen output inside the
// hold (the output then opens at once). A thread that holds the lock
// already (inside a screen output) keeps it.
#pragma once

#include "render/backbuffer.h"

struct ScreenHold {
    bool taken;
    ScreenHold() : taken(TakeScreenHold() != 0) {}
    ~ScreenHold() {
        if (taken) ReleaseScreenHold();
    }
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;
};
