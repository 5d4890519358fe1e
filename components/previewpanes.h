// Preview panes of the component dialogs: a small graphic window over a
// rectangle of a dialog, showing one new empty document that the dialog
// fills. The shell makes and destroys them (shell/previewpanes.cpp), which
// components/ declares here so as to need nothing of the shell.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// Opens a pane over the screen rectangle, owned by the dialog, showing a
// new document named `name` of the kind and type given ((EditorKind << 16)
// | FileTypeCode). Null, with nothing kept, when it cannot be made.
EditingWindow* OpenPreviewPane(WindowHandle dialog, int left, int top, int width, int height, uint32_t kindAndCode,
                               const char* name);
// Destroys the pane with its document. Nothing for null.
void ClosePreviewPane(EditingWindow* pane);
