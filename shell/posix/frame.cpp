// The frame's window-system calls on the native build: a frame is a handle
// number in the record, and what is made, destroyed and posted is recorded.
#include "shell/posix/frame_fake.h"

#include <cstdint>

#include "core/framehooks.h"
#include "shell/openclose.h"
#include "shell/worker.h"

namespace {

FrameFake* fake = new FrameFake;   // never destroyed: a late worker may still post
uintptr_t nextFrame = 0x7000;

}  // namespace

FrameFake& TheFrameFake() { return *fake; }

void ResetFrameFake() {
    std::lock_guard<std::mutex> hold(fake->postLock);
    fake->framesWork = true;
    fake->classNames.clear();
    fake->framesOpened = 0;
    fake->framesDestroyed = 0;
    fake->ownersReleased.clear();
    fake->barsApplied.clear();
    fake->posted.clear();
}

std::vector<std::pair<WindowHandle, unsigned>> PostedFrameMessages() {
    std::lock_guard<std::mutex> hold(fake->postLock);
    return fake->posted;
}

int OpenFrameWindow(EditingWindow* record, const char* className) {
    fake->classNames.push_back(className);
    if (!fake->framesWork) return 0;
    record->Frame = reinterpret_cast<WindowHandle>(nextFrame++);
    fake->framesOpened++;
    return 1;
}

void DestroyFrameWindows(EditingWindow* record) {
    if (record->Frame) fake->framesDestroyed++;
    record->Frame = nullptr;
    record->View = nullptr;
    record->StatusBar = nullptr;
    record->FileTabBar = nullptr;
    record->ToolTips = nullptr;
}

void ApplyFrameBars(EditingWindow* record) { fake->barsApplied.push_back(record->BarsHidden); }

void ReleaseFrameOwner(WindowHandle frame) {
    if (frame) fake->ownersReleased.push_back(frame);
}

void PostFrameMessage(WindowHandle frame, unsigned message) {
    if (!frame) return;
    std::lock_guard<std::mutex> hold(fake->postLock);
    fake->posted.push_back({frame, message});
}
