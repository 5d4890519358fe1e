// Message boxes on Windows: MessageBoxA with the program's own style bits.
#include "platform/messagebox.h"

#include <windows.h>

namespace {

// A box disables only its owner. Callers name the editing window's frame (or
// a preview pane inside a dialog), but while a dialog of that frame is the
// active window the user's clicks go to the dialog, which would stay live
// under the box and could run its commands, even end itself, before the code
// that showed the box has finished. The active window of the same program
// window family owns the box instead. A pane names its dialog: a box
// disables the child it is given rather than the dialog around it, and the
// dialog is not always the active window yet when the box comes up.
HWND BoxOwner(HWND named) {
    if (!named) return nullptr;
    if (HWND root = GetAncestor(named, GA_ROOT)) named = root;
    HWND active = GetActiveWindow();
    if (active && active != named && IsWindowEnabled(active) &&
        GetAncestor(active, GA_ROOTOWNER) == GetAncestor(named, GA_ROOTOWNER))
        return active;
    return named;
}

}  // namespace

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned style) {
    return MessageBoxA(BoxOwner(static_cast<HWND>(owner)), text ? text : "", caption ? caption : "", style);
}
