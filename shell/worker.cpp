// Worker threads on std::thread: the state of a running worker hangs in the
// record's thread field, so the record keeps its layout and names no system
// type. The cancel and finished flags are atomics; the log queue has a lock.
#include "shell/worker.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/sound.h"
#include "platform/pause.h"
#include "platform/threadend.h"
#include "shell/reportlog.h"
#include "shell/statustexts.h"

int LastWorkerStopWaits = 0;

namespace {

struct WorkerState {
    std::thread thread;
    std::atomic<int> cancel{0};
    std::atomic<int> finished{0};
    uint32_t exitCode = 0;          // written by the worker before `finished`
    std::mutex logLock;
    std::vector<std::string> log;   // lines not yet taken, oldest first
    int removals = 0;               // under logLock: shown lines to take back before those lines
    bool saveLog = false;           // under logLock: save the log behind those lines
    WorkerProgress progress;        // under logLock
    bool progressChanged = false;   // under logLock: a message is on its way
};

std::atomic<uint32_t> nextThreadId{1};

WorkerState* StateOf(const EditingWindow* window) {
    return window ? reinterpret_cast<WorkerState*>(window->WorkerThread) : nullptr;
}

void RunWorker(EditingWindow* window, WorkerState* state, WorkerProcedure procedure) {
    state->exitCode = procedure(window);
    state->finished.store(1, std::memory_order_release);
    PostFrameMessage(window->Frame, kWorkerFinishedMessage);
}

}  // namespace

int StartWorkerThread(EditingWindow* window, WorkerProcedure procedure, uint32_t command) {
    if (!window || !procedure || window->WorkerThread) {
        ErrorBeep();
        return 0;
    }
    auto* state = new WorkerState;
    // The fields are set before the thread runs, so the worker sees them.
    window->WorkerThread = reinterpret_cast<ThreadHandle>(state);
    window->WorkerThreadId = nextThreadId++;
    window->WorkerCommand = command;
    try {
        state->thread = std::thread([=] {
            ThreadEndGuard ending;
            RunWorker(window, state, procedure);
        });
    } catch (...) {   // the system has no thread left
        window->WorkerThread = nullptr;
        window->WorkerThreadId = 0;
        window->WorkerCommand = 0;
        delete state;
        return 0;
    }
    return 1;
}

int HasWorkerThread(const EditingWindow* window) { return StateOf(window) ? 1 : 0; }

int WorkerCancelled(const EditingWindow* window) {
    WorkerState* state = StateOf(window);
    return state && state->cancel.load(std::memory_order_acquire) ? 1 : 0;
}

void PostWorkerLogLine(EditingWindow* window, const char* line) {
    WorkerState* state = StateOf(window);
    if (!state || !line) return;
    {
        std::lock_guard<std::mutex> hold(state->logLock);
        state->log.emplace_back(line);
    }
    PostFrameMessage(window->Frame, kWorkerLogMessage);
}

void PostWorkerLogRemoval(EditingWindow* window, int count) {
    WorkerState* state = StateOf(window);
    if (!state || count <= 0) return;
    {
        std::lock_guard<std::mutex> hold(state->logLock);
        for (; count > 0 && !state->log.empty(); count--) state->log.pop_back();
        state->removals += count;
    }
    PostFrameMessage(window->Frame, kWorkerLogMessage);
}

void PostWorkerLogSave(EditingWindow* window) {
    WorkerState* state = StateOf(window);
    if (!state) return;
    {
        std::lock_guard<std::mutex> hold(state->logLock);
        state->saveLog = true;
    }
    PostFrameMessage(window->Frame, kWorkerLogMessage);
}

namespace {

// Changes the progress under the lock; the first change after a take posts
// the message, later ones ride on it.
template <typename Change>
void ChangeProgress(EditingWindow* window, Change change) {
    WorkerState* state = StateOf(window);
    if (!state) return;
    bool post;
    {
        std::lock_guard<std::mutex> hold(state->logLock);
        change(state->progress);
        post = !state->progressChanged;
        state->progressChanged = true;
    }
    if (post) PostFrameMessage(window->Frame, kWorkerProgressMessage);
}

}  // namespace

void SetWorkerProgressCaption(EditingWindow* window, const char* caption) {
    if (!caption) return;
    ChangeProgress(window, [&](WorkerProgress& p) { p.caption = caption; });
}

void SetWorkerProgressRow(EditingWindow* window, int row, const char* label, const char* value) {
    if (row < 0 || row >= kWorkerProgressRows) return;
    ChangeProgress(window, [&](WorkerProgress& p) {
        if (label) p.labels[row] = label;
        if (value) p.values[row] = value;
    });
}

void SetWorkerProgressBar(EditingWindow* window, int position, int range) {
    ChangeProgress(window, [&](WorkerProgress& p) {
        p.range = range > 0 ? range : 0;
        p.position = position < 0 ? 0 : position > p.range ? p.range : position;
    });
}

int TakeWorkerProgress(EditingWindow* window, WorkerProgress* progress) {
    WorkerState* state = StateOf(window);
    if (!state) return 0;
    std::lock_guard<std::mutex> hold(state->logLock);
    if (!state->progressChanged) return 0;
    *progress = state->progress;
    state->progressChanged = false;
    return 1;
}

std::vector<std::string> TakeWorkerLogLines(EditingWindow* window) {
    std::vector<std::string> lines;
    WorkerState* state = StateOf(window);
    if (!state) return lines;
    std::lock_guard<std::mutex> hold(state->logLock);
    lines.swap(state->log);
    return lines;
}

void RequestWorkerStop(EditingWindow* window) {
    if (WorkerState* state = StateOf(window)) state->cancel.store(1, std::memory_order_release);
}

uint32_t StopWorkerThread(EditingWindow* window) {
    LastWorkerStopWaits = 0;
    WorkerState* state = StateOf(window);
    if (!state) return 0;
    RequestWorkerStop(window);
    for (int waits = 0; waits < kWorkerStopWaits && !state->finished.load(std::memory_order_acquire); waits++) {
        PauseMilliseconds(kWorkerStopWaitMilliseconds);
        LastWorkerStopWaits++;
    }
    if (state->thread.joinable()) state->thread.join();
    DeliverWorkerLogLines(window);
    uint32_t exitCode = state->exitCode;
    window->WorkerThread = nullptr;
    window->WorkerThreadId = 0;
    window->WorkerCommand = 0;
    window->ProgressWindow = nullptr;
    delete state;
    return exitCode;
}

void ShowWorkerLogLine(EditingWindow* window, const char* line) {
    // AppendLogLines answers 0 when the window has no log showing its
    // document; an empty line is a blank line of the log.
    if (!AppendLogLines(window, *line ? line : "\n")) ShowStatusText(window, line);
}

void DeliverWorkerLogLines(EditingWindow* window) {
    WorkerState* state = StateOf(window);
    if (!state) return;
    // Lines, removals and the save request are taken together, so neither
    // a removal nor a save overtakes a line queued before it.
    std::vector<std::string> lines;
    bool save;
    int removals;
    {
        std::lock_guard<std::mutex> hold(state->logLock);
        lines.swap(state->log);
        save = state->saveLog;
        state->saveLog = false;
        removals = state->removals;
        state->removals = 0;
    }
    if (removals) RemoveLastLogLines(window, removals);
    for (const std::string& line : lines) ShowWorkerLogLine(window, line.c_str());
    if (save) RequestLogSave(window);
}
