// Report log windows: reports and logs of an editing window are written as a
// text document in a companion text window beside it, named after the
// report window's document with ".LOG" appended (kind 1, FileTypeCode "AT").
// Report code opens the log, appends lines, takes back or replaces the last
// ones (progress lines) and may ask for the log to be saved.
#pragma once

#include <cstdint>
#include <string>

#include "core/editwindow.h"
#include "core/options.h"

constexpr int kLogLineLimit = 4095;                 // longer lines are split

// The name of the log of a document at `path`: the path and ".LOG".
std::string LogDocumentName(const char* path);
// The heading line: the heading padded with blanks to `column`, then the
// date as MM/DD/YY.
std::string LogHeadingLine(const char* heading, int column, int year, int month, int day);

// The width in pixels of a log frame over a report frame `frameWidth` wide:
// its right third, or wider when that cannot show `columns` characters of
// `charWidth` pixels beside the frame's `chrome` (borders, scroll bar: the
// frame's width less the text's); never wider than `limit`.
int LogFrameWidth(int frameWidth, int columns, int charWidth, int chrome, int limit);

// The record of an editing window of the EditingWindowList by its frame;
// null when none.
EditingWindow* EditingWindowOfFrame(WindowHandle frame);

// Opens (or finds and restores) the report window's log window and empties
// or creates its log document; appends the heading line when one is given.
// Answers the log window's record; null when the report window is null or
// no log window could be made.
EditingWindow* OpenLogWindow(EditingWindow* report, const char* heading, int column);
// The log window of the report window when it shows its log document (text,
// "AT"); null otherwise.
EditingWindow* LogWindowOf(EditingWindow* report);

// The line operations answer 0 and do nothing unless the log window exists
// and shows a text document with the code "AT"; else 1.
// Appends the text as lines (LF, CR LF or a lone CR end a line; a final line
// end adds no empty line; lines longer than kLogLineLimit are split).
int AppendLogLines(EditingWindow* report, const char* text);
// Removes up to `count` TextLines from the end of the log.
int RemoveLastLogLines(EditingWindow* report, int count);
// Replaces the last line by the text.
int ReplaceLastLogLine(EditingWindow* report, const char* text);
// With "Write Log Files to Disk" on: marks the log modified and posts File
// Save to the log window, 1. Otherwise 0.
int RequestLogSave(EditingWindow* report);

// ---- What the log asks of the window system (shell/win32/reportlog.cpp;
// a recording fake natively).

// Makes a text editing window owned by the report window's frame, over the
// right of that frame as wide as LogFrameWidth gives for `columns`
// characters of its font (the right third for 0), shown; stores its frame in
// report->LogWindow. Null when it cannot be made.
EditingWindow* OpenLogFrame(EditingWindow* report, int columns);
// Restores the frame when it is minimised.
void RestoreLogFrame(EditingWindow* log);
// Lines from `firstLine` on changed: caret, scroll ranges, repaint of that
// band (at once with `now`).
void RepaintLogLines(EditingWindow* log, int firstLine, int now);
// Posts a command to a frame.
void PostFrameCommand(WindowHandle frame, uint32_t command);
