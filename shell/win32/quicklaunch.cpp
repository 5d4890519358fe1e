// The hidden quick-launch window on Windows: its class and procedure, the
// tray icon and its menu, the shutdown question, and the window-system calls
// of the program timer (posting ticks, the clock pane, the local time, the
// cursors). What each tick does is decided in shell/quicklaunch.cpp.
#include "shell/win32/quicklaunch.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "render/backbuffer.h"
#include "resources/commandcodes.rh"
#include "shell/monitors.h"
#include "shell/quicklaunch.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "shell/win32/statusbar.h"

HCURSOR HandCursor = nullptr;
HCURSOR DragCursor = nullptr;
HCURSOR NullCursor = nullptr;
HCURSOR CrossCursor = nullptr;
HINSTANCE AppInstance = nullptr;

namespace {

const char kTrayTip[] = "Quorvanta Editor";
const char kQuickLaunchCaption[] = "Quorvanta Quick Launch";
const char kCloseQuickLaunchQuestion[] =
    "You are about to close Quorvanta Quick Launch.\nThis will significantly increase the amount of time\n"
    "needed to spawn a new editing window.\n\nAre you sure?";

// The tray menu: rows of the pop-up in order; a row with id 0 opens the
// sub-menu of the rows marked `inNewWindow` that follow it.
struct TrayMenuRow {
    unsigned id;
    const char* text;
    bool inNewWindow;
};
const TrayMenuRow kTrayMenu[] = {
    {kTrayAbout, "&About Quorvanta", false},
    {kTrayProperties, "&Quorvanta Properties", false},
    {0, "&New Window", false},
    {kTrayEmptyWindow, "&Empty Window", true},
    {kTrayTextEditor, "&Text Editor", true},
    {kTrayCadEditor, "&Cad Editor", true},
    {kTrayAstroImaging, "&Astro Imaging", true},
    {kTrayShutdown, "&Shutdown Quorvanta", false},
    {kTrayCloseQuickLaunch, "&Close Quorvanta Quick Launch", false},
};

POINT trayRightButtonAt = {};

// Paints dispatched after a window closes at shutdown: enough for every
// view and bar of the windows left, and a bound should a window never
// take its paint.
constexpr int kShutdownPaintLimit = 256;

HMENU BuildTrayMenu() {
    HMENU menu = CreatePopupMenu();
    HMENU newWindow = nullptr;
    for (const TrayMenuRow& row : kTrayMenu) {
        if (row.id == 0) {
            newWindow = CreatePopupMenu();
            AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(newWindow), row.text);
        } else {
            AppendMenuA(row.inNewWindow && newWindow ? newWindow : menu, MF_STRING, row.id, row.text);
        }
    }
    return menu;
}

// The tray menu at the mouse; the chosen command comes back as a posted
// WM_COMMAND, so the menu is gone before the command runs.
void ShowTrayMenu(HWND window) {
    HMENU menu = BuildTrayMenu();
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(window);   // else the menu does not close when the user clicks elsewhere
    UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, at.x, at.y, 0,
                                      window, nullptr));
    DestroyMenu(menu);
    PostMessageA(window, chosen ? WM_COMMAND : WM_NULL, chosen, 0);
}

LRESULT OnTrayIcon(HWND window, LPARAM mouseMessage) {
    switch (UINT(mouseMessage)) {
    case WM_LBUTTONDBLCLK:
        OpenNewEditingWindow(DefaultEditorKind);
        break;
    case WM_RBUTTONDOWN:
        GetCursorPos(&trayRightButtonAt);
        break;
    case WM_RBUTTONUP: {   // a menu only when the mouse did not move in between
        POINT now;
        GetCursorPos(&now);
        if (now.x == trayRightButtonAt.x && now.y == trayRightButtonAt.y) ShowTrayMenu(window);
        break;
    }
    default:
        break;
    }
    return 0;
}

// A second start's command line. The data is copied before the sender is
// released, since it is the sender's memory only while it waits.
LRESULT OnForwardedStart(LPARAM lParam) {
    if (!StartUpDone) return 0;   // not the tag: the sender asks again shortly
    const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::string text;
    if (!copy || !TakeForwardedText(copy->dwData, copy->lpData, copy->cbData, text)) return 0;
    ReplyMessage(LRESULT(kForwardTag));
    EditingWindow* window = ReceiveForwardedStart(text.c_str());
    if (window && window->Frame) BringFrameForward(Hwnd(window->Frame));
    // The tag again for a sender on this thread, which ReplyMessage does not reach.
    return LRESULT(kForwardTag);
}

LRESULT OnTrayCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kTrayEmptyWindow:
    case kTrayTextEditor:   // its empty text document comes with the document commands
        OpenNewEditingWindow(kEditorText);
        return 0;
    case kTrayCadEditor: {
        EditingWindow* cad = OpenNewEditingWindow(kEditorPcb);
        if (cad && cad->Frame) PostMessageA(Hwnd(cad->Frame), WM_COMMAND, CMD_FILE_NEW_GRAPHICS, 0);
        return 0;
    }
    case kTrayAstroImaging:
        OpenNewEditingWindow(kEditorAstro);
        return 0;
    case kTrayShutdown:
        ConfirmShutdown(nullptr);
        return 0;
    case kTrayCloseQuickLaunch:
        if (MessageBoxA(window, kCloseQuickLaunchQuestion, kQuickLaunchCaption,
                        MB_YESNOCANCEL | MB_ICONWARNING) == IDYES)
            ShowTrayIcon(kTrayIconDelete);
        return 0;
    default:   // the About and Properties dialogs come with the dialogs
        return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
    }
}

