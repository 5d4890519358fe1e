// Editing window frames on the real system: each editor kind's frame with its
// class, title, menu, view, tab bar and status bar; worker threads that post
// their end, are refused a second time and are stopped by closing; a started
// program's -e switch; and the screenshots of a text and a PCB window.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/filequeue.h"
#include "core/textchain.h"
#include "core/settings.h"
#include "render/strokefont.h"
#include "shell/framekinds.h"
#include "shell/openclose.h"
#include "shell/initialise.h"
#include "shell/monitors.h"
#include "shell/optionsettings.h"
#include "shell/statuspanes.h"
#include "core/options.h"
#include "render/pictures.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"
#include "shell/worker.h"
#include "tests/testfiles.h"
#include "tests/shell/window_list.h"
#include "tests/win32/window_helpers.h"

namespace {

// Looks only at direct children and gives the first match, or null when the parent has no child of
// that class, so the result can be compared with the handle kept in the window record.
HWND ChildOfClass(HWND parent, const char* className) {
    return FindWindowExA(parent, nullptr, className, nullptr);
}

// Each test starts from the default option flags and ends with a call that closes the windows it
// opened. OptionFlags is global, so a test that clears some of the bits relies on SetUp to restore
// them for the next one.
class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
    }
    void TearDown() override {
        CloseAllWindows();
    }
    // Returns null when the window could not be created, so callers assert on the result before
    // they use it. The 50 ms of pumping lets messages posted during creation be handled first.
    EditingWindow* Open(int kind) {
        EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(kind, 1), nullptr);
        if (window) PumpFor(50);
        return window;
    }
    // Opens a text window that takes the file at the path as a dropped or
    // forwarded file: queued, and opened on the frame's next tick.
    void OpenWithQueuedFile(const std::string& path, EditingWindow** opened) {
        *opened = OpenQueuedFileWindow(path);
        // A fatal assertion leaves only the function it stands in, and that function must return
        // void. The window therefore comes back through a parameter, and callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that a failure here ends the test as well.
        ASSERT_NE(*opened, nullptr);
    }
};

// Writes the text as the whole file.
void WriteTextFile(const std::string& path, const char* text) {
    // Binary mode writes the "\r\n" pairs in the text as they are; text mode would turn each into
    // "\r\r\n".
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text, file);
    std::fclose(file);
}

// The gate that EndsWhenReleased waits on. Test thread, worker and releaser thread all touch it,
// hence the atomic. It keeps its value between tests, so a test sets it to 0 before it starts such
// a worker.
std::atomic<int> workerRelease{0};
// When the latest worker returned.
std::chrono::steady_clock::time_point workerReturned;

// Takes the time as the worker's last act and passes the exit code through, so that a test can
// tell when the worker ended apart from when the window was gone.
uint32_t Returning(uint32_t code) {
    workerReturned = std::chrono::steady_clock::now();
    return code;
}

// Does not go through Returning, so workerReturned keeps its earlier value after this worker.
uint32_t EndsAtOnce(EditingWindow* window) {
    PostWorkerLogLine(window, "scan done");
    return 5;
}

// The cancel flag is this worker's only way out. Step 0 already polls it, as 0 % kWorkerPollSteps
// is 0, and later polls come once every kWorkerPollSteps steps. The one millisecond sleep every
// 4096 steps keeps the loop from taking a whole processor.
uint32_t RunsUntilCancelled(EditingWindow* window) {
    for (long step = 0;; step++) {
        if (step % kWorkerPollSteps == 0 && WorkerCancelled(window)) return Returning(6);
        if (step % 4096 == 0) Sleep(1);
    }
}

// Never looks at the cancel flag: it ends only once workerRelease is set, which it checks about
// every 5 ms. A test that starts it has to open the gate, or the thread runs on.
uint32_t EndsWhenReleased(EditingWindow* window) {
    while (!workerRelease.load()) Sleep(5);
    return Returning(7);
}

}  // namespace

