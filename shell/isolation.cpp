// The flood and isolation runs as the window's worker: their Progress rows,
// cancel flag and question go through the worker's channels.
#include "isolation/isolationcalls.h"

#include "core/editwindow.h"
#include "platform/messagebox.h"
#include "shell/worker.h"

void IsolationProgressCaption(EditingWindow* window, const char* caption) { SetWorkerProgressCaption(window, caption); }

void IsolationProgressRow(EditingWindow* window, int row, const char* label, const char* value) {
    SetWorkerProgressRow(window, row, label, value);
}

void IsolationProgressBar(EditingWindow* window, int64_t value, int64_t total) {
    // The bar counts in ints: large totals are scaled down together.
    while (total > 0x3FFFFFFF) value /= 2, total /= 2;
    SetWorkerProgressBar(window, int(value), int(total));
}

int IsolationStopped(EditingWindow* window) { return WorkerCancelled(window); }

int AskUnconnectedPad(EditingWindow* window, const char* text, const char* caption) {
    return ShowMessageBox(window ? window->View : nullptr, text, caption,
                          kMessageBoxOkCancel | kMessageBoxDefaultSecond | kMessageBoxIconError);
}
