// The per-window countdowns of the program tick and the queued-file open.
#include "shell/frametimer.h"

#include "shell/backups.h"
#include "shell/documents.h"

namespace {

// Queued files wait until the start-up has settled.
constexpr uint32_t kFirstOpenTick = 12;
// And until their window has: a window made for a running program's second
// start is placed, maximised or brought forward by messages still on their
// way, and a document fitted to the view before they are carried out keeps
// the zoom of a view of another size.
constexpr uint32_t kWindowSettleTicks = 6;
constexpr uint32_t kOpeningMark = 0x8000;   // bit of the queued-file count while one opens

// Counts a countdown down by `step`; true on the tick it runs out.
bool CountDown(int32_t& countdown, int32_t step) {
    if (countdown <= 0) return false;
    countdown -= step;
    if (countdown > 0) return false;
    countdown = 0;
    return true;
}

}  // namespace

int OpenQueuedFileOfWindow(EditingWindow* window) {
    // The open code shows the document that comes in, with its tab.
    Cell* shown = window->ActiveDataFile;
    return OpenNextQueuedFile(window) && window->ActiveDataFile && window->ActiveDataFile != shown ? 1 : 0;
}

uint32_t RunFrameTimerDuties(EditingWindow* window, int hoverCountdown) {
    uint32_t actions = 0;
    if (CursorHoldTicks) CursorHoldTicks--;
    if (window->ActiveDataFile) TickAutoSave(window);
    uint32_t queued = window->QueuedFileCount;
    if (queued > 0 && queued < kOpeningMark && TimerTicks >= kFirstOpenTick &&
        TimerTicks - window->CreationTick >= kWindowSettleTicks) {
        window->QueuedFileCount |= kOpeningMark;   // an open in progress: the next tick waits
        if (OpenQueuedFileOfWindow(window)) actions |= kTickDocumentOpened | kTickInvalidateView;
        window->QueuedFileCount &= ~kOpeningMark;
        if (window->OpenedForNames && window->ActiveDataFile) window->OpenedForNames = 0;
        if (window->OpenedForNames && window->QueuedFileCount == 0) {
            window->OpenedForNames = 0;
            actions |= kTickCloseWindow;
        }
    }
    if (CountDown(window->GridHoldCountdown, 1)) actions |= kTickInvalidateStatus;
    if (CountDown(window->FunctionPopupCountdown, 1 + (hoverCountdown > 0 ? hoverCountdown : 0)))
        actions |= kTickCloseFunctionPopup;
    if (CountDown(window->ViewOverlayCountdown, 1)) actions |= kTickInvalidateView;
    if (window->PendingMenuLetter) {
        if (--window->MenuLetterTicks <= 0) {
            window->MenuLetterTicks = 0;
            actions |= kTickOpenMenuLetter;
        }
    }
    return actions;
}