TEST_F(Frames, EachKindHasItsFrameClassTitleMenuViewAndBars) {
    const char* const titles[9] = {"Quorvanta Text Editor",        "TAVREL PCB Editor",
                                   "TAVREL Schematic Editor",      "TAVREL Drawing Editor",
                                   "Quorvanta EMB Editor",         "Quorvanta GIS Editor",
                                   "Quorvanta Pixel Array Editor", "Quorvanta Astro Imaging Editor",
                                   "HTML Image Map Editor"};
    for (int kind = 1; kind <= 9; kind++) {
        EditingWindow* window = Open(kind);
        ASSERT_NE(window, nullptr) << kind;
        HWND frame = Hwnd(window->Frame);
        ASSERT_TRUE(IsWindow(frame)) << kind;
        EXPECT_TRUE(IsWindowVisible(frame)) << kind;
        std::string className = ClassOf(frame);
        // "Quorvanta" is nine characters, so a class name of twelve leaves three after the prefix.
        EXPECT_EQ(className.size(), 12u) << className;
        EXPECT_EQ(className.substr(0, 9), "Quorvanta") << className;
        EXPECT_EQ(TextOf(frame), titles[kind - 1]);
        EXPECT_EQ(GetMenu(frame), EditorMenus[kind - 1]) << kind;
        EXPECT_NE(EditorMenus[kind - 1], nullptr);
        // The frame's user data holds the record's address, which leads from a window handle back
        // to its record.
        EXPECT_EQ(GetWindowLongPtrA(frame, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(window));
        HWND view = Hwnd(window->View);
        EXPECT_EQ(ClassOf(view), FrameKindOf(kind)->viewClass);
        EXPECT_EQ(GetParent(view), frame);
        HWND status = ChildOfClass(frame, STATUSCLASSNAMEA);
        HWND tabs = ChildOfClass(frame, WC_TABCONTROLA);
        EXPECT_EQ(status, Hwnd(window->StatusBar));
        EXPECT_EQ(tabs, Hwnd(window->FileTabBar));
        // With a count of 0 SB_GETPARTS copies nothing and just returns the number of parts. The
        // later call asks for all five edges.
        EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), 5);
        EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 0);   // empty until file tabs fill it
        EXPECT_EQ(SendMessageA(Hwnd(window->ToolTips), TTM_GETTOOLCOUNT, 0, 0), 12);
        // The view lies between the bars across the whole client width.
        RECT client, viewRect, tabRect, statusRect;
        GetClientRect(frame, &client);
        GetWindowRect(view, &viewRect);
        GetWindowRect(tabs, &tabRect);
        GetWindowRect(status, &statusRect);
        // Window rectangles are in screen coordinates, so the edges of the three siblings compare
        // directly. The client rectangle starts at 0, so its right edge is the client width.
        EXPECT_EQ(viewRect.top, tabRect.bottom) << kind;
        EXPECT_EQ(viewRect.bottom, statusRect.top) << kind;
        EXPECT_EQ(viewRect.right - viewRect.left, client.right) << kind;
        int parts[5];
        SendMessageA(status, SB_GETPARTS, 5, reinterpret_cast<LPARAM>(parts));
        // The coordinate pane holds two numbers measured in the status font.
        EXPECT_EQ(parts[0], 2 * MeasureStatusPanes(window).numberHalf) << kind;
        // The array holds right edges, not widths, so entry 4 is where the last pane ends. A pane
        // that merely stretched to the border would be reported as -1 and fail here.
        EXPECT_EQ(parts[4], statusRect.right - statusRect.left) << kind;
    }
    // Embroidery and GIS frames share one icon; every frame has a class of its own.
    EditingWindow* gis = WindowOfNode(PrevMember(PrevMember(PrevMember(PrevMember(&EditingWindowList)))));
    EditingWindow* emb = WindowOfNode(PrevMember(WindowRing(gis)->link));
    EXPECT_EQ(EditorKindOf(gis), 6);
    EXPECT_EQ(EditorKindOf(emb), 5);
    EXPECT_EQ(GetClassLongPtrA(Hwnd(gis->Frame), GCLP_HICON), GetClassLongPtrA(Hwnd(emb->Frame), GCLP_HICON));
    EXPECT_NE(ClassOf(Hwnd(gis->Frame)), ClassOf(Hwnd(emb->Frame)));
}

