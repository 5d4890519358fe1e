// The frame window of an editing window on Windows: EditingWindowProc with
// its messages, making and destroying the frame, and the children of the
// frame (view, file tab bar, status bar with its tool tips). What a message
// decides is plain code in shell/frame.cpp; this file carries it out.
#include "shell/win32/frame.h"
#include "shell/win32/filetabs.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "format/savefile.h"
#include "render/raster.h"
#include "shell/frame.h"
#include "shell/monitors.h"
#include "shell/optionsettings.h"
#include "shell/pictures.h"
#include "shell/quicklaunch.h"
#include "shell/sound.h"
#include "shell/statuspanes.h"
#include "shell/win32/initialise.h"
#include "shell/win32/menustate.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/statusbar.h"
#include "shell/worker.h"

namespace {

constexpr UINT kQuitCommand = 18001;
constexpr UINT kSaveCommand = 18003;
constexpr UINT kSaveThisFileCommand = 21587;
constexpr UINT kExitCommand = 18008;
constexpr UINT kPlacementFirst = 21376;
constexpr UINT kPlacementLast = 21386;
constexpr WPARAM kMenuHelpOpen = 39321;
constexpr WPARAM kMenuHelpClose = 39316;
constexpr int kStatusBarId = 4001;
constexpr int kFileTabBarId = 4002;
constexpr int kTabTipWidth = 1200;
constexpr int kTabTipDelay = 32767;

HWND Hwnd(WindowHandle handle) { return HwndOf(handle); }

int WindowHeight(HWND window) {
    RECT r;
    return window && GetWindowRect(window, &r) ? int(r.bottom - r.top) : 0;
}

ScreenRect MonitorRectOf(const EditingWindow* window) {
    if (MonitorTable.count > 0) {
        int i = window->Monitor >= 0 && window->Monitor < MonitorTable.count ? window->Monitor : 0;
        return MonitorTable.entries[i].rect;
    }
    return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The number of the icon name "a0N".
int IconIndex(const char* name) { return std::atoi(name + 1); }

void SetFrameMenu(EditingWindow* window, bool show) {
    SetMenu(Hwnd(window->Frame), show ? reinterpret_cast<HMENU>(window->Menu) : nullptr);
}

bool MenuBarWanted(const EditingWindow* window) {
    return (window->OptionFlags & kOptionMenuBar) && window->BarsHidden == 0;
}

// ---- Layout

void LayoutFrame(EditingWindow* window) {
    HWND frame = Hwnd(window->Frame);
    int tabHeight = 0, statusHeight = 0;
    if (window->FileTabBar) {
        SendMessageA(Hwnd(window->FileTabBar), WM_SIZE, SIZE_RESTORED, 0);
        tabHeight = WindowHeight(Hwnd(window->FileTabBar));
    }
    if (window->StatusBar) {
        SendMessageA(Hwnd(window->StatusBar), WM_SIZE, 0, 0);
        statusHeight = WindowHeight(Hwnd(window->StatusBar));
        LayoutStatusBar(window);
    }
    RECT client;
    GetClientRect(frame, &client);
    FrameLayout layout = LayoutFrameChildren(client.right, client.bottom, tabHeight, statusHeight);
    if (window->FileTabBar)
        MoveWindow(Hwnd(window->FileTabBar), 0, 0, layout.tabBar.right, layout.tabBar.bottom, TRUE);
    if (window->View) {
        MoveWindow(Hwnd(window->View), 0, layout.view.top, layout.view.right, layout.view.bottom - layout.view.top,
                   TRUE);
        if (!window->ActiveDataFile) InvalidateRect(Hwnd(window->View), nullptr, FALSE);
        if (!window->ActiveDataFile && EditorKindOf(window) != 1) PostMessageA(Hwnd(window->View), WM_PAINT, 0, 0);
    }
}

// ---- Commands

void PlaceFrame(EditingWindow* window, int mode) {
    HWND frame = Hwnd(window->Frame);
    ScreenRect monitor = MonitorRectOf(window);
    if (window->View) {   // the monitor under the view's centre
        RECT view;
        GetWindowRect(Hwnd(window->View), &view);
        int found = FindMonitorAt((view.left + view.right) / 2, (view.top + view.bottom) / 2);
        if (found < 0 && MonitorTable.count > 0) return;
        if (found >= 0) monitor = MonitorTable.entries[found].rect;
    }
    ScreenRect rect;
    int maximise = 0;
    if (!PlacementRect(mode, monitor, window->WindowRect, &rect, &maximise)) return;
    if (IsZoomed(frame)) ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (maximise) PostMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

LRESULT OnCommand(HWND frame, EditingWindow* window, WPARAM wParam, LPARAM lParam) {
    // A menu bar shown on demand goes again with the first command.
    if (!MenuBarWanted(window) && GetMenu(frame)) {
        SetMenu(frame, nullptr);
        if (!(window->OptionFlags & kOptionFileTabBar)) DestroyFileTabBar(window);
        SendMessageA(frame, WM_SIZE, 0, 0);
    }
    UINT id = LOWORD(wParam);
    if (!IsFrameCommand(id)) {
        if (window->View) PostMessageA(Hwnd(window->View), WM_COMMAND, wParam, lParam);
        return 0;
    }
    switch (id) {
    case kQuitCommand:
        QuitEditingWindow(window);
        return 0;
    case kExitCommand:
        ExitEditingWindow(window);
        return 0;
    case kSaveCommand:
    case kSaveThisFileCommand:
        SaveActiveDocument(window);
        return 0;
    default:
        if (id >= kPlacementFirst && id <= kPlacementLast) PlaceFrame(window, int(id - kPlacementFirst));
        // The document, set-up and pop-up commands come with their dialogs.
        return 0;
    }
}

// ---- Timer

void OnTimer(HWND frame, EditingWindow* window) {
    for (WindowHandle target : {window->View, window->FunctionPopup, window->ToolWindows[4], window->ToolWindows[5],
                                window->ToolWindows[1], window->ToolWindows[8]})
        if (target) PostMessageA(Hwnd(target), WM_TIMER, 0, 0);
    uint32_t actions = RunFrameTimerDuties(window, 0);
    if ((actions & kTickInvalidateStatus) && window->StatusBar) InvalidateRect(Hwnd(window->StatusBar), nullptr, TRUE);
    if ((actions & kTickCloseFunctionPopup) && window->FunctionPopup) {
        RECT popup;
        GetWindowRect(Hwnd(window->FunctionPopup), &popup);
        MapWindowPoints(nullptr, Hwnd(window->View), reinterpret_cast<POINT*>(&popup), 2);
        SendMessageA(Hwnd(window->FunctionPopup), WM_COMMAND, IDCANCEL, 0);
        if (window->View) InvalidateRect(Hwnd(window->View), &popup, TRUE);
    }
    if ((actions & kTickInvalidateView) && window->View) InvalidateRect(Hwnd(window->View), nullptr, TRUE);
    if ((actions & kTickDocumentOpened) && window->ActiveDataFile) {
        // The title names the document until document switching takes over.
        std::string path = DocumentPath(window->ActiveDataFile);
        if (!path.empty()) SetWindowTextA(frame, path.c_str());
    }
    if (actions & kTickOpenMenuLetter) {
        if (!GetMenu(frame)) SetFrameMenu(window, true);
        WPARAM letter = window->PendingMenuLetter;
        window->PendingMenuLetter = 0;
        DefWindowProcA(frame, WM_SYSCHAR, letter, 0x20000000);
    }
}

// ---- Creation

LRESULT OnCreate(HWND frame, const CREATESTRUCTA* create) {
    auto* window = static_cast<EditingWindow*>(create->lpCreateParams);
    SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->Frame = HandleOf(frame);
    if (window->OptionFlags & kOptionFileTabBar) CreateFileTabBar(window);
    if (window->OptionFlags & kOptionStatusBar) CreateStatusBar(window);
    CreateEditorView(window);
    int companions = (window->LinkedWindow ? 1 : 0) + (window->LogWindow ? 1 : 0);
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        companions += member->tag == 0;
    if (companions == 0) SendMessageA(frame, WM_COMMAND, kPlacementFirst + UINT(window->PositionMode), 0);
    DragAcceptFiles(frame, TRUE);
    if (window->ShowFlag) ShowWindow(frame, SW_SHOW);
    return 0;
}

void OnDropFiles(EditingWindow* window, HDROP drop) {
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        char path[256];
        if (DragQueryFileA(drop, i, path, sizeof path) == 0) continue;
        QueueFilesByPattern(window, path, 0, window->ProjectOpen);
    }
    DragFinish(drop);
}

LRESULT OnNcMouseMove(HWND frame, EditingWindow* window, LPARAM lParam) {
    if ((window->OptionFlags & kOptionMenuBar) || GetMenu(frame)) return 1;
    POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    if (window->View) ScreenToClient(Hwnd(window->View), &at);
    if (at.y <= 3) {
        UpdateWindow(frame);
        SetFrameMenu(window, true);
        if (!window->FileTabBar && !(window->OptionFlags & kOptionFileTabBar)) CreateFileTabBar(window);
        SendMessageA(frame, WM_SIZE, 0, 0);
    }
    return 0;
}

LRESULT OnNotify(EditingWindow* window, const NMHDR* header) {
    LRESULT tabAnswer = 0;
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

EditingWindow* RecordOf(HWND window) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void RepaintMovedView(EditingWindow* window) {
    if (EditorKindOf(window) == 1 || !window->View) return;
    RECT client;
    GetClientRect(Hwnd(window->View), &client);
    const ScreenRect& stored = window->WindowRect;
    if (stored.right - stored.left == client.right && stored.bottom - stored.top == client.bottom)
        PostMessageA(Hwnd(window->View), WM_PAINT, 0, 0);
}

// ---- The window procedure

LRESULT CALLBACK EditingWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(frame, reinterpret_cast<CREATESTRUCTA*>(lParam));
    EditingWindow* window = RecordOf(frame);
    if (!window) return DefWindowProcA(frame, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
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
        r->right = rect.right;
        r->bottom = rect.bottom;
        return TRUE;
    }
    case WM_ACTIVATE:
        if (HIWORD(wParam)) return 0;   // minimised
        if (LOWORD(wParam) != WA_INACTIVE) {
            if (window->View) SetFocus(Hwnd(window->View));
            CheckFilesChangedOnDisk(window);
        } else if (window->CrossHairState == 3) {   // a drag with the mouse captured ends here
            ReleaseCapture();
            PlayPeep();
        }
        return 0;
    case WM_SETCURSOR:
        if (window->CrossHairState) {
            if (NullCursor && GetCursor() != NullCursor) SetCursor(NullCursor);
            return TRUE;
        }
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_TIMER:
        OnTimer(frame, window);
        return 0;
    case WM_COMMAND:
        return OnCommand(frame, window, wParam, lParam);
    case WM_CLOSE:   // closing goes through Quit, which asks about unsaved documents
        PostMessageA(frame, WM_COMMAND, kQuitCommand, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            PostMessageA(frame, WM_COMMAND, kQuitCommand, 0);
            return 0;
        }
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_INITMENUPOPUP:
        if (!HIWORD(lParam)) UpdateMenuState(window, reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
        return 0;
    case WM_MENUSELECT:
        CursorHoldTicks = 0;
        if (!(HIWORD(wParam) & MF_SYSMENU)) ShowMenuItemHelp(window, wParam, lParam);
        return DefWindowProcA(frame, message, wParam, lParam);
    case WM_ENTERMENULOOP:
        ReleaseCapture();
        if (MenuHelpWindow) SendMessageA(Hwnd(MenuHelpWindow), WM_COMMAND, kMenuHelpOpen, 0);
        return 0;
    case WM_EXITMENULOOP:
        if (MenuHelpWindow) SendMessageA(Hwnd(MenuHelpWindow), WM_COMMAND, kMenuHelpClose, 0);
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
        return window->View ? SendMessageA(Hwnd(window->View), message, wParam, lParam) : 0;
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        return 0;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (window->StatusBar && item->hwndItem == Hwnd(window->StatusBar)) {
            DrawStatusPane(window, int(item->itemID));
            return TRUE;
        }
        return DrawLayerMenuItem(item);
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU) {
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
        StopWorkerThread(window);
        return 0;
    case kWorkerLogMessage:
        DeliverWorkerLogLines(window);
        return 0;
    default:
        return DefWindowProcA(frame, message, wParam, lParam);
    }
}

// ---- Making and destroying the frame

int OpenFrameWindow(EditingWindow* record, const char* className) {
    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = EditingWindowProc;
    frameClass.hInstance = ProgramInstance();
    frameClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    frameClass.lpszClassName = className;
    // A name used before (the counter wrapped) keeps the class made then.
    if (!RegisterClassA(&frameClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
    DWORD style = (record->OptionFlags & kOptionTitleBar) || record->LinkedWindow ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    ScreenRect place = NewFramePlacement(MonitorRectOf(record));
    HWND frame = CreateWindowExA(0, className, "Quorvanta-6", style | WS_CLIPCHILDREN, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, Hwnd(record->LinkedWindow),
                                 nullptr, ProgramInstance(), record);
    return frame ? 1 : 0;
}

void DestroyFrameWindows(EditingWindow* record) {
    HWND frame = Hwnd(record->Frame);
    if (frame) {
        ShowWindow(frame, SW_HIDE);
        SetMenu(frame, nullptr);
    }
    for (WindowHandle* child : {&record->ToolTips, &record->StatusBar, &record->FileTabBar, &record->ToolWindows[3],
                                &record->FunctionPopup}) {
        if (*child) DestroyWindow(Hwnd(*child));
        *child = nullptr;
    }
    for (int tool : {5, 4, 0, 1, 2, 6}) {   // they close themselves
        if (record->ToolWindows[tool]) SendMessageA(Hwnd(record->ToolWindows[tool]), WM_COMMAND, IDCANCEL, 0);
        record->ToolWindows[tool] = nullptr;
    }
    if (frame) {
        SetWindowLongPtrA(frame, GWLP_USERDATA, 0);   // no message of its destruction reaches the record
        DestroyWindow(frame);
    }
    record->Frame = nullptr;
    record->View = nullptr;
}

void ReleaseFrameOwner(WindowHandle frame) {
    if (frame) SetWindowLongPtrA(Hwnd(frame), GWLP_HWNDPARENT, 0);
}

void PostFrameMessage(WindowHandle frame, unsigned message) {
    if (frame) PostMessageA(Hwnd(frame), message, 0, 0);
}

// ---- The children

HWND CreateEditorView(EditingWindow* window) {
    const FrameKind* kind = FrameKindOf(EditorKindOf(window));
    if (!kind) return nullptr;
    HWND frame = Hwnd(window->Frame);
    bool showMenu = GetMenu(frame) || (!(window->BarsHidden & 4) && (window->OptionFlags & kOptionMenuBar));
    RECT size = {};
    if (window->View) {
        GetWindowRect(Hwnd(window->View), &size);
        OffsetRect(&size, -size.left, -size.top);
        DestroyWindow(Hwnd(window->View));
        window->View = nullptr;
    } else {
        GetClientRect(frame, &size);
    }
    if (window->StatusBar) size.bottom -= WindowHeight(Hwnd(window->StatusBar));
    if (size.bottom < 0) size.bottom = 0;
    if (window->SubWindowMark == 0) {
        int kindIndex = EditorKindOf(window) - 1;
        HICON icon = FrameIcons[IconIndex(kind->icon)];
        if (icon) SetClassLongPtrA(frame, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
        SetWindowTextA(frame, kind->title);
        window->Menu = reinterpret_cast<MenuHandle>(EditorMenus[kindIndex]);
        SetFrameMenu(window, showMenu);
    }
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (EditorKindOf(window) == 1) style |= WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    HWND view = CreateWindowExA(0, kind->viewClass, "", style, 0, 0, size.right, size.bottom, frame, nullptr,
                                ProgramInstance(), nullptr);
    window->View = HandleOf(view);
    return view;
}

void CreateFileTabBar(EditingWindow* window) {
    if (window->FileTabBar) return;
    HFONT font = SharedFontHandles[kTabFont];
    int height = std::abs(SharedFonts[kTabFont].height) + 13;
    HWND bar = CreateWindowExA(0, WC_TABCONTROLA, "",
                               WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_TOOLTIPS | TCS_BUTTONS, 0, 0, 240, height,
                               Hwnd(window->Frame), reinterpret_cast<HMENU>(kFileTabBarId), ProgramInstance(), nullptr);
    if (!bar) return;
    window->FileTabBar = HandleOf(bar);
    HookFileTabBar(window);
    if (font) SendMessageA(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TCM_GETTOOLTIPS, 0, 0))) {
        SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, kTabTipWidth);
        SendMessageA(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTabTipDelay);
        SetWindowLongPtrA(tips, GWL_STYLE, GetWindowLongPtrA(tips, GWL_STYLE) | TTS_ALWAYSTIP);
    }
}

void DestroyFileTabBar(EditingWindow* window) {
    if (!window->FileTabBar) return;
    HWND bar = Hwnd(window->FileTabBar);
    UpdateWindow(Hwnd(window->Frame));
    if (HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TCM_GETTOOLTIPS, 0, 0))) ShowWindow(tips, SW_HIDE);
    UpdateWindow(Hwnd(window->Frame));
    DestroyWindow(bar);
    window->FileTabBar = nullptr;
}

