// XorDrawDragMarks: inverted outlines as drag feedback.
#include "dialogs/win32/dragmarks.h"

namespace {

void DrawOutline(HDC dc, const RECT& r) {
    POINT corners[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    Polyline(dc, corners, 5);
    GdiFlush();
}

}  // namespace

void XorDrawDragMarks(HWND window, const RECT* first, const RECT* second) {
    GdiFlush();
    Sleep(10);
    HDC dc = GetDC(window);
    if (!dc) return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    int oldMode = SetROP2(dc, R2_NOT);
    if (first) DrawOutline(dc, *first);
    if (second) DrawOutline(dc, *second);
    if (oldMode) SetROP2(dc, oldMode);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
    ReleaseDC(window, dc);
}