TEST_F(Frames, WithoutTheOptionsTheBarsAreMissingAndTheFrameIsAPopup) {
    // The flags have to be changed before Open, since the frame is built from them. The other
    // default options stay set.
    OptionFlags = kDefaultOptionFlags & ~(kOptionTitleBar | kOptionMenuBar | kOptionFileTabBar | kOptionStatusBar);
    EditingWindow* window = Open(2);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    EXPECT_EQ(window->StatusBar, nullptr);
    EXPECT_EQ(window->FileTabBar, nullptr);
    EXPECT_EQ(GetMenu(frame), nullptr);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a result of 0 means that
    // neither is set.
    EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & WS_CAPTION, 0);
    RECT client, view;
    GetClientRect(frame, &client);
    GetClientRect(Hwnd(window->View), &view);
    // Both client rectangles start at 0, so equal bottoms mean the view is as high as the whole
    // client area, with no room kept for bars.
    EXPECT_EQ(view.bottom, client.bottom);
}

TEST_F(Frames, TheFrameStopsShrinkingAtTheMinimumSize) {
    EditingWindow* window = Open(1);
    ASSERT_NE(window, nullptr);
    // The proposed frame is 50 by 20. Dragging the bottom right corner leaves left and top at 100,
    // so the handler must move the other two edges in place: 340 - 100 gives a width of 240 and
    // 280 - 100 a height of 180.
    RECT drag = {100, 100, 150, 120};
    EXPECT_EQ(SendMessageA(Hwnd(window->Frame), WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&drag)),
              TRUE);
    EXPECT_EQ(drag.right, 340);
    EXPECT_EQ(drag.bottom, 280);
}

TEST_F(Frames, AFinishedWorkerPostsTheMessageAndTheFrameStopsIt) {
    EditingWindow* window = Open(2);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(StartWorkerThread(window, EndsAtOnce, 0x424C), 1);
    // The worker's end reaches the frame as a posted message, so this thread has to pump for the
    // record to be cleared. The null thread handle is the sign that this has happened.
    EXPECT_TRUE(PumpUntil([&] { return window->WorkerThread == nullptr; }, 5000));
    EXPECT_EQ(window->WorkerCommand, 0u);
    EXPECT_EQ(window->WorkerThreadId, 0u);
}

TEST_F(Frames, ASecondWorkerIsRefused) {
    EditingWindow* window = Open(2);
    ASSERT_NE(window, nullptr);
    // An earlier test may have left the gate open. The first worker would then end at once and
    // might no longer be there to have the second one refused.
    workerRelease = 0;
    ASSERT_EQ(StartWorkerThread(window, EndsWhenReleased, 1), 1);
    EXPECT_EQ(StartWorkerThread(window, EndsAtOnce, 2), 0);
    // The refused start must leave the running worker's command, 1, in the record and not
    // overwrite it with 2.
    EXPECT_EQ(window->WorkerCommand, 1u);
    workerRelease = 1;
    EXPECT_TRUE(PumpUntil([&] { return window->WorkerThread == nullptr; }, 5000));
    // Once the first worker's end has been handled the same record takes a new worker, so the
    // refusal is not lasting.
    EXPECT_EQ(StartWorkerThread(window, EndsAtOnce, 3), 1);
    EXPECT_TRUE(PumpUntil([&] { return window->WorkerThread == nullptr; }, 5000));
}

