// The native focus view: every DrawFrameView call is recorded with the
// size of the frame drawn. Only native tests include this.
#pragma once

#include <vector>

#include "core/windowtypes.h"

struct FrameViewCall {
    WindowHandle target;
    int columns, rows;
    double angle;
    int kind;
};
std::vector<FrameViewCall>& FrameViewCalls();
