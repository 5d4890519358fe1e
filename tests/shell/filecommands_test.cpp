// The frame's command table and its document commands: every frame code of
// the command-code file reaches its handler, closing never goes on after a
// failed save, sets and projects close as asked, documents are chosen by
// number, and the recent lists are pushed, capped and purged.
#include "shell/filecommands.h"
#include "shell/framecommands.h"
#include "shell/keystrokemacro.h"
#include "shell/recentlists.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/settings.h"
#include "core/docinfo.h"
#include "core/textchain.h"
#include "format/backupcopies.h"
#include "format/savefile.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "shell/posix/statusbar_fake.h"
#include "shell/commandcodes.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/frametimer.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/statuspanes.h"
#include "shell/quitexitsave.h"
#include "shell/backups.h"
#include "shell/optionsettings.h"
#include "text/textedit.h"
#include "text/textsearch.h"
#include "tests/shell/window_list.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace fs = std::filesystem;

namespace {

// Ends with a slash because ReadCommandCodes appends the bare file name to it.
const std::string kResources = TestData("/../../resources/");

// name and value of every "#define CMD_..." line of the command-code file
std::map<std::string, uint32_t> ReadCommandCodes() {
    // Keyed by name so that the test can ask for a code by the name it has in the file; the map is
    // returned as a copy, which callers may change freely.
    std::map<std::string, uint32_t> codes;
    // If the file can't be opened, the first getline fails and the map comes back empty. Nothing
    // is reported here; the caller has to check the size.
    std::ifstream in(kResources + "commandcodes.rh");
    std::string line;
    while (std::getline(in, line)) {
        char name[64];
        unsigned value;
        // rfind with start 0 matches only at the beginning of the line, so indented or
        // commented-out defines are passed over. Both fields must convert: a define without a
        // number is dropped. %63s leaves room for the terminator in name[64], and %u reads decimal
        // only, so a code written as 0x10 would come out as 0.
        if (line.rfind("#define CMD_", 0) == 0 && sscanf(line.c_str(), "#define %63s %u", name, &value) == 2)
            codes[name] = value;
    }
    return codes;
}

}  // namespace

// The map pairs names with handlers, and the code file supplies the values, so renumbering a code
// in the file without the table following it shows up here. A name that is in the file but not in
// the map is expected to go to the view; a new frame command therefore needs an entry in the map
// as well as in the table.
TEST(FrameCommandTable, EveryFrameCodeOfTheCodeFileReachesItsHandler) {
    // Of the re-open and select ranges just the two end names appear here; the loops at the end of
    // the test cover the codes between them.
    const std::map<std::string, FrameHandler> frame = {
        {"CMD_FILE_REOPEN_FIRST", kFrameReOpen}, {"CMD_FILE_REOPEN_LAST", kFrameReOpen},
        {"CMD_FILE_PURGE_MISSING", kFramePurgeMissing}, {"CMD_FILE_REMOVE_ALL_NAMES", kFrameRemoveAllNames},
        {"CMD_FILE_SAVE_AS", kFrameSaveAs}, {"CMD_FILE_CLOSE", kFrameClose},
        {"CMD_FILE_LOAD_IMAGE", kFrameLoadImage}, {"CMD_FILE_ERASE", kFrameErase},
        {"CMD_FILE_SAVE_MODIFIED", kFrameSaveModified}, {"CMD_FILE_SELECT", kFrameSelectDialog},
        {"CMD_FILE_NEXT", kFrameNext}, {"CMD_FILE_OPEN", kFrameOpen}, {"CMD_FILE_QUIT", kFrameQuit},
        {"CMD_FILE_SAVE", kFrameSave}, {"CMD_FILE_TOTAL_RECALL", kFrameTotalRecall},
        {"CMD_FILE_SHUT_DOWN", kFrameShutDown}, {"CMD_FILE_PREVIOUS", kFramePrevious},
        {"CMD_FILE_EXIT", kFrameExit}, {"CMD_FILE_NEW_GRAPHICS", kFrameNewGraphics},
        {"CMD_FILE_SIBLING_WINDOW", kFrameSibling}, {"CMD_FILE_SLAVE_WINDOW", kFrameSlave},
        {"CMD_FILE_NEW_TEXT", kFrameNewText}, {"CMD_FILE_COUSIN_WINDOW", kFrameCousin},
        {"CMD_FILE_SELECT_FIRST", kFrameSelectNth}, {"CMD_FILE_SELECT_LAST", kFrameSelectNth},
        {"CMD_SETUP_ADMIN", kFrameSetupDialog}, {"CMD_SETUP_COMPONENTS", kFrameSetupDialog},
        {"CMD_SETUP_KEYSTROKE_MACROS", kFrameSetupDialog}, {"CMD_SETUP_OPTIONS", kFrameSetupDialog},
        {"CMD_SETUP_USER_PREFERENCES", kFrameSetupDialog},
        {"CMD_PLACEMENT_CENTRAL_QUARTER", kFramePlacement}, {"CMD_PLACEMENT_LEFT_HALF", kFramePlacement},
        {"CMD_PLACEMENT_RIGHT_HALF", kFramePlacement}, {"CMD_PLACEMENT_DUAL_LR", kFramePlacement},
        {"CMD_PLACEMENT_FULL_SCREEN", kFramePlacement}, {"CMD_PLACEMENT_TOP_HALF", kFramePlacement},
        {"CMD_PLACEMENT_BOTTOM_HALF", kFramePlacement}, {"CMD_PLACEMENT_DUAL_TB", kFramePlacement},
        {"CMD_PLACEMENT_MAXIMISED", kFramePlacement}, {"CMD_PLACEMENT_STORED", kFramePlacement},
        {"CMD_PLACEMENT_THIRDS", kFramePlacement},
        {"CMD_TAB_CLOSE_ALL", kFrameCloseSet}, {"CMD_TAB_CLOSE", kFrameClose}, {"CMD_TAB_ERASE", kFrameErase},
        {"CMD_TAB_PROTECT", kFrameProtect}, {"CMD_TAB_INFORMATION", kFrameInformation},
        {"CMD_TAB_CLOSE_PROJECT", kFrameCloseSet}, {"CMD_TAB_LOCK", kFrameLock},
        {"CMD_TAB_CLOSE_OTHERS", kFrameCloseSet}, {"CMD_TAB_PRINT", kFramePrintThis},
        {"CMD_TAB_CLOSE_OTHER_PROJECTS", kFrameCloseSet}, {"CMD_TAB_SAVE", kFrameSave},
        {"CMD_TAB_PROTECT_PROJECT", kFrameProtectProject}, {"CMD_TAB_LOCK_PROJECT", kFrameLockProject},
        {"CMD_TAB_ESCAPE", kFrameTabEscape},
        {"CMD_HELP_ABOUT", kFrameGeneralDialog}, {"CMD_HELP_FEATURES", kFrameGeneralDialog},
        {"CMD_HELP_OVERVIEW", kFrameGeneralDialog}, {"CMD_SETUP_MOUSE_WHEEL", kFrameGeneralDialog},
        {"CMD_SETUP_SHELL_EXECUTE", kFrameGeneralDialog},
    };
    std::map<std::string, uint32_t> codes = ReadCommandCodes();
    // Guards the loops below: with an empty or badly cut read, the one over the file's codes would
    // have little or nothing to check and would pass.
    ASSERT_GT(codes.size(), 100u);
    for (const auto& [name, handler] : frame) {
        // Must come before codes[name]: operator[] on a map inserts an absent name with the value
        // 0, and the handler of code 0 would then be compared instead.
        ASSERT_TRUE(codes.count(name)) << name << " is missing from the code file";
        EXPECT_EQ(FrameCommandHandler(codes[name]), handler) << name;
    }
    // Every other code of the file, print and the file menu's exports
    // included, goes on to the view.
    for (const auto& [name, value] : codes) {
        // Skips the names already compared above, so what remains has no frame handler and must
        // fall through to the view.
        if (frame.count(name)) continue;
        EXPECT_EQ(FrameCommandHandler(value), kFrameToView) << name;
    }
    // The ranges between the named ends and the status-bar pop-ups.
    for (uint32_t id = CMD_FILE_REOPEN_FIRST; id <= CMD_FILE_REOPEN_LAST; id++)
        EXPECT_EQ(FrameCommandHandler(id), kFrameReOpen) << id;
    for (uint32_t id = CMD_FILE_SELECT_FIRST; id <= CMD_FILE_SELECT_LAST; id++)
        EXPECT_EQ(FrameCommandHandler(id), kFrameSelectNth) << id;
    // Both ends of each pop-up range and the codes just outside them. Grid snaps take 30720 to
    // 30975, which is 256 codes, and layers follow directly with 30976 to 31007, which is 32. The
    // neighbours 30719 and 31008 must already go to the view, so an end that is off by one fails
    // here.
    EXPECT_EQ(FrameCommandHandler(30720), kFrameGridSnap);
    EXPECT_EQ(FrameCommandHandler(30975), kFrameGridSnap);
    EXPECT_EQ(FrameCommandHandler(30976), kFrameLayer);
    EXPECT_EQ(FrameCommandHandler(31007), kFrameLayer);
    EXPECT_EQ(FrameCommandHandler(31008), kFrameToView);
    EXPECT_EQ(FrameCommandHandler(30719), kFrameToView);
}

