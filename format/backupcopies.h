// The copies a save leaves behind: where backup and auto-save copies go and
// what they are called, and the backup rotation. Before a document's old
// file is first replaced by a save, it goes into a rotation of backup
// folders (or to the recycle bin). Copies are named after the document's
// full path (KeyedCopyName), so two documents of one name in different
// folders never take each other's copies. The save (format/savefile.h)
// calls the rotation only once its new file is whole; auto-save is
// shell/backups.h's.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"
#include "platform/file.h"

struct EditingWindow;

// The settings "Backup Path", "Backup Levels" and "Autosave Path", set by
// the start-up (shell/optionsettings.h). A folder may be set with or without
// its last backslash; an empty one is the program's folder followed by
// "Backup" or "AutoSave".
extern std::string BackupFolder;
extern int BackupLevelCount;               // 0 none, 1-9, -1 the recycle bin
extern std::string AutosaveFolder;

constexpr int kMostBackupLevels = 9;   // the level is one digit of the folder's name

// The folders as used, each ending with a backslash.
std::string BackupFolderPath();
std::string AutosaveFolderPath();

// The name under which copies of the file at `path` are kept: its name with
// "~" and eight hexadecimal digits of the folded full path put before the
// extension ("C:\a\main.c" gives "main~1A2B3C4D.c").
std::string KeyedCopyName(const char* path);
// The auto-save copy of the file at `path`.
std::string AutoSavePathOf(const char* path);
// 1 when the path lies in the folder (which ends with a backslash) or one
// of its sub-folders; letters and separators compared as Windows does.
int PathIsInFolder(const char* path, const std::string& folder);
// Paths compared as Windows compares them: letters folded, one kind of
// separator.
bool SamePath(const std::string& a, const std::string& b);
// The folder part of a path, without its last separator.
std::string FolderOf(const std::string& path);
// The part of a path after its folder.
std::string NameOf(const char* path);

// The moves one backup made, so that a save that fails afterwards can put
// every file back where it was.
struct BackupJournal {
    std::vector<std::string> movedFrom;   // in the order moved
    std::vector<std::string> movedTo;
    std::string setAside;      // the oldest copy, deleted only when the save holds
    std::string setAsideHome;  // where it came from
    std::string copied;        // the new level-1 copy of the file
    int recycled;              // 1 when a copy of the old file went to the recycle bin
    int skipped;               // 1 when a backup was due but could not be made
};

// For the window's active document, before its new file replaces `path`:
// when the document has had no backups yet and the path lies outside the
// backup folder, copies the existing file into the rotation (level 1
// directly in the backup folder, level k in its sub-folder "Backup_k") after
// moving the older copies one level down, or puts a copy in the recycle bin
// with -1 levels. The file itself stays where it is until the save's new
// file replaces it in one step, so its name never stands empty. The rotation
// moves down only as far as the first missing level, so a rotation cut short
// (a crash) costs no generation at the next save; the oldest copy is set
// aside only when every level is taken. A folder that is missing is made
// (one level). `source`, when not null, is a handle open for reading on the
// file (the save's lock), through which the copy is read. A backup that
// cannot be made sets `skipped` and leaves the rotation as it was: the save
// goes on without one. The moves are written into the journal;
// KeepBackupCopies or UndoBackupCopies must follow. Answers 0 when the window
// or its active document is missing, else 1.
int MakeBackupCopies(EditingWindow* window, const char* path, BackupJournal* journal, FileHandle source = nullptr);
// The save held: the oldest copy is deleted and, unless the backup was
// skipped, the document is marked as backed up, so that later saves make no
// more backups (a skipped one is tried again at the next save).
void KeepBackupCopies(Cell* document, BackupJournal* journal);
// The save failed: the new copy is deleted and every move is taken back in
// reverse order. A copy in the recycle bin stays there.
void UndoBackupCopies(BackupJournal* journal);

// Notices that a document gives its user once while it is open (the bits
// live in its FileNameRecord).
constexpr uint32_t kNoticeBackupSkipped = 1;    // a save went on without its backup
constexpr uint32_t kNoticeAutoSaveFailed = 2;   // an auto-save copy could not be written
// 1 the first time the notice is asked for the document, which then counts
// as told; 0 afterwards, and for a document without a FileNameRecord.
int FirstNotice(Cell* document, uint32_t notice);

// The longest name of one file or folder that the file systems take.
constexpr size_t kMaxFileNameLength = 255;