void CreateStatusBar(EditingWindow* window) {
    if (window->StatusBar) return;
    HWND frame = Hwnd(window->Frame);
    HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 20, frame,
                               reinterpret_cast<HMENU>(kStatusBarId), ProgramInstance(), nullptr);
    if (!bar) return;
    window->StatusBar = HandleOf(bar);
    RECT r;
    GetWindowRect(bar, &r);
    // The parts of a new bar; the frame's layout sets those of its kind.
    int width = int(r.right - r.left);
    int edges[5] = {120, 120, 210, width - 100, width};
    SendMessageA(bar, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(edges));
    for (int part = 0; part < 5; part++) SendMessageA(bar, SB_SETTEXTA, WPARAM(part | SBT_OWNERDRAW), 0);

    HWND tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr, ProgramInstance(), nullptr);
    if (!tips) return;
    window->ToolTips = HandleOf(tips);
    ScreenRect parts[5];
    for (int part = 0; part < 5; part++) GetStatusPartRect(window, part, &parts[part]);
    for (const StatusTool& tool : LayoutStatusTools(parts, StatusCharWidth(window))) {
        TOOLINFOA info = {};
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = bar;
        info.uId = UINT_PTR(tool.id);
        info.rect = RECT{tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom};
        info.lpszText = const_cast<char*>(StatusToolTip(tool.id, 2));   // the kind's tips follow with the layout
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
}

