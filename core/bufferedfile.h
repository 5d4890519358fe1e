// The buffered file through which documents, images and data files are read
// and written: a reader opens a file, looks at its first bytes to recognise
// the format, then takes lines, bytes or blocks; a writer appends bytes,
// flushes and closes. Every reader or writer owns its BufferedFile, so worker
// threads and the user-interface thread never share a buffer. Here too are
// the document locks: an open handle that a DataFile keeps on its own file so
// that no other program can open it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "platform/file.h"

constexpr int kFileBufferSize = 262144;          // one block: 256 KB
constexpr int kFileLineMaxLength = 262143;       // longer lines come back in pieces
constexpr int kFileLineSize = kFileLineMaxLength + 3;   // a line and two NULs

// One open file and its buffer. Large (about 512 KB): make it with
// NewBufferedFile, not on the stack. A record serves one file at a time and
// may be reused for the next one.
struct BufferedFile {
    FileHandle handle;    // null when no file is open
    int64_t size;         // reading: bytes in the file
    int64_t offset;       // reading: file offset just after the buffered block;
                          // writing: bytes already handed to the system
    int count;            // reading: valid bytes in the buffer; writing: its capacity
    int position;         // reading: next byte to take; writing: bytes waiting
    bool writing;         // opened by OpenWriteFile
    bool atEnd;           // reading: a block read found nothing more
    bool failed;          // writing: a write failed; later writes and the close fail too
    bool showProgress;    // drive the file progress box (user-interface thread only)
    bool lineCut;         // reading: ReadFileLine cut the last line at its greatest length
    int error;            // the system's error number of the last failure, 0 when none
    unsigned char buffer[kFileBufferSize];
    char line[kFileLineSize];   // the last line of ReadFileLine, NUL-terminated
};

// A closed record, or null when the memory cannot be had. FreeBufferedFile
// closes an open file (without flushing) and frees the record; null is fine.
BufferedFile* NewBufferedFile();
void FreeBufferedFile(BufferedFile* file);

// ---- Opening and closing. Opening a record that still holds a file closes
// that file first (without flushing).

// Opens an existing file for reading with no sharing. On success the size is
// known, the buffer looks used up (count and position both 256) so that the
// first read fills it, and the progress box is begun when showProgress is
// set; answers 1. On failure the record is cleared (error set) and the answer
// is 0.
int OpenReadFile(BufferedFile* file, const char* path);
// Creates or empties the file for writing with no sharing; answers 1, or 0
// with the handle cleared and the error set.
int OpenWriteFile(BufferedFile* file, const char* path);
// Closes the file and ends the progress box; does not flush. Answers 1, or 0
// when no file was open, when the system refused the close, or for a writer
// whose earlier write failed or whose buffer still held unwritten bytes, so
// that a writer learns from this one answer whether its file is whole.
int CloseFile(BufferedFile* file);
// Hands the open handle to the caller (who then owns it, as a document lock
// does) and leaves the record closed; null when no file is open.
FileHandle DetachFile(BufferedFile* file);

// ---- Reading

// Reads the next block into the buffer from position 0 and answers the bytes
// read, 0 at the end of the file (or on a read error).
int ReadFileBlock(BufferedFile* file);
// Places the read position at the file offset: inside the buffered block only
// the position moves; elsewhere the 256 KB-aligned block holding the offset
// is read. Answers the count of the buffered block, 0 when the offset is at or
// past the end of the file (or negative; nothing then moves).
int SeekFile(BufferedFile* file, int64_t offset);
// The next byte (0 to 255) without taking it, refilling as needed; 0 at the
// end of the file or when no file is open.
int PeekFileByte(BufferedFile* file);
// The same, taking the byte.
int ReadFileByte(BufferedFile* file);
// Reads one line into file->line: it ends at LF, CR LF or a lone CR (the end
// taken with it), at the end of the file, or after kFileLineMaxLength bytes
// (the rest is the next line, and lineCut is set); 0 bytes are dropped. Two
// NULs follow the line. Answers its length + 1, or 0 at the end of the file
// with nothing read.
int ReadFileLine(BufferedFile* file);
// The next line as ReadFileLine gives it, without the copy where it can:
// a line that ends (LF, CR LF, or a CR before another byte than NUL) inside
// the buffered block and holds no byte below 14 is answered where it lies in
// the buffer; any other is read by ReadFileLine and the answer is
// file->line. Either way a byte below 14 (its line end, or a NUL) follows
// the text, so a scanner that stops at a control byte stops at its end.
// `length` receives its length. Null at the end of the file with nothing
// read. The text is valid until the next read from the file.
const char* ReadFileLineInPlace(BufferedFile* file, int* length);
// Copies up to `count` bytes, at most kFileBufferSize, to the destination
// (which holds at least `count` bytes, and at least one) and answers how
// many were copied: fewer at the end of the file. The destination's first
// byte is set to 0 before, whatever the count; a count of 0 or less then
// copies nothing.
int ReadFileBytes(BufferedFile* file, void* destination, int count);

