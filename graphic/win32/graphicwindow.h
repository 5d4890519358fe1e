// The window procedure of the view child window of every graphic editor
// ("QuorPcb", "QuorSch" ...): it turns mouse, wheel, key, paint and timer
// messages into the graphic window's interaction (cross-hair, click steps,
// carried items, zoom and pan, keys) and menu commands into calls of the
// command dispatcher. The view finds its EditingWindow as the user data of
// its parent, the frame.
#pragma once

#include <windows.h>

#include "core/editwindow.h"

// The key message the view is handling, for a key that goes on to the log
// window as it came; message 0 outside key messages.
struct KeyMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
extern KeyMessage CurrentKeyMessage;

// The repaint message of the system, handled as WM_PAINT.
constexpr UINT kRepaintMessage = 4444;

LRESULT CALLBACK GraphicWindowProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// One repeat of a key message of the view: the key code comes from lParam
// alone (GraphicKeyCodeFromScan) and goes to GraphicKeyCode; the message
// stays in CurrentKeyMessage meanwhile, for a key that goes on to the log
// window as it came. 0.
int GraphicKeyCommand(EditingWindow* window, UINT message, WPARAM wParam, LPARAM lParam);

// Paints the view: the client rectangle taken anew (the drawing kept at its
// place on the screen when the size changed), the document rendered, the
// cross-hair drawn when a scroll left it to this paint. 0.
int PaintGraphicWindow(EditingWindow* window);
