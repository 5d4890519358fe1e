// What the text view needs of the program shell above it, filled in by the
// shell (shell/textviewhooks.cpp): the key code of a key message, and the
// status panes that follow the caret.
#pragma once

#include <cstdint>

struct EditingWindow;

// The key code of a key message's lParam (low 16 bits cleared); 0 for a
// release or a bare modifier.
int TextKeyCodeOf(uint32_t lParam);
// The status bar's caret panes follow the caret.
void UpdateTextStatus(EditingWindow* window);
