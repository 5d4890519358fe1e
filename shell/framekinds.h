// What a frame of each editor kind shows (view class, title, icon, menu
// bar) and the option bits that decide which bars a frame has.
#pragma once

#include <cstdint>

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

// Option bits of the window's option word that the frame reads.
constexpr uint32_t kOptionPopupFileInfo = 0x4000;   // "Display Pop-up File Information"
constexpr uint32_t kOptionTitleBar = 0x20000;       // "Display Title Bar"
constexpr uint32_t kOptionMenuBar = 0x40000;        // "Display Menu Bar"
constexpr uint32_t kOptionFileTabBar = 0x80000;     // "Display File Tab Bar"
constexpr uint32_t kOptionStatusBar = 0x100000;     // "Display Status Bar"