// Copies `count` bytes (any number) to the destination and answers how many
// were copied: fewer at the end of the file or after a read error. The bytes
// still buffered come first; the rest goes straight from the file into the
// destination, a block at a time, without passing through the buffer, which
// is then left empty at the new position. For the samples of large images.
int64_t ReadFileDirect(BufferedFile* file, void* destination, int64_t count);

// Copies `count` bytes from the file offset straight to the destination and
// answers how many were copied: fewer at the end of the file or after a read
// error. Neither the record nor its buffer changes, so several threads may
// read one file this way at once while its owner waits for them; the owner
// then places the read position with RestartFileAt.
int64_t ReadFileAt(BufferedFile* file, void* destination, int64_t count, int64_t offset);
// Empties the buffer and places the read position at the file offset, the
// system's file pointer with it, as ReadFileDirect leaves them: the next read
// fills the buffer from there. 1, or 0 when no file is open for reading or
// the pointer cannot be set (the error is then kept).
int RestartFileAt(BufferedFile* file, int64_t offset);

// Fills `piece`, a record with no file open, with `carry` and then the
// file's next bytes, up to `most` in all (at most kFileBufferSize, more than
// `carry` holds), and cuts it right after its last line end: ReadFileLine
// then takes from the piece the lines it would take from the file there.
// What follows the cut goes back into `carry`. The file's end keeps the
// whole piece. With `notBefore` given, no cut is made before a line that
// begins with it, nor where too few bytes follow to tell: the piece ends at
// an earlier line end. False when the bytes held no such line end (a line
// longer than a piece). For files read on several threads, a piece each.
bool CutLinePiece(BufferedFile* file, BufferedFile* piece, std::vector<unsigned char>& carry, int most,
                  const char* notBefore = nullptr);

// ---- Writing. Every write is checked: after a failure the record keeps
// `failed`, writes nothing more, and CloseFile answers 0.

// Appends the bytes, handing the buffer to the system each time it fills.
// 1 while every write so far succeeded, else 0.
int WriteFileBytes(BufferedFile* file, const void* source, int64_t count);
// Hands the waiting bytes to the system and then the `count` bytes straight
// from the source, without copying them into the buffer: for text built
// elsewhere in large pieces (a piece far below a block is buffered as
// WriteFileBytes buffers it). 1 while every write so far succeeded, else 0.
int WriteFileDirect(BufferedFile* file, const void* source, int64_t count);
// Hands the waiting bytes to the system; answers kFileBufferSize, or 0 when
// the write failed (now or before) or no file is open for writing.
int FlushFile(BufferedFile* file);

// ---- Document locks. The handle sits in word A of the first tag-2 sub-cell
// of the DataFile's FileNameRecord (its first member); releasing the record
// closes it. Each takes the DataFile head or its DataFileNode.

// -2 when the DataFile's first member is not a FileNameRecord; 0 when the
// document holds a lock already; -1, storing nothing, when the file cannot be
// opened (or the pool gives out); else opens the file for reading with no
// sharing, stores the handle (appending the sub-cell when there is none) and
// answers 1.
int LockDataFile(Cell* document);
// 1 while the document holds a lock, else 0 (also for null).
int IsDataFileLocked(Cell* document);
// Closes the lock and clears it; 1, or 0 for null, for a document without a
// FileNameRecord and when no lock is held.
int UnlockDataFile(Cell* document);
// Hands the held lock's handle to the caller, who then owns it (a save keeps
// it over its replace), and clears it in the record; null when none is held.
void* TakeDataFileLock(Cell* document);