TEST_F(Frames, ClosingTheWindowStopsItsWorkerWithinTheWaits) {
    struct Case {
        const char* name;
        WorkerProcedure procedure;
        int releaseAfterMs;   // 0: the worker polls its cancel flag
        int atLeastMs, atMostMs;
    };
    // The lower bound for the second case is 200 and not 250 because the releaser starts sleeping
    // before the clock is read. If 10 ms pass in between, the worker is seen to end after about
    // 240 ms.
    const Case cases[] = {
        {"a polling worker", RunsUntilCancelled, 0, 0, 1000},
        {"a worker that ends after 250 ms", EndsWhenReleased, 250, 200, 1000},
    };
    for (const Case& c : cases) {
        EditingWindow* window = Open(2);
        ASSERT_NE(window, nullptr);
        workerRelease = 0;
        ASSERT_EQ(StartWorkerThread(window, c.procedure, 1), 1);
        HANDLE releaser = nullptr;
        // The test thread will be inside CloseEditingWindow when the gate has to open, so another
        // thread must open it.
        if (c.releaseAfterMs)
            releaser = CreateThread(
                nullptr, 0,
                [](LPVOID ms) -> DWORD {
                    // The delay travels in the pointer argument itself, so there is no memory to
                    // keep alive for the thread.
                    Sleep(DWORD(reinterpret_cast<uintptr_t>(ms)));
                    workerRelease = 1;
                    return 0;
                },
                reinterpret_cast<LPVOID>(uintptr_t(c.releaseAfterMs)), 0, nullptr);
        HWND frame = Hwnd(window->Frame);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CloseEditingWindow(window), 1);
        // The worker has returned by the time the close is done, within the
        // ten waits (the system's own window teardown is not counted).
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(workerReturned - start);
        EXPECT_FALSE(IsWindow(frame)) << c.name;
        EXPECT_GE(took.count(), c.atLeastMs) << c.name;
        EXPECT_LE(took.count(), c.atMostMs) << c.name;
        RecordProperty(c.name, int(took.count()));
        // Waiting here keeps a late write of 1 from opening the gate for a worker started
        // afterwards. Closing the handle alone would not end the thread.
        if (releaser) {
            WaitForSingleObject(releaser, 5000);
            CloseHandle(releaser);
        }
    }
}

TEST_F(Frames, CloseAndSystemCloseGoThroughQuit) {
    for (UINT how : {0u, 1u}) {
        EditingWindow* window = Open(4);
        ASSERT_NE(window, nullptr);
        HWND frame = Hwnd(window->Frame);
        // Both messages are posted, so the close runs from the message loop as it would for a
        // user. SC_CLOSE is what the title bar's close button and Alt+F4 send.
        if (how == 0) PostMessageA(frame, WM_CLOSE, 0, 0);
        else PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 5000)) << how;
        // An empty list is a ring whose head points to itself, so this shows that the closed
        // window's record has been unlinked.
        EXPECT_EQ(NextMember(&EditingWindowList), &EditingWindowList);
    }
}

TEST_F(Frames, DroppedAndForwardedFilesOpenInTheirWindowOnLaterTicks) {
    std::string path = TempFilePath("qv-frames-drop.txt");
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(path, "dropped\r\n"));
    EditingWindow* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithQueuedFile(path, &window));
    // The title names the file only if the queued file was really opened, not just accepted into
    // the queue.
    EXPECT_NE(TextOf(Hwnd(window->Frame)).find("qv-frames-drop.txt"), std::string::npos);
    DeleteFileA(path.c_str());
}

