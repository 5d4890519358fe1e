// The safe save stopped or crossed at each of its steps: a save killed after
// any step leaves a whole file under the document's name, which opens; a
// second copy of the program saving the same file meanwhile is refused or
// told the truth, and no save reports success for a file that holds
// something else. Also what the POSIX file layer keeps of the file it
// replaces (mode, symbolic links, hard links), backups that cannot be made
// or were cut short, the recycle bin, and names near the longest.
#include "format/savefile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/backupcopies.h"
#include "format/opensequence.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/backups.h"
#include "shell/optionsettings.h"
#include "tests/format/textdocument_support.h"
#include "tests/testfiles.h"

namespace {

using namespace textdoc;
using Document = testfiles::TestDocument;
using testfiles::ReadWholeFile;
using testfiles::WriteWholeFile;

constexpr uint32_t kTextValue = 1u << 16;
constexpr uint32_t kTextAnswer = 0x10000u | kFileTypeText;

const char* StepName(int step) {
    switch (step) {
    case kSaveStepLocked: return "locked";
    case kSaveStepWritten: return "temporary file written";
    case kSaveStepBackedUp: return "backups made";
    case kSaveStepReplacing: return "about to replace";
    case kSaveStepReplaced: return "replaced";
    case kSaveStepChecked: return "checked";
    default: return "?";
    }
}
constexpr int kSteps[] = {kSaveStepLocked,    kSaveStepWritten,  kSaveStepBackedUp,
                          kSaveStepReplacing, kSaveStepReplaced, kSaveStepChecked};

class SafeSaveTest : public FileFolderTest {
protected:
    void SetUp() override {
        FileFolderTest::SetUp();
        ResetMessageBoxFake();
        ApplyOptionSetting(nullptr, "Backup Path", (folder / "Backup").c_str());
        ApplyOptionSetting(nullptr, "Autosave Path", (folder / "AutoSave").c_str());
        ApplyOptionSetting(nullptr, "Backup Levels", "1");
        const char* xdg = std::getenv("XDG_DATA_HOME");
        hadXdg = xdg != nullptr;
        if (xdg) savedXdg = xdg;
        setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    }
    void TearDown() override {
        SaveStepHook = nullptr;
        if (hadXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        DeleteSetting(kAdministratorFlagsKey);
        ResetOptionSettings();
        ResetMessageBoxFake();
        FileFolderTest::TearDown();
    }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    std::string BackupOf(const std::string& path, int level) {
        std::string name = KeyedCopyName(path.c_str());
        return level == 1 ? Path("Backup/" + name) : Path("Backup/Backup_" + std::to_string(level) + "/" + name);
    }
    const std::vector<ShownMessageBox>& Boxes() { return TheMessageBoxFake().shown; }
    // Saves a text document of the lines to the path; answers the save's answer.
    static uint32_t SaveLines(Document& document, const std::string& path, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) AppendTextLine(document.head, line.c_str());
        document.Modify();
        return SaveDataFileAs(document.window, path.c_str(), kTextValue);
    }
    // The names of the files in the folder that a stopped save left behind.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder))
            if (IsTemporarySaveName(entry.path().c_str())) names.push_back(entry.path().filename());
        return names;
    }
    // The lines the open sequence reads from the path ("<refused>" when it
    // does not open).
    std::vector<std::string> Opened(const std::string& path) {
        DocumentPtr document = NewDocument(path);
        if (!OpenDocumentFile(nullptr, document.get(), path.c_str(), kTextValue)) return {"<refused>"};
        return TextLines(document.get());
    }

    bool hadXdg = false;
    std::string savedXdg;
};

// ---- Killed at each step

// The save of `path` in a child process that ends (as a kill would) right
// after `step`; the parent waits for it.
void SaveKilledAfter(int step, const std::string& path) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static int stopAt;
        stopAt = step;
        SaveStepHook = [](int reached, const char*) {
            if (reached == stopAt) _exit(0);
        };
        Document document(kEditorText, path, kFileTypeText);
        AppendTextLine(document.head, "new");
        document.Modify();
        SaveDataFileAs(document.window, path.c_str(), kTextValue);
        _exit(1);   // the step was never reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save never reached " << StepName(step);
}

