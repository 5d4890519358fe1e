// Backups and auto-save: the rotation with one to three levels and the
// recycle bin, made once per document and never inside the backup folder;
// copies named by the full path; auto-save copies written on the countdown,
// offered at the next opening (Yes loads the copy as a modified document,
// No the file and deletes the copy), and deleted by a save that held.
#include "shell/backups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/optionsettings.h"
#include "shell/quicklaunch.h"
#include "tests/format/textdocument_support.h"
#include "tests/testfiles.h"

namespace {

using namespace textdoc;
using Lines = std::vector<std::string>;

using Document = testfiles::TestDocument;
using testfiles::ReadWholeFile;
using testfiles::SystemPath;

// Points the backup and auto-save folders into the test's own folder, then drives the save,
// auto-save and reopening functions and compares bytes on disk, header flags and the window's
// countdown. A typical case sets Levels, puts an old file in place with PutAt, opens a Document on
// it, calls SaveText and looks for the copy through BackupOf or AutoSavePathOf, so the keyed part
// of a copy's name need not be spelled out. The options, the message box fake and XDG_DATA_HOME
// are shared by the whole process, so SetUp redirects them before a document exists and TearDown
// puts them back.
class BackupTest : public FileFolderTest {
protected:
    void SetUp() override {
        // The base class goes first because the option values below are built from its folder.
        FileFolderTest::SetUp();
        ResetMessageBoxFake();
        ApplyOptionSetting(nullptr, "Backup Path", (folder / "Backup").c_str());
        ApplyOptionSetting(nullptr, "Autosave Path", (folder / "AutoSave").c_str());
        Levels("1");
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        savedXdg = xdg ? xdg : "";
        hadXdg = xdg != nullptr;
        // The recycle bin lies under this folder, so the test with negative levels leaves the
        // user's own trash alone and can read the result back.
        setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was unset must be unset again; restoring it as an empty string would
        // leave a different environment behind.
        if (hadXdg)
            setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        ResetOptionSettings();
        ResetMessageBoxFake();
        FileFolderTest::TearDown();
    }
    void Levels(const char* levels) { ApplyOptionSetting(nullptr, "Backup Levels", levels); }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    // Level 1 lies directly in Backup and deeper levels in a subfolder under the same name: level
    // 2 of a file is Backup/Backup_2/ plus its keyed name.
    std::string BackupOf(const std::string& path, int level) {
        std::string name = KeyedCopyName(path.c_str());
        return level == 1 ? Path("Backup/" + name) : Path("Backup/Backup_" + std::to_string(level) + "/" + name);
    }
    void PutAt(const std::string& at, const std::string& bytes) { testfiles::WriteWholeFile(at, bytes); }
    // Saves a text document of one line at the path.
    uint32_t SaveText(Document& document, const std::string& path, const std::string& line) {
        // Removes the old text lines, so that the saved file holds just the new line. The next
        // member is read before DeleteRecord can take m out of the ring.
        for (Cell* m = NextMember(document.head); m != document.head;) {
            Cell* next = NextMember(m);
            if (m->tag == 13) DeleteRecord(m);
            m = next;
        }
        AppendTextLine(document.head, line.c_str());
        document.Modify();
        // The upper half of the last argument is the editor kind and the lower half the file type.
        // A save that worked answers with the same value, a failed one with 0.
        return SaveDataFileAs(document.window, path.c_str(), (1u << 16) | kFileTypeText);
    }
    const std::vector<ShownMessageBox>& Boxes() { return TheMessageBoxFake().shown; }

