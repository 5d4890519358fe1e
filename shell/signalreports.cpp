// The signal wire list and the IPC-D signal list as the window's worker:
// their log windows, the threads, and the way their lines travel to the
// user-interface thread.
#include "nets/signalreports.h"

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "shell/reportlog.h"
#include "shell/worker.h"

namespace {

uint32_t SignalWireListProcedure(EditingWindow* window) { return uint32_t(SignalWireList(window, nullptr)); }
uint32_t IpcdSignalListProcedure(EditingWindow* window) { return uint32_t(IpcdSignalList(window, nullptr)); }

int StartReport(EditingWindow* window, const char* title, WorkerProcedure procedure, uint32_t command) {
    if (!window || !window->ActiveDataFile || HasWorkerThread(window)) {
        ErrorBeep();
        return 0;
    }
    char name[512] = "";
    if (Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName))
        CopyRecordText(name, sizeof name, record);
    if (!OpenLogWindow(window, (std::string(title) + name).c_str(), 80)) return 0;
    return StartWorkerThread(window, procedure, command);
}

}  // namespace

void SignalReportLine(EditingWindow* window, const char* line) { PostWorkerLogLine(window, line); }

int StartSignalWireList(EditingWindow* window) {
    return StartReport(window, "SIGNAL WIRE LIST -- ", SignalWireListProcedure, kSignalWireListCommand);
}

int StartIpcdSignalList(EditingWindow* window) {
    return StartReport(window, "C  IPC-D SIGNAL LIST -- ", IpcdSignalListProcedure, kIpcdSignalListCommand);
}
