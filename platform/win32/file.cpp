// The file layer on Windows: CreateFileA with the sharing asked for,
// ReadFile and WriteFile in pieces below 4 GB, FindFirstFileA for folders.
// A failed call leaves GetLastError for LastFileError.
#include "platform/file.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HANDLE SystemHandle(FileHandle file) { return static_cast<HANDLE>(file); }

// ReadFile and WriteFile take 32-bit counts; larger transfers go in pieces.
constexpr int64_t kLargestPiece = 1 << 30;

bool IsDotName(const char* name) {
    return !std::strcmp(name, ".") || !std::strcmp(name, "..");
}

uint64_t FileTimeOf(const FILETIME& time) {
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

FileHandle OpenFileForReading(const char* path, int share) {
    if (!path) return nullptr;
    DWORD shareMode = share == kShareRead ? FILE_SHARE_READ : 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

FileHandle CreateFileForWriting(const char* path) {
    if (!path) return nullptr;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

int64_t ReadFromFile(FileHandle file, void* destination, int64_t count) {
    if (!file || count < 0) return -1;
    char* to = static_cast<char*>(destination);
    int64_t done = 0;
    while (done < count) {
        int64_t piece = count - done < kLargestPiece ? count - done : kLargestPiece;
        DWORD got = 0;
        if (!ReadFile(SystemHandle(file), to + done, DWORD(piece), &got, nullptr))
            return done ? done : -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// ReadFile at the offset an OVERLAPPED names; on a handle opened without
// FILE_FLAG_OVERLAPPED it still waits for the bytes, and it moves the file
// pointer to their end.
int64_t ReadFromFileAt(FileHandle file, void* destination, int64_t count, int64_t offset) {
    if (!file || count < 0 || offset < 0) return -1;
    char* to = static_cast<char*>(destination);
    int64_t done = 0;
    while (done < count) {
        int64_t piece = count - done < kLargestPiece ? count - done : kLargestPiece;
        uint64_t at = uint64_t(offset + done);
        OVERLAPPED where = {};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD got = 0;
        if (!ReadFile(SystemHandle(file), to + done, DWORD(piece), &got, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return done ? done : -1;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

int WriteToFile(FileHandle file, const void* source, int64_t count) {
    if (!file || count < 0) return 0;
    const char* from = static_cast<const char*>(source);
    int64_t done = 0;
    while (done < count) {
        int64_t piece = count - done < kLargestPiece ? count - done : kLargestPiece;
        DWORD put = 0;
        if (!WriteFile(SystemHandle(file), from + done, DWORD(piece), &put, nullptr) || put == 0)
            return 0;
        done += put;
    }
    return 1;
}

int SetFilePosition(FileHandle file, int64_t offset) {
    if (!file || offset < 0) return 0;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(SystemHandle(file), distance, nullptr, FILE_BEGIN) != 0;
}

int64_t GetOpenFileSize(FileHandle file) {
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(SystemHandle(file), &size)) return -1;
    return size.QuadPart;
}

int CloseFileHandle(FileHandle file) {
    if (!file) return 0;
    return CloseHandle(SystemHandle(file)) != 0;
}

uint64_t GetFileWriteTime(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    return FileTimeOf(data.ftLastWriteTime);
}

uint64_t GetOpenFileWriteTime(FileHandle file) {
    FILETIME written;
    if (!file || !GetFileTime(SystemHandle(file), nullptr, nullptr, &written)) return 0;
    return FileTimeOf(written);
}

int GetPathKind(const char* path) {
    if (!path || !*path) return kPathMissing;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return kPathMissing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathFolder : kPathFile;
}

int IsFileReadOnly(const char* path) {
    if (!path) return 0;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

int ListFolder(const char* folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string pattern = folder ? folder : "";
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (IsDotName(found.cFileName)) continue;
        entries.push_back(FolderEntry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return 1;
}

int GetCurrentFolder(char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    DWORD length = GetCurrentDirectoryA(DWORD(size), buffer);
    if (length == 0 || length >= size) {
        buffer[0] = 0;
        return 0;
    }
    return int(length);
}

int SetCurrentFolder(const char* path) {
    return path && *path && SetCurrentDirectoryA(path) != 0;
}

int LastFileError() { return int(GetLastError()); }

int DescribeFileError(int error, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  DWORD(error), 0, buffer, DWORD(size), nullptr);
    if (length == 0) {
        buffer[0] = 0;
        return 0;
    }
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r' || buffer[length - 1] == ' '))
        buffer[--length] = 0;
    return int(length);
}

namespace {

// Has the system write the file's data to the disk. 1 when it did.
int FlushFileAt(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return flushed;
}

// The number of names the file has (hard links); 1 when it cannot be told.
DWORD LinkCountOf(const char* path) {
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD links = GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 1;
    CloseHandle(file);
    return links ? links : 1;
}

}  // namespace

// rename() refuses a target that exists on Windows, so the replace goes
// through MoveFileEx, which swaps the file in one step and, with write-through,
// returns only once the move is on disk; the data itself is flushed before.
// A file with several names is copied over (CopyFile writes into the
// existing file, so its other names see the new contents).
int ReplaceFileWith(const char* tempPath, const char* targetPath) {
    if (!tempPath || !targetPath) return 0;
    DWORD old = GetFileAttributesA(targetPath);
    if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY)) {
        if (LinkCountOf(targetPath) > 1) {
            if (!CopyFileA(tempPath, targetPath, FALSE) || !FlushFileAt(targetPath)) return 0;
            DeleteFileA(tempPath);
            return 1;
        }
        DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        SetFileAttributesA(tempPath, kept ? kept : FILE_ATTRIBUTE_NORMAL);
    }
    if (!FlushFileAt(tempPath)) return 0;
    return MoveFileExA(tempPath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// MoveFileEx refuses to replace a file that is open, whatever its sharing.
int CanReplaceOpenFile() { return 0; }

std::string ResolveLinks(const char* path) {
    std::string given = path ? path : "";
    DWORD attributes = GetFileAttributesA(given.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return given;
    HANDLE file = CreateFileA(given.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return given;
    char final[32768];
    DWORD length = GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= sizeof final) return given;
    std::string resolved(final, length);
    if (resolved.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + resolved.substr(7);
    if (resolved.rfind("\\\\?\\", 0) == 0) return resolved.substr(4);
    return resolved;
}

int IsFileInUseError(int error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

int DeleteFileAt(const char* path) {
    if (!path) return 0;
    if (DeleteFileA(path)) return 1;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int CreateFolder(const char* path) {
    if (!path || !*path) return 0;
    if (CreateDirectoryA(path, nullptr)) return 1;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Without MOVEFILE_REPLACE_EXISTING the move refuses a target that exists;
// MOVEFILE_COPY_ALLOWED lets it cross drives (copy, then delete).
int MoveFileTo(const char* fromPath, const char* toPath) {
    if (!fromPath || !toPath) return 0;
    return MoveFileExA(fromPath, toPath, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
}

// The shell's delete with undo allowed puts the file in the recycle bin. It
// wants a full path in a list closed by two NULs.
int MoveToRecycleBin(const char* path) {
    if (!path || !*path) return 0;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 1;
    char full[MAX_PATH + 2] = {};
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return 0;
    full[length + 1] = 0;
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = full;
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&operation);
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}

// The shell's recycle bin takes only files that lie somewhere: the copy is
// made under the file's name in a folder of its own in the temporary folder,
// deleted from there with undo allowed, and the emptied folder removed. The
// bin then offers it back to that folder, not to the file's own.
int CopyToRecycleBin(FileHandle source, const char* path) {
    if (!source || !path || !*path) return 0;
    char temp[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) return 0;
    std::string folder;
    for (unsigned n = GetTickCount() & 0xFFFF, tries = 0; tries < 100; n++, tries++) {
        char name[32];
        std::snprintf(name, sizeof name, "qv%04X", n & 0xFFFF);
        if (CreateDirectoryA((std::string(temp) + name).c_str(), nullptr)) {
            folder = std::string(temp) + name;
            break;
        }
    }
    if (folder.empty()) return 0;
    const char* base = path;
    for (const char* c = path; *c; c++)
        if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
    std::string copy = folder + "\\" + base;
    HANDLE out = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool whole = out != INVALID_HANDLE_VALUE;
    if (whole) {
        whole = CopyFileContents(source, out);
        if (!CloseHandle(out)) whole = false;
    }
    int recycled = whole && MoveToRecycleBin(copy.c_str());
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.c_str());
    return recycled;
}
