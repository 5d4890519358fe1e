// The net scan log: every signal of the window's current document scanned
// in turn on the window's worker thread, its problems written as lines of
// the "NETSCAN ERROR LOG" (crosslinks, unsignaled pins, discontinuities
// joined by rat lines, clearance violations), then the clearances and a
// summary. Signal assignments and rat lines of the run join one undo step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"
#include "resources/commandcodes.rh"

// The status text of a command refused while the window's log runs.
constexpr const char* kNetScanLogBusyText = "Net scan log running: wait for it to finish";

// 1 while the window's worker is a net scan log: it gives items signals and
// marks and adds rat lines, so the document takes no edits then.
inline bool NetScanLogRunning(const EditingWindow* window) {
    return window && window->WorkerThread && (window->WorkerCommand & 0xFFFF) == CMD_NET_SCAN_LOG;
}

// The whole log run, the body of NetScanLogThread (the worker, in
// shell/netscanlog.cpp). Its lines go to `lines` when it is not null, else
// to NetScanLogLine. Answers the number of errors found, -1 when it was
// stopped.
int NetScanLog(EditingWindow* window, std::vector<std::string>* lines);

// What the log asks of the shell, which sits above (defined in
// shell/netscanlog.cpp): one log line handed to the user-interface thread,
// the last line taken back again, and whether the run must stop (its log
// window closed or the window asked its worker to stop).
void NetScanLogLine(EditingWindow* window, const char* line);
void NetScanLogRemoveLine(EditingWindow* window);
int NetScanLogStopped(EditingWindow* window);

// Opens the log window "NETSCAN ERROR LOG -- <file>" and starts the worker
// (shell/netscanlog.cpp). 0 with ErrorBeep when the window already has one.
int StartNetScanLog(EditingWindow* window);
