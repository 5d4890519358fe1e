// The native build's stand-in for the frame's window-system calls: frames are
// handle numbers, and every frame made, destroyed and message posted is
// recorded for tests. Only native tests include this.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/editwindow.h"

struct FrameFake {
    bool framesWork = true;                       // OpenFrameWindow succeeds
    std::vector<std::string> classNames;          // OpenFrameWindow's class names, in order
    int framesOpened = 0;
    int framesDestroyed = 0;
    std::vector<WindowHandle> ownersReleased;     // ReleaseFrameOwner, in order
    std::vector<uint32_t> barsApplied;            // ApplyFrameBars: the BarsHidden of each call
    std::mutex postLock;                          // workers post from their threads
    std::vector<std::pair<WindowHandle, unsigned>> posted;   // PostFrameMessage: frame, message
};

FrameFake& TheFrameFake();
void ResetFrameFake();
// The messages posted so far (taken under the lock).
std::vector<std::pair<WindowHandle, unsigned>> PostedFrameMessages();
