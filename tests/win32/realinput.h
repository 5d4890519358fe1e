// Real input for the Windows tests under Wine: xdotool, a program of the
// host, moves the X pointer and presses buttons and keys, so the events come
// to the windows through the X server as a person's would. Wine starts host
// programs as it starts its own, but does not wait for them: each run ends
// by making a marker file that the test looks for. A run is started without
// waiting, so that the menus and dialogs it opens run their modal loops on
// this thread; a script of Steps on a thread timer drives what follows (the
// one step runner of the Windows tests, also where the steps send their
// input themselves). Also: the KiCad demo boards converted to native text
// by tests/nets/kicad_to_native.py.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/testpaths.h"
#include "tests/win32/window_helpers.h"

namespace realinput {

// The host path of a file of the system's temporary folder (Z:\tmp is /tmp).
inline std::string HostTempPath(const std::string& name) { return "/tmp/" + name; }
inline std::string WinePath(const std::string& hostPath) { return "Z:" + hostPath; }

// Starts the host shell with the command; answers the marker that appears
// when it has finished ("" when it could not be started).
inline std::string StartHostCommand(const std::string& command) {
    static int runs = 0;
    std::string marker = HostTempPath("qv-input-" + std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(++runs));
    DeleteFileA(WinePath(marker).c_str());
    std::string line = "Z:\\bin\\sh -c \"" + command + "; touch " + marker + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return "";
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return marker;
}

// True once the run of the marker has finished (the marker is removed).
inline bool HostCommandDone(const std::string& marker) {
    if (marker.empty()) return true;
    if (GetFileAttributesA(WinePath(marker).c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    DeleteFileA(WinePath(marker).c_str());
    return true;
}

// Runs the command and pumps this thread's messages until it has finished.
inline bool RunHostCommand(const std::string& command, int milliseconds) {
    std::string marker = StartHostCommand(command);
    return !marker.empty() && PumpUntil([&] { return HostCommandDone(marker); }, milliseconds);
}

inline bool XdotoolInstalled() { return GetFileAttributesA("Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES; }

// xdotool with the arguments ("mousemove 10 20 click 1", "key alt+b"),
// started without waiting; answers its marker. "type" takes every argument
// after it as text: what follows it goes into a new run, after kThen.
constexpr const char* kThen = "; xdotool ";
inline std::string Xdotool(const std::string& arguments) { return StartHostCommand("xdotool " + arguments); }

// The arguments of a left click at the screen point (screen and X root
// coordinates are the same under Wine without a virtual desktop).
inline std::string ClickAt(int x, int y) {
    return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1";
}
inline std::string ClickOnControl(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// A check box or radio button: on its box, at the left.
inline std::string ClickOnBox(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return ClickAt(r.left + 6, (r.top + r.bottom) / 2);
}
// The menu bar title of the frame's menu at the position.
inline std::string ClickOnMenuBar(HWND frame, int position) {
    RECT r = {};
    GetMenuItemRect(frame, GetMenu(frame), UINT(position), &r);
    return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// The menu bar position of the title that starts with the text.
inline int MenuBarPosition(HWND frame, const char* title) {
    HMENU menu = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        char text[64] = {};
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text).rfind(title, 0) == 0) return i;
    }
    return -1;
}

// Steps that a thread timer takes in turn: each acts once `ready` answers
// true (a window came up, a run finished), in the modal loop that is then
// running on this thread.
struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
};
inline std::vector<Step> Script;
inline size_t ScriptDone = 0;
inline std::string ScriptMarker;   // the last xdotool run started by a step

inline void CALLBACK ScriptTick(HWND, UINT, UINT_PTR timer, DWORD) {
    static bool busy = false;
    if (busy) return;   // a step's own pumping brings its timer round again
    if (ScriptDone >= Script.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    if (!HostCommandDone(ScriptMarker)) return;
    ScriptMarker.clear();
    Step& step = Script[ScriptDone];
    if (!step.ready()) return;
    busy = true;
    ScriptDone++;
    step.act();
    busy = false;
}

// Starts the script; the caller pumps (or opens a modal loop) until
// ScriptDone reaches its size. A step that starts xdotool stores its marker
// in ScriptMarker, so the next step waits for it to finish.
inline void StartScript(std::vector<Step> steps) {
    Script = std::move(steps);
    ScriptDone = 0;
    ScriptMarker.clear();
    SetTimer(nullptr, 0, 100, ScriptTick);
}

// The name of the step the script waits for, for a failure message.
inline std::string WaitingFor() { return ScriptDone < Script.size() ? Script[ScriptDone].name : "nothing"; }

// A top-level dialog of this thread with the caption, visible.
inline HWND DialogUp(const char* caption) {
    HWND dialog = FindWindowA("#32770", caption);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

// A step that waits until `find` answers a visible window and hands that
// window to `act`.
inline Step WhenShown(std::string name, std::function<HWND()> find, std::function<void(HWND)> act) {
    return {std::move(name), [find] {
                HWND window = find();
                return window && IsWindowVisible(window);
            },
            [find, act] { act(find()); }};
}
// A step that waits for the dialog with the caption and hands it to `act`.
inline Step WhenDialogUp(const std::string& caption, std::function<void(HWND)> act) {
    return WhenShown("the " + caption + " dialog", [caption] { return DialogUp(caption.c_str()); }, std::move(act));
}

// ---- The KiCad demo boards

// Converts a board of the KiCad demos (installed by the set-up under
// /usr/share/kicad/demos) with tests/nets/kicad_to_native.py into the
// system's temporary folder; answers its Windows path, or "" when the demo
// is not installed or the conversion failed. `extraLayers` are Layer record
// lines put after the board's own layers.
inline std::string ConvertKicadDemo(const std::string& demo, const std::string& name,
                                    const std::string& extraLayers = "") {
    const std::string source = "/usr/share/kicad/demos/" + demo;
    if (GetFileAttributesA(WinePath(source).c_str()) == INVALID_FILE_ATTRIBUTES) return "";
    std::string data = TestData();   // "Z:" and the host path
    std::string script = data.substr(2) + "/../nets/kicad_to_native.py";
    std::string host = HostTempPath(name);
    DeleteFileA(WinePath(host).c_str());
    if (!RunHostCommand("python3 " + script + " " + source + " " + host, 60000)) return "";
    std::string text;
    {
        HANDLE file = CreateFileA(WinePath(host).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return "";
        char buffer[65536];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
        CloseHandle(file);
    }
    // The converter leaves the end line to its caller: the reader would
    // call the file incomplete.
    if (text.find("END OF FILE") == std::string::npos) text += "\r\nEND OF FILE\r\n";
    if (!extraLayers.empty()) {
        size_t last = text.rfind("Layer::");
        if (last == std::string::npos) return "";
        size_t end = text.find("\r\n", last);
        if (end == std::string::npos) end = text.find('\n', last);
        if (end == std::string::npos) return "";
        size_t after = text[end] == '\r' ? end + 2 : end + 1;
        text.insert(after, extraLayers);
    }
    HANDLE file = CreateFileA(WinePath(host).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    return written == text.size() ? WinePath(host) : "";
}

}  // namespace realinput
