// The Quick Zoom window's overview pane: a sub-window that shows the main
// window's document as a second view of it. The document stays in the main
// window's ring; the pane only points at it, and lets go of it before the
// sub-window's own close would release what it shows.
#include "dialogs/shellcalls.h"

#include "core/datafile.h"
#include "core/textview.h"
#include "render/viewhooks.h"
#include "shell/documents.h"
#include "shell/subwindow.h"

namespace {

// The overview's pointers into the shown document go; the document does not.
void LetGoOfDocument(EditingWindow* overview) {
    overview->ActiveDataFile = nullptr;
    ForgetTextLineCells(overview);
    overview->DefinedBlock = nullptr;
    overview->CurrentPixelArray = nullptr;
}

}  // namespace

EditingWindow* OpenQuickZoomOverview(WindowHandle dialog, EditingWindow* main, int left, int top, int width,
                                     int height) {
    if (!main) return nullptr;
    EditingWindow* overview = CreateSubWindow(dialog, left, top, width, height, 1);
    if (!overview) return nullptr;
    overview->LinkedWindow = main->Frame;
    AttachQuickZoomOverview(overview, main);
    overview->CrossHairState = kCrossHairTracking;
    return overview;
}

void AttachQuickZoomOverview(EditingWindow* overview, EditingWindow* main) {
    if (!overview || !main) return;
    LetGoOfDocument(overview);
    Cell* head = main->ActiveDataFile;
    if (head && DataFileKind(head) > kEditorText) ShowDataFile(overview, head);
    overview->RedrawRequest = kRepaintAll;
    overview->Zoom = 0;
    overview->CrossHairScreenPos = main->CrossHairScreenPos;
    overview->Locator = {};
}

void CloseQuickZoomOverview(EditingWindow* overview) {
    if (!overview) return;
    LetGoOfDocument(overview);
    overview->LinkedWindow = nullptr;
    DestroySubWindow(overview);
}
