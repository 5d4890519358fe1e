// XorDrawDragMarks: inverted outlines as drag feedback.
#include "dialogs/win32/dragmarks.h"

#include <commctrl.h>

#include "core/sound.h"

namespace {

// Marks a drop place in a list by inverting screen pixels along a rectangle, so that drawing the
// same rectangle again erases it. BeginListDragMarks draws the first marks and MoveListDragMarks
// moves them. What is on the screen is known only from the caller's marks and markRow, which must
// therefore match it at each call. Erasing the last marks and releasing the mouse are left to the
// caller.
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
    // The pen must be out of the device context before it can be deleted.
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
    ReleaseDC(window, dc);
}

int MoveListDragMarks(HWND list, POINT p, int scrollStep, int half, int offset, RECT* marks, int* markRow) {
    RECT client, header = {};
    GetClientRect(list, &client);
    if (HWND h = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0))) GetWindowRect(h, &header);
    const int rowsTop = header.bottom - header.top;
    const int scroll = p.y < rowsTop ? -scrollStep : p.y >= client.bottom ? scrollStep : 0;
    if (scroll) {
        // Scrolling moves the pixels, marks included, so the marks come off first; UpdateWindow
        // paints the uncovered rows before they are inverted again.
        XorDrawDragMarks(list, marks, nullptr);
        SendMessageA(list, LVM_SCROLL, 0, scroll);
        UpdateWindow(list);
        XorDrawDragMarks(list, marks, nullptr);
        // The point is pulled back to the edge row, so the hit test below finds a row although the
        // pointer is outside.
        p.y = scroll < 0 ? rowsTop : client.bottom - 1;
    }
    LVHITTESTINFO hit = {};
    hit.pt = {2, p.y};
    const int row = int(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row < 0) return -1;
    RECT bounds = {};
    // LVM_GETITEMRECT reads the wanted part from left, then overwrites the whole rectangle.
    bounds.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&bounds));
    const int top = bounds.top + offset;
    RECT moved = {1, top, client.right - 2, top + 2 * half};
    if (row == *markRow && EqualRect(&moved, marks)) return row;
    // One call erases the old marks and draws the new ones.
    XorDrawDragMarks(list, marks, &moved);
    *marks = moved;
    *markRow = row;
    return row;
}

RECT BeginListDragMarks(HWND dialog, HWND list, int half) {
    SetCapture(dialog);
    if (HCURSOR drag = LoadCursorA(GetModuleHandleA(nullptr), "Drag")) SetCursor(drag);
    PlayPeep();
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(list, &p);
    RECT client;
    GetClientRect(list, &client);
    const RECT marks = {1, p.y - half, client.right - 2, p.y + half};
    XorDrawDragMarks(list, &marks, nullptr);
    return marks;
}
