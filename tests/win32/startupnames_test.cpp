// Quorvanta.exe started with a name it cannot open: a missing file and a
// folder each get the message "... cannot be opened for input.", at once
// rather than after the retries a held file gets; a person answers it with
// the mouse (SendInput), and the program leaves no window behind and ends.
// Screenshots of the message go to the tests' output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/win32/startup.h"
#include "tests/win32/window_helpers.h"

namespace {

// The message boxes of the process (class "#32770" with a Static of text).
std::vector<HWND> MessageBoxesOf(DWORD process) {
    return WindowsOfProcess(process, [](HWND window) { return ClassOf(window) == "#32770" && IsWindowVisible(window); });
}

std::string StaticText(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string text = TextOf(child);
        if (text.find("cannot be opened") != std::string::npos) return text;
    }
    return "";
}

}  // namespace

TEST(StartWithNames, AMissingFileOrAFolderIsToldAndLeavesNoWindow) {
    ASSERT_EQ(FindRunningInstance(), nullptr);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "qv-start-names";
    CreateDirectoryA(folder.c_str(), nullptr);
    struct Case {
        const char* name;   // also the screenshot's
        std::string argument;
    } cases[] = {
        {"missing", "\"" + std::string(temp) + "qv-no-such-file.jpg\""},
        {"folder", "\"" + folder + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(c.argument, ThisFolder());
        ASSERT_TRUE(program.started);
        DWORD start = GetTickCount();
        HWND box = WaitForWindow([&] { return MessageBoxesOf(program.Id()); }, 20000);
        ASSERT_NE(box, nullptr) << "no message came";
        PumpFor(300);
        EXPECT_NE(StaticText(box).find(c.name == std::string("folder") ? "qv-start-names\" cannot be opened for input."
                                                                         : "qv-no-such-file.jpg\" cannot be opened for input."),
                  std::string::npos)
            << StaticText(box);
        EXPECT_EQ(WriteFramePng(box, TestOutputFolder() + "start-name-" + c.name + ".png"), 1);
        DWORD waited = GetTickCount() - start;
        std::printf("%s: the message came %lu ms after the start\n", c.name, static_cast<unsigned long>(waited));
        // The answer, as a person gives it: a click on the box's OK button.
        HWND ok = GetDlgItem(box, IDOK);
        if (!ok) ok = GetDlgItem(box, IDCANCEL);
        ASSERT_NE(ok, nullptr);
        SetForegroundWindow(box);
        PumpFor(200);
        SendClickOn(ok);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(box); }, 5000)) << "the click did not answer the message";
        // No window stays: the frame goes, then the program ends.
        EXPECT_TRUE(PumpUntil([&] { return FramesOf(program.Id(), true).empty(); }, 5000))
            << "an empty window stayed behind";
        EXPECT_EQ(program.WaitForExit(15000), 0u) << "the program did not end";
    }
    RemoveDirectoryA(folder.c_str());
}
