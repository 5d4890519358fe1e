// What the lunar sequencer's run asks of the shell (astro/mooncalls.h): the
// source documents of the astro window, the save of each output, the corner
// images and the message to the dialog. The document calls run on the
// window's thread, where the dialog serves them.
#include "astro/mooncalls.h"

#include "astro/moonthread.h"
#include "core/datafile.h"
#include "format/savefile.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "render/backbuffer.h"
#include "shell/documents.h"
#include "shell/filecommands.h"
#include "shell/filetabs.h"
#include "shell/import.h"
#include "shell/worker.h"

Cell* OpenMoonSource(EditingWindow* window, const char* path) {
    return LoadDataFile(window, path, 0xFFFFFFFFu, 1);
}

void ReleaseMoonSource(EditingWindow* window, Cell* dataFile) {
    if (!window || !dataFile) return;
    ReleaseWindowDocument(window, dataFile);
    RebuildFileTabs(window);
}

void DropMoonGrab(EditingWindow* window) {
    if (!window || NextMember(&window->GrabList) == &window->GrabList) return;
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    DropGrab(window);
    EndScreenOutput();
}

uint32_t SaveMoonOutput(EditingWindow* window, const char* path, uint32_t value) {
    return SaveDataFileAs(window, path, value);
}

void ActivateNoMoonSource(EditingWindow* window) {
    if (window) ActivateDataFile(window, nullptr);
}

PixelBuffer* ReadMoonCorner(const char* path) { return ReadPixelFileImage(path, 0xFFFF); }

int MoonWorkerCancelled(EditingWindow* window) { return WorkerCancelled(window); }

void NotifyMoonDialog(void* dialog) {
    if (dialog) PostFrameMessage(static_cast<WindowHandle>(dialog), kMoonSequenceMessage);
}

int StartMoonWorker(EditingWindow* window) { return StartWorkerThread(window, MoonSequenceThread, kMoonRunIdle); }

int HasMoonWorker(EditingWindow* window) { return HasWorkerThread(window); }

void StopMoonWorker(EditingWindow* window) { StopWorkerThread(window); }