TEST_F(SafeSaveTest, ASaveKilledAtAnyStepLeavesAWholeFileThatOpens) {
    for (const char* levels : {"2", "-1"}) {
        ApplyOptionSetting(nullptr, "Backup Levels", levels);
        for (int step : kSteps) {
            SCOPED_TRACE(std::string("levels ") + levels + ", killed after: " + StepName(step));
            std::string path = Path("doc.txt");
            WriteWholeFile(path, "old\r\n");
            SaveKilledAfter(step, path);
            std::vector<std::string> lines = Opened(path);
            bool replaced = step >= kSaveStepReplaced;
            EXPECT_EQ(lines, std::vector<std::string>{replaced ? "new" : "old"});
            // The next save of the file (the next start) works and rotates
            // from what stands under the name.
            Document again(kEditorText, path, kFileTypeText);
            EXPECT_EQ(SaveLines(again, path, {"again"}), kTextAnswer);
            EXPECT_EQ(ReadWholeFile(path), "again\r\n");
            if (levels[0] != '-') EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), replaced ? "new\r\n" : "old\r\n");
            EXPECT_TRUE(Boxes().empty());
            fs::remove_all(folder / "Backup");
            for (auto& name : Leftovers()) fs::remove(folder / name);
        }
    }
}

// ---- Two copies of the program saving one file

TEST_F(SafeSaveTest, ASecondCopySavingMeanwhileIsRefusedOrToldTheTruth) {
    struct Case {
        int step;            // where copy A is when copy B saves
        uint32_t answerA;    // 0: A reports a failure
        uint32_t answerB;
        const char* file;    // what the file holds afterwards
        const char* boxB;    // B's box, or null
        const char* boxA;
    } cases[] = {
        // While A holds the save lock, B is told the file is in use.
        {kSaveStepLocked, kTextAnswer, 0, "from A\r\n", kTargetInUseText, nullptr},
        {kSaveStepWritten, kTextAnswer, 0, "from A\r\n", kTargetInUseText, nullptr},
        {kSaveStepBackedUp, kTextAnswer, 0, "from A\r\n", kTargetInUseText, nullptr},
        {kSaveStepReplacing, kTextAnswer, 0, "from A\r\n", kTargetInUseText, nullptr},
        // B replaced A's new file before A checked it: A must not say it saved.
        {kSaveStepReplaced, 0, kTextAnswer, "from copy B\r\n", nullptr, kTargetNotCheckedText},
        // After A's check, B's save simply comes later.
        {kSaveStepChecked, kTextAnswer, kTextAnswer, "from copy B\r\n", nullptr, nullptr},
    };
    static std::string target;
    static int crossAt;
    static uint32_t answerB;
    static std::vector<ShownMessageBox> boxesB;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("B saves when A is at: ") + StepName(c.step));
        target = Path("shared.txt");
        WriteWholeFile(target, "old\r\n");
        ResetMessageBoxFake();
        crossAt = c.step;
        answerB = 1234;
        boxesB.clear();
        SaveStepHook = [](int reached, const char*) {
            if (reached != crossAt) return;
            SaveStepHook = nullptr;
            size_t before = TheMessageBoxFake().shown.size();
            Document copyB(kEditorText, target, kFileTypeText);
            answerB = SaveLines(copyB, target, {"from copy B"});
            auto& shown = TheMessageBoxFake().shown;
            boxesB.assign(shown.begin() + long(before), shown.end());
            shown.resize(before);
            EXPECT_EQ(copyB.Modified(), answerB == 0);
        };
        Document copyA(kEditorText, target, kFileTypeText);
        uint32_t answerA = SaveLines(copyA, target, {"from A"});
        SaveStepHook = nullptr;
        EXPECT_EQ(answerA, c.answerA);
        EXPECT_EQ(answerB, c.answerB);
        EXPECT_EQ(copyA.Modified(), answerA == 0);
        EXPECT_EQ(ReadWholeFile(target), c.file);
        ASSERT_EQ(boxesB.size(), c.boxB ? 1u : 0u);
        if (c.boxB) EXPECT_EQ(boxesB[0].text, c.boxB);
        ASSERT_EQ(Boxes().size(), c.boxA ? 1u : 0u);
        if (c.boxA) EXPECT_EQ(Boxes()[0].text, c.boxA);
        EXPECT_TRUE(Leftovers().empty());
        fs::remove_all(folder / "Backup");
    }
}

