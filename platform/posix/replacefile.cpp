// Replacing and deleting files on POSIX systems: rename() already replaces an
// existing target in one step, so a reader sees the old file or the new one,
// never a half-written one.
#include "platform/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The system's form of a path: backslashes become slashes.
std::string SystemPathOf(const char* path) {
    std::string system = path;
    for (char& c : system)
        if (c == '\\') c = '/';
    return system;
}

}  // namespace

int ReplaceFileWith(const char* tempPath, const char* targetPath) {
    if (!tempPath || !targetPath) return 0;
    return std::rename(SystemPathOf(tempPath).c_str(), SystemPathOf(targetPath).c_str()) == 0;
}

int DeleteFileAt(const char* path) {
    if (!path) return 0;
    return std::remove(SystemPathOf(path).c_str()) == 0 || errno == ENOENT;
}
