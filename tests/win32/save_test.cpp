// The save entry on real Windows files: backups rotate and the auto-save
// copy goes only when the new file replaced the old one; a target held open
// by another program, a writer that gives up mid-file and a missing folder
// leave the old file and its backups as they were, the document modified,
// and show their box; the auto-save copy is offered at the next opening;
// the recycle bin, moves and folders of the file layer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "shell/backups.h"
#include "core/editwindow.h"
#include "shell/optionsettings.h"
#include "shell/quicklaunch.h"
#include "tests/testfiles.h"

namespace {

// Answers every message box of this thread with the given button and keeps
// its caption and text.
class BoxCatcher {
public:
    // A hook procedure gets no user data, so the static pointer leads it back to this object, and
    // only one catcher may exist at a time. The pointer and the answer are set before the hook is
    // installed, because the hook may run from then on. Giving the current thread id limits it to
    // boxes shown by the test's own thread.
    explicit BoxCatcher(int button) {
        the = this;
        answer = button;
        hook = SetWindowsHookExA(WH_CBT, Proc, nullptr, GetCurrentThreadId());
    }
    // The hook goes first, so the procedure cannot run for an object that is being destroyed.
    ~BoxCatcher() {
        UnhookWindowsHookEx(hook);
        the = nullptr;
    }
    std::vector<std::pair<std::string, std::string>> seen;   // caption, text

private:
    // A message box can hold more than one Static control, for instance one for the icon beside
    // the one for the message. Keeping the longest text picks the message without relying on
    // control ids. Returning TRUE continues the enumeration through the remaining children.
    static BOOL CALLBACK LongestStatic(HWND child, LPARAM data) {
        char text[2048];
        char type[32];
        GetClassNameA(child, type, sizeof type);
        if (lstrcmpiA(type, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
            auto* longest = reinterpret_cast<std::string*>(data);
            if (std::string(text).size() > longest->size()) *longest = text;
        }
        return TRUE;
    }
    // Runs when a window of the thread is about to be activated; by then a message box has its
    // caption and controls, so both can be read. Windows of other classes pass through unrecorded.
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && the) {
            HWND box = reinterpret_cast<HWND>(wParam);
            char type[32], caption[256];
            GetClassNameA(box, type, sizeof type);
            // #32770 is the window class Windows gives to dialogs, message boxes included.
            if (std::string(type) == "#32770") {
                GetWindowTextA(box, caption, sizeof caption);
                std::string text;
                EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&text));
                the->seen.emplace_back(caption, text);
                // Posted and not sent, so the box finishes its activation and then takes the
                // command in its own message loop, as if the button had been pressed.
                PostMessageA(box, WM_COMMAND, the->answer, 0);
            }
        }
        // The result is handed on because a nonzero value from a CBT hook would prevent the
        // activation.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static BoxCatcher* the;
    HHOOK hook;
    int answer;
};
BoxCatcher* BoxCatcher::the = nullptr;

using Document = testfiles::TestDocument;

