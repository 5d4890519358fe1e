// What portable code needs of the system's files and folders: opening with
// the sharing the buffered file and the document locks ask for, reading,
// writing, seeking, sizes and times, and listing folders. Paths are written
// the Windows way, with backslashes; the POSIX form turns them into slashes
// on the way in and back on the way out, so callers never tell the two apart.
// Buffering is not done here (core/bufferedfile.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An open file of the system; null when there is none. A document lock keeps
// one of these in its FileNameRecord.
using FileHandle = void*;

// The longest path, its NUL included, that the system's file calls take.
constexpr int kMaxPathSize = 260;

// How others may use a file while we hold it open.
constexpr int kShareNone = 0;   // nobody else may open it, this program included
constexpr int kShareRead = 1;   // others may open it for reading too

// Opens an existing file for reading. Null when it is missing, is a folder or
// is held open by someone whose sharing excludes ours; LastFileError tells why.
FileHandle OpenFileForReading(const char* path, int share);
// Creates the file, or empties an existing one, for writing with no sharing.
// Null when it cannot be created or is held open by someone else.
FileHandle CreateFileForWriting(const char* path);
// Reads up to `count` bytes at the file pointer; answers the bytes read, 0 at
// the end of the file and -1 when the system reports an error.
int64_t ReadFromFile(FileHandle file, void* destination, int64_t count);
// Reads up to `count` bytes at `offset` from the start, whatever the file
// pointer; answers as ReadFromFile does. Several threads may read one handle
// this way at once. Some systems move the file pointer with such a read, so
// a caller that goes on with ReadFromFile sets the pointer first.
int64_t ReadFromFileAt(FileHandle file, void* destination, int64_t count, int64_t offset);
// Writes all `count` bytes at the file pointer; 1 when every byte was
// written, 0 otherwise (a full disk, a write error, a null handle).
int WriteToFile(FileHandle file, const void* source, int64_t count);
// Copies the whole of the open file `source`, from its start whatever its
// file pointer, to `out` at its file pointer; 1 when every byte was read and
// written, 0 on a failed read or write (what was written stays).
int CopyFileContents(FileHandle source, FileHandle out);
// Moves the file pointer to `offset` bytes from the start; 1, or 0 on failure.
int SetFilePosition(FileHandle file, int64_t offset);
// The size in bytes of an open file; -1 on failure.
int64_t GetOpenFileSize(FileHandle file);
// Closes the handle; 1 when the system accepted the close (for a written
// file: its data reached the system), 0 on failure or for a null handle.
int CloseFileHandle(FileHandle file);

// Times are system file times: 100 ns steps since 1 January 1601 (UTC).
// Both answer 0 when the time cannot be read.
uint64_t GetFileWriteTime(const char* path);
uint64_t GetOpenFileWriteTime(FileHandle file);

// What a path names.
constexpr int kPathMissing = 0;
constexpr int kPathFile = 1;
constexpr int kPathFolder = 2;
int GetPathKind(const char* path);
// 1 when the file carries the read-only attribute (POSIX: nobody may write it).
int IsFileReadOnly(const char* path);

// One name in a folder, as the file system stores it.
struct FolderEntry {
    std::string name;
    bool folder;
};
// Replaces `entries` by the names in the folder ("." and ".." left out), in
// the order the system gives them. 0 when the folder cannot be read.
int ListFolder(const char* folder, std::vector<FolderEntry>& entries);

// The current folder without a trailing backslash (but for a drive's root,
// "C:\"). Answers its length, or 0 when it does not fit `size` (its NUL
// included) or cannot be read; the buffer then holds an empty text.
int GetCurrentFolder(char* buffer, size_t size);
// 1 when the folder became the current one.
int SetCurrentFolder(const char* path);

// Moves the temporary file over the target, replacing a target that exists:
// the last step of every safe save. The temporary file's data is flushed to
// the disk first and the move is written through (the folder flushed) before
// the answer. A target that exists lends the new file its permissions (POSIX
// mode and owner; Windows hidden, system and archive attributes). A target
// that has further hard links is rewritten in place from the temporary file,
// which is then deleted, so every name of it sees the new contents. 1 when
// the target now holds the temporary file's contents; 0 otherwise, and then
// the target is unchanged (but for a failed rewrite in place) and the
// temporary file is still there. The target is the file itself, not a
// symbolic link to it (ResolveLinks).
int ReplaceFileWith(const char* tempPath, const char* targetPath);
// 1 where ReplaceFileWith may replace a file that a document lock holds open
// (POSIX); 0 where the lock must be closed first (Windows refuses).
int CanReplaceOpenFile();
// The file that the path leads to through symbolic links (or, on Windows,
// other reparse points), in the program's path form; the path itself when
// it is no link or the link cannot be read. A link to a missing file gives
// the path it points to, so a save creates the file the link names.
std::string ResolveLinks(const char* path);
// Puts a copy of the open file (read from its start through the handle) in
// the system's recycle bin, under the name and, where the system allows,
// the folder of `path`; the file itself stays. 1 when the copy is in the
// bin, 0 otherwise.
int CopyToRecycleBin(FileHandle source, const char* path);
// 1 when the error number (LastFileError) says that another program holds
// the file open with sharing that excludes ours.
int IsFileInUseError(int error);
// Deletes the file. 1 when it is gone (also when it was missing), 0 when the
// system refused.
int DeleteFileAt(const char* path);

// Makes one folder; its parent must exist. 1 when the folder exists
// afterwards (also when it was there already), 0 otherwise.
int CreateFolder(const char* path);
// Moves a file to a new path, onto another drive too (copied, then the
// original deleted). Refuses (0) when the target exists or the move fails;
// then both paths are as they were. 1 when moved.
int MoveFileTo(const char* fromPath, const char* toPath);
// Deletes the file by moving it into the system's recycle bin, from where
// the user can restore it: no confirmation, progress or error boxes. 1 when
// the file is no longer at its path, 0 when it is still there.
int MoveToRecycleBin(const char* path);

// The system's error number of the last failed call on this thread, and its
// text (cut to the buffer; answers the characters written).
int LastFileError();
int DescribeFileError(int error, char* buffer, size_t size);
