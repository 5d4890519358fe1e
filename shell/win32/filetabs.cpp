// The tab control behind the file tabs: tabs inserted, deleted and selected,
// hit tests for the drag, the floating tab that follows a drag, the frame's
// notifications of the bar (selection, tips) and the subclass that feeds
// its mouse messages to DragFileTab.
#include "shell/win32/filetabs.h"

#include <cstring>
#include <string>

#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/win32/quicklaunch.h"

namespace {

constexpr uint32_t kTipOption = 0x4000;   // "Display Pop-up File Information"

HWND floatingTab = nullptr;
std::string tipText;   // the last tip: the tool-tip control reads it after the notification

HWND Bar(WindowHandle bar) { return HwndOf(bar); }

RECT ScreenRectOfItem(HWND bar, const ScreenRect& rect) {
    POINT origin = {0, 0};
    ClientToScreen(bar, &origin);
    return RECT{origin.x + rect.left, origin.y + rect.top, origin.x + rect.right, origin.y + rect.bottom};
}

LRESULT CALLBACK TabBarSubclass(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* window = reinterpret_cast<EditingWindow*>(data);
    int kind = -1;
    switch (message) {
    case WM_LBUTTONDOWN: kind = kTabMouseLeftDown; break;
    case WM_MOUSEMOVE: kind = kTabMouseMove; break;
    case WM_LBUTTONUP: kind = kTabMouseLeftUp; break;
    case WM_RBUTTONDOWN: kind = kTabMouseRightDown; break;
    case WM_RBUTTONUP: kind = kTabMouseRightUp; break;
    case WM_NCDESTROY: RemoveWindowSubclass(bar, TabBarSubclass, 1); break;
    }
    if (kind >= 0) {
        TabMouseEvent event = {kind, short(LOWORD(lParam)), short(HIWORD(lParam)), (wParam & MK_LBUTTON) ? 1 : 0};
        DragFileTab(window, event);
    }
    return DefSubclassProc(bar, message, wParam, lParam);
}

}  // namespace

int TabBarCount(WindowHandle bar) { return int(SendMessageA(Bar(bar), TCM_GETITEMCOUNT, 0, 0)); }

int TabBarInsert(WindowHandle bar, int index, const char* text) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text);
    return int(SendMessageA(Bar(bar), TCM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
}

int TabBarDelete(WindowHandle bar, int index) { return int(SendMessageA(Bar(bar), TCM_DELETEITEM, WPARAM(index), 0)); }
void TabBarDeleteAll(WindowHandle bar) { SendMessageA(Bar(bar), TCM_DELETEALLITEMS, 0, 0); }
int TabBarSelection(WindowHandle bar) { return int(SendMessageA(Bar(bar), TCM_GETCURSEL, 0, 0)); }

void TabBarSelect(WindowHandle bar, int index) {
    SendMessageA(Bar(bar), TCM_SETCURFOCUS, WPARAM(index), 0);
    SendMessageA(Bar(bar), TCM_SETCURSEL, WPARAM(index), 0);
}

void TabBarPostSelect(WindowHandle bar, int index) {
    PostMessageA(Bar(bar), TCM_SETCURFOCUS, WPARAM(index), 0);
    PostMessageA(Bar(bar), TCM_SETCURSEL, WPARAM(index), 0);
}

void TabBarClearSelection(WindowHandle bar) { SendMessageA(Bar(bar), TCM_SETCURSEL, WPARAM(-1), 0); }

int TabBarText(WindowHandle bar, int index, char* buffer, size_t size) {
    if (size == 0) return 0;
    buffer[0] = 0;
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = int(size);
    return SendMessageA(Bar(bar), TCM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)) ? 1 : 0;
}

int TabBarHitTest(WindowHandle bar, int x, int y) {
    TCHITTESTINFO hit = {};
    hit.pt = POINT{x, y};
    return int(SendMessageA(Bar(bar), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

int TabBarItemRect(WindowHandle bar, int index, ScreenRect* rect) {
    RECT r;
    if (!SendMessageA(Bar(bar), TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r))) return 0;
    *rect = ScreenRect{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return 1;
}

// The floating tab is a bordered pop-up with the tab's text, shown without
// taking the activation from the frame.
void ShowTabDragImage(WindowHandle bar, const char* text, const ScreenRect& rect) {
    HideTabDragImage();
    RECT r = ScreenRectOfItem(Bar(bar), rect);
    floatingTab = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, "STATIC", text,
                                  WS_POPUP | WS_BORDER | SS_CENTER | SS_CENTERIMAGE, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, Bar(bar), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!floatingTab) return;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(Bar(bar), WM_GETFONT, 0, 0)))
        SendMessageA(floatingTab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowPos(floatingTab, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void MoveTabDragImage(WindowHandle bar, const ScreenRect& rect) {
    if (!floatingTab) return;
    RECT r = ScreenRectOfItem(Bar(bar), rect);
    SetWindowPos(floatingTab, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HideTabDragImage() {
    if (floatingTab) DestroyWindow(floatingTab);
    floatingTab = nullptr;
}

int FrameScreenRect(WindowHandle frame, ScreenRect* rect) {
    RECT r;
    if (!frame || !GetWindowRect(HwndOf(frame), &r)) return 0;
    *rect = ScreenRect{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return 1;
}

void HookFileTabBar(EditingWindow* window) {
    if (window && window->FileTabBar)
        SetWindowSubclass(Bar(window->FileTabBar), TabBarSubclass, 1, reinterpret_cast<DWORD_PTR>(window));
}

int HandleFileTabNotify(EditingWindow* window, NMHDR* header, LRESULT* result) {
    if (!window || !window->FileTabBar || !header) return 0;
    HWND bar = Bar(window->FileTabBar);
    HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TCM_GETTOOLTIPS, 0, 0));
    *result = 0;
    if (header->hwndFrom == bar && header->code == TCN_SELCHANGE) {
        Cell* node = DataFileNodeOfTab(window, TabBarSelection(window->FileTabBar));
        if (node && node->link) ActivateDataFile(window, node->link);
        if (window->View) SetFocus(HwndOf(window->View));
        return 1;
    }
    if (tips && header->hwndFrom == tips && header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        info->lpszText = nullptr;
        info->szText[0] = 0;
        if (!(window->OptionFlags & kTipOption)) return 1;
        tipText = FileInformationTip(window, int(header->idFrom));
        info->lpszText = tipText.data();
        return 1;
    }
    return 0;
}
