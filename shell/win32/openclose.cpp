// The frame window made for an editing window's record and destroyed with
// it; the view and the file tab bar it holds.
#include "shell/win32/openclose.h"

#include <commctrl.h>

#include <cstdlib>

#include "core/datafile.h"
#include "shell/framekinds.h"
#include "shell/openclose.h"
#include "shell/placement.h"
#include "shell/win32/frame.h"
#include "shell/win32/framelayout.h"
#include "shell/win32/filetabs.h"
#include "shell/win32/initialise.h"
#include "shell/win32/placement.h"
#include "shell/win32/quicklaunch.h"
#include "shell/worker.h"

namespace {

// Builds and tears down the native windows that hang off an EditingWindow record: the frame, the
// view inside it and the file tab bar. OpenFrameWindow hands the record to the frame as its
// creation parameter and stores no handle itself, while CreateEditorView and CreateFileTabBar work
// on record->Frame, which must be set by then. The record's handle fields are the shared state: a
// null field means there is no such window. DestroyFrameWindows therefore clears each field it
// deals with, taking bars and tool windows first and the frame last.
constexpr int kFileTabBarId = 4002;
constexpr int kTabTipWidth = 1200;
constexpr int kTabTipDelay = 32767;

// The number of the icon name "a0N".
int IconIndex(const char* name) { return std::atoi(name + 1); }

}  // namespace

