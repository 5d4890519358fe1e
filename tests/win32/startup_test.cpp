// The start on Windows: forwarding to a running program (with a window of
// this process standing in for it, and with real second starts of
// Quorvanta.exe), the hidden window and what it takes by WM_COPYDATA, the
// monitors against the system's own figures, the old registry key and the
// message loop's routing of the wheel and the keys.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/filequeue.h"
#include "core/settings.h"
#include "platform/file.h"
#include "render/backbuffer.h"
#include "shell/monitors.h"
#include "shell/quicklaunch.h"
#include "shell/startup.h"
#include "shell/trayicon.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/startup.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

// The top-level windows of the class that belong to the process.
std::vector<HWND> WindowsOf(DWORD process, const char* className) {
    return WindowsOfProcess(process, [className](HWND window) { return ClassOf(window) == className; });
}

std::string Lower(std::string text) {
    CharLowerA(text.data());
    return text;
}

// A temporary folder with a few files, removed with what it holds.
class TempFolder {
public:
    TempFolder() {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        char full[MAX_PATH];
        GetLongPathNameA(temp, full, sizeof full);   // the names the file system stores
        path = std::string(full) + "qv-start-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempFolder() {
        for (const std::string& name : names) DeleteFileA((path + name).c_str());
        RemoveDirectoryA(path.c_str());
    }
    void Add(const std::string& name) {
        HANDLE file = CreateFileA((path + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
        names.push_back(name);
    }
    std::string path;
    std::vector<std::string> names;
};

// ---- A window of this process that stands in for a running program.

struct StandInLog {
    int copies;
    uint64_t tag;
    DWORD size;
    std::string text;
    int echoOnCopy;   // answer the tag from this copy on; 0 never
};
StandInLog standIn;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
    auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    standIn.copies++;
    standIn.tag = copy->dwData;
    standIn.size = copy->cbData;
    standIn.text.assign(static_cast<const char*>(copy->lpData), copy->cbData ? copy->cbData - 1 : 0);
    return standIn.echoOnCopy && standIn.copies >= standIn.echoOnCopy ? LRESULT(copy->dwData) : 0;
}

HWND MakeWindow(const char* className, WNDPROC procedure, DWORD style, int x, int y, int width, int height) {
    RegisterTestClass(className, procedure);
    return CreateWindowExA(0, className, className, style, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

// ---- Forwarding

TEST(Forwarding, ARunningProgramThatNeverAnswersGetsSixteenSends) {
    HWND window = MakeWindow("QvStandIn", StandInProc, WS_OVERLAPPED, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    standIn = {};
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ForwardCommandLine(window, "C:\\Tools\\qv.exe a.txt"), 0);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(standIn.copies, 16);
    EXPECT_GE(waited, std::chrono::milliseconds(15 * 333));

    char folder[MAX_PATH];
    GetCurrentFolder(folder, sizeof folder);
    EXPECT_EQ(standIn.tag, kForwardTag);
    EXPECT_EQ(standIn.text, BuildForwardingRecord("C:\\Tools\\qv.exe a.txt", folder));
    EXPECT_EQ(standIn.size, standIn.text.size() + 1);   // with the NUL

    standIn = {};
    standIn.echoOnCopy = 3;
    EXPECT_EQ(ForwardCommandLine(window, "\"C:\\Tools\\qv.exe\" b.txt"), 1);
    EXPECT_EQ(standIn.copies, 3);
    DestroyWindow(window);
}

// ---- The hidden window in this process

class HiddenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char current[MAX_PATH];
        GetCurrentFolder(current, sizeof current);
        savedFolder = current;
        TimerTicks = 1000;
        StartUpDone = 1;
        window = CreateQuickLaunchWindow(GetModuleHandleA(nullptr));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        CloseAllWindows();
        if (TrayIconShown) ShowTrayIcon(kTrayIconDelete);
        DestroyWindow(window);
        EXPECT_EQ(QuickLaunchWindowHandle, nullptr);
        SetCurrentFolder(savedFolder.c_str());
        FreeBackBuffer();
        TimerTicks = 0;
        StartUpDone = 0;
    }
    HWND window = nullptr;
    std::string savedFolder;
};

TEST_F(HiddenWindow, IsTheClassAndTitleASecondStartLooksFor) {
    EXPECT_EQ(Hwnd(QuickLaunchWindowHandle), window);
    EXPECT_EQ(ClassOf(window), "Quorvanta-6");
    char title[64];
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Quorvanta Hidden Frame");
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(FindRunningInstance(), window);
}

TEST_F(HiddenWindow, TakesOnlyTaggedCopiesAndReadsNoMoreThanTheirSize) {
    TempFolder folder;
    folder.Add("a.txt");
    // No NUL among the bytes sent: the receiver ends the text itself.
    std::string text = "\"C:\\qv.exe\" \"" + folder.path + "\" a.txt";
    std::vector<char> bytes(text.begin(), text.end());
    COPYDATASTRUCT copy = {0x35305651, DWORD(bytes.size()), bytes.data()};   // "QV05" backwards
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 0);
    copy.dwData = kForwardTag;
    copy.lpData = nullptr;
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 0);
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);

    copy.lpData = bytes.data();
    // Before the start-up has run the sender is asked to come again.
    StartUpDone = 0;
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 0);
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
    StartUpDone = 1;
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), LRESULT(kForwardTag));
    ASSERT_NE(NextMember(&EditingWindowList), &EditingWindowList);
    EditingWindow* opened = WindowOfNode(NextMember(&EditingWindowList));
    ASSERT_NE(opened->Frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(Hwnd(opened->Frame)));
    EXPECT_EQ(opened->QueuedFileCount, 1u);   // opened by the window on a later tick
    char queued[MAX_PATH];
    uint32_t kindAndCode = 0;
    ASSERT_EQ(TakeQueuedFile(opened, queued, sizeof queued, &kindAndCode), 1);
    EXPECT_EQ(Lower(queued), Lower(folder.path + "a.txt"));
}

