// A version 3 file with lines of width 0, named on the command line of a
// started Quorvanta.exe, saved from its window and read back: the lines keep
// the filled rectangles the reader gave them, at the top level and inside a
// component.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "format/opensequence.h"
#include "shell/commandcodes.h"
#include "shell/win32/startup.h"
#include "tests/format/line_outlines.h"
#include "tests/win32/window_helpers.h"

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Size and last write time, read without opening the file: the program
// replaces the file in one move, which fails while anybody holds it open,
// so a test that read it while waiting could make the save fail.
std::string Stamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return "";
    return std::to_string(data.nFileSizeLow) + "/" + std::to_string(data.ftLastWriteTime.dwLowDateTime) + "/" +
           std::to_string(data.ftLastWriteTime.dwHighDateTime);
}

// A folder of its own under the temporary folder, removed with what the
// program left in it (backups of the saved file among them).
struct ScratchFolder {
    ScratchFolder() {
        char temp[MAX_PATH], full[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        GetLongPathNameA(temp, full, sizeof full);   // the names the file system stores
        path = std::string(full) + "qv-oldfile-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path.c_str());
    }
    std::string path;
};

}  // namespace

TEST(OldFileFromTheCommandLine, ZeroWidthLinesAreSavedAsRectangles) {
    ASSERT_NE(GetFileAttributesA((ThisFolder() + "Quorvanta.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(FindRunningInstance(), nullptr) << "another Quorvanta runs on this display";
    ScratchFolder folder;
    const std::string file = folder.path + "old3.pcb";
    {
        std::ofstream out(file, std::ios::binary);
        out << lineoutlines::Version3File();
    }

    Program program("old3.pcb", folder.path);
    ASSERT_TRUE(program.started);
    HWND frame = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::vector<HWND> frames = FramesOf(program.Id(), true);
            frame = frames.empty() ? nullptr : frames[0];
            return frame && TextOf(frame).find("old3.pcb") != std::string::npos;
        },
        20000))
        << (frame ? TextOf(frame) : "no window");

    // Save: the document is unchanged, so the program asks whether to save
    // anyhow; yes. Any other box is acknowledged and named on failure.
    const std::string before = Stamp(file);
    PostMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    std::vector<std::string> boxes;
    bool saved = PumpUntil(
        [&] {
            auto isBox = [](HWND w) { return ClassOf(w) == "#32770" && IsWindowVisible(w); };   // not the hidden help windows
            for (HWND box : WindowsOfProcess(program.Id(), isBox)) {
                std::string caption = TextOf(box);
                char message[512] = "";   // the box's text, so that a failure says what it asked
                GetDlgItemTextA(box, 0xFFFF, message, sizeof message);
                std::string seen = caption + ": " + message;
                if (!boxes.empty() && boxes.back() == seen) continue;   // answered, not gone yet
                boxes.push_back(seen);
                PostMessageA(box, WM_COMMAND, caption == "Save File Warning" ? IDYES : IDOK, 0);
            }
            return Stamp(file) != before;
        },
        15000);
    saved = saved && ReadWhole(file).rfind("Contents: Tavrel Version 6.", 0) == 0;
    std::string boxList;
    for (const std::string& caption : boxes) boxList += "\"" + caption + "\" ";
    ASSERT_TRUE(saved) << "boxes: " << boxList;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(15000), 0u) << "boxes: " << boxList;

    // Read back as the program reads any file: into a document without a
    // kind, through the open sequence.
    Cell* head = CreateDataFile(nullptr, file.c_str(), 0);
    ASSERT_NE(head, nullptr);
    EXPECT_NE(OpenDocumentFile(nullptr, head, file.c_str(), 0), 0u);
    EXPECT_EQ(DataFileKind(head), kEditorPcb);
    EXPECT_EQ(lineoutlines::LinesOf(head), lineoutlines::kFilled) << ReadWhole(file);
    ReleaseCellTree(head->link);
}