class Win32SaveTest : public testfiles::TempFolderTest<std::string> {
protected:
    Win32SaveTest() : TempFolderTest("save") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before the folder is used.
        if (HasFatalFailure()) return;
        // Both paths lie inside the test's folder, so backups and auto-save copies stay out of the
        // user's real folders.
        ApplyOptionSetting(nullptr, "Backup Path", (folder + "\\Backup\\").c_str());
        ApplyOptionSetting(nullptr, "Autosave Path", (folder + "\\AutoSave\\").c_str());
        ApplyOptionSetting(nullptr, "Backup Levels", "2");
    }
    void TearDown() override {
        // The options are shared by the whole process; resetting them keeps this folder's paths
        // and levels from reaching the next test.
        ResetOptionSettings();
        TempFolderTest::TearDown();
    }
    std::string Path(const std::string& name) { return folder + "\\" + name; }
    std::string BackupOf(const std::string& path, int level) {
        std::string name = KeyedCopyName(path.c_str());
        return level == 1 ? Path("Backup\\" + name) : Path("Backup\\Backup_" + std::to_string(level) + "\\" + name);
    }
    // Creates the file's own folder if needed, but CreateDirectoryA makes just one level, so the
    // folder above must exist already. A failure because the folder is there is ignored. The
    // assertion ends only this function, not the test that called it.
    static void Put(const std::string& path, const std::string& bytes) {
        size_t cut = path.find_last_of('\\');
        CreateDirectoryA(path.substr(0, cut).c_str(), nullptr);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Any failure to open gives "<missing>", so a file that exists but is held without sharing
    // reads the same as one that is absent. Callers must therefore close or unlock their own
    // handle before they compare contents.
    static std::string Read(const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes(GetFileSize(file, nullptr), '\0');
        DWORD got = 0;
        if (!bytes.empty()) ReadFile(file, &bytes[0], DWORD(bytes.size()), &got, nullptr);
        CloseHandle(file);
        return bytes;
    }
    // An old file with two levels of backups and an auto-save copy.
    void PutHistory(const std::string& path) {
        // Level 1 has to be written before level 2, because that call creates the Backup folder in
        // which Backup_2 is then made. The four different contents show afterwards which file
        // ended up where.
        Put(path, "old");
        Put(BackupOf(path, 1), "b1");
        Put(BackupOf(path, 2), "b2");
        Put(AutoSavePathOf(path.c_str()), "copy");
    }
    void ExpectHistoryUntouched(const std::string& path) {
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(Read(BackupOf(path, 1)), "b1");
        EXPECT_EQ(Read(BackupOf(path, 2)), "b2");
        EXPECT_EQ(Read(AutoSavePathOf(path.c_str())), "copy");
        // A failed save must also clear up after itself, so the folder is searched for leftover
        // temporary files.
        std::vector<FolderEntry> entries;
        ListFolder(folder.c_str(), entries);
        for (const FolderEntry& entry : entries) EXPECT_FALSE(IsTemporarySaveName(entry.name.c_str())) << entry.name;
    }
};

TEST_F(Win32SaveTest, ASaveRotatesTheBackupsAndDropsTheCopy) {
    std::string path = Path("notes.txt");
    PutHistory(path);
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "new");
    document.Modify();
    // The request has 1 in the high word and no file type in the low word; the answer repeats the
    // 1 and fills in the type. A refused save answers 0.
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), 1u << 16), 0x10000u | kFileTypeText);
    EXPECT_EQ(Read(path), "new\r\n");
    // Each content moves down one level: "old" becomes level 1 and "b1" level 2. With two levels
    // set, "b2" has no place left and is gone.
    EXPECT_EQ(Read(BackupOf(path, 1)), "old");
    EXPECT_EQ(Read(BackupOf(path, 2)), "b1");
    EXPECT_EQ(Read(AutoSavePathOf(path.c_str())), "<missing>");
    EXPECT_FALSE(document.Modified());
}

TEST_F(Win32SaveTest, ATargetHeldByAnotherProgramChangesNothing) {
    std::string path = Path("held.txt");
    PutHistory(path);
    // Share mode 0 makes every other attempt to open the file fail while this handle is open.
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "new");
    document.Modify();
    uint32_t answer;
    std::vector<std::pair<std::string, std::string>> boxes;
    {
        // The catcher lives only for the save, so its boxes are copied out before the hook is
        // removed.
        BoxCatcher catcher(IDOK);
        answer = SaveDataFileAs(document.window, path.c_str(), 1u << 16);
        boxes = catcher.seen;
    }
    // Must come before the history is checked, since Read could not open the target while this
    // handle holds it.
    CloseHandle(other);
    EXPECT_EQ(answer, 0u);
    EXPECT_TRUE(document.Modified());
    ExpectHistoryUntouched(path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Quorvanta");
    // The box says why: the file is in use.
    EXPECT_EQ(boxes[0].second.substr(0, 50), std::string(kTargetInUseText).substr(0, 50));
}

TEST_F(Win32SaveTest, AWriterThatGivesUpMidFileChangesNothing) {
    std::string path = Path("board.pcb");
    PutHistory(path);
    Document document(kEditorPcb, path, kFileTypeNative6);
    // The 300000 characters of text are what the native writer fails on. Nothing holds the target
    // here, so the failure comes from the writing and not from opening the file.
    NewTextItem(document.head, 1, 0, 0, 1, 0.1, 0, 0, 0, 0, std::string(300000, 'x').c_str());
    document.Modify();
    BoxCatcher catcher(IDOK);
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), (2u << 16) | kFileTypeNative6), 0u);
    EXPECT_TRUE(document.Modified());
    ExpectHistoryUntouched(path);
    ASSERT_EQ(catcher.seen.size(), 1u);
    EXPECT_EQ(catcher.seen[0].second.substr(0, 33), "Unable to write target data file.");
}