TEST_F(HiddenWindow, PutsTheTrayIconUpAndDown) {
    ASSERT_EQ(ShowTrayIcon(kTrayIconAdd), 1);
    EXPECT_EQ(TrayIconShown, 1);
    ASSERT_EQ(ShowTrayIcon(kTrayIconDelete), 1);
    EXPECT_EQ(TrayIconShown, 0);
}

TEST_F(HiddenWindow, ADisplayChangeMeasuresTheMonitorsAgain) {
    FreeBackBuffer();
    MonitorTable.count = 0;
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
    EXPECT_GE(MonitorTable.count, 1);
    EXPECT_NE(BackBufferPixels, nullptr);
}

TEST_F(HiddenWindow, ClosingTheLastWindowLetsTheTimerQuit) {
    EditingWindow* record = OpenNewEditingWindow(1);
    ASSERT_NE(record, nullptr);
    HWND frame = Hwnd(record->Frame);
    ASSERT_TRUE(IsWindow(frame));
    SendMessageA(frame, WM_CLOSE, 0, 0);   // the user closes it: Quit follows as a posted command
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 5000));
    EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
    EXPECT_EQ(RunProgramTick(), kTickQuit);
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// ---- The monitors

TEST(Win32Monitors, TheBackBufferCoversTheSystemsVirtualScreen) {
    ASSERT_EQ(BuildMonitorTable(), 1);
    int monitors = GetSystemMetrics(SM_CMONITORS);
    EXPECT_EQ(MonitorTable.count, monitors < kMonitorLimit ? monitors : kMonitorLimit);
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EXPECT_EQ(BackBufferBounds.left, left);
    EXPECT_EQ(BackBufferBounds.top, top);
    EXPECT_EQ(BackBufferSize.width, width);
    EXPECT_EQ(BackBufferSize.height, height);
    for (int i = 0; i < MonitorTable.count; i++) {
        const ScreenRect& r = MonitorTable.entries[i].rect;
        EXPECT_EQ(FindMonitorAt(r.left, r.top), i);
        EXPECT_NE(MonitorTable.entries[i].deviceName[0], 0);
    }
    POINT primary = {0, 0};
    HMONITOR system = MonitorFromPoint(primary, MONITOR_DEFAULTTONULL);
    EXPECT_NE(system, nullptr);
    EXPECT_GE(FindMonitorAt(0, 0), 0);
    RecordProperty("monitors", MonitorTable.count);
    RecordProperty("union", std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
                                std::to_string(height));
    FreeBackBuffer();
}

