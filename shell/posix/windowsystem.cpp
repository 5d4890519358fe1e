// The shell's window-system calls on the native build: answers come from the
// scripted fake, and every request is recorded there for tests to read. No
// window exists.
#include "shell/posix/windowsystem_fake.h"

#include <algorithm>
#include <cstdint>

#include "shell/initialise.h"
#include "shell/keystrokemacro.h"
#include "shell/monitors.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "graphic/dialogcalls.h"
#include "text/textviewhooks.h"

namespace {

// Tests script the answers in this record before they call the shell, then read the requests back
// from the same record.
WindowSystemFake fake;

}  // namespace

WindowSystemFake& TheWindowSystemFake() { return fake; }
// Assigning a fresh value clears the recorded requests and also puts scripted answers such as the
// display size back to their defaults.
void ResetWindowSystemFake() { fake = WindowSystemFake(); }

int EnumerateMonitors(MonitorEntry* entries, int limit) {
    // The caller's array bounds the copy: three scripted monitors with a limit of 2 give the first
    // two and the answer 2. With none scripted the answer is 0 and nothing is written.
    int count = std::min(int(fake.monitors.size()), limit);
    std::copy(fake.monitors.begin(), fake.monitors.begin() + count, entries);
    return count;
}

int GetDisplayResolution(int32_t* width, int32_t* height) {
    *width = fake.displayWidth;
    *height = fake.displayHeight;
    // Success is not scripted here; a test can only vary the size.
    return 1;
}

void PostTickMessage(WindowHandle window) { fake.ticksPosted.push_back(window); }
void PostProgramQuit() { fake.quits++; }
void UpdateClock(EditingWindow* window) { fake.clocksUpdated.push_back(window); }
void LoadProgramCursors() { fake.cursorLoads++; }

void MoveQuickLaunchWindow(int32_t x, int32_t y) {
    // Only the last position is kept; the counter tells whether and how often the window was
    // moved, even to the same place.
    fake.hiddenWindowAt = {x, y};
    fake.hiddenWindowMoves++;
}

void SendMacroKeyEvent(uint32_t virtualKey, uint32_t keyData) { fake.keysSent.push_back({virtualKey, keyData}); }

// Answers 0 for every action and records nothing, so the tray icon leaves no trace in the fake.
int PlatformShowTrayIcon(int action) { return 0; }

// ---- The start-up's calls: recorded by name.

void LoadStartupResources() { fake.startupCalls.push_back("LoadStartupResources"); }
// A query, so unlike the start-up calls around it, it leaves no entry in the list of names.
int ScreenPixelsPerInchY() { return fake.pixelsPerInchY; }
void PreparePrintSetup() { fake.startupCalls.push_back("PreparePrintSetup"); }
void CreateSharedFonts() { fake.startupCalls.push_back("CreateSharedFonts"); }
void RegisterViewClasses() { fake.startupCalls.push_back("RegisterViewClasses"); }
void PrepareToolTips() { fake.startupCalls.push_back("PrepareToolTips"); }
void CreateHelpWindows() { fake.startupCalls.push_back("CreateHelpWindows"); }

void FocusEditingWindow(EditingWindow* record) {
    // The name goes into the same list as the other start-up calls, so a test can check that
    // focusing comes at the right point among them.
    fake.startupCalls.push_back("FocusEditingWindow");
    fake.focused = record;
}
