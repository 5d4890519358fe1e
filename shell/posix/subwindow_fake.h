// The native build's stand-in for the sub-window's window-system calls: a
// sub-window is a handle number in its record, its procedure's answer to the
// close-file command is carried out directly, and every window made,
// destroyed, command sent, view erased and focus change is recorded for
// tests. Only native tests include this.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/editwindow.h"

struct SubWindowFake {
    bool windowsWork = true;                         // OpenSubWindowFrame succeeds
    std::vector<std::string> classNames;             // OpenSubWindowFrame's class names, in order
    WindowHandle lastOwner = nullptr;                // its dialog
    int place[4] = {};                               // its left, top, width, height
    int windowsOpened = 0;
    int windowsDestroyed = 0;                        // windows that existed when destroyed
    std::vector<std::pair<WindowHandle, uint32_t>> commands;   // SendFrameCommand: frame, id
    int erases = 0;                                  // EraseView calls with a view
    WindowHandle focus = nullptr;                    // what FocusedWindow answers
    std::vector<WindowHandle> focused;               // FocusWindow calls, in order
};

SubWindowFake& TheSubWindowFake();
void ResetSubWindowFake();