// Copy A saves; at each of its steps copy B begins a save of the same file
// on another thread and is stopped at each of its own steps while A goes on
// to its end; then B ends. A box of A's that says the file does not hold
// what was written is true only when B's file stood under the name when A
// looked; a lock that B holds meanwhile is no such thing.
TEST_F(SafeSaveTest, ASaveCrossedByAnotherStoppedAtEachStepTellsTheTruth) {
    static std::string target;
    static int stepA, stepB;
    static std::thread::id threadA;
    static std::mutex lock;
    static std::condition_variable changed;
    static bool stoppedB, doneB, doneA, reachedB;
    static uint32_t answerB;
    static std::thread copyB;
    threadA = std::this_thread::get_id();
    for (int a : kSteps) {
        for (int b : kSteps) {
            SCOPED_TRACE(std::string("A at: ") + StepName(a) + ", B stopped at: " + StepName(b));
            target = Path("shared.txt");
            WriteWholeFile(target, "old\r\n");
            ResetMessageBoxFake();
            stepA = a;
            stepB = b;
            stoppedB = doneB = doneA = reachedB = false;
            answerB = 1234;
            SaveStepHook = [](int reached, const char*) {
                if (std::this_thread::get_id() == threadA) {
                    if (reached != stepA) return;
                    copyB = std::thread([] {
                        Document documentB(kEditorText, target, kFileTypeText);
                        uint32_t answer = SaveLines(documentB, target, {"from copy B"});
                        std::lock_guard<std::mutex> hold(lock);
                        answerB = answer;
                        doneB = true;
                        changed.notify_all();
                    });
                    std::unique_lock<std::mutex> hold(lock);
                    changed.wait(hold, [] { return stoppedB || doneB; });
                    return;
                }
                if (reached != stepB) return;
                std::unique_lock<std::mutex> hold(lock);
                reachedB = stoppedB = true;
                changed.notify_all();
                changed.wait(hold, [] { return doneA; });
            };
            Document copyA(kEditorText, target, kFileTypeText);
            uint32_t answerA = SaveLines(copyA, target, {"from A"});
            {
                std::lock_guard<std::mutex> hold(lock);
                doneA = true;
                changed.notify_all();
            }
            copyB.join();
            SaveStepHook = nullptr;

            // While A holds its save lock B is refused; afterwards B saves.
            bool refusedB = a < kSaveStepReplaced;
            // B's file stood under the name when A looked.
            bool replacedFirst = a == kSaveStepReplaced && b >= kSaveStepReplaced;
            std::vector<std::string> boxes;
            for (const auto& box : Boxes()) boxes.push_back(box.text);
            std::vector<std::string> expected;
            if (refusedB) expected.push_back(kTargetInUseText);
            if (replacedFirst) expected.push_back(kTargetNotCheckedText);
            EXPECT_EQ(boxes, expected);
            EXPECT_EQ(answerA, replacedFirst ? 0u : kTextAnswer);
            EXPECT_EQ(copyA.Modified(), answerA == 0);
            EXPECT_EQ(answerB, refusedB ? 0u : kTextAnswer);
            EXPECT_EQ(reachedB, !refusedB);
            EXPECT_EQ(ReadWholeFile(target), refusedB ? "from A\r\n" : "from copy B\r\n");
            EXPECT_TRUE(Leftovers().empty());
            fs::remove_all(folder / "Backup");
        }
    }
}

