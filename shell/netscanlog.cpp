// The net scan log as the window's worker: its log window, the thread, and
// the way its lines travel to the user-interface thread.
#include "nets/netscanlog.h"

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "shell/reportlog.h"
#include "shell/worker.h"

namespace {

uint32_t NetScanLogThread(EditingWindow* window) {
    NetScanLog(window, nullptr);
    // Behind the summary, so the saved log is whole. A run stopped by
    // closing its log or its window has nothing left to save.
    if (!NetScanLogStopped(window)) PostWorkerLogSave(window);
    return 0;
}

}  // namespace

void NetScanLogLine(EditingWindow* window, const char* line) { PostWorkerLogLine(window, line); }

void NetScanLogRemoveLine(EditingWindow* window) { PostWorkerLogRemoval(window, 1); }

int NetScanLogStopped(EditingWindow* window) { return WorkerCancelled(window) || !window->LogWindow; }

int StartNetScanLog(EditingWindow* window) {
    if (!window || !window->ActiveDataFile || HasWorkerThread(window)) {
        ErrorBeep();
        return 0;
    }
    char name[512] = "";
    if (Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName))
        CopyRecordText(name, sizeof name, record);
    if (!OpenLogWindow(window, (std::string("NETSCAN ERROR LOG -- ") + name).c_str(), 80)) return 0;
    return StartWorkerThread(window, NetScanLogThread, CMD_NET_SCAN_LOG);
}
