// Making and destroying sub-windows, the document a sub-window shows, and
// the preview sweep. The window-system calls are the Win32 skin's (or the
// native fake's); everything decided is decided here.
#include "shell/subwindow.h"

#include <string>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/textview.h"
#include "shell/documents.h"
#include "shell/frameclass.h"
#include "shell/openclose.h"
#include "shell/worker.h"

namespace {

// Files queued in the record and not opened: a preview never opens them
// later (no timer reaches it), so they would only come up in the next load.
void DropQueuedFiles(EditingWindow* record) {
    char path[256];
    uint32_t kindAndCode = 0;
    while (TakeQueuedFile(record, path, sizeof path, &kindAndCode)) {
    }
}

}  // namespace

EditingWindow* CreateSubWindow(WindowHandle dialog, int left, int top, int width, int height, int showFlag) {
    std::string className = NextFrameClassName(1);
    EditingWindow* record = NewEditingWindowRecord(0, showFlag);
    if (!record) return nullptr;
    record->SubWindowMark = kSubWindowMark;
    if (!OpenSubWindowFrame(record, className.c_str(), dialog, left, top, width, height)) {
        DestroySubWindowFrame(record);
        FreeEditingWindowRecord(record);
        return nullptr;
    }
    return record;
}

int DestroySubWindow(EditingWindow* record) {
    if (!record) return 0;
    StopWorkerThread(record);
    ReleaseViewHolds(record);
    SendFrameCommand(record, CMD_FILE_CLOSE);
    CloseSubWindowFile(record);   // when the window could not take the command
    ReleaseCellTree(WindowRing(record));
    DestroySubWindowFrame(record);
    FreeEditingWindowRecord(record);
    return 1;
}

void CloseSubWindowFile(EditingWindow* record) {
    if (!record || !record->ActiveDataFile) return;
    Cell* node = record->ActiveDataFile->link;
    // The view's pointers into the document go with it.
    record->ActiveDataFile = nullptr;
    ForgetTextLineCells(record);
    record->DefinedBlock = nullptr;
    if (node && node->tag == kTagDataFileNode) ReleaseCellTree(node);
}

int LoadPreviewFile(EditingWindow* record, const char* path, uint32_t kindAndCode) {
    if (!record) return 0;
    WindowHandle focus = FocusedWindow();
    SendFrameCommand(record, CMD_FILE_CLOSE);
    if (path && static_cast<unsigned char>(path[0]) > ' ') {
        bool pane = record->SubWindowMark != kEditingWindowMark;
        if (pane) DropQueuedFiles(record);
        QueueFilesByPattern(record, path, kindAndCode, -1);
        OpenNextQueuedFile(record);
        if (pane) DropQueuedFiles(record);
    } else {
        EraseView(record);
    }
    FocusWindow(focus);
    return 1;
}

int StepPreviewSweep(EditingWindow* record, int viewWidth) {
    if (!record) return 0;
    int s = record->PanSpeed;
    double zoom = record->Zoom;
    if (s == 0 || !(zoom > 0)) return 0;
    const double* extents = record->Extents;   // min x, min y, max x, max y
    if (s > 0) {
        if (record->ViewOrigin.x + viewWidth / zoom > extents[2]) {
            record->PanSpeed = -s;   // the right edge is reached: back next tick
            return 0;
        }
    } else if (record->ViewOrigin.x <= extents[0]) {
        record->PanSpeed = 0;        // back at the left edge: the sweep is over
        return 0;
    }
    record->ViewOrigin.x += s / zoom;
    return -s;
}
