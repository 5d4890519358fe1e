// What the text view needs of the program shell above it, filled in by the
// shell (shell/textviewhooks.cpp): the key code of a key message, the
// status panes that follow the caret, the switch to another view and the
// point plot dialog.
#pragma once

#include <cstdint>

struct EditingWindow;

// The key code of a key message's lParam (low 16 bits cleared); 0 for a
// release or a bare modifier.
int TextKeyCodeOf(uint32_t lParam);
// The status bar's caret panes follow the caret.
void UpdateTextStatus(EditingWindow* window);
// The view switch: the window shows its document in the document's own
// kind, an HTML text document first built into its image map.
void SwitchTextView(EditingWindow* window);
// Runs the modal "PointPlot" dialog over the window's frame (the dialog
// needs the shared colour chooser, which the text editor cannot reach).
// 0. Natively it is only counted (shell/posix/windowsystem_fake.h).
int RunPointPlotDialog(EditingWindow* window);
