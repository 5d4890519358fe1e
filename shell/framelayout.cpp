// The frame's children laid out for a client size; the minimum frame size.
#include "shell/framelayout.h"

// Works out frame geometry by arithmetic alone, leaving it to the caller to move any window.
FrameLayout LayoutFrameChildren(int width, int height, int tabHeight, int statusHeight) {
    FrameLayout layout;
    layout.tabBar = {0, 0, width, tabHeight};
    int viewHeight = height - tabHeight - statusHeight;
    // Height 40 with bars of 30 and 20 would give -10; at 0 the view's bottom equals its top, 30.
    if (viewHeight < 0) viewHeight = 0;
    layout.view = {0, tabHeight, width, tabHeight + viewHeight};
    return layout;
}

int ClampSizingRect(ScreenRect* rect) {
    int changed = 0;
    if (rect->right - rect->left < kFrameMinimumWidth) {
        rect->right = rect->left + kFrameMinimumWidth;
        changed = 1;
    }
    if (rect->bottom - rect->top < kFrameMinimumHeight) {
        rect->bottom = rect->top + kFrameMinimumHeight;
        changed = 1;
    }
    return changed;
}