// ---- The old registry key

TEST(OldRegistry, EveryValueMovesIntoTheSettingsAndTheKeyIsDeleted) {
    TempFolder folder;
    ClearSettingsList();
    SetSettingsFilePath((folder.path + "Quorvanta.ini").c_str());
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quorvanta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const char library[] = "C:\\Lib\\";
    const BYTE blob[] = {7, 0, 9};
    RegSetValueExA(key, "Library Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(library), sizeof library);
    RegSetValueExA(key, "Printer Setup", 0, REG_BINARY, blob, sizeof blob);
    RegSetValueExA(key, "..\\Escape", 0, REG_BINARY, blob, sizeof blob);
    RegSetValueExA(key, "Nothing", 0, REG_BINARY, nullptr, 0);
    RegCloseKey(key);
    folder.names.push_back("Printer Setup.bin");
    folder.names.push_back("..Escape.bin");

    EXPECT_EQ(MoveOldRegistrySettings(), 4);
    char value[64];
    EXPECT_GT(GetSetting("Library Path", value, sizeof value), 0);
    EXPECT_STREQ(value, "C:\\Lib\\");
    BYTE read[8] = {};
    EXPECT_EQ(ReadSettingsBlob("Printer Setup", read, sizeof read), 3);
    EXPECT_EQ(read[2], 9);
    EXPECT_EQ(ReadSettingsBlob("..Escape", read, sizeof read), 3);   // kept in the settings folder
    EXPECT_EQ(GetSetting("Nothing", value, sizeof value), -1);
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quorvanta", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(MoveOldRegistrySettings(), 0);   // nothing left to move
    ClearSettingsList();
    SetSettingsFilePath(nullptr);
}

// ---- The message loop

namespace {

struct LoopLog {
    std::vector<std::pair<HWND, UINT>> seen;   // window and message, as dispatched or sent
};
LoopLog loopLog;

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEWHEEL || message == WM_KEYDOWN || message == WM_CHAR || message == WM_SYSCHAR)
        loopLog.seen.push_back({window, message});
    if (message == WM_MOUSEWHEEL) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST(MessageLoop, TheWheelGoesToTheWindowUnderThePointer) {
    HWND posted = MakeWindow("QvLoopA", LoggingProc, WS_POPUP | WS_VISIBLE, 300, 300, 100, 100);
    HWND under = MakeWindow("QvLoopB", LoggingProc, WS_POPUP | WS_VISIBLE, -150, 50, 250, 100);
    ASSERT_TRUE(posted && under);
    struct Case {
        const char* name;
        int16_t x, y;
        HWND expected;
    };
    // Left of a single screen no window can be found: the message then goes
    // where it was posted. (With a monitor left of the primary the same
    // negative x finds the window there.)
    const Case cases[] = {
        {"over the other window", 60, 80, under},
        {"over no window", -50, 80, posted},
    };
    for (const Case& c : cases) {
        loopLog = {};
        PostMessageA(posted, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(uint16_t(c.x), uint16_t(c.y)));
        PostQuitMessage(7);
        EXPECT_EQ(RunMessageLoop(), 7);
        ASSERT_EQ(loopLog.seen.size(), 1u) << c.name;
        EXPECT_EQ(loopLog.seen[0].first, c.expected) << c.name;
    }
    DestroyWindow(posted);
    DestroyWindow(under);
}

TEST(MessageLoop, OnlyLockKeysAndAltSpaceAreTranslated) {
    HWND window = MakeWindow("QvLoopKeys", LoggingProc, WS_POPUP, 0, 0, 10, 10);
    loopLog = {};
    PostMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
    PostQuitMessage(0);
    RunMessageLoop();
    EXPECT_EQ(loopLog.seen, (std::vector<std::pair<HWND, UINT>>{{window, WM_KEYDOWN}}));   // no WM_CHAR

    loopLog = {};
    PostMessageA(window, WM_SYSKEYDOWN, VK_SPACE, 0x20390001);
    PostQuitMessage(0);
    RunMessageLoop();
    bool sysChar = false;
    for (auto& seen : loopLog.seen) sysChar |= seen.second == WM_SYSCHAR;
    EXPECT_TRUE(sysChar);
    DestroyWindow(window);
}

namespace {

int cancelsSeen = 0;

LRESULT CALLBACK ToolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) cancelsSeen++;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST(MessageLoop, AToolWindowOfAnyEditingWindowGetsItsKeysAsADialog) {
    HWND tool = MakeWindow("QvLoopTool", ToolWindowProc, WS_POPUP, 0, 0, 100, 100);
    HWND button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, tool, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(tool && button);
    EditingWindow* first = NewEditingWindowRecord(1, 0);
    EditingWindow* second = NewEditingWindowRecord(2, 0);
    ListInsertBefore(first->Header.link, &EditingWindowList);
    ListInsertBefore(second->Header.link, &EditingWindowList);

    struct Case {
        const char* name;
        EditingWindow* owner;   // null: the tool belongs to no editing window
        int expectedCancels;
    };
    const Case cases[] = {
        {"a tool of no window: the key goes to the button", nullptr, 0},
        {"a tool of the second window: Escape cancels it", second, 1},
    };
    for (const Case& c : cases) {
        cancelsSeen = 0;
        if (c.owner) c.owner->ToolWindows[3] = HandleOf(tool);
        PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostQuitMessage(0);
        RunMessageLoop();
        EXPECT_EQ(cancelsSeen, c.expectedCancels) << c.name;
    }
    FreeEditingWindowRecord(first);
    FreeEditingWindowRecord(second);
    DestroyWindow(tool);
}

// ---- Two real processes

TEST(SecondStart, ForwardsItsFilesToTheRunningProgramAndEnds) {
    ASSERT_NE(GetFileAttributesA((ThisFolder() + "Quorvanta.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(FindRunningInstance(), nullptr) << "another Quorvanta runs on this display";
    TempFolder folder;
    folder.Add("a.txt");
    folder.Add("b.txt");

    Program first("-t", ThisFolder());
    ASSERT_TRUE(first.started);
    HWND hidden = WaitForWindow([&] { return WindowsOf(first.Id(), "Quorvanta-6"); }, 20000);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(TextOf(hidden), "Quorvanta Hidden Frame");
    EXPECT_FALSE(IsWindowVisible(hidden));

    // Past the ticks after which a program without windows quits: only the
    // tray icon keeps it. The ticks are driven from here, each one run when
    // its message returns, and a last message finds the program still
    // taking messages rather than ended.
    for (uint32_t tick = 0; tick < kQuitAfterTicks; tick++)
        ASSERT_NE(SendMessageTimeoutA(hidden, WM_TIMER, kProgramTimerId, 0, SMTO_ABORTIFHUNG, 5000, nullptr), 0)
            << "tick " << tick;
    EXPECT_NE(SendMessageTimeoutA(hidden, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr), 0);
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(FramesOf(first.Id()).empty());

    Program second("a.txt", folder.path);
    ASSERT_TRUE(second.started);
    EXPECT_EQ(second.WaitForExit(20000), 0u);
    HWND frame = WaitForWindow([&] { return FramesOf(first.Id()); }, 10000);
    ASSERT_NE(frame, nullptr);
    // The new window opens the file on a later tick and names it in its title.
    auto shows = [&](const std::string& name) {
        return Lower(TextOf(frame)).find(Lower(folder.path + name)) != std::string::npos;
    };
    EXPECT_TRUE(PumpUntil([&] { return shows("a.txt"); }, 5000)) << TextOf(frame);

    // A third start soon after: the young window takes its file.
    Program third("b.txt", folder.path);
    EXPECT_EQ(third.WaitForExit(20000), 0u);
    EXPECT_TRUE(PumpUntil([&] { return shows("b.txt"); }, 5000)) << TextOf(frame);
    EXPECT_EQ(FramesOf(first.Id()).size(), 1u);

    // Only a message with the tag is taken.
    std::string text = "\"x.exe\" \"" + folder.path + "\" a.txt";
    COPYDATASTRUCT copy = {0x12345678, DWORD(text.size()), text.data()};
    DWORD_PTR answer = 1;
    SendMessageTimeoutA(hidden, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 5000, &answer);
    EXPECT_EQ(answer, 0u);

    // Shutdown from the tray menu: the question names the open window; Yes
    // closes it and takes the tray icon down, and the program ends.
    PostMessageA(hidden, WM_COMMAND, kTrayShutdown, 0);
    // The question box: the visible dialog (the help windows are hidden ones).
    HWND question = WaitForWindow(
        [&] {
            return WindowsOfProcess(first.Id(), [](HWND w) { return ClassOf(w) == "#32770" && IsWindowVisible(w); });
        },
        10000);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(TextOf(question), "Quorvanta Quick Launch");
    EXPECT_EQ(TextOf(GetDlgItem(question, 0xFFFF)),
              "There is still one Quorvanta editing window open harboring\na total of two data files.\n\nAre you sure?");
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(first.WaitForExit(15000), 0u);
}

namespace {

// What a frame of another process shows of itself: whether it is on the
// screen, and whether its bars and view are laid out: the status bar and
// the view not empty, the view right under the tab bar. A frame caught in
// the middle of a resize still has bars and a view of its former size,
// which counts as laid out.
struct FrameState {
    bool visible = false;
    bool minimised = false;
    bool laidOut = false;
    bool scrollBars = false;   // the text view has both
    bool menu = false;
    bool moving = false;       // the frame moved while it was looked at
    RECT client = {}, status = {}, view = {};   // frame client pixels
};

FrameState StateOf(HWND frame) {
    FrameState state;
    RECT before, after;
    GetWindowRect(frame, &before);
    state.visible = IsWindowVisible(frame);
    state.minimised = IsIconic(frame);
    state.menu = GetMenu(frame) != nullptr;
    HWND status = FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr);
    HWND view = FindWindowExA(frame, nullptr, "QuorTxt", nullptr);
    HWND tabs = FindWindowExA(frame, nullptr, WC_TABCONTROLA, nullptr);
    RECT tabBar = {};
    if (!status || !view || !GetClientRect(frame, &state.client) || !GetWindowRect(status, &state.status) ||
        !GetWindowRect(view, &state.view) || (tabs && !GetWindowRect(tabs, &tabBar)))
        return state;
    for (RECT* r : {&state.status, &state.view, &tabBar}) MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(r), 2);
    state.laidOut = IsWindowVisible(status) && state.status.right > state.status.left &&
                    state.status.bottom > state.status.top && state.view.right > state.view.left &&
                    state.view.bottom > state.view.top && state.view.top == (tabs ? tabBar.bottom : 0);
    LONG style = GetWindowLongA(view, GWL_STYLE);
    state.scrollBars = (style & WS_VSCROLL) && (style & WS_HSCROLL) && IsWindowVisible(view);
    GetWindowRect(frame, &after);
    state.moving = !EqualRect(&before, &after);
    return state;
}

}  // namespace

// A window that a second start opens is on the screen only complete, every
// time: never minimised on the way, never with its bars and view not yet
// laid out; and once settled it is laid out over its whole client area.
TEST(SecondStart, EachWindowOfARepeatedSecondStartIsShownComplete) {
    ASSERT_EQ(FindRunningInstance(), nullptr) << "another Quorvanta runs on this display";
    TempFolder folder;
    Program first("-t", ThisFolder());
    ASSERT_TRUE(first.started);
    ASSERT_NE(WaitForWindow([&] { return WindowsOf(first.Id(), "Quorvanta-6"); }, 20000), nullptr);

    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE("start " + std::to_string(round + 1));
        std::string name = "start" + std::to_string(round) + ".txt";
        folder.Add(name);
        Program second(name, folder.path);
        ASSERT_TRUE(second.started);
        // Watch the frame from the moment it exists until it shows its file.
        HWND frame = nullptr;
        int seenShown = 0, seenMinimised = 0, seenUnlaid = 0;
        bool opened = PumpUntil(
            [&] {
                if (!frame) {
                    std::vector<HWND> frames = FramesOf(first.Id());
                    frame = frames.empty() ? nullptr : frames[0];
                }
                if (!frame) return false;
                FrameState state = StateOf(frame);
                if (state.visible && !state.moving) {
                    seenShown++;
                    seenMinimised += state.minimised;
                    seenUnlaid += !state.minimised && !state.laidOut;
                }
                return state.visible && Lower(TextOf(frame)).find(Lower(name)) != std::string::npos;
            },
            20000);
        ASSERT_TRUE(opened) << (frame ? TextOf(frame) : "no window");
        EXPECT_EQ(second.WaitForExit(10000), 0u);
        PumpFor(500);   // the new window's placement maximises it
        EXPECT_GT(seenShown, 0);
        EXPECT_EQ(seenMinimised, 0) << "of " << seenShown << " looks";
        EXPECT_EQ(seenUnlaid, 0) << "of " << seenShown << " looks";
        FrameState settled = StateOf(frame);
        std::string children;   // what the frame holds, for a failure's message
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children += ClassOf(child) + " ";
        SCOPED_TRACE("frame " + ClassOf(frame) + " \"" + TextOf(frame) + "\" holds " + children);
        EXPECT_TRUE(settled.visible && !settled.minimised);
        EXPECT_TRUE(settled.laidOut);
        EXPECT_TRUE(settled.scrollBars);
        EXPECT_TRUE(settled.menu);
        // Settled: the status bar along the bottom, the view down to it.
        EXPECT_EQ(settled.status.left, 0);
        EXPECT_EQ(settled.status.right, settled.client.right);
        EXPECT_EQ(settled.status.bottom, settled.client.bottom);
        EXPECT_EQ(settled.view.bottom, settled.status.top);
        EXPECT_EQ(settled.view.right, settled.client.right);

        // Closed again, so that the next start makes a new window.
        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return FramesOf(first.Id()).empty(); }, 10000));
    }
    ASSERT_TRUE(first.Running());
    PostMessageA(FindRunningInstance(), WM_COMMAND, kTrayShutdown, 0);
    // The question box: the visible dialog (the help windows are hidden ones).
    HWND question = WaitForWindow(
        [&] {
            return WindowsOfProcess(first.Id(), [](HWND w) { return ClassOf(w) == "#32770" && IsWindowVisible(w); });
        },
        10000);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(first.WaitForExit(15000), 0u);
}