TEST_F(Win32SaveTest, AMissingFolderIsReportedAndChangesNothing) {
    // The folder "nowhere" is deliberately not created.
    std::string path = Path("nowhere\\a.txt");
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "new");
    document.Modify();
    BoxCatcher catcher(IDOK);
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), 1u << 16), 0u);
    EXPECT_TRUE(document.Modified());
    // The save must not create the folder on its own to get round the error.
    EXPECT_EQ(GetFileAttributesA(Path("nowhere").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(catcher.seen.size(), 1u);
    EXPECT_EQ(catcher.seen[0], std::make_pair(std::string("Quorvanta"), std::string("Unable to open target data file.")));
}

TEST_F(Win32SaveTest, TheAutoSaveCopyIsOfferedAtTheNextOpening) {
    std::string path = Path("draft.txt");
    Put(path, "saved\r\n");
    {
        // The first document is gone at the end of this block, so the copy on disk is all that
        // remains of the unsaved line.
        Document document(kEditorText, path, kFileTypeText);
        AppendTextLine(document.head, "unsaved");
        document.Modify();
        ASSERT_EQ(AutoSaveDataFile(document.window), 1);
    }
    EXPECT_EQ(Read(AutoSavePathOf(path.c_str())), "unsaved\r\n");
    Document reopened(kEditorText, path, 0);
    // Yes accepts the offer, so the reload check is expected to answer 1 and fill the document
    // from the copy.
    BoxCatcher catcher(IDYES);
    EXPECT_EQ(AutoSaveReloadCheck(reopened.window, reopened.head, path.c_str(), (1u << 16) | kFileTypeText), 1);
    ASSERT_EQ(catcher.seen.size(), 1u);
    EXPECT_EQ(catcher.seen[0].first, "Auto-Save Auto-Load Warning");
    EXPECT_NE(catcher.seen[0].second.find("\"draft.txt\" exists"), std::string::npos) << catcher.seen[0].second;
    // The members form a ring that leads back to the head; arriving there means that no cell with
    // tag 13 was found.
    Cell* line = NextMember(reopened.head);
    while (line != reopened.head && line->tag != 13) line = NextMember(line);
    ASSERT_NE(line, reopened.head);
    char text[32];
    CopyCellText(text, sizeof text, line->link);
    EXPECT_STREQ(text, "unsaved");
    // The loaded text is not in the file itself yet, so the document must count as modified or the
    // line could be lost on closing.
    EXPECT_TRUE(reopened.Modified());
    // The document keeps the path of the real file, so a later save goes there and not to the
    // auto-save copy.
    EXPECT_EQ(DocumentPath(reopened.head), path);
}

TEST_F(Win32SaveTest, TheRecycleBinModeLeavesTheBackupFolderAlone) {
    // Replaces the two levels set by the fixture.
    ApplyOptionSetting(nullptr, "Backup Levels", "-1");
    std::string path = Path("binned.txt");
    Put(path, "old");
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "new");
    document.Modify();
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), 1u << 16), 0x10000u | kFileTypeText);
    EXPECT_EQ(Read(path), "new\r\n");
    // No history was put down here, so a Backup folder could only have come from the save.
    EXPECT_EQ(GetFileAttributesA(Path("Backup").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32SaveTest, ASaveKeepsAttributesHardLinksAndTheLock) {
    ApplyOptionSetting(nullptr, "Backup Levels", "1");
    // A hidden file stays hidden.
    std::string hidden = Path("hidden.txt");
    Put(hidden, "old");
    // Set after Put, which writes the file with normal attributes.
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    Document first(kEditorText, hidden, kFileTypeText);
    AppendTextLine(first.head, "new");
    first.Modify();
    ASSERT_EQ(SaveDataFileAs(first.window, hidden.c_str(), 1u << 16), 0x10000u | kFileTypeText);
    EXPECT_TRUE(GetFileAttributesA(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Read(BackupOf(hidden, 1)), "old");

    // Every name of a file with hard links sees the new text.
    std::string one = Path("one.txt"), two = Path("two.txt");
    Put(one, "old");
    ASSERT_TRUE(CreateHardLinkA(two.c_str(), one.c_str(), nullptr));
    Document linked(kEditorText, one, kFileTypeText);
    AppendTextLine(linked.head, "new");
    linked.Modify();
    ASSERT_EQ(SaveDataFileAs(linked.window, one.c_str(), 1u << 16), 0x10000u | kFileTypeText);
    // Read through the second name: had the save put a new file in place of the first name only,
    // this one would still show "old".
    EXPECT_EQ(Read(two), "new\r\n");

    // A locked document is saved (the lock gives way only for the replace)
    // and locked again; meanwhile another program cannot open the file.
    std::string locked = Path("locked.txt");
    Put(locked, "old");
    Document held(kEditorText, locked, kFileTypeText);
    AppendTextLine(held.head, "new");
    held.Modify();
    ASSERT_EQ(LockDataFile(held.head), 1);
    // The hook below captures nothing, so it reaches the path and the result through statics. They
    // are assigned separately because a static initialiser runs only once, even if the test is
    // repeated.
    static std::string target;
    static bool refused;
    target = locked;
    refused = false;
    SaveStepHook = [](int step, const char*) {
        // Tries the file at one step only, after the backup has been made.
        if (step != kSaveStepBackedUp) return;
        HANDLE other = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The error code is read straight after the failed open, before another call can change
        // it. Only an in-use error counts, so a file that was merely absent at this step would not
        // pass as locked.
        refused = other == INVALID_HANDLE_VALUE && IsFileInUseError(int(GetLastError()));
        // If the open did succeed, the handle is closed so that it does not hinder the rest of the
        // save.
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    };
    uint32_t answer = SaveDataFileAs(held.window, locked.c_str(), 1u << 16);
    // The hook is global, so it is cleared before the checks and cannot run in later saves.
    SaveStepHook = nullptr;
    EXPECT_EQ(answer, 0x10000u | kFileTypeText);
    EXPECT_TRUE(refused);
    EXPECT_EQ(IsDataFileLocked(held.head), 1);
    EXPECT_EQ(Read(locked), "<missing>");   // held by the lock
    UnlockDataFile(held.head);
    // Only after the unlock can the content be read, which proves that the locked save wrote the
    // new text.
    EXPECT_EQ(Read(locked), "new\r\n");
}

TEST_F(Win32SaveTest, FileLayerMovesFoldersAndRecycles) {
    std::string a = Path("a.txt"), b = Path("b.txt"), sub = Path("sub");
    Put(a, "A");
    Put(b, "B");
    EXPECT_EQ(MoveFileTo(a.c_str(), b.c_str()), 0);   // never over a file
    EXPECT_EQ(Read(a), "A");
    EXPECT_EQ(Read(b), "B");
    EXPECT_EQ(CreateFolder(sub.c_str()), 1);
    // A folder that exists already counts as success, so callers need not check for it first.
    EXPECT_EQ(CreateFolder(sub.c_str()), 1);
    EXPECT_EQ(CreateFolder(Path("x\\y").c_str()), 0);   // one level only
    EXPECT_EQ(MoveFileTo(a.c_str(), (sub + "\\a.txt").c_str()), 1);
    EXPECT_EQ(Read(sub + "\\a.txt"), "A");
    EXPECT_EQ(MoveToRecycleBin(b.c_str()), 1);
    EXPECT_EQ(GetFileAttributesA(b.c_str()), INVALID_FILE_ATTRIBUTES);
    // The goal is that the file is no longer there, so a missing file also answers 1.
    EXPECT_EQ(MoveToRecycleBin(b.c_str()), 1);   // gone already

    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LocalTime local = {};
    // FILETIME comes in two 32-bit halves; the high one is shifted up by 32 bits to form the
    // single 64-bit value the function takes.
    ASSERT_EQ(FileTimeToLocalTime((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime, &local), 1);
    SYSTEMTIME expected;
    GetLocalTime(&expected);
    // The two clock readings are taken one after the other, so only year and day are compared and
    // not the smaller units.
    EXPECT_EQ(local.year, expected.wYear);
    EXPECT_EQ(local.day, expected.wDay);
}

}  // namespace
