// Cross-probing from a report's text window into the window it reports on:
// the report is known by its first line, and the caret's or the mouse
// pointer's line and column go to that report's handler, which marks the
// item in the linked window. The handlers belong to the report code
// (nets/crossprobe.h).
#pragma once

#include "nets/crossprobe.h"

struct EditingWindow;

// The reports a text window can show, known by their first line.
enum ReportKind {
    kReportNone = 0,
    kReportBom,             // "BILL OF MATERIAL", also "COMPONENT TYPE LIST"
    kReportPartsList,       // "COMPONENT PARTS LIST"
    kReportNetlistInput,    // "NETLIST INPUT"
    kReportNetScanLog,      // "NETSCAN ERROR LOG"
    kReportPinList,         // "COMPONENT PIN LIST"
    kReportWireList,        // "SIGNAL WIRE LIST"
    kReportIpcdList,        // "C  IPC-D SIGNAL LIST"
};

// The report whose heading the line begins with, compared without regard
// to case over each heading's length, the first in table order winning;
// kReportNone when none. The caret's probe compares only the first 16
// characters of the last heading.
int ReportKindOfLine(const char* firstLine, bool caretProbe);

// Probes line and column of the window's document in the linked window:
// nothing unless both windows show a document and the document's first line
// names a report. 1 when a handler was called.
int CrossProbeTextLine(EditingWindow* window, EditingWindow* linked, int line, int column, bool caretProbe);
