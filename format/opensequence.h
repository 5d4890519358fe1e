// The one road by which every document file comes in: OpenDocumentFile opens
// the file (waiting for another program to let go of it), runs the reader
// chains in their fixed order and records in the DataFile which reader took
// it. The readers themselves live with their formats (format/textreaders.h,
// the native and foreign readers behind format/chains.h).
//
// Every reader follows one contract:
//   reader(window or null, DataFile head, open BufferedFile, file name,
//          requested FileTypeCode) -> answer
// On entry the file is at its first byte with the first block in its buffer,
// which the reader tests first. Answer 0: not this reader's file; it added
// nothing to the DataFile and left the file where it was. Otherwise
// (EditorKind << 16) | FileTypeCode, plus kAnswerStoppedEarly when a preview
// read only the head of the file; the DataFile then holds the document.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// Attempts at opening a file held by another program, and the pause after
// each failed one (2.5 s in all before giving up).
constexpr int kOpenAttempts = 5;
constexpr int kOpenRetryMilliseconds = 500;

// The setting of the administrator's restriction bits (hexadecimal), and its
// bit that keeps open documents locked against other programs.
constexpr const char* kAdministratorFlagsKey = "Administrator Flags";
constexpr uint32_t kAdminLockOpenFiles = 0x10;

// Reads the named file into `dataFile`, a new DataFile whose FileNameRecord
// names the file. `requested` is (EditorKind << 16) | FileTypeCode, either
// part 0 for "any"; a reload passes the kind and code of the document it
// replaces, so the same reader answers again. Chains, each only while no
// reader has answered:
//   kind 0 or 7 and up: the image readers (OpenPixelImageDocument);
//   kind 0 or 2 and up: the native and foreign importers (RunImportChain);
//   kind 0 or 1:        the text readers with the requested code;
//   any kind but 1:     the text readers with code 0, which always answer.
// The answer goes into the DataFile head (kind byte in the sub-type, 0x20
// added for a read-only file; FileTypeCode in the value) and its node; the
// file's last-write time into the FileNameRecord's tag-1 sub-cell (low half
// in word A, high half in word B). With kAdminLockOpenFiles set the open
// handle stays in the FileNameRecord as the document's lock.
//
// Answers the reader's answer. 0, after the message box "The data file:
// "<name>" cannot be opened for input." (caption "Quorvanta", owned by the
// window's frame or else the quick-launch window), when the file could not
// be opened in kOpenAttempts tries or could not be read: a reader that
// recognised it hit a read error, or memory ran out. A file that another
// program holds gets a box that says it is in use instead. A file whose
// first bytes name an image or page format (IdentifyPixelFormat) that the
// image readers refused is not read as text (a hex dump): 0 after a box
// that names it a damaged file of that format (none in a preview window).
// The DataFile then holds nothing of the file.
uint32_t OpenDocumentFile(EditingWindow* window, Cell* dataFile, const char* fileName, uint32_t requested);
