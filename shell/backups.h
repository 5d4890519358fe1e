// Backups and auto-save. Before a document's old file is first replaced by
// a save, it goes into a rotation of backup folders (or to the recycle bin);
// while a document has unsaved changes, a copy of it is written into the
// auto-save folder at a set interval and offered when the document is
// opened again. Backup and auto-save copies are named after the document's
// full path (KeyedCopyName), so two documents of one name in different
// folders never take each other's copies. The save itself is
// format/savefile.h's: it calls these steps only once its new file is whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/optionsettings.h"

#include "core/cell.h"

struct EditingWindow;
struct LocalTime;

// The folders, levels and interval come from the start-up's globals
// (shell/optionsettings.h: BackupFolder, BackupLevelCount, AutosaveFolder,
// AutosaveTicks). A folder may be set with or without its last backslash;
// an empty one is the program's folder followed by "Backup" or "AutoSave".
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

// The moves one backup made, so that a save that fails afterwards can put
// every file back where it was.
struct BackupJournal {
    std::vector<std::string> movedFrom;   // in the order moved
    std::vector<std::string> movedTo;
    std::string setAside;      // the oldest copy, deleted only when the save holds
    std::string setAsideHome;  // where it came from
    int recycled;              // 1 when the old file went to the recycle bin
};

// For the window's active document, before its new file replaces `path`:
// when the document has had no backups yet and the path lies outside the
// backup folder, moves the existing file into the rotation (level 1
// directly in the backup folder, level k in its sub-folder "Backup_k"),
// the older copies one level down, or to the recycle bin with -1 levels.
// A folder that is missing is made (one level). Failed moves are passed
// over: the save goes on without a backup. The moves are written into the
// journal; KeepBackupCopies or UndoBackupCopies must follow. Answers 0 when
// the window or its active document is missing, else 1.
int MakeBackupCopies(EditingWindow* window, const char* path, BackupJournal* journal);
// The save held: the oldest copy is deleted and the document is marked as
// backed up, so that later saves make no more backups.
void KeepBackupCopies(Cell* document, BackupJournal* journal);
// The save failed: every move is taken back in reverse order. A file that
// went to the recycle bin stays there (the user can restore it).
void UndoBackupCopies(BackupJournal* journal);

// ---- Auto-save

// Writes the active document into the auto-save folder when it is both
// modified and changed since the last auto-save, through a temporary file
// that replaces the old copy only when it is whole. Stops the countdown and
// clears the changed-since-auto-save bit first. Answers 1 after writing, and
// also when the document itself lies in the auto-save folder (then nothing
// is written); 0 when there is nothing to write, the document has no path,
// or the copy could not be made (then the next change tries again).
int AutoSaveDataFile(EditingWindow* window);
// Stops the countdown, clears the active document's changed-since-auto-save
// bit and deletes its auto-save copy. 0 without an active document, else 1.
int DeleteAutoSave(EditingWindow* window);
// Deletes the auto-save copy of the document (its FileNameRecord's path).
void DeleteAutoSaveCopy(Cell* document);
// The frame's share of a tick for the window: counts a running countdown
// down and auto-saves at 0; starts it at AutosaveTicks when the active
// document is modified and changed since the last auto-save. Answers 1 when
// it auto-saved on this tick.
int TickAutoSave(EditingWindow* window);
// Reads `path` into the DataFile, or the auto-save copy of it when one
// exists and the user answers Yes to "Auto-Save Auto-Load Warning". A copy
// read so keeps the path in the FileNameRecord, the target's file time and
// the requested FileTypeCode, and is marked modified and changed since the
// auto-save, for it holds changes that the file lacks. 0 for null
// arguments or an empty path, else 1.
int AutoSaveReloadCheck(EditingWindow* window, Cell* dataFile, const char* path, uint32_t kindAndCode);

// The question's text for a copy and its target ("targetTime" null when the
// target file does not exist).
std::string AutoSaveQuestion(const char* path, const LocalTime& copyTime, const LocalTime* targetTime);
// A time stamp: "02/03/26  02:05:09pm".
std::string AutoSaveTimeStamp(const LocalTime& time);
