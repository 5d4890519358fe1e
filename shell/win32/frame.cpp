// The frame window of an editing window on Windows: EditingWindowProc with
// its messages. What a message decides is plain code in shell/; the Win32
// side of each job is in its own file here (openclose, framelayout,
// placement, framecommands, frametimer, statustools).
#include "resources/statustip.rh"
#include "shell/win32/frame.h"
#include "shell/win32/filetabs.h"

#include <shellapi.h>

#include <string>

#include "core/cell.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/framehooks.h"
#include "core/sound.h"
#include "graphic/crosshair.h"
#include "shell/commandcodes.h"
#include "shell/diskchange.h"
#include "shell/framekinds.h"
#include "shell/framelayout.h"
#include "shell/frametimer.h"
#include "shell/quicklaunch.h"
#include "shell/statuspanes.h"
#include "shell/win32/framecommands.h"
#include "shell/win32/framelayout.h"
#include "shell/win32/frametimer.h"
#include "shell/win32/initialise.h"
#include "shell/win32/menustate.h"
#include "shell/win32/openclose.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/statusbar.h"
#include "shell/win32/statustools.h"
#include "shell/win32/workerprogress.h"
#include "shell/worker.h"

namespace {

// Receives the messages of a frame window and hands them to functions that work on its
// EditingWindow record. WM_CREATE stores the record in the window's user data, and later messages
// fetch it from there. OptionFlags says which bars are wanted and BarsHidden which are hidden for
// now; after bars change, a WM_SIZE sent by hand makes LayoutFrame place what is there. The menu
// bar can also appear for a while when the pointer nears the top, and goes again when the pointer
// leaves or a command arrives.
LRESULT OnCreate(HWND frame, const CREATESTRUCTA* create) {
    auto* window = static_cast<EditingWindow*>(create->lpCreateParams);
    // Stored before anything else is created, because the WM_COMMAND sent below re-enters
    // EditingWindowProc, which finds the record only through the user data.
    SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->Frame = HandleOf(frame);
    if (window->OptionFlags & kOptionFileTabBar) CreateFileTabBar(window);
    if (window->OptionFlags & kOptionStatusBar) CreateStatusBar(window);
    CreateEditorView(window);
    int companions = (window->LinkedWindow ? 1 : 0) + (window->LogWindow ? 1 : 0);
    Cell* self = WindowRing(window);
    // The ring is circular: the walk starts after this window and stops on coming back to it, so
    // the window does not count itself. Two other members with tags 0 and 1 add one companion.
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        companions += member->tag == 0;
    // Only a window without companions is placed by its PositionMode. OnFrameCommand subtracts the
    // same base from the id to get the mode back, and as the message is sent, not posted, the
    // placement is done before the layout below.
    if (companions == 0)
        SendMessageA(frame, WM_COMMAND, CMD_PLACEMENT_CENTRAL_QUARTER + UINT(window->PositionMode), 0);
    // The system sizes a new window only once its creation is over, and a
    // placement that keeps the size sends nothing: the bars and the view are
    // laid out here, so that the frame is never shown without them.
    LayoutFrame(window);
    DragAcceptFiles(frame, TRUE);
    if (window->ShowFlag) ShowWindow(frame, SW_SHOW);
    return 0;
}

void OnDropFiles(EditingWindow* window, HDROP drop) {
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        // The whole name, however long: a name cut short could name another file.
        UINT length = DragQueryFileA(drop, i, nullptr, 0);
        if (length == 0) continue;
        // One more byte for the terminator: a name of 11 characters needs 12, the call then
        // returns 11, and the resize drops the terminator again.
        std::string path(length + 1, '\0');
        if (DragQueryFileA(drop, i, path.data(), length + 1) != length) continue;
        path.resize(length);
        QueueFilesByPattern(window, path.c_str(), 0, window->ProjectOpen);
    }
    // Frees the memory behind the drop handle, so no name can be queried after this.
    DragFinish(drop);
}

LRESULT OnNcMouseMove(HWND frame, EditingWindow* window, LPARAM lParam) {
    if ((window->OptionFlags & kOptionMenuBar) || GetMenu(frame)) return 1;
    // Non-client mouse messages carry screen coordinates, which are negative on a monitor left of
    // or above the primary one; hence the signed casts.
    POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    if (window->View) ScreenToClient(Hwnd(window->View), &at);
    // Measured from the top of the view, so anything above it counts too, as its y is negative.
    // Without a view the value is still a screen coordinate.
    if (at.y <= 3) {
        UpdateWindow(frame);
        SetFrameMenu(window, true);
        // This bar is made although the option is off; it is temporary, and OnFrameCommand or
        // FollowMenuBarPointer destroys it along with the menu bar.
        if (!window->FileTabBar && !(window->OptionFlags & kOptionFileTabBar)) CreateFileTabBar(window);
        SendMessageA(frame, WM_SIZE, 0, 0);
    }
    return 0;
}

