// Holding the ScreenLock around a change of a shown document from a worker,
// so the view's repaint, which takes the lock too, never draws it half
// changed. A thread that holds the lock already (inside a screen output)
// keeps it.
#pragma once

#include "render/backbuffer.h"

struct ScreenHold {
    bool taken;
    ScreenHold() : taken(!HoldsSpinLock(&ScreenLock) && AcquireSpinLock(&ScreenLock, -1) == 0) {}
    ~ScreenHold() {
        if (taken) AcquireSpinLock(&ScreenLock, 0);
    }
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;
};
