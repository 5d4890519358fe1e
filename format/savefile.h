// The save entry: the one road by which a document goes to disk under a
// chosen editor kind and FileTypeCode. It warns of what the format loses,
// writes the whole document into a temporary file beside the target, and
// only when every write and the close succeeded rotates the backups and
// moves the new file over the target. A failure tells the user, leaves the
// old file and its backups as they were and the document modified.
//
// Every writer follows one contract:
//   writer(window, open BufferedFile, file name, value) -> answer
// It writes the window's active DataFile by appending to the file, which
// the caller created and flushes and closes afterwards; `value` is
// (EditorKind << 16) | FileTypeCode. It answers not 0 when it wrote the
// whole document, 0 when it refused the code (writing nothing) or a write
// failed.
#pragma once

#include <cstdint>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

// The box of a target that cannot be written (caption "Quorvanta").
extern const char kCannotOpenTargetText[];    // "Unable to open target data file."
extern const char kCannotWriteTargetText[];   // a write or the replace failed
extern const char kTextOnlyText[];            // hex dumps and dBASE tables
extern const char kTargetInUseText[];         // another program holds the target
extern const char kTargetNotCheckedText[];    // the replaced target is not what was written
// The notice, once per document, of a save that went on without its backup.
std::string BackupSkippedText(const char* fileName);

// Writes the window's active document to `fileName` as the value says
// (bits 16-19 the EditorKind, bits 0-15 the FileTypeCode):
//  1. kinds 2 to 6 under a foreign code: the "Export Filter Warning" when
//     the format loses content (the save goes on);
//  2. a symbolic link is followed: the file it leads to is written;
//  3. the save lock: the document's own lock when it holds one on the
//     target, else a lock taken on an existing target for the save; a target
//     that another program (or copy) holds is refused (kTargetInUseText);
//  4. the writer of the kind writes a temporary file of a name of its own
//     beside the target;
//  5. backups of the old file (format/backupcopies.h) are copied while the
//     old file stays in place; then the new file replaces the target in one
//     step, under the lock where the system allows it;
//  6. the target is checked to hold what was written; the auto-save copy is
//     deleted only then (a target that another save has locked meanwhile
//     still holds what this one wrote, so the save stands, unchecked, and
//     the auto-save copy stays);
//  7. the modified and changed-since-auto-save bits are cleared and the
//     FileNameRecord gets the new file's time.
// So a save stopped at any point (a crash, a kill) leaves the target's name
// holding a whole file, the old one or the new one. The lock is taken again
// afterwards when the document held one or open files are locked. A backup
// that could not be made is told once per document (BackupSkippedText).
// Answers the writer's answer, or 0 after a box: the target cannot be
// created or is read-only (kCannotOpenTargetText), is in use
// (kTargetInUseText), a write or the replace failed (kCannotWriteTargetText),
// the replaced target does not hold what was written
// (kTargetNotCheckedText), or a text document is to be written as a hex dump
// or dBASE table, which would replace the binary file or table it was read
// from with text (kTextOnlyText: Save As text instead). An HTML image map is
// first turned back into its text (WriteImageMap) and written as text; the
// window then shows a text document. On a 0 the document stays modified,
// and the old file and its backups are as they were (but after
// kTargetNotCheckedText, which comes after the replace).
uint32_t SaveDataFileAs(EditingWindow* window, const char* fileName, uint32_t value);

// Turns an HTML image-map document back into its text: every MAP of the page
// that names an image's map is replaced by lines made from the regions lying
// on that image, the graphic items and records are dropped and the document
// becomes text again. The undo history goes too, for it refers to what is
// gone. Answers 1. Defined by the text editor (text/imagemap.cpp).
int WriteImageMap(EditingWindow* window);

// The writer of the CAD kinds: targets whose name ends in ".font" (any
// case) get the stroke-font table when the document yields one, all others
// the version 6 data file.
uint32_t WriteCadDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);
// The writer of the value's EditorKind: text, CAD or pixel documents; 0 for
// any other kind.
uint32_t WriteDocumentOfKind(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);

// The temporary file beside a target that a save writes first: the
// target's name (its end cut where it would pass the longest file name)
// with ".~qv" and eight hexadecimal digits that no other save of this or
// another running program uses.
std::string TemporaryPathFor(const char* target);
// 1 when the path's name is one TemporaryPathFor makes (a leftover of a
// save that was stopped).
int IsTemporarySaveName(const char* path);

// The steps of SaveDataFileAs after which SaveStepHook is called.
enum SaveStep {
    kSaveStepLocked = 1,      // the save lock is held
    kSaveStepWritten,         // the temporary file is whole
    kSaveStepBackedUp,        // the backups are made; the old file still stands
    kSaveStepReplacing,       // just before the replace (the lock closed where the system needs it)
    kSaveStepReplaced,        // the new file stands under the target's name
    kSaveStepChecked,         // the target holds what was written
};
// Null in the program. Tests set it to stop a save between two steps (a
// child process ends there) or to run a second save there.
extern void (*SaveStepHook)(int step, const char* target);

// What WriteTemporaryFile reports.
struct TemporaryFile {
    std::string path;   // the temporary file, whole when the answer is not 0
    int64_t bytes;      // bytes written
    int created;        // 0 when the temporary file could not be created
};
// Writes the window's active document with the writer of the value's kind
// into the temporary file beside `target`, checking every write, the flush
// and the close. Answers the writer's answer; 0 when anything failed, and
// the temporary file is then deleted.
uint32_t WriteTemporaryFile(EditingWindow* window, const char* target, uint32_t value, TemporaryFile* temp);

// Stores the file time in the tag-1 sub-cell of the document's
// FileNameRecord (made when missing); nothing without that record.
void StoreDocumentFileTime(Cell* document, uint64_t fileTime);
// The file time stored so; 0 when there is none.
uint64_t DocumentFileTime(Cell* document);
// The path in the document's FileNameRecord; empty without one.
std::string DocumentPath(Cell* document);
// Deletes the auto-save copy of the document (its FileNameRecord's path)
// and clears its changed-since-auto-save bit, so that no copy is written
// again before the next change. Nothing for null.
void DeleteAutoSaveCopy(Cell* document);
