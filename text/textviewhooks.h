// What the text view needs of the program shell above it, filled in by the
// shell (shell/textviewhooks.cpp): the key code of a key message, the
// status panes that follow the caret, and the recorded keystroke macro.
#pragma once

#include <cstdint>

struct EditingWindow;

// The key code of a key message's lParam (low 16 bits cleared); 0 for a
// release or a bare modifier.
int TextKeyCodeOf(uint32_t lParam);
// The status bar's caret panes follow the caret.
void UpdateTextStatus(EditingWindow* window);

// Replaces the recorded keystroke macro (the one F12 plays) by the macro
// text and updates the indicator pane.
void LoadKeystrokeMacroText(EditingWindow* window, const char* text);
// F11 (replay 0) and F12 (replay 1) in a text view, after the keyboard hook
// has started or ended the recording or started the replay: the status bar
// says which, and the indicator pane follows.
void ShowKeystrokeMacroState(EditingWindow* window, int replay);
