// The two signal reports of the Interactive Reports menu: the "SIGNAL WIRE
// LIST", which follows each signal's tracks from pin to pin and writes one
// line per wire with its length and the vias it passes, and the "C  IPC-D
// SIGNAL LIST", one 80-column bare-board test record per pad of every
// signal. Both run on the window's worker, mark what they visit in the
// attention colour as they go and clear the marks again at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "resources/commandcodes.rh"

struct EditingWindow;

// The bodies of the workers. The report's lines (without line ends; the
// title line is the starting command's) go to `lines` when it is not null,
// else one by one to SignalReportLine. Each answers 0.
int SignalWireList(EditingWindow* window, std::vector<std::string>* lines);
int IpcdSignalList(EditingWindow* window, std::vector<std::string>* lines);

// The output scale of the test records: output units per document unit,
// chosen from the window's units table (inch: 0.0001 inch, code 0; a metric
// unit: micrometres, code 1). `unitsCode` gets the code when not null.
double IpcdOutputScale(const EditingWindow* window, int* unitsCode);

// What the reports ask of the shell, which sits above (shell/signalreports.cpp):
// one line handed to the user-interface thread.
void SignalReportLine(EditingWindow* window, const char* line);

// Open the log window "SIGNAL WIRE LIST -- <file>" or "C  IPC-D SIGNAL LIST
// -- <file>" and start the worker (shell/signalreports.cpp). 0 with
// ErrorBeep without a document or when the window already has a worker.
int StartSignalWireList(EditingWindow* window);
int StartIpcdSignalList(EditingWindow* window);
