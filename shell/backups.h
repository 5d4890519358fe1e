// Auto-save: while a document has unsaved changes, a copy of it is written
// into the auto-save folder at a set interval and offered when the document
// is opened again. Where copies go and what they are called, and the backup
// rotation of a save, are format/backupcopies.h's; the save itself is
// format/savefile.h's.
#pragma once

#include <cstdint>
#include <string>

#include "core/cell.h"
#include "format/backupcopies.h"
#include "shell/optionsettings.h"

struct EditingWindow;
struct LocalTime;

// ---- Auto-save

// Writes the active document into the auto-save folder when it is both
// modified and changed since the last auto-save, through a temporary file
// that replaces the old copy only when it is whole. Stops the countdown and
// clears the changed-since-auto-save bit first. Answers 1 after writing, and
// also when the document itself lies in the auto-save folder (then nothing
// is written); 0 when there is nothing to write, the document has no path,
// or the copy could not be made (then the next change tries again, and the
// first failure for the document is told: AutoSaveFailedText). While a run
// holds the document (DocumentRunWindow) nothing is written or cleared: 0,
// and the countdown starts again.
int AutoSaveDataFile(EditingWindow* window);
// The notice, once per document, of an auto-save copy that could not be made.
std::string AutoSaveFailedText(const char* path);
// Stops the countdown, clears the active document's changed-since-auto-save
// bit and deletes its auto-save copy. 0 without an active document, else 1.
int DeleteAutoSave(EditingWindow* window);
// The frame's share of a tick for the window: counts a running countdown
// down and auto-saves at 0; starts it at AutosaveTicks when the active
// document is modified and changed since the last auto-save. Answers 1 when
// it auto-saved on this tick.
int TickAutoSave(EditingWindow* window);
// Reads `path` into the DataFile, or the auto-save copy of it when one
// exists and the user answers Yes to "Auto-Save Auto-Load Warning"; No
// deletes the copy, Cancel keeps it for the next opening. A copy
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
