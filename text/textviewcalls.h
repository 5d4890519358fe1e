// What the portable text editor asks of the text view's window: its scroll
// bars set from the fields, its caret placed (and the view scrolled to it),
// and a band of its client area repainted. The Windows forms live in
// text/win32/, recording forms for the native tests in text/posix/.
#pragma once

#include <string>

struct EditingWindow;

// Sets both scroll bars from the fields (TextLineCount, WidestLineWidth,
// TopLineIndex, ScrollPixelsX). May run on a report thread for a log window.
void UpdateTextScrollRanges(EditingWindow* window);
// Recreates and places the caret and scrolls the view so that it is visible.
void PlaceTextCaret(EditingWindow* window);
// Repaints the client rows from pixel `top` to pixel `bottom` (exclusive);
// a bottom of -1 means to the client's bottom.
void InvalidateTextRows(EditingWindow* window, int top, int bottom);

// Posts a menu command to the window's frame (toFrame 1) or to its view.
void PostTextCommand(EditingWindow* window, int command, int toFrame);

// Starts a program for the user ("open"), owner the window's frame, in the
// folder (none when empty). 1 when it started.
int RunShellCommand(EditingWindow* window, const std::string& program, const std::string& parameters,
                    const std::string& folder);
