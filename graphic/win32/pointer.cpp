// The system mouse pointer of the cross-hair: ShowCursor counts, ClipCursor,
// the invisible "Null" cursor and the arrow.
#include "graphic/pointer.h"

#include <windows.h>

FakePointer& FakeSystemPointer() {
    static FakePointer unused = {};   // the real pointer is the system's
    return unused;
}

void HideSystemPointer() {
    while (ShowCursor(FALSE) >= 0) {
    }
    ShowCursor(FALSE);
    static HCURSOR none = LoadCursorA(GetModuleHandleA(nullptr), "Null");
    SetCursor(none);
}

void ShowSystemPointer() {
    while (ShowCursor(TRUE) < 0) {
    }
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}

void ClipSystemPointer(const ScreenRect& rect) {
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    ClipCursor(&r);
}
void FreeSystemPointer() { ClipCursor(nullptr); }

ScreenRect SystemPointerClip() {
    RECT r = {};
    GetClipCursor(&r);
    return {r.left, r.top, r.right, r.bottom};
}

ScreenPoint SystemPointerPosition() {
    POINT p = {};
    GetCursorPos(&p);
    return {p.x, p.y};
}

void SetSystemPointerPosition(ScreenPoint p) { SetCursorPos(p.x, p.y); }