    std::string savedXdg;
    bool hadXdg = false;
};

// One path is set with its closing separator and one without; both must come back with exactly
// one, since callers append file names directly.
TEST_F(BackupTest, FoldersEndWithASeparatorAndDefaultBesideTheProgram) {
    ApplyOptionSetting(nullptr, "Backup Path", "C:\\Saves\\Backup\\");
    ApplyOptionSetting(nullptr, "Autosave Path", "C:\\Saves\\Auto");
    EXPECT_EQ(BackupFolderPath(), "C:\\Saves\\Backup\\");
    EXPECT_EQ(AutosaveFolderPath(), "C:\\Saves\\Auto\\");
    // Empty strings bring the default folders back.
    BackupFolder.clear();
    AutosaveFolder.clear();
    std::string backup = BackupFolderPath(), autosave = AutosaveFolderPath();
    // The lengths cut off are those of the folder names with their separator: 6 + 1 for Backup and
    // 8 + 1 for AutoSave.
    EXPECT_EQ(backup.substr(backup.size() - 7), "Backup\\");
    EXPECT_EQ(autosave.substr(autosave.size() - 9), "AutoSave\\");
    // What stands before the two names is the same, so both defaults share one parent folder.
    EXPECT_EQ(backup.substr(0, backup.size() - 7), autosave.substr(0, autosave.size() - 9));
}

TEST_F(BackupTest, CopiesAreNamedByTheFullPath) {
    std::string a = KeyedCopyName("C:\\one\\main.c");
    std::string b = KeyedCopyName("C:\\two\\main.c");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, KeyedCopyName("c:/ONE/main.c"));   // letters and separators fold
    EXPECT_EQ(a.substr(0, 5), "main~");
    // The key is eight characters between a tilde and the extension: 4 + 1 + 8 + 2 = 15 characters
    // for main.c.
    EXPECT_EQ(a.size(), std::string("main~12345678.c").size());
    // Without an extension the key simply ends the name.
    EXPECT_EQ(KeyedCopyName("C:\\x\\Makefile").substr(0, 9), "Makefile~");
    // A leading dot belongs to the name. Taken as the start of an extension, it would leave
    // nothing before the tilde.
    EXPECT_EQ(KeyedCopyName("C:\\x\\.profile").substr(0, 9), ".profile~");
    // Files in subfolders count as inside, and letter case does not matter.
    EXPECT_TRUE(PathIsInFolder("C:\\Prog\\Backup\\Backup_2\\a.txt", "c:\\prog\\backup\\"));
    // The separator at the end of the folder keeps BackupOld from passing as a longer form of
    // Backup.
    EXPECT_FALSE(PathIsInFolder("C:\\Prog\\BackupOld\\a.txt", "C:\\Prog\\Backup\\"));
}

TEST_F(BackupTest, RotationKeepsAsManyLevelsAsSet) {
    // With two levels, b1 moves from level 1 to level 2, where b2 is dropped, and the old file
    // becomes level 1. Level 3 is beyond the setting, so b3 stays as it was.
    struct Case {
        const char* levels;
        std::vector<std::string> after;   // levels 1 to 3
    } cases[] = {
        {"1", {"old", "b2", "b3"}},
        {"2", {"old", "b1", "b3"}},
        {"3", {"old", "b1", "b2"}},
    };
    for (const Case& c : cases) {
        Levels(c.levels);
        // A file name of its own gives each case its own set of copies, since the copies are keyed
        // by path.
        std::string path = Path(std::string("doc") + c.levels + ".txt");
        PutAt(path, "old");
        // All three levels are filled beforehand, so a move too many or too few shows in the
        // contents.
        for (int level = 1; level <= 3; level++) PutAt(BackupOf(path, level), "b" + std::to_string(level));
        Document document(kEditorText, path, kFileTypeText);
        ASSERT_EQ(SaveText(document, path, "new"), 0x10000u | kFileTypeText) << c.levels;
        EXPECT_EQ(ReadWholeFile(path), "new\r\n") << c.levels;
        for (int level = 1; level <= 3; level++)
            EXPECT_EQ(ReadWholeFile(BackupOf(path, level)), c.after[level - 1]) << c.levels << " level " << level;
        // Once per document: the second save makes no backup.
        ASSERT_EQ(SaveText(document, path, "newer"), 0x10000u | kFileTypeText);
        // A second rotation would have put "new" with its line end here.
        EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "old") << c.levels;
        EXPECT_EQ(ReadWholeFile(path), "newer\r\n");
    }
}

TEST_F(BackupTest, MissingFoldersAreMadeAndNoLevelsMeansNoBackups) {
    Levels("2");
    std::string path = Path("fresh.txt");
    PutAt(path, "first");
    {
        // The mark that a backup was made belongs to the document, so ending this one and opening
        // another on the same path lets the next save rotate again.
        Document document(kEditorText, path, kFileTypeText);
        ASSERT_NE(SaveText(document, path, "second"), 0u);
    }
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "first");
    {
        Document document(kEditorText, path, kFileTypeText);
        ASSERT_NE(SaveText(document, path, "third"), 0u);
    }
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "second\r\n");
    // The line ends tell the sources apart: "first" was put there as raw bytes, while "second" was
    // written by a save and carries its line end.
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 2)), "first");

    Levels("0");
    Document document(kEditorText, path, kFileTypeText);
    ASSERT_NE(SaveText(document, path, "fourth"), 0u);
    // A backup by the last save would have moved "third" to level 1.
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "second\r\n");
    // The mark is set although no copy was made: it says that the backup step is done for this
    // document, not that a copy exists.
    EXPECT_TRUE(document.head->subType & kDocBackupMade);
}

