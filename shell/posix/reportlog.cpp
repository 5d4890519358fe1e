// The native stand-in for the log window's frame (reportlog_fake.h).
#include "core/datafile.h"
#include "shell/posix/filetabs_fake.h"
#include "shell/posix/reportlog_fake.h"
#include "shell/reportlog.h"

namespace {
LogFrameFake fake;
// Not rewound by a reset, so frame handles stay distinct across tests.
uintptr_t nextFrame = 0x10A00;
}  // namespace

LogFrameFake& TheLogFrameFake() { return fake; }

void ResetLogFrameFake() {
    // The cells are released while the record whose ring holds them still exists; the record goes
    // after them, and the list of pointers last.
    for (EditingWindow* log : fake.made) {
        ReleaseCellTree(WindowRing(log));
        FreeEditingWindowRecord(log);
    }
    fake = LogFrameFake();
}

EditingWindow* OpenLogFrame(EditingWindow* report, int columns) {
    // The width is recorded before the failure switch is read, so a refused opening still shows
    // what was asked.
    fake.columns.push_back(columns);
    if (!fake.framesWork) return nullptr;
    EditingWindow* log = NewEditingWindowRecord(kEditorText, 1);
    if (!log) return nullptr;
    log->Frame = reinterpret_cast<WindowHandle>(nextFrame++);
    // This bar lives in the tab bar fake, not in this one, so resetting that fake makes the log's
    // tabs unknown while the log window remains.
    log->FileTabBar = NewFakeTabBar();
    ListInsertBefore(log->Header.link, &EditingWindowList);
    // The report keeps the log's frame handle, not a pointer to its record.
    report->LogWindow = log->Frame;
    fake.made.push_back(log);
    return log;
}

void RestoreLogFrame(EditingWindow*) { fake.restores++; }

void RepaintLogLines(EditingWindow*, int, int now) {
    fake.repaints++;
    if (now) fake.immediateRepaints++;
}

void PostFrameCommand(WindowHandle frame, uint32_t command) { fake.commands.push_back({frame, command}); }
