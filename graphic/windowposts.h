// What the graphic window's key and mouse logic asks of the window system:
// a command posted or sent to the frame or the view, a key press made for a
// menu letter, the frame's menu opened by its letter. The Win32 skin posts
// real messages; the native build records them for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "resources/dialogbuttons.rh"

// The private window messages between a view and its tool windows.
constexpr uint32_t kMsgCursorMoved = 4000;      // lParam: dy << 16 | dx (pixels)
constexpr uint32_t kMsgLeftDown = 4001;
constexpr uint32_t kMsgLeftUp = 4002;
constexpr uint32_t kMsgRightDown = 4003;
constexpr uint32_t kMsgRightUp = 4004;
constexpr uint32_t kMsgPreviewWheel = 4007;     // a preview view's wheel, to its dialog
constexpr uint32_t kMsgCrossHairShown = 4008;   // wParam 1 shown, 0 hidden
constexpr uint32_t kMsgScrollView = 4010;       // from QuickZoom: wParam dx, lParam dy pixels
constexpr uint32_t kMsgDataFileShown = 4011;
constexpr uint32_t kMsgCommand = 0x0111;        // WM_COMMAND
// WM_COMMAND codes between a view and its tools.
constexpr uint32_t kCmdQuickZoomUpdate = 39314;   // to QuickZoom: the view scrolled or zoomed
constexpr uint32_t kCmdCaptureTake = DLG_CONFIRM;       // to Capture: a left click or Enter
constexpr uint32_t kCmdQuickZoomAttach = DLG_CONFIRM;   // to QuickZoom: the view shows another document
constexpr uint32_t kCmdCancel = 2;                // IDCANCEL

// lParam of a command given by a two-key command: as if Alt chose it.
constexpr uint32_t kKeyboardMenuCommand = 0x20000000u;

// WM_COMMAND (code, lParam) posted to the frame, or posted or sent to the view.
void PostFrameCommandOf(EditingWindow* window, uint32_t code, uint32_t lParam);
void PostViewCommand(EditingWindow* window, uint32_t code);
void SendViewCommand(EditingWindow* window, uint32_t code);
// Hands the key message being handled, unchanged, to the window's log
// window when that shows a text (a window with a log scrolls it by the
// cursor keys rather than its own view).
void SendKeyToLogWindow(EditingWindow* window);
// Gives the window's view the keyboard focus.
void FocusView(EditingWindow* window);
// Opens the sub-menu `item` of the frame's menu `menu` by keyboard (the
// frame gets its menu back first when it has none).
void OpenFrameSubMenu(EditingWindow* window, char menu, char item);

// A message sent or posted to one of the window's tool windows (an index
// into ToolWindows); nothing when that tool window is closed. The answer of
// a sent message, 0 for a post or a closed tool.
intptr_t SendToolMessage(EditingWindow* window, int tool, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostToolMessage(EditingWindow* window, int tool, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Marks the part of the view that the tool window covers for a repaint
// with erasing; nothing when that tool window is closed.
void InvalidateViewUnderTool(EditingWindow* window, int tool);
// Sets the caption of the window's frame.
void SetFrameCaption(EditingWindow* window, const char* text);
// Tells an open QuickZoom window that the view scrolled or zoomed.
inline void TellQuickZoom(EditingWindow* window) {
    PostToolMessage(window, kQuickZoomWindow, kMsgCommand, kCmdQuickZoomUpdate, 0);
}

// ---- The native build's record of what was asked.
struct WindowPost {
    enum Kind { kFrameCommand, kViewPost, kViewSend, kSubMenu, kToolSend, kToolPost, kUnderTool, kFocusView, kLogKey } kind;
    uint32_t code;     // the CommandCode, or a tool's message
    uint32_t lParam;
    int tool;          // ToolWindows index of a tool message
    uintptr_t wParam;  // of a tool message
};
std::vector<WindowPost>& RecordedWindowPosts();
// The last caption given to a frame.
std::string& RecordedFrameCaption();
