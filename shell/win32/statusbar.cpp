// Status texts and panes on the real system: drawing into the owner-drawn
// parts of the status bar with the status font, the tool tips of the
// panes, the function-message pop-up, menu help from WM_MENUSELECT, and the
// grid-snap and layer pop-up menus with their owner-drawn layer items.
#include "shell/win32/statusbar.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "core/options.h"
#include "resources/statustip.rh"
#include "shell/optionsettings.h"
#include "shell/quicklaunch.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

namespace {

HWND BarOf(const EditingWindow* window) { return Hwnd(window->StatusBar); }

// The record sits in the frame's user data, as CloseEditingWindowEnum also expects. A null frame
// gives null, so callers must test the answer before using it.
EditingWindow* WindowOfFrame(HWND frame) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(frame, GWLP_USERDATA));
}

// The program's colours hold red in the high byte, a COLORREF holds it in the low one. 0xFF8000
// splits into red 255, green 128 and blue 0 and comes out as 0x0080FF.
COLORREF ColourRefOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

RECT RectOf(const ScreenRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The part's rectangle in the bar; false when the window has no bar or the
// bar has no such part.
bool PartRect(const EditingWindow* window, int part, RECT* r) {
    // Without a bar nothing is sent. The rectangle may be used only after a true answer, since the
    // callers pass it in uninitialised. It is in the bar's client coordinates.
    return window->StatusBar && SendMessageA(BarOf(window), SB_GETRECT, WPARAM(part), reinterpret_cast<LPARAM>(r));
}

// The bar and the tool number together identify a tool to the tool-tip control, so both must match
// the pair the tool was added with. Callers fill in only the member their message needs.
TOOLINFOA StatusTool(HWND bar, int tool) {
    TOOLINFOA info = {};
    // The size without the structure's later members, which older versions of the common controls
    // accept too; they may refuse the full size.
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = bar;
    info.uId = UINT_PTR(tool);
    return info;
}

// Fills the pop-up menu with the items, owner-drawn layer items carrying
// their LayerRecord as item data.
void FillMenu(HMENU menu, const std::vector<StatusMenuItem>& items) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    // The menu was emptied first because the caller's menus are filled again at each showing.
    // Counting positions from 0 then keeps the items in the order of the vector.
    UINT position = 0;
    for (const StatusMenuItem& item : items) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // An id of 0 makes a separator, and the item's other members are not looked at.
        if (item.id == 0) {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_DATA;
            info.wID = item.id;
            info.fState = item.checked ? MFS_CHECKED : MFS_UNCHECKED;
            info.fType = MFT_RADIOCHECK;
            if (item.layer) {
                // An owner-drawn item gets no string. MeasureLayerMenuItem and DrawLayerMenuItem
                // read the name and colour through this pointer, so the layer must stay alive
                // until the menu has closed.
                info.fType |= MFT_OWNERDRAW;
                info.dwItemData = reinterpret_cast<ULONG_PTR>(item.layer);
            } else {
                info.fMask |= MIIM_STRING;
                info.dwTypeData = const_cast<char*>(item.text);
            }
        }
        InsertMenuItemA(menu, position++, TRUE, &info);
    }
}

// Measure and draw requests also come for things other than menus, so the type is tested before
// the id. Both ends of the id range belong to it.
bool IsLayerItem(UINT type, UINT id) {
    return type == ODT_MENU && id >= kLayerMenuFirst && id <= kLayerMenuLast;
}

// The menu font's height and average width: the start-up's metrics, or the
// system's menu font measured now.
void MenuFontSize(int* height, int* width) {
    *height = MenuFontMetrics.tmHeight;
    *width = MenuFontMetrics.tmAveCharWidth;
    // Both numbers must be positive to count; if either is missing, both are measured again.
    if (*height > 0 && *width > 0) return;
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectA(&metrics.lfMenuFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    // The old font goes back first: a font must not be deleted while it is selected into a device
    // context.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    *height = tm.tmHeight;
    *width = tm.tmAveCharWidth;
}

}  // namespace

// Null is a possible answer, when there is no shared font and the bar was never given one.
// StatusDc then draws with the font its device context already has.
HFONT StatusFont(HWND bar) {
    HFONT font = SharedFontHandles[kStatusFont];
    return font ? font : reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0));
}

// Borrows the bar's device context, with the status font selected, for the lifetime of the object.
// GetDC can fail, so users test `dc` before drawing.
StatusDc::StatusDc(HWND b) : bar(b), dc(GetDC(b)) {
    HFONT font = StatusFont(bar);
    if (dc && font) oldFont = SelectObject(dc, font);
}

StatusDc::~StatusDc() {
    if (!dc) return;
    // The font is put back before the context is released. It is not deleted, since it belongs to
    // the shared table or to the bar.
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(bar, dc);
}