TEST_F(BackupTest, NegativeLevelsUseTheRecycleBin) {
    Levels("-1");
    std::string path = Path("binned.txt");
    PutAt(path, "old");
    Document document(kEditorText, path, kFileTypeText);
    ASSERT_EQ(SaveText(document, path, "new"), 0x10000u | kFileTypeText);
    EXPECT_EQ(ReadWholeFile(path), "new\r\n");
    // The bin keeps the file under files and its origin under info, in a record of the same name
    // with .trashinfo added.
    EXPECT_EQ(ReadWholeFile(Path("xdg/Trash/files/binned.txt")), "old");
    std::string info = ReadWholeFile(Path("xdg/Trash/info/binned.txt.trashinfo"));
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    // The backup folder is not even created when the bin is used.
    EXPECT_FALSE(fs::exists(folder / "Backup"));
}

TEST_F(BackupTest, AFileInsideTheBackupFolderGetsNoBackupButLosesItsCopy) {
    std::string path = Path("Backup/kept.txt");
    PutAt(path, "old");
    // Planted by hand, because the save must delete the auto-save copy even where the backup step
    // is skipped.
    PutAt(AutoSavePathOf(path.c_str()), "copy");
    Document document(kEditorText, path, kFileTypeText);
    ASSERT_NE(SaveText(document, path, "new"), 0u);
    // The backup would have a keyed name, so this path differs from kept.txt itself and its
    // absence means something.
    EXPECT_FALSE(fs::exists(BackupOf(path, 1)));
    EXPECT_FALSE(fs::exists(SystemPath(AutoSavePathOf(path.c_str()))));
}

// ---- Auto-save

TEST_F(BackupTest, TheCountdownWritesACopyPerDocumentPath) {
    // With 3 ticks the first call loads the countdown, the next two run it down and the fourth
    // writes the copy and leaves it at 0.
    AutosaveTicks = 3;
    // Both files are called main.c, so copies named without the folder would overwrite each other.
    std::string one = Path("one/main.c"), two = Path("two/main.c");
    Document first(kEditorText, one, kFileTypeText), second(kEditorText, two, kFileTypeText);
    AppendTextLine(first.head, "first");
    AppendTextLine(second.head, "second");
    first.Modify();
    second.Modify();
    EXPECT_EQ(TickAutoSave(first.window), 0);   // starts the count
    EXPECT_EQ(first.window->AutosaveCountdown, 3);
    EXPECT_EQ(TickAutoSave(first.window), 0);
    EXPECT_EQ(TickAutoSave(first.window), 0);
    EXPECT_FALSE(fs::exists(SystemPath(AutoSavePathOf(one.c_str()))));
    EXPECT_EQ(TickAutoSave(first.window), 1);
    EXPECT_EQ(ReadWholeFile(AutoSavePathOf(one.c_str())), "first\r\n");
    EXPECT_EQ(first.window->AutosaveCountdown, 0);
    // The copy settles the auto-save mark but not the modified mark, because the document's own
    // file is still out of date.
    EXPECT_FALSE(first.head->subType & kDocAutosaveDirty);
    EXPECT_TRUE(first.head->subType & kDocModified);
    EXPECT_EQ(TickAutoSave(first.window), 0);   // nothing changed since
    EXPECT_EQ(first.window->AutosaveCountdown, 0);

    // Called directly, the function writes at once, without waiting for a countdown.
    EXPECT_EQ(AutoSaveDataFile(second.window), 1);
    EXPECT_EQ(ReadWholeFile(AutoSavePathOf(two.c_str())), "second\r\n");
    EXPECT_EQ(ReadWholeFile(AutoSavePathOf(one.c_str())), "first\r\n");
    EXPECT_FALSE(fs::exists(one));   // the documents' own files are not written
}

