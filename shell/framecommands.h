// Which commands the frame handles itself and which go on to the view.
#pragma once

#include <cstdint>

// What the frame does itself with a command id: 1 for the commands the
// frame keeps (files, windows, placement, set-up, tab, document list and
// the status-bar pop-ups), 0 for those posted on to the view.
int IsFrameCommand(uint32_t id);
