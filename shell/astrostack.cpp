// What the stacking wizard asks of the shell (astro/stackcalls.h): the
// pixel reader chain into the preview document, the preview window with its
// document and worker, the message to the dialog, and the hand-over of the
// finished document to the window that opened the wizard.
#include "astro/stackcalls.h"

#include "astro/stackthread.h"
#include "core/datafile.h"
#include "format/chains.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/import.h"
#include "shell/subwindow.h"
#include "shell/worker.h"

Cell* ReadStackFrame(EditingWindow* window, Cell* before, const char* path) {
    return ReadPixelFileAsItem(window, before, path, 0x7FFFF);
}

Cell* NewStackDocument(EditingWindow* window) { return NewDataFile(window, "Star-Veil", 0x80000); }

void NotifyStackDialog(void* dialog) {
    if (dialog) PostFrameMessage(static_cast<WindowHandle>(dialog), kAstroStackChangedMessage);
}

int StackWorkerCancelled(EditingWindow* window) { return WorkerCancelled(window); }

// ---- The preview window and its worker

EditingWindow* OpenStackPreview(WindowHandle dialog, int left, int top, int width, int height) {
    EditingWindow* preview = CreateSubWindow(dialog, left, top, width, height, 1);
    if (!preview) return nullptr;
    if (!NewStackDocument(preview)) {
        DestroySubWindow(preview);
        return nullptr;
    }
    return preview;
}

void CloseStackPreview(EditingWindow* preview) {
    if (preview) DestroySubWindow(preview);
}

int StartStackWorker(EditingWindow* preview, uint32_t command) {
    return StartWorkerThread(preview, AstroStackThread, command);
}

int HasStackWorker(EditingWindow* preview) { return HasWorkerThread(preview); }

void StopStackWorker(EditingWindow* preview) { StopWorkerThread(preview); }

int AcceptStackDocument(EditingWindow* caller, EditingWindow* preview) {
    if (!caller || !preview || !preview->ActiveDataFile) return 0;
    Cell* head = preview->ActiveDataFile;
    Cell* node = head->link;
    if (!node || node->tag != kTagDataFileNode) return 0;
    // The preview's pointers into the document go before the document does.
    preview->ActiveDataFile = nullptr;
    preview->CurrentPixelArray = nullptr;
    preview->PixelArrayIndex = preview->PixelArrayCount = 0;
    ListUnlink(node);
    head->value = kFileTypeFits;
    node->value = kFileTypeFits;
    ListInsertBefore(node, WindowRing(caller));
    ActivateDataFile(caller, head);
    RebuildFileTabs(caller);
    return 1;
}
