// File preview panes of the dialogs (dialogs/shellcalls.h): a sub-window
// that opens one file as any document is opened.
#include "dialogs/shellcalls.h"

#include "shell/subwindow.h"

namespace {
}

EditingWindow* OpenFilePreview(WindowHandle dialog, int left, int top, int width, int height, int show) {
    EditingWindow* pane = CreateSubWindow(dialog, left, top, width, height, show);
    if (pane) pane->SubWindowMark = kFileDialogPreviewMark;
    return pane;
}

void ShowFilePreview(EditingWindow* pane, const char* path) {
    if (pane) LoadPreviewFile(pane, path, 0);
}

void CloseFilePreview(EditingWindow* pane) {
    if (pane) DestroySubWindow(pane);
}
