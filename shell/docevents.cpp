// The document notifications. The frame's repaint of the status bar, title
// and file tab, the status text of a notice and the view's repaint of a world
// rectangle are their own to add here; the block region is looked up again;
// for now the calls are only counted when a test asks for it.
#include "core/docevents.h"

#include "core/editwindow.h"
#include "graphic/view.h"

namespace {

DocumentEventLog* eventLog = nullptr;

void Record(EditingWindow* window) {
    if (eventLog->windowCount < int(sizeof eventLog->windows / sizeof eventLog->windows[0])) {
        eventLog->windows[eventLog->windowCount] = window;
    }
    eventLog->windowCount++;
}

}  // namespace

void DocumentFlagsChanged(EditingWindow* window, Cell* dataFile) {
    if (!eventLog) return;
    eventLog->flagsChanged++;
    Record(window);
}

void ShowDocumentNotice(EditingWindow* window, const char* text) {
    if (!eventLog) return;
    eventLog->notices++;
    eventLog->lastNotice = text;
    Record(window);
}

void DocumentAreaChanged(EditingWindow* window, Cell* dataFile, const Extents* area) {
    if (!eventLog) return;
    eventLog->areasChanged++;
    eventLog->lastArea = *area;
    Record(window);
}

void DocumentBlockRegionChanged(EditingWindow* window, Cell* dataFile) {
    // The window's pointer to the region may name a record that has just
    // left the document (for the undo stacks, which may free it).
    if (window && window->ActiveDataFile == dataFile) LoadBlockRegion(window);
    if (!eventLog) return;
    eventLog->blockRegionsChanged++;
    Record(window);
}

void RecordDocumentEventsForTest(DocumentEventLog* log) { eventLog = log; }
