// The menu commands of the text editor's tools (table columns, file
// comparison, bracket groups, the calculator and the spelling pop-up) and
// the keys of the calculator and of keystroke macros. The key handler and
// the menu dispatcher hand on what they have no entry of their own for.
#pragma once

struct EditingWindow;

// Runs the tool of the key code; 1 when the code was one of them.
int TextToolKey(EditingWindow* window, int keyCode);
// Runs the tool of the menu command; 1 when the command was one of them.
int TextToolCommand(EditingWindow* window, int command);
