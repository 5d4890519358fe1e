// What the graphic window's key and mouse logic asks of the window system:
// a command posted or sent to the frame or the view, a key press made for a
// menu letter, the frame's menu opened by its letter. The Win32 skin posts
// real messages; the native build records them for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editwindow.h"

// lParam of a command given by a two-key command: as if Alt chose it.
constexpr uint32_t kKeyboardMenuCommand = 0x20000000u;

// WM_COMMAND (code, lParam) posted to the frame, or posted or sent to the view.
void PostFrameCommandOf(EditingWindow* window, uint32_t code, uint32_t lParam);
void PostViewCommand(EditingWindow* window, uint32_t code);
void SendViewCommand(EditingWindow* window, uint32_t code);
// Opens the sub-menu `item` of the frame's menu `menu` by keyboard (the
// frame gets its menu back first when it has none).
void OpenFrameSubMenu(EditingWindow* window, char menu, char item);

// ---- The native build's record of what was asked.
struct WindowPost {
    enum Kind { kFrameCommand, kViewPost, kViewSend, kSubMenu } kind;
    uint32_t code;
    uint32_t lParam;
};
std::vector<WindowPost>& RecordedWindowPosts();
