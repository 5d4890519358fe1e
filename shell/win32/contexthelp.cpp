// ContextHelpProc and MenuHelpProc: the two help windows. They find the
// control or menu item, ask contexthelp.cpp for the text and its lines, and
// draw them; the title and the wrapped text live in the windows' statics,
// where the owner drawing reads them.
#include "shell/win32/contexthelp.h"

#include <string>
#include <vector>

#include "core/programstate.h"
#include "resources/dialogbuttons.rh"
#include "resources/statustip.rh"
#include "shell/contexthelp.h"
#include "shell/monitors.h"
#include "shell/quicklaunch.h"
#include "shell/resourcetext.h"
#include "shell/win32/quicklaunch.h"

namespace {

// Shows help in two borderline passive windows, one for dialog controls and one for menu items,
// and answers tooltip requests from the same help list. Both windows are driven by WM_TIMER: the
// hover window asks HoverHelpTick what to do with the current mouse position, while the menu
// window counts down in its own variables. Showing a tip wraps its text into a static control,
// sizes the window by the number of lines and places it on the right monitor; WM_DRAWITEM later
// reads the text back and paints it.
constexpr int kJustifyLimit = 24;   // pixels of spare width a blank may take

// Holds the registered dialogs and the hover timing. It is cleared when the hover window is
// created, so dialogs have to register after that.
HoverHelpState HoverState;
int MenuHelpItem = 0;
// Zero means idle, a negative value counts timer ticks up to showing the tip, and a positive one
// counts the ticks it stays visible.
int MenuHelpCountdown = 0;
int MenuHelpItemRect[4] = {0, 0, 0, 0};

int BaseHeight() { return HIWORD(GetDialogBaseUnits()); }

// Falls back to the first monitor when the point lies on none, and to the primary screen's size
// when the table is empty.
ScreenRect MonitorAround(int x, int y) {
    int m = FindMonitorAt(x, y);
    if (m < 0 && MonitorTable.count > 0) m = 0;
    if (m >= 0) return MonitorTable.entries[m].rect;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Wraps the text to the window's client width in the window's font and
// stores the lines (with their ending characters) in the text static.
int SetWrappedText(HWND window, const std::string& text) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    // Widths are measured per single byte, 0 to 255, with the window's font selected; the previous
    // font goes back before the device context is released.
    int widths[256] = {};
    GetCharWidth32A(dc, 0, 255, widths);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT item;
    GetWindowRect(GetDlgItem(window, HELP_TEXT), &item);
    int width = item.right - item.left;
    // A text item wider than the client area, or without a width, gives way to the client width.
    if (width > client.right || width <= 0) width = client.right;
    std::vector<std::string> lines = WrapHelpText(text, width, widths);
    std::string joined;
    // The lines keep their ending characters, and DrawHelpLines needs these to tell wrapped lines
    // from forced ones.
    for (const std::string& line : lines) joined += line;
    SetDlgItemTextA(window, HELP_TEXT, joined.c_str());
    return int(lines.size());
}

// Draws the text static's lines: wrapped lines with blanks are justified to
// the item's width, forced and last lines are not.
void DrawHelpLines(const DRAWITEMSTRUCT* draw) {
    char buffer[8192];
    GetWindowTextA(draw->hwndItem, buffer, sizeof buffer);
    HDC dc = draw->hDC;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    int width = draw->rcItem.right - draw->rcItem.left;
    int y = draw->rcItem.top;
    const char* p = buffer;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\n' && *end != '\r') end++;
        // An empty line draws nothing but still moves y down by one row.
        int n = int(end - p);
        if (n > 0) {
            int blanks = 0;
            for (int i = 0; i < n; i++) blanks += p[i] == ' ';
            SIZE size;
            GetTextExtentPoint32A(dc, p, n, &size);
            int spare = width - size.cx;
            // Only a line ended by a line feed is stretched. With 30 spare pixels and 5 blanks
            // each blank grows by 6; with 99 spare and 4 blanks the share is 24, which reaches the
            // limit, so the line stays ragged.
            if (*end == '\n' && blanks > 0 && spare > 0 && spare / blanks < kJustifyLimit)
                SetTextJustification(dc, spare, blanks);
            TextOutA(dc, draw->rcItem.left, y, p, n);
            // The setting stays in the device context, and the next line would be measured and
            // drawn with it if it were not reset.
            SetTextJustification(dc, 0, 0);
        }
        y += BaseHeight();
        // Steps over exactly one ending character, so a carriage return followed by a line feed
        // would count as two lines.
        p = *end ? end + 1 : end;
    }
}

