// The scratch folder of a fuzz target: every file a target writes or reads
// by name lies in one folder of its own, made on first use in memory
// (/dev/shm, else the temporary folder) as "qv-fuzz-<target>-XXXXXX" and
// removed with all it holds when the process ends by exit, as libFuzzer
// ends a run. A run that crashes leaves its folder behind, beside the
// crashing input libFuzzer writes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzscratch {

// The folder's path (no slash at the end); the target's name is taken on
// the first call. Aborts when no folder can be made: a target without its
// folder would write somewhere else.
inline const std::string& Folder(const char* target) {
    static std::string folder;
    if (!folder.empty()) return folder;
    std::string name = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/qv-fuzz-" + target +
                       "-XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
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