// Two documents belong to one project when their keys are equal, so the cases compare pairs of
// keys. Kind 1 takes the folder and the first two characters of the file name; the other kinds
// tried take the whole path without its extension.
TEST(ProjectKeys, TextByFolderAndTwoLettersOthersByStem) {
    struct Case {
        const char* a;
        const char* b;
        int kind;
        bool same;
    };
    // In the first row both keys are "C:\src\io", so the files belong together; in the second "io"
    // stands against "ui" although the rest of the name agrees. The third has equal names in
    // different folders. "noslash" and "nosuch" have no folder and share the key "nos". The last
    // row has no extension to cut off.
    const Case cases[] = {
        {"C:\\src\\io_main.c", "C:\\src\\io_util.c", 1, true},
        {"C:\\src\\io_main.c", "C:\\src\\ui_main.c", 1, false},
        {"C:\\src\\io_main.c", "C:\\lib\\io_main.c", 1, false},
        {"C:\\work\\board.pcb", "C:\\work\\board.sch", 2, true},
        {"C:\\work\\a.pcb", "C:\\work\\b.pcb", 2, false},
        {"noslash", "nosuch", 1, true},   // the first three characters
        {"C:\\work\\board", "C:\\work\\board", 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectKey(c.a, c.kind) == ProjectKey(c.b, c.kind), c.same) << c.a << " / " << c.b;
    // The pairs would also pass with some other key that happened to group the files alike; these
    // two lines fix the text itself. Kind 3 is cut like kind 2, and the text key ends right after
    // the two letters.
    EXPECT_EQ(ProjectKey("C:\\work\\board.pcb", 3), "C:\\work\\board");
    EXPECT_EQ(ProjectKey("C:\\src\\io_main.c", 1), "C:\\src\\io");
}

// ---- Documents of a window

class FileCommands : public ::testing::Test {
protected:
    // Gives each test an empty text window and a folder of its own. The message box fake is reset
    // before anything that could show a box, so a test sees only the boxes it caused.
    void SetUp() override {
        ResetMessageBoxFake();
        // The process id keeps test processes running at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("qv-filecmd-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // Both are globals of the program. Pointing them inside the test's folder keeps backup and
        // auto-save copies away from real ones and lets TearDown remove them together with the
        // folder.
        BackupFolder = (folder / "Backup").string();
        AutosaveFolder = (folder / "AutoSave").string();
        TimerTicks = 100;
        // Typing records differently while a key macro replays; a replay an
        // earlier test started never ends without the program's timer.
        ClearKeystrokeMacro(&KeystrokeMacros.functionKeys);
        window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
        // A fatal failure in SetUp skips the test body but not TearDown, which is why TearDown
        // doesn't use the window member.
        ASSERT_NE(window, nullptr);
    }
    // Undoes the changes to global state, which would otherwise reach the next test in the same
    // process. The windows are closed first, while the folders they work with are still set and on
    // disk.
    void TearDown() override {
        CloseAllWindows();
        BackupFolder.clear();
        AutosaveFolder.clear();
        fs::remove_all(folder);
        TimerTicks = 0;
        ResetMessageBoxFake();
        DeleteSetting("Re-Open List");
        // The loop condition does the work: entry 0 is deleted until there is none left, so a list
        // of any length is emptied without counting it first. The second loop does the same for
        // the other list.
        while (DeleteSettingN("Re-Open List", 0)) {
        }
        while (DeleteSettingN("Re-Call List", 0)) {
        }
    }
    // Writes the text as given and returns the path in the system's form; an empty folder argument
    // means the test's own folder. An existing file of that name is overwritten. The stream is a
    // temporary, closed at the end of its statement, so the contents are on disk before the path
    // is used. POSIX streams don't translate line ends, which the line-end cases rely on.
    std::string File(const std::string& name, const char* text, const fs::path& in = {}) {
        fs::path where = in.empty() ? folder : in;
        fs::create_directories(where);
        std::ofstream(where / name) << text;
        return (where / name).string();
    }
    // Goes through the queue as the program does: the file is queued first and the second call
    // opens it and makes it the active document. The check isn't fatal, so after a failure the
    // return value is whatever document the window shows then, which may be an earlier one.
    Cell* Open(const std::string& path) {
        QueueFilesByPattern(window, path.c_str(), 0, -1);
        EXPECT_EQ(OpenQueuedFileOfWindow(window), 1) << path;
        return window->ActiveDataFile;
    }
    // Lists the tab texts of the window's documents in ring order, which is the order they were
    // opened in. The window's own cell is the start and end of the walk and is not a document;
    // members with another tag, such as a second window in the same ring, are skipped, as are
    // nodes without a document.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        Cell* self = WindowRing(window);
        for (Cell* member = NextMember(self); member != self; member = NextMember(member))
            if (member->tag == kTagDataFileNode && member->link)
                names.push_back(std::string(FileTabText(DocumentPath(member->link).c_str())));
        return names;
    }
    // Gives an empty string when no document is active, so that a test can compare the state after
    // closing everything without a null check.
    std::string Shown() {
        return window->ActiveDataFile ? std::string(FileTabText(DocumentPath(window->ActiveDataFile).c_str())) : "";
    }
    // Removed with all its contents in TearDown; some tests remove it earlier to make a save fail.
    fs::path folder;
    // A test that quits this window or calls CloseAllWindows must assign a new one before it uses
    // Open, Names or Shown again, since those work on this member.
    EditingWindow* window = nullptr;
};