TEST_F(SafeSaveTest, TemporaryNamesAreOwnedByOneSave) {
    std::string a = TemporaryPathFor("C:\\work\\main.c"), b = TemporaryPathFor("C:\\work\\main.c");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("C:\\work\\main.c.~qv", 0), 0u) << a;
    EXPECT_TRUE(IsTemporarySaveName(a.c_str()));
    EXPECT_FALSE(IsTemporarySaveName("C:\\work\\main.c"));
    EXPECT_FALSE(IsTemporarySaveName("C:\\work\\notes.~qvlog"));
    // A name near the longest gives up its end, never the folder.
    std::string longName(254, 'n');
    std::string temp = TemporaryPathFor(("/data/" + longName).c_str());
    EXPECT_EQ(temp.rfind("/data/nnn", 0), 0u);
    EXPECT_EQ(NameOf(temp.c_str()).size(), kMaxFileNameLength);
}

// ---- What the file layer keeps of the file it replaces

TEST_F(SafeSaveTest, ASaveKeepsTheModeLinksAndHardLinksOfTheFile) {
    // Mode: a private file stays private.
    std::string secret = Path("secret.txt");
    WriteWholeFile(secret, "old\r\n");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    Document privateDocument(kEditorText, secret, kFileTypeText);
    ASSERT_EQ(SaveLines(privateDocument, secret, {"new"}), kTextAnswer);
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A symbolic link stays a link; the file it names gets the new text, and
    // the backup is a copy of the old text, not a link.
    std::string real = Path("real.txt"), link = Path("link.txt");
    WriteWholeFile(real, "old\r\n");
    fs::create_symlink("real.txt", link);
    Document linked(kEditorText, link, kFileTypeText);
    ASSERT_EQ(SaveLines(linked, link, {"new"}), kTextAnswer);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real), "new\r\n");
    EXPECT_FALSE(fs::is_symlink(BackupOf(link, 1)));
    EXPECT_EQ(ReadWholeFile(BackupOf(link, 1)), "old\r\n");
    // A link to a file not there yet makes that file.
    std::string dangling = Path("ahead.txt");
    fs::create_symlink("later.txt", dangling);
    Document ahead(kEditorText, dangling, kFileTypeText);
    ASSERT_EQ(SaveLines(ahead, dangling, {"made"}), kTextAnswer);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadWholeFile(Path("later.txt")), "made\r\n");

    // Hard links: every name of the file sees the new text.
    std::string first = Path("first.txt"), second = Path("second.txt");
    WriteWholeFile(first, "old\r\n");
    fs::create_hard_link(first, second);
    Document shared(kEditorText, first, kFileTypeText);
    ASSERT_EQ(SaveLines(shared, first, {"new"}), kTextAnswer);
    EXPECT_EQ(ReadWholeFile(second), "new\r\n");
    EXPECT_EQ(fs::hard_link_count(first), 2u);
    EXPECT_EQ(ReadWholeFile(BackupOf(first, 1)), "old\r\n");
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_TRUE(Boxes().empty());
}

// ---- Backups

TEST_F(SafeSaveTest, ARotationCutShortCostsNoGeneration) {
    ApplyOptionSetting(nullptr, "Backup Levels", "3");
    std::string path = Path("doc.txt");
    WriteWholeFile(path, "F");
    // A crash between the moves of the last rotation: level 2 moved down to
    // 3, level 1 not yet down to 2; the oldest set aside.
    WriteWholeFile(BackupOf(path, 1), "A");
    WriteWholeFile(BackupOf(path, 3), "B");
    WriteWholeFile(BackupOf(path, 3) + ".~qv", "C");
    Document document(kEditorText, path, kFileTypeText);
    ASSERT_EQ(SaveLines(document, path, {"G"}), kTextAnswer);
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "F");
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 2)), "A");
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 3)), "B");
}

