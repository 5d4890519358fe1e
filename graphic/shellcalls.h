// What the graphic window and its commands need of the shell, which sits
// above them: the function prompts and messages of the status bar, the
// frame's cursor hold and the zoom steps of the settings. The shell defines
// them (shell/statustexts.cpp, shell/frametimer.cpp, shell/optionsettings.cpp)
// and its headers include this one, so that each is declared once.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// Ticks during which the cross-hair stays where a menu left it; each
// frame's tick counts it down, a menu selection sets it to 0.
extern uint32_t CursorHoldTicks;

// Zoom steps of "Zoom Factor Values": menu and keys, mouse buttons, wheel;
// each plain, Shift, Ctrl.
extern int ZoomStepTable[9];

// The CommandStatusTexts message of the status code (three upper-case
// hexadecimal digits) through ShowStatusText; nothing when no key matches,
// also for a code above 0xFFF.
void ShowCommandStatusText(EditingWindow* window, uint32_t code);

// Makes the command the current function: clears the click and cancel steps
// (not the priority ones) and the step prompt, stores the code and the
// prompt (null: none) and redraws part 3. 1 when a function or a prompt was
// current before, else 0.
int SetFunctionMessage(EditingWindow* window, uint32_t commandCode, const char* prompt);
// With pop-up function messages on, the FunctionPromptTexts prompt of the
// command (none when missing) goes to ShowFunctionMessage; with them off,
// the CommandStatusTexts text goes to ShowStatusText. Answers 1.
int ShowCommandFunctionMessage(EditingWindow* window, char letter, uint32_t commandCode);
// Shows the text in the function pop-up (made when missing and the option is
// on), renewing its countdown; a null or empty text lets the pop-up close on
// the next tick. Answers 1.
int ShowFunctionMessage(EditingWindow* window, const char* text);