// ---- The window-system calls of statuspanes.h

int GetStatusPartRect(EditingWindow* window, int part, ScreenRect* rect) {
    RECT r;
    if (!PartRect(window, part, &r)) return 0;
    *rect = ScreenRect{r.left, r.top, r.right, r.bottom};
    return 1;
}

// Takes the first usable width of three: the stored metrics, a measurement on the bar, or 8. The
// answer is always above 0.
int StatusCharWidth(EditingWindow* window) {
    if (StatusFontMetrics.tmAveCharWidth > 0) return StatusFontMetrics.tmAveCharWidth;
    if (!window->StatusBar) return 8;
    StatusDc sdc(BarOf(window));
    TEXTMETRICA tm = {};
    if (!sdc.dc || !GetTextMetricsA(sdc.dc, &tm) || tm.tmAveCharWidth <= 0) return 8;
    return tm.tmAveCharWidth;
}

int MeasureStatusText(EditingWindow* window, const char* text) {
    SIZE size = {};
    if (window->StatusBar) {
        StatusDc sdc(BarOf(window));
        if (sdc.dc && GetTextExtentPoint32A(sdc.dc, text, int(std::strlen(text)), &size)) return int(size.cx);
    }
    // An estimate when there is no bar or the measuring fails: 10 characters at a width of 8 count
    // as 80 pixels.
    return StatusCharWidth(window) * int(std::strlen(text));
}

void DrawStatusPartText(EditingWindow* window, int part, const char* text, const ScreenRect* box,
                        uint32_t colour) {
    RECT r;
    if (!PartRect(window, part, &r)) return;
    StatusDc sdc(BarOf(window));
    if (!sdc.dc) return;
    // Insets keep the text off the edges of the part: one from 100 to 300 has its text between 104
    // and 296.
    r.left += 4;
    r.top += 2;
    r.right -= 4;
    DrawStatusTextA(sdc.dc, &r, text, SBT_NOBORDERS);
    // The box is optional, and an empty one is skipped. It is filled after the text and so covers
    // any text beneath it. Its coordinates are the bar's, not the part's.
    if (box && box->right > box->left && box->bottom > box->top) {
        HBRUSH brush = CreateSolidBrush(ColourRefOf(colour));
        RECT b = RectOf(*box);
        FillRect(sdc.dc, &b, brush);
        DeleteObject(brush);
    }
}

void DrawStatusHalves(EditingWindow* window, int part, const char* left, const char* right) {
    RECT r;
    if (!PartRect(window, part, &r)) return;
    StatusDc sdc(BarOf(window));
    if (!sdc.dc) return;
    r.top += 2;
    // Whole-number halving leaves an odd pixel to the right half. A part from 100 to 301 has its
    // middle at 200, so the left text gets 100 to 200 and the right one 200 to 297, after the 4
    // pixels cut from its end.
    int middle = r.left + (r.right - r.left) / 2;
    RECT first = {r.left, r.top, middle, r.bottom};
    RECT second = {middle, r.top, r.right - 4, r.bottom};
    DrawStatusTextA(sdc.dc, &first, left, SBT_NOBORDERS);
    DrawStatusTextA(sdc.dc, &second, right, SBT_NOBORDERS);
}

void ValidateStatusBar(EditingWindow* window) {
    // A null rectangle means the whole bar: its pending paint is dropped, and no WM_PAINT follows
    // for it until something is invalidated again.
    if (window->StatusBar) ValidateRect(BarOf(window), nullptr);
}

