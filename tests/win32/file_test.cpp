// The Windows form of the file layer: sharing as CreateFileA enforces it,
// reads, writes, seeks, sizes, times, attributes, folders and errors; then
// the buffered file, the document lock and the file queue on real drive
// paths, as the program meets them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "platform/file.h"
#include "platform/filelock.h"
#include "core/editwindow.h"
#include "tests/testfiles.h"

namespace {

// Works on real files in the temporary folder that the fixture supplies as `folder`. Tests make
// their input through Put or the layer under test, then open it again and compare what comes back.
// Opens here often refuse all sharing, so the order of calls matters: a handle still open from one
// step makes the next step's open of the same path fail. The later tests go up a layer, to the
// buffered file, the document lock and the queue, and use the same rules of sharing underneath.
class Win32FileTest : public testfiles::TempFolderTest<std::string> {
protected:
    Win32FileTest() : TempFolderTest("file") {}

    // Writes a whole file and hands back its full path. The handle is closed before the return,
    // since an open with kShareNone would otherwise be refused. The name may hold a subfolder,
    // which must exist already. The EXPECT checks do not stop the test, so a path comes back even
    // when a step failed.
    std::string Put(const std::string& name, const std::string& bytes) {
        std::string path = folder + "\\" + name;
        FileHandle file = CreateFileForWriting(path.c_str());
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(WriteToFile(file, bytes.data(), int64_t(bytes.size())), 1);
        EXPECT_EQ(CloseFileHandle(file), 1);
        return path;
    }
};

}  // namespace

TEST_F(Win32FileTest, ReadsWritesSeeksAndMeasures) {
    std::string path = Put("data.bin", "0123456789");
    FileHandle file = OpenFileForReading(path.c_str(), kShareNone);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetOpenFileSize(file), 10);
    char bytes[16] = {};
    EXPECT_EQ(ReadFromFile(file, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // Position 8 of 10 leaves two bytes, so a request for 16 gives 2, and the next gives 0: the
    // end of the file is a short count, not an error.
    EXPECT_EQ(SetFilePosition(file, 8), 1);
    EXPECT_EQ(ReadFromFile(file, bytes, 16), 2);
    EXPECT_EQ(std::string(bytes, 2), "89");
    EXPECT_EQ(ReadFromFile(file, bytes, 16), 0);
    EXPECT_EQ(SetFilePosition(file, -1), 0);
    EXPECT_EQ(CloseFileHandle(file), 1);
    EXPECT_EQ(CloseFileHandle(nullptr), 0);
}

TEST_F(Win32FileTest, EnforcesTheSharingAskedFor) {
    std::string path = Put("shared.txt", "kept");
    FileHandle sole = OpenFileForReading(path.c_str(), kShareNone);
    ASSERT_NE(sole, nullptr);
    EXPECT_EQ(OpenFileForReading(path.c_str(), kShareNone), nullptr);
    // The first handle's refusal to share decides, even against an opener that is itself willing
    // to share.
    EXPECT_EQ(OpenFileForReading(path.c_str(), kShareRead), nullptr);
    EXPECT_EQ(CreateFileForWriting(path.c_str()), nullptr);
    EXPECT_EQ(LastFileError(), int(ERROR_SHARING_VIOLATION));
    CloseFileHandle(sole);

    // Two readers get along because both allow reading; a writer is still refused, as neither
    // allows writing.
    FileHandle first = OpenFileForReading(path.c_str(), kShareRead);
    FileHandle second = OpenFileForReading(path.c_str(), kShareRead);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CreateFileForWriting(path.c_str()), nullptr);
    CloseFileHandle(first);
    CloseFileHandle(second);

    FileHandle reader = OpenFileForReading(path.c_str(), kShareNone);
    char bytes[8];
    EXPECT_EQ(ReadFromFile(reader, bytes, 8), 4);   // the refused writer emptied nothing
    CloseFileHandle(reader);
}