LRESULT OnNotify(EditingWindow* window, const NMHDR* header) {
    LRESULT tabAnswer = 0;
    // The tab bar and its tips are asked first; a non-zero return means that tabAnswer is the
    // final answer.
    if (HandleFileTabNotify(window, const_cast<NMHDR*>(header), &tabAnswer)) return tabAnswer;
    if (window->StatusBar && header->hwndFrom == Hwnd(window->StatusBar) && header->code == NM_RCLICK) {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(header->hwndFrom, &at);
        ShowStatusPaneMenu(window, at, PopupMenus[kPopupGridTool], PopupMenus[kPopupLayerTool]);
    }
    return 0;
}

}  // namespace

// Passing null only detaches the menu. The handle stays in window->Menu, so the same menu can be
// attached again.
void SetFrameMenu(EditingWindow* window, bool show) {
    SetMenu(Hwnd(window->Frame), show ? reinterpret_cast<HMENU>(window->Menu) : nullptr);
}

// Acts only on a change: near the top with no menu it shows one, away from the top with an
// unwanted menu it removes it. In the other cases nothing is laid out again, so frequent calls
// cost little.
void FollowMenuBarPointer(EditingWindow* window, int nearTop) {
    HWND frame = Hwnd(window->Frame);
    if (!frame || window->SubWindowMark || !window->Menu) return;
    bool shown = GetMenu(frame) != nullptr;
    if (nearTop && !shown) {
        UpdateWindow(frame);
        SetFrameMenu(window, true);
        if (!window->FileTabBar) CreateFileTabBar(window);
        SendMessageA(frame, WM_SIZE, SIZE_RESTORED, 0);
    } else if (!nearTop && shown && !MenuBarWanted(window)) {
        UpdateWindow(frame);
        SetFrameMenu(window, false);
        // A tab bar that the options ask for stays when the menu goes; one made only for the
        // pointer's visit does not.
        bool tabsWanted = !window->BarsHidden && (window->OptionFlags & kOptionFileTabBar);
        if (window->FileTabBar && !tabsWanted) DestroyFileTabBar(window);
        SendMessageA(frame, WM_SIZE, SIZE_RESTORED, 0);
    }
}