// Each case opens two files and closes the modified second one with a prepared answer. The first
// file is there to show which document becomes active once the second has gone.
TEST_F(FileCommands, CloseAsksForChangesAndNeverGoesOnAfterAFailedSave) {
    struct Case {
        const char* name;
        int answer;
        bool failingSave;
        bool closed;
    };
    // The last two rows give the same answer, Yes, and differ only in whether the save can
    // succeed. Closing must depend on the result of the save and not on the answer alone, or the
    // user's changes would be lost.
    const Case cases[] = {
        {"cancel keeps it", kMessageAnswerCancel, false, false},
        {"no closes without saving", kMessageAnswerNo, false, true},
        {"yes saves and closes", kMessageAnswerYes, false, true},
        {"yes with a failing save keeps it open and modified", kMessageAnswerYes, true, false},
    };
    for (const Case& c : cases) {
        fs::path sub = folder / "sub";
        Open(File("a.txt", "alpha\n", sub));
        Cell* document = Open(File("b.txt", "beta\n", sub));
        SetModified(document, 1);
        // Both files have already been read by now, so the open documents stay usable; only
        // writing back fails, because the folder is gone.
        if (c.failingSave) fs::remove_all(sub);   // nowhere to write the new file
        ResetMessageBoxFake();
        // Answers are queued before the command runs, because the fake takes them when a box is
        // shown, inside the call.
        TheMessageBoxFake().answers.push_back(c.answer);
        // The result is 1 in all four cases, also when the document stays open: it tells that the
        // frame handled the command, not that anything was closed.
        EXPECT_EQ(RunFrameCommand(window, CMD_FILE_CLOSE), 1);
        // At least one box, not exactly one: a failing save may bring a box of its own after the
        // question. The question must be the first.
        ASSERT_GE(TheMessageBoxFake().shown.size(), 1u) << c.name;
        EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Close Save Warning") << c.name;
        if (c.closed) {
            EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"}) << c.name;
            EXPECT_EQ(Shown(), "a.txt") << c.name;   // the one before it
        } else {
            EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"})) << c.name;
            EXPECT_EQ(window->ActiveDataFile, document) << c.name;
            // The modified flag has to survive a cancelled or failed close, or the next close
            // would throw the changes away without asking.
            EXPECT_EQ(NeedsSaving(document), 1) << c.name;
        }
        // The next case starts with a new window, so a document kept open by this one doesn't
        // appear in its list of names.
        CloseAllWindows();
        fs::remove_all(sub);
        window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    }
    // Nothing to close: a beep, no box.
    ResetMessageBoxFake();
    EXPECT_EQ(CloseActiveDocument(window), 0);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

// Changes thrown away take their auto-save copy with them, so that the next
// opening of the file does not offer it again; leaving the document on the
// way out must not write the copy anew.
TEST_F(FileCommands, DiscardedChangesLeaveNoAutoSaveCopy) {
    struct Case {
        const char* name;
        uint32_t command;   // 0: the window is quit
    };
    // Three ways out of a modified document: closing it alone, closing it as part of a set, and
    // quitting its window. Each must drop the copy.
    const Case cases[] = {
        {"close", CMD_FILE_CLOSE},
        {"close all", CMD_TAB_CLOSE_ALL},
        {"quit the window", 0},
    };
    // AutosaveTicks is a global setting; the old value is kept here and put back after the last
    // case.
    int32_t ticks = AutosaveTicks;
    AutosaveTicks = 5;
    for (const Case& c : cases) {
        Open(File("a.txt", "alpha\n"));
        std::string path = File("b.txt", "beta\n");
        Open(path);
        std::string copy = AutoSavePathOf(path.c_str());
        TypeTextChar(window, 'x');
        // The copy must be shown to exist first. Otherwise the check at the end, that there is
        // none, would pass even if no copy had ever been written.
        ASSERT_EQ(AutoSaveDataFile(window), 1) << c.name;
        ASSERT_TRUE(fs::exists(testfiles::SystemPath(copy))) << c.name;
        TypeTextChar(window, 'y');      // changed again since the copy
        TickAutoSave(window);           // and its countdown running
        // A running countdown means that another copy is due. This is the state in which leaving
        // the document could write the copy again just after it was deleted.
        ASSERT_GT(window->AutosaveCountdown, 0) << c.name;
        ResetMessageBoxFake();
        // One answer is enough for all three cases, since only b.txt was changed.
        TheMessageBoxFake().answers.push_back(kMessageAnswerNo);
        if (c.command) {
            EXPECT_EQ(RunFrameCommand(window, c.command), 1) << c.name;
        } else {
            EXPECT_EQ(QuitEditingWindow(window), 1) << c.name;
            // Quitting ends the window itself, unlike the two commands, so a new one is needed for
            // opening the file again below.
            window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
        }
        EXPECT_FALSE(fs::exists(testfiles::SystemPath(copy))) << c.name;
        // Opened again, the file is read without a question.
        ResetMessageBoxFake();
        Open(path);
        EXPECT_TRUE(TheMessageBoxFake().shown.empty()) << c.name;
        CloseAllWindows();
        window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    }
    AutosaveTicks = ticks;
}

// While a run changes a document the frame neither saves it (a half-made
// board on disk) nor closes, protects or leaves it, from the run's window or
// another: the Beep and the run's status text, no question, the file and the
// document as they were. Its auto-save copy waits for the run's end too.
TEST_F(FileCommands, ARunHoldsItsDocumentAgainstSavingClosingAndLeaving) {
    // Kept to be put back at the end, as the setting is shared with the other tests.
    int32_t ticks = AutosaveTicks;
    AutosaveTicks = 5;
    Open(File("a.txt", "alpha\n"));
    std::string path = File("b.txt", "beta\n");
    Cell* document = Open(path);
    TypeTextChar(window, 'x');
    std::string copy = AutoSavePathOf(path.c_str());
    // A made-up handle that only has to be non-null, for the status text to be drawn through the
    // fake. It is set back to null at the end, before TearDown closes the window.
    window->StatusBar = reinterpret_cast<WindowHandle>(uintptr_t(0x903));
    EditingWindow* sibling = NewEditingWindowRecord(1, 0);   // another window of the same documents
    // Puts the second window's cell into the first window's ring, so both windows share one set of
    // documents. Names still lists only the documents, because it goes by the tag of each member.
    ListInsertBefore(WindowRing(sibling), WindowRing(window));
    sibling->ActiveDataFile = document;
    struct Case {
        const char* name;
        EditingWindow* runner;
        uint32_t run;
        const char* text;
    } cases[] = {
        {"autorouter here", window, (1u << 16) + CMD_NET_AUTO_ROUTE, "Auto-router running: wait for it to finish"},
        {"net scan log here", window, CMD_NET_SCAN_LOG, "Net scan log running: wait for it to finish"},
        {"flood fill in another window", sibling, (1u << 16) + CMD_BLOCK_FLOOD_FILL,
         "A run is changing this file: wait for it to finish."},
    };
    // Besides saving, closing, erasing and protecting, the list has commands that merely move to
    // another document: next, select, open and new text. They are refused as well, because the
    // run's document has to stay the active one.
    const uint32_t refused[] = {CMD_FILE_SAVE,    CMD_TAB_SAVE,      CMD_FILE_SAVE_AS,      CMD_FILE_SAVE_MODIFIED,
                                CMD_FILE_CLOSE,   CMD_TAB_CLOSE_ALL, CMD_FILE_ERASE,        CMD_TAB_PROTECT,
                                CMD_TAB_LOCK,     CMD_FILE_NEXT,     CMD_FILE_SELECT_FIRST, CMD_FILE_OPEN,
                                CMD_FILE_NEW_TEXT};
    // Its address serves as a non-null thread handle; no thread is started and the value is never
    // read.
    int fakeWorker = 0;
    for (const Case& c : cases) {
        // The handle and the command together mark a run in progress. They are cleared again at
        // the end of each case, so that only one window holds the document at a time.
        c.runner->WorkerThread = reinterpret_cast<ThreadHandle>(&fakeWorker);
        c.runner->WorkerCommand = c.run;
        for (uint32_t command : refused) {
            ResetSoundFake();
            ResetStatusBarFake();
            ResetMessageBoxFake();
            EXPECT_EQ(RunFrameCommand(window, command), 1) << c.name << " " << command;
            // Counts simple beeps and played sounds together, so either kind of signal will do.
            // Exactly one is expected: two would mean that the command was refused twice on its
            // way.
            EXPECT_EQ(TheSoundFake().beeps + int(TheSoundFake().played.size()), 1) << c.name << " " << command;
            std::string status;
            // The pieces drawn are joined, so the text is found whichever drawing carries it.
            for (const StatusDrawing& d : TheStatusBarFake().drawings) status += d.text;
            EXPECT_NE(status.find(c.text), std::string::npos) << c.name << " " << command;
            EXPECT_TRUE(TheMessageBoxFake().shown.empty()) << c.name << " " << command;
            EXPECT_EQ(window->ActiveDataFile, document) << c.name << " " << command;
        }
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"})) << c.name;
        EXPECT_EQ(NeedsSaving(document), 1) << c.name;
        // The document reads as read-only for as long as the run lasts. The same call gives 0
        // after the loop, which also proves that the refused protect and lock commands left no
        // mark on it.
        EXPECT_EQ(CheckReadOnly(document, kReadOnlySilently), 1) << c.name << ": held, not protected";
        EXPECT_EQ(AutoSaveDataFile(window), 0) << c.name;
        EXPECT_FALSE(fs::exists(testfiles::SystemPath(copy))) << c.name;
        // Read from disk, not from the document: the typed x must not have reached the file by any
        // of the refused saves.
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "beta\n") << c.name;
        c.runner->WorkerThread = nullptr;
        c.runner->WorkerCommand = 0;
    }
    // The run over, the document is protected by nothing, and saves.
    EXPECT_EQ(CheckReadOnly(document, kReadOnlySilently), 0);
    // The same call that returned 0 during the runs now writes the copy, so it was the run that
    // held it back and nothing else in this setup.
    EXPECT_EQ(AutoSaveDataFile(window), 1);
    EXPECT_TRUE(fs::exists(testfiles::SystemPath(copy)));
    EXPECT_EQ(RunFrameCommand(window, CMD_FILE_SAVE), 1);
    EXPECT_EQ(NeedsSaving(document), 0);
    // Unlinking has to come before freeing. The other way round, the first window's ring would
    // still lead to the freed record when TearDown closes that window.
    ListUnlink(WindowRing(sibling));
    FreeEditingWindowRecord(sibling);
    window->StatusBar = nullptr;
    AutosaveTicks = ticks;
}

