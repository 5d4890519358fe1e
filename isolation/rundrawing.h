// Items that a flood, isolation or output run makes or marks, drawn into the
// window's view in batches: one screen output and one copy of the part they
// cover per batch. Opening the screen and copying the view for each of the
// thousands of pieces of a large fill's outline took minutes under a slow
// window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

constexpr size_t kRunDrawBatch = 256;
constexpr int64_t kRunDrawMs = 40;

struct RunDrawing {
    std::vector<Cell*> undrawn;   // not yet drawn, in the order they came
    int64_t drawnAt = 0;          // when the last drawing ended (MillisecondClock)
    int64_t drawCost = 0;         // how long it took, ms
};

// Queues the item; the queue is drawn once it holds kRunDrawBatch items, or
// once kRunDrawMs, and at least as long as the last drawing took, have
// passed since that drawing ended, so that drawing never takes more than
// about half of the run's time.
void QueueRunDrawing(EditingWindow* window, RunDrawing* drawing, Cell* item);
// Draws what is queued (RedrawItem) under one screen output of the
// window's view, copies only the part the items cover to the screen and
// empties the queue. Nothing is drawn without a window or view.
void FlushRunDrawing(EditingWindow* window, RunDrawing* drawing);
