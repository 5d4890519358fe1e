// The file layer on POSIX systems, for the native build and its tests.
// Windows sharing is imitated with flock(): a file opened with no sharing
// holds an exclusive lock, one shared for reading a shared lock, so a second
// open that Windows would refuse is refused here too, also within one process.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A handle is the descriptor plus one, so that descriptor 0 is not null.
FileHandle HandleOf(int fd) { return reinterpret_cast<FileHandle>(intptr_t(fd) + 1); }
int DescriptorOf(FileHandle file) { return int(reinterpret_cast<intptr_t>(file) - 1); }

// The system's form of a path: backslashes become slashes.
std::string SystemPath(const char* path) {
    std::string system = path ? path : "";
    for (char& c : system)
        if (c == '\\') c = '/';
    return system;
}

// Takes the lock that stands for Windows sharing; on refusal the descriptor
// is closed and errno says the file is in use.
int LockForSharing(int fd, int share) {
    if (flock(fd, (share == kShareRead ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return 1;
    int error = errno;
    close(fd);
    errno = error == EWOULDBLOCK ? EBUSY : error;
    return 0;
}

uint64_t FileTimeOf(const struct stat& info) {
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    return (uint64_t(info.st_mtim.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
           uint64_t(info.st_mtim.tv_nsec) / 100;
}

}  // namespace

FileHandle OpenFileForReading(const char* path, int share) {
    if (!path) return nullptr;
    int fd = open(SystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    if (!LockForSharing(fd, share)) return nullptr;
    return HandleOf(fd);
}

FileHandle CreateFileForWriting(const char* path) {
    if (!path) return nullptr;
    // Emptied only once the lock is ours, so a file held by someone else is
    // left whole, as Windows leaves it.
    int fd = open(SystemPath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (!LockForSharing(fd, kShareNone)) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    return HandleOf(fd);
}

int64_t ReadFromFile(FileHandle file, void* destination, int64_t count) {
    if (!file || count < 0) return -1;
    char* to = static_cast<char*>(destination);
    int64_t done = 0;
    while (done < count) {
        ssize_t got = read(DescriptorOf(file), to + done, size_t(count - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done ? done : -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

int64_t ReadFromFileAt(FileHandle file, void* destination, int64_t count, int64_t offset) {
    if (!file || count < 0 || offset < 0) return -1;
    char* to = static_cast<char*>(destination);
    int64_t done = 0;
    while (done < count) {
        ssize_t got = pread(DescriptorOf(file), to + done, size_t(count - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done ? done : -1;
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
        ssize_t put = write(DescriptorOf(file), from + done, size_t(count - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;
        done += put;
    }
    return 1;
}

int SetFilePosition(FileHandle file, int64_t offset) {
    if (!file || offset < 0) return 0;
    return lseek(DescriptorOf(file), off_t(offset), SEEK_SET) == off_t(offset);
}

int64_t GetOpenFileSize(FileHandle file) {
    struct stat info;
    if (!file || fstat(DescriptorOf(file), &info) != 0) return -1;
    return int64_t(info.st_size);
}

int CloseFileHandle(FileHandle file) {
    if (!file) return 0;
    // close() may report a write that the system could not complete (on a
    // network file system, say); EINTR still closes the descriptor on Linux.
    return close(DescriptorOf(file)) == 0 || errno == EINTR;
}

uint64_t GetFileWriteTime(const char* path) {
    struct stat info;
    if (!path || stat(SystemPath(path).c_str(), &info) != 0) return 0;
    return FileTimeOf(info);
}

uint64_t GetOpenFileWriteTime(FileHandle file) {
    struct stat info;
    if (!file || fstat(DescriptorOf(file), &info) != 0) return 0;
    return FileTimeOf(info);
}

int GetPathKind(const char* path) {
    struct stat info;
    if (!path || !*path || stat(SystemPath(path).c_str(), &info) != 0) return kPathMissing;
    return S_ISDIR(info.st_mode) ? kPathFolder : kPathFile;
}

int IsFileReadOnly(const char* path) {
    struct stat info;
    if (!path || stat(SystemPath(path).c_str(), &info) != 0) return 0;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int ListFolder(const char* folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string system = folder && *folder ? SystemPath(folder) : std::string(".");
    DIR* dir = opendir(system.c_str());
    if (!dir) return 0;
    if (system.back() != '/') system += '/';
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            isFolder = stat((system + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(FolderEntry{name, isFolder});
    }
    closedir(dir);
    return 1;
}

int GetCurrentFolder(char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    if (!getcwd(buffer, size)) {
        buffer[0] = 0;
        return 0;
    }
    for (char* c = buffer; *c; c++)
        if (*c == '/') *c = '\\';
    return int(std::strlen(buffer));
}

int SetCurrentFolder(const char* path) {
    return path && *path && chdir(SystemPath(path).c_str()) == 0;
}

int LastFileError() { return errno; }

int DescribeFileError(int error, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    const char* text = std::strerror(error);
    size_t length = std::strlen(text);
    if (length >= size) length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return int(length);
}

namespace {

// Flushes the file's data, or the folder's entries, to the disk. 1 when the
// system accepted it.
int FlushPath(const std::string& systemPath, int flags) {
    int fd = open(systemPath.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return 0;
    int flushed = fsync(fd) == 0;
    close(fd);
    return flushed;
}

std::string FolderOfSystemPath(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// Copies every byte of `from` over the contents of the existing file `to`,
// which keeps its inode and so all its names; flushed before the answer.
// Copies what is left of `in` to `out`; false on a failed read or write.
bool CopyAllBytes(int in, int out) {
    char block[65536];
    for (;;) {
        ssize_t got = read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteToFile(HandleOf(out), block, got)) return false;
    }
}

int RewriteInPlace(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    int out = open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        close(in);
        return 0;
    }
    bool whole = CopyAllBytes(in, out);
    close(in);
    if (fsync(out) != 0) whole = false;
    if (close(out) != 0) whole = false;
    return whole;
}

}  // namespace

// rename() replaces an existing target in one step, so a reader sees the old
// file or the new one, never a half-written one; the data is flushed first,
// for a rename may otherwise reach the disk before the bytes it names.
int ReplaceFileWith(const char* tempPath, const char* targetPath) {
    if (!tempPath || !targetPath) return 0;
    std::string temp = SystemPath(tempPath), target = SystemPath(targetPath);
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (old.st_nlink > 1) {
            if (!RewriteInPlace(temp, target)) return 0;
            unlink(temp.c_str());
            return 1;
        }
        // Another owner is kept where we may (as the owner's group member
        // or as root); the mode always.
        if (chown(temp.c_str(), old.st_uid, old.st_gid) != 0) {
            int groupOnly = chown(temp.c_str(), uid_t(-1), old.st_gid);
            (void)groupOnly;   // not ours to give: the file stays the saver's
        }
        if (chmod(temp.c_str(), old.st_mode & 07777) != 0) return 0;
    }
    if (!FlushPath(temp, O_RDONLY)) return 0;
    if (std::rename(temp.c_str(), target.c_str()) != 0) return 0;
    FlushPath(FolderOfSystemPath(target), O_RDONLY | O_DIRECTORY);
    return 1;
}

int CanReplaceOpenFile() { return 1; }

std::string ResolveLinks(const char* path) {
    std::string current = SystemPath(path);
    // A bound on the chain, as the system's own (ELOOP) has one.
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        char link[PATH_MAX];
        ssize_t length = readlink(current.c_str(), link, sizeof link - 1);
        if (length <= 0) break;
        link[length] = 0;
        current = link[0] == '/' ? std::string(link) : FolderOfSystemPath(current) + "/" + link;
    }
    for (char& c : current)
        if (c == '/') c = '\\';
    return current;
}

int IsFileInUseError(int error) { return error == EBUSY || error == EWOULDBLOCK; }

int DeleteFileAt(const char* path) {
    if (!path) return 0;
    return std::remove(SystemPath(path).c_str()) == 0 || errno == ENOENT;
}

int CreateFolder(const char* path) {
    if (!path || !*path) return 0;
    std::string system = SystemPath(path);
    if (mkdir(system.c_str(), 0777) == 0) return 1;
    struct stat info;
    return errno == EEXIST && stat(system.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// Copies a regular file byte for byte to a new file that must not exist;
// on failure the half-made copy is removed again.
int CopyToNewFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        return 0;
    }
    bool whole = CopyAllBytes(in, out);
    close(in);
    if (close(out) != 0) whole = false;
    if (!whole) unlink(to.c_str());
    return whole;
}

// The trash of the freedesktop.org specification: $XDG_DATA_HOME/Trash, or
// ~/.local/share/Trash; empty when neither can be told.
std::string TrashFolder() {
    const char* data = getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/Trash";
    const char* home = getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/Trash";
    return std::string();
}

// A path as the trash's info file writes it: bytes outside the unreserved
// set and "/" percent-encoded.
std::string EscapeTrashPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

}  // namespace

int MoveFileTo(const char* fromPath, const char* toPath) {
    if (!fromPath || !toPath) return 0;
    std::string from = SystemPath(fromPath), to = SystemPath(toPath);
    struct stat info;
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return 0;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return 1;
    if (errno != EXDEV) return 0;
    // Another file system: copy, and take the original away only once the
    // copy is whole.
    if (!CopyToNewFile(from, to)) return 0;
    if (unlink(from.c_str()) == 0) return 1;
    int error = errno;
    unlink(to.c_str());
    errno = error;
    return 0;
}

namespace {

// Reserves a name in the trash for the file at `path` (its info file, made
// first and exclusively) and hands the file's new path to `put`, which moves
// or copies the file there. 1 when `put` succeeded; the reservation is taken
// back otherwise.
template <typename Put>
int PutInTrash(const std::string& system, Put put) {
    char absolute[PATH_MAX];
    std::string trash = TrashFolder();
    if (trash.empty() || !realpath(FolderOfSystemPath(system).c_str(), absolute)) return 0;
    std::string base = system.substr(system.find_last_of('/') + 1);
    std::string original = std::string(absolute) + "/" + base;
    std::string files = trash + "/files", infos = trash + "/info";
    for (size_t cut = trash.find('/', 1); cut != std::string::npos; cut = trash.find('/', cut + 1))
        mkdir(trash.substr(0, cut).c_str(), 0700);
    mkdir(trash.c_str(), 0700);
    mkdir(files.c_str(), 0700);
    mkdir(infos.c_str(), 0700);

    for (int n = 1; n < 1000; n++) {
        std::string name = n == 1 ? base : base + "." + std::to_string(n);
        std::string infoPath = infos + "/" + name + ".trashinfo";
        int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return 0;
        }
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        char date[32];
        strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        std::string text = "[Trash Info]\nPath=" + EscapeTrashPath(original) + "\nDeletionDate=" + date + "\n";
        bool written = WriteToFile(HandleOf(fd), text.data(), int64_t(text.size()));
        if (close(fd) == 0 && written && put(files + "/" + name)) return 1;
        unlink(infoPath.c_str());
        return 0;
    }
    return 0;
}

}  // namespace

int MoveToRecycleBin(const char* path) {
    if (!path || !*path) return 0;
    std::string system = SystemPath(path);
    struct stat info;
    if (lstat(system.c_str(), &info) != 0) return errno == ENOENT;
    return PutInTrash(system, [&](const std::string& to) { return MoveFileTo(path, to.c_str()); });
}

int CopyToRecycleBin(FileHandle source, const char* path) {
    if (!source || !path || !*path) return 0;
    return PutInTrash(SystemPath(path), [&](const std::string& to) {
        int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) return 0;
        bool whole = CopyFileContents(source, HandleOf(out));
        if (close(out) != 0) whole = false;
        if (!whole) unlink(to.c_str());
        return int(whole);
    });
}
