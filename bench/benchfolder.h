// A private folder in the temporary folder for one run of the benchmark
// program: made on first use, removed with everything in it when the
// program ends. Benchmarks put the files they make here, so that two runs
// at once do not share a name and nothing is left behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchfolder {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

// The folder; it lives until the static objects are destroyed at exit, and
// the statics that hold paths inside it are made after it, so they go first.
inline const std::filesystem::path& BenchFolder() {
    static Folder folder;
    return folder.path;
}

// A path in the private folder.
inline std::string BenchPath(const std::string& name) { return (BenchFolder() / name).string(); }

}  // namespace benchfolder
