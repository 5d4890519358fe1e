// The native build's window system for the graphic window: records what the
// key and mouse logic asked for.
#include "graphic/windowposts.h"

// One list for the whole process, appended to in call order. Nothing here empties it; a caller
// does that through the reference.
std::vector<WindowPost>& RecordedWindowPosts() {
    static std::vector<WindowPost> posts;
    return posts;
}

void PostFrameCommandOf(EditingWindow*, uint32_t code, uint32_t lParam) {
    RecordedWindowPosts().push_back({WindowPost::kFrameCommand, code, lParam});
}
void PostViewCommand(EditingWindow*, uint32_t code) { RecordedWindowPosts().push_back({WindowPost::kViewPost, code, 0}); }
void SendViewCommand(EditingWindow*, uint32_t code) { RecordedWindowPosts().push_back({WindowPost::kViewSend, code, 0}); }
void OpenFrameSubMenu(EditingWindow*, char menu, char item) {
    // The menu letter goes to bits 8 to 15 and the item to the low byte: 'F' and 'S' give 0x4653.
    // The casts to uint8_t keep a negative char from spreading its sign over the upper bits.
    RecordedWindowPosts().push_back({WindowPost::kSubMenu, uint32_t(uint8_t(menu)) << 8 | uint8_t(item), 0});
}

intptr_t SendToolMessage(EditingWindow* window, int tool, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The range is tested before the index is used. A tool without a window records nothing, and
    // since the answer is 0 either way, only the record shows whether the message went out.
    if (tool < 0 || tool >= kToolWindowCount || !window->ToolWindows[tool]) return 0;
    RecordedWindowPosts().push_back({WindowPost::kToolSend, message, uint32_t(lParam), tool, wParam});
    return 0;
}
void PostToolMessage(EditingWindow* window, int tool, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (tool < 0 || tool >= kToolWindowCount || !window->ToolWindows[tool]) return;
    RecordedWindowPosts().push_back({WindowPost::kToolPost, message, uint32_t(lParam), tool, wParam});
}
void InvalidateViewUnderTool(EditingWindow* window, int tool) {
    if (tool < 0 || tool >= kToolWindowCount || !window->ToolWindows[tool]) return;
    RecordedWindowPosts().push_back({WindowPost::kUnderTool, 0, 0, tool, 0});
}
void FocusView(EditingWindow*) { RecordedWindowPosts().push_back({WindowPost::kFocusView, 0, 0, 0, 0}); }
void SendKeyToLogWindow(EditingWindow*) { RecordedWindowPosts().push_back({WindowPost::kLogKey, 0, 0, 0, 0}); }

std::string& RecordedFrameCaption() {
    static std::string caption;
    return caption;
}
// A null text becomes an empty caption, because a std::string must not be assigned a null pointer.
void SetFrameCaption(EditingWindow*, const char* text) { RecordedFrameCaption() = text ? text : ""; }