void SetStatusToolTip(EditingWindow* window, int tool, const char* tip) {
    if (!window->StatusBar || !window->ToolTips) return;
    TOOLINFOA info = StatusTool(BarOf(window), tool);
    // The cast only satisfies the structure's type. The control keeps its own copy, so the
    // caller's buffer may go once the call returns.
    info.lpszText = const_cast<char*>(tip);
    SendMessageA(Hwnd(window->ToolTips), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void MoveStatusTool(EditingWindow* window, int tool, const ScreenRect& rect) {
    if (!window->StatusBar || !window->ToolTips) return;
    TOOLINFOA info = StatusTool(BarOf(window), tool);
    // In the bar's client coordinates, because the tool belongs to the bar. A part that moves
    // needs this call, or its tip keeps answering at the old place.
    info.rect = RectOf(rect);
    SendMessageA(Hwnd(window->ToolTips), TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

int OpenFunctionPopup(EditingWindow* window, const char* text) {
    if (!window->Frame) return 0;
    HINSTANCE instance = AppInstance ? AppInstance : GetModuleHandleA(nullptr);
    // WM_INITDIALOG runs inside this call, so the text need only last until it returns, and by
    // then FunctionPopup is set. The owner given here is how the dialog procedure finds the
    // record.
    HWND popup = CreateDialogParamA(instance, "TIP", Hwnd(window->Frame), FunctionMessageProc,
                                    reinterpret_cast<LPARAM>(text));
    return popup ? 1 : 0;
}

void SetFunctionPopupText(EditingWindow* window, const char* text) {
    if (!window->FunctionPopup) return;
    // Sent, not posted, so the text is set in the dialog before this returns. The command carries
    // a text pointer where a control's handle usually travels.
    SendMessageA(Hwnd(window->FunctionPopup), WM_COMMAND, TIP_SET_TEXT, reinterpret_cast<LPARAM>(text));
}

// ---- The function-message pop-up

INT_PTR CALLBACK FunctionMessageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up afresh for each message through the owner frame. It can be null, which is why each
    // use below tests it.
    EditingWindow* window = WindowOfFrame(GetWindow(dialog, GW_OWNER));
    switch (message) {
    case WM_INITDIALOG: {
        if (window) window->FunctionPopup = HandleOf(dialog);
        SetDlgItemTextA(dialog, TIP_TEXT, reinterpret_cast<const char*>(lParam));
        // Centred on the view, its bottom edge on the view's bottom edge.
        HWND view = window ? Hwnd(window->View) : nullptr;
        RECT viewRect, own;
        if (view && GetWindowRect(view, &viewRect) && GetWindowRect(dialog, &own)) {
            int width = own.right - own.left;
            int height = own.bottom - own.top;
            // With a view from 100 to 900 and a pop-up 300 wide, x is 100 + (800 - 300) / 2 = 350.
            int x = viewRect.left + ((viewRect.right - viewRect.left) - width) / 2;
            SetWindowPos(dialog, nullptr, x, viewRect.bottom - height, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        // FALSE stops the dialog manager from setting the focus; with the showing that does not
        // activate, the user's typing stays in the editor.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:   // the frame's timer: the countdown ran out
            // The check box must be read before DestroyWindow, which destroys it along with the
            // dialog.
            if (window) FunctionPopupClosed(window, IsDlgButtonChecked(dialog, TIP_HIDE_POPUPS) == BST_CHECKED);
            DestroyWindow(dialog);
            break;
        case TIP_HIDE_POPUPS:
            if (window) FunctionPopupHideClicked(window);
            break;
        case TIP_SET_TEXT:
            SetDlgItemTextA(dialog, TIP_TEXT, reinterpret_cast<const char*>(lParam));
            break;
        default:
            break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Menu help

int ShowMenuItemHelp(EditingWindow* window, WPARAM wParam, LPARAM lParam) {
    UINT flags = HIWORD(wParam);
    UINT item = LOWORD(wParam);
    HMENU menu = reinterpret_cast<HMENU>(lParam);
    // This also catches the closing of a menu, which the system reports with all flag bits set
    // (0xFFFF).
    if (flags & MF_SYSMENU) return 0;
    HWND frame = Hwnd(window->Frame);
    HMENU menuBar = window->Menu ? reinterpret_cast<HMENU>(window->Menu) : GetMenu(frame);
    bool isMenuBar = menu && menu == menuBar;

    if (window->OptionFlags & kOptionPopupMenuHelp) {
        // The pop-up help serves only plain commands pointed at with the mouse. For an item that
        // opens a sub-menu, the low word is a position and not a command id, so it must not be
        // passed on as one. Id 0 is sent in all the excluded cases.
        UINT id = (isMenuBar || (flags & MF_POPUP) || !(flags & MF_MOUSESELECT) || item == 0) ? 0 : item;
        int place[4] = {0, 0, 0, 0};   // left, top, width, height on the screen
        POINT cursor;
        if (id && GetCursorPos(&cursor)) {
            int position = MenuItemFromPoint(nullptr, menu, cursor);
            RECT itemRect, first, popup;
            HWND under = WindowFromPoint(cursor);
            // The item's rectangle measured from the menu bar's first item,
            // moved onto the pop-up menu window under the cursor.
            if (position >= 0 && GetMenuItemRect(nullptr, menu, UINT(position), &itemRect) &&
                GetMenuItemRect(frame, menuBar, 0, &first) && under && GetWindowRect(under, &popup)) {
                // With the item's left at 60, the bar's first item at 50 and the pop-up window at
                // 200, the place is 60 - 50 + 200 = 210. If any of the lookups above fails, the
                // place stays all zeros and the id is sent all the same.
                place[0] = itemRect.left - first.left + popup.left;
                place[1] = itemRect.top - (first.bottom + 1) + popup.top;
                place[2] = itemRect.right - itemRect.left;
                place[3] = itemRect.bottom - itemRect.top;
            }
        }
        if (MenuHelpWindow)
            SendMessageA(Hwnd(MenuHelpWindow), HELP_MENU_ITEM_MESSAGE, reinterpret_cast<WPARAM>(place), LPARAM(id));
        return 1;
    }

    char key[6];
    // The status-bar help, unlike the pop-up one, also follows selections made with the keyboard.
    // Without a key the status text is left alone here.
    if (MenuHelpKey(key, EditorKindOf(window), isMenuBar, item, (flags & MF_POPUP) != 0))
        ShowMenuHelpStatus(window, key);
    return 1;
}

int RegisterHoverHelp(HWND dialog, int flag) {
    if (ContextHelpWindow)
        SendMessageA(Hwnd(ContextHelpWindow), WM_COMMAND, flag ? HELP_REGISTER : HELP_UNREGISTER,
                     reinterpret_cast<LPARAM>(dialog));
    return 1;
}

// ---- Pop-up menus of the message pane

int ShowStatusPaneMenu(EditingWindow* window, POINT point, HMENU gridTool, HMENU layerTool) {
    // 0 means that the point has no menu, 1 the grid-snap menu, anything else the layer menu.
    int which = StatusPaneMenuAt(window, ScreenPoint{point.x, point.y});
    if (!which) return 0;
    if (window->View) SetFocus(Hwnd(window->View));
    std::vector<StatusMenuItem> items = which == 1 ? BuildGridSnapMenu(window) : BuildLayerMenu(window);
    HMENU menu = which == 1 ? gridTool : layerTool;
    // A menu is made only when the caller has none to lend, and only that one is destroyed at the
    // end; a lent one stays the caller's.
    HMENU made = menu ? nullptr : CreatePopupMenu();
    if (!menu) menu = made;
    if (!menu) return 0;
    FillMenu(menu, items);
    POINT cursor;
    GetCursorPos(&cursor);
    // No TPM_RETURNCMD here: the choice reaches the frame as WM_COMMAND, and the frame is also
    // asked to measure and draw the layer items. The call returns once the menu has closed, so
    // destroying it afterwards is in order.
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y - 16, 0, Hwnd(window->Frame),
                   nullptr);
    if (made) DestroyMenu(made);
    return 1;
}

BOOL MeasureLayerMenuItem(MEASUREITEMSTRUCT* item) {
    if (!IsLayerItem(item->CtlType, item->itemID)) return FALSE;
    uint32_t colour;
    char name[256];
    ReadLayerMenuEntry(reinterpret_cast<const Cell*>(item->itemData), &colour, name, sizeof name);
    int height, width;
    MenuFontSize(&height, &width);
    item->itemHeight = UINT(height + 4);
    // The text's estimated width plus twice the item's height. A font 16 high and 7 wide gives a
    // height of 20, and a name of 10 characters a width of 70 + 40 = 110.
    item->itemWidth = UINT(width * int(std::strlen(name)) + 2 * int(item->itemHeight));
    return TRUE;
}

BOOL DrawLayerMenuItem(const DRAWITEMSTRUCT* item) {
    if (!IsLayerItem(item->CtlType, item->itemID)) return FALSE;
    uint32_t colour;
    char name[256];
    ReadLayerMenuEntry(reinterpret_cast<const Cell*>(item->itemData), &colour, name, sizeof name);
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    bool selected = (item->itemState & ODS_SELECTED) != 0;

    COLORREF oldText = 0, oldBack = 0;
    if (selected) {
        oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    HGDIOBJ oldFont = MenuFont ? SelectObject(dc, MenuFont) : nullptr;
    // ETO_OPAQUE fills the whole item with the background colour as the text is drawn, so the
    // swatch and the dot must come after it. The text starts beyond the width of a menu check
    // mark.
    ExtTextOutA(dc, r.left + GetSystemMetrics(SM_CXMENUCHECK) + 2, r.top, ETO_OPAQUE, &r, name, UINT(std::strlen(name)),
                nullptr);
    if (oldFont) SelectObject(dc, oldFont);
    if (selected) {
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }

    LayerItemGeometry g = LayoutLayerMenuItem(ScreenRect{r.left, r.top, r.right, r.bottom});
    HBRUSH brush = CreateSolidBrush(ColourRefOf(colour));
    // The outline and the dot turn white on a selected item, to stand out from the highlight.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(selected ? WHITE_PEN : BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, g.swatch.left, g.swatch.top, g.swatch.right, g.swatch.bottom);
    // The dot stands in for the check mark, which the system does not draw on an owner-drawn item.
    if (item->itemState & ODS_CHECKED) {
        SelectObject(dc, GetStockObject(selected ? WHITE_BRUSH : BLACK_BRUSH));
        Ellipse(dc, g.dot.left, g.dot.top, g.dot.right, g.dot.bottom);
    }
    // The brush and pen found at the start go back, as the menu's device context must be left as
    // it came. This also frees the colour brush for deletion if no dot has replaced it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    return TRUE;
}