// The first part closes sets of unmodified documents and checks which remain and which one is
// shown; the second has one modified document among three and checks where closing stops.
TEST_F(FileCommands, CloseSetsTakeTheirDocumentsAndStopAtCancelOrAFailedSave) {
    struct Case {
        const char* name;
        uint32_t command;
        const char* active;
        std::vector<std::string> left;
        const char* shown;
    };
    // The file opened last, board.sch, is the active one. It shares the key ending in "board" with
    // board.pcb, while other.pcb is a project by itself. Closing this project therefore leaves
    // other.pcb, and closing the other projects leaves the two board files.
    const Case cases[] = {
        {"close all", CMD_TAB_CLOSE_ALL, "board.sch", {}, ""},
        {"close others", CMD_TAB_CLOSE_OTHERS, "board.sch", {"board.sch"}, "board.sch"},
        {"close this project", CMD_TAB_CLOSE_PROJECT, "board.sch", {"other.pcb"}, "other.pcb"},
        {"close other projects", CMD_TAB_CLOSE_OTHER_PROJECTS, "board.sch", {"board.pcb", "board.sch"}, "board.sch"},
    };
    for (const Case& c : cases) {
        Open(File("board.pcb", "a\n"));
        Open(File("other.pcb", "b\n"));
        Open(File("board.sch", "c\n"));
        // Project keys of text documents are by folder; name the kind a board's.
        Cell* self = WindowRing(window);
        // Replaces the low four bits of the subtype with 2 and keeps the upper four, so a value of
        // 0x31 would become 0x32. With that kind the project key is the path without its
        // extension.
        for (Cell* member = NextMember(self); member != self; member = NextMember(member))
            if (member->tag == kTagDataFileNode) member->link->subType = uint8_t((member->link->subType & 0xF0) | 2);
        ASSERT_EQ(Shown(), c.active);
        ResetMessageBoxFake();
        EXPECT_EQ(RunFrameCommand(window, c.command), 1) << c.name;
        EXPECT_EQ(Names(), c.left) << c.name;
        EXPECT_EQ(Shown(), c.shown) << c.name;
        // None of the three was modified, so no question may appear even when all are closed.
        EXPECT_TRUE(TheMessageBoxFake().shown.empty()) << c.name;
        CloseAllWindows();
        window = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    }

    // A modified document asks; Cancel stops with those before closed.
    Open(File("one.txt", "1\n"));
    // Only the middle document is modified. When closing stops there, one.txt has already gone and
    // three.txt has not been reached, which tells stopping apart from closing nothing and from
    // skipping the modified one.
    Cell* two = Open(File("two.txt", "2\n"));
    Open(File("three.txt", "3\n"));
    SetModified(two, 1);
    TheMessageBoxFake().answers.push_back(kMessageAnswerCancel);
    // Cancel still gives 1, while the failed save further down gives 0, so a caller can tell a
    // user's choice from an error. In neither case may it take the result to mean that the set is
    // closed.
    EXPECT_EQ(CloseDocumentSet(window, CMD_TAB_CLOSE_ALL), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"two.txt", "three.txt"}));
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Exit Save Warning");
    EXPECT_EQ(window->ActiveDataFile, two);   // shown for the question
    // Yes with a save that cannot be written stops too, the document kept.
    fs::remove_all(folder);
    ResetMessageBoxFake();
    TheMessageBoxFake().answers.push_back(kMessageAnswerYes);
    // The earlier Cancel left two.txt modified, so the question comes up again at the same
    // document. The removed folder makes the save fail, and neither document may go.
    EXPECT_EQ(CloseDocumentSet(window, CMD_TAB_CLOSE_ALL), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"two.txt", "three.txt"}));
    EXPECT_EQ(NeedsSaving(two), 1);
}

