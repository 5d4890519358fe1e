// The tray icon's state and the call that shows or removes it; the shell is
// asked through PlatformShowTrayIcon unless a test scripts its answer.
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
    } else {
        done = PlatformShowTrayIcon(action);
    }
    if (done) TrayIconShown = action == kTrayIconAdd;
    return done;
}

void RecordTrayIconForTest(TrayIconLog* log) { trayLog = log; }
