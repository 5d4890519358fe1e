// Helpers the Windows window tests share: what a real window shows and holds,
// the start-up share that frames need, message pumps, test window classes,
// a started Quorvanta.exe with its frames, and screenshots kept as PNG files.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/programstate.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "resources/commandcodes.rh"
#include "render/backbuffer.h"
#include "render/pictures.h"
#include "render/strokefont.h"
#include "shell/initialise.h"
#include "shell/monitors.h"
#include "shell/openclose.h"
#include "shell/optionsettings.h"
#include "shell/win32/quicklaunch.h"
#include "tests/testpaths.h"

// Dispatches this thread's messages every 10 ms until done() answers true or
// the time is up; answers what done() answers last.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

// Dispatches this thread's messages for the time, so that what was posted,
// shown or invalidated before has been handled.
inline void PumpFor(int milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// Dispatches this thread's messages until find() answers a window or the
// time is up; answers the first window found, or null when none came.
inline HWND WaitForWindow(const std::function<std::vector<HWND>()>& find, int milliseconds) {
    HWND window = nullptr;
    PumpUntil(
        [&] {
            std::vector<HWND> found = find();
            window = found.empty() ? nullptr : found[0];
            return window != nullptr;
        },
        milliseconds);
    return window;
}

// ---- Driving a modal dialog from inside its loop

// What DriveDialogWhenUp does once a dialog with the caption is up.
inline std::string DrivenDialogCaption;
inline std::function<void(HWND)> DrivenDialogAction;
inline bool DrivenDialogActed = false;

inline void CALLBACK DriveDialogTick(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", DrivenDialogCaption.c_str());
    if (!dialog || DrivenDialogActed) return;
    DrivenDialogActed = true;
    KillTimer(nullptr, timer);
    // A copy runs: the action may arm the next drive, which replaces it.
    std::function<void(HWND)> action = DrivenDialogAction;
    action(dialog);
}

// The next dialog with the caption that comes up on this thread is handed to
// `action` from a timer inside its modal loop (which must end it). Whether
// it came up reads from DrivenDialogActed.
inline void DriveDialogWhenUp(const char* caption, std::function<void(HWND)> action) {
    DrivenDialogCaption = caption;
    DrivenDialogAction = std::move(action);
    DrivenDialogActed = false;
    SetTimer(nullptr, 0, 100, DriveDialogTick);
}

// Types the text into a field as a user would: the old text selected and
// replaced character by character.
inline void TypeInto(HWND dialog, int id, const char* text) {
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* p = text; *p; p++) SendMessageA(edit, WM_CHAR, WPARAM(uint8_t(*p)), 1);
}

inline void PressButton(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Chooses a tab of the dialog's tab control as a click would: the change
// announced before (TCN_SELCHANGING) and after (TCN_SELCHANGE).
inline void ChooseDialogTab(HWND dialog, int tabControl, int tab) {
    HWND tabs = GetDlgItem(dialog, tabControl);
    NMHDR note = {tabs, UINT_PTR(tabControl), UINT(TCN_SELCHANGING)};
    SendMessageA(dialog, WM_NOTIFY, WPARAM(tabControl), reinterpret_cast<LPARAM>(&note));
    SendMessageA(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
    note.code = UINT(TCN_SELCHANGE);
    SendMessageA(dialog, WM_NOTIFY, WPARAM(tabControl), reinterpret_cast<LPARAM>(&note));
}

// The text of a list view's cell (column 0 is the item itself).
inline std::string ListViewCellText(HWND list, int row, int column) {
    char text[256] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Answers the message box of that caption, once it is up, with the button.
inline void AnswerBoxLater(const char* caption, int button) {
    static std::string boxCaption;
    static int boxButton;
    boxCaption = caption;
    boxButton = button;
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = FindWindowA(nullptr, boxCaption.c_str());
        if (!box) return;
        KillTimer(nullptr, id);
        PostMessageA(box, WM_COMMAND, boxButton, 0);
    });
}

// ---- Real input through the system's queue, as a person's mouse and keys
// give it. Nothing is pumped here: a driver that runs inside a modal loop
// sends, returns, and looks at the result on its next turn.

inline void SendMouseTo(int x, int y) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    in.mi.dy = LONG(y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

// Left clicks (1, or 2 for a double click) at the point.
inline void SendClickAt(int x, int y, int clicks = 1) {
    SendMouseTo(x, y);
    for (int i = 0; i < clicks; i++) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, in, sizeof in[0]);
    }
}

// Clicks the middle of a window.
inline void SendClickOn(HWND window, int clicks = 1) {
    RECT r;
    GetWindowRect(window, &r);
    SendClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, clicks);
}

