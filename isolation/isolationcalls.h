// What the flood and isolation runs ask of the shell, which sits above
// them: the worker's Progress window, its cancel flag and the question about
// an unconnected pad. shell/isolationworker.cpp defines them over shell/worker.h.
#pragma once

#include <cstdint>

struct EditingWindow;

// The Progress window's caption, one row (0 to 9; a null text stays) and
// its bar (a total of 0 or less: the time form).
void IsolationProgressCaption(EditingWindow* window, const char* caption);
void IsolationProgressRow(EditingWindow* window, int row, const char* label, const char* value);
void IsolationProgressBar(EditingWindow* window, int64_t value, int64_t total);
// 1 once the window asked its worker to stop.
int IsolationStopped(EditingWindow* window);
// The question box of an unconnected pad (OK and Cancel, Cancel the
// default, error icon) over the window's view; the answer's message-box code.
int AskUnconnectedPad(EditingWindow* window, const char* text, const char* caption);
// Tells the user what an isolation output run could not write (an error
// box over the window's view, OK only).
void ReportIsolationOutputFailure(EditingWindow* window, const char* text);