TEST_F(BackupTest, NothingToWriteAndTheAutoSaveFolderItself) {
    std::string path = Path("AutoSave/lost.txt");
    PutAt(path, "mine");
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "changed");
    EXPECT_EQ(AutoSaveDataFile(document.window), 0);   // not modified
    document.Modify();
    EXPECT_EQ(AutoSaveDataFile(document.window), 1);
    // The call above answers 1, yet the one entry in the folder is still lost.txt itself: a
    // document that lives there gets no second copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "AutoSave"), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadWholeFile(path), "mine");
}

TEST_F(BackupTest, ACopyIsOfferedAndYesLoadsItAsModified) {
    std::string path = Path("notes.txt");
    PutAt(path, "saved\r\n");
    {
        // This document exists just to leave a copy behind. It ends unsaved, so notes.txt still
        // holds "saved".
        Document document(kEditorText, path, kFileTypeText);
        AppendTextLine(document.head, "unsaved");
        document.Modify();
        ASSERT_EQ(AutoSaveDataFile(document.window), 1);
    }   // the program ends without saving

    // The order matters: Yes and Cancel leave the copy for the next round, while No deletes it and
    // so has to come last.
    struct Case {
        int answer;
        Lines lines;
        bool modified;
        bool copyKept;
    } cases[] = {
        {kMessageAnswerYes, {"unsaved"}, true, true},   // until a save or a discard
        {kMessageAnswerCancel, {"saved"}, false, true},
        {kMessageAnswerNo, {"saved"}, false, false},     // turned down: not offered again
    };
    for (const Case& c : cases) {
        ResetMessageBoxFake();
        TheMessageBoxFake().answers.push_back(c.answer);
        EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
        // A countdown that is already running shows that the check sets it back to 0 for all three
        // answers.
        window->AutosaveCountdown = 5;
        Cell* head = CreateDataFile(window, path.c_str(), 0);
        EXPECT_EQ(AutoSaveReloadCheck(window, head, path.c_str(), (1u << 16) | kFileTypeText), 1);
        EXPECT_EQ(window->AutosaveCountdown, 0);
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
        const ShownMessageBox& box = TheMessageBoxFake().shown[0];
        EXPECT_EQ(box.caption, "Auto-Save Auto-Load Warning");
        EXPECT_EQ(box.style, kMessageBoxYesNoCancel);
        // A search backwards that may start no later than position 0 finds the text just at the
        // beginning, so this tests a prefix. The time stamps behind it vary from run to run.
        EXPECT_EQ(box.text.rfind("A modified but unsaved version of the file \"notes.txt\" exists\n"
                                 "in the Auto-Save folder.\n\nAuto-Save time stamp:  ", 0), 0u);
        EXPECT_NE(box.text.find("\nTarget file time stamp:  "), std::string::npos);
        // 46 is the length of the closing question with its two line feeds.
        EXPECT_EQ(box.text.substr(box.text.size() - 46), "\n\nShall I load the auto-saved version instead?");
        EXPECT_EQ(TextLines(head), c.lines) << c.answer;
        EXPECT_EQ(bool(head->subType & kDocModified), c.modified) << c.answer;
        // The path stays that of the real file even after Yes, so a later save goes there and not
        // to the auto-save copy.
        EXPECT_EQ(DocumentPath(head), path);
        EXPECT_EQ(head->value, kFileTypeText);
        Cell* stamp = FindHeaderSubCell(head, kHeaderKeyFileName, 1);
        ASSERT_NE(stamp, nullptr);
        // The header holds the write time in two halves, the low one in a and the high one in b.
        // It must be that of notes.txt, not of the copy.
        EXPECT_EQ(stamp->a.u | stamp->b.u << 32, GetFileWriteTime(path.c_str()));
        EXPECT_EQ(fs::exists(SystemPath(AutoSavePathOf(path.c_str()))), c.copyKept) << c.answer;
        // The ring is reached through the window, so it is released before the window record.
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
}

TEST_F(BackupTest, RecoveredCopiesKeepTheirKindAndCode) {
    struct Case {
        const char* name;
        int kind;
        uint16_t code;
        Lines lines;
    } cases[] = {
        {"hex dump", kEditorText, kFileTypeHexDump,
         {"000000:  41 42                                               |AB              |"}},
        {"csv table", kEditorText, kFileTypeCsv, {"|a,b|c"}},
        {"version 4 board", kEditorPcb, FileTypeCodeOf('C', '4'), {}},
    };
    for (const Case& c : cases) {
        std::string path = Path(std::string("recovered-") + c.name);
        PutAt(path, "AB");
        {
            Document document(c.kind, path, c.code);
            for (const std::string& line : c.lines) AppendTextLine(document.head, line.c_str());
            document.Modify();
            ASSERT_EQ(AutoSaveDataFile(document.window), 1) << c.name;
        }
        ResetMessageBoxFake();
        TheMessageBoxFake().answers.push_back(kMessageAnswerYes);
        // Opened with type code 0, so the code checked below can come just from the reload and not
        // from the opening.
        Document reopened(c.kind, path, 0);
        uint32_t requested = (uint32_t(c.kind) << 16) | c.code;
        ASSERT_EQ(AutoSaveReloadCheck(reopened.window, reopened.head, path.c_str(), requested), 1) << c.name;
        // The lines must come back character for character; the csv line holds bars and a comma,
        // so a wrong split would show.
        EXPECT_EQ(TextLines(reopened.head), c.lines) << c.name;
        EXPECT_EQ(DataFileKind(reopened.head), c.kind) << c.name;
        EXPECT_EQ(reopened.head->value, c.code) << c.name;
        EXPECT_TRUE(reopened.head->subType & kDocModified) << c.name;
    }
}

TEST_F(BackupTest, DiscardingDeletesTheCopy) {
    std::string path = Path("discard.txt");
    Document document(kEditorText, path, kFileTypeText);
    AppendTextLine(document.head, "x");
    document.Modify();
    ASSERT_EQ(AutoSaveDataFile(document.window), 1);
    // Both are set by hand, so that the resets below are visible.
    document.window->AutosaveCountdown = 7;
    document.head->subType |= kDocAutosaveDirty;
    EXPECT_EQ(DeleteAutoSave(document.window), 1);
    EXPECT_FALSE(fs::exists(SystemPath(AutoSavePathOf(path.c_str()))));
    EXPECT_EQ(document.window->AutosaveCountdown, 0);
    EXPECT_FALSE(document.head->subType & kDocAutosaveDirty);
    EXPECT_EQ(DeleteAutoSave(nullptr), 0);
}

// Hours 0 and 12 both print as 12, and hour 14 becomes 14 - 12 = 02pm. The year keeps its last two
// digits, so 2100 prints as 00. The third field of the time does not appear in the stamp.
TEST(AutoSaveTimeStamp, TwelveHourClock) {
    struct Case {
        LocalTime time;
        const char* stamp;
    } cases[] = {
        {{2026, 2, 2, 3, 14, 5, 9, 0}, "02/03/26  02:05:09pm"},
        {{2026, 12, 0, 31, 0, 0, 0, 0}, "12/31/26  12:00:00am"},
        {{2009, 7, 0, 4, 12, 30, 1, 0}, "07/04/09  12:30:01pm"},
        {{2100, 1, 0, 1, 11, 59, 59, 0}, "01/01/00  11:59:59am"},
    };
    for (const Case& c : cases) EXPECT_EQ(AutoSaveTimeStamp(c.time), c.stamp);
}

}  // namespace

namespace {

TEST_F(BackupTest, FileLayerMovesWithoutReplacingAndMakesOneFolderLevel) {
    std::string a = Path("a.txt"), b = Path("b.txt"), sub = Path("sub");
    PutAt(a, "A");
    PutAt(b, "B");
    // The target exists, so the move is refused and neither file changes.
    EXPECT_EQ(MoveFileTo(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(a), "A");
    EXPECT_EQ(ReadWholeFile(b), "B");
    EXPECT_EQ(CreateFolder(sub.c_str()), 1);
    // A folder that is already there counts as success, so callers need not look first.
    EXPECT_EQ(CreateFolder(sub.c_str()), 1);
    // The parent x does not exist and is not made along the way.
    EXPECT_EQ(CreateFolder(Path("x/y").c_str()), 0);
    EXPECT_EQ(MoveFileTo(a.c_str(), (sub + "\\a.txt").c_str()), 1);
    EXPECT_EQ(ReadWholeFile(sub + "/a.txt"), "A");
    // A missing file counts as success, so its absence does not stop a caller.
    EXPECT_EQ(MoveToRecycleBin(Path("missing.txt").c_str()), 1);
}

}  // namespace