void DestroySubWindowChildren(EditingWindow* window) {
    if (window->ToolTips) DestroyWindow(Hwnd(window->ToolTips));
    window->ToolTips = nullptr;
    if (window->StatusBar) DestroyWindow(Hwnd(window->StatusBar));
    window->StatusBar = nullptr;
}

void LayoutStatusBar(EditingWindow* window) {
    if (!window->StatusBar) return;
    HWND bar = Hwnd(window->StatusBar);
    RECT r;
    GetWindowRect(bar, &r);
    int edges[5];
    StatusPartEdges(EditorKindOf(window), window->DrawModes, int(r.right - r.left), edges);
    SendMessageA(bar, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(edges));
    if (!window->ToolTips) return;
    ScreenRect parts[5];
    for (int part = 0; part < 5; part++) GetStatusPartRect(window, part, &parts[part]);
    for (const StatusTool& tool : LayoutStatusTools(parts, StatusCharWidth(window))) {
        MoveStatusTool(window, tool.id, tool.rect);
        if (tool.id < 2 || tool.id == 100 || tool.id == 101)
            SetStatusToolTip(window, tool.id, StatusToolTip(tool.id, EditorKindOf(window)));
    }
}

// ---- Views without a painter of their own

void PaintEmptyView(HWND view) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view, &paint);
    RECT client;
    GetClientRect(view, &client);
    HWND frame = GetParent(view);
    EditingWindow* window = frame ? RecordOf(frame) : nullptr;
    int kind = window ? EditorKindOf(window) : 0;
    if (kind >= 2 && client.right > 0 && client.bottom > 0) {
        std::vector<uint32_t> pixels(size_t(client.right) * size_t(client.bottom));
        Canvas canvas = {};
        canvas.transparent = -1;
        canvas.pixels = pixels.data();
        canvas.lastRow = client.bottom - 1;
        canvas.lastColumn = client.right - 1;
        canvas.stride = client.right * 4;
        CanvasClear(&canvas);
        PaintBuiltInPicture(&canvas, kind, ScreenRect{0, 0, client.right, client.bottom});
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = client.bottom;   // bottom-up, as the canvas counts its rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, DWORD(client.right), DWORD(client.bottom), 0, 0, 0, UINT(client.bottom),
                          pixels.data(), &info, DIB_RGB_COLORS);
    } else {
        FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    EndPaint(view, &paint);
}
