// The tab control behind the file tabs: tabs inserted, deleted and selected,
// hit tests for the drag, the floating tab that follows a drag, the frame's
// notifications of the bar (selection, tips) and the subclass that feeds
// its mouse messages to DragFileTab.
#include "shell/win32/filetabs.h"

#include <cstring>
#include <string>

#include "resources/statustip.rh"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/optionsettings.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

namespace {

// Wraps the messages of a Win32 tab control in small functions that take a WindowHandle and a tab
// index, so callers need no Win32 types. Mouse input enters through TabBarSubclass, which turns it
// into TabMouseEvents for DragFileTab; the label shown during a drag is kept in floatingTab,
// shared by the show, move and hide functions. Notifications arrive from the frame through
// HandleFileTabNotify, which maps the selected tab to its document. HookFileTabBar needs an
// existing bar, and the EditingWindow must outlive that bar, because the subclass keeps a bare
// pointer to it.
constexpr uint32_t kTipOption = 0x4000;   // "Display Pop-up File Information"
const COLORREF kDragLabelColour = RGB(187, 204, 221);

// At most one label exists at a time; null means that none is shown, and MoveTabDragImage then
// does nothing.
HWND floatingTab = nullptr;
std::string tipText;   // the last tip: the tool-tip control reads it after the notification

HWND Bar(WindowHandle bar) { return Hwnd(bar); }

// The rectangle is relative to the bar's client area, so adding the client origin moves it without
// changing its size: with the origin at (100, 50), 10,2,90,22 becomes 110,52,190,72.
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
    // A subclass must be removed before its window is gone; the id 1 has to match the one given in
    // HookFileTabBar.
    case WM_NCDESTROY: RemoveWindowSubclass(bar, TabBarSubclass, 1); break;
    }
    if (kind >= 0) {
        // The coordinates are signed: a pointer five pixels left of the bar arrives as 0xFFFB and
        // must become -5, not 65531.
        TabMouseEvent event = {kind, short(LOWORD(lParam)), short(HIWORD(lParam)), (wParam & MK_LBUTTON) ? 1 : 0};
        DragFileTab(window, event);
    }
    // The control sees the mouse messages too, after the drag has had them, so its own selection
    // by click goes on working.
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

// Without the TCS_BUTTONS style, moving the focus also changes the selection and sends
// TCN_SELCHANGE to the parent, which TCM_SETCURSEL alone does not do.
void TabBarSelect(WindowHandle bar, int index) {
    SendMessageA(Bar(bar), TCM_SETCURFOCUS, WPARAM(index), 0);
    SendMessageA(Bar(bar), TCM_SETCURSEL, WPARAM(index), 0);
}

// Like TabBarSelect, but posted: the call returns before the selection changes, and the two
// messages are handled later in the order posted.
void TabBarPostSelect(WindowHandle bar, int index) {
    PostMessageA(Bar(bar), TCM_SETCURFOCUS, WPARAM(index), 0);
    PostMessageA(Bar(bar), TCM_SETCURSEL, WPARAM(index), 0);
}

void TabBarClearSelection(WindowHandle bar) { SendMessageA(Bar(bar), TCM_SETCURSEL, WPARAM(-1), 0); }

int TabBarText(WindowHandle bar, int index, char* buffer, size_t size) {
    if (size == 0) return 0;
    // Emptied first, so that a failed query leaves a terminated empty string.
    buffer[0] = 0;
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = int(size);
    return SendMessageA(Bar(bar), TCM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)) ? 1 : 0;
}