TEST_F(Win32FileTest, TellsTimesKindsAttributesAndErrors) {
    std::string path = Put("time.txt", "t");
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts units of 100 ns in two 32-bit halves, joined here to match the single
    // number of the file layer.
    uint64_t nowTime = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    uint64_t written = GetFileWriteTime(path.c_str());
    // The smaller time is taken from the larger, because an unsigned difference below zero would
    // wrap to a huge value. The limit is 600 seconds of 10,000,000 units each, or ten minutes.
    EXPECT_LT(written > nowTime ? written - nowTime : nowTime - written, 600ull * 10000000ull);
    FileHandle file = OpenFileForReading(path.c_str(), kShareRead);
    EXPECT_EQ(GetOpenFileWriteTime(file), written);
    CloseFileHandle(file);
    EXPECT_EQ(GetFileWriteTime((folder + "\\missing").c_str()), 0u);

    EXPECT_EQ(GetPathKind(path.c_str()), kPathFile);
    EXPECT_EQ(GetPathKind(folder.c_str()), kPathFolder);
    EXPECT_EQ(GetPathKind((folder + "\\missing").c_str()), kPathMissing);
    EXPECT_EQ(IsFileReadOnly(path.c_str()), 0);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(IsFileReadOnly(path.c_str()), 1);

    EXPECT_EQ(OpenFileForReading((folder + "\\missing").c_str(), kShareNone), nullptr);
    // Kept in a variable at once, so that no later call can replace it before it is described.
    int error = LastFileError();
    EXPECT_EQ(error, int(ERROR_FILE_NOT_FOUND));
    char text[256];
    EXPECT_GT(DescribeFileError(error, text, sizeof text), 0);
}

