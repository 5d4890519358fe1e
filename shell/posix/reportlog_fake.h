// The native build's log windows: records made as text windows with a fake
// frame handle and tab bar, put into the EditingWindowList, and a record of
// repaints and posted commands. Only native tests include this.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/editwindow.h"

struct LogFrameFake {
    bool framesWork = true;                        // OpenLogFrame succeeds
    std::vector<EditingWindow*> made;              // log windows made, in order
    std::vector<int> columns;                      // the width asked of each OpenLogFrame, in characters
    int restores = 0;                              // RestoreLogFrame calls
    int repaints = 0;                              // RepaintLogLines calls
    int immediateRepaints = 0;
    std::vector<std::pair<WindowHandle, uint32_t>> commands;   // PostFrameCommand
};
LogFrameFake& TheLogFrameFake();
// Frees the log windows made (their documents too) and clears the record.
void ResetLogFrameFake();