// The documents are numbered from 0 in ring order. The cases jump 0, 2, 1 so that simply stepping
// to the next document would not pass.
TEST_F(FileCommands, TheNthDocumentIsShownAndOneBeyondTheRingBeeps) {
    Open(File("a.txt", "a\n"));
    Open(File("b.txt", "b\n"));
    Open(File("c.txt", "c\n"));
    const std::pair<int, const char*> cases[] = {{0, "a.txt"}, {2, "c.txt"}, {1, "b.txt"}};
    for (auto [n, name] : cases) {
        EXPECT_EQ(RunFrameCommand(window, CMD_FILE_SELECT_FIRST + uint32_t(n)), 1);
        EXPECT_EQ(Shown(), name) << n;
    }
    // With three documents the numbers end at 2. Number 3 must be refused without wrapping round
    // to the first, and b.txt stays shown.
    EXPECT_EQ(SelectNthDocument(window, 3), 0);
    EXPECT_EQ(Shown(), "b.txt");
}

// io_main.c and io_util.c share a project key, folder plus "io"; ui_main.c is in the same folder
// but has "ui" and must stay untouched by the project commands.
TEST_F(FileCommands, ProtectAndLockTogglesOfAFileAndItsProject) {
    Cell* a = Open(File("io_main.c", "a\n"));
    Cell* b = Open(File("io_util.c", "b\n"));
    Cell* c = Open(File("ui_main.c", "c\n"));
    // Opening left ui_main.c active. The project commands take their project from the active
    // document, so a has to be activated first.
    ActivateDataFile(window, a);
    EXPECT_EQ(RunFrameCommand(window, CMD_TAB_PROTECT_PROJECT), 1);
    EXPECT_EQ(CheckReadOnly(a, kReadOnlySilently), 1);
    EXPECT_EQ(CheckReadOnly(b, kReadOnlySilently), 1);
    EXPECT_EQ(CheckReadOnly(c, kReadOnlySilently), 0);
    // Turns off the protection of a alone, which leaves the project mixed: a is free and b still
    // protected. The next command starts from that state.
    RunFrameCommand(window, CMD_TAB_PROTECT);
    EXPECT_EQ(CheckReadOnly(a, kReadOnlySilently), 0);
    RunFrameCommand(window, CMD_TAB_PROTECT_PROJECT);   // the opposite of the active one's, for all
    EXPECT_EQ(CheckReadOnly(a, kReadOnlySilently), 1);
    EXPECT_EQ(CheckReadOnly(b, kReadOnlySilently), 1);
    // Locking follows the same pattern as protecting: on for the project, off for the active file
    // alone, then on again for both, where toggling each file would have unlocked b.
    RunFrameCommand(window, CMD_TAB_LOCK_PROJECT);
    EXPECT_EQ(IsDataFileLocked(a), 1);
    EXPECT_EQ(IsDataFileLocked(b), 1);
    EXPECT_EQ(IsDataFileLocked(c), 0);
    RunFrameCommand(window, CMD_TAB_LOCK);
    EXPECT_EQ(IsDataFileLocked(a), 0);
    RunFrameCommand(window, CMD_TAB_LOCK_PROJECT);
    EXPECT_EQ(IsDataFileLocked(a), 1);
    EXPECT_EQ(IsDataFileLocked(b), 1);
}