TEST_F(Win32FileTest, ListsFoldersAndMovesTheCurrentOne) {
    Put("b.txt", "b");
    CreateDirectoryA((folder + "\\Inner").c_str(), nullptr);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(ListFolder(folder.c_str(), entries), 1);
    // Just the file and the subfolder: the entries "." and ".." are not reported.
    ASSERT_EQ(entries.size(), 2u);
    for (const FolderEntry& entry : entries) EXPECT_EQ(entry.folder, entry.name == "Inner") << entry.name;
    EXPECT_EQ(ListFolder((folder + "\\none").c_str(), entries), 0);

    ASSERT_EQ(SetCurrentFolder((folder + "\\Inner").c_str()), 1);
    char current[MAX_PATH];
    int length = GetCurrentFolder(current, sizeof current);
    EXPECT_EQ(std::string(current, size_t(length)), folder + "\\Inner");
    // Four bytes cannot hold the path. The result must then be 0 with an empty string, not a path
    // cut short; the array starts unset, so the terminator has to come from the call.
    char tiny[4];
    EXPECT_EQ(GetCurrentFolder(tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

TEST_F(Win32FileTest, BufferedFileReadsWritesAndLocks) {
    std::string text;
    for (int i = 0; text.size() < 600000; i++) text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    std::string path = folder + "\\lines.txt";
    BufferedFile* file = NewBufferedFile();
    ASSERT_EQ(OpenWriteFile(file, path.c_str()), 1);
    EXPECT_EQ(WriteFileBytes(file, text.data(), int64_t(text.size())), 1);
    EXPECT_EQ(FlushFile(file), kFileBufferSize);
    EXPECT_EQ(CloseFile(file), 1);

    ASSERT_EQ(OpenReadFile(file, path.c_str()), 1);
    int lines = 0;
    bool inOrder = true;
    while (ReadFileLine(file)) inOrder = inOrder && file->line == "line " + std::to_string(lines++);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(SeekFile(file, 5), kFileBufferSize);
    EXPECT_EQ(ReadFileByte(file), '0');
    EXPECT_EQ(CloseFile(file), 1);

    Cell* head = CreateDataFile(nullptr, path.c_str(), 1 << 16);
    EXPECT_EQ(LockDataFile(head), 1);
    // Windows checks sharing for each handle, not each process, so the lock keeps out this
    // program's own reader too. The refused open leaves the record fit for the open after the
    // unlock.
    EXPECT_EQ(OpenReadFile(file, path.c_str()), 0);
    EXPECT_EQ(UnlockDataFile(head), 1);
    EXPECT_EQ(OpenReadFile(file, path.c_str()), 1);
    CloseFile(file);
    ReleaseCellTree(head->link);
    FreeBufferedFile(file);
}

// Reads at offsets from several threads on one handle, at and past the end
// too; the buffered file goes on reading where a restart places it, though
// such reads move the system's file pointer here.
TEST_F(Win32FileTest, ReadsAtOffsetsFromSeveralThreads) {
    std::string bytes(700000, 0);
    // With i * 7 alone the bytes would repeat every 256. Adding i / 251 shifts them, so bytes 0
    // and 256 are 0 and 1, and a block read from the wrong place shows up.
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 7 + i / 251);
    std::string path = Put("at.bin", bytes);
    FileHandle handle = OpenFileForReading(path.c_str(), kShareNone);
    ASSERT_NE(handle, nullptr);
    std::vector<char> destination(bytes.size(), 0);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Seven threads start at 0, 100001 and so on up to 600006, where the last takes the remaining
    // 99994 bytes. Their slices of `destination` do not overlap, so they need no lock.
    for (int64_t start = 0; start < 700000; start += 100001)
        threads.emplace_back([&, start] {
            int64_t count = std::min<int64_t>(100001, 700000 - start);
            if (ReadFromFileAt(handle, destination.data() + start, count, start) != count) wrong++;
        });
    // The threads use the handle and the locals by reference, so all must end before the results
    // are compared and the handle is closed.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::memcmp(destination.data(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(ReadFromFileAt(handle, destination.data(), 10, 699995), 5);
    EXPECT_EQ(ReadFromFileAt(handle, destination.data(), 10, 700000), 0);
    EXPECT_EQ(ReadFromFileAt(handle, destination.data(), 10, 800000), 0);
    EXPECT_EQ(CloseFileHandle(handle), 1);

    BufferedFile* file = NewBufferedFile();
    ASSERT_EQ(OpenReadFile(file, path.c_str()), 1);
    ASSERT_EQ(ReadFileByte(file), uint8_t(bytes[0]));
    EXPECT_EQ(ReadFileAt(file, destination.data(), 1000, 500000), 1000);
    // Still the second byte: the read at 500000 must not move the place of the sequential reads.
    EXPECT_EQ(ReadFileByte(file), uint8_t(bytes[1]));
    // 300001 + 300000 is below 700000, so both reads that follow can be met in full.
    ASSERT_EQ(RestartFileAt(file, 300001), 1);
    std::vector<char> rest(300000, 0);
    EXPECT_EQ(ReadFileBytes(file, rest.data(), kFileBufferSize), kFileBufferSize);
    EXPECT_EQ(ReadFileBytes(file, rest.data() + kFileBufferSize, 300000 - kFileBufferSize),
              300000 - kFileBufferSize);   // the next block, read where the first ended
    EXPECT_EQ(std::memcmp(rest.data(), bytes.data() + 300001, 300000), 0);
    EXPECT_EQ(CloseFile(file), 1);
    FreeBufferedFile(file);
}

TEST_F(Win32FileTest, QueuesDrivePathsInNaturalOrder) {
    // Made out of order on purpose. Plain text order would put file10 before file2; natural order
    // compares the numbers, giving 1, 2, 10.
    for (const char* name : {"file10.txt", "file2.txt", "File1.txt"}) Put(name, "x");
    CreateDirectoryA((folder + "\\Sub").c_str(), nullptr);
    Put("Sub\\a.txt", "a");
    EditingWindow* window = NewEditingWindowRecord(1, 0);
    ASSERT_EQ(QueueFilesByPattern(window, (folder + "\\FILE*.TXT").c_str(), 0, -1), 1);
    // The next pattern is relative, so the current folder must be set before it is queued.
    ASSERT_EQ(SetCurrentFolder(folder.c_str()), 1);
    // Queued second, so its file is expected after the three of the first pattern, and with its
    // full path.
    ASSERT_EQ(QueueFilesByPattern(window, "sub\\*.txt", 0, -1), 1);
    std::vector<std::string> taken;
    char path[kMaxPathSize];
    uint32_t code;
    while (TakeQueuedFile(window, path, sizeof path, &code)) taken.push_back(path);
    std::vector<std::string> expected = {folder + "\\File1.txt", folder + "\\file2.txt", folder + "\\file10.txt",
                                         folder + "\\Sub\\a.txt"};
    // Folder names come back as the file system stores them, which may differ
    // in case from what GetTempPathA said; Windows paths compare without case.
    for (std::vector<std::string>* list : {&taken, &expected})
        for (std::string& text : *list) CharUpperA(text.data());
    EXPECT_EQ(taken, expected);
    FreeEditingWindowRecord(window);
}