void DrawTitle(const DRAWITEMSTRUCT* draw) {
    char title[512];
    GetWindowTextA(draw->hwndItem, title, sizeof title);
    SetBkMode(draw->hDC, TRANSPARENT);
    SetTextColor(draw->hDC, RGB(0, 0, 255));
    RECT r = draw->rcItem;
    // DT_NOPREFIX prints an ampersand as it is instead of underlining the next letter.
    DrawTextA(draw->hDC, title, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool IsRegistered(HWND dialog) {
    for (const void* d : HoverState.dialogs)
        if (d && d == dialog) return true;
    return false;
}

// The text of the tab or the column header under the point, for the key.
std::string ControlExtension(HWND control, POINT p, int* id) {
    // Recognises tab controls and list views by class name. For these the id is set to 0, so the
    // help is looked up by the text found; other controls keep their id and get an empty
    // extension.
    char className[64] = {};
    GetClassNameA(control, className, sizeof className);
    POINT local = p;
    ScreenToClient(control, &local);
    char text[33] = {};
    if (lstrcmpiA(className, "SysTabControl32") == 0) {
        TCHITTESTINFO hit = {local, 0};
        LRESULT tab = SendMessageA(control, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // When the point is on no tab, for instance on the page below, the selected tab is used.
        if (tab < 0) tab = SendMessageA(control, TCM_GETCURSEL, 0, 0);
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(control, TCM_GETITEMA, WPARAM(tab), reinterpret_cast<LPARAM>(&item));
        *id = 0;
        return text;
    }
    if (lstrcmpiA(className, "SysListView32") == 0) {
        POINT origin = {0, 0};
        SendMessageA(control, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&origin));
        // Starts at the first item's left edge, which moves with horizontal scrolling, and adds
        // widths until the point is passed. With an origin of 0, widths 50 and 80 and the point at
        // 60, column 0 ends at 50 and column 1 at 130, so column 1 is chosen. A width of 0 ends
        // the search.
        int x = origin.x, column = 0;
        for (; column < 64; column++) {
            int w = int(SendMessageA(control, LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
            if (w <= 0 || local.x < x + w) break;
            x += w;
        }
        LVCOLUMNA c = {};
        c.mask = LVCF_TEXT;
        c.pszText = text;
        c.cchTextMax = sizeof text;
        SendMessageA(control, LVM_GETCOLUMNA, WPARAM(column), reinterpret_cast<LPARAM>(&c));
        *id = 0;
        return text;
    }
    return "";
}

// Looks for help at the point and shows the tip; answers its line count, 0
// when there is nothing to show.
int ShowHoverTip(HWND window, POINT p) {
    HWND under = WindowFromPoint(p);
    HWND dialog = nullptr, control = nullptr;
    // WindowFromPoint passes over disabled controls and reports the dialog instead, so the
    // children are searched by rectangle and these can have a tip too.
    if (under && IsRegistered(under)) {
        dialog = under;
        std::vector<HWND> children;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
        // The search runs from the bottom of the z order, so where visible children overlap the
        // lowest one is taken.
        for (auto it = children.rbegin(); it != children.rend() && !control; ++it) {
            RECT r;
            if (IsWindowVisible(*it) && GetWindowRect(*it, &r) && PtInRect(&r, p)) control = *it;
        }
    } else if (under) {
        // Here the point is on a child window, which may be nested at any depth, so it is matched
        // to the registered dialog that contains it.
        for (const void* d : HoverState.dialogs)
            if (d && IsChild(HWND(d), under)) {
                dialog = HWND(d);
                control = under;
                break;
            }
    }
    if (!dialog || !control || IsDlgButtonChecked(dialog, DLG_HIDE_HELP_TIPS) == BST_CHECKED) return 0;
    // A label without an id has -1 from a DIALOGEX template (0xFFFF from
    // an older one): it explains nothing and gets no tip.
    int id = GetDlgCtrlID(control);
    // The mask makes one test serve both forms, because -1 and 0xFFFF have the same low 16 bits.
    if (id == 0 || (id & 0xFFFF) == 0xFFFF) return 0;
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    std::string extension = ControlExtension(control, p, &id);
    HelpEntry entry = HoverHelpFor(&ContextHelpList, caption, extension, id);
    SetDlgItemTextA(window, HELP_TITLE, entry.title.c_str());
    int lines = SetWrappedText(window, entry.text);
    RECT r;
    GetWindowRect(window, &r);
    // Two rows are added to the text for the title and spacing: 3 lines at a base height of 16
    // make 80 pixels.
    int width = r.right - r.left, height = (lines + 2) * BaseHeight();
    ScreenPoint at = PlaceHoverTip({p.x, p.y}, width, height, MonitorAround(p.x, p.y));
    // The tip goes on top without being activated, so the dialog below keeps the keyboard focus.
    SetWindowPos(window, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_NOREDRAW);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
    return lines;
}

// Tells whether a mouse button, Shift, Ctrl or Alt is down at this moment; the high bit of
// GetAsyncKeyState carries that.
bool Held() {
    const int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int k : keys)
        if (GetAsyncKeyState(k) & 0x8000) return true;
    return false;
}

INT_PTR EraseInfoBackground(HWND window, HDC dc) {
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
    return TRUE;
}

}  // namespace

// The hover help window. Dialogs join and leave through HELP_REGISTER and HELP_UNREGISTER with
// their handle in lParam, and either command hides a tip that is showing.
INT_PTR CALLBACK ContextHelpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        HoverState = {};
        ContextHelpWindow = HandleOf(window);
        // A disabled window takes no mouse input and WindowFromPoint ignores it, so the tip never
        // hides the control it explains from the lookup.
        EnableWindow(window, FALSE);
        return FALSE;
    case WM_COMMAND:
        if (wParam == HELP_REGISTER || wParam == HELP_UNREGISTER) {
            if (wParam == HELP_REGISTER) RegisterHoverDialog(&HoverState, reinterpret_cast<HWND>(lParam));
            else UnregisterHoverDialog(&HoverState, reinterpret_cast<HWND>(lParam));
            ShowWindow(window, SW_HIDE);
        } else if (LOWORD(wParam) == IDCANCEL) {
            // The shared handle is cleared before the window goes, so code run during destruction
            // does not find a dying window.
            ContextHelpWindow = nullptr;
            DestroyWindow(window);
        }
        return TRUE;
    case WM_TIMER: {
        POINT p = {0, 0};
        GetCursorPos(&p);
        switch (HoverHelpTick(&HoverState, {p.x, p.y}, Held())) {
        case kHoverHide: ShowWindow(window, SW_HIDE); break;
        case kHoverShow:
            // The state is told of a tip only when one really appeared, and is given its line
            // count.
            if (int lines = ShowHoverTip(window, p)) HoverTipShown(&HoverState, lines);
            break;
        case kHoverNothing: break;
        }
        return TRUE;
    }
    case WM_ERASEBKGND: return EraseInfoBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlID == HELP_TITLE) DrawTitle(draw);
        else if (draw->CtlID == HELP_TEXT) DrawHelpLines(draw);
        return TRUE;
    }
    default: return FALSE;
    }
}

