// The tray icon's state and the call that shows or removes it. The
// notification-area call of the quick-launch window is its own to add here;
// for now the shell is taken to refuse, unless a test scripts its answer.
#include "shell/trayicon.h"

int TrayIconShown = 0;

namespace {

TrayIconLog* trayLog = nullptr;

}  // namespace

int ShowTrayIcon(int action) {
    if (action != kTrayIconAdd && action != kTrayIconDelete) return 0;
    int done = 0;
    if (trayLog) {
        if (action == kTrayIconAdd) trayLog->adds++;
        else trayLog->deletes++;
        done = trayLog->answer;
    }
    if (done) TrayIconShown = action == kTrayIconAdd;
    return done;
}

void RecordTrayIconForTest(TrayIconLog* log) { trayLog = log; }
