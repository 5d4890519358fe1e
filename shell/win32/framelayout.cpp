// The frame's children moved to their places for the frame's client size.
#include "shell/win32/framelayout.h"

#include "core/datafile.h"
#include "render/repaint.h"
#include "shell/framelayout.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/statustools.h"

// Fits the frame's bars and view into its client area. The tab bar and status bar are first sent
// WM_SIZE so that they size themselves; the heights read back afterwards go into
// LayoutFrameChildren, whose rectangles place the tab bar and the view. A bar that is missing
// counts as height 0, so the view takes over its room.
int WindowHeight(HWND window) {
    RECT r;
    return window && GetWindowRect(window, &r) ? int(r.bottom - r.top) : 0;
}

void LayoutFrame(EditingWindow* window) {
    HWND frame = Hwnd(window->Frame);
    int tabHeight = 0, statusHeight = 0;
    if (window->FileTabBar) {
        SendMessageA(Hwnd(window->FileTabBar), WM_SIZE, SIZE_RESTORED, 0);
        tabHeight = WindowHeight(Hwnd(window->FileTabBar));
    }
    if (window->StatusBar) {
        SendMessageA(Hwnd(window->StatusBar), WM_SIZE, 0, 0);
        statusHeight = WindowHeight(Hwnd(window->StatusBar));
        LayoutStatusBar(window);
    }
    RECT client;
    GetClientRect(frame, &client);
    FrameLayout layout = LayoutFrameChildren(client.right, client.bottom, tabHeight, statusHeight);
    if (window->FileTabBar)
        MoveWindow(Hwnd(window->FileTabBar), 0, 0, layout.tabBar.right, layout.tabBar.bottom, TRUE);
    if (window->View) {
        HWND view = Hwnd(window->View);
        // MoveWindow wants a height, not a bottom edge: a view from 24 to 500 is passed 476.
        MoveWindow(view, 0, layout.view.top, layout.view.right, layout.view.bottom - layout.view.top, TRUE);
        // A shrunk view gets no paint of its own: one still fitted is drawn
        // again, fitted to its new size.
        RECT viewClient;
        if (EditorKindOf(window) != kEditorText && GetClientRect(view, &viewClient) &&
            RefitResizedView(window, viewClient.right, viewClient.bottom))
            InvalidateRect(view, nullptr, FALSE);
        if (!window->ActiveDataFile) InvalidateRect(view, nullptr, FALSE);
        if (!window->ActiveDataFile && EditorKindOf(window) != kEditorText) PostMessageA(view, WM_PAINT, 0, 0);
    }
}