// The menu help window. A new item hides the old tip and arms the countdown, and the timer does
// the showing and hiding.
INT_PTR CALLBACK MenuHelpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        MenuHelpWindow = HandleOf(window);
        MenuHelpItem = MenuHelpCountdown = 0;
        EnableWindow(window, FALSE);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            MenuHelpItem = MenuHelpCountdown = 0;
            MenuHelpWindow = nullptr;
            DestroyWindow(window);
        } else if (wParam == HELP_REGISTER || wParam == HELP_UNREGISTER) {
            MenuHelpItem = MenuHelpCountdown = 0;
            ShowWindow(window, SW_HIDE);
        }
        return TRUE;
    case HELP_MENU_ITEM_MESSAGE: {
        MenuHelpItem = int(lParam);
        ShowWindow(window, SW_HIDE);
        MenuHelpCountdown = 0;
        // The rectangle is copied because the timer uses it after the sender's array may be gone.
        // A null pointer keeps the previous rectangle, and item 0 leaves the countdown idle.
        if (const int* place = reinterpret_cast<const int*>(wParam))
            for (int i = 0; i < 4; i++) MenuHelpItemRect[i] = place[i];
        if (MenuHelpItem) MenuHelpCountdown = -1;
        return TRUE;
    }
    case WM_TIMER:
        if (!MenuHelpItem || !MenuHelpCountdown) return TRUE;
        if (MenuHelpCountdown < 0) {
            // Armed at -1, the count reaches 0 on the first tick and the tip appears then; a lower
            // starting value would add one tick of delay per step.
            if (++MenuHelpCountdown < 0) return TRUE;
            int lines = SetWrappedText(window, MenuHelpText(&ContextHelpList, MenuHelpItem));
            RECT r;
            GetWindowRect(window, &r);
            // There is no title here, so only one row is added to the text.
            int width = r.right - r.left, height = (lines + 1) * BaseHeight();
            // The monitor is looked up just to the right of the item: left edge 100 plus width 150
            // plus 6 gives 256.
            ScreenRect monitor = MonitorAround(MenuHelpItemRect[0] + MenuHelpItemRect[2] + 6, MenuHelpItemRect[1]);
            ScreenPoint at = PlaceMenuHelp(MenuHelpItemRect, width, height, monitor);
            SetWindowPos(window, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
            InvalidateRect(window, nullptr, TRUE);
            // Longer texts stay longer, by a fixed number of ticks for each line.
            MenuHelpCountdown = lines * kMenuHelpTicksPerLine;
        } else if (--MenuHelpCountdown == 0) {
            MenuHelpItem = 0;
            ShowWindow(window, SW_HIDE);
        }
        return TRUE;
    case WM_ERASEBKGND: return EraseInfoBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM:
        if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlID == HELP_TEXT)
            DrawHelpLines(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

// Answers a tooltip's request for text, looked up by the dialog's caption and the control's id.
// The result is non-zero when the lookup reports a match.
int ShowContextHelp(HWND dialog, NMTTDISPINFOA* request) {
    static std::string text;   // the tooltip copies it before the next request
    // The tool must have been added by window handle, because idFrom is used as the control itself
    // and not as a number.
    HWND control = reinterpret_cast<HWND>(request->hdr.idFrom);
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    int found = 0;
    text = ContextHelpTipText(&ContextHelpList, caption, GetDlgCtrlID(control), &found);
    request->lpszText = const_cast<char*>(text.c_str());
    return found;
}
