// Clearance checks after a net scan: each reached Line, Arc and Pad against
// the copper the scan did not reach, with the document's minimum clearances
// (line to line, line to pad, pad to pad). In stop mode the first offending
// item gets the attention mark and the check answers 1; in logging mode
// every violation becomes a line of the net scan log. Also here: the search
// for a pad of the net that the scan did not reach (a discontinuity, joined
// by a rat line), and the pin label of a pad in log lines.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"
#include "core/textcursor.h"
#include "nets/netscan.h"

struct EditingWindow;

// Modes of the checks.
constexpr int kClearanceStop = 0;
constexpr int kClearanceLog = 1;

// Log lines of logging mode go to `log` (without line ends); null drops them.
int CheckNetClearances(NetScanState* state, int logging, std::vector<std::string>* log);
int CheckLineClearance(NetScanState* state, Cell* line, int logging, std::vector<std::string>* log);
int CheckArcClearance(NetScanState* state, Cell* arc, int logging, std::vector<std::string>* log);
int CheckPadClearance(NetScanState* state, Cell* pad, int logging, std::vector<std::string>* log);
// Finds nothing: pads overlapping each other are found by the scan itself.
int CheckPadOverlaps(NetScanState* state, int logging);

// The unreached pad of the current signal nearest to a reached pad (the
// first such pair in document order on a tie), or null. A pad lying right on
// a reached pad's centre is found too (the net is broken there all the
// same) and gets no rat line; any other gets a rat line from the reached pad
// to it, journalled with the state's undo counter and drawn (the caller
// holds the screen output when the document is the window's current one).
Cell* FindUnscannedNetItem(NetScanState* state);

// Appends the label of a pad: REF-PIN for a component pin, "via" or "dot"
// and "pin" or "pad" with its centre "(x,y)" otherwise. 0 with nothing
// appended for a null item or one that is not a Pad.
int FormatPinLabel(EditingWindow* window, OutCursor& out, Cell* item);

// The text of a log line's name columns: the text padded with blanks to the
// column, at least one blank.
void PadToColumn(std::string* line, int column);
