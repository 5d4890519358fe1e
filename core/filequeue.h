// The documents of an editing window, found by name, and the queue of files
// waiting to be opened in it: paths with wildcards are completed against the
// current folder, every matching file is queued in natural order (file2
// before file10), and the window takes one queued file at a time. Opening a
// queued file is the job of the open sequence, not of this file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cell.h"
#include "core/options.h"

struct EditingWindow;

// ---- Look-ups

// The DataFile head of the first document of the window's ring whose file
// name matches the pattern (WildcardMatch: case-insensitive, * and ?); null
// when none does or the window is null.
Cell* FindDataFile(EditingWindow* window, const char* pattern);
// The first member of the list whose whole tag byte is 7 (an unmarked
// PixelArray) or 8 (a packed picture) and whose name (the first text run of
// its chain) matches the pattern; null when none.
Cell* FindPictureItem(Cell* listHead, const char* pattern);

// ---- Paths

// Completes a path as typed into a full one in `out` (`size` bytes): slashes
// become backslashes; a path beginning with two backslashes stays as it is;
// one beginning with one backslash gets the current folder's drive in front;
// one with no ":" in its first component gets the current folder and a
// backslash in front. Then its folder components (at most 16, from the
// outermost) are replaced by the names the file system stores for them, a
// wildcard in one taking the first match in natural order; the first one not
// found ends this, the rest staying as written. The file part stays as
// written. Answers the length; 0, with `out` empty, for a null or empty
// path, when the current folder cannot be read, or when the result does not
// fit.
int CompletePath(const char* path, char* out, size_t size);

// ---- The queue: QueuedFiles (tag 6; sub-type = EditorKind, value =
// FileTypeCode, both 0 to detect; chain = the full path) in the window's
// ring, in ascending natural order of their paths.

// Queues every file that the path (wildcards allowed in its file part)
// names, with `kindAndCode` = (EditorKind << 16) | FileTypeCode; a path
// already queued is not queued twice, and the window's count grows by one per
// file queued. Project mode (a positive `projectMode`, or 0 while the
// window's kOptionAutoOpenProject is on): a name ending in ".pcb", ".sch",
// ".sh" and a digit, or ".s" and two digits queues, instead, its board file
// (".pcb") and every sheet of the same name (".sch", ".sh" and a digit, ".s"
// and two digits) that exists and is not open in the window, and answers 1.
// A name without wildcards that no file matches (nor, in project mode, any
// board or sheet) is queued as it was named and answers 1: opening it tells
// the user that it cannot be opened.
// A folder named without its closing backslash is queued so too.
// Otherwise answers 1 when a file matched, 0 when the path is empty, begins
// with a character not above the blank, cannot be completed, holds wildcards
// that match nothing, or ends in a backslash or slash (the folder then
// becomes the current folder).
int QueueFilesByPattern(EditingWindow* window, const char* path, uint32_t kindAndCode, int projectMode);

// Takes the first QueuedFile out of the window's ring and frees it: its path
// goes into `buffer` (`size` bytes) and its (EditorKind << 16) | FileTypeCode
// into `kindAndCode`; answers 1. A queued path too long for the buffer is
// dropped and the next one taken. With the queue empty the window's count is
// set to 0 and the answer is 0.
int TakeQueuedFile(EditingWindow* window, char* buffer, size_t size, uint32_t* kindAndCode);

// The number (from 1) of the first line of the file in which the search text
// is found (FindPattern with `flags`); 0 when the search text is empty, the
// file cannot be opened or no line holds it.
int FileContainsPattern(const char* path, const char* searchText, int flags);
