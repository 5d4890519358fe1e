// Batched drawing of the items a run makes or marks (rundrawing.h).
#include "isolation/rundrawing.h"

#include <algorithm>
#include <thread>

#include "core/extents.h"
#include "platform/clock.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"

void QueueRunDrawing(EditingWindow* window, RunDrawing* drawing, Cell* item) {
    if (!item) return;
    drawing->undrawn.push_back(item);
    // After a drawing of 120 ms the next waits at least 120 ms, unless 256 items gather first;
    // after one of 5 ms the floor of 40 ms holds.
    if (drawing->undrawn.size() >= kRunDrawBatch ||
        MillisecondClock() - drawing->drawnAt >= std::max(kRunDrawMs, drawing->drawCost))
        FlushRunDrawing(window, drawing);
}

void FlushRunDrawing(EditingWindow* window, RunDrawing* drawing) {
    if (!drawing->undrawn.empty()) {
        const int64_t start = MillisecondClock();
        if (window && window->View) {
            if (BeginScreenOutput(window->View)) {
                Extents covered = EmptyExtents();
                for (Cell* item : drawing->undrawn) {
                    RedrawItem(window, item);
                    GrowExtents(&covered, item);
                }
                // Two pixels more each way for the rounding of the drawing.
                double margin = window->Zoom > 0 ? 2.0 / window->Zoom : 0.0;
                // At a Zoom of 4 the margin is 0.5 world units.
                covered.minX -= margin, covered.minY -= margin, covered.maxX += margin, covered.maxY += margin;
                BlitWorldRect(window, covered);
            }
            FinishScreenOutput(1);   // a refused output ends here too
        }
        // Emptied also without a view or after a refused output, so those items are dropped, not
        // tried again.
        drawing->undrawn.clear();
        drawing->drawCost = MillisecondClock() - start;
        std::this_thread::yield();
    }
    // Set for an empty queue too, which restarts the wait but leaves drawCost as the last real
    // drawing left it.
    drawing->drawnAt = MillisecondClock();
}
