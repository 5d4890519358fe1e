// The autorouter run as the window's worker: its log window, the thread,
// and the way its lines travel to the user-interface thread.
#include "nets/router/autoroute.h"

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "format/records.h"
#include "nets/ratnest.h"
#include "nets/router/schpowerground.h"
#include "shell/reportlog.h"
#include "shell/worker.h"
#include "resources/commandcodes.rh"

uint32_t AutorouteThread(EditingWindow* window) {
    AutorouteRun(window, nullptr);
    // Behind the totals line, so the saved log holds the whole table.
    PostWorkerLogSave(window);
    return 0;
}

void AutorouteLogLine(EditingWindow* window, const char* line) { PostWorkerLogLine(window, line); }

int AutorouteStopped(EditingWindow* window) { return WorkerCancelled(window); }

int RatNestStopped(EditingWindow* window) { return WorkerCancelled(window); }

Cell* ParseRouterSymbolRecord(Cell* document, Cell* cursor, const char* line, double x, double y) {
    return ParseNativeRecord(document, cursor, line, x, y, 1, 0);
}

int StartAutoroute(EditingWindow* window, int dialogAnswer) {
    if (!window || !window->ActiveDataFile) {
        ErrorBeep();
        return 0;
    }
    if (HasWorkerThread(window)) {
        ErrorBeep();
        ShowStatusText(window, kAutorouteBusyText);
        return 0;
    }
    char name[512] = "";
    if (Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName))
        CopyRecordText(name, sizeof name, record);
    if (!OpenLogWindow(window, (std::string("AUTOROUTER STATISTICS LOG -- ") + name).c_str(), 80)) return 0;
    return StartWorkerThread(window, AutorouteThread, (uint32_t(dialogAnswer) << 16) + CMD_NET_AUTO_ROUTE);
}
