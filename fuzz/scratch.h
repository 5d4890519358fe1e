// The scratch folder of a fuzz target: every file a target writes or reads
// by name lies in one folder of its own, made on first use in memory
// (/dev/shm, else the temporary folder) as "qv-fuzz-<target>-<pid>" and
// removed with all it holds when the process ends by exit, as libFuzzer
// ends a run. A run that crashes, and every child of a minimising run, ends
// without exit and leaves its folder: the next target that starts removes
// the folders (and the older loose scratch files) of processes that are
// gone, so nothing piles up in memory.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzzscratch {

// The process id a scratch name ends with, as "-<pid>" (a folder) or as
// "_<pid>_<what>" (loose files of older targets); 0 when it has none.
inline long OwnerOf(const std::string& name) {
    auto digits = [](const std::string& s) {
        if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return 0L;
        return std::strtol(s.c_str(), nullptr, 10);
    };
    if (name.rfind("qv-fuzz-", 0) == 0) return digits(name.substr(name.rfind('-') + 1));
    if (name.rfind("qv_fuzz_", 0) == 0) {
        size_t last = name.rfind('_');
        size_t before = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('_', last - 1);
        if (before == std::string::npos) return 0;
        return digits(name.substr(before + 1, last - before - 1));
    }
    return 0;
}

// Removes the scratch of fuzz targets whose process has ended. Only names
// that carry a process id are judged: a folder of a running target, here or
// in another checkout, is never touched.
inline void RemoveStale(const std::string& root) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        long pid = OwnerOf(name);
        if (pid <= 1 || pid == long(getpid())) continue;
        struct stat info;
        if (lstat(it->path().c_str(), &info) != 0 || info.st_uid != getuid()) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;   // alive, or not ours to judge
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

// The folder's path (no slash at the end); the target's name is taken on
// the first call. Aborts when no folder can be made: a target without its
// folder would write somewhere else.
inline const std::string& Folder(const char* target) {
    static std::string folder;
    if (!folder.empty()) return folder;
    const std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    RemoveStale(root);
    std::string name = root + "/qv-fuzz-" + target + "-" + std::to_string(getpid());
    std::error_code ignored;
    std::filesystem::remove_all(name, ignored);   // a reused id of a process that is gone
    if (mkdir(name.c_str(), 0700) != 0) std::abort();
    folder = name;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

// A file of the target's scratch folder.
inline std::string Path(const char* target, const char* file) { return Folder(target) + "/" + file; }

}  // namespace fuzzscratch
