// The flood and isolation runs on the window's worker: what the engine asks
// of the shell (isolationcalls.h: Progress rows, cancel flag, questions and
// failures) goes through the worker's channels, and the Block menu starts
// a run here (commands/isolationruns.h).
#include "isolation/isolationcalls.h"

#include <string>

#include "commands/block.h"
#include "commands/isolationruns.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/sound.h"
#include "isolation/isolation.h"
#include "isolation/output.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "shell/isolationrun.h"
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

void ReportIsolationOutputFailure(EditingWindow* window, const char* text) {
    ShowMessageBox(window ? window->View : nullptr, text, "Isolation Output", kMessageBoxOk | kMessageBoxIconError);
}

// ---- Starting a run from the Block menu

int StartIsolationRun(EditingWindow* window, uint32_t code) {
    if (!window || HasWorkerThread(window)) {
        ErrorBeep();
        return 0;
    }
    if (code == CMD_BLOCK_ISOLATION_OUTPUT) {
        if (!window->ActiveDataFile || !window->DefinedBlock) {
            ErrorBeep();
            return 0;
        }
        if (!RunBlockDialog(window, code)) return 0;
        OpenRunProgressWindow(window, 1);
        return StartWorkerThread(window, IsolationOutputThread, code);
    }
    bool flood = code == CMD_BLOCK_FLOOD_FILL;
    // The settings dialog's answer says what to do: flood or hatch, one
    // side or both.
    const int answer = RunBlockDialog(window, code);
    if (answer <= 0) return 0;
    uint32_t command = (uint32_t(answer) << 16) | code;
    std::string reason;
    int refused = flood ? FloodFillSetupError(window, command, &reason) : TrackIsolationSetupError(window, command, &reason);
    if (refused) {
        ErrorBeep();
        ShowFunctionMessage(window, reason.c_str());
        return 0;
    }
    OpenRunProgressWindow(window, flood ? 5 : 1);
    if (StartWorkerThread(window, flood ? FloodFillThread : TrackIsolationThread, command)) return 1;
    return 0;
}