// A dropped name longer than 255 characters is queued whole, not as its
// first 255 characters, which here name another file that exists.
TEST_F(Frames, ADroppedFileIsQueuedByItsWholeName) {
    std::string folder = TempFilePath("qv-drop-long\\");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The padding makes the path exactly 258 characters whatever the temporary folder is: with a
    // folder of 40, 214 letters and the 4 of ".txt" complete it. With its NUL it still fits in
    // MAX_PATH, which is 260.
    std::string whole = folder + std::string(258 - folder.size() - 4, 'a') + ".txt";
    // Cutting to 255 drops "txt" but keeps the dot. Win32 strips a trailing dot from a file name,
    // so this string creates, and later deletes, one and the same file.
    std::string cut = whole.substr(0, 255);
    ASSERT_EQ(whole.size(), 258u);
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(whole, "whole\r\n"));
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(cut, "cut\r\n"));
    EditingWindow* window = Open(1);
    ASSERT_NE(window, nullptr);

    // A drop of two files as the shell hands it over: a DROPFILES record and
    // the names, each ending with a NUL, and one NUL more.
    std::string other = TempFilePath("qv-drop-short.txt");
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(other, "short\r\n"));
    // Appending the NULs as characters keeps them inside the string, and size() counts them, so
    // the copy below takes both names and the final empty one.
    std::string names = whole + '\0' + other + '\0' + '\0';
    // GHND also zeroes the block. That leaves fWide at 0, which marks the names as ANSI text, so
    // only the offset of the names has to be filled in.
    HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
    ASSERT_NE(drop, nullptr);
    auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
    files->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(drop);
    // Sent and not posted, so the drop has been handled when the call returns. Nothing is pumped
    // before the queue is read, so no tick has yet taken a file out of it.
    SendMessageA(Hwnd(window->Frame), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);

    std::vector<std::string> queued = testfiles::QueuedPaths(window);
    ASSERT_EQ(queued.size(), 2u);
    auto lower = [](std::string text) {   // the queue may spell a folder as the file system does
        CharLowerA(text.data());
        return text;
    };
    EXPECT_EQ(lower(queued[0]), lower(whole));
    EXPECT_EQ(lower(queued[1]), lower(other));
    DeleteFileA(whole.c_str());
    DeleteFileA(cut.c_str());
    DeleteFileA(other.c_str());
    RemoveDirectoryA(folder.c_str());
}

namespace {

// Answers the first "File Update Warning" box that comes up with Yes, from a
// timer inside the box's own message loop.
std::string answeredText;
// The box may not be up at the first tick, so the timer goes on until it is found and only then
// stops itself. The text is saved before the answer closes the box, and the answer is posted so
// that this callback returns first.
void CALLBACK AnswerUpdateWarning(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowA("#32770", "File Update Warning");
    if (!box) return;
    KillTimer(nullptr, timer);
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    answeredText = text;
    PostMessageA(box, WM_COMMAND, IDYES, 0);
}

}  // namespace

TEST_F(Frames, ActivationReloadsAFileChangedOnDisk) {
    std::string path = TempFilePath("qv-frames-changed.txt");
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(path, "before\r\n"));
    EditingWindow* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithQueuedFile(path, &window));

    // Rewritten a minute after the load.
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(path, "after\r\n"));
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME written;
    GetFileTime(handle, nullptr, nullptr, &written);
    ULARGE_INTEGER later;
    later.LowPart = written.dwLowDateTime;
    later.HighPart = written.dwHighDateTime;
    // File times count units of 100 nanoseconds, so a minute is 60 times 10,000,000 of them.
    // Adding to the joined 64-bit value carries from the low half into the high one. The fixed
    // step makes the change visible however soon after the load the file is rewritten.
    later.QuadPart += 60ull * 10000000ull;
    written.dwLowDateTime = later.LowPart;
    written.dwHighDateTime = later.HighPart;
    SetFileTime(handle, nullptr, nullptr, &written);
    CloseHandle(handle);

    answeredText.clear();
    // The timer must be running before the activation is sent: that call does not return while the
    // box is open, and only the box's own loop can then run the callback.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerUpdateWarning);
    SendMessageA(Hwnd(window->Frame), WM_ACTIVATE, WA_ACTIVE, 0);
    // Ends the timer also when no box came up and the callback never stopped it.
    KillTimer(nullptr, timer);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text.
    EXPECT_EQ(answeredText.rfind("File date/time change on disk.", 0), 0u) << answeredText;
    EXPECT_NE(answeredText.find("Do you want to reload the file?"), std::string::npos) << answeredText;
    ASSERT_NE(window->ActiveDataFile, nullptr);
    Cell* head = window->ActiveDataFile;
    char first[32] = {};
    // The line's text is reached through the second member after the head, and it is compared
    // without its line end.
    CopyCellTextRaw(first, sizeof first, NextMember(NextMember(head))->link);
    EXPECT_STREQ(first, "after");
    // Activated again: the change was answered once and is not asked again.
    answeredText.clear();
    timer = SetTimer(nullptr, 0, 100, AnswerUpdateWarning);
    SendMessageA(Hwnd(window->Frame), WM_ACTIVATE, WA_ACTIVE, 0);
    // Three timer periods, so that a box that came up late would still be found and answered.
    PumpFor(300);
    KillTimer(nullptr, timer);
    EXPECT_EQ(answeredText, "");
    DeleteFileA(path.c_str());
}