// A start forwarded the moment the running program's hidden window exists,
// before its start-up has loaded what windows need, waits for the start-up
// and gets a complete window.
TEST(SecondStart, AStartForwardedAtOnceWaitsForTheStartUp) {
    ASSERT_EQ(FindRunningInstance(), nullptr) << "another Quorvanta runs on this display";
    TempFolder folder;
    folder.Add("early.txt");
    Program first("-t", ThisFolder());
    ASSERT_TRUE(first.started);
    HWND hidden = WaitForWindow([&] { return WindowsOf(first.Id(), "Quorvanta-6"); }, 20000);
    ASSERT_NE(hidden, nullptr);
    std::string line = "\"" + ThisFolder() + "Quorvanta.exe\" \"" + folder.path + "early.txt\"";
    EXPECT_EQ(ForwardCommandLine(hidden, line.c_str()), 1);
    HWND frame = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::vector<HWND> frames = FramesOf(first.Id(), true);
            frame = frames.empty() ? nullptr : frames[0];
            return frame && Lower(TextOf(frame)).find("early.txt") != std::string::npos;
        },
        20000));
    PumpFor(500);
    FrameState settled = StateOf(frame);
    EXPECT_TRUE(settled.laidOut);
    EXPECT_TRUE(settled.scrollBars);
    EXPECT_TRUE(settled.menu);
    EXPECT_EQ(settled.status.bottom, settled.client.bottom);
    PostMessageA(hidden, WM_COMMAND, kTrayShutdown, 0);
    // The question box: the visible dialog (the help windows are hidden ones).
    HWND question = WaitForWindow(
        [&] {
            return WindowsOfProcess(first.Id(), [](HWND w) { return ClassOf(w) == "#32770" && IsWindowVisible(w); });
        },
        10000);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(first.WaitForExit(15000), 0u);
}