// An entry pushed later stands before the earlier ones: after the two pushes b.txt is entry 0 and
// a.txt entry 1, so the code FIRST + 1 means a.txt.
TEST_F(FileCommands, ReOpenEntriesQueueTheirFileOnceAndMoveToTheTop) {
    std::string a = testfiles::ProgramPath(File("a.txt", "a\n")), b = testfiles::ProgramPath(File("b.txt", "b\n"));
    PushRecentEntry("Re-Open List", a.c_str(), kReOpenListLimits);
    PushRecentEntry("Re-Open List", b.c_str(), kReOpenListLimits);
    EXPECT_EQ(RunFrameCommand(window, CMD_FILE_REOPEN_FIRST + 1), 1);   // a.txt
    // The command only queues the file; opening it is a separate step, as for files that come from
    // the dialogs.
    ASSERT_EQ(OpenQueuedFileOfWindow(window), 1);
    EXPECT_EQ(Shown(), "a.txt");
    char top[512];
    // Re-opening moved a.txt from entry 1 to entry 0, so entry 0 in the next step names the file
    // that is now open.
    GetSettingN("Re-Open List", top, sizeof top, 0);
    EXPECT_EQ(std::string(top), a);
    // Open already: refused with the box, nothing queued.
    EXPECT_EQ(ReOpenRecentEntry(window, 0), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Open Error");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "The specified data file is currently open.\n\nIt must be closed before it can be re-opened.");
    EXPECT_TRUE(testfiles::QueuedPaths(window).empty());
    // A name too long to read whole is not cut into another file's name.
    std::string longName = folder.string() + "/" + std::string(1100, 'x');
    PushRecentEntry("Re-Open List", longName.c_str(), kReOpenListLimits);
    EXPECT_EQ(ReOpenRecentEntry(window, 0), 0);
    EXPECT_TRUE(testfiles::QueuedPaths(window).empty());
    EXPECT_EQ(RunFrameCommand(window, CMD_FILE_REMOVE_ALL_NAMES), 1);
    EXPECT_EQ(CountSetting("Re-Open List"), 0);
}

// Ids taken from the built menus are sent back as frame commands, and the effect is checked in the
// document's header records and in the menus when they are built again.
TEST_F(FileCommands, GridSnapAndLayerFromThePopUps) {
    EditingWindow* board = CreateEditingWindow(NewEditingWindowRecord(2, 0), nullptr);
    ASSERT_NE(board, nullptr);
    // The type code holds the kind, 2, in the upper half and the two characters C and 6 in the
    // lower.
    Cell* document = NewDataFile(board, (folder / "g.pcb").string().c_str(), (2u << 16) | ('C' << 8) | '6');
    ASSERT_NE(document, nullptr);
    std::vector<StatusMenuItem> snaps = BuildGridSnapMenu(board);
    // The size check makes sure that entry 1 is a second snap and not the separator or the command
    // after it.
    ASSERT_GE(snaps.size(), 4u);   // two snaps at least, separator, "Edit Table"
    uint32_t second = snaps[1].id;
    // Set to something other than 0, so that the reset to 0 after choosing a snap can be seen.
    board->GridStep = 5;
    EXPECT_EQ(RunFrameCommand(board, second), 1);
    Cell* grids = GetHeaderRecord(document, kHeaderKeyGridsnaps);
    // The distance of the id from the start of the range is the snap's index, counted from 0; the
    // record's value must hold that same index.
    int k = int(second - kGridSnapMenuFirst);
    EXPECT_EQ(grids->value, k);
    Cell* chosen = grids->link;
    // Walks k cells on from the first one in the chain; with k = 1 that is the second cell. The
    // first cell must then carry the same a and b as the chosen one, so code that reads only the
    // head of the chain finds the snap in use there.
    for (int i = 0; i < k; i++) chosen = chosen->link;
    EXPECT_EQ(grids->link->a.u, chosen->a.u);
    EXPECT_EQ(grids->link->b.u, chosen->b.u);
    EXPECT_EQ(board->GridStep, 0);
    EXPECT_EQ(BuildGridSnapMenu(board)[1].checked, 1);

    std::vector<StatusMenuItem> layers = BuildLayerMenu(board);
    ASSERT_GE(layers.size(), 3u);   // a layer at least, separator, "Modify Layer Table"
    ASSERT_NE(layers[0].layer, nullptr);
    // A value that differs from the first layer's, so that the change made by the command is
    // visible.
    GetHeaderRecord(document, kHeaderKeyDisplay)->value = 999;
    EXPECT_EQ(RunFrameCommand(board, kLayerMenuFirst), 1);
    EXPECT_EQ(GetHeaderRecord(document, kHeaderKeyDisplay)->value, layers[0].layer->value);
    EXPECT_EQ(board->RedrawRequest, 7u);
    EXPECT_EQ(BuildLayerMenu(board)[0].checked, 1);
    // 31 is the last index the 32 layer codes can express, but the menu lists fewer layers than
    // that, so the choice is refused.
    EXPECT_EQ(SelectListedLayer(board, 31), 0);
}

// ---- The recent lists

TEST_F(FileCommands, ReCallValuesAreStampedCappedAndMovedToTheTop) {
    // The stamp leaves out the third field. Hour 0 is written as 12 am and hour 23 as 11 pm, and
    // every number has two digits, so the stamp has a fixed 18 characters with its closing space.
    // That is what lets the path be found at kRecallPathOffset.
    LocalTimeNow = {2003, 4, 1, 7, 0, 5, 0, 0};
    EXPECT_EQ(RecallStampText(LocalTimeNow), "04/07/03 12:05 am ");
    ASSERT_EQ(RecallStampText(LocalTimeNow).size(), size_t(kRecallPathOffset));
    LocalTime afternoon = {2010, 12, 0, 31, 23, 59, 0, 0};
    EXPECT_EQ(RecallStampText(afternoon), "12/31/10 11:59 pm ");
    // A null or empty path adds nothing, so the counts below start from an empty list.
    EXPECT_EQ(AddRecentFile(nullptr), 0);
    EXPECT_EQ(AddRecentFile(""), 0);
    AddRecentFile("C:\\a.txt");
    AddRecentFile("C:\\b.txt");
    // Moves the clock on by two minutes, so that the entry's new stamp can be told from the one it
    // had.
    LocalTimeNow.minute = 7;
    AddRecentFile("C:\\A.TXT");   // the same path: moves up with the new stamp
    char value[512];
    ASSERT_EQ(CountSetting("Re-Call List"), 2);
    GetSettingN("Re-Call List", value, sizeof value, 0);
    EXPECT_EQ(std::string(value), "04/07/03 12:07 am C:\\A.TXT");
    // f0 to f96 are 97 pushes on top of the 2 entries there, 99 in all. The cap of 96 drops the
    // three oldest: both earlier paths and f0. Entry 0 is then f96 and entry 95 is f1.
    for (int i = 0; i < 97; i++) AddRecentFile(("C:\\f" + std::to_string(i)).c_str());
    EXPECT_EQ(CountSetting("Re-Call List"), 96);
    GetSettingN("Re-Call List", value, sizeof value, 95);
    EXPECT_EQ(std::string(value + kRecallPathOffset), "C:\\f1");
    // The clock is a global; it is put back to zeros for the tests that follow.
    LocalTimeNow = {};
}

// Three entries go into the re-open list with the existing file between two that don't exist, so a
// purge that loses its place after deleting an entry would be noticed at one end or the other.
TEST_F(FileCommands, PurgeDropsMissingFilesAndShortReCallValues) {
    std::string kept = File("kept.txt", "k\n");
    std::string gone = (folder / "gone.txt").string();
    PushRecentEntry("Re-Open List", gone.c_str(), kReOpenListLimits);
    PushRecentEntry("Re-Open List", kept.c_str(), kReOpenListLimits);
    PushRecentEntry("Re-Open List", (gone + "2").c_str(), kReOpenListLimits);
    AddRecentFile(kept.c_str());
    AddRecentFile(gone.c_str());
    // 17 characters: too short to hold a stamp and a path, even if "x" existed
    std::string shortValue = "01/01/01 01:01 am";
    PushRecentEntry("Re-Call List", shortValue.c_str(), 96);
    // Only the list named by the flag is gone through. Two values are dropped, the file that
    // doesn't exist and the short one, yet the result is 1, so it is no count of them.
    EXPECT_EQ(PurgeRecentLists(kPurgeReCallList), 1);
    EXPECT_EQ(CountSetting("Re-Open List"), 3);   // not chosen: untouched
    ASSERT_EQ(CountSetting("Re-Call List"), 1);
    char value[512];
    GetSettingN("Re-Call List", value, sizeof value, 0);
    EXPECT_EQ(std::string(value + kRecallPathOffset), kept);
    // The command purges the re-open list too, which the direct call above left alone.
    EXPECT_EQ(RunFrameCommand(window, CMD_FILE_PURGE_MISSING), 1);
    ASSERT_EQ(CountSetting("Re-Open List"), 1);
    GetSettingN("Re-Open List", value, sizeof value, 0);
    EXPECT_EQ(std::string(value), kept);
}

// ---- The answers of the open and save dialogs

TEST_F(FileCommands, ALoadedDocumentIsTakenOnceWithItsListsAndTabs) {
    // Follows a document loaded in one window, as for a preview, and then handed to another window
    // without being read a second time.
    std::string path = testfiles::ProgramPath(File("board.txt", "loaded\n"));
    EditingWindow* preview = CreateEditingWindow(NewEditingWindowRecord(1, 0), nullptr);
    ASSERT_NE(preview, nullptr);
    // Loads the file in the preview window and cuts it loose. The preview must not keep the
    // document as its active one, since another window will own it, and the node is made a ring of
    // its own after unlinking so that it can be inserted or released without touching its old
    // neighbours.
    auto loadDetached = [&]() {
        Cell* head = LoadDataFile(preview, path.c_str(), 0, 0);
        EXPECT_NE(head, nullptr);
        Cell* node = head->link;
        if (preview->ActiveDataFile == head) preview->ActiveDataFile = nullptr;
        ListUnlink(node);
        MakeRingOfOne(node);
        return node;
    };
    Open(File("first.txt", "1\n"));
    Cell* node = loadDetached();
    // From this call on the node belongs to the window, and the test doesn't use it again.
    EXPECT_EQ(TakeLoadedDocument(window, node, path.c_str(), 0, 1), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first.txt", "board.txt"}));
    EXPECT_EQ(Shown(), "board.txt");
    char value[512];
    GetSettingN("Re-Open List", value, sizeof value, 0);
    EXPECT_EQ(std::string(value), path);
    GetSettingN("Re-Call List", value, sizeof value, 0);
    EXPECT_EQ(std::string(value + kRecallPathOffset), path);
    // The same file again: refused, the new node released, nothing changes.
    ResetMessageBoxFake();
    // The path is already open in the window, so the second copy is refused. The caller gives up
    // the node here as well and must not release it itself.
    EXPECT_EQ(TakeLoadedDocument(window, loadDetached(), path.c_str(), 0, 0), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Open Error");
    EXPECT_EQ(Names(), (std::vector<std::string>{"first.txt", "board.txt"}));
}

// The result is the number of files queued. Nothing is opened in this test, so the queue can be
// inspected as it stands.
TEST_F(FileCommands, ChosenFilesAreQueuedAndOnlyASingleOneIsRemembered) {
    std::string a = testfiles::ProgramPath(File("a.txt", "a\n")), b = testfiles::ProgramPath(File("b.txt", "b\n"));
    EXPECT_EQ(QueueChosenFiles(window, {a, b}, 0), 2);
    // Choosing several files at once leaves the re-open list as it was; the single choice below
    // adds its one entry.
    EXPECT_EQ(CountSetting("Re-Open List"), 0);
    EXPECT_EQ(testfiles::QueuedPaths(window).size(), 2u);
    // a.txt is still waiting from the first call, and choosing it again gives 1 all the same.
    EXPECT_EQ(QueueChosenFiles(window, {a}, 0), 1);
    EXPECT_EQ(CountSetting("Re-Open List"), 1);
}

// The last argument of SaveActiveDocumentAs decides: 0 writes a copy and leaves the document's
// name alone, 1 gives the document the new name, provided the file could be written.
TEST_F(FileCommands, SaveAsRenamesOrExportsAndAFailedSaveKeepsTheOldName) {
    Cell* document = Open(File("old.txt", "text\n"));
    AppendTextLine(document, "more");
    SetModified(document, 1);
    // The kind, 1 for text, goes in the upper half of the code, the two-character file type in the
    // lower.
    const uint32_t text = (1u << 16) | FileTypeCodeOf('A', 'T');
    // Written under a new name without renaming: an export.
    std::string copy = testfiles::ProgramPath(folder / "copy.txt");
    EXPECT_EQ(SaveActiveDocumentAs(window, copy.c_str(), text, 0), 1);
    EXPECT_TRUE(fs::exists(folder / "copy.txt"));
    EXPECT_EQ(Shown(), "old.txt");
    // A rename whose save cannot be written: the old name, still modified.
    SetModified(document, 1);
    // The folder in this path is never created, so the file can't be written.
    std::string nowhere = testfiles::ProgramPath(folder / "missing" / "new.txt");
    EXPECT_EQ(SaveActiveDocumentAs(window, nowhere.c_str(), text, 1), 0);
    EXPECT_EQ(Shown(), "old.txt");
    EXPECT_EQ(Names(), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(NeedsSaving(document), 1);
    // A rename that is written: the document has the new name and tab.
    std::string renamed = testfiles::ProgramPath(folder / "new.txt");
    // The same call as the failed one but with a path that can be written, which shows that the
    // failure left the document fit for another try.
    EXPECT_EQ(SaveActiveDocumentAs(window, renamed.c_str(), text, 1), 1);
    EXPECT_EQ(Shown(), "new.txt");
    EXPECT_EQ(Names(), std::vector<std::string>{"new.txt"});
    EXPECT_EQ(NeedsSaving(document), 0);
    // Looks for the appended line on disk: the new name alone would not prove that the document's
    // present text was written.
    EXPECT_NE(testfiles::ReadWholeFile(renamed).find("more"), std::string::npos);
}

// Each file is read, changed by typing, saved in place and then saved as a copy; both results are
// compared byte for byte.
TEST_F(FileCommands, SavingKeepsTheLineEndsTheFileWasReadWith) {
    struct Case {
        const char* name;
        const char* read;
        const char* saved;   // after "top" and a line break were typed at the top
    };
    // The first line end in the file decides for all of it. In "mixed-lf-first" that is LF, so the
    // CR LF after beta and the CR after gamma are written as LF. A file without any line end is
    // saved with CR LF, and its last line gets one too.
    const Case cases[] = {
        {"lf", "alpha\nbeta\n", "top\nalpha\nbeta\n"},
        {"crlf", "alpha\r\nbeta\r\n", "top\r\nalpha\r\nbeta\r\n"},
        {"cr", "alpha\rbeta\r", "top\ralpha\rbeta\r"},
        {"mixed-lf-first", "alpha\nbeta\r\ngamma\r", "top\nalpha\nbeta\ngamma\n"},
        {"mixed-crlf-first", "alpha\r\nbeta\n", "top\r\nalpha\r\nbeta\r\n"},
        {"no-line-end", "alpha", "top\r\nalpha\r\n"},
    };
    for (const Case& c : cases) {
        std::string path = File(std::string(c.name) + ".txt", c.read);
        Cell* document = Open(path);
        ASSERT_NE(document, nullptr) << c.name;
        // The inserted text has CR LF in all cases, also in the files read with LF or CR. The
        // typed line must take on the document's form when it is saved, or the result would be
        // mixed.
        InsertTextAtCaret(window, "top\r\n");
        ASSERT_EQ(NeedsSaving(document), 1) << c.name;
        EXPECT_EQ(RunFrameCommand(window, CMD_FILE_SAVE), 1) << c.name;
        EXPECT_EQ(testfiles::ReadWholeFile(path), c.saved) << c.name;
        // Saved under another name, the document keeps its form.
        std::string copy = testfiles::ProgramPath(folder / (std::string(c.name) + "-copy.txt"));
        EXPECT_EQ(SaveActiveDocumentAs(window, copy.c_str(), (1u << 16) | FileTypeCodeOf('A', 'T'), 0), 1);
        EXPECT_EQ(testfiles::ReadWholeFile((folder / (std::string(c.name) + "-copy.txt")).string()), c.saved)
            << c.name;
    }
    // A new document ends its lines with CR LF.
    std::string fresh = testfiles::ProgramPath(folder / "fresh.txt");
    Cell* made = CreateDataFile(window, fresh.c_str(), (1u << 16) | FileTypeCodeOf('A', 'T'));
    ASSERT_NE(made, nullptr);
    AppendTextLine(made, "one");
    AppendTextLine(made, "two");
    // The document was made directly and not opened through the queue, so it is set as active by
    // hand: SaveActiveDocumentAs works on the window's active document.
    window->ActiveDataFile = made;
    EXPECT_EQ(SaveActiveDocumentAs(window, fresh.c_str(), (1u << 16) | FileTypeCodeOf('A', 'T'), 0), 1);
    EXPECT_EQ(testfiles::ReadWholeFile((folder / "fresh.txt").string()), "one\r\ntwo\r\n");
}

// The open text file gives the window an active document in the test's folder, and the new
// document's path is expected in that same folder.
TEST_F(FileCommands, NewGraphicDocumentsComeFromTheirTemplate) {
    Open(File("notes.txt", "n\n"));
    // Without the setting, the templates are taken from their default place; the later steps set a
    // folder and remove the setting again.
    DeleteSetting("Template Path");
    ASSERT_EQ(NewGraphicsDocument(window, 1), 1);
    EXPECT_EQ(Shown(), "unnamed.pcb");
    EXPECT_EQ(DocumentPath(window->ActiveDataFile), testfiles::ProgramPath(folder / "unnamed.pcb"));
    EXPECT_EQ(DataFileKind(window->ActiveDataFile), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"notes.txt", "unnamed.pcb"}));
    // A configured folder without the template: the box, no document.
    SetSetting("Template Path", (testfiles::ProgramPath(folder / "none") + "\\").c_str());
    ResetMessageBoxFake();
    EXPECT_EQ(NewGraphicsDocument(window, 5), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "New File Template");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "The source template file: \"" + testfiles::ProgramPath(folder / "none") +
                  "\\Size_A.sch\" cannot be opened for input.\n\nContact your System Administrator for assistance.");
    EXPECT_EQ(Names().size(), 2u);
    DeleteSetting("Template Path");
    // The setting has been removed once more, so it is the number 17 that is refused here and not
    // the folder.
    EXPECT_EQ(NewGraphicsDocument(window, 17), 0);
}

// Only the fields of the window records are looked at, so plain records on the stack will do.
// LinkedWindow marks a window as a slave and LogWindow one that already has a slave; the handles 1
// and 2 just have to be non-null.
TEST(FrameWindowCommands, NewWindowsAreRefusedFromASlaveAndASecondSlave) {
    EditingWindow plain = {}, slave = {}, master = {};
    slave.LinkedWindow = reinterpret_cast<WindowHandle>(1);
    master.LogWindow = reinterpret_cast<WindowHandle>(2);
    struct Case {
        const char* name;
        const EditingWindow* window;
        FrameHandler handler;
        int allowed;
    };
    // A slave may open no further window of the three sorts. A window with a slave is refused only
    // a second one and may still open a sibling.
    const Case cases[] = {
        {"sibling", &plain, kFrameSibling, 1},         {"slave", &plain, kFrameSlave, 1},
        {"cousin", &plain, kFrameCousin, 1},           {"sibling of a slave", &slave, kFrameSibling, 0},
        {"slave of a slave", &slave, kFrameSlave, 0},  {"cousin of a slave", &slave, kFrameCousin, 0},
        {"second slave", &master, kFrameSlave, 0},     {"sibling beside a slave", &master, kFrameSibling, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(NewWindowAllowed(c.window, c.handler), c.allowed) << c.name;
}

// Three rounds on the same file: No at the first question, No at the second, and Yes to both. The
// first two must leave the file and its document alone, so that the next round can start from
// them.
TEST_F(FileCommands, EraseAsksTwiceAndRemovesTheFileWithItsDocument) {
    std::string path = File("gone.txt", "g\n");
    Open(File("kept.txt", "k\n"));
    Cell* document = Open(path);
    // Modified on purpose: erasing must not stop to offer saving a file that is about to be
    // deleted.
    SetModified(document, 1);
    // No to the first question: nothing happens.
    TheMessageBoxFake().answers = {kMessageAnswerNo};
    EXPECT_EQ(RunFrameCommand(window, CMD_FILE_ERASE), 1);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Names().size(), 2u);
    // Yes, then No to "ARE YOU SURE?": still nothing.
    ResetMessageBoxFake();
    TheMessageBoxFake().answers = {kMessageAnswerYes, kMessageAnswerNo};
    // Called directly, a refusal gives 0. The frame command in the round before gave 1 for a
    // refusal, because there the result only means that the command was handled.
    EXPECT_EQ(EraseActiveDocument(window), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 2u);
    EXPECT_EQ(TheMessageBoxFake().shown[1].caption, "Erase File Warning");
    EXPECT_TRUE(fs::exists(path));
    // Yes to both: the file goes and its document closes without a save question.
    ResetMessageBoxFake();
    TheMessageBoxFake().answers = {kMessageAnswerYes, kMessageAnswerYes};
    EXPECT_EQ(EraseActiveDocument(window), 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(Shown(), "kept.txt");
}

// The parameter can depend on the window's kind as well as on the command: the overview gives
// 16207 for a board window and 16239 for a text window, under the same dialog name.
TEST(FrameCommandTable, TheHelpAndSetupDialogsAndTheirInitParameters) {
    struct Case {
        uint32_t command;
        int kind;
        int parameter;
        const char* name;
    } cases[] = {
        {CMD_HELP_ABOUT, kEditorPcb, 16719, "HelpAbout"},
        {CMD_HELP_OVERVIEW, kEditorPcb, 16207, "HelpOverview"},
        {CMD_HELP_OVERVIEW, kEditorText, 16239, "HelpOverview"},
        {CMD_HELP_FEATURES, kEditorText, 16198, "HelpFeatures"},
        {CMD_SETUP_MOUSE_WHEEL, kEditorText, 21367, "MouseWheel"},
        {CMD_SETUP_SHELL_EXECUTE, kEditorText, 21368, "ShellExecute"},
        {CMD_FILE_OPEN, kEditorText, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as a text that no command yields. For a command without such a dialog the
        // function must set the pointer to null itself and return 0; leaving it alone would show
        // up as "stale".
        const char* name = "stale";
        EXPECT_EQ(GeneralDialogParameter(c.command, c.kind, &name), c.parameter) << c.command;
        if (c.name) {
            EXPECT_STREQ(name, c.name) << c.command;
        } else {
            EXPECT_EQ(name, nullptr) << c.command;
        }
    }
}
