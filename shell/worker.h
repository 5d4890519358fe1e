// Worker threads of an editing window: one long operation per window (flood
// fill, isolation, auto-route, net scan, reports, stacking) runs on its own
// thread with the record as its argument. The thread polls a cancel flag,
// hands log lines to the user-interface thread through a queue that the
// frame drains, and tells the frame it is done by posting message 4100.
// Only the user-interface thread starts and stops workers. A worker is never
// killed: closing a window asks it to stop and waits for it. While the
// window may draw the document a worker changes, the worker keeps to the
// rule in core/docevents.h: each change inside a ScreenHold and announced,
// window state reached only by messages and jobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/editwindow.h"

// Posted to the frame when the worker's procedure has returned (wParam 0,
// lParam 0); the frame answers with StopWorkerThread.
constexpr unsigned kWorkerFinishedMessage = 4100;
// Posted to the frame when the worker queued a log line (wParam 0, lParam 0);
// the frame takes the lines with TakeWorkerLogLines.
constexpr unsigned kWorkerLogMessage = 4101;

// The stop request waits this often this long for the worker to see its
// cancel flag, before it waits for it without a limit.
constexpr int kWorkerStopWaits = 10;
constexpr int kWorkerStopWaitMilliseconds = 100;

// Long scans poll the cancel flag once in this many steps.
constexpr int kWorkerPollSteps = 128;

// The procedure of a worker: runs on the worker thread, reads and changes the
// window's documents, polls WorkerCancelled, answers its exit code.
using WorkerProcedure = uint32_t (*)(EditingWindow* window);

// Starts the procedure on a new thread for the window, with the command word
// stored beside it. Refused with ErrorBeep (answer 0, nothing started) when
// the window already has a worker, finished or not, or is null; 0 as well
// when the system cannot make a thread. 1 when started.
int StartWorkerThread(EditingWindow* window, WorkerProcedure procedure, uint32_t command);

// 1 while the window has a worker that has not been stopped (running or
// finished but not yet joined).
int HasWorkerThread(const EditingWindow* window);

// Called by the worker: 1 once the window has asked it to stop. Cheap enough
// to call every kWorkerPollSteps steps.
int WorkerCancelled(const EditingWindow* window);

// Called by the worker: queues a log line for the user-interface thread and
// posts kWorkerLogMessage to the window's frame. The worker never writes
// into an open text document itself.
void PostWorkerLogLine(EditingWindow* window, const char* line);

// Called by the worker: takes back its last `count` log lines
// (RemoveLastLogLines), in order with the lines around them: lines still
// queued are dropped unshown, lines already shown leave the log before the
// next queued line is shown.
void PostWorkerLogRemoval(EditingWindow* window, int count);

// Called by the worker when its log is complete: behind the lines queued
// so far, the log is saved as "Write Log Files to Disk" asks
// (RequestLogSave); posts kWorkerLogMessage like a line.
void PostWorkerLogSave(EditingWindow* window);

// Called on the user-interface thread: the log lines queued so far, oldest
// first; the queue is empty afterwards (removals of lines already shown
// stay for DeliverWorkerLogLines).
std::vector<std::string> TakeWorkerLogLines(EditingWindow* window);

// Asks the window's worker to stop without waiting for it (the progress
// window's close box): its cancel flag is set, it ends at its next poll and
// posts kWorkerFinishedMessage as always, and the frame then stops it.
// Nothing without a worker.
void RequestWorkerStop(EditingWindow* window);

// Ends the window's worker: asks it to stop (RequestWorkerStop), waits up
// to kWorkerStopWaits times kWorkerStopWaitMilliseconds for it to return,
// then joins it (a worker that ignores the flag holds the caller until it
// returns; it is never terminated). Log lines it left are handed to ShowWorkerLogLine. Clears the
// thread, id, command and progress fields. Answers the procedure's exit
// code; 0 for a null window or one without a worker.
uint32_t StopWorkerThread(EditingWindow* window);

// How many waits of kWorkerStopWaitMilliseconds the last StopWorkerThread
// took before the worker had returned (0 when it had already), for tests.
extern int LastWorkerStopWaits;

// Where a log line of a worker goes on the user-interface thread: the
// window's report log when one is open (the line is appended to it), the
// status bar's message pane otherwise.
void ShowWorkerLogLine(EditingWindow* window, const char* line);

// The frame's answer to kWorkerLogMessage: shown lines the worker took back
// leave the log, every line queued so far, oldest first, goes to
// ShowWorkerLogLine, then a log save the worker asked for is requested. Lines of messages handled late are taken
// by the first message, so a later one finds none and does nothing.
void DeliverWorkerLogLines(EditingWindow* window);

// ---- The worker's progress window: a bar and up to ten rows of a label and
// a value. The worker never touches the window (the user-interface thread
// may be waiting for it): it leaves what the window shows here and posts
// kWorkerProgressMessage to the frame, which takes it with
// TakeWorkerProgress.

// Posted to the frame when the worker changed its progress (wParam 0,
// lParam 0); one message stands for every change until it is taken.
constexpr unsigned kWorkerProgressMessage = 4102;
constexpr int kWorkerProgressRows = 10;

struct WorkerProgress {
    std::string caption;
    std::string labels[kWorkerProgressRows];
    std::string values[kWorkerProgressRows];
    int position = 0;   // of the bar, 0 to range
    int range = 0;      // 0: the bar is not used
};

// Called by the worker. A row outside 0 to 9 is ignored; a null text
// leaves that text as it was.
void SetWorkerProgressCaption(EditingWindow* window, const char* caption);
void SetWorkerProgressRow(EditingWindow* window, int row, const char* label, const char* value);
void SetWorkerProgressBar(EditingWindow* window, int position, int range);

// Called on the user-interface thread: copies what the worker left into
// `progress` and answers 1 when it changed since the last take, else 0
// (also without a worker).
int TakeWorkerProgress(EditingWindow* window, WorkerProgress* progress);

// ---- What workers ask of the window system (shell/win32/openclose.cpp on
// Windows, a recording fake natively): posts the message (wParam 0, lParam
// 0) to the frame; nothing when the frame is null. Safe on any thread.
void PostFrameMessage(WindowHandle frame, unsigned message);