bool IsListedWindow(const EditingWindow* record) {
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node))
        if (WindowOfNode(node) == record) return true;
    return false;
}

}  // namespace

LRESULT CALLBACK QuickLaunchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        QuickLaunchWindowHandle = HandleOf(window);
        return 0;
    case WM_DESTROY:
        if (QuickLaunchWindowHandle == HandleOf(window)) QuickLaunchWindowHandle = nullptr;
        return 0;
    case WM_CANCELMODE:
        DragTickCounter = 0;
        return 1;
    case WM_DISPLAYCHANGE:
        PlayPeep();
        BuildMonitorTable();
        return 0;
    case WM_COPYDATA:
        return OnForwardedStart(lParam);
    case kTrayCallbackMessage:
        return OnTrayIcon(window, lParam);
    case WM_COMMAND:
        return OnTrayCommand(window, wParam, lParam);
    case WM_TIMER:
        if (wParam == kProgramTimerId) RunProgramTick();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND CreateQuickLaunchWindow(HINSTANCE instance) {
    if (instance) AppInstance = instance;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = QuickLaunchProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.lpszClassName = kQuickLaunchClass;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    return CreateWindowExA(0, kQuickLaunchClass, kQuickLaunchTitle, 0, 0, 0, 0, 0, nullptr, nullptr, ProgramInstance(),
                           nullptr);
}

void BringFrameForward(HWND frame) {
    if (IsIconic(frame)) {
        ShowWindow(frame, SW_RESTORE);
    } else if (GetForegroundWindow() == frame) {
        ShowWindow(frame, SW_SHOW);
    } else if (!SetForegroundWindow(frame)) {
        // The system keeps the foreground from a program the user is not
        // working in (the forwarding start allows it, if it may itself);
        // minimising and restoring brings the window forward all the same.
        ShowWindow(frame, SW_MINIMIZE);
        ShowWindow(frame, SW_RESTORE);
    }
}

int ConfirmShutdown(EditingWindow* window) {
    HWND owner = window && window->Frame ? Hwnd(window->Frame) : Hwnd(QuickLaunchWindowHandle);
    char text[512];
    OutCursor out = OutCursorOf(text, sizeof text);
    BuildShutdownQuestion(out, window != nullptr);
    if (MessageBoxA(owner, text, kQuickLaunchCaption, MB_YESNOCANCEL | MB_ICONWARNING) != IDYES) return 0;
    EnumThreadWindows(GetCurrentThreadId(), CloseEditingWindowEnum, 0);
    ShowTrayIcon(kTrayIconDelete);
    return 1;
}

BOOL CALLBACK CloseEditingWindowEnum(HWND window, LPARAM unused) {
    // Only a record of the window list is taken for one: other windows keep
    // other things in their user data.
    auto* record = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!record || !IsListedWindow(record)) return TRUE;
    CloseEditingWindow(record);
    // No message loop runs until the last window is closed: the windows
    // left paint what the closed one covered now, or the display goes on
    // showing its picture over them.
    RepaintUncoveredParts();
    MSG paint;
    for (int paints = 0; paints < kShutdownPaintLimit && PeekMessageA(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
         paints++)
        DispatchMessageA(&paint);
    return TRUE;
}

// ---- The tray icon

int PlatformShowTrayIcon(int action) {
    if (!QuickLaunchWindowHandle) return 0;
    NOTIFYICONDATAA data = {};
    data.cbSize = sizeof data;
    data.hWnd = Hwnd(QuickLaunchWindowHandle);
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = LoadIconA(ProgramInstance(), "a03");
    if (!data.hIcon) data.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    std::strcpy(data.szTip, kTrayTip);
    return Shell_NotifyIconA(action == kTrayIconAdd ? NIM_ADD : NIM_DELETE, &data) ? 1 : 0;
}

// ---- What the tick asks of the window system

void PostTickMessage(WindowHandle window) { PostMessageA(Hwnd(window), WM_TIMER, 0, 0); }

void PostProgramQuit() { PostQuitMessage(0); }

void UpdateClock(EditingWindow* window) {
    if (!window || !window->StatusBar) return;
    HWND bar = Hwnd(window->StatusBar);
    int parts = int(SendMessageA(bar, SB_GETPARTS, 0, 0));
    RECT pane;
    if (parts < 1 || !SendMessageA(bar, SB_GETRECT, WPARAM(parts - 1), reinterpret_cast<LPARAM>(&pane))) return;
    pane.top += 2;
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendClockText(out, LocalTimeNow);
    StatusDc sdc(bar);
    if (sdc.dc) DrawStatusTextA(sdc.dc, &pane, text, SBT_NOBORDERS);
    if (LocalTimeNow.second == 0 && window->ToolTips) {
        char tip[64];
        OutCursor tipOut = OutCursorOf(tip, sizeof tip);
        AppendDateTip(tipOut, LocalTimeNow);
        TOOLINFOA tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = bar;
        tool.uId = 400;
        tool.lpszText = tip;
        SendMessageA(Hwnd(window->ToolTips), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void LoadProgramCursors() {
    HandCursor = LoadCursorA(ProgramInstance(), "Hand");
    DragCursor = LoadCursorA(ProgramInstance(), "Drag");
    NullCursor = LoadCursorA(ProgramInstance(), "Null");
    CrossCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
}

void MoveQuickLaunchWindow(int32_t x, int32_t y) {
    if (QuickLaunchWindowHandle) MoveWindow(Hwnd(QuickLaunchWindowHandle), x, y, 0, 0, FALSE);
}