// ---- Screenshots

// Writes docs/screenshot-text.png and docs/screenshot-pcb.png when
// QV_SCREENSHOTS names the folder to write them to (scripts/screenshots).
TEST_F(Frames, ScreenshotsOfATextAndAPcbWindow) {
    char folder[MAX_PATH] = {};
    // The call returns 0 when the variable is unset or empty, and either way the test is skipped.
    if (!GetEnvironmentVariableA("QV_SCREENSHOTS", folder, sizeof folder)) GTEST_SKIP() << "QV_SCREENSHOTS not set";
    std::string sample = TempFilePath("main.c");
    ASSERT_NO_FATAL_FAILURE(WriteTextFile(sample,
                                          "/* A sample */\r\nint main(void)\r\n{\r\n\tint x = 0x1F; // int\r\n"
                                          "\tif (x > 2)\r\n\t\treturn \"done\";\r\n\treturn 0;\r\n}\r\n"));
    for (int kind : {1, 2}) {
        EditingWindow* window = nullptr;
        if (kind == 1) ASSERT_NO_FATAL_FAILURE(OpenWithQueuedFile(sample, &window));
        else window = Open(kind);
        ASSERT_NE(window, nullptr);
        HWND frame = Hwnd(window->Frame);
        MoveWindow(frame, 40, 40, 640, 480, TRUE);
        SetForegroundWindow(frame);
        // Half a second of pumping lets the resized frame settle, and UpdateWindow then paints
        // what is still pending before the picture is taken.
        PumpFor(500);
        UpdateWindow(frame);
        std::string path = std::string(folder) + (kind == 1 ? "\\screenshot-text.png" : "\\screenshot-pcb.png");
        EXPECT_EQ(WriteFramePng(frame, path), 1) << path;
        CloseEditingWindow(window);
    }
    DeleteFileA(sample.c_str());
}

// ---- The program itself

TEST(ProgramFrames, TheEditorSwitchOpensThatKindsFrame) {
    // Checked before any program is started, because a copy that is already running could affect
    // what the started ones do.
    ASSERT_EQ(FindWindowA("Quorvanta-6", nullptr), nullptr) << "another Quorvanta runs on this display";
    struct Case {
        const char* argument;
        const char* title;
    };
    const Case cases[] = {
        {"-e1", "Quorvanta Text Editor"},
        {"-e2", "TAVREL PCB Editor"},
        {"-e9", "HTML Image Map Editor"},
    };
    for (const Case& c : cases) {
        Program program(c.argument, ThisFolder());
        ASSERT_TRUE(program.started) << c.argument;
        // Only frames of the started process count, and it has up to 20 seconds to show one.
        HWND frame = WaitForWindow([&] { return FramesOf(program.Id(), true); }, 20000);
        EXPECT_NE(frame, nullptr) << c.argument;
        if (frame) {
            EXPECT_EQ(TextOf(frame), c.title);
            EXPECT_NE(GetMenu(frame), nullptr) << c.argument;
            PostMessageA(frame, WM_CLOSE, 0, 0);
        }
        // Closing the frame must also end the process. This wait is what tells a clean exit from a
        // program that lives on without a window.
        EXPECT_EQ(WaitForSingleObject(program.info.hProcess, 15000), WAIT_OBJECT_0) << c.argument;
    }
}