// Takes client coordinates of the bar and gives -1 when no tab lies under the point.
int TabBarHitTest(WindowHandle bar, int x, int y) {
    TCHITTESTINFO hit = {};
    hit.pt = POINT{x, y};
    return int(SendMessageA(Bar(bar), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

int TabBarItemRect(WindowHandle bar, int index, ScreenRect* rect) {
    RECT r;
    // On failure the caller's rectangle is left untouched.
    if (!SendMessageA(Bar(bar), TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r))) return 0;
    *rect = ScreenRect{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return 1;
}

// The floating tab is the "FileTabButton" dialog, shown over the tab without
// taking the activation from the frame.
void ShowTabDragImage(WindowHandle bar, const char* text, const ScreenRect& rect) {
    // Removes a label left from an earlier call, whose handle would otherwise be overwritten and
    // its window left behind.
    HideTabDragImage();
    RECT r = ScreenRectOfItem(Bar(bar), rect);
    HINSTANCE instance = AppInstance ? AppInstance : GetModuleHandleA(nullptr);
    floatingTab = CreateDialogParamA(instance, "FileTabButton", Bar(bar), FileTabButtonProc, 0);
    if (!floatingTab) return;
    SetDlgItemTextA(floatingTab, TABDRAG_LABEL, text);
    SetWindowPos(floatingTab, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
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
    if (!frame || !GetWindowRect(Hwnd(frame), &r)) return 0;
    *rect = ScreenRect{int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return 1;
}

// The record travels as the subclass's reference data. Calling this again with the same procedure
// and id only replaces that data and does not hook the bar twice.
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
        // The control has already changed its selection when TCN_SELCHANGE arrives, so the current
        // selection is the new tab.
        Cell* node = DataFileNodeOfTab(window, TabBarSelection(window->FileTabBar));
        if (node && node->link) ActivateDataFile(window, node->link);
        if (window->View) SetFocus(Hwnd(window->View));
        return 1;
    }
    if (header->hwndFrom == bar && header->code == NM_RCLICK) {
        POINT at;
        GetCursorPos(&at);
        // The hit test needs bar coordinates while the menu needs screen coordinates, so the point
        // is kept in both forms.
        POINT inBar = at;
        ScreenToClient(bar, &inBar);
        if (!RightClickFileTab(window, TabBarHitTest(window->FileTabBar, inBar.x, inBar.y))) return 1;
        if (window->View) SetFocus(Hwnd(window->View));
        HMENU menu = PopupMenus[kPopupFileTab];
        if (!menu) return 1;
        TabMenuText texts[kTabMenuStateItems];
        FileTabMenuTexts(window->ActiveDataFile, texts);
        // The menu handle is shared and keeps its last texts, so they are set again before each
        // opening; the command ids stay the same.
        for (const TabMenuText& item : texts)
            ModifyMenuA(menu, item.command, MF_BYCOMMAND | MF_STRING, item.command, item.text);
        // Without TPM_RETURNCMD the choice reaches the frame as WM_COMMAND. A click at (300, 40)
        // opens the menu centred on x 300 with its top at y 56.
        TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y + 16, 0, Hwnd(window->Frame), nullptr);
        *result = 1;   // the control's own right-click handling is not wanted
        return 1;
    }
    if (tips && header->hwndFrom == tips && header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        // The empty answer is set first, so that with the option off no tip appears.
        info->lpszText = nullptr;
        info->szText[0] = 0;
        if (!(window->OptionFlags & kTipOption)) return 1;
        tipText = FileInformationTip(window, int(header->idFrom));
        info->lpszText = tipText.data();
        return 1;
    }
    return 0;
}

INT_PTR CALLBACK FileTabButtonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:   // never takes input: the drag belongs to the tab bar
        SetWindowPos(GetDlgItem(dialog, TABDRAG_LABEL), nullptr, 4, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EnableWindow(dialog, FALSE);
        // FALSE keeps the dialog manager from setting the keyboard focus to a control of the
        // label.
        return FALSE;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(dialog, &client);
        HBRUSH brush = CreateSolidBrush(kDragLabelColour);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        // A dialog procedure's return value only says that the message was handled; the real
        // answer, 1 for an erased background, goes through DWLP_MSGRESULT.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != TABDRAG_LABEL) return FALSE;
        char text[260] = {};
        // Longer texts are cut to 259 characters and still terminated.
        GetWindowTextA(item->hwndItem, text, sizeof text);
        // A null oldFont means that no tab font was selected, so there is nothing to put back
        // afterwards.
        HGDIOBJ oldFont = SharedFontHandles[kTabFont] ? SelectObject(item->hDC, SharedFontHandles[kTabFont]) : nullptr;
        SetTextColor(item->hDC, RGB(0, 0, 0));
        SetBkMode(item->hDC, TRANSPARENT);
        TextOutA(item->hDC, item->rcItem.left, item->rcItem.top, text, int(std::strlen(text)));
        if (oldFont) SelectObject(item->hDC, oldFont);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