// A key pressed and let go, with Ctrl held when asked.
inline void SendKey(WORD virtualKey, bool control = false) {
    std::vector<INPUT> in;
    auto key = [&](WORD vk, DWORD flags) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.wScan = WORD(MapVirtualKeyA(vk, 0));
        i.ki.dwFlags = flags;
        in.push_back(i);
    };
    if (control) key(VK_CONTROL, 0);
    key(virtualKey, 0);
    key(virtualKey, KEYEVENTF_KEYUP);
    if (control) key(VK_CONTROL, KEYEVENTF_KEYUP);
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

// Types the text character by character, as the keyboard would.
inline void SendText(const std::string& text) {
    std::vector<INPUT> in;
    for (char c : text) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wScan = WORD(uint8_t(c));
        i.ki.dwFlags = KEYEVENTF_UNICODE;
        in.push_back(i);
        i.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

// The pointer moved to the screen point, then the queue pumped.
inline void InputMoveTo(int x, int y) {
    SendMouseTo(x, y);
    PumpFor(60);
}

// Moves the pointer by whole pixels in steps small enough that a graphic
// view's re-centring of the hidden pointer under its cross-hair never loses
// a move.
inline void InputMoveBy(int dx, int dy) {
    while (dx || dy) {
        int sx = dx > 40 ? 40 : dx < -40 ? -40 : dx, sy = dy > 40 ? 40 : dy < -40 ? -40 : dy;
        POINT p;
        GetCursorPos(&p);
        InputMoveTo(p.x + sx, p.y + sy);
        dx -= sx, dy -= sy;
    }
}

// A button pressed and let go where the pointer is (MOUSEEVENTF_ flags of
// the press and the release), then the queue pumped.
inline void InputButton(DWORD down, DWORD up) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = down;
    in[1].mi.dwFlags = up;
    SendInput(2, in, sizeof in[0]);
    PumpFor(100);
}

// Registers a window class of the test's own in this module; a second
// registration of the name is refused quietly and the first one stays.
inline void RegisterTestClass(const char* className, WNDPROC procedure, HBRUSH background = nullptr) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
}

// The text of a window of any process (WM_GETTEXT crosses processes).
inline std::string TextOf(HWND window) {
    std::vector<char> text(65536, 0);
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &got);
    return text.data();
}

