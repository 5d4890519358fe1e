// What a frame of each editor kind shows (view class, title, icon, menu
// bar) and the option bits that decide which bars a frame has.
#pragma once

#include <cstdint>

#include "core/options.h"   // the bar bits a frame reads

// What a frame of an editor kind shows: the view's window class, the
// frame's title, the class icon ("a01" ...) and the menu bar resource.
struct FrameKind {
    const char* viewClass;
    const char* title;
    const char* icon;
    const char* menu;
};
// The entry of editor kind 1 to 9; null for any other kind.
const FrameKind* FrameKindOf(int editorKind);