// Brings the bars in line with OptionFlags and BarsHidden. The tab bar and the status bar are
// created or destroyed only where the present state differs, so repeated calls make no second bar.
void ApplyFrameBars(EditingWindow* window) {
    HWND frame = Hwnd(window->Frame);
    if (!frame) return;
    // In the hidden bits 1 stands for the title bar, 4 for the file tabs and 8 for the status bar:
    // a value of 12 removes the tabs and the status bar but not the title.
    uint32_t hidden = window->BarsHidden, options = window->OptionFlags;
    if (hidden & 1) SetWindowLongA(frame, GWL_STYLE, WS_VISIBLE | WS_BORDER);
    else if (options & kOptionTitleBar) SetWindowLongA(frame, GWL_STYLE, WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    if ((hidden & 4) && window->FileTabBar) DestroyFileTabBar(window);
    else if (!(hidden & 4) && !window->FileTabBar && (options & kOptionFileTabBar)) CreateFileTabBar(window);
    if ((hidden & 8) && window->StatusBar) {
        DestroyStatusBar(window);
    } else if (!(hidden & 8) && !window->StatusBar && (options & kOptionStatusBar)) {
        CreateStatusBar(window);
    }
    CreateEditorView(window);
    // Going through WM_COMMAND also lets OnFrameCommand take down a menu bar that MenuBarWanted no
    // longer allows. The WM_SIZE after it lays out the bars even if the placement left the size as
    // it was.
    SendMessageA(frame, WM_COMMAND, CMD_PLACEMENT_FULL_SCREEN, 0);
    SendMessageA(frame, WM_SIZE, 0, 0);
}

bool MenuBarWanted(const EditingWindow* window) {
    // Any hidden bit is enough to refuse the menu bar, even the one for the status bar alone.
    return (window->OptionFlags & kOptionMenuBar) && window->BarsHidden == 0;
}

EditingWindow* RecordOf(HWND window) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void RepaintMovedView(EditingWindow* window) {
    if (EditorKindOf(window) == kEditorText || !window->View) return;
    RECT client;
    GetClientRect(Hwnd(window->View), &client);
    const ScreenRect& stored = window->WindowRect;
    // A client rectangle starts at 0,0, so its right and bottom are the size: a stored
    // 100,80,740,560 matches a client area of 640 by 480.
    if (stored.right - stored.left == client.right && stored.bottom - stored.top == client.bottom)
        PostMessageA(Hwnd(window->View), WM_PAINT, 0, 0);
}

// ---- The window procedure

LRESULT CALLBACK EditingWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before RecordOf, because the user data is still empty until OnCreate fills it.
    if (message == WM_CREATE) return OnCreate(frame, reinterpret_cast<CREATESTRUCTA*>(lParam));
    EditingWindow* window = RecordOf(frame);
    // Some messages, such as WM_NCCREATE, arrive before WM_CREATE and so have no record yet.
    if (!window) return DefWindowProcA(frame, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        // A menu still attached would be destroyed with this window and so be lost to the others
        // that use it.
        SetMenu(frame, nullptr);   // the menu bar is shared by the windows of its kind
        DragAcceptFiles(frame, FALSE);
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_MOVE:
        RepaintMovedView(window);
        return 0;
    case WM_SIZE:
        LayoutFrame(window);
        return 0;
    case WM_SIZING: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        ScreenRect rect = {r->left, r->top, r->right, r->bottom};
        ClampSizingRect(&rect);
        // Only the right and bottom edges are taken back; left and top stay as the system proposed
        // them.
        r->right = rect.right;
        r->bottom = rect.bottom;
        return TRUE;
    }
    case WM_ACTIVATE:
        if (HIWORD(wParam)) return 0;   // minimised
        if (LOWORD(wParam) != WA_INACTIVE) {
            if (window->View) SetFocus(Hwnd(window->View));
            CheckFilesChangedOnDisk(window);
        } else if (window->CrossHairState == kCrossHairDrawn) {
            // Deactivated while the cross-hair is on screen, tracking the
            // captured mouse: the mouse is let go.
            ReleaseCapture();
            PlayPeep();
        }
        return 0;
    case WM_SETCURSOR:
        if (window->CrossHairState) {
            if (NullCursor && GetCursor() != NullCursor) SetCursor(NullCursor);
            // TRUE ends the cursor handling here; the default would set an arrow or a sizing
            // cursor over the hidden one.
            return TRUE;
        }
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_TIMER:
        OnFrameTimer(frame, window);
        return 0;
    case WM_COMMAND:
        return OnFrameCommand(frame, window, wParam, lParam);
    case WM_CLOSE:   // closing goes through Quit, which asks about unsaved documents
        // Not passed on to DefWindowProcA, which would destroy the window at once, before the Quit
        // command could ask.
        PostMessageA(frame, WM_COMMAND, CMD_FILE_QUIT, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits for itself, so they are masked off: 0xF063 becomes
        // 0xF060, which is SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            PostMessageA(frame, WM_COMMAND, CMD_FILE_QUIT, 0);
            return 0;
        }
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_INITMENUPOPUP:
        // A non-zero high word marks the window menu, which is left to the system.
        if (!HIWORD(lParam)) UpdateMenuState(window, reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
        return 0;
    case WM_MENUSELECT:
        CursorHoldTicks = 0;
        if (!(HIWORD(wParam) & MF_SYSMENU)) ShowMenuItemHelp(window, wParam, lParam);
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_ENTERMENULOOP:
        ReleaseCapture();
        if (MenuHelpWindow) SendMessageA(Hwnd(MenuHelpWindow), WM_COMMAND, HELP_REGISTER, 0);
        return 0;
    case WM_EXITMENULOOP:
        if (MenuHelpWindow) SendMessageA(Hwnd(MenuHelpWindow), WM_COMMAND, HELP_UNREGISTER, 0);
        return 0;
    case WM_NCMOUSEMOVE:
        return OnNcMouseMove(frame, window, lParam);
    case WM_NCLBUTTONDOWN:
        if (window->View) SetFocus(Hwnd(window->View));
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Keys that reach the frame while it has the focus are passed to the view, and its answer
        // is returned.
        return window->View ? SendMessageA(Hwnd(window->View), message, wParam, lParam) : 0;
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        // Swallowed, so that DefWindowProcA does not take an Alt combination for a menu mnemonic.
        return 0;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The status bar is told apart by its window handle, and itemID is then the pane's index;
        // for a menu item hwndItem holds a menu handle instead.
        if (window->StatusBar && item->hwndItem == Hwnd(window->StatusBar)) {
            DrawStatusPane(window, int(item->itemID));
            return TRUE;
        }
        return DrawLayerMenuItem(item);
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU) {
            // The high word of the dialog base units is the height of the system font: 16 is used
            // as it is, while 20 is reduced to 18.
            UINT height = HIWORD(GetDialogBaseUnits());
            item->itemHeight = height == 20 ? 18 : height;
            return TRUE;
        }
        return MeasureLayerMenuItem(item);
    }
    case WM_NOTIFY:
        return OnNotify(window, reinterpret_cast<NMHDR*>(lParam));
    case WM_DROPFILES:
        OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
        return 0;
    case kWorkerFinishedMessage:
        // The window shows the worker's last figures until it goes with it.
        ShowWorkerProgress(window);
        CloseWorkerProgressWindow(window);
        StopWorkerThread(window);
        return 0;
    case kWorkerProgressMessage:
        ShowWorkerProgress(window);
        return 0;
    case kWorkerLogMessage:
        DeliverWorkerLogLines(window);
        return 0;
    default:
        return DefWindowProcA(frame, message, wParam, lParam);
    }
}
