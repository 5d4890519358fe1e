// Cross-probe handlers of the reports and logs: a line and column of a
// report's text (a bill of material, a component or signal report, the net
// scan log, the net list input log) lead back to what it names, which is
// highlighted in the linked graphic window, while the part pointed at
// becomes the text window's block. The text window chooses the handler by
// the report's first line (text/textcrossprobe.h).
#pragma once

#include <cstdint>

struct EditingWindow;

// The size of the line buffer the handlers read a report line into; a
// longer line is read cut at this limit.
constexpr int kCrossProbeLineSize = 256;

// Text blocks a handler sets: a character range within one line, or whole
// lines (the marked stream and marked line blocks of the text view).
constexpr int32_t kProbeBlockCharacters = 9;
constexpr int32_t kProbeBlockLines = 12;

// Each takes the text window, the linked graphic window, a line and a
// column (both from 0) of the text window's document. Answers 1 when the
// line was handled, 0 (nothing changed) for a line before the report's
// data or past its end, a column past the line's end where that matters,
// or a blank or unsupported place, and while a worker's run holds the
// linked window's document.
int CrossProbeBomLine(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbeReferenceList(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbePartsListLine(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbeNetlistInputLine(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbeNetScanLogLine(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbePinListLine(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbeWireListLine(EditingWindow* window, EditingWindow* linked, int line, int column);
int CrossProbeIpcdListLine(EditingWindow* window, EditingWindow* linked, int line, int column);

// What the handlers ask of the text window, which sits above
// (text/textcrossprobe.cpp): drop the block it has, set the new one of the
// kind from (firstLine, firstColumn) to (lastLine, lastColumn) and repaint
// its lines.
void SetCrossProbeBlock(EditingWindow* window, int32_t kind, int firstLine, int firstColumn, int lastLine,
                        int lastColumn);
