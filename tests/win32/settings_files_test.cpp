// The settings files on Windows, where a file cannot simply be renamed over
// an existing one: replacing and deleting files, the program's folder, and
// the settings file and byte blocks rewritten in place on a real drive path.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "platform/programpath.h"
#include "platform/file.h"

namespace {

// Each test gets a folder of its own, named after the process and the test, so that runs side by
// side do not meet in the same files. The settings list outlives a test, so it is emptied both
// before and after.
class Win32SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        // GetTempPathA ends its result with a backslash, so the folder name is appended directly.
        // The folder string ends with one too, and the helpers simply add a file name to it.
        folder = std::string(temp) + "qv-settings-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        ClearSettingsList();
    }
    void TearDown() override {
        ClearSettingsList();
        SetSettingsFilePath(nullptr);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            // The pattern also finds "." and "..", on which DeleteFileA just fails. The files must
            // go first and the search handle must be closed, since RemoveDirectoryA needs an empty
            // folder that nothing holds open.
            do DeleteFileA((folder + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }

    // CREATE_ALWAYS empties an existing file. The handle is closed before returning because it
    // shares nothing, and an open one would block the replace or delete under test. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void Put(const std::string& name, const std::string& bytes) {
        HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Reads raw bytes, so line ends are compared exactly, and at most 4096 of them. A file that
    // cannot be opened gives a marker that differs from the empty string of an empty file.
    std::string Get(const std::string& name) {
        HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        char buffer[4096];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        CloseHandle(file);
        return std::string(buffer, got);
    }

    std::string folder;
};

}  // namespace

TEST_F(Win32SettingsFiles, ReplaceFileWithOverwritesAnExistingTarget) {
    Put("target.txt", "old");
    Put("target.txt.tmp", "new");
    EXPECT_EQ(ReplaceFileWith((folder + "target.txt.tmp").c_str(), (folder + "target.txt").c_str()), 1);
    EXPECT_EQ(Get("target.txt"), "new");
    EXPECT_EQ(Get("target.txt.tmp"), "<missing>");

    // A missing source must fail and leave the old target as it was, not delete it first.
    EXPECT_EQ(ReplaceFileWith((folder + "absent.tmp").c_str(), (folder + "target.txt").c_str()), 0);
    EXPECT_EQ(Get("target.txt"), "new");

    EXPECT_EQ(DeleteFileAt((folder + "target.txt").c_str()), 1);
    EXPECT_EQ(Get("target.txt"), "<missing>");
    EXPECT_EQ(DeleteFileAt((folder + "target.txt").c_str()), 1);   // already gone
}

TEST_F(Win32SettingsFiles, ProgramFolderEndsWithABackslash) {
    char path[MAX_PATH];
    int length = GetProgramFolder(path, sizeof path);
    ASSERT_GT(length, 0);
    EXPECT_EQ(path[length - 1], '\\');
    EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    // Four bytes hold no more than a drive root and its terminator. For a longer folder the result
    // must be 0 and an empty string, not a path cut short.
    char tiny[4];
    EXPECT_EQ(GetProgramFolder(tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

TEST_F(Win32SettingsFiles, SettingsFileAndBlobsAreRewrittenInPlace) {
    const std::string ini = folder + "Quorvanta.ini";
    Put("Quorvanta.ini", "Quorvanta Initialization File\r\n\r\nKey=old\r\n\r\nEnd of File\r\n");
    ASSERT_EQ(ReadSettingsFile(ini.c_str()), 1);
    SetSetting("Key", "new\r\nvalue");
    ASSERT_EQ(WriteSettingsFile(), 1);
    // A line break inside a value would end its line in the file, so CR is written as byte 0x10
    // and "r", LF as byte 0x10 and "n". The heading, the blank lines and the end line stay where
    // they were.
    EXPECT_EQ(Get("Quorvanta.ini"), "Quorvanta Initialization File\r\n\r\nKey=new\x10r\x10nvalue\r\n\r\nEnd of File\r\n");

    ASSERT_EQ(WriteSettingsBlob("Printer Setup", "abc", 3), 1);
    // The second block is shorter on purpose: if the old bytes were not cut off, the file would
    // read "dec".
    ASSERT_EQ(WriteSettingsBlob("Printer Setup", "de", 2), 1);
    EXPECT_EQ(Get("Printer Setup.bin"), "de");
    char back[8];
    EXPECT_EQ(ReadSettingsBlob("Printer Setup", back, sizeof back), 2);
    // A null block of length 0 removes the file and still counts as success.
    EXPECT_EQ(WriteSettingsBlob("Printer Setup", nullptr, 0), 1);
    EXPECT_EQ(Get("Printer Setup.bin"), "<missing>");
}
