// The frame's share of showing a document on Windows: its title, a view made
// anew for a changed editor kind, the layout and the repaint.
#include <windows.h>

#include "shell/documents.h"
#include "shell/win32/openclose.h"
#include "shell/win32/quicklaunch.h"
#include "text/textviewcalls.h"

void ShowDocumentInFrame(EditingWindow* window, const char* title, int kindChanged, int relayout) {
    if (!window || !window->Frame) return;
    HWND frame = Hwnd(window->Frame);
    if (kindChanged) CreateEditorView(window);
    else if (window->View && EditorKindOf(window) == kEditorText) ShowTextScrolled(window);   // another text in the same view
    if (window->SubWindowMark == kEditingWindowMark) SetWindowTextA(frame, title);
    if (relayout) {
        RECT client;
        GetClientRect(frame, &client);
        PostMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    if (window->View) InvalidateRect(Hwnd(window->View), nullptr, FALSE);
    if (window->StatusBar) InvalidateRect(Hwnd(window->StatusBar), nullptr, FALSE);
}
