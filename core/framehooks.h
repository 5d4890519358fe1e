// What the views and the editors' commands ask of the editing window around
// them: showing the next or previous document of the window, redrawing the
// coordinate panes of the status bar, status messages, making a command
// the current function with its prompt, and replaying macro text. The shell
// defines them (shell/documents.cpp, shell/statuspanes.cpp,
// shell/statustexts.cpp, shell/keystrokemacro.cpp); they are declared here so
// that the editors need nothing of the shell.
#pragma once

#include <cstdint>

#include "resources/generaldialogs.rh"

struct EditingWindow;

// The frame's general dialogs are opened with the CommandCode that asks for
// them as init parameter, except "HelpAbout" (HELP_ABOUT_INIT) and a text
// window's "HelpOverview" (HELP_TEXT_OVERVIEW_INIT), named in
// resources/generaldialogs.rh.

// Shows the next (previous) document of the ring. Reaching the window's
// record wraps once with noWrap 0; a second reach, or the first with noWrap
// set, plays ErrorBeep and answers 0. 1 when a document was shown.
int NextDataFile(EditingWindow* window, int noWrap);
int PreviousDataFile(EditingWindow* window, int noWrap);

// Shows the window's document in a view of another editor kind (text to
// PCB and the image map; ^E, ^T and the Edit menu's text views): the
// cross-hair released, the view state stored, an image map turned back into
// its page when it goes to text, the window's kind set and its view made
// anew, and the document shown again in that kind, which it keeps
// (shell/documents.cpp). Nothing for a kind outside text to image map.
void ShowInEditorKind(EditingWindow* window, int kind);

// The SiblingWindow lying below (2), left (4), right (6) or above (8) of
// this one by the centres of their frames; null when none or for another
// direction (shell/filetabs.cpp).
EditingWindow* FocusNeighbourWindow(EditingWindow* window, int direction);

// The menu bar on demand, for a view whose frame hides it: with the pointer
// near the view's top (`nearTop`) the frame gets its menu and file tab bar;
// away from it they go again unless the options show them. Windows only
// (shell/win32/frame.cpp).
void FollowMenuBarPointer(EditingWindow* window, int nearTop);

// Lays the frame out for its BarsHidden bits: bit 0 the title bar, bit 2
// the file tab bar and bit 3 the status bar hidden; a clear bit shows the
// bar when the options want it. The view is made anew to fit.
void ApplyFrameBars(EditingWindow* window);

// Draws the coordinate pane and then, with the angle/distance readout on,
// the angle and distance pane. Nothing without a status
// bar.
void UpdateStatusPanes(EditingWindow* window);

// Makes the command the current function: clears the click and cancel steps
// (not the priority ones) and the step prompt, stores the code and the
// prompt (null: none) and redraws the message pane. 1 when
// a function or a prompt was current before, else 0.
int SetFunctionMessage(EditingWindow* window, uint32_t commandCode, const char* prompt);
// With pop-up function messages on, the FunctionPromptTexts prompt of the
// command (none when missing) goes to ShowFunctionMessage; with them off,
// the CommandStatusTexts text goes to ShowStatusText. Answers 1.
int ShowCommandFunctionMessage(EditingWindow* window, char letter, uint32_t commandCode);
// Shows the text in the function pop-up (made when missing and the option is
// on), renewing its countdown; a null or empty text lets the pop-up close on
// the next tick. Answers 1.
int ShowFunctionMessage(EditingWindow* window, const char* text);

// Shows the command line the program was started with in the status bar's
// message pane (shell/statustexts.cpp).
void ShowProgramCommandLine(EditingWindow* window);

// Draws the text (null: an empty one) into the status bar's message pane;
// nothing without a status bar.
void ShowStatusText(EditingWindow* window, const char* text);

// Plays macro text as keystrokes through the keyboard hook's replay, which
// the timer carries on: the text becomes the function-key macro list. The
// modifier that the pressed key holds (virtual key 16, 17 or 18; 0 none) is
// released first so that it does not change the keys replayed. 1.
int ReplayKeystrokeMacroText(const char* text, int heldModifier);

// Whether keys of a keystroke macro replay are still to come or still wait
// in the input queue (shell/keystrokemacro.cpp): edits record no caret
// position meanwhile.
int KeystrokeMacroReplaying();

// The CommandStatusTexts message of the status code (three upper-case
// hexadecimal digits) through ShowStatusText; nothing when no key matches,
// also for a code above 0xFFF.
void ShowCommandStatusText(EditingWindow* window, uint32_t code);