int OpenFrameWindow(EditingWindow* record, const char* className) {
    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = EditingWindowProc;
    frameClass.hInstance = ProgramInstance();
    frameClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    frameClass.lpszClassName = className;
    // A name used before (the counter wrapped) keeps the class made then.
    if (!RegisterClassA(&frameClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
    // The condition groups as (title bar option or linked window) ? overlapped : pop-up, so a
    // window linked to another gets a title bar even when the option is off.
    DWORD style = (record->OptionFlags & kOptionTitleBar) || record->LinkedWindow ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    ScreenRect place = NewFramePlacement(MonitorRectOf(record));
    // For a top-level window the parent argument names the owner, here the linked window. The last
    // argument reaches the window procedure as lpCreateParams while the frame is being created.
    HWND frame = CreateWindowExA(0, className, "Quorvanta-6", style | WS_CLIPCHILDREN, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, HwndOf(record->LinkedWindow),
                                 nullptr, ProgramInstance(), record);
    return frame ? 1 : 0;
}

void DestroyFrameWindows(EditingWindow* record) {
    HWND frame = HwndOf(record->Frame);
    if (frame) {
        ShowWindow(frame, SW_HIDE);
        // DestroyWindow also destroys a menu still attached to the window. Frames take theirs from
        // the EditorMenus table, so the menu is detached first to outlive this frame.
        SetMenu(frame, nullptr);
    }
    for (WindowHandle* child : {&record->ToolTips, &record->StatusBar, &record->FileTabBar,
                                &record->ToolWindows[kToolZodAriv], &record->FunctionPopup}) {
        if (*child) DestroyWindow(HwndOf(*child));
        *child = nullptr;
    }
    for (int tool : {kToolAutoguider, kToolCamera, kToolQueryItems, kToolGisDataWindow, kToolEmbroideryBox,
                     kToolCapture, kToolQuickZoom}) {   // they close themselves
        // SendMessageA returns only after the tool has handled IDCANCEL, so the tool closes while
        // the frame and its own handle field are still valid.
        if (record->ToolWindows[tool]) SendMessageA(HwndOf(record->ToolWindows[tool]), WM_COMMAND, IDCANCEL, 0);
        record->ToolWindows[tool] = nullptr;
    }
    if (frame) {
        SetWindowLongPtrA(frame, GWLP_USERDATA, 0);   // no message of its destruction reaches the record
        DestroyWindow(frame);
    }
    record->Frame = nullptr;
    // The view is a child of the frame and was destroyed along with it, so only the handle is left
    // to clear.
    record->View = nullptr;
}

// Windows destroys owned windows together with their owner. Clearing the owner lets this frame
// outlive the window it was linked to.
void ReleaseFrameOwner(WindowHandle frame) {
    if (frame) SetWindowLongPtrA(HwndOf(frame), GWLP_HWNDPARENT, 0);
}

// The message is queued and handled later from the message loop, so the caller continues before
// the frame reacts.
void PostFrameMessage(WindowHandle frame, unsigned message) {
    if (frame) PostMessageA(HwndOf(frame), message, 0, 0);
}

HWND CreateEditorView(EditingWindow* window) {
    const FrameKind* kind = FrameKindOf(EditorKindOf(window));
    if (!kind) return nullptr;
    HWND frame = HwndOf(window->Frame);
    // A menu already on the frame stays. Otherwise one is shown only if bit 4 of BarsHidden is
    // clear and the menu bar option is set.
    bool showMenu = GetMenu(frame) || (!(window->BarsHidden & 4) && (window->OptionFlags & kOptionMenuBar));
    RECT size = {};
    if (window->View) {
        GetWindowRect(HwndOf(window->View), &size);
        // Moves the rectangle to the origin so that right and bottom become width and height:
        // 100,50 to 740,530 turns into 0,0 to 640,480.
        OffsetRect(&size, -size.left, -size.top);
        DestroyWindow(HwndOf(window->View));
        window->View = nullptr;
    } else {
        GetClientRect(frame, &size);
    }
    if (window->StatusBar) size.bottom -= WindowHeight(HwndOf(window->StatusBar));
    // A client area shorter than the status bar would give a negative height, for example 15 - 20
    // = -5.
    if (size.bottom < 0) size.bottom = 0;
    if (window->SubWindowMark == 0) {
        // Editor kinds count from 1 and the menu table from 0. The null check on the frame kind
        // above has already turned away kinds without an entry.
        int kindIndex = EditorKindOf(window) - 1;
        HICON icon = FrameIcons[IconIndex(kind->icon)];
        // The icon belongs to the window class, so it changes for every window made from that
        // class.
        if (icon) SetClassLongPtrA(frame, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
        SetWindowTextA(frame, kind->title);
        window->Menu = reinterpret_cast<MenuHandle>(EditorMenus[kindIndex]);
        SetFrameMenu(window, showMenu);
    }
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (EditorKindOf(window) == kEditorText) style |= WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    HWND view = CreateWindowExA(0, kind->viewClass, "", style, 0, 0, size.right, size.bottom, frame, nullptr,
                                ProgramInstance(), nullptr);
    window->View = HandleOf(view);
    return view;
}

void CreateFileTabBar(EditingWindow* window) {
    if (window->FileTabBar) return;
    HFONT font = SharedFontHandles[kTabFont];
    // The sign of the font height does not matter: -16 and 16 both give a bar 29 pixels high.
    int height = std::abs(SharedFonts[kTabFont].height) + 13;
    HWND bar = CreateWindowExA(0, WC_TABCONTROLA, "",
                               WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_TOOLTIPS | TCS_BUTTONS, 0, 0, 240, height,
                               HwndOf(window->Frame), reinterpret_cast<HMENU>(kFileTabBarId), ProgramInstance(), nullptr);
    if (!bar) return;
    // The handle is stored before the hook is set, because HookFileTabBar receives only the window
    // record.
    window->FileTabBar = HandleOf(bar);
    HookFileTabBar(window);
    if (font) SendMessageA(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TCM_GETTOOLTIPS, 0, 0))) {
        SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, kTabTipWidth);
        SendMessageA(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTabTipDelay);
        // With this style the tips also appear while the frame is inactive. The tab control made
        // the tip window itself, so the style has to be added afterwards.
        SetWindowLongPtrA(tips, GWL_STYLE, GetWindowLongPtrA(tips, GWL_STYLE) | TTS_ALWAYSTIP);
    }
}

void DestroyFileTabBar(EditingWindow* window) {
    if (!window->FileTabBar) return;
    HWND bar = HwndOf(window->FileTabBar);
    UpdateWindow(HwndOf(window->Frame));
    if (HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TCM_GETTOOLTIPS, 0, 0))) ShowWindow(tips, SW_HIDE);
    // Paints at once whatever the hidden tip uncovered, before the bar itself goes.
    UpdateWindow(HwndOf(window->Frame));
    DestroyWindow(bar);
    window->FileTabBar = nullptr;
}