TEST(SecondStart, APlainStartShowsAWindowAndEndsWhenItIsClosed) {
    ASSERT_EQ(FindRunningInstance(), nullptr);
    Program program("", ThisFolder());
    ASSERT_TRUE(program.started);
    HWND frame = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The window exists a moment before it is shown: wait for both.
            std::vector<HWND> found = FramesOf(program.Id());
            frame = found.empty() ? nullptr : found[0];
            return frame != nullptr && IsWindowVisible(frame);
        },
        20000));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(15000), 0u);
}

// A Gerber layer named to a second start opens in the running program as a
// board, as when it is named to the first start: in a new window, and after
// a text file was forwarded.
TEST(SecondStart, AForwardedGerberLayerOpensAsABoard) {
    ASSERT_EQ(FindRunningInstance(), nullptr) << "another Quorvanta runs on this display";
    TempFolder folder;
    // A top copper layer with its format and apertures: no prompt comes up.
    std::string layer = "G04 top copper*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11C,0.0600*%\nD10*\n";
    for (int i = 0; i < 12; i++) {
        const std::string x = std::to_string(2000 + i * 1500);
        layer += "X" + x + "Y2000D02*\nX" + x + "Y12000D01*\nD11*\nX" + x + "Y12000D03*\nD10*\n";
    }
    layer += "M02*\n";
    for (const char* name : {"first.gbr", "second.GTL", "third.gbr"}) {
        HANDLE file = CreateFileA((folder.path + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, layer.data(), DWORD(layer.size()), &written, nullptr);
        CloseHandle(file);
        folder.names.push_back(name);
    }
    folder.Add("notes.txt");

    // The frame of the process whose title names the file, once its board
    // view is up; null when none comes within the time.
    auto boardShowing = [&](DWORD process, const std::string& name) -> HWND {
        HWND found = nullptr;
        PumpUntil(
            [&] {
                for (HWND frame : FramesOf(process, true))
                    if (Lower(TextOf(frame)).find(Lower(folder.path + name)) != std::string::npos &&
                        FindWindowExA(frame, nullptr, "QuorPcb", nullptr))
                        found = frame;
                return found != nullptr;
            },
            20000);
        return found;
    };

    Program first("first.gbr", folder.path);
    ASSERT_TRUE(first.started);
    ASSERT_NE(boardShowing(first.Id(), "first.gbr"), nullptr) << "the first start's layer";
    Program second("second.GTL", folder.path);
    EXPECT_EQ(second.WaitForExit(20000), 0u);
    EXPECT_NE(boardShowing(first.Id(), "second.GTL"), nullptr) << "forwarded to a new window";
    Program text("notes.txt", folder.path);
    EXPECT_EQ(text.WaitForExit(20000), 0u);
    Program third("third.gbr", folder.path);
    EXPECT_EQ(third.WaitForExit(20000), 0u);
    EXPECT_NE(boardShowing(first.Id(), "third.gbr"), nullptr) << "forwarded after a text file";
    for (HWND frame : FramesOf(first.Id())) PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitForExit(15000), 0u);
}
