// The Interactive Reports (component type, parts and pin lists, signal
// wire list, IPC-D signal list) as the window's worker: their log windows,
// the threads, and the way their lines travel to the user-interface thread.
#include "nets/signalreports.h"
#include "nets/componentreports.h"

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "shell/reportlog.h"
#include "shell/worker.h"

namespace {

// Starts the reports as worker threads, one per window at a time. Each starter hands StartReport a
// title, a command and one of these small adapters, which give the report functions the form of a
// WorkerProcedure. StartReport opens the log window and then starts the thread; lines a report
// produces go through SignalReportLine to the worker's log.
uint32_t SignalWireListProcedure(EditingWindow* window) { return uint32_t(SignalWireList(window, nullptr)); }
uint32_t IpcdSignalListProcedure(EditingWindow* window) { return uint32_t(IpcdSignalList(window, nullptr)); }
uint32_t TypeListProcedure(EditingWindow* window) { return uint32_t(ComponentTypeList(window, nullptr)); }
uint32_t PartsListProcedure(EditingWindow* window) { return uint32_t(ComponentPartsList(window, nullptr)); }
uint32_t PinListProcedure(EditingWindow* window) { return uint32_t(ComponentPinList(window, nullptr)); }

// Answers 0 with a beep when there is no window, no active data file or a worker still running,
// and 0 without a beep when the log window does not open; otherwise the answer is that of
// StartWorkerThread.
int StartReport(EditingWindow* window, const char* title, WorkerProcedure procedure, uint32_t command) {
    if (!window || !window->ActiveDataFile || HasWorkerThread(window)) {
        ErrorBeep();
        return 0;
    }
    // Stays empty when the header has no file name record, so the title then ends after "-- ".
    char name[512] = "";
    if (Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName))
        CopyRecordText(name, sizeof name, record);
    // The log window must be open before the thread starts, so a failure here leaves no worker
    // running.
    if (!OpenLogWindow(window, (std::string(title) + name).c_str(), 80)) return 0;
    return StartWorkerThread(window, procedure, command);
}

}  // namespace

void SignalReportLine(EditingWindow* window, const char* line) { PostWorkerLogLine(window, line); }

int StartSignalWireList(EditingWindow* window) {
    return StartReport(window, "SIGNAL WIRE LIST -- ", SignalWireListProcedure, CMD_REPORT_WIRE_LIST);
}

int StartIpcdSignalList(EditingWindow* window) {
    return StartReport(window, "C  IPC-D SIGNAL LIST -- ", IpcdSignalListProcedure, CMD_REPORT_IPCD_LIST);
}

int StartComponentTypeList(EditingWindow* window) {
    return StartReport(window, "COMPONENT TYPE LIST -- ", TypeListProcedure, CMD_REPORT_TYPE_LIST);
}

int StartComponentPartsList(EditingWindow* window) {
    return StartReport(window, "COMPONENT PARTS LIST -- ", PartsListProcedure, CMD_REPORT_PARTS_LIST);
}

int StartComponentPinList(EditingWindow* window) {
    return StartReport(window, "COMPONENT PIN LIST -- ", PinListProcedure, CMD_REPORT_PIN_LIST);
}
