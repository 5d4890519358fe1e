// The document notifications: the status bar follows the document's flags,
// a notice goes to its message pane, a change under undo or redo repaints
// the view, the block region is looked up again, and the other text views
// of a text follow its lines. A test may also have the calls counted.
#include "core/docevents.h"

#include <algorithm>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/textview.h"
#include "graphic/view.h"
#include "render/screendevice.h"
#include "text/textviewcalls.h"

namespace {

DocumentEventLog* eventLog = nullptr;

// Where a line number of another view goes when the lines first .. first +
// removed - 1 became `inserted` lines: before them it stays, behind them it
// moves by the difference. Inside them it keeps its distance from the
// range's start (with `fromEnd` from its end) as far as the new lines
// reach, so a split line's lower block corner lands on the last piece; when
// nothing was put in it goes to the range's first line.
int FollowLine(int line, int first, int removed, int inserted, bool fromEnd) {
    if (line < first) return line;
    if (line >= first + removed) return line + inserted - removed;
    if (inserted == 0) return first;
    if (fromEnd) return std::max(first, line + inserted - removed);
    return first + std::min(line - first, inserted - 1);
}

// The block keeps the text it covered: its earlier corner follows from the
// range's start, its later one from the range's end. A block that lay wholly
// in deleted lines is gone, so nothing outside them is marked in its place.
void FollowBlock(TextViewState& t, int first, int removed, int inserted) {
    bool endLater = t.BlockEndLine > t.BlockStartLine ||
                    (t.BlockEndLine == t.BlockStartLine && t.BlockEndColumn >= t.BlockStartColumn);
    int32_t& early = endLater ? t.BlockStartLine : t.BlockEndLine;
    int32_t& late = endLater ? t.BlockEndLine : t.BlockStartLine;
    if (t.BlockFlags && inserted == 0 && early >= first && late < first + removed) {
        t.BlockFlags = 0;
        return;
    }
    early = FollowLine(early, first, removed, inserted, false);
    late = FollowLine(late, first, removed, inserted, true);
}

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
    if (window && window->View && window->ActiveDataFile == dataFile && (!area || !IsEmptyExtents(*area)))
        InvalidateWindowRect(window->View, nullptr);
    if (!eventLog) return;
    eventLog->areasChanged++;
    if (area) eventLog->lastArea = *area;
    Record(window);
}

void DocumentPictureReplaced(EditingWindow* window, Cell* dataFile) {
    if (window && window->View && window->ActiveDataFile == dataFile) PostViewJobs(window->View, kViewJobFit);
    if (!eventLog) return;
    eventLog->picturesReplaced++;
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

void DocumentLinesChanged(EditingWindow* window, Cell* dataFile, int firstLine, int removed, int inserted) {
    for (EditingWindow* other = NextDocumentWindow(dataFile, nullptr, 1); other;
         other = NextDocumentWindow(dataFile, other, 1)) {
        if (other == window) continue;
        TextViewState& t = other->Text;
        ForgetTextLineCells(other);
        if (removed == inserted) {
            // Only text changed: the lines that show it are repainted.
            int height = t.LineHeight > 0 ? t.LineHeight : 1;
            int top = std::max(0, (firstLine - t.TopLineIndex) * height);
            int bottom = (firstLine + removed - t.TopLineIndex) * height;
            if (bottom > top) InvalidateTextRows(other, top, bottom);
            continue;
        }
        t.TextLineCount += inserted - removed;
        t.TopLineIndex = FollowLine(t.TopLineIndex, firstLine, removed, inserted, false);
        t.CaretLineIndex = FollowLine(t.CaretLineIndex, firstLine, removed, inserted, false);
        FollowBlock(t, firstLine, removed, inserted);
        UpdateTextScrollRanges(other);
        InvalidateTextRows(other, 0, -1);
    }
    if (!eventLog) return;
    eventLog->linesChanged++;
    Record(window);
}

void RecordDocumentEventsForTest(DocumentEventLog* log) { eventLog = log; }