inline std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The control's text, as the dialog's font draws it, fits in the control
// (beside its box, for a check box or radio button), and the control lies
// inside the dialog.
inline std::string WhereCutOff(HWND dialog, HWND control) {
    RECT r, client;
    GetWindowRect(control, &r);
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    char text[128] = {};
    GetWindowTextA(control, text, sizeof text);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, int(lstrlenA(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int box = ClassOf(control) == "Button" ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0;
    if (r.right > client.right) return std::string(text) + " reaches past the dialog's edge";
    if (box + size.cx > r.right - r.left)
        return std::string(text) + ": " + std::to_string(box + size.cx) + " pixels in " + std::to_string(r.right - r.left);
    return "";
}

inline std::string WhereCutOff(HWND dialog, int id) { return WhereCutOff(dialog, GetDlgItem(dialog, id)); }

// The shown check boxes, radio buttons and left-aligned texts of the dialog
// whose label their control cuts (WhereCutOff), one line each after the
// prefix (the tab shown, say).
inline std::string CutOffLabels(HWND dialog, const std::string& prefix = "") {
    std::string cut;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const LONG style = LONG(GetWindowLongPtrA(c, GWL_STYLE));
        const LONG button = style & BS_TYPEMASK, still = style & SS_TYPEMASK;
        const bool label = ClassOf(c) == "Button" ? button == BS_AUTORADIOBUTTON || button == BS_AUTOCHECKBOX
                                                  : ClassOf(c) == "Static" && (still == SS_LEFT || still == SS_LEFTNOWORDWRAP);
        if (!label || !IsWindowVisible(c) || GetWindowTextLengthA(c) == 0) continue;
        const std::string where = WhereCutOff(dialog, c);
        if (!where.empty()) cut += prefix + where + "\n";
    }
    return cut;
}

// The texts of a tab control's tabs, left to right.
inline std::vector<std::string> TabTexts(HWND bar) {
    std::vector<std::string> texts;
    int count = int(SendMessageA(bar, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        char text[260] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(bar, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

// The start-up's share that frames need: resources, fonts, view classes and
// the built-in pictures, made once for the whole binary.
inline void PrepareFrames() {
    static bool done = false;
    // A test before may have let the back buffer go (the hidden window's
    // tests do): the windows draw into it, as they do in the program.
    if (done && !BackBufferPixels) BuildMonitorTable();
    if (done) return;
    done = true;
    BuildMonitorTable();
    LoadStartupResources();
    ReadFontSettings(96);
    CreateSharedFonts();
    RegisterViewClasses();
    BuildLegacyStrokeFont();
    BuildDefaultStrokeFont();
    BuildBuiltInPictures();
}

// A new window of the editor kind (1 text, 2 PCB) that takes the file at
// the path as a dropped or forwarded file: queued, and opened on the
// frame's next tick. Null when the window could not be made or the file did
// not open.
inline EditingWindow* OpenQueuedWindow(const std::string& path, int kind) {
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kind, 1), nullptr);
    if (!window) return nullptr;
    PumpFor(50);
    if (QueueFilesByPattern(window, path.c_str(), 0, -1) != 1) return nullptr;
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(Hwnd(window->Frame), WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    return window->ActiveDataFile ? window : nullptr;
}
inline EditingWindow* OpenQueuedFileWindow(const std::string& path) { return OpenQueuedWindow(path, 1); }

// A board in a PCB window at (40, 40), 800 x 600, painted, with a block
// defined by Block > Rectangle's three clicks: two corners, then the
// reference point. Null when the board did not open or no block came of it.
inline EditingWindow* OpenBoardWithBlock(const std::string& path, WorldPoint corner, WorldPoint other,
                                         WorldPoint reference) {
    EditingWindow* w = OpenQueuedWindow(path, 2);
    if (!w) return nullptr;
    MoveWindow(Hwnd(w->Frame), 40, 40, 800, 600, TRUE);
    PumpFor(200);
    w->CrossHairState = kCrossHairTracking;
    DispatchGraphicCommand(w, CMD_BLOCK_RECTANGLE, kSourceKey);
    for (WorldPoint p : {corner, other, reference}) {
        w->CursorPoint = p;
        w->ClickStep(w);
    }
    return w->DefinedBlock ? w : nullptr;
}

// The top-left width x height pixels of the window's client area as the
// system holds them, 0x00RRGGBB top-down.
inline std::vector<uint32_t> Screenshot(HWND window, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP section = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + width * height);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return pixels;
}

// Captures the frame as the screen shows it into a 24-bit PNG; 1 when
// written.
inline int WriteFramePng(HWND frame, const std::string& path) {
    RECT r;
    GetWindowRect(frame, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The frame is in front: copy it off the screen (Wine's PrintWindow
    // leaves child windows out).
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    int ok = 0;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
        if (png && pngInfo && !setjmp(png_jmpbuf(png))) {
            png_init_io(png, out);
            png_set_IHDR(png, pngInfo, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, pngInfo);
            std::vector<png_byte> row(size_t(width) * 3);
            for (int y = 0; y < height; y++) {
                const uint8_t* source = static_cast<const uint8_t*>(bits) + size_t(y) * size_t(width) * 4;
                for (int x = 0; x < width; x++) {   // BGRA to RGB
                    row[size_t(x) * 3] = source[x * 4 + 2];
                    row[size_t(x) * 3 + 1] = source[x * 4 + 1];
                    row[size_t(x) * 3 + 2] = source[x * 4];
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            ok = 1;
        }
        png_destroy_write_struct(&png, &pngInfo);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

// The folder where the Windows tests leave the screenshots a person looks
// at, made when missing; with a trailing slash.
inline std::string TestOutputFolder() {
    CreateDirectoryA(TestOutput().c_str(), nullptr);
    return TestOutput() + "/";
}

// The path of a file of that name in the system's temporary folder.
inline std::string TempFilePath(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + name;
}

// The folder of the test binary, with a trailing backslash: Quorvanta.exe is
// built beside it.
inline std::string ThisFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text(path, length);
    return text.substr(0, text.find_last_of('\\') + 1);
}

// A started Quorvanta.exe; ended by force only if a test left it running.
class Program {
public:
    Program(const std::string& arguments, const std::string& folder) {
        std::string line = "\"" + ThisFolder() + "Quorvanta.exe\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &info);
    }
    ~Program() {
        if (!started) return;
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // The exit code, or STILL_ACTIVE when it has not ended within the time.
    DWORD WaitForExit(int milliseconds) {
        WaitForSingleObject(info.hProcess, DWORD(milliseconds));
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
    bool Running() { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD Id() const { return info.dwProcessId; }

    BOOL started = FALSE;
    PROCESS_INFORMATION info = {};
};

// The top-level windows of the process that `wanted` accepts, in the
// system's order.
inline std::vector<HWND> WindowsOfProcess(DWORD process, const std::function<bool(HWND)>& wanted) {
    struct Search {
        DWORD process;
        const std::function<bool(HWND)>& wanted;
        std::vector<HWND> found;
    } search = {process, wanted, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && s->wanted(window)) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The editing window frames of the process: classes "Quorvanta" and three
// hexadecimal digits; only the visible ones when asked.
inline std::vector<HWND> FramesOf(DWORD process, bool onlyVisible = false) {
    return WindowsOfProcess(process, [onlyVisible](HWND window) {
        std::string name = ClassOf(window);
        return name.size() == 12 && name.rfind("Quorvanta", 0) == 0 && (!onlyVisible || IsWindowVisible(window));
    });
}
