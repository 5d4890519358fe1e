// Preview panes of the component dialogs (components/previewpanes.h): a
// sub-window showing a new document of the dialog's choosing.
#include "components/previewpanes.h"

#include "shell/documents.h"
#include "shell/subwindow.h"

EditingWindow* OpenPreviewPane(WindowHandle dialog, int left, int top, int width, int height, uint32_t kindAndCode,
                               const char* name) {
    EditingWindow* pane = CreateSubWindow(dialog, left, top, width, height, 1);
    if (!pane) return nullptr;
    Cell* document = NewDataFile(pane, name, kindAndCode);
    if (!document) {
        DestroySubWindow(pane);
        return nullptr;
    }
    return pane;
}

void ClosePreviewPane(EditingWindow* pane) {
    if (pane) DestroySubWindow(pane);
}
