// The three component reports of the Interactive Reports menu: the
// "COMPONENT TYPE LIST" (one group line per distinct part with its quantity
// and references), the "COMPONENT PARTS LIST" (one line per component with
// its place and side) and the "COMPONENT PIN LIST" (one line per pad with
// its signal and, for a surface pad, where the signal reaches a through
// hole). Each runs on the window's worker; the log window and the thread
// are the shell's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/commandcodes.rh"

struct EditingWindow;

// The bodies of the workers. The report's lines (without line ends; the
// title line is the starting command's) go to `lines` when it is not null,
// else one by one to SignalReportLine (nets/signalreports.h). Each answers 0.
int ComponentTypeList(EditingWindow* window, std::vector<std::string>* lines);
int ComponentPartsList(EditingWindow* window, std::vector<std::string>* lines);
// Stops after the heading, with the "Pin List Error" box, at the first
// component (in document order) whose reference does not begin with a
// capital letter.
int ComponentPinList(EditingWindow* window, std::vector<std::string>* lines);

// The text of the "Pin List Error" box for the n-th listed component (from 1).
std::string PinListErrorText(int sequence, const char* reference);

// Open the log window "COMPONENT TYPE LIST -- <file>" (or PARTS, PIN) and
// start the worker (shell/componentreports.cpp). 0 with ErrorBeep without a
// document or when the window already has a worker.
int StartComponentTypeList(EditingWindow* window);
int StartComponentPartsList(EditingWindow* window);
int StartComponentPinList(EditingWindow* window);