TEST_F(SafeSaveTest, ABackupThatCannotBeMadeIsToldOncePerDocument) {
    std::string path = Path("doc.txt");
    struct Case {
        const char* name;
        const char* levels;
        std::string backupPath;   // under a file: no folder can be made there
    } cases[] = {
        {"rotation", "2", Path("blocker/Backup")},
        {"recycle bin", "-1", Path("Backup")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(Path("blocker"), "a file, not a folder");
        WriteWholeFile(Path("xdg"), "a file, not a folder");   // no trash folder either
        ApplyOptionSetting(nullptr, "Backup Levels", c.levels);
        ApplyOptionSetting(nullptr, "Backup Path", c.backupPath.c_str());
        WriteWholeFile(path, "old\r\n");
        ResetMessageBoxFake();
        Document document(kEditorText, path, kFileTypeText);
        ASSERT_EQ(SaveLines(document, path, {"new"}), kTextAnswer);
        EXPECT_EQ(ReadWholeFile(path), "new\r\n");
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, BackupSkippedText(path.c_str()));
        EXPECT_EQ(Boxes()[0].caption, "Quorvanta");
        // The document is not marked backed up (the next save tries again),
        // but says so only once.
        EXPECT_FALSE(document.head->subType & kDocBackupMade);
        EXPECT_EQ(SaveLines(document, path, {"newer"}), kTextAnswer);
        EXPECT_EQ(Boxes().size(), 1u);
        fs::remove(Path("xdg"));
    }
}

TEST_F(SafeSaveTest, AFailedAutoSaveIsToldOncePerDocument) {
    WriteWholeFile(Path("blocker"), "a file, not a folder");
    ApplyOptionSetting(nullptr, "Autosave Path", Path("blocker/AutoSave").c_str());
    std::string path = Path("doc.txt");
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "unsaved");
    document.Modify();
    EXPECT_EQ(AutoSaveDataFile(document.window), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, AutoSaveFailedText(path.c_str()));
    document.Modify();
    EXPECT_EQ(AutoSaveDataFile(document.window), 0);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SafeSaveTest, AFailedReplaceInRecycleBinModeLeavesTheFileInPlace) {
    ApplyOptionSetting(nullptr, "Backup Levels", "-1");
    std::string path = Path("doc.txt");
    WriteWholeFile(path, "old\r\n");
    // The replace fails: its temporary file is gone when it comes.
    SaveStepHook = [](int step, const char* target) {
        if (step != kSaveStepReplacing) return;
        std::string folder = FolderOf(target);
        for (auto& entry : fs::directory_iterator(testfiles::SystemPath(folder)))
            if (IsTemporarySaveName(entry.path().c_str())) fs::remove(entry.path());
    };
    Document document(kEditorText, path, kFileTypeText);
    EXPECT_EQ(SaveLines(document, path, {"new"}), 0u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kCannotWriteTargetText);
    // What the box says holds: the file on disk has not been changed.
    EXPECT_EQ(ReadWholeFile(path), "old\r\n");
    EXPECT_TRUE(document.Modified());
}

// ---- Names

TEST_F(SafeSaveTest, NamesUpToTheLongestAreSavedInPlaceWithBackups) {
    for (size_t length : {251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        std::string name = std::string(length - 4, 'x') + ".txt";
        std::string path = Path(name);
        WriteWholeFile(path, "old\r\n");
        ResetMessageBoxFake();
        Document document(kEditorText, path, kFileTypeText);
        EXPECT_EQ(SaveLines(document, path, {"new"}), kTextAnswer);
        EXPECT_EQ(ReadWholeFile(path), "new\r\n");
        EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "old\r\n");
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(SafeSaveTest, ALongPathKeepsItsLockAfterTheSave) {
    SetSetting(kAdministratorFlagsKey, "10");
    std::string deep = Path(std::string(200, 'd'));
    fs::create_directories(deep);
    std::string path = deep + "/" + std::string(100, 'f') + ".txt";
    WriteWholeFile(path, "old\r\n");
    Document document(kEditorText, path, kFileTypeText);
    ASSERT_EQ(LockDataFile(document.head), 1);
    ASSERT_EQ(SaveLines(document, path, {"new"}), kTextAnswer);
    EXPECT_EQ(IsDataFileLocked(document.head), 1);
    // The lock holds the new file: another copy cannot open it.
    EXPECT_EQ(OpenFileForReading(path.c_str(), kShareRead), nullptr);
    EXPECT_TRUE(IsFileInUseError(LastFileError()));
}

}  // namespace
