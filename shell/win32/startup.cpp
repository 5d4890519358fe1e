// The Win32 side of the start and the message loop: the search for a running
// instance and the forwarding of the command line, the old registry key, and
// the loop that hands every message of the thread on.
#include "shell/win32/startup.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "core/editwindow.h"
#include "platform/file.h"
#include "shell/quicklaunch.h"
#include "shell/startup.h"
#include "shell/win32/quicklaunch.h"

OSVERSIONINFOA OsVersionInfo = {};

namespace {

const char kOldRegistryKey[] = "Software\\Quorvanta";
constexpr int kForwardSends = 16;
constexpr DWORD kForwardPause = 333;          // milliseconds between sends
constexpr UINT kForwardTimeout = 5000;        // milliseconds one send may wait on a busy program
constexpr DWORD kOldValueNameSize = 257;      // 256 characters and the NUL

// The keys whose messages are translated: the lock keys (so that their
// state follows) and Alt+Space (the system menu). The editors read every
// other key from WM_KEYDOWN themselves.
bool IsTranslatedKey(const MSG& message) {
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        return message.wParam == VK_NUMLOCK || message.wParam == VK_CAPITAL || message.wParam == VK_SCROLL;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return message.wParam == VK_SPACE;
    default:
        return false;
    }
}

// Offers the message to the modeless tool windows of every editing window;
// true when one took it.
bool OfferToToolWindows(MSG* message) {
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node)) {
        EditingWindow* window = WindowOfNode(node);
        if (EditorKindOf(window) == 0) continue;
        for (int i = 0; i < kModelessToolWindows; i++) {
            WindowHandle tool = window->ToolWindows[i];
            if (tool && IsDialogMessageA(Hwnd(tool), message)) return true;
        }
    }
    return false;
}

}  // namespace

HWND FindRunningInstance() { return FindWindowA(kQuickLaunchClass, nullptr); }

int ForwardCommandLine(HWND running, const char* commandLine) {
    char folder[1024];
    if (!GetCurrentFolder(folder, sizeof folder)) folder[0] = 0;
    std::string record = BuildForwardingRecord(commandLine, folder);
    COPYDATASTRUCT copy = {};
    copy.dwData = kForwardTag;
    copy.cbData = DWORD(record.size() + 1);   // the NUL travels too
    copy.lpData = record.data();
    // The user started this program: the running one may take the
    // foreground for the window that shows the files.
    DWORD runningProcess = 0;
    GetWindowThreadProcessId(running, &runningProcess);
    if (runningProcess) AllowSetForegroundWindow(runningProcess);
    for (int sends = 1;; sends++) {
        // A program that hangs must not hang this start as well.
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                                 kForwardTimeout, &answer))
            answer = 0;
        if (answer == kForwardTag) return 1;
        if (sends >= kForwardSends) return 0;
        Sleep(0);
        Sleep(kForwardPause);
        Sleep(0);
    }
}

int MoveOldRegistrySettings() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kOldRegistryKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return 0;
    std::vector<BYTE> data(kOldSettingTextLimit);
    int taken = 0;
    for (;;) {
        // Each value is deleted once taken, so the next one is always number 0.
        char name[kOldValueNameSize];
        DWORD nameSize = sizeof name, dataSize = DWORD(data.size()), type = 0;
        if (RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS) break;
        MoveOldSettingValue(name, type == REG_BINARY, data.data(), dataSize);
        taken++;
        if (RegDeleteValueA(key, name) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, kOldRegistryKey);
    return taken;
}

int RunMessageLoop() {
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_MOUSEWHEEL) {
            POINT at = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            if (HWND under = WindowFromPoint(at)) {
                SendMessageA(under, WM_MOUSEWHEEL, message.wParam, message.lParam);
                continue;
            }
        }
        if (OfferToToolWindows(&message)) continue;
        if (CalculatorWindow && IsDialogMessageA(Hwnd(CalculatorWindow), &message)) continue;
        if (IsTranslatedKey(message)) TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return message.message == WM_QUIT ? int(message.wParam) : 0;
}
