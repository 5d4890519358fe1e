// The document notifications: the status bar follows the document's flags,
// a notice goes to its message pane, a change under undo or redo repaints
// the view, and the block region is looked up again. A test may also have
// the calls counted.
#include "core/docevents.h"

#include "core/editwindow.h"
#include "core/framehooks.h"
#include "graphic/view.h"
#include "render/screendevice.h"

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
    // The file state letter (M, R) is drawn by the status bar's repaint.
    if (window && window->StatusBar) InvalidateWindowRect(window->StatusBar, nullptr);
    if (!eventLog) return;
    eventLog->flagsChanged++;
    Record(window);
}

void ShowDocumentNotice(EditingWindow* window, const char* text) {
    ShowStatusText(window, text);
    if (!eventLog) return;
    eventLog->notices++;
    eventLog->lastNotice = text;
    Record(window);
}

void DocumentAreaChanged(EditingWindow* window, Cell* dataFile, const Extents* area) {
    // The whole view: the area holds the items' outlines, not the width
    // their strokes are drawn with, and undo is rare enough for one repaint.
    if (window && window->View && window->ActiveDataFile == dataFile && area && !IsEmptyExtents(*area))
        InvalidateWindowRect(window->View, nullptr);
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
