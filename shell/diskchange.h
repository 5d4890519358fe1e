// The check for files changed on disk when a frame is activated.
#pragma once

#include <cstdint>
#include <string>

#include "core/editwindow.h"

// Nonzero while a change check runs: its message boxes activate frames
// again, which must not start a second check.
extern uint32_t ChangeCheckBusy;
// A file counts as changed when its disk time is later than the stored one
// by this many 100 ns steps (about 4.19 s) or more.
constexpr uint64_t kFileChangeMargin = 0x2800000;

// The question of the change check for a file with the stored and the disk
// time (system file times).
std::string FileChangedQuestion(const std::string& path, uint64_t storedTime, uint64_t diskTime);

// The frame's check when it is activated: each document of the window that
// begins with its FileNameRecord and holds the file time of its last load or
// save is compared with its file on disk (a missing file is passed over).
// For a changed one the stored time takes the disk time first (the question
// is not asked twice for one change), then "File Update Warning" asks to
// reload; a document with unsaved changes is asked about once more ("Refresh
// Update Warning"). A reload reads the file into a new document, which
// replaces the old one only when the read succeeded, and is shown in every
// window of the ring that showed the old one. Answers the number of
// documents reloaded; 0 at once while a check runs.
int CheckFilesChangedOnDisk(EditingWindow* window);
