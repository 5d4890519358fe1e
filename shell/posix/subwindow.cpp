// The sub-window's window-system calls on the native build: handle numbers
// and a record of the calls (subwindow_fake.h).
#include "shell/posix/subwindow_fake.h"

#include "shell/subwindow.h"

namespace {

SubWindowFake fake;
uintptr_t nextWindow = 0x9000;

}  // namespace

SubWindowFake& TheSubWindowFake() { return fake; }
void ResetSubWindowFake() { fake = SubWindowFake(); }

int OpenSubWindowFrame(EditingWindow* record, const char* className, WindowHandle dialog, int left, int top,
                       int width, int height) {
    // The request is recorded before the failure switch is read, so a test can check the class,
    // owner and place of an opening that was refused.
    fake.classNames.push_back(className);
    fake.lastOwner = dialog;
    fake.place[0] = left;
    fake.place[1] = top;
    fake.place[2] = width;
    fake.place[3] = height;
    if (!fake.windowsWork) return 0;
    // Frame and view take two successive numbers: the first opening in a process gives 0x9000 and
    // 0x9001.
    record->Frame = reinterpret_cast<WindowHandle>(nextWindow++);
    record->View = reinterpret_cast<WindowHandle>(nextWindow++);
    fake.windowsOpened++;
    return 1;
}

void DestroySubWindowFrame(EditingWindow* record) {
    // Only a record that still has a frame is counted, and the handles are cleared below, so a
    // second call for the same record adds nothing.
    if (record->Frame) fake.windowsDestroyed++;
    record->Frame = nullptr;
    record->View = nullptr;
}

void SendFrameCommand(EditingWindow* record, uint32_t id) {
    if (!record->Frame) return;
    // Recorded before the command is carried out, so it stands ahead of anything that closing the
    // file may record.
    fake.commands.push_back({record->Frame, id});
    // What SubWindowProc answers; an editing window's frame has its own.
    if (record->SubWindowMark != kEditingWindowMark && id == CMD_FILE_CLOSE) CloseSubWindowFile(record);
}

void EraseView(EditingWindow* record) {
    if (record->View) fake.erases++;
}

WindowHandle FocusedWindow() { return fake.focus; }

void FocusWindow(WindowHandle window) {
    // The list keeps the history of focus calls, null included, while the focus field keeps just
    // the latest for FocusedWindow to answer.
    fake.focused.push_back(window);
    fake.focus = window;
}
